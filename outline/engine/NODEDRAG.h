#pragma once
// The drag record of an outline point: which point of which node is dragged
// in which master and mode, with the anchors, directions, factors and handle
// lengths the mode needs; Apply moves the point (and the handles the mode
// keeps in line) for each new pointer position and reports the area changed.
#include <cstdint>

#include "outline/engine/Geometry.h"

class CONTOUR;
struct MASTERVIEW;

struct NODEDRAG
{
    static constexpr uint16_t kFlagAlone = 0x0001;      // modifier: the point without its handles
    static constexpr uint16_t kFlagFarHandles = 0x0004; // arcs also set the far handles
    static constexpr uint16_t kFlagAllMasters = 0x2000; // mirroring writes every master

    CONTOUR* contour = nullptr;
    int32_t pointIndex = 0;
    int32_t nodeIndex = 0;
    int32_t prevIndex = -1;
    int32_t nextIndex = -1;
    int32_t master = 0;
    uint16_t flags = 0;
    int32_t mode = 0;
    int32_t scaledGrab = 0;
    int32_t offsetGrab = 0;
    int32_t snapTolerance = 0;
    int32_t dirtyFirst = 0;
    int32_t dirtyLast = -1;
    int32_t dirtyExtra[2] = {-1, -1};
    double factors[8] = {};
    SPOINT base1, base2;
    SPOINT grab;
    SPOINT anchor1, anchor2;
    DPOINT direction1{}, direction2{};
    double handleLength1 = 0;
    double handleLength2 = 0;
    // Read by modes 37 and 38 (the engine preference, on by default).
    bool alignOppositeHandle = true;

    // Applies the mode for the pointer position p; out receives the point as
    // placed; the area changed goes into the view's touched box (view may be null).
    void Apply(SPOINT& out, MASTERVIEW* view, SPOINT p);

    // The elementary operations (p may be replaced by a constrained position).
    void MovePoint(SPOINT& p);
    void MoveStartPoint(SPOINT& p);
    void MoveClosingPoint(SPOINT& p);
    void MovePointWithHandles(SPOINT& p, bool incoming, bool outgoing);
    void DragSegment(SPOINT& p);
    void DragSegmentAlong2(SPOINT& p);
    void DragSegmentAlong1(SPOINT& p);
    void DragSegmentFixedDirections(SPOINT& p);
    void AlignNextHandle();
    void AlignPrevHandle();
    void MovePointTurnPrevHandle(SPOINT& p);
    void MovePointTurnNextHandle(SPOINT& p);
    void MoveHandleKeepIncoming(SPOINT& p);
    void MoveHandleTurnNext(SPOINT& p);
    void MoveHandleAlignNext(SPOINT& p);
    void MoveHandleAlignPrev(SPOINT& p);
    void MoveHandleAlignOpposite(SPOINT& p);
    void MoveHandleMirrorNext(SPOINT& p);
    void MoveHandleMirrorPrev(SPOINT& p);
    void ProjectPoint(SPOINT& p);
    void SlidePoint(SPOINT& p);
    void SlideStartPoint(SPOINT& p);
    void MovePointArc(SPOINT& p);
    void MoveStartPointArc(SPOINT& p);
    void DrawSegment(SPOINT& p);

    // The unit tangent at X of the circle through A, X and B.
    static DPOINT ArcTangent(SPOINT a, SPOINT x, SPOINT b);

private:
    // Point k of node i in the record's master; reads outside the outline
    // give (0, 0) and writes there do nothing.
    SPOINT Get(int32_t i, int32_t k) const;
    void Set(int32_t i, int32_t k, SPOINT p);
    SPOINT GetIn(int32_t i, int32_t k, int32_t m) const;
    void SetIn(int32_t i, int32_t k, int32_t m, SPOINT p);
    void Shift(int32_t i, int32_t k, SPOINT d) { Set(i, k, Get(i, k).Add(d)); }
    bool IsCubic(int32_t i) const;
    bool IsSmooth(int32_t i) const;
    bool Near(SPOINT a, SPOINT b) const;
    void Include(MASTERVIEW* view, int32_t i) const;
    void ArcHandles(SPOINT& p, bool start);
};
