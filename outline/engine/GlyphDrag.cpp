// Preparing and applying the interactive drag of a point, handle or segment
// of a glyph's outline: the drag record's mode, anchors, directions and
// factors follow from the node kinds and smooth bits around the dragged part.
#include <cmath>
#include <memory>

#include "outline/engine/DRAGSTATE.h"
#include "outline/engine/EDITSETTINGS.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/MASTERVIEW.h"

namespace {

// Segment drags of a curve move both handles between these parameters.
constexpr double kBothHandlesFrom = 0.07;
constexpr double kBothHandlesTo = 0.93;

DPOINT Difference(SPOINT a, SPOINT b)
{
    return DPOINT{static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y};
}
double Length(SPOINT a, SPOINT b)
{
    return std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
}
DPOINT UnitOf(DPOINT v)
{
    return UnitVectorOrSame(v.x, v.y);
}
bool IsZero(DPOINT v)
{
    return v.x == 0 && v.y == 0;
}

// The drag's view of the outline in one master: contours, kinds, smooth bits.
struct Outline
{
    const GLYPH& g;
    int32_t m;

    uint8_t Kind(int32_t i) const
    {
        const uint8_t* n = i >= 0 && i < g.count ? g.GetNode(i) : nullptr;
        return n != nullptr ? n[0] : 0;
    }
    uint16_t Header(int32_t i) const
    {
        const uint8_t* n = i >= 0 && i < g.count ? g.GetNode(i) : nullptr;
        return n != nullptr ? Node::Header(n) : 0;
    }
    SPOINT Point(int32_t i, int32_t k) const
    {
        const uint8_t* n = i >= 0 && i < g.count ? g.GetNode(i) : nullptr;
        return n != nullptr && k < Node::Points(n) ? Node::GetPoint(n, g.masters, k, m) : SPOINT{};
    }
    bool Smooth(int32_t i) const { return (Header(i) & kNodeSmooth) != 0; }
    bool AxisSmooth(int32_t i) const { return (Header(i) & kNodeSmoothHV) != 0; }
    // The contour of node i is closed and its last node ends on its start.
    bool ClosedOnStart(int32_t start, int32_t end) const
    {
        return end > start && (Header(start) & 0x8000) == 0 && Point(end, 0).Equals(Point(start, 0));
    }
};

// Fills the record for dragging point 0 of node i.
void SetUpPoint(DRAGSTATE& d, const Outline& o, int32_t i)
{
    const int32_t start = o.g.FindContourStart(i), end = o.g.FindContourEnd(i);
    d.nodeIndex = i;
    d.pointIndex = 0;
    d.base1 = o.Point(i, 0);
    d.dirtyFirst = i > start ? i - 1 : i;
    d.dirtyLast = i < end ? i + 1 : i;
    if (o.Kind(i) == NODE_QCURVE) {
        d.mode = 1;
        return;
    }
    const bool closed = o.ClosedOnStart(start, end);
    if (i == start && closed) {
        // The closing node repeats the start point and goes along.
        d.mode = 32;
        d.prevIndex = end;
        d.nextIndex = start + 1;
        d.dirtyExtra[0] = end;
        return;
    }
    if (i == end && closed) {
        d.mode = 33;
        d.nextIndex = start;
        d.dirtyExtra[0] = start;
        d.dirtyExtra[1] = start + 1 <= end ? start + 1 : -1;
        return;
    }
    d.mode = 10;
    if (i == start)
        return;
    const int32_t prev = i - 1, next = i < end ? i + 1 : -1;
    d.prevIndex = prev;
    d.nextIndex = next;
    if (o.Kind(i) != NODE_LINE)
        return;
    // A line next to a smooth join: the handle across the join turns along.
    const bool nextCurve = next >= 0 && o.Kind(next) == NODE_CURVE;
    const bool turnPrev = o.Kind(prev) == NODE_CURVE && o.Smooth(prev) && !o.AxisSmooth(prev);
    const bool turnNext = nextCurve && o.Smooth(i) && !o.AxisSmooth(i);
    if (!turnPrev && !turnNext)
        return;
    d.anchor1 = o.Point(prev, 0);
    d.handleLength2 = turnPrev ? Length(o.Point(prev, 2), d.anchor1) : 0;
    d.handleLength1 = nextCurve ? Length(o.Point(next, 1), o.Point(i, 0)) : 0;
    if (turnPrev && turnNext)
        d.mode = 16;
    else if (turnPrev)
        d.mode = nextCurve ? 14 : 13;
    else
        d.mode = 15;
}

// The axis a handle lies nearer to.
DPOINT AxisOf(DPOINT v)
{
    return std::fabs(v.x) >= std::fabs(v.y) ? DPOINT{1, 0} : DPOINT{0, 1};
}

// The point before node p's point along the segment that arrives there
// (a line's start, or the closing line's); false when there is none.
bool IncomingLineStart(const Outline& o, int32_t p, SPOINT& out)
{
    const int32_t start = o.g.FindContourStart(p), end = o.g.FindContourEnd(p);
    if (p > start) {
        if (o.Kind(p) != NODE_LINE)
            return false;
        out = o.Point(p - 1, 0);
        return true;
    }
    if ((o.Header(start) & 0x8000) != 0 || end == start)
        return false;
    if (!o.ClosedOnStart(start, end)) {
        out = o.Point(end, 0); // the implied closing line
        return true;
    }
    if (o.Kind(end) != NODE_LINE || end - 1 <= start)
        return false;
    out = o.Point(end - 1, 0);
    return true;
}

// Fills the record for dragging handle j (1 or 2) of cubic node i.
void SetUpHandle(DRAGSTATE& d, const Outline& o, int32_t i, int32_t j)
{
    const int32_t start = o.g.FindContourStart(i), end = o.g.FindContourEnd(i);
    const bool closed = o.ClosedOnStart(start, end);
    d.nodeIndex = i;
    d.pointIndex = j;
    d.base1 = o.Point(i, j);
    d.dirtyFirst = i - 1;
    d.dirtyLast = i < end ? i + 1 : i;
    d.mode = 1;
    const SPOINT handle = o.Point(i, j);
    if (j == 2) {
        // The handle arriving at node i; across the join the next segment.
        const int32_t next = i < end ? i + 1 : (closed ? start + 1 : -1);
        if (next > end || next < 0)
            return;
        d.nextIndex = next;
        if (next == start + 1 && i == end)
            d.dirtyExtra[0] = next;
        const SPOINT a = o.Point(i, 0);
        d.anchor2 = a;
        const bool nextCurve = o.Kind(next) == NODE_CURVE;
        if (nextCurve)
            d.handleLength2 = Length(o.Point(next, 1), a);
        if (o.AxisSmooth(i)) {
            d.anchor1 = a;
            d.direction1 = AxisOf(Difference(handle, a));
            d.mode = nextCurve ? 38 : 22;
        } else if (o.Smooth(i)) {
            if (nextCurve) {
                d.mode = 23;
            } else if (o.Kind(next) == NODE_LINE || o.Kind(next) == NODE_MOVE) {
                const DPOINT v = UnitOf(Difference(a, o.Point(next, 0)));
                if (!IsZero(v)) {
                    d.anchor1 = a;
                    d.direction1 = v;
                    d.mode = 22;
                }
            }
        }
        return;
    }
    // The handle leaving the previous on-curve point; across it the handle
    // arriving there, of the previous curve or of the contour's closing curve.
    const int32_t on = i - 1;
    int32_t across = o.Kind(on) == NODE_CURVE ? on : -1;
    if (on == start && closed && o.Kind(end) == NODE_CURVE)
        across = end;
    const SPOINT a = o.Point(on, 0);
    d.anchor1 = a;
    d.prevIndex = across;
    if (across >= 0) {
        d.handleLength1 = Length(o.Point(across, 2), a);
        if (across == end && end != i)
            d.dirtyExtra[0] = end;
    }
    if (o.AxisSmooth(on)) {
        d.direction1 = AxisOf(Difference(handle, a));
        d.mode = across >= 0 ? 37 : 22;
    } else if (o.Smooth(on)) {
        SPOINT from;
        if (across >= 0) {
            d.mode = 24;
        } else if (IncomingLineStart(o, on, from)) {
            const DPOINT v = UnitOf(Difference(a, from));
            if (!IsZero(v)) {
                d.direction1 = v;
                d.mode = 22;
            }
        }
    }
}

// How an end of a dragged curve treats its handle: 0 free, 1 turning (the
// handle across the join turns along; its node in across), 2 fixed direction.
int32_t EndClass(const Outline& o, int32_t node, int32_t acrossCurve, SPOINT handle, int32_t& across)
{
    across = -1;
    if (!o.Smooth(node) && !o.AxisSmooth(node))
        return 0;
    if (handle.Equals(o.Point(node, 0)))
        return 0; // a handle without length has no direction to keep
    if (!o.AxisSmooth(node) && acrossCurve >= 0) {
        across = acrossCurve;
        return 1;
    }
    return 2;
}

} // namespace

void GLYPH::FreeDrag()
{
    delete drag;
    drag = nullptr;
}

int32_t GLYPH::BeginDrag(MASTERVIEW* view, int32_t i, int32_t part, double parameter, int32_t options)
{
    const int32_t m = view != nullptr ? view->master : 0;
    if (m < 0 || m >= masters || i < 0 || i >= count || !HasOnlyKnownNodes()) {
        FreeDrag();
        return -1;
    }
    if (drag == nullptr)
        drag = new DRAGSTATE();
    DRAGSTATE& d = *drag;
    d = DRAGSTATE{};
    d.contour = this;
    d.master = m;
    d.flags = (options & 1) != 0 ? NODEDRAG::kFlagAlone : 0;
    d.snapTolerance = EDITSETTINGS::freeDrag ? 0 : ((options & 0x100) != 0 ? 2 : 1);
    d.alignOppositeHandle = EDITSETTINGS::alignOppositeHandle;
    const Outline o{*this, m};
    const uint8_t kind = o.Kind(i);
    if (!std::isfinite(parameter))
        parameter = 1.0; // no place on the segment: the node's point
    if (parameter == 1.0 || part == 1 || part == 2) {
        if ((part == 1 || part == 2) && kind == NODE_CURVE)
            SetUpHandle(d, o, i, part);
        else
            SetUpPoint(d, o, i);
        return 0;
    }
    // A segment: the one that ends at node i, grabbed at the parameter.
    MASTERVIEW plain;
    plain.master = m;
    const LPOINT g = PointOnSegment(&plain, i, kind == NODE_MOVE ? 3 : part, parameter, nullptr);
    d.grab = SPOINT::Make(g.x, g.y);
    const int32_t start = FindContourStart(i), end = FindContourEnd(i);
    const int32_t before = i > start ? i - 1 : end;
    const double u = parameter;
    if ((options & 4) != 0) {
        d.mode = 29;
        d.nodeIndex = i;
        d.prevIndex = before;
        d.dirtyFirst = before;
        d.dirtyLast = i;
        return kind == NODE_CURVE ? 2 : 0;
    }
    if (kind != NODE_CURVE) {
        // The nearer end follows, scaled so that the grabbed point stays under the pointer.
        const bool first = u < 0.5;
        SetUpPoint(d, o, first ? before : i);
        d.scaledGrab = 1;
        d.factors[0] = first ? 1.0 / (1.0 - u) : 1.0 / u;
        return first ? 0 : 1;
    }
    if (u <= kBothHandlesFrom || u >= kBothHandlesTo) {
        // Near an end the handle at that end moves with the pointer.
        const int32_t j = u <= kBothHandlesFrom ? 1 : 2;
        SetUpHandle(d, o, i, j);
        if (d.mode == 1 || d.mode == 23 || d.mode == 24) {
            d.offsetGrab = 1;
            d.base2 = SPOINT::Make(o.Point(i, j).x - d.grab.x, o.Point(i, j).y - d.grab.y);
        }
        return j == 1 ? 0 : 1;
    }
    // Both handles move so that the grabbed point follows the pointer.
    d.nodeIndex = i;
    d.pointIndex = 0;
    d.dirtyFirst = before;
    d.dirtyLast = i < end ? i + 1 : i;
    const SPOINT a1 = o.Point(before, 0), a2 = o.Point(i, 0);
    const SPOINT h1 = o.Point(i, 1), h2 = o.Point(i, 2);
    d.base1 = h1;
    d.base2 = h2;
    d.anchor1 = a1;
    d.anchor2 = a2;
    d.direction1 = UnitOf(Difference(h1, a1));
    d.direction2 = UnitOf(Difference(h2, a2));
    const double v = 1.0 - u;
    const double n = 3.0 * u * v * (1.0 - 2.0 * u * v);
    d.factors[1] = 1.0 / (3.0 * u * u * v);
    d.factors[2] = 1.0 / (3.0 * u * v * v);
    d.factors[3] = v / u;
    d.factors[4] = u / v;
    d.factors[5] = v / n;
    d.factors[6] = u / n;
    d.factors[7] = d.direction1.x * d.direction2.y - d.direction1.y * d.direction2.x;
    // The curves across both ends.
    const bool closed = o.ClosedOnStart(start, end);
    int32_t beforeCurve = o.Kind(before) == NODE_CURVE ? before : -1;
    if (before == start && closed && o.Kind(end) == NODE_CURVE)
        beforeCurve = end;
    const int32_t after = i < end ? i + 1 : (closed ? start + 1 : -1);
    const int32_t afterCurve = after >= 0 && after <= end && o.Kind(after) == NODE_CURVE ? after : -1;
    int32_t acrossStart = -1, acrossEnd = -1;
    const int32_t sc = EndClass(o, before, beforeCurve, h1, acrossStart);
    const int32_t ec = EndClass(o, i, afterCurve, h2, acrossEnd);
    static constexpr int32_t kModes[3][3] = {{2, 25, 3}, {5, 9, 6}, {4, 8, 7}};
    d.mode = kModes[sc][ec];
    d.prevIndex = acrossStart;
    d.nextIndex = acrossEnd;
    if (acrossStart >= 0) {
        d.handleLength1 = Length(o.Point(acrossStart, 2), a1);
        if (acrossStart != before)
            d.dirtyExtra[0] = acrossStart;
    }
    if (acrossEnd >= 0) {
        d.handleLength2 = Length(o.Point(acrossEnd, 1), a2);
        if (acrossEnd > d.dirtyLast)
            d.dirtyExtra[1] = acrossEnd;
    }
    if (((options & 2) != 0) != EDITSETTINGS::segmentDragKeepsDirections)
        d.mode = 7;
    return 2;
}

SPOINT GLYPH::DragTo(MASTERVIEW* view, SPOINT point)
{
    if (drag == nullptr)
        return point;
    FreeTrueTypeData();
    SPOINT out = point;
    drag->Move(out, view, point);
    return out;
}
