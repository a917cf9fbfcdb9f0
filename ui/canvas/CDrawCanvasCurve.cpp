/*
 * Evaluates and subdivides cubic curves and turns them into short polylines. PointAt and SubCurve
 * work in doubles and round only their results, while Flatten steps the curve in exact integers
 * and then drops the corners that come only from rounding. ForEachMonotonePiece finds where the
 * derivative is zero and hands the parameter ranges between those places to a callback, which can
 * cut them out with SubCurve. Quadratic curves go through ToCubic first and share the same code.
 */
#include "ui/canvas/CDrawCanvasCurve.h"

#include <algorithm>
#include <cmath>

namespace {
LPOINT RoundPoint(DPOINT p) { return Round(p); }

DPOINT Weighted(const LPOINT (&p)[4], double w0, double w1, double w2, double w3)
{
    return DPOINT{w0 * p[0].x + w1 * p[1].x + w2 * p[2].x + w3 * p[3].x,
                  w0 * p[0].y + w1 * p[1].y + w2 * p[2].y + w3 * p[3].y};
}

// The products are formed in 64 bits, so long point differences cannot overflow as 32-bit ones
// could.
int64_t Cross64(int64_t ax, int64_t ay, int64_t bx, int64_t by) { return ax * by - ay * bx; }
} // namespace

bool CanvasCurve::IsTooLarge() const
{
    for (const LPOINT& q : p)
        if (::IsTooLarge(q))
            return true;
    return false;
}

DPOINT CanvasCurve::PointAt(double t) const
{
    const double s = 1 - t;
    return Weighted(p, s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t);
}

CanvasCurve CanvasCurve::SubCurve(double t0, double t1) const
{
    if (t0 == t1) {
        const LPOINT q = RoundPoint(PointAt(t0));
        return CanvasCurve(q, q, q, q);
    }
    const DPOINT b0 = PointAt(t0);
    const DPOINT b1 = PointAt(t1);
    const double a = t0, b = t1;
    // Polar forms F(a, a, b) and F(a, b, b).
    const DPOINT faab = Weighted(p, (1 - a) * (1 - a) * (1 - b), 2 * a * (1 - a) * (1 - b) + (1 - a) * (1 - a) * b,
                                 a * a * (1 - b) + 2 * a * (1 - a) * b, a * a * b);
    // These are the inner controls of the part from a to b, and each set of weights sums to 1. For
    // a = 0 and b = 1 the weights become 0, 1, 0, 0 and 0, 0, 1, 0, which gives back p[1] and
    // p[2].
    const DPOINT fabb = Weighted(p, (1 - a) * (1 - b) * (1 - b), a * (1 - b) * (1 - b) + 2 * b * (1 - a) * (1 - b),
                                 2 * a * b * (1 - b) + (1 - a) * b * b, a * b * b);
    CanvasCurve r;
    r.p[0] = RoundPoint(b0);
    r.p[3] = RoundPoint(b1);
    // The offset from the end point is rounded, not the control itself, so a handle depends on its
    // own vector and not on where the end falls in the grid. With b0.x = 10.4 and faab.x = 12.6
    // this gives 10 + 2 = 12, where rounding directly would give 13.
    r.p[1] = Add(RoundPoint(Sub(faab, b0)), r.p[0]);
    r.p[2] = Add(RoundPoint(Sub(fabb, b1)), r.p[3]);
    return r;
}

void CanvasCurve::ForEachMonotonePiece(const std::function<void(double, double)>& piece, int32_t axes) const
{
    // Two axes with up to two roots each.
    double cuts[4];
    int32_t n = 0;
    for (int axis = 0; axis < 2; ++axis) {
        if (!(axes & (axis == 0 ? 1 : 2)))
            continue;
        auto c = [&](int i) { return double(axis == 0 ? p[i].x : p[i].y); };
        // One third of the derivative is qa t² + qb t + qc. For coordinates 0, 30, 30, 0 this is
        // -60 t + 30, so the only cut is at 0.5.
        const double qa = c(3) - 3 * c(2) + 3 * c(1) - c(0);
        const double qb = 2 * (c(2) - 2 * c(1) + c(0));
        const double qc = c(1) - c(0);
        if (qa == 0 && qb == 0)
            continue; // constant or linear derivative without a root inside
        double roots[2];
        const int32_t k = SolveQuadraticUnit(qa, qb, qc, roots);
        for (int32_t i = 0; i < k; ++i)
            if (roots[i] > 0 && roots[i] < 1)
                cuts[n++] = roots[i];
    }
    for (int32_t i = 1; i < n; ++i) // at most four: insertion sort
        for (int32_t j = i; j > 0 && cuts[j] < cuts[j - 1]; --j)
            std::swap(cuts[j], cuts[j - 1]);
    double previous = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Both axes may turn at the same t; skipping the repeat keeps an empty piece from reaching
        // the callback.
        if (cuts[i] <= previous)
            continue;
        piece(previous, cuts[i]);
        previous = cuts[i];
    }
    piece(previous, 1);
}

int32_t CanvasCurve::Flatten(LPOINT* points, int32_t maxSteps) const
{
    const LPOINT p0 = p[0];
    const LPOINT end = p[3];
    // This is the sum of the squared leg lengths, which only serves to estimate the step count.
    const int64_t len = LengthSquared(Sub(p[1], p[0])) + LengthSquared(Sub(p[2], p[1])) + LengthSquared(Sub(p[3], p[2]));
    if (IsTooLarge() || len < 2) {
        if (Equals(end, p0))
            return 0;
        points[0] = end;
        return 1;
    }
    const int64_t m = std::max<int32_t>(maxSteps, 1);
    int64_t n;
    // Above this bound 0.75 * sqrt(len) would exceed m. With m = 30 the bound is 1600, where the
    // formula gives exactly 30.
    if (len > (16 * m * m) / 9)
        n = m;
    else if (len < 12)
        n = 2;
    else
        n = static_cast<int64_t>(RoundNearestHalfDown(0.75 * std::sqrt(static_cast<double>(len))));
    // The cap also protects the arithmetic below: at n = 40, n3 is 64000 and 65536 * n3 still fits
    // in 32 unsigned bits.
    n = std::clamp<int64_t>(n, 1, kCanvasFlattenMax);

    // Exact forward differences, wrapped through unsigned 32 bits: the bias
    // keeps the accumulator positive, the half rounds the division.
    const uint32_t n3 = static_cast<uint32_t>(n * n * n);
    struct Axis
    {
        uint32_t acc, d1, d2, d3;
    } ax[2];
    for (int k = 0; k < 2; ++k) {
        auto c = [&](int i) { return int64_t(k == 0 ? p[i].x : p[i].y); };
        const int64_t d = c(1) - c(0);
        const int64_t b = c(2) - 2 * c(1) + c(0);
        const int64_t a = c(3) - 3 * c(2) + 3 * c(1) - c(0);
        // For coordinates 0, 1, 2, 3 and n = 2, acc starts at 262148 and d1 is 12. The first step
        // gives 262160 / 8 - 32768 = 2, the midpoint 1.5 rounded up, and the second gives 3, the
        // end itself.
        ax[k].acc = static_cast<uint32_t>(32768u * n3 + n3 / 2);
        ax[k].d1 = static_cast<uint32_t>(static_cast<uint64_t>(3 * n * n * d + 3 * n * b + a));
        ax[k].d2 = static_cast<uint32_t>(static_cast<uint64_t>(6 * n * b + 6 * a));
        ax[k].d3 = static_cast<uint32_t>(static_cast<uint64_t>(6 * a));
    }

    struct Candidate
    {
        LPOINT pt;
        uint32_t acc[2];
    };
    // h is the last corner accepted, e the newest distinct point after it. A corner is written
    // only once the next one is known, so at most n points come out.
    Candidate h{p0, {ax[0].acc, ax[1].acc}};
    Candidate e{};
    bool haveE = false, reference = false;
    LPOINT lastDistinct = p0;
    int32_t written = 0;
    // The unsigned difference read as signed stays right even when the accumulators have wrapped.
    auto accDiff = [](uint32_t a, uint32_t b) { return static_cast<double>(static_cast<int32_t>(a - b)); };

    for (int64_t i = 1; i <= n; ++i) {
        for (auto& a : ax) {
            a.acc += a.d1;
            a.d1 += a.d2;
            a.d2 += a.d3;
        }
        const LPOINT pt{p0.x + static_cast<int32_t>(ax[0].acc / n3) - 32768, p0.y + static_cast<int32_t>(ax[1].acc / n3) - 32768};
        if (Equals(pt, lastDistinct))
            continue;
        lastDistinct = pt;
        const Candidate next{pt, {ax[0].acc, ax[1].acc}};
        if (!haveE) {
            e = next;
            haveE = true;
            continue;
        }
        const LPOINT a = Sub(e.pt, h.pt);
        const LPOINT b = Sub(next.pt, e.pt);
        const int64_t s = -Cross(a, b);
        const double r = -(accDiff(e.acc[0], h.acc[0]) * accDiff(next.acc[1], e.acc[1]) -
                           accDiff(e.acc[1], h.acc[1]) * accDiff(next.acc[0], e.acc[0]));
        // e becomes a corner only if the rounded points and the finer accumulators turn the same
        // way, or if the path doubles back. A turn seen in the rounded points alone is a pixel
        // stair and is passed over.
        if ((s < 0 && r <= 0) || (s > 0 && r >= 0) || Dot(a, b) < 0) {
            const LPOINT hp = Sub(h.pt, p0);
            const LPOINT eh = Sub(e.pt, h.pt);
            // The first h is the start point, which is not output. A later h is dropped when it
            // lies on the line from the curve's start through e.
            if (reference && Cross64(hp.x, hp.y, eh.x, eh.y) != 0)
                points[written++] = h.pt;
            h = e;
            reference = true;
        }
        e = next;
    }
    if (!haveE)
        return 0;
    if (reference) {
        const LPOINT hp = Sub(h.pt, p0);
        const LPOINT eh = Sub(e.pt, h.pt);
        if (Cross(hp, eh) != 0 || Dot(hp, eh) < 0)
            points[written++] = h.pt;
    }
    points[written++] = e.pt;
    return written;
}

CanvasCurve CanvasQuadCurve::ToCubic() const
{
    const LPOINT c1{(start.x + 2 * control.x) / 3, (start.y + 2 * control.y) / 3};
    const LPOINT c2{(end.x + 2 * control.x) / 3, (end.y + 2 * control.y) / 3};
    return CanvasCurve(start, c1, c2, end);
}
