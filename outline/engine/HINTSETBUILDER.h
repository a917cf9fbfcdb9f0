#pragma once
// Hint replacement: the builder that splits a glyph's stems into hint sets
// along its outline wherever stems of one direction in force together
// would overlap, and the two edits that split and join sets.
//
// The replacement list reads set0, marker0, set1, ..., setk. A set names
// stems (kind 1 horizontal, 2 vertical, value the stem number) or is the
// filler (0, 0); a marker (255, v) starts the next set at node |v| (v
// negative: at the closing segment of the contour whose last node is -v).
#include <cstdint>
#include <vector>

#include "outline/engine/GLYPHHINTS.h"

class GLYPH;

struct HINTSETBUILDER
{
    GLYPH* glyph = nullptr;
    int32_t masters = 1;
    int32_t replaced = 0;
    int32_t walkNode = 0;
    int32_t workNode = 0;
    int32_t contourStart = 0;
    std::vector<ITEM6A> current;
    std::vector<ITEM6A> output;
    std::vector<ITEM4A> horizontalTable; // rows of masters values
    std::vector<ITEM4A> verticalTable;
    int32_t horizontalCount = 0;
    int32_t verticalCount = 0;
    int32_t setStart = 0;
    int32_t nodeCount = 0;

    explicit HINTSETBUILDER(GLYPH* g);

    // Derives the glyph's replacement list (empty when one set suffices).
    void Build();
    void ProcessNode(int32_t node, int32_t closing);
    void Flush(int32_t closing);
    void AppendEntry(int16_t kind, int32_t stem) { current.push_back({kind, stem}); }
    // The set for nodes first..end-1 into the current set.
    void CollectRange(int32_t first, int32_t end);
    // Removes marker m and merges the sets around it; the merged set's index.
    int32_t JoinSets(int32_t marker);
    // Starts a new set at the node; the new set's index, 0 when refused.
    int32_t SplitSet(int32_t node);

    // Fills the stem tables from the glyph and sets the node count.
    void FillTables();
    bool NodeOnStem(int32_t node, int32_t kind, int32_t stem) const;
    bool HasEqual(int32_t kind, int32_t stem) const;
    int32_t FindOverlap(int32_t kind, int32_t stem) const;
    bool HasStemOnCurrentNode(int32_t kind) const;
    static bool RangesOverlap(int32_t a, int32_t b, int32_t c, int32_t d);

private:
    // 1 when the stem was added or its overlap resolved, 0 when a new set is needed.
    int32_t Add(int16_t kind, int32_t stem, int32_t allowKeep);
    // 1 when no node of the range lies on the stem.
    int32_t StemOnNoNode(int32_t kind, int32_t stem) const;
    const ITEM4A* Row(int32_t kind, int32_t stem) const;
    int32_t Count(int32_t kind) const { return kind == 1 ? horizontalCount : verticalCount; }
    void AppendFreeStems();
    int32_t depth = 0;
};
