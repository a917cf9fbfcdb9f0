/*
 * Edits the structure of an outline: smooth marks, contour direction, curves that are really
 * lines, closing nodes, small contours and the transfer or comparison of masters. A node describes
 * the segment that arrives at its point 0, with a curve's handles in points 1 and 2, so most
 * methods look at a node together with its neighbour and treat the contour's end as joined to its
 * start. Several methods build a second outline and take over its buffer once it is complete
 * without error, while others edit nodes in place.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/CURVE.h"

namespace {

constexpr uint16_t kSmoothBits = 0x7000;

// A vector must be longer than one unit to have a usable direction: (1,0) gives 1 and fails, (1,1)
// gives 2 and passes. The 64-bit products avoid overflow.
bool LongEnough(SPOINT v) { return int64_t{v.x} * v.x + int64_t{v.y} * v.y > 1; }
bool Collinear(SPOINT a, SPOINT b) { return SPOINT::NearlyParallel(a, b); }
bool IsZero(SPOINT v) { return v.x == 0 && v.y == 0; }

void SetBits(uint8_t* node, uint16_t bits) { Node::SetHeader(node, static_cast<uint16_t>(Node::Header(node) | bits)); }
void ClearBits(uint8_t* node, uint16_t bits)
{
    Node::SetHeader(node, static_cast<uint16_t>(Node::Header(node) & ~bits));
}

// Appends a copy of a node with another header (and, for a new kind with a
// different point count, the points it has room for).
void AppendWith(CONTOUR& target, const uint8_t* node, uint16_t header, int32_t masters)
{
    NODEBUF nb;
    // The low four bits of the header give the new point count, so a curve appended as a line
    // keeps point 0 alone. Points the source node lacks stay zero.
    const int32_t points = header & 0x0F;
    SPOINT pts[NODEBUF::kRoom / 4] = {};
    for (int32_t j = 0; j < points && j < Node::Points(node); ++j)
        for (int32_t m = 0; m < masters; ++m)
            pts[j * masters + m] = Node::GetPoint(node, masters, j, m);
    // The buffer holds all masters of point 0, then all of point 1: with two masters, point 1 of
    // master 0 is at index 2.
    nb.Set(masters, header, pts);
    target.AppendNode(nb.bytes);
}

} // namespace

// Recomputes the smooth marks of all nodes from the coordinates of master m. A move node is
// cleared when the loop reaches it and can be marked again later, when the end of its contour is
// known, so the walk must run forwards.
void CONTOUR::MarkSmoothNodes(int32_t m)
{
    if (count == 0 || m < 0 || m >= masters)
        return;
    auto point = [&](const uint8_t* n, int32_t j) { return Node::GetPoint(n, masters, j, m); };
    int32_t contourStart = 0;
    // The test of step 4 for the contour that starts at node s and ends at node e.
    auto closeTest = [&](int32_t s, int32_t e) {
        if (e <= s)
            return;
        uint8_t* move = GetNode(s);
        const uint8_t* first = GetNode(s + 1);
        const uint8_t* last = GetNode(e);
        // This covers the implied closing line into a first curve; if the last point already lies
        // on the start there is no such line, and the curve case in the loop handles the joint.
        if (first[0] != NODE_CURVE || point(last, 0).Equals(point(move, 0)))
            return;
        const SPOINT in = point(last, 0).Sub(point(move, 0));
        const SPOINT out = point(first, 1).Sub(point(move, 0));
        if (LongEnough(in) && LongEnough(out) && Collinear(in, out))
            SetBits(move, kNodeSmooth);
    };
    // The end of the contour that holds node i, found once per contour.
    int32_t end = -1;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* node = GetNode(i);
        ClearBits(node, kSmoothBits);
        const uint8_t kind = node[0];
        if (i > end)
            end = FindContourEnd(i);
        if (kind == NODE_MOVE) {
            // The previous contour ends just before this move node, so it must be tested before
            // contourStart moves on.
            if (i > 0)
                closeTest(contourStart, i - 1);
            contourStart = i;
            continue;
        }
        const uint8_t* next = i == end ? GetNode(contourStart) : GetNode(i + 1);
        // Stored outlines need not begin with a move node.
        const uint8_t* previous = i > 0 ? GetNode(i - 1) : GetNode(end);
        const SPOINT P = point(node, 0);
        if (kind == NODE_LINE) {
            // For a line node a mark is possible only where a curve follows; a joint of two lines
            // is never marked.
            if (i != end && next[0] == NODE_CURVE) {
                const SPOINT in = P.Sub(point(previous, 0)), out = point(next, 1).Sub(P);
                if (LongEnough(in) && LongEnough(out) && Collinear(in, out))
                    SetBits(node, kNodeSmooth);
            }
            continue;
        }
        if (kind != NODE_CURVE)
            continue;
        const SPOINT in = P.Sub(point(node, 2));
        if (i == end || next[0] == NODE_MOVE) {
            if (!LongEnough(in))
                continue;
            uint8_t* move = GetNode(contourStart);
            const SPOINT start = point(move, 0);
            const uint8_t* first = contourStart + 1 <= end ? GetNode(contourStart + 1) : nullptr;
            // The last curve lands on the start, so end node and move node are one joint. Its
            // outgoing direction is the first curve's handle, and both nodes get the same marks.
            if (P.Equals(start) && first != nullptr && first[0] == NODE_CURVE) {
                const SPOINT out = point(first, 1).Sub(start);
                if (LongEnough(out) && Collinear(in, out)) {
                    const uint16_t bits = (in.x == 0 || in.y == 0) ? kNodeSmooth | kNodeSmoothHV : kNodeSmooth;
                    SetBits(node, bits);
                    SetBits(move, bits);
                }
            } else {
                // The last curve stops short of the start, so the implied closing line gives the
                // outgoing direction.
                const SPOINT out = start.Sub(P);
                if (LongEnough(out) && Collinear(in, out))
                    SetBits(node, kNodeSmooth);
            }
        } else if (next[0] == NODE_LINE) {
            const SPOINT out = point(next, 0).Sub(P);
            if (LongEnough(in) && LongEnough(out) && Collinear(in, out))
                SetBits(node, kNodeSmooth);
        } else if (next[0] == NODE_CURVE) {
            const SPOINT out = point(next, 1).Sub(P);
            if (!Collinear(in, out))
                continue;
            // Between two curves a horizontal or vertical incoming handle needs no minimum length:
            // (1,0) fails LongEnough but still earns both marks here.
            if (!IsZero(in) && (in.x == 0 || in.y == 0))
                SetBits(node, kNodeSmooth | kNodeSmoothHV);
            else if (LongEnough(in) && LongEnough(out))
                SetBits(node, kNodeSmooth);
        }
    }
    // No move node follows the last contour, so its closing test has to run after the loop.
    closeTest(contourStart, count - 1);
}

// Recomputes the mark of one node and returns 1 if that node's smooth bits changed. An index
// without a node or a bad master gives 0.
int32_t CONTOUR::UpdateSmoothMark(int32_t m, int32_t i)
{
    uint8_t* node = GetNode(i);
    if (node == nullptr || m < 0 || m >= masters)
        return 0;
    auto point = [&](const uint8_t* n, int32_t j) { return Node::GetPoint(n, masters, j, m); };
    const int32_t start = FindContourStart(i), end = FindContourEnd(i);
    const uint16_t before = Node::Header(node) & kSmoothBits;
    // In a contour carrying kContourMark the first and last nodes lose their smooth bits and are
    // not tested further.
    if ((i == start || i == end) && (Node::Header(node) & kContourMark) != 0) {
        ClearBits(node, kSmoothBits);
        return (before & kNodeSmooth) != 0 ? 1 : 0;
    }
    uint8_t* next = GetNode(i == end ? start : i + 1);
    const uint8_t* previous = GetNode(i == start ? end : i - 1);
    const SPOINT P = point(node, 0);
    SPOINT in, out;
    uint8_t* alsoMove = nullptr;
    if (node[0] != NODE_CURVE) {
        // Neither side is a curve, so the method leaves before ClearBits and the existing bits
        // stay untouched.
        if (next[0] != NODE_CURVE)
            return 0;
        in = P.Sub(point(previous, 0));
        out = point(next, 1).Sub(P);
    } else {
        in = P.Sub(point(node, 2));
        uint8_t* move = GetNode(start);
        if (i != end)
            out = next[0] == NODE_CURVE ? point(next, 1).Sub(P) : point(next, 0).Sub(P);
        else if (Node::SamePoint0(node, move, masters)) {
            // The end node coincides with the move node, so the direction is taken from the first
            // real segment; the closing line would have no length. The move node then shares a
            // positive result.
            const uint8_t* first = start + 1 <= end ? GetNode(start + 1) : nullptr;
            out = first != nullptr && first[0] == NODE_CURVE ? point(first, 1).Sub(P) : point(move, 0).Sub(P);
            alsoMove = move;
        } else
            out = point(move, 0).Sub(P);
    }
    ClearBits(node, kSmoothBits);
    const bool smooth = Collinear(in, out) && LongEnough(in) && LongEnough(out);
    if (smooth) {
        SetBits(node, kNodeSmooth);
        if (alsoMove != nullptr)
            SetBits(alsoMove, kNodeSmooth);
    }
    return (Node::Header(node) & kSmoothBits) != before ? 1 : 0;
}

// Removes marks that do not fit the node kinds. Curve nodes keep theirs throughout, since
// clearMarks passes them over.
void CONTOUR::NormalizeSmoothMarks()
{
    auto clearMarks = [](uint8_t* n) {
        if (n != nullptr && n[0] != NODE_CURVE)
            ClearBits(n, kSmoothBits);
    };
    auto closedTest = [&](int32_t s, int32_t e) {
        if (e < s)
            return;
        uint8_t* move = GetNode(s);
        uint8_t* last = GetNode(e);
        // Where the end does not meet the start, a straight closing line is implied, and the nodes
        // at both of its ends lose their marks unless they are curves.
        if (!Node::SamePoint0(last, move, masters)) {
            clearMarks(last);
            clearMarks(move);
        }
    };
    int32_t contourStart = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* node = GetNode(i);
        if (node[0] == NODE_LINE && i > 0)
            clearMarks(GetNode(i - 1));
        if (node[0] == NODE_MOVE && i > 0) {
            closedTest(contourStart, i - 1);
            contourStart = i;
        }
        // An off-curve node directly before a cubic curve cannot form a quadratic piece, as
        // GetQuadSegment also refuses that pair. It becomes a line node, and the bare header drops
        // its other flags.
        if (node[0] == NODE_QCURVE && i + 1 < count && GetNode(i + 1)[0] == NODE_CURVE)
            Node::SetHeader(node, NODE_LINE);
    }
    if (count > 0)
        closedTest(contourStart, count - 1);
}

// Rebuilds the outline from the last contour to the first, each one backwards, so the order of
// contours is reversed as well. If given, map needs room for count entries and receives the new
// index of each old node. Example: move A, curve B with handles c1 and c2, line D becomes move D,
// line B, curve A with handles c2 and c1, and map is 2, 1, 0.
void CONTOUR::Reverse(int32_t* map)
{
    if (count == 0)
        return;
    CONTOUR result(masters);
    const int32_t M = masters;
    int32_t k = count - 1;
    while (k >= 0) {
        const int32_t s = FindContourStart(k), e = k;
        const uint8_t* oldMove = GetNode(s);
        const uint16_t mark = Node::Header(oldMove) & kContourMark;
        int32_t newStart = -1;
        for (int32_t j = e; j >= s; --j) {
            const uint8_t* node = GetNode(j);
            // Walking backwards, the segment that arrives at node j is the one that used to leave
            // it, so the following node decides the new kind.
            const uint8_t* following = j == e ? oldMove : GetNode(j + 1);
            const uint16_t own = Node::Header(node);
            const uint16_t keep = own & (kNodeSelected | kSmoothBits);
            if (node[0] == NODE_QCURVE) {
                if (j == e) {
                    // A run reaching the old end: the new contour starts at the old start.
                    AppendWith(result, oldMove, static_cast<uint16_t>(NODE_MOVE | (Node::Header(oldMove) & kNodeSelected) | mark), M);
                    newStart = result.count - 1;
                }
                AppendWith(result, node, own, M);
            } else if (following[0] == NODE_MOVE) {
                // Node j ends its contour: the new move node.
                AppendWith(result, node, static_cast<uint16_t>(NODE_MOVE | keep | mark), M);
                newStart = result.count - 1;
            } else if (following[0] == NODE_QCURVE) {
                // The new contour already began at the old start because its end was off-curve.
                // Appending the point again would duplicate it, so map refers to that move node.
                if (node[0] == NODE_MOVE && newStart >= 0 && Node::SamePoint0(node, result.GetNode(newStart), M)) {
                    // The old start lives on as the new one.
                    if (map != nullptr)
                        map[j] = newStart;
                    continue;
                }
                AppendWith(result, node, static_cast<uint16_t>(NODE_LINE | (own & kNodeSelected)), M);
            } else {
                // Kind and remaining flags belong to the segment and come from the following node,
                // while selection and smooth marks belong to the point and come from node j. The
                // mask 0x8bff removes the smooth bits of the following node so that they cannot
                // mix in.
                const uint16_t header = static_cast<uint16_t>((Node::Header(following) & 0x8bff & ~kContourMark) | keep);
                NODEBUF nb;
                SPOINT pts[NODEBUF::kRoom / 4] = {};
                for (int32_t m = 0; m < M; ++m)
                    pts[m] = Node::GetPoint(node, M, 0, m);
                if (following[0] == NODE_CURVE)
                    for (int32_t m = 0; m < M; ++m) {
                        // The curve is now travelled from its far end, so its two handles trade
                        // places.
                        pts[M + m] = Node::GetPoint(following, M, 2, m);
                        pts[2 * M + m] = Node::GetPoint(following, M, 1, m);
                    }
                nb.Set(M, header, pts);
                result.AppendNode(nb.bytes);
            }
            if (map != nullptr)
                map[j] = result.count - 1;
        }
        k = s - 1;
    }
    if (result.error == 0) {
        // Whether an index existed is noted before the buffer is replaced, because the old index
        // would describe the old node order.
        const bool hadIndex = indexValid != 0;
        TakeBuffer(&result);
        if (hadIndex)
            BuildIndex();
    }
    lastNode = nullptr;
}

// Replaces each curve whose handles lie on its two end points, in all masters. A first pass stops
// at the first such curve, so an outline without one is not copied.
void CONTOUR::CurvesToLines()
{
    bool changed = false;
    for (int32_t i = 1; i < count && !changed; ++i) {
        const uint8_t* n = GetNode(i);
        if (n[0] != NODE_CURVE)
            continue;
        const uint8_t* p = GetNode(i - 1);
        bool straight = true;
        for (int32_t m = 0; m < masters && straight; ++m)
            straight = Node::GetPoint(n, masters, 1, m).Equals(Node::GetPoint(p, masters, 0, m)) &&
                       Node::GetPoint(n, masters, 2, m).Equals(Node::GetPoint(n, masters, 0, m));
        changed = straight;
    }
    if (!changed)
        return;
    CONTOUR result(masters);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* n = GetNode(i);
        bool straight = false;
        if (n[0] == NODE_CURVE && i > 0) {
            const uint8_t* p = GetNode(i - 1);
            straight = true;
            for (int32_t m = 0; m < masters && straight; ++m)
                straight = Node::GetPoint(n, masters, 1, m).Equals(Node::GetPoint(p, masters, 0, m)) &&
                           Node::GetPoint(n, masters, 2, m).Equals(Node::GetPoint(n, masters, 0, m));
        }
        if (straight)
            AppendWith(result, n, NODE_LINE, masters);
        else
            result.AppendNode(n);
    }
    if (result.error == 0)
        TakeBuffer(&result);
}

// Applies the test of CurvesToLines to one node but keeps its selection flag. Node 0 is refused
// because the test needs the point before it.
int32_t CONTOUR::CurveToLine(int32_t i)
{
    const uint8_t* n = GetNode(i);
    if (n == nullptr || i == 0 || n[0] != NODE_CURVE)
        return 0;
    const uint8_t* p = GetNode(i - 1);
    for (int32_t m = 0; m < masters; ++m)
        if (!Node::GetPoint(n, masters, 1, m).Equals(Node::GetPoint(p, masters, 0, m)) ||
            !Node::GetPoint(n, masters, 2, m).Equals(Node::GetPoint(n, masters, 0, m)))
            return 0;
    CONTOUR line(masters);
    AppendWith(line, n, static_cast<uint16_t>(NODE_LINE | (Node::Header(n) & kNodeSelected)), masters);
    // The replacement is built in its own outline first, so a failure there returns before the
    // curve has been removed.
    if (line.error != 0)
        return 0;
    RemoveNode(i);
    InsertNode(line.GetNode(0), i);
    return 1;
}

void CONTOUR::RemoveClosingLines()
{
    CONTOUR result(masters);
    bool removed = false;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* n = GetNode(i);
        // A line node is dropped if it ends its contour on the start point, as judged by master 0
        // alone; the closing line is then implied.
        if (n[0] == NODE_LINE && FindContourEnd(i) == i &&
            Node::GetPoint(n, masters, 0, 0).Equals(Node::GetPoint(GetNode(FindContourStart(i)), masters, 0, 0))) {
            removed = true;
            continue;
        }
        result.AppendNode(n);
    }
    if (removed && result.error == 0)
        TakeBuffer(&result);
}

int32_t CONTOUR::RemoveClosingNodes()
{
    std::vector<int32_t> closing;
    for (int32_t i = 1; i < count; ++i) {
        const uint8_t* n = GetNode(i);
        if (FindContourEnd(i) != i || n[0] == NODE_MOVE)
            continue;
        const uint8_t* move = GetNode(FindContourStart(i));
        if (!Node::SamePoint0(n, move, masters))
            continue;
        bool drop = n[0] == NODE_LINE;
        if (n[0] == NODE_CURVE) {
            const uint8_t* p = GetNode(i - 1);
            drop = true;
            for (int32_t m = 0; m < masters && drop; ++m) {
                auto lp = [&](const uint8_t* node, int32_t j) {
                    const SPOINT s = Node::GetPoint(node, masters, j, m);
                    return LPOINT{s.x, s.y};
                };
                // A curve that returns to the start may enclose a real shape, so it is dropped
                // only if it is straight in all masters.
                drop = CURVE(lp(p, 0), lp(n, 1), lp(n, 2), lp(n, 0)).IsStraight();
            }
        }
        if (drop)
            closing.push_back(i);
    }
    // Removing from the highest index down keeps the collected ones valid: with 3 and 7, removing
    // 3 first would shift node 7 to 6.
    for (auto it = closing.rbegin(); it != closing.rend(); ++it)
        RemoveNode(*it);
    return closing.empty() ? 0 : 1;
}

// Adds an explicit line back to the start wherever a contour ends elsewhere. A contour of a single
// move node already meets itself and gets nothing.
int32_t CONTOUR::CloseContours()
{
    CONTOUR result(masters);
    bool added = false;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* n = GetNode(i);
        result.AppendNode(n);
        if (FindContourEnd(i) == i) {
            const uint8_t* move = GetNode(FindContourStart(i));
            if (!Node::SamePoint0(n, move, masters)) {
                AppendWith(result, move, NODE_LINE, masters);
                added = true;
            }
        }
    }
    if (added && result.error == 0)
        TakeBuffer(&result);
    return added ? 1 : 0;
}

int32_t CONTOUR::RemoveSmallContours(int32_t master, int32_t size)
{
    if (master < 0 || master >= masters)
        return 0;
    bool removed = false;
    // Contours are visited from last to first, so removing one does not shift the indices of those
    // still to come.
    int32_t s = count > 0 ? FindContourStart(count - 1) : -1;
    while (s >= 0) {
        const int32_t e = FindContourEnd(s);
        SPOINT lo = Node::GetPoint(GetNode(s), masters, 0, master), hi = lo;
        for (int32_t i = s; i <= e; ++i) {
            const uint8_t* n = GetNode(i);
            // Handles are included, so the box can be larger than the curve itself.
            for (int32_t j = 0; j < Node::Points(n); ++j) {
                const SPOINT p = Node::GetPoint(n, masters, j, master);
                lo.x = std::min(lo.x, p.x);
                lo.y = std::min(lo.y, p.y);
                hi.x = std::max(hi.x, p.x);
                hi.y = std::max(hi.y, p.y);
            }
        }
        // Both sides must be below size: with size 10, a 9 by 9 contour goes and a 9 by 10 one
        // stays.
        if (Wrap16(hi.x - lo.x) < size && Wrap16(hi.y - lo.y) < size) {
            RemoveNodes(s, e - s + 1);
            removed = true;
        }
        s = s > 0 ? FindContourStart(s - 1) : -1;
    }
    return removed ? 1 : 0;
}

// Returns the header of the contour's last node if it lies on the start point, else 0. With
// address given, that node stands in for the stored start, the stored end or both, depending on
// its kind and on where i lies.
uint16_t CONTOUR::ClosingNodeHeader(int32_t master, int32_t i, const uint8_t* address) const
{
    if (i < 0 || i >= count)
        return 0;
    int32_t start = FindContourStart(i), last = FindContourEnd(i);
    const uint8_t* startNode = GetNode(start);
    const uint8_t* lastNode = GetNode(last);
    if (address != nullptr) {
        if (address[0] == NODE_MOVE)
            startNode = address;
        const uint8_t* next = GetNode(i + 1);
        if (i == count - 1 || (next != nullptr && next[0] == NODE_MOVE))
            lastNode = address;
    }
    // A contour of one node has no separate closing node.
    if (startNode == lastNode)
        return 0;
    for (int32_t m = 0; m < masters; ++m) {
        // A negative master means the points must agree in all masters; otherwise just the given
        // one is compared.
        if (master >= 0 && m != master)
            continue;
        if (!Node::GetPoint(startNode, masters, 0, m).Equals(Node::GetPoint(lastNode, masters, 0, m)))
            return 0;
    }
    return Node::Header(lastNode);
}

// With equal master counts this is a plain copy and master is ignored. Otherwise the chosen master
// of other is written to all masters here, so they start out identical.
void CONTOUR::AssignMaster(const CONTOUR* other, int32_t master)
{
    if (other == nullptr)
        return;
    if (other->masters == masters) {
        CopyFrom(other);
        return;
    }
    // The check comes before Free, so a bad master leaves the present nodes in place.
    if (master < 0 || master >= other->masters)
        return;
    Free();
    for (int32_t i = 0; i < other->count; ++i) {
        const uint8_t* n = other->GetNode(i);
        SPOINT pts[NODEBUF::kRoom / 4] = {};
        const int32_t points = Node::Points(n);
        // Each point takes four bytes per master; a node too big for the buffer ends the copy, and
        // the nodes already appended remain.
        if (points * masters * 4 > NODEBUF::kRoom)
            return;
        for (int32_t j = 0; j < points; ++j)
            for (int32_t m = 0; m < masters; ++m)
                pts[j * masters + m] = Node::GetPoint(n, other->masters, j, master);
        NODEBUF nb;
        nb.Set(masters, Node::Header(n), pts);
        if (AppendNode(nb.bytes) == nullptr)
            return;
    }
}

// Tests in stages set by flags: without bit 1 just the contour counts are compared, with it the
// node structure, and with bit 2 as well the shape. Bit 2 has no effect without bit 1.
int32_t CONTOUR::IsCompatible(const CONTOUR* other, int32_t flags) const
{
    if (other == nullptr)
        return 0;
    if (count == 0 && other->count == 0)
        return 1;
    if ((flags & 1) == 0)
        return CountContours() == other->CountContours() ? 1 : 0;
    if (count != other->count)
        return 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t a = GetNode(i)[0], b = other->GetNode(i)[0];
        // Lines may pair with curves, but move nodes must fall at the same indices and off-curve
        // nodes are refused on either side.
        if (a == NODE_QCURVE || b == NODE_QCURVE || ((a == NODE_MOVE) != (b == NODE_MOVE)))
            return 0;
    }
    if ((flags & 2) == 0)
        return 1;
    // Shape test: chords, control polygons, their areas and end turns per pair.
    const int32_t shared = std::min(masters, other->masters);
    for (int32_t m = 0; m < shared; ++m)
        for (int32_t i = 1; i < count; ++i) {
            const uint8_t* na = GetNode(i);
            const uint8_t* nb = other->GetNode(i);
            if (na[0] == NODE_MOVE)
                continue;
            auto polygon = [m](const CONTOUR& c, const uint8_t* prev, const uint8_t* n, DPOINT out[4]) {
                const SPOINT s = Node::GetPoint(prev, c.masters, 0, m), e = Node::GetPoint(n, c.masters, 0, m);
                out[0] = s.AsDoublePoint();
                out[3] = e.AsDoublePoint();
                // A line gets its handles on its own ends, so it can be measured against a curve
                // with the same four-point formulas.
                out[1] = n[0] == NODE_CURVE ? Node::GetPoint(n, c.masters, 1, m).AsDoublePoint() : out[0];
                out[2] = n[0] == NODE_CURVE ? Node::GetPoint(n, c.masters, 2, m).AsDoublePoint() : out[3];
            };
            DPOINT pa[4], pb[4];
            polygon(*this, GetNode(i - 1), na, pa);
            polygon(*other, other->GetNode(i - 1), nb, pb);
            const double chordA = Distance(pa[0], pa[3]), chordB = Distance(pb[0], pb[3]);
            // Rejects a segment that almost vanishes in one outline but is long in the other:
            // chords of 3 and 50 fail, 3 and 30 pass this step.
            if ((chordA < 5 && chordB > 40) || (chordB < 5 && chordA > 40))
                return 0;
            auto length = [](const DPOINT p[4]) { return Distance(p[0], p[1]) + Distance(p[1], p[2]) + Distance(p[2], p[3]); };
            const double la = length(pa), lb = length(pb);
            // Two tiny segments have no reliable direction or area, so the remaining tests are
            // skipped.
            if (la < 3 && lb < 3)
                continue;
            if ((la < 5 && lb > 30) || (lb < 5 && la > 30))
                return 0;
            auto area = [](const DPOINT p[4], double l) {
                double s = 0;
                for (int32_t k = 0; k < 4; ++k)
                    s += p[k].x * p[(k + 1) % 4].y - p[(k + 1) % 4].x * p[k].y;
                // Dividing the signed area by the polygon length gives a measure in units of
                // length. For (0,0), (0,100), (100,100), (100,0) it is -10000 / 300, about -33;
                // the length check avoids dividing by zero.
                return l > 0 ? s / 2 / l : 0.0;
            };
            const double aa = area(pa, la), ab = area(pb, lb);
            if (std::fabs(aa) > 100 || std::fabs(ab) > 100) {
                if ((aa > 50 && ab < -50) || (aa < -50 && ab > 50))
                    return 0;
                // The sizes may differ by at most the smaller one: 120 against 50 differs by 70
                // and fails, 120 against 70 differs by 50 and passes.
                if (std::fabs(std::fabs(aa) - std::fabs(ab)) > std::min(std::fabs(aa), std::fabs(ab)))
                    return 0;
            }
            auto turn = [](const DPOINT p[4]) {
                // A handle lying on its end point gives no direction, so the other handle is used.
                // The cross product of the two unit tangents is the sine of the turn, and a
                // straight line gives 0.
                const DPOINT t0 = Normalized(Sub(::Equals(p[1], p[0]) ? p[2] : p[1], p[0]));
                const DPOINT t1 = Normalized(Sub(p[3], ::Equals(p[2], p[3]) ? p[1] : p[2]));
                return t0.x * t1.y - t0.y * t1.x;
            };
            const double ta = turn(pa), tb = turn(pb);
            // As sines, 0.17 is about 10 degrees and 0.8 about 53. A nearly straight segment may
            // not pair with a strongly turning one, nor a clear left turn with a clear right turn.
            if ((std::fabs(ta) < 0.17 && std::fabs(tb) > 0.8) || (std::fabs(tb) < 0.17 && std::fabs(ta) > 0.8) ||
                (ta > 0.17 && tb < -0.17) || (ta < -0.17 && tb > 0.17))
                return 0;
        }
    return 1;
}
