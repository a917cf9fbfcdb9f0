#pragma once
// Plays the role of the edit control: a line-edit widget (a plain-text
// editor with ES_MULTILINE) whose text and selection answer WM_SETTEXT,
// WM_GETTEXT and the EM_ messages. Text changes reach the parent as
// WM_COMMAND EN_CHANGE, focus changes as EN_SETFOCUS and EN_KILLFOCUS.
#include <string>

#include "platform/CWnd.h"

// Edit styles.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD ES_NUMBER = 0x2000;

// Edit messages.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_LIMITTEXT = 0x00C5;
constexpr UINT EM_SETREADONLY = 0x00CF;

class CEdit : public CWnd
{
public:
    using CWnd::Create;
    CEdit() = default;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The edit's text (not a window title).
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    // Selects from start to end (-1: to the end; start -1 removes the selection).
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void LimitText(int maxChars = 0);
    BOOL SetReadOnly(BOOL bReadOnly = TRUE);

    // WM_SETTEXT, WM_GETTEXT (buffer size in wParam), WM_GETTEXTLENGTH,
    // EM_SETSEL, EM_GETSEL, EM_LIMITTEXT, EM_SETREADONLY; the focus
    // messages notify the parent.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // WM_COMMAND with the code to the parent.
    void Notify(UINT code);

protected:
    QWidget* CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent) override;
};

// The standard edit behaviour on any line-edit widget (shared with the edit
// field of a combo box); false when the widget is not an edit or the message
// is not one of the edit's.
bool EditDefaultMessage(QWidget* edit, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
