// Painters offered for an outline editing view: grid, bands of the selected
// stem, link or hint zone, glyph marks, caret lines, node and contour
// details, other contours and the second layer.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTDATA.h"
#include "outline/engine/POLYGONIZER.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/glyphpaint/GlyphPaintInternal.h"
#include "ui/glyphpaint/GlyphPainter.h"
#include "ui/glyphpaint/GlyphPainterPreferences.h"

using namespace glyphpaint;

// Writes the overlap back into a. Ranges that miss each other leave crossed edges: x 0..10 against
// 20..30 gives xMin 20 and xMax 10. A result that IsEmpty reports is replaced by a default SRECT.
void IntersectSRect(SRECT& a, const SRECT& b)
{
    SRECT r;
    r.xMin = std::max(a.xMin, b.xMin);
    r.yMin = std::max(a.yMin, b.yMin);
    r.xMax = std::min(a.xMax, b.xMax);
    r.yMax = std::min(a.yMax, b.yMax);
    a = r.IsEmpty() ? SRECT{} : r;
}

// Moves the edges inwards by dx and dy; a negative amount grows the rectangle. The sums are taken
// in 64 bits because an edge near the int32_t limit would overflow in 32. An x range 0..10 with dx
// 3 becomes 3..7.
LRECT DeflateLRect(const LRECT& r, int32_t dx, int32_t dy)
{
    LRECT out;
    out.xMin = int32_t(int64_t{r.xMin} + dx);
    out.xMax = int32_t(int64_t{r.xMax} - dx);
    out.yMin = int32_t(int64_t{r.yMin} + dy);
    out.yMax = int32_t(int64_t{r.yMax} - dy);
    return out.IsEmpty() ? LRECT{} : out;
}

void GlyphPainter::DrawGrid(const MASTERVIEW& view, CDrawCanvas& canvas, const LRECT& area)
{
    if (!(view.flags & VIEW_GRID) || !view.scaler || area.IsEmpty())
        return;
    const COLORREF colour = GlyphPainterPreferences().gridColor;
    // Widens the step when lines would crowd: spacing is the pixel distance of one step, and the
    // step is multiplied by 10 / spacing, rounded. A step of 100 at scale 0.02 is 2 pixels, so
    // factor is 5 and lines fall every 500 units, 10 pixels apart. At scale 0.5 the quotient 0.2
    // rounds to 0 and the step stays 100.
    auto stepFor = [](int32_t step, double scale) {
        if (step <= 0)
            step = 100;
        const double spacing = std::fabs(scale) * step;
        const int32_t factor = spacing > 0 ? RoundNearestHalfDownToInt(10.0 / spacing) : 0;
        return factor > 0 ? int64_t{step} * factor : int64_t{step};
    };
    canvas.SaveDC();
    canvas.SetROP2(R2_COPYPEN);
    const int64_t sx = stepFor(view.gridX, view.scaler->sx), sy = stepFor(view.gridY, view.scaler->sy);
    // The glyph-unit range the area covers, one step beyond each end.
    LRECT units = view.UnmapRect(area);
    // Division truncates towards zero, so the extra step is what covers a negative low end: -250
    // with a step of 100 gives -2, then -3, and starts at -300. Multiplying back keeps the lines
    // on multiples of the step, so the grid stays fixed to glyph units while the area moves.
    const int64_t firstX = (int64_t{units.xMin} / sx - 1) * sx, lastX = (int64_t{units.xMax} / sx + 1) * sx;
    const int64_t firstY = (int64_t{units.yMin} / sy - 1) * sy, lastY = (int64_t{units.yMax} / sy + 1) * sy;
    // The bound on the number of steps doesn't change inside the loop, so a range of 10000 steps
    // or more draws no vertical lines at all rather than a part of them.
    for (int64_t x = firstX; x <= lastX && (lastX - firstX) / sx < 10000; x += sx) {
        const int32_t dx = view.MapX(int32_t(x));
        const RECT r{dx, area.yMin, dx + 1, area.yMax + 1};
        canvas.FillSolidRect(r, colour);
    }
    for (int64_t y = firstY; y <= lastY && (lastY - firstY) / sy < 10000; y += sy) {
        const int32_t dy = view.MapY(int32_t(y));
        const RECT r{area.xMin, dy, area.xMax + 1, dy + 1};
        canvas.FillSolidRect(r, colour);
    }
    canvas.RestoreDC();
}

// Strokes the display form of the contour with arrow heads at segment ends. A quadratic control
// point can't be drawn until a later node says where its curve ends, so it waits in pend while
// pending is set. One still waiting at the contour's last node is curved back to the start.
void GlyphPainter::DrawContourArrows(const MASTERVIEW& view, CDrawCanvas& canvas, const CONTOUR& contour, HPEN pen)
{
    std::unique_ptr<CONTOUR> display = BuildDisplayContour(contour, view, 0);
    canvas.SaveDC();
    canvas.SelectPen(pen ? pen : ResourcePen(7));
    LPOINT start{};
    bool pending = false;
    LPOINT pend{};
    for (int32_t i = 0; i < display->count; ++i) {
        const uint8_t* node = display->GetNode(i);
        const LPOINT p = MapPoint(view, PointOf(node, 0));
        switch (node[0]) {
        case NODE_MOVE:
            canvas.MoveTo(p.x, p.y);
            start = p;
            pending = false;
            break;
        case NODE_LINE:
            if (pending)
                canvas.CurveToWithArrow(pend.x, pend.y, p.x, p.y, 8, 1);
            else
                canvas.LineToWithArrow(p.x, p.y, 8);
            canvas.MoveTo(p.x, p.y);
            pending = false;
            break;
        case NODE_QCURVE:
            if (pending) {
                const LPOINT mid{(pend.x + p.x) / 2, (pend.y + p.y) / 2};
                canvas.CurveToWithArrow(pend.x, pend.y, mid.x, mid.y, 8, 1);
                canvas.MoveTo(mid.x, mid.y);
            }
            pending = true;
            pend = p;
            break;
        case NODE_CURVE: {
            const LPOINT c1 = MapPoint(view, PointOf(node, 1)), c2 = MapPoint(view, PointOf(node, 2));
            canvas.CubicCurveTo(c1.x, c1.y, c2.x, c2.y, p.x, p.y);
            double ux, uy;
            NormalizeVector(p.x - c2.x, p.y - c2.y, ux, uy);
            if (ux != 0 || uy != 0)
                canvas.DrawArrowHead(ux, uy, p.x, p.y, 8);
            canvas.MoveTo(p.x, p.y);
            break;
        }
        default:
            break;
        }
        if (pending && display->FindContourEnd(i) == i) {
            canvas.CurveToWithArrow(pend.x, pend.y, start.x, start.y, 8, 1);
            pending = false;
        }
    }
    canvas.RestoreDC();
}

// Draws the nodes first to last, shifted by dx and dy device pixels after mapping. The range is
// checked against the contour and then against the display contour, because the indices are used
// on the display contour and its count is its own.
void GlyphPainter::DrawNodeRange(const MASTERVIEW& view, CDrawCanvas& canvas, const CONTOUR& contour, int32_t first,
                                 int32_t last, int32_t dx, int32_t dy, HPEN pen)
{
    if (first > last || first < 0 || last >= contour.count)
        return;
    std::unique_ptr<CONTOUR> display = BuildDisplayContour(contour, view, 0);
    if (last >= display->count)
        return;
    auto at = [&](int32_t i, int32_t j) {
        LPOINT p = MapPoint(view, PointOf(display->GetNode(i), j));
        return LPOINT{p.x + dx, p.y + dy};
    };
    canvas.SaveDC();
    canvas.SelectPen(pen ? pen : ResourcePen(16));
    const int32_t start = display->FindContourStart(first);
    const int32_t end = display->FindContourEnd(first);
    const int32_t prev = first > start ? first - 1 : -1;
    LPOINT from = prev >= 0 ? at(prev, 0) : at(first, 0);
    canvas.MoveTo(from.x, from.y);
    bool pending = false;
    LPOINT pend{};
    for (int32_t i = first; i <= last; ++i) {
        const uint8_t* node = display->GetNode(i);
        const LPOINT p = at(i, 0);
        switch (node[0]) {
        case NODE_MOVE: canvas.MoveTo(p.x, p.y); break;
        case NODE_LINE:
            if (pending)
                canvas.QuadCurveTo(pend.x, pend.y, p.x, p.y);
            else
                canvas.LineTo(p.x, p.y);
            pending = false;
            break;
        case NODE_QCURVE:
            if (pending)
                canvas.QuadCurveTo(pend.x, pend.y, (pend.x + p.x) / 2, (pend.y + p.y) / 2);
            pending = true;
            pend = p;
            break;
        case NODE_CURVE: {
            const LPOINT c1 = at(i, 1), c2 = at(i, 2);
            canvas.CubicCurveTo(c1.x, c1.y, c2.x, c2.y, p.x, p.y);
            break;
        }
        default: break;
        }
    }
    // Reaching the contour's last node also draws the closing segment, which goes to the contour's
    // start and not to first. In a contour of nodes 4 to 9, the range 7 to 9 sets out from node 6,
    // so that the segment into 7 is included, and finishes at node 4.
    if (last == end) {
        const LPOINT s = at(start, 0);
        if (pending) {
            if (view.flags & VIEW_DIRECTION)
                canvas.CurveToWithArrow(pend.x, pend.y, s.x, s.y, 8, 1);
            else
                canvas.QuadCurveTo(pend.x, pend.y, s.x, s.y);
        } else {
            canvas.LineTo(s.x, s.y);
        }
    }
    canvas.RestoreDC();
}

void GlyphPainter::DrawNodeHandle(const MASTERVIEW& view, CDrawCanvas& canvas, int32_t index)
{
    if (!glyph || index < 0 || index >= glyph->count)
        return;
    SPOINT pts[3];
    ReadNodePoints(view, glyph->GetNode(index), masters, 0, pts);
    const LPOINT p = MapPoint(view, pts[0]);
    canvas.DrawSquareHandle(p.x, p.y, 4);
}

// Paints a band by XOR between device positions a and b, given in either order; direction 1 takes
// them as y values, anything else as x. Calling it again with the same arguments over unchanged
// pixels takes the band off.
void GlyphPainter::DrawBand(const MASTERVIEW&, CDrawCanvas& canvas, int32_t direction, int32_t a, int32_t b,
                            const LRECT& area)
{
    // The edge lines lie one pixel outside the span, so a and b themselves belong to the fill: 20
    // and 30 give lines at 19 and 31.
    const int32_t lo = std::min(a, b) - 1, hi = std::max(a, b) + 1;
    canvas.SaveDC();
    canvas.SelectPen(ResourcePen(7));
    canvas.SetROP2(R2_XORPEN);
    canvas.SetBkMode(TRANSPARENT);
    if (direction == 1) {
        canvas.MoveTo(area.xMin, lo);
        canvas.LineTo(area.xMax + 1, lo);
        canvas.MoveTo(area.xMin, hi);
        canvas.LineTo(area.xMax + 1, hi);
    } else {
        canvas.MoveTo(lo, area.yMin);
        canvas.LineTo(lo, area.yMax + 1);
        canvas.MoveTo(hi, area.yMin);
        canvas.LineTo(hi, area.yMax + 1);
    }
    canvas.SelectPen(static_cast<HPEN>(GetStockObject(NULL_PEN)));
    canvas.SelectBrush(ResourceBrush(8));
    // GDI leaves out a rectangle's right and bottom edges, and one pixel more when the pen is
    // null. With lo 19 and hi 31 the box 20 to 32 therefore fills 20 to 30. A larger box would XOR
    // the hi line a second time and spoil it.
    const RECT band = direction == 1 ? RECT{area.xMin, lo + 1, area.xMax + 2, hi + 1}
                                     : RECT{lo + 1, area.yMin, hi + 1, area.yMax + 2};
    canvas.Rectangle(band);
    canvas.RestoreDC();
}

void GlyphPainter::DrawStemBand(const MASTERVIEW& view, CDrawCanvas& canvas, int32_t direction, int32_t index,
                                const LRECT& area)
{
    if (!glyph || !glyph->hints || index < 0 || index >= glyph->hints->CountFixed(direction))
        return;
    const int32_t hm = std::max(glyph->hints->masters, 1);
    // Each stem takes hm consecutive entries, one per master, so stem 3 with two masters and view
    // master 1 is entry 3 * 2 + 1 = 7. Clamping lets a view master outside the range, such as -1,
    // use the nearest entry.
    const ITEM4A& item = glyph->hints->Fixed(direction)[size_t(index) * size_t(hm) +
                                                        size_t(std::clamp(view.master, 0, hm - 1))];
    int32_t a = 0;
    const int32_t b = view.MapSpan(item.a, item.b, direction, a);
    DrawBand(view, canvas, direction, a, b, area);
}

void GlyphPainter::DrawLinkBand(const MASTERVIEW& view, CDrawCanvas& canvas, int32_t direction, int32_t index,
                                const LRECT& area)
{
    if (!glyph || !glyph->hints)
        return;
    const std::vector<NODEPAIR>& pairs = glyph->hints->Pairs(direction);
    // The pairs come from the painted glyph, but their coordinates are read from the reference
    // contour when one is set, so the band follows that contour's nodes.
    const CONTOUR* contour = reference ? reference : glyph;
    if (index < 0 || index >= int32_t(pairs.size()) || contour->masters < 1 || contour->masters > MAXMASTERS)
        return;
    std::vector<int16_t> values(size_t(contour->masters) * 2);
    if (!pairs[size_t(index)].GetCoordinates(contour, values.data(), direction))
        return;
    // GetCoordinates fills two values per master, the ends of the pair side by side, so master 1
    // reads values[2] and values[3].
    const size_t m = size_t(std::clamp(view.master, 0, contour->masters - 1));
    int32_t a = 0;
    const int32_t b = view.MapSpan(values[2 * m], values[2 * m + 1], direction, a);
    DrawBand(view, canvas, direction, a, b, area);
}

void GlyphPainter::DrawHintZone(const MASTERVIEW& view, CDrawCanvas& canvas, int32_t direction, int32_t index,
                                const LRECT& area)
{
    if (!glyph || !glyph->guides || (direction != 1 && direction != 2))
        return;
    const HINTDATA& data = *glyph->guides;
    const int32_t count = direction == 1 ? data.CountHorizontal() : data.CountVertical();
    if (index < 0 || index >= count)
        return;
    const int32_t hm = std::max(data.masters, 1);
    const ITEM4A* row = &(direction == 1 ? data.horizontal : data.vertical)[size_t(index) * size_t(hm)];
    ITEM4A value = row[std::clamp(view.master, 0, hm - 1)];
    // Blend steps through the masters by the byte size of ITEM4A, so the first call takes the a
    // fields of the row and the second the b fields. The blended pair replaces the value of the
    // single master.
    if (BlendsOver(view, hm))
        value = ITEM4A{int16_t(view.weights->Blend(&row[0].a, int32_t(sizeof(ITEM4A)))),
                       int16_t(view.weights->Blend(&row[0].b, int32_t(sizeof(ITEM4A))))};
    int32_t a = 0;
    const int32_t b = view.MapSpan(value.a, value.b, direction, a);
    const int32_t lo = std::min(a, b), hi = std::max(a, b);
    // XOR: a line drawn twice would vanish, so a narrow span draws each once.
    std::vector<int32_t> at = {lo - 1, lo + 1, hi - 1, hi + 1};
    // std::unique drops only equal neighbours, so the positions must be sorted first. With lo 20
    // and hi 22 the list 19, 21, 21, 23 loses one 21; with both at 20 it shrinks to 19 and 21.
    std::sort(at.begin(), at.end());
    at.erase(std::unique(at.begin(), at.end()), at.end());
    canvas.SaveDC();
    canvas.SelectPen(ResourcePen(7));
    canvas.SetROP2(R2_XORPEN);
    for (int32_t p : at) {
        if (direction == 1) {
            canvas.MoveTo(area.xMin, p);
            canvas.LineTo(area.xMax + 1, p);
        } else {
            canvas.MoveTo(p, area.yMin);
            canvas.LineTo(p, area.yMax + 1);
        }
    }
    canvas.RestoreDC();
}

void GlyphPainter::DrawGlyphMarks(const MASTERVIEW& view, CDrawCanvas& canvas)
{
    if (!glyph || !(view.flags & VIEW_GLYPH_MARKS) || glyph->marks.IsEmpty())
        return;
    HBITMAP sprite = ResourceBitmap(10);
    if (!sprite)
        return;
    for (int32_t i = 0; i < glyph->marks.Count(); ++i) {
        GLYPHMARK& mark = glyph->marks.At(i);
        if (!mark.Update(*glyph))
            continue;
        const LPOINT p = MapPoint(view, mark.Point());
        // The lower 11 rows of the sprite are ANDed in before the upper 11 are ORed on top; in the
        // other order the AND would also cut into the image. The offset of 5 centres the 11 pixels
        // on the point.
        canvas.BlitBitmap(sprite, p.x - 5, p.y - 5, 11, 11, 0, 11, SRCAND);
        canvas.BlitBitmap(sprite, p.x - 5, p.y - 5, 11, 11, 0, 0, SRCPAINT);
    }
}

void GlyphPainter::DrawAnchorGuides(const MASTERVIEW& view, CDrawCanvas& canvas, HPEN pen, const LRECT& area)
{
    if (!glyph || !(view.flags & VIEW_ANCHORS) || !glyph->anchors || glyph->anchors->carets.empty())
        return;
    const bool labels = !(view.flags & VIEW_NO_HINT_LABELS);
    canvas.SaveDC();
    canvas.SelectPen(pen ? pen : ResourcePen(4));
    canvas.SetTextColors(0xFFFFFF, 0x808080);
    const int32_t count = glyph->anchors->CaretCount();
    for (int32_t i = 0; i < count; ++i) {
        // The selected guide is left out of this pass but keeps its number: labels use i + 1, so
        // with guide 0 skipped the next one is still labelled 2.
        if (i == selectedGuide)
            continue;
        const int32_t position = glyph->anchors->carets[size_t(i)].value;
        const int32_t x = view.MapX(position);
        canvas.MoveTo(x, area.yMin - 1);
        canvas.LineTo(x, area.yMax + 1);
        if (!labels)
            continue;
        canvas.DrawTinyNumber(x + 2, area.yMin + 1, position, 0, SRCCOPY);
        canvas.DrawTinyNumber(x + 2, area.yMin + 8, i + 1, 0, SRCCOPY);
    }
    canvas.RestoreDC();
}

// The layer is copied into a temporary GLYPH because a GlyphPainter works on a GLYPH.
// DrawContourSmooth leaves its strokes in the pixel buffer, so the buffer is written out and freed
// here; one that was already open on entry goes the same way.
void GlyphPainter::DrawSecondLayerSmooth(const MASTERVIEW& view, CDrawCanvas& canvas)
{
    if (!glyph || !(view.flags & VIEW_SECOND_LAYER) || !glyph->secondLayer || glyph->secondLayer->count == 0)
        return;
    GLYPH layer(glyph->secondLayer->masters);
    layer.Copy(*glyph->secondLayer);
    GlyphPainter painter(&layer);
    painter.DrawContourSmooth(view, canvas, ResourcePen(19), nullptr, 0);
    if (canvas.m_pixels) {
        canvas.WritePixelBuffer();
        canvas.FreePixelBuffer();
    }
}

void GlyphPainter::DrawContourSmoothOther(const MASTERVIEW& view, CDrawCanvas& canvas, const CONTOUR& contour)
{
    if (!(view.flags & VIEW_OTHER_CONTOUR) || contour.count == 0)
        return;
    GLYPH other(contour.masters);
    other.Copy(contour);
    GlyphPainter painter(&other);
    painter.DrawContourSmooth(view, canvas, ResourcePen(28), nullptr, 0);
    if (canvas.m_pixels) {
        canvas.WritePixelBuffer();
        canvas.FreePixelBuffer();
    }
}

void GlyphPainter::FillContourPolygon(const MASTERVIEW& view, CDrawCanvas& canvas, const CONTOUR& contour)
{
    if (!(view.flags & VIEW_OTHER_CONTOUR))
        return;
    if (SmoothOutlines() && GlyphPainterPreferences().smoothHidesOtherMasters)
        return;
    RECT clipBox{};
    GetClipBox(canvas.m_dc, &clipBox);
    const LRECT clip = LRECT::FromCoords(clipBox.left, clipBox.top, clipBox.right, clipBox.bottom);
    std::vector<LPOINT> points;
    std::vector<int32_t> sizes;
    POLYGONIZER poly(&contour, &view, &clip, nullptr, 0, 0);
    // Points come back as one flat list, and sizes gives the length of each polygon in it: sizes 4
    // and 3 split seven points into 0..3 and 4..6. An empty sizes list means that the points form
    // one polygon.
    const int32_t r = poly.Run(points, sizes);
    if (r <= 0 || points.empty())
        return;
    std::vector<POINT> pts(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        pts[i] = POINT{points[i].x, points[i].y};
    canvas.SaveDC();
    // Only a pen is selected, so the fill uses whatever brush the canvas already has.
    canvas.SelectPen(ResourcePen(28));
    if (!sizes.empty()) {
        std::vector<INT> counts(sizes.begin(), sizes.end());
        PolyPolygon(canvas.m_dc, pts.data(), counts.data(), int(counts.size()));
    } else {
        Polygon(canvas.m_dc, pts.data(), int(pts.size()));
    }
    canvas.RestoreDC();
}

void GlyphPainter::DrawContourNumbers(const MASTERVIEW& view, CDrawCanvas& canvas, const CONTOUR& contour,
                                      int32_t options)
{
    if (contour.count == 0)
        return;
    std::unique_ptr<CONTOUR> display = BuildDisplayContour(contour, view, 0);
    canvas.SaveDC();
    canvas.SetBkMode(OPAQUE);
    int32_t number = 0;
    char text[24];
    for (int32_t i = 0; i < display->count; ++i) {
        const uint8_t* node = display->GetNode(i);
        const LPOINT p = MapPoint(view, PointOf(node, 0));
        if (node[0] == NODE_MOVE) {
            ++number;
            canvas.SelectPen(ResourcePen(2));
            canvas.SelectBrush(static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
            canvas.Ellipse(RECT{p.x - 4, p.y - 4, p.x + 5, p.y + 5});
            canvas.SelectPen(ResourcePen(7));
            canvas.MoveTo(p.x + 4, p.y - 4);
            canvas.LineTo(p.x + 8, p.y - 8);
            std::snprintf(text, sizeof text, " %i ", int(number));
            canvas.SetBkColor(0x80FFFF);
            canvas.DrawTextBitmap(RECT{p.x + 8, p.y - 18, p.x + 23, p.y - 8}, text,
                                  DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOCLIP, 0, SRCCOPY);
        }
        // Bit 0 of options adds a number below each node, its zero-based index in the display
        // contour; contour numbers start at 1.
        if (options & 1) {
            std::snprintf(text, sizeof text, " %d ", int(i));
            canvas.SetBkColor(0xFFFFE6);
            canvas.DrawTextBitmap(RECT{p.x - 12, p.y + 4, p.x + 12, p.y + 18}, text,
                                  DT_SINGLELINE | DT_CENTER | DT_NOCLIP, 0, SRCCOPY);
        }
    }
    canvas.RestoreDC();
}

void GlyphPainter::DrawPointLabel(const MASTERVIEW& view, CDrawCanvas& canvas, int32_t node, int32_t part,
                                  COLORREF colour)
{
    if (!glyph || node < 0 || node >= glyph->count)
        return;
    SPOINT pts[3];
    const int32_t n = ReadNodePoints(view, glyph->GetNode(node), masters, 0, pts);
    // A part the node doesn't have falls back to point 0, so asking a one-point node for part 2
    // labels its only point.
    const int32_t j = part >= 0 && part < n ? part : 0;
    DrawCoordinateLabel(view, canvas, pts[j].Packed(), colour);
}
