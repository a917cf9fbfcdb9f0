#pragma once
// Passes a walk on with every quadratic run fitted into cubic curves; keeps,
// when given the source contour, a map from source node numbers to the
// numbers of the nodes the receiver writes (-1 for off-curve nodes that
// disappear into a curve).
#include <cstdint>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/CURVEFITTER.h"
#include "outline/engine/SIMPLE_ITERATOR.h"

class TO_CURVES_ITERATOR : public CONTOUR_ITERATOR
{
public:
    CONTOUR_ITERATOR* receiver = nullptr;
    int32_t fitting = 0;
    int32_t* map = nullptr;
    int32_t mapSize = 0;
    LPOINT contourStart;
    int32_t mapCount = 0;
    int32_t runStart = 0;
    CONTOUR own{1};
    SIMPLE_ITERATOR writer;
    CURVEFITTER fitter{&writer};

    TO_CURVES_ITERATOR(CONTOUR_ITERATOR* r, const CONTOUR* source);
    ~TO_CURVES_ITERATOR() override;
    TO_CURVES_ITERATOR(const TO_CURVES_ITERATOR&) = delete;
    TO_CURVES_ITERATOR& operator=(const TO_CURVES_ITERATOR&) = delete;

    void Begin() override { receiver->Begin(); }
    void MoveTo(LPOINT p, int32_t mark) override;
    void QuadTo(const SHORTSPLINE& s, int32_t endFlag) override;
    void CurveTo(const CURVE& c) override;
    void LineSegment(const VECTOR& v) override { LineTo(v.end); }
    void LineTo(LPOINT p) override;
    void CloseContour() override;
    void End() override;

private:
    void MapStep();
    void FinishRun(LPOINT p);
};
