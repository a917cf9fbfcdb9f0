#pragma once
// A 1-bit glyph drawn as rows of '#' (ink) and '.', for font fixtures.
#include <cstdint>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"

// A new glyph with its name, one Unicode value, its box's place and its advance.
inline CGlyph* GlyphFromRows(CBmpFont& font, const char* name, uint32_t code, int16_t x, int16_t y, int advance,
                             const std::vector<std::string>& rows)
{
    SGlyphBox box;
    box.width = static_cast<int16_t>(rows[0].size());
    box.height = static_cast<int16_t>(rows.size());
    box.xOffset = x;
    box.yOffset = y;
    const size_t rowBytes = (rows[0].size() + 7) / 8;
    std::vector<uint8_t> bits(rowBytes * rows.size(), 0);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] == '#')
                bits[r * rowBytes + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
    auto* g = new CGlyph(box, 1, static_cast<uint16_t>(rowBytes), bits.data(), static_cast<uint32_t>(bits.size()), 0);
    g->SetName(name);
    g->AddUnicode(code);
    g->SetAdvance(font, advance);
    return g;
}
