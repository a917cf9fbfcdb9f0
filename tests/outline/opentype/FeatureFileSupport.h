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

// The glyph names of the font in glyph order, one a line.
inline std::string GlyphOrderText(const FONT& font)
{
    std::string order;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i) {
        const GLYPH* g = font.GetGlyph(i);
        order += std::string(g && g->name ? g->name : "") + "\n";
    }
    return order;
}

// Writes the feature text and the font's glyph order beside rebuilt and
// compiles the text with feaLib onto the font into rebuilt; the tool's
// output goes to log. False when a file cannot be written or feaLib fails.
inline bool CompileLayout(const std::filesystem::path& font, const FONT& engine, const std::string& feature,
                          const std::filesystem::path& rebuilt, std::string& log)
{
    const auto fea = rebuilt.string() + ".fea", names = rebuilt.string() + ".names";
    const std::string order = GlyphOrderText(engine);
    if (!WriteFile(fea, std::vector<uint8_t>(feature.begin(), feature.end())) ||
        !WriteFile(names, std::vector<uint8_t>(order.begin(), order.end())))
        return false;
    return RunCommand(std::string(kPython) + " " + ToolScript("outline_kerning_expand.py") + " compile-layout " +
                          Quote(font) + " " + Quote(fea) + " " + Quote(rebuilt) + " " + Quote(names) + " 2>&1",
                      &log) == 0;
}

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
    const std::string order = GlyphOrderText(engine);
    return WriteFile(fea, std::vector<uint8_t>(body.begin(), body.end())) &&
           WriteFile(names, std::vector<uint8_t>(order.begin(), order.end()));
}

} // namespace ottest
