// A named glyph-set stream from hostile bytes, read into a small font.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHSET.h"
#include "outline/font/FONT.h"
#include "outline/font/GlyphSetNamed.h"

// Reads a named glyph set against a font of three glyphs, resolves the references of each glyph
// read, and writes the set again without comparing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    FONT font(0);
    for (const char* n : {"A", "acute", "B"}) {
        auto* g = new GLYPH(1);
        g->SetName(n, 0);
        font.glyphs.push_back(g);
    }
    GLYPHSET set;
    NAMEDGLYPHSET state;
    ReadNamedGlyphSet(set, state, data, static_cast<int32_t>(size), 0, font, 0);
    // The state filled by the reader is needed here, so resolving must follow the reading; the
    // writer below gets a fresh one.
    for (int32_t i = 0; i < set.Count(); ++i)
        ResolveReferences(set, state, i, font);
    if (set.Count() > 0) {
        NAMEDGLYPHSET again;
        WriteNamedGlyphSet(set, again, 0, font, 0);
    }
    return 0;
}
