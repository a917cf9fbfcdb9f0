/*
 * Walks a glyph's outline node by node and gathers the stems that its nodes lie on into the
 * current set, closing that set and opening another where an overlap cannot be resolved. The tests
 * compare rows of the tables that FillTables builds, and set entries are stem numbers into those
 * tables, so it has to run first. Build drives the walk through ProcessNode and Flush and stores
 * the list only if a set was split. JoinSets and SplitSet instead edit the stored list in place
 * and derive the sets they change with CollectRange.
 */
#include "outline/engine/HINTSETBUILDER.h"

#include <algorithm>
#include <cstdlib>

#include "outline/engine/GLYPH.h"

namespace
{

bool SameStemRow(const ITEM4A& s, const ITEM4A& r)
{
    // A stem may be given from either edge: offset 100 with width 20 equals offset 120 with width
    // -20.
    return (s.a == r.a && s.b == r.b) || (s.a + s.b == r.a && s.b == -r.b);
}

} // namespace

HINTSETBUILDER::HINTSETBUILDER(GLYPH* g) : glyph(g), masters(g != nullptr ? g->masters : 1) {}

bool HINTSETBUILDER::RangesOverlap(int32_t a, int32_t b, int32_t c, int32_t d)
{
    // Widths may be negative, hence the ordering of the ends. Ranges that merely touch, such as
    // 0..20 and 20..40, overlap too.
    return std::min(a, b) <= std::max(c, d) && std::min(c, d) <= std::max(a, b);
}

void HINTSETBUILDER::FillTables()
{
    nodeCount = glyph != nullptr ? glyph->count : 0;
    horizontalTable.clear();
    verticalTable.clear();
    // With the counts at zero the loops over stems do nothing, so leaving early below is harmless
    // to them.
    horizontalCount = verticalCount = 0;
    if (glyph == nullptr || glyph->hints == nullptr)
        return;
    glyph->hints->CollectStems(glyph, horizontalTable, verticalTable, nullptr, false);
    horizontalCount = static_cast<int32_t>(horizontalTable.size()) / masters;
    verticalCount = static_cast<int32_t>(verticalTable.size()) / masters;
}

const ITEM4A* HINTSETBUILDER::Row(int32_t kind, int32_t stem) const
{
    const std::vector<ITEM4A>& t = kind == 1 ? horizontalTable : verticalTable;
    return &t[static_cast<size_t>(stem * masters)];
}

bool HINTSETBUILDER::NodeOnStem(int32_t node, int32_t kind, int32_t stem) const
{
    if (node < 0 || node >= glyph->count || stem < 0 || stem >= Count(kind))
        return false;
    const uint8_t* n = glyph->GetNode(node);
    const ITEM4A* row = Row(kind, stem);
    // The node has to lie on an edge in every master, though it may be the one edge in one master
    // and the opposite edge in another.
    for (int32_t m = 0; m < masters; ++m) {
        const SPOINT p = Node::GetPoint(n, glyph->masters, 0, m);
        const int32_t c = kind == 1 ? p.y : p.x;
        if (c != row[m].a && c != row[m].a + row[m].b)
            return false;
    }
    return true;
}

bool HINTSETBUILDER::HasEqual(int32_t kind, int32_t stem) const
{
    const ITEM4A* row = Row(kind, stem);
    for (const ITEM6A& e : current) {
        if (e.kind != kind || e.value < 0 || e.value >= Count(kind))
            continue;
        const ITEM4A* other = Row(kind, e.value);
        // A match in a single master is enough to treat the stem as already in the set.
        for (int32_t m = 0; m < masters; ++m)
            if (SameStemRow(other[m], row[m]))
                return true;
    }
    return false;
}

// Returns a position in the current set, not a stem number. An overlap in one master is enough,
// since the set applies to all masters.
int32_t HINTSETBUILDER::FindOverlap(int32_t kind, int32_t stem) const
{
    const ITEM4A* row = Row(kind, stem);
    for (size_t i = 0; i < current.size(); ++i) {
        const ITEM6A& e = current[i];
        if (e.kind != kind || e.value < 0 || e.value >= Count(kind))
            continue;
        const ITEM4A* other = Row(kind, e.value);
        for (int32_t m = 0; m < masters; ++m)
            if (RangesOverlap(other[m].a, other[m].a + other[m].b, row[m].a, row[m].a + row[m].b))
                return static_cast<int32_t>(i);
    }
    return -1;
}

bool HINTSETBUILDER::HasStemOnCurrentNode(int32_t kind) const
{
    for (const ITEM6A& e : current)
        if (e.kind == kind && NodeOnStem(workNode, kind, e.value))
            return true;
    return false;
}

int32_t HINTSETBUILDER::StemOnNoNode(int32_t kind, int32_t stem) const
{
    // Looks at nodes from 0 up to nodeCount, which CollectRange lowers to the end of its range.
    for (int32_t n = 0; n < nodeCount; ++n)
        if (NodeOnStem(n, kind, stem))
            return 0;
    return 1;
}

int32_t HINTSETBUILDER::Add(int16_t kind, int32_t stem, int32_t allowKeep)
{
    const int32_t e = FindOverlap(kind, stem);
    if (e < 0) {
        AppendEntry(kind, stem);
        return 1;
    }
    // If no stem of this direction in the set holds the current node, the node needs this one, and
    // only a new set can provide it. Otherwise the conflict is settled below without a split, so a
    // result of 1 does not mean that the stem was added.
    if (allowKeep == 0 || !HasStemOnCurrentNode(kind))
        return 0;
    const int32_t kept = current[static_cast<size_t>(e)].value;
    // An earlier node of this set relies on the entry, so it must not be replaced.
    for (int32_t n = workNode - 1; n >= setStart; --n)
        if (NodeOnStem(n, kind, kept))
            return 1;
    // The stem that a later node reaches first gets the place. If the entry holds stem 2 and the
    // next node to touch either lies on stem 3 alone, the entry becomes 3; a node on both keeps 2.
    for (int32_t n = workNode + 1; n < nodeCount; ++n) {
        if (NodeOnStem(n, kind, kept))
            break;
        if (NodeOnStem(n, kind, stem)) {
            current[static_cast<size_t>(e)].value = stem;
            return 1;
        }
    }
    // Stem 0 is treated like every other: the entry stays.
    return 1;
}

void HINTSETBUILDER::AppendFreeStems()
{
    for (int16_t kind = 1; kind <= 2; ++kind)
        for (int32_t j = 0; j < Count(kind); ++j)
            if (StemOnNoNode(kind, j) && !HasEqual(kind, j) && FindOverlap(kind, j) < 0)
                AppendEntry(kind, j);
}

void HINTSETBUILDER::ProcessNode(int32_t a, int32_t closing)
{
    workNode = a;
    for (int16_t kind = 1; kind <= 2; ++kind) {
        for (int32_t i = 0; i < Count(kind); ++i) {
            if (!NodeOnStem(a, kind, i) || HasEqual(kind, i) || Add(kind, i, 1) != 0)
                continue;
            replaced = 1;
            // Writes the full set and its marker while workNode is still this node; the new set
            // then starts here, and the recursive call fills it with the node's stems. That call
            // passes 0 because the closing marker, if one was due, is already written.
            Flush(closing);
            setStart = a;
            // A fresh set always takes the stems of its first node, so one
            // level of recursion suffices; the guard only protects the stack.
            if (depth < 4) {
                ++depth;
                ProcessNode(a, 0);
                --depth;
            }
            workNode = a;
        }
        // Stems that no node touches have no place in the walk, so they join whichever set has
        // room for them.
        for (int32_t j = 0; j < Count(kind); ++j)
            if (StemOnNoNode(kind, j) && !HasEqual(kind, j) && FindOverlap(kind, j) < 0)
                AppendEntry(kind, j);
    }
}

void HINTSETBUILDER::Flush(int32_t closing)
{
    // Before the set is closed it also takes stems of later nodes, as long as they overlap nothing
    // in it.
    for (int16_t kind = 1; kind <= 2; ++kind)
        for (int32_t j = 0; j < Count(kind); ++j)
            if (!HasEqual(kind, j) && FindOverlap(kind, j) < 0)
                AppendEntry(kind, j);
    // The filler keeps a set from being empty, so there is an entry between any two markers.
    if (current.empty())
        current.push_back({0, 0});
    output.insert(output.end(), current.begin(), current.end());
    // At a closing segment walkNode is the start of the next contour or the node count, so one
    // less is the contour's last node: a next contour at node 8 gives -7.
    output.push_back({255, closing != 0 ? -(walkNode - 1) : workNode});
    current.clear();
}

void HINTSETBUILDER::Build()
{
    if (glyph == nullptr || glyph->count <= 0 || glyph->hints == nullptr)
        return;
    glyph->hints->ClearReplacement();
    setStart = 1;
    replaced = 0;
    contourStart = 0;
    current.clear();
    output.clear();
    FillTables();
    for (walkNode = 0; walkNode < nodeCount; ++walkNode) {
        if (glyph->GetNode(walkNode)[0] == NODE_MOVE) {
            // The closing segment leads back to the contour's first node, so that node is
            // processed again before the next contour begins.
            if (contourStart != walkNode)
                ProcessNode(contourStart, 1);
            contourStart = walkNode;
        }
        ProcessNode(walkNode, 0);
    }
    walkNode = nodeCount;
    // A last contour of a single node has no closing segment.
    if (nodeCount != contourStart + 1)
        ProcessNode(contourStart, 1);
    if (replaced == 1) {
        Flush(0);
        // Flush ends each set with a marker, but the list must end with a set, so the last marker
        // is dropped.
        output.pop_back();
        glyph->hints->replacement = output;
    }
    horizontalTable.clear();
    verticalTable.clear();
}

void HINTSETBUILDER::CollectRange(int32_t first, int32_t end)
{
    // A marker's node comes from stored bytes (the magnitude of INT32_MIN
    // stays negative): the range keeps to the outline's nodes.
    first = std::clamp(first, 0, std::max(end, 0));
    setStart = first;
    // Also limits how far Add looks ahead. Callers that still need the full count have to set it
    // again afterwards.
    nodeCount = end;
    current.clear();
    for (int32_t n = first; n < end; ++n) {
        workNode = n;
        for (int16_t kind = 1; kind <= 2; ++kind)
            for (int32_t i = 0; i < Count(kind); ++i)
                if (NodeOnStem(n, kind, i) && !HasEqual(kind, i))
                    Add(kind, i, 1);
    }
    AppendFreeStems();
}

int32_t HINTSETBUILDER::JoinSets(int32_t m)
{
    if (glyph == nullptr || glyph->hints == nullptr || m < 0)
        return 0;
    std::vector<ITEM6A>& list = glyph->hints->replacement;
    if (m >= static_cast<int32_t>(list.size()) || list[static_cast<size_t>(m)].kind != 255)
        return 0;
    FillTables();
    const int32_t total = nodeCount;
    // f and e bound the nodes of the joined set, p and q its entries in the list. For set0, marker
    // 5, set1, marker 9, set2 with one entry per set, joining at m = 1 gives nodes 0..8 and
    // entries 0..2.
    int32_t f = 0, p = 0;
    for (int32_t i = m - 1; i >= 0; --i)
        if (list[static_cast<size_t>(i)].kind == 255) {
            f = MarkerNode(list[static_cast<size_t>(i)].value);
            p = i + 1;
            break;
        }
    int32_t e = total, q = static_cast<int32_t>(list.size()) - 1;
    for (int32_t i = m + 1; i < static_cast<int32_t>(list.size()); ++i)
        if (list[static_cast<size_t>(i)].kind == 255) {
            e = MarkerNode(list[static_cast<size_t>(i)].value);
            q = i - 1;
            break;
        }
    // The set is derived afresh from the nodes, since simply putting both sets together could
    // bring overlapping stems into force at once. A stored marker may lie beyond the outline,
    // hence the limit.
    CollectRange(f, std::min(e, total));
    nodeCount = total;
    if (current.empty())
        current.push_back({0, 0});
    list.erase(list.begin() + p, list.begin() + q + 1);
    list.insert(list.begin() + p, current.begin(), current.end());
    return p;
}

int32_t HINTSETBUILDER::SplitSet(int32_t a)
{
    if (glyph == nullptr || glyph->hints == nullptr || a < 0)
        return 0;
    std::vector<ITEM6A>& list = glyph->hints->replacement;
    // A node that already starts a set is not split again.
    if (glyph->hints->FindSetMarker(a) >= 0)
        return 0;
    FillTables();
    const int32_t total = nodeCount;
    int32_t b = 0;
    for (int32_t k = 0; k < static_cast<int32_t>(list.size()); ++k) {
        if (list[static_cast<size_t>(k)].kind != 255)
            continue;
        const int32_t c = MarkerNode(list[static_cast<size_t>(k)].value);
        // b and c are the nodes where this set and the next one start. With set0, marker 9, set1
        // and a = 4, the new marker 4 and a set for nodes 4..8 go in front of marker 9, and set0
        // stays as it is.
        if (b < a && a < c) {
            CollectRange(a, std::min(c, total));
            nodeCount = total;
            if (current.empty())
                current.push_back({0, 0});
            list.insert(list.begin() + k, ITEM6A{255, a});
            list.insert(list.begin() + k + 1, current.begin(), current.end());
            return k + 1;
        }
        b = c;
    }
    // An empty list stands for one set over the whole outline, so that first set has to be written
    // out before a marker can follow it.
    if (list.empty()) {
        CollectRange(0, std::min(a, total));
        if (current.empty())
            current.push_back({0, 0});
        list = current;
    }
    CollectRange(a, total);
    if (current.empty())
        current.push_back({0, 0});
    list.push_back({255, a});
    // Taken before the entries are appended, so it is the index of the new set's first entry.
    const int32_t at = static_cast<int32_t>(list.size());
    list.insert(list.end(), current.begin(), current.end());
    return at;
}
