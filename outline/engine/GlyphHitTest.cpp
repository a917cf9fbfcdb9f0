// The glyph's selected node, hit tests of points, handles and segments in a
// view, and moving the selected nodes with their handles.
#include <algorithm>
#include <cstdlib>

#include "outline/engine/CURVE.h"
#include "outline/engine/EDITSETTINGS.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/MASTERVIEW.h"

namespace {

// Finds the node, handle or segment under a device point, keeps the glyph's one selected node and
// part, and moves the flagged nodes. HitTest asks HitSelectedNode first, then scans points and
// handles, then segments, and answers with a node index and a part: 0 for the node's own point or
// its segment, 1 and 2 for the handles of a curve. Hit tests compare device points got from the
// view, while MoveSelected changes the stored points of a single master. Both changing paths pass
// the neighbouring nodes to TouchNode before and after the change.
bool Near(LPOINT p, LPOINT probe, int32_t tolerance)
{
    // The area is a square with its edges included: tolerance 3 accepts an offset of (3, 3) and
    // refuses (4, 0). Widening to 64 bits before subtracting keeps distant coordinates from
    // overflowing.
    return std::llabs(int64_t{p.x} - probe.x) <= tolerance && std::llabs(int64_t{p.y} - probe.y) <= tolerance;
}

// The node's device points; false when the view cannot show it.
bool Points(const MASTERVIEW& view, const CONTOUR& c, int32_t i, LPOINT out[16])
{
    return view.GetNodeLongPoints(c.GetNode(i), out, c.masters, 0) > 0;
}

} // namespace

// Touches the node and its two neighbours, because the segments on both sides depend on it. An
// index of -1, meaning no selection, falls out at the range check, so SetSelectedNode can call
// this without testing.
void GLYPH::AddNodeArea(MASTERVIEW* view, int32_t node, int32_t part) const
{
    if (view == nullptr || node < 0 || node >= count)
        return;
    const int32_t start = FindContourStart(node), end = FindContourEnd(node);
    // The segment into a move node is the closing one, so its neighbour is the contour's last
    // node. In a contour of nodes 4 to 7, node 4 touches 7 and node 6 touches 5.
    TouchNode(view, *this, GetNode(node)[0] == NODE_MOVE ? end : node - 1);
    TouchNode(view, *this, node);
    if (node < count - 1)
        TouchNode(view, *this, node + 1);
    const uint8_t* n = GetNode(node);
    // When a closing curve ends on the start point, the handle opposite its second one is stored
    // in the node after the start, so that node is touched too.
    if (n[0] == NODE_CURVE && part == 2 && node == end && Node::SamePoint0(n, GetNode(start), masters) != 0)
        TouchNode(view, *this, start + 1);
}

// Returns 1 when areas were touched and 0 when the selection was already the one asked for. A
// nonzero force touches the unchanged selection again and returns 1.
int32_t GLYPH::SetSelectedNode(MASTERVIEW* view, int32_t node, int32_t part, int32_t force)
{
    if (force == 0 && node == selectedNode && part == selectedPart)
        return 0;
    // Must come before the assignment below, while selectedNode still names the old node.
    AddNodeArea(view, selectedNode, selectedPart);
    if (node == selectedNode && part == selectedPart)
        return 1;
    // Too large an index falls back to the last node: with 5 nodes, 9 selects node 4. In an empty
    // glyph count - 1 is -1, which is again no selection.
    selectedNode = node < 0 ? -1 : std::min(node, count - 1);
    selectedPart = part;
    AddNodeArea(view, selectedNode, selectedPart);
    return 1;
}

// Tests the selected node and the handles around it, and writes part only on a hit. It gives up
// when view flags 1 and 2 are both set, since the point loop of HitTest then looks at unselected
// nodes and at handles by itself.
int32_t GLYPH::HitSelectedNode(const MASTERVIEW& view, int32_t tolerance, LPOINT probe, int32_t* part) const
{
    const int32_t s = selectedNode;
    if (s < 0 || s >= count || (view.flags & 3) == 3)
        return -1;
    auto answer = [&](int32_t node, int32_t p) {
        if (part != nullptr)
            *part = p;
        return node;
    };
    LPOINT pts[16];
    const int32_t start = FindContourStart(s), end = FindContourEnd(s);
    const uint8_t* n = GetNode(s);
    // The handle arriving at a start point is stored in the contour's last node, so the answer
    // names that node. It is tested before the point and wins if both are near.
    if (n[0] == NODE_MOVE && end > start && GetNode(end)[0] == NODE_CURVE && Points(view, *this, end, pts) &&
        Near(pts[2], probe, tolerance))
        return answer(end, 2);
    // The handle leaving a closing curve node is stored in the node after the start: with nodes 0
    // to 3 and node 3 selected, the answer is node 1, part 1.
    if (n[0] == NODE_CURVE && (selectedPart == 0 || selectedPart == 2) && s == end && start + 1 <= end &&
        GetNode(start + 1)[0] == NODE_CURVE && Points(view, *this, start + 1, pts) && Near(pts[1], probe, tolerance))
        return answer(start + 1, 1);
    if (!Points(view, *this, s, pts))
        return -1;
    if (Near(pts[0], probe, tolerance))
        return answer(s, 0);
    // Part 3 stands for the segment ending at s, so the candidates are the previous node's point
    // and both handles of this curve.
    if (selectedPart == 3) {
        LPOINT before[16];
        if (s > 0 && Points(view, *this, s - 1, before) && Near(before[0], probe, tolerance))
            return answer(s - 1, 0);
        if (n[0] == NODE_CURVE) {
            if (Near(pts[1], probe, tolerance))
                return answer(s, 1);
            if (Near(pts[2], probe, tolerance))
                return answer(s, 2);
        }
        return -1;
    }
    if (n[0] == NODE_CURVE && Near(pts[2], probe, tolerance))
        return answer(s, 2);
    // A curve node stores both handles of its segment, so the handle leaving s is point 1 of the
    // next node.
    if (s < end && GetNode(s + 1)[0] == NODE_CURVE) {
        LPOINT next[16];
        if (Points(view, *this, s + 1, next) && Near(next[1], probe, tolerance))
            return answer(s + 1, 1);
    }
    return -1;
}

// Options bit 1 searches points and handles, bit 2 searches segments, and bit 4 limits both
// searches to selected nodes. A miss returns -1 and leaves part and parameter unwritten.
int32_t GLYPH::HitTest(const MASTERVIEW& view, int32_t tolerance, LPOINT probe, int32_t options, int32_t* part,
                       double* parameter, int32_t skipped) const
{
    auto answer = [&](int32_t node, int32_t p, double u) {
        if (part != nullptr)
            *part = p;
        if (parameter != nullptr)
            *parameter = u;
        return node;
    };
    int32_t p = 0;
    const int32_t selected = HitSelectedNode(view, tolerance, probe, &p);
    // The selected node's hit wins whatever the options are, unless it names the skipped node. The
    // point loop leaves out skipped as well, but segments ending at it are still tested.
    if (selected >= 0 && selected != skipped)
        return answer(selected, p, 1.0);
    auto isSelected = [&](int32_t i) { return Node::IsSelected(GetNode(i)); };
    if ((options & 1) != 0) {
        int32_t found = -1, foundPart = 0;
        // The loop does not stop at a hit, so the last match wins: with nodes 2 and 5 on one spot
        // the answer is 5.
        for (int32_t i = 0; i < count; ++i) {
            if (i == skipped)
                continue;
            const bool sel = isSelected(i);
            if (((view.flags & 1) == 0 && !sel) || ((options & 4) != 0 && !sel))
                continue;
            LPOINT pts[16];
            if (!Points(view, *this, i, pts))
                continue;
            if (Near(pts[0], probe, tolerance)) {
                found = i;
                foundPart = 0;
                continue;
            }
            if (GetNode(i)[0] != NODE_CURVE)
                continue;
            // Without view flag 2, handles count only if the setting is on and both ends of the
            // curve are selected.
            const bool handles = (view.flags & 2) != 0 ||
                                 (EDITSETTINGS::showSelectedCurveHandles && sel && i > 0 && isSelected(i - 1));
            if (!handles)
                continue;
            if (Near(pts[1], probe, tolerance)) {
                found = i;
                foundPart = 1;
            } else if (Near(pts[2], probe, tolerance)) {
                found = i;
                foundPart = 2;
            }
        }
        if (found >= 0)
            return answer(found, foundPart, 1.0);
    }
    if ((options & 2) == 0)
        return -1;
    HITRECORD best;
    best.Init(probe.x, probe.y, tolerance);
    // Starts beyond any real distance, so the first hit is taken. The comparison in consider is
    // strict, so on a tie the earlier segment stays.
    best.foundDistanceSquared = 1e300;
    int32_t bestNode = -1, bestPart = 0;
    auto consider = [&](const HITRECORD& r, bool hit, int32_t node, int32_t segmentPart) {
        if (hit && r.foundDistanceSquared < best.foundDistanceSquared) {
            best.TakeIfCloser(r);
            bestNode = node;
            bestPart = segmentPart;
        }
    };
    const bool showHandles = (view.flags & 2) != 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* n = GetNode(i);
        const int32_t start = FindContourStart(i), end = FindContourEnd(i);
        // The segment ending at node i starts at the previous node (the
        // contour's last for a move node: the closing segment).
        const int32_t from = n[0] == NODE_MOVE ? end : i - 1;
        if (n[0] == NODE_MOVE && (end == start || (Node::Header(n) & kContourMark) != 0))
            continue;
        if ((options & 4) != 0 && !(isSelected(i) && isSelected(from)))
            continue;
        LPOINT a[16], b[16];
        if (!Points(view, *this, from, a) || !Points(view, *this, i, b))
            continue;
        HITRECORD r;
        r.Init(probe.x, probe.y, tolerance);
        if (n[0] == NODE_LINE || n[0] == NODE_MOVE) {
            if (GetNode(from)[0] == NODE_QCURVE)
                continue; // part of the quadratic piece
            consider(r, VECTOR{a[0], b[0]}.HitTest(r), i, 0);
        } else if (n[0] == NODE_CURVE) {
            consider(r, CURVE{a[0], b[1], b[2], b[0]}.HitTest(r, 40), i, 0);
        } else if (n[0] == NODE_QCURVE) {
            SPOINT q[3];
            // The quadratic piece is read from one master's stored points, so it is tested only
            // when the view shows a single master, and is mapped to the device first.
            if (view.master >= 0 && GetQuadSegment(q, i, view.master) != 0) {
                const SHORTSPLINE s{view.MapPoint(q[0].AsLongPoint()), view.MapPoint(q[1].AsLongPoint()),
                                    view.MapPoint(q[2].AsLongPoint())};
                consider(r, s.HitTest(r, 40), i, 0);
            }
            // With handles on show, the two straight legs through the control node can be hit as
            // well. They report part 3, which tells them from the curve's part 0.
            if (showHandles) {
                HITRECORD legIn, legOut;
                legIn.Init(probe.x, probe.y, tolerance);
                legOut.Init(probe.x, probe.y, tolerance);
                consider(legIn, VECTOR{a[0], b[0]}.HitTest(legIn), i, 3);
                const int32_t to = i < end ? i + 1 : start;
                LPOINT c[16];
                if (Points(view, *this, to, c))
                    consider(legOut, VECTOR{b[0], c[0]}.HitTest(legOut), i, 3);
            }
        }
    }
    if (bestNode < 0)
        return -1;
    return answer(bestNode, bestPart, best.foundParameter);
}

// Moves the points of one master only: the view's, or master 0 without a view. A view with a
// negative master changes nothing.
void GLYPH::MoveSelected(MASTERVIEW* view, SPOINT d, int32_t options)
{
    const int32_t m = view != nullptr ? view->master : 0;
    if (m < 0 || m >= masters)
        return;
    FreeTrueTypeData();
    BuildIndex();
    if (view != nullptr)
        view->ResetTouchedBox();
    auto move = [&](uint8_t* n, int32_t j) {
        SPOINT p = Node::GetPoint(n, masters, j, m);
        p.Add(d);
        Node::SetPoint(n, masters, j, m, p);
    };
    auto smooth = [](const uint8_t* n) { return (Node::Header(n) & kNodeSmooth) != 0; };
    auto area = [&](int32_t i) {
        const uint8_t* n = GetNode(i);
        const int32_t start = FindContourStart(i), end = FindContourEnd(i);
        if (n[0] == NODE_MOVE) {
            TouchNode(view, *this, end);
            if (view != nullptr && (view->flags & 0x20) != 0)
                TouchNode(view, *this, i - 1);
        } else {
            TouchNode(view, *this, i - 1);
            // A quadratic piece reaches one node further back, so with a quadratic node at 5,
            // moving node 6 touches 4 too.
            if (i - 1 > start && GetNode(i - 1)[0] == NODE_QCURVE)
                TouchNode(view, *this, i - 2);
        }
        TouchNode(view, *this, i);
        if (i < end)
            TouchNode(view, *this, i + 1);
        else
            TouchNode(view, *this, start);
    };
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* n = GetNode(i);
        if (!Node::IsSelected(n))
            continue;
        // Called on both sides of the move, so that the old and the new place are covered.
        area(i);
        move(n, 0);
        if (n[0] == NODE_CURVE) {
            // With both ends selected the whole segment shifts and keeps its shape. Otherwise only
            // the handle beside this point may follow, as the other belongs to the end that stays.
            if (i > 0 && Node::IsSelected(GetNode(i - 1))) {
                move(n, 1);
                move(n, 2);
            } else if ((options & 1) == 0 || smooth(n)) {
                move(n, 2);
            }
        }
        // The first handle of the following curve goes along with this point. A selected next node
        // is left out because it moves that handle in its own turn; doing both would shift it by
        // twice d. The contour end check keeps the move out of the next contour.
        if (i + 1 < count && i < FindContourEnd(i)) {
            uint8_t* next = GetNode(i + 1);
            if (next[0] == NODE_CURVE && !Node::IsSelected(next) && ((options & 1) == 0 || smooth(next)))
                move(next, 1);
        }
        area(i);
    }
}
