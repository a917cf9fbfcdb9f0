// What the user drives on the font cell chart: clicks, drags and keys,
// hand-scrolling with the space key, type-ahead, and the chart's side of the
// drag protocol as a source and as a target.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "bmpfont/CodePageArray.h"
#include "ui/windows/CFontCellChart.h"

// The state as of the message being handled, as the keyboard handling reads it.
bool CFontCellChart::ControlDown() const { return ::GetKeyState(VK_CONTROL) < 0; }

bool CFontCellChart::ShiftDown() const { return ::GetKeyState(VK_SHIFT) < 0; }

CPoint CFontCellChart::CursorClientPoint()
{
    CDragPlatform& platform = CDragPlatform::Get();
    return platform.ScreenToClient(this, platform.GetCursorPos());
}

// ---------------------------------------------------------------- mouse

void CFontCellChart::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Windows does not give a child window the keyboard focus on a click, so the press takes it
    // itself. UpdateWindow then finishes any pending painting before the selection changes.
    if (CWnd::GetFocus() != this)
    {
        SetFocus();
        UpdateWindow();
    }
    if (m_tracking || m_cellCount <= 0)
        return;
    // With the space key held, the press starts a possible hand scroll. The selection and the
    // current cell stay as they are, and OnMouseMove does the scrolling.
    if (m_handArmed)
    {
        m_handPoint = point;
        m_tracking = 1;
        SetCapture();
        return;
    }
    const int32_t cell = CellAtPoint(point.x, point.y);
    if (cell < 0)
    {
        ClearSelection();
        SyncCurrentCell();
        return;
    }
    m_pressX = int16_t(point.x);
    m_pressY = int16_t(point.y);
    m_dragCell = -1;
    m_dragPending = 0;
    const bool several = (m_modeFlags & kChartMultipleSelection) != 0;
    const bool shift = several && (nFlags & MK_SHIFT) != 0;
    const bool ctrl = several && (nFlags & MK_CONTROL) != 0;
    // A plain press on a selected cell leaves the selection alone, because the user may be about
    // to drag all of it. OnMouseMove starts the drag once the mouse has moved far enough. If it
    // does not, OnLButtonUp reduces the selection to this cell. m_tracking stays 0 meanwhile, so
    // the press does not extend a range.
    if (IsCellSelected(cell) && !shift && !ctrl && (m_modeFlags & kChartDragFromSelection))
    {
        m_dragPending = 1;
        m_dragCell = cell;
        return;
    }
    m_tracking = 1;
    m_ctrlDragValue = 0;
    const int32_t old = m_currentCell;
    m_currentCell = cell;
    InvalidateCell(old);
    // The range from the previous current cell to the pressed one is added to what is already
    // selected. With cell 4 current, a Shift press on 9 adds 4..9.
    if (shift)
        AddRangeToSelection(std::min(old, cell), std::max(old, cell));
    else if (ctrl)
    {
        // Keeps the state the cell had before the press. OnMouseMove gives the opposite state to
        // the cells a Ctrl drag enters, so a drag that starts by clearing a cell goes on clearing
        // instead of flipping each one.
        m_ctrlDragValue = IsCellSelected(cell) ? 1 : 0;
        SetCellSelected(cell, !m_ctrlDragValue);
    }
    else
    {
        ClearSelection();
        SetCellSelected(cell, true);
    }
    InvalidateCell(cell);
    // The anchor is the lowest selected cell. After a plain press on 12 it is 12, and moving to 9
    // selects 9..12.
    m_anchorCell = GetFirstSelected();
    SyncCurrentCell();
    SetCapture();
    SetTimer(kChartTrackTimerId, kChartTrackTimerPeriod);
}

void CFontCellChart::OnMouseMove(UINT nFlags, CPoint point)
{
    if (m_dragPending)
    {
        // Up to 2 pixels of movement on both axes still counts as a click; 3 pixels on either axis
        // start the drag. The point is cut to 16 bits because the press position is stored that
        // way.
        if (std::abs(int(int16_t(point.x)) - m_pressX) <= 2 && std::abs(int(int16_t(point.y)) - m_pressY) <= 2)
            return;
        m_dragPending = 0;
        BeginDrag(point.x, point.y);
        return;
    }
    if (IsDragging())
    {
        DragMove(point.x, point.y);
        return;
    }
    if (!m_tracking)
        return;
    if (m_handArmed)
    {
        if (std::abs(point.x - m_handPoint.x) <= 2 && std::abs(point.y - m_handPoint.y) <= 2)
            return;
        // Clearing the armed flag and setting the used one keeps OnKeyUp from opening the context
        // menu when the space key is released after a scroll. The cursor is set directly because
        // Windows sends no WM_SETCURSOR while the mouse is captured.
        m_handArmed = 0;
        m_handUsed = 1;
        m_handActive = 1;
        ::SetCursor(m_handCursor);
    }
    if (m_handActive)
    {
        // Whole rows moved since the reference point. The content follows the hand, so moving down
        // lowers the top row: with 20-pixel cells, 45 pixels down give 2 rows, and top row 10
        // becomes 8. Less than one row does nothing yet, and the reference point moves only when
        // the chart scrolls.
        const int32_t rows = (point.y - m_handPoint.y) / m_cellHeight;
        if (rows == 0)
            return;
        const int32_t top = std::clamp(m_topRow - rows, 0, std::max(0, m_totalRows - m_visibleRows));
        if (top != m_topRow)
        {
            ScrollToRow(top);
            m_handPoint.y = point.y;
        }
        return;
    }
    const int32_t cell = CellFromPoint(point.x, point.y);
    // Leaving early while the cursor stays in one cell means the selection is changed and
    // repainted once per cell entered, not on each mouse message.
    if (cell == m_currentCell)
        return;
    InvalidateCell(m_currentCell);
    m_currentCell = cell;
    if (nFlags & MK_CONTROL)
        SetCellSelected(cell, !m_ctrlDragValue);
    else
        SelectRange(std::min(m_anchorCell, cell), std::max(m_anchorCell, cell));
    InvalidateCell(cell);
}

void CFontCellChart::OnTimer(UINT)
{
    if (IsDragging())
    {
        OnDragTimer();
        return;
    }
    if (!m_tracking)
        return;
    // A mouse held still sends no motion, yet scrolling puts other cells under it. The motion
    // handler therefore runs again after the scroll, with a fresh cursor position.
    ScrollCellRangeIntoView(m_currentCell, m_currentCell);
    OnMouseMove(0, CursorClientPoint());
}

void CFontCellChart::OnLButtonUp(UINT nFlags, CPoint point)
{
    // The release point is the last motion: past the threshold it starts the
    // drag, and the range, the scroll or the drop ends there.
    if (m_dragPending || m_tracking)
        OnMouseMove(nFlags | MK_LBUTTON, point);
    // Still pending after the final motion means the mouse stayed within the threshold, so this
    // was a click. It now does what OnLButtonDown put off: the pressed cell becomes the current
    // one and the whole selection.
    if (m_dragPending)
    {
        const int32_t old = m_currentCell;
        m_currentCell = m_dragCell;
        SelectRange(m_dragCell, m_dragCell);
        InvalidateCell(old);
        InvalidateCell(m_dragCell);
        m_dragPending = 0;
        SyncCurrentCell();
        return;
    }
    if (IsDragging())
    {
        EndDrag(point.x, point.y, 0);
        return;
    }
    if (!m_tracking)
        return;
    // The press is marked as over before the capture is released, so code that runs in response to
    // the release does not find it still active.
    m_tracking = 0;
    if (CWnd::GetCapture() == this)
        ::ReleaseCapture();
    KillTimer(kChartTrackTimerId);
    // A hand scroll changed neither the current cell nor the selection, so there is nothing to
    // report to the document.
    if (m_handActive)
    {
        m_handActive = 0;
        return;
    }
    SyncCurrentCell();
}

BOOL CFontCellChart::OnSetCursor(CWnd*, UINT nHitTest, UINT)
{
    if (nHitTest != UINT(HTCLIENT))
        return FALSE;
    ::SetCursor(m_handActive ? m_handCursor : ::LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

void CFontCellChart::OnSetFocus(CWnd*) {}

void CFontCellChart::OnKillFocus(CWnd*) {}

// Inside a dialog this keeps the arrow keys, Enter and Tab coming to the chart instead of being
// used for dialog navigation.
UINT CFontCellChart::OnGetDlgCode() { return DLGC_WANTALLKEYS; }

// ---------------------------------------------------------------- keyboard

void CFontCellChart::OnKeyDown(UINT nChar, UINT, UINT)
{
    if (IsDragging() || m_tracking)
        return;
    // Key repeat brings this message again while the space key is held. After a hand scroll that
    // can arm the hand once more, but m_handUsed stays set until the key is released, so no menu
    // opens then.
    if (nChar == VK_SPACE)
    {
        m_handArmed = 1;
        return;
    }
    if (m_columns <= 0 || m_cellCount <= 0)
        return;
    const bool ctrl = !m_ignoreCtrl && ControlDown();
    const bool shift = ShiftDown() && (m_modeFlags & kChartMultipleSelection);
    const int32_t step = ctrl ? 2 : 1;
    // A page is two rows less than the visible ones, which keeps some context on screen, and at
    // least 2 rows. With 10 visible rows it moves 8.
    const int32_t page = std::max(2, m_visibleRows - 2);
    const int32_t k = std::clamp(m_currentCell, 0, m_cellCount - 1);
    const int32_t n = m_cellCount, c = m_columns;
    // The product is 64 bits wide so that paging in a large grid cannot overflow before the result
    // is clamped to the cells.
    const int64_t pageCells = int64_t(page) * c;
    int32_t next = k;
    switch (nChar)
    {
    case VK_PRIOR:
        next = int32_t(std::max<int64_t>(0, k - pageCells));
        break;
    case VK_NEXT:
        next = int32_t(std::min<int64_t>(n - 1, k + pageCells));
        break;
    case VK_END:
        // With 16 columns and cell 37 current, End goes to 47 and Home to 32, the ends of that
        // row. The last row may be short, hence the limit to the last cell. With Ctrl they go to
        // the ends of the whole grid.
        next = ctrl ? n - 1 : std::min(n - 1, (k / c) * c + c - 1);
        break;
    case VK_HOME:
        next = ctrl ? 0 : (k / c) * c;
        break;
    case VK_LEFT:
        next = std::max(0, k - step);
        break;
    case VK_UP:
        // Up from the first row lands on cell 0 and Down from the last row on the last cell, so
        // the column can change at the edges.
        next = std::max(0, k - c);
        break;
    case VK_RIGHT:
        next = std::min(n - 1, k + step);
        break;
    case VK_DOWN:
        next = std::min(n - 1, k + c);
        break;
    case VK_RETURN:
        // The current cell does not change, so the method returns below after posting the double
        // click.
        PostMouseAtCurrentCell(WM_LBUTTONDBLCLK);
        break;
    default:
        // Characters reach the type-ahead as WM_CHAR.
        break;
    }
    if (next == k)
        return;
    m_currentCell = next;
    InvalidateCell(k);
    if (!shift)
        SelectRange(next, next);
    else
    {
        // Shift moves the end of the selection that the current cell stands on and keeps the other
        // end. With 10..12 selected and 12 current, Right gives 10..13 and Left 10..11. If 10 is
        // current and Down goes to 26, the ends swap roles and the result is 12..26. When the
        // current cell is at neither end, a new range starts from it.
        const int32_t first = GetFirstSelected();
        const int32_t last = GetLastSelected();
        if (first < 0 || (k != first && k != last))
            SelectRange(std::min(k, next), std::max(k, next));
        else if (next > last)
            SelectRange(k == last ? first : last, next);
        else if (next < first)
            SelectRange(next, k == first ? last : first);
        else if (k == first)
            SelectRange(next, last);
        else
            SelectRange(first, next);
    }
    InvalidateCell(next);
    ScrollCellRangeIntoView(next, next);
    SyncCurrentCell();
}

void CFontCellChart::OnKeyUp(UINT nChar, UINT, UINT)
{
    if (nChar != VK_SPACE)
        return;
    // A press and release of the space key without a hand scroll in between acts as the context
    // menu key.
    if (m_handArmed && !m_handUsed)
        ShowContextMenuAtCurrentCell();
    m_handArmed = 0;
    m_handUsed = 0;
}

void CFontCellChart::OnChar(UINT nChar, UINT, UINT)
{
    if (!m_typeAheadEnabled || IsDragging() || m_tracking || nChar <= 32 || ControlDown())
        return;
    // The text is in the default code page: ASCII as it is, other
    // characters through the code page's table.
    int32_t byte = -1;
    if (nChar < 0x80)
        byte = int32_t(nChar);
    else if (nChar <= 0xFFFF)
    {
        CodePageArray* pages = CodePageArray::Global();
        for (int32_t code = 0x80; code <= 0xFF && byte < 0; ++code)
        {
            const uint16_t u = pages ? pages->DefaultCodeToUnicode(code) : uint16_t(code);
            if (u == nChar)
                byte = code;
        }
    }
    // Leaves out the space, the control characters and DEL, as well as characters the code page
    // does not have, for which byte is still -1.
    if (byte > 32 && byte != 0x7F)
        TypeAhead(char(byte));
}

void CFontCellChart::TypeAhead(char character)
{
    const uint32_t now = GetTickCount();
    const size_t length = std::strlen(m_typeAhead);
    // A text that has filled its room starts again with the new character.
    if (now - m_lastTypeAheadTime <= kChartTypeAheadDelay && length > 0 && length < size_t(kChartTypeAheadRoom - 1))
    {
        m_typeAhead[length] = character;
        m_typeAhead[length + 1] = '\0';
    }
    else
    {
        m_typeAhead[0] = character;
        m_typeAhead[1] = '\0';
    }
    m_lastTypeAheadTime = now;
    if (!m_pIndex)
        return;
    int32_t cell = m_pIndex->FindCellByText(m_typeAhead);
    // If the longer text matches nothing, the search starts over with the new character alone:
    // after "a", a "b" looks for "ab" and then for "b". The shortened text is kept for the next
    // character.
    if (cell < 0 && m_typeAhead[1] != '\0')
    {
        m_typeAhead[0] = character;
        m_typeAhead[1] = '\0';
        cell = m_pIndex->FindCellByText(m_typeAhead);
    }
    if (cell >= 0)
        GoToCell(cell);
}

void CFontCellChart::PostMouseAtCurrentCell(UINT message)
{
    if (!IsWindow())
        return;
    WPARAM flags = 0;
    if (ShiftDown())
        flags |= MK_SHIFT;
    if (ControlDown())
        flags |= MK_CONTROL;
    const CRect r = CellRect(m_currentCell);
    // The point lies just inside the lower right corner of the cell, 2 pixels in for a 20-pixel
    // cell. The 16-bit casts keep the sign bit of a negative coordinate and stop it from spilling
    // into the other half of the parameter.
    const int x = r.right - m_cellWidth / 8;
    const int y = r.bottom - m_cellHeight / 8;
    PostMessage(message, flags, MAKELPARAM(uint16_t(x), uint16_t(y)));
}

void CFontCellChart::ShowContextMenuAtCurrentCell() { PostMouseAtCurrentCell(WM_RBUTTONDOWN); }

// ---------------------------------------------------------------- drag source

int CFontCellChart::GetDragKind(int, int) { return 0; }

int CFontCellChart::GetDragPayload() { return m_currentCell; }

LRESULT CFontCellChart::OnDragInfo(WPARAM wParam, LPARAM lParam)
{
    switch (wParam)
    {
    case 1:
    case 1001:
        // The grabbed cell's position in the dragged block, which the target treats as one
        // unbroken run. With 10..14 selected and 12 grabbed it is 2. With only 3 and 10 selected
        // and 10 grabbed, the distance of 7 is limited to 1.
        return std::min(m_dragCell - GetFirstSelected(), GetSelectedCount() - 1);
    case 2:
    case 1002:
        return GetFirstSelected();
    case 3:
    case 1003:
        // The end of the selection as if it had no gaps, so this minus the answer to 1002 is the
        // number of cells less one. Code 1004 gives the real last cell.
        return GetFirstSelected() + GetSelectedCount() - 1;
    case 1004:
        return GetLastSelected();
    case 1005:
        return IsCellSelected(int32_t(lParam)) ? 1 : 0;
    case 1006:
        return GetSelectedCount();
    default:
        return 0;
    }
}

// ---------------------------------------------------------------- drop target

LRESULT CFontCellChart::OnDragRefuse(WPARAM, LPARAM) { return 0; }

// The stored range must match the mark on screen, since the mark is removed by inverting the same
// cells again. Callers move the pixels with MoveDropMark first.
void CFontCellChart::MoveDropTarget(int32_t first, int32_t last)
{
    m_dropFirst = first;
    m_dropLast = last;
}

LRESULT CFontCellChart::OnDragEnter(WPARAM, LPARAM lParam)
{
    CWnd* source = DragSourceFromParam(lParam);
    if (!source)
        return 0;
    // A mark left from an earlier enter is removed while its range is still known.
    if (m_dropSpan >= 0)
        ToggleDropMark(m_dropFirst, m_dropLast);
    const int32_t offset = int32_t(source->SendMessage(WM_DRAG_INFO, 1001, 0));
    const int32_t span =
        int32_t(source->SendMessage(WM_DRAG_INFO, 1003, 0)) - int32_t(source->SendMessage(WM_DRAG_INFO, 1002, 0));
    m_dropOffset = offset;
    // An empty selection at the source gives a span of -1, which means that no mark is shown.
    m_dropSpan = std::max(-1, span);
    if (m_dropSpan < 0 || m_cellCount <= 0)
    {
        m_dropSpan = -1;
        return 0;
    }
    const CPoint cursor = CursorClientPoint();
    const int32_t cell = CellFromPoint(cursor.x, cursor.y);
    // The mark is placed so that the grabbed cell is under the cursor. With offset 2, span 4 and
    // 100 cells, the cursor on 50 marks 48..52. On 1 the mark is pushed to 0..4, and on 98 it is
    // cut to 96..99.
    m_dropFirst = int32_t(std::max<int64_t>(0, int64_t(cell) - offset));
    m_dropLast = int32_t(std::min<int64_t>(m_cellCount - 1, int64_t(m_dropFirst) + m_dropSpan));
    ToggleDropMark(m_dropFirst, m_dropLast);
    return 0;
}

LRESULT CFontCellChart::OnDragMove(WPARAM, LPARAM lParam)
{
    const auto* point = reinterpret_cast<const POINT*>(lParam);
    if (!point || m_dropSpan < 0)
        return 0;
    const int32_t cell = CellFromPoint(point->x, point->y);
    const int32_t first = int32_t(std::max<int64_t>(0, int64_t(cell) - m_dropOffset));
    const int32_t last = int32_t(std::min<int64_t>(m_cellCount - 1, int64_t(first) + m_dropSpan));
    // Comparing the first cell is enough, because the last one is derived from it, the span and
    // the cell count.
    if (first != m_dropFirst)
    {
        MoveDropMark(m_dropFirst, m_dropLast, first, last);
        MoveDropTarget(first, last);
    }
    return 0;
}

LRESULT CFontCellChart::OnDragLeave(WPARAM, LPARAM)
{
    if (m_dropSpan >= 0)
        ToggleDropMark(m_dropFirst, m_dropLast);
    m_dropSpan = -1;
    return 0;
}

LRESULT CFontCellChart::OnDragTick(WPARAM, LPARAM)
{
    if (m_dropSpan < 0)
        return 0;
    if (m_dropAutoScroll)
    {
        const CPoint cursor = CursorClientPoint();
        AutoScrollDrop(CellFromPoint(cursor.x, cursor.y));
    }
    return 0;
}

void CFontCellChart::AutoScrollDrop(int32_t cell)
{
    if (m_columns <= 0)
        return;
    // The row is counted from the top of the window. With a single visible row both edge tests
    // hold, and the downward one wins.
    const int32_t row = cell / m_columns - m_topRow;
    int32_t direction = 0;
    if (row >= m_visibleRows - 1)
        direction = 1;
    else if (row <= 0)
        direction = -1;
    if (direction == 0)
        return;
    const int64_t further = int64_t(cell) + int64_t(direction) * m_columns;
    if (further >= 0 && further < m_cellCount)
    {
        const int32_t first = int32_t(std::max<int64_t>(0, further - m_dropOffset));
        const int32_t last = int32_t(std::min<int64_t>(m_cellCount - 1, int64_t(first) + m_dropSpan));
        // The mark is moved and its new range stored before the scroll, so that the painting the
        // scroll causes draws it at the right cells.
        MoveDropMark(m_dropFirst, m_dropLast, first, last);
        MoveDropTarget(first, last);
    }
    const int32_t top = std::max(0, std::min(m_topRow + direction, m_totalRows - m_visibleRows));
    if (top != m_topRow)
    {
        ScrollToRow(top);
        // Paints now, so that the chart is up to date before the next drag message.
        UpdateWindow();
    }
}
