// The strokes of a display contour (smooth into the pixel buffer, or with
// pens on the context), the smooth twin of the contour painter, marker
// columns, curve ticks and coordinate labels.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "outline/engine/COMPONENT.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/glyphpaint/GlyphPaintInternal.h"
#include "ui/glyphpaint/GlyphPainter.h"
#include "ui/glyphpaint/GlyphPainterPreferences.h"

using namespace glyphpaint;

namespace {

constexpr COLORREF kCrossColour = 0x808080;
constexpr COLORREF kSelectedColour = 0x0000FF;

int32_t Round(double v) { return RoundNearestHalfDownToInt(v); }

POINT P(LPOINT p) { return POINT{p.x, p.y}; }

// What both strokes do alike: the walk, the selection state and the start
// indicator; the drawing goes through the operations of a subclass.
class StrokeWalk
{
public:
    StrokeWalk(const MASTERVIEW& view, CDrawCanvas& canvas, const CONTOUR& contour)
        : m_view(view), m_canvas(canvas), m_contour(contour)
    {
    }
    virtual ~StrokeWalk() = default;

    // Goes through the nodes once, with the outline's position held in the canvas. A contour is
    // known to be over only at the next NODE_MOVE or at the end of the list, so closing is done in
    // those two places, with previous as the header of its last node.
    void Run()
    {
        const bool selection = (m_view.flags & VIEW_SELECTION) != 0;
        m_canvas.m_contourX = m_canvas.m_contourY = 0;
        m_pending = false;
        m_start = -1;
        uint16_t previous = 0;
        for (int32_t i = 0; i < m_contour.count; ++i) {
            const uint8_t* node = m_contour.GetNode(i);
            const uint16_t h = Node::Header(node);
            LPOINT p[3];
            for (int32_t j = 0; j < 3; ++j)
                p[j] = j < Node::Points(node) ? MapPoint(m_view, PointOf(node, j)) : LPOINT{};
            // A segment counts as selected only when the nodes at both its ends are.
            const bool state = selection && i > 0 && IsSelected(previous) && IsSelected(h);
            switch (NodeType(h)) {
            case NODE_LINE:
                Line(p[0], state, true);
                m_pending = false;
                break;
            case NODE_QCURVE:
                if (m_pending) {
                    // Two control points in a row imply an on-curve point halfway. Line must run
                    // before m_pend is replaced, since it takes the control point from there: (10,
                    // 0) followed by (20, 10) draws a curve to (15, 5) and leaves (20, 10)
                    // waiting.
                    const LPOINT mid{Round((m_pend.x + p[0].x) / 2.0), Round((m_pend.y + p[0].y) / 2.0)};
                    Line(mid, state, false);
                }
                m_pending = true;
                m_pend = p[0];
                break;
            case NODE_CURVE:
                Cubic(p[1], p[2], p[0], state);
                break;
            case NODE_MOVE:
                // The old contour is closed before anything of the new one is recorded, because
                // Close and the operations it calls read m_startHeader, m_startPoint and the
                // canvas position.
                if (m_start >= 0)
                    Close(previous, false);
                StartIndicator(i, p[0]);
                if ((m_view.flags & VIEW_MARKED_NODES) && IsMarked(h))
                    Cross(p[0]);
                m_start = i;
                m_startHeader = h;
                m_startPoint = p[0];
                m_canvas.m_contourX = p[0].x;
                m_canvas.m_contourY = p[0].y;
                MoveTo(p[0]);
                m_canvas.m_segments = 0;
                NewContour(IsMarked(h));
                m_pending = false;
                break;
            default:
                break;
            }
            previous = h;
        }
        if (m_start >= 0)
            Close(previous, true);
    }

protected:
    // A line, or through a pending off-curve point a quadratic, to the point.
    virtual void Line(LPOINT to, bool selected, bool isLine) = 0;
    virtual void Cubic(LPOINT c1, LPOINT c2, LPOINT end, bool selected) = 0;
    virtual void MoveTo(LPOINT p) = 0;
    virtual void NewContour(bool marked) = 0;
    virtual void CloseQuadratic(bool selected) = 0;
    virtual void CloseSegment(bool selected, bool final) = 0;
    virtual void MarkedEnd(bool final) = 0;
    virtual void DeviceLine(LPOINT a, LPOINT b, COLORREF colour) = 0;
    virtual void ArrowLine(LPOINT from, LPOINT to, COLORREF colour) = 0;

    // A pending control point takes precedence, so even a marked contour gets its closing
    // quadratic. Without one, a marked start goes to MarkedEnd, which draws no closing segment,
    // and other contours go to CloseSegment. The argument final is true only for the last contour
    // of the walk.
    void Close(uint16_t last, bool final)
    {
        const bool selection = (m_view.flags & VIEW_SELECTION) != 0;
        // The closing segment leads from the last node to the start, so both must be selected;
        // when a control point is pending, the selection of the last node is enough.
        const bool selected = selection && IsSelected(last) && (m_pending || IsSelected(m_startHeader));
        // Taken before closing, which can move the canvas position, so the cross lands where the
        // drawn part ended.
        const LPOINT end{m_canvas.m_curX, m_canvas.m_curY};
        if (m_pending)
            CloseQuadratic(selected);
        else if (IsMarked(m_startHeader))
            MarkedEnd(final);
        else
            CloseSegment(selected, final);
        if ((m_view.flags & VIEW_MARKED_NODES) && IsMarked(m_startHeader))
            Cross(end);
        m_pending = false;
    }

    void Cross(LPOINT p)
    {
        DeviceLine(LPOINT{p.x - 4, p.y - 4}, LPOINT{p.x + 4, p.y + 4}, kCrossColour);
        DeviceLine(LPOINT{p.x - 4, p.y + 4}, LPOINT{p.x + 4, p.y - 4}, kCrossColour);
    }

    void StartIndicator(int32_t i, LPOINT start)
    {
        if ((m_view.flags & VIEW_PLAIN_CLOSE) || !(m_view.flags & VIEW_START_DIRECTION))
            return;
        if (i + 1 >= m_contour.count || NodeType(HeaderOf(m_contour, i + 1)) == NODE_MOVE)
            return;
        LRECT box;
        for (int32_t k = i; k < m_contour.count; ++k) {
            const uint8_t* node = m_contour.GetNode(k);
            if (k > i && node[0] == NODE_MOVE)
                break;
            for (int32_t j = 0; j < Node::Points(node); ++j)
                box.AddPoint(MapPoint(m_view, PointOf(node, j)));
        }
        // Both sides must exceed 32 device pixels, control points included, so small contours get
        // no arrow. The differences are taken in 64 bits because they could overflow in 32.
        if (int64_t{box.xMax} - box.xMin <= 32 || int64_t{box.yMax} - box.yMin <= 32)
            return;
        const uint8_t* next = m_contour.GetNode(i + 1);
        // A cubic leaves its start towards its first control point, which is point 1; for other
        // nodes point 0 gives the direction.
        const LPOINT toward = MapPoint(m_view, PointOf(next, next[0] == NODE_CURVE ? 1 : 0));
        double ux, uy;
        NormalizeVector(toward.x - start.x, toward.y - start.y, ux, uy);
        const COLORREF colour = GlyphPainterPreferences().startArrowColor;
        // The vector (-uy, ux) is square to the direction of travel, so the short line runs from 2
        // to 5 pixels beside the start, and the arrow goes on from there for 8 pixels along the
        // contour. For a start at (100, 100) heading right, a is (100, 102), b is (100, 105) and
        // the tip is (108, 105).
        const LPOINT a{start.x - Round(2 * uy), start.y + Round(2 * ux)};
        const LPOINT b{start.x - Round(5 * uy), start.y + Round(5 * ux)};
        DeviceLine(a, b, colour);
        ArrowLine(b, LPOINT{b.x + Round(8 * ux), b.y + Round(8 * uy)}, colour);
    }

    const MASTERVIEW& m_view;
    CDrawCanvas& m_canvas;
    const CONTOUR& m_contour;
    bool m_pending = false;
    LPOINT m_pend{};
    int32_t m_start = -1;
    uint16_t m_startHeader = 0;
    LPOINT m_startPoint{};
};

class SmoothStroke : public StrokeWalk
{
public:
    SmoothStroke(const MASTERVIEW& view, CDrawCanvas& canvas, const CONTOUR& contour, COLORREF normal,
                 COLORREF selected, COLORREF marked)
        : StrokeWalk(view, canvas, contour), m_normal(normal), m_selected(selected), m_marked(marked),
          m_current(normal)
    {
    }

protected:
    LPOINT Current() const { return LPOINT{m_canvas.m_curX, m_canvas.m_curY}; }
    void Line(LPOINT to, bool selected, bool) override
    {
        const COLORREF c = selected ? m_selected : m_current;
        if (m_pending)
            m_canvas.DrawSmoothCurveAlt(P(Current()), P(m_pend), P(to), c, 16);
        else
            m_canvas.DrawSmoothLineBuffered(m_canvas.m_curX, m_canvas.m_curY, to.x, to.y, c, 100);
    }
    void Cubic(LPOINT c1, LPOINT c2, LPOINT end, bool selected) override
    {
        m_canvas.DrawSmoothCurve(P(Current()), P(c1), P(c2), P(end), selected ? m_selected : m_current, 16);
    }
    void MoveTo(LPOINT p) override
    {
        m_canvas.m_curX = p.x;
        m_canvas.m_curY = p.y;
    }
    void NewContour(bool marked) override
    {
        // The marked colour applies only while markedContoursOpen is set; PenStroke uses its
        // marked pen without that test.
        m_current = GlyphPainterPreferences().markedContoursOpen && marked ? m_marked : m_normal;
    }
    void CloseQuadratic(bool selected) override
    {
        const COLORREF c = selected ? m_selected : m_current;
        const LPOINT from = Current();
        m_canvas.DrawSmoothCurveAlt(P(from), P(m_pend), P(m_startPoint), c, 16);
        if (m_view.flags & VIEW_DIRECTION) {
            m_canvas.m_curX = from.x;
            m_canvas.m_curY = from.y;
            m_canvas.CurveToWithArrowAlt(m_pend.x, m_pend.y, m_startPoint.x, m_startPoint.y, 8, 0, c);
        }
    }
    void CloseSegment(bool selected, bool) override
    {
        const COLORREF c = selected ? m_selected : m_current;
        // With VIEW_PLAIN_CLOSE a contour of a single segment isn't closed, since the closing line
        // would run back over it. Otherwise ClosePath does the closing and is told whether
        // VIEW_DIRECTION is set.
        if (!(m_view.flags & VIEW_PLAIN_CLOSE))
            m_canvas.ClosePath((m_view.flags & VIEW_DIRECTION) ? 1 : 0, 0, -1, c);
        else if (m_canvas.m_segments > 1)
            m_canvas.DrawSmoothLineBuffered(m_canvas.m_curX, m_canvas.m_curY, m_startPoint.x, m_startPoint.y, c,
                                            100);
    }
    void MarkedEnd(bool final) override
    {
        if (!final)
            m_canvas.PlotSubpixel(m_canvas.m_curX, m_canvas.m_curY, 255, m_current, 1);
    }
    void DeviceLine(LPOINT a, LPOINT b, COLORREF colour) override
    {
        // Crosses and start lines are drawn in the middle of the walk, so the outline's position
        // is saved and put back; otherwise later drawing could start from the decoration.
        const LPOINT keep = Current();
        m_canvas.DrawSmoothLineBuffered(a.x, a.y, b.x, b.y, colour, 100);
        MoveTo(keep);
    }
    void ArrowLine(LPOINT from, LPOINT to, COLORREF colour) override
    {
        const LPOINT keep = Current();
        MoveTo(from);
        m_canvas.SmoothLineToWithArrow(to.x, to.y, 5, colour);
        MoveTo(keep);
    }

private:
    COLORREF m_normal, m_selected, m_marked, m_current;
};

class PenStroke : public StrokeWalk
{
public:
    PenStroke(const MASTERVIEW& view, CDrawCanvas& canvas, const CONTOUR& contour, HPEN marked, HPEN selected,
              HPEN normal)
        : StrokeWalk(view, canvas, contour), m_marked(marked), m_selected(selected), m_normal(normal),
          m_current(normal)
    {
    }

protected:
    void Use(HPEN pen)
    {
        if (m_canvas.m_pen != pen || !pen)
            m_canvas.SelectPen(pen);
    }
    void Line(LPOINT to, bool selected, bool isLine) override
    {
        // Selected straight lines get ResourcePen(2), while a selected segment with a control
        // point pending gets the caller's selected pen.
        Use(selected ? (isLine && !m_pending ? ResourcePen(2) : m_selected) : m_current);
        if (m_pending) {
            m_canvas.QuadCurveTo(m_pend.x, m_pend.y, to.x, to.y);
        } else {
            m_canvas.LineTo(to.x, to.y);
            ++m_canvas.m_segments;
        }
    }
    void Cubic(LPOINT c1, LPOINT c2, LPOINT end, bool selected) override
    {
        Use(selected ? m_selected : m_current);
        m_canvas.CubicCurveTo(c1.x, c1.y, c2.x, c2.y, end.x, end.y);
    }
    void MoveTo(LPOINT p) override { m_canvas.MoveTo(p.x, p.y); }
    void NewContour(bool marked) override { m_current = marked ? m_marked : m_normal; }
    void CloseQuadratic(bool selected) override
    {
        Use(selected ? m_selected : m_current);
        m_canvas.QuadCurveTo(m_pend.x, m_pend.y, m_startPoint.x, m_startPoint.y);
    }
    void CloseSegment(bool selected, bool) override
    {
        HPEN pen = selected ? m_selected : m_current;
        if (!(m_view.flags & VIEW_PLAIN_CLOSE)) {
            m_canvas.ClosePathWithPen((m_view.flags & VIEW_DIRECTION) ? 1 : 0, 0, -1,
                                      pen ? pen : static_cast<HPEN>(GetStockObject(NULL_PEN)));
        } else if (m_canvas.m_segments >= 2) {
            Use(pen);
            m_canvas.LineTo(m_startPoint.x, m_startPoint.y);
        }
    }
    void MarkedEnd(bool) override {}
    void DeviceLine(LPOINT a, LPOINT b, COLORREF colour) override
    {
        m_canvas.DrawSmoothLine(a.x, a.y, b.x, b.y, colour, 100);
    }
    void ArrowLine(LPOINT from, LPOINT to, COLORREF colour) override
    {
        const LPOINT keep{m_canvas.m_curX, m_canvas.m_curY};
        m_canvas.m_curX = from.x;
        m_canvas.m_curY = from.y;
        m_canvas.SmoothDeviceLineToWithArrow(to.x, to.y, 5, colour);
        m_canvas.MoveTo(keep.x, keep.y);
    }

private:
    HPEN m_marked, m_selected, m_normal, m_current;
};

} // namespace

void StrokeDisplayContourSmooth(const MASTERVIEW& view, CDrawCanvas& canvas, const CONTOUR& contour,
                                COLORREF normalColour, COLORREF selectedColour, COLORREF markedColour)
{
    SmoothStroke(view, canvas, contour, normalColour, selectedColour, markedColour).Run();
}

// The pens come in the order marked, selected, normal, the reverse of the colours in
// StrokeDisplayContourSmooth. All three have one type, so the compiler won't catch a swap.
void StrokeDisplayContour(const MASTERVIEW& view, CDrawCanvas& canvas, const CONTOUR& contour, HPEN markedPen,
                          HPEN selectedPen, HPEN normalPen)
{
    PenStroke(view, canvas, contour, markedPen, selectedPen, normalPen).Run();
}

// Strokes the components first and the glyph's own outline after them, all into the canvas's pixel
// buffer. The buffer is left for the caller to write out and free, as DrawSecondLayerSmooth does.
// Without a glyph list the components are skipped.
void GlyphPainter::DrawContourSmooth(const MASTERVIEW& view, CDrawCanvas& canvas, HPEN pen, const GLYPHLIST* glyphs,
                                     double slant)
{
    if (!glyph)
        return;
    if (glyphs && glyph->components && !glyph->components->empty() && !(view.flags & VIEW_NO_COMPONENTS)) {
        MASTERVIEW second = view;
        // Components keep only the marked-node flag of the caller's view, so selection, direction
        // arrows and the filled grey don't reach them. They are drawn with a null glyph list,
        // which stops the recursion after one level.
        second.flags = VIEW_PLAIN_CLOSE | (view.flags & VIEW_MARKED_NODES);
        for (const COMPONENT& c : *glyph->components) {
            std::unique_ptr<GLYPH> outline(c.MakeOutline(*glyphs, glyph->masters));
            if (!outline)
                continue;
            GlyphPainter part(outline.get());
            part.DrawContourSmooth(second, canvas, pen ? pen : ResourcePen(12), nullptr, slant);
        }
    }
    std::unique_ptr<CONTOUR> display = BuildDisplayContour(*glyph, view, slant);
    const SGlyphPainterPreferences& prefs = GlyphPainterPreferences();
    COLORREF normal = prefs.outlineColor, marked = prefs.outlineColor;
    if (pen) {
        normal = marked = PenColourOf(pen);
    } else if ((view.flags & VIEW_FILLED) && !glyph->layersSwapped) {
        // A blend has no weight of its own: it is taken as the view's master
        // at full weight.
        const bool partial = view.weights && view.master >= 0 && view.master < view.weights->count &&
                             view.weights->x[view.master] != 1.0;
        // The grey is used when there are no weights, the master is out of range or its weight is
        // exactly 1.0; a weight of 0.5 keeps outlineColor. Marked contours keep outlineColor in
        // either case.
        if (!partial)
            normal = 0x808080;
    }
    // Read only when absent: the component strokes above may already sit in the buffer, and a
    // fresh read could lose them.
    if (!canvas.m_pixels)
        canvas.ReadPixelBuffer();
    StrokeDisplayContourSmooth(view, canvas, *display, normal, kSelectedColour, marked);
}

int32_t NodeTypeColumn(uint16_t header)
{
    switch (NodeType(header)) {
    case NODE_CURVE: return 2;
    case NODE_MOVE: return 1;
    case NODE_QCURVE: return 4;
    default: return 0;
    }
}

// Picks the marker column from the joint at a node: its type and smooth flag, the type of the next
// node and, at the ends of a contour, whether the last point meets the start. Column 14 stands for
// a smooth joint between a line and a curve, column 2 for one between curves.
int32_t NodeMarkerColumn(const CONTOUR& contour, int32_t index)
{
    if (index < 0 || index >= contour.count)
        return 0;
    const uint8_t* node = contour.GetNode(index);
    const uint16_t h = Node::Header(node);
    const int32_t nextIndex = NextInContour(contour, index);
    const uint8_t* next = contour.GetNode(nextIndex);
    const uint8_t nextType = NodeType(Node::Header(next));
    const int32_t start = contour.FindContourStart(index);
    const int32_t last = contour.FindContourEnd(index);
    auto on = [](const uint8_t* a, const uint8_t* b) { return PointOf(a, 0).Equals(PointOf(b, 0)) != 0; };
    switch (NodeType(h)) {
    case NODE_LINE:
        return IsSmooth(h) && nextType == NODE_CURVE ? 14 : 0;
    case NODE_MOVE: {
        if (nextType != NODE_CURVE)
            return 1;
        const uint8_t* lastNode = contour.GetNode(last);
        // A last node lying on the start point is the same visible joint, so its smooth flag
        // decides instead of the start's own. Otherwise a smooth start before a curve gets column
        // 15.
        if (last != index && on(lastNode, node))
            return IsSmooth(Node::Header(lastNode)) ? 2 : 1;
        return IsSmooth(h) ? 15 : 1;
    }
    case NODE_CURVE:
        switch (nextType) {
        case NODE_LINE: return IsSmooth(h) ? 14 : 0;
        case NODE_CURVE: return IsSmooth(h) ? 2 : 0;
        case NODE_QCURVE: return 0;
        case NODE_MOVE: {
            const uint8_t* startNode = contour.GetNode(start);
            if (on(node, startNode))
                return IsSmooth(h) ? 2 : 0;
            // The node ends its contour away from the start, so a closing line follows and a
            // smooth node counts as a curve-to-line joint. A marked start means an open contour
            // without that line, hence 0.
            if (IsMarked(Node::Header(startNode)) || !IsSmooth(h))
                return 0;
            return 14;
        }
        default: return 2;
        }
    case NODE_QCURVE:
        return 4;
    default:
        return 0;
    }
}

// The points arrive as start, end, first control, second control, in glyph units. The pen stays
// selected afterwards, since the context isn't saved here.
void DrawCurveTicks(const MASTERVIEW& view, const LPOINT points[4], CDrawCanvas& canvas, uint16_t previousHeader,
                    uint16_t header)
{
    const LPOINT p0 = points[0], e = points[1], c1 = points[2], c2 = points[3];
    const double sx = view.scaler ? std::fabs(view.scaler->sx) : 1.0;
    HBITMAP strip = ResourceBitmap(0);
    canvas.SelectPen(ResourcePen(1));
    auto tick = [&](LPOINT at, LPOINT control, LPOINT other, uint16_t flagsHeader) {
        // The side of the curve the tick points to, square to the handle.
        const int64_t cross = (int64_t{other.y} - control.y) * (int64_t{at.x} - control.x) -
                              (int64_t{at.y} - control.y) * (int64_t{other.x} - control.x);
        // At (0, 0) with control (10, 0) and other (20, 10), cross is -100 and s is -1. The normal
        // is (0, 1), so at a scale of 1 the tick is 7 pixels long and its tip lies at m.y + 7.
        // Points in one line give s 0 and no tick, but the marker is still drawn.
        const double s = cross < 0 ? -1.0 : (cross > 0 ? 1.0 : 0.0);
        double ux = 0, uy = 0;
        NormalizeVector(at.y - control.y, control.x - at.x, ux, uy);
        const double length = std::hypot(double(at.x) - control.x, double(at.y) - control.y) * sx;
        double l = 0;
        if (length != 0)
            l = std::trunc(std::min(7.0, length));
        else
            ux = uy = 0;
        const LPOINT m = MapPoint(view, SPOINT::Make(at.x, at.y));
        const LPOINT tip{m.x + Round(l * s * ux), m.y + Round(-l * s * uy)};
        if (tip.x != m.x || tip.y != m.y) {
            canvas.MoveTo(m.x, m.y);
            canvas.LineTo(tip.x, tip.y);
        }
        if (!GlyphPainterPreferences().noTangentDots && (flagsHeader & kNodeSmoothHV))
            canvas.BlitBitmap(strip, tip.x - 1, tip.y - 1, 3, 3, 35, 7, SRCCOPY);
        canvas.BlitBitmapTile(strip, tip.x, tip.y, 7, 7, IsSmooth(flagsHeader) ? 5 : 6, 0x990066, 0x22);
    };
    if (NodeType(header) == NODE_CURVE)
        tick(e, c2, c1, header);
    // The start tick is left out after a cubic, because a cubic gets a tick at its own end.
    if (NodeType(previousHeader) != NODE_CURVE)
        tick(p0, c1, c2, previousHeader);
}

void DrawCoordinateLabel(const MASTERVIEW& view, CDrawCanvas& canvas, uint32_t point, COLORREF colour)
{
    const SPOINT p = SPOINT::FromPacked(point);
    char text[32];
    std::snprintf(text, sizeof text, "%d, %d", int(p.x), int(p.y));
    const LPOINT at = MapPoint(view, p);
    canvas.SaveDC();
    canvas.SetTextColor(colour);
    canvas.SetBkColor(0xF0F0F0);
    canvas.SetBkMode(OPAQUE);
    if (HFONT font = ResourceFont(1))
        canvas.SelectFont(font);
    SIZE size{0, 0};
    // The extent depends on the font in the context, so the font must be selected before
    // measuring.
    GetTextExtentPoint32A(canvas.m_dc, text, int(std::char_traits<char>::length(text)), &size);
    // The box starts 3 pixels right of the point and 15 above it, and is 5 pixels wider than the
    // text: a text of 40 by 13 at (100, 100) gives 103, 85 to 148, 98.
    const RECT box{at.x + 3, at.y - 15, at.x + 8 + size.cx, at.y - 15 + size.cy};
    canvas.DrawTextBitmap(box, text, DT_SINGLELINE | DT_CENTER | DT_NOPREFIX, 0, SRCCOPY);
    canvas.RestoreDC();
}
