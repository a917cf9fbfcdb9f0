#pragma once
// Glyph identifiers: how the Metrics window names glyphs in its stored sample
// text and in kerning pairs on the clipboard. "U" and four upper-case hex
// digits of the first Unicode value; else "N" and the name with every
// character but an ASCII letter or digit as "%" and two hex digits; else
// "XUnknown". Pair text: one line a pair, "left right value", the value in
// 1/1000 em.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CBmpFont;
class CGlyph;

std::string GlyphIdentifier(const CGlyph& glyph);
// The glyph an identifier names, -1 when the font has none (pieces longer
// than 242 characters are cut).
int32_t FindGlyphByIdentifier(const CBmpFont& font, std::string_view identifier);

struct SPixelKerningPair
{
    int32_t left = -1, right = -1, value = 0; // value in pixels
    bool operator==(const SPixelKerningPair&) const = default;
};

// The pairs as clipboard text; pixel values written in 1/1000 em.
std::string FormatKerningPairs(const CBmpFont& font, const std::vector<SPixelKerningPair>& pairs);
// Lines that read as "identifier identifier integer" naming glyphs of the
// font, back in pixels; other lines are skipped.
std::vector<SPixelKerningPair> ParseKerningPairs(const CBmpFont& font, std::string_view text);
