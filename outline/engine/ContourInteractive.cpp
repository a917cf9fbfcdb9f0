// Interactive edits of an outline in one master: transforming the selected
// nodes with their handles, smoothing, retracting handles, arcs and closing
// open contours.
#include <cmath>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/CURVE.h"
#include "outline/engine/EDITSETTINGS.h"
#include "outline/engine/MASTERVIEW.h"

namespace {

constexpr uint16_t kSmoothBits = kNodeSmooth | kNodeSmoothHV | kNodeSmoothExtra;

// Without a view the first master is edited. A negative master passes through: RetractHandles
// takes it as all masters, the other callers reject it.
int32_t EditMaster(const MASTERVIEW* view) { return view != nullptr ? view->master : 0; }

void SetBits(uint8_t* n, uint16_t bits) { Node::SetHeader(n, static_cast<uint16_t>(Node::Header(n) | bits)); }
void ClearBits(uint8_t* n, uint16_t bits) { Node::SetHeader(n, static_cast<uint16_t>(Node::Header(n) & ~bits)); }

double Length(SPOINT a, SPOINT b) { return a.Distance(b); }

// P + length * d, rounded.
SPOINT Along(SPOINT p, DPOINT d, double length)
{
    return SPOINT::FromDouble(DPOINT{p.x + d.x * length, p.y + d.y * length});
}

// Coinciding points give a zero vector instead of a division by zero.
DPOINT Unit(SPOINT from, SPOINT to)
{
    const double l = Length(from, to);
    return l > 0 ? DPOINT{(to.x - from.x) / l, (to.y - from.y) / l} : DPOINT{0, 0};
}

// A handle at most this far from its node is never moved.
constexpr double kShortHandle = 3.0;

} // namespace

// A node carries its point 0, its incoming handle (its own point 2) and its outgoing handle, which
// is stored as point 1 of the next node. Its own point 1 belongs to the node before it and moves
// only with that one, so no point is transformed twice when neighbours are both selected.
void CONTOUR::TransformSelected(MASTERVIEW* view, PointOperation op, double a, double b, SPOINT context, int32_t all)
{
    const int32_t m = EditMaster(view);
    if (m < 0 || m >= masters || op == nullptr)
        return;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* n = GetNode(i);
        if (all == 0 && !Node::IsSelected(n))
            continue;
        // TouchNode is called on both sides of the change, so it meets the old shape first and
        // then the new one.
        TouchNode(view, *this, i);
        auto apply = [&](uint8_t* node, int32_t j) {
            SPOINT r;
            Node::SetPoint(node, masters, j, m, op(r, Node::GetPoint(node, masters, j, m), a, b, context));
        };
        apply(n, 0);
        if (n[0] == NODE_CURVE)
            apply(n, 2);
        if (i + 1 < count && GetNode(i + 1)[0] == NODE_CURVE) {
            TouchNode(view, *this, i + 1);
            apply(GetNode(i + 1), 1);
            TouchNode(view, *this, i + 1);
        }
        TouchNode(view, *this, i);
    }
}

void CONTOUR::MirrorSelected(MASTERVIEW* view, double dx, double dy, SPOINT centre2, int32_t all)
{
    TransformSelected(view, &SPOINT::MirrorAboutHalf, dx, dy, centre2, all);
}

void CONTOUR::SlantSelected(MASTERVIEW* view, double kx, double ky, SPOINT centre2, int32_t all)
{
    TransformSelected(view, &SPOINT::SlantAboutHalf, kx, ky, centre2, all);
}

void CONTOUR::RotateSelected(MASTERVIEW* view, double sinA, double cosA, SPOINT centre2, int32_t all)
{
    // The order matters: a takes the sine and b the cosine, so a quarter turn passes 1 and 0.
    TransformSelected(view, &SPOINT::RotateAboutHalf, sinA, cosA, centre2, all);
}

void CONTOUR::ScaleSelected(MASTERVIEW* view, double sx, double sy, SPOINT centre2, int32_t all)
{
    TransformSelected(view, &SPOINT::ScaleAboutHalf, sx, sy, centre2, all);
}

void CONTOUR::TranslateSelected(MASTERVIEW* view, SPOINT offset, int32_t all)
{
    // A translation has no factors, so both are 0 and the offset travels as the context.
    TransformSelected(view, &SPOINT::TranslateHalf, 0, 0, offset, all);
}

// Turns the handles at a node into one line while keeping their lengths, up to rounding. The
// result is 0 for a bad index or master or a node without handles, and 1 otherwise, even if
// nothing had to move.
int32_t CONTOUR::SmoothNode(MASTERVIEW* view, int32_t i, int32_t axisSnap)
{
    const int32_t m = EditMaster(view);
    if (i < 0 || i >= count || m < 0 || m >= masters)
        return 0;
    const int32_t start = FindContourStart(i), end = FindContourEnd(i);
    uint8_t* n = GetNode(i);
    const SPOINT P = Node::GetPoint(n, masters, 0, m);
    // The incoming handle's node (point 2) and the outgoing one's (point 1).
    uint8_t* in = nullptr;
    uint8_t* out = nullptr;
    if (n[0] == NODE_CURVE)
        in = n;
    else if (n[0] == NODE_MOVE && end > start) {
        uint8_t* last = GetNode(end);
        if (last[0] == NODE_CURVE && Node::GetPoint(last, masters, 0, m).Equals(P)) {
            in = last;
            // The closing node lies on the start node and stands for the same corner, so it takes
            // over exactly the start's smooth flags; clearing first removes flags the start lacks.
            ClearBits(last, kSmoothBits);
            SetBits(last, Node::Header(n) & kSmoothBits);
        }
    }
    if (i < end && GetNode(i + 1)[0] == NODE_CURVE)
        out = GetNode(i + 1);
    else if (i == end && i > start && start + 1 <= end && GetNode(start + 1)[0] == NODE_CURVE &&
             Node::GetPoint(GetNode(start), masters, 0, m).Equals(P))
        out = GetNode(start + 1);
    if (in == nullptr && out == nullptr)
        return 0;
    // A missing handle counts as lying on the node, with length 0, and is therefore never moved.
    const SPOINT A = in != nullptr ? Node::GetPoint(in, masters, 2, m) : P;
    const SPOINT B = out != nullptr ? Node::GetPoint(out, masters, 1, m) : P;
    const double la = Length(P, A), lb = Length(P, B);
    const bool moveA = in != nullptr && la > kShortHandle, moveB = out != nullptr && lb > kShortHandle;
    SPOINT newA = A, newB = B;
    if (in != nullptr && out != nullptr) {
        if (!moveA && !moveB)
            return 1;
        // Both directions follow the path, a into the node and b out of it, so they are equal at a
        // smooth node. A handle of zero length borrows the other's direction; one of the two is
        // longer than 3 here, so a direction exists.
        const DPOINT a = la > 0 ? Unit(A, P) : Unit(P, B), b = lb > 0 ? Unit(P, B) : a;
        if (axisSnap != 0) {
            // The axis with the larger total wins. With P = (0, 0), A = (-40, -30) and B = (50,
            // 0), a is (0.8, 0.6) and b is (1, 0), so x wins by 1.8 to 0.6 and A becomes (-50, 0).
            const bool horizontal = std::fabs(a.x) + std::fabs(b.x) >= std::fabs(a.y) + std::fabs(b.y);
            const double s = horizontal ? a.x + b.x : a.y + b.y;
            const double sigma = s < 0 ? -1.0 : 1.0;
            const DPOINT d = horizontal ? DPOINT{sigma, 0} : DPOINT{0, sigma};
            if (moveA)
                newA = Along(P, d, -la);
            if (moveB)
                newB = Along(P, d, lb);
            SetBits(n, kNodeSmoothHV);
        } else if ((a.x == 0 || a.y == 0) && ((a.x == 0 ? std::fabs(b.x) : std::fabs(b.y)) < 0.7)) {
            // The incoming handle is already on an axis and the other within about 44 degrees of
            // that axis, so only the outgoing one turns. With a = (0, 1), b = (0.6, 0.8) and lb =
            // 50, B lands 50 above P.
            if (moveB)
                newB = Along(P, a, lb);
        } else if ((b.x == 0 || b.y == 0) && ((b.x == 0 ? std::fabs(a.x) : std::fabs(a.y)) < 0.7)) {
            // The mirrored case: the outgoing handle is on the axis and the incoming one turns
            // onto it.
            if (moveA)
                newA = Along(P, b, -la);
        } else {
            // Otherwise both handles turn to the direction halfway between them: a = (1, 0) and b
            // = (0.6, 0.8) give about (0.89, 0.45).
            const DPOINT d = Normalized(DPOINT{a.x + b.x, a.y + b.y});
            if (moveA)
                newA = Along(P, d, -la);
            if (moveB)
                newB = Along(P, d, lb);
        }
    } else {
        // With a single handle, only a node marked smooth is aligned with its straight neighbour;
        // a corner is left alone.
        if ((Node::Header(n) & kNodeSmooth) == 0)
            return 1;
        if (in != nullptr) {
            // A line leaves the node: the incoming handle turns onto it.
            const int32_t next = i < end ? i + 1 : start;
            // After the last node this wraps to the start. If the start lies on P, there is no
            // direction to follow and the handle stays. With P = (0, 0), Q = (100, 0) and la = 40
            // the handle goes to (-40, 0).
            const SPOINT Q = Node::GetPoint(GetNode(next), masters, 0, m);
            if (moveA && Q.NotEquals(P))
                newA = Along(P, Unit(P, Q), -la);
        } else {
            const int32_t previous = i > start ? i - 1 : end;
            const SPOINT Q = Node::GetPoint(GetNode(previous), masters, 0, m);
            if (moveB && Q.NotEquals(P))
                newB = Along(P, Unit(Q, P), lb);
        }
    }
    if (in != nullptr)
        Node::SetPoint(in, masters, 2, m, newA);
    if (out != nullptr)
        Node::SetPoint(out, masters, 1, m, newB);
    TouchNode(view, *this, i);
    TouchNode(view, *this, i < end ? i + 1 : start + 1);
    return 1;
}

// SmoothNode takes its master from the view, so the view is switched through the masters and then
// set back. A local view serves when none is given. The result is 1 if any master gave 1.
int32_t CONTOUR::SmoothNodeAllMasters(MASTERVIEW* view, int32_t i, int32_t axisSnap)
{
    MASTERVIEW own;
    MASTERVIEW* v = view != nullptr ? view : &own;
    const int32_t keep = v->master;
    int32_t any = 0;
    for (int32_t m = 0; m < masters; ++m) {
        v->master = m;
        any |= SmoothNode(v, i, axisSnap);
    }
    v->master = keep;
    return any;
}

// Flips only the flag and moves no handle; the result is 1 whether or not a flag changed. Beside a
// curve, axis selects which of the two flags is flipped.
int32_t CONTOUR::ToggleSmooth(MASTERVIEW* view, int32_t i, int32_t axis)
{
    if (i < 0 || i >= count)
        return 1;
    uint8_t* n = GetNode(i);
    const int32_t start = FindContourStart(i), end = FindContourEnd(i);
    const uint8_t* next = i < end ? GetNode(i + 1) : nullptr;
    const uint8_t* previous = i > start ? GetNode(i - 1) : nullptr;
    const uint16_t h = Node::Header(n);
    if (n[0] == NODE_CURVE || (next != nullptr && next[0] == NODE_CURVE))
        Node::SetHeader(n, static_cast<uint16_t>(h ^ (axis != 0 ? kNodeSmoothHV : kNodeSmooth)));
    else if (axis == 0) {
        // Next to quadratic off-curve points only the plain smooth flag can be flipped, and a
        // start node looks only at the node after it.
        const bool offNext = next != nullptr && next[0] == NODE_QCURVE;
        const bool offPrevious = previous != nullptr && previous[0] == NODE_QCURVE;
        if ((n[0] == NODE_LINE && (offNext || offPrevious)) || (n[0] == NODE_MOVE && offNext))
            Node::SetHeader(n, static_cast<uint16_t>(h ^ kNodeSmooth));
    }
    TouchNode(view, *this, i);
    return 1;
}

// Bit 1 of which selects the incoming handle and bit 2 the outgoing one, so 3 takes both. With
// apply = 0 nothing changes, and the result only tells whether a selected handle lies away from
// the node in some master.
int32_t CONTOUR::RetractHandles(MASTERVIEW* view, int32_t i, int32_t which, int32_t apply)
{
    if (i < 0 || i >= count)
        return 0;
    const int32_t vm = EditMaster(view);
    const int32_t m0 = vm < 0 ? 0 : vm, m1 = vm < 0 ? masters - 1 : vm;
    if (m0 >= masters)
        return 0;
    const int32_t start = FindContourStart(i), end = FindContourEnd(i);
    uint8_t* n = GetNode(i);
    int32_t inNode = -1, outNode = -1;
    if (n[0] == NODE_CURVE)
        inNode = i;
    else if (n[0] == NODE_MOVE && end > start && GetNode(end)[0] == NODE_CURVE &&
             Node::SamePoint0(GetNode(end), n, masters) != 0)
        inNode = end;
    if (i < end && GetNode(i + 1)[0] == NODE_CURVE)
        outNode = i + 1;
    else if (i == end && i > start) {
        // At the end of a contour the outgoing handle belongs to the first segment, but only if
        // the end lies on the start. Otherwise first equals start, which the next test rejects.
        const int32_t first = Node::SamePoint0(n, GetNode(start), masters) != 0 ? start + 1 : start;
        if (first > start && first <= end && GetNode(first)[0] == NODE_CURVE)
            outNode = first;
    }
    if ((which & 1) == 0)
        inNode = -1;
    if ((which & 2) == 0)
        outNode = -1;
    bool away = false;
    // All the chosen masters are examined before anything is written, so a call with nothing to
    // retract leaves the flags and node types untouched.
    for (int32_t m = m0; m <= m1; ++m) {
        const SPOINT P = Node::GetPoint(n, masters, 0, m);
        if (inNode >= 0 && Node::GetPoint(GetNode(inNode), masters, 2, m).NotEquals(P))
            away = true;
        if (outNode >= 0 && Node::GetPoint(GetNode(outNode), masters, 1, m).NotEquals(P))
            away = true;
    }
    if (apply == 0 || !away)
        return away ? 1 : 0;
    TouchNode(view, *this, i);
    for (int32_t m = m0; m <= m1; ++m) {
        const SPOINT P = Node::GetPoint(n, masters, 0, m);
        if (inNode >= 0)
            Node::SetPoint(GetNode(inNode), masters, 2, m, P);
        if (outNode >= 0)
            Node::SetPoint(GetNode(outNode), masters, 1, m, P);
    }
    // The smooth flags go even if only one of the two handles was retracted.
    ClearBits(GetNode(i), kSmoothBits);
    // A side that has no handle or was not asked for is still -1 and is skipped.
    for (int32_t k : {inNode, outNode})
        if (k > 0) {
            TouchNode(view, *this, k);
            CurveToLine(k);
        }
    TouchNode(view, *this, i);
    return 1;
}

// The arc starts at the node before, so index 0 is refused, as is a node that is not a curve.
int32_t CONTOUR::MakeArcAtNode(MASTERVIEW* view, int32_t i)
{
    const int32_t m = EditMaster(view);
    if (i <= 0 || i >= count || m < 0 || m >= masters)
        return 0;
    uint8_t* n = GetNode(i);
    if (n[0] != NODE_CURVE)
        return 0;
    auto p = [&](const uint8_t* node, int32_t j) { return Node::GetPoint(node, masters, j, m).AsLongPoint(); };
    CURVE c{p(GetNode(i - 1), 0), p(n, 1), p(n, 2), p(n, 0)};
    TouchNode(view, *this, i);
    // The arc is worked out on a copy. If it fails, the contour's points stay as they were; if it
    // succeeds, only the two handles are written back, so the end points cannot move.
    if (!c.MakeArc())
        return 0;
    Node::SetPoint(n, masters, 1, m, SPOINT::Make(c.control1.x, c.control1.y));
    Node::SetPoint(n, masters, 2, m, SPOINT::Make(c.control2.x, c.control2.y));
    TouchNode(view, *this, i);
    return 1;
}

// The contour counts as open while its start node carries kContourMark; without the mark the call
// returns 0. Clearing the mark is what closes it, so the result is 1 even if no end point is
// snapped.
int32_t CONTOUR::CloseContour(int32_t i)
{
    if (i < 0 || i >= count)
        return 0;
    const int32_t start = FindContourStart(i), end = FindContourEnd(i);
    uint8_t* move = GetNode(start);
    if ((Node::Header(move) & kContourMark) == 0)
        return 0;
    ClearBits(move, kContourMark);
    // The end is snapped only between two curves. The first test also makes sure that start + 1 is
    // still in this contour.
    if (end > start && GetNode(end)[0] == NODE_CURVE && GetNode(start + 1)[0] == NODE_CURVE) {
        uint8_t* last = GetNode(end);
        const double limit = EDITSETTINGS::snapDistance;
        for (int32_t m = 0; m < masters; ++m) {
            const SPOINT s = Node::GetPoint(move, masters, 0, m);
            // Each master is judged by itself, so the end may snap in one and keep its gap in
            // another.
            if (Node::GetPoint(last, masters, 0, m).Distance(s) <= limit)
                Node::SetPoint(last, masters, 0, m, s);
        }
    }
    return 1;
}

// Unlike CloseContour, this also snaps contours without the mark and ends of any node type, and
// returns 1 only if a point or a mark really changed.
int32_t CONTOUR::CloseContours(int32_t all)
{
    // With nothing selected, the whole outline is treated as if all had been set.
    const bool every = all != 0 || HasSelected() == 0;
    const double limit = EDITSETTINGS::snapDistance;
    int32_t changed = 0;
    for (int32_t s = 0; s < count;) {
        const int32_t e = FindContourEnd(s);
        // Contours of one or two nodes are passed over, marks included.
        if (e - s + 1 > 2 && (every || ContourHasSelected(s) != 0)) {
            uint8_t* move = GetNode(s);
            uint8_t* last = GetNode(e);
            for (int32_t m = 0; m < masters; ++m) {
                const SPOINT a = Node::GetPoint(move, masters, 0, m), b = Node::GetPoint(last, masters, 0, m);
                // An end already on the start is left out, so that it does not count as a change.
                if (b.NotEquals(a) && b.Distance(a) <= limit) {
                    Node::SetPoint(last, masters, 0, m, a);
                    changed = 1;
                }
            }
            if ((Node::Header(move) & kContourMark) != 0) {
                ClearBits(move, kContourMark);
                changed = 1;
            }
        }
        s = e + 1;
    }
    return changed;
}
