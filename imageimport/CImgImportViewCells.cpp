// The cells of an image-import view drawn over its image: tints, frames and
// handles, baselines, the outlines of the cell masks, the double frame of
// the selected cells and the marker of the marked cell.
#include "imageimport/CImgImportView.h"

#include "app/AppShell.h"
#include "core/Rounding.h"
#include "imageimport/CShapesInfo.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapMaskFrame.h"
#include "ui/canvas/CDrawCanvas.h"

namespace
{
// Colours of the cells (0x00BBGGRR): frames and mask outlines without
// options, the tints combined with the image by destination AND brush, the
// highlight of selected cells and the marker's grey.
constexpr COLORREF kCellColor = 0x00FF0000;
constexpr COLORREF kSelectedCellColor = 0x000000FF;
constexpr COLORREF kCellMaskColor = 0x0000AF00;
constexpr COLORREF kCellTint = 0x00DCDCDC;
constexpr COLORREF kSelectedCellTint = 0x00DCFFFF;
constexpr COLORREF kCellHighlight = 0x0000FF00;
constexpr COLORREF kMarkerGrey = 0x00808080;
constexpr DWORD kRopDestAndBrush = 0x00A000C9;
constexpr DWORD kRopPatInvert = 0x005A0049;

const SAppOptions* Options()
{
    IAppShell* app = IAppShell::Get();
    return app ? &app->Options() : nullptr;
}

void Frame(CDrawCanvas& canvas, const RECT& r, COLORREF c)
{
    canvas.FillSolidRect(RECT{r.left, r.top, r.right, r.top + 1}, c);
    canvas.FillSolidRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, c);
    canvas.FillSolidRect(RECT{r.left, r.top, r.left + 1, r.bottom}, c);
    canvas.FillSolidRect(RECT{r.right - 1, r.top, r.right, r.bottom}, c);
}

// A 5 x 5 square at a corner; hollow ones are cleared and framed.
void Handle(CDrawCanvas& canvas, int32_t x, int32_t y, COLORREF c, bool hollow)
{
    const RECT square{x - 2, y - 2, x + 3, y + 3};
    if (!hollow)
    {
        canvas.FillSolidRect(square, c);
        return;
    }
    canvas.FillSolidRect(square, RGB(255, 255, 255));
    Frame(canvas, square, c);
}

// The green double frame of a selected cell's view rectangle.
void DoubleFrame(CDrawCanvas& canvas, const CRect& r)
{
    Frame(canvas, RECT{r.left, r.top, r.right + 1, r.bottom + 1}, kCellHighlight);
    Frame(canvas, RECT{r.left - 1, r.top - 1, r.right + 2, r.bottom + 2}, kCellHighlight);
}

bool Meets(const CRect& a, const CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
} // namespace

void CImgImportView::DrawCells(CDrawCanvas& canvas, const CRect& clip, bool frames, bool baselines, bool masks,
                               bool highlight)
{
    const SAppOptions* o = Options();
    const COLORREF cellColour = o ? COLORREF(o->Cell) : kCellColor;
    const COLORREF selectedColour = o ? COLORREF(o->SelCell) : kSelectedCellColor;
    for (int32_t i = 1; i <= m_shapes.GetCount(); ++i)
    {
        CShapesInfo* cell = m_shapes.GetCell(i);
        const bool selected = m_shapes.IsCellSelected(i);
        const CRect r = ImageToViewRect(cell->GetRect());
        const bool visible = Meets(CRect(r.left - 2, r.top - 2, r.right + 2, r.bottom + 2), clip);
        const COLORREF c = selected ? selectedColour : cellColour;
        const bool plain = !(selected && highlight);
        if (frames && visible)
        {
            canvas.PatternRect(RECT{r.left + 1, r.top + 1, r.right, r.bottom},
                               selected ? kSelectedCellTint : kCellTint, kRopDestAndBrush);
            if (plain)
                Frame(canvas, RECT{r.left, r.top, r.right + 1, r.bottom + 1}, c);
            if (plain && i == m_shapes.activeCell)
                for (int32_t x : {int32_t(r.left), int32_t(r.right)})
                    for (int32_t y : {int32_t(r.top), int32_t(r.bottom)})
                        Handle(canvas, x, y, c, false);
        }
        if (baselines && plain && visible)
        {
            const int32_t y = ImageToViewPoint(PixPoint{cell->right - 1, TruncatedCoordinate(cell->baseline)}).y;
            canvas.FillSolidRect(RECT{r.left, y, r.right, y + 1}, c);
            Handle(canvas, r.left, y, c, true);
            Handle(canvas, r.right, y, c, true);
        }
        if (masks && cell->HasMask())
            DrawCellMask(canvas, clip, *cell, o ? COLORREF(o->CellMask) : kCellMaskColor);
        if (frames && visible && highlight && selected)
            DoubleFrame(canvas, r);
    }
}

void CImgImportView::DrawCellMask(CDrawCanvas& canvas, const CRect& clip, CShapesInfo& cell, COLORREF colour)
{
    const CPixMap& mask = *cell.mask;
    const PixRect b = mask.Bounds();
    if (!Meets(ImageToViewRect(b), clip))
        return;
    // The frame is kept with the cell, built once per mask.
    if (!cell.maskFrame)
    {
        auto* frame = new CPixMapMaskFrame();
        frame->Build(mask);
        cell.maskFrame = frame;
    }
    auto toView = [&](int32_t x, int32_t y) { return ImageToViewPoint(PixPoint{b.left + x, b.top + y}); };
    // A horizontal edge runs between rows fixed - 1 and fixed, a vertical
    // one between columns fixed - 1 and fixed.
    for (const MaskFrameEdge& e : cell.maskFrame->Horizontal())
    {
        const PixPoint a = toView(e.start, e.fixed), z = toView(e.end, e.fixed);
        canvas.FillSolidRect(RECT{a.x, a.y, z.x, a.y + 1}, colour);
    }
    for (const MaskFrameEdge& e : cell.maskFrame->Vertical())
    {
        const PixPoint a = toView(e.fixed, e.start), z = toView(e.fixed, e.end);
        canvas.FillSolidRect(RECT{a.x, a.y, a.x + 1, z.y}, colour);
    }
}

void CImgImportView::DrawSelectionFrames(CDrawCanvas& canvas)
{
    for (int32_t i = 1; i <= m_shapes.GetCount(); ++i)
        if (m_shapes.IsCellSelected(i))
            DoubleFrame(canvas, ImageToViewRect(m_shapes.GetCell(i)->GetRect()));
}

RECT CImgImportView::MarkerRect(int32_t index)
{
    const CShapesInfo* cell = index >= 1 && index <= m_shapes.GetCount() ? m_shapes.GetCell(index) : nullptr;
    if (!cell)
        return RECT{0, 0, 0, 0};
    const CRect r = ImageToViewRect(cell->GetRect());
    const int32_t cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    return RECT{cx - 4, cy - 4, cx + 5, cy + 5};
}

void CImgImportView::DrawMarkedCell(CDrawCanvas& canvas)
{
    // Inverted with the grey: drawing it twice removes it.
    if (m_shapes.markedCell > 0)
        canvas.PatternRect(MarkerRect(m_shapes.markedCell), kMarkerGrey, kRopPatInvert);
}

void CImgImportView::SetMarkedCell(int32_t index)
{
    if (index == m_shapes.markedCell)
        return;
    // The paint draws the marker over a fresh image: the old place and the
    // new one are painted again.
    for (int32_t old : {m_shapes.markedCell, index})
        if (old > 0)
        {
            const RECT r = MarkerRect(old);
            InvalidateRect(&r, FALSE);
        }
    m_shapes.markedCell = index > 0 && index <= m_shapes.GetCount() ? index : 0;
}
