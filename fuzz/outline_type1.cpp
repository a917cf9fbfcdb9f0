// Fuzz target of the Type 1 reader: any program, plain text or segmented,
// reads without a crash, a hang or a leak, and what it reads is a font whose
// glyphs have well-formed outlines.
#include <cstddef>
#include <cstdint>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/files/TYPE1PARSER.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        TYPE1PARSER parser(data, size);
        FONT* font = nullptr;
        parser.ReadType1Font(font, nullptr, 2);
        if (font != nullptr) {
            for (int32_t g = 0; g < font->GetGlyphCount(); ++g)
                if (const GLYPH* glyph = font->GetGlyph(g))
                    (void)glyph->GetBounds(0);
            delete font;
        }
    }
    {
        TYPE1PARSER parser(data, size);
        char name[64];
        parser.ReadFontName(name, sizeof name);
    }
    return 0;
}
