/*
 * Shows the application's brush list as a chart of cells and keeps list, layout and current brush
 * in step. Cells count from 0 while the list counts from 1, so the conversion is made at every
 * list access. The editing methods change the list first, then recompute the layout, and select
 * last, because selecting copies the record at that position into the current brush. Drawing goes
 * the other way, from a record through a grey image to the canvas, with the size written on top.
 */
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

constexpr int kCaptionFont = 0;

// Rows of 32-bit pixels drawn at (x, y) of the canvas.
void DrawGreyRows(CDrawCanvas& canvas, int32_t x, int32_t y, int32_t w, int32_t h, const std::vector<uint8_t>& grey,
                  bool inverted)
{
    if (w <= 0 || h <= 0 || !canvas.m_dc)
        return;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (size_t i = 0; i < pixels.size(); ++i) {
        // A selected cell is drawn as a negative, so 255 becomes 0 and the tip appears white on
        // black.
        const uint32_t g = inverted ? 255u - grey[i] : grey[i];
        pixels[i] = 0xFF000000u | g << 16 | g << 8 | g;
    }
    const BITMAPINFO info = TopDownInfo32(w, h);
    ::SetDIBitsToDevice(canvas.m_dc, x, y, DWORD(w), DWORD(h), 0, 0, 0, UINT(h), pixels.data(), &info,
                        DIB_RGB_COLORS);
}

int32_t ScreenDpi()
{
    HDC dc = ::CreateCompatibleDC(nullptr);
    // Without a device context, or with a resolution of 0, the standard 96 dpi is used.
    const int dpi = dc ? ::GetDeviceCaps(dc, LOGPIXELSX) : 96;
    if (dc)
        ::DeleteDC(dc);
    return dpi > 0 ? dpi : 96;
}

} // namespace

// At 96 dpi a cell is 32 pixels and at 144 dpi 48; 72 dpi would give 24 but is held at 32.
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
    // Gives null for a negative index or one past the end, which the callers use as their only
    // range check.
    return brushes && index >= 0 ? brushes->GetBrush(index + 1) : nullptr;
}

// ---------------------------------------------------------------- chart

void CBrushChartView::SelectCell(int32_t index)
{
    CCellChartView::SelectCell(index);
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
    // FindBrush gives 0 when no record matches, so a brush that is already saved is neither added
    // again nor selected.
    if (brushes->FindBrush(params) != 0)
        return;
    // The position returned is the 1-based place in the sorted list, not necessarily the end,
    // hence the - 1 for the cell.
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
    // The list holds plain pointers, so the slot is taken out first and the record freed
    // afterwards; the pointer was fetched before the removal shifted later records.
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
        // Overwriting the record in place could break the sort order, so it is removed and the
        // current brush is added where it belongs. If that brush is already saved elsewhere, its
        // cell is selected instead and the chart ends up one cell shorter.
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

// ---------------------------------------------------------------- drawing

std::vector<uint8_t> CBrushChartView::CellImage(const BRUSHPARAMS& brush, int32_t cellSize, int32_t captionHeight)
{
    std::vector<uint8_t> grey(size_t(std::max(0, cellSize)) * size_t(std::max(0, cellSize)), 255);
    // The tip is shrunk to fit above the caption: a 32 pixel cell with a 12 pixel caption allows
    // 17, so a brush of size 70 is drawn at 17 and one of size 10 at its true size.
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
    // The 11 moves the tip up to leave the caption free: a 17 x 17 tip in a 32 pixel cell starts
    // at column 7 and row (32 - 17 - 11) / 2 = 2.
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
