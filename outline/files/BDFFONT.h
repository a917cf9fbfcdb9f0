#pragma once
// A small, strict reader of one-bit BDF fonts, used for template fonts.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct BDFGLYPH
{
    std::string name;
    bool hasName = false;
    int32_t encoding = -1;
    uint16_t width = 0, height = 0;
    int16_t xOffset = 0, yOffset = 0;
    uint32_t rowBytes = 0;
    std::vector<uint8_t> bitmap; // rows top to bottom, MSB leftmost, 1 = ink
    uint32_t deviceWidth = 0;
    uint32_t scalableWidth = 0;

    // The code the template loader files the glyph under.
    int32_t GetUnicode() const;
};

struct BDFFONT
{
    int16_t bbWidth = 0, bbHeight = 0, bbX = 0, bbY = 0;
    int32_t descent = 0;
    std::string fontName;
    int32_t resX = 0, resY = 0, pointSize = 0;
    int32_t bitsPerPixel = 1;
    std::vector<std::unique_ptr<BDFGLYPH>> glyphs;
};

// Reads a BDF font from its bytes; code is 0 or the first failure (-1, -2,
// -3, -5, -6, -8, -13, -100). The font built so far (possibly none) is returned.
std::unique_ptr<BDFFONT> ReadBDFFont(std::string_view bytes, int32_t& code);
const char* BDFResultText(int32_t code);

// Calls handler(line, lineNumber) for each non-empty line that does not begin
// with '#' or 0x1A until it answers non-zero; answers that value, 0 at the
// end, -1 for an empty input.
int32_t ForEachTextLine(std::string_view bytes, const std::function<int32_t(std::string_view, int32_t)>& handler);
