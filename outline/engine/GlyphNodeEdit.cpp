// Editing single nodes of a glyph: inserting a node into a segment and
// deleting a node with the repairs that keep its contour well formed.
#include <algorithm>
#include <vector>

#include "outline/engine/CURVE.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/MASTERVIEW.h"

namespace {

// Scales and rounds the offset from p instead of the final position: from (0, 0) to (100, 40) at t
// = 0.25 gives (25, 10).
SPOINT PointOn(SPOINT p, SPOINT q, double t)
{
    const SPOINT d = SPOINT::Make(q.x - p.x, q.y - p.y).ScaleRounded(t);
    return SPOINT::Make(p.x + d.x, p.y + d.y);
}

// Integer division drops the half towards zero, so 3 and 4 give 3, and -3 and -4 give -3.
SPOINT Mid(SPOINT a, SPOINT b) { return SPOINT::Make((a.x + b.x) / 2, (a.y + b.y) / 2); }

LPOINT L(SPOINT p) { return LPOINT{p.x, p.y}; }
SPOINT S(LPOINT p) { return SPOINT::Make(p.x, p.y); }

} // namespace

// The gate for node edits: they rely on the kinds tested here and on node 0 being a move node. An
// empty outline passes.
bool GLYPH::HasOnlyKnownNodes() const
{
    const uint8_t* n = GetNode(0);
    // Steps from record to record by size, since the length of a node depends on its kind and the
    // number of masters.
    for (int32_t i = 0; i < count; ++i, n += Node::Size(n, masters)) {
        if (n == nullptr)
            return false;
        const uint8_t k = n[0];
        if (k != NODE_MOVE && k != NODE_LINE && k != NODE_CURVE && k != NODE_QCURVE)
            return false;
    }
    return count == 0 || GetNode(0)[0] == NODE_MOVE;
}

// Call it before changing nodes: it drops the replacement data of the hints and the TrueType data.
// The other stored commands are renumbered by the edits themselves.
void GLYPH::PrepareNodeEdit()
{
    if (hints != nullptr)
        hints->replacement.clear();
    FreeTrueTypeData();
}

// Wraps at the end of the contour: in a contour of nodes 4 to 7, the node after 7 is 4. A contour
// of one node yields that node itself.
int32_t GLYPH::NextInContour(int32_t i) const
{
    const int32_t end = FindContourEnd(i);
    return i < end ? i + 1 : FindContourStart(i);
}

int32_t GLYPH::PreviousInContour(int32_t i) const
{
    const int32_t start = FindContourStart(i);
    return i > start ? i - 1 : FindContourEnd(i);
}

// Works out the quadratic piece controlled by off-curve node i. Between two off-curve neighbours
// the on-curve point is implied halfway: control (10, 0) followed by off-curve (20, 10) ends the
// piece at (15, 5). Any other neighbour supplies its own end point. The wrapping neighbours let
// the last node of a contour end at the move node.
void GLYPH::QuadPiece(int32_t i, int32_t m, SPOINT& start, SPOINT& control, SPOINT& end) const
{
    const int32_t p = PreviousInContour(i), n = NextInContour(i);
    control = Node::GetPoint(GetNode(i), masters, 0, m);
    const SPOINT pp = Node::GetPoint(GetNode(p), masters, 0, m), np = Node::GetPoint(GetNode(n), masters, 0, m);
    start = GetNode(p)[0] == NODE_QCURVE ? Mid(pp, control) : pp;
    end = GetNode(n)[0] == NODE_QCURVE ? Mid(control, np) : np;
}

// Adds a point at parameter t of the segment ending at node i and returns the index of the new
// on-curve or off-curve node. Returns -1 when there is no segment to cut, and i itself when t is
// close to an end of a quadratic piece that needs no new node there. Stored commands are shifted
// before the bytes are inserted, so both keep the same numbering.
int32_t GLYPH::InsertNode(MASTERVIEW* view, int32_t i, double t, int32_t mode)
{
    if (i < 0 || i >= count || !HasOnlyKnownNodes())
        return -1;
    OUTLINEEDIT bracket(this);
    PrepareNodeEdit();
    const uint8_t kind = GetNode(i)[0];
    // Room for three points per master, the most a node holds.
    std::vector<SPOINT> pts(static_cast<size_t>(masters) * 3);
    NODEBUF b;
    // The straight segment that ends at node i (for a move node: the closing one).
    auto straight = [&](int32_t from, int32_t to) {
        for (int32_t m = 0; m < masters; ++m)
            pts[static_cast<size_t>(m)] = PointOn(Node::GetPoint(GetNode(from), masters, 0, m),
                                                  Node::GetPoint(GetNode(to), masters, 0, m), t);
    };
    int32_t result = -1;
    // Mode 3 inserts an off-curve point whatever kind node i has. For a move node the segment is
    // the closing one, so the new node goes after the last node of the contour.
    if (mode == 3) {
        for (int32_t k : {i + 1, i + 2, i - 1, i - 2})
            TouchNode(view, *this, k);
        int32_t at = i;
        if (kind == NODE_MOVE) {
            const int32_t last = FindContourEnd(i);
            straight(last, i);
            at = last + 1;
        } else {
            if (i == 0)
                return -1;
            straight(i - 1, i);
        }
        b.Set(masters, NODE_QCURVE, pts.data());
        InsertHintingPoints(at, 1);
        InsertNode(b.bytes, at);
        result = at;
    } else if (kind == NODE_LINE) {
        if (i == 0)
            return -1; // a record that does not start with a move node
        straight(i - 1, i);
        b.Set(masters, NODE_LINE, pts.data());
        InsertHintingPoints(i, 1);
        InsertNode(b.bytes, i);
        result = i;
    } else if (kind == NODE_MOVE) {
        const int32_t last = FindContourEnd(i);
        // A contour that is just a move node has no closing segment to cut.
        if (i == count - 1 || last == i)
            return -1;
        straight(last, i);
        if (t > 0.5) {
            // The contour starts at the new point.
            const uint16_t header = Node::Header(GetNode(i));
            b.Set(masters, NODE_LINE, pts.data());
            // The new start comes before the old one, which moves on by one.
            InsertHintingPoints(i, 1);
            InsertNode(b.bytes, i + 1);
            // Both pointers are fetched after the insertion, because inserting moves records in
            // the buffer.
            uint8_t* newNode = GetNode(i + 1);
            uint8_t* oldMove = GetNode(i);
            // Swap roles: the old move becomes a line after the new start.
            std::vector<SPOINT> a(static_cast<size_t>(masters)), c(static_cast<size_t>(masters));
            for (int32_t m = 0; m < masters; ++m) {
                a[static_cast<size_t>(m)] = Node::GetPoint(oldMove, masters, 0, m);
                c[static_cast<size_t>(m)] = Node::GetPoint(newNode, masters, 0, m);
            }
            for (int32_t m = 0; m < masters; ++m) {
                Node::SetPoint(oldMove, masters, 0, m, c[static_cast<size_t>(m)]);
                Node::SetPoint(newNode, masters, 0, m, a[static_cast<size_t>(m)]);
            }
            Node::SetHeader(oldMove, header);
            Node::SetHeader(newNode, NODE_LINE);
            result = i;
        } else {
            b.Set(masters, NODE_LINE, pts.data());
            InsertHintingPoints(last + 1, 1);
            InsertNode(b.bytes, last + 1);
            result = last + 1;
        }
    } else if (kind == NODE_CURVE) {
        if (i == 0)
            return -1;
        // The new node takes the left part with its end point. The old node keeps its end and
        // needs just two new controls, hence two rows. For (0, 0), (0, 40), (40, 40), (40, 0) at t
        // = 0.5 the new node ends at (20, 30) with controls (0, 20) and (10, 30), and the old one
        // gets (30, 30) and (40, 20).
        std::vector<SPOINT> left(static_cast<size_t>(masters) * 3), right(static_cast<size_t>(masters) * 2);
        for (int32_t m = 0; m < masters; ++m) {
            const uint8_t* n = GetNode(i);
            const CURVE c{L(Node::GetPoint(GetNode(i - 1), masters, 0, m)), L(Node::GetPoint(n, masters, 1, m)),
                          L(Node::GetPoint(n, masters, 2, m)), L(Node::GetPoint(n, masters, 0, m))};
            const CURVE a = c.SplitLeft(t), r = c.SplitRight(t);
            // Node points: end first, then the two controls, master-minor.
            left[static_cast<size_t>(0 * masters + m)] = S(a.end);
            left[static_cast<size_t>(1 * masters + m)] = S(a.control1);
            left[static_cast<size_t>(2 * masters + m)] = S(a.control2);
            right[static_cast<size_t>(0 * masters + m)] = S(r.control1);
            right[static_cast<size_t>(1 * masters + m)] = S(r.control2);
        }
        // Both parts share one tangent at the cut, so the new node is marked smooth.
        b.Set(masters, NODE_CURVE | kNodeSmooth, left.data());
        InsertHintingPoints(i, 1);
        InsertNode(b.bytes, i);
        // The insertion pushed the old curve up to i + 1.
        uint8_t* old = GetNode(i + 1);
        for (int32_t m = 0; m < masters; ++m) {
            Node::SetPoint(old, masters, 1, m, right[static_cast<size_t>(0 * masters + m)]);
            Node::SetPoint(old, masters, 2, m, right[static_cast<size_t>(1 * masters + m)]);
        }
        result = i;
    } else if (kind == NODE_QCURVE) {
        const int32_t next = NextInContour(i), prev = PreviousInContour(i);
        // Near the end of the piece, the implied point between two off-curve nodes is made
        // explicit as a line node, which leaves the shape as it was apart from rounding. If the
        // next node is on the curve, or is reached by wrapping, nothing is inserted.
        if (t > 0.95) {
            if (GetNode(next)[0] != NODE_QCURVE || next != i + 1)
                return i;
            for (int32_t m = 0; m < masters; ++m) {
                SPOINT s, c, e;
                QuadPiece(i, m, s, c, e);
                pts[static_cast<size_t>(m)] = e;
            }
            b.Set(masters, NODE_LINE, pts.data());
            InsertHintingPoints(i + 1, 1);
            InsertNode(b.bytes, i + 1);
            result = i + 1;
        } else if (t < 0.05) {
            if (GetNode(prev)[0] != NODE_QCURVE || prev != i - 1)
                return i;
            for (int32_t m = 0; m < masters; ++m) {
                SPOINT s, c, e;
                QuadPiece(i, m, s, c, e);
                pts[static_cast<size_t>(m)] = s;
            }
            b.Set(masters, NODE_LINE, pts.data());
            InsertHintingPoints(i, 1);
            InsertNode(b.bytes, i);
            result = i;
        } else {
            // One control becomes control, on-curve point, control. With on-curve neighbours (0,
            // 0) and (20, 0) and control (10, 20), t = 0.5 gives control (5, 10), point (10, 10)
            // and control (15, 10). The first two are new nodes at i and i + 1; the old node, now
            // at i + 2, takes the third.
            std::vector<SPOINT> two(static_cast<size_t>(masters) * 2), keep(static_cast<size_t>(masters));
            for (int32_t m = 0; m < masters; ++m) {
                SPOINT s, c, e;
                QuadPiece(i, m, s, c, e);
                const SHORTSPLINE q{L(s), L(c), L(e)};
                const SHORTSPLINE a = q.FirstPart(t), r = q.LastPart(t);
                two[static_cast<size_t>(m)] = S(a.control);
                two[static_cast<size_t>(masters + m)] = S(a.end);
                keep[static_cast<size_t>(m)] = S(r.control);
            }
            NODEBUF off, on;
            off.Set(masters, NODE_QCURVE, two.data());
            // The second row of the array holds the on-curve points, so it starts masters entries
            // in.
            on.Set(masters, NODE_LINE, two.data() + masters);
            InsertHintingPoints(i, 2);
            InsertNode(off.bytes, i);
            InsertNode(on.bytes, i + 1);
            uint8_t* old = GetNode(i + 2);
            for (int32_t m = 0; m < masters; ++m)
                Node::SetPoint(old, masters, 0, m, keep[static_cast<size_t>(m)]);
            result = i + 1;
        }
    } else {
        return -1;
    }
    TouchNode(view, *this, result);
    TouchNode(view, *this, result + 1);
    UpdateHintFlags();
    return result;
}

// Removes node i, or turns a cubic into a line when handle is 1 or 2; handle is ignored for other
// kinds. Some cases only move points and leave the node count as it was, which DeleteNodesInRect
// detects by the unchanged used.
void GLYPH::DeleteNode(MASTERVIEW* view, int32_t i, int32_t handle)
{
    if (i < 0 || i >= count || !HasOnlyKnownNodes())
        return;
    OUTLINEEDIT bracket(this);
    PrepareNodeEdit();
    // Every removal first takes the node out of the stored commands.
    auto removeNode = [this](int32_t k) {
        RemoveHintingPoints(k, 1);
        RemoveNode(k);
    };
    TouchNode(view, *this, i);
    TouchNode(view, *this, i - 1);
    const uint8_t kind = GetNode(i)[0];
    // Both indices describe the contour before any removal and are not updated afterwards.
    const int32_t start = FindContourStart(i), last = FindContourEnd(i);
    const bool open = (Node::Header(GetNode(start)) & kContourMark) != 0;
    auto point = [this](int32_t n, int32_t j, int32_t m) { return Node::GetPoint(GetNode(n), masters, j, m); };
    auto setPoint = [this](int32_t n, int32_t j, int32_t m, SPOINT p) { Node::SetPoint(GetNode(n), masters, j, m, p); };
    // The points must agree in every master; one differing master makes them count as different.
    auto samePoint = [&](int32_t a, int32_t b) {
        for (int32_t m = 0; m < masters; ++m)
            if (point(a, 0, m).NotEquals(point(b, 0, m)))
                return false;
        return true;
    };
    // Joins cubic a and the cubic b after it into one that b keeps.
    auto join = [&](int32_t a, int32_t bIndex) {
        const int32_t before = PreviousInContour(a);
        for (int32_t m = 0; m < masters; ++m) {
            CURVE first{L(point(before, 0, m)), L(point(a, 1, m)), L(point(a, 2, m)), L(point(a, 0, m))};
            const CURVE second{L(point(a, 0, m)), L(point(bIndex, 1, m)), L(point(bIndex, 2, m)), L(point(bIndex, 0, m))};
            first.JoinWithCurve(second, true, true);
            setPoint(bIndex, 1, m, S(first.control1));
            setPoint(bIndex, 2, m, S(first.control2));
        }
    };
    switch (kind) {
    case NODE_LINE: {
        // A line node between an off-curve point and a cubic is kept, because the cubic needs that
        // on-curve point as its start.
        const bool offBefore = i > start && GetNode(i - 1)[0] == NODE_QCURVE;
        const bool cubicAfter = i < last && GetNode(i + 1)[0] == NODE_CURVE;
        if (!(offBefore && cubicAfter))
            removeNode(i);
        break;
    }
    case NODE_MOVE: {
        if (i == count - 1 || last == i) {
            removeNode(i);
            if (selectedNode >= count)
                selectedNode = -1;
            break;
        }
        const uint8_t next = GetNode(i + 1)[0];
        if (next == NODE_LINE || next == NODE_QCURVE) {
            const uint16_t header = Node::Header(GetNode(i));
            // Removal brings the next node to index i, where it takes over the old header and with
            // it the contour mark.
            removeNode(i);
            // The next node becomes the move node (an off-curve point takes the move's place as its point).
            Node::SetHeader(GetNode(i), header);
        } else if (next == NODE_CURVE) {
            const int32_t n = i + 1;
            // The closed contour runs through the deleted point from one cubic into another. With
            // move A and curves to B, C and A, the last and first curves join into one from C to
            // B. The result is move B, curve to C, curve to B.
            if (n != last && GetNode(last)[0] == NODE_CURVE && !open && samePoint(last, i)) {
                join(last, n);
                // L keeps the joined curve: move its controls over and end at N's end.
                for (int32_t m = 0; m < masters; ++m) {
                    setPoint(last, 1, m, point(n, 1, m));
                    setPoint(last, 2, m, point(n, 2, m));
                    setPoint(last, 0, m, point(n, 0, m));
                    setPoint(i, 0, m, point(n, 0, m));
                }
                removeNode(n);
            } else if (open || samePoint(last, i)) {
                for (int32_t m = 0; m < masters; ++m)
                    setPoint(i, 0, m, point(n, 0, m));
                uint8_t* mv = GetNode(i);
                Node::SetHeader(mv, static_cast<uint16_t>(Node::Header(mv) & ~(kNodeSelected | kNodeSmooth | kNodeSmoothHV | kNodeSmoothExtra)));
                removeNode(n);
            } else {
                // The contour closes with a straight segment here, so the start point moves onto
                // the last node and that segment shrinks to nothing. No node is removed.
                for (int32_t m = 0; m < masters; ++m)
                    setPoint(i, 0, m, point(last, 0, m));
            }
        }
        break;
    }
    case NODE_CURVE:
        // Losing a control makes the segment a line to the same end point. The low header byte
        // becomes the line kind and the flags above it stay.
        if (handle == 1 || handle == 2) {
            uint8_t* n = GetNode(i);
            NODEBUF b;
            std::vector<SPOINT> p(static_cast<size_t>(masters));
            // The end points must be copied before the node is removed, as n points into the
            // buffer.
            for (int32_t m = 0; m < masters; ++m)
                p[static_cast<size_t>(m)] = Node::GetPoint(n, masters, 0, m);
            b.Set(masters, static_cast<uint16_t>((Node::Header(n) & ~0xFF) | NODE_LINE), p.data());
            // The node keeps its place: the commands keep naming it.
            CONTOUR::RemoveNode(i);
            InsertNode(b.bytes, i);
            // If the new line ends on the contour's start point, it is removed as well.
            if (samePoint(i, start) && i != start)
                removeNode(i);
        } else if (i < last && GetNode(i + 1)[0] == NODE_LINE) {
            // The curve takes over the end of the following line and keeps its controls: curve to
            // B, line to C becomes curve to C. It is therefore node i + 1 that leaves the
            // commands.
            for (int32_t m = 0; m < masters; ++m)
                setPoint(i, 0, m, point(i + 1, 0, m));
            removeNode(i + 1);
        } else if (i == last) {
            // On a closed contour whose last curve stops short of the start, the curve is kept and
            // its end is pulled onto the start, which removes the straight closing segment instead
            // of the node.
            if (open || samePoint(i, start))
                removeNode(i);
            else
                for (int32_t m = 0; m < masters; ++m)
                    setPoint(i, 0, m, point(start, 0, m));
        } else if (GetNode(i + 1)[0] == NODE_CURVE) {
            join(i, i + 1);
            removeNode(i);
        } else {
            removeNode(i);
        }
        break;
    case NODE_QCURVE:
        // The implied points on both sides depend on this control, so the neighbours up to two
        // nodes away change shape with it.
        for (int32_t k : {i + 1, i + 2, i - 1, i - 2})
            TouchNode(view, *this, k);
        removeNode(i);
        break;
    default:
        removeNode(i);
        break;
    }
    if (selectedNode >= count)
        selectedNode = -1;
    UpdateHintFlags();
}
