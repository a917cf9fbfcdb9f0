// Metric lines across the painted area, stem hints and hint links.
#include <algorithm>
#include <vector>

#include "outline/engine/GLYPHHINTS.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/glyphpaint/GlyphPaintInternal.h"
#include "ui/glyphpaint/GlyphPainter.h"

using namespace glyphpaint;

namespace {

// Draws the measuring aids over a glyph: its origin, baseline, advance and height lines, its stem
// hints, and the links that tie hints to nodes. Each stem or link is first reduced to one position
// and width for the view, either a single master's or a weighted blend, then mapped to device
// coordinates and drawn right across the area. Links can take their nodes from a contour or from a
// ready table of points, and both ways end in the same span and arc drawing. The item selected in
// the glyph is left out of the hint and link passes.
constexpr DWORD kNumberRop = 0x990066;
constexpr COLORREF kHintBackground = 0xC0C0C0;
constexpr COLORREF kStemSecondEdge = 0xC8F0C8;
// A ghost stem stands for a single edge, and its width is a marker, not a measure. In a top ghost
// the position is the edge; in a bottom ghost the edge is position plus width.
constexpr int16_t kTopGhost = -20;
constexpr int16_t kBottomGhost = -21;
// Selection kinds of the glyph's selected item.
constexpr int16_t kSelectedHorizontalStem = 4;
// The selected item is an index into the list of its own kind, so it counts only when the kind
// matches. Otherwise the drawing loops use -1, which equals no index.
constexpr int16_t kSelectedVerticalStem = 5;
constexpr int16_t kSelectedHorizontalLink = 12;
constexpr int16_t kSelectedVerticalLink = 13;

// Takes a y already in device coordinates and runs a pixel past both sides, so no gap shows at the
// area's edge.
void HLine(CDrawCanvas& canvas, const LRECT& area, int32_t y)
{
    canvas.MoveTo(area.xMin - 1, y);
    canvas.LineTo(area.xMax + 1, y);
}

void VLine(CDrawCanvas& canvas, const LRECT& area, int32_t x)
{
    canvas.MoveTo(x, area.yMin - 1);
    canvas.LineTo(x, area.yMax + 1);
}

COLORREF LinkColour()
{
    // The lighter grey is for displays without true colour; when there are no shared resources at
    // all, the dark one is used.
    const CDrawResources* r = DrawResources();
    return r && !r->m_trueColour ? 0x808080 : 0x3F3F3F;
}

// The (position, width) of a stem row of masters items for the view.
void StemForView(const MASTERVIEW& view, const ITEM4A* row, int32_t masters, int16_t out[2])
{
    // One master's values are used as they are. The clamp covers a view whose master is negative
    // or past the row: master 3 with two masters reads entry 1. It needs masters to be at least 1,
    // which the callers ensure.
    if (!BlendsOver(view, masters)) {
        const int32_t m = std::clamp(view.master, 0, masters - 1);
        out[0] = row[m].a;
        out[1] = row[m].b;
        return;
    }
    // The stride is a whole ITEM4A, so each blend walks the same field through all masters: first
    // the positions, then the widths.
    out[0] = int16_t(view.weights->Blend(&row[0].a, int32_t(sizeof(ITEM4A))));
    out[1] = int16_t(view.weights->Blend(&row[0].b, int32_t(sizeof(ITEM4A))));
}

// Returns the ghost width only if every master carries it, and 0 otherwise. Widths of -20 and -20
// make a top ghost; -20 and -21 make none, and neither do -10 and -30, though they may blend to
// -20.
int16_t GhostWidth(const ITEM4A* row, int32_t masters)
{
    for (int16_t w : {kTopGhost, kBottomGhost}) {
        bool all = true;
        for (int32_t m = 0; m < masters && all; ++m)
            all = row[m].b == w;
        if (all)
            return w;
    }
    return 0;
}

// A tile of bitmap 5 at the origin line: mask, then image.
void LineEndTile(CDrawCanvas& canvas, int32_t x, int32_t y, int32_t column)
{
    HBITMAP tiles = ResourceBitmap(5);
    if (!tiles)
        return;
    // The AND pass clears the pixels where the mask is black and the OR pass sets the image into
    // them, so the rest of the tile stays transparent. Subtracting 3 centres the 7 by 7 tile on
    // the point.
    canvas.BlitBitmap(tiles, x - 3, y - 3, 7, 7, column, 7, SRCAND);
    canvas.BlitBitmap(tiles, x - 3, y - 3, 7, 7, column, 0, SRCPAINT);
}

} // namespace

void GlyphPainter::DrawMarks(const MASTERVIEW& view, CDrawCanvas& canvas, const LRECT& area)
{
    if (!glyph || !(view.flags & VIEW_METRICS))
        return;
    const int32_t gm = std::max(glyph->masters, 1);
    canvas.SaveDC();
    canvas.SetROP2(R2_COPYPEN);
    canvas.OpenSourceDC();
    canvas.SelectPen(ResourcePen(4));
    // The mask picks which other masters show their advance, one bit each: a mask of 5 means
    // masters 0 and 2. The view's own master is skipped because its line follows with another pen.
    for (int32_t m = 0; m < gm && m < 16; ++m)
        if (m != view.master && (view.masterMask & (1u << m)))
            VLine(canvas, area, view.MapX(glyph->advances[m].x));
    canvas.SelectPen(ResourcePen(5));
    const int32_t x0 = view.MapX(0);
    // These flags are the painter's own and switch single lines off; view.flags decided above
    // whether there are metrics at all.
    if (!(flags & kNoOriginLine))
        VLine(canvas, area, x0);
    GLYPHADVANCE advance;
    int32_t height;
    if (!BlendsOver(view, gm)) {
        const int32_t m = std::clamp(view.master, 0, gm - 1);
        advance = glyph->advances[m];
        height = glyph->masterValues[m];
    } else {
        // Advance and height are blended like the stems, each with the stride of the array it sits
        // in. BlendsOver must hold here, as the weights are used without another test.
        advance.x = int16_t(view.weights->Blend(&glyph->advances[0].x, int32_t(sizeof(GLYPHADVANCE))));
        advance.y = int16_t(view.weights->Blend(&glyph->advances[0].y, int32_t(sizeof(GLYPHADVANCE))));
        height = view.weights->Blend(glyph->masterValues, int32_t(sizeof(int16_t)));
    }
    if (!(flags & kNoAdvanceLine))
        VLine(canvas, area, view.MapX(advance.x));
    if (!(flags & kNoBaseline))
        HLine(canvas, area, view.MapY(0));
    // A vertical advance of zero would fall on the baseline, so it gets neither line nor tile. The
    // height below follows the same rule.
    if (!(flags & kNoVerticalAdvanceLine) && advance.y != 0) {
        const int32_t y = view.MapY(advance.y);
        HLine(canvas, area, y);
        LineEndTile(canvas, x0, y, 0);
    }
    if (!(flags & kNoHeightLine) && height != 0) {
        const int32_t y = view.MapY(height);
        HLine(canvas, area, y);
        LineEndTile(canvas, x0, y, 7);
    }
    canvas.CloseSourceDC();
    canvas.RestoreDC();
}

// Draws the hints passed in, which need not be the glyph's own, yet the selected stem is still
// looked up in the glyph. A given pen replaces the stem pens and turns the first edge's background
// white.
void GlyphPainter::DrawStemHints(const MASTERVIEW& view, CDrawCanvas& canvas, const GLYPHHINTS* hints, HPEN pen,
                                 const LRECT& area)
{
    if (!glyph || !(view.flags & VIEW_HINTS) || !hints)
        return;
    const int32_t hm = std::max(hints->masters, 1);
    const bool labels = !(view.flags & VIEW_NO_HINT_LABELS);
    // In OPAQUE mode the gaps of a styled pen take the background colour. Under R2_MASKPEN white
    // leaves the screen as it is, while a grey or green tints it.
    const COLORREF background = pen ? 0xFFFFFF : kHintBackground;
    HPEN stemPen = pen ? pen : ResourcePen(3);
    canvas.SaveDC();
    canvas.SetBkMode(OPAQUE);
    // The edge lines change the background colour on every pass, so the label colours have to be
    // set again before each pair of numbers.
    auto numbers = [&]() { canvas.SetTextColors(0xFFFFFF, 0x008000); };
    const int32_t selectedH = glyph->selectedKind == kSelectedHorizontalStem ? glyph->selectedItem : -1;
    const int32_t selectedV = glyph->selectedKind == kSelectedVerticalStem ? glyph->selectedItem : -1;
    for (int32_t s = 0; s < hints->CountHorizontal(); ++s) {
        if (s == selectedH)
            continue;
        // Stems lie one after another with one entry per master: with 4 masters, stem 2 starts at
        // entry 8.
        const ITEM4A* row = &hints->horizontal[size_t(s) * size_t(hm)];
        int16_t stem[2];
        StemForView(view, row, hm, stem);
        const int16_t ghost = GhostWidth(row, hm);
        int32_t y1 = view.MapY(stem[0]), y2 = view.MapY(stem[0] + stem[1]);
        // The swap puts the bottom ghost's real edge into y1, which gets the stem pen and the
        // start of the arrow. For position 21 and width -21 that edge is at 0.
        if (ghost == kBottomGhost)
            std::swap(y1, y2);
        canvas.SetROP2(R2_MASKPEN);
        canvas.SetBkColor(background);
        canvas.SelectPen(stemPen);
        HLine(canvas, area, y1);
        if (ghost) {
            canvas.SetBkColor(0xFFFFFF);
            canvas.SelectPen(pen ? pen : ResourcePen(4));
        } else {
            canvas.SetBkColor(kStemSecondEdge);
        }
        HLine(canvas, area, y2);
        // Copy mode has to be back before the labels, or the arrow would be masked into the lines
        // beneath it.
        canvas.SetROP2(R2_COPYPEN);
        if (!labels)
            continue;
        if (ghost) {
            canvas.SelectPen(ResourcePen(20));
            canvas.MoveTo(area.xMax - 5, y1);
            canvas.LineToWithArrow(area.xMax - 5, y2, 6);
        } else {
            numbers();
            // Both numbers sit between the two lines, whichever is higher on screen: for lines at
            // 40 and 60 the width goes to 42 and the position to 53.
            canvas.DrawTinyNumber(area.xMax - 1, std::min(y1, y2) + 2, stem[1], 1, kNumberRop);
            canvas.DrawTinyNumber(area.xMin + 1, std::max(y1, y2) - 7, stem[0], 0, kNumberRop);
        }
    }
    for (int32_t s = 0; s < hints->CountVertical(); ++s) {
        if (s == selectedV)
            continue;
        const ITEM4A* row = &hints->vertical[size_t(s) * size_t(hm)];
        int16_t stem[2];
        StemForView(view, row, hm, stem);
        // Vertical stems have no ghosts. A negative width just puts x2 on the other side, and the
        // labels cope through min and max.
        const int32_t x1 = view.MapX(stem[0]), x2 = view.MapX(stem[0] + stem[1]);
        canvas.SetROP2(R2_MASKPEN);
        canvas.SelectPen(stemPen);
        canvas.SetBkColor(background);
        VLine(canvas, area, x1);
        canvas.SetBkColor(kStemSecondEdge);
        VLine(canvas, area, x2);
        canvas.SetROP2(R2_COPYPEN);
        if (!labels)
            continue;
        numbers();
        canvas.DrawTinyNumber(std::min(x1, x2) + 2, area.yMax - 7, stem[1], 0, kNumberRop);
        canvas.DrawTinyNumber(std::max(x1, x2) - 2, area.yMin + 1, stem[0], 1, kNumberRop);
    }
    canvas.RestoreDC();
}

void GlyphPainter::DrawHintLinks(const MASTERVIEW& view, CDrawCanvas& canvas, const LRECT& area)
{
    if (!glyph || !(view.flags & VIEW_HINTS) || (view.flags & VIEW_NO_HINT_LINKS) || !glyph->hints)
        return;
    // The links come from the glyph, but their node numbers are looked up in the reference contour
    // when there is one.
    const CONTOUR* contour = reference ? reference : glyph;
    canvas.SaveDC();
    // R2_NOTXORPEN is its own inverse: drawing the same line again brings the old pixels back.
    canvas.SetROP2(R2_NOTXORPEN);
    canvas.SelectPen(ResourcePen(1));
    const int32_t selectedH = glyph->selectedKind == kSelectedHorizontalLink ? glyph->selectedItem : -1;
    const int32_t selectedV = glyph->selectedKind == kSelectedVerticalLink ? glyph->selectedItem : -1;
    const std::vector<NODEPAIR>& h = glyph->hints->horizontalPairs;
    for (size_t k = 0; k < h.size(); ++k)
        if (int32_t(k) != selectedH)
            DrawHintLink(view, canvas, h[k], 1, area, contour);
    const std::vector<NODEPAIR>& v = glyph->hints->verticalPairs;
    for (size_t k = 0; k < v.size(); ++k)
        if (int32_t(k) != selectedV)
            DrawHintLink(view, canvas, v[k], 2, area, contour);
    canvas.RestoreDC();
}

// Does the work of DrawHintLinks from a flat point table with kPointRow slots per node, so no
// contour has to be read.
void GlyphPainter::DrawHintLinksAlt(const MASTERVIEW& view, CDrawCanvas& canvas, const LRECT& area,
                                    const std::vector<SPOINT>& points)
{
    if (!glyph || !(view.flags & VIEW_HINTS) || (view.flags & VIEW_NO_HINT_LINKS) || !glyph->hints)
        return;
    const int32_t m = std::clamp(masters, 1, NODEPAIR::kPointRow);
    // The division drops an incomplete last row. Node numbers are held against this count before
    // pointOf uses them as an index.
    const int64_t rows = int64_t(points.size()) / NODEPAIR::kPointRow;
    // A node's point for the view: its master's slot or the blend of its row.
    auto pointOf = [&](int32_t node) {
        const SPOINT* row = &points[size_t(int64_t{node} * NODEPAIR::kPointRow)];
        if (BlendsOver(view, m))
            return view.weights->BlendPoint(row);
        return row[std::clamp(view.master, 0, m - 1)];
    };
    canvas.SaveDC();
    canvas.SetROP2(R2_NOTXORPEN);
    canvas.SelectPen(ResourcePen(1));
    std::vector<int16_t> values(size_t(m) * 2);
    std::vector<ITEM4A> stemRows(static_cast<size_t>(m));
    for (int32_t direction = 1; direction <= 2; ++direction) {
        const std::vector<NODEPAIR>& links = glyph->hints->Pairs(direction);
        const int16_t selectedKind = direction == 1 ? kSelectedHorizontalLink : kSelectedVerticalLink;
        const int32_t selected = glyph->selectedKind == selectedKind ? glyph->selectedItem : -1;
        for (size_t k = 0; k < links.size(); ++k) {
            const NODEPAIR& link = links[k];
            if (int32_t(k) == selected ||
                !NODEPAIR::GetCoordinatesFromPoints(link, points, m, values.data(), direction))
                continue;
            // The values come as position and width pairs, one pair per master, and are regrouped
            // into the row form that StemForView reads.
            for (size_t i = 0; i < stemRows.size(); ++i)
                stemRows[i] = ITEM4A{values[2 * i], values[2 * i + 1]};
            int16_t stem[2];
            StemForView(view, stemRows.data(), m, stem);
            // A negative second node means the link has one end only, so it is drawn as a ghost.
            // Mode -1 asks for both edges.
            DrawStemSpan(view, canvas, stem, direction, area, link.second < 0 ? 1 : 0, -1, 0x000A0329);
            // Such a link keeps its stem lines, but an arc needs two nodes that are both in the
            // table.
            if (link.second < 0 || link.first >= rows || link.second >= rows)
                continue;
            DrawLinkArc(view, canvas, MapPoint(view, pointOf(link.first)), MapPoint(view, pointOf(link.second)),
                        direction);
        }
    }
    canvas.RestoreDC();
}

void GlyphPainter::DrawHintLink(const MASTERVIEW& view, CDrawCanvas& canvas, const NODEPAIR& link,
                                int32_t direction, const LRECT& area, const CONTOUR* contour)
{
    // The master count sizes the buffers and is the upper end of the clamp in StemForView, so it
    // is checked before anything else.
    if (!contour || contour->masters < 1 || contour->masters > MAXMASTERS)
        return;
    std::vector<int16_t> values(size_t(contour->masters) * 2);
    if (!link.GetCoordinates(contour, values.data(), direction))
        return;
    std::vector<ITEM4A> rows(size_t(contour->masters));
    for (size_t m = 0; m < rows.size(); ++m)
        rows[m] = ITEM4A{values[2 * m], values[2 * m + 1]};
    int16_t stem[2];
    StemForView(view, rows.data(), contour->masters, stem);
    DrawStemSpan(view, canvas, stem, direction, area, link.second < 0 ? 1 : 0, -1, 0x000A0329);
    // The node numbers are checked against this contour, since a reference may have fewer nodes
    // than the links expect. The span is already drawn by then and stays.
    if (link.first < 0 || link.second < 0 || link.first >= contour->count || link.second >= contour->count)
        return;
    MASTERVIEW v = view;
    // The contour may have fewer masters than the view assumes; reading its nodes then falls back
    // to the first master.
    if (v.master >= contour->masters)
        v.master = 0;
    SPOINT a[3], b[3];
    ReadNodePoints(v, contour->GetNode(link.first), contour->masters, 0, a);
    ReadNodePoints(v, contour->GetNode(link.second), contour->masters, 0, b);
    DrawLinkArc(view, canvas, MapPoint(view, a[0]), MapPoint(view, b[0]), direction);
}

// Draws a stem's two edges and its labels. Mode 0 leaves out the second edge, mode 1 the first,
// and -1 draws both; the labels appear in each case. Direction 1 is a horizontal stem, measured
// along y; any other value is handled as vertical.
void DrawStemSpan(const MASTERVIEW& view, CDrawCanvas& canvas, const int16_t stem[2], int32_t direction,
                  const LRECT& area, int32_t ghost, int32_t mode, DWORD rasterOp)
{
    const bool horizontal = direction == 1;
    int32_t e1 = horizontal ? view.MapY(stem[0]) : view.MapX(stem[0]);
    int32_t e2 = horizontal ? view.MapY(stem[0] + stem[1]) : view.MapX(stem[0] + stem[1]);
    const bool labels = !(view.flags & VIEW_NO_HINT_LABELS);
    canvas.SaveDC();
    // As in DrawStemHints, e1 has to be the edge the ghost stands for, because the arrow runs from
    // e1 to e2.
    if (horizontal && ghost && stem[1] == kBottomGhost)
        std::swap(e1, e2);
    auto line = [&](int32_t at) {
        if (horizontal)
            canvas.DrawPatternHLine(area.xMin - 2, area.xMax + 2, at, rasterOp);
        else
            canvas.DrawPatternVLine(area.yMin - 2, area.yMax + 2, at, rasterOp);
    };
    canvas.SetTextColor(0xFF00FF);
    canvas.SetBkColor(LinkColour());
    if (mode != 1)
        line(e1);
    canvas.SetTextColor(horizontal && ghost ? 0x404040 : 0xFF00FF);
    canvas.SetBkColor(0);
    // A narrow stem at a small scale can have both edges on one pixel. A second line there would
    // be combined with the first by the raster operation, so it is left out.
    if (mode != 0 && e2 != e1)
        line(e2);
    canvas.SetTextColors(0xFFFFFF, 0x808000);
    if (labels) {
        const int32_t lo = std::min(e1, e2), hi = std::max(e1, e2);
        if (horizontal) {
            // The width of a ghost is only a marker, so an arrow takes its place; the position is
            // still printed.
            if (ghost) {
                canvas.SelectPen(ResourcePen(20));
                canvas.SetROP2(R2_NOTXORPEN);
                canvas.MoveTo(area.xMax - 5, e1);
                canvas.LineToWithArrow(area.xMax - 5, e2, 6);
            } else {
                canvas.DrawTinyNumber(area.xMax - 1, lo + 2, stem[1], 1, SRCCOPY);
            }
            canvas.DrawTinyNumber(area.xMin + 1, hi - 7, stem[0], 0, SRCCOPY);
        } else {
            canvas.DrawTinyNumber(lo + 2, area.yMax - 6, stem[1], 0, SRCCOPY);
            canvas.DrawTinyNumber(hi - 2, area.yMin + 1, stem[0], 1, SRCCOPY);
        }
    }
    canvas.RestoreDC();
}

// Draws an S-shaped curve that leaves and reaches the nodes along the axis the stem is measured
// on. For direction 1 from (10, 20) to (50, 80), half is 30 and the control points are (10, 50)
// and (50, 50).
void DrawLinkArc(const MASTERVIEW&, CDrawCanvas& canvas, LPOINT first, LPOINT second, int32_t direction)
{
    canvas.SaveDC();
    canvas.SelectPen(ResourcePen(7));
    canvas.SetROP2(R2_NOTXORPEN);
    canvas.MoveTo(first.x, first.y);
    if (direction == 1) {
        // The distance is cut to 16 bits before halving, so the shape holds only for nodes less
        // than 32768 pixels apart on this axis.
        const int16_t half = int16_t(int16_t(second.y - first.y) / 2);
        canvas.CubicCurveTo(first.x, first.y + half, second.x, second.y - half, second.x, second.y);
    } else {
        const int16_t half = int16_t(int16_t(second.x - first.x) / 2);
        canvas.CubicCurveTo(first.x + half, first.y, second.x - half, second.y, second.x, second.y);
    }
    canvas.RestoreDC();
}
