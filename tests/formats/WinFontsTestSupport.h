/*
 * Reads and patches little-endian fields in byte vectors, and builds small 1-bit fonts from rows
 * of text. SampleFont starts from the glyphless font of NewFont, which has its character set and
 * metrics set, and fills it through AddGlyph. The byte helpers check no bounds and never grow the
 * vector, so the whole field must already lie inside it.
 */
#pragma once
// Small fonts and byte helpers shared by the Windows font tests.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"

namespace winfonts
{

inline uint16_t LE16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
inline uint32_t LE32(const std::vector<uint8_t>& b, size_t at)
{
    // The upper half is widened before the shift, which would otherwise overflow an int from
    // 0x8000 on. Bytes 78 56 34 12 read as 0x12345678.
    return LE16(b, at) | (static_cast<uint32_t>(LE16(b, at + 2)) << 16);
}
inline void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    // Only the low 16 bits of v are stored; higher ones are dropped.
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

// A 1-bit glyph from rows of '#' and '.', placed at (x, y) from the origin.
inline CGlyph* AddGlyph(CBmpFont& font, uint32_t unicode, int advance, const std::vector<std::string>& rows,
                        int16_t x = 0, int16_t y = 0)
{
    SGlyphBox box;
    box.height = static_cast<int16_t>(rows.size());
    // The first row sets the width for all, so no later row may be longer: its extra '#' could
    // land in the next row's bytes or past the buffer.
    box.width = rows.empty() ? 0 : static_cast<int16_t>(rows[0].size());
    box.xOffset = x;
    box.yOffset = y;
    const uint32_t rowBytes = (static_cast<uint32_t>(box.width) + 7) / 8;
    // The spare byte keeps data() valid for a glyph without rows, such as a space; the size passed
    // to CGlyph leaves it out.
    std::vector<uint8_t> bits(rowBytes * rows.size() + 1);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] == '#')
                bits[r * rowBytes + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
    auto* g = new CGlyph(box, 1, static_cast<uint16_t>(rowBytes), bits.data(),
                         static_cast<uint32_t>(rowBytes * rows.size()), 0);
    g->SetAdvance(font, advance);
    g->AddUnicode(unicode);
    font.AppendGlyph(g);
    return g;
}

// A Windows Latin font of the given family with ascent 7 and descent 2.
inline std::unique_ptr<CBmpFont> NewFont(const std::string& family = "Tiny")
{
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(1);
    font->GetNaming().SetMsCharset(0, false, -1);
    font->GetNaming().DEFAULT_CHAR = 0xFFFF;
    font->GetNaming().FAMILY_NAME = family;
    font->GetDimensions().FONT_ASCENT = 7;
    font->GetDimensions().FONT_DESCENT = 2;
    font->GetDimensions().SetResolution(96, 96);
    font->GetDimensions().SetPointSize(9, 0);
    return font;
}

// "A", "X", "g" and a space: ink above and below the baseline.
inline std::unique_ptr<CBmpFont> SampleFont(const std::string& family = "Tiny")
{
    auto font = NewFont(family);
    AddGlyph(*font, 0x20, 4, {});
    AddGlyph(*font, 0x41, 6, {".##..", "#..#.", "#..#.", "####.", "#..#.", "#..#."}, 0, 0);
    AddGlyph(*font, 0x58, 6, {"#...#", ".#.#.", "..#..", ".#.#.", "#...#"}, 0, 0);
    // Five rows from offset -2 put two rows below the baseline, just filling the descent of 2.
    AddGlyph(*font, 0x67, 5, {".###", "#..#", ".###", "...#", "###."}, 0, -2);
    return font;
}

} // namespace winfonts
