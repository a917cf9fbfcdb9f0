#pragma once
// The receiver that turns a walk back into packed nodes of a target contour,
// tidying as it writes: zero-length lines and degenerate cubics are dropped,
// straight cubics become lines, a line closing a contour onto its start is
// removed, quadratic runs get their implied midpoints back and smooth joins
// between cubics are marked.
#include <cstdint>

#include "outline/engine/CONTOUR_ITERATOR.h"
#include "core/DYNARRAY.h"

class CONTOUR;

class SIMPLE_ITERATOR : public CONTOUR_ITERATOR
{
public:
    CONTOUR* target = nullptr;
    LPOINT currentPoint;
    LPOINT startPoint;
    int16_t lastKind = 0x11;
    int16_t moveHeader = 0x11;
    int32_t lastNode = -1; // node number of the node appended last, -1 for none
    int32_t simplify = 1;
    int32_t moveIndex = 0;
    int32_t impliedEnd = 0;
    SHORTSPLINE lastQuadratic;

    SIMPLE_ITERATOR() = default;
    explicit SIMPLE_ITERATOR(CONTOUR* contour) { Attach(contour); }

    // Sets the target and reserves 4096 bytes of nodes in it.
    virtual void Attach(CONTOUR* contour);

    void Begin() override { masters = 1; }
    void MoveTo(LPOINT p, int32_t mark) override;
    void QuadTo(const SHORTSPLINE& s, int32_t endFlag) override;
    void CurveTo(const CURVE& c) override;
    void LineSegment(const VECTOR& v) override { LineTo(v.end); }
    void LineTo(LPOINT p) override;
    // A nonzero low word of flag writes an on-curve node, zero an off-curve one.
    void LineToEx(LPOINT p, int32_t flag) override;
    void CloseContour() override;
    void End() override;
    void CloseContourWith(int32_t) { SIMPLE_ITERATOR::CloseContour(); }

protected:
    // Appends a node of the kind with the points in every master of the
    // target; answers its node number or -1.
    int32_t AppendPoints(uint16_t header, const LPOINT* points, int32_t count);
    uint8_t* LastNode();
};

// A contour writer that also records the node numbers at which a producer
// split a segment (bit 0 of the extra argument of the Ex calls).
class BREAK_ITERATOR : public SIMPLE_ITERATOR
{
public:
    DYNARRAY<int32_t> breaks;

    explicit BREAK_ITERATOR(CONTOUR* contour);
    ~BREAK_ITERATOR() override { breaks.Free(); }
    BREAK_ITERATOR(const BREAK_ITERATOR&) = delete;
    BREAK_ITERATOR& operator=(const BREAK_ITERATOR&) = delete;

    void QuadToEx(const SHORTSPLINE& s, int32_t endFlag, int32_t extra) override;
    void CurveToEx(const CURVE& c, int32_t extra) override;
    void LineToEx(LPOINT p, int32_t extra) override;

private:
    void Record(int32_t node);
};
