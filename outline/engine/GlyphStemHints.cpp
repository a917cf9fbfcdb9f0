// Stem hint operations: counts, lookups, master copies, node-pair stems and
// their links to the outline, merging, collecting and the replacement list
// queries.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"

namespace
{

// Direction 1 stands for horizontal stems, whose edges are y positions; any other direction reads
// x.
int32_t NodeCoordinate(const CONTOUR* c, int32_t i, int32_t m, int32_t direction)
{
    const SPOINT p = Node::GetPoint(c->GetNode(i), c->masters, 0, m);
    return direction == 1 ? p.y : p.x;
}

// The smallest distance over masters m0..m1-1 of node i from the position.
int64_t FirstEdgeDistance(const CONTOUR* c, const ITEM4A* row, int32_t i, int32_t m0, int32_t m1, int32_t direction)
{
    int64_t best = INT64_MAX;
    for (int32_t m = m0; m < m1; ++m)
        best = std::min<int64_t>(best, std::abs(NodeCoordinate(c, i, m, direction) - row[m].a));
    return best;
}

// With -20 the real edge is the position itself, with -21 it is position plus width.
// FindNodePairForStem relies on the same two values.
bool IsGhostWidth(int16_t w) { return w == -20 || w == -21; }

// A stem and its reversal count as the same: {100, 50} matches {150, -50}. The casts bring the
// computed values back to the 16 bits the stored ones have.
bool SameStem(const ITEM4A& s, const ITEM4A& r)
{
    return (s.a == r.a && s.b == r.b) || (s.a == static_cast<int16_t>(r.a + r.b) && s.b == static_cast<int16_t>(-r.b));
}

// Appends the pair's stem to rows (zeros for a pair the contour cannot give).
void AppendPairRow(const CONTOUR* contour, const NODEPAIR& pair, int32_t direction, int32_t masters,
                   std::vector<ITEM4A>& rows)
{
    // Two values per master, position then width. One row of masters entries is appended even on
    // failure, so later rows keep their index.
    std::vector<int16_t> values(static_cast<size_t>(2 * masters), 0);
    if (contour == nullptr || contour->masters != masters || pair.GetCoordinates(contour, values.data(), direction) == 0)
        std::fill(values.begin(), values.end(), 0);
    for (int32_t m = 0; m < masters; ++m)
        rows.push_back({values[static_cast<size_t>(2 * m)], values[static_cast<size_t>(2 * m + 1)]});
}

// Moves one master's position in stems first to last and leaves the widths alone. A last that is
// negative or past the end means up to the final stem, and a master out of range changes nothing.
void ShiftStems(std::vector<ITEM4A>& rows, int32_t masters, int32_t delta, int32_t first, int32_t last, int32_t master)
{
    const int32_t n = static_cast<int32_t>(rows.size()) / masters;
    if (delta == 0 || master < 0 || master >= masters)
        return;
    first = std::max(first, 0);
    if (last < 0 || last >= n)
        last = n - 1;
    for (int32_t i = first; i <= last; ++i) {
        ITEM4A& item = rows[static_cast<size_t>(i * masters + master)];
        item.a = Wrap16(item.a + delta);
    }
}

} // namespace

// One master in which the spans meet is enough. Edges that only touch count as well: 0 to 50 and
// 50 to 80 overlap. Taking the minimum and maximum first allows for negative widths.
bool StemsOverlap(const ITEM4A* a, const ITEM4A* b, int32_t masters)
{
    for (int32_t m = 0; m < masters; ++m) {
        const int32_t a0 = std::min(a[m].a, static_cast<int16_t>(a[m].a + a[m].b));
        const int32_t a1 = std::max(a[m].a, static_cast<int16_t>(a[m].a + a[m].b));
        const int32_t b0 = std::min(b[m].a, static_cast<int16_t>(b[m].a + b[m].b));
        const int32_t b1 = std::max(b[m].a, static_cast<int16_t>(b[m].a + b[m].b));
        if (a0 <= b1 && b0 <= a1)
            return true;
    }
    return false;
}

// Node pairs count as stems along with the fixed ones. The further hints are added one level deep,
// as the inner call gets no further hints of its own.
void GLYPHHINTS::GetCounts(int32_t& h, int32_t& v, const GLYPHHINTS* further) const
{
    h = CountFixed(1) + static_cast<int32_t>(horizontalPairs.size());
    v = CountFixed(2) + static_cast<int32_t>(verticalPairs.size());
    if (further != nullptr) {
        int32_t fh = 0, fv = 0;
        further->GetCounts(fh, fv, nullptr);
        h += fh;
        v += fv;
    }
}

// The row must hold one entry per master. All of them have to match, each in either orientation,
// and the first such stem is returned, or -1.
int32_t GLYPHHINTS::FindStem(int32_t direction, const ITEM4A* row) const
{
    const std::vector<ITEM4A>& list = Fixed(direction);
    const int32_t n = CountFixed(direction);
    for (int32_t i = 0; i < n; ++i) {
        bool all = true;
        for (int32_t m = 0; m < masters && all; ++m)
            all = SameStem(list[static_cast<size_t>(i * masters + m)], row[m]);
        if (all)
            return i;
    }
    return -1;
}

int32_t GLYPHHINTS::FlipStem(int32_t index, int32_t direction)
{
    std::vector<ITEM4A>& list = Fixed(direction);
    if (index < 0 || index >= CountFixed(direction))
        return 0;
    for (int32_t m = 0; m < masters; ++m) {
        ITEM4A& item = list[static_cast<size_t>(index * masters + m)];
        // The position has to move before the width changes sign: {100, 50} becomes {150, -50},
        // and a second flip brings it back.
        item.a = Wrap16(item.a + item.b);
        item.b = Wrap16(-item.b);
    }
    return 1;
}

void GLYPHHINTS::ShiftHorizontalStems(int32_t delta, int32_t first, int32_t last, int32_t master)
{
    ShiftStems(horizontal, masters, delta, first, last, master);
}

void GLYPHHINTS::ShiftVerticalStems(int32_t delta, int32_t first, int32_t last, int32_t master)
{
    ShiftStems(vertical, masters, delta, first, last, master);
}

void GLYPHHINTS::CopyMasterToAll(int32_t k)
{
    // With a single master there is nothing to copy to.
    if (masters > 1)
        CopyMasterToAllCounted(k);
}

// Overwrites each stem's entries with those of master k, in both directions. A k out of range
// copies nothing, and the number of vertical stems is returned either way.
int32_t GLYPHHINTS::CopyMasterToAllCounted(int32_t k)
{
    if (k >= 0 && k < masters)
        for (std::vector<ITEM4A>* list : {&horizontal, &vertical})
            for (size_t row = 0; row + static_cast<size_t>(masters) <= list->size(); row += static_cast<size_t>(masters))
                for (int32_t m = 0; m < masters; ++m)
                    (*list)[row + static_cast<size_t>(m)] = (*list)[row + static_cast<size_t>(k)];
    return CountFixed(2);
}

int32_t GLYPHHINTS::FindNodePair(const std::vector<NODEPAIR>& list, const NODEPAIR& pair)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Matches(pair.first, pair.second))
            return static_cast<int32_t>(i);
    return -1;
}

// A pair whose second member is negative has only one node and cannot be swapped. With swap 0 the
// call just tells whether a swap is possible.
int32_t GLYPHHINTS::SwapNodePair(int32_t index, int32_t direction, int32_t swap)
{
    std::vector<NODEPAIR>& list = Pairs(direction);
    if (index < 0 || index >= static_cast<int32_t>(list.size()) || list[static_cast<size_t>(index)].second < 0)
        return 0;
    if (swap != 0)
        list[static_cast<size_t>(index)].Swap();
    return 1;
}

// Turns a node pair into a fixed stem at its present coordinates. An index out of range still
// returns 1; only an empty list returns 0.
int32_t GLYPHHINTS::FixNodePairStem(const CONTOUR* contour, int32_t index, int32_t direction)
{
    std::vector<NODEPAIR>& list = Pairs(direction);
    if (list.empty())
        return 0;
    if (index < 0 || index >= static_cast<int32_t>(list.size()))
        return 1;
    std::vector<ITEM4A> row;
    AppendPairRow(contour, list[static_cast<size_t>(index)], direction, masters, row);
    // An equal stem already in the list is not doubled, yet the pair is removed in both cases.
    if (FindStem(direction, row.data()) < 0)
        Fixed(direction).insert(Fixed(direction).end(), row.begin(), row.end());
    list.erase(list.begin() + index);
    // Erasing keeps the capacity, so the swap with an empty vector gives the memory back.
    if (list.empty())
        std::vector<NODEPAIR>().swap(list);
    return 1;
}

int32_t GLYPHHINTS::FixAllNodePairStems(const GLYPH* glyph)
{
    if (glyph == nullptr || glyph->layersSwapped != 0 || (horizontalPairs.empty() && verticalPairs.empty()))
        return 0;
    // Taking pair 0 each time appends the stems in pair order, and the loop ends because each call
    // removes one pair.
    for (int32_t d = 1; d <= 2; ++d)
        while (!Pairs(d).empty())
            FixNodePairStem(glyph, 0, d);
    return 1;
}

// The reverse of FixNodePairStem: looks for two nodes that carry the stem and replaces it with a
// pair. With replace 0 it only reports whether such nodes exist.
int32_t GLYPHHINTS::LinkStem(const CONTOUR* contour, int32_t index, int32_t direction, int32_t replace)
{
    if (index < 0 || index >= CountFixed(direction))
        return 0;
    std::vector<ITEM4A>& list = Fixed(direction);
    NODEPAIR pair;
    if (FindNodePairForStem(contour, &list[static_cast<size_t>(index * masters)], direction, -1, pair) == 0)
        return 0;
    if (replace == 0)
        return 1;
    if (FindNodePair(Pairs(direction), pair) < 0)
        Pairs(direction).push_back(pair);
    list.erase(list.begin() + index * masters, list.begin() + (index + 1) * masters);
    // Replacement entries name stems by number, and removing one shifts the numbers behind it.
    ClearReplacement();
    return 1;
}

// Links the stems from the given start index onwards in each direction; a negative start leaves
// that direction out. Stems without matching nodes remain fixed.
int32_t GLYPHHINTS::LinkStems(const GLYPH* glyph, int32_t firstHorizontal, int32_t firstVertical, int32_t master)
{
    if (glyph == nullptr || glyph->layersSwapped != 0)
        return 0;
    bool changed = false;
    const int32_t firsts[2] = {firstHorizontal, firstVertical};
    for (int32_t d = 1; d <= 2; ++d) {
        int32_t i = firsts[d - 1];
        if (i < 0)
            continue;
        std::vector<ITEM4A>& list = Fixed(d);
        while (i < CountFixed(d)) {
            NODEPAIR pair;
            if (FindNodePairForStem(glyph, &list[static_cast<size_t>(i * masters)], d, master, pair) != 0) {
                if (FindNodePair(Pairs(d), pair) < 0)
                    Pairs(d).push_back(pair);
                // The next stem slides into place i, so i advances only when nothing was removed.
                list.erase(list.begin() + i * masters, list.begin() + (i + 1) * masters);
                changed = true;
            } else {
                ++i;
            }
        }
    }
    if (changed)
        ClearReplacement();
    return changed ? 1 : 0;
}

// Before an edit renumbers or moves nodes, the pairs are turned into fixed stems; EndOutlineEdit
// looks up their nodes again. Calls nest, and only the outermost one does the work.
void GLYPHHINTS::BeginOutlineEdit(const GLYPH* glyph)
{
    if (glyph == nullptr || glyph->layersSwapped != 0)
        return;
    // The depth rises before the pairs are looked at, so each begin has a matching step down in
    // EndOutlineEdit.
    if (++editDepth != 1 || (horizontalPairs.empty() && verticalPairs.empty()))
        return;
    ClearReplacement();
    // The counts must be taken before the pairs are fixed, because the new stems are appended from
    // there. With 3 fixed stems and 2 new ones, the start is 3, and stems 3 and 4 are linked
    // afterwards.
    pendingHorizontal = CountFixed(1);
    pendingVertical = CountFixed(2);
    FixAllNodePairStems(glyph);
}

void GLYPHHINTS::EndOutlineEdit(const GLYPH* glyph)
{
    if (glyph == nullptr || glyph->layersSwapped != 0)
        return;
    // The depth goes down also when the edit began without node pairs, so
    // that later edits of the glyph link their stems again.
    if (editDepth > 0)
        --editDepth;
    // Negative starts mean that no pairs were turned into stems when the edit began, so there is
    // nothing to link.
    if (editDepth != 0 || (pendingHorizontal < 0 && pendingVertical < 0))
        return;
    LinkStems(glyph, pendingHorizontal, pendingVertical, -1);
    // Reset so that a later edit without pairs does not link from old positions.
    pendingHorizontal = pendingVertical = -1;
}

// Appends the other hints' stems, pairs and replacement entries, where nodeOffset is the number
// its nodes start from in this glyph. Hints with another master count are ignored, since their
// rows would not line up.
void GLYPHHINTS::Merge(const GLYPHHINTS* other, int32_t nodeOffset)
{
    if (other == nullptr || !other->HasStems() || other->masters != masters)
        return;
    if (!HasStems()) {
        horizontal = other->horizontal;
        vertical = other->vertical;
        horizontalPairs = other->horizontalPairs;
        verticalPairs = other->verticalPairs;
        replacement = other->replacement;
        return;
    }
    // Counted before anything is appended: these totals are what the other list's stem numbers are
    // raised by. With h = 3, its entry {1, 0} becomes {1, 3}.
    int32_t h = 0, v = 0;
    GetCounts(h, v, nullptr);
    // An empty list gets one entry for each stem already here, so that they form a set of their
    // own ahead of the marker.
    if (replacement.empty()) {
        for (int32_t i = 0; i < h; ++i)
            replacement.push_back({1, i});
        for (int32_t i = 0; i < v; ++i)
            replacement.push_back({2, i});
    }
    // Kind 255 separates the sets; the entries after it belong to the nodes from nodeOffset on.
    replacement.push_back({255, nodeOffset});
    for (int32_t d = 1; d <= 2; ++d) {
        Fixed(d).insert(Fixed(d).end(), other->Fixed(d).begin(), other->Fixed(d).end());
        for (NODEPAIR p : other->Pairs(d)) {
            p.ShiftForInsert(0, nodeOffset);
            Pairs(d).push_back(p);
        }
    }
    // Without a list of its own, the other side gets a single set that names all its stems.
    if (other->replacement.empty()) {
        int32_t oh = 0, ov = 0;
        other->GetCounts(oh, ov, nullptr);
        for (int32_t i = 0; i < oh; ++i)
            replacement.push_back({1, h + i});
        for (int32_t i = 0; i < ov; ++i)
            replacement.push_back({2, v + i});
        return;
    }
    // Numbers read from a file stay at the limits rather than wrap: a
    // marker of INT32_MIN or INT32_MAX and a stem of INT32_MAX name nothing.
    auto held = [](int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); };
    for (ITEM6A e : other->replacement) {
        // The entry is a copy, so the other hints stay as they are. A marker keeps its sign and
        // moves away from zero: with an offset of 10, 4 becomes 14 and -4 becomes -14.
        if (e.kind == 1)
            e.value = held(int64_t{e.value} + h);
        else if (e.kind == 2)
            e.value = held(int64_t{e.value} + v);
        else if (e.kind == 255 && e.value != INT32_MIN)
            e.value = held(e.value <= 0 ? int64_t{e.value} - nodeOffset : int64_t{e.value} + nodeOffset);
        replacement.push_back(e);
    }
}

// Replaces h and v with rows in a fixed order: the further hints' stems, then the fixed ones, then
// the pairs at their present coordinates.
void GLYPHHINTS::CollectStems(const GLYPH* glyph, std::vector<ITEM4A>& h, std::vector<ITEM4A>& v,
                              const GLYPHHINTS* further, bool normalise) const
{
    h.clear();
    v.clear();
    std::vector<ITEM4A> fh, fv;
    // Collected without normalising, because the pass at the end covers these rows too. Another
    // master count would break the row length, so such hints are left out.
    if (further != nullptr && further->masters == masters)
        further->CollectStems(glyph, fh, fv, nullptr, false);
    for (int32_t d = 1; d <= 2; ++d) {
        std::vector<ITEM4A>& out = d == 1 ? h : v;
        const std::vector<ITEM4A>& before = d == 1 ? fh : fv;
        out.insert(out.end(), before.begin(), before.end());
        out.insert(out.end(), Fixed(d).begin(), Fixed(d).end());
        for (const NODEPAIR& p : Pairs(d))
            AppendPairRow(glyph, p, d, masters, out);
    }
    if (!normalise)
        return;
    for (int32_t d = 1; d <= 2; ++d) {
        std::vector<ITEM4A>& rows = d == 1 ? h : v;
        for (size_t r = 0; r + static_cast<size_t>(masters) <= rows.size(); r += static_cast<size_t>(masters)) {
            // The first master's width decides for the whole row, so that all masters keep the
            // same edge first. {150, -50} becomes {100, 50}, while horizontal ghosts keep their
            // negative width because it carries their meaning.
            const int16_t w = rows[r].b;
            if (w >= 0 || (d == 1 && IsGhostWidth(w)))
                continue;
            for (int32_t m = 0; m < masters; ++m) {
                ITEM4A& item = rows[r + static_cast<size_t>(m)];
                item.a = Wrap16(item.a + item.b);
                item.b = Wrap16(-item.b);
            }
        }
    }
}

// Returns the index of the first entry of the set that covers the node. With markers for nodes 5
// and 12, node 7 passes the first and stops at the second, giving the entry after the first
// marker; node 3 stops at once and gives 0.
int32_t GLYPHHINTS::FindSetForNode(int32_t node) const
{
    int32_t b = 0, k = -1;
    for (size_t i = 0; i < replacement.size(); ++i) {
        if (replacement[i].kind != 255)
            continue;
        const int32_t d = MarkerNode(replacement[i].value);
        if (b <= node && node < d)
            break;
        b = d;
        k = static_cast<int32_t>(i);
    }
    return k + 1;
}

// Searches from the given entry to the end of its set. The match is tested before the stop, so the
// closing marker itself can also be found.
int32_t GLYPHHINTS::FindSetEntry(int32_t kind, int32_t value, int32_t from) const
{
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < replacement.size(); ++i) {
        if (replacement[i].kind == kind && replacement[i].value == value)
            return static_cast<int32_t>(i);
        if (replacement[i].kind == 255)
            break;
    }
    return -1;
}

// Markers are compared by the node they resolve to, not by their raw value; the first one wins.
int32_t GLYPHHINTS::FindSetMarker(int32_t node) const
{
    for (size_t i = 0; i < replacement.size(); ++i)
        if (replacement[i].kind == 255 && MarkerNode(replacement[i].value) == node)
            return static_cast<int32_t>(i);
    return -1;
}

// For each direction, horizontal first, a count is followed by the two members of each pair.
// ReadNodePairs depends on this order.
void GLYPHHINTS::WriteNodePairs(BYTESTREAM& stream) const
{
    for (int32_t d = 1; d <= 2; ++d) {
        stream.PutInt(static_cast<int32_t>(Pairs(d).size()));
        for (const NODEPAIR& p : Pairs(d)) {
            stream.PutInt(p.first);
            stream.PutInt(p.second);
        }
    }
}

// A bad count or index empties both lists, including a horizontal one already read, so that half
// of the data is never kept.
bool GLYPHHINTS::ReadNodePairs(BYTESTREAM& stream)
{
    for (int32_t d = 1; d <= 2; ++d) {
        std::vector<NODEPAIR> list;
        const int32_t n = stream.GetInt();
        // Every index takes at least one byte.
        if (n < 0 || static_cast<int64_t>(n) * 2 > stream.Remaining()) {
            horizontalPairs.clear();
            verticalPairs.clear();
            return false;
        }
        // Sized only after the count was checked against the bytes left, so a wrong count cannot
        // ask for a huge list.
        list.resize(static_cast<size_t>(n));
        for (NODEPAIR& p : list) {
            p.first = stream.GetInt();
            p.second = stream.GetInt();
            // The first member must be a node, while the second may also be -1 or -2, the marks of
            // a ghost.
            if (p.first < 0 || p.second < -2) {
                horizontalPairs.clear();
                verticalPairs.clear();
                return false;
            }
        }
        Pairs(d).swap(list);
    }
    return stream.IsPastEnd() == 0;
}

// Works in three steps: a node for the first edge, the best partner for the second edge, then a
// better first node for that partner. A negative master considers all masters. The result is
// written to out only when 1 is returned.
int32_t FindNodePairForStem(const CONTOUR* contour, const ITEM4A* row, int32_t direction, int32_t master,
                            NODEPAIR& out)
{
    if (contour == nullptr || row == nullptr || contour->count <= 0)
        return 0;
    const int32_t masters = contour->masters;
    if (master >= masters)
        return 0;
    const int32_t m0 = master >= 0 ? master : 0;
    const int32_t m1 = master >= 0 ? master + 1 : masters;
    // A stem counts as top or bottom only if its width says so in all masters, even when a single
    // master is being searched.
    bool top = true, bottom = true;
    for (int32_t m = 0; m < masters; ++m) {
        top = top && (row[m].b == -20 || row[m].b == 20);
        bottom = bottom && row[m].b == -21;
    }
    // Off-curve quadratic controls do not lie on the outline, so they cannot carry an edge.
    auto usable = [contour](int32_t i) { return contour->GetNode(i)[0] != NODE_QCURVE; };
    // The smallest distance over the considered masters of the node from an
    // edge (the first: position, or position + width of a bottom ghost).
    auto distance = [&](int32_t i, bool secondEdge) {
        int64_t best = INT64_MAX;
        for (int32_t m = m0; m < m1; ++m) {
            const int32_t target = secondEdge || bottom ? row[m].a + row[m].b : row[m].a;
            best = std::min<int64_t>(best, std::abs(NodeCoordinate(contour, i, m, direction) - target));
        }
        return best;
    };
    int32_t a = -1;
    {
        int64_t best = 100000;
        int32_t bestNode = -1;
        for (int32_t i = 0; i < contour->count; ++i) {
            if (!usable(i))
                continue;
            bool exact = true;
            for (int32_t m = m0; m < m1 && exact; ++m) {
                const int32_t target = bottom ? row[m].a + row[m].b : row[m].a;
                exact = NodeCoordinate(contour, i, m, direction) == target;
            }
            // An exact match in all considered masters wins at once, and the lowest node number
            // comes first. Otherwise the nearest node is used if it lies within 3 units.
            if (exact) {
                a = i;
                break;
            }
            const int64_t d = distance(i, false);
            if (d < best) {
                best = d;
                bestNode = i;
            }
        }
        if (a < 0 && best <= 3)
            a = bestNode;
    }
    NODEPAIR fallback;
    bool haveFallback = false;
    if (direction == 1 && (top || bottom)) {
        if (a < 0)
            return 0;
        // A ghost needs just one node: -2 goes with width -20, -1 with the bottom ghost. Width 20
        // is not settled here and goes on to look for a second node.
        fallback = NODEPAIR{a, row[0].b == -20 ? -2 : -1};
        if (row[0].b != 20) {
            out = fallback;
            return 1;
        }
        haveFallback = true;
    }
    if (a < 0)
        return 0;
    // Score of node i against node r for the edge target (position, or
    // position + width for the second edge).
    auto score = [&](int32_t i, int32_t r, bool secondEdge, int64_t& s) {
        s = 0;
        // Being within 3 units in one considered master is enough to take part; misses in the
        // others only raise the score.
        const int64_t near = secondEdge ? distance(i, true) : FirstEdgeDistance(contour, row, i, m0, m1, direction);
        if (near > 3)
            return false;
        for (int32_t m = m0; m < m1; ++m) {
            const int32_t target = secondEdge ? row[m].a + row[m].b : row[m].a;
            const int64_t d = std::abs(NodeCoordinate(contour, i, m, direction) - target);
            const SPOINT p = Node::GetPoint(contour->GetNode(i), masters, 0, m);
            const SPOINT q = Node::GetPoint(contour->GetNode(r), masters, 0, m);
            const int64_t dx = Wrap16(p.x - q.x), dy = Wrap16(p.y - q.y);
            // The miss from the edge outweighs the distance between the nodes. In one master, an
            // exact node 30 and 40 units away scores 2500, while a miss of 1 costs 100000000
            // before any distance is added.
            s += d * 100000000 + dx * dx + dy * dy;
        }
        return true;
    };
    int64_t best = 10000000000000000LL;
    int32_t b = -1;
    for (int32_t i = 0; i < contour->count; ++i) {
        int64_t s = 0;
        // Leaving out a keeps a pair from using the same node twice.
        if (i != a && usable(i) && score(i, a, true, s) && s < best) {
            best = s;
            b = i;
        }
    }
    if (b < 0) {
        if (bottom && haveFallback) {
            out = fallback;
            return 1;
        }
        return 0;
    }
    // The best score carries over from the search for b, so a changes only for something better.
    // If b scored 10000 at 100 units, a node exactly on the first edge and 50 units from b scores
    // 2500 and takes over.
    for (int32_t i = 0; i < contour->count; ++i) {
        int64_t s = 0;
        if (i != b && usable(i) && score(i, b, false, s) && s < best) {
            best = s;
            a = i;
        }
    }
    out = NODEPAIR{a, b};
    return 1;
}
