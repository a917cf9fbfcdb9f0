/*
 * Moves, measures and intersects points, boxes and segments in 16-bit, 32-bit and double form.
 * Products of integer coordinates are widened to 64 bits or to double, and results stored back in
 * 16 bits wrap. Boxes start inverted, so growing them by points or other boxes needs no first-time
 * case. The two hit tests fill a HITRECORD prepared by Init, and TakeIfCloser then merges
 * candidates by squared distance. Segment intersection goes through IntersectParams, which works
 * on integers up to the final division.
 */
#include "outline/engine/Geometry.h"

#include <algorithm>
#include <cstdint>

#include "outline/engine/BYTESTREAM.h"


DPOINT SPOINT::Direction() const
{
    // The sum needs 64 bits: x = y = -32768 gives 2147483648, one more than an int32_t holds.
    double len2 = static_cast<double>(int64_t{x} * x + int64_t{y} * y);
    if (len2 == 0)
        return DPOINT{0, 0};
    double len = std::sqrt(len2);
    return DPOINT{x / len, y / len};
}

// Twice the cross product is held against the summed coordinate sizes, so the tolerance grows with
// the vectors. For (100, 0) and (100, 1) it is 200 < 201, parallel; for (100, 0) and (100, 2) it
// is 400 < 202, not parallel. Opposite directions pass too, since the sign of the cross product is
// dropped.
bool SPOINT::NearlyParallel(SPOINT a, SPOINT b)
{
    int64_t cross = int64_t{a.x} * b.y - int64_t{a.y} * b.x;
    if (cross < 0)
        cross = -cross;
    auto absv = [](int32_t v) -> int64_t { return v < 0 ? -int64_t{v} : v; };
    return 2 * cross < absv(a.x) + absv(a.y) + absv(b.x) + absv(b.y);
}

void SPOINT::Write(BYTESTREAM& stream) const
{
    stream.PutInt(x);
    stream.PutInt(y);
}

// The source comes by value, so r may be the very point being transformed; this holds for the
// other transforms as well.
SPOINT& SPOINT::ScaleAbout(SPOINT& r, SPOINT p, double sx, double sy, DPOINT c)
{
    r = Make(RoundNearestHalfDownToInt(c.x + (p.x - c.x) * sx), RoundNearestHalfDownToInt(c.y + (p.y - c.y) * sy));
    return r;
}

// Truncates toward zero where the other transforms round: with kx = 0.5 and the centre at 0, (10,
// 5) gives x = 12 from 12.5. Both axes use the source coordinates, so the y slant does not see the
// x slant.
SPOINT& SPOINT::SlantAbout(SPOINT& r, SPOINT p, double kx, double ky, DPOINT c)
{
    int32_t nx = static_cast<int32_t>(p.x + (p.y - c.y) * kx);
    int32_t ny = static_cast<int32_t>(p.y + (p.x - c.x) * ky);
    r = Make(nx, ny);
    return r;
}

// A positive angle turns the x axis toward the y axis: sine 1 and cosine 0 about the origin take
// (10, 0) to (0, 10).
SPOINT& SPOINT::RotateAbout(SPOINT& r, SPOINT p, double sinA, double cosA, DPOINT c)
{
    double dx = p.x - c.x, dy = p.y - c.y;
    r = Make(RoundNearestHalfDownToInt(c.x + dx * cosA - dy * sinA), RoundNearestHalfDownToInt(c.y + dx * sinA + dy * cosA));
    return r;
}

SPOINT& SPOINT::ScaleAboutHalf(SPOINT& r, SPOINT p, double sx, double sy, SPOINT c2)
{
    if (c2.x == 0 && c2.y == 0) {
        r = Make(RoundNearestHalfDownToInt(p.x * sx), RoundNearestHalfDownToInt(p.y * sy));
        return r;
    }
    return ScaleAbout(r, p, sx, sy, DPOINT{c2.x * 0.5, c2.y * 0.5});
}

// The offset counts in whole units, unlike the doubled centres of the other Half forms. The two
// unnamed numbers only fill the places of their parameters.
SPOINT& SPOINT::TranslateHalf(SPOINT& r, SPOINT p, double, double, SPOINT offset)
{
    r = Make(p.x + offset.x, p.y + offset.y);
    return r;
}

// Reflects across the line through the centre along (dx, dy), which must have length 1. c is twice
// the signed distance from that line, measured along the normal (dy, -dx). Across the x axis, (3,
// 4) has c = -8, y drops by 8 and the result is (3, -4).
SPOINT& SPOINT::MirrorAboutHalf(SPOINT& r, SPOINT p, double dx, double dy, SPOINT c2)
{
    double cx = c2.x * 0.5, cy = c2.y * 0.5;
    double c = 2 * ((p.x - cx) * dy - (p.y - cy) * dx);
    r = Make(p.x - RoundNearestHalfDownToInt(dy * c), p.y - RoundNearestHalfDownToInt(-dx * c));
    return r;
}

SPOINT& SPOINT::SlantAboutHalf(SPOINT& r, SPOINT p, double kx, double ky, SPOINT c2)
{
    return SlantAbout(r, p, kx, ky, DPOINT{c2.x * 0.5, c2.y * 0.5});
}

SPOINT& SPOINT::RotateAboutHalf(SPOINT& r, SPOINT p, double sinA, double cosA, SPOINT c2)
{
    return RotateAbout(r, p, sinA, cosA, DPOINT{c2.x * 0.5, c2.y * 0.5});
}

SRECT SRECT::FromPoints(SPOINT a, SPOINT b) { return FromCoords(a.x, a.y, b.x, b.y); }

SRECT SRECT::FromCoords(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    SRECT r;
    r.xMin = std::min(x1, x2);
    r.xMax = std::max(x1, x2);
    r.yMin = std::min(y1, y2);
    r.yMax = std::max(y1, y2);
    return r;
}

SRECT& SRECT::Include(const SRECT& other)
{
    xMin = std::min(xMin, other.xMin);
    yMin = std::min(yMin, other.yMin);
    xMax = std::max(xMax, other.xMax);
    yMax = std::max(yMax, other.yMax);
    return *this;
}

SRECT& SRECT::AddPoint(SPOINT p)
{
    xMin = std::min(xMin, p.x);
    yMin = std::min(yMin, p.y);
    xMax = std::max(xMax, p.x);
    yMax = std::max(yMax, p.y);
    return *this;
}

// Corners wrap to 16 bits before they are sorted, so the minima stay below the maxima even when
// wrapping swaps them.
SRECT SRECT::FromLRECT(const LRECT& r)
{
    return FromPoints(SPOINT::Make(r.xMin, r.yMin), SPOINT::Make(r.xMax, r.yMax));
}

SRECT& SRECT::Offset(int32_t dx, int32_t dy)
{
    // An empty box must not move: its xMin of 32767 plus 1 would wrap to -32768 and the box would
    // seem to cover something.
    if (IsEmpty())
        return *this;
    xMin = Wrap16(xMin + dx);
    xMax = Wrap16(xMax + dx);
    yMin = Wrap16(yMin + dy);
    yMax = Wrap16(yMax + dy);
    return *this;
}

DPOINT Normalized(DPOINT a)
{
    double len = std::sqrt(a.x * a.x + a.y * a.y);
    if (len == 0)
        return DPOINT{0, 0};
    return DPOINT{a.x / len, a.y / len};
}

// Vectors no longer than 0.1 come back unscaled, so the result has length 1 only for longer input:
// (3, 4) gives (0.6, 0.8), while (0.05, 0) stays as it is.
DPOINT UnitVectorOrSame(double x, double y)
{
    double len = std::sqrt(x * x + y * y);
    if (len > 0.1)
        return DPOINT{x / len, y / len};
    return DPOINT{x, y};
}

LRECT LRECT::FromCoords(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    LRECT r;
    r.xMin = std::min(x0, x1);
    r.xMax = std::max(x0, x1);
    r.yMin = std::min(y0, y1);
    r.yMax = std::max(y0, y1);
    return r;
}

LRECT& LRECT::AddPoint(LPOINT p)
{
    xMin = std::min(xMin, p.x);
    yMin = std::min(yMin, p.y);
    xMax = std::max(xMax, p.x);
    yMax = std::max(yMax, p.y);
    return *this;
}

LRECT& LRECT::Union(const LRECT& o)
{
    xMin = std::min(xMin, o.xMin);
    yMin = std::min(yMin, o.yMin);
    xMax = std::max(xMax, o.xMax);
    yMax = std::max(yMax, o.yMax);
    return *this;
}

LRECT& LRECT::Intersect(const LRECT& o)
{
    xMin = std::max(xMin, o.xMin);
    yMin = std::max(yMin, o.yMin);
    xMax = std::min(xMax, o.xMax);
    yMax = std::min(yMax, o.yMax);
    // Boxes that miss each other leave partly crossed bounds; resetting them lets a later AddPoint
    // or Union start from nothing. Boxes that share just an edge are not empty.
    if (IsEmpty())
        Reset();
    return *this;
}

// A negative n shrinks the box, which is how Deflate works. Shrinking 0..10 by 6 crosses the
// bounds to 6..4, and the box is then reset.
LRECT& LRECT::Inflate(int32_t n)
{
    // Tested before the arithmetic, because a large n could uncross the bounds of an empty box.
    if (IsEmpty())
        return Reset();
    auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    xMin = clamp(int64_t{xMin} - n);
    yMin = clamp(int64_t{yMin} - n);
    xMax = clamp(int64_t{xMax} + n);
    yMax = clamp(int64_t{yMax} + n);
    if (IsEmpty())
        Reset();
    return *this;
}

bool LRECT::IsTooLarge() const
{
    // The member hides the free function of the same name, hence the leading ::.
    return ::IsTooLarge(LPOINT{xMin, yMin}) || ::IsTooLarge(LPOINT{xMax, yMax});
}

// Leaves foundParameter and foundDistanceSquared alone, so a record needs a tested distance before
// TakeIfCloser compares it. The squared radius stays within 32 bits up to a radius of 46340.
void HITRECORD::Init(int32_t px, int32_t py, int32_t r)
{
    x = px;
    y = py;
    radius = r;
    radiusSquared = Wrap32(int64_t{r} * r);
    counter = 0;
    found = DPOINT{0, 0};
}

// Takes over the find but keeps this record's own centre and radius. On equal distances the
// earlier find stays.
void HITRECORD::TakeIfCloser(const HITRECORD& other)
{
    if (other.foundDistanceSquared < foundDistanceSquared) {
        counter = other.counter;
        found = other.found;
        foundParameter = other.foundParameter;
        foundDistanceSquared = other.foundDistanceSquared;
    }
}

// The found fields are written on a miss too, so the return value alone tells a hit. A point
// exactly on the radius counts.
bool HitTest(LPOINT p, HITRECORD& record)
{
    ++record.counter;
    record.found = ToDouble(p);
    record.foundParameter = 0;
    record.foundDistanceSquared = static_cast<double>(DistanceSquared(p, LPOINT{record.x, record.y}));
    return record.foundDistanceSquared <= record.radiusSquared;
}

double VECTOR::Length() const
{
    LPOINT d = Direction();
    return std::sqrt(static_cast<double>(LengthSquared(d)));
}

// The direction (dx, dy) becomes (dy, -dx), so (1, 0) gives (0, -1). A segment without length
// gives (0, 0).
DPOINT VECTOR::UnitNormal() const
{
    return Normalized(DPOINT{static_cast<double>(end.y) - start.y, static_cast<double>(start.x) - end.x});
}

DPOINT VECTOR::PointAt(double t) const
{
    return DPOINT{(1 - t) * start.x + t * end.x, (1 - t) * start.y + t * end.y};
}

VECTOR VECTOR::SubSegment(double t0, double t1) const
{
    return VECTOR{PointAtRounded(t0), PointAtRounded(t1)};
}

// The result is the distance from the start over the segment's length, not a projection, so it is
// a true parameter only for points on the segment from the start onward. On (0, 0)-(10, 0) both
// (5, 0) and (0, 5) give 0.5.
double VECTOR::ParamOfPoint(DPOINT p) const
{
    double ex = static_cast<double>(end.x) - start.x, ey = static_cast<double>(end.y) - start.y;
    double l2 = ex * ex + ey * ey;
    if (l2 == 0)
        return 0;
    double px = p.x - start.x, py = p.y - start.y;
    return std::sqrt((px * px + py * py) / l2);
}

bool VECTOR::XAtY(int32_t y, int32_t& x) const
{
    // The ends answer first and exactly, free of rounding; a horizontal segment at this height
    // gives its start.
    if (y == start.y) {
        x = start.x;
        return true;
    }
    if (y == end.y) {
        x = end.x;
        return true;
    }
    if (start.y == end.y)
        return false;
    // Measuring from the lower end makes a segment and its reverse round to the same x. From (0,
    // 0) to (10, 4), y = 1 gives 2.5, rounded down to 2.
    const LPOINT& low = start.y < end.y ? start : end;
    const LPOINT& high = start.y < end.y ? end : start;
    if (y < low.y || y > high.y)
        return false;
    x = low.x + RoundNearestHalfDownToInt((static_cast<double>(high.x) - low.x) * (static_cast<double>(y) - low.y) /
                                          (static_cast<double>(high.y) - low.y));
    return true;
}

// s is the position along b and u the position along this segment. For (0, 0)-(10, 0) and b = (4,
// -2)-(4, 6), den is 80, s = 20 / 80 = 0.25 and u = 32 / 80 = 0.4, the point (4, 0). Parallel
// segments report no crossing, even when they overlap. A false result may still have written s and
// u.
bool VECTOR::IntersectParams(const VECTOR& b, double& s, double& u) const
{
    LRECT ra = LRECT::FromPoints(start, end);
    LRECT rb = LRECT::FromPoints(b.start, b.end);
    if (ra.Intersect(rb).IsEmpty())
        return false;
    int64_t dAx = int64_t{end.x} - start.x, dAy = int64_t{end.y} - start.y;
    // Taken from end to start, opposite to dA; the signs in den, s and u rely on it.
    int64_t dBx = int64_t{b.start.x} - b.end.x, dBy = int64_t{b.start.y} - b.end.y;
    int64_t den = dBx * dAy - dAx * dBy;
    if (den == 0)
        return false;
    int64_t ox = int64_t{b.start.x} - start.x, oy = int64_t{b.start.y} - start.y;
    s = static_cast<double>(ox * dAy - oy * dAx) / static_cast<double>(den);
    u = static_cast<double>(oy * dBx - ox * dBy) / static_cast<double>(den);
    return s >= 0 && s <= 1 && u >= 0 && u <= 1;
}

bool VECTOR::Intersect(const VECTOR& b, DPOINT* point, double* u) const
{
    double s = 0, t = 0;
    // The second output is the position on this segment; the one on b is not passed on.
    if (!IntersectParams(b, s, t))
        return false;
    if (point != nullptr)
        *point = DPOINT{start.x + t * (static_cast<double>(end.x) - start.x), start.y + t * (static_cast<double>(end.y) - start.y)};
    if (u != nullptr)
        *u = t;
    return true;
}

bool VECTOR::HitTest(HITRECORD& record) const
{
    ++record.counter;
    LPOINT d = Direction();
    int64_t l2 = LengthSquared(d);
    int64_t dot = Dot(LPOINT{record.x - start.x, record.y - start.y}, d);
    // Only a foot strictly between the ends counts; the ends can be tried with the free HitTest.
    // This also keeps a zero length from the division below, and the found fields are left
    // untouched.
    if (dot <= 0 || dot >= l2)
        return false;
    double t = static_cast<double>(dot) / static_cast<double>(l2);
    record.foundParameter = t;
    record.found = PointAt(t);
    double fx = record.found.x - record.x, fy = record.found.y - record.y;
    record.foundDistanceSquared = fx * fx + fy * fy;
    return record.foundDistanceSquared <= record.radiusSquared;
}

void NODEPAIR::ShiftForInsert(int32_t p, int32_t n)
{
    // Stored indexes near the limit stay there rather than wrap.
    auto shifted = [n](int32_t v) { return static_cast<int32_t>(std::min<int64_t>(int64_t{v} + n, INT32_MAX)); };
    if (first >= p)
        first = shifted(first);
    if (second >= p)
        second = shifted(second);
}

// True means an end lay in the deleted range, and then neither index is changed. Deleting 2 nodes
// at 3 turns index 5 into 3.
bool NODEPAIR::ShiftForDelete(int32_t p, int32_t n)
{
    auto inside = [p, n](int32_t v) { return v >= p && v < p + n; };
    if (inside(first) || inside(second))
        return true;
    if (first > p)
        first -= n;
    if (second > p)
        second -= n;
    return false;
}

// Halving b first gives the roots as f - r and f + r, ascending whatever the sign of a: t^2 - 3t +
// 2 has f = 1.5, D = 0.25 and roots 1 and 2. Slots without a root hold 0. With a and b both 0
// there is no root, even when c is 0.
int32_t SolveQuadratic(double a, double b, double c, double roots[2])
{
    roots[0] = roots[1] = 0;
    if (a != 0) {
        double f = -b / (2 * a);
        double D = f * f - c / a;
        if (D > 0) {
            double r = std::sqrt(D);
            roots[0] = f - r;
            roots[1] = f + r;
            return 2;
        }
        if (D == 0) {
            roots[0] = f;
            return 1;
        }
        return 0;
    }
    if (b == 0)
        return 0;
    roots[0] = -c / b;
    return 1;
}

int32_t SolveQuadraticUnit(double a, double b, double c, double roots[2])
{
    int32_t n = SolveQuadratic(a, b, c, roots);
    // The larger root goes first, as dropping it only lowers the count. If the smaller one then
    // fails, a surviving larger root moves to slot 0: -0.5 and 0.5 leave 0.5 alone.
    if (n == 2 && (roots[1] < 0 || roots[1] > 1))
        n = 1;
    if (n >= 1 && (roots[0] < 0 || roots[0] > 1)) {
        if (n == 2)
            roots[0] = roots[1];
        --n;
    }
    return n;
}

// Each interval may give its ends in either order, and touching ends count as overlap.
int32_t IntervalsOverlap(int32_t a, int32_t b, int32_t c, int32_t d)
{
    int32_t lo1 = std::min(a, b), hi1 = std::max(a, b);
    int32_t lo2 = std::min(c, d), hi2 = std::max(c, d);
    if (lo1 <= lo2)
        return hi1 >= lo2 ? 1 : 0;
    return hi2 >= lo1 ? 1 : 0;
}

int32_t StepSizeForIndex(int32_t i)
{
    static const int32_t steps[] = {16, 24, 32, 48, 64, 96, 128};
    return i >= 0 && i < 7 ? steps[i] : 32;
}

// Nonzero when a and b lie on opposite sides of v: -1 with a on the positive cross side, 1 with b
// there. v = (1, 0), a = (0.8, 0.6), b = (0.8, -0.6) gives -1. Directions almost along v, or not
// clearly pointing its way, give 0.
int32_t DirectionsStraddle(DPOINT v, DPOINT a, DPOINT b)
{
    double c1 = v.x * a.y - v.y * a.x;
    double c2 = v.x * b.y - v.y * b.x;
    if (c1 * c2 > 0 || std::fabs(c1) < 0.0015 || std::fabs(c2) < 0.0015)
        return 0;
    if (Dot(v, a) < 0.1 || Dot(v, b) < 0.1)
        return 0;
    return c1 > 0 ? -1 : 1;
}

void ByteRowAnd(uint8_t* dst, const uint8_t* src, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] &= src[i];
}

void ByteRowOr(uint8_t* dst, const uint8_t* src, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] |= src[i];
}

void ByteRowXor(uint8_t* dst, const uint8_t* src, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        dst[i] ^= src[i];
}

int32_t LineDistance(const VECTOR& line, LPOINT sample, double& distance)
{
    // On this return distance is not written, so callers must check the result first.
    if (line.OutOfRange() || IsTooLarge(sample))
        return 0;
    const DPOINT a = ToDouble(line.start), b = ToDouble(line.end), p = ToDouble(sample);
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    // Holding t to the segment makes samples past an end measure to that end: for (0, 0)-(10, 0)
    // and (13, 4), t falls from 1.3 to 1 and the distance is 5.
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    distance = std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
    return 1;
}
