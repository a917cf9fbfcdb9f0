#pragma once
// Plays the role of the single-line edit control: a line-edit widget whose
// text and selection answer WM_SETTEXT, WM_GETTEXT and the EM_ messages.
#include <string>

#include "platform/CWnd.h"

// Edit styles.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;

// Edit messages.
constexpr UINT EM_GETSEL = 0x00B0;
constexpr UINT EM_SETSEL = 0x00B1;
constexpr UINT EM_LIMITTEXT = 0x00C5;

class CEdit : public CWnd
{
public:
    CEdit() = default;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // The edit's text (not a window title).
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    // Selects from start to end (-1: to the end; start -1 removes the selection).
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void LimitText(int maxChars = 0);

    // WM_SETTEXT, WM_GETTEXT (buffer size in wParam), WM_GETTEXTLENGTH,
    // EM_SETSEL, EM_GETSEL, EM_LIMITTEXT.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    QWidget* CreateWidgetForWindow(const CREATESTRUCT& cs, QWidget* parent) override;
};

// The standard edit behaviour on any line-edit widget (shared with the edit
// field of a combo box); false when the widget is not an edit or the message
// is not one of the edit's.
bool EditDefaultMessage(QWidget* edit, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
