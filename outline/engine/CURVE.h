#pragma once
// The two curve records of the engine: the cubic CURVE and the quadratic
// SHORTSPLINE, with evaluation, subdivision, bounds, the exact-integer
// flattening used by rendering and hit testing, and splitting.
#include <cstdint>
#include <functional>

#include "outline/engine/Geometry.h"

// The flattening writes at most this many points after the start.
constexpr int32_t kFlattenMaxPoints = 40;

// A flattened point with the index of the step that produced it (0 for a
// start point put in front by the caller).
struct FLATPOINT
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t step = 0;

    LPOINT Point() const { return LPOINT{x, y}; }
};

// Receives the parameter interval of one piece of a split curve.
using SplitCallback = std::function<void(double t0, double t1)>;

// One coordinate of a cubic over four values.
double CubicAt(double p0, double p1, double p2, double p3, double t);

struct SHORTSPLINE;

struct CURVE
{
    LPOINT start;
    LPOINT control1;
    LPOINT control2;
    LPOINT end;

    CURVE() = default;
    CURVE(LPOINT s, LPOINT c1, LPOINT c2, LPOINT e) : start(s), control1(c1), control2(c2), end(e) {}
    CURVE(LPOINT s, const LPOINT rest[3]) : start(s), control1(rest[0]), control2(rest[1]), end(rest[2]) {}
    // The cubic of a quadratic: controls (2·P1 + P0) / 3 and (2·P1 + P2) / 3, truncated.
    static CURVE FromSpline(const SHORTSPLINE& s);

    bool operator==(const CURVE& o) const
    {
        return Equals(start, o.start) && Equals(control1, o.control1) && Equals(control2, o.control2) &&
               Equals(end, o.end);
    }

    DPOINT PointAt(double t) const;
    LPOINT PointAtRounded(double t) const { return Round(PointAt(t)); }
    // B'(t) / 3.
    DPOINT DerivativeThird(double t) const;
    DPOINT UnitNormal(double t) const;
    DPOINT UnitTangent(double t) const;
    LPOINT StartDirection() const;
    LPOINT EndDirection() const;
    bool IsTooLarge() const;

    LRECT ControlBox() const;
    LRECT QuickBounds() const;
    LRECT ExactBounds() const;
    bool IsStraight() const;

    CURVE SplitLeft(double t) const;
    CURVE SplitRight(double t) const;
    CURVE SubCurve(double t0, double t1) const;

    // Up to 40 points after the start; the last is the end. Returns the count.
    int32_t Flatten(LPOINT* out, int32_t maxSteps) const;
    int32_t FlattenWithSteps(FLATPOINT* out, int32_t maxSteps) const;
    int32_t FlattenSteps(FLATPOINT* out, int32_t maxSteps) const { return FlattenWithSteps(out, maxSteps); }
    // The distance of the sample from the polyline of points 0..count-1
    // (a flattened path with its start). 0 when there is no point, or when
    // the nearest place is an end of the path more than radius away: the
    // sample lies beyond the path rather than beside it.
    static int32_t DistanceToPoints(LPOINT sample, int32_t radius, const FLATPOINT* points, int32_t count,
                                    double& distance);

    // Flags: 1 x extremes, 2 y extremes, 0x1000 merges short pieces.
    void SplitAtExtremes(const SplitCallback& callback, int32_t flags) const;
    bool SplitAtLine(const SplitCallback& callback, const VECTOR& line, int32_t maxSteps) const;
    bool HitTest(HITRECORD& record, int32_t steps) const;
    double ArcLength(int32_t intervals) const;
    void InflectionCoefficients(double& x, double& y, double& z) const;
    bool MakeArc();
    // Reports the ends of a polyline approximating the curve: halves until a
    // piece's midpoint lies within the tolerance of its chord's midpoint, or
    // 60 splits have been made for this curve.
    void FlattenToCallback(void (*callback)(int32_t x, int32_t y, void* context), double tolerance,
                           void* context) const;
    // Replaces this curve by one cubic fitted through it and the following
    // curve or segment, keeping the outer end directions when asked.
    void JoinWithCurve(const CURVE& next, bool keepStartDirection, bool keepEndDirection);
    void JoinWithVector(const VECTOR& next, bool keepStartDirection, bool keepEndDirection);
};

// The flattening of a cubic given in doubles: controls as offsets from the
// ends (control 1 = start + first, control 2 = end + second). Returns the
// count written, 0 when the curve is out of range or rounds to its start.
int32_t FlattenDoubleCurve(DPOINT start, DPOINT offset1, DPOINT offset2, DPOINT end, LPOINT* out, int32_t maxSteps);

struct SHORTSPLINE
{
    LPOINT start;
    LPOINT control;
    LPOINT end;

    SHORTSPLINE() = default;
    SHORTSPLINE(LPOINT s, LPOINT c, LPOINT e) : start(s), control(c), end(e) {}
    // start = the point, control and end = the vector's ends.
    SHORTSPLINE(LPOINT p, const VECTOR& v) : start(p), control(v.start), end(v.end) {}

    bool operator==(const SHORTSPLINE& o) const
    {
        return Equals(start, o.start) && Equals(control, o.control) && Equals(end, o.end);
    }

    double XAt(double t) const;
    double YAt(double t) const;
    DPOINT PointAt(double t) const { return DPOINT{XAt(t), YAt(t)}; }
    bool OutOfRange() const;
    LPOINT StartTangent() const;
    LPOINT EndTangent() const;
    DPOINT NormalAt(double t) const;
    double ChordLength() const;
    SHORTSPLINE FirstPart(double t) const;
    SHORTSPLINE LastPart(double t) const;
    SHORTSPLINE SubSpline(double t0, double t1) const;
    SHORTSPLINE Reversed() const { return SHORTSPLINE{end, control, start}; }
    // Every coordinate halved, truncating toward zero.
    SHORTSPLINE Halved() const;
    SHORTSPLINE Doubled() const { return SHORTSPLINE{MulInt(start, 2), MulInt(control, 2), MulInt(end, 2)}; }
    LRECT ControlBounds() const;
    LRECT Bounds() const;
    LRECT EndBounds() const { return LRECT::FromPoints(start, end); }
    void ExtremaParams(double& tx, double& ty) const
    {
        tx = -1;
        ty = -1;
    }

    // The cubic of the spline, flattened.
    int32_t Flatten(LPOINT* out, int32_t maxSteps) const { return CURVE::FromSpline(*this).Flatten(out, maxSteps); }
    int32_t FlattenWithSteps(FLATPOINT* out, int32_t maxSteps) const
    {
        return CURVE::FromSpline(*this).FlattenWithSteps(out, maxSteps);
    }
    // The same for a spline in doubled coordinates: halved first.
    int32_t FlattenHalved(LPOINT* out, int32_t maxSteps) const { return Halved().Flatten(out, maxSteps); }
    int32_t FlattenHalvedSteps(FLATPOINT* out, int32_t maxSteps) const
    {
        return Halved().FlattenWithSteps(out, maxSteps);
    }

    // Points 0..n with steps: keeps the nearest polyline point in the record;
    // answers whether it lies within the record's squared radius.
    bool NearestOnPolyline(HITRECORD& record, const FLATPOINT* points, int32_t n) const;
    bool HitTest(HITRECORD& record, int32_t steps) const;
    // The spline in doubled coordinates, the segment in plain ones.
    bool SplitAtLine(const SplitCallback& callback, const VECTOR& line, int32_t steps) const;
};
