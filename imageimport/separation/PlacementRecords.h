#pragma once
// What Place into Font receives for each cell: the rectangle, the mask
// (shared with the cell), the glyph's ascent, advance width and scale, the
// position in reading order and the code it is placed at.
#include <cstdint>

class CPixMap;

struct SPlacedCell
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    CPixMap* mask = nullptr; // not owned
    double ascent = 0;       // baseline - top
    double width = 0;
    double scale = 0;        // the cell's, or the list's average when the cell has none
    int16_t index = 0;       // from 0, in reading order
    int32_t code = -1;       // start code + index, or -1 for all when the start code is -1
};
