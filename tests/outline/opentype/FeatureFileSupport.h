#pragma once
// The feature file the import writes for a font, and the glyph names it
// uses, saved for tools/outline_fea_check.py.
#include <sstream>

#include "OpenTypeTestSupport.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"

namespace ottest {

// Imports the font with a layout container and writes the whole feature
// file to fea and the glyph names in glyph order to names. False when the
// import fails.
inline bool WriteFeatureFileOf(const std::filesystem::path& font, const std::filesystem::path& fea,
                               const std::filesystem::path& names)
{
    const std::vector<uint8_t> bytes = ReadFile(font);
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    OT_DATA data;
    reader.layout = &data;
    FONT engine(1);
    if (ImportOpenTypeFont(reader, &stream, &engine, 0) != 0)
        return false;
    std::ostringstream text;
    data.WriteWholeFeatureFile(text, 0, &engine);
    const std::string body = text.str();
    std::string order;
    for (int32_t i = 0; i < engine.GetGlyphCount(); ++i) {
        const GLYPH* g = engine.GetGlyph(i);
        order += std::string(g && g->name ? g->name : "") + "\n";
    }
    return WriteFile(fea, std::vector<uint8_t>(body.begin(), body.end())) &&
           WriteFile(names, std::vector<uint8_t>(order.begin(), order.end()));
}

} // namespace ottest
