#pragma once
// Shared body of the layout fuzz targets: any bytes read as one table (GDEF,
// GPOS or GSUB) into a layout container over a font of a few glyphs, then
// its kerning moved into the glyphs and the whole layout written as text.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OTLayout.h"

// Eight glyphs, some unnamed and one named "null".
inline void AddFuzzGlyphs(FONT& font)
{
    for (int i = 0; i < 8; ++i) {
        GLYPH* glyph = new GLYPH(1);
        if (i % 2)
            glyph->SetName(i == 3 ? "null" : "a", 0);
        font.glyphs.push_back(glyph);
    }
}

// kind: 0 GDEF, else the lookup kind (1 GPOS, 2 GSUB).
inline int RunLayoutTable(const uint8_t* data, size_t size, uint16_t kind)
{
    if (size > (1u << 20))
        return 0;
    FONT font(1);
    AddFuzzGlyphs(font);
    OT_DATA layout;
    // Eight glyphs need no millions of references: a smaller budget reaches
    // the same paths, the refusal past it among them, at a fraction of the cost.
    layout.maxGlyphRefs = int64_t{1} << 15;
    if (kind == 0) {
        layout.ReadGDEF(data, uint32_t(size), &font);
    } else {
        layout.ReadLayoutTable(data, uint32_t(size), kind, &font);
        // A second table into the same container, as GSUB follows GPOS.
        layout.ReadLayoutTable(data, uint32_t(size), kind == 1 ? 2 : 1, &font);
        layout.TransferKerning(&font, nullptr, nullptr);
        // The writers run the lookups that contextual rules name.
        layout.NameClasses();
        layout.NameSubstituteGlyphs(&font);
        layout.WriteFeatureFile(true);
        layout.WriteAaltFeature();
        std::ostringstream text;
        layout.WriteWholeFeatureFile(text, 0);
        layout.WriteVoltProject(text, &font);
    }
    return 0;
}
