/*
 * Finds ink in glyph bitmaps and puts into words what a save left out or cut off. Both ink
 * questions go through one pixel walk that stops at the first match. The loss counts can be summed
 * before they are described.
 */
#include "formats/SaveLosses.h"

#include "bmpfont/CGlyph.h"

namespace
{
bool IsInk(const uint8_t* row, int32_t column, uint32_t depth)
{
    // From 8 bits up a pixel takes whole bytes, and one nonzero byte makes it ink.
    if (depth >= 8)
    {
        const uint32_t bytes = depth / 8;
        for (uint32_t k = 0; k < bytes; ++k)
            if (row[static_cast<size_t>(column) * bytes + k] != 0)
                return true;
        return false;
    }
    // The shift needs a pixel to lie within one byte, as it does at depths 1, 2 and 4. At depth 2,
    // column 5 starts at bit 10: byte 1, shifted right by 4, masked with 3.
    const uint32_t bit = static_cast<uint32_t>(column) * depth;
    return ((row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1)) != 0;
}

// Visits every ink pixel (x from the origin, y up from the baseline) until
// the visitor answers true; true when it did.
template <class Visit>
bool AnyInk(const CGlyph& glyph, Visit visit)
{
    if (!glyph.HasBitmap())
        return false;
    const uint32_t depth = glyph.GetDepth() ? glyph.GetDepth() : 1;
    for (int32_t r = 0; r < glyph.GetHeight(); ++r)
    {
        const uint8_t* row = glyph.GetBitmap() + static_cast<size_t>(r) * glyph.GetRowBytes();
        // GetTop() lies one above the first row: with a top of 10, row 0 is y 9 and row 9 is y 0.
        const int32_t y = glyph.GetTop() - 1 - r;
        for (int32_t c = 0; c < glyph.GetWidth(); ++c)
            if (IsInk(row, c, depth) && visit(glyph.GetXOffset() + c, y))
                return true;
    }
    return false;
}

std::string Counted(int32_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}
} // namespace

SSaveLosses& SSaveLosses::operator+=(const SSaveLosses& other)
{
    notInSet += other.notInSet;
    zeroWidth += other.zeroWidth;
    clipped += other.clipped;
    tooLarge += other.tooLarge;
    // A size is a value, not a count, so it is replaced rather than added, and a zero leaves the
    // earlier one standing.
    if (other.fontSize != 0)
        fontSize = other.fontSize;
    return *this;
}

bool HasInkOutside(const CGlyph& glyph, int32_t left, int32_t right, int32_t bottom, int32_t top)
{
    // right and top are exclusive: a cell from 0 to 8 holds columns 0 to 7.
    return AnyInk(glyph, [&](int32_t x, int32_t y) { return x < left || x >= right || y < bottom || y >= top; });
}

bool HasInk(const CGlyph& glyph)
{
    return AnyInk(glyph, [](int32_t, int32_t) { return true; });
}

std::string DescribeSaveLosses(const SSaveLosses& losses, const std::string& setName)
{
    // Sentences are joined by single blanks, and without losses the text stays empty. One glyph
    // missing from set X reads "1 glyph is not in X and was left out."
    std::string text;
    auto add = [&text](const std::string& sentence) { text += (text.empty() ? "" : " ") + sentence; };
    if (losses.notInSet > 0)
        add(Counted(losses.notInSet, "glyph is", "glyphs are") + " not in " + setName +
            (losses.notInSet == 1 ? " and was" : " and were") + " left out.");
    if (losses.zeroWidth > 0)
        add(Counted(losses.zeroWidth, "glyph has", "glyphs have") + " no width, which the format cannot hold, and " +
            (losses.zeroWidth == 1 ? "was" : "were") + " left out.");
    if (losses.clipped > 0)
        add(Counted(losses.clipped, "glyph has", "glyphs have") + " ink outside " +
            (losses.clipped == 1 ? "its cell" : "their cells") + ", which was cut off.");
    if (losses.tooLarge > 0)
        add(Counted(losses.tooLarge, "glyph is", "glyphs are") +
            " larger or farther from the origin than the format's sizes and offsets can hold, and " +
            (losses.tooLarge == 1 ? "was" : "were") + " left out.");
    if (losses.fontSize != 0)
        add("The font's size of " + std::to_string(losses.fontSize) +
            " pixels is more than the format can hold, and was left out.");
    return text;
}
