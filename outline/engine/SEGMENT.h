#pragma once
// One drawable segment of an outline, with the points of every master: a
// line (kind 1), a cubic (0x23) or one quadratic piece (0x41, its control
// in control1) whose implied on-curve ends are made explicit.
#include <cstdint>

#include "outline/engine/Geometry.h"
#include "outline/engine/MMWEIGHTS.h"

struct SEGMENT
{
    static constexpr int16_t kLine = 0x01;
    static constexpr int16_t kCubic = 0x23;
    static constexpr int16_t kQuadratic = 0x41;
    // Implied-point bits: the start, the end is an implied midpoint.
    static constexpr int32_t kImpliedStart = 1;
    static constexpr int32_t kImpliedEnd = 2;

    SPOINT start[MAXMASTERS];
    SPOINT end[MAXMASTERS];
    SPOINT control1[MAXMASTERS];
    SPOINT control2[MAXMASTERS];
    int16_t kind = 0;
    int32_t key = 0;     // the running contour number
    int32_t implied = 0;
    int32_t open = 0;    // the contour carries the contour mark
    int32_t selected = 0; // the node that ends it is selected
};
