/*
 * Replaces cubic curves by chains of quadratic pieces and hands the points to AddPoint, or to
 * AddPoints for several masters at once. The control functions only compute and test; the Try
 * methods send the off-curve points when a test succeeds, and the curve methods then send the end
 * point. Joints inside such a chain are not sent, because they are the midpoints of neighbouring
 * controls. The field last holds the point reached so far, so Start comes before LineTo or
 * CurveTo.
 */
#include "outline/engine/TO_BSPLINE.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "outline/engine/CURVEFITTER.h"

namespace {

// Measures each axis on its own, so (0,0) and (1,1) are near at tolerance 1.
bool PointNear(LPOINT p, LPOINT q, int32_t tolerance)
{
    return std::llabs(int64_t{p.x} - q.x) <= tolerance && std::llabs(int64_t{p.y} - q.y) <= tolerance;
}

bool IsSinglePoint(const CURVE& c)
{
    return Equals(c.start, c.control1) && Equals(c.start, c.control2) && Equals(c.start, c.end);
}

bool OutOfRange(const CURVE& c) { return c.IsTooLarge(); }

// The 0.88 control that stands for a half whose other control lies on its end.
LPOINT NearControl(LPOINT anchor, LPOINT control)
{
    return Add(anchor, ScalePointRounded(Sub(control, anchor), 0.88));
}

double Cross2(DPOINT a, DPOINT b) { return a.x * b.y - a.y * b.x; }

} // namespace

// The control is where the two end tangents cross; nearly parallel tangents give no usable
// crossing and are refused. For (0,0), (0,20), (10,30), (30,30): w is -400, s is -200 / -400 + 1 =
// 1.5, and Q is (30,30) - 1.5 · (20,0) = (0,30).
int32_t OneQuadControl(const CURVE& c, LPOINT* out)
{
    const DPOINT p0 = ToDouble(c.start), c1 = ToDouble(c.control1), c2 = ToDouble(c.control2), p3 = ToDouble(c.end);
    const DPOINT d1 = Sub(c1, p0), d2 = Sub(p3, c2);
    const double w = Cross2(d1, d2);
    if (std::abs(w) <= 0.01)
        return 0;
    const double s = Cross2(d1, Sub(c2, c1)) / w + 1;
    const LPOINT Q = RoundClamped(Sub(p3, Scale(d2, s)));
    if (!QuadFitsCubic(DCURVE::FromCurve(c), 0, 1, p0, ToDouble(Q), p3))
        return 0;
    if (out != nullptr)
        out[0] = Q;
    return 1;
}

int32_t TwoQuadControls(const CURVE& c, LPOINT* out)
{
    const LPOINT Q1 = Add(c.start, ScalePointRounded(Sub(c.control1, c.start), 0.7546));
    const LPOINT Q2 = Add(c.end, ScalePointRounded(Sub(c.control2, c.end), 0.7546));
    // M is the joint implied by two off-curve points in a row, so each half of the cubic is tested
    // against the piece that ends or starts there.
    const DPOINT M{(static_cast<double>(Q1.x) + Q2.x) / 2, (static_cast<double>(Q1.y) + Q2.y) / 2};
    const DCURVE d = DCURVE::FromCurve(c);
    if (!QuadFitsCubic(d, 0, 0.5, ToDouble(c.start), ToDouble(Q1), M) ||
        !QuadFitsCubic(d, 0.5, 1, M, ToDouble(Q2), ToDouble(c.end)))
        return 0;
    if (out != nullptr) {
        out[0] = Q1;
        out[1] = Q2;
    }
    return 1;
}

// Cuts the parameter range into n equal parts and chains the controls from the first, so that each
// joint, before rounding, lies on the cubic. For (0,0), (0,40), (40,80), (80,80) and n = 2, e is
// 0.75 and the first control (0,30); the curve's middle is (25,55), so the second is (50,110) -
// (0,30) = (50,80).
int32_t QuadControls(const CURVE& c, int32_t n, LPOINT* out)
{
    if (n < 1 || n > kMaxQuadPieces)
        return 0;
    LPOINT D;
    double e = 0;
    const double nn = n;
    if (n % 2 == 0) {
        D = c.control1;
        e = 1.5 / nn;
    } else if (Equals(c.control1, c.start)) {
        D = c.control2;
        e = 1 / (nn * nn * nn);
    } else if (!Equals(c.control2, c.end)) {
        // An odd n has a formula for the first control only when one of the cubic's controls lies
        // on its own end point.
        return 0;
    } else {
        D = c.control1;
        e = (3 * nn * nn - 1) / (2 * nn * nn * nn);
    }
    DPOINT Q[kMaxQuadPieces + 1];
    LPOINT rounded[kMaxQuadPieces + 1];
    Q[1] = Add(ToDouble(c.start), Scale(Sub(ToDouble(D), ToDouble(c.start)), e));
    for (int32_t i = 1; i < n; ++i)
        Q[i + 1] = Sub(Scale(c.PointAt(i / nn), 2), Q[i]);
    for (int32_t i = 1; i <= n; ++i)
        rounded[i] = RoundClamped(Q[i]);
    // The largest count is accepted untested, so a search that reaches kMaxQuadPieces has a result
    // to send. Smaller counts are tested with the rounded controls, since these are what the
    // receiver gets.
    if (n < kMaxQuadPieces) {
        const DCURVE d = DCURVE::FromCurve(c);
        DPOINT from = ToDouble(c.start);
        for (int32_t i = 1; i <= n; ++i) {
            const DPOINT to = i == n ? ToDouble(c.end)
                                     : DPOINT{(static_cast<double>(rounded[i].x) + rounded[i + 1].x) / 2,
                                              (static_cast<double>(rounded[i].y) + rounded[i + 1].y) / 2};
            if (!QuadFitsCubic(d, (i - 1) / nn, i / nn, from, ToDouble(rounded[i]), to))
                return 0;
            from = to;
        }
    }
    if (out != nullptr)
        for (int32_t i = 1; i <= n; ++i)
            out[i - 1] = rounded[i];
    return 1;
}

void TO_BSPLINE::Start(const CURVE& c)
{
    last = c.start;
    AddPoint(last, 1);
}

void TO_BSPLINE::LineTo(LPOINT p)
{
    if (!Equals(p, last))
        SendOn(p);
}

void TO_BSPLINE::LineSegment(const VECTOR& v)
{
    LineTo(v.start);
    LineTo(v.end);
}

int32_t TO_BSPLINE::TryOneQuad(const CURVE& c)
{
    LPOINT q[1];
    if (!OneQuadControl(c, q))
        return 0;
    AddPoint(q[0], 0);
    return 1;
}

int32_t TO_BSPLINE::TryTwoQuads(const CURVE& c)
{
    LPOINT q[2];
    if (!TwoQuadControls(c, q))
        return 0;
    AddPoint(q[0], 0);
    AddPoint(q[1], 0);
    return 1;
}

int32_t TO_BSPLINE::TryQuads(const CURVE& c, int32_t n)
{
    LPOINT q[kMaxQuadPieces];
    if (!QuadControls(c, n, q))
        return 0;
    for (int32_t i = 0; i < n; ++i)
        AddPoint(q[i], 0);
    return 1;
}

// Bridges a gap before the curve with a line, then chooses by shape: a curve out of range or with
// both controls on their ends becomes a line, one with a single control on its end is halved, and
// the general case tries rising piece counts until one passes.
void TO_BSPLINE::CurveTo(const CURVE& c)
{
    if (!Equals(c.start, last))
        SendOn(c.start);
    if (Equals(c.control1, c.start) && Equals(c.control2, c.end)) {
        SendOn(c.end);
        return;
    }
    if (!OutOfRange(c)) {
        if (CURVETERMS(c).IsZero()) {
            if (!Equals(c.end, last))
                SendOn(c.end);
        } else if (Equals(c.control1, c.start)) {
            if (PointNear(c.start, c.control2, 1) && PointNear(c.control2, c.end, 1)) {
                AddPoint(c.control2, 0);
                SendOn(c.end);
                return;
            }
            // The left half keeps its first control on the start, so its one quadratic control is
            // taken from the tangent at its far end.
            const CURVE H = c.SplitLeft(0.5);
            if (!IsSinglePoint(H)) {
                if (!CURVETERMS(H).IsZero())
                    AddPoint(NearControl(H.end, H.control2), 0);
                SendOn(H.end);
            }
            CurveTo(c.SplitRight(0.5));
            return;
        } else if (Equals(c.control2, c.end)) {
            if (PointNear(c.start, c.control1, 1) && PointNear(c.control1, c.control2, 1)) {
                AddPoint(c.control2, 0);
                SendOn(c.end);
                return;
            }
            const CURVE H = c.SplitRight(0.5);
            // The first half must go out before H, because points are sent in path order.
            CurveTo(c.SplitLeft(0.5));
            if (IsSinglePoint(H))
                return;
            if (!CURVETERMS(H).IsZero())
                AddPoint(NearControl(H.start, H.control1), 0);
            SendOn(H.end);
            return;
        } else {
            const bool everyCount = CURVETERMS(c).HasDoubleRoot();
            if (!TryOneQuad(c) && !TryTwoQuads(c))
                for (int32_t n = 2; n <= kMaxQuadPieces; n += everyCount ? 1 : 2)
                    if (TryQuads(c, n))
                        break;
            last = c.end;
        }
    }
    SendOn(c.end);
}

// Works like CurveTo, but each decision covers all masters, so that they get the same number of
// points with the same flags. The start points must already be sent, as nothing here compares them
// with last, which follows master 0 only.
void TO_BSPLINE::CurveToMM(const CURVE* curves, int32_t count)
{
    if (count <= 0)
        return;
    std::vector<LPOINT> ends(static_cast<size_t>(count)), row(static_cast<size_t>(count));
    bool allLines = true, anyOut = false, allZero = true, allStartFlat = true, allEndFlat = true, anyDouble = false;
    for (int32_t m = 0; m < count; ++m) {
        const CURVE& c = curves[m];
        ends[m] = c.end;
        const bool startFlat = Equals(c.control1, c.start), endFlat = Equals(c.control2, c.end);
        allLines = allLines && startFlat && endFlat;
        anyOut = anyOut || OutOfRange(c);
        const CURVETERMS terms(c);
        allZero = allZero && terms.IsZero();
        anyDouble = anyDouble || terms.HasDoubleRoot();
        allStartFlat = allStartFlat && startFlat;
        allEndFlat = allEndFlat && endFlat;
    }
    auto sendEnds = [&]() {
        AddPoints(ends.data(), 1, count);
        last = ends[0];
    };
    // One master out of range makes the segment a line in all of them; the other two tests need
    // every master to agree.
    if (allLines || anyOut || allZero) {
        sendEnds();
        return;
    }
    if (allStartFlat || allEndFlat) {
        std::vector<CURVE> first(static_cast<size_t>(count)), second(static_cast<size_t>(count));
        for (int32_t m = 0; m < count; ++m) {
            first[m] = curves[m].SplitLeft(0.5);
            second[m] = curves[m].SplitRight(0.5);
        }
        // The half beside the flat control becomes one quadratic piece.
        auto sendHalf = [&](const std::vector<CURVE>& half, bool atEnd) {
            bool single = true, zero = true;
            for (const CURVE& h : half) {
                single = single && IsSinglePoint(h);
                zero = zero && CURVETERMS(h).IsZero();
            }
            // A half is dropped only when it is a single point in every master, which keeps the
            // point counts equal.
            if (single)
                return;
            if (!zero) {
                for (int32_t m = 0; m < count; ++m)
                    row[m] = atEnd ? NearControl(half[m].end, half[m].control2) : NearControl(half[m].start, half[m].control1);
                AddPoints(row.data(), 0, count);
            }
            for (int32_t m = 0; m < count; ++m)
                row[m] = half[m].end;
            AddPoints(row.data(), 1, count);
            last = row[0];
        };
        if (allStartFlat) {
            sendHalf(first, true);
            CurveToMM(second.data(), count);
        } else {
            CurveToMM(first.data(), count);
            sendHalf(second, false);
        }
        return;
    }
    std::vector<LPOINT> controls(static_cast<size_t>(count) * kMaxQuadPieces);
    // Computes all masters before sending any point: if the third of three fails, nothing has gone
    // out and the next count can be tried. Each master has kMaxQuadPieces slots, so point i of
    // master 2 is at 20 + i.
    auto tryAll = [&](int32_t pieces, auto compute) {
        for (int32_t m = 0; m < count; ++m)
            if (!compute(curves[m], &controls[static_cast<size_t>(m) * kMaxQuadPieces]))
                return false;
        for (int32_t i = 0; i < pieces; ++i) {
            for (int32_t m = 0; m < count; ++m)
                row[m] = controls[static_cast<size_t>(m) * kMaxQuadPieces + i];
            AddPoints(row.data(), 0, count);
        }
        return true;
    };
    if (!tryAll(1, OneQuadControl) && !tryAll(2, TwoQuadControls))
        for (int32_t n = 2; n <= kMaxQuadPieces; n += anyDouble ? 1 : 2)
            if (tryAll(n, [n](const CURVE& c, LPOINT* out) { return QuadControls(c, n, out); }))
                break;
    sendEnds();
}
