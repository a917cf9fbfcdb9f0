#pragma once
// A line that holds every glyph: the font's ascent and descent, widened
// where a glyph's box reaches further (a file declares it for a font that
// has no line of its own).
#include <cstdint>

class CBmpFont;

struct SLineExtent
{
    int32_t ascent = 0;  // pixels above the baseline
    int32_t descent = 0; // pixels below it, positive down
};

// The dimensions' FONT_ASCENT and FONT_DESCENT, each at least the reach of
// the glyph boxes (the font bounding box) on its side of the baseline.
SLineExtent FontLineExtent(CBmpFont& font);
