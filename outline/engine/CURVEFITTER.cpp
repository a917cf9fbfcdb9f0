/*
 * Points gather in a buffer that holds the last on-curve point and the off-curve points after it.
 * The next on-curve point ends the run, and its cubics go to the receiver, if there is one. A run
 * of one or two steps goes out directly; a longer one is first tried as a single cubic from closed
 * formulas and then through CURVEFIT. If the result still misses the tolerance, the run is cut in
 * two and both halves pass through AddPoint again. Start must come before the points and Finish
 * after them.
 */
#include "outline/engine/CURVEFITTER.h"

#include <cstdlib>
#include <vector>

#include "outline/engine/ACCURATE_FIT.h"

namespace {

// Adding in doubles keeps the halves: 1 and 2 give 1.5.
DPOINT Mid(LPOINT a, LPOINT b) { return DPOINT{(static_cast<double>(a.x) + b.x) / 2, (static_cast<double>(a.y) + b.y) / 2}; }

bool Fits(const DCURVE& cubic, double a, double b, DPOINT S, DPOINT C, DPOINT E, double limit)
{
    const DCURVE D = cubic.Piece(a, b);
    const DPOINT e0 = Sub(D.p0, S), e3 = Sub(D.p3, E);
    if (Dot(e0, e0) > limit || Dot(e3, e3) > limit)
        return false;
    // Raises the quadratic to a cubic, so that the control points can be compared in pairs.
    const DPOINT q1{(S.x + 2 * C.x) / 3, (S.y + 2 * C.y) / 3};
    const DPOINT q2{(E.x + 2 * C.x) / 3, (E.y + 2 * C.y) / 3};
    // This is a quarter of the end gap plus three quarters of the control gap. An end gap of 1 and
    // a control gap of 2 in the same direction give 1.75, whose square 3.06 exceeds a limit of 3.
    const DPOINT d1 = Add(e0, Scale(Sub(Sub(D.c1, q1), e0), 0.75));
    if (Dot(d1, d1) > limit)
        return false;
    const DPOINT d2 = Add(e3, Scale(Sub(Sub(D.c2, q2), e3), 0.75));
    return Dot(d2, d2) <= limit;
}

LPOINT Scaled(LPOINT p, double s) { return ScalePointRounded(p, s); }

} // namespace

DPOINT DCURVE::PointAt(double t) const
{
    const double u = 1 - t;
    const double w0 = u * u * u, w1 = 3 * t * u * u, w2 = 3 * t * t * u, w3 = t * t * t;
    return DPOINT{w0 * p0.x + w1 * c1.x + w2 * c2.x + w3 * p3.x, w0 * p0.y + w1 * c1.y + w2 * c2.y + w3 * p3.y};
}

DCURVE DCURVE::Piece(double a, double b) const
{
    const double u = 1 - a, v = 1 - b;
    auto blend = [this](double w0, double w1, double w2, double w3) {
        return DPOINT{w0 * p0.x + w1 * c1.x + w2 * c2.x + w3 * p3.x, w0 * p0.y + w1 * c1.y + w2 * c2.y + w3 * p3.y};
    };
    // The inner controls are the cubic's blossom at (a, a, b) and (a, b, b); with a = 0 and b = 1
    // they reduce to c1 and c2.
    return DCURVE{PointAt(a), blend(u * u * v, u * u * b + 2 * a * u * v, a * a * v + 2 * a * u * b, a * a * b),
                  blend(u * v * v, 2 * b * v * u + a * v * v, b * b * u + 2 * a * b * v, a * b * b), PointAt(b)};
}

bool PieceFits(const DCURVE& cubic, double a, double b, DPOINT S, DPOINT C, DPOINT E)
{
    return Fits(cubic, a, b, S, C, E, 3);
}

bool QuadFitsCubic(const DCURVE& cubic, double a, double b, DPOINT S, DPOINT C, DPOINT E)
{
    return Fits(cubic, a, b, S, C, E, 2);
}

// Overwrites points without freeing it, so it may run only while the fitter owns no buffer.
void CURVEFITTER::Init()
{
    count = 0;
    capacity = 0;
    points = nullptr;
    Grow();
}

void CURVEFITTER::Grow()
{
    if (capacity >= kMaxPoints)
        throw 10004;
    const int32_t next = capacity + kStep > kMaxPoints ? kMaxPoints : capacity + kStep;
    // A failed realloc leaves the old block alive, so the result is checked before points and
    // capacity change; Free can then still release the block.
    void* block = std::realloc(points, static_cast<size_t>(next) * sizeof(LPOINT));
    if (block == nullptr)
        throw 10001;
    points = static_cast<LPOINT*>(block);
    capacity = next;
}

void CURVEFITTER::Free()
{
    std::free(points);
    points = nullptr;
    capacity = 0;
    count = 0;
}

void CURVEFITTER::Start(LPOINT p, int32_t flag)
{
    points[0] = p;
    count = 1;
    start = p;
    if (receiver != nullptr)
        receiver->MoveTo(p, flag);
}

void CURVEFITTER::AddPoint(LPOINT p, int32_t onCurve)
{
    // The check precedes both branches because FinishRun also stores the end point at
    // points[count].
    if (count >= capacity)
        Grow();
    if (onCurve == 0) {
        points[count++] = p;
        return;
    }
    FinishRun(p);
    points[0] = p;
    count = 1;
}

void CURVEFITTER::Finish()
{
    // Waiting off-curve points are closed against the start point; if only an on-curve point is
    // left, no closing line is sent.
    if (count > 1)
        AddPoint(start, 1);
    if (receiver != nullptr)
        receiver->CloseContour();
    // A buffer enlarged by a long run returns to 256 points. The new block has no defined
    // contents, so Start must come before further points.
    if (capacity > kStep) {
        std::free(points);
        points = nullptr;
        capacity = 0;
        Grow();
    }
}

void CURVEFITTER::FinishRun(LPOINT end)
{
    // n is the number of steps from P0 to the end, so the run has n - 1 off-curve points.
    const int32_t n = count;
    points[n] = end;
    const LPOINT P0 = points[0];
    if (n == 1) {
        if (!Equals(end, P0) && receiver != nullptr)
            receiver->LineTo(end);
        return;
    }
    if (n == 2) {
        const LPOINT P1 = points[1];
        // One quadratic is exactly a cubic, apart from rounding: P0 = (0, 0), P1 = (30, 60) and
        // end = (60, 0) give the controls (20, 40) and (40, 40).
        if (receiver != nullptr)
            receiver->CurveTo(CURVE{P0, Scaled(Add(P0, MulInt(P1, 2)), 1.0 / 3), Scaled(Add(end, MulInt(P1, 2)), 1.0 / 3), end});
        return;
    }
    // The fits may restart the run; they work on a copy.
    std::vector<LPOINT> run(points, points + n + 1);
    const bool fitted = n == 3 ? FitThree(run.data()) : FitLeastSquares(run.data(), n);
    if (!fitted)
        FitSplit(run.data(), n);
}

// The n - 1 quadratic pieces are matched to equal parameter steps of the cubic: for n = 4, piece 2
// covers 1/3 to 2/3 and joins the midpoints on either side of run[2].
bool CURVEFITTER::FitCheck(const CURVE& cubic, const LPOINT* run, int32_t n) const
{
    const DCURVE c = DCURVE::FromCurve(cubic);
    const int32_t m = n - 1;
    for (int32_t k = 1; k <= m; ++k) {
        const DPOINT S = k == 1 ? ToDouble(run[0]) : Mid(run[k - 1], run[k]);
        const DPOINT E = k == m ? ToDouble(run[n]) : Mid(run[k], run[k + 1]);
        if (!PieceFits(c, static_cast<double>(k - 1) / m, static_cast<double>(k) / m, S, ToDouble(run[k]), E))
            return false;
    }
    return true;
}

bool CURVEFITTER::FitThree(const LPOINT* run)
{
    const LPOINT P0 = run[0], P1 = run[1], P2 = run[2], P3 = run[3];
    // The factor 4/3 matches the end tangents: each quadratic covers half the cubic's parameter,
    // so 3(control1 - P0) must equal 2 * 2(P1 - P0).
    const CURVE c{P0, Add(P0, Scaled(Sub(P1, P0), 4.0 / 3)), Add(P3, Scaled(Sub(P2, P3), 4.0 / 3)), P3};
    const DCURVE d = DCURVE::FromCurve(c);
    const DPOINT M = Mid(P1, P2);
    if (!PieceFits(d, 0, 0.5, ToDouble(P0), ToDouble(P1), M) || !PieceFits(d, 0.5, 1, M, ToDouble(P2), ToDouble(P3)))
        return false;
    if (receiver != nullptr)
        receiver->CurveTo(c);
    return true;
}

bool CURVEFITTER::FitLeastSquares(const LPOINT* run, int32_t n)
{
    // Needs n of at least 4. For n = 3, f and g would both be 70 and q below would divide by zero;
    // for n = 4 they are 350 and 280.
    const int32_t m = n - 1;
    const double X = static_cast<double>(m) * m;
    const double d = X * (10 * X - 25) + 10;
    const double f = 4 * X * (X + 1) - 10;
    const double g = 3 * X * (X + 1) + 10;
    const double Y = 210 * X / (X - 1);
    auto R = [m](int32_t k) { return static_cast<double>(k) * k * (m - k); };
    DPOINT Sf{0, 0}, Sb{0, 0};
    for (int32_t k = 1; k <= m; ++k) {
        const double w = R(k) + R(k - 1);
        Sf = Add(Sf, Scale(ToDouble(run[k]), w));
        Sb = Add(Sb, Scale(ToDouble(run[n - k]), w));
    }
    const DPOINT P0 = ToDouble(run[0]), Pn = ToDouble(run[n]);
    const DPOINT A = Sub(Scale(Sf, Y), Add(Scale(P0, f), Scale(Pn, d)));
    const DPOINT B = Sub(Scale(Sb, Y), Add(Scale(P0, d), Scale(Pn, f)));
    const DPOINT T0 = Sub(ToDouble(run[1]), P0), T1 = Sub(ToDouble(run[n - 1]), Pn);
    // The first attempt keeps the handles on the end directions T0 and T1 and solves only for
    // their lengths alpha and beta.
    const double a11 = 3 * f * Dot(T0, T0), a12 = 3 * g * Dot(T0, T1), a22 = 3 * f * Dot(T1, T1);
    const double r1 = Dot(T0, B) - 3 * f * Dot(P0, T0) - 3 * g * Dot(Pn, T0);
    const double r2 = Dot(T1, A) - 3 * g * Dot(P0, T1) - 3 * f * Dot(Pn, T1);
    const double det = a11 * a22 - a12 * a12;
    // A determinant near zero, as when T0 or T1 is zero, does not settle the lengths, so this
    // attempt is skipped.
    if (std::abs(det) >= 0.01) {
        const double alpha = (r1 * a22 - a12 * r2) / det, beta = (a11 * r2 - a12 * r1) / det;
        const CURVE c{run[0], Add(run[0], RoundClamped(Scale(T0, alpha))), Add(run[n], RoundClamped(Scale(T1, beta))), run[n]};
        if (FitCheck(c, run, n)) {
            if (receiver != nullptr)
                receiver->CurveTo(c);
            return true;
        }
    }
    // The second attempt leaves both controls free, so the end tangents may turn away from the
    // outline's.
    const double q = 1 / ((3 * f) * (3 * f) - (3 * g) * (3 * g));
    const CURVE c{run[0], RoundClamped(Sub(Scale(B, 3 * f * q), Scale(A, 3 * g * q))),
                  RoundClamped(Sub(Scale(A, 3 * f * q), Scale(B, 3 * g * q))), run[n]};
    if (!FitCheck(c, run, n))
        return false;
    if (receiver != nullptr)
        receiver->CurveTo(c);
    return true;
}

void CURVEFITTER::FitSplit(const LPOINT* run, int32_t n)
{
    CURVEFIT fit;
    try {
        // Six keeps the halves of the midpoints and the thirds of the raised degree whole: between
        // 1 and 2 the midpoint 1.5 becomes 9, and a third of that is 3.
        fit.Restart(MulInt(run[0], 6));
        const int32_t m = n - 1;
        for (int32_t k = 1; k <= m; ++k) {
            // The quadratic piece as an exact cubic, six times its size.
            const LPOINT S6 = k == 1 ? MulInt(run[0], 6) : MulInt(Add(run[k - 1], run[k]), 3);
            const LPOINT E6 = k == m ? MulInt(run[n], 6) : MulInt(Add(run[k], run[k + 1]), 3);
            const LPOINT C4 = MulInt(run[k], 4);
            fit.AddCurve(CURVE{S6, Add(DivInt(S6, 3), C4), Add(DivInt(E6, 3), C4), E6});
        }
        const CURVE F = fit.Fit(Sub(run[1], run[0]), Sub(run[n - 1], run[n]), 7);
        // Only the handle offsets are scaled back; the ends come from the run itself, so
        // neighbouring cubics meet exactly.
        const CURVE back{run[0], Add(run[0], RoundClamped(Scale(ToDouble(Sub(F.control1, F.start)), 1.0 / 6))),
                         Add(run[n], RoundClamped(Scale(ToDouble(Sub(F.control2, F.end)), 1.0 / 6))), run[n]};
        fit.FreeSamples();
        if (n < 3 || FitCheck(back, run, n)) {
            if (receiver != nullptr)
                receiver->CurveTo(back);
            return;
        }
    } catch (...) {
        fit.FreeSamples();
        throw;
    }
    // Split at the middle implied on-curve point and finish both halves.
    const int32_t h = (n + 1) / 2;
    // For n = 5, h is 3 and both halves have 3 steps; for n = 3 both have 2. Each half is shorter
    // than the run, so splitting ends at single quadratics at the latest.
    const LPOINT M = DivInt(Add(run[h - 1], run[h]), 2);
    std::vector<LPOINT> copy(run, run + n + 1);
    points[0] = copy[0];
    count = 1;
    for (int32_t k = 1; k < h; ++k)
        AddPoint(copy[k], 0);
    AddPoint(M, 1);
    for (int32_t k = h; k < n; ++k)
        AddPoint(copy[k], 0);
    AddPoint(copy[n], 1);
}
