#include "ui/controls/CHeaderCtrlEx.h"

#include <algorithm>
#include <cstdlib>

#include <QMenu>

#include "platform/CDC.h"
#include "platform/GDI.h"
#include "ui/controls/CListCtrlEx.h"

BOOL CHeaderCtrlEx::Create(CListCtrlEx* list)
{
    m_pList = list;
    const CRect client = list->GetClientRect();
    return CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, client.Width(), kHeight), list, 0);
}

int CHeaderCtrlEx::GetItemCount() const { return m_pList ? m_pList->GetColumnCount() : 0; }

int CHeaderCtrlEx::GetColumnWidth(int index) const { return m_pList ? m_pList->GetColumnWidth(index) : 0; }

bool CHeaderCtrlEx::SetColumnWidth(int index, int width)
{
    if (!m_pList || !m_pList->SetColumnWidth(index, width))
        return false;
    if (IsWindow())
        Invalidate(FALSE);
    return true;
}

bool CHeaderCtrlEx::GetColumnWidths(int32_t* widths, int count) const
{
    for (int i = 0; i < count; ++i)
    {
        if (i >= GetItemCount())
            return false;
        widths[i] = GetColumnWidth(i);
    }
    return true;
}

bool CHeaderCtrlEx::SetColumnWidths(int count, const int32_t* widths)
{
    for (int i = 0; i < count; ++i)
        if (!SetColumnWidth(i, widths[i]))
            return false;
    return true;
}

CHeaderCtrlEx::SColumnRecord* CHeaderCtrlEx::GetColumnRecord(int index)
{
    return index >= 0 && index < int(m_records.size()) ? &m_records[size_t(index)] : nullptr;
}

bool CHeaderCtrlEx::IsColumnVisible(int index) const
{
    return index >= 0 && index < int(m_records.size()) && m_records[size_t(index)].visible;
}

bool CHeaderCtrlEx::CanHideColumn(int index) const
{
    return index >= 0 && index < int(m_records.size()) && m_records[size_t(index)].canHide;
}

bool CHeaderCtrlEx::GetColumnsVisibility(int32_t* flags, int count) const
{
    for (int i = 0; i < count; ++i)
        flags[i] = IsColumnVisible(i) ? 1 : 0;
    return true;
}

int CHeaderCtrlEx::CountVisibleColumns() const
{
    return int(std::count_if(m_records.begin(), m_records.end(), [](const SColumnRecord& r) { return r.visible; }));
}

int CHeaderCtrlEx::NearestVisibleColumn(int index) const
{
    for (int i = std::min(index, int(m_records.size()) - 1); i >= 0; --i)
        if (m_records[size_t(i)].visible)
            return i;
    return -1;
}

void CHeaderCtrlEx::SetColumnVisible(int index, bool visible)
{
    SColumnRecord* record = GetColumnRecord(index);
    if (!record || (record->visible != 0) == visible)
        return;
    record->visible = visible ? 1 : 0;
    SetColumnWidth(index, visible ? record->savedWidth : 0);
}

bool CHeaderCtrlEx::SetColumnsVisibility(int count, const int32_t* flags)
{
    for (int i = 0; i < count; ++i)
        SetColumnVisible(i, flags[i] != 0);
    return true;
}

void CHeaderCtrlEx::InsertRecord(int index, int width)
{
    index = std::clamp(index, 0, int(m_records.size()));
    m_records.insert(m_records.begin() + index, SColumnRecord{width, 1, 1});
    if (IsWindow())
        Invalidate(FALSE);
}

void CHeaderCtrlEx::DeleteRecord(int index)
{
    if (index >= 0 && index < int(m_records.size()))
        m_records.erase(m_records.begin() + index);
    if (m_trackColumn >= int(m_records.size()))
        EndTracking(false);
    if (IsWindow())
        Invalidate(FALSE);
}

int CHeaderCtrlEx::LeftOf(int index) const
{
    int left = m_pList ? -m_pList->GetScrollX() : 0;
    for (int i = 0; i < index; ++i)
        left += GetColumnWidth(i);
    return left;
}

int CHeaderCtrlEx::DividerAt(int x) const
{
    // The last divider within reach wins, so that a hidden column's divider
    // (at the same place as the one before it) leads to the visible column.
    int found = -1;
    for (int i = 0; i < GetItemCount(); ++i)
    {
        const int right = LeftOf(i) + GetColumnWidth(i);
        if (std::abs(x - right) <= kDividerSlack)
            found = i;
    }
    return found < 0 ? -1 : NearestVisibleColumn(found);
}

int CHeaderCtrlEx::ColumnAt(int x) const
{
    for (int i = 0; i < GetItemCount(); ++i)
        if (x >= LeftOf(i) && x < LeftOf(i) + GetColumnWidth(i))
            return i;
    return -1;
}

void CHeaderCtrlEx::EndTracking(bool restore)
{
    if (m_trackColumn >= 0 && restore)
        SetColumnWidth(m_trackColumn, m_startWidth);
    m_trackColumn = -1;
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
}

int CHeaderCtrlEx::TrackColumnMenu(CPoint screen)
{
    QMenu menu;
    for (int i = 0; i < GetItemCount(); ++i)
    {
        QAction* action = menu.addAction(QString::fromStdString(m_pList->GetColumnHeading(i).substr(0, 63)));
        action->setData(i);
        action->setCheckable(true);
        action->setChecked(IsColumnVisible(i) || !CanHideColumn(i));
        action->setEnabled(CanHideColumn(i));
    }
    QAction* chosen = menu.exec(QPoint(screen.x, screen.y));
    return chosen ? chosen->data().toInt() : -1;
}

void CHeaderCtrlEx::Paint()
{
    CPaintDC dc(this);
    const CRect client = GetClientRect();
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    dc.FillSolidRect(&client, face);
    if (!m_pList)
        return;
    if (CFont* font = m_pList->GetFont())
        dc.SelectObject(font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < GetItemCount(); ++i)
    {
        const int width = GetColumnWidth(i);
        if (width <= 0)
            continue;
        CRect cell(LeftOf(i), 0, LeftOf(i) + width, client.bottom);
        dc.Draw3dRect(&cell, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        CRect text(cell.left + 4, cell.top, cell.right - 2, cell.bottom);
        dc.DrawText(m_pList->GetColumnHeading(i), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
}

LRESULT CHeaderCtrlEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const CPoint point(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
    switch (message)
    {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_LBUTTONDOWN:
        m_pressColumn = -1;
        if (const int column = DividerAt(point.x); column >= 0)
        {
            m_trackColumn = column;
            m_pressPoint = point;
            m_startWidth = GetColumnWidth(column);
            SetCapture();
        }
        else
            m_pressColumn = ColumnAt(point.x);
        return 0;
    case WM_MOUSEMOVE:
        if (m_trackColumn >= 0)
            SetColumnWidth(m_trackColumn, std::max(0, m_startWidth + point.x - m_pressPoint.x));
        return 0;
    case WM_LBUTTONUP:
        if (m_trackColumn >= 0)
        {
            SetColumnWidth(m_trackColumn, std::max(0, m_startWidth + point.x - m_pressPoint.x));
            EndTracking(false);
        }
        else if (m_pressColumn >= 0 && m_pressColumn == ColumnAt(point.x) && m_pList)
            m_pList->OnColumnClick(m_pressColumn);
        m_pressColumn = -1;
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse: the column gets its width back.
        if (m_trackColumn >= 0)
        {
            const int column = m_trackColumn;
            m_trackColumn = -1;
            SetColumnWidth(column, m_startWidth);
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        if (const int column = DividerAt(point.x); column >= 0 && m_pList)
            m_pList->AutoFitColumn(column);
        return 0;
    case WM_RBUTTONDOWN:
        if (m_pList && m_pList->AllowColumnMenu())
        {
            CPoint screen = point;
            ClientToScreen(&screen);
            const int column = TrackColumnMenu(screen);
            if (column >= 0 && CanHideColumn(column))
                SetColumnVisible(column, !IsColumnVisible(column));
        }
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
