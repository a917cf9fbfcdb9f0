#pragma once
// The key dimensions measured from a font's glyphs, as "Recalculate" of the
// Key dimensions page takes them: by the ink of the glyphs (a glyph's blank
// rows count for nothing). Files declare the font's ascender and descender;
// a glyph may reach past them.
#include <cstdint>

class CBmpFont;
class CGlyph;

// How far a glyph's ink reaches above and below the baseline, in pixels.
struct SInkExtent
{
    bool inked = false;
    int32_t top = 0;   // the highest inked row's top, above the baseline
    int32_t depth = 0; // the lowest inked row's bottom below the baseline (0 when it does not go below)
};
SInkExtent MeasureInk(const CBmpFont& font, CGlyph& glyph);

struct SKeyDimensions
{
    // Ascender: the highest ink of "B", "D", "I", "J", "K"; of every glyph
    // when none of them has ink. Descender: the deepest ink of "g", "j",
    // "p", "q" (of every glyph likewise; 0 when nothing goes below the
    // baseline). Both -1 when no glyph has ink.
    int32_t ascent = -1;
    int32_t descent = -1;
    // Caps height ("H", "I", "K", "L", "B", "E", "F") and x height ("x",
    // "y", "v", "w"): the highest ink; -1 when none of them has ink.
    int32_t capHeight = -1;
    int32_t xHeight = -1;
    // (ascent + descent) × 20 / 100.
    int32_t lineGap = 0;
};
SKeyDimensions MeasureKeyDimensions(const CBmpFont& font);
