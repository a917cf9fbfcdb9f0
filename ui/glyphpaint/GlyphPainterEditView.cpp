// More painters offered for an outline editing view: anchors, guides, the em
// box, note markers, selection highlights, master links, the second layer
// and the printer variants.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTDATA.h"
#include "outline/engine/POLYGONIZER.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/glyphpaint/GlyphPaintInternal.h"
#include "ui/glyphpaint/GlyphPainter.h"
#include "ui/glyphpaint/GlyphPainterPreferences.h"

using namespace glyphpaint;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Every pixel rounding in this unit goes through here, so label angles and tick lengths treat
// exact halves the same way.
int32_t Round(double v) { return RoundNearestHalfDownToInt(v); }

// The anchor's position for the view's master (blend for -1).
LPOINT AnchorPoint(const MASTERVIEW& view, const ANCHOR& a, int32_t masters)
{
    LPOINT p = a.positions[0];
    // A set master, or a view without weights, reads one stored position. The index is clamped
    // into the valid masters: master 5 of 3 reads position 2, and -1 without weights reads
    // position 0. Only a negative master with weights blends.
    if (view.master >= 0 || !view.weights)
        p = a.positions[std::clamp(view.master, 0, std::clamp(masters, 1, MAXMASTERS) - 1)];
    else
        p = view.weights->BlendLongPoint(a.positions);
    return view.MapPoint(p);
}

// A one-bit sprite in a colour: its ink (0 bits) takes the colour.
void ColouredTile(CDrawCanvas& canvas, HBITMAP bitmap, int32_t x, int32_t y, int32_t size, int32_t tile,
                  COLORREF colour)
{
    if (!bitmap)
        return;
    canvas.SetTextColor(colour);
    // White paper matters because of SRCAND: ANDing with white leaves the canvas as it was, so
    // only the ink marks it. Both colours stay set on the canvas afterwards, so the caller has to
    // save and restore the DC.
    canvas.SetBkColor(0xFFFFFF);
    // Tiles lie side by side in the bitmap, so tile 2 at size 11 starts at column 22. Integer
    // halving puts the middle pixel of an odd-sized tile on the point: size 11 covers x - 5 to x +
    // 5.
    canvas.BlitBitmap(bitmap, x - size / 2, y - size / 2, size, size, tile * size, 0, SRCAND);
}

// Sets no raster mode of its own: the line combines with the canvas by whatever mode is current.
// Only the segment highlight in DrawSelectionHighlight selects R2_XORPEN first; the other callers
// draw with their selected pen in the mode they find.
void XorLine(CDrawCanvas& canvas, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    canvas.MoveTo(x0, y0);
    canvas.LineTo(x1, y1);
}

} // namespace

// Draws the handle for one anchor, at the position AnchorPoint also gives DrawAnchors, so marker
// and handle coincide. The index is range checked because DrawSelectionHighlight passes
// selectedItem straight through.
void GlyphPainter::DrawAnchorHandle(const MASTERVIEW& view, CDrawCanvas& canvas, int32_t index)
{
    if (!glyph || !glyph->anchors || index < 0 || index >= glyph->anchors->AnchorCount())
        return;
    const LPOINT p = AnchorPoint(view, glyph->anchors->anchors[size_t(index)], masters);
    canvas.DrawRoundHandle(p.x, p.y, 7);
}

void GlyphPainter::DrawAnchors(const MASTERVIEW& view, CDrawCanvas& canvas)
{
    if (!glyph || !glyph->anchors || !(view.flags & VIEW_ANCHORS))
        return;
    HBITMAP tiles = ResourceBitmap(14);
    canvas.SaveDC();
    canvas.OpenSourceDC();
    for (int32_t i = 0; i < glyph->anchors->AnchorCount(); ++i) {
        // The selected anchor gets neither marker nor name in this pass; DrawAnchorHandle can draw
        // it separately.
        if (i == selectedAnchor)
            continue;
        const ANCHOR& a = glyph->anchors->anchors[size_t(i)];
        const LPOINT p = AnchorPoint(view, a, masters);
        // Anchors keep no hue here: enabled ones are blue, the others grey.
        ColouredTile(canvas, tiles, p.x, p.y, 11, 0, a.enabled ? 0xC08040 : 0x808080);
        // The three tiles are ANDed onto the same spot, so each can only darken what is already
        // there. Only tile 0 carries the enabled state. Colours are COLORREFs with blue in the
        // high byte, so 0xC08040 is blue C0, green 80, red 40.
        ColouredTile(canvas, tiles, p.x, p.y, 11, 1, 0x808080);
        ColouredTile(canvas, tiles, p.x, p.y, 11, 2, 0xC0C0C0);
        if (GlyphPainterPreferences().showAnchorNames && a.name[0]) {
            // The trailing space is measured along with the name and so widens the box.
            std::string text = std::string(a.name) + " ";
            canvas.SetTextColor(0x28283C);
            canvas.SetBkMode(TRANSPARENT);
            if (HFONT font = ResourceFont(1))
                canvas.SelectFont(font);
            // Measured after the font is selected, since the extent depends on the font in the DC.
            SIZE size{0, 0};
            GetTextExtentPoint32A(canvas.m_dc, text.c_str(), int(text.size()), &size);
            // The box starts 7 pixels right of the anchor, clear of the 11 pixel tile, and is
            // centred on it vertically. Adding the full height to the halved top keeps odd heights
            // whole: height 13 at y 100 gives 94 to 107.
            const RECT box{p.x + 7, p.y - size.cy / 2, p.x + 7 + size.cx + 2, p.y - size.cy / 2 + size.cy};
            canvas.FillRectBrush9(box);
            canvas.DrawTextBitmap(box, text.c_str(), DT_SINGLELINE | DT_CENTER | DT_NOPREFIX, 0, SRCCOPY);
        }
    }
    canvas.CloseSourceDC();
    canvas.RestoreDC();
}

// Draws horizontal guides, then vertical ones, each with an optional label. A caller's pen also
// switches the label colour to dark red; without one, the stock pen goes with dark blue.
void GlyphPainter::DrawGuides(const MASTERVIEW& view, CDrawCanvas& canvas, HPEN pen, const LRECT& area)
{
    if (!glyph || !glyph->guides || !(view.flags & VIEW_GUIDES))
        return;
    const HINTDATA& guides = *glyph->guides;
    const int32_t gm = std::max(guides.masters, 1);
    // Guides are not blended: a view with master -1 shows the rows of master 0.
    const int32_t m = std::clamp(view.master, 0, gm - 1);
    canvas.SaveDC();
    canvas.SetBkMode(TRANSPARENT);
    canvas.SelectPen(pen ? pen : ResourcePen(9));
    canvas.SetTextColor(pen ? 0x000080 : 0x800000);
    if (HFONT font = ResourceFont(1))
        canvas.SelectFont(font);
    // One running number covers both directions, horizontals first, and is compared with
    // selectedGuide. With 3 horizontal guides, the first vertical one is number 3. It advances in
    // the loop header, so skipped guides still count.
    int32_t number = 0;
    for (int32_t direction = 1; direction <= 2; ++direction) {
        const int32_t count = direction == 1 ? guides.CountHorizontal() : guides.CountVertical();
        const std::vector<ITEM4A>& rows = direction == 1 ? guides.horizontal : guides.vertical;
        for (int32_t i = 0; i < count; ++i, ++number) {
            if (number == selectedGuide)
                continue;
            // Each guide has one row per master, stored together: guide 2 of a 4 master set, seen
            // in master 1, is row 2 * 4 + 1 = 9. Both vectors must hold count * gm rows.
            const ITEM4A& g = rows[size_t(i) * size_t(gm) + size_t(m)];
            int32_t ends[2] = {0, 0};
            // For horizontal guides the ends are the y values at the left and right edges of the
            // area. For vertical guides they are the x values at yMax and then yMin, which is why
            // the line below runs from yMax to yMin and the label uses ends[1].
            view.LineEnds(g.a, g.b, ends, direction, area);
            LPOINT labelAt;
            if (direction == 1) {
                XorLine(canvas, area.xMin, ends[0], area.xMax, ends[1]);
                labelAt = LPOINT{area.xMin + 2, ends[0] - 14};
            } else {
                XorLine(canvas, ends[0], area.yMax, ends[1], area.yMin);
                labelAt = LPOINT{ends[1] + 2, area.yMin + 2};
            }
            if (view.flags & VIEW_NO_HINT_LABELS)
                continue;
            char text[64];
            const GUIDENAME* name = guides.Name(direction, i);
            // The slant is stored as a rise over a run of 10000, so 10000 gives 45 degrees and
            // 1763 gives 10. A slant that rounds to 0, such as 50 (about 0.3 degrees), is labelled
            // with the position alone.
            const int32_t degrees = Round(std::atan2(double(g.b), 10000.0) * 180 / kPi);
            if (name && name->name[0])
                std::snprintf(text, sizeof text, "%s", name->name);
            else if (degrees != 0)
                std::snprintf(text, sizeof text, "%d, %d\xB0", int(g.a), int(degrees));
            else
                std::snprintf(text, sizeof text, "%d", int(g.a));
            const RECT box{labelAt.x, labelAt.y, labelAt.x + 200, labelAt.y + 14};
            canvas.DrawTextBitmap(box, text, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX | DT_NOCLIP, 0, SRCCOPY);
        }
    }
    canvas.RestoreDC();
}

// Draws a square whose side is the master's value, from the baseline up and shifted sideways by
// offset. Its sides and centre lines run across the whole area, while the diagonals, frame and
// ellipse stay with the square.
void GlyphPainter::DrawEmBox(const MASTERVIEW& view, CDrawCanvas& canvas, const LRECT& area, int32_t offset)
{
    if (!glyph || !(view.flags & VIEW_METRICS))
        return;
    const int32_t height = glyph->masterValues[std::clamp(view.master, 0, std::max(glyph->masters, 1) - 1)];
    if (height <= 0)
        return;
    const int32_t x0 = view.MapX(offset), x1 = view.MapX(offset + height);
    const int32_t y0 = view.MapY(0), y1 = view.MapY(height);
    // Mapping may reverse an axis, so the corners are sorted before the rectangles and the inset
    // are built from them.
    const int32_t left = std::min(x0, x1), right = std::max(x0, x1), top = std::min(y0, y1),
                  bottom = std::max(y0, y1);
    const int32_t cx = (left + right) / 2, cy = (top + bottom) / 2;
    canvas.SaveDC();
    canvas.SelectPen(ResourcePen(4));
    XorLine(canvas, left, area.yMin, left, area.yMax);
    XorLine(canvas, right, area.yMin, right, area.yMax);
    XorLine(canvas, cx, area.yMin, cx, area.yMax);
    XorLine(canvas, area.xMin, cy, area.xMax, cy);
    canvas.SelectPen(ResourcePen(30));
    XorLine(canvas, left, top, right, bottom);
    XorLine(canvas, left, bottom, right, top);
    canvas.FrameRectWithBrush(RECT{left, top, right + 1, bottom + 1}, ResourceBrush(11));
    // The ellipse is inset by a sixth of the width on all four sides: a width of 600 gives 100.
    // The null brush below keeps it from painting over the lines already drawn inside.
    const int32_t inset = (right - left) / 6;
    canvas.SelectBrush(static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
    canvas.Ellipse(RECT{left + inset, top + inset, right - inset + 1, bottom - inset + 1});
    canvas.RestoreDC();
}

// Shows only that a note exists: the text is tested for being empty but is not drawn.
void GlyphPainter::DrawNoteMarker(const MASTERVIEW&, CDrawCanvas& canvas, const char* note, const LRECT& area,
                                  LPOINT point)
{
    if (!note || !note[0])
        return;
    HBITMAP sprite = ResourceBitmap(12);
    if (!sprite)
        return;
    // Pulls the 10 pixel sprite back from the right and bottom edges: with xMax 1000, a point at
    // 995 is drawn from 990.
    const int32_t x = std::min(point.x, area.xMax - 10), y = std::min(point.y, area.yMax - 10);
    // The part of the sprite from row 10 is ANDed first to cut out the shape, then the part from
    // row 0 is ORed in. In the reverse order the mask would also act on the pixels just painted.
    canvas.BlitBitmap(sprite, x, y, 10, 10, 0, 10, SRCAND);
    canvas.BlitBitmap(sprite, x, y, 10, 10, 0, 0, SRCPAINT);
}

// Chooses the highlight by selectedKind. Hint zones, stem bands and link bands each have a pair of
// kinds, one per direction, and share selectedItem as their index; kinds 1, 17 and 18 use
// selectedNode instead. Unknown kinds draw nothing.
void GlyphPainter::DrawSelectionHighlight(const MASTERVIEW& view, CDrawCanvas& canvas, const LRECT& area)
{
    if (!glyph)
        return;
    const int32_t item = glyph->selectedItem;
    switch (glyph->selectedKind) {
    case 1: DrawNodeHandle(view, canvas, glyph->selectedNode); break;
    case 2: DrawHintZone(view, canvas, 1, item, area); break;
    case 3: DrawHintZone(view, canvas, 2, item, area); break;
    case 4: DrawStemBand(view, canvas, 1, item, area); break;
    case 5: DrawStemBand(view, canvas, 2, item, area); break;
    case 12: DrawLinkBand(view, canvas, 1, item, area); break;
    case 13: DrawLinkBand(view, canvas, 2, item, area); break;
    case 17:
        if (glyph->selectedNode >= 0 && glyph->selectedNode < glyph->count) {
            SPOINT pts[3];
            const int32_t n = ReadNodePoints(view, glyph->GetNode(glyph->selectedNode), masters, 0, pts);
            // selectedPoint is limited to the points this node really has. The inner max keeps the
            // upper bound from dropping below 0, which std::clamp does not allow.
            const int32_t j = std::clamp<int32_t>(glyph->selectedPoint, 0, std::max(n - 1, 0));
            const LPOINT p = MapPoint(view, pts[j]);
            canvas.DrawSquareHandle(p.x, p.y, 4);
        }
        break;
    case 18:
        // Node 0 is excluded because a segment runs from the preceding node to this one.
        if (glyph->selectedNode > 0 && glyph->selectedNode < glyph->count) {
            DPOINT normal{};
            const LPOINT mid = glyph->PointOnSegment(&view, glyph->selectedNode, 0, 0.5, &normal);
            // The normal turned by 90 degrees: (0, 1) becomes (-1, 0). The longer stroke follows
            // the segment through its midpoint, and the short one crosses it.
            const DPOINT tangent{-normal.y, normal.x};
            canvas.SaveDC();
            // XOR with a white pen inverts the pixels below, so the mark shows on light and dark,
            // and drawing it again restores them. RestoreDC brings back the former raster mode.
            canvas.SetROP2(R2_XORPEN);
            canvas.SelectPen(static_cast<HPEN>(GetStockObject(WHITE_PEN)));
            XorLine(canvas, mid.x - Round(3.5 * tangent.x), mid.y - Round(3.5 * tangent.y), mid.x + Round(3.5 * tangent.x),
                    mid.y + Round(3.5 * tangent.y));
            XorLine(canvas, mid.x - Round(normal.x), mid.y - Round(normal.y), mid.x + Round(normal.x),
                    mid.y + Round(normal.y));
            canvas.RestoreDC();
        }
        break;
    case 19: DrawAnchorHandle(view, canvas, item); break;
    default: break;
    }
}

// Marks the selected points in several masters at once and joins the positions of the same point
// from master to master. The two preferences switch crosses and links separately; with both off
// nothing is drawn.
void GlyphPainter::DrawMasterLinks(const MASTERVIEW& view, CDrawCanvas& canvas, double slant)
{
    const SGlyphPainterPreferences& prefs = GlyphPainterPreferences();
    if (!glyph || !(prefs.showMasterPoints || prefs.showMasterLinks))
        return;
    std::vector<int32_t> shown;
    // The view's own master is listed even if its mask bit is clear. Only the first 16 masters are
    // considered.
    for (int32_t m = 0; m < masters && m < 16; ++m)
        if (m == view.master || (view.masterMask & (1u << m)))
            shown.push_back(m);
    const COLORREF cross = Darkened(prefs.outlineColor);
    // Reads the point through a copy of the view set to the wanted master, but maps it with the
    // original view, so all masters land in the same screen coordinates. Index j is 0 for the end
    // point, and 1 and 2 for a curve's controls, so 1 and 2 are asked for on curves only.
    auto pointOf = [&](int32_t master, int32_t i, int32_t j) {
        MASTERVIEW v = view;
        v.master = master;
        SPOINT pts[3];
        ReadNodePoints(v, glyph->GetNode(i), masters, slant, pts);
        return MapPoint(view, pts[j]);
    };
    auto crossAt = [&](LPOINT p) {
        canvas.DrawSmoothLine(p.x - 1, p.y - 1, p.x + 1, p.y + 1, cross, 100);
        canvas.DrawSmoothLine(p.x - 1, p.y + 1, p.x + 1, p.y - 1, cross, 100);
    };
    auto links = [&](int32_t i, int32_t j) {
        // Joins neighbours in the shown list, not in master numbers: masters 0, 2 and 3 give the
        // links 0-2 and 2-3. Fewer than two shown masters give none.
        for (size_t s = 1; s < shown.size(); ++s) {
            const LPOINT a = pointOf(shown[s - 1], i, j), b = pointOf(shown[s], i, j);
            canvas.DrawSmoothLine(a.x, a.y, b.x, b.y, 0x808000, prefs.linkLineOpacity / 2);
        }
    };
    for (int32_t i = 1; i < glyph->count; ++i) {
        const uint8_t* node = glyph->GetNode(i);
        const bool selected = IsSelected(Node::Header(node));
        const int32_t prev = PreviousInContour(*glyph, i);
        // Controls are shown only if both ends of the curve are selected.
        if (node[0] == NODE_CURVE && selected && prev >= 0 && IsSelected(Node::Header(glyph->GetNode(prev)))) {
            for (int32_t m : shown) {
                if (!prefs.showMasterPoints)
                    break;
                const LPOINT p0 = pointOf(m, prev, 0), e = pointOf(m, i, 0), c1 = pointOf(m, i, 1),
                             c2 = pointOf(m, i, 2);
                // The handle line stops a third of the way out from its node: with the node at 100
                // and the control at 130 it ends at 110. The second control does the same towards
                // the curve's own end point.
                canvas.DrawSmoothLine(c1.x, c1.y, p0.x + (c1.x - p0.x) / 3, p0.y + (c1.y - p0.y) / 3, 0xB0B0B0,
                                      prefs.linkLineOpacity);
                canvas.DrawSmoothLine(c2.x, c2.y, e.x + (c2.x - e.x) / 3, e.y + (c2.y - e.y) / 3, 0xB0B0B0,
                                      prefs.linkLineOpacity);
                crossAt(c1);
                crossAt(c2);
            }
            if (prefs.showMasterLinks) {
                links(i, 1);
                links(i, 2);
            }
        }
        if (selected) {
            if (prefs.showMasterPoints)
                for (int32_t m : shown)
                    crossAt(pointOf(m, i, 0));
            if (prefs.showMasterLinks)
                links(i, 0);
        }
    }
}

// Strokes the second layer's outline, then draws its nodes and the handles of selected curves on
// top. The whole layer is skipped if it has no nodes.
void GlyphPainter::DrawSecondLayer(const MASTERVIEW& view, CDrawCanvas& canvas)
{
    if (!glyph || !(view.flags & VIEW_SECOND_LAYER) || !glyph->secondLayer || glyph->secondLayer->count == 0)
        return;
    const SGlyphPainterPreferences& prefs = GlyphPainterPreferences();
    const CONTOUR& layer = *glyph->secondLayer;
    canvas.SaveDC();
    // Smooth display combined with its preference drops only the outline; the nodes below are
    // still drawn.
    if (!(SmoothOutlines() && prefs.smoothHidesOtherMasters)) {
        RECT clipBox{};
        GetClipBox(canvas.m_dc, &clipBox);
        const LRECT clip = LRECT::FromCoords(clipBox.left, clipBox.top, clipBox.right, clipBox.bottom);
        std::vector<LPOINT> points;
        std::vector<int32_t> sizes;
        // Run fills one flat point list, with sizes holding the point count of each contour.
        // PolyPolygon needs both; if there are no sizes, the points are drawn as a single polygon.
        POLYGONIZER poly(&layer, &view, &clip, nullptr, 0, 0);
        const int32_t r = poly.Run(points, sizes);
        std::vector<POINT> pts(points.size());
        for (size_t i = 0; i < points.size(); ++i)
            pts[i] = POINT{points[i].x, points[i].y};
        canvas.SelectPen(ResourcePen(19));
        canvas.SelectBrush(static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)));
        if (r > 0 && !sizes.empty()) {
            std::vector<INT> counts(sizes.begin(), sizes.end());
            PolyPolygon(canvas.m_dc, pts.data(), counts.data(), int(counts.size()));
        } else if (r > 0 && !pts.empty()) {
            Polygon(canvas.m_dc, pts.data(), int(pts.size()));
        }
    }
    // Its nodes, contour starts numbered.
    std::unique_ptr<CONTOUR> display = BuildDisplayContour(layer, view, 0);
    // Both sizes are odd so that the square centres on the node. RECT excludes its right and
    // bottom edges, hence the + 1 below: size 7 spans p.x - 3 to p.x + 4, which is 7 pixels.
    const int32_t size = (altMarkers || prefs.markerSize) ? 5 : 7;
    const COLORREF colour = Darkened(prefs.secondLayerColor);
    canvas.SelectPen(ResourcePen(30));
    canvas.SetTextColor(colour);
    canvas.SetBkColor(0xFFFFFF);
    int32_t number = 0;
    for (int32_t i = 0; i < display->count; ++i) {
        const uint8_t* node = display->GetNode(i);
        const LPOINT p = MapPoint(view, PointOf(node, 0));
        const RECT box{p.x - size / 2, p.y - size / 2, p.x + size / 2 + 1, p.y + size / 2 + 1};
        canvas.FillSolidRect(box, colour);
        if (node[0] == NODE_MOVE)
            canvas.DrawTinyNumber(p.x + size, p.y - size - 5, ++number, 0, SRCCOPY);
        const int32_t prev = PreviousInContour(*display, i);
        // Here the curve's own selection is enough; unlike in DrawMasterLinks, the previous node
        // need not be selected. It must exist, though, since the first handle starts from it.
        if (node[0] == NODE_CURVE && IsSelected(Node::Header(node)) && prev >= 0) {
            const LPOINT p0 = MapPoint(view, PointOf(display->GetNode(prev), 0));
            const LPOINT c1 = MapPoint(view, PointOf(node, 1)), c2 = MapPoint(view, PointOf(node, 2));
            XorLine(canvas, c1.x, c1.y, p0.x + (c1.x - p0.x) / 3, p0.y + (c1.y - p0.y) / 3);
            XorLine(canvas, c2.x, c2.y, p.x + (c2.x - p.x) / 3, p.y + (c2.y - p.y) / 3);
            canvas.FillSolidRect(RECT{c1.x - 1, c1.y - 1, c1.x + 2, c1.y + 2}, colour);
            canvas.FillSolidRect(RECT{c2.x - 1, c2.y - 1, c2.x + 2, c2.y + 2}, colour);
        }
    }
    canvas.RestoreDC();
}

// Prints the metric lines dashed and the hint edges dotted, each group under its own view flag.
void GlyphPainter::PrintMetricLines(const MASTERVIEW& view, CDrawCanvas& canvas, int32_t resolution,
                                    const LRECT& area)
{
    if (!glyph)
        return;
    // Widths follow the resolution and stay at least 1: 600 gives 20 and 24, while 20 gives 1 and
    // 1.
    const int32_t thin = std::max(1, resolution / 30), thick = std::max(1, resolution / 25);
    // The drawing layer has no pens of user dash lengths: its dotted and
    // dashed styles stand for them.
    HPEN dotted = CreatePen(PS_DOT, thin, 0x8C8C8C);
    HPEN dashed = CreatePen(PS_DASH, thick, 0x8C8C8C);
    canvas.SaveDC();
    const int32_t gm = std::max(glyph->masters, 1), m = std::clamp(view.master, 0, gm - 1);
    // Draws each line twice, one device unit apart.
    auto pair = [&](bool vertical, int32_t at) {
        for (int32_t k = 0; k < 2; ++k) {
            if (vertical)
                XorLine(canvas, at + k, area.yMin, at + k, area.yMax);
            else
                XorLine(canvas, area.xMin, at + k, area.xMax, at + k);
        }
    };
    if (view.flags & VIEW_METRICS) {
        canvas.SelectPen(dashed);
        pair(false, view.MapY(0));
        // A zero vertical advance would only repeat the line at y 0.
        if (glyph->advances[m].y != 0)
            pair(false, view.MapY(glyph->advances[m].y));
        pair(true, view.MapX(0));
        pair(true, view.MapX(glyph->advances[m].x));
    }
    if ((view.flags & VIEW_HINTS) && glyph->hints) {
        canvas.SelectPen(dotted);
        const GLYPHHINTS& h = *glyph->hints;
        // Hints carry their own master count, so the view's master is clamped again for them. The
        // glyph's count could give a wrong row.
        const int32_t hm = std::max(h.masters, 1), hmaster = std::clamp(view.master, 0, hm - 1);
        for (int32_t s = 0; s < h.CountHorizontal(); ++s) {
            const ITEM4A& it = h.horizontal[size_t(s) * size_t(hm) + size_t(hmaster)];
            pair(false, view.MapY(it.a));
            // A hint is a position and a width, and both edges are printed: 700 with 20 gives
            // lines at 700 and 720.
            pair(false, view.MapY(it.a + it.b));
        }
        for (int32_t s = 0; s < h.CountVertical(); ++s) {
            const ITEM4A& it = h.vertical[size_t(s) * size_t(hm) + size_t(hmaster)];
            pair(true, view.MapX(it.a));
            pair(true, view.MapX(it.a + it.b));
        }
    }
    // Restoring comes first because it deselects the pens; GDI objects must not be deleted while
    // selected in a DC.
    canvas.RestoreDC();
    DeleteObject(dotted);
    DeleteObject(dashed);
}

// Prints the component outlines, then the glyph's own contour, then markers and coordinates. Only
// the glyph's own nodes get markers and labels. Without a glyph list the components are left out.
void GlyphPainter::PrintContour(const MASTERVIEW& view, CDrawCanvas& canvas, int32_t resolution,
                                const GLYPHLIST* glyphs)
{
    if (!glyph)
        return;
    HPEN pen = CreatePen(PS_SOLID, std::max(1, resolution / 20), 0x000000);
    const int32_t symbol = std::max(4, resolution / 4);
    canvas.SaveDC();
    if (glyphs && glyph->components && !(view.flags & VIEW_NO_COMPONENTS)) {
        for (const COMPONENT& c : *glyph->components) {
            // The returned outline is owned here and freed on each pass. A component that yields
            // none is skipped and the rest still print.
            std::unique_ptr<GLYPH> outline(c.MakeOutline(*glyphs, glyph->masters));
            if (!outline)
                continue;
            std::unique_ptr<CONTOUR> part = BuildDisplayContour(*outline, view, 0);
            MASTERVIEW plain = view;
            // Replaces every display flag for the stroke. This is done on a copy because the
            // original flags still decide on markers, controls and coordinates further down.
            plain.flags = VIEW_PLAIN_CLOSE;
            StrokeDisplayContour(plain, canvas, *part, pen, pen, pen);
        }
    }
    std::unique_ptr<CONTOUR> display = BuildDisplayContour(*glyph, view, 0);
    MASTERVIEW plain = view;
    plain.flags = VIEW_PLAIN_CLOSE;
    StrokeDisplayContour(plain, canvas, *display, pen, pen, pen);
    canvas.SelectPen(pen);
    canvas.SelectBrush(static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HFONT font = CreatePointFontHandle("Arial", 60);
    if (font)
        canvas.SelectFont(font);
    canvas.SetBkMode(TRANSPARENT);
    // Prints the contour's own coordinates, not the mapped ones, beside the marker. The offset
    // scales with the symbol: resolution 600 gives symbol 150, so the box starts 150 right of the
    // point.
    auto label = [&](LPOINT at, SPOINT value) {
        char text[32];
        std::snprintf(text, sizeof text, "%d, %d", int(value.x), int(value.y));
        canvas.DrawTextBitmap(RECT{at.x + symbol, at.y - symbol, at.x + symbol * 20, at.y + symbol}, text,
                              DT_SINGLELINE | DT_LEFT | DT_NOPREFIX | DT_NOCLIP, 0, SRCCOPY);
    };
    for (int32_t i = 0; i < display->count; ++i) {
        const uint8_t* node = display->GetNode(i);
        const LPOINT p = MapPoint(view, PointOf(node, 0));
        if (view.flags & VIEW_NODES)
            canvas.DrawNodeMarker(p.x, p.y, symbol, node[0] != NODE_QCURVE);
        if (view.flags & VIEW_COORDINATES)
            label(p, PointOf(node, 0));
        const int32_t prev = PreviousInContour(*display, i);
        if ((view.flags & VIEW_CONTROLS) && node[0] == NODE_CURVE && prev >= 0) {
            const LPOINT p0 = MapPoint(view, PointOf(display->GetNode(prev), 0));
            for (int32_t j = 1; j <= 2; ++j) {
                const LPOINT c = MapPoint(view, PointOf(node, j));
                // The first control belongs to the previous node and the second to this one, so
                // each handle line starts at its own node.
                const LPOINT base = j == 1 ? p0 : p;
                XorLine(canvas, c.x, c.y, base.x + (c.x - base.x) / 3, base.y + (c.y - base.y) / 3);
                canvas.DrawNodeMarker(c.x, c.y, symbol, 0);
                if (view.flags & VIEW_COORDINATES)
                    label(c, PointOf(node, j));
            }
        }
    }
    // The font and pen may still be selected, so the DC is restored before either is deleted.
    canvas.RestoreDC();
    if (font)
        DeleteObject(font);
    DeleteObject(pen);
}
