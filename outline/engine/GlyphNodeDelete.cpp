// Deleting the nodes in a rectangle or all flagged nodes of a glyph, and
// snapping a point to the grid, metrics, outlines, stems, guides, a point
// list and anchors.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "outline/engine/CURVE.h"
#include "outline/engine/EDITSETTINGS.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTDATA.h"
#include "outline/engine/MASTERVIEW.h"

// Walks the nodes once and hands each hit to DeleteNode, which does the repair work. A null view
// is allowed: a default MASTERVIEW then supplies the points and flags, while DeleteNode still
// receives the null.
void GLYPH::DeleteNodesInRect(MASTERVIEW* view, const SRECT& rect)
{
    if (view != nullptr)
        view->ResetTouchedBox();
    MASTERVIEW plain;
    const MASTERVIEW& v = view != nullptr ? *view : plain;
    const bool allHandles = (v.flags & 2) != 0;
    // The index has no step of its own, because a removal brings the following node down to i.
    // Each pass must either advance i or shrink used, otherwise the loop would not end.
    for (int32_t i = 0; i < count;) {
        SPOINT pts[16];
        const uint8_t* n = GetNode(i);
        if (v.GetNodePoints(n, pts, masters, 0) <= 0) {
            ++i;
            continue;
        }
        int32_t handle = -1;
        // Control 1 leaves from node i - 1, so it counts when that node is selected, or when node
        // i is selected with kind 3. Controls are tested before the end point. For a curve with
        // control 1 and its end in the rectangle, the first pass turns it into a line, used
        // shrinks, and the second pass at the same index deletes the end point.
        if (n[0] == NODE_CURVE && rect.Contains(pts[1]) &&
            (allHandles || i - 1 == selectedNode || (i == selectedNode && selectedKind == 3)))
            handle = 1;
        else if (n[0] == NODE_CURVE && rect.Contains(pts[2]) && (allHandles || i == selectedNode))
            handle = 2;
        else if (rect.Contains(pts[0]))
            handle = 0;
        if (handle < 0) {
            ++i;
            continue;
        }
        const int32_t before = used;
        DeleteNode(view, i, handle);
        // Visit the same index again only when the outline shrank (some
        // deletions leave the node where it is).
        if (used >= before)
            ++i;
    }
}

// Rebuilds the outline without the flagged nodes in a separate contour and swaps it in at the end.
// Returns 1 after a rebuild, and 0 when no node is flagged, a node kind is unknown or building
// failed.
int32_t GLYPH::DeleteFlaggedNodes()
{
    bool any = false;
    for (int32_t i = 0; i < count && !any; ++i)
        any = Node::IsSelected(GetNode(i));
    if (!any || !HasOnlyKnownNodes())
        return 0;
    OUTLINEEDIT bracket(this);
    PrepareNodeEdit();
    CONTOUR out(masters);
    // Old node -> new node for the stored commands (phantom points last).
    std::vector<int32_t> map(static_cast<size_t>(count) + 2, -1);
    // One curve per master that gathers the flagged cubics since the last kept node, valid only
    // while hasPending is set.
    std::vector<CURVE> pending(static_cast<size_t>(masters));
    auto lp = [&](const uint8_t* n, int32_t j, int32_t m) { return Node::GetPoint(n, masters, j, m).AsLongPoint(); };
    for (int32_t s = 0; s < count;) {
        const int32_t e = FindContourEnd(s);
        // Read up front because the move node may itself be flagged, and its contour mark has to
        // pass to whichever node starts the contour instead.
        const uint16_t moveHeader = Node::Header(GetNode(s));
        bool first = true, hasPending = false;
        int32_t lastKept = -1; // the node the next kept segment starts at
        for (int32_t k = s; k <= e; ++k) {
            const uint8_t* n = GetNode(k);
            if (Node::IsSelected(n)) {
                // While lastKept is -1 no kept node exists for a joined curve to start from, so
                // flagged curves at the head of a contour are simply dropped.
                if (n[0] == NODE_CURVE && lastKept >= 0) {
                    for (int32_t m = 0; m < masters; ++m) {
                        const CURVE c{hasPending ? pending[static_cast<size_t>(m)].start : lp(GetNode(k - 1), 0, m),
                                      lp(n, 1, m), lp(n, 2, m), lp(n, 0, m)};
                        if (hasPending)
                            pending[static_cast<size_t>(m)].JoinWithCurve(c, true, true);
                        else
                            pending[static_cast<size_t>(m)] = c;
                    }
                    hasPending = true;
                } else {
                    // A flagged node that is not a cubic ends the run, so the next kept curve goes
                    // out with its own controls.
                    hasPending = false;
                }
                continue;
            }
            NODEBUF b;
            // Points are stored row by row, one row per point index and one column per master.
            // With two masters, control 1 of master 1 is at index 1 * 2 + 1 = 3.
            std::vector<SPOINT> pts(static_cast<size_t>(masters) * 3);
            const int32_t np = Node::Points(n);
            for (int32_t j = 0; j < np; ++j)
                for (int32_t m = 0; m < masters; ++m)
                    pts[static_cast<size_t>(j * masters + m)] = Node::GetPoint(n, masters, j, m);
            // Turning the node into a move drops the segment that led to it. A contour whose nodes
            // are all flagged never gets here and vanishes from the result.
            if (first) {
                // The first kept node starts the contour.
                b.Set(masters, static_cast<uint16_t>(NODE_MOVE | (moveHeader & kContourMark) |
                                                     (Node::Header(n) & 0x7000)),
                      pts.data());
                first = false;
            } else if (n[0] == NODE_CURVE && hasPending) {
                // The smooth flags of the two surviving end nodes are passed to the join, one for
                // each end of the merged curve.
                const bool keepStart = (Node::Header(GetNode(lastKept)) & kNodeSmooth) != 0;
                const bool keepEnd = (Node::Header(n) & kNodeSmooth) != 0;
                for (int32_t m = 0; m < masters; ++m) {
                    CURVE joined = pending[static_cast<size_t>(m)];
                    joined.JoinWithCurve(CURVE{joined.end, lp(n, 1, m), lp(n, 2, m), lp(n, 0, m)}, keepStart, keepEnd);
                    // Only the two control rows are replaced; row 0 keeps the node's own end
                    // point.
                    pts[static_cast<size_t>(masters + m)] = SPOINT::Make(joined.control1.x, joined.control1.y);
                    pts[static_cast<size_t>(2 * masters + m)] = SPOINT::Make(joined.control2.x, joined.control2.y);
                }
                b.Set(masters, static_cast<uint16_t>(Node::Header(n) & ~0x7000), pts.data());
            } else {
                b.Set(masters, Node::Header(n), pts.data());
            }
            // Must be read before the append, while out.count is still the index the node is about
            // to get.
            map[static_cast<size_t>(k)] = out.count;
            out.AppendNode(b.bytes);
            hasPending = false;
            lastKept = k;
        }
        s = e + 1;
    }
    if (out.error != 0)
        return 0;
    map[static_cast<size_t>(count)] = out.count;
    map[static_cast<size_t>(count) + 1] = out.count + 1;
    RemapHintingPoints(map.data(), static_cast<int32_t>(map.size()));
    TakeOutline(&out);
    if (selectedNode >= count)
        selectedNode = -1;
    UpdateHintFlags();
    return 1;
}

// Runs the enabled stages in a fixed order, each starting from the point the earlier ones left, so
// the later stages have the last word. The result is handed back through point; the return value
// is 0 in every case.
int32_t GLYPH::SnapPoint(const MASTERVIEW& view, int32_t tolerance, int32_t kinds, SPOINT& point,
                         const HINTDATA* furtherGuides, const CONTOUR* outline,
                         const std::vector<SPOINT>* points) const
{
    const int32_t m = view.master >= 0 && view.master < masters ? view.master : 0;
    // Distances are taken after mapping through the view, so tolerance is in mapped units. The
    // 64-bit operand keeps the subtraction from overflowing.
    auto dx = [&](int32_t a, int32_t b) { return std::llabs(int64_t{view.MapX(a)} - view.MapX(b)); };
    auto dy = [&](int32_t a, int32_t b) { return std::llabs(int64_t{view.MapY(a)} - view.MapY(b)); };
    // A stage needs its bit in kinds and also its view flag; a flag of 0 means that kinds alone
    // decides.
    auto on = [&](int32_t kind, int32_t flag) { return (kinds & kind) != 0 && (flag == 0 || (view.flags & flag) != 0); };
    // Each stage snaps x and y independently; a later success overrides.
    auto snapAxes = [&](const std::vector<int32_t>& xs, const std::vector<int32_t>& ys) {
        NEAREST sx{point.x}, sy{point.y};
        for (int32_t x : xs)
            sx.Try(x, dx(point.x, x), tolerance);
        for (int32_t y : ys)
            sy.Try(y, dy(point.y, y), tolerance);
        point = SPOINT::Make(sx.value, sy.value);
    };
    auto nearestOnOutline = [&](const CONTOUR& c) {
        // Empty outlines and those of 500 nodes or more are skipped and leave the point alone.
        if (c.count == 0 || c.count >= 500)
            return;
        GLYPH copy(c.masters);
        copy.Copy(c);
        const LPOINT probe = view.MapPoint(point.AsLongPoint());
        int32_t part = 0;
        double u = 1.0;
        const int32_t hit = copy.HitTest(view, tolerance, probe, 2, &part, &u, -1);
        if (hit < 0)
            return;
        // The hit is found in mapped coordinates, so the point on the segment has to go back
        // through the scaler before it can be stored.
        const LPOINT at = copy.PointOnSegment(&view, hit, part, u, nullptr);
        const LPOINT back = view.scaler != nullptr ? view.scaler->UnmapPoint(at) : at;
        point = SPOINT::Make(back.x, back.y);
    };
    if (on(0x8, 0x80000)) {
        // The nearest grid line is the one candidate per axis: with gridX 10, x = 23 offers 20 and
        // x = 27 offers 30. A step of 0 offers none, which also avoids dividing by zero.
        std::vector<int32_t> xs, ys;
        if (view.gridX > 0)
            xs.push_back(view.gridX * RoundNearestHalfDownToInt(static_cast<double>(point.x) / view.gridX));
        if (view.gridY > 0)
            ys.push_back(view.gridY * RoundNearestHalfDownToInt(static_cast<double>(point.y) / view.gridY));
        snapAxes(xs, ys);
    }
    if (on(0x20, 0x800)) {
        const GLYPHADVANCE a = GetAdvance(m);
        std::vector<int32_t> ys{0};
        if (a.y != 0)
            ys.push_back(a.y);
        if (masterValues != nullptr && masterValues[m] != 0)
            ys.push_back(masterValues[m]);
        snapAxes({0, a.x}, ys);
    }
    if (on(0x40, 0x2000) && outline != nullptr)
        nearestOnOutline(*outline);
    if (on(0x1, 0x10000) && hints != nullptr) {
        std::vector<int32_t> xs, ys;
        for (int32_t r = 0; r < hints->CountHorizontal(); ++r) {
            // Hints are stored hint by hint with one entry per master: with two masters, hint 3 of
            // master 1 is at 3 * 2 + 1 = 7. The clamp covers hints that have fewer masters than
            // the glyph. Both edges, a and a + b, are offered.
            const ITEM4A& it = hints->horizontal[static_cast<size_t>(r * hints->masters + std::min(m, hints->masters - 1))];
            ys.push_back(it.a);
            ys.push_back(it.a + it.b);
        }
        for (int32_t r = 0; r < hints->CountVertical(); ++r) {
            const ITEM4A& it = hints->vertical[static_cast<size_t>(r * hints->masters + std::min(m, hints->masters - 1))];
            xs.push_back(it.a);
            xs.push_back(it.a + it.b);
        }
        snapAxes(xs, ys);
    }
    if (on(0x2, 0x40000)) {
        // Horizontal guides fix y, vertical ones x, each where the point is.
        for (const HINTDATA* g : {static_cast<const HINTDATA*>(guides), furtherGuides}) {
            if (g == nullptr)
                continue;
            std::vector<int32_t> xs, ys;
            const int32_t gm = std::min(m, g->masters - 1);
            // Starts at the wanted master and steps by the number of masters: for master 1 of 2 it
            // visits 1, 3, 5.
            for (size_t r = static_cast<size_t>(gm); r < g->horizontal.size(); r += static_cast<size_t>(g->masters))
                ys.push_back(HINTDATA::GuideAt(g->horizontal[r], point.x));
            for (size_t r = static_cast<size_t>(gm); r < g->vertical.size(); r += static_cast<size_t>(g->masters))
                xs.push_back(HINTDATA::GuideAt(g->vertical[r], point.y));
            snapAxes(xs, ys);
        }
    }
    if (on(0x10, 0)) {
        if (points != nullptr) {
            // With separate axes, x may come from one point of the list and y from another.
            // Otherwise both must be within tolerance of the same point, and the first such point
            // in list order wins, even if a later one is nearer.
            if (EDITSETTINGS::separateSnapAxes) {
                std::vector<int32_t> xs, ys;
                for (const SPOINT& p : *points) {
                    xs.push_back(p.x);
                    ys.push_back(p.y);
                }
                snapAxes(xs, ys);
            } else {
                for (const SPOINT& p : *points)
                    if (dx(point.x, p.x) <= tolerance && dy(point.y, p.y) <= tolerance) {
                        point = p;
                        break;
                    }
            }
        } else {
            nearestOnOutline(*this);
        }
    }
    if (on(0x200, 0x800000) && anchors != nullptr) {
        // The first anchor within tolerance on both axes is taken, not the nearest.
        for (const ANCHOR& a : anchors->anchors) {
            const LPOINT p = a.positions[std::min(m, MAXMASTERS - 1)];
            if (dx(point.x, p.x) <= tolerance && dy(point.y, p.y) <= tolerance) {
                point = SPOINT::Make(p.x, p.y);
                break;
            }
        }
    }
    return 0;
}
