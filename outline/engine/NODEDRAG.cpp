/*
 * Moves one point of a contour for each pointer position and adjusts the neighbouring points that
 * the drag mode ties to it. In a curve node, point 0 is the end point, point 1 the handle leaving
 * the previous node and point 2 the handle arriving at this one, so the two handles around a node
 * belong to different nodes. Apply picks the elementary operations by mode and records the area
 * before and after them. Those operations work from positions, directions and lengths prepared in
 * the record beforehand, and later steps read back what earlier ones stored.
 */
#include "outline/engine/NODEDRAG.h"

#include <cmath>
#include <cstdlib>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/MASTERVIEW.h"

namespace {

// Length of an arc handle as a share of its chord: a chord of 100 gives a handle of 39.
constexpr double kArcFactor = 0.39;

DPOINT Scaled(DPOINT d, double f) { return DPOINT{d.x * f, d.y * f}; }
double DotD(DPOINT a, DPOINT b) { return a.x * b.x + a.y * b.y; }
DPOINT Of(SPOINT p) { return p.AsDoublePoint(); }
SPOINT R(DPOINT v) { return SPOINT::FromDouble(v); }
// A zero vector stays zero instead of dividing by zero, so a handle built from it lands on its
// anchor.
DPOINT Unit(DPOINT v)
{
    const double l = std::hypot(v.x, v.y);
    return l == 0 ? DPOINT{0, 0} : DPOINT{v.x / l, v.y / l};
}
SPOINT Plus(SPOINT a, SPOINT b) { return SPOINT::Make(a.x + b.x, a.y + b.y); }
SPOINT Minus(SPOINT a, SPOINT b) { return SPOINT::Make(a.x - b.x, a.y - b.y); }

} // namespace

SPOINT NODEDRAG::GetIn(int32_t i, int32_t k, int32_t m) const
{
    if (contour == nullptr || i < 0 || i >= contour->count || m < 0 || m >= contour->masters)
        return SPOINT{};
    const uint8_t* n = contour->GetNode(i);
    if (n == nullptr || k < 0 || k >= Node::Points(n))
        return SPOINT{};
    return Node::GetPoint(n, contour->masters, k, m);
}

// Ignoring a point the node does not have lets callers shift handles 1 and 2 without first asking
// whether the node is a curve.
void NODEDRAG::SetIn(int32_t i, int32_t k, int32_t m, SPOINT p)
{
    if (contour == nullptr || i < 0 || i >= contour->count || m < 0 || m >= contour->masters)
        return;
    uint8_t* n = contour->GetNode(i);
    if (n == nullptr || k < 0 || k >= Node::Points(n))
        return;
    Node::SetPoint(n, contour->masters, k, m, p);
}

SPOINT NODEDRAG::Get(int32_t i, int32_t k) const { return GetIn(i, k, master); }
void NODEDRAG::Set(int32_t i, int32_t k, SPOINT p) { SetIn(i, k, master, p); }

bool NODEDRAG::IsCubic(int32_t i) const
{
    const uint8_t* n = contour != nullptr && i >= 0 && i < contour->count ? contour->GetNode(i) : nullptr;
    return n != nullptr && n[0] == NODE_CURVE;
}

bool NODEDRAG::IsSmooth(int32_t i) const
{
    const uint8_t* n = contour != nullptr && i >= 0 && i < contour->count ? contour->GetNode(i) : nullptr;
    return n != nullptr && (Node::Header(n) & kNodeSmooth) != 0;
}

// Compares each axis separately, so the tolerance is a square. Callers use it to avoid taking a
// direction from two points that lie too close together.
bool NODEDRAG::Near(SPOINT a, SPOINT b) const
{
    return std::abs(a.x - b.x) <= snapTolerance && std::abs(a.y - b.y) <= snapTolerance;
}

void NODEDRAG::Include(MASTERVIEW* view, int32_t i) const
{
    if (view == nullptr || contour == nullptr || i < 0 || i >= contour->count)
        return;
    const uint8_t* n = contour->GetNode(i);
    if (n == nullptr)
        return;
    for (int32_t k = 0; k < Node::Points(n); ++k) {
        // A master past the last one is clamped here, so the node still adds to the box, whereas
        // Get and Set ignore such a master.
        const SPOINT p = Node::GetPoint(n, contour->masters, k, std::min(master, contour->masters - 1));
        const LPOINT d = view->MapPoint(p.AsLongPoint());
        view->touched.AddPoint(SPOINT::Make(d.x, d.y));
    }
}

// Places the point from the grab data without changing p, so callers that need the stored position
// read it back. A scaled grab takes precedence: base1 (100, 0), grab (50, 0), p (60, 0) and factor
// 0.5 give (105, 0). In an offset grab, base2 is the distance from pointer to point. The target
// depends on p alone and not on the current point, so a second call with the same p changes
// nothing.
void NODEDRAG::MovePoint(SPOINT& p)
{
    SPOINT target = p;
    if (scaledGrab)
        target = Plus(base1, Minus(p, grab).ScaleRounded(factors[0]));
    else if (offsetGrab)
        target = Plus(base2, p);
    Set(nodeIndex, pointIndex, target);
}

void NODEDRAG::MoveStartPoint(SPOINT& p)
{
    const SPOINT o = Get(nodeIndex, 0);
    MovePoint(p);
    // Taken from the stored point and not from the pointer, so the handles move by exactly what
    // the point moved, scaling and rounding included.
    const SPOINT d = Minus(Get(nodeIndex, 0), o);
    // A smooth node takes its handles along even when the point is to move alone.
    if (IsSmooth(nodeIndex) || !(flags & kFlagAlone)) {
        Shift(nextIndex, 1, d);
        Shift(prevIndex, 2, d);
    }
    Shift(prevIndex, 0, d); // the closing node repeats the start point
}

// The counterpart of MoveStartPoint with the closing node as the dragged one: nextIndex is the
// start node, whose point 0 must follow, and the outgoing handle sits in the node after it.
void NODEDRAG::MoveClosingPoint(SPOINT& p)
{
    const SPOINT o = Get(nodeIndex, 0);
    MovePoint(p);
    const SPOINT d = Minus(Get(nodeIndex, 0), o);
    if (IsSmooth(nodeIndex) || !(flags & kFlagAlone)) {
        Shift(nodeIndex, 2, d);
        Shift(nextIndex + 1, 1, d);
    }
    Shift(nextIndex, 0, d);
}

void NODEDRAG::MovePointWithHandles(SPOINT& p, bool incoming, bool outgoing)
{
    const SPOINT o = Get(nodeIndex, 0);
    MovePoint(p);
    const SPOINT d = Minus(Get(nodeIndex, 0), o);
    if (incoming)
        Shift(nodeIndex, 2, d);
    if (outgoing)
        Shift(nodeIndex + 1, 1, d);
}

// Both handles are computed from base1 and base2 with the whole motion since the grab, so rounding
// does not build up from call to call.
void NODEDRAG::DragSegment(SPOINT& p)
{
    const SPOINT d = Minus(p, grab);
    Set(nodeIndex, 1, Plus(base1, d.ScaleRounded(factors[5])));
    Set(nodeIndex, 2, Plus(base2, d.ScaleRounded(factors[6])));
}

void NODEDRAG::DragSegmentAlong2(SPOINT& p)
{
    const SPOINT d = Minus(p, grab);
    // The wanted position of handle 2 is projected onto the line through anchor2 along direction2,
    // which must have unit length. With anchor2 (100, 0), direction2 (1, 0) and a wanted (85, 9),
    // the product is -15 and the handle lands on (85, 0).
    const DPOINT v = Of(Minus(Plus(base2, d.ScaleRounded(factors[6])), anchor2));
    Set(nodeIndex, 2, Plus(anchor2, R(Scaled(direction2, DotD(v, direction2)))));
    // The motion handle 2 really made after projection and rounding; handle 1 is corrected by it,
    // so handle 2 has to be set first.
    const SPOINT e = Minus(Get(nodeIndex, 2), base2);
    Set(nodeIndex, 1, Minus(Plus(base1, d.ScaleRounded(factors[2])), e.ScaleRounded(factors[4])));
}

// DragSegmentAlong2 with the roles swapped: handle 1 stays on its line through anchor1 and handle
// 2 takes the correction.
void NODEDRAG::DragSegmentAlong1(SPOINT& p)
{
    const SPOINT d = Minus(p, grab);
    const DPOINT v = Of(Minus(Plus(base1, d.ScaleRounded(factors[5])), anchor1));
    Set(nodeIndex, 1, Plus(anchor1, R(Scaled(direction1, DotD(v, direction1)))));
    const SPOINT e = Minus(Get(nodeIndex, 1), base1);
    Set(nodeIndex, 2, Minus(Plus(base2, d.ScaleRounded(factors[1])), e.ScaleRounded(factors[3])));
}

void NODEDRAG::DragSegmentFixedDirections(SPOINT& p)
{
    const DPOINT D = Of(Minus(p, grab));
    const double f8 = factors[7];
    // A small divisor would throw the handles far away, so each handle then just takes the
    // projection of the motion on its own direction.
    if (std::fabs(f8) <= 0.08) {
        Set(nodeIndex, 1, Plus(base1, R(Scaled(direction1, DotD(D, direction1) * factors[5]))));
        Set(nodeIndex, 2, Plus(base2, R(Scaled(direction2, DotD(D, direction2) * factors[6]))));
        return;
    }
    auto cross = [](DPOINT a, DPOINT b) { return a.x * b.y - a.y * b.x; };
    // With factors[7] as the cross product of the two directions, this splits D into a part along
    // each. For directions (1, 0) and (0, 1), a divisor of 1 and D (3, 4), the crosses are 3 and
    // -4; the Minus on the second turns it into +4, so with unit factors the handles move by (3,
    // 0) and (0, 4).
    Set(nodeIndex, 1, Plus(base1, R(Scaled(direction1, cross(D, direction2) / f8 * factors[2]))));
    Set(nodeIndex, 2, Minus(base2, R(Scaled(direction2, cross(D, direction1) / f8 * factors[1]))));
}

// Turns the handle beyond anchor2 into line with the dragged one and keeps its length: a handle at
// (90, 0), anchor2 (100, 0) and length 30 put it at (130, 0). Reads the stored handle, so it must
// run after the move. A handle almost on the anchor gives no direction, and the opposite one then
// stays put.
void NODEDRAG::AlignNextHandle()
{
    const SPOINT c = Get(nodeIndex, 2);
    if (!Near(c, anchor2))
        Set(nextIndex, 1, Plus(anchor2, R(Scaled(Unit(Of(Minus(anchor2, c))), handleLength2))));
}

void NODEDRAG::AlignPrevHandle()
{
    const SPOINT c = Get(nodeIndex, 1);
    if (!Near(c, anchor1))
        Set(prevIndex, 2, Plus(anchor1, R(Scaled(Unit(Of(Minus(anchor1, c))), handleLength1))));
}

// Keeps the handle before anchor1 in line with the segment from anchor1 to the moved point, at
// length handleLength2. When the two nearly meet there is no direction to follow, so the handle
// moves along with the point instead.
void NODEDRAG::MovePointTurnPrevHandle(SPOINT& p)
{
    const SPOINT o = Get(nodeIndex, 0);
    MovePoint(p);
    const SPOINT c = Get(nodeIndex, pointIndex);
    if (Near(c, anchor1))
        Shift(prevIndex, 2, Minus(c, o));
    else
        Set(prevIndex, 2, Plus(anchor1, R(Scaled(Unit(Of(Minus(anchor1, c))), handleLength2))));
}

// Extends the line from anchor1 past the moved point: anchor1 (0, 0), the point at (100, 0) and
// handleLength1 30 put the next handle at (130, 0).
void NODEDRAG::MovePointTurnNextHandle(SPOINT& p)
{
    const SPOINT o = Get(nodeIndex, 0);
    MovePoint(p);
    const SPOINT c = Get(nodeIndex, pointIndex);
    if (Near(c, anchor1))
        Shift(nodeIndex + 1, 1, Minus(c, o));
    else
        Set(nodeIndex + 1, 1, Plus(Get(nodeIndex, 0), R(Scaled(Unit(Of(Minus(c, anchor1))), handleLength1))));
}

// Here the incoming handle lies on the far side of the moved point from anchor2, at length
// handleLength2.
void NODEDRAG::MoveHandleKeepIncoming(SPOINT& p)
{
    const SPOINT o = Get(nodeIndex, pointIndex);
    MovePoint(p);
    const SPOINT c = Get(nodeIndex, pointIndex);
    if (Near(c, anchor2))
        Shift(nodeIndex, 2, Minus(c, o));
    else
        Set(nodeIndex, 2, Plus(c, R(Scaled(Unit(Of(Minus(c, anchor2))), handleLength2))));
}

void NODEDRAG::MoveHandleTurnNext(SPOINT& p)
{
    MovePoint(p);
    const SPOINT c = Get(nodeIndex, pointIndex);
    if (!Near(c, anchor2))
        Set(nextIndex, 1, Plus(anchor2, R(Scaled(Unit(Of(Minus(anchor2, c))), handleLength1))));
}

void NODEDRAG::MoveHandleAlignNext(SPOINT& p)
{
    MovePoint(p);
    if (IsCubic(nextIndex))
        AlignNextHandle();
}

void NODEDRAG::MoveHandleAlignPrev(SPOINT& p)
{
    MovePoint(p);
    if (IsCubic(prevIndex))
        AlignPrevHandle();
}

// The partner of handle 1 is handle 2 of the previous node; the partner of handle 2 is handle 1 of
// the next.
void NODEDRAG::MoveHandleAlignOpposite(SPOINT& p)
{
    MovePoint(p);
    if (pointIndex == 1 && IsCubic(prevIndex))
        AlignPrevHandle();
    if (pointIndex == 2 && IsCubic(nextIndex))
        AlignNextHandle();
}

void NODEDRAG::MoveHandleMirrorNext(SPOINT& p)
{
    MovePoint(p);
    const bool all = (flags & kFlagAllMasters) != 0;
    const int32_t masters = contour != nullptr ? contour->masters : 0;
    // The other masters receive p itself, while MovePoint may have placed the current master's
    // handle elsewhere through its grab data.
    if (all)
        for (int32_t m = 0; m < masters; ++m)
            if (m != master)
                SetIn(nodeIndex, pointIndex, m, p);
    if (Near(Get(nodeIndex, 2), anchor2))
        return;
    // Twice the anchor less p is the reflection of p: anchor (100, 0) and p (90, 5) give (110,
    // -5). The other masters reflect p about their own node point.
    Set(nextIndex, 1, Minus(anchor2.MulInt(2), p));
    if (all)
        for (int32_t m = 0; m < masters; ++m)
            if (m != master)
                SetIn(nextIndex, 1, m, Minus(GetIn(nodeIndex, 0, m).MulInt(2), p));
}

void NODEDRAG::MoveHandleMirrorPrev(SPOINT& p)
{
    MovePoint(p);
    const bool all = (flags & kFlagAllMasters) != 0;
    const int32_t masters = contour != nullptr ? contour->masters : 0;
    if (all)
        for (int32_t m = 0; m < masters; ++m)
            if (m != master)
                SetIn(nodeIndex, pointIndex, m, p);
    if (Near(Get(nodeIndex, 1), anchor1))
        return;
    Set(prevIndex, 2, Minus(anchor1.MulInt(2), p));
    if (all)
        for (int32_t m = 0; m < masters; ++m)
            if (m != master)
                SetIn(prevIndex, 2, m, Minus(GetIn(prevIndex, 0, m).MulInt(2), p));
}

// Drops p squarely onto the line through anchor1 along the unit vector direction1 and bypasses the
// grab data. p is replaced by the stored result, so Apply reports the constrained position: (40,
// 7) on a horizontal line through the origin becomes (40, 0).
void NODEDRAG::ProjectPoint(SPOINT& p)
{
    const double a = DotD(Of(Minus(p, anchor1)), direction1);
    Set(nodeIndex, pointIndex, Plus(anchor1, R(Scaled(direction1, a))));
    p = Get(nodeIndex, pointIndex);
}

void NODEDRAG::SlidePoint(SPOINT& p)
{
    MovePoint(p);
    double a = DotD(Of(Minus(p, anchor1)), direction1);
    // handleLength2 serves here as the length of the track from anchor1, and the point stops at
    // either end.
    a = a < 0 ? 0 : (a > handleLength2 ? handleLength2 : a);
    Set(nodeIndex, pointIndex, Plus(anchor1, R(Scaled(direction1, a))));
    p = Get(nodeIndex, pointIndex);
}

void NODEDRAG::SlideStartPoint(SPOINT& p)
{
    SlidePoint(p);
    // SlidePoint has already replaced p by the stored position, so the closing node gets the same
    // coordinates as the start.
    Set(prevIndex, 0, p);
}

DPOINT NODEDRAG::ArcTangent(SPOINT a, SPOINT x, SPOINT b)
{
    const DPOINT A = Of(a), X = Of(x), B = Of(b);
    // Equals the divisor d below, so this test also keeps three points on a line, which have no
    // circle, away from the division.
    const double cross2 = 2 * ((X.x - A.x) * (B.y - X.y) - (X.y - A.y) * (B.x - X.x));
    if (std::fabs(cross2) < 0.001) {
        // k is negative while X lies between A and B, which turns A - B towards B; for X beyond
        // either end the tangent points from B to A. If X meets A or B, k is 0 and so is the
        // tangent.
        const double k = (X.x - A.x) * (X.x - B.x) + (X.y - A.y) * (X.y - B.y);
        return Unit(DPOINT{(A.x - B.x) * k, (A.y - B.y) * k});
    }
    const double d = 2 * (A.x * (X.y - B.y) + X.x * (B.y - A.y) + B.x * (A.y - X.y));
    const double a2 = A.x * A.x + A.y * A.y, x2 = X.x * X.x + X.y * X.y, b2 = B.x * B.x + B.y * B.y;
    const double cx = (a2 * (X.y - B.y) + x2 * (B.y - A.y) + b2 * (A.y - X.y)) / d;
    const double cy = (a2 * (B.x - X.x) + x2 * (A.x - B.x) + b2 * (X.x - A.x)) / d;
    // The sign of f follows the side on which X lies, so the tangent runs from A towards B either
    // way. For A (-10, 0), X (0, 10), B (10, 0) the centre is (0, 0), f is 200 and the tangent is
    // (1, 0).
    const double f = (X.y - A.y) * (B.x - A.x) - (X.x - A.x) * (B.y - A.y);
    return Unit(DPOINT{f * (X.y - cy), f * (cx - X.x)});
}

void NODEDRAG::ArcHandles(SPOINT& p, bool start)
{
    MovePoint(p);
    if (start)
        Set(prevIndex, 0, p);
    const SPOINT x = Get(nodeIndex, 0);
    const DPOINT t = ArcTangent(anchor1, x, anchor2);
    const double l1 = kArcFactor * x.Distance(anchor1), l2 = kArcFactor * x.Distance(anchor2);
    Set(nodeIndex + 1, 1, Plus(x, R(Scaled(t, l2))));
    // The handle arriving at a start point is stored in the closing node, hence prevIndex.
    Set(start ? prevIndex : nodeIndex, 2, Minus(x, R(Scaled(t, l1))));
    if (flags & kFlagFarHandles) {
        Set(start ? prevIndex : nodeIndex, 1, Plus(anchor1, R(Scaled(direction1, l1))));
        Set(nodeIndex + 1, 2, Plus(anchor2, R(Scaled(direction2, l2))));
    }
}

void NODEDRAG::MovePointArc(SPOINT& p) { ArcHandles(p, false); }
void NODEDRAG::MoveStartPointArc(SPOINT& p) { ArcHandles(p, true); }

void NODEDRAG::DrawSegment(SPOINT& p)
{
    const SPOINT x = Get(nodeIndex - 1, 0);
    MovePoint(p);
    // Without a curve before it there is no earlier arc to continue, so the handles lie on the
    // chord: from (0, 0) to (100, 0) they land on (39, 0) and (61, 0). A smooth start point sends
    // the first one along direction1 instead.
    if (nodeIndex <= 1 || !IsCubic(nodeIndex - 1)) {
        const SPOINT span = Minus(p, x);
        if (IsSmooth(nodeIndex - 1))
            Set(nodeIndex, 1, Plus(x, R(Scaled(direction1, kArcFactor * p.Distance(x)))));
        else
            Set(nodeIndex, 1, Plus(x, span.ScaleRounded(kArcFactor)));
        Set(nodeIndex, 2, Minus(p, span.ScaleRounded(kArcFactor)));
        return;
    }
    // The circle through the last three points also reshapes the previous segment, so its two
    // handles are rewritten for a common tangent at x.
    const SPOINT w = Get(nodeIndex - 2, 0);
    const DPOINT t = ArcTangent(w, x, p);
    const double l1 = kArcFactor * x.Distance(w), l2 = kArcFactor * p.Distance(x);
    Set(nodeIndex, 1, Plus(x, R(Scaled(t, l2))));
    Set(nodeIndex - 1, 2, Minus(x, R(Scaled(t, l1))));
    Set(nodeIndex - 1, 1, Plus(w, R(Scaled(direction1, l1))));
    Set(nodeIndex, 2, Minus(p, R(Scaled(Unit(Of(Minus(p, x))), l2))));
}

void NODEDRAG::Apply(SPOINT& out, MASTERVIEW* view, SPOINT p)
{
    if (view != nullptr)
        view->touched.Reset();
    if (contour == nullptr) {
        out = p;
        return;
    }
    if (mode == 29) {
        // Group move: N and P go by the pointer's motion since the last call.
        const SPOINT d = Minus(p, grab);
        auto setMark = [this](int32_t i, bool on) {
            uint8_t* n = i >= 0 && i < contour->count ? contour->GetNode(i) : nullptr;
            if (n != nullptr)
                on ? Node::Select(n) : Node::Deselect(n);
        };
        for (int32_t i = 0; i < contour->count; ++i)
            setMark(i, false);
        // Marking instead of moving directly means a node named by both indices moves only once.
        // The marks reuse the selection, so no node of the contour is selected afterwards.
        setMark(nodeIndex, true);
        setMark(prevIndex, true);
        for (int32_t i = 0; i < contour->count; ++i) {
            uint8_t* n = contour->GetNode(i);
            if (n == nullptr || !Node::IsSelected(n))
                continue;
            Include(view, i);
            for (int32_t k = 0; k < Node::Points(n); ++k)
                Shift(i, k, d);
            Include(view, i);
        }
        // This mode applies increments, so the grab must advance; the other modes measure from a
        // fixed grab.
        grab = p;
        for (int32_t i = 0; i < contour->count; ++i)
            setMark(i, false);
        out = p;
        return;
    }
    // Runs before and after the move so that the box covers the old shape as well as the new one.
    auto includeAll = [&]() {
        for (int32_t e : dirtyExtra)
            if (e != -1)
                Include(view, e);
        for (int32_t i = std::max(dirtyFirst, 0); i <= dirtyLast && i < contour->count; ++i)
            Include(view, i);
        Include(view, nodeIndex);
    };
    includeAll();
    const bool alone = (flags & kFlagAlone) != 0;
    switch (mode) {
    case 1: alone ? MoveHandleAlignOpposite(p) : MovePoint(p); break;
    case 2: DragSegment(p); break;
    case 3: DragSegmentAlong2(p); break;
    case 4: DragSegmentAlong1(p); break;
    case 5: DragSegment(p), AlignPrevHandle(); break;
    case 6: DragSegmentAlong2(p), AlignPrevHandle(); break;
    case 7: DragSegmentFixedDirections(p); break;
    case 8: DragSegmentAlong1(p), AlignNextHandle(); break;
    case 9: DragSegment(p), AlignPrevHandle(), AlignNextHandle(); break;
    case 10:
    case 31: alone ? MovePoint(p) : MovePointWithHandles(p, true, true); break;
    case 11: alone ? MovePoint(p) : MovePointWithHandles(p, true, false); break;
    case 12: alone ? MovePoint(p) : MovePointWithHandles(p, false, true); break;
    case 13: MovePointTurnPrevHandle(p); break;
    // The handles must shift first: once the point is stored, the second MovePoint finds no
    // difference left to pass on. Mode 19 depends on the same order.
    case 14: MovePointWithHandles(p, false, true), MovePointTurnPrevHandle(p); break;
    case 15: MovePointTurnNextHandle(p); break;
    case 16: MovePointTurnNextHandle(p), MovePointTurnPrevHandle(p); break;
    case 17: MoveHandleKeepIncoming(p); break;
    case 18: MoveHandleTurnNext(p); break;
    case 19: MovePointWithHandles(p, true, false), MoveHandleTurnNext(p); break;
    case 20: MoveHandleTurnNext(p), MovePointTurnPrevHandle(p); break;
    case 21: MoveHandleTurnNext(p), MoveHandleKeepIncoming(p); break;
    case 22: ProjectPoint(p); break;
    case 23:
    case 28: alone || (flags & kFlagAllMasters) ? MoveHandleMirrorNext(p) : MoveHandleAlignNext(p); break;
    case 24:
    case 27: alone || (flags & kFlagAllMasters) ? MoveHandleMirrorPrev(p) : MoveHandleAlignPrev(p); break;
    case 25: DragSegment(p), AlignNextHandle(); break;
    case 26: SlidePoint(p); break;
    case 30: MovePointArc(p); break;
    case 32: MoveStartPoint(p); break;
    case 33: MoveClosingPoint(p); break;
    case 34: DrawSegment(p); break;
    case 35: SlideStartPoint(p); break;
    case 36: MoveStartPointArc(p); break;
    case 37:
        ProjectPoint(p);
        if (alignOppositeHandle)
            AlignPrevHandle();
        break;
    case 38:
        ProjectPoint(p);
        if (alignOppositeHandle)
            AlignNextHandle();
        break;
    // A mode with no case leaves the outline as it was; out still receives p.
    default: break;
    }
    includeAll();
    out = p;
}
