// The metamorphosis table written from chains and substitution pairs:
// fontTools reads the 'morx' form back, HarfBuzz applies both forms; and the
// readable dump of a table.
#include <gtest/gtest.h>

#include <sstream>

#include "OpenTypeTestSupport.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/CMORPH.h"

using namespace ottest;

namespace {

// One chain, one feature ('smcp', enabled by default), one noncontextual
// subtable with the pairs (glyphs 1 to 5 are A B C D quotedblleft).
CMORPH Table(int32_t morx, std::initializer_list<std::pair<uint16_t, uint16_t>> pairs)
{
    CMORPH table(nullptr, morx);
    CMORPH_CHAIN chain;
    chain.defaultFlags = 1;
    chain.features.push_back({3, 4, 1, 0xFFFFFFFE});
    CMORPH_CHAIN_SUBTABLE sub;
    sub.coverage = 0x20000004;
    sub.subFeatureFlags = 1;
    for (const auto& [g, s] : pairs)
        sub.AddPair(g, s);
    chain.subtables.push_back(std::move(sub));
    CMORPH_CHAIN_SUBTABLE ligatures;
    ligatures.coverage = 2;
    ligatures.subFeatureFlags = 1;
    ligatures.AddPair(1, 2);
    ligatures.AddLigature({1, 2}, 3);
    chain.subtables.push_back(std::move(ligatures));
    table.chains.push_back(std::move(chain));
    return table;
}

std::string Shape(const std::filesystem::path& font, const char* text)
{
    std::string out;
    EXPECT_EQ(RunCommand("hb-shape --no-positions " + Quote(font) + " '" + std::string(text) + "'", &out), 0)
        << "hb-shape (package libharfbuzz-bin) failed";
    return out;
}

} // namespace

TEST(MorphTableWrite, PairsReadBackAndApply)
{
    const auto dir = TempDir();
    const std::string tool = std::string(kPython) + " " + ToolScript("outline_font_values.py");
    for (int32_t morx : {1, 0}) {
        // Pairs out of order, a glyph twice (the first counts).
        CMORPH table = Table(morx, {{4, 5}, {1, 3}, {4, 1}, {2, 4}});
        EXPECT_TRUE(table.HasContent()); // the pair given to the ligature subtable went nowhere
        const std::vector<uint8_t> bytes = table.Write();
        ASSERT_FALSE(bytes.empty());
        // The ligature subtable is not written: one subtable in the chain.
        EXPECT_EQ(Get32(bytes, 0), morx ? 0x00020000u : 0x00010000u);
        EXPECT_EQ(Get32(bytes, 4), 1u);
        const auto bin = dir / "table.bin", font = dir / "morph.ttf";
        ASSERT_TRUE(WriteFile(bin, bytes));
        const char* tag = morx ? "morx" : "mort";
        ASSERT_EQ(RunCommand(tool + " morph " + Quote(font) + " " + Quote(bin) + " " + tag), 0);
        if (morx) {
            std::string map;
            ASSERT_EQ(RunCommand(tool + " morphmap " + Quote(font), &map), 0);
            EXPECT_EQ(map, "A C\nB D\nD quotedblleft\n");
        }
        EXPECT_EQ(Shape(font, "ABCD"), "[C=0|D=1|C=2|quotedblleft=3]\n") << tag;
        // Our reader takes it back as written.
        CMORPH back(nullptr, morx);
        ASSERT_EQ(back.Read(bytes.data(), uint32_t(bytes.size())), 0);
        ASSERT_EQ(back.chains.size(), 1u);
        ASSERT_EQ(back.chains[0].subtables.size(), 1u);
        EXPECT_EQ(back.chains[0].subtables[0].coverage, 0x20000004u);
        std::vector<std::pair<uint16_t, uint16_t>> seen;
        back.WalkLookup(back.chains[0].subtables[0].data, [&](uint16_t g, uint16_t s) {
            if (g != 0xFFFF)
                seen.emplace_back(g, s);
        });
        EXPECT_EQ(seen, (std::vector<std::pair<uint16_t, uint16_t>>{{1, 3}, {2, 4}, {4, 5}}));
    }
    std::filesystem::remove_all(dir);
}

TEST(MorphTableWrite, NothingToWrite)
{
    CMORPH table = Table(1, {});
    EXPECT_TRUE(table.Write().empty());
    EXPECT_FALSE(table.HasContent());
    CMORPH_CHAIN_SUBTABLE other;
    other.coverage = 1; // contextual: takes neither pairs nor ligatures
    other.AddPair(1, 2);
    other.AddLigature({1, 2}, 3);
    EXPECT_TRUE(other.pairs.empty());
    EXPECT_TRUE(other.ligatures.empty());
    EXPECT_FALSE(other.HasContent());
    uint16_t type = 9, setting = 9;
    EXPECT_TRUE(FindAATFeatureByTag(AATFeatureTag(3, 4), type, setting));
    EXPECT_EQ(type, 3);
    EXPECT_EQ(setting, 4);
    EXPECT_FALSE(FindAATFeatureByTag(0x78787878, type, setting));
    EXPECT_EQ(type, 0);
    EXPECT_EQ(setting, 0);
}

TEST(MorphTableWrite, DumpText)
{
    CMORPH written = Table(1, {{1, 3}});
    const std::vector<uint8_t> bytes = written.Write();
    CMORPH table(nullptr, 1);
    ASSERT_EQ(table.Read(bytes.data(), uint32_t(bytes.size())), 0);
    table.chains[0].subtables[0].subFeatureFlags = 2; // no feature enables it now
    table.chains[0].subtables.push_back(table.chains[0].subtables[0]);
    table.chains[0].subtables[1].subFeatureFlags = 1;
    table.chains[0].subtables[1].coverage |= 0x40000000;
    std::ostringstream out;
    table.Dump(out);
    EXPECT_EQ(out.str(), " 0 type: 00000003, select: 00000004, enable: 00000001, disable: FFFFFFFE\n"
                         "\n"
                         "No definition found for 00000002 (LTR)\n"
                         "Coverage: 20000004, flags: 00000002\n"
                         "Format: 6\n"
                         " 1(\?\?\?NO FONT\?\?\?) => 3(\?\?\?NO FONT\?\?\?)\n"
                         " 65535(\?\?\?NO FONT\?\?\?) => 0(\?\?\?NO FONT\?\?\?)\n"
                         "\n"
                         "00000001 (RTL) as 'smcp'\n"
                         "Coverage: 60000004, flags: 00000001\n"
                         "Format: 6\n"
                         " 1(\?\?\?NO FONT\?\?\?) => 3(\?\?\?NO FONT\?\?\?)\n"
                         " 65535(\?\?\?NO FONT\?\?\?) => 0(\?\?\?NO FONT\?\?\?)\n"
                         "\n");
}

TEST(MorphTableWrite, DumpTextOfTheOlderFormNamesGlyphs)
{
    // Glyph 1 is named, glyph 2's slot is empty, glyph 3 is past the font.
    FONT font(1);
    font.glyphs = {new GLYPH(1), new GLYPH(1), nullptr};
    font.glyphs[1]->SetName("A", 0);
    const std::vector<uint8_t> bytes = Table(0, {{1, 3}, {2, 1}}).Write();
    CMORPH table(&font, 0);
    ASSERT_EQ(table.Read(bytes.data(), uint32_t(bytes.size())), 0);
    std::ostringstream out;
    table.Dump(out);
    // The 16-bit coverage of the older form, in decimal.
    EXPECT_EQ(out.str(), " 0 type: 00000003, select: 00000004, enable: 00000001, disable: FFFFFFFE\n"
                         "\n"
                         "00000001 (LTR) as 'smcp'\n"
                         "Coverage: 8196, flags: 00000001\n"
                         "Format: 6\n"
                         " 1(A) => 3(\?\?\?ORPHAN\?\?\?)\n"
                         " 2(\?\?\?ORPHAN\?\?\?) => 1(A)\n"
                         " 65535(\?\?\?ORPHAN\?\?\?) => 0()\n"
                         "\n");
}
