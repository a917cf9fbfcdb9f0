#pragma once
// The pixels of a one-pixel line, both end points included: Bresenham along
// the longer axis, always walked from the upper end point (the left one of a
// horizontal line), so that a line has the same pixels whichever end it is
// drawn from. Where the true line passes midway between two pixels, the one
// nearer the upper end is taken.
#include <cstdint>
#include <cstdlib>

#include "pixmap/PixRect.h"

struct LinePixels
{
    LinePixels(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        reversed = y1 < y0 || (y1 == y0 && x1 < x0);
        const int32_t ax = reversed ? x1 : x0, ay = reversed ? y1 : y0;
        const int32_t bx = reversed ? x0 : x1, by = reversed ? y0 : y1;
        const int64_t dx = std::llabs(int64_t(bx) - ax), dy = int64_t(by) - ay;
        xMajor = dx >= dy;
        major = xMajor ? dx : dy;
        minor = xMajor ? dy : dx;
        major0 = xMajor ? ax : ay;
        minor0 = xMajor ? ay : ax;
        const int32_t sx = bx < ax ? -1 : 1;
        majorStep = xMajor ? sx : 1;
        minorStep = xMajor ? 1 : sx;
    }

    // The number of pixels.
    int64_t Count() const { return major + 1; }
    // How far the minor axis has moved after k steps from the upper end
    // (e = 2 minor - major; a step moves it when e > 0).
    int64_t MinorSteps(int64_t k) const
    {
        if (major == 0)
            return 0;
        return int64_t((__int128(2) * minor * k + major - 1) / (__int128(2) * major));
    }
    // The pixel k steps from the upper end, 0 <= k < Count().
    PixPoint FromUpperEnd(int64_t k) const
    {
        const int64_t a = major0 + majorStep * k, b = minor0 + minorStep * MinorSteps(k);
        return xMajor ? PixPoint{int32_t(a), int32_t(b)} : PixPoint{int32_t(b), int32_t(a)};
    }
    // The pixel k steps from the first end point given, 0 <= k < Count().
    PixPoint FromFirst(int64_t k) const { return FromUpperEnd(reversed ? major - k : k); }

    bool reversed = false; // the first end point given is the lower one
    bool xMajor = true;
    int64_t major = 0, minor = 0;   // the lengths along the two axes
    int64_t major0 = 0, minor0 = 0; // the upper end point
    int32_t majorStep = 1, minorStep = 1;
};
