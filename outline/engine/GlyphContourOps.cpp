// Contour edits of a glyph beyond start and direction: automatic starts,
// reordering, cutting, opening and joining contours, and extracting,
// deleting and duplicating the selected segments.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "outline/engine/EDITSETTINGS.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/MASTERVIEW.h"

namespace {

// Cleared where a node becomes the end of an open contour and has no second segment to be smooth
// with.
constexpr uint16_t kSmoothBits = kNodeSmooth | kNodeSmoothHV | kNodeSmoothExtra;

using NodeBytes = std::vector<uint8_t>;

NodeBytes BytesOf(const CONTOUR& c, int32_t i)
{
    const uint8_t* n = c.GetNode(i);
    return NodeBytes(n, n + Node::Size(n, c.masters));
}

// A node of the given kind and bits at the points of node i (point 0 only
// unless the kind keeps all of them).
NodeBytes Remade(const CONTOUR& c, int32_t i, uint8_t kind, uint16_t bits)
{
    const uint8_t* n = c.GetNode(i);
    std::vector<SPOINT> p(static_cast<size_t>(c.masters) * 3);
    // When the kind changes only point 0 is kept, so a curve remade as a line or move loses its
    // controls.
    const int32_t points = kind == n[0] ? Node::Points(n) : 1;
    for (int32_t j = 0; j < points; ++j)
        for (int32_t m = 0; m < c.masters; ++m)
            p[static_cast<size_t>(j * c.masters + m)] = Node::GetPoint(n, c.masters, j, m);
    NODEBUF b;
    // The mask drops the source's kind, so callers may pass a whole header as bits.
    b.Set(c.masters, static_cast<uint16_t>(kind | (bits & 0xFF00)), p.data());
    return NodeBytes(b.bytes, b.bytes + Node::Size(b.bytes, c.masters));
}

// A node at the midpoint of nodes i and j ((a + b) / 2 per master).
NodeBytes Midpoint(const CONTOUR& c, int32_t i, int32_t j, uint8_t kind, uint16_t bits)
{
    std::vector<SPOINT> p(static_cast<size_t>(c.masters));
    for (int32_t m = 0; m < c.masters; ++m) {
        const SPOINT a = Node::GetPoint(c.GetNode(i), c.masters, 0, m), b = Node::GetPoint(c.GetNode(j), c.masters, 0, m);
        p[static_cast<size_t>(m)] = SPOINT::Make((a.x + b.x) / 2, (a.y + b.y) / 2);
    }
    NODEBUF n;
    n.Set(c.masters, static_cast<uint16_t>(kind | (bits & 0xFF00)), p.data());
    return NodeBytes(n.bytes, n.bytes + Node::Size(n.bytes, c.masters));
}

// The mark sits on the contour's move node, so i may be any node of the contour.
bool IsOpen(const CONTOUR& c, int32_t i) { return (Node::Header(c.GetNode(c.FindContourStart(i))) & kContourMark) != 0; }

void SetBits(uint8_t* n, uint16_t bits) { Node::SetHeader(n, static_cast<uint16_t>(Node::Header(n) | bits)); }
void ClearBits(uint8_t* n, uint16_t bits) { Node::SetHeader(n, static_cast<uint16_t>(Node::Header(n) & ~bits)); }

// Node range of one contour, both ends included: it holds end - start + 1 nodes.
struct Span
{
    int32_t start;
    int32_t end;
};

std::vector<Span> Contours(const CONTOUR& c)
{
    std::vector<Span> out;
    for (int32_t s = 0; s < c.count;) {
        const int32_t e = c.FindContourEnd(s);
        out.push_back({s, e});
        s = e + 1;
    }
    return out;
}

// Runs of segments that pass the test become contours of out: each segment
// is the node that ends it (the closing segment a line to the start). A run
// that returns to its own start point stays closed; a contour whose
// segments all pass is copied whole.
template <typename Keep>
void CollectRuns(const CONTOUR& src, CONTOUR& out, Keep keep)
{
    const int32_t masters = src.masters;
    for (const Span& c : Contours(src)) {
        const bool open = IsOpen(src, c.start);
        // A closed contour whose last node lies on its start has no closing line left to test.
        const bool closingLine = !open && c.end > c.start &&
                                 Node::SamePoint0(src.GetNode(c.end), src.GetNode(c.start), masters) == 0;
        // Segment k ends at node k; -1 stands for the closing line.
        std::vector<int32_t> segments;
        for (int32_t k = c.start + 1; k <= c.end; ++k)
            segments.push_back(k);
        if (closingLine)
            segments.push_back(-1);
        auto from = [&](int32_t seg) { return seg == -1 ? c.end : seg - 1; };
        auto to = [&](int32_t seg) { return seg == -1 ? c.start : seg; };
        // A move node alone has no segments, so it does not count as passing whole and drops out.
        bool all = !segments.empty();
        for (int32_t seg : segments)
            all = all && keep(from(seg), to(seg));
        if (all && !open) {
            out.AppendNodesFrom(&src, c.start, c.end - c.start + 1);
            continue;
        }
        size_t k = 0;
        // A run does not wrap round the contour's start. If in a closed M0 L1 L2 L3 the segments 3
        // to 0 and 0 to 1 pass, they stand at opposite ends of the list and give two contours, M0
        // L1 and M3 L0. SetStartsAtSelection moves the start beforehand to avoid this.
        while (k < segments.size()) {
            if (!keep(from(segments[k]), to(segments[k]))) {
                ++k;
                continue;
            }
            const int32_t runStart = from(segments[k]);
            std::vector<NodeBytes> nodes;
            for (; k < segments.size() && keep(from(segments[k]), to(segments[k])); ++k) {
                const int32_t seg = segments[k];
                // The closing line has no node of its own, so the start is remade as a line node
                // without its contour mark.
                if (seg == -1)
                    nodes.push_back(Remade(src, c.start, NODE_LINE, Node::Header(src.GetNode(c.start)) & ~kContourMark));
                else
                    nodes.push_back(BytesOf(src, seg));
            }
            const int32_t runEnd = to(segments[k - 1]);
            const bool closed = runEnd != runStart &&
                                Node::SamePoint0(src.GetNode(runEnd), src.GetNode(runStart), masters) != 0;
            // runStart may be a line or curve node inside the contour, so just its selection and
            // smooth flags pass to the move node; the open mark depends on the run.
            const uint16_t bits = static_cast<uint16_t>((Node::Header(src.GetNode(runStart)) & (kNodeSelected | kSmoothBits)) |
                                                        (closed ? 0 : kContourMark));
            const NodeBytes move = Remade(src, runStart, NODE_MOVE, bits);
            out.AppendNode(move.data());
            for (const NodeBytes& n : nodes)
                out.AppendNode(n.data());
        }
    }
}

} // namespace

// Moves the starts of closed contours so that CollectRuns finds its runs unbroken. Mode 0 prepares
// a deletion and puts an unselected start onto the first selected node. Other modes prepare an
// extraction and move a start inside a selected run back to that run's first node.
void GLYPH::SetStartsAtSelection(int32_t mode)
{
    std::vector<int32_t> starts;
    for (const Span& c : Contours(*this)) {
        if (IsOpen(*this, c.start))
            continue;
        if (mode == 0) {
            if (Node::IsSelected(GetNode(c.start)))
                continue;
            // The last node is left out: with the start unselected, no selected segment begins
            // there. Closed M0 L1 L2 L3 with 1 and 2 selected gets start 1, and a deletion then
            // leaves the single run 2, 3, 0, 1.
            for (int32_t k = c.start + 1; k < c.end; ++k)
                if (Node::IsSelected(GetNode(k))) {
                    starts.push_back(k);
                    break;
                }
        } else if (Node::IsSelected(GetNode(c.start)) && Node::IsSelected(GetNode(c.end)) && c.end > c.start) {
            int32_t k = c.end;
            while (k - 1 > c.start && Node::IsSelected(GetNode(k - 1)))
                --k;
            // With nodes 0, 3 and 4 of a contour 0 to 4 selected, k walks from 4 to 3. It gets
            // down to c.start + 1 only if the whole contour is selected, and then the start can
            // stay.
            if (k > c.start + 1 || !Node::IsSelected(GetNode(c.start + 1)))
                starts.push_back(k);
        }
    }
    // The starts were collected in ascending order on the old numbering, so the changes of earlier
    // contours are added up to find the later ones.
    int32_t shift = 0;
    for (int32_t k : starts) {
        int32_t change = 0;
        SetContourStart(k + shift, &change);
        shift += change;
    }
}

// Moves starts of closed contours to the candidate nearest the chosen corner of the contour's box,
// measured in the given master. Candidates come in three grades: nodes that end a line, then
// corners next to a curve, then all nodes. A non-zero test moves nothing and just tells whether a
// start would move.
int32_t GLYPH::AutoContourStarts(int32_t master, int32_t corner, int32_t all, int32_t test)
{
    if (master < 0 || master >= masters || !HasOnlyKnownNodes())
        return 0;
    const bool every = all != 0 || HasSelected() == 0;
    auto point = [&](int32_t i, int32_t j) { return Node::GetPoint(GetNode(i), masters, j, master); };
    int32_t result = 0;
    std::vector<Span> spans = Contours(*this);
    // Last contour first, so that earlier indices stay valid.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) {
        const Span c = *it;
        if (c.end - c.start + 1 < 3 || IsOpen(*this, c.start) || !(every || ContourHasSelected(c.start) != 0))
            continue;
        auto previous = [&](int32_t k) { return k > c.start ? k - 1 : c.end; };
        auto next = [&](int32_t k) { return k < c.end ? k + 1 : c.start; };
        SRECT box;
        box.Reset();
        std::vector<int32_t> candidates;
        for (int32_t k = c.start; k <= c.end; ++k) {
            const uint8_t* n = GetNode(k);
            for (int32_t j = 0; j < Node::Points(n); ++j)
                box.AddPoint(point(k, j));
            const bool line = n[0] == NODE_LINE && GetNode(previous(k))[0] != NODE_QCURVE;
            const bool move = n[0] == NODE_MOVE && GetNode(c.end)[0] != NODE_QCURVE;
            // The length test also rules out a start whose last node lies on it, since no closing
            // line is drawn there.
            if ((line || move) && point(k, 0).NotEquals(point(previous(k), 0)))
                candidates.push_back(k);
        }
        if (candidates.empty()) {
            for (int32_t k = c.start; k <= c.end; ++k) {
                const uint8_t* n = GetNode(k);
                const uint8_t* after = GetNode(next(k));
                if (n[0] == NODE_QCURVE || after[0] == NODE_QCURVE || (Node::Header(n) & kNodeSmooth) != 0)
                    continue;
                if (n[0] != NODE_CURVE && after[0] != NODE_CURVE)
                    continue;
                const SPOINT P = point(k, 0);
                // The directions at P use the control point next to it where the segment is a
                // curve, and the neighbouring node where it is a line.
                const SPOINT in = P.Sub(n[0] == NODE_CURVE ? point(k, 2) : point(previous(k), 0));
                const SPOINT out = (after[0] == NODE_CURVE ? point(next(k), 1) : point(next(k), 0)).Sub(P);
                if (!SPOINT::NearlyParallel(in, out))
                    candidates.push_back(k);
            }
        }
        if (candidates.empty())
            for (int32_t k = c.start; k <= c.end; ++k)
                candidates.push_back(k);
        SPOINT target;
        switch (corner) {
        case 0: target = SPOINT::Make(box.xMin, box.yMax); break;
        case 1: target = SPOINT::Make(box.xMax, box.yMax); break;
        case 2: target = SPOINT::Make(box.xMax, box.yMin); break;
        default: target = SPOINT::Make(box.xMin, box.yMin); break;
        }
        int32_t best = candidates[0];
        int64_t bestDistance = INT64_MAX;
        for (int32_t k : candidates) {
            const SPOINT p = point(k, 0);
            const int64_t d = std::llabs(int64_t{p.x} - target.x) + std::llabs(int64_t{p.y} - target.y);
            // The distance is the sum of both axis distances. In a box from 0 to 100 with corner 0
            // the target is (0, 100): node (0, 90) is 10 away and (100, 100) is 100. On a tie the
            // earlier candidate wins.
            if (d < bestDistance) {
                bestDistance = d;
                best = k;
            }
        }
        if (best != c.start) {
            if (test == 0)
                SetContourStart(best, nullptr);
            result = 1;
        }
    }
    return result;
}

// k is the position the contour has afterwards: A B C with contour 0 moved to 2 gives B C A. A
// negative or too large k means the last place.
int32_t GLYPH::MoveContour(int32_t i, int32_t k)
{
    if (i < 0 || i >= count)
        return 0;
    std::vector<Span> spans = Contours(*this);
    const int32_t from = ContourOfNode(i);
    const int32_t n = static_cast<int32_t>(spans.size());
    const int32_t target = k < 0 || k >= n ? n - 1 : k;
    if (from < 0 || from == target)
        return 0;
    ClearHinting();
    const Span moved = spans[static_cast<size_t>(from)];
    spans.erase(spans.begin() + from);
    spans.insert(spans.begin() + target, moved);
    CONTOUR rebuilt(masters);
    for (const Span& c : spans)
        rebuilt.AppendNodesFrom(this, c.start, c.end - c.start + 1);
    if (rebuilt.error != 0)
        return 0;
    TakeOutline(&rebuilt);
    selectedNode = -1;
    return 1;
}

// Opens a closed contour at node i or splits an open one there. After opening, i is set to the
// contour's start index; after a split it still names the last node of the first part. An open
// contour cannot be cut at its ends, which returns 0. A non-zero test answers without editing.
int32_t GLYPH::CutAt(MASTERVIEW* view, int32_t& i, int32_t test)
{
    if (i < 0 || i >= count || !HasOnlyKnownNodes())
        return 0;
    int32_t start = FindContourStart(i), end = FindContourEnd(i);
    const bool open = IsOpen(*this, i);
    if (i == start || i == end) {
        if (open)
            return 0;
        if (test != 0)
            return 1;
    } else if (test != 0) {
        return 1;
    }
    OUTLINEEDIT bracket(this);
    // The split below keeps the other hints and renumbers them, while opening a closed contour
    // clears hinting altogether.
    if (hints != nullptr)
        hints->replacement.clear();
    if (view != nullptr)
        view->AddNodeRange(*this, start, end);
    if (i != start && i != end && open) {
        // An open contour splits in two after node i; the references behind
        // it follow the new move node.
        const NodeBytes move = Remade(*this, i, NODE_MOVE, kContourMark);
        // M0 L1 L2 cut at 1 becomes M0 L1 and M1 L2, with two nodes at the same point. The flags
        // are cleared before the insertion, while end still names the last node.
        ClearBits(GetNode(i), kSmoothBits);
        ClearBits(GetNode(start), kSmoothBits);
        ClearBits(GetNode(end), kSmoothBits);
        AdjustHintPointIndices(i + 1, 1);
        CONTOUR::InsertNode(move.data(), i + 1);
        UpdateHintFlags();
        return 1;
    }
    ClearHinting();
    if (i != start) {
        // Closed: the contour starts at node i first.
        SetContourStart(i, nullptr);
        // The rotated contour still begins at index start, but the rotation may have added or
        // dropped a node, so its end is looked up again.
        end = FindContourEnd(start);
        i = start;
    }
    uint8_t* move = GetNode(start);
    const bool returns = end > start && Node::SamePoint0(GetNode(end), move, masters) != 0;
    SetBits(move, kContourMark);
    // Closed M0 L1 L2 opened at 0 becomes M0 L1 L2 L0, so the same shape is drawn. The mark set
    // just above has to be masked out of the copied header.
    if (!returns) {
        // The former closing segment stays as a line back to the start.
        const NodeBytes line = Remade(*this, start, NODE_LINE, Node::Header(move) & ~(kContourMark | kSmoothBits));
        CONTOUR::InsertNode(line.data(), end + 1);
    }
    ClearBits(GetNode(start), kSmoothBits);
    UpdateHintFlags();
    return 1;
}

// Removes the segment that ends at node i. A closed contour opens at the gap; an open one falls
// into two parts or gets shorter at one end.
void GLYPH::DeleteSegmentTo(MASTERVIEW* view, int32_t i)
{
    if (i < 0 || i >= count || !HasOnlyKnownNodes())
        return;
    const int32_t start = FindContourStart(i), end = FindContourEnd(i);
    if (view != nullptr)
        view->AddNodeRange(*this, start, end);
    ClearHinting();
    OUTLINEEDIT bracket(this);
    PrepareNodeEdit();
    if (!IsOpen(*this, i)) {
        if (i == start) {
            SetBits(GetNode(start), kContourMark);
            return;
        }
        int32_t at = i;
        if (CutAt(view, at, 0) == 0)
            return;
        // The cut contour now starts at the node; its last segment is the one that ended there.
        const int32_t last = FindContourEnd(at);
        // Closed M0 L1 L2 L3 with i = 2 comes back from CutAt as M2 L3 L0 L1 L2. Dropping the last
        // node removes the segment from 1 to 2.
        if (last > at)
            RemoveNode(last);
        if (selectedNode >= count)
            selectedNode = -1;
        return;
    }
    if (i == start)
        return; // an open contour has no segment ending at its start
    const NodeBytes move = Remade(*this, i, NODE_MOVE, kContourMark);
    const bool wasLast = i == end;
    RemoveNode(i);
    // M0 L1 L2 L3 with i = 2 becomes M0 L1 and M2 L3. Behind a last node there is nothing to start
    // again.
    if (!wasLast)
        CONTOUR::InsertNode(move.data(), i);
    // The first part is down to its move node and goes too: M0 L1 L2 with i = 1 leaves M1 L2. If i
    // was also the last node, the whole contour is gone.
    if (i - 1 == start) {
        const uint16_t mark = Node::Header(GetNode(start));
        RemoveNode(start);
        if (!wasLast)
            Node::SetHeader(GetNode(start), static_cast<uint16_t>(Node::Header(GetNode(start)) | (mark & kContourMark)));
    }
    if (selectedNode >= count)
        selectedNode = -1;
    UpdateHintFlags();
}

// Removes node i with the segments on both sides of it and leaves the contour open. Returns the
// index at which a scan can go on, or count if i is out of range.
int32_t GLYPH::OpenContourAt(int32_t i)
{
    if (i < 0 || i >= count || !HasOnlyKnownNodes())
        return count;
    ClearHinting();
    OUTLINEEDIT bracket(this);
    PrepareNodeEdit();
    const int32_t start = FindContourStart(i), end = FindContourEnd(i);
    const bool wasOff = GetNode(i)[0] == NODE_QCURVE;
    if (start == end) {
        RemoveNode(i);
        return i;
    }
    if (IsOpen(*this, i)) {
        // Split: the contour ends before node i, the next one starts after
        // it; off-curve points next to node i go with it (the implied
        // midpoint of a longer run stays as a node).
        std::vector<NodeBytes> nodes;
        int32_t head = i - 1;
        NodeBytes tail;
        // M0 Q1 Q2 L3 opened at 3 keeps M0 Q1 and a line node halfway between Q1 and Q2, a point
        // the curve passes through. With a single off-curve point the part ends at the on-curve
        // node before it. The second part is treated the same way from its front.
        if (head > start && GetNode(head)[0] == NODE_QCURVE) {
            if (GetNode(head - 1)[0] == NODE_QCURVE)
                tail = Midpoint(*this, head - 1, head, NODE_LINE, 0);
            --head;
        }
        for (int32_t k = start; k <= head; ++k)
            nodes.push_back(BytesOf(*this, k));
        if (!tail.empty())
            nodes.push_back(tail);
        if (nodes.size() == 1)
            nodes.clear(); // a move node alone
        std::vector<NodeBytes> second;
        int32_t from = i + 1;
        if (from <= end && GetNode(from)[0] == NODE_QCURVE) {
            if (from + 1 <= end && GetNode(from + 1)[0] == NODE_QCURVE) {
                second.push_back(Midpoint(*this, from, from + 1, NODE_MOVE, kContourMark));
                from += 1;
            } else {
                from += 2;
                if (from - 1 <= end)
                    second.push_back(Remade(*this, from - 1, NODE_MOVE, kContourMark));
            }
        } else if (from <= end) {
            second.push_back(Remade(*this, from, NODE_MOVE, kContourMark | (Node::Header(GetNode(from)) & kNodeSelected)));
            from += 1;
        }
        for (int32_t k = from; k <= end && !second.empty(); ++k)
            second.push_back(BytesOf(*this, k));
        // A move node alone draws nothing, so the second part needs two nodes. If both parts come
        // out empty, the contour disappears.
        if (second.size() > 1)
            nodes.insert(nodes.end(), second.begin(), second.end());
        ReplaceNodes(start, end - start + 1, nodes);
        if (selectedNode >= count)
            selectedNode = -1;
        UpdateHintFlags();
        return std::min(i, count);
    }
    // Closed: rotate so that the contour starts after node i, then drop the
    // node (now the last, or the closing duplicate with it).
    std::vector<NodeBytes> nodes;
    std::vector<int32_t> order; // node index, -1: the closing line to the start
    const bool closingLine = Node::SamePoint0(GetNode(end), GetNode(start), masters) == 0;
    for (int32_t k = start + 1; k <= end; ++k)
        order.push_back(k);
    if (closingLine)
        order.push_back(-1);
    // Vertices in a cycle: each entry ends a segment.
    auto vertexOf = [&](int32_t k) { return k == start ? (closingLine ? -1 : end) : k; };
    // A last node that lies on the start is the same vertex, so removing the start means removing
    // that last node. The search below finds an entry, as order holds start + 1 to end and, with a
    // closing line, -1.
    const int32_t removed = vertexOf(i);
    size_t pos = 0;
    while (pos < order.size() && order[pos] != removed)
        ++pos;
    const size_t n = order.size();
    auto nodeAt = [&](int32_t v) { return v == -1 ? start : v; };
    std::vector<int32_t> chain; // vertices from the one after the removed round to the one before it
    // Goes once round, beginning behind the removed vertex. Closed M0 L1 L2 L3 without node 1 has
    // the order 1, 2, 3, -1 and the chain 2, 3, -1, and ends as M2 L3 L0.
    for (size_t k = 1; k < n; ++k)
        chain.push_back(order[(pos + k) % n]);
    // Off-curve points next to the removed node go with it.
    while (!chain.empty() && GetNode(nodeAt(chain.front()))[0] == NODE_QCURVE)
        chain.erase(chain.begin());
    while (!chain.empty() && GetNode(nodeAt(chain.back()))[0] == NODE_QCURVE)
        chain.pop_back();
    for (size_t k = 0; k < chain.size(); ++k) {
        const int32_t v = chain[k];
        const int32_t node = nodeAt(v);
        if (k == 0)
            nodes.push_back(Remade(*this, node, NODE_MOVE, kContourMark | (Node::Header(GetNode(node)) & kNodeSelected)));
        else if (v == -1)
            nodes.push_back(Remade(*this, start, NODE_LINE, Node::Header(GetNode(start)) & (kNodeSelected | kSmoothBits)));
        else
            nodes.push_back(BytesOf(*this, node));
    }
    ReplaceNodes(start, end - start + 1, nodes);
    if (selectedNode >= count)
        selectedNode = -1;
    UpdateHintFlags();
    return wasOff ? start : std::min(start, count);
}

int32_t GLYPH::OpenContoursAtSelection()
{
    int32_t any = 0;
    for (int32_t i = 0; i < count;) {
        if (Node::IsSelected(GetNode(i))) {
            any = 1;
            const int32_t before = count;
            const int32_t next = OpenContourAt(i);
            // Rotation may have put selected nodes at lower indices, so the scan goes back to the
            // returned index. It does so only when the count has fallen, so it cannot circle for
            // ever.
            i = count < before ? std::max(0, next) : i + 1;
        } else {
            ++i;
        }
    }
    return any;
}

// Joins two ends of open contours. The two ends of one contour close it; ends of different
// contours weld these into one with a single node at the join. After a join a and b hold the same
// index.
int32_t GLYPH::JoinEnds(MASTERVIEW* view, int32_t& a, int32_t& b, int32_t test)
{
    if (a == b || a < 0 || b < 0 || a >= count || b >= count || !HasOnlyKnownNodes())
        return 0;
    auto isEnd = [&](int32_t k) { return IsOpen(*this, k) && (k == FindContourStart(k) || k == FindContourEnd(k)); };
    if (!isEnd(a) || !isEnd(b))
        return 0;
    if (test != 0)
        return 1;
    ClearHinting();
    OUTLINEEDIT bracket(this);
    PrepareNodeEdit();
    if (view != nullptr) {
        view->AddNodeRange(*this, FindContourStart(a), FindContourEnd(a));
        view->AddNodeRange(*this, FindContourStart(b), FindContourEnd(b));
    }
    const int32_t sa = FindContourStart(a);
    if (sa == FindContourStart(b)) {
        const int32_t end = FindContourEnd(a);
        ClearBits(GetNode(sa), kContourMark);
        // With both ends at one point a final line node just repeats the start, as closing is
        // implied. A final curve has to stay, so a start followed by a line goes instead: M0 L1 L2
        // C3 becomes M1 L2 C3, and 0 to 1 is now the closing line.
        if (Node::SamePoint0(GetNode(end), GetNode(sa), masters) != 0) {
            if (GetNode(end)[0] == NODE_LINE) {
                RemoveNode(end);
                if (selectedNode == end)
                    selectedNode = sa;
            } else if (GetNode(end)[0] == NODE_CURVE && sa + 1 < end && GetNode(sa + 1)[0] == NODE_LINE) {
                const uint16_t header = Node::Header(GetNode(sa));
                RemoveNode(sa);
                Node::SetHeader(GetNode(sa), static_cast<uint16_t>((header & 0xFF00) | NODE_MOVE));
            }
        }
        if (selectedNode >= count)
            selectedNode = -1;
        UpdateSmoothMark(0, sa);
        a = b = sa;
        UpdateHintFlags();
        return 1;
    }
    auto isLast = [&](int32_t k) { return k == FindContourEnd(k); };
    auto isStart = [&](int32_t k) { return k == FindContourStart(k); };
    if (!((isLast(a) && isStart(b)) || (isStart(a) && isLast(b)))) {
        // Both of one kind: the second contour turns round.
        const int32_t sb = FindContourStart(b);
        const bool bWasStart = b == sb;
        ReverseContour(b, nullptr);
        // Reversing an open contour keeps its range of nodes, so the wanted end is now at the
        // other side of that range.
        b = bWasStart ? FindContourEnd(sb) : sb;
    }
    const int32_t last = isLast(a) && isStart(b) ? a : b;
    const int32_t first = last == a ? b : a;
    const int32_t x = FindContourStart(last), y = FindContourStart(first), yEnd = FindContourEnd(first);
    // The contour of first is appended to that of last without its move node: M0 L1 and M2 L3
    // joined at 1 and 2 become M0 L1 L3. welded is counted in the rebuilt outline, so it holds
    // whichever contour came first.
    CONTOUR rebuilt(masters);
    int32_t welded = -1;
    for (const Span& c : Contours(*this)) {
        if (c.start == y)
            continue;
        rebuilt.AppendNodesFrom(this, c.start, c.end - c.start + 1);
        if (c.start == x) {
            welded = rebuilt.count - 1;
            if (yEnd > y)
                rebuilt.AppendNodesFrom(this, y + 1, yEnd - y);
        }
    }
    if (rebuilt.error != 0)
        return 0;
    TakeOutline(&rebuilt);
    a = b = welded;
    selectedNode = -1;
    UpdateHintFlags();
    return 1;
}

namespace {

// The open ends of a glyph: move nodes of open contours and their last nodes.
std::vector<int32_t> OpenEnds(const GLYPH& g)
{
    std::vector<int32_t> ends;
    for (int32_t s = 0; s < g.count;) {
        const int32_t e = g.FindContourEnd(s);
        if ((Node::Header(g.GetNode(s)) & kContourMark) != 0) {
            ends.push_back(s);
            if (e != s)
                ends.push_back(e);
        }
        s = e + 1;
    }
    return ends;
}

bool SamePoints(const std::vector<SPOINT>& a, const std::vector<SPOINT>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k)
        if (a[k].NotEquals(b[k]))
            return false;
    return true;
}

std::vector<SPOINT> PointsOf(const GLYPH& g, int32_t i)
{
    std::vector<SPOINT> p;
    for (int32_t m = 0; m < g.masters; ++m)
        p.push_back(Node::GetPoint(g.GetNode(i), g.masters, 0, m));
    return p;
}

} // namespace

// Joins each collected end to the first other end within the tolerance
// (every master, after the view's mapping); selectedOnly: the collected ends
// are selected, their partners not.
static int32_t JoinCloseEnds(GLYPH& g, MASTERVIEW* view, int32_t tolerance, bool selectedOnly)
{
    // The ends are remembered by their points because a join renumbers nodes.
    std::vector<std::vector<SPOINT>> wanted;
    for (int32_t e : OpenEnds(g))
        if (!selectedOnly || Node::IsSelected(g.GetNode(e)))
            wanted.push_back(PointsOf(g, e));
    auto mapped = [&](SPOINT p) { return view != nullptr ? view->MapPoint(p.AsLongPoint()) : p.AsLongPoint(); };
    int32_t joined = 0;
    for (const auto& w : wanted) {
        int32_t a = -1;
        for (int32_t e : OpenEnds(g))
            if ((!selectedOnly || Node::IsSelected(g.GetNode(e))) && SamePoints(PointsOf(g, e), w)) {
                a = e;
                break;
            }
        // An earlier join may have used up this end; then it is passed over.
        if (a < 0)
            continue;
        int32_t b = -1;
        for (int32_t e : OpenEnds(g)) {
            if (e == a || (selectedOnly && Node::IsSelected(g.GetNode(e))))
                continue;
            const std::vector<SPOINT> p = PointsOf(g, e);
            bool near = true;
            for (int32_t m = 0; m < g.masters && near; ++m) {
                const LPOINT u = mapped(p[static_cast<size_t>(m)]), v = mapped(w[static_cast<size_t>(m)]);
                // Each axis is compared on its own, so with tolerance 10 an offset of 10 in x and
                // 10 in y is still near.
                near = std::llabs(int64_t{u.x} - v.x) <= tolerance && std::llabs(int64_t{u.y} - v.y) <= tolerance;
            }
            if (near) {
                b = e;
                break;
            }
        }
        if (b >= 0 && g.JoinEnds(view, a, b, 0) != 0)
            joined = 1;
    }
    return joined;
}

int32_t GLYPH::JoinSelectedEnds(MASTERVIEW* view, int32_t tolerance)
{
    return JoinCloseEnds(*this, view, tolerance, true);
}

int32_t GLYPH::JoinNearEnds(MASTERVIEW* view, int32_t tolerance)
{
    // Ends are compared pairwise and collected anew for each one, so the work grows fast with
    // their number. Above 1000 nodes or 100 ends nothing is joined.
    if (count > 1000 || OpenEnds(*this).size() > 100)
        return 0;
    return JoinCloseEnds(*this, view, tolerance, false);
}

// Returns a new contour that the caller owns, or null if nothing is selected. A segment needs both
// its end nodes selected, so lone selected nodes give an empty contour, not null. The starts are
// moved on a copy, which leaves this outline as it is.
CONTOUR* CONTOUR::ExtractSelection(int32_t restore)
{
    if (count == 0 || HasSelected() == 0)
        return nullptr;
    GLYPH source(masters);
    source.Copy(*this);
    if (restore != 0)
        source.SetStartsAtSelection(1);
    auto* out = new CONTOUR(masters);
    CollectRuns(source, *out, [&](int32_t a, int32_t b) {
        return Node::IsSelected(source.GetNode(a)) && Node::IsSelected(source.GetNode(b));
    });
    out->MarkSmoothNodes(0);
    return out;
}

// Rebuilds the outline from the segments that ExtractSelection would not take. A selected node
// between unselected ones therefore deletes nothing, and a contour selected throughout leaves
// nothing behind.
void GLYPH::DeleteSelectedSegments(int32_t master)
{
    if (count == 0 || !HasOnlyKnownNodes())
        return;
    ClearHinting();
    OUTLINEEDIT bracket(this);
    SetStartsAtSelection(0);
    CONTOUR out(masters);
    CollectRuns(*this, out, [&](int32_t a, int32_t b) {
        return !(Node::IsSelected(GetNode(a)) && Node::IsSelected(GetNode(b)));
    });
    if (out.error != 0)
        return;
    TakeOutline(&out);
    if (master >= 0 && master < masters)
        MarkSmoothNodes(master);
    selectedNode = -1;
    UpdateHintFlags();
}

// Puts a shifted copy of the selected segments in front of the outline, so the old node indices
// rise by copy->count. The copy ends up selected and the originals do not.
int32_t GLYPH::DuplicateSelection()
{
    if (HasSelected() == 0 || !HasOnlyKnownNodes())
        return 0;
    std::unique_ptr<CONTOUR> copy(ExtractSelection(1));
    if (copy == nullptr)
        return 0;
    ClearHinting();
    copy->OffsetNodes(-1, EDITSETTINGS::duplicateOffset, 0, -1);
    copy->SelectAll();
    DeselectAll();
    CONTOUR rebuilt(masters);
    rebuilt.AppendNodesFrom(copy.get(), 0, copy->count);
    rebuilt.AppendNodesFrom(this, 0, count);
    if (rebuilt.error != 0)
        return 0;
    TakeOutline(&rebuilt);
    selectedNode = -1;
    UpdateHintFlags();
    return 1;
}
