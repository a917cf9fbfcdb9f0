// Cutting a glyph's outline with a straight line, and uniting one contour
// with the rest. Both rewrite the whole outline through walks of single
// masters; the masters' results become one outline only when they agree
// node for node.
#include <cmath>
#include <memory>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/OVERLAP.h"
#include "outline/engine/RENDER_ITERATOR.h"
#include "outline/engine/SIMPLE_ITERATOR.h"


int32_t GLYPH::CutWithLine(MASTERVIEW* view, const VECTOR& line, int32_t master, int32_t flags)
{
    if (count == 0 || master < 0 || master >= masters || !HasOnlyKnownNodes() || line.OutOfRange())
        return 0;
    CONTOUR walked(1);
    BREAK_ITERATOR writer(&walked);
    std::vector<std::unique_ptr<CONTOUR>> outs;
    std::vector<std::unique_ptr<BREAK_ITERATOR>> writers;
    std::vector<CONTOUR_ITERATOR*> extras;
    for (int32_t m = 0; m < masters; ++m) {
        outs.push_back(std::make_unique<CONTOUR>(1));
        writers.push_back(std::make_unique<BREAK_ITERATOR>(outs.back().get()));
        extras.push_back(writers.back().get());
    }
    INTERSECT_ITERATOR cutter(line, &writer, extras.data());
    Walk(&cutter, master, 0, 0);
    if (cutter.found == 0)
        return 0;
    std::vector<const CONTOUR*> parts;
    for (const auto& o : outs)
        parts.push_back(o.get());
    CONTOUR merged(masters);
    if (!MergeMasterOutlines(parts, merged))
        return 0;
    // The cut points, as the walked master has them.
    std::vector<SPOINT> cuts;
    const CONTOUR& own = *outs[static_cast<size_t>(master)];
    const BREAK_ITERATOR& ownWriter = *writers[static_cast<size_t>(master)];
    for (int32_t k = 0; k < ownWriter.breaks.count; ++k) {
        const int32_t node = ownWriter.breaks.data[k];
        if (node >= 0 && node < own.count)
            cuts.push_back(Node::GetPoint(own.GetNode(node), 1, 0, 0));
    }
    if (view != nullptr)
        view->AddNodeRange(*this, 0, count - 1);
    const int32_t before = count;
    OUTLINEEDIT bracket(this);
    ClearHinting();
    if (hints != nullptr)
        hints->replacement.clear();
    TakeOutline(&merged);
    selectedNode = -1;
    if ((flags & 1) != 0) {
        for (const SPOINT& p : cuts) {
            for (int32_t i = 0; i < count; ++i) {
                if (GetNode(i)[0] == NODE_QCURVE || Node::GetPoint(GetNode(i), masters, 0, master).NotEquals(p))
                    continue;
                int32_t at = i;
                if (CutAt(nullptr, at, 1) != 0) {
                    CutAt(nullptr, at, 0);
                    break;
                }
            }
        }
    }
    // The new edges run between the cuts: both must lie on the line.
    auto onLine = [&line](SPOINT p) {
        const double dx = static_cast<double>(line.end.x) - line.start.x, dy = static_cast<double>(line.end.y) - line.start.y;
        const double length = std::hypot(dx, dy);
        return length > 0 && std::fabs((p.x - line.start.x) * dy - (p.y - line.start.y) * dx) <= length;
    };
    if ((flags & 2) != 0 && cuts.size() == 2 && onLine(cuts[0]) && onLine(cuts[1]))
        SplitOrConnectAtCuts(cuts[0], cuts[1], master);
    MarkSmoothNodes(0);
    UpdateHintFlags();
    if (view != nullptr)
        view->AddNodeRange(*this, 0, count - 1);
    return count != before ? 1 : 0;
}

int32_t GLYPH::SplitOrConnectAtCuts(SPOINT a, SPOINT b, int32_t master)
{
    // The first on-curve node at the point on a closed contour, leaving out
    // the contour that starts at `other`.
    auto find = [&](SPOINT p, int32_t other) {
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* n = GetNode(i);
            const int32_t start = FindContourStart(i);
            if (start == other || n[0] == NODE_QCURVE || Node::GetPoint(n, masters, 0, master).NotEquals(p))
                continue;
            if ((Node::Header(GetNode(start)) & kContourMark) == 0)
                return i;
        }
        return -1;
    };
    if (a.Equals(b))
        return 0;
    int32_t ia = find(a, -1), ib = find(b, -1);
    if (ia < 0 || ib < 0)
        return 0;
    const bool same = FindContourStart(ia) == FindContourStart(ib);
    // Each contour is made to start at its cut; indexes are found again
    // after every rotation, which may add a closing node.
    SetContourStart(ia, nullptr);
    ia = FindContourStart(ia);
    if (same) {
        ib = -1;
        for (int32_t i = ia + 1; i <= FindContourEnd(ia) && ib < 0; ++i)
            if (GetNode(i)[0] != NODE_QCURVE && Node::GetPoint(GetNode(i), masters, 0, master).Equals(b))
                ib = i;
    } else {
        ib = find(b, ia);
        if (ib >= 0) {
            SetContourStart(ib, nullptr);
            ib = FindContourStart(ib);
            ia = find(a, ib);
        }
    }
    if (ia < 0 || ib < 0 || (!same && (FindContourStart(ia) != ia || FindContourStart(ib) != ib)))
        return 0;
    auto nodeAt = [&](uint16_t header, int32_t from) {
        std::vector<SPOINT> row;
        for (int32_t m = 0; m < masters; ++m)
            row.push_back(Node::GetPoint(GetNode(from), masters, 0, m));
        NODEBUF n;
        n.Set(masters, header, row.data());
        return std::vector<uint8_t>(n.bytes, n.bytes + Node::Size(n.bytes, masters));
    };
    auto copy = [&](std::vector<std::vector<uint8_t>>& out, int32_t first, int32_t last) {
        for (int32_t k = first; k <= last; ++k) {
            const uint8_t* n = GetNode(k);
            out.emplace_back(n, n + Node::Size(n, masters));
        }
    };
    auto returnsToStart = [&](int32_t end, int32_t start) {
        return Node::SamePoint0(GetNode(end), GetNode(start), masters) != 0;
    };
    std::vector<std::vector<uint8_t>> nodes;
    const int32_t endA = FindContourEnd(ia);
    if (same) {
        // A line a-b that already is an edge of the contour splits nothing.
        if ((ib == ia + 1 && GetNode(ib)[0] == NODE_LINE) || (ib == endA && !returnsToStart(endA, ia)))
            return 0;
        // a .. b closes back to a along the line; b .. the end, with the way
        // back to a, closes to b along it.
        copy(nodes, ia, ib);
        nodes.push_back(nodeAt(static_cast<uint16_t>(NODE_MOVE | (Node::Header(GetNode(ib)) & kNodeSelected)), ib));
        copy(nodes, ib + 1, endA);
        if (!returnsToStart(endA, ia))
            nodes.push_back(nodeAt(NODE_LINE, ia));
        ReplaceNodes(ia, endA - ia + 1, nodes);
        return 1;
    }
    // Two closed contours become one: round the first from a back to a,
    // along the line to b, round the second back to b, and along the line
    // to a as the closing segment.
    const int32_t endB = FindContourEnd(ib);
    copy(nodes, ia, endA);
    if (!returnsToStart(endA, ia))
        nodes.push_back(nodeAt(NODE_LINE, ia));
    nodes.push_back(nodeAt(NODE_LINE, ib));
    copy(nodes, ib + 1, endB);
    if (!returnsToStart(endB, ib))
        nodes.push_back(nodeAt(NODE_LINE, ib));
    CONTOUR rebuilt(masters);
    const int32_t firstStart = ia < ib ? ia : ib;
    for (int32_t s = 0; s < count;) {
        const int32_t e = FindContourEnd(s);
        if (s == firstStart) {
            for (const auto& n : nodes)
                rebuilt.AppendNode(n.data());
        } else if (s != ia && s != ib) {
            rebuilt.AppendNodesFrom(this, s, e - s + 1);
        }
        s = e + 1;
    }
    if (rebuilt.error != 0)
        return 0;
    TakeOutline(&rebuilt);
    return 1;
}

int32_t GLYPH::CombineContourWithRest(int32_t i, int32_t master)
{
    (void)master; // every master is combined on its own
    if (i < 0 || i >= count || !HasOnlyKnownNodes())
        return 0;
    const int32_t start = FindContourStart(i), end = FindContourEnd(i);
    CONTOUR taken(masters), rest(masters);
    rest.AppendNodesFrom(this, 0, start);
    taken.AppendNodesFrom(this, start, end - start + 1);
    rest.AppendNodesFrom(this, end + 1, count - end - 1);
    CONTOUR merged(masters);
    if (const int32_t code = UniteEachMaster(rest, taken, merged); code != 0)
        return code;
    // Open contours take no part; they stay as they were.
    for (int32_t s = 0; s < count;) {
        const int32_t e = FindContourEnd(s);
        if ((Node::Header(GetNode(s)) & kContourMark) != 0)
            merged.AppendNodesFrom(this, s, e - s + 1);
        s = e + 1;
    }
    if (merged.error != 0)
        return kOverlapNoMemory;
    ClearHinting();
    if (hints != nullptr)
        hints->replacement.clear();
    TakeOutline(&merged);
    selectedNode = -1;
    MarkSmoothNodes(0);
    UpdateHintFlags();
    return 0;
}
