#pragma once
// Conversion of walked cubics into quadratic segments, and the receivers of
// the cubic-to-quadratic converter: one that turns its points into walk
// calls, and two that append them as nodes.
#include <cstdint>

#include "outline/engine/CONTOUR_ITERATOR.h"
#include "outline/engine/TO_BSPLINE.h"

class CONTOUR;

// Turns the converter's points into QuadTo and LineTo calls (doubled splines).
class TO_SPLINES_HELPER : public TO_BSPLINE
{
public:
    CONTOUR_ITERATOR* receiver = nullptr;
    int32_t firstPoint = 1;
    int32_t pending = 0;
    SHORTSPLINE spline;
    LPOINT previous;
    int32_t counter = 0;

    explicit TO_SPLINES_HELPER(CONTOUR_ITERATOR* r) : receiver(r) {}

    void AddPoint(LPOINT p, int32_t onCurve) override;
    // Prepares for one cubic: its start is taken as the first point.
    virtual void StartCurve(const CURVE& c);
};

// Appends the converter's points to a contour as line and off-curve nodes,
// the same point in every master.
class CURVE_TO_BSPLINE : public TO_BSPLINE
{
public:
    CONTOUR* target = nullptr;

    explicit CURVE_TO_BSPLINE(CONTOUR* contour) : target(contour) {}
    void AddPoint(LPOINT p, int32_t onCurve) override;
};

// Appends one node per point row, master i taking points[i].
class TO_BSPLINE_MM : public TO_BSPLINE
{
public:
    CONTOUR* target = nullptr;

    explicit TO_BSPLINE_MM(CONTOUR* contour) : target(contour) {}
    void AddPoint(LPOINT p, int32_t onCurve) override;
    void AddPoints(const LPOINT* points, int32_t onCurve, int32_t count) override;
};

// Passes a walk on with every cubic turned into quadratic segments; keeps,
// when given the source contour, a map from source node numbers to the
// numbers of the nodes the receiver writes.
class TO_SPLINES_ITERATOR : public CONTOUR_ITERATOR
{
public:
    CONTOUR_ITERATOR* receiver = nullptr;
    int32_t* map = nullptr;
    int32_t mapSize = 0;
    int32_t mapCount = 0;
    int32_t outputCount = 0;
    LPOINT startPoint;
    int32_t moveEntry = 0;
    LPOINT currentPoint;
    int16_t lastKind = 0x11;
    int16_t contourMark = 0;

    TO_SPLINES_ITERATOR(CONTOUR_ITERATOR* r, const CONTOUR* source);
    ~TO_SPLINES_ITERATOR() override;
    TO_SPLINES_ITERATOR(const TO_SPLINES_ITERATOR&) = delete;
    TO_SPLINES_ITERATOR& operator=(const TO_SPLINES_ITERATOR&) = delete;

    void Begin() override;
    void MoveTo(LPOINT p, int32_t mark) override;
    void QuadTo(const SHORTSPLINE& s, int32_t endFlag) override;
    void CurveTo(const CURVE& c) override;
    void LineSegment(const VECTOR& v) override { LineTo(v.end); }
    void LineTo(LPOINT p) override;
    void CloseContour() override;
    void End() override;

private:
    void MapStep();
    void SetEntry(int32_t i, int32_t value)
    {
        if (map != nullptr && i >= 0 && i < mapSize)
            map[i] = value;
    }
};

// The map's end: two entries past the source nodes, as the map of a
// conversion adds them.
void FinishNodeMap(int32_t* map, int32_t size, int32_t& count);
