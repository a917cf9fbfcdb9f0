/*
 * Draws a list control's column header and handles its mouse: dividers resize columns, dragging
 * reorders them, and a menu hides or shows them. Widths and headings belong to the CListCtrlEx,
 * while this class keeps a record per column in m_records, found by column index, and the display
 * order in m_order, whose entries are column indices. Of the two gestures, m_trackColumn marks a
 * divider being moved and m_pressColumn a pressed column, with -1 for none. Both hold the mouse
 * capture, and losing it ends them through WM_CAPTURECHANGED.
 */
#include "ui/controls/CHeaderCtrlEx.h"

#include <algorithm>
#include <cstdlib>

#include <QMenu>

#include "platform/CDC.h"
#include "platform/GDI.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/controls/CListCtrlEx.h"

UINT HeaderEndDragMessage()
{
    // Registering the same string gives the same number in every window, so sender and header need
    // share only this text.
    static const UINT message = RegisterWindowMessage("{8548F4AE-4A04-4c1e-9D0C-51CAEBEEA587}");
    return message;
}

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
    // The list decides first: a width it refuses leaves the header as it was.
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
        // Asking for more columns than there are fills in those that exist and then answers false.
        if (i >= GetItemCount())
            return false;
        widths[i] = GetColumnWidth(i);
    }
    return true;
}

bool CHeaderCtrlEx::SetColumnWidths(int count, const int32_t* widths)
{
    // Stops at the first refused width; the widths set before it stay.
    for (int i = 0; i < count; ++i)
        if (!SetColumnWidth(i, widths[i]))
            return false;
    return true;
}

// The pointer is good only until a record is inserted or deleted.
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

int CHeaderCtrlEx::OrderPosition(int index) const
{
    const auto it = std::find(m_order.begin(), m_order.end(), index);
    return it == m_order.end() ? -1 : int(it - m_order.begin());
}

int CHeaderCtrlEx::NearestVisibleColumn(int index) const
{
    if (IsColumnVisible(index))
        return index;
    // Walks towards the left in display order. With the order 2, 0, 1 and only column 2 visible,
    // asking for 1 passes 0 and answers 2; -1 means nothing visible lies to the left.
    for (int p = OrderPosition(index); p >= 0; --p)
        if (IsColumnVisible(m_order[size_t(p)]))
            return m_order[size_t(p)];
    return -1;
}

bool CHeaderCtrlEx::SetColumnOrder(int count, const int* order)
{
    const int n = int(m_order.size());
    if (count != n || !order)
        return false;
    std::vector<int> given(order, order + count);
    std::vector<int> sorted = given;
    std::sort(sorted.begin(), sorted.end());
    // Sorted, a valid order reads 0, 1, 2 and so on; 0, 0, 2 fails at the second place, so no
    // column can be lost or doubled.
    for (int i = 0; i < n; ++i)
        if (sorted[size_t(i)] != i)
            return false;
    // Visible columns fill the front in the order given, hidden ones the back from the end. Given
    // 3, 1, 0, 2 with 0 and 1 hidden, the result is 3, 2, 0, 1: the hidden ones come out reversed.
    std::vector<int> arranged(size_t(n), -1);
    int front = 0, back = n - 1;
    for (int index : given)
    {
        if (IsColumnVisible(index))
            arranged[size_t(front++)] = index;
        else
            arranged[size_t(back--)] = index;
    }
    m_order = arranged;
    if (m_pList && m_pList->IsWindow())
        m_pList->Invalidate(FALSE);
    if (IsWindow())
        Invalidate(FALSE);
    return true;
}

void CHeaderCtrlEx::SetColumnVisible(int index, bool visible)
{
    SColumnRecord* record = GetColumnRecord(index);
    if (!record || (record->visible != 0) == visible)
        return;
    // Set before the rest, because CountVisibleColumns and SetColumnOrder below must already see
    // the new state.
    record->visible = visible ? 1 : 0;
    std::vector<int> order = m_order;
    const int p = OrderPosition(index);
    if (visible)
    {
        SetColumnWidth(index, record->savedWidth);
        // A column shown again goes to the place of its own index, but no further than the last
        // visible one: column 4 as the third visible column lands at position 2.
        const int target = std::min(CountVisibleColumns() - 1, index);
        if (p >= 0 && target >= 0)
        {
            order.erase(order.begin() + p);
            order.insert(order.begin() + std::min(target, int(order.size())), index);
        }
    }
    else
        SetColumnWidth(index, 0);
    // This also moves a column just hidden behind the visible ones.
    SetColumnOrder(int(order.size()), order.data());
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
    // The columns from the new index on move up by one. Inserting column 1 into the order 1, 0, 2
    // first gives 2, 0, 3 and then 2, 1, 0, 3.
    for (int& i : m_order)
        if (i >= index)
            ++i;
    m_order.insert(m_order.begin() + std::min(index, int(m_order.size())), index);
    if (IsWindow())
        Invalidate(FALSE);
}

void CHeaderCtrlEx::DeleteRecord(int index)
{
    if (index >= 0 && index < int(m_records.size()))
    {
        m_records.erase(m_records.begin() + index);
        m_order.erase(std::remove(m_order.begin(), m_order.end(), index), m_order.end());
        // Closes the gap in the numbering: deleting column 0 from the order 2, 0, 1 leaves 2, 1,
        // which becomes 1, 0.
        for (int& i : m_order)
            if (i > index)
                --i;
    }
    if (m_trackColumn >= int(m_records.size()))
    {
        // Must come before EndTracking, since DrawTrackLine does nothing once m_trackColumn is -1.
        if (TracksWithLine())
            DrawTrackLine();
        EndTracking();
    }
    if (m_pressColumn >= int(m_records.size()))
        m_pressColumn = -1;
    if (IsWindow())
        Invalidate(FALSE);
}

int CHeaderCtrlEx::LeftOf(int index) const
{
    // Header positions follow the list's scrolling: scrolled by 30, with columns 100 and 50 wide
    // in front, the third starts at 120. An index not in the order gives the right end of all
    // columns.
    int left = m_pList ? -m_pList->GetScrollX() : 0;
    for (int i : m_order)
    {
        if (i == index)
            break;
        left += GetColumnWidth(i);
    }
    return left;
}

int CHeaderCtrlEx::HitDivider(int x, bool& open) const
{
    int found = -1;
    // The last match in display order wins. A column of width 0 has its divider where the previous
    // column ends, so with a column 100 wide before a hidden one, x = 100 finds the hidden one and
    // sets open.
    for (int i : m_order)
        if (std::abs(x - (LeftOf(i) + GetColumnWidth(i))) <= kDividerSlack)
            found = i;
    open = found >= 0 && GetColumnWidth(found) <= 0;
    return found;
}

int CHeaderCtrlEx::DividerAt(int x) const
{
    bool open = false;
    const int item = HitDivider(x, open);
    if (item < 0)
        return -1;
    // A hidden column's divider stands for the visible column to its left.
    return open ? NearestVisibleColumn(item) : item;
}

int CHeaderCtrlEx::ColumnAt(int x) const
{
    // The right edge belongs to the next column, and a column of width 0 never matches.
    for (int i : m_order)
        if (x >= LeftOf(i) && x < LeftOf(i) + GetColumnWidth(i))
            return i;
    return -1;
}

int CHeaderCtrlEx::DropPosition(int x) const
{
    // Past the last column: the very end, after the hidden columns too.
    for (int p = 0; p < int(m_order.size()); ++p)
    {
        const int i = m_order[size_t(p)];
        // Hidden columns are passed over as drop targets, though their positions still count in
        // the result.
        if (GetColumnWidth(i) > 0 && x < LeftOf(i) + GetColumnWidth(i))
            return p;
    }
    return std::max(0, int(m_order.size()) - 1);
}

int CHeaderCtrlEx::TrackLineX() const
{
    const int left = LeftOf(m_trackColumn);
    // With left 50, width 100 and a press at 148, the mouse at 168 puts the line at 170. At 20 the
    // sum is 22, and the line stops at the column's left edge, 50.
    return std::max(left, left + GetColumnWidth(m_trackColumn) + m_currentPoint.x - m_pressPoint.x);
}

void CHeaderCtrlEx::DrawTrackLine()
{
    if (!m_pList || !m_pList->IsWindow() || m_trackColumn < 0)
        return;
    // From the top to the bottom of the list, in the list's coordinates.
    CPoint at(TrackLineX(), 0);
    MapWindowPoints(m_pList, &at, 1);
    const CRect list = m_pList->GetClientRect();
    HDC dc = ::GetDCEx(m_pList->GetSafeHwnd(), nullptr, DCX_WINDOW | DCX_CACHE | DCX_LOCKWINDOWUPDATE);
    if (!dc)
        return;
    // R2_NOT inverts the pixels, so drawing the same line a second time removes it. Callers rely
    // on this and must not change m_currentPoint or the column's width between the two drawings.
    const int oldRop = ::SetROP2(dc, R2_NOT);
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    ::MoveToEx(dc, at.x, list.top, nullptr);
    ::LineTo(dc, at.x, list.bottom);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
    ::SetROP2(dc, oldRop);
    ::ReleaseDC(m_pList->GetSafeHwnd(), dc);
}

void CHeaderCtrlEx::BeginTracking(int column, CPoint press)
{
    m_trackColumn = column;
    m_pressPoint = press;
    m_currentPoint = press;
    SetCapture();
    m_startWidth = GetColumnWidth(column);
    // Preset so that a failed query still leaves a usable mode, resizing the column live.
    m_fullDrag = TRUE;
    ::SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &m_fullDrag, 0);
    if (!m_fullDrag)
        DrawTrackLine();
}

void CHeaderCtrlEx::EndTracking()
{
    // Cleared before the capture goes: ReleaseCapture sends WM_CAPTURECHANGED at once, and its
    // handler would take a column still being tracked for a broken-off drag and undo the new
    // width.
    m_trackColumn = -1;
    if (CWnd::GetCapture() == this)
        ReleaseCapture();
}

int32_t CHeaderCtrlEx::CursorAt(int x) const
{
    bool open = false;
    const int item = HitDivider(x, open);
    if (item < 0)
        return 0;
    // The open cursor is kept for a hidden column whose nearest visible column has no width
    // either; otherwise a drag here resizes that visible column.
    return open && GetColumnWidth(NearestVisibleColumn(item)) <= 0 ? kOpenDividerCursor : kDividerCursor;
}

void CHeaderCtrlEx::SetCursorAt(CPoint point)
{
    const int32_t cursor = CursorAt(point.x);
    HCURSOR shown = cursor ? LoadProgramCursor(cursor) : nullptr;
    ::SetCursor(shown ? shown : ::LoadCursor(nullptr, IDC_ARROW));
}

int CHeaderCtrlEx::TrackColumnMenu(CPoint screen)
{
    QMenu menu;
    for (int i = 0; i < GetItemCount(); ++i)
    {
        QAction* action = menu.addAction(QString::fromStdString(m_pList->GetColumnHeading(i).substr(0, 63)));
        // The action carries its column index, so the answer does not depend on the heading, which
        // may be shortened or occur twice.
        action->setData(i);
        action->setCheckable(true);
        // A column that may not be hidden appears ticked and greyed out.
        action->setChecked(IsColumnVisible(i) || !CanHideColumn(i));
        action->setEnabled(CanHideColumn(i));
    }
    QAction* chosen = menu.exec(QPoint(screen.x, screen.y));
    return chosen ? chosen->data().toInt() : -1;
}

void CHeaderCtrlEx::Paint()
{
    // Created before the early return, because it marks the window as painted; without it WM_PAINT
    // would keep coming.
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
    for (int i : m_order)
    {
        const int width = GetColumnWidth(i);
        if (width <= 0)
            continue;
        CRect cell(LeftOf(i), 0, LeftOf(i) + width, client.bottom);
        // The column being dragged is drawn on a darker ground until it is dropped.
        const bool lifted = m_draggingColumn && i == m_pressColumn;
        if (lifted)
            dc.FillSolidRect(&cell, GetSysColor(COLOR_BTNSHADOW));
        dc.Draw3dRect(&cell, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        CRect text(cell.left + 4, cell.top, cell.right - 2, cell.bottom);
        dc.DrawText(m_pList->GetColumnHeading(i), &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
}

LRESULT CHeaderCtrlEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == HeaderEndDragMessage())
    {
        const std::vector<int> order = m_order;
        // Setting the present order again sorts the hidden columns back behind the visible ones.
        SetColumnOrder(int(order.size()), order.data());
        return 1;
    }
    // The coordinates are signed: with the mouse captured it can be left of the header, where
    // 0xFFF6 must read as -10 and not 65526.
    const CPoint point(int16_t(LOWORD(lParam)), int16_t(HIWORD(lParam)));
    switch (message)
    {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_SETCURSOR: {
        // WM_SETCURSOR brings no mouse position, so it is asked for; answering 1 keeps the default
        // handling from setting another cursor.
        CPoint at;
        ::GetCursorPos(&at);
        ScreenToClient(&at);
        SetCursorAt(at);
        return 1;
    }
    case WM_LBUTTONDOWN: {
        m_pressColumn = -1;
        m_draggingColumn = false;
        bool open = false;
        const int item = HitDivider(point.x, open);
        // On a hidden column's divider the visible column to its left is resized. Without one this
        // is -1, and the press counts as one on a column.
        const int column = item < 0 ? -1 : open ? NearestVisibleColumn(item) : item;
        if (item >= 0 && CWnd::GetCapture() == this)
            ReleaseCapture();
        if (column >= 0)
            BeginTracking(column, point);
        else if ((m_pressColumn = ColumnAt(point.x)) >= 0)
        {
            m_pressPoint = point;
            SetCapture();
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (m_trackColumn >= 0)
        {
            // Measured from the width and point of the press, so rounding or clamping on the way
            // does not add up: start 100, press at 148, mouse at 168 gives 120.
            if (m_fullDrag)
                SetColumnWidth(m_trackColumn, std::max(0, m_startWidth + point.x - m_pressPoint.x));
            else
            {
                // The first call removes the line at the old point, the second draws it at the new
                // one.
                DrawTrackLine();
                m_currentPoint = point;
                DrawTrackLine();
            }
        }
        else if (m_pressColumn >= 0 && !m_draggingColumn && std::abs(point.x - m_pressPoint.x) > kDragThreshold)
        {
            // From here on the press is a drag, even if the mouse comes back to where it started.
            m_draggingColumn = true;
            Invalidate(FALSE);
        }
        return 0;
    case WM_LBUTTONUP:
        if (m_trackColumn >= 0)
        {
            m_releasePoint = point;
            // The line is removed before the width changes, since its position is worked out from
            // that width.
            if (!m_fullDrag)
                DrawTrackLine();
            SetColumnWidth(m_trackColumn, std::max(0, m_startWidth + point.x - m_pressPoint.x));
            EndTracking();
        }
        else if (m_pressColumn >= 0)
        {
            // A release past the threshold moves the column, whatever motion came before.
            WindowProc(WM_MOUSEMOVE, wParam | MK_LBUTTON, lParam);
            // Copied because the members are cleared before the capture is released and the list
            // is called.
            const int column = m_pressColumn;
            const bool dragged = m_draggingColumn;
            m_pressColumn = -1;
            m_draggingColumn = false;
            if (CWnd::GetCapture() == this)
                ReleaseCapture();
            if (dragged)
            {
                // The list accepts the drop; the column takes its new place.
                const int to = DropPosition(point.x), from = OrderPosition(column);
                // The list is asked even when the position stays the same, and its refusal keeps
                // the old order. Dragging column 0 to position 2 in 0, 1, 2, 3 removes it first
                // and then gives 1, 2, 0, 3.
                if (m_pList && m_pList->OnHeaderEndDrag(column) && from >= 0 && to != from)
                {
                    m_order.erase(m_order.begin() + from);
                    m_order.insert(m_order.begin() + to, column);
                    m_pList->Invalidate(FALSE);
                }
                Invalidate(FALSE);
            }
            else if (column == ColumnAt(point.x) && m_pList)
                m_pList->OnColumnClick(column);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Another window took the mouse.
        if (m_trackColumn >= 0 && reinterpret_cast<QWidget*>(lParam) != GetSafeHwnd())
        {
            // A broken-off drag gives the column its starting width back; in line mode the width
            // never changed, and only the line has to go.
            if (m_fullDrag)
                SetColumnWidth(m_trackColumn, m_startWidth);
            else
                DrawTrackLine();
            m_trackColumn = -1;
        }
        if (m_draggingColumn && reinterpret_cast<QWidget*>(lParam) != GetSafeHwnd())
            Invalidate(FALSE);
        m_pressColumn = -1;
        m_draggingColumn = false;
        return 0;
    case WM_LBUTTONDBLCLK: {
        bool open = false;
        const int item = HitDivider(point.x, open);
        // A hidden column is passed on only when a visible column of some width lies to its left.
        if (item >= 0 && m_pList && (!open || GetColumnWidth(NearestVisibleColumn(item)) > 0))
            m_pList->OnDividerDoubleClick(item);
        return 0;
    }
    case WM_RBUTTONDOWN:
        if (m_pList && m_pList->AllowColumnMenu())
        {
            CPoint screen = point;
            ClientToScreen(&screen);
            const int column = TrackColumnMenu(screen);
            // The menu answers -1 when it is closed without a choice; a chosen column switches
            // between hidden and shown.
            if (column >= 0 && CanHideColumn(column))
                SetColumnVisible(column, !IsColumnVisible(column));
        }
        return 0;
    default:
        return CWnd::WindowProc(message, wParam, lParam);
    }
}
