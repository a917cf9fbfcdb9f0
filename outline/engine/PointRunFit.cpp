/*
 * Turns runs of points into cubics rounded to integer coordinates. FitPointRun takes the end
 * tangents and calls FitCubicRun, which gives each point a curve parameter, solves for the
 * controls, measures the worst error and then emits the curve, refines the parameters or splits
 * the run. MergeCurves uses the same steps on points flattened from two curves, but does not
 * split. End tangents point from an end into the run, so the second one runs backwards, and errors
 * are squared distances.
 */
#include "outline/engine/PointRunFit.h"

#include <cmath>

namespace {

// A zero vector stays zero instead of turning into NaN.
DPOINT Unit(DPOINT v)
{
    const double l = std::hypot(v.x, v.y);
    return l == 0 ? DPOINT{0, 0} : DPOINT{v.x / l, v.y / l};
}

CURVE Rounded(const DCURVE& c)
{
    return CURVE{RoundClamped(c.p0), RoundClamped(c.c1), RoundClamped(c.c2), RoundClamped(c.p3)};
}

// Puts each control a third of the chord length along its tangent: for (0,0) to (30,0) with
// tangents (1,0) and (-1,0) they are (10,0) and (20,0).
DCURVE ThirdsCubic(DPOINT a, DPOINT b, DPOINT t1, DPOINT t2)
{
    const double d = Distance(b, a) / 3;
    return DCURVE{a, Add(a, Scale(Unit(t1), d)), Add(b, Scale(Unit(t2), d)), b};
}

} // namespace

DPOINT NormalizeIntVector(LPOINT v) { return Unit(ToDouble(v)); }

DPOINT DPointScaleTo(DPOINT v, double length)
{
    const double l = std::hypot(v.x, v.y);
    return l == 0 ? v : Scale(v, length / l);
}

// De Casteljau's scheme: each level blends neighbours until one point is left. The work array
// holds four points, so degree must not exceed 3.
DPOINT BezierPoint(int32_t degree, const DPOINT* points, double t)
{
    DPOINT work[4];
    for (int32_t i = 0; i <= degree && i < 4; ++i)
        work[i] = points[i];
    for (int32_t level = 1; level <= degree; ++level)
        for (int32_t i = 0; i <= degree - level; ++i)
            work[i] = DPOINT{(1 - t) * work[i].x + t * work[i + 1].x, (1 - t) * work[i].y + t * work[i + 1].y};
    return work[0];
}

DPOINT LeftTangent(const DPOINT* points, int32_t i) { return Unit(Sub(points[i + 1], points[i])); }

DPOINT RightTangent(const DPOINT* points, int32_t i) { return Unit(Sub(points[i - 1], points[i])); }

// The average equals half of points[i - 1] - points[i + 1], so it points backwards along the run.
// i needs a neighbour on both sides.
DPOINT CenterTangent(const DPOINT* points, int32_t i)
{
    const DPOINT a = Sub(points[i - 1], points[i]), b = Sub(points[i], points[i + 1]);
    return Normalized(DPOINT{(a.x + b.x) / 2, (a.y + b.y) / 2});
}

std::vector<double> ChordLengthParams(const DPOINT* points, int32_t first, int32_t last)
{
    std::vector<double> u(static_cast<size_t>(last - first + 1), 0.0);
    for (int32_t i = first + 1; i <= last; ++i)
        u[i - first] = u[i - first - 1] + Distance(points[i], points[i - 1]);
    // Steps of 3 and 1 give the parameters 0, 0.75 and 1. When the points all coincide, the
    // parameters stay 0.
    const double total = u.back();
    if (total != 0)
        for (double& v : u)
            v /= total;
    return u;
}

DCURVE FitGenerateBezier(const DPOINT* points, int32_t first, int32_t last, const std::vector<double>& u, DPOINT t1,
                         DPOINT t2)
{
    const DPOINT ut1 = Unit(t1), ut2 = Unit(t2);
    const DPOINT P0 = points[first], P3 = points[last];
    double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
    for (int32_t i = first; i <= last; ++i) {
        const double t = u[i - first];
        const DPOINT a0 = Scale(ut1, BezierB1(t)), a1 = Scale(ut2, BezierB2(t));
        // With the ends fixed, each control is its end plus an unknown length along the tangent. r
        // is what remains of the point without the fixed part, and the sums form the 2 by 2 normal
        // equations for the two lengths.
        const DPOINT r = Sub(points[i], Add(Scale(P0, BezierB0(t) + BezierB1(t)), Scale(P3, BezierB2(t) + BezierB3(t))));
        c00 += Dot(a0, a0);
        c01 += Dot(a0, a1);
        c11 += Dot(a1, a1);
        x0 += Dot(a0, r);
        x1 += Dot(a1, r);
    }
    const double det = c00 * c11 - c01 * c01;
    double al = 0, ar = 0;
    if (det != 0) {
        al = (c11 * x0 - c01 * x1) / det;
        ar = (c00 * x1 - c01 * x0) / det;
    }
    const double s = Distance(P3, P0);
    const int32_t n = last - first + 1;
    // A negative length would put a control on the wrong side of its end, so both fall back to a
    // third of the chord. A det of 0 ends here too, as both lengths are then 0.
    if ((n == 3 && (al > 0.7 * s || ar > 0.7 * s)) || al < 1e-6 || ar < 1e-6)
        al = ar = s / 3;
    return DCURVE{P0, Add(P0, Scale(ut1, al)), Add(P3, Scale(ut2, ar)), P3};
}

double FitMaxError(const DPOINT* points, int32_t first, int32_t last, const DCURVE& cubic, const std::vector<double>& u,
                   int32_t& split)
{
    split = (last - first + 1) / 2;
    double worst = 0;
    const DPOINT q[4] = {cubic.p0, cubic.c1, cubic.c2, cubic.p3};
    // The ends are skipped because the cubic passes through them.
    for (int32_t i = first + 1; i <= last - 1; ++i) {
        const DPOINT p = BezierPoint(3, q, u[i - first]);
        const double d = (p.x - points[i].x) * (p.x - points[i].x) + (p.y - points[i].y) * (p.y - points[i].y);
        if (d >= worst) {
            worst = d;
            split = i;
        }
    }
    return worst;
}

double FitNewtonRoot(const DCURVE& cubic, DPOINT point, double u)
{
    const DPOINT Q[4] = {cubic.p0, cubic.c1, cubic.c2, cubic.p3};
    DPOINT Q1[3], Q2[2];
    for (int32_t i = 0; i < 3; ++i)
        Q1[i] = Scale(Sub(Q[i + 1], Q[i]), 3);
    for (int32_t i = 0; i < 2; ++i)
        Q2[i] = Scale(Sub(Q1[i + 1], Q1[i]), 2);
    const DPOINT q = BezierPoint(3, Q, u), q1 = BezierPoint(2, Q1, u), q2 = BezierPoint(1, Q2, u);
    const DPOINT d = Sub(q, point);
    // One Newton step towards Dot(d, q1) = 0, which holds at the nearest point; den is the
    // derivative. The result is not held to 0..1.
    const double den = Dot(q1, q1) + Dot(d, q2);
    return den == 0 ? u : u - Dot(d, q1) / den;
}

std::vector<double> FitReparameterize(const DPOINT* points, int32_t first, int32_t last, const std::vector<double>& u,
                                      const DCURVE& cubic)
{
    std::vector<double> out(u.size());
    for (int32_t i = first; i <= last; ++i)
        out[i - first] = FitNewtonRoot(cubic, points[i], u[i - first]);
    return out;
}

void FitCubicRun(const DPOINT* points, int32_t first, int32_t last, DPOINT t1, DPOINT t2, double error,
                 CONTOUR_ITERATOR* receiver)
{
    while (true) {
        if (last <= first + 1) {
            receiver->CurveTo(Rounded(ThirdsCubic(points[first], points[last], t1, t2)));
            return;
        }
        std::vector<double> u = ChordLengthParams(points, first, last);
        DCURVE cubic = FitGenerateBezier(points, first, last, u, t1, t2);
        int32_t split = 0;
        double e = FitMaxError(points, first, last, cubic, u, split);
        if (e < error) {
            receiver->CurveTo(Rounded(cubic));
            return;
        }
        // Refining is tried only for a near miss: with an error of 4, values from 4 up to 16 get
        // four rounds and larger ones split at once. For an error of 1 or less this band is empty.
        if (e < error * error) {
            for (int32_t round = 0; round < 4; ++round) {
                u = FitReparameterize(points, first, last, u, cubic);
                cubic = FitGenerateBezier(points, first, last, u, t1, t2);
                e = FitMaxError(points, first, last, cubic, u, split);
                if (e < error) {
                    receiver->CurveTo(Rounded(cubic));
                    return;
                }
            }
        }
        if (split <= first || split >= last)
            split = (first + last) / 2; // a split always makes progress
        const DPOINT tc = CenterTangent(points, split);
        // Recursion does the left part and the loop then does the right, so curves reach the
        // receiver in order. tc points backwards, which suits the left part's end; negated it
        // starts the right part, so both share one tangent line at the split.
        FitCubicRun(points, first, split, t1, tc, error, receiver);
        first = split;
        t1 = Scale(tc, -1);
    }
}

void FitPointRun(const DPOINT* points, int32_t count, double error, CONTOUR_ITERATOR* receiver)
{
    if (points == nullptr || count < 2 || receiver == nullptr)
        return;
    FitCubicRun(points, 0, count - 1, LeftTangent(points, 0), RightTangent(points, count - 1), error, receiver);
}

// b must start where a ends, since b's own start is not added to the run.
int32_t MergeCurves(const CURVE& a, const CURVE& b, CURVE& out, bool keepStart, bool keepEnd)
{
    auto tenfold = [](const CURVE& c) {
        return CURVE{MulInt(c.start, 10), MulInt(c.control1, 10), MulInt(c.control2, 10), MulInt(c.end, 10)};
    };
    // The run starts at a's start, then lists both flattenings.
    std::vector<DPOINT> run{ToDouble(a.start)};
    LPOINT flat[kFlattenMaxPoints];
    for (const CURVE& c : {a, b}) {
        // Flattening at ten times the size and scaling back keeps the points to tenths of a unit.
        const int32_t n = tenfold(c).Flatten(flat, kFlattenMaxPoints);
        for (int32_t i = 0; i < n; ++i)
            run.push_back(Scale(ToDouble(flat[i]), 0.1));
    }
    const int32_t n = static_cast<int32_t>(run.size());
    if (n < 2)
        return 0;
    const DPOINT t1 = keepStart ? NormalizeIntVector(Sub(a.control1, a.start)) : Unit(Sub(run[1], run[0]));
    const DPOINT t2 = keepEnd ? NormalizeIntVector(Sub(b.control2, b.end)) : Unit(Sub(run[n - 2], run[n - 1]));
    if (n == 2) {
        out = Rounded(ThirdsCubic(run[0], run[1], t1, t2));
        return 1;
    }
    std::vector<double> u = ChordLengthParams(run.data(), 0, n - 1);
    DCURVE cubic = FitGenerateBezier(run.data(), 0, n - 1, u, t1, t2);
    int32_t split = 0;
    double e = FitMaxError(run.data(), 0, n - 1, cubic, u, split);
    // A first error of 100 (ten units) or more is given up, leaving out untouched.
    if (e >= 100)
        return 0;
    for (int32_t round = 0; round < 6 && e >= 10; ++round) {
        u = FitReparameterize(run.data(), 0, n - 1, u, cubic);
        cubic = FitGenerateBezier(run.data(), 0, n - 1, u, t1, t2);
        e = FitMaxError(run.data(), 0, n - 1, cubic, u, split);
    }
    // out is written even when the error stays at 10 or more, so it counts only with a return of
    // 1.
    out = Rounded(cubic);
    return e < 10 ? 1 : 0;
}
