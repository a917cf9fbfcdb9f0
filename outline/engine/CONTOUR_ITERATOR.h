#pragma once
// The protocol every consumer of an outline receives: CONTOUR::Walk calls
// these operations in drawing order, with quadratic runs resolved into
// segments through their implied midpoints (in doubled coordinates) and each
// contour's closing segment left to CloseContour.
#include <cstdint>
#include <vector>

#include "outline/engine/CURVE.h"
#include "outline/engine/Geometry.h"

class CONTOUR_ITERATOR
{
public:
    const uint8_t* previousNode = nullptr;
    const uint8_t* currentNode = nullptr;
    // The geometry just reported, for every master of the walked contour.
    std::vector<LPOINT> point;
    std::vector<VECTOR> lineSegment;
    std::vector<CURVE> cubic;
    std::vector<SHORTSPLINE> quadratic;
    int32_t masters = 1;

    CONTOUR_ITERATOR() : point(1), lineSegment(1), cubic(1), quadratic(1) {}
    virtual ~CONTOUR_ITERATOR() = default;

    virtual void Begin() = 0;
    // mark: 0, or 0x8000 when the contour carries the contour mark.
    virtual void MoveTo(LPOINT p, int32_t mark) = 0;
    // s in doubled coordinates; endFlag 1 when the end is a real on-curve node.
    virtual void QuadTo(const SHORTSPLINE& s, int32_t endFlag) = 0;
    virtual void CurveTo(const CURVE& c) = 0;
    virtual void LineSegment(const VECTOR& v) = 0;
    virtual void LineTo(LPOINT p) = 0;
    virtual void QuadToEx(const SHORTSPLINE& s, int32_t endFlag, int32_t) { QuadTo(s, endFlag); }
    virtual void CurveToEx(const CURVE& c, int32_t) { CurveTo(c); }
    virtual void LineSegmentEx(const VECTOR& v, int32_t) { LineSegment(v); }
    virtual void LineToEx(LPOINT p, int32_t) { LineTo(p); }
    virtual void CloseContour() = 0;
    virtual void End() = 0;

    // Sizes the per-master records for a walk of that many masters.
    void EnsureMasters(int32_t n);
};

// Where the line y = height crosses an outline given as straight segments.
class BAR_ITERATOR : public CONTOUR_ITERATOR
{
public:
    int32_t leastCrossing = 1000000;
    int32_t greatestCrossing = -1000000;
    int32_t height = 0;
    VECTOR segment;
    LPOINT contourStart;

    explicit BAR_ITERATOR(int32_t lineHeight) : height(lineHeight) {}

    void Begin() override {}
    void MoveTo(LPOINT p, int32_t) override;
    void QuadTo(const SHORTSPLINE&, int32_t) override {}
    void CurveTo(const CURVE&) override {}
    void LineSegment(const VECTOR& v) override;
    void LineTo(LPOINT p) override;
    void CloseContour() override;
    void End() override {}

private:
    void Test();
};
