// The contour painter: outline, handles, components, changed segments,
// selection details and node markers; the other masters in their colours.
#include <algorithm>
#include <vector>

#include "outline/engine/COMPONENT.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/glyphpaint/GlyphPaintInternal.h"
#include "ui/glyphpaint/GlyphPainter.h"
#include "ui/glyphpaint/GlyphPainterPreferences.h"

using namespace glyphpaint;

namespace {

constexpr COLORREF kHandleColour = 0xB0B0B0;
constexpr COLORREF kLabelColour = 0x303030;
// A COLORREF keeps red in its low byte, so this is pure red and the link colour below is a
// blue-green.
constexpr COLORREF kSelectedColour = 0x0000FF;
constexpr COLORREF kMasterLinkColour = 0x808000;

// Sixteen entries, matching the mask of 15 in MasterColour and the limit of 16 masters in the
// loops below.
constexpr COLORREF kMasterColours[16] = {0xFF0000, 0xFF8000, 0x00FF00, 0xFFFF00, 0xFF00FF, 0x004080,
                                         0x408080, 0x008000, 0x80FF00, 0xFF8080, 0x8000FF, 0x4080FF,
                                         0x008080, 0x0040FF, 0x800080, 0x00FFFF};

int32_t Round(double v) { return RoundNearestHalfDownToInt(v); }

// A line from a control point to the point 0.3 of the way from the node toward it.
void HandleStub(const MASTERVIEW& view, CDrawCanvas& canvas, SPOINT node, SPOINT control)
{
    const LPOINT n = MapPoint(view, node), c = MapPoint(view, control);
    // Worked out in device pixels after mapping: with the node at x 100 and the control at x 200
    // the line runs from 200 to 130, leaving the stretch next to the node free.
    const LPOINT stub{n.x + Round(0.3 * (c.x - n.x)), n.y + Round(0.3 * (c.y - n.y))};
    DrawOutlineSegment(canvas, c.x, c.y, stub.x, stub.y, kHandleColour);
}

// The two handle lines of a curve from p0 through c1 and c2 to e.
void CurveHandles(const MASTERVIEW& view, CDrawCanvas& canvas, SPOINT p0, SPOINT e, SPOINT c1, SPOINT c2)
{
    const LPOINT P0 = MapPoint(view, p0), E = MapPoint(view, e), C1 = MapPoint(view, c1), C2 = MapPoint(view, c2);
    // Each line stops a third of the way out from its on-curve point. The integer division
    // truncates toward zero, so an offset of 10 or -10 pixels leaves a gap of 3 on either side.
    DrawOutlineSegment(canvas, C1.x, C1.y, P0.x + (C1.x - P0.x) / 3, P0.y + (C1.y - P0.y) / 3, kHandleColour);
    DrawOutlineSegment(canvas, C2.x, C2.y, E.x + (C2.x - E.x) / 3, E.y + (C2.y - E.y) / 3, kHandleColour);
}

// The on-curve point a node ends at (point 0 of every kind).
SPOINT EndOf(const CONTOUR& c, int32_t i) { return PointOf(c.GetNode(i), 0); }

// Whether the node is the last of a closed contour whose start lies on it.
bool ClosesOntoStart(const CONTOUR& c, int32_t i)
{
    // A contour of one node is its own start and end; the test i != start keeps it from counting
    // as closed.
    const int32_t start = c.FindContourStart(i);
    return i != start && c.FindContourEnd(i) == i && EndOf(c, i).Equals(EndOf(c, start));
}

// Bundles what Marker needs during one DrawContour call. It holds references, the display contour
// among them, so it must not outlive that call.
struct Context
{
    const MASTERVIEW& view;
    CDrawCanvas& canvas;
    const CONTOUR& display;
    HBITMAP strip;
    int32_t rowBase; // 0 normal set, 2 alternative set
};

void Marker(Context& k, SPOINT p, int32_t column, bool coincident)
{
    const LPOINT d = MapPoint(k.view, p);
    // The coincident variant is the row pair right after the normal one, so the alternative set
    // gives 2 or 3.
    DrawMarker(k.canvas, k.strip, d.x, d.y, column, k.rowBase + (coincident ? 1 : 0));
}

bool CoincidentWithPrevious(const CONTOUR& c, int32_t i)
{
    const int32_t p = PreviousInContour(c, i);
    // A contour's first node has no predecessor and so is never coincident, even when the closing
    // node ends on it.
    return p >= 0 && EndOf(c, p).Equals(EndOf(c, i));
}

} // namespace

// Masters beyond 15 reuse the colours from the start: master 16 gets that of master 0.
COLORREF MasterColour(int32_t master) { return kMasterColours[master & 15]; }

void GlyphPainter::SetGlyph(GLYPH* g)
{
    glyph = g;
    // The count is passed along with nearly every node read from the glyph, so the two are set
    // together; assigning glyph alone would leave the count of the former one.
    masters = g ? g->masters : 1;
}

// Paints from back to front: ticks, handle lines, components, changed segments, the outline,
// selection details and finally markers. Geometry comes from a one-master display contour that
// already holds the slant, while labels and ticks read the glyph again without it. Node indices
// are used on both alike. A given pen means a component or another master, which leaves out the
// details meant for the edited outline.
void GlyphPainter::DrawContour(const MASTERVIEW& view, CDrawCanvas& canvas, HPEN pen, const GLYPHLIST* glyphs,
                               int32_t selectionMode, double slant)
{
    if (!glyph || (view.flags & VIEW_NO_OUTLINE))
        return;
    const SGlyphPainterPreferences& prefs = GlyphPainterPreferences();
    const int32_t vf = view.flags;
    const bool noStroke = (vf & VIEW_NO_STROKE) != 0;
    // The saved state and the source context are released at the end of the method, so a return
    // added in between would leave both open.
    canvas.SaveDC();
    canvas.OpenSourceDC();

    // Outline pen and colour.
    HPEN outlinePen;
    COLORREF outlineColour;
    if (pen) {
        outlinePen = pen;
        outlineColour = PenColourOf(pen);
    } else if ((vf & VIEW_FILLED) && !glyph->layersSwapped) {
        // Pen and colour are set as a pair because the pen stroke uses one and the smooth stroke
        // the other. For a filled glyph the null pen draws nothing, while the smooth stroke still
        // gets a grey edge.
        outlinePen = static_cast<HPEN>(GetStockObject(NULL_PEN));
        outlineColour = 0x808080;
    } else {
        outlinePen = ResourcePen(34);
        outlineColour = prefs.outlineColor;
    }

    std::unique_ptr<CONTOUR> owned = BuildDisplayContour(*glyph, view, slant);
    const CONTOUR& display = *owned;
    const int32_t n = display.count;
    Context k{view, canvas, display, ResourceBitmap(altMarkers ? 16 : 0), prefs.altMarkerRows ? 2 : 0};

    // Curve ticks of one node, from the glyph's own points for the view.
    auto ticksOf = [&](int32_t i) {
        if (i < 0 || i >= glyph->count || i >= n)
            return;
        const uint8_t* node = glyph->GetNode(i);
        if (node[0] != NODE_CURVE)
            return;
        const int32_t prev = i > 0 ? i - 1 : -1;
        // Ticks need the point the curve starts from, so a curve at index 0 gets none.
        if (prev < 0)
            return;
        SPOINT prevPts[3], pts[3];
        ReadNodePoints(view, glyph->GetNode(prev), masters, 0, prevPts);
        ReadNodePoints(view, node, masters, 0, pts);
        uint16_t header = Node::Header(node);
        if (ClosesOntoStart(*glyph, i)) {
            SPOINT startPts[3];
            ReadNodePoints(view, glyph->GetNode(glyph->FindContourStart(i)), masters, 0, startPts);
            // Compares again with the points read for the view, since ends that meet in one master
            // need not meet in another. A closing curve then passes header 0, which carries no
            // type or flag bits.
            if (startPts[0].Equals(pts[0]))
                header = 0;
        }
        const LPOINT four[4] = {prevPts[0].AsLongPoint(), pts[0].AsLongPoint(), pts[1].AsLongPoint(),
                                pts[2].AsLongPoint()};
        DrawCurveTicks(view, four, canvas, Node::Header(glyph->GetNode(prev)), header);
    };
    if (vf & VIEW_CURVE_TICKS) {
        // The ticks get a saved state of their own, so pens or modes selected for them do not
        // reach the steps below.
        canvas.SaveDC();
        for (int32_t i = 0; i < n; ++i)
            ticksOf(i);
        canvas.RestoreDC();
    }

    // The selected node and the point of its selected part.
    const int32_t sel = glyph->selectedNode;
    const int32_t part = glyph->selectedPart;
    // The index is checked against the display contour's count because it is used there as well as
    // on the glyph.
    const bool selValid = selectionMode && sel >= 0 && sel < n;
    auto unslanted = [&](int32_t i, int32_t j) {
        SPOINT pts[3];
        // Slant 0 gives the glyph's own coordinates, which is what a label has to state; the
        // display points would include the shift.
        ReadNodePoints(view, glyph->GetNode(i), masters, 0, pts);
        return pts[j];
    };
    auto selectedPoint = [&]() {
        const uint8_t* node = glyph->GetNode(sel);
        // Part 1 is the control leaving the node, and that is stored as the first control of the
        // next curve. If the next segment is no curve, its end point stands in.
        if (part == 1) {
            const int32_t next = NextInContour(*glyph, sel);
            return glyph->GetNode(next)[0] == NODE_CURVE ? unslanted(next, 1) : unslanted(next, 0);
        }
        // Part 2 is the control arriving at the node, held by the node's own curve as its second
        // control.
        if (part == 2 && node[0] == NODE_CURVE)
            return unslanted(sel, 2);
        return unslanted(sel, 0);
    };
    auto labelAllowed = [&]() {
        // Part 3 names a whole segment, so there is no single point to label. Part 0 is left out
        // when the marker loop below already labels every node.
        return part != 3 && !(part == 0 && (vf & VIEW_NODES) && (vf & VIEW_COORDINATES));
    };
    if (selValid) {
        if (prefs.simpleNodeDisplay && !(vf & VIEW_CURVE_TICKS))
            ticksOf(sel);
        // Mode 1 writes the label now, so that outline and markers cover it; mode 3 writes it as
        // the last step, on top.
        if (prefs.coordinateLabelMode == 1 && labelAllowed())
            DrawCoordinateLabel(view, canvas, selectedPoint().Packed(), kLabelColour);
    }

    canvas.SelectPen(ResourcePen(1));
    canvas.SetROP2(R2_COPYPEN);
    // Handle lines of every curve and the control polygons of quadratic runs.
    if (vf & VIEW_CONTROLS) {
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* node = display.GetNode(i);
            const int32_t prev = PreviousInContour(display, i);
            if (node[0] == NODE_CURVE && prev >= 0) {
                // A curve stores only its end and its controls; its starting point is the end of
                // the node before.
                CurveHandles(view, canvas, EndOf(display, prev), PointOf(node, 0), PointOf(node, 1),
                             PointOf(node, 2));
            } else if (prev >= 0 && (node[0] == NODE_QCURVE || display.GetNode(prev)[0] == NODE_QCURVE)) {
                // Testing the previous node too adds the line that leaves a quadratic run: for
                // move A, quadratics B and C and line D, the polygon is A-B, B-C, C-D.
                const LPOINT a = MapPoint(view, EndOf(display, prev)), b = MapPoint(view, PointOf(node, 0));
                DrawOutlineSegment(canvas, a.x, a.y, b.x, b.y, kHandleColour);
            }
            // A run that reaches the contour's end has no following node, so its last side is
            // drawn to the contour's start.
            if (node[0] == NODE_QCURVE && display.FindContourEnd(i) == i) {
                const LPOINT a = MapPoint(view, PointOf(node, 0));
                const LPOINT b = MapPoint(view, EndOf(display, display.FindContourStart(i)));
                DrawOutlineSegment(canvas, a.x, a.y, b.x, b.y, kHandleColour);
            }
        }
    }

    // The selected node's handle lines, toward its node.
    const uint8_t* selNode = selValid ? display.GetNode(sel) : nullptr;
    if (selValid && !(vf & VIEW_CONTROLS)) {
        const int32_t next = NextInContour(display, sel);
        const int32_t start = display.FindContourStart(sel);
        const int32_t end = display.FindContourEnd(sel);
        // For a selected segment both handles belong to the curve ending at this node: the second
        // control goes with the node, the first with the previous one.
        if (part == 3) {
            const int32_t prev = PreviousInContour(display, sel);
            if (selNode[0] == NODE_CURVE && prev >= 0) {
                HandleStub(view, canvas, PointOf(selNode, 0), PointOf(selNode, 2));
                HandleStub(view, canvas, EndOf(display, prev), PointOf(selNode, 1));
            }
        } else {
            if (selNode[0] == NODE_CURVE) {
                HandleStub(view, canvas, PointOf(selNode, 0), PointOf(selNode, 2));
                const int32_t afterStart = start + 1;
                // On the closing node, wrapping leads to the start node, which lies on the same
                // point. The outgoing curve is therefore the one after the start: with nodes 4 to
                // 8 and 8 closing onto 4, selecting 8 shows the first control of 5.
                if (part != 1 && ClosesOntoStart(display, sel) && afterStart <= end &&
                    display.GetNode(afterStart)[0] == NODE_CURVE)
                    HandleStub(view, canvas, PointOf(selNode, 0), PointOf(display.GetNode(afterStart), 1));
            }
            // The test next != sel leaves out a contour of one node, where the walk comes back to
            // the same node.
            if (display.GetNode(next)[0] == NODE_CURVE && next != sel)
                HandleStub(view, canvas, PointOf(selNode, 0), PointOf(display.GetNode(next), 1));
            // The reverse case: selecting start node 4 shows the second control of closing node 8,
            // as a start node has no incoming curve of its own.
            if (sel == start && display.GetNode(end)[0] == NODE_CURVE && ClosesOntoStart(display, end))
                HandleStub(view, canvas, PointOf(selNode, 0), PointOf(display.GetNode(end), 2));
        }
    }

    // Components.
    if (glyphs && glyph->components && !glyph->components->empty() && !(vf & VIEW_NO_COMPONENTS)) {
        MASTERVIEW second = view;
        // Replacing the flags instead of adding to them keeps markers, controls, ticks and labels
        // of the edited glyph off its components.
        second.flags = VIEW_PLAIN_CLOSE | (vf & VIEW_MARKED_NODES);
        for (const COMPONENT& c : *glyph->components) {
            // The built outline is owned here and freed after each component; one that cannot be
            // built is skipped.
            std::unique_ptr<GLYPH> outline(c.MakeOutline(*glyphs, glyph->masters));
            if (!outline)
                continue;
            // The part painter gets no glyph list, so it does not resolve components again, and it
            // has no reference, so it shows no changes.
            GlyphPainter partPainter(outline.get());
            HPEN p = pen ? pen : ResourcePen(12);
            if (SmoothOutlines())
                partPainter.DrawContourSmooth(second, canvas, p, nullptr, slant);
            else
                partPainter.DrawContour(second, canvas, p, nullptr, 0, slant);
        }
        // Selects pen 1 again for the handle lines that follow, whatever the part painters left
        // selected.
        canvas.SelectPen(ResourcePen(1));
    }

    // A curve counts as selected only when the nodes at both its ends are. A true answer also
    // guarantees a previous node in the same contour, so i - 1 is valid below.
    auto selectedCurve = [&](int32_t i) {
        const int32_t prev = PreviousInContour(display, i);
        return display.GetNode(i)[0] == NODE_CURVE && IsSelected(HeaderOf(display, i)) && prev >= 0 &&
               IsSelected(HeaderOf(display, prev));
    };
    const bool details = !noStroke && prefs.showSelectedControls;
    // With VIEW_CONTROLS set, the loop above has already drawn these lines.
    if (details && (!pen || prefs.showMasterPoints) && !(vf & VIEW_CONTROLS)) {
        for (int32_t i = 0; i < n; ++i)
            if (selectedCurve(i)) {
                const uint8_t* node = display.GetNode(i);
                CurveHandles(view, canvas, EndOf(display, i - 1), PointOf(node, 0), PointOf(node, 1),
                             PointOf(node, 2));
            }
    }

    // Segments that differ from the reference outline.
    if (!noStroke && prefs.showOutlineChanges && reference && reference->masters == 1 && reference->count == n &&
        n > 0) {
        // Nodes are compared index by index, so this runs only for equal counts. The reference has
        // one master, so the view's master and weights must not apply to it.
        MASTERVIEW refView = view;
        refView.master = 0;
        refView.weights = nullptr;
        refView.flags = 0;
        std::unique_ptr<CONTOUR> refDisplay = BuildDisplayContour(*reference, refView, slant);
        std::vector<bool> same(size_t(n), false);
        for (int32_t i = 0; i < n && i < refDisplay->count; ++i) {
            const uint8_t* a = display.GetNode(i);
            const uint8_t* b = refDisplay->GetNode(i);
            bool eq = a[0] == b[0];
            // Equality is judged in device pixels, so a shift too small to move a point to another
            // pixel at the current scale counts as unchanged.
            for (int32_t j = 0; eq && j < Node::Points(a); ++j)
                eq = MapPoint(view, PointOf(a, j)).x == MapPoint(refView, PointOf(b, j)).x &&
                     MapPoint(view, PointOf(a, j)).y == MapPoint(refView, PointOf(b, j)).y;
            same[size_t(i)] = eq;
        }
        // Collects the reference's own segments where they differ, so the reference's course
        // appears next to the current one. An unchanged segment becomes a move to its end, which
        // keeps the position right for the next changed one.
        CONTOUR changes(1);
        auto append = [&](uint16_t header, const uint8_t* from) {
            NODEBUF buf;
            SPOINT pts[3] = {PointOf(from, 0), {}, {}};
            if ((header & 0xFF) == NODE_CURVE) {
                pts[1] = PointOf(from, 1);
                pts[2] = PointOf(from, 2);
            }
            buf.Set(1, header, pts);
            changes.AppendNode(buf.bytes);
        };
        // Adds the closing side as a line of its own back to the start point. None is added for a
        // marked contour, or when the last node already ends there.
        auto closeContour = [&](int32_t start, int32_t last, SPOINT compareWith) {
            if (start < 0 || IsMarked(HeaderOf(*refDisplay, start)))
                return;
            const SPOINT s = EndOf(*refDisplay, start);
            if (s.Equals(EndOf(*refDisplay, last)) || s.Equals(compareWith))
                return;
            append(NODE_LINE, refDisplay->GetNode(start));
        };
        int32_t start = -1;
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* b = refDisplay->GetNode(i);
            const uint16_t h = Node::Header(b);
            if (b[0] == NODE_MOVE) {
                // The old contour has to be closed before the new move is appended, because the
                // closing line continues from the last appended point.
                if (start >= 0)
                    closeContour(start, i - 1, PointOf(b, 0));
                start = i;
                append(uint16_t(h | kContourMark), b);
                continue;
            }
            const int32_t prev = i - 1;
            // A quadratic run is kept or dropped as a whole, so one changed node brings in all of
            // it. For a run at nodes 5 to 7, runEnd is 8, an unchanged run becomes a move to node
            // 7, and the loop resumes at 8.
            if (b[0] == NODE_QCURVE) {
                int32_t runEnd = i;
                bool unchanged = true;
                while (runEnd < n && refDisplay->GetNode(runEnd)[0] == NODE_QCURVE) {
                    unchanged = unchanged && same[size_t(runEnd)];
                    ++runEnd;
                }
                if (unchanged && prev >= 0 && same[size_t(prev)]) {
                    append(uint16_t(NODE_MOVE | kContourMark), refDisplay->GetNode(runEnd - 1));
                } else {
                    for (int32_t q = i; q < runEnd; ++q)
                        append(HeaderOf(*refDisplay, q), refDisplay->GetNode(q));
                }
                i = runEnd - 1;
                continue;
            }
            // A segment depends on both its ends: if only the previous node moved, this one is
            // still drawn as changed.
            if (same[size_t(i)] && prev >= 0 && same[size_t(prev)])
                append(uint16_t(NODE_MOVE | kContourMark), b);
            else
                append(h, b);
        }
        if (start >= 0)
            closeContour(start, n - 1, EndOf(*refDisplay, n - 1));
        if (SmoothOutlines()) {
            // The buffer is read once and shared with the outline stroke below; reading it again
            // would drop strokes not yet written back.
            if (!canvas.m_pixels)
                canvas.ReadPixelBuffer();
            StrokeDisplayContourSmooth(refView, canvas, changes, prefs.changesColor, prefs.changesColor,
                                       prefs.changesColor);
        } else {
            HPEN p = ResourcePen(29);
            StrokeDisplayContour(refView, canvas, changes, p, p, p);
        }
    }

    // The outline.
    if (!noStroke) {
        if (SmoothOutlines()) {
            if (!canvas.m_pixels)
                canvas.ReadPixelBuffer();
            StrokeDisplayContourSmooth(view, canvas, display, outlineColour, kSelectedColour, prefs.outlineColor);
        } else {
            HPEN marked = outlinePen;
            // Under the null pen of a filled glyph, marked contours shown as open would have no
            // visible line, so they get pen 34.
            if (outlinePen == static_cast<HPEN>(GetStockObject(NULL_PEN)) && prefs.markedContoursOpen)
                marked = ResourcePen(34);
            StrokeDisplayContour(view, canvas, display, marked, ResourcePen(2), outlinePen);
        }
    }
    // The buffer must go back before any marker or dot is blitted, since writing it later would
    // paint over them.
    if (canvas.m_pixels) {
        canvas.WritePixelBuffer();
        canvas.FreePixelBuffer();
    }

    // Selection details: master points and links, or the selected controls' markers.
    auto masterLinks = [&](int32_t i, int32_t j) {
        std::vector<int32_t> shown;
        for (int32_t m = 0; m < masters && m < 16; ++m)
            if (m == view.master || (view.masterMask & (1u << m)))
                shown.push_back(m);
        for (size_t s = 1; s < shown.size(); ++s) {
            MASTERVIEW a = view, b = view;
            a.master = shown[s - 1];
            b.master = shown[s];
            SPOINT pa[3], pb[3];
            // Read from the glyph, because the display contour holds only the view's master.
            ReadNodePoints(a, glyph->GetNode(i), masters, slant, pa);
            ReadNodePoints(b, glyph->GetNode(i), masters, slant, pb);
            const LPOINT da = MapPoint(view, pa[j]), db = MapPoint(view, pb[j]);
            canvas.DrawSmoothLine(da.x, da.y, db.x, db.y, kMasterLinkColour, prefs.linkLineOpacity / 2);
        }
    };
    auto dot = [&](SPOINT p, int32_t sx, int32_t sy, COLORREF colour) {
        const LPOINT d = MapPoint(view, p);
        canvas.SetTextColor(colour);
        // GDI draws a monochrome source in the text and background colours; with SRCAND the white
        // background leaves the canvas unchanged, so only the dot is tinted.
        canvas.SetBkColor(0xFFFFFF);
        canvas.BlitBitmap(ResourceBitmap(15), d.x - 1, d.y - 1, 3, 3, sx, sy, SRCAND);
    };
    if (details && (!pen || prefs.showMasterPoints || prefs.showMasterLinks)) {
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* node = display.GetNode(i);
            if (selectedCurve(i)) {
                if (pen) {
                    if (prefs.showMasterPoints) {
                        dot(PointOf(node, 1), 11, 1, outlineColour);
                        dot(PointOf(node, 2), 11, 1, outlineColour);
                    }
                    if (prefs.showMasterLinks) {
                        masterLinks(i, 1);
                        masterLinks(i, 2);
                    }
                } else if (!((vf & VIEW_CONTROLS) && (vf & VIEW_NODES))) {
                    Marker(k, PointOf(node, 1), 11, false);
                    Marker(k, PointOf(node, 2), 11, false);
                }
            }
            if (pen && IsSelected(Node::Header(node))) {
                if (prefs.showMasterPoints)
                    dot(PointOf(node, 0), 6, 1, Darkened(outlineColour));
                if (prefs.showMasterLinks)
                    masterLinks(i, 0);
            }
        }
    }

    // Selected nodes shown as dots when no markers are drawn.
    if (!noStroke && !(vf & VIEW_NODES) && !pen) {
        for (int32_t i = 0; i < n; ++i)
            if (IsSelected(HeaderOf(display, i))) {
                const LPOINT d = MapPoint(view, EndOf(display, i));
                canvas.BlitBitmap(ResourceBitmap(1), d.x - 1, d.y - 1, 3, 3, 12, 0, SRCCOPY);
            }
    }

    // Node markers.
    if (vf & VIEW_NODES) {
        for (int32_t i = 0; i < n; ++i) {
            const uint8_t* node = display.GetNode(i);
            const uint16_t h = Node::Header(node);
            int32_t column = prefs.simpleNodeDisplay ? NodeTypeColumn(h) : NodeMarkerColumn(display, i);
            // Selected variants lie 8 columns further on: column 3 becomes 11, while 14 and above
            // share column 16.
            if ((vf & VIEW_SELECTION) && IsSelected(h))
                column = column >= 14 ? 16 : column + 8;
            SPOINT own[3];
            ReadNodePoints(view, glyph->GetNode(i), masters, 0, own);
            bool coincident = false;
            const int32_t prev = PreviousInContour(display, i);
            if (prev >= 0) {
                SPOINT before[3];
                ReadNodePoints(view, glyph->GetNode(prev), masters, 0, before);
                // Compares the unslanted glyph points read for the view, the same ones the labels
                // show.
                coincident = before[0].Equals(own[0]) != 0;
            }
            Marker(k, PointOf(node, 0), column, coincident);
            if (vf & VIEW_COORDINATES)
                DrawCoordinateLabel(view, canvas, own[0].Packed(), kLabelColour);
            if ((vf & VIEW_CONTROLS) && node[0] == NODE_CURVE) {
                const bool bothSelected = (vf & VIEW_SELECTION) && prev >= 0 && IsSelected(h) &&
                                          IsSelected(HeaderOf(display, prev));
                for (int32_t j = 1; j <= 2; ++j) {
                    // Column 11 is the selected form of control column 3, used when both ends of
                    // the curve are selected, as in selectedCurve.
                    Marker(k, PointOf(node, j), bothSelected ? 11 : 3, false);
                    if (vf & VIEW_COORDINATES)
                        DrawCoordinateLabel(view, canvas, own[j].Packed(), kLabelColour);
                }
            }
        }
    }

    // The selected node again, with the control points of its part.
    if (selValid) {
        const uint16_t h = Node::Header(selNode);
        const int32_t column = prefs.simpleNodeDisplay ? NodeTypeColumn(h) : NodeMarkerColumn(display, sel);
        // With VIEW_NODES the node markers are already there, and only the control markers below
        // are added.
        if (!(vf & VIEW_NODES)) {
            Marker(k, PointOf(selNode, 0), column, CoincidentWithPrevious(display, sel));
            const int32_t prev = PreviousInContour(display, sel);
            if (part == 3 && prev >= 0) {
                const uint16_t ph = HeaderOf(display, prev);
                const int32_t pc = prefs.simpleNodeDisplay ? NodeTypeColumn(ph) : NodeMarkerColumn(display, prev);
                Marker(k, EndOf(display, prev), pc, false);
            }
        }
        const int32_t next = NextInContour(display, sel);
        const int32_t start = display.FindContourStart(sel);
        const int32_t end = display.FindContourEnd(sel);
        // Picks the same control points as the handle line branch further up, including both cases
        // of a closed contour; a change to one has to be made in the other, or lines and markers
        // no longer match.
        if (part != 3) {
            if (selNode[0] == NODE_CURVE) {
                Marker(k, PointOf(selNode, 2), 3, false);
                if (part != 1 && ClosesOntoStart(display, sel) && start + 1 <= end &&
                    display.GetNode(start + 1)[0] == NODE_CURVE)
                    Marker(k, PointOf(display.GetNode(start + 1), 1), 3, false);
            }
            if (display.GetNode(next)[0] == NODE_CURVE && next != sel)
                Marker(k, PointOf(display.GetNode(next), 1), 3, false);
            if (sel == start && display.GetNode(end)[0] == NODE_CURVE && ClosesOntoStart(display, end))
                Marker(k, PointOf(display.GetNode(end), 2), 3, false);
        } else if (selNode[0] == NODE_CURVE) {
            Marker(k, PointOf(selNode, 1), 3, false);
            Marker(k, PointOf(selNode, 2), 3, false);
        }
        if (prefs.coordinateLabelMode == 3 && labelAllowed())
            DrawCoordinateLabel(view, canvas, selectedPoint().Packed(), kLabelColour);
    }

    canvas.CloseSourceDC();
    canvas.RestoreDC();
}

// Draws the other masters first, each in its own colour, and the view's master last so that it
// lies on top with its full details.
void GlyphPainter::DrawOtherMasters(const MASTERVIEW& view, CDrawCanvas& canvas, int32_t, const GLYPHLIST* glyphs,
                                    double slant)
{
    if (!glyph)
        return;
    MASTERVIEW second = view;
    second.master = 0;
    second.weights = nullptr;
    // Without flags the other masters appear as bare outlines; the copied mask stays in force for
    // the links between masters.
    second.flags = 0;
    if (masters == 1) {
        DrawContour(view, canvas, nullptr, glyphs, 1, slant);
        return;
    }
    int32_t& smooth = SmoothOutlines();
    if (!(smooth && GlyphPainterPreferences().smoothHidesOtherMasters)) {
        const int32_t saved = smooth;
        // SmoothOutlines answers a reference to a shared setting. It is set to 0 so that
        // DrawContour strokes with the coloured pens, and must be restored before the final call
        // below.
        smooth = 0;
        for (int32_t i = 0; i < masters && i < 16; ++i) {
            // With view master 1 and mask binary 1011, masters 0 and 3 are drawn here: 1 follows
            // at the end and 2 is not in the mask.
            if (i == view.master || !(view.masterMask & (1u << i)))
                continue;
            HPEN pen = CreatePen(PS_SOLID, 1, MasterColour(i));
            second.master = i;
            DrawContour(second, canvas, pen, glyphs, 0, slant);
            // DrawContour has restored the canvas state by now, so the pen is no longer selected;
            // GDI does not delete a pen still selected into a context.
            DeleteObject(pen);
        }
        smooth = saved;
    }
    DrawContour(view, canvas, nullptr, glyphs, 1, slant);
}
