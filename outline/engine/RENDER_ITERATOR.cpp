/*
 * Passes an outline walk on to a receiver while reworking its segments: curves are flattened into
 * points or lines, or segments are cut at extremes, at inflections or where a line crosses them.
 * Cuts are handed around as parameter ranges, so the same t values can cut the matching segments
 * of other masters. Those segments are read from point, lineSegment, quadratic and cubic, which
 * must describe the current segment before the call. Quadratics arrive in doubled coordinates and
 * are halved when they become plain points.
 */
#include "outline/engine/RENDER_ITERATOR.h"

namespace {

// Sends a flattening: all points but the last, then the segment's own end.
template <typename Send>
void SendFlattened(const LPOINT* pts, int32_t n, LPOINT end, Send send)
{
    for (int32_t i = 0; i + 1 < n; ++i)
        send(pts[i]);
    // The exact end replaces the last flattened point, so rounding in the flattening cannot shift
    // the joint with the next segment. It is sent even when n is 0.
    send(end);
}

} // namespace

// The MAKE_EXTREMES_ITERATOR constructor writes 0.2 here again, so another value has to be set
// after construction to take effect. MASTERS_EXTREMES_ITERATOR reads it as well but leaves it as
// it is.
double MAKE_EXTREMES_ITERATOR::mergeSetting = 0.2;

void RENDER_ITERATOR::Append(LPOINT p)
{
    if (points == nullptr)
        return;
    const LPOINT scaled = MulInt(p, scale);
    points->AppendItems(&scaled, 1);
}

void RENDER_ITERATOR::QuadTo(const SHORTSPLINE& s, int32_t)
{
    LPOINT pts[kFlattenMaxPoints];
    const int32_t n = s.FlattenHalved(pts, 10);
    // The end is halved to match the points FlattenHalved wrote: a stored end of (300, 200) is
    // sent as (150, 100).
    SendFlattened(pts, n, DivInt(s.end, 2), [this](LPOINT p) { Append(p); });
}

void RENDER_ITERATOR::CurveTo(const CURVE& c)
{
    LPOINT pts[kFlattenMaxPoints];
    const int32_t n = c.Flatten(pts, maxSteps);
    SendFlattened(pts, n, c.end, [this](LPOINT p) { Append(p); });
}

void RENDER_CONTOUR_ITERATOR::QuadTo(const SHORTSPLINE& s, int32_t)
{
    LPOINT pts[kFlattenMaxPoints];
    const int32_t n = s.FlattenHalved(pts, 10);
    SendFlattened(pts, n, DivInt(s.end, 2), [this](LPOINT p) { receiver->LineTo(p); });
}

void RENDER_CONTOUR_ITERATOR::CurveTo(const CURVE& c)
{
    LPOINT pts[kFlattenMaxPoints];
    const int32_t n = c.Flatten(pts, 20);
    SendFlattened(pts, n, c.end, [this](LPOINT p) { receiver->LineTo(p); });
}

void MAKE_EXTREMES_ITERATOR::CurveTo(const CURVE& c)
{
    // With one extreme at t = 0.4 the receiver gets 0 to 0.4 with extra 1, then 0.4 to 1 with
    // extra 0. The exact comparison with 1 tells the original end from a new point.
    c.SplitAtExtremes([&](double t0, double t1) { receiver->CurveToEx(c.SubCurve(t0, t1), t1 != 1 ? 1 : 0); },
                      mergeSetting != 0 ? 0x1003 : 3);
}

void MASTERS_EXTREMES_ITERATOR::Begin()
{
    for (int32_t i = 0; i < masters; ++i)
        receivers[i]->Begin();
}

// The point passed in is ignored, since each receiver takes its own master's point; masters must
// not exceed the number of receivers.
void MASTERS_EXTREMES_ITERATOR::MoveTo(LPOINT, int32_t mark)
{
    for (int32_t i = 0; i < masters; ++i)
        receivers[i]->MoveTo(point[static_cast<size_t>(i)], mark);
}

void MASTERS_EXTREMES_ITERATOR::QuadTo(const SHORTSPLINE&, int32_t endFlag)
{
    for (int32_t i = 0; i < masters; ++i)
        receivers[i]->QuadTo(quadratic[static_cast<size_t>(i)], endFlag);
}

void MASTERS_EXTREMES_ITERATOR::CurveTo(const CURVE& c)
{
    // Only the walked cubic decides where to cut. Every receiver therefore gets the same number of
    // pieces, which keeps the masters' nodes matched.
    c.SplitAtExtremes(
        [&](double t0, double t1) {
            for (int32_t i = 0; i < masters; ++i)
                receivers[i]->CurveToEx(cubic[static_cast<size_t>(i)].SubCurve(t0, t1), t1 != 1 ? 1 : 0);
        },
        MAKE_EXTREMES_ITERATOR::mergeSetting != 0 ? 0x1003 : 3);
}

void MASTERS_EXTREMES_ITERATOR::LineTo(LPOINT)
{
    for (int32_t i = 0; i < masters; ++i)
        receivers[i]->LineTo(lineSegment[static_cast<size_t>(i)].end);
}

void MASTERS_EXTREMES_ITERATOR::CloseContour()
{
    for (int32_t i = 0; i < masters; ++i)
        receivers[i]->CloseContour();
}

void MASTERS_EXTREMES_ITERATOR::End()
{
    for (int32_t i = 0; i < masters; ++i)
        receivers[i]->End();
}

void InflectionSplitCurveTo(CONTOUR_ITERATOR* receiver, const CURVE& c)
{
    // A, B and C are the cubic's power-basis coefficients without their factors 3, 3 and 1. The
    // differences are formed in 64 bits and then wrapped to 32.
    const LPOINT A = Sub(c.control1, c.start);
    const LPOINT B{Wrap32(int64_t{c.control2.x} - 2 * int64_t{c.control1.x} + c.start.x),
                   Wrap32(int64_t{c.control2.y} - 2 * int64_t{c.control1.y} + c.start.y)};
    const LPOINT C{Wrap32(int64_t{c.end.x} - 3 * int64_t{c.control2.x} + 3 * int64_t{c.control1.x} - c.start.x),
                   Wrap32(int64_t{c.end.y} - 3 * int64_t{c.control2.y} + 3 * int64_t{c.control1.y} - c.start.y)};
    double roots[2];
    // Inflections are where first and second derivative are parallel: (BxC)t^2 + (AxC)t + AxB = 0.
    // For (0,0), (0,100), (100,0), (100,100) the coefficients are 0, 20000 and -10000, which puts
    // the inflection at t = 0.5.
    const int32_t found = SolveQuadraticUnit(static_cast<double>(Cross(B, C)), static_cast<double>(Cross(A, C)),
                                             static_cast<double>(Cross(A, B)), roots);
    double inside[2];
    int32_t n = 0;
    // Roots near the ends are dropped, as they would cut off tiny pieces.
    for (int32_t i = 0; i < found; ++i)
        if (roots[i] > 0.05 && roots[i] < 0.95)
            inside[n++] = roots[i];
    if (n == 0) {
        receiver->CurveTo(c);
    } else if (n == 1) {
        receiver->CurveTo(c.SplitLeft(inside[0]));
        receiver->CurveTo(c.SplitRight(inside[0]));
    } else {
        // The middle piece runs from inside[0] to inside[1], so the roots have to come in
        // ascending order.
        receiver->CurveTo(c.SplitLeft(inside[0]));
        receiver->CurveTo(c.SubCurve(inside[0], inside[1]));
        receiver->CurveTo(c.SplitRight(inside[1]));
    }
}

void INTERSECT_ITERATOR::Begin()
{
    receiver->Begin();
    for (int32_t i = 0; i < Extras(); ++i)
        extraReceivers[i]->Begin();
}

void INTERSECT_ITERATOR::End()
{
    receiver->End();
    for (int32_t i = 0; i < Extras(); ++i)
        extraReceivers[i]->End();
}

void INTERSECT_ITERATOR::MoveTo(LPOINT p, int32_t mark)
{
    startPoint = currentPoint = p;
    contourMark = static_cast<int16_t>(mark);
    receiver->MoveTo(p, mark);
    for (int32_t i = 0; i < Extras(); ++i)
        extraReceivers[i]->MoveTo(point[i], 0);
}

// Sends only the part up to the crossing; the caller sends the rest. The parameter u, not the
// crossing point, places the cut in the other masters.
void INTERSECT_ITERATOR::CutLine(const VECTOR& segment)
{
    DPOINT crossing;
    double u = 0;
    if (!segment.Intersect(cutter, &crossing, &u))
        return;
    found = 1;
    receiver->LineToEx(Round(crossing), 1);
    for (int32_t i = 0; i < Extras(); ++i)
        extraReceivers[i]->LineToEx(lineSegment[i].PointAtRounded(u), 1);
}

void INTERSECT_ITERATOR::LineTo(LPOINT p)
{
    // The cut has to come before the real end, and it needs currentPoint still at the segment's
    // start.
    CutLine(VECTOR{currentPoint, p});
    receiver->LineTo(p);
    for (int32_t i = 0; i < Extras(); ++i)
        extraReceivers[i]->LineTo(lineSegment[i].end);
    currentPoint = p;
}

void INTERSECT_ITERATOR::CloseContour()
{
    // The closing segment is implied, so no LineTo brings it here and its crossing is cut
    // separately. A contour with bit 0x8000 has no such segment.
    if ((static_cast<uint16_t>(contourMark) & 0x8000) == 0 && !Equals(currentPoint, startPoint))
        CutLine(VECTOR{currentPoint, startPoint});
    receiver->CloseContour();
    for (int32_t i = 0; i < Extras(); ++i)
        extraReceivers[i]->CloseContour();
}

void INTERSECT_ITERATOR::CurveTo(const CURVE& c)
{
    const bool crossed = c.SplitAtLine(
        [&](double t0, double t1) {
            const int32_t extra = t1 != 1 ? 1 : 0;
            receiver->CurveToEx(c.SubCurve(t0, t1), extra);
            for (int32_t i = 0; i < Extras(); ++i)
                extraReceivers[i]->CurveToEx(cubic[i].SubCurve(t0, t1), extra);
        },
        cutter, 40);
    if (crossed)
        found = 1;
    currentPoint = c.end;
}

void INTERSECT_ITERATOR::QuadTo(const SHORTSPLINE& s, int32_t endFlag)
{
    const bool crossed = s.SplitAtLine(
        [&](double t0, double t1) {
            const int32_t extra = t1 != 1 ? 1 : 0;
            // A cut point lies on the curve, so its piece gets flag 1. Only the last piece keeps
            // endFlag, which may say that the end is an implied midpoint.
            const int32_t flag = t1 == 1 ? endFlag : 1;
            receiver->QuadToEx(s.SubSpline(t0, t1), flag, extra);
            for (int32_t i = 0; i < Extras(); ++i)
                extraReceivers[i]->QuadToEx(quadratic[i].SubSpline(t0, t1), flag, extra);
        },
        cutter, 40);
    if (crossed)
        found = 1;
    // currentPoint is kept in plain coordinates, since the next LineTo or CloseContour builds its
    // segment from it.
    currentPoint = DivInt(s.end, 2);
}
