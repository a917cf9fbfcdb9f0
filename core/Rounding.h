#pragma once
// The one rounding rule of pixel, point and unit conversions and of geometry:
// ceil(x - 0.5), so that exact halves round down.
#include <cmath>
#include <cstdint>


inline double RoundHalfDown(double x) { return std::ceil(x - 0.5); }

inline int32_t RoundHalfDownToInt(double x) { return static_cast<int32_t>(std::ceil(x - 0.5)); }

// Half away from zero, for the places that use the C library's round().
inline int32_t RoundHalfAway(double x) { return static_cast<int32_t>(std::round(x)); }

