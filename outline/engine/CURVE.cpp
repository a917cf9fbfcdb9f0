/*
 * Evaluates, splits, bounds, flattens and hit-tests cubic and quadratic curves on integer points.
 * Flattening is the centre: forward differences produce evenly spaced steps, FilterSteps drops
 * those that add no corner, and the hit tests and line splits search the polyline that remains,
 * dividing a step number by the last one to get back to a curve parameter. Quadratics are
 * flattened through their cubic form, which keeps the same parameter. Split callbacks receive
 * abutting intervals in rising order from 0 to 1. Nothing is remembered between calls, and a
 * flattening buffer needs room for kFlattenMaxPoints points, plus one where the caller puts the
 * start in front.
 */
#include "outline/engine/CURVE.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

int64_t Cross64(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return ax * by - ay * bx; }

// Rounds the offset from a base that is already rounded, so a control keeps its direction to its
// end point. With p at 7.8 and the exact end at 10.4 the offset -2.6 becomes -3 and the result is
// 10 - 3 = 7, where rounding p alone would give 8.
LPOINT RoundOffset(DPOINT p, LPOINT base) { return Add(Round(p), base); }

// The inner calls need the leading :: because this overload hides the global Lerp for doubles.
DPOINT Lerp(DPOINT a, DPOINT b, double t) { return DPOINT{::Lerp(a.x, b.x, t), ::Lerp(a.y, b.y, t)}; }

// floor(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b)
{
    // Integer division truncates toward zero, so a negative quotient with a remainder is one too
    // high: -7 / 2 gives -3 and is lowered to -4.
    int64_t q = a / b;
    if ((a % b) != 0 && a < 0)
        --q;
    return q;
}

// Step count of the flattening from the squared control-polygon length.
int32_t FlattenSteps(double L, int32_t maxSteps)
{
    // Widened so that 16 * m * m cannot overflow 32 bits.
    const int64_t m = maxSteps;
    int32_t n = 0;
    // This is the length at which 0.75 * sqrt(L) reaches maxSteps, tested without a root. For
    // maxSteps 40 the limit is 25600 / 9 = 2844, and 0.75 * sqrt(2844) is just under 40.
    if (L > static_cast<double>((16 * m * m) / 9))
        n = maxSteps;
    else if (L < 12)
        n = 2;
    else
        n = RoundNearestHalfDownToInt(0.75 * std::sqrt(L));
    // The upper bound protects the fixed buffers of the callers whatever maxSteps they pass; the
    // lower bound keeps n from being zero, since the flattening divides by its cube.
    return std::clamp(n, 1, kFlattenMaxPoints);
}

// One step of the flattening: the rounded point and the exact position it
// came from (in any common scale; only differences and signs are used).
struct FlatStep
{
    LPOINT p;
    double ex = 0;
    double ey = 0;
    int32_t step = 0;
};

// The corner filter shared by the integer and the double flattening. Next()
// yields the steps 1..n; Emit writes one point.
template <typename NextFn, typename EmitFn>
int32_t FilterSteps(LPOINT p0, FlatStep startStep, int32_t n, NextFn next, EmitFn emit)
{
    // Here h is the last corner kept but not yet written, e the newest distinct point and s the
    // one coming in. A corner is written one corner late, when it is known whether it bends the
    // path. At most one point is written per step, so the count never exceeds n.
    int32_t written = 0;
    LPOINT previous = p0;
    FlatStep h = startStep;
    FlatStep e;
    bool haveE = false;
    bool reference = false;
    for (int32_t i = 1; i <= n; ++i) {
        // Must run for each i, even when the point is then skipped, because next advances running
        // sums.
        FlatStep s = next(i);
        if (Equals(s.p, previous))
            continue;
        previous = s.p;
        if (!haveE) {
            // With a single point there is no second edge yet, so no turn can be tested.
            e = s;
            haveE = true;
            continue;
        }
        const int64_t ax = int64_t{e.p.x} - h.p.x, ay = int64_t{e.p.y} - h.p.y;
        const int64_t bx = int64_t{s.p.x} - e.p.x, by = int64_t{s.p.y} - e.p.y;
        // S is the turn at e measured on rounded points and R the same turn on exact positions,
        // both with the same sign convention.
        const int64_t S = -Cross64(ax, ay, bx, by);
        const double R = -((e.ex - h.ex) * (s.ey - e.ey) - (e.ey - h.ey) * (s.ex - e.ex));
        // The point e is a corner when both turns agree in direction or the path doubles back. A
        // rounded turn that the exact curve contradicts is only a stair step of the grid, and e is
        // then overwritten by s. For (0,0), (5,0), (10,0) S is 0 and the dot product 25, so (5,0)
        // goes; with (3,0) as third point the product is -10 and (5,0) stays.
        if ((S < 0 && R <= 0) || (S > 0 && R >= 0) || ax * bx + ay * by < 0) {
            // While reference is false, h is still the start point, which must not be written. A
            // corner in line with p0 and e is left out.
            if (reference && Cross64(int64_t{h.p.x} - p0.x, int64_t{h.p.y} - p0.y, ax, ay) != 0) {
                emit(h);
                ++written;
            }
            h = e;
            reference = true;
        }
        e = s;
    }
    // Each step rounded onto the start, so there is nothing to draw.
    if (!haveE)
        return 0;
    if (reference) {
        const int64_t hx = int64_t{h.p.x} - p0.x, hy = int64_t{h.p.y} - p0.y;
        const int64_t ax = int64_t{e.p.x} - h.p.x, ay = int64_t{e.p.y} - h.p.y;
        // The last pending corner is also written when the path reverses along the same line;
        // without the dot product test that spike would be lost.
        if (Cross64(hx, hy, ax, ay) != 0 || hx * ax + hy * ay < 0) {
            emit(h);
            ++written;
        }
    }
    // The end may have been reached by an earlier step whose later duplicates were skipped. Giving
    // it step n makes step / last equal 1 at the end and keeps the other parameters in proportion.
    e.step = n;
    emit(e);
    return written + 1;
}

// The integer flattening; emit receives every written point.
template <typename EmitFn>
int32_t FlattenCurve(const CURVE& c, int32_t maxSteps, int32_t shortStep, EmitFn emit)
{
    const LPOINT p0 = c.start, p1 = c.control1, p2 = c.control2, p3 = c.end;
    const int64_t L = DistanceSquared(p1, p0) + DistanceSquared(p2, p1) + DistanceSquared(p3, p2);
    // Beyond the range guard the 64-bit sums are not relied on, and with L below 2 there is no
    // shape to follow, so the curve becomes one straight step to its end, or nothing when it ends
    // where it began.
    if (c.IsTooLarge() || L < 2) {
        if (Equals(p3, p0))
            return 0;
        // The caller's step number stands in for n here; both callers pass 1, which keeps later
        // divisions by the last step valid.
        emit(FlatStep{p3, 0, 0, shortStep});
        return 1;
    }
    const int64_t n = FlattenSteps(static_cast<double>(L), maxSteps);
    const int64_t n2 = n * n, n3 = n2 * n;
    // Forward differences of n³·(B(i/n) − P0), per axis. The accumulators
    // carry a bias of 32768·n³ and a half for rounding; 64 bits hold every
    // curve that passes the range guard.
    int64_t acc[2], d1[2], d2[2], d3[2];
    const int64_t start[2] = {p0.x, p0.y};
    const int64_t c1[2] = {p1.x, p1.y}, c2[2] = {p2.x, p2.y}, e[2] = {p3.x, p3.y};
    for (int k = 0; k < 2; ++k) {
        const int64_t a1 = c1[k] - start[k];
        const int64_t b = c2[k] - 2 * c1[k] + start[k];
        const int64_t a = e[k] - 3 * c2[k] + 3 * c1[k] - start[k];
        acc[k] = 32768 * n3 + n3 / 2;
        // These are the first, second and third differences at i = 0 of 3·n²·a1·i + 3·n·b·i² +
        // a·i³. For values 0, 0, 0, 2 and n = 2 they are 2, 12 and 12. Leaving out the bias, the
        // sum is 2 after one step, or 2/8 = 0.25, and 2 + 14 = 16 after two, or 16/8 = 2, exactly
        // the end.
        d1[k] = 3 * n2 * a1 + 3 * n * b + a;
        d2[k] = 6 * n * b + 6 * a;
        d3[k] = 6 * a;
    }
    // The exact position of the start carries the same bias as the later ones, so the bias cancels
    // in the differences that FilterSteps takes.
    const FlatStep first{p0, static_cast<double>(acc[0]), static_cast<double>(acc[1]), 0};
    auto next = [&](int32_t i) {
        FlatStep s;
        int32_t v[2];
        for (int k = 0; k < 2; ++k) {
            // The order matters: each sum must take the difference of the current step before that
            // difference is itself advanced.
            acc[k] += d1[k];
            d1[k] += d2[k];
            d2[k] += d3[k];
            v[k] = static_cast<int32_t>(start[k] + FloorDiv(acc[k], n3) - 32768);
        }
        s.p = LPOINT{v[0], v[1]};
        s.ex = static_cast<double>(acc[0]);
        s.ey = static_cast<double>(acc[1]);
        s.step = i;
        return s;
    };
    return FilterSteps(p0, first, static_cast<int32_t>(n), next, emit);
}

// Boxes that merely touch count as meeting. Both must have their minimum no greater than their
// maximum.
bool OrderedBoxesMeet(const LRECT& a, const LRECT& b)
{
    return a.xMin <= b.xMax && b.xMin <= a.xMax && a.yMin <= b.yMax && b.yMin <= a.yMax;
}

} // namespace

double CubicAt(double p0, double p1, double p2, double p3, double t)
{
    const double u = 1 - t;
    return u * u * u * p0 + 3 * t * u * u * p1 + 3 * t * t * u * p2 + t * t * t * p3;
}

// The sums are formed in 64 bits so that doubling a large coordinate cannot overflow. Values 0, 5,
// 10 give controls 10 / 3 = 3 and 20 / 3 = 6.
CURVE CURVE::FromSpline(const SHORTSPLINE& s)
{
    auto third = [](LPOINT a, LPOINT b) {
        return LPOINT{static_cast<int32_t>((2 * int64_t{a.x} + b.x) / 3), static_cast<int32_t>((2 * int64_t{a.y} + b.y) / 3)};
    };
    return CURVE{s.start, third(s.control, s.start), third(s.control, s.end), s.end};
}

DPOINT CURVE::PointAt(double t) const
{
    return DPOINT{CubicAt(start.x, control1.x, control2.x, end.x, t), CubicAt(start.y, control1.y, control2.y, end.y, t)};
}

// The weights come from collecting u²(P1 - P0) + 2ut(P2 - P1) + t²(P3 - P2) by point, and they add
// up to zero. The result is the zero vector at t = 0 when control1 lies on start, and likewise at
// t = 1 for control2 and end; StartDirection and EndDirection handle those cases.
DPOINT CURVE::DerivativeThird(double t) const
{
    const double u = 1 - t;
    const double w0 = -u * u, w1 = u * (1 - 3 * t), w2 = t * (2 - 3 * t), w3 = t * t;
    return DPOINT{w0 * start.x + w1 * control1.x + w2 * control2.x + w3 * end.x,
                  w0 * start.y + w1 * control1.y + w2 * control2.y + w3 * end.y};
}

// The direction of travel turned a quarter clockwise, with y pointing up.
DPOINT CURVE::UnitNormal(double t) const
{
    const DPOINT d = DerivativeThird(t);
    return Normalized(DPOINT{d.y, -d.x});
}

// Turns the normal back a quarter, so both share one normalisation.
DPOINT CURVE::UnitTangent(double t) const
{
    const DPOINT n = UnitNormal(t);
    return DPOINT{-n.y, n.x};
}

// Falls back to the next point that differs from the start, since a control lying on it gives no
// direction. The result is not normalised, and is zero only when all four points coincide.
LPOINT CURVE::StartDirection() const
{
    if (!Equals(control1, start))
        return Sub(control1, start);
    if (!Equals(control2, start))
        return Sub(control2, start);
    return Sub(end, start);
}

// Points from the end back into the curve, against the direction of travel, with the same
// fallbacks as StartDirection.
LPOINT CURVE::EndDirection() const
{
    if (!Equals(control2, end))
        return Sub(control2, end);
    if (!Equals(control1, end))
        return Sub(control1, end);
    return Sub(start, end);
}

bool CURVE::IsTooLarge() const
{
    return ::IsTooLarge(start) || ::IsTooLarge(control1) || ::IsTooLarge(control2) || ::IsTooLarge(end);
}

LRECT CURVE::ControlBox() const
{
    LRECT r = LRECT::FromPoints(start, end);
    r.AddPoint(control1);
    r.AddPoint(control2);
    return r;
}

// Starts from the box of the two ends and widens it at the places where the derivative is zero.
LRECT CURVE::ExactBounds() const
{
    LRECT r = LRECT::FromPoints(start, end);
    const double p[2][4] = {{double(start.x), double(control1.x), double(control2.x), double(end.x)},
                            {double(start.y), double(control1.y), double(control2.y), double(end.y)}};
    int32_t* mins[2] = {&r.xMin, &r.yMin};
    int32_t* maxs[2] = {&r.xMax, &r.yMax};
    for (int k = 0; k < 2; ++k) {
        const double lo = *mins[k], hi = *maxs[k];
        // A cubic stays within the range of its four values, so an axis whose controls lie between
        // the ends needs no roots.
        if (p[k][1] >= lo && p[k][1] <= hi && p[k][2] >= lo && p[k][2] <= hi)
            continue;
        // Coefficients of a third of the derivative, a·t² + b·t + c. Values 0, 10, 10, 0 give a =
        // 0, b = -20, c = 10, hence the root 0.5.
        const double a = p[k][3] - 3 * p[k][2] + 3 * p[k][1] - p[k][0];
        const double b = 2 * (p[k][2] - 2 * p[k][1] + p[k][0]);
        const double c = p[k][1] - p[k][0];
        double roots[2];
        const int32_t n = SolveQuadraticUnit(a, b, c, roots);
        for (int32_t i = 0; i < n; ++i) {
            const double v = CubicAt(p[k][0], p[k][1], p[k][2], p[k][3], roots[i]);
            // Rounded outward so that the integer box still encloses the extreme: 7.5 in the
            // example above raises the maximum to 8.
            if (v < *mins[k])
                *mins[k] = static_cast<int32_t>(std::floor(v));
            if (v > *maxs[k])
                *maxs[k] = static_cast<int32_t>(std::ceil(v));
        }
    }
    return r;
}

// Encloses the curve without solving for extremes. The box may be larger than that of ExactBounds.
LRECT CURVE::QuickBounds() const
{
    const LRECT ends = LRECT::FromPoints(start, end);
    if (ends.Contains(control1) && ends.Contains(control2))
        return ends;
    auto estimate = [](int64_t p0, int64_t p1, int64_t p2, int64_t p3, int32_t& lo, int32_t& hi) {
        // The cubic is rewritten in Chebyshev polynomials over the interval, scaled by 32: E is
        // the constant term and V adds the sizes of the other three, each of which swings at most
        // between -1 and 1. Values 0, 10, 10, 0 give E = V = 120, so the range is 0 to (240 + 31)
        // >> 5 = 8.
        const int64_t S = p0 + p3, C = p1 + p2, D = p0 - p3, T = 3 * (p1 - p2);
        const int64_t E = 10 * S + 6 * C;
        const int64_t V = std::llabs(6 * S - 6 * C) + std::llabs(15 * D + T) + std::llabs(D - T);
        // The shift rounds down, and the 31 added for the upper bound makes that one round up, so
        // neither bound cuts into the curve.
        lo = static_cast<int32_t>((E - V) >> 5);
        hi = static_cast<int32_t>((E + V + 31) >> 5);
    };
    LRECT e;
    estimate(start.x, control1.x, control2.x, end.x, e.xMin, e.xMax);
    estimate(start.y, control1.y, control2.y, end.y, e.yMin, e.yMax);
    LRECT r = ControlBox();
    // Both boxes contain the curve, so their intersection does too and is at least as tight as
    // either.
    r.Intersect(e);
    return r;
}

bool CURVE::IsStraight() const
{
    // A curve that returns to its start has no chord to compare with.
    if (Equals(start, end))
        return false;
    // In doubled coordinates the whole-number radius 1 stands for half a unit.
    const VECTOR chord{MulInt(start, 2), MulInt(end, 2)};
    for (const LPOINT& c : {control1, control2}) {
        HITRECORD probe;
        probe.Init(2 * c.x, 2 * c.y, 1);
        probe.radiusSquared = 1;
        if (!chord.HitTest(probe))
            return false;
    }
    const int64_t dx = std::llabs(int64_t{end.x} - start.x), dy = std::llabs(int64_t{end.y} - start.y);
    // A shallow S may hug its chord and still have tangents along the main axis that a line would
    // lose. From (0,0) to (100,1) with controls (50,0) and (50,1) it leaves and arrives level, so
    // it is not reported as straight.
    if (dy < dx)
        return !(control1.y == start.y && control2.y == end.y && start.y != end.y);
    return !(control1.x == start.x && control2.x == end.x && start.x != end.x);
}

// De Casteljau subdivision. The new end is rounded first and the control before it is placed
// relative to that end, which keeps the tangent at the cut close to the exact one. SplitRight
// rounds the same point, so the two halves meet without a gap.
CURVE CURVE::SplitLeft(double t) const
{
    if (t <= 0)
        return CURVE{start, start, start, start};
    const DPOINT P0 = ToDouble(start), P1 = ToDouble(control1), P2 = ToDouble(control2), P3 = ToDouble(end);
    const DPOINT p01 = Lerp(P0, P1, t), p12 = Lerp(P1, P2, t), p23 = Lerp(P2, P3, t);
    const DPOINT p012 = Lerp(p01, p12, t), p123 = Lerp(p12, p23, t);
    const DPOINT m = Lerp(p012, p123, t);
    const LPOINT e = Round(m);
    return CURVE{start, Round(p01), RoundOffset(Sub(p012, m), e), e};
}

// Mirror of SplitLeft: here the first control is placed relative to the rounded start.
CURVE CURVE::SplitRight(double t) const
{
    if (t >= 1)
        return CURVE{end, end, end, end};
    const DPOINT P0 = ToDouble(start), P1 = ToDouble(control1), P2 = ToDouble(control2), P3 = ToDouble(end);
    const DPOINT p01 = Lerp(P0, P1, t), p12 = Lerp(P1, P2, t), p23 = Lerp(P2, P3, t);
    const DPOINT p012 = Lerp(p01, p12, t), p123 = Lerp(p12, p23, t);
    const DPOINT m = Lerp(p012, p123, t);
    const LPOINT s = Round(m);
    return CURVE{s, RoundOffset(Sub(p123, m), s), Round(p23), end};
}

// Computes the piece in one go instead of by two cuts, so rounding happens once. With t0 greater
// than t1 the piece comes out reversed.
CURVE CURVE::SubCurve(double t0, double t1) const
{
    if (t0 == t1) {
        const LPOINT p = PointAtRounded(t0);
        return CURVE{p, p, p, p};
    }
    // Weighted sum of the four points. The weights below are those of the cubic's polar form,
    // whose values at (a, a, b) and (a, b, b) are the inner controls; for a = 0 and b = 1 they
    // reduce to control1 and control2.
    auto blossom = [this](double w0, double w1, double w2, double w3) {
        return DPOINT{w0 * start.x + w1 * control1.x + w2 * control2.x + w3 * end.x,
                      w0 * start.y + w1 * control1.y + w2 * control2.y + w3 * end.y};
    };
    const double a = t0, b = t1;
    // F(a, a, b) and F(a, b, b).
    const DPOINT faab = blossom((1 - a) * (1 - a) * (1 - b), 2 * a * (1 - a) * (1 - b) + (1 - a) * (1 - a) * b,
                                a * a * (1 - b) + 2 * a * (1 - a) * b, a * a * b);
    const DPOINT fabb = blossom((1 - a) * (1 - b) * (1 - b), a * (1 - b) * (1 - b) + 2 * (1 - a) * b * (1 - b),
                                2 * a * b * (1 - b) + (1 - a) * b * b, a * b * b);
    const DPOINT b0 = PointAt(t0), b1 = PointAt(t1);
    const LPOINT s = Round(b0), e = Round(b1);
    return CURVE{s, RoundOffset(Sub(faab, b0), s), RoundOffset(Sub(fabb, b1), e), e};
}

int32_t CURVE::Flatten(LPOINT* out, int32_t maxSteps) const
{
    int32_t k = 0;
    return FlattenCurve(*this, maxSteps, 1, [&](const FlatStep& s) { out[k++] = s.p; });
}

int32_t CURVE::FlattenWithSteps(FLATPOINT* out, int32_t maxSteps) const
{
    int32_t k = 0;
    // The step is kept because FilterSteps removes points, so a point's place in the buffer no
    // longer tells its parameter.
    return FlattenCurve(*this, maxSteps, 1, [&](const FlatStep& s) { out[k++] = FLATPOINT{s.p.x, s.p.y, s.step}; });
}

// Same scheme as FlattenCurve, but in doubles and without the rounding bias: the sums start at 0
// and the start is added back when a point is rounded. An out-of-range curve writes nothing here,
// whereas the integer form still writes its end.
int32_t FlattenDoubleCurve(DPOINT start, DPOINT offset1, DPOINT offset2, DPOINT end, LPOINT* out, int32_t maxSteps)
{
    const DPOINT c1 = Add(start, offset1), c2 = Add(end, offset2);
    // Checked before rounding, so that only values that fit are converted to integers.
    for (double v : {start.x, start.y, c1.x, c1.y, c2.x, c2.y, end.x, end.y})
        if (!(std::fabs(v) < 2097152.0))
            return 0; // out of range, or not a number
    const LPOINT s = Round(start), e = Round(end);
    if (IsTooLarge(s) || IsTooLarge(e) || IsTooLarge(Round(c1)) || IsTooLarge(Round(c2)))
        return 0;
    auto d2 = [](DPOINT a, DPOINT b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); };
    const double L = d2(c1, start) + d2(c2, c1) + d2(end, c2);
    int32_t k = 0;
    auto emit = [&](const FlatStep& f) { out[k++] = f.p; };
    if (L < 2) {
        if (Equals(e, s))
            return 0;
        out[0] = e;
        return 1;
    }
    const double n = FlattenSteps(L, maxSteps);
    const double n2 = n * n, n3 = n2 * n;
    const double P0[2] = {start.x, start.y}, P1[2] = {c1.x, c1.y}, P2[2] = {c2.x, c2.y}, P3[2] = {end.x, end.y};
    double acc[2] = {0, 0}, d1v[2], d2v[2], d3v[2];
    for (int j = 0; j < 2; ++j) {
        const double a1 = P1[j] - P0[j], b = P2[j] - 2 * P1[j] + P0[j], a = P3[j] - 3 * P2[j] + 3 * P1[j] - P0[j];
        d1v[j] = 3 * n2 * a1 + 3 * n * b + a;
        d2v[j] = 6 * n * b + 6 * a;
        d3v[j] = 6 * a;
    }
    const FlatStep first{s, 0, 0, 0};
    auto next = [&](int32_t i) {
        FlatStep f;
        for (int j = 0; j < 2; ++j) {
            acc[j] += d1v[j];
            d1v[j] += d2v[j];
            d2v[j] += d3v[j];
        }
        f.p = Round(DPOINT{P0[0] + acc[0] / n3, P0[1] + acc[1] / n3});
        f.ex = acc[0];
        f.ey = acc[1];
        f.step = i;
        return f;
    };
    // The turn test of the double form takes only the sign of the exact cross product.
    return FilterSteps(s, first, static_cast<int32_t>(n), next, emit);
}

void CURVE::SplitAtExtremes(const SplitCallback& callback, int32_t flags) const
{
    // Room for two roots on each axis; ts below has one more place for the closing 1.
    double roots[4];
    int32_t n = 0;
    const double p[2][4] = {{double(start.x), double(control1.x), double(control2.x), double(end.x)},
                            {double(start.y), double(control1.y), double(control2.y), double(end.y)}};
    for (int k = 0; k < 2; ++k) {
        if ((flags & (1 << k)) == 0)
            continue;
        const double a = p[k][3] - 3 * p[k][2] + 3 * p[k][1] - p[k][0];
        const double b = 2 * (p[k][2] - 2 * p[k][1] + p[k][0]);
        const double c = p[k][1] - p[k][0];
        n += SolveQuadraticUnit(a, b, c, roots + n);
    }
    if (n == 0) {
        callback(0, 1);
        return;
    }
    // The roots of the two axes arrive one after the other, so they are sorted into a single
    // rising sequence.
    for (int32_t i = 1; i < n; ++i)
        for (int32_t j = i; j > 0 && roots[j - 1] > roots[j]; --j)
            std::swap(roots[j - 1], roots[j]);
    // Extremes that round onto the end point are dropped, otherwise the last piece would have no
    // length.
    while (n > 0 && Equals(PointAtRounded(roots[n - 1]), end))
        --n;
    double ts[5];
    for (int32_t i = 0; i < n; ++i)
        ts[i] = roots[i];
    ts[n] = 1;
    const int32_t count = n + 1;
    double previous = 0;
    LPOINT previousPoint = start;
    bool called = false;
    for (int32_t i = 0; i < count; ++i) {
        double t = ts[i];
        LPOINT pt = PointAtRounded(t);
        // A cut that does not move the rounded point would report an empty piece.
        if (Equals(pt, previousPoint))
            continue;
        if ((flags & 0x1000) != 0 && t < 1) {
            // Squared distance, so about 28.3 units: a cut 28 units on (784) is skipped and one 29
            // units on (841) is kept.
            if (DistanceSquared(pt, previousPoint) < 800)
                continue;
            // Slides the cut forward over following cuts that lie just as close. The final entry 1
            // is among them, so a short last piece is absorbed as well.
            while (i + 1 < count && DistanceSquared(PointAtRounded(ts[i + 1]), pt) <= 799) {
                ++i;
                t = ts[i];
                pt = PointAtRounded(t);
            }
        }
        callback(previous, t);
        called = true;
        previous = t;
        previousPoint = pt;
    }
    // A curve that comes back onto a point already reported still ends at 1.
    if (!called || previous < 1)
        callback(previous, 1);
}

// Finds the crossings on the flattened curve, then refines each one on the curve itself before
// reporting it as a cut.
bool CURVE::SplitAtLine(const SplitCallback& callback, const VECTOR& line, int32_t maxSteps) const
{
    if (!OrderedBoxesMeet(LRECT::FromPoints(line.start, line.end), ControlBox())) {
        callback(0, 1);
        return false;
    }
    FLATPOINT pts[kFlattenMaxPoints + 1];
    pts[0] = FLATPOINT{start.x, start.y, 0};
    const int32_t n = FlattenWithSteps(pts + 1, maxSteps);
    // Falls back to 1 when nothing was written, so this divisor cannot be zero.
    const double last = n > 0 ? pts[n].step : 1;
    double previous = 0;
    bool found = false, atPreviousEnd = false;
    for (int32_t i = 1; i <= n; ++i) {
        const VECTOR piece{pts[i - 1].Point(), pts[i].Point()};
        DPOINT crossing;
        double u = 0;
        const bool crosses = piece.Intersect(line, &crossing, &u);
        // A crossing on a polyline vertex is found in both pieces that meet there.
        const bool again = crosses && u == 0 && atPreviousEnd;
        atPreviousEnd = crosses && u == 1;
        if (!crosses || again)
            continue;
        // Set before the ordering test below, so the answer tells of a crossing even when it
        // yields no cut.
        found = true;
        const LPOINT x = Round(crossing);
        double t0 = pts[i - 1].step / last, t1 = pts[i].step / last;
        int64_t D = DistanceSquared(x, PointAtRounded(t1));
        int64_t E = DistanceSquared(x, PointAtRounded(t0));
        // Bisects toward the crossing by dropping the half whose end lies farther away. Ten rounds
        // narrow the interval to 1/1024 of its width, and the search stops early once one end
        // rounds onto the crossing.
        for (int k = 0; k < 10 && std::min(D, E) > 0; ++k) {
            const double mid = (t0 + t1) / 2;
            if (E < D) {
                t1 = mid;
                D = DistanceSquared(x, PointAtRounded(t1));
            } else {
                t0 = mid;
                E = DistanceSquared(x, PointAtRounded(t0));
            }
        }
        const double boundary = (t0 + t1) / 2;
        // Cuts must rise strictly, or the reported pieces would overlap or be empty.
        if (boundary <= previous)
            continue;
        callback(previous, boundary);
        previous = boundary;
    }
    if (previous < 1)
        callback(previous, 1);
    return found;
}

// Measures the distance to the flattened curve, but reports the found point on the curve itself.
// When a nearest place is found, the counter is replaced by the index of its polyline piece.
bool CURVE::HitTest(HITRECORD& record, int32_t steps) const
{
    ++record.counter;
    LRECT box = ControlBox();
    // Widened by the radius, so a probe that cannot be near enough is turned away before the
    // costly flattening.
    box.Inflate(record.radius);
    const LPOINT probe{record.x, record.y};
    if (!box.Contains(probe))
        return false;
    FLATPOINT pts[kFlattenMaxPoints + 1];
    pts[0] = FLATPOINT{start.x, start.y, 0};
    const int32_t n = FlattenWithSteps(pts + 1, steps);
    if (n == 0)
        return false;
    const double last = pts[n].step;
    double best = 2147483647.0, parameter = 0;
    bool any = false;
    for (int32_t i = 1; i <= n; ++i) {
        const LPOINT P = pts[i - 1].Point(), Q = pts[i].Point();
        const LPOINT pq = Sub(P, Q), vq = Sub(probe, Q);
        const int64_t e = Dot(pq, vq), f = LengthSquared(pq);
        double candidate = 0, t = 0;
        // The foot of the perpendicular falls inside the piece, at e / f of the way from Q back to
        // P. For P (0,0), Q (10,0) and probe (3,4), e = 70, f = 100 and the cross product is -40,
        // giving the squared distance 1600 / 100 = 16 and the step 1 - 0.7 = 0.3 when the piece
        // runs from step 0 to 1.
        if (e > 0 && e < f) {
            const double c = static_cast<double>(Cross(pq, vq));
            candidate = RoundNearestHalfDown(c * c / static_cast<double>(f));
            t = (pts[i].step - (pts[i].step - pts[i - 1].step) * static_cast<double>(e) / static_cast<double>(f)) / last;
        } else if (e <= 0 && i < n) {
            candidate = static_cast<double>(LengthSquared(vq));
            t = pts[i].step / last;
        } else
            continue;
        if (candidate < best) {
            best = candidate;
            parameter = t;
            record.counter = i - 1;
            any = true;
        }
    }
    if (any) {
        record.foundParameter = parameter;
        record.found = PointAt(parameter);
        record.foundDistanceSquared = best;
    }
    return best <= record.radiusSquared;
}

// Simpson's rule over the speed of the curve. The rule needs an even number of intervals, so an
// odd request is raised by one and anything below 1 becomes 2.
double CURVE::ArcLength(int32_t intervals) const
{
    int32_t k = std::max(intervals, 1);
    if (k % 2 != 0)
        ++k;
    const double h = 1.0 / k;
    double sum = 0;
    for (int32_t i = 0; i <= k; ++i) {
        const DPOINT d = DerivativeThird(i * h);
        const double w = (i == 0 || i == k) ? 1 : (i % 2 != 0 ? 4 : 2);
        sum += w * std::hypot(d.x, d.y);
    }
    // Simpson's factor h / 3 and the missing factor 3 of DerivativeThird cancel. For x values 0,
    // 1, 2, 3 on a line and two intervals the sum is 1 + 4 + 1 = 6, and 6 * 0.5 = 3 is the length.
    return sum * h;
}

// The curvature changes sign at roots of x·t² - y·t + z. Note the minus: y is the cross product of
// C and A, not of A and C.
void CURVE::InflectionCoefficients(double& x, double& y, double& z) const
{
    const DPOINT A = Sub(ToDouble(control1), ToDouble(start));
    const DPOINT B{double(control2.x) - 2.0 * control1.x + start.x, double(control2.y) - 2.0 * control1.y + start.y};
    const DPOINT C{double(end.x) - 3.0 * control2.x + 3.0 * control1.x - start.x,
                   double(end.y) - 3.0 * control2.y + 3.0 * control1.y - start.y};
    auto cross = [](DPOINT a, DPOINT b) { return a.x * b.y - a.y * b.x; };
    x = cross(B, C);
    y = cross(C, A);
    z = cross(A, B);
}

// Keeps both end directions and moves each control to 0.55197 of the way from its end to the point
// where the tangents meet. For (0,0), (50,0), (100,50), (100,100) they meet at (100,0), and the
// controls become (55,0) and (100,45). On false the curve is unchanged.
bool CURVE::MakeArc()
{
    const DPOINT t0 = ToDouble(StartDirection()), t1 = ToDouble(EndDirection());
    const DPOINT D = Sub(ToDouble(end), ToDouble(start));
    const double den = t0.x * t1.y - t0.y * t1.x;
    // Parallel tangents do not meet in one point, and a zero direction has no tangent line.
    if (den == 0)
        return false;
    const double v = 0.55197 * (t1.y * D.x - t1.x * D.y) / den;
    const double w = 0.55197 * (t0.y * D.x - t0.x * D.y) / den;
    // The meeting point must lie ahead of both ends. Written as a negation so that a value that is
    // not a number is refused too.
    if (!(v > 0 && w > 0))
        return false;
    const DPOINT n1 = Add(ToDouble(start), Scale(t0, v)), n2 = Add(ToDouble(end), Scale(t1, w));
    const DPOINT moved = Sub(Add(ToDouble(control1), ToDouble(control2)), Add(n1, n2));
    // Refuses when the combined shift of the two controls exceeds two thirds of the chord, as 2.25
    // is 1.5 squared.
    if (Dot(D, D) < 2.25 * Dot(moved, moved))
        return false;
    control1 = RoundClamped(n1);
    control2 = RoundClamped(n2);
    return true;
}

namespace {

// Recurses left half first, so the ends arrive in drawing order; the curve's own start is not
// reported. The split count is passed by reference and shared by the whole recursion, so once it
// runs out each remaining piece is reported as one line.
void FlattenHalves(const CURVE& c, void (*callback)(int32_t, int32_t, void*), double tolerance, void* context,
                   int32_t& splits)
{
    const DPOINT mid = c.PointAt(0.5);
    // Converted before adding, so the sum of two large coordinates cannot overflow.
    const DPOINT chord{(static_cast<double>(c.start.x) + c.end.x) / 2, (static_cast<double>(c.start.y) + c.end.y) / 2};
    if (Distance(mid, chord) < tolerance || splits > 60) {
        callback(c.end.x, c.end.y, context);
        return;
    }
    ++splits;
    FlattenHalves(c.SplitLeft(0.5), callback, tolerance, context, splits);
    FlattenHalves(c.SplitRight(0.5), callback, tolerance, context, splits);
}

} // namespace

void CURVE::FlattenToCallback(void (*callback)(int32_t, int32_t, void*), double tolerance, void* context) const
{
    int32_t splits = 0; // the split limit counts per curve
    FlattenHalves(*this, callback, tolerance, context, splits);
}

// ---- quadratic splines ----

double SHORTSPLINE::XAt(double t) const
{
    const double u = 1 - t;
    return u * u * start.x + 2 * t * u * control.x + t * t * end.x;
}

double SHORTSPLINE::YAt(double t) const
{
    const double u = 1 - t;
    return u * u * start.y + 2 * t * u * control.y + t * t * end.y;
}

bool SHORTSPLINE::OutOfRange() const
{
    return IsTooLarge(start) || IsTooLarge(control) || IsTooLarge(end);
}

LPOINT SHORTSPLINE::StartTangent() const { return Equals(control, start) ? Sub(end, start) : Sub(control, start); }

// Points from the end back into the spline, like CURVE::EndDirection.
LPOINT SHORTSPLINE::EndTangent() const { return Equals(control, end) ? Sub(start, end) : Sub(control, end); }

// The difference of the two interpolated points is half the derivative; the factor does not matter
// once the length is normalised. The side is the same as for CURVE::UnitNormal.
DPOINT SHORTSPLINE::NormalAt(double t) const
{
    const double u = 1 - t;
    const double dx = (u * control.x + t * end.x) - (u * start.x + t * control.x);
    const double dy = (u * control.y + t * end.y) - (u * start.y + t * control.y);
    return Normalized(DPOINT{dy, -dx});
}

double SHORTSPLINE::ChordLength() const { return Distance(ToDouble(start), ToDouble(end)); }

SHORTSPLINE SHORTSPLINE::FirstPart(double t) const
{
    return SHORTSPLINE{start, Round(Lerp(ToDouble(start), ToDouble(control), t)), Round(PointAt(t))};
}

SHORTSPLINE SHORTSPLINE::LastPart(double t) const
{
    return SHORTSPLINE{Round(PointAt(t)), Round(Lerp(ToDouble(control), ToDouble(end), t)), end};
}

// Cuts at the larger parameter first, then rescales the smaller one to the shortened spline: for
// 0.25 and 0.5 the second cut is at 0.5. A larger parameter of 0 skips the division, and swapped
// parameters give the piece reversed.
SHORTSPLINE SHORTSPLINE::SubSpline(double t0, double t1) const
{
    const double a = std::min(t0, t1), b = std::max(t0, t1);
    SHORTSPLINE p = FirstPart(b);
    if (b != 0)
        p = p.LastPart(a / b);
    return t0 > t1 ? p.Reversed() : p;
}

SHORTSPLINE SHORTSPLINE::Halved() const
{
    return SHORTSPLINE{DivInt(start, 2), DivInt(control, 2), DivInt(end, 2)};
}

LRECT SHORTSPLINE::ControlBounds() const
{
    LRECT r = LRECT::FromPoints(start, end);
    r.AddPoint(control);
    return r;
}

// The curve lies within the hull of its ends and the midpoints of the two control legs, which
// gives a tighter box than the control itself without finding the extreme. For 0, 10, 4 the
// midpoints are 5 and 7, so the maximum is 7, while the curve peaks at 6.25.
LRECT SHORTSPLINE::Bounds() const
{
    LRECT r = LRECT::FromPoints(start, end);
    if (r.Contains(control))
        return r;
    r.AddPoint(ScalePointRounded(Add(start, control), 0.5));
    r.AddPoint(ScalePointRounded(Add(control, end), 0.5));
    return r;
}

// Same search as CURVE::HitTest, on a polyline supplied by the caller. The parameter stays in
// steps until the end, and the record's counter is left alone.
bool SHORTSPLINE::NearestOnPolyline(HITRECORD& record, const FLATPOINT* points, int32_t n) const
{
    const LPOINT probe{record.x, record.y};
    double best = 2147483647.0, parameter = 0;
    for (int32_t i = 1; i <= n; ++i) {
        const LPOINT A = points[i - 1].Point(), B = points[i].Point();
        const LPOINT ab = Sub(A, B), vb = Sub(probe, B);
        const int64_t e = Dot(ab, vb), f = LengthSquared(ab);
        if (e > 0 && e < f) {
            const double c = static_cast<double>(Cross(vb, ab));
            const double d = RoundNearestHalfDown(c * c / static_cast<double>(f));
            if (d < best) {
                best = d;
                parameter = points[i].step -
                            (points[i].step - points[i - 1].step) * static_cast<double>(e) / static_cast<double>(f);
            }
        } else if (e <= 0 && i < n) {
            const double d = static_cast<double>(LengthSquared(vb));
            if (d < best) {
                best = d;
                parameter = points[i].step;
            }
        }
    }
    // Without a candidate the record keeps its former contents, and a last step of 0 would make
    // the division invalid.
    if (best < 2147483647.0 && n > 0 && points[n].step != 0) {
        const double t = parameter / points[n].step;
        record.foundParameter = t;
        record.found = PointAt(t);
        record.foundDistanceSquared = best;
    }
    return record.radiusSquared >= best;
}

bool SHORTSPLINE::HitTest(HITRECORD& record, int32_t steps) const
{
    ++record.counter;
    LRECT box = ControlBounds();
    box.Inflate(record.radius);
    if (!box.Contains(LPOINT{record.x, record.y}))
        return false;
    FLATPOINT pts[kFlattenMaxPoints + 1];
    pts[0] = FLATPOINT{start.x, start.y, 0};
    const int32_t n = FlattenWithSteps(pts + 1, steps);
    return NearestOnPolyline(record, pts, n);
}

bool SHORTSPLINE::SplitAtLine(const SplitCallback& callback, const VECTOR& line, int32_t steps) const
{
    // Brings the plain line into the doubled coordinates of the spline before anything is
    // compared.
    const VECTOR doubled{MulInt(line.start, 2), MulInt(line.end, 2)};
    if (!OrderedBoxesMeet(LRECT::FromPoints(doubled.start, doubled.end), ControlBounds())) {
        callback(0, 1);
        return false;
    }
    FLATPOINT pts[kFlattenMaxPoints + 1];
    pts[0] = FLATPOINT{start.x, start.y, 0};
    const int32_t n = FlattenWithSteps(pts + 1, steps);
    double previous = 0;
    bool found = false, atPreviousEnd = false;
    for (int32_t i = 1; i <= n; ++i) {
        const VECTOR piece{pts[i - 1].Point(), pts[i].Point()};
        DPOINT crossing;
        double u = 0;
        const bool crosses = piece.Intersect(doubled, &crossing, &u);
        // A crossing on a polyline vertex is found in both pieces that meet there.
        const bool again = crosses && u == 0 && atPreviousEnd;
        atPreviousEnd = crosses && u == 1;
        if (!crosses || again)
            continue;
        found = true;
        const double fraction = piece.ParamOfPoint(crossing);
        // Interpolates within the piece instead of bisecting as the cubic form does. A crossing
        // halfway between steps 2 and 5 of 8 gives (2 + 1.5) / 8 = 0.4375. The loop does not run
        // when nothing was flattened, so the divisor is the step of a written end point.
        const double t = (pts[i - 1].step + fraction * (pts[i].step - pts[i - 1].step)) / pts[n].step;
        if (t <= previous)
            continue;
        callback(previous, t);
        previous = t;
    }
    if (previous < 1)
        callback(previous, 1);
    return found;
}

// Takes the nearest piece, the earlier one on a tie, and remembers whether the sample projects
// past an outer end of the path. The distance is written only when 1 is returned.
int32_t CURVE::DistanceToPoints(LPOINT sample, int32_t radius, const FLATPOINT* points, int32_t count,
                                double& distance)
{
    if (points == nullptr || count <= 0)
        return 0;
    double best = 0;
    bool atEnd = true;
    if (count == 1) {
        // A lone point is measured as a segment of no length, and atEnd stays set, so the radius
        // applies to it.
        if (LineDistance(VECTOR{points[0].Point(), points[0].Point()}, sample, best) == 0)
            return 0;
    } else {
        bool found = false;
        for (int32_t i = 1; i < count; ++i) {
            const VECTOR piece{points[i - 1].Point(), points[i].Point()};
            double d = 0;
            if (LineDistance(piece, sample, d) == 0)
                return 0;
            if (!found || d < best) {
                found = true;
                best = d;
                // Beside the path unless the nearest place is one of its two ends.
                const LPOINT d1 = piece.Direction(), d2 = Sub(sample, piece.start);
                const double len2 = double(d1.x) * d1.x + double(d1.y) * d1.y;
                const double t = len2 > 0 ? (double(d2.x) * d1.x + double(d2.y) * d1.y) / len2 : 0;
                // Only the outer ends count, not the joints between pieces. For a single piece
                // from (0,0) to (10,0) and the sample (13,0), t is 130 / 100 = 1.3, which is past
                // the end.
                atEnd = (i == 1 && t <= 0) || (i == count - 1 && t >= 1);
            }
        }
    }
    if (atEnd && best > radius)
        return 0;
    distance = best;
    return 1;
}
