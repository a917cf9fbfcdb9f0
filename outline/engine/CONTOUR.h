#pragma once
// The engine's outline: all contours of one glyph, for one or more masters,
// held as one packed buffer of nodes. A node is a kind byte (kind in the high
// nibble, point count in the low one), a flag byte, then per point and
// within it per master an int16 x and an int16 y, little-endian.
#include <cstdint>
#include <vector>

#include "outline/engine/Geometry.h"

struct BYTESTREAM;
class CONTOUR_ITERATOR;
struct MMWEIGHTS;
struct MASTERVIEW;
struct SEGMENT;

constexpr uint8_t NODE_MOVE = 0x11;
constexpr uint8_t NODE_LINE = 0x01;
constexpr uint8_t NODE_CURVE = 0x23;
constexpr uint8_t NODE_QCURVE = 0x41;

// Flag bits of the header word (kind byte low).
constexpr uint16_t kNodeSelected = 0x0400;
constexpr uint16_t kNodeSmooth = 0x1000;
constexpr uint16_t kNodeSmoothHV = 0x2000;
constexpr uint16_t kNodeSmoothExtra = 0x4000;
constexpr uint16_t kContourMark = 0x8000;

// Error codes kept in the contour.
constexpr int32_t kContourNoNode = 2;
constexpr int32_t kContourNoMemory = 3;
constexpr int32_t kContourMasters = 4;

// The node-offset index holds offset / 2 in 16 bits, so a node must start
// below this many bytes; the buffer is kept within it.
constexpr int32_t kContourMaxBytes = 131072;

// Single-node helpers over a node address.
namespace Node {
inline uint16_t Header(const uint8_t* n) { return static_cast<uint16_t>(n[0] | (n[1] << 8)); }
inline void SetHeader(uint8_t* n, uint16_t h)
{
    n[0] = static_cast<uint8_t>(h & 0xFF);
    n[1] = static_cast<uint8_t>(h >> 8);
}
inline int32_t Points(const uint8_t* n) { return n[0] & 0x0F; }
inline int32_t SizeFor(uint8_t kind, int32_t masters) { return 2 + 4 * (kind & 0x0F) * masters; }
inline int32_t Size(const uint8_t* n, int32_t masters) { return SizeFor(n[0], masters); }
inline uint8_t* Next(uint8_t* n, int32_t masters) { return n + Size(n, masters); }
inline uint8_t* PointAddress(uint8_t* n, int32_t masters, int32_t j, int32_t m) { return n + 2 + 4 * (j * masters + m); }
inline const uint8_t* PointAddress(const uint8_t* n, int32_t masters, int32_t j, int32_t m)
{
    return n + 2 + 4 * (j * masters + m);
}
SPOINT GetPoint(const uint8_t* n, int32_t masters, int32_t j, int32_t m);
void SetPoint(uint8_t* n, int32_t masters, int32_t j, int32_t m, SPOINT p);
inline bool IsSelected(const uint8_t* n) { return (Header(n) & kNodeSelected) != 0; }
inline void Select(uint8_t* n) { n[1] |= kNodeSelected >> 8; }
inline void Deselect(uint8_t* n) { n[1] &= static_cast<uint8_t>(~(kNodeSelected >> 8)); }
inline void ToggleSelection(uint8_t* n) { n[1] ^= kNodeSelected >> 8; }
// 1 when point 0 of both nodes agrees in every master.
int32_t SamePoint0(const uint8_t* a, const uint8_t* b, int32_t masters);
// The points of one master into out (room for the node's points).
void ExtractMaster(const uint8_t* n, int32_t masters, int32_t m, SPOINT* out);
// The points blended over all masters with the weights.
void ExtractBlend(const uint8_t* n, int32_t masters, const MMWEIGHTS& weights, SPOINT* out);
void ScaleMaster(uint8_t* n, int32_t masters, int32_t m, double fx, double fy);
void OffsetMaster(uint8_t* n, int32_t masters, int32_t m, uint32_t packedOffset);
void CopyMasterToAll(uint8_t* n, int32_t masters, int32_t m);
void SetPointAllMasters(uint8_t* n, int32_t masters, int32_t j, SPOINT p);
} // namespace Node

// A stand-alone node: the header word and room for the points of one node.
struct NODEBUF
{
    static constexpr int32_t kRoom = 4 * 3 * 32; // a curve node of up to 32 masters
    uint8_t bytes[2 + kRoom] = {0x01, 0x00};

    NODEBUF() = default;
    // Header, then points * masters points (null: zero points).
    void Set(int32_t masters, uint16_t header, const SPOINT* points);
    // A copy of a node with twice the masters (master m goes to m and m + masters).
    void DoubleMasters(const uint8_t* node, int32_t masters);
};

// A node moved to a new position (one master).
struct MOVEDNODE
{
    int32_t node = 0;
    int16_t x = 0;
    int16_t y = 0;
};

// One outline of parts.size() masters from one-master outlines with the same
// nodes; false (merged unchanged) when they differ.
bool MergeMasterOutlines(const std::vector<const CONTOUR*>& parts, CONTOUR& merged);
// Unites the closed contours of first and second in each master on its own
// and gathers the results into merged: 0, the remover's code, or the code of
// masters whose results differ.
int32_t UniteEachMaster(const CONTOUR& first, const CONTOUR& second, CONTOUR& merged);

// The followed position of a point between references A and B that moved to
// A' and B': per axis, its fraction of the span is kept; outside the span it
// moves with the reference on its side.
void InterpolateMovedPoint(SPOINT oldA, SPOINT oldB, SPOINT newA, SPOINT newB, SPOINT& point);

class CONTOUR
{
public:
    int32_t masters = 1;
    int32_t count = 0;
    int32_t error = 0;
    uint8_t* buffer = nullptr;
    int32_t indexValid = 0;
    int32_t ownsBuffer = 1;
    int32_t capacity = 0;
    int32_t used = 0;
    int32_t growStep = 40;
    uint8_t* lastNode = nullptr;
    std::vector<uint16_t> index; // node offset / 2

    explicit CONTOUR(int32_t masterCount) { Init(masterCount); }
    explicit CONTOUR(const CONTOUR* source);
    // A one-master contour of one master of the source, or for master -1 of
    // the blend of all its masters with the weights (required then).
    CONTOUR(const CONTOUR* source, int32_t master, const MMWEIGHTS* weights);
    // A non-owning shell: the caller fills the fields.
    CONTOUR() : ownsBuffer(0) {}
    CONTOUR(const CONTOUR&) = delete;
    CONTOUR& operator=(const CONTOUR&) = delete;
    virtual ~CONTOUR();

    virtual void CopyFrom(const CONTOUR* other)
    {
        if (other != nullptr)
            Copy(*other);
    }

    void Init(int32_t masterCount);
    void Free();
    void Clear() { Free(); }
    void FreeIndex();

    int32_t Grow(int32_t n);
    int32_t ReserveBytes(int32_t n) { return Grow(n - used); }
    int32_t Reserve(int32_t nodes);
    void Trim(int32_t stepped);

    uint8_t* GetNode(int32_t i);
    const uint8_t* GetNode(int32_t i) const { return const_cast<CONTOUR*>(this)->GetNode(i); }
    int32_t BuildIndex();
    uint8_t* AppendNode(const uint8_t* node);
    // Appends n packed nodes of this contour's masters taking bytes in all;
    // false, with nothing appended, when they do not fit.
    // lastOffset, when the caller knows it, is where the last of them starts.
    bool AppendNodes(const uint8_t* nodes, int32_t bytes, int32_t n, int32_t lastOffset = -1);
    uint8_t* InsertNode(const uint8_t* node, int32_t i);
    void RemoveNode(int32_t i);
    void RemoveLastNode();
    void AppendNodesFrom(const CONTOUR* other, int32_t first, int32_t n);
    void InsertNodesFrom(const CONTOUR* other, int32_t position, int32_t first, int32_t n);
    void RemoveNodes(int32_t first, int32_t n);
    void Copy(const CONTOUR& other);
    void TakeBuffer(CONTOUR* other);
    int32_t FindContourStart(int32_t i) const;
    int32_t FindContourEnd(int32_t i) const;
    int32_t InDifferentContours(int32_t i, int32_t j) const;

    // Point transforms (master -1: all; last -1: the last node).
    void OffsetNodes(int32_t master, SPOINT offset, int32_t first, int32_t last);
    void ScaleNodes(int32_t master, double factor, int32_t first, int32_t last);
    void ScaleNodesXY(int32_t master, double fx, double fy, int32_t first, int32_t last);
    void CopyMasterToAll(int32_t master);
    void ReorderMasters(const int32_t* map);
    SRECT GetBounds(int32_t master) const;

    int32_t CountContours() const;
    int32_t CountPoints() const;
    int32_t IsSameStructure(const CONTOUR& other) const;
    int32_t IsEqual(const CONTOUR& other, int32_t a, int32_t b) const;
    int32_t Equals(const CONTOUR& other) const { return IsEqual(other, -1, -1); }
    int32_t HasQuadratic() const { return HasKind(NODE_QCURVE); }
    int32_t HasCubic() const { return HasKind(NODE_CURVE); }
    int32_t HasQuadratics() const { return HasQuadratic(); }
    // Rebuilds the outline with its quadratic runs fitted into cubic curves
    // (several masters: each fitted on its own, or every quadratic piece as
    // its exact cubic where the fits differ). 1 when converted; 0 without
    // quadratics, for a master outside the outline, or when the masters'
    // outlines cannot be kept compatible (the outline unchanged).
    int32_t ConvertToCubic(int32_t master);
    int32_t HasMarkedContour() const;
    CONTOUR* ExtractMarked() const;

    void SelectAll();
    void DeselectAll();
    void ToggleSelection();
    int32_t HasSelected() const;
    int32_t HasUnselected() const;
    int32_t ContourHasSelected(int32_t i) const;
    int32_t CountSelected(int32_t* last = nullptr) const;
    int32_t IsPartSelected(int32_t i, int32_t pair, double u) const;
    int32_t WriteSelection(BYTESTREAM& stream) const;
    void ReadSelection(BYTESTREAM& stream);

    // Recomputes every point of nodes first..last in the master from its old
    // position (in old) between the references.
    void InterpolateRun(int32_t first, int32_t last, const MOVEDNODE& a, const MOVEDNODE& b, int32_t master,
                        const CONTOUR& old);
    // Makes the points between moved nodes follow them, contour by contour.
    void FollowMovedNodes(const MOVEDNODE* list, int32_t n, int32_t master, const CONTOUR& old);

    // Shape operations.
    // Recomputes the smooth marks (bits 12 to 14) of every node from master m.
    void MarkSmoothNodes(int32_t master);
    void MarkSmoothNodesOf(const int32_t* master) { MarkSmoothNodes(master != nullptr ? *master : 0); }
    // The one-node form used after edits; 1 when the node's marks changed.
    int32_t UpdateSmoothMark(int32_t master, int32_t node);
    // Clean-up after stored nodes were read.
    void NormalizeSmoothMarks();
    // Reverses every contour; map (one entry per node) receives new node numbers.
    void Reverse(int32_t* map = nullptr);
    void CurvesToLines();
    int32_t CurveToLine(int32_t node);
    void RemoveClosingLines();
    int32_t RemoveClosingNodes();
    int32_t CloseContours();
    int32_t RemoveSmallContours(int32_t master, int32_t size);
    uint16_t ClosingNodeHeader(int32_t master, int32_t node, const uint8_t* address) const;
    void AssignMaster(const CONTOUR* other, int32_t master);
    int32_t IsCompatible(const CONTOUR* other, int32_t flags) const;

    // Node number of the k-th contour's move node; -1 when there are fewer contours.
    int32_t ContourStart(int32_t k) const;
    // The contour holding node i; -1 past the last node.
    int32_t ContourOfNode(int32_t i) const;
    // 1 when the contour of the node runs clockwise (y up) in that master.
    int32_t IsClockwise(int32_t node, int32_t master) const;
    // 1 when both outlines have the same kinds and, relative to their node 0,
    // points within one unit in every master.
    int32_t SameShape(const CONTOUR* other) const;

    // Walk flags: skip contours with the contour mark, or without it.
    static constexpr int32_t kWalkSkipMarked = 1;
    static constexpr int32_t kWalkSkipUnmarked = 2;
    // Reports one master of the outline to the iterator. startNode 0: a whole
    // walk; negative: a whole walk without Begin and End; n > 0: continues
    // from node n after node n - 1's point, with no Begin, close or End.
    void Walk(CONTOUR_ITERATOR* iterator, int32_t master, int32_t startNode, int32_t flags) const;

    // Selection in a view (its master, mapping and touched box; a null view
    // reads master 0 and collects nothing).
    int32_t IsContourSelected(int32_t node) const;
    void ToggleContourSelection(MASTERVIEW* view, int32_t node);
    void DeselectContour(MASTERVIEW* view, int32_t node);
    // Clears the old selection unless keep, then flips the nodes whose mapped
    // point lies in the device rectangle; testOnly changes nothing. 1 when
    // anything was or became selected.
    int32_t SelectInRect(MASTERVIEW* view, const LRECT& rect, int32_t keep, int32_t testOnly);
    void GetSelectionBounds(MASTERVIEW* view) const;
    SRECT GetSelectionBoundsWithHandles(MASTERVIEW* view) const;
    // Drops every contour holding a selected node; 1 when nodes went.
    int32_t DeleteSelectedContours();
    // The first node from i on that is not off-curve, or the last node.
    int32_t SkipOffCurve(int32_t i) const;
    // Start, control and end of the quadratic piece around off-curve node i.
    int32_t GetQuadSegment(SPOINT out[3], int32_t i, int32_t master) const;
    // The device point at u on the segment ending at node i (part 3: the
    // closing segment; u = 1: the node's point `part`), with its unit normal.
    LPOINT PointOnSegment(const MASTERVIEW* view, int32_t i, int32_t part, double u, DPOINT* normal) const;

    // Interactive edits in the view's master (master 0 without a view; a
    // blending view changes nothing).
    using PointOperation = SPOINT& (*)(SPOINT& r, SPOINT p, double a, double b, SPOINT c2);
    // The selected nodes (every node with all) with the handles attached to them.
    void TransformSelected(MASTERVIEW* view, PointOperation op, double a, double b, SPOINT context, int32_t all);
    void MirrorSelected(MASTERVIEW* view, double dx, double dy, SPOINT centre2, int32_t all);
    void SlantSelected(MASTERVIEW* view, double kx, double ky, SPOINT centre2, int32_t all);
    void RotateSelected(MASTERVIEW* view, double sinA, double cosA, SPOINT centre2, int32_t all);
    void ScaleSelected(MASTERVIEW* view, double sx, double sy, SPOINT centre2, int32_t all);
    void TranslateSelected(MASTERVIEW* view, SPOINT offset, int32_t all);
    // Makes the tangents on both sides of node i collinear; 0 when it cannot be smooth.
    int32_t SmoothNode(MASTERVIEW* view, int32_t i, int32_t axisSnap);
    int32_t SmoothNodeAllMasters(MASTERVIEW* view, int32_t i, int32_t axisSnap);
    int32_t ToggleSmooth(MASTERVIEW* view, int32_t i, int32_t axis);
    // which: 1 incoming, 2 outgoing handle. Whether a handle was off the point.
    int32_t RetractHandles(MASTERVIEW* view, int32_t i, int32_t which, int32_t apply);
    int32_t MakeArcAtNode(MASTERVIEW* view, int32_t i);
    // Clears the contour mark of node i's contour and snaps its end onto the start.
    int32_t CloseContour(int32_t i);
    // The contours with a selected node (all of them with all or without a
    // selection): ends near the start snap onto it, marks go.
    int32_t CloseContours(int32_t all);
    // 16 point slots per node for the selection's master (or blend); the rest 0.
    void CollectNodePoints(const MASTERVIEW& selection, std::vector<SPOINT>& out) const;
    // A new outline of the selected segments (the caller owns it), or null.
    CONTOUR* ExtractSelection(int32_t restore);
    // Unites the other outline (same masters) with this one, every master
    // on its own; open contours stay out and are kept as they were. 0, or
    // the remover's code or kOverlapMastersDiffer (10008) with this outline
    // unchanged when the masters' results differ in their nodes.
    int32_t CombineWith(const CONTOUR& other, int32_t master);
    // The outline as drawable segments (appended to the list; 0 for more
    // masters than a segment holds), and an outline (the caller owns it)
    // built from the segments with the key.
    int32_t ToSegments(std::vector<SEGMENT>& list) const;
    static CONTOUR* FromSegments(int32_t masterCount, const std::vector<SEGMENT>& list, int32_t key);

private:
    int32_t HasKind(uint8_t kind) const;
    template <typename F>
    void ForPoints(int32_t master, int32_t first, int32_t last, F f);
};
