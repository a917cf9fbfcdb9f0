/*
 * Lays out numbered cells as a scrolling grid, translates between points and cells, and manages
 * the selection and the current cell. A cell's number is row times m_columns plus column, and
 * m_topRow shifts the rows on screen. LayoutCells and SetCellCount both refresh the row total
 * through UpdateScrollBar before they limit m_topRow. The selection bits belong to m_pIndex; the
 * chart caches only the first and last selected cell, so changes must go through SetCellSelected
 * to keep those caches true. The index holds a pointer back to the chart, which is withdrawn
 * before the chart goes away or changes document.
 */
#include "ui/windows/CFontCellChart.h"

#include <algorithm>
#include <chrono>

#include "fontdoc/CFontDocument.h"
#include "platform/CScrollBar.h"

namespace
{
// One source shared by all charts; while it is null the steady clock is used.
CFontCellChart::TickSource gTickSource = nullptr;

uint32_t SystemTicks()
{
    using namespace std::chrono;
    // The cut to 32 bits makes the count wrap after about 49.7 days, so compare times by unsigned
    // subtraction and not by size.
    return uint32_t(uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()));
}
} // namespace

void CFontCellChart::SetTickSource(TickSource source) { gTickSource = source; }

uint32_t CFontCellChart::GetTickCount() { return gTickSource ? gTickSource() : SystemTicks(); }

BEGIN_MESSAGE_MAP(CFontCellChart, CDragWnd)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_VSCROLL()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_TIMER()
ON_WM_GETDLGCODE()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_CHAR()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_SETCURSOR()
ON_MESSAGE(WM_DRAG_DROP, OnDragRefuse)
ON_MESSAGE(WM_DRAG_QUERY, OnDragRefuse)
ON_MESSAGE(WM_DRAG_ENTER, OnDragEnter)
ON_MESSAGE(WM_DRAG_LEAVE, OnDragLeave)
ON_MESSAGE(WM_DRAG_MOVE, OnDragMove)
ON_MESSAGE(WM_DRAG_TICK, OnDragTick)
ON_MESSAGE(WM_DRAG_INFO, OnDragInfo)
END_MESSAGE_MAP()

CFontCellChart::CFontCellChart()
{
    SetOwnerWindow(static_cast<CWnd*>(this));
    m_lastTypeAheadTime = GetTickCount();
    // The hand of the program's cursors has the system's hand in its place.
    m_handCursor = ::LoadCursor(nullptr, IDC_HAND);
}

CFontCellChart::~CFontCellChart()
{
    // The index may have been given to another view since, so the pointer is cleared only if it
    // still names this chart. Left in place, it would point to a destroyed object.
    if (m_pIndex && m_pIndex->GetView() == this)
        m_pIndex->SetView(nullptr);
}

BOOL CFontCellChart::Create(LPCTSTR lpszWindowName, const RECT& rect, CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    return CWnd::Create("", lpszWindowName ? lpszWindowName : "", dwStyle, rect, pParentWnd, nID);
}

// ---------------------------------------------------------------- document

void CFontCellChart::SetDocument(CFontDocument* document)
{
    // The old index must be released before the base call, because m_pIndex is read afresh after
    // it.
    if (m_pIndex && m_pIndex->GetView() == this)
        m_pIndex->SetView(nullptr);
    CFontSubView::SetDocument(document);
    // The index tells the chart its cell count from now on.
    if (m_pIndex)
        m_pIndex->SetView(this);
    else
        SetCellCount(0, true, true);
}

void CFontCellChart::ForgetDocument()
{
    if (m_pIndex && m_pIndex->GetView() == this)
        m_pIndex->SetView(nullptr);
    CFontSubView::ForgetDocument();
    // These numbers described the selection of the index just given up.
    m_firstSelectedCache = m_lastSelectedCache = -1;
}

// The second argument is ignored: whenever the count really changes, the cached ends are
// forgotten.
void CFontCellChart::UpdateCellCount(int32_t count, bool, bool redraw) { SetCellCount(count, true, redraw); }

// ---------------------------------------------------------------- geometry

void CFontCellChart::GetCellRect(int32_t cell, RECT* rect) const
{
    if (!rect)
        return;
    if (m_columns <= 0)
    {
        *rect = RECT{0, 0, 0, 0};
        return;
    }
    // Rows are relative to m_topRow, so cells above the view get a negative top. With 10 columns,
    // cells of 20 by 30 and m_topRow 2, cell 35 has left 100 and top 30.
    rect->left = (cell % m_columns) * m_cellWidth;
    rect->right = rect->left + m_cellWidth;
    rect->top = (cell / m_columns - m_topRow) * m_cellHeight;
    rect->bottom = rect->top + m_cellHeight;
}

CRect CFontCellChart::CellRect(int32_t cell) const
{
    CRect r;
    GetCellRect(cell, &r);
    return r;
}

namespace
{
// y div h, one less for a negative y.
int32_t RowOf(int y, int32_t h)
{
    // Integer division rounds toward zero, so y = -5 would land in row 0; the correction puts it
    // in row -1, above the view.
    const int32_t row = h > 0 ? y / h : 0;
    return y < 0 ? row - 1 : row;
}
} // namespace

// Gives the nearest cell for points outside the grid: right of the last column counts as the last
// column, and past the end counts as the last cell. An empty chart also gives 0, so check the
// count before using the result.
int32_t CFontCellChart::CellFromPoint(int x, int y) const
{
    if (m_cellCount <= 0)
        return 0;
    int32_t column = std::max(0, m_cellWidth > 0 ? x / m_cellWidth : 0);
    column = std::min(column, m_columns - 1);
    const int64_t row = int64_t(RowOf(y, m_cellHeight)) + m_topRow;
    const int64_t cell = column + int64_t(m_columns) * row;
    return int32_t(std::clamp<int64_t>(cell, 0, m_cellCount - 1));
}

// Unlike CellFromPoint, gives -1 right of the last column or past the last cell. Points to the
// left or above are still moved onto a cell.
int32_t CFontCellChart::CellAtPoint(int x, int y) const
{
    if (m_cellWidth <= 0 || x / m_cellWidth >= m_columns)
        return -1;
    const int32_t column = std::max(0, x / m_cellWidth);
    const int64_t row = int64_t(RowOf(y, m_cellHeight)) + m_topRow;
    int64_t cell = column + int64_t(m_columns) * row;
    if (cell < 0)
        cell = 0;
    return cell >= m_cellCount ? -1 : int32_t(cell);
}

// Only stores the size; columns and rows keep their old values until LayoutCells runs.
void CFontCellChart::SetCellSize(int32_t width, int32_t height)
{
    // A cell is at least one pixel each way: the geometry divides by them.
    m_cellWidth = std::max(1, width);
    m_cellHeight = std::max(1, height);
}

void CFontCellChart::OnSize(UINT nType, int, int)
{
    // A minimized window has no room for columns, and laying it out would reset m_topRow to 0 and
    // lose the scroll position.
    if (nType == UINT(SIZE_MINIMIZED) || !m_pScrollBar)
        return;
    LayoutCells();
}

void CFontCellChart::LayoutCells()
{
    const CRect client = IsWindow() ? GetClientRect() : CRect();
    const int32_t oldColumns = m_columns;
    // Only whole columns and rows count, so a cut-off bottom row is not part of m_visibleRows.
    m_columns = std::max(0, client.Width() / m_cellWidth);
    m_visibleRows = std::max(0, client.Height() / m_cellHeight);
    // Must come before maxTop is worked out, since it sets m_totalRows.
    UpdateScrollBar();
    const int32_t maxTop = std::max(0, m_totalRows - m_visibleRows);
    if (m_topRow > maxTop)
    {
        m_topRow = maxTop;
        if (m_pScrollBar)
            m_pScrollBar->SetScrollPos(m_topRow, TRUE);
        if (IsWindow())
            Invalidate(TRUE);
    }
    else if (m_columns != oldColumns && IsWindow())
        Invalidate(TRUE);
}

void CFontCellChart::UpdateScrollBar()
{
    if (m_columns > 0)
    {
        // Rounds up so that a partly filled last row counts: 95 cells in 10 columns make 10 rows.
        m_totalRows = m_cellCount > 0 ? (m_cellCount + m_columns - 1) / m_columns : 0;
        if (m_pScrollBar)
        {
            SCROLLINFO si{};
            si.cbSize = sizeof si;
            si.fMask = SIF_PAGE | SIF_RANGE;
            si.nMin = 0;
            // The maximum is the last row, inclusive, and the page shortens the reach: 10 rows
            // with 4 visible give a maximum of 9 and a furthest position of 6. The fallback below
            // has no page, so it passes that 6 directly.
            si.nMax = m_totalRows - 1;
            si.nPage = UINT(std::max(0, m_visibleRows));
            if (!m_pScrollBar->SetScrollInfo(&si, TRUE))
                m_pScrollBar->SetScrollRange(0, std::max(0, m_totalRows - m_visibleRows), TRUE);
            m_pScrollBar->EnableWindow(m_visibleRows < m_totalRows);
        }
    }
    else
    {
        m_totalRows = 0;
        if (m_pScrollBar)
            m_pScrollBar->EnableWindow(FALSE);
    }
}

bool CFontCellChart::SetCellCount(int32_t count, bool forgetSelectionCaches, bool redraw)
{
    count = std::max(0, count);
    // An equal count changes nothing, not even the cached selection ends.
    if (count == m_cellCount)
        return false;
    m_cellCount = count;
    if (forgetSelectionCaches)
        m_firstSelectedCache = m_lastSelectedCache = -1;
    // In an empty chart the current cell is 0, so its value alone does not prove that a cell
    // exists.
    m_currentCell = std::clamp(m_currentCell, 0, std::max(0, count - 1));
    UpdateScrollBar();
    const int32_t maxTop = std::max(0, m_totalRows - m_visibleRows);
    if (m_topRow > maxTop)
    {
        m_topRow = maxTop;
        if (m_pScrollBar)
            m_pScrollBar->SetScrollPos(m_topRow, TRUE);
    }
    // The whole range counts as visible from here, so ClearSelection and RedrawSelectedVisible
    // leave out no cell.
    m_firstVisible = 0;
    m_lastVisible = count - 1;
    if (redraw && IsWindow())
        Invalidate(TRUE);
    return true;
}

void CFontCellChart::InvalidateCell(int32_t cell)
{
    if (m_columns <= 0 || !IsWindow())
        return;
    CRect r = CellRect(cell);
    const CRect client = GetClientRect();
    if (r.bottom >= client.top && r.top <= client.bottom)
        InvalidateRect(&r, TRUE);
}

void CFontCellChart::InvalidateCellRange(int32_t first, int32_t last)
{
    if (m_columns <= 0 || !IsWindow())
        return;
    if (first > last)
        std::swap(first, last);
    const int32_t rowFirst = first / m_columns;
    const int32_t rowLast = last / m_columns;
    // Ranges within two neighbouring rows go cell by cell. Longer ones become three rectangles:
    // with 10 columns, cells 7 to 32 give columns 7 to 9 of row 0, all of rows 1 and 2, and
    // columns 0 to 2 of row 3.
    if (rowLast - rowFirst <= 1)
    {
        for (int32_t cell = first; cell <= last; ++cell)
            InvalidateCell(cell);
        return;
    }
    const int32_t w = m_cellWidth, h = m_cellHeight, c = m_columns;
    // The extra row covers the cut-off one at the bottom.
    const CRect grid(0, 0, c * w, h * (m_visibleRows + 1));
    const int32_t yFirst = (rowFirst - m_topRow) * h;
    const int32_t yLast = (rowLast - m_topRow) * h;
    const CRect parts[3] = {CRect((first % c) * w, yFirst, c * w, yFirst + h), CRect(0, yFirst + h, c * w, yLast),
                            CRect(0, yLast, (last % c + 1) * w, yLast + h)};
    for (const CRect& part : parts)
    {
        CRect r;
        if (r.IntersectRect(part, grid))
            InvalidateRect(&r, TRUE);
    }
}

// ---------------------------------------------------------------- scrolling

void CFontCellChart::ScrollToRow(int32_t row)
{
    if (row == m_topRow)
        return;
    const int32_t old = m_topRow;
    // Set before the window scrolls, so that cells painted in the uncovered strip are placed by
    // the new top row. The row is not limited here; callers do that.
    m_topRow = row;
    if (IsWindow())
        ScrollWindow(0, m_cellHeight * (old - row));
    if (m_pScrollBar)
        m_pScrollBar->SetScrollPos(row, TRUE);
}

void CFontCellChart::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar)
{
    CScrollBar* bar = pScrollBar ? pScrollBar : m_pScrollBar;
    if (!bar)
        return;
    const int p = bar->GetScrollPos();
    int minimum = 0, maximum = 0;
    bar->GetScrollRange(&minimum, &maximum);
    const int limit = bar->GetScrollLimit();
    // A page is two rows short of the view, so 10 visible rows move by 8 and two stay in sight.
    const int page = std::max(1, m_visibleRows - 2);
    int result = p;
    switch (nSBCode)
    {
    case SB_LINEUP:
        if (p > minimum)
            result = p - 1;
        break;
    case SB_LINEDOWN:
        if (p < limit)
            result = p + 1;
        break;
    case SB_PAGEUP:
        if (p > minimum)
            result = p - page;
        break;
    case SB_PAGEDOWN:
        if (p < limit)
            result = p + page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        result = int(nPos);
        break;
    case SB_TOP:
        result = minimum;
        break;
    case SB_BOTTOM:
        result = limit;
        break;
    default:
        break;
    }
    // In this order the minimum wins if the limit ever lies below it.
    result = std::max(minimum, std::min(result, limit));
    ScrollToRow(result);
}

void CFontCellChart::ScrollCellRangeIntoView(int32_t first, int32_t last)
{
    if (m_columns <= 0)
        return;
    if (first > last)
        std::swap(first, last);
    // Both rows are counted from the top of the view. With m_topRow 2, 4 visible rows and a cell
    // in row 7, rb is 5 and below is 2, so the view moves to row 4 and shows rows 4 to 7.
    const int32_t ra = first / m_columns - m_topRow;
    const int32_t rb = last / m_columns - m_topRow;
    const int32_t above = std::max(0, -ra);
    const int32_t below = rb >= m_visibleRows ? rb - m_visibleRows + 1 : 0;
    if (above == 0 && below == 0)
        return;
    // A range taller than the view shows its first row at the top.
    if (above >= below || rb - ra + 1 > m_visibleRows)
        ScrollToRow(std::max(0, first / m_columns));
    else
        ScrollToRow(std::max(0, std::min(m_totalRows - m_visibleRows, m_topRow + rb - m_visibleRows + 1)));
}

// ---------------------------------------------------------------- selection

bool CFontCellChart::IsCellSelected(int32_t cell) const
{
    // The bit set has its own size, which is tested here instead of the chart's cell count.
    return m_pIndex && cell >= 0 && cell < m_pIndex->GetSelection().GetSize() && m_pIndex->GetSelection().TestBit(cell);
}

bool CFontCellChart::HasSelection() const { return GetSelectedCount() > 0; }

int32_t CFontCellChart::GetFirstSelected()
{
    // A cached -1 means unknown as well as none, so an empty selection is searched again on each
    // call.
    if (m_firstSelectedCache >= 0)
        return m_firstSelectedCache;
    if (!m_pIndex)
        return -1;
    const int32_t cell = m_pIndex->GetSelection().NextSetBit(-1);
    m_firstSelectedCache = cell >= 0 && cell < m_cellCount ? cell : -1;
    return m_firstSelectedCache;
}

int32_t CFontCellChart::GetLastSelected()
{
    if (m_lastSelectedCache >= 0)
        return m_lastSelectedCache;
    if (!m_pIndex)
        return -1;
    const BitSet& set = m_pIndex->GetSelection();
    m_lastSelectedCache = set.PreviousSetBit(std::min(m_cellCount, set.GetSize()));
    return m_lastSelectedCache;
}

int32_t CFontCellChart::GetSelectedCount() const
{
    return m_pIndex && m_cellCount > 0 ? m_pIndex->GetSelection().CountBits(true, m_cellCount) : 0;
}

void CFontCellChart::SetCellSelected(int32_t cell, bool selected)
{
    if (!m_pIndex || cell < 0 || cell >= m_cellCount)
        return;
    if (selected)
    {
        // A known end moves outward with the new cell. An unknown end stays unknown, because other
        // selected cells may lie beyond this one.
        if (m_firstSelectedCache >= 0 && cell < m_firstSelectedCache)
            m_firstSelectedCache = cell;
        if (m_lastSelectedCache >= 0 && cell > m_lastSelectedCache)
            m_lastSelectedCache = cell;
        m_pIndex->GetSelection().SetBit(cell);
    }
    else
    {
        // Removing an end leaves its successor unknown, so the next getter searches for it.
        // Nothing is redrawn here; callers invalidate the cell.
        if (cell <= m_firstSelectedCache)
            m_firstSelectedCache = -1;
        if (cell >= m_lastSelectedCache)
            m_lastSelectedCache = -1;
        m_pIndex->GetSelection().ClearBit(cell);
    }
}

void CFontCellChart::AddRangeToSelection(int32_t first, int32_t last)
{
    if (first > last)
        std::swap(first, last);
    // In an empty chart last becomes -1 and the loop does not run.
    first = std::max(first, 0);
    last = std::min(last, m_cellCount - 1);
    for (int32_t cell = first; cell <= last; ++cell)
        if (!IsCellSelected(cell))
        {
            SetCellSelected(cell, true);
            InvalidateCell(cell);
        }
}

void CFontCellChart::RemoveRangeFromSelection(int32_t first, int32_t last)
{
    if (!m_pIndex)
        return;
    const BitSet& set = m_pIndex->GetSelection();
    // The search continues above the cell just cleared, so clearing bits during the walk is no
    // problem. The bounds are not swapped: first above last removes nothing.
    for (int32_t cell = set.NextSetBit(std::max(first, 0) - 1); cell >= 0 && cell <= last;
         cell = set.NextSetBit(cell))
    {
        SetCellSelected(cell, false);
        InvalidateCell(cell);
    }
}

void CFontCellChart::SelectRange(int32_t first, int32_t last)
{
    if (first > last)
        std::swap(first, last);
    // Both ends are copied first because the removals below reset the caches.
    const int32_t f = GetFirstSelected();
    const int32_t l = GetLastSelected();
    m_currentCell = std::clamp(m_currentCell, first, last);
    if (f >= 0 && l >= 0)
    {
        // Only the difference is changed, which spares the shared cells a repaint. Going from 3-8
        // to 5-12 clears 3 and 4, keeps 5 to 8 and adds 9 to 12.
        if (last < f || first > l)
            RemoveRangeFromSelection(f, l);
        else
        {
            if (f < first)
                RemoveRangeFromSelection(f, first - 1);
            if (l > last)
                RemoveRangeFromSelection(last + 1, l);
        }
    }
    AddRangeToSelection(first, last);
}

void CFontCellChart::ClearSelection()
{
    if (!HasSelection())
        return;
    // m_pIndex cannot be null here, since HasSelection is false without an index.
    const BitSet& set = m_pIndex->GetSelection();
    for (int32_t cell = set.NextSetBit(-1); cell >= 0 && cell < m_cellCount; cell = set.NextSetBit(cell))
    {
        SetCellSelected(cell, false);
        if (cell >= m_firstVisible && cell <= m_lastVisible)
            InvalidateCell(cell);
    }
}

void CFontCellChart::RedrawSelectedVisible()
{
    if (!m_pIndex)
        return;
    const BitSet& set = m_pIndex->GetSelection();
    for (int32_t cell = set.NextSetBit(m_firstVisible - 1); cell >= 0 && cell <= m_lastVisible;
         cell = set.NextSetBit(cell))
        InvalidateCell(cell);
}

// Moving to a cell that is already selected keeps the whole selection; any other cell replaces it.
void CFontCellChart::GoToCell(int32_t cell)
{
    if (m_cellCount <= 0)
        return;
    cell = std::clamp(cell, 0, m_cellCount - 1);
    if (IsCellSelected(cell))
    {
        m_currentCell = cell;
        RedrawSelectedVisible();
    }
    else
    {
        const int32_t old = m_currentCell;
        m_currentCell = cell;
        ClearSelection();
        SetCellSelected(cell, true);
        InvalidateCell(cell);
        // ClearSelection repaints only selected cells, so the former current cell needs its own
        // call in case it was not selected.
        InvalidateCell(old);
    }
    ScrollCellRangeIntoView(cell, cell);
    SyncCurrentCell();
}

void CFontCellChart::SyncCurrentCell()
{
    // These values are passed on if GetCurrentGlyph leaves them unchanged.
    int32_t glyph = -1, code = 0;
    GetCurrentGlyph(glyph, code);
    NotifyCurrentGlyph(glyph, code);
}
