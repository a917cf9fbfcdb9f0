#pragma once
// The one rounding rule of pixel, point and unit conversions and of geometry:
// ceil(x - 0.5), so that exact halves round down.
#include <cmath>
#include <cstdint>


inline double RoundHalfDown(double x) { return std::ceil(x - 0.5); }

inline int32_t RoundHalfDownToInt(double x) { return static_cast<int32_t>(std::ceil(x - 0.5)); }

// RoundHalfDown kept within [lo, hi] (NaN gives 0 clamped), for values that
// go into a fixed-width field of a file.
inline int64_t RoundHalfDownClamped(double x, int64_t lo, int64_t hi)
{
    if (!(x == x))
        x = 0;
    const double r = std::ceil(x - 0.5);
    if (r <= static_cast<double>(lo))
        return lo;
    if (r >= static_cast<double>(hi))
        return hi;
    return static_cast<int64_t>(r);
}

// Truncation toward zero kept within [lo, hi] (NaN gives 0 clamped).
inline int64_t TruncClamped(double x, int64_t lo, int64_t hi)
{
    if (!(x == x))
        x = 0;
    const double r = std::trunc(x);
    if (r <= static_cast<double>(lo))
        return lo;
    if (r >= static_cast<double>(hi))
        return hi;
    return static_cast<int64_t>(r);
}

// Half away from zero, for the places that use the C library's round().
inline int32_t RoundHalfAway(double x) { return static_cast<int32_t>(std::round(x)); }

