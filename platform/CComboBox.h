#pragma once
// Plays the role of the combo-box control: a combo widget (editable for the
// drop-down style) whose standard behaviour answers the CB_ messages; its
// searches ignore case, as the system's do. It reports CBN_ notifications to
// itself first (OnChildNotify) and then to its parent as WM_COMMAND, and asks
// itself for colours (WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX) when its edit field
// paints and when its list drops down, naming that part's window.
#include <string>

#include "platform/CWnd.h"

// Combo-box styles.
constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_AUTOHSCROLL = 0x0040;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD CBS_HASSTRINGS = 0x0200;

// Combo-box messages.
constexpr UINT CB_GETEDITSEL = 0x0140;
constexpr UINT CB_LIMITTEXT = 0x0141;
constexpr UINT CB_SETEDITSEL = 0x0142;
constexpr UINT CB_ADDSTRING = 0x0143;
constexpr UINT CB_DELETESTRING = 0x0144;
constexpr UINT CB_GETCOUNT = 0x0146;
constexpr UINT CB_GETCURSEL = 0x0147;
constexpr UINT CB_GETLBTEXT = 0x0148;
constexpr UINT CB_GETLBTEXTLEN = 0x0149;
constexpr UINT CB_INSERTSTRING = 0x014A;
constexpr UINT CB_RESETCONTENT = 0x014B;
constexpr UINT CB_FINDSTRING = 0x014C;
constexpr UINT CB_SELECTSTRING = 0x014D;
constexpr UINT CB_SETCURSEL = 0x014E;
constexpr UINT CB_SHOWDROPDOWN = 0x014F;
constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
constexpr UINT CB_FINDSTRINGEXACT = 0x0158;

constexpr int CB_OKAY = 0;
constexpr int CB_ERR = -1;

// Combo-box notifications.
constexpr UINT CBN_SELCHANGE = 1;
constexpr UINT CBN_DBLCLK = 2;
constexpr UINT CBN_SETFOCUS = 3;
constexpr UINT CBN_KILLFOCUS = 4;
constexpr UINT CBN_EDITCHANGE = 5;
constexpr UINT CBN_EDITUPDATE = 6;
constexpr UINT CBN_DROPDOWN = 7;
constexpr UINT CBN_CLOSEUP = 8;

// Kinds of a colour request.
constexpr UINT CTLCOLOR_MSGBOX = 0;
constexpr UINT CTLCOLOR_EDIT = 1;
constexpr UINT CTLCOLOR_LISTBOX = 2;
constexpr UINT CTLCOLOR_BTN = 3;
constexpr UINT CTLCOLOR_DLG = 4;
constexpr UINT CTLCOLOR_SCROLLBAR = 5;
constexpr UINT CTLCOLOR_STATIC = 6;

// The parts of a combo box.
struct COMBOBOXINFO
{
    DWORD cbSize;
    RECT rcItem;
    RECT rcButton;
    DWORD stateButton;
    HWND hwndCombo;
    HWND hwndItem; // the edit field (null without one)
    HWND hwndList; // the drop-down list
};
using PCOMBOBOXINFO = COMBOBOXINFO*;

// Fills the record of a combo box made by CComboBox; false for any other
// window or a record whose cbSize is not sizeof(COMBOBOXINFO).
BOOL GetComboBoxInfo(HWND hwndCombo, PCOMBOBOXINFO pcbi);

class CComboBox : public CWnd
{
public:
    using CWnd::Create;
    CComboBox() = default;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int AddString(LPCTSTR text);
    int InsertString(int index, LPCTSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    int GetLBText(int index, std::string& text) const;
    int GetLBTextLen(int index) const;
    int FindString(int startAfter, LPCTSTR text) const;
    int FindStringExact(int startAfter, LPCTSTR text) const;
    int SelectString(int startAfter, LPCTSTR text);
    void ShowDropDown(BOOL show = TRUE);
    BOOL GetDroppedState() const;
    // The edit field's selection (end -1: to the end of the text).
    BOOL SetEditSel(int start, int end);
    DWORD GetEditSel() const;
    // The text of the edit field (or of the selected item without one).
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;

    // A notification of this control before the parent gets it; TRUE keeps
    // it from the parent.
    virtual BOOL OnChildNotify(UINT code);
    // A key message (WM_KEYDOWN, WM_KEYUP with the virtual-key code) inside
    // the box, its edit field included, before the control or a dialog acts
    // on it; TRUE swallows the key.
    virtual BOOL PreTranslateInput(UINT message, WPARAM wParam, LPARAM lParam);

    // The standard behaviour of the CB_ messages, WM_SETTEXT, WM_GETTEXT,
    // WM_GETTEXTLENGTH and WM_SETREDRAW.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Sends a notification: OnChildNotify, then WM_COMMAND to the parent.
    void Notify(UINT code);

protected:
    QWidget* CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent) override;
};
