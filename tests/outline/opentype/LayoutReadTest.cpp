// GDEF, GPOS and GSUB read into the layout model, checked against ttx's dump
// of DejaVu Sans and against small hand-made tables.
#include <gtest/gtest.h>

#include <sstream>

#include "LayoutDump.h"
#include "LayoutTestSupport.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"

using namespace ottest;

namespace {

std::string FirstDifferentLine(const std::string& ours, const std::string& theirs)
{
    std::istringstream a(ours), b(theirs);
    std::string la, lb;
    for (int line = 1;; ++line) {
        const bool ga = bool(std::getline(a, la)), gb = bool(std::getline(b, lb));
        if (!ga && !gb)
            return "";
        if (!ga || !gb || la != lb)
            return "line " + std::to_string(line) + ":\n ours:   " + (ga ? la : "<end>") + "\n ttx:    " + (gb ? lb : "<end>");
    }
}

} // namespace

TEST(LayoutRead, DejaVuSansEqualsTtx)
{
    const std::vector<uint8_t> bytes = ReadFile(DejaVuSans());
    ASSERT_FALSE(bytes.empty()) << DejaVuSans() << " missing (fonts-dejavu-core)";
    LoadedLayout layout;
    LoadLayout(bytes, layout);
    EXPECT_EQ(layout.gdef, 0);
    EXPECT_EQ(layout.gpos, 0);
    EXPECT_EQ(layout.gsub, 0);
    const std::filesystem::path ttx = TempDir() / "layout.ttx";
    ASSERT_EQ(RunCommand("ttx -q -t GlyphOrder -t GDEF -t GSUB -t GPOS -o " + Quote(ttx) + " " + Quote(DejaVuSans())), 0)
        << "ttx (package fonttools) failed";
    const std::string script = std::string(kPython) + " " + ToolScript("outline_layout_dump.py");
    std::string expected, order;
    ASSERT_EQ(RunCommand(script + " " + Quote(ttx), &expected), 0);
    ASSERT_EQ(RunCommand(script + " --glyph-order " + Quote(ttx), &order), 0);
    std::filesystem::remove(ttx);
    // The engine import names a few glyphs its own way; the dump speaks of
    // glyphs by the font's names, and every reference carries the engine's.
    std::istringstream names(order);
    for (std::string n; std::getline(names, n);)
        DumpGlyphNames().push_back(n);
    ASSERT_EQ(DumpGlyphNames().size(), size_t(layout.font.GetGlyphCount()));
    const std::string ours = DumpLayout(layout.data);
    DumpGlyphNames().clear();
    EXPECT_EQ(FirstDifferentLine(ours, expected), "");
    int32_t references = 0, misnamed = 0;
    for (const auto& l : layout.data.lookups)
        for (const auto& s : l->subtables)
            s->ForEachList([&](const OT_COVERAGE& list) {
                for (const OT_GLYPHREF& g : list.glyphs) {
                    ++references;
                    const GLYPH* glyph = layout.font.GetGlyph(g.glyphIndex);
                    misnamed += !glyph || !glyph->name || g.name != glyph->name;
                }
            });
    EXPECT_GT(references, 8000);
    EXPECT_EQ(misnamed, 0);
    // Every kind the font uses is there: 56 lookups of both tables.
    EXPECT_EQ(layout.data.lookups.size(), 56u);
    EXPECT_GT(expected.size(), 100000u);
}
