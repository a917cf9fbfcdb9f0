#pragma once
// Plain geometry records of the outline engine: 16-bit points and boxes (the
// storage form of outline nodes), 32-bit points, boxes and segments (the
// working form of segment arithmetic) and double points (fitting).
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

struct BYTESTREAM;


// ceil(v - 0.5): the nearest integer, halves toward minus infinity.
inline double RoundNearestHalfDown(double v) { return std::ceil(v - 0.5); }
// The same held to 32 bits: a value past them (from a damaged file) is the
// nearest end, and one that is not a number 0.
inline int32_t RoundNearestHalfDownToInt(double v)
{
    const double r = std::ceil(v - 0.5);
    if (r >= 2147483647.0)
        return INT32_MAX;
    if (r >= -2147483648.0)
        return static_cast<int32_t>(r);
    return r < 0 ? INT32_MIN : 0;
}

// Wraps a value into 16 bits as the engine's 16-bit arithmetic does.
inline int16_t Wrap16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }
inline int32_t Wrap32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Coordinates at or above this magnitude make segment arithmetic inexact.
constexpr int32_t kCoordinateLimit = 2097152;

template <typename T>
struct TPOINT
{
    T x{};
    T y{};
};
using LPOINT = TPOINT<int32_t>; // the working point of segments
using DPOINT = TPOINT<double>;  // fitting, interpolation, directions

struct SPOINT
{
    int16_t x = 0;
    int16_t y = 0;

    static SPOINT Make(int32_t x, int32_t y) { return SPOINT{Wrap16(x), Wrap16(y)}; }
    // A point packed in one word: x in the low half, y in the high half.
    static SPOINT FromPacked(uint32_t packed)
    {
        return SPOINT{static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16)};
    }
    uint32_t Packed() const { return static_cast<uint16_t>(x) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16); }

    SPOINT& Add(SPOINT o)
    {
        x = Wrap16(x + o.x);
        y = Wrap16(y + o.y);
        return *this;
    }
    SPOINT Sub(SPOINT o) const { return Make(x - o.x, y - o.y); }
    // Writes into the target the point moved by this point's two offsets.
    SPOINT& Offset(SPOINT& target, SPOINT point) const
    {
        target = Make(point.x + x, point.y + y);
        return target;
    }
    void Clear()
    {
        x = 0;
        y = 0;
    }
    SPOINT MulInt(int32_t k) const { return Make(x * k, y * k); }
    SPOINT DivInt(int32_t k) const { return k == 0 ? *this : Make(x / k, y / k); }
    int32_t Dot(SPOINT o) const { return Wrap32(int64_t{x} * o.x + int64_t{y} * o.y); }
    int32_t Cross(SPOINT o) const { return Wrap32(int64_t{x} * o.y - int64_t{y} * o.x); }
    int32_t LengthSquared() const { return Wrap32(int64_t{x} * x + int64_t{y} * y); }
    int32_t DistanceSquared(SPOINT o) const { return Sub(o).LengthSquared(); }
    double Distance(SPOINT o) const
    {
        SPOINT d = Sub(o);
        return std::sqrt(static_cast<double>(int64_t{d.x} * d.x + int64_t{d.y} * d.y));
    }
    SPOINT ScaleRounded(double s) const
    {
        return Make(RoundNearestHalfDownToInt(x * s), RoundNearestHalfDownToInt(y * s));
    }
    static SPOINT FromDouble(DPOINT p) { return Make(RoundNearestHalfDownToInt(p.x), RoundNearestHalfDownToInt(p.y)); }
    DPOINT Direction() const;
    static bool NearlyParallel(SPOINT a, SPOINT b);
    int32_t Equals(SPOINT o) const { return x == o.x && y == o.y ? 1 : 0; }
    int32_t NotEquals(SPOINT o) const { return Equals(o) ? 0 : 1; }
    LPOINT AsLongPoint() const { return LPOINT{x, y}; }
    DPOINT AsDoublePoint() const { return DPOINT{static_cast<double>(x), static_cast<double>(y)}; }
    void Write(BYTESTREAM& stream) const;

    // Transforms about a centre: (result, source, two parameters, centre).
    static SPOINT& ScaleAbout(SPOINT& r, SPOINT p, double sx, double sy, DPOINT c);
    static SPOINT& SlantAbout(SPOINT& r, SPOINT p, double kx, double ky, DPOINT c);
    static SPOINT& RotateAbout(SPOINT& r, SPOINT p, double sinA, double cosA, DPOINT c);
    // The Half forms take the centre doubled, so that it may lie on half units.
    static SPOINT& ScaleAboutHalf(SPOINT& r, SPOINT p, double sx, double sy, SPOINT c2);
    static SPOINT& TranslateHalf(SPOINT& r, SPOINT p, double, double, SPOINT offset);
    static SPOINT& MirrorAboutHalf(SPOINT& r, SPOINT p, double dx, double dy, SPOINT c2);
    static SPOINT& SlantAboutHalf(SPOINT& r, SPOINT p, double kx, double ky, SPOINT c2);
    static SPOINT& RotateAboutHalf(SPOINT& r, SPOINT p, double sinA, double cosA, SPOINT c2);
};

struct LRECT;

struct SRECT
{
    int16_t xMin = 32767;
    int16_t yMin = 32767;
    int16_t xMax = -32767;
    int16_t yMax = -32767;

    SRECT& Reset()
    {
        *this = SRECT{};
        return *this;
    }
    // The box of two corners, the smaller values as minimum.
    static SRECT FromPoints(SPOINT a, SPOINT b);
    static SRECT FromCoords(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
    SRECT& AddPoint(SPOINT p);
    // Extends the box by another (smaller minima, larger maxima).
    SRECT& Include(const SRECT& other);
    bool IsEmpty() const { return xMax < xMin || yMax < yMin; }
    bool Contains(SPOINT p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
    bool Intersects(const SRECT& o) const
    {
        return xMin <= o.xMax && o.xMin <= xMax && yMin <= o.yMax && o.yMin <= yMax;
    }
    static SRECT FromLRECT(const LRECT& r);
    SRECT& Offset(int32_t dx, int32_t dy);
    SRECT& Offset(SPOINT d) { return Offset(d.x, d.y); }
    // (x min, x max).
    SPOINT XSpan() const { return SPOINT{xMin, xMax}; }
};

// 32-bit point operations (products widened to 64 bits).
inline LPOINT Add(LPOINT a, LPOINT b) { return LPOINT{Wrap32(int64_t{a.x} + b.x), Wrap32(int64_t{a.y} + b.y)}; }
inline LPOINT Sub(LPOINT a, LPOINT b) { return LPOINT{Wrap32(int64_t{a.x} - b.x), Wrap32(int64_t{a.y} - b.y)}; }
inline int64_t Dot(LPOINT a, LPOINT b) { return static_cast<int64_t>(a.x) * b.x + static_cast<int64_t>(a.y) * b.y; }
inline int64_t Cross(LPOINT a, LPOINT b) { return static_cast<int64_t>(a.x) * b.y - static_cast<int64_t>(a.y) * b.x; }
inline int64_t LengthSquared(LPOINT a) { return Dot(a, a); }
inline int64_t DistanceSquared(LPOINT a, LPOINT b) { return LengthSquared(Sub(a, b)); }
inline bool Equals(LPOINT a, LPOINT b) { return a.x == b.x && a.y == b.y; }
inline bool IsAtMost(LPOINT a, LPOINT other) { return other.x >= a.x && other.y >= a.y; }
inline LPOINT MulInt(LPOINT a, int32_t k) { return LPOINT{Wrap32(int64_t{a.x} * k), Wrap32(int64_t{a.y} * k)}; }
inline LPOINT DivInt(LPOINT a, int32_t k) { return k == 0 ? a : LPOINT{a.x / k, a.y / k}; }
inline LPOINT Abs(LPOINT a) { return LPOINT{a.x < 0 ? -a.x : a.x, a.y < 0 ? -a.y : a.y}; }
inline DPOINT ToDouble(LPOINT a) { return DPOINT{static_cast<double>(a.x), static_cast<double>(a.y)}; }
inline LPOINT ScalePointRounded(LPOINT a, double s)
{
    return LPOINT{RoundNearestHalfDownToInt(a.x * s), RoundNearestHalfDownToInt(a.y * s)};
}
inline bool IsTooLarge(LPOINT a)
{
    return a.x >= kCoordinateLimit || a.x <= -kCoordinateLimit || a.y >= kCoordinateLimit || a.y <= -kCoordinateLimit;
}

// Double point operations.
inline DPOINT Add(DPOINT a, DPOINT b) { return DPOINT{a.x + b.x, a.y + b.y}; }
inline DPOINT Sub(DPOINT a, DPOINT b) { return DPOINT{a.x - b.x, a.y - b.y}; }
inline DPOINT Scale(DPOINT a, double s) { return DPOINT{a.x * s, a.y * s}; }
inline DPOINT DivInt(DPOINT a, int32_t n) { return Scale(a, 1.0 / n); }
inline double Dot(DPOINT a, DPOINT b) { return a.x * b.x + a.y * b.y; }
inline double Distance(DPOINT a, DPOINT b) { return std::hypot(a.x - b.x, a.y - b.y); }
inline bool Equals(DPOINT a, DPOINT b) { return a.x == b.x && a.y == b.y; }
inline double Lerp(double a, double b, double t) { return (1 - t) * a + t * b; }
DPOINT Normalized(DPOINT a);
inline LPOINT Round(DPOINT a) { return LPOINT{RoundNearestHalfDownToInt(a.x), RoundNearestHalfDownToInt(a.y)}; }
// Round for computed points that may leave the 32-bit range (fits of nearly
// degenerate input): clamped to ±2^30, 0 for a value that is not a number.
inline int32_t RoundClampedToInt(double v)
{
    if (!(v == v))
        return 0;
    const double r = std::ceil(v - 0.5);
    return r > 1073741824.0 ? 1073741824 : (r < -1073741824.0 ? -1073741824 : static_cast<int32_t>(r));
}
inline LPOINT RoundClamped(DPOINT a) { return LPOINT{RoundClampedToInt(a.x), RoundClampedToInt(a.y)}; }
DPOINT UnitVectorOrSame(double x, double y);

struct LRECT
{
    int32_t xMin = 2147483647;
    int32_t yMin = 2147483647;
    int32_t xMax = -2147483647;
    int32_t yMax = -2147483647;

    LRECT& Reset()
    {
        *this = LRECT{};
        return *this;
    }
    static LRECT FromPoints(LPOINT a, LPOINT b) { return FromCoords(a.x, a.y, b.x, b.y); }
    static LRECT FromCoords(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    static LRECT FromSRECT(const SRECT& r) { return FromCoords(r.xMin, r.yMin, r.xMax, r.yMax); }
    LRECT Normalized() const { return FromCoords(xMin, yMin, xMax, yMax); }
    bool IsEmpty() const { return xMax < xMin || yMax < yMin; }
    LRECT& AddPoint(LPOINT p);
    LRECT& Union(const LRECT& o);
    LRECT& Intersect(const LRECT& o);
    LRECT& Inflate(int32_t n);
    LRECT& Deflate(int32_t n) { return Inflate(-n); }
    bool Contains(LPOINT p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
    bool ContainsX(int32_t x) const { return x >= xMin && x <= xMax; }
    bool ContainsY(int32_t y) const { return y >= yMin && y <= yMax; }
    bool IsTooLarge() const;
};

struct HITRECORD
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t radius = 0;
    int32_t radiusSquared = 0;
    int32_t counter = 0;
    DPOINT found;
    double foundParameter = 0;
    double foundDistanceSquared = 0;

    void Init(int32_t px, int32_t py, int32_t r);
    void TakeIfCloser(const HITRECORD& other);
};

// A point as a segment-less hit candidate.
bool HitTest(LPOINT p, HITRECORD& record);

struct VECTOR
{
    LPOINT start;
    LPOINT end;

    static VECTOR FromPoints(LPOINT a, LPOINT b) { return VECTOR{a, b}; }
    LPOINT Direction() const { return Sub(end, start); }
    LPOINT ReverseDirection() const { return Sub(start, end); }
    double Length() const;
    DPOINT UnitNormal() const;
    DPOINT PointAt(double t) const;
    LPOINT PointAtRounded(double t) const { return Round(PointAt(t)); }
    VECTOR SubSegment(double t0, double t1) const;
    VECTOR UpTo(double t) const { return VECTOR{start, PointAtRounded(t)}; }
    VECTOR From(double t) const { return VECTOR{PointAtRounded(t), end}; }
    double ParamOfPoint(LPOINT p) const { return ParamOfPoint(ToDouble(p)); }
    double ParamOfPoint(DPOINT p) const;
    bool XAtY(int32_t y, int32_t& x) const;
    bool Intersect(const VECTOR& b, DPOINT* point, double* u) const;
    bool IntersectParams(const VECTOR& b, double& s, double& u) const;
    bool HitTest(HITRECORD& record) const;
    bool OutOfRange() const { return IsTooLarge(start) || IsTooLarge(end); }
};

// The sample's distance from the segment (from its start when the segment
// has no length); 0 for coordinates out of range.
int32_t LineDistance(const VECTOR& line, LPOINT sample, double& distance);

class CONTOUR;

struct NODEPAIR
{
    int32_t first = -1;
    int32_t second = -1;

    // Per master (position, width) of the stem in out; 0 when the pair does
    // not fit the contour. A second index -2 is a top ghost (width -20), -1 a
    // bottom ghost (width -21, the position moved up by 21).
    int32_t GetCoordinates(const CONTOUR* contour, int16_t* out, int32_t direction) const;
    // The same from a point list of kPointRow slots per node, slot m holding
    // the node's point in master m; 0 for a negative first index, a second
    // below -2 or a node beyond the list.
    static constexpr int32_t kPointRow = 16;
    static int32_t GetCoordinatesFromPoints(const NODEPAIR& pair, const std::vector<SPOINT>& points, int32_t masters,
                                            int16_t* out, int32_t direction);
    void Swap()
    {
        if (second >= 0)
            std::swap(first, second);
    }

    int32_t Matches(int32_t a, int32_t b) const { return (first == a && second == b) || (first == b && second == a); }
    void ShiftForInsert(int32_t p, int32_t n);
    bool ShiftForDelete(int32_t p, int32_t n);
};

// Roots of a*t^2 + b*t + c = 0 in ascending order; returns their count.
int32_t SolveQuadratic(double a, double b, double c, double roots[2]);
// The same keeping only roots in [0, 1].
int32_t SolveQuadraticUnit(double a, double b, double c, double roots[2]);

inline int32_t DivRound(int32_t a, int32_t b) { return b == 0 ? 0 : (a + b / 2) / b; }
inline int32_t SignOf(int32_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }
inline double SignOf(double v) { return v < 0 ? -1.0 : (v > 0 ? 1.0 : 0.0); }
int32_t IntervalsOverlap(int32_t a, int32_t b, int32_t c, int32_t d);
inline int32_t MaxCoordinate() { return 32767; }
inline int32_t Abs16(int32_t v) { int32_t s = static_cast<int16_t>(static_cast<uint16_t>(v)); return s < 0 ? -s : s; }
int32_t StepSizeForIndex(int32_t i);
int32_t DirectionsStraddle(DPOINT v, DPOINT a, DPOINT b);
void ByteRowAnd(uint8_t* dst, const uint8_t* src, int32_t n);
void ByteRowOr(uint8_t* dst, const uint8_t* src, int32_t n);
void ByteRowXor(uint8_t* dst, const uint8_t* src, int32_t n);
