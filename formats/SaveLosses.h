#pragma once
// What a save leaves out of a font because the file's format cannot hold
// it, counted for the save's one message.
#include <cstdint>
#include <string>

class CGlyph;

struct SSaveLosses
{
    int32_t notInSet = 0;  // glyphs that no code of the file's character set reaches
    int32_t zeroWidth = 0; // glyphs of no width, which the file cannot hold
    int32_t clipped = 0;   // glyphs with ink outside their cells, where it is cut off
    int32_t tooLarge = 0;  // glyphs whose size, offsets or advance pass the file's fields
    int32_t fontSize = 0;  // a font size the file's field cannot hold (0: none), left empty

    SSaveLosses& operator+=(const SSaveLosses& other);
    bool Any() const { return notInSet > 0 || zeroWidth > 0 || clipped > 0 || tooLarge > 0 || fontSize != 0; }
};

// True when the glyph has ink (a pixel of a value other than 0) outside the
// cell of the columns left to right - 1 from its origin and the rows from
// bottom to top - 1 above the baseline.
bool HasInkOutside(const CGlyph& glyph, int32_t left, int32_t right, int32_t bottom, int32_t top);
// True when the glyph has a pixel of a value other than 0.
bool HasInk(const CGlyph& glyph);

// The save's one message: each kind of loss counted with its reason, the
// glyphs missing from `setName` (for example "the Windows character set 0
// (Western)") first; empty when nothing was lost.
std::string DescribeSaveLosses(const SSaveLosses& losses, const std::string& setName);
