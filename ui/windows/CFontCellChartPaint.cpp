// Painting of the font cell chart: the cells, the drop mark of a drag that
// hovers the chart, and the outline of the selection while it is dragged.
#include <algorithm>
#include <memory>

#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/windows/CFontCellChart.h"

namespace
{
constexpr int32_t kFaceBrush = 9;
constexpr int32_t kFacePen = 23;
constexpr int32_t kDropMarkBrush = 4;
constexpr COLORREF kOutlineColour = RGB(0, 0xFF, 0);

// The face brush of the resource cache (a local one when there is no cache).
class StFaceBrush
{
public:
    StFaceBrush()
    {
        if (CDrawResources* resources = DrawResources())
            m_brush = resources->GetBrush(kFaceBrush);
        if (!m_brush)
        {
            m_own.CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
            // The handle may belong to m_own, so it must not be used after this object is gone. A
            // brush from the cache stays the cache's.
            m_brush = m_own;
        }
    }
    operator HBRUSH() const { return m_brush; }

private:
    HBRUSH m_brush = nullptr;
    CBrush m_own;
};

// A device context: the given one, or the window's client context.
class StChartDC
{
public:
    StChartDC(CWnd* window, CDC* dc)
    {
        if (dc)
            m_dc = dc;
        else
        {
            // A client context made here is released together with this object, while one passed
            // in stays the caller's.
            m_client = std::make_unique<CClientDC>(window);
            m_dc = m_client.get();
        }
    }
    CDC* operator->() const { return m_dc; }
    CDC* Get() const { return m_dc; }

private:
    CDC* m_dc = nullptr;
    std::unique_ptr<CClientDC> m_client;
};
} // namespace

void CFontCellChart::OnPaint()
{
    // Created before any early return, because BeginPaint marks the damaged area as painted.
    // Without that, Windows would go on sending WM_PAINT.
    CPaintDC dc(this);
    if (!IsWindow())
        return;
    CRect client = GetClientRect();
    client.NormalizeRect();
    CRect update = dc.m_ps.rcPaint;
    // Rows start one pixel below a multiple of the cell height, as the strips filled below show.
    // With a height of 20, pixel 40 is the last line of row 1, though 40 / 20 gives 2. Widening
    // the area by a pixel makes the division find row 1 too.
    update.top -= 1;
    update.bottom += 1;
    update.NormalizeRect();
    const StFaceBrush face;
    // Nothing to draw, so the whole client area gets the face colour.
    if (m_cellCount <= 0 || m_columns <= 0)
    {
        ::FillRect(dc, &client, face);
        return;
    }

    const int32_t c = m_columns, w = m_cellWidth, h = m_cellHeight, t = m_topRow, n = m_cellCount;
    // The window's surface is already an image off the screen: the cells are
    // drawn straight into it, within the damaged area, over white.
    CDrawCanvas canvas;
    canvas.SetPaintStruct(dc.m_ps);
    HDC target = canvas.m_dc;
    const int saved = ::SaveDC(target);
    const RECT& damaged = dc.m_ps.rcPaint;
    ::PatBlt(target, damaged.left, damaged.top, damaged.right - damaged.left, damaged.bottom - damaged.top, WHITENESS);
    ::SetBkMode(target, TRANSPARENT);

    // The strip right of the last column, which no cell covers.
    const CRect right(c * w, client.top, client.right, client.bottom);
    if (!right.IsRectEmpty())
        ::FillRect(target, &right, face);
    if (m_totalRows == 1)
    {
        CDrawResources* resources = DrawResources();
        HPEN pen = resources ? resources->GetPen(kFacePen) : nullptr;
        if (pen)
        {
            // With a single row, a line along the top edge continues from the end of the last cell
            // to the right border. Without the cached pen it is left out.
            const HGDIOBJ old = ::SelectObject(target, pen);
            ::MoveToEx(target, w * n, client.top, nullptr);
            ::LineTo(target, client.right, client.top);
            ::SelectObject(target, old);
        }
    }
    // The area under the last row. With 10 rows, top row 7 and a height of 20, it starts at 3 * 20
    // + 1 = 61. It ends at the last column because the strip on the right is already filled.
    const CRect below(client.left, (m_totalRows - t) * h + 1, c * w, client.bottom);
    if (below.top < client.bottom)
        ::FillRect(target, &below, face);

    // Limits the loop to cells that touch the damaged area; the end values are exclusive. With
    // 20-pixel columns, a right edge at 45 gives 45 / 20 + 1 = 3, so columns 0 to 2 are drawn.
    const int32_t columnFirst = std::max(0, update.left / w);
    const int32_t columnEnd = std::min(c, update.right / w + 1);
    const int32_t rowFirst = std::max(0, update.top / h);
    const int32_t rowEnd = std::min(m_totalRows - t, update.bottom / h + 1);

    const intptr_t context = BeginCellPaint(canvas);
    // The visible range comes from the whole client area, so a partial repaint does not shrink it.
    // For a 320 x 200 client, 16 columns, 20-pixel cells, top row 2 and plenty of cells, it is 32
    // to 15 + 16 * 12 = 207, with the partly shown bottom row included.
    m_firstVisible = client.left / w + c * (client.top / h + t);
    m_lastVisible = std::min(n - 1, std::min(c - 1, int32_t(client.right / w)) +
                                        c * (t + std::min(m_totalRows - t - 1, int32_t(client.bottom / h))));
    for (int32_t row = rowFirst; row < rowEnd; ++row)
        for (int32_t column = columnFirst; column < columnEnd; ++column)
        {
            const int32_t cell = (t + row) * c + column;
            if (cell >= n)
            {
                // Past the last cell, the rest of the row is filled in one piece. This can happen
                // only in the last row, so leaving the inner loop is enough.
                const CRect rest(column * w, row * h + 1, c * w, (row + 1) * h + 1);
                ::FillRect(target, &rest, face);
                break;
            }
            const CRect r = CellRect(cell);
            DrawCell(canvas, r, cell, cell == m_currentCell, IsCellSelected(cell), context);
        }
    EndCellPaint(canvas, context);
    ::RestoreDC(target, saved);

    // The repainted cells have lost the mark, so it is inverted in again. Using the paint context
    // matters: it is clipped to the damaged area, and outside it a second inversion would erase
    // the mark that is still there.
    if (m_dropSpan >= 0)
        ToggleDropMark(m_dropFirst, m_dropLast, &dc);
    if (IsDragging())
        OutlineSelectedRuns(&dc);
}

void CFontCellChart::DrawCell(CDrawCanvas& canvas, const RECT& rect, int32_t, bool, bool isSelected, intptr_t)
{
    canvas.FillSolidRect(rect, isSelected ? RGB(0, 0, 0) : RGB(0xFF, 0xFF, 0xFF));
}

// The value returned here is passed unchanged to DrawCell and EndCellPaint, so an override can
// carry its own state through one paint.
intptr_t CFontCellChart::BeginCellPaint(CDrawCanvas&) { return 0; }

void CFontCellChart::EndCellPaint(CDrawCanvas&, intptr_t) {}

// ---------------------------------------------------------------- drag source

void CFontCellChart::ShowDropFeedback(int x, int y)
{
    m_feedbackPoint = CPoint{x, y};
    if (!IsWindow())
        return;
    // Pending painting is finished first, so that the outline goes over up-to-date cells.
    UpdateWindow();
    OutlineSelectedRuns(nullptr);
}

// The outline overwrites pixels instead of inverting them, so it is removed by repainting the
// selected cells.
void CFontCellChart::HideDropFeedback(int, int) { RedrawSelectedVisible(); }

void CFontCellChart::OutlineSelectedRuns(CDC* dc)
{
    if (!IsWindow() || m_columns <= 0 || !m_pIndex)
        return;
    StChartDC context(this, dc);
    const BitSet& set = m_pIndex->GetSelection();
    const int32_t shownFirst = m_columns * m_topRow;
    // One row more than the visible ones, for a row that is partly shown at the bottom.
    const int32_t shownLast = m_columns * (m_topRow + m_visibleRows + 1);
    for (int32_t first = set.NextSetBit(-1); first >= 0 && first < m_cellCount;)
    {
        // Collects one run of neighbouring bits: a selection of 3, 4, 5 and 9 gives 3..5 and 9..9.
        // Bits at or above the cell count are ignored.
        int32_t last = first;
        while (last + 1 < m_cellCount && set.TestBit(last + 1))
            ++last;
        if (last >= shownFirst && first <= shownLast)
            DrawSelectionOutline(first, last, context.Get());
        first = set.NextSetBit(last);
    }
}

void CFontCellChart::DrawSelectionOutline(int32_t first, int32_t last, CDC* dc)
{
    if (!IsWindow() || m_columns <= 0)
        return;
    StChartDC context(this, dc);
    CBrush green(kOutlineColour);
    const int32_t c = m_columns, w = m_cellWidth, h = m_cellHeight;
    const CRect f = CellRect(first);
    const CRect l = CellRect(last);
    const int32_t rowFirst = first / c, rowLast = last / c;
    // Two nested one-pixel frames give the same thickness of 2 as the FrameRgn call below.
    auto frame = [&](CRect r) {
        context->FrameRect(&r, &green);
        r.DeflateRect(1, 1);
        context->FrameRect(&r, &green);
    };
    if (rowFirst == rowLast)
    {
        frame(CRect(f.left, f.top, l.right, l.bottom));
        return;
    }
    // The run wraps into the next row but its two parts share no column, so they get separate
    // frames. With 16 columns, 14..17 covers columns 14 and 15 of one row and 0 and 1 of the next.
    if (rowLast == rowFirst + 1 && last % c < first % c)
    {
        frame(CRect(f.left, f.top, c * w, f.bottom));
        frame(CRect(0, l.top, l.right, l.bottom));
        return;
    }
    // Ends of a long run that lie outside the window are pulled in to just beyond its edges, where
    // their lines stay out of view.
    const int32_t lowest = -h;
    const int32_t highest = h * (m_visibleRows + 2);
    const int32_t fTop = std::max(int32_t(f.top), lowest), fBottom = std::max(int32_t(f.bottom), lowest);
    const int32_t lTop = std::min(int32_t(l.top) - 1, highest), lBottom = std::min(int32_t(l.bottom) - 1, highest);
    // The corners run clockwise from the top left of the first cell: along its row to the right
    // edge, down to the last row, back to the end of the last cell, down and left to column 0, up
    // to the bottom of the first row and right to the first cell.
    const POINT points[8] = {{f.left, fTop},         {c * w, fTop},   {c * w, lTop}, {l.right - 1, lTop},
                             {l.right - 1, lBottom}, {0, lBottom},    {0, fBottom},  {f.left, fBottom}};
    CRgn region;
    if (region.CreatePolygonRgn(points, 8, ALTERNATE))
        context->FrameRgn(&region, &green, 2, 2);
}

// ---------------------------------------------------------------- drop mark

namespace
{
// Sets up the pattern brush of the drop mark; restores the context when done.
class StDropMarkBrush
{
public:
    StDropMarkBrush(CDC* dc, int32_t cellHeight, int32_t topRow) : m_dc(dc)
    {
        m_saved = m_dc->SaveDC();
        CDrawResources* resources = DrawResources();
        HBRUSH brush = resources ? resources->GetBrush(kDropMarkBrush) : nullptr;
        if (!brush)
            brush = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
        ::UnrealizeObject(brush);
        // The brush origin moves with the rows, so the pattern sticks to the cells and a mark
        // drawn before a scroll can be inverted away after it. With a height of 20 and top row 3,
        // 60 % 8 is 4 and the origin is 4.
        const int32_t phase = int32_t((int64_t(cellHeight) * topRow) % 8);
        m_dc->SetBrushOrg(0, 8 - phase);
        m_dc->SelectObject(HGDIOBJ(brush));
        // A monochrome pattern brush takes its two colours from the context. They must be the same
        // for both inversions, or the second would not restore the pixels.
        m_dc->SetTextColor(RGB(0, 0, 0));
        m_dc->SetBkColor(resources ? resources->m_grey : RGB(63, 63, 63));
    }
    ~StDropMarkBrush() { m_dc->RestoreDC(m_saved); }

private:
    CDC* m_dc;
    int m_saved = 0;
};
} // namespace

// Inverts the cells first..last that lie in the shown rows and below the count.
static void InvertDropCells(const CFontCellChart& chart, CDC* dc, int32_t first, int32_t last)
{
    const int32_t c = chart.GetColumns(), w = chart.GetCellWidth(), h = chart.GetCellHeight();
    // An empty range is allowed; MoveDropMark passes one when an end of the mark has not moved.
    if (c <= 0 || first > last)
        return;
    const int32_t windowFirst = c * chart.GetTopRow();
    const int32_t windowLast = windowFirst + c * (chart.GetVisibleRows() + 1);
    const int32_t from = std::max(first, windowFirst);
    const int32_t to = std::min({last, windowLast, chart.GetCellCount() - 1});
    const int32_t bottomLimit = h * (chart.GetVisibleRows() + 1);
    for (int32_t cell = from; cell <= to; ++cell)
    {
        const CRect r = chart.CellRect(cell);
        // The range check above works on cell numbers and lets in a cell of the row after the last
        // shown one; this drops it by position.
        if (r.bottom <= 0 || r.top >= bottomLimit)
            continue;
        // PATINVERT combines pattern and pixels by exclusive or, so doing it twice with the same
        // brush brings the old pixels back.
        dc->PatBlt(r.left, r.top, w - 2, h - 2, PATINVERT);
    }
}

void CFontCellChart::ToggleDropMark(int32_t first, int32_t last, CDC* dc)
{
    if (!IsWindow() || m_columns <= 0)
        return;
    StChartDC context(this, dc);
    // Declared after the context, so it is destroyed first and restores the context before that is
    // released.
    StDropMarkBrush brush(context.Get(), m_cellHeight, m_topRow);
    InvertDropCells(*this, context.Get(), first, last);
}

void CFontCellChart::MoveDropMark(int32_t oldFirst, int32_t oldLast, int32_t newFirst, int32_t newLast)
{
    if (oldFirst == newFirst && oldLast == newLast)
        return;
    if (!IsWindow() || m_columns <= 0)
        return;
    CClientDC dc(this);
    StDropMarkBrush brush(&dc, m_cellHeight, m_topRow);
    // Ranges without a common cell are handled in full: the old mark is inverted away and the new
    // one drawn.
    if (newLast < oldFirst || newFirst > oldLast)
    {
        InvertDropCells(*this, &dc, oldFirst, oldLast);
        InvertDropCells(*this, &dc, newFirst, newLast);
        return;
    }
    // Overlapping marks differ only at their ends, so the shared cells are left untouched and do
    // not flicker. From 10..14 to 12..16, this line removes 10..11 and the next one adds 15..16.
    InvertDropCells(*this, &dc, std::min(oldFirst, newFirst), std::max(oldFirst, newFirst) - 1);
    InvertDropCells(*this, &dc, std::min(oldLast, newLast) + 1, std::max(oldLast, newLast));
}
