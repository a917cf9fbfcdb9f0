#pragma once
// The look of the Scale tool's bar: its style by length in view pixels, the
// quadrilateral around it, and the marker bitmap whose marks are combined
// into the view (black pixels invert what is under them, white keep it).
#include <array>
#include <cstdint>

#include "platform/GDI.h"

// Destination XNOR source.
constexpr DWORD kRopMarkers = 0x990066;

// Marker bitmap: row 0 holds 12-pixel marks, row 12 8-pixel marks, the mark
// of tenth i at x = i x its size; the square markers sit at y 20.
constexpr int32_t kLargeMarkRow = 0;
constexpr int32_t kSmallMarkRow = 12;
constexpr int32_t kSquareMarkRow = 20;
constexpr int32_t kLongTickSquare = 5;  // at x 0
constexpr int32_t kShortTickSquare = 3; // at x 5

// A point of the bar: image pixels in the tool, view pixels when drawn.
struct SBarPoint
{
    double x = 0;
    double y = 0;
};

struct SBarStyle
{
    int32_t markSize = 0; // 0: no end marks
    int32_t markRow = 0;
    bool markAt[11] = {};
    int32_t bands = 0;    // 0: plain strips
    bool shortTicks = false;
    bool tickAt[11] = {};
};

// The style of a bar d view pixels long.
SBarStyle BarStyleFor(double d);
// The bar's half-width in view pixels: (mark size + 5) / 2 + 7.
double BarHalfWidth(const SBarStyle& style);

// The quadrilateral around the segment a-b at the half-width on each side.
std::array<SBarPoint, 4> BarQuad(SBarPoint a, SBarPoint b, double halfWidth);
// The convex quadrilateral meets the rectangle.
bool QuadMeetsRect(const std::array<SBarPoint, 4>& quad, const RECT& r);

// The marker bitmap (made once, kept for the program's life).
HBITMAP ScaleBarMarkers();
