#pragma once
// A list box whose searches (FindString, FindStringExact, SelectString)
// respect case while its case-sensitive flag is on: glyph names differ in
// case alone. The flag of every new box comes from a program-wide default.
#include "platform/CListBox.h"

class CListBoxCS : public CListBox
{
public:
    CListBoxCS();

    static void SetDefaultCaseSensitive(BOOL on);
    static BOOL GetDefaultCaseSensitive();
    BOOL GetCaseSensitive() const { return m_bCaseSensitive; }
    void SetCaseSensitive(BOOL on) { m_bCaseSensitive = on ? TRUE : FALSE; }

    // Searches from the item after start to the last, then from the first up
    // to start; exact or prefix match (an empty text is never a prefix).
    // LB_ERR when nothing matches or an item's text cannot be had.
    int FindStringCS(int start, LPCTSTR text, BOOL exact);

    int m_bCaseSensitive;

protected:
    LRESULT OnFindString(WPARAM wParam, LPARAM lParam);
    LRESULT OnFindStringExact(WPARAM wParam, LPARAM lParam);
    LRESULT OnSelectString(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};
