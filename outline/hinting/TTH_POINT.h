#pragma once
// A point of the hinted outline in 26.6 fixed point, the five rounding rules
// of the visual hinting, pixel spans, stem edge records and stem placement.
#include <cstdint>

#include "outline/engine/Geometry.h"

// Rounding modes of the hint commands.
enum : int32_t {
    kRoundGrid = 0,
    kRoundDown = 1,
    kRoundUp = 2,
    kRoundHalfGrid = 3,
    kRoundDoubleGrid = 4,
};

// Each rounds v in place and answers it (26.6; saturates at the 32-bit ends).
int32_t RoundDown26(int32_t& v);
int32_t RoundUp26(int32_t& v);
int32_t RoundHalfGrid26(int32_t& v);
int32_t RoundGrid26(int32_t& v);
int32_t RoundDoubleGrid26(int32_t& v);
// The rule of a rounding mode: negative none, 1 down, 2 up, 3 half grid,
// 4 double grid, anything else the grid.
int32_t RoundByMode(int32_t v, int32_t mode);

// A 64-bit result kept within the 32-bit range.
int32_t Saturate32(int64_t v);

// b with the sign of a (zero counts as positive).
int32_t CopySign(int32_t a, int32_t b);

struct DPOINT_XY
{
    double x = 0;
    double y = 0;
};

// A 32-bit point (26.6 in the hinting records).
struct HPOINT
{
    int32_t x = 0;
    int32_t y = 0;

    // The point times b / a, rounded with halves down (a = 0: unchanged).
    HPOINT ScaleBy(int32_t a, int32_t b) const;
    // A 26.6 point in whole units, rounded the same way.
    HPOINT From26() const { return ScaleBy(64, 1); }
    // A 26.6 point in fractional units.
    DPOINT_XY To26Double() const { return DPOINT_XY{x / 64.0, y / 64.0}; }
};

// A 32-bit box; empty as (INT32_MAX, INT32_MAX) .. (-INT32_MAX, -INT32_MAX).
struct HRECT
{
    int32_t xMin = 2147483647;
    int32_t yMin = 2147483647;
    int32_t xMax = -2147483647;
    int32_t yMax = -2147483647;
};

struct TTH_POINT
{
    static constexpr uint16_t kOnCurve = 1;
    static constexpr uint16_t kOffCurve = 2;
    static constexpr uint16_t kContourStart = 0x10;
    static constexpr uint16_t kStart = 17;

    int32_t x = 0;
    int32_t y = 0;
    uint16_t kind = kOnCurve;
    uint16_t touched = 0;

    static TTH_POINT FromIntPoint(SPOINT p, uint16_t kind);

    uint16_t GetKind() const { return kind; }
    void SetKind(uint16_t k) { kind = k; }
    uint16_t GetTouched() const { return touched; }
    void SetTouched(uint16_t t) { touched = t; }
    void TouchX() { touched |= 1; }
    void TouchY() { touched |= 2; }
    int32_t IsTouchedX() const { return touched & 1 ? 1 : 0; }
    int32_t IsTouchedY() const { return touched & 2 ? 1 : 0; }
    void MoveX(int32_t d) { x = Wrap32(static_cast<int64_t>(x) + d); }
    void MoveY(int32_t d) { y = Wrap32(static_cast<int64_t>(y) + d); }
    void SetXFrom(const TTH_POINT& other, int32_t d) { x = Wrap32(static_cast<int64_t>(other.x) + d); }
    void SetYFrom(const TTH_POINT& other, int32_t d) { y = Wrap32(static_cast<int64_t>(other.y) + d); }
    void SetXPixels(int32_t n) { x = Saturate32(static_cast<int64_t>(n) * 64); }
    void SetYPixels(int32_t n) { y = Saturate32(static_cast<int64_t>(n) * 64); }
    void Set(SPOINT p, uint16_t t)
    {
        x = p.x;
        y = p.y;
        touched = t;
    }
    void FromIntPointTouched(SPOINT p, uint16_t t)
    {
        x = p.x * 64;
        y = p.y * 64;
        touched = t;
    }
    void FromDoublePoint(DPOINT_XY p, uint16_t t);
    void Copy(const TTH_POINT& other) { *this = other; }

    int32_t RoundXDown() { return RoundDown26(x); }
    int32_t RoundYDown() { return RoundDown26(y); }
    int32_t RoundXUp() { return RoundUp26(x); }
    int32_t RoundYUp() { return RoundUp26(y); }
    int32_t RoundXHalfGrid() { return RoundHalfGrid26(x); }
    int32_t RoundYHalfGrid() { return RoundHalfGrid26(y); }
    int32_t RoundXDoubleGrid() { return RoundDoubleGrid26(x); }
    int32_t RoundYDoubleGrid() { return RoundDoubleGrid26(y); }
    int32_t RoundXGrid() { return RoundGrid26(x); }
    int32_t RoundYGrid() { return RoundGrid26(y); }

    // Pixel spans from this point to the other (second pixel minus first).
    int32_t OuterSpanX(const TTH_POINT& other) const;
    int32_t OuterSpanY(const TTH_POINT& other) const;
    int32_t InnerSpanX(const TTH_POINT& other) const;
    int32_t InnerSpanY(const TTH_POINT& other) const;
    int32_t GridSpanX(const TTH_POINT& other) const;
    int32_t GridSpanY(const TTH_POINT& other) const;

    // Moves this point between A and B (current a1, b1; reference a0, b0);
    // the clamped forms move a point outside the references with the nearer one.
    void InterpolateX(const TTH_POINT& a1, const TTH_POINT& b1, const TTH_POINT& a0, const TTH_POINT& b0);
    void InterpolateY(const TTH_POINT& a1, const TTH_POINT& b1, const TTH_POINT& a0, const TTH_POINT& b0);
    void InterpolateClampedX(const TTH_POINT& a1, const TTH_POINT& b1, const TTH_POINT& a0, const TTH_POINT& b0);
    void InterpolateClampedY(const TTH_POINT& a1, const TTH_POINT& b1, const TTH_POINT& a0, const TTH_POINT& b0);
};

// One coordinate of a point interpolated between references (a0, b0 unhinted,
// a1, b1 hinted); clamped: outside the references it moves with the nearer one.
int32_t InterpolateCoordinate(int32_t p, int32_t a1, int32_t b1, int32_t a0, int32_t b0, bool clamped);

// A stem edge record: centre, width (26.6), flags, a link value.
class TTH_RING
{
public:
    HPOINT position{};
    int32_t width = 0;
    uint16_t flags = 0;
    int32_t link = 0;

    TTH_RING(HPOINT p, int32_t w, int32_t l) : position(p), width(w), link(l) {}
    virtual ~TTH_RING() = default;

    void SetPosition(HPOINT p) { position = p; }
    HPOINT GetPosition() const { return position; }
    void SetWidth(int32_t w) { width = w; }
    int32_t GetWidth() const { return width; }
    void Set(HPOINT p, int32_t w)
    {
        position = p;
        width = w;
    }
    void SetYFrom(const TTH_RING& other, int32_t d);
    void ScaleWidth(int32_t a, int32_t b);
    void ScalePosition(int32_t a, int32_t b);
    void WidthToPixels();
    void CentreX();
    void CentreY();
    void SetYAbove(int32_t n);
    void SetYBelow(int32_t n);
};

void PlaceXOnRing(TTH_POINT& p, const TTH_RING& ring, int32_t c);
void PlaceYOnRing(TTH_POINT& p, const TTH_RING& ring, int32_t c);
// Centres a stem of the width between the two points.
void PlaceStemX(TTH_POINT& a, TTH_POINT& b, int32_t width);
void PlaceStemY(TTH_POINT& a, TTH_POINT& b, int32_t width);
