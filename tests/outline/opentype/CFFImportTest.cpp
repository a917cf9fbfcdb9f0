// CFF outlines read into engine glyphs, checked against fontTools' reading
// of the same file; a CFF2 font without variations among them.
#include <gtest/gtest.h>

#include <tuple>

#include "OpenTypeTestSupport.h"
#include "OutlineDump.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/CFF_READER.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"

using namespace ottest;

namespace {

// Runs the fontTools dump script on the font and returns what it prints. As the function returns a
// string it can only use EXPECT, not ASSERT, so after a failed run it still hands back what was
// captured and the caller's checks on names and sizes must stop the test.
std::string Expected(const std::filesystem::path& font)
{
    std::string out;
    const int rc = RunCommand(std::string(kPython) + " " + ToolScript("outline_dump.py") + " " + Quote(font), &out);
    EXPECT_EQ(rc, 0) << "outline_dump.py failed for " << font;
    return out;
}

} // namespace

// Imports the fixture with option bits 0x2FF, dumps the glyphs as text and compares that with the
// fontTools dump of the same file. The names taken from the expected dump also drive our own dump,
// so both sides list the glyphs under the same labels.
TEST(CFFImport, EveryGlyphEqualsFontTools)
{
    const std::vector<uint8_t> bytes = ReadFile(CffFixture());
    ASSERT_FALSE(bytes.empty()) << CffFixture();
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    FONT font(1);
    ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &font, 0x2FF), 0);
    const std::string expected = Expected(CffFixture());
    const std::vector<std::string> names = NamesOf(expected);
    // The loop below indexes font.glyphs by position in names, so unequal sizes have to end the
    // test here.
    ASSERT_EQ(names.size(), font.glyphs.size());
    // Our glyph names are the CFF charset's, the ones fontTools shows.
    for (size_t g = 0; g < names.size(); ++g) {
        // A null slot has no name to read and is passed over.
        if (font.glyphs[g]) {
            EXPECT_STREQ(font.glyphs[g]->name, names[g].c_str()) << g;
        }
    }
    // Without this floor, two dumps that were both nearly empty would compare as equal and the
    // test would prove nothing.
    EXPECT_GT(expected.size(), 100000u); // every glyph's outline is compared
    const std::string ours = DumpGlyphs(font, names);
    EXPECT_EQ(FirstDifference(ours, expected), "");
    EXPECT_EQ(font.info.unitsPerEm, 1000);
    EXPECT_EQ(font.info.fontName, "NimbusSans-Regular");
    EXPECT_EQ(font.info.familyName, "Nimbus Sans");
}

// Rebuilds, from the imported master values, the same text the Python script prints, so one string
// comparison covers the arrays and the scalars together.
TEST(CFFImport, PrivateDictHintingValuesEqualFontTools)
{
    const std::vector<uint8_t> bytes = ReadFile(CffFixture());
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    FONT font(1);
    ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &font, 0), 0);
    const MASTERVALUES& v = font.masterValues[0];
    std::string ours;
    // Labels by array index: names[a] must belong to array a of MASTERVALUES, and there must be
    // one for each a below kArrays.
    const char* names[] = {"BlueValues", "OtherBlues", "FamilyBlues", "FamilyOtherBlues", "StemSnapH", "StemSnapV"};
    for (int32_t a = 0; a < MASTERVALUES::kArrays; ++a) {
        ours += names[a];
        // Each value is written with a blank before it, so an array with count 0 leaves just its
        // name on the line.
        for (int32_t i = 0; i < ClampedCount(font.info.blueCounts[size_t(a)], MASTERVALUES::Array(a)); ++i)
            ours += " " + std::to_string(v.Value(MASTERVALUES::Array(a), i));
        ours += "\n";
    }
    char line[160];
    // The script has to print in this very form: %g rounds BlueScale to six significant digits,
    // and the lines follow in this order.
    std::snprintf(line, sizeof line, "BlueScale %g\nBlueShift %d\nBlueFuzz %d\nStdHW %d\nStdVW %d\n", v.blueScale,
                  v.blueShift, v.blueFuzz, v.stdHW, v.stdVW);
    ours += line;
    std::string expected;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_cff_private.py") + " " + Quote(CffFixture()),
                         &expected),
              0);
    EXPECT_EQ(ours, expected);
    // A stem per snap width, the standard one first.
    ASSERT_FALSE(font.tt.horizontalStems.empty());
    // Index 0 is the standard width, and the stem's name is built from it: a width of 85 would be
    // named "y: 85".
    EXPECT_EQ(font.tt.horizontalStems[0].width, v.stdHW);
    EXPECT_EQ(font.tt.horizontalStems[0].name, "y: " + std::to_string(v.stdHW));
    EXPECT_EQ(font.tt.verticalStems.size(), size_t(font.info.blueCounts[MASTERVALUES::kStemSnapV]));
}

TEST(CFFImport, TopDictBoxAndMatrixAndZonesFromBlueValues)
{
    // A font built by fontTools: FontBBox -20 -250 800 900, FontMatrix with a
    // slant, BlueValues -15 0 500 515 700 712, OtherBlues -250 -235; with and
    // without an MMFX table, which is accepted and not read.
    const std::filesystem::path dir = TempDir();
    // Both variants are held to the same expected values, which shows that the extra table changes
    // nothing in what is imported.
    for (const bool mmfx : {false, true}) {
        SCOPED_TRACE(mmfx ? "with MMFX" : "without MMFX");
        const std::filesystem::path file = dir / (mmfx ? "zones-mmfx.otf" : "zones.otf");
        std::string log;
        // The 2>&1 sends Python's error output into log, so a failing script shows its traceback
        // in the test message.
        ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("make_cff_zones_font.py") + " " + Quote(file) +
                                 (mmfx ? " mmfx" : "") + " 2>&1",
                             &log),
                  0)
            << log;
        const std::vector<uint8_t> bytes = ReadFile(file);
        TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
        OTF_READER reader;
        FONT font(1);
        ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &font, 0), 0);
        const MASTERVALUES& v = font.masterValues[0];
        EXPECT_EQ(std::vector<int>({v.fontBox.xMin, v.fontBox.yMin, v.fontBox.xMax, v.fontBox.yMax}),
                  std::vector<int>({-20, -250, 800, 900}));
        EXPECT_EQ(std::vector<double>(v.fontMatrix.begin(), v.fontMatrix.end()),
                  std::vector<double>({0.001, 0, 0.00025, 0.001, 0, 0}));
        std::string zones;
        for (const auto* list : {&font.tt.bottomZones, &font.tt.topZones})
            for (const ZONE& z : *list)
                zones += z.name + " " + std::to_string(z.position) + " " + std::to_string(z.width) + "\n";
        // A bottom zone is placed at its upper edge and a top zone at its lower one. The pair -15
        // 0 gives "b: 0" at 0 with width 15, and -250 -235 gives "b: 1" at -235. The pair 500 515
        // gives "t: 0" at 500, and 700 712 gives "t: 1" at 700 with width 12.
        EXPECT_EQ(zones, "b: 0 0 15\nb: 1 -235 15\nt: 0 500 15\nt: 1 700 12\n");
    }
    FONT font(1);
    // The missing font is reported even though there is no data either; with a font, null data of
    // length 0 is accepted.
    EXPECT_EQ(ReadMMFXTable(nullptr, 0, 0, nullptr), kCFFErrNoFont);
    EXPECT_EQ(ReadMMFXTable(nullptr, 0, 0, &font), 0);
    std::filesystem::remove_all(dir);
}

TEST(CFFImport, CFF2FontWithoutVariationsKeepsGlyphsThatDrawNothing)
{
    const std::filesystem::path dir = TempDir();
    const std::filesystem::path path = dir / "static-cff2.otf";
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("make_cff2_static_font.py") + " " + Quote(path)), 0);
    const std::vector<uint8_t> bytes = ReadFile(path);
    ASSERT_FALSE(bytes.empty());
    const std::string expected = Expected(path);
    const std::vector<std::string> names = NamesOf(expected);
    // Run with no option bits and with 0x2FF, since empty glyphs must survive under both.
    for (const int32_t options : {0, 0x2FF}) {
        TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
        OTF_READER reader;
        FONT font(1);
        ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &font, options), 0) << options;
        EXPECT_EQ(font.GetMasterCount(), 1);
        ASSERT_EQ(font.glyphs.size(), names.size());
        // Outlines, names, advances and codes as fontTools reads them: the
        // empty charstrings of space and nbspace are glyphs, not gaps.
        EXPECT_EQ(FirstDifference(DumpGlyphs(font, names), expected), "") << options;
        // The two blanks have different advances, 260 and 265, so a mix-up of the two glyphs would
        // show.
        for (const auto& [g, code, advance] : {std::tuple{1, 0x20, 260}, std::tuple{4, 0xA0, 265}}) {
            const GLYPH* glyph = font.glyphs[size_t(g)];
            ASSERT_NE(glyph, nullptr) << g;
            EXPECT_STREQ(glyph->name, names[size_t(g)].c_str());
            EXPECT_EQ(glyph->count, 0);
            EXPECT_EQ(glyph->advances[0].x, advance);
            ASSERT_EQ(glyph->GetUnicodeCount(), 1);
            EXPECT_EQ(glyph->GetUnicode(0), code);
        }
    }
    std::filesystem::remove_all(dir);
}
