/*
 * Rounds, measures, interpolates and places 26.6 coordinates, 64 units to the pixel. The grid
 * helpers work in 64 bits, and rounding, interpolation and placement narrow their results by
 * saturation or a clamped rounding, so a huge value stops at the 32-bit ends instead of wrapping.
 * The methods for x and y share one scalar routine per operation. Interpolation and stem placement
 * change coordinates only, leaving the touched flags to the caller.
 */
#include "outline/hinting/TTH_POINT.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Rounding.h"

int32_t Saturate32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

namespace {

// Integer division truncating toward zero, in 64 bits.
int64_t Floor64(int64_t v, int64_t unit) { return (v / unit) * unit; }

int64_t Down(int64_t v) { return Floor64(v, 64); }
// Rounds away from zero, the mirror of Down: 70 gives 128 and -70 gives -128, where Down gives 64
// and -64.
int64_t Up(int64_t v) { return v >= 0 ? Floor64(v + 63, 64) : -Floor64(63 - v, 64); }
int64_t HalfGrid(int64_t v) { return v >= 0 ? Floor64(v, 64) + 32 : Floor64(v, 64) - 32; }
// Halves go away from zero: 32 gives 64 and -32 gives -64.
int64_t Grid(int64_t v) { return v >= 0 ? Floor64(v + 32, 64) : -Floor64(32 - v, 64); }
int64_t DoubleGrid(int64_t v) { return v >= 0 ? Floor64(v + 16, 32) : -Floor64(16 - v, 32); }

// Expects a multiple of 64, so the division is exact.
int32_t Pixel(int64_t rounded) { return static_cast<int32_t>(rounded / 64); }

// Counts the pixels the span reaches into, negative when b lies before a: 70 to 130 gives 3 - 1 =
// 2, and 130 to 70 gives -2.
int32_t OuterSpan(int32_t a, int32_t b)
{
    if (a <= b)
        return Pixel(Up(b)) - Pixel(Down(a));
    return Pixel(Down(b)) - Pixel(Up(a));
}

// Counts only whole pixels inside the span: 70 to 200 gives 3 - 2 = 1. Two points within one
// pixel, such as 70 and 100, give 1 - 2 = -1, so the sign alone does not tell their order.
int32_t InnerSpan(int32_t a, int32_t b)
{
    if (a <= b)
        return Pixel(Down(b)) - Pixel(Up(a));
    return Pixel(Up(b)) - Pixel(Down(a));
}

// Rounds each end before subtracting, so 90 and 100, only 10 units apart, are still one pixel
// apart.
int32_t GridSpan(int32_t a, int32_t b) { return Pixel(Grid(b)) - Pixel(Grid(a)); }

} // namespace

int32_t RoundDown26(int32_t& v) { return v = Saturate32(Down(v)); }
int32_t RoundUp26(int32_t& v) { return v = Saturate32(Up(v)); }
int32_t RoundHalfGrid26(int32_t& v) { return v = Saturate32(HalfGrid(v)); }
int32_t RoundGrid26(int32_t& v) { return v = Saturate32(Grid(v)); }
int32_t RoundDoubleGrid26(int32_t& v) { return v = Saturate32(DoubleGrid(v)); }

// v is a copy, so the in-place rounders leave the caller's value alone.
int32_t RoundByMode(int32_t v, int32_t mode)
{
    if (mode < 0)
        return v;
    switch (mode) {
    case kRoundDown: return RoundDown26(v);
    case kRoundUp: return RoundUp26(v);
    case kRoundHalfGrid: return RoundHalfGrid26(v);
    case kRoundDoubleGrid: return RoundDoubleGrid26(v);
    default: return RoundGrid26(v);
    }
}

int32_t CopySign(int32_t a, int32_t b)
{
    const bool same = (a >= 0) == (b >= 0);
    // Negated in 64 bits because INT32_MIN has no positive 32-bit counterpart; it becomes
    // INT32_MAX.
    return same ? b : Saturate32(-static_cast<int64_t>(b));
}

TTH_POINT TTH_POINT::FromIntPoint(SPOINT p, uint16_t k)
{
    TTH_POINT r;
    r.x = p.x * 64;
    r.y = p.y * 64;
    r.kind = k;
    r.touched = 0;
    return r;
}

// Sets position and touched flags but keeps the point's kind.
void TTH_POINT::FromDoublePoint(DPOINT_XY p, uint16_t t)
{
    x = static_cast<int32_t>(RoundHalfDownClamped(p.x * 64.0, INT32_MIN, INT32_MAX));
    y = static_cast<int32_t>(RoundHalfDownClamped(p.y * 64.0, INT32_MIN, INT32_MAX));
    touched = t;
}

int32_t TTH_POINT::OuterSpanX(const TTH_POINT& o) const { return OuterSpan(x, o.x); }
int32_t TTH_POINT::OuterSpanY(const TTH_POINT& o) const { return OuterSpan(y, o.y); }
int32_t TTH_POINT::InnerSpanX(const TTH_POINT& o) const { return InnerSpan(x, o.x); }
int32_t TTH_POINT::InnerSpanY(const TTH_POINT& o) const { return InnerSpan(y, o.y); }
int32_t TTH_POINT::GridSpanX(const TTH_POINT& o) const { return GridSpan(x, o.x); }
int32_t TTH_POINT::GridSpanY(const TTH_POINT& o) const { return GridSpan(y, o.y); }

int32_t InterpolateCoordinate(int32_t p, int32_t a1, int32_t b1, int32_t a0, int32_t b0, bool clamped)
{
    // Coinciding references would divide by zero, so the point shifts with one of them instead:
    // with A when below, with B when at or above.
    if (a0 == b0)
        return Saturate32(p < a0 ? static_cast<int64_t>(p) + a1 - a0 : static_cast<int64_t>(p) + b1 - b0);
    if (clamped) {
        // The references may come in either order, so each outside test depends on which is
        // smaller.
        const bool beyondB = a0 < b0 ? p > b0 : p < b0;
        const bool beyondA = a0 < b0 ? p < a0 : p > a0;
        if (beyondB)
            return Saturate32(static_cast<int64_t>(p) + b1 - b0);
        if (beyondA)
            return Saturate32(static_cast<int64_t>(p) + a1 - a0);
    }
    // With a0 = 0, b0 = 640, a1 = 64 and b1 = 704, p = 320 gives 0.5 * 640 + 64 = 384. Unclamped,
    // a point outside the references is extrapolated along the same line.
    const double v = (static_cast<double>(p) - a0) / (static_cast<double>(b0) - a0) * (static_cast<double>(b1) - a1) + a1;
    return static_cast<int32_t>(RoundHalfDownClamped(v, INT32_MIN, INT32_MAX));
}

void TTH_POINT::InterpolateX(const TTH_POINT& a1, const TTH_POINT& b1, const TTH_POINT& a0, const TTH_POINT& b0)
{
    // The old x is the input measured against a0 and b0, so it must still be the unhinted
    // coordinate; a second call would start from the moved one.
    x = InterpolateCoordinate(x, a1.x, b1.x, a0.x, b0.x, false);
}

void TTH_POINT::InterpolateY(const TTH_POINT& a1, const TTH_POINT& b1, const TTH_POINT& a0, const TTH_POINT& b0)
{
    y = InterpolateCoordinate(y, a1.y, b1.y, a0.y, b0.y, false);
}

void TTH_POINT::InterpolateClampedX(const TTH_POINT& a1, const TTH_POINT& b1, const TTH_POINT& a0, const TTH_POINT& b0)
{
    x = InterpolateCoordinate(x, a1.x, b1.x, a0.x, b0.x, true);
}

void TTH_POINT::InterpolateClampedY(const TTH_POINT& a1, const TTH_POINT& b1, const TTH_POINT& a0, const TTH_POINT& b0)
{
    y = InterpolateCoordinate(y, a1.y, b1.y, a0.y, b0.y, true);
}

void TTH_RING::SetYFrom(const TTH_RING& other, int32_t d) { position.y = Saturate32(static_cast<int64_t>(other.position.y) + d); }

void TTH_RING::ScaleWidth(int32_t a, int32_t b)
{
    if (a == 0)
        return;
    width = static_cast<int32_t>(RoundHalfDownClamped(static_cast<double>(b) / a * width, INT32_MIN, INT32_MAX));
}

HPOINT HPOINT::ScaleBy(int32_t a, int32_t b) const
{
    if (a == 0)
        return *this;
    const double s = static_cast<double>(b) / a;
    return HPOINT{static_cast<int32_t>(RoundHalfDownClamped(x * s, INT32_MIN, INT32_MAX)),
                  static_cast<int32_t>(RoundHalfDownClamped(y * s, INT32_MIN, INT32_MAX))};
}

void TTH_RING::ScalePosition(int32_t a, int32_t b) { position = position.ScaleBy(a, b); }

// Drops the fraction but keeps at least one pixel: 100 gives 64, 130 gives 128 and 30 gives 64.
void TTH_RING::WidthToPixels() { width = std::max(1, width / 64) * 64; }

namespace {

// Picks a centre that puts both edges on pixel lines. Width 64 at centre 70 moves to 96, edges 64
// and 128; width 128 moves to 64, edges 0 and 128. This needs a whole-pixel width, so
// WidthToPixels belongs first.
int32_t CentreOf(int32_t c, int32_t width)
{
    const bool oddPixels = width % 64 == 0 && width % 128 != 0;
    if (oddPixels)
        return Saturate32(Floor64(c, 64) + 32);
    return Saturate32(Grid(c));
}

} // namespace

void TTH_RING::CentreX() { position.x = CentreOf(position.x, width); }
void TTH_RING::CentreY() { position.y = CentreOf(position.y, width); }
// Rests the lower edge on pixel line n: n = 2 with width 64 gives centre 160 and edges 128 and
// 192.
void TTH_RING::SetYAbove(int32_t n) { position.y = Saturate32(static_cast<int64_t>(n) * 64 + width / 2); }
void TTH_RING::SetYBelow(int32_t n) { position.y = Saturate32(static_cast<int64_t>(n) * 64 - width / 2); }

// c only decides the side: a point below it goes to the ring's lower edge, one at or above it to
// the upper edge.
void PlaceXOnRing(TTH_POINT& p, const TTH_RING& ring, int32_t c)
{
    const int64_t half = ring.width / 2;
    p.x = Saturate32(p.x < c ? ring.position.x - half : ring.position.x + half);
}

void PlaceYOnRing(TTH_POINT& p, const TTH_RING& ring, int32_t c)
{
    const int64_t half = ring.width / 2;
    p.y = Saturate32(p.y < c ? ring.position.y - half : ring.position.y + half);
}

namespace {

// Keeps the points' midpoint and order but replaces their distance with whole pixels. For 70 and
// 150 with width 70, m is 110, f is 1 and g is 96, so the points land on 64 and 128.
void PlaceStem(int32_t& a, int32_t& b, int32_t width)
{
    const int32_t m = static_cast<int32_t>(RoundHalfDownClamped((static_cast<double>(a) + b) * 0.5, INT32_MIN, INT32_MAX));
    const int64_t f = std::max<int64_t>(1, std::llabs(static_cast<int64_t>(width)) / 64);
    // An even pixel count centres on a grid line and an odd one on a pixel middle, so that 32 * f
    // either way reaches a grid line.
    const int64_t g = f % 2 == 0 ? Grid(m) : Floor64(m, 64) + 32;
    a = Saturate32(a < m ? g - 32 * f : g + 32 * f);
    b = Saturate32(b < m ? g - 32 * f : g + 32 * f);
}

} // namespace

void PlaceStemX(TTH_POINT& a, TTH_POINT& b, int32_t width) { PlaceStem(a.x, b.x, width); }
void PlaceStemY(TTH_POINT& a, TTH_POINT& b, int32_t width) { PlaceStem(a.y, b.y, width); }
