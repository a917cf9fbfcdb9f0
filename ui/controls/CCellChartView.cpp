/*
 * Lays equal cells out in a grid and turns sizes, scrolling and clicks into cell indexes. The
 * subclass supplies the count and the drawing; GetCellRect and HitTest convert between an index
 * and a client position, both counting rows from m_firstRow. RecalcLayout caches the cell count,
 * so it must run after cells are added or removed, or painting, hit tests and the scroll bar go on
 * with the old number. OnSize refits the columns and visible rows, and OnVScroll moves m_firstRow
 * through SetFirstRow.
 */
#include "ui/controls/CCellChartView.h"

#include <algorithm>

#include "platform/CDC.h"
#include "platform/GDI.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"

namespace {
constexpr int kGridPen = 7;
} // namespace

BEGIN_MESSAGE_MAP(CCellChartView, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_SIZE()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

CCellChartView::CCellChartView() = default;
CCellChartView::~CCellChartView() = default;



void CCellChartView::OnCellClick(int32_t index) { SelectCell(index); }

void CCellChartView::OnCellDoubleClick(int32_t) {}

void CCellChartView::AddCell() {}
void CCellChartView::RemoveCell(int32_t) {}
void CCellChartView::ReplaceCell(int32_t) {}
int32_t CCellChartView::GetCellCount() { return 0; }
void CCellChartView::DrawCell(CDrawCanvas&, int32_t, bool, const CRect&) {}


// Invalidates the old cell before m_currentCell changes and the new one after, because the
// selected look moves from one to the other. An index of -1 clears the selection.
void CCellChartView::SelectCell(int32_t index)
{
    CRect r;
    if (m_currentCell != -1 && IsWindow()) {
        GetCellRect(m_currentCell, r);
        InvalidateRect(&r, FALSE);
    }
    m_currentCell = index;
    if (index != -1 && IsWindow()) {
        GetCellRect(index, r);
        InvalidateRect(&r, FALSE);
    }
    EnableOwnerButtons();
}

void CCellChartView::EnableOwnerButtons()
{
    if (!m_owner || !m_owner->IsWindow())
        return;
    for (UINT id : {IDC_BRUSH_REMOVE, IDC_BRUSH_ACCEPT})
        if (CWnd* button = m_owner->GetDlgItem(id))
            button->EnableWindow(m_currentCell != -1);
}

void CCellChartView::RecalcLayout()
{
    m_cellCount = GetCellCount();
    const CRect client = IsWindow() ? GetClientRect() : CRect{};
    m_columns = std::max(1, int32_t(client.Width()) / m_cellWidth);
    // Rounds up so that a part-filled last row counts: 10 cells in 4 columns give (10 + 3) / 4 = 3
    // rows.
    m_rows = (m_cellCount + m_columns - 1) / m_columns;
    // The selection falls back to the last cell; with none left, 0 - 1 gives -1, no current cell.
    // EnableOwnerButtons reads the result, so it comes after.
    if (m_currentCell >= m_cellCount)
        m_currentCell = m_cellCount - 1;
    EnableOwnerButtons();
    UpdateScrollBar();
    if (IsWindow())
        Invalidate(FALSE);
}

void CCellChartView::RecalcColumns()
{
    const CRect client = IsWindow() ? GetClientRect() : CRect{};
    m_columns = std::max(1, int32_t(client.Width()) / m_cellWidth);
    RecalcLayout();
}

void CCellChartView::GetCellRect(int32_t index, CRect& rect)
{
    if (m_columns == 0) {
        rect = CRect{};
        return;
    }
    // With 4 columns of 32 by 32 cells and m_firstRow 1, index 6 is row 1, column 2: (64, 0, 96,
    // 32). Cells scrolled off above get a negative top.
    const int32_t row = index / m_columns, col = index % m_columns;
    rect = CRect(col * m_cellWidth, (row - m_firstRow) * m_cellHeight, (col + 1) * m_cellWidth,
                 (row - m_firstRow + 1) * m_cellHeight);
}

int32_t CCellChartView::HitTest(int32_t x, int32_t y) const
{
    if (m_cellWidth <= 0 || m_cellHeight <= 0 || x < 0)
        return -1;
    const int32_t col = x / m_cellWidth;
    if (col >= m_columns)
        return -1;
    // Division truncates toward zero, so a point above the client area needs one less: y = -1
    // gives -1 / 32 - 1 = -1, not 0.
    const int32_t rowOffset = y >= 0 ? y / m_cellHeight : y / m_cellHeight - 1;
    int32_t index = col + m_columns * (rowOffset + m_firstRow);
    if (index < 0)
        index = 0;
    return index >= m_cellCount ? -1 : index;
}

void CCellChartView::UpdateScrollBar()
{
    if (!IsWindow())
        return;
    if (m_columns == 0) {
        m_rows = 0;
        ShowScrollBar(SB_VERT, FALSE);
        return;
    }
    m_rows = (m_cellCount + m_columns - 1) / m_columns;
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_PAGE | SIF_RANGE;
    info.nMin = 0;
    // With nMax at the last row and nPage at the visible rows, the thumb stops at nMax - nPage +
    // 1: 6 for 10 rows with 4 visible, the same limit OnVScroll clamps to.
    info.nMax = std::max(0, m_rows - 1);
    info.nPage = UINT(std::max(0, m_visibleRows));
    if (!SetScrollInfo(SB_VERT, &info, TRUE))
        SetScrollRange(SB_VERT, 0, std::max(0, m_rows - m_visibleRows), TRUE);
    ShowScrollBar(SB_VERT, m_visibleRows < m_rows);
}

void CCellChartView::SetFirstRow(int32_t row)
{
    if (row == m_firstRow)
        return;
    // Needs the old m_firstRow: going from row 5 to 3 with 32-pixel cells gives 64, so the content
    // moves down.
    if (IsWindow())
        ScrollWindow(0, m_cellHeight * (m_firstRow - row));
    m_firstRow = row;
    if (IsWindow()) {
        SetScrollPos(SB_VERT, row, TRUE);
        Invalidate(FALSE);
    }
}

void CCellChartView::PaintCells(CDrawCanvas& canvas)
{
    if (m_columns <= 0 || m_cellWidth <= 0 || m_cellHeight <= 0)
        return;
    const CRect client = GetClientRect();
    const int32_t lastRowOffset = std::min(m_rows - m_firstRow - 1, int32_t(client.bottom) / m_cellHeight);
    const int32_t lastColumn = std::min(m_columns - 1, int32_t(client.right) / m_cellWidth);
    const int32_t firstRowOffset = client.top / m_cellHeight, firstColumn = client.left / m_cellWidth;
    const int32_t last = std::min(m_cellCount - 1, lastColumn + m_columns * (m_firstRow + lastRowOffset));
    if (CDrawResources* res = DrawResources())
        canvas.SelectPen(res->GetPen(kGridPen));
    for (int32_t i = firstColumn + m_columns * (firstRowOffset + m_firstRow); i <= last; ++i) {
        CRect r;
        GetCellRect(i, r);
        CRect meet;
        if (!meet.IntersectRect(r, client))
            continue;
        DrawCell(canvas, i, i == m_currentCell, r);
        canvas.MoveTo(r.left, r.bottom - 1);
        canvas.LineTo(r.right - 1, r.bottom - 1);
        canvas.LineTo(r.right - 1, r.top - 1);
    }
}

void CCellChartView::OnPaint()
{
    CPaintDC dc(this);
    CDrawCanvas canvas;
    canvas.SetPaintStruct(dc.m_ps);
    canvas.BeginOffscreen();
    PaintCells(canvas);
    canvas.FlushOffscreen(1);
}

void CCellChartView::OnLButtonDown(UINT, CPoint point)
{
    const int32_t index = HitTest(point.x, point.y);
    if (index != -1)
        OnCellClick(index);
}

void CCellChartView::OnSize(UINT type, int cx, int cy)
{
    if (type == SIZE_MINIMIZED)
        return;
    const int32_t oldColumns = m_columns;
    // At least one column, also when the scroll bar's coming and going
    // resizes a chart narrower than one cell.
    m_columns = m_cellWidth > 0 ? std::max(1, cx / m_cellWidth) : 0;
    m_visibleRows = m_cellHeight > 0 ? cy / m_cellHeight : 0;
    UpdateScrollBar();
    // Uses the m_rows that UpdateScrollBar has just recomputed. If 10 rows show 6 instead of 4,
    // the limit drops from 6 to 4 and a first row of 6 is pulled back, so no blank rows open up
    // below.
    const int32_t limit = std::max(0, m_rows - m_visibleRows);
    if (m_firstRow > limit) {
        m_firstRow = limit;
        SetScrollPos(SB_VERT, limit, TRUE);
        Invalidate(FALSE);
    } else if (oldColumns != m_columns) {
        Invalidate(FALSE);
    }
}

void CCellChartView::OnVScroll(UINT code, UINT position, CScrollBar*)
{
    const int32_t p = m_firstRow;
    const int32_t limit = std::max(0, m_rows - m_visibleRows);
    // Two rows stay in view across a page step: 6 visible rows move by 4. The minimum of 1 keeps a
    // very low chart scrollable.
    const int32_t page = std::max(1, m_visibleRows - 2);
    int32_t next = p;
    switch (code) {
    case SB_LINEUP:
        if (p > 0)
            next = p - 1;
        break;
    case SB_LINEDOWN:
        if (p < limit)
            next = p + 1;
        break;
    case SB_PAGEUP:
        if (p > 0)
            next = p - page;
        break;
    case SB_PAGEDOWN:
        if (p < limit)
            next = p + page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        next = int32_t(position);
        break;
    case SB_TOP:
        next = 0;
        break;
    case SB_BOTTOM:
        next = limit;
        break;
    default:
        break;
    }
    SetFirstRow(std::clamp(next, 0, limit));
}

BOOL CCellChartView::OnEraseBkgnd(CDC*) { return TRUE; }

// Unlike a single click, a double click outside the cells is passed on too, with index -1, so an
// override must handle it.
void CCellChartView::OnLButtonDblClk(UINT, CPoint point) { OnCellDoubleClick(HitTest(point.x, point.y)); }
