#pragma once
// Iterators between a walk and a receiver: flattening into a point list or
// into straight segments, cutting cubics at their extreme points or at their
// inflections, and cutting every segment where it crosses a straight line.
#include <cstdint>

#include "outline/engine/CONTOUR_ITERATOR.h"
#include "core/DYNARRAY.h"

// Flattens an outline into a scaled point list for scan conversion; contours
// follow each other without separators, their closing segments implied.
class RENDER_ITERATOR : public CONTOUR_ITERATOR
{
public:
    DYNARRAY<LPOINT>* points = nullptr; // not owned
    int32_t maxSteps = 10;
    int32_t scale = 1;

    explicit RENDER_ITERATOR(DYNARRAY<LPOINT>* target) : points(target) {}

    void Begin() override {}
    void MoveTo(LPOINT p, int32_t) override { Append(p); }
    void QuadTo(const SHORTSPLINE& s, int32_t endFlag) override;
    void CurveTo(const CURVE& c) override;
    void LineSegment(const VECTOR& v) override { Append(v.end); }
    void LineTo(LPOINT p) override { Append(p); }
    void CloseContour() override {}
    void End() override {}

private:
    void Append(LPOINT p);
};

// Flattens curves into LineTo calls on another iterator and forwards the rest.
class RENDER_CONTOUR_ITERATOR : public CONTOUR_ITERATOR
{
public:
    CONTOUR_ITERATOR* receiver = nullptr; // not owned

    explicit RENDER_CONTOUR_ITERATOR(CONTOUR_ITERATOR* r) : receiver(r) {}

    void Begin() override { receiver->Begin(); }
    void MoveTo(LPOINT p, int32_t mark) override { receiver->MoveTo(p, mark); }
    void QuadTo(const SHORTSPLINE& s, int32_t endFlag) override;
    void CurveTo(const CURVE& c) override;
    void LineSegment(const VECTOR& v) override { receiver->LineSegment(v); }
    void LineTo(LPOINT p) override { receiver->LineTo(p); }
    void CloseContour() override { receiver->CloseContour(); }
    void End() override { receiver->End(); }
};

// Cuts every cubic at its horizontal and vertical extremes; the receiver gets
// the pieces through CurveToEx, extra 1 on every piece ending at a new point.
class MAKE_EXTREMES_ITERATOR : public RENDER_CONTOUR_ITERATOR
{
public:
    // Shared by all instances: when not zero, extremes close together merge.
    static double mergeSetting;

    explicit MAKE_EXTREMES_ITERATOR(CONTOUR_ITERATOR* r) : RENDER_CONTOUR_ITERATOR(r) { mergeSetting = 0.2; }

    void QuadTo(const SHORTSPLINE& s, int32_t endFlag) override { receiver->QuadTo(s, endFlag); }
    void CurveTo(const CURVE& c) override;
};

// The same cut for every master: the walked master's cubics are cut at their
// extremes and receiver i gets master i's segments, cubics cut at the same
// parameters (one receiver per master of the walked contour).
class MASTERS_EXTREMES_ITERATOR : public CONTOUR_ITERATOR
{
public:
    CONTOUR_ITERATOR* const* receivers = nullptr; // not owned

    explicit MASTERS_EXTREMES_ITERATOR(CONTOUR_ITERATOR* const* r) : receivers(r) {}

    void Begin() override;
    void MoveTo(LPOINT p, int32_t mark) override;
    void QuadTo(const SHORTSPLINE& s, int32_t endFlag) override;
    void CurveTo(const CURVE& c) override;
    void LineSegment(const VECTOR& v) override { LineTo(v.end); }
    void LineTo(LPOINT p) override;
    void CloseContour() override;
    void End() override;
};

// Sends a cubic to the receiver cut at its inflections that lie strictly
// between 0.05 and 0.95.
void InflectionSplitCurveTo(CONTOUR_ITERATOR* receiver, const CURVE& c);

// Cuts every segment where it crosses the cutter and marks the cut points
// (extra 1). Extra receivers, one per master of the walked contour, get each
// master's segments cut at the same parameters.
class INTERSECT_ITERATOR : public CONTOUR_ITERATOR
{
public:
    VECTOR cutter;
    CONTOUR_ITERATOR* receiver = nullptr;
    CONTOUR_ITERATOR** extraReceivers = nullptr;
    LPOINT startPoint;
    LPOINT currentPoint;
    int16_t contourMark = 0;
    int32_t found = 0;

    INTERSECT_ITERATOR(const VECTOR& line, CONTOUR_ITERATOR* r, CONTOUR_ITERATOR** extras)
        : cutter(line), receiver(r), extraReceivers(extras)
    {
    }

    void Begin() override;
    void MoveTo(LPOINT p, int32_t mark) override;
    void QuadTo(const SHORTSPLINE& s, int32_t endFlag) override;
    void CurveTo(const CURVE& c) override;
    void LineSegment(const VECTOR& v) override { LineTo(v.end); }
    void LineTo(LPOINT p) override;
    void CloseContour() override;
    void End() override;

private:
    int32_t Extras() const { return extraReceivers != nullptr ? masters : 0; }
    void CutLine(const VECTOR& segment);
};
