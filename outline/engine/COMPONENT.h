#pragma once
// A composite glyph's reference to another glyph of the font, with an offset
// and x and y scales per master.
#include <cstdint>
#include <vector>

struct COMPONENTMASTER
{
    int16_t dx = 0;
    int16_t dy = 0;
    double sx = 1.0;
    double sy = 1.0;
};

struct COMPONENT
{
    int32_t glyph = -1;
    std::vector<COMPONENTMASTER> masters; // one entry per master of the owning glyph
};
