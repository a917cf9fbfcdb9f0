/*
 * Computes a line's ascent and descent from the font's dimensions and glyph bounds.
 */
#include "bmpfont/FontLineExtent.h"

#include <algorithm>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyphsList.h"

SLineExtent FontLineExtent(CBmpFont& font)
{
    const CFontDimensions& dims = font.GetDimensions();
    SLineExtent line{dims.FONT_ASCENT, dims.FONT_DESCENT};
    const SFontBounds box = font.GetGlyphs().GetBounds();
    if (box.width > 0 && box.height > 0)
    {
        line.ascent = std::max<int32_t>(line.ascent, box.yOffset + box.height);
        // Height 12 at yOffset -3 reaches 9 above the baseline and 3 below.
        line.descent = std::max<int32_t>(line.descent, -box.yOffset);
    }
    return line;
}
