#include "editing/tools/CBrushChartView.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "editing/tools/CBrushesInfoArray.h"
#include "editing/tools/CDrawBrush.h"
#include "editing/tools/DrawingState.h"
#include "pixmap/CAlphaChannel.h"
#include "platform/CDC.h"
#include "platform/GDI.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"

namespace {

constexpr int kGridPen = 7;
constexpr int kCaptionFont = 0;

// Rows of 32-bit pixels drawn at (x, y) of the canvas.
void DrawGreyRows(CDrawCanvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<uint8_t>& grey,
                  bool inverted)
{
    if (w <= 0 || h <= 0 || !canvas.m_dc)
        return;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t g = inverted ? 255u - grey[i] : grey[i];
        pixels[i] = 0xFF000000u | g << 16 | g << 8 | g;
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    ::SetDIBitsToDevice(canvas.m_dc, x, y, DWORD(w), DWORD(h), 0, 0, 0, UINT(h), pixels.data(), &info,
                        DIB_RGB_COLORS);
}

int32_t ScreenDpi()
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    const int dpi = dc ? ::GetDeviceCaps(dc, LOGPIXELSX) : 96;
    if (dc)
        ::DeleteDC(dc);
    return dpi > 0 ? dpi : 96;
}

} // namespace

BEGIN_MESSAGE_MAP(CBrushChartView, CWnd)
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_SIZE()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

int32_t CBrushChartView::CellSizeForDpi(int32_t dpi) { return std::max(32, dpi * 32 / 96); }
int32_t CBrushChartView::CaptionHeightForDpi(int32_t dpi) { return std::max(12, dpi * 12 / 96); }

CBrushChartView::CBrushChartView()
{
    const int32_t dpi = ScreenDpi();
    m_cellSize = CellSizeForDpi(dpi);
    m_captionHeight = CaptionHeightForDpi(dpi);
    m_cellWidth = m_cellHeight = m_cellSize;
}

CBrushChartView::~CBrushChartView() = default;

CBrushesInfoArray* CBrushChartView::Brushes() const { return GetAppBrushes(); }

BRUSHPARAMS* CBrushChartView::BrushAt(int32_t index) const
{
    CBrushesInfoArray* brushes = Brushes();
    return brushes && index >= 0 ? brushes->GetBrush(index + 1) : nullptr;
}

// ---------------------------------------------------------------- chart

void CBrushChartView::OnCellClick(int32_t index) { SelectCell(index); }
void CBrushChartView::OnCellDoubleClick(int32_t) {}

void CBrushChartView::EnableOwnerButtons()
{
    if (!m_owner || !m_owner->IsWindow())
        return;
    for (UINT id : {IDC_BRUSH_REMOVE, IDC_BRUSH_ACCEPT})
        if (CWnd* button = m_owner->GetDlgItem(id))
            button->EnableWindow(m_currentCell != -1);
}

void CBrushChartView::SelectCell(int32_t index)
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
    if (const BRUSHPARAMS* brush = BrushAt(index)) {
        CurrentDrawBrush().SetParams(*brush);
        NotifyBrushesPanel();
    }
}

void CBrushChartView::AddCell()
{
    CBrushesInfoArray* brushes = Brushes();
    if (!brushes)
        return;
    const BRUSHPARAMS params = CurrentDrawBrush().GetParams();
    if (brushes->FindBrush(params) != 0)
        return;
    const int32_t index = brushes->AddBrush(params);
    RecalcLayout();
    SelectCell(index - 1);
}

void CBrushChartView::RemoveCell(int32_t index)
{
    CBrushesInfoArray* brushes = Brushes();
    BRUSHPARAMS* brush = BrushAt(index);
    if (!brushes || !brush)
        return;
    brushes->RemoveItems(1, index + 1);
    delete brush;
    RecalcLayout();
}

void CBrushChartView::ReplaceCell(int32_t index)
{
    CBrushesInfoArray* brushes = Brushes();
    BRUSHPARAMS* brush = BrushAt(index);
    const BRUSHPARAMS current = CurrentDrawBrush().GetParams();
    if (brushes && brush && BrushParamsDiffer(*brush, current)) {
        brushes->RemoveItems(1, index + 1);
        delete brush;
        int32_t at = brushes->FindBrush(current);
        if (at == 0)
            at = brushes->AddBrush(current);
        RecalcLayout();
        SelectCell(at - 1);
        return;
    }
    RecalcLayout();
}

int32_t CBrushChartView::GetCellCount()
{
    CBrushesInfoArray* brushes = Brushes();
    return brushes ? brushes->GetCount() : 0;
}

void CBrushChartView::RecalcLayout()
{
    m_cellCount = GetCellCount();
    const CRect client = IsWindow() ? GetClientRect() : CRect{};
    m_columns = std::max(1, int32_t(client.Width()) / m_cellWidth);
    m_rows = (m_cellCount + m_columns - 1) / m_columns;
    if (m_currentCell >= m_cellCount)
        m_currentCell = m_cellCount - 1;
    EnableOwnerButtons();
    UpdateScrollBar();
    if (IsWindow())
        Invalidate(FALSE);
}

void CBrushChartView::RecalcColumns()
{
    const CRect client = IsWindow() ? GetClientRect() : CRect{};
    m_columns = std::max(1, int32_t(client.Width()) / m_cellWidth);
    RecalcLayout();
}

void CBrushChartView::GetCellRect(int32_t index, CRect& rect)
{
    if (m_columns == 0) {
        rect = CRect{};
        return;
    }
    const int32_t row = index / m_columns, col = index % m_columns;
    rect = CRect(col * m_cellWidth, (row - m_firstRow) * m_cellHeight, (col + 1) * m_cellWidth,
                 (row - m_firstRow + 1) * m_cellHeight);
}

int32_t CBrushChartView::HitTest(int32_t x, int32_t y) const
{
    if (m_cellWidth <= 0 || m_cellHeight <= 0 || x < 0)
        return -1;
    const int32_t col = x / m_cellWidth;
    if (col >= m_columns)
        return -1;
    const int32_t rowOffset = y >= 0 ? y / m_cellHeight : y / m_cellHeight - 1;
    int32_t index = col + m_columns * (rowOffset + m_firstRow);
    if (index < 0)
        index = 0;
    return index >= m_cellCount ? -1 : index;
}

void CBrushChartView::UpdateScrollBar()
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
    info.nMax = std::max(0, m_rows - 1);
    info.nPage = UINT(std::max(0, m_visibleRows));
    if (!SetScrollInfo(SB_VERT, &info, TRUE))
        SetScrollRange(SB_VERT, 0, std::max(0, m_rows - m_visibleRows), TRUE);
    ShowScrollBar(SB_VERT, m_visibleRows < m_rows);
}

void CBrushChartView::SetFirstRow(int32_t row)
{
    if (row == m_firstRow)
        return;
    if (IsWindow())
        ScrollWindow(0, m_cellHeight * (m_firstRow - row));
    m_firstRow = row;
    if (IsWindow()) {
        SetScrollPos(SB_VERT, row, TRUE);
        Invalidate(FALSE);
    }
}

// ---------------------------------------------------------------- drawing

std::vector<uint8_t> CBrushChartView::CellImage(const BRUSHPARAMS& brush, int32_t cellSize, int32_t captionHeight)
{
    std::vector<uint8_t> grey(size_t(std::max(0, cellSize)) * size_t(std::max(0, cellSize)), 255);
    const int32_t s = std::min(brush.size, cellSize - captionHeight - 3);
    if (s <= 0)
        return grey;
    std::unique_ptr<CAlphaChannel> tip;
    try {
        tip.reset(CreateBrushTip(s, brush.hardness, brush.hFactor, brush.rotateDegree, 255));
    } catch (...) {
        return grey;
    }
    if (!tip)
        return grey;
    const PixRect b = tip->Bounds();
    const int32_t tw = b.right - b.left, th = b.bottom - b.top;
    const int32_t ox = (cellSize - tw) / 2, oy = (cellSize - th - 11) / 2;
    for (int32_t y = 0; y < th; ++y)
        for (int32_t x = 0; x < tw; ++x) {
            const int32_t cx = ox + x, cy = oy + y;
            if (cx < 0 || cy < 0 || cx >= cellSize || cy >= cellSize)
                continue;
            const uint32_t coverage = tip->GetPixel(b.left + x, b.top + y) & 0xFF;
            grey[size_t(cy) * size_t(cellSize) + size_t(cx)] = uint8_t(255 - coverage);
        }
    return grey;
}

void CBrushChartView::DrawCell(CDrawCanvas& canvas, int32_t index, bool selected, const CRect& rect)
{
    const BRUSHPARAMS* brush = BrushAt(index);
    if (!brush)
        return;
    const std::vector<uint8_t> grey = CellImage(*brush, m_cellSize, m_captionHeight);
    DrawGreyRows(canvas, rect.left, rect.top, m_cellSize, m_cellSize, grey, selected);
    char caption[16];
    std::snprintf(caption, sizeof caption, "%d", int(brush->size));
    const CRect band(rect.left, rect.bottom - m_captionHeight + 1, rect.right, rect.bottom - 1);
    if (CDrawResources* res = DrawResources())
        canvas.SelectFont(res->GetFont(kCaptionFont));
    canvas.SetBkMode(TRANSPARENT);
    canvas.SetTextColor(selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
    canvas.DrawTextBitmap(band, caption, DT_SINGLELINE | DT_CENTER, 1, SRCAND);
}

void CBrushChartView::PaintCells(CDrawCanvas& canvas)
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

// ---------------------------------------------------------------- messages

void CBrushChartView::OnPaint()
{
    CPaintDC dc(this);
    CDrawCanvas canvas;
    canvas.SetPaintStruct(dc.m_ps);
    canvas.BeginOffscreen();
    PaintCells(canvas);
    canvas.FlushOffscreen(1);
}

BOOL CBrushChartView::OnEraseBkgnd(CDC*) { return TRUE; }

void CBrushChartView::OnLButtonDown(UINT, CPoint point)
{
    const int32_t index = HitTest(point.x, point.y);
    if (index != -1)
        OnCellClick(index);
}

void CBrushChartView::OnLButtonDblClk(UINT, CPoint point) { OnCellDoubleClick(HitTest(point.x, point.y)); }

void CBrushChartView::OnSize(UINT type, int cx, int cy)
{
    if (type == SIZE_MINIMIZED)
        return;
    const int32_t oldColumns = m_columns;
    // At least one column, also when the scroll bar's coming and going
    // resizes a chart narrower than one cell.
    m_columns = m_cellWidth > 0 ? std::max(1, cx / m_cellWidth) : 0;
    m_visibleRows = m_cellHeight > 0 ? cy / m_cellHeight : 0;
    UpdateScrollBar();
    const int32_t limit = std::max(0, m_rows - m_visibleRows);
    if (m_firstRow > limit) {
        m_firstRow = limit;
        SetScrollPos(SB_VERT, limit, TRUE);
        Invalidate(FALSE);
    } else if (oldColumns != m_columns) {
        Invalidate(FALSE);
    }
}

void CBrushChartView::OnVScroll(UINT code, UINT position, CScrollBar*)
{
    const int32_t p = m_firstRow;
    const int32_t limit = std::max(0, m_rows - m_visibleRows);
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
