#pragma once
// Stem hints of an outline glyph: fixed horizontal and vertical stems (one
// position and width per master) and the hint-replacement list, as the glyph
// record stores them.
#include <cstdint>
#include <vector>

#include "outline/engine/Geometry.h"

struct BYTESTREAM;
class CONTOUR;
class GLYPH;
struct MASTERVIEW;
struct MMWEIGHTS;

// One master's value of a stem or guide: position (offset) and width (slope).
struct ITEM4A
{
    int16_t a = 0;
    int16_t b = 0;

    // The item of a new stem: position 0, width 21.
    void Init()
    {
        a = 0;
        b = 21;
    }
    void Clear()
    {
        a = 0;
        b = 0;
    }
};

// A replacement entry: kind (1 horizontal, 2 vertical, 255 set marker) and value.
struct ITEM6A
{
    int16_t kind = 0;
    int32_t value = 0;
};

// The node a set marker names: its value's magnitude (INT32_MIN, which has
// none, names no node of any outline).
inline int32_t MarkerNode(int32_t value) { return value == INT32_MIN ? INT32_MAX : (value < 0 ? -value : value); }

// Stems are numbered across both forms: a direction's fixed stems first, in
// list order, then its node-pair stems. Direction 1 is horizontal (y edges),
// 2 vertical (x edges).
struct GLYPHHINTS
{
    int32_t masters = 1;
    std::vector<ITEM4A> horizontal; // rows of masters items
    std::vector<ITEM4A> vertical;
    std::vector<ITEM6A> replacement;
    // Stems whose edges are two nodes of the outline (empty: none).
    std::vector<NODEPAIR> horizontalPairs;
    std::vector<NODEPAIR> verticalPairs;
    // During an outline edit: the first fixed stem that was a node pair.
    int32_t pendingHorizontal = -1;
    int32_t pendingVertical = -1;
    int32_t editDepth = 0;

    explicit GLYPHHINTS(int32_t m) : masters(m < 1 ? 1 : m) {}
    int32_t CountHorizontal() const { return static_cast<int32_t>(horizontal.size()) / masters; }
    int32_t CountVertical() const { return static_cast<int32_t>(vertical.size()) / masters; }

    void Write(BYTESTREAM& stream) const;
    // Replaces the lists; false when a count cannot be held by the data left.
    bool Read(BYTESTREAM& stream);
    // The node-pair lists as the outline editor's file keeps them; false for
    // a count the data cannot hold or an index below -2 (lists left empty).
    void WriteNodePairs(BYTESTREAM& stream) const;
    bool ReadNodePairs(BYTESTREAM& stream);

    std::vector<ITEM4A>& Fixed(int32_t direction) { return direction == 1 ? horizontal : vertical; }
    const std::vector<ITEM4A>& Fixed(int32_t direction) const { return direction == 1 ? horizontal : vertical; }
    std::vector<NODEPAIR>& Pairs(int32_t direction) { return direction == 1 ? horizontalPairs : verticalPairs; }
    const std::vector<NODEPAIR>& Pairs(int32_t direction) const
    {
        return direction == 1 ? horizontalPairs : verticalPairs;
    }
    int32_t CountFixed(int32_t direction) const { return static_cast<int32_t>(Fixed(direction).size()) / masters; }
    bool HasStems() const
    {
        return !horizontal.empty() || !vertical.empty() || !horizontalPairs.empty() || !verticalPairs.empty();
    }

    // Fixed plus node-pair stems per direction, plus those of further.
    void GetCounts(int32_t& h, int32_t& v, const GLYPHHINTS* further) const;
    // The first fixed stem equal to the row (masters values) in every
    // master, also turned around; -1 for none.
    int32_t FindStem(int32_t direction, const ITEM4A* row) const;
    int32_t FlipStem(int32_t index, int32_t direction);
    // Adds delta to one master's position of the fixed stems first..last
    // (last below 0: to the end).
    void ShiftHorizontalStems(int32_t delta, int32_t first, int32_t last, int32_t master);
    void ShiftVerticalStems(int32_t delta, int32_t first, int32_t last, int32_t master);
    void CopyMasterToAll(int32_t k);
    // The same for any masters count; answers the vertical stem count.
    int32_t CopyMasterToAllCounted(int32_t k);
    void ClearReplacement() { std::vector<ITEM6A>().swap(replacement); }

    // Node-pair stems.
    static int32_t FindNodePair(const std::vector<NODEPAIR>& list, const NODEPAIR& pair);
    int32_t SwapNodePair(int32_t index, int32_t direction, int32_t swap);
    int32_t FixNodePairStem(const CONTOUR* contour, int32_t index, int32_t direction);
    int32_t FixAllNodePairStems(const GLYPH* glyph);
    int32_t LinkStem(const CONTOUR* contour, int32_t index, int32_t direction, int32_t replace);
    int32_t LinkStems(const GLYPH* glyph, int32_t firstHorizontal, int32_t firstVertical, int32_t master);
    // Around an edit that moves, inserts or removes nodes: node-pair stems
    // become fixed stems for the edit and are tied to nodes again after it.
    void BeginOutlineEdit(const GLYPH* glyph);
    void EndOutlineEdit(const GLYPH* glyph);
    // Appends a component's hints whose nodes start at nodeOffset.
    void Merge(const GLYPHHINTS* other, int32_t nodeOffset);
    // Every stem as rows of masters values per direction (further record's
    // first); with normalise, rows of negative width turned around (not
    // horizontal ghosts).
    void CollectStems(const GLYPH* glyph, std::vector<ITEM4A>& h, std::vector<ITEM4A>& v, const GLYPHHINTS* further,
                      bool normalise) const;

    // Hit tests of the glyph views (the view shows hints with flag
    // 0x10000): the first stem of the direction with an edge within the
    // tolerance of the point's coordinate; its index, which edge (0 the
    // position, 1 position + width) and the edge in font units; -1 for none.
    int32_t HitStem(const MASTERVIEW& view, int32_t x, int32_t y, int32_t direction, int32_t tolerance, int32_t* edge,
                    int32_t* coordinate) const;
    int32_t HitNodePairStem(const MASTERVIEW& view, const CONTOUR* contour, int32_t x, int32_t y, int32_t direction,
                            int32_t tolerance, int32_t* edge, int32_t* coordinate) const;
    // One edge of node-pair stem index for the view's master (a blend for
    // -1); 0 when the direction has no node pairs.
    int32_t NodePairEdge(const MASTERVIEW& view, const CONTOUR* contour, int32_t index, int32_t secondEdge,
                         int32_t direction, int32_t& out) const;

    // Node-pair stems on a point list of NODEPAIR::kPointRow slots per node
    // (slot m: the node's point in master m), as NodePairEdge and HitNodePairStem.
    int32_t NodePairEdgeInPoints(const MASTERVIEW& view, const std::vector<SPOINT>& points, int32_t index,
                                 int32_t secondEdge, int32_t direction, int32_t& out) const;
    int32_t HitNodePairStemInPoints(const MASTERVIEW& view, const std::vector<SPOINT>& points, int32_t x, int32_t y,
                                    int32_t direction, int32_t tolerance, int32_t* edge, int32_t* coordinate) const;

    // Per-master copies. Assign makes a full copy (null: one master, no
    // stems). The others make new records (the caller owns them): one master
    // (the source's master, or for -1 the blend at the weights; -1 without
    // weights keeps only the node pairs), every master twice, or count
    // masters each between its pair (a, b) at factor; null for a master or
    // pair the source lacks or beyond MAXMASTERS. ReorderMasters: master j
    // takes the old master order[j].
    void Assign(const GLYPHHINTS* other);
    static GLYPHHINTS* CopyForMaster(const GLYPHHINTS& source, int32_t master, const MMWEIGHTS* weights);
    GLYPHHINTS* DoubleMasters() const;
    GLYPHHINTS* InterpolateMasterPairs(int32_t count, const int32_t (*pairs)[2], double factor) const;
    void ReorderMasters(const int32_t* order);

    // Hint replacement queries.
    int32_t FindSetForNode(int32_t node) const;
    int32_t FindSetEntry(int32_t kind, int32_t value, int32_t from) const;
    int32_t FindSetMarker(int32_t node) const;
};

// Brackets an outline rewrite of a glyph with its hints' BeginOutlineEdit
// and EndOutlineEdit, so that node-pair stems follow the nodes.
class OUTLINEEDIT
{
public:
    explicit OUTLINEEDIT(GLYPH* glyph);
    ~OUTLINEEDIT();
    OUTLINEEDIT(const OUTLINEEDIT&) = delete;
    OUTLINEEDIT& operator=(const OUTLINEEDIT&) = delete;

private:
    GLYPH* glyph_;
};

// Finds the nodes on a fixed stem's edges (master, or all for -1): pair
// (A, B), or (A, -2) / (A, -1) for a top / bottom ghost; 0 when none.
int32_t FindNodePairForStem(const CONTOUR* contour, const ITEM4A* row, int32_t direction, int32_t master,
                            NODEPAIR& out);
// Whether two stems overlap in some master (closed ranges, touching counts).
bool StemsOverlap(const ITEM4A* a, const ITEM4A* b, int32_t masters);

// Reads count rows of masters (a, b) pairs; false for a count the data cannot hold.
bool ReadItemRows(BYTESTREAM& stream, int32_t masters, std::vector<ITEM4A>& rows);
void WriteItemRows(BYTESTREAM& stream, int32_t masters, const std::vector<ITEM4A>& rows);
