#pragma once
// Guidelines of an outline glyph: horizontal and vertical guides, one offset
// and slope per master, as the glyph record stores them.
#include <cstdint>
#include <vector>

#include "outline/engine/GLYPHHINTS.h"

struct HINTDATA
{
    int32_t masters = 1;
    std::vector<ITEM4A> horizontal; // rows of masters (offset, slope) items
    std::vector<ITEM4A> vertical;

    explicit HINTDATA(int32_t m) : masters(m < 1 ? 1 : m) {}

    void Write(BYTESTREAM& stream) const;
    bool Read(BYTESTREAM& stream);
};
