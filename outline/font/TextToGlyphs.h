#pragma once
// A sample text turned into glyph indexes of an outline font: plain
// characters through the font's code page, and notations for codes, names
// and the caller's current glyph (see TextToGlyphs.cpp).
#include <cstdint>

class FONT;

// Stores at most max glyph indexes into out and answers their count. With
// positions (max + 1 entries), the position where each glyph's notation began,
// then the text length. current < 0: no current glyph.
int32_t TextToGlyphs(int32_t* out, int32_t max, const char* text, FONT& font, int32_t* positions, int32_t current);
// The 16-bit form; flag 1 makes backslash n a line break (-2).
int32_t TextToGlyphsWide(int32_t* out, int32_t max, const uint16_t* text, FONT& font, int32_t* positions,
                         int32_t current, int32_t flags);
