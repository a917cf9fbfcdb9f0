/*
 * Looks up cached drawing resources, reads node points for a master or blend, and paints node
 * markers. BuildDisplayContour turns a multi-master outline into a one-master contour by calling
 * ReadNodePoints for each node it copies. ReadNodePoints strips the scaler through UnmappedView,
 * so those points stay in glyph units and must still be mapped before drawing.
 */
#include "ui/glyphpaint/GlyphPaintInternal.h"

#include <algorithm>

#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"

namespace glyphpaint {

HPEN ResourcePen(int32_t index) { return DrawResources() ? DrawResources()->GetPen(index) : nullptr; }
HBRUSH ResourceBrush(int32_t index) { return DrawResources() ? DrawResources()->GetBrush(index) : nullptr; }
HBITMAP ResourceBitmap(int32_t index) { return DrawResources() ? DrawResources()->GetBitmap(index) : nullptr; }
HFONT ResourceFont(int32_t index) { return DrawResources() ? DrawResources()->GetFont(index) : nullptr; }

COLORREF Darkened(COLORREF colour)
{
    // The clamp comes before the cast to unsigned, so a channel of 30 gives 0 instead of wrapping
    // round; 0x80 gives 0x58.
    auto down = [](int v) { return unsigned(std::max(v - 40, 0)); };
    return RGB(down(GetRValue(colour)), down(GetGValue(colour)), down(GetBValue(colour)));
}

MASTERVIEW UnmappedView(const MASTERVIEW& view)
{
    MASTERVIEW v = view;
    v.scaler = nullptr;
    return v;
}

int32_t ReadNodePoints(const MASTERVIEW& view, const uint8_t* node, int32_t masters, double slant, SPOINT* out)
{
    MASTERVIEW v = UnmappedView(view);
    if (v.master < 0 && v.weights == nullptr)
        v.master = 0;
    if (v.master >= masters)
        v.master = 0;
    SPOINT pts[16];
    const int32_t n = v.GetNodePoints(node, pts, masters, slant);
    const int32_t k = std::min(n, 3);
    // All three slots are written, the unused ones as zero points, so callers can read any of them
    // for a node with one point.
    for (int32_t j = 0; j < 3; ++j)
        out[j] = j < k ? pts[j] : SPOINT{};
    return k;
}

std::unique_ptr<CONTOUR> BuildDisplayContour(const CONTOUR& outline, const MASTERVIEW& view, double slant)
{
    auto display = std::make_unique<CONTOUR>(1);
    for (int32_t i = 0; i < outline.count; ++i) {
        const uint8_t* node = outline.GetNode(i);
        if (node == nullptr)
            break;
        const uint16_t header = Node::Header(node);
        if (Node::Points(node) > 3)
            continue; // not a node kind of an outline
        SPOINT pts[3];
        ReadNodePoints(view, node, outline.masters, slant, pts);
        NODEBUF buf;
        buf.Set(1, header, pts);
        if (display->AppendNode(buf.bytes) == nullptr)
            break;
    }
    return display;
}

int32_t NextInContour(const CONTOUR& contour, int32_t i)
{
    const int32_t end = contour.FindContourEnd(i);
    // A contour of a single node answers i itself, which callers have to tell apart from a real
    // neighbour.
    return i >= end ? contour.FindContourStart(i) : i + 1;
}

int32_t PreviousInContour(const CONTOUR& contour, int32_t i)
{
    return i <= contour.FindContourStart(i) ? -1 : i - 1;
}

void DrawMarker(CDrawCanvas& canvas, HBITMAP strip, int32_t x, int32_t y, int32_t column, int32_t rowPair)
{
    if (!strip)
        return;
    // The tile number packs the column low and the row high: rowPair 1 takes its image from row 2
    // and its mask from row 3.
    const uint32_t image = uint32_t(column) | (uint32_t(rowPair * 2) << 16);
    const uint32_t mask = uint32_t(column) | (uint32_t(rowPair * 2 + 1) << 16);
    canvas.BlitBitmapTile(strip, x - 3, y - 3, 7, 7, mask, SRCAND, 0);
    canvas.BlitBitmapTile(strip, x - 3, y - 3, 7, 7, image, SRCPAINT, 0);
}

} // namespace glyphpaint
