// Nodes moved onto guidelines, the grid and stem edges. A moved node takes
// the handles attached to it along, as a drag of the node would.
#include <cstdlib>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTDATA.h"
#include "outline/engine/MASTERVIEW.h"

// Axis 1 moves x and any other axis moves y. The result is 1 as soon as a node lies on the old
// guideline; with apply 0 the search stops there and nothing is changed.
int32_t GLYPH::MoveNodesWithGuideline(MASTERVIEW* view, const ITEM4A& oldGuide, const ITEM4A& newGuide, int32_t axis,
                                      int32_t tolerance, int32_t apply)
{
    const int32_t m = view != nullptr ? view->master : 0;
    if (m < 0 || m >= masters || !HasOnlyKnownNodes())
        return 0;
    int32_t result = 0;
    for (int32_t i = 0; i < count; ++i) {
        const SPOINT p = Node::GetPoint(GetNode(i), masters, 0, m);
        // The other coordinate says where along the guideline the node sits, so each guideline is
        // evaluated at the node's own place.
        const int32_t coordinate = axis == 1 ? p.x : p.y, other = axis == 1 ? p.y : p.x;
        const int32_t from = HINTDATA::GuideAt(oldGuide, other), to = HINTDATA::GuideAt(newGuide, other);
        // The tolerance limits how far the guideline moved at this node, while the node itself
        // must be within 1 unit of the old position. With 100 moved to 104 and a tolerance of 5, a
        // node at 101 goes to 104 and one at 102 stays.
        if (std::abs(to - from) > tolerance || std::abs(coordinate - from) > 1)
            continue;
        result = 1;
        if (apply == 0)
            return 1;
        // Already in place: the node counts for the result, but the hinting is not cleared for it.
        if (to == coordinate)
            continue;
        ClearHinting();
        // The node is handed to the view before and after the move, so both its old and its new
        // place are covered.
        if (view != nullptr)
            view->AddNode(GetNode(i), masters, 0);
        // Dragged onto the new guideline, its handles and smooth joins following.
        if (BeginDrag(view, i, 0, 1.0, 0) >= 0)
            DragTo(view, axis == 1 ? SPOINT::Make(to, p.y) : SPOINT::Make(p.x, to));
        if (view != nullptr)
            view->AddNode(GetNode(i), masters, 0);
    }
    FreeDrag();
    return result;
}

// Grid, stems and guidelines are tried in that order, and x and y are settled separately, so a
// node can take x from a guideline and y from the grid. Each kind needs both its bit in kinds and
// its flag in the view.
int32_t GLYPH::SnapNodesToHints(MASTERVIEW* view, int32_t tolerance, int32_t kinds)
{
    if (view == nullptr || view->master < 0 || view->master >= masters || !HasOnlyKnownNodes())
        return 0;
    const MASTERVIEW& v = *view;
    const int32_t m = v.master;
    auto on = [&](int32_t kind, int32_t flag) { return (kinds & kind) != 0 && (v.flags & flag) != 0; };
    // Distances are taken between mapped positions, so the tolerance is in the view's units and
    // not the outline's. Widening first keeps the subtraction from overflowing.
    auto dx = [&](int32_t a, int32_t b) { return std::llabs(int64_t{v.MapX(a)} - v.MapX(b)); };
    auto dy = [&](int32_t a, int32_t b) { return std::llabs(int64_t{v.MapY(a)} - v.MapY(b)); };
    // A stem's real edges: both, or the one of a ghost.
    auto edges = [](const ITEM4A& stem, std::vector<int32_t>& out) {
        // Width -21 leaves only the second edge and -20 only the first: position 100 with width
        // -21 gives 79 alone.
        if (stem.b != -21)
            out.push_back(stem.a);
        if (stem.b != -20)
            out.push_back(stem.a + stem.b);
    };
    int32_t moved = 0;
    for (int32_t i = 0; i < count; ++i) {
        const SPOINT p = Node::GetPoint(GetNode(i), masters, 0, m);
        int32_t x = p.x, y = p.y;
        // Distances start from the node's original point, not from what an earlier kind chose, so
        // the kinds do not add up.
        auto stage = [&](const std::vector<int32_t>& xs, const std::vector<int32_t>& ys) {
            NEAREST nx{p.x}, ny{p.y};
            for (int32_t c : xs)
                nx.Try(c, dx(p.x, c), tolerance);
            for (int32_t c : ys)
                ny.Try(c, dy(p.y, c), tolerance);
            // A later kind overrides where it found something.
            if (nx.distance != INT64_MAX)
                x = nx.value;
            if (ny.distance != INT64_MAX)
                y = ny.value;
        };
        if (on(0x8, 0x80000)) {
            std::vector<int32_t> xs, ys;
            // The check also keeps a zero grid out of the division. With a grid of 10, x = 47
            // becomes 4.7, then 5, then 50.
            if (v.gridX > 0)
                xs.push_back(v.gridX * RoundNearestHalfDownToInt(static_cast<double>(p.x) / v.gridX));
            if (v.gridY > 0)
                ys.push_back(v.gridY * RoundNearestHalfDownToInt(static_cast<double>(p.y) / v.gridY));
            stage(xs, ys);
        }
        if (on(0x1, 0x10000) && hints != nullptr && hints->masters == masters) {
            std::vector<int32_t> xs, ys;
            // A stem takes one entry per master, so starting at m and stepping by masters stays in
            // one master: with two masters and m = 1, entries 1, 3, 5. The master counts compared
            // above make that step valid.
            for (size_t r = static_cast<size_t>(m); r < hints->horizontal.size(); r += static_cast<size_t>(masters))
                edges(hints->horizontal[r], ys);
            for (size_t r = static_cast<size_t>(m); r < hints->vertical.size(); r += static_cast<size_t>(masters))
                edges(hints->vertical[r], xs);
            stage(xs, ys);
        }
        if (on(0x2, 0x40000) && guides != nullptr && guides->masters == masters) {
            std::vector<int32_t> xs, ys;
            for (size_t r = static_cast<size_t>(m); r < guides->horizontal.size(); r += static_cast<size_t>(masters))
                ys.push_back(HINTDATA::GuideAt(guides->horizontal[r], p.x));
            for (size_t r = static_cast<size_t>(m); r < guides->vertical.size(); r += static_cast<size_t>(masters))
                xs.push_back(HINTDATA::GuideAt(guides->vertical[r], p.y));
            stage(xs, ys);
        }
        if (x == p.x && y == p.y)
            continue;
        // Cleared once, before the first node that moves; a call that moves nothing leaves the
        // hinting alone.
        if (moved == 0)
            ClearHinting();
        moved = 1;
        view->AddNode(GetNode(i), masters, 0);
        if (BeginDrag(view, i, 0, 1.0, 0) >= 0)
            DragTo(view, SPOINT::Make(x, y));
        view->AddNode(GetNode(i), masters, 0);
    }
    FreeDrag();
    return moved;
}
