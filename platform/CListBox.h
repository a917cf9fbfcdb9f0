#pragma once
// Plays the role of the list-box control: a list widget whose standard
// behaviour answers the LB_ messages (searches ignore case, as the system's
// do). The same behaviour serves any item view bound to a CListBox, such as
// the drop-down list of a combo box.
#include <string>
#include <vector>

#include "platform/CWnd.h"

class QAbstractItemView;

// List-box styles.
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_HASSTRINGS = 0x0040;

// List-box messages.
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_SELECTSTRING = 0x018C;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;

constexpr int LB_OKAY = 0;
constexpr int LB_ERR = -1;

// List-box notifications (WM_COMMAND to the parent).
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;

class CListBox : public CWnd
{
public:
    using CWnd::Create;
    CListBox() = default;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int AddString(LPCTSTR text);
    int InsertString(int index, LPCTSTR text);
    int DeleteString(UINT index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    // The item's text (LB_ERR for a bad index).
    int GetText(int index, std::string& text) const;
    int GetTextLen(int index) const;
    int FindString(int startAfter, LPCTSTR text) const;
    int FindStringExact(int startAfter, LPCTSTR text) const;
    int SelectString(int startAfter, LPCTSTR text);

    // The standard behaviour of the LB_ messages.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent) override;
    QAbstractItemView* View() const;
};

// The standard case-blind search over a list of texts: from the item after
// startAfter to the end, then from the first up to startAfter. A prefix
// search with an empty text matches the first item looked at.
int StandardListSearch(const std::vector<std::string>& items, int startAfter, const char* text, bool exact);
