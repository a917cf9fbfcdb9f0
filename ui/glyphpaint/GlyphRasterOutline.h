#pragma once
// The glyph's contours as a FreeType outline record of 26.6 points, for the
// grey rasteriser.
#include <cstdint>
#include <vector>

#include "outline/engine/Geometry.h"

class GLYPH;
struct MASTERVIEW;

struct RasterOutline
{
    std::vector<LPOINT> points;
    std::vector<char> tags; // 1 on-curve, 0 quadratic control, 2 cubic control
    std::vector<int16_t> contourEnds;
};

// Appends the glyph's contours (its second layer when it shows it), mapped
// through the view, growing bounds by every point emitted; curves whose
// box misses clip (null: no clip) become their end point.
void BuildRasterOutline(const MASTERVIEW& view, const GLYPH& glyph, RasterOutline& outline, LRECT& bounds,
                        const LRECT* clip, double slant);
