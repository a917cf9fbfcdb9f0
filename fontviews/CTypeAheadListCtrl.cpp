/*
 * Finds list rows by typed text. WindowProc passes characters to TypeAhead, which extends or
 * restarts m_typed, searches with FindFrom and reports a hit through onTypeAhead.
 */
#include "fontviews/CTypeAheadListCtrl.h"

#include <QString>

#include "platform/CWnd.h"

namespace
{
bool BeginsWithNoCase(const std::string& text, const std::string& start)
{
    return QString::fromStdString(text).startsWith(QString::fromStdString(start), Qt::CaseInsensitive);
}
} // namespace

int CTypeAheadListCtrl::FindFrom(const std::string& text, int start) const
{
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i)
    {
        // The search wraps round: a start of -1 counts as row 0, and one past the last row also
        // becomes row 0.
        const int row = ((start < 0 ? 0 : start) + i) % count;
        if (BeginsWithNoCase(GetItemText(row, m_typeAheadColumn), text))
            return row;
    }
    return -1;
}

int CTypeAheadListCtrl::TypeAhead(uint32_t character, uint32_t tick)
{
    if (character < 0x20 || character == 0x7F || GetItemCount() == 0)
        return -1;
    const std::string typed = QString(QChar(char16_t(character))).toStdString();
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x100 is
    // 512 ms.
    const bool extend = !m_typed.empty() && tick - m_lastTick <= kTypeAheadMs;
    m_lastTick = tick;
    const int current = GetNextItem(-1, LVNI_FOCUSED);
    // A longer text may still match the current row; a first character
    // looks from the row after it.
    if (extend)
    {
        m_typed += typed;
        if (const int row = FindFrom(m_typed, current); row >= 0)
            return row;
    }
    // Also reached when the extended text finds nothing, so the character then starts a new
    // search.
    m_typed = typed;
    return FindFrom(m_typed, current + 1);
}

LRESULT CTypeAheadListCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CHAR)
    {
        const int row = TypeAhead(uint32_t(wParam), uint32_t(GetTickCount()));
        if (row >= 0 && onTypeAhead)
            onTypeAhead(row);
        return 0;
    }
    return CListCtrl::WindowProc(message, wParam, lParam);
}
