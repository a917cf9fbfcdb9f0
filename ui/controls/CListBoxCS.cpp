/*
 * Answers the list box's find and select messages with its own search, so that matching can
 * respect case. The three handlers all go through FindStringCS, which reads the items back by
 * message and compares them as a prefix or as a whole. Each control copies the shared default when
 * constructed, so changing it later affects only new ones.
 */
#include "ui/controls/CListBoxCS.h"
#include "core/TextUtilities.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

BOOL gDefaultCaseSensitive = FALSE;

} // namespace

BEGIN_MESSAGE_MAP(CListBoxCS, CListBox)
ON_MESSAGE(LB_FINDSTRING, OnFindString)
ON_MESSAGE(LB_FINDSTRINGEXACT, OnFindStringExact)
ON_MESSAGE(LB_SELECTSTRING, OnSelectString)
END_MESSAGE_MAP()

CListBoxCS::CListBoxCS() : m_bCaseSensitive(gDefaultCaseSensitive) {}

void CListBoxCS::SetDefaultCaseSensitive(BOOL on) { gDefaultCaseSensitive = on ? TRUE : FALSE; }

BOOL CListBoxCS::GetDefaultCaseSensitive() { return gDefaultCaseSensitive; }

int CListBoxCS::FindStringCS(int start, LPCTSTR text, BOOL exact)
{
    if (!text)
        return LB_ERR;
    const int count = int(SendMessage(LB_GETCOUNT, 0, 0));
    if (count <= 0)
        return LB_ERR;
    // The search starts after the given item and wraps round to end on it: with 5 items, start 2
    // gives 3, 4, 0, 1, 2, and start -1 gives 0 to 4.
    std::vector<int> order;
    for (int i = std::max(start + 1, 0); i < count; ++i)
        order.push_back(i);
    // Clipped to the last item, so a start past the end still searches the whole list once.
    for (int i = 0; i <= std::min(start, count - 1); ++i)
        order.push_back(i);

    const std::string key = m_bCaseSensitive ? std::string(text) : AsciiUpper(text);
    for (int i : order) {
        const LRESULT length = SendMessage(LB_GETTEXTLEN, WPARAM(i), 0);
        if (length < 0)
            return LB_ERR;
        std::vector<char> buffer(size_t(length) + 1, '\0');
        SendMessage(LB_GETTEXT, WPARAM(i), LPARAM(buffer.data()));
        std::string item(buffer.data());
        if (!m_bCaseSensitive)
            item = AsciiUpper(item);
        // An empty key matches no item as a prefix, but an exact search finds an empty item.
        const bool match = exact ? item == key : !key.empty() && item.compare(0, key.size(), key) == 0;
        if (match)
            return i;
    }
    return LB_ERR;
}

LRESULT CListBoxCS::OnFindString(WPARAM wParam, LPARAM lParam)
{
    return FindStringCS(int(wParam), reinterpret_cast<LPCTSTR>(lParam), FALSE);
}

LRESULT CListBoxCS::OnFindStringExact(WPARAM wParam, LPARAM lParam)
{
    return FindStringCS(int(wParam), reinterpret_cast<LPCTSTR>(lParam), TRUE);
}

LRESULT CListBoxCS::OnSelectString(WPARAM wParam, LPARAM lParam)
{
    const int found = FindStringCS(int(wParam), reinterpret_cast<LPCTSTR>(lParam), FALSE);
    // Without a match the selection stays as it was and the caller gets LB_ERR.
    if (found != LB_ERR)
        SendMessage(LB_SETCURSEL, WPARAM(found), 0);
    return found;
}
