// Node references of a glyph's hints kept across node insertion, removal
// and renumbering. The stored hinting bytes are rewritten by the hinting
// editor when one is installed, else dropped.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTINGEDIT.h"

namespace
{

// For these kinds selectedItem is a node index and has to follow every renumbering.
bool IsNodeItemKind(int16_t kind) { return kind == 1 || kind == 17 || kind == 18; }

// Shared by all glyphs. While it is null, any edit of stored hinting bytes drops them.
HintingEditor gHintingEditor = nullptr;

} // namespace

void SetHintingEditor(HintingEditor editor) { gHintingEditor = editor; }

HintingEditor GetHintingEditor() { return gHintingEditor; }

namespace
{

// Passes the edit to the installed editor and takes over the buffer it returns. That buffer is
// later released with std::free, so the editor must allocate it to match. A result of 0 drops the
// bytes. While the layers are swapped, nothing is touched.
void EditHinting(GLYPH& g, const HINTINGEDIT& edit)
{
    if (g.layersSwapped != 0 || g.hintingBytes == nullptr)
        return;
    uint8_t* out = nullptr;
    int32_t size = 0;
    if (gHintingEditor == nullptr || gHintingEditor(g.hintingBytes, g.hintingSize, edit, out, size) == 0) {
        g.ClearHintingBytes();
        return;
    }
    // The old bytes are the editor's input, so they can be freed only after it has returned.
    std::free(g.hintingBytes);
    g.hintingBytes = out;
    g.hintingSize = out != nullptr ? size : 0;
}

} // namespace

void GLYPH::InsertHintingPoints(int32_t first, int32_t n)
{
    if (n <= 0)
        return;
    HINTINGEDIT e;
    e.kind = HINTINGEDIT::kInsert;
    e.first = first;
    e.count = n;
    // The two extra points are the phantom points behind the nodes: 10 nodes make 12 points.
    e.points = count + 2;
    EditHinting(*this, e);
}

void GLYPH::RemoveHintingPoints(int32_t first, int32_t n)
{
    if (n <= 0)
        return;
    HINTINGEDIT e;
    e.kind = HINTINGEDIT::kRemove;
    e.first = first;
    e.count = n;
    e.points = count + 2;
    EditHinting(*this, e);
}

// The map must cover the phantom points too, since its length is passed as the number of points;
// ReverseContours builds such a map. A null map counts as empty.
void GLYPH::RemapHintingPoints(const int32_t* map, int32_t mapCount)
{
    HINTINGEDIT e;
    e.kind = HINTINGEDIT::kRemap;
    e.map = map;
    e.mapCount = map != nullptr ? std::max(0, mapCount) : 0;
    e.points = e.mapCount;
    EditHinting(*this, e);
}

void GLYPH::AdjustHintPointIndices(int32_t first, int32_t n)
{
    if (layersSwapped != 0 || n <= 0)
        return;
    FreeTrueTypeData();
    // The stored commands follow the nodes whether or not there are stem hints.
    InsertHintingPoints(first, n);
    if (hints == nullptr)
        return;
    for (std::vector<NODEPAIR>* list : {&hints->horizontalPairs, &hints->verticalPairs})
        for (NODEPAIR& p : *list)
            p.ShiftForInsert(first, n);
}

// Must run before the nodes are taken out, because stems of lost pairs are still evaluated from
// them. The selection is updated even while the layers are swapped; the hints and stored bytes are
// not.
void GLYPH::OnPointsRemoved(MASTERVIEW* /*view*/, int32_t first, int32_t n)
{
    if (n <= 0 || first < 0)
        return;
    const int32_t end = first + n;
    // With nodes 3 and 4 removed, a selected node 6 becomes 4, node 3 becomes -1 and node 2 stays.
    if (selectedNode >= first)
        selectedNode = selectedNode >= end ? selectedNode - n : -1;
    if (IsNodeItemKind(selectedKind) && selectedItem >= first) {
        if (selectedItem < end) {
            selectedItem = -1;
            selectedKind = 0;
        } else {
            selectedItem -= n;
        }
    }
    if (layersSwapped != 0)
        return;
    FreeTrueTypeData();
    RemoveHintingPoints(first, n);
    if (hints == nullptr)
        return;
    std::vector<ITEM6A>& list = hints->replacement;
    for (size_t i = 0; i < list.size();) {
        ITEM6A& e = list[i];
        if (e.kind == 255) {
            const int32_t a = MarkerNode(e.value);
            if (a >= first && a < end) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            // Nodes inside the removed range were erased above, so this one lies behind it. The
            // value moves toward zero and keeps its sign: with n = 2, 9 becomes 7 and -9 becomes
            // -7.
            if (a > first)
                e.value += e.value < 0 ? n : -n;
        }
        ++i;
    }
    for (int32_t d = 1; d <= 2; ++d) {
        std::vector<NODEPAIR>& pairs = hints->Pairs(d);
        for (size_t i = 0; i < pairs.size();) {
            // Shifted as a copy, so that the stored pair still has the old node numbers when its
            // stem is evaluated.
            NODEPAIR p = pairs[i];
            if (p.ShiftForDelete(first, n)) {
                // Evaluated while the nodes are still there.
                hints->FixNodePairStem(this, static_cast<int32_t>(i), d);
                // The index stays put: the loop relies on FixNodePairStem taking the pair out of
                // the list and would not end otherwise.
                continue;
            }
            pairs[i] = p;
            ++i;
        }
        if (pairs.empty())
            std::vector<NODEPAIR>().swap(pairs);
    }
}

// Applies a finished renumbering: map[i] is the new index of old node i, and a negative entry
// means the node is gone. Unlike OnPointsRemoved, it runs after the outline has changed.
void GLYPH::RemapPoints(const int32_t* map, int32_t mapCount)
{
    if (layersSwapped != 0 || map == nullptr || (count == 0 && HasParts(0x20) == 0))
        return;
    // Indices outside the map count as removed nodes.
    auto mapped = [map, mapCount](int32_t i) { return i >= 0 && i < mapCount ? map[i] : -1; };
    RemapHintingPoints(map, mapCount);
    if (selectedNode >= 0) {
        selectedNode = mapped(selectedNode);
        selectedPart = 0;
    }
    if (IsNodeItemKind(selectedKind) && selectedItem >= 0) {
        selectedItem = mapped(selectedItem);
        if (selectedItem < 0)
            selectedKind = 0;
    }
    FreeTrueTypeData();
    if (hints == nullptr)
        return;
    std::vector<ITEM6A>& list = hints->replacement;
    for (size_t i = 0; i < list.size();) {
        ITEM6A& e = list[i];
        if (e.kind == 255 && e.value < count) {
            const int32_t to = mapped(MarkerNode(e.value));
            if (to < 0) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            // The sign carries over to the new index: a node mapped to 4 gives 4 or -4.
            e.value = e.value < 0 ? -to : to;
        }
        ++i;
    }
    // A pair whose node is gone can no longer be evaluated (the outline is
    // already renumbered): its stem goes, and with it the stem numbering
    // of the hint sets.
    bool dropped = false;
    for (int32_t d = 1; d <= 2; ++d) {
        std::vector<NODEPAIR>& pairs = hints->Pairs(d);
        for (size_t i = 0; i < pairs.size();) {
            NODEPAIR& p = pairs[i];
            // A negative second index is a ghost marker, not a node, and passes through unmapped.
            // The pair is dropped only when a real node of it is gone.
            const int32_t a = mapped(p.first), b = p.second >= 0 ? mapped(p.second) : p.second;
            if (a < 0 || (p.second >= 0 && b < 0)) {
                pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i));
                dropped = true;
                continue;
            }
            p.first = a;
            p.second = b;
            ++i;
        }
        if (pairs.empty())
            std::vector<NODEPAIR>().swap(pairs);
    }
    if (dropped)
        hints->ClearReplacement();
}

void GLYPH::ReverseContours()
{
    if (count <= 0)
        return;
    // The reversal may add or drop nodes (quadratic runs): the phantom
    // points behind the old nodes go behind the new ones.
    const int32_t before = count;
    // Filled with -1, so an old node that Reverse gives no new index counts as removed. The two
    // extra places are for the phantom points.
    std::vector<int32_t> map(static_cast<size_t>(before) + 2, -1);
    Reverse(map.data());
    // count is already the new number here: if 10 nodes became 12, entries 10 and 11 get 12 and
    // 13.
    map[static_cast<size_t>(before)] = count;
    map[static_cast<size_t>(before) + 1] = count + 1;
    RemapPoints(map.data(), static_cast<int32_t>(map.size()));
}
