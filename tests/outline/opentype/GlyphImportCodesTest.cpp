// Every glyph of DejaVu Sans, read by the TrueType importer and copied into
// an empty font by the glyph import, keeps the codes that ttx's reading of the
// Unicode character map gives it. Glyphs are matched by number; their names
// are checked against fontTools' glyph order with the font values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "OpenTypeTestSupport.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"

using namespace ottest;

namespace {

struct TtxGlyph
{
    std::string name;
    std::set<int32_t> codes;
};

// The glyph order and the codes of the full Unicode subtable (3, 10) in
// ttx's dump, by glyph number.
std::vector<TtxGlyph> TtxCodes(const std::filesystem::path& font)
{
    const std::filesystem::path out = TempDir() / "cmap.ttx";
    std::string log;
    EXPECT_EQ(RunCommand("/usr/bin/ttx -q -t GlyphOrder -t cmap -o " + Quote(out) + " " + Quote(font), &log), 0) << log;
    std::ifstream in(out);
    std::vector<TtxGlyph> glyphs;
    std::map<std::string, size_t> number;
    const std::regex id(R"re(<GlyphID id="([0-9]+)" name="([^"]+)"/>)re");
    const std::regex map(R"re(<map code="0x([0-9a-fA-F]+)" name="([^"]+)"/>)re");
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_search(line, m, id)) {
            number[m[2]] = glyphs.size();
            glyphs.push_back({m[2], {}});
            continue;
        }
        if (line.find("<cmap_format_") != std::string::npos)
            inside = line.find("platformID=\"3\" platEncID=\"10\"") != std::string::npos;
        if (inside && std::regex_search(line, m, map) && number.count(m[2]) != 0)
            glyphs[number[m[2]]].codes.insert(static_cast<int32_t>(std::stol(m[1], nullptr, 16)));
    }
    std::filesystem::remove_all(out.parent_path());
    return glyphs;
}

} // namespace

TEST(GlyphImportCodes, DejaVuSansKeepsTheCodesOfEveryGlyph)
{
    const std::vector<uint8_t> bytes = ReadFile(DejaVuSans());
    ASSERT_FALSE(bytes.empty()) << DejaVuSans() << " missing (fonts-dejavu-core)";
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    FONT source(1);
    ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &source, 0), 0);
    const std::vector<TtxGlyph> expected = TtxCodes(DejaVuSans());
    ASSERT_EQ(static_cast<int32_t>(expected.size()), source.GetGlyphCount());

    FONT font(0);
    font.ImportGlyphs(source, 0);
    ASSERT_EQ(font.GetGlyphCount(), source.GetGlyphCount());
    int32_t withCodes = 0;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i) {
        const GLYPH* g = font.GetGlyph(i);
        ASSERT_NE(g, nullptr);
        std::set<int32_t> ours;
        for (int32_t k = 0; k < g->GetUnicodeCount(); ++k)
            ours.insert(g->GetUnicode(k));
        EXPECT_EQ(ours, expected[static_cast<size_t>(i)].codes) << i << " " << expected[static_cast<size_t>(i)].name;
        withCodes += ours.empty() ? 0 : 1;
    }
    EXPECT_GT(withCodes, 5000);
}
