#pragma once
// A glyph's preview picture, made by the glyph painter and owned by the
// glyph: a 1-bit rendering (rows from the top, a clear bit is ink), or
// eight grey levels as three inverted bit planes (bit 0 of a pixel's level
// in the first; rows from the bottom up); rows of rowBytes (even).
#include <cstdint>
#include <vector>

#include "outline/engine/Geometry.h"

struct GLYPHPREVIEW
{
    int32_t size = 0;  // the size it was asked for
    LRECT box;         // the rendered box in glyph units; empty without a picture
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    int32_t planes = 0; // 0 none, 1 one bit, 3 grey planes
    std::vector<uint8_t> bits; // planes * rowBytes * height

    bool IsEmpty() const { return planes == 0 || bits.empty(); }
    // The picture freed and the box reset; the size is kept.
    void Free()
    {
        box = LRECT{};
        width = height = rowBytes = planes = 0;
        bits.clear();
        bits.shrink_to_fit();
    }
};
