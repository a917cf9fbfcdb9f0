/*
 * Measures a font's vertical dimensions from the pixels its glyphs actually ink. MeasureInk scans
 * one glyph's pixmap row by row, Reach takes the largest result over a set of named glyphs or the
 * whole font, and MeasureKeyDimensions calls Reach once or twice per dimension and derives the
 * line gap. The font is only read.
 */
#include "metrics/fontinfo/KeyDimensions.h"

#include <algorithm>
#include <initializer_list>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "pixmap/CPixMap.h"

SInkExtent MeasureInk(const CBmpFont& font, CGlyph& glyph)
{
    SInkExtent ink;
    if (!glyph.HasBitmap() || glyph.GetWidth() == 0 || glyph.GetHeight() == 0)
        return ink;
    // Bounds from the box, y downward, the origin on the baseline.
    CPixMap pixmap;
    glyph.GetPixMap(pixmap, false);
    font.SetupPixMap(pixmap);
    const PixRect& b = pixmap.Bounds();
    const uint32_t white = pixmap.WhiteValue();
    for (int32_t y = b.top; y < b.bottom; ++y)
        for (int32_t x = b.left; x < b.right; ++x)
            if (pixmap.GetPixel(x, y) != white)
            {
                // Rows run downward, so the first inked row gives the top: ink in rows -7 to 1
                // yields top 7 and depth 2.
                if (!ink.inked)
                    ink.top = -y;
                ink.inked = true;
                ink.depth = std::max(ink.depth, y + 1);
                break;
            }
    return ink;
}

namespace
{
// The highest top or the deepest depth of the ink of the named glyphs, or
// of every glyph when names is empty; false when none has ink.
bool Reach(const CBmpFont& font, std::initializer_list<const char*> names, bool depth, int32_t& reach)
{
    bool any = false;
    reach = 0;
    auto take = [&](CGlyph* glyph) {
        const SInkExtent ink = glyph ? MeasureInk(font, *glyph) : SInkExtent{};
        if (!ink.inked)
            return;
        const int32_t value = depth ? ink.depth : ink.top;
        // The first value replaces the initial 0 because a top can be negative, when all ink lies
        // below the baseline.
        reach = any ? std::max(reach, value) : value;
        any = true;
    };
    if (names.size() == 0)
        for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
            take(font.GetGlyph(i));
    for (const char* name : names)
        take(font.GetGlyph(font.FindGlyphByName(name, true).glyph));
    return any;
}
} // namespace

SKeyDimensions MeasureKeyDimensions(const CBmpFont& font)
{
    SKeyDimensions d;
    // The second call runs only when no named glyph has ink. A failed Reach leaves 0, hence the
    // explicit -1.
    if (!Reach(font, {"B", "D", "I", "J", "K"}, false, d.ascent) && !Reach(font, {}, false, d.ascent))
        d.ascent = -1;
    if (!Reach(font, {"g", "j", "p", "q"}, true, d.descent) && !Reach(font, {}, true, d.descent))
        d.descent = -1;
    if (!Reach(font, {"H", "I", "K", "L", "B", "E", "F"}, false, d.capHeight))
        d.capHeight = -1;
    if (!Reach(font, {"x", "y", "v", "w"}, false, d.xHeight))
        d.xHeight = -1;
    // Integer division drops the fraction: 11 + 3 gives 280 / 100 = 2.
    if (d.ascent >= 0 && d.descent >= 0)
        d.lineGap = (d.ascent + d.descent) * 20 / 100;
    return d;
}
