// Contour-level edits of a glyph: choosing a contour's start and reversing a
// contour.
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"

namespace {

// One node's bytes.
std::vector<uint8_t> NodeBytes(const CONTOUR& c, int32_t i)
{
    // The length comes from the node itself and the master count. The copy stays readable after
    // ReplaceNodes has put another buffer under the glyph.
    const uint8_t* n = c.GetNode(i);
    return std::vector<uint8_t>(n, n + Node::Size(n, c.masters));
}

// Flags a node keeps when it is remade as a move or line node. kContourMark is left out, so a
// rotated contour does not turn into an open one.
constexpr uint16_t kKeepBits = kNodeSelected | kNodeSmooth | kNodeSmoothHV | kNodeSmoothExtra;

} // namespace

// Builds the new outline from the nodes before first, the given ones and the rest, and takes it
// over only when complete, so a failure leaves the nodes as they were. With 10 nodes, first 4,
// oldCount 3 and 5 new nodes, the tail is 3 nodes from index 7 and the total must be 12.
bool GLYPH::SpliceNodes(int32_t first, int32_t oldCount, const std::vector<std::vector<uint8_t>>& nodes)
{
    CONTOUR rebuilt(masters);
    rebuilt.AppendNodesFrom(this, 0, first);
    for (const auto& n : nodes)
        rebuilt.AppendNode(n.data());
    rebuilt.AppendNodesFrom(this, first + oldCount, count - first - oldCount);
    if (rebuilt.error != 0 || rebuilt.count != count - oldCount + static_cast<int32_t>(nodes.size()))
        return false;
    TakeBuffer(&rebuilt);
    return true;
}

bool GLYPH::ReplaceNodes(int32_t first, int32_t oldCount, const std::vector<std::vector<uint8_t>>& nodes)
{
    OUTLINEEDIT bracket(this);
    if (!SpliceNodes(first, oldCount, nodes))
        return false;
    // Hint sets start at node numbers of the old outline.
    if (hints != nullptr && layersSwapped == 0)
        hints->ClearReplacement();
    return true;
}

// Swaps in a whole rebuilt outline, where ReplaceNodes swaps a range. It does not look at
// source->error, so the caller must test that first.
void GLYPH::TakeOutline(CONTOUR* source)
{
    OUTLINEEDIT bracket(this);
    TakeBuffer(source);
    if (hints != nullptr && layersSwapped == 0)
        hints->ClearReplacement();
}

// Rewrites the contour's nodes in rotated order so that it begins at node i. *change receives the
// difference in node count, which a caller adds to indices it holds behind this contour. An open
// contour cannot be rotated.
int32_t GLYPH::SetContourStart(int32_t i, int32_t* change)
{
    if (change != nullptr)
        *change = 0;
    if (i < 0 || i >= count || !HasOnlyKnownNodes())
        return 0;
    ClearHinting();
    OUTLINEEDIT bracket(this);
    int32_t inserted = 0;
    if (GetNode(i)[0] == NODE_QCURVE) {
        if (i == 0)
            return 0;
        // An off-curve point cannot start a contour, so the on-curve node before it is taken; the
        // call goes one level deep.
        if (GetNode(i - 1)[0] != NODE_QCURVE)
            return SetContourStart(i - 1, change);
        PrepareNodeEdit();
        // The implied midpoint of the two off-curve points becomes the start.
        std::vector<SPOINT> mid(static_cast<size_t>(masters));
        for (int32_t m = 0; m < masters; ++m) {
            const SPOINT a = Node::GetPoint(GetNode(i - 1), masters, 0, m), b = Node::GetPoint(GetNode(i), masters, 0, m);
            // Integer halves drop the fraction toward zero: 100 and 105 give 102.
            mid[static_cast<size_t>(m)] = SPOINT::Make((a.x + b.x) / 2, (a.y + b.y) / 2);
        }
        const bool selected = Node::IsSelected(GetNode(i - 1)) && Node::IsSelected(GetNode(i));
        NODEBUF b;
        b.Set(masters, static_cast<uint16_t>(NODE_LINE | (selected ? kNodeSelected : 0)), mid.data());
        // From here on i names the new midpoint, and the second off-curve point has moved to i +
        // 1.
        CONTOUR::InsertNode(b.bytes, i);
        inserted = 1;
    }
    const int32_t start = FindContourStart(i), last = FindContourEnd(i);
    if (start == i) {
        if (change != nullptr)
            *change = inserted;
        return inserted;
    }
    if ((Node::Header(GetNode(start)) & kContourMark) != 0) {
        // An open contour is cut at the node instead.
        const int32_t before = count;
        int32_t at = i;
        // CutAt writes to its index, hence the copy. It calls back into this method only for
        // closed contours, so the two do not recurse without end.
        if (CutAt(nullptr, at, 0) == 0)
            return 0;
        if (change != nullptr)
            *change = count - before + inserted;
        return 1;
    }
    std::vector<std::vector<uint8_t>> nodes;
    // The new move node at node i's point.
    {
        std::vector<SPOINT> p(static_cast<size_t>(masters));
        for (int32_t m = 0; m < masters; ++m)
            p[static_cast<size_t>(m)] = Node::GetPoint(GetNode(i), masters, 0, m);
        NODEBUF b;
        b.Set(masters, static_cast<uint16_t>(NODE_MOVE | (Node::Header(GetNode(i)) & kKeepBits)), p.data());
        nodes.emplace_back(b.bytes, b.bytes + Node::Size(b.bytes, masters));
    }
    for (int32_t k = i + 1; k <= last; ++k)
        nodes.push_back(NodeBytes(*this, k));
    // A last node that lies on the old start in every master already stands for that point.
    // Otherwise the old start comes back as a line node, since the closing segment was only
    // implied. M0 L1 L2 L3 with i = 2 gives M2 L3 L0 L1 and change 0; with L3 on M0 it gives M2 L3
    // L1 and change -1.
    bool closesOnStart = true;
    for (int32_t m = 0; m < masters; ++m)
        closesOnStart = closesOnStart && Node::GetPoint(GetNode(last), masters, 0, m)
                                             .Equals(Node::GetPoint(GetNode(start), masters, 0, m)) != 0;
    if (!closesOnStart) {
        std::vector<SPOINT> p(static_cast<size_t>(masters));
        for (int32_t m = 0; m < masters; ++m)
            p[static_cast<size_t>(m)] = Node::GetPoint(GetNode(start), masters, 0, m);
        NODEBUF b;
        b.Set(masters, static_cast<uint16_t>(NODE_LINE | (Node::Header(GetNode(start)) & kKeepBits)), p.data());
        nodes.emplace_back(b.bytes, b.bytes + Node::Size(b.bytes, masters));
    }
    // A cubic at i closes the rotated contour with its own curve.
    const int32_t upTo = GetNode(i)[0] == NODE_CURVE ? i : i - 1;
    // M0 L1 C2 L3 started at 2 becomes M2 L3 L0 L1 C2, one node more, because the new move node
    // does not hold the curve's controls.
    for (int32_t k = start + 1; k <= upTo; ++k)
        nodes.push_back(NodeBytes(*this, k));
    const int32_t before = last - start + 1;
    ReplaceNodes(start, before, nodes);
    if (change != nullptr)
        *change = static_cast<int32_t>(nodes.size()) - before + inserted;
    return 1;
}

// Returns the change in node count, so 0 can also be a success. With a map, hinting is left alone
// and map[old] gives the new index. Closed M0 C1 L2 becomes M0 L2 L1 C0: the result is 1 and, for
// a contour at index 0, the map is 0, 2, 1.
int32_t GLYPH::ReverseContour(int32_t i, std::vector<int32_t>* map)
{
    if (i < 0 || i >= count || !HasOnlyKnownNodes())
        return 0;
    if (map == nullptr)
        ClearHinting();
    const int32_t start = FindContourStart(i), last = FindContourEnd(i);
    const int32_t n = last - start + 1;
    // Points in drawing order (the start first), with the segment kinds.
    struct Item
    {
        uint8_t kind;
        uint16_t bits;
        std::vector<SPOINT> on, c1, c2; // per master; controls of the segment that ends here
        int32_t index;
    };
    std::vector<Item> items;
    for (int32_t k = start; k <= last; ++k) {
        const uint8_t* node = GetNode(k);
        // Kind and flags are kept apart, since reversing changes a node's kind but not its flags.
        Item it{node[0], static_cast<uint16_t>(Node::Header(node) & 0xFF00), {}, {}, {}, k};
        for (int32_t m = 0; m < masters; ++m) {
            it.on.push_back(Node::GetPoint(node, masters, 0, m));
            if (node[0] == NODE_CURVE) {
                it.c1.push_back(Node::GetPoint(node, masters, 1, m));
                it.c2.push_back(Node::GetPoint(node, masters, 2, m));
            }
        }
        items.push_back(it);
    }
    std::vector<Item> out;
    std::vector<int32_t> order; // old index of each new node
    const bool open = (items[0].bits & kContourMark) != 0;
    if (open) {
        // An open contour runs from its last node back to its move node.
        Item move = items[static_cast<size_t>(n - 1)];
        move.kind = NODE_MOVE;
        // The new move node takes over the flags of the old start, contour mark included, so the
        // contour stays open.
        move.bits = items[0].bits;
        move.c1.clear();
        move.c2.clear();
        out.push_back(move);
        order.push_back(items[static_cast<size_t>(n - 1)].index);
        for (int32_t k = n - 2; k >= 0; --k) {
            const Item& cur = items[static_cast<size_t>(k)];
            const Item& after = items[static_cast<size_t>(k + 1)];
            Item node = cur;
            node.c1.clear();
            node.c2.clear();
            node.bits = static_cast<uint16_t>(cur.bits & ~kContourMark);
            if (after.kind == NODE_CURVE) {
                node.kind = NODE_CURVE;
                // The curve that ran to the next node now ends here, so its controls swap: M0
                // C1(a, b) reversed is M1 C0(b, a).
                node.c1 = after.c2;
                node.c2 = after.c1;
            } else {
                node.kind = cur.kind == NODE_QCURVE ? NODE_QCURVE : NODE_LINE;
            }
            out.push_back(node);
            order.push_back(cur.index);
        }
    }
    Item first = items[0];
    if (!open) {
    out.push_back(first);
    order.push_back(items[0].index);
    // Going backward: the segment that ended at items[k] now ends at items[k - 1].
    for (int32_t k = n - 1; k >= 1; --k) {
        const Item& cur = items[static_cast<size_t>(k)];
        const Item& after = items[static_cast<size_t>((k + 1) % n)]; // the segment from cur to after
        Item node = cur;
        node.c1.clear();
        node.c2.clear();
        if (k == n - 1) {
            // The closing segment from the last node to the start was a line (or a quadratic run).
            node.kind = cur.kind == NODE_QCURVE ? NODE_QCURVE : NODE_LINE;
        } else if (after.kind == NODE_CURVE) {
            node.kind = NODE_CURVE;
            node.c1 = after.c2;
            node.c2 = after.c1;
        } else {
            node.kind = cur.kind == NODE_QCURVE ? NODE_QCURVE : NODE_LINE;
        }
        out.push_back(node);
        order.push_back(cur.index);
    }
    // The segment from items[1] back to the start: the kind of items[1]'s old segment.
    if (n > 1 && items[1].kind == NODE_CURVE) {
        // A line back to the start is implied and needs no node, but a curve needs one to hold its
        // controls.
        Item close = items[0];
        close.kind = NODE_CURVE;
        close.c1 = items[1].c2;
        close.c2 = items[1].c1;
        close.bits = static_cast<uint16_t>(items[0].bits & ~kContourMark);
        out.push_back(close);
        order.push_back(-1);
    }
    }
    std::vector<std::vector<uint8_t>> nodes;
    for (size_t k = 0; k < out.size(); ++k) {
        const Item& it = out[k];
        // Points are grouped by role, then by master: for two masters on, on, c1, c1, c2, c2.
        std::vector<SPOINT> pts = it.on;
        if (it.kind == NODE_CURVE) {
            pts.insert(pts.end(), it.c1.begin(), it.c1.end());
            pts.insert(pts.end(), it.c2.begin(), it.c2.end());
        }
        const uint16_t kind = k == 0 ? NODE_MOVE : it.kind;
        NODEBUF b;
        b.Set(masters, static_cast<uint16_t>(kind | (k == 0 ? it.bits : it.bits & ~kContourMark)), pts.data());
        nodes.emplace_back(b.bytes, b.bytes + Node::Size(b.bytes, masters));
    }
    const int32_t before = n;
    // With a map the references are the caller's to renumber.
    if (!(map != nullptr ? SpliceNodes(start, before, nodes) : ReplaceNodes(start, before, nodes))) {
        // An empty map tells a failed splice from a reversal that kept the node count.
        if (map != nullptr)
            map->clear();
        return 0;
    }
    const int32_t delta = static_cast<int32_t>(nodes.size()) - before;
    if (map != nullptr) {
        // count is already the new one here, so count - delta is the old size. Nodes behind the
        // contour move by delta.
        map->assign(static_cast<size_t>(count - delta), -1);
        for (int32_t k = 0; k < start; ++k)
            (*map)[static_cast<size_t>(k)] = k;
        for (size_t k = 0; k < order.size(); ++k)
            if (order[k] >= 0)
                (*map)[static_cast<size_t>(order[k])] = start + static_cast<int32_t>(k);
        for (int32_t k = last + 1; k < count - delta; ++k)
            (*map)[static_cast<size_t>(k)] = k + delta;
    }
    return delta;
}
