// The GDEF table built from the glyphs' classes and ligature carets: put
// into a font, fontTools reads back what the glyphs hold and ots-sanitize
// takes it; a table 16-bit offsets cannot hold is refused, glyphs past
// 16-bit ids are left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "OpenTypeTestSupport.h"
#include "outline/engine/DATABLOCK.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"

using namespace ottest;

namespace {

// A font of n empty glyphs.
void AddGlyphs(FONT& font, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        font.glyphs.push_back(new GLYPH(1));
}

void SetGDEF(FONT& font, int32_t g, int16_t glyphClass, const std::vector<int16_t>& carets = {})
{
    GLYPH* glyph = font.glyphs[size_t(g)];
    if (!glyph->anchors)
        glyph->anchors = new GLYPHANCHORS();
    glyph->anchors->glyphClass = glyphClass;
    for (int16_t x : carets) {
        DATABLOCK caret;
        caret.value = x;
        caret.id = 3; // a point number the table does not carry
        glyph->anchors->carets.push_back(caret);
    }
}

uint16_t Get16(const std::vector<uint8_t>& b, size_t at) { return uint16_t((b[at] << 8) | b[at + 1]); }

// What fontTools reads from the table put into an empty font of n glyphs
// (or into the font at path), after ots-sanitize has taken the font.
std::string ReadBack(const std::vector<uint8_t>& table, const std::string& font)
{
    const auto dir = TempDir();
    const auto bin = dir / "gdef.bin", out = dir / "gdef.ttf";
    EXPECT_TRUE(WriteFile(bin, table));
    std::string dump, report;
    EXPECT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_gdef_table.py") + " " + Quote(bin) + " " +
                             Quote(out) + " " + font,
                         &dump),
              0)
        << "fontTools (package python3-fonttools) failed";
    EXPECT_EQ(RunCommand("ots-sanitize " + Quote(out) + " " + Quote(dir / "sanitized.ttf") + " 2>&1", &report), 0)
        << "ots-sanitize (package opentype-sanitizer): " << report;
    std::filesystem::remove_all(dir);
    return dump;
}

std::string Glyphs(int32_t n) { return "--glyphs " + std::to_string(n); }

} // namespace

TEST(GDEFBuild, ClassesAndCaretsReadBackWithFontTools)
{
    struct Case {
        const char* what;
        uint32_t flags;
        // Offsets of GlyphClassDef and LigCaretList in the header.
        uint16_t classDef, caretList;
        // Class ranges written (0 without a class definition).
        uint16_t ranges;
        const char* expected;
    };
    // Glyphs 1 and 2 class 1, 3 ligature with carets out of order, 4 has a
    // record of class 0, 5 and 6 marks, 7 a component with the carets of 3,
    // 8 base, 9 class 5 and 10 class -1 (no GDEF
    // classes), 11 no record, 12 a base with a negative caret.
    const Case cases[] = {
        {"classes", 1, 12, 0, 6,
         "version 0x00010000 attach 0 markattach 0\n"
         "class g1 1\nclass g2 1\nclass g3 2\nclass g5 3\nclass g6 3\nclass g7 4\nclass g8 1\nclass g12 1\n"},
        {"carets", 4, 0, 12, 0,
         "version 0x00010000 attach 0 markattach 0\n"
         "caret g3 300\ncaret g3 600\ncaret g7 300\ncaret g7 600\ncaret g12 -40\n"},
        {"both, other bits ignored", 0xFF, 12, 12 + 4 + 6 * 6, 6,
         "version 0x00010000 attach 0 markattach 0\n"
         "class g1 1\nclass g2 1\nclass g3 2\ncaret g3 300\ncaret g3 600\nclass g5 3\nclass g6 3\n"
         "class g7 4\ncaret g7 300\ncaret g7 600\nclass g8 1\nclass g12 1\ncaret g12 -40\n"},
    };
    FONT font(1);
    AddGlyphs(font, 13);
    SetGDEF(font, 1, 1);
    SetGDEF(font, 2, 1);
    SetGDEF(font, 3, 2, {600, 300});
    SetGDEF(font, 4, 0);
    SetGDEF(font, 5, 3);
    SetGDEF(font, 6, 3);
    SetGDEF(font, 7, 4, {300, 600});
    SetGDEF(font, 8, 1);
    SetGDEF(font, 9, 5);
    SetGDEF(font, 10, -1);
    SetGDEF(font, 12, 1, {-40});
    for (const Case& c : cases) {
        int32_t error = 1;
        const std::vector<uint8_t> table = OT_DATA::BuildGDEFTable(&font, c.flags, &error);
        EXPECT_EQ(error, 0) << c.what;
        ASSERT_GE(table.size(), 12u) << c.what;
        EXPECT_EQ(Get32(table, 0), 0x00010000u) << c.what;
        EXPECT_EQ(Get16(table, 4), c.classDef) << c.what;
        EXPECT_EQ(Get16(table, 6), 0) << c.what;
        EXPECT_EQ(Get16(table, 8), c.caretList) << c.what;
        EXPECT_EQ(Get16(table, 10), 0) << c.what;
        if (c.classDef) {
            EXPECT_EQ(Get16(table, c.classDef), 2) << c.what;
            EXPECT_EQ(Get16(table, c.classDef + 2u), c.ranges) << c.what;
        }
        if (c.caretList) {
            // Glyphs 3 and 7 share one LigGlyph.
            EXPECT_EQ(Get16(table, c.caretList + 2u), 3) << c.what;
            EXPECT_EQ(Get16(table, c.caretList + 4u), Get16(table, c.caretList + 6u)) << c.what;
        }
        EXPECT_EQ(ReadBack(table, Glyphs(13)), c.expected) << c.what;
    }
}

TEST(GDEFBuild, NothingToWriteIsEmpty)
{
    FONT font(1);
    AddGlyphs(font, 4);
    font.glyphs.push_back(nullptr);
    int32_t error = 1;
    EXPECT_TRUE(OT_DATA::BuildGDEFTable(nullptr, 5, &error).empty());
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(OT_DATA::BuildGDEFTable(&font, 5).empty()) << "no anchor records";
    SetGDEF(font, 1, 0);
    EXPECT_TRUE(OT_DATA::BuildGDEFTable(&font, 5).empty()) << "class 0 and no carets";
    SetGDEF(font, 2, 2);
    error = 1;
    EXPECT_TRUE(OT_DATA::BuildGDEFTable(&font, 4, &error).empty()) << "a class but only carets asked for";
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(OT_DATA::BuildGDEFTable(&font, 0).empty());
    SetGDEF(font, 2, 2, {250});
    EXPECT_TRUE(OT_DATA::BuildGDEFTable(&font, 2).empty()) << "attachment points are not written";
    EXPECT_EQ(OT_DATA::BuildGDEFTable(&font, 4).size(), 12u + 4 + 2 + (2 + 2 + 4) + 6);
}

TEST(GDEFBuild, ImportedClassesAndCaretsComeBackAsTheFontHadThem)
{
    // DejaVu Sans with a GDEF of classes, attachment points and carets by
    // position and by contour point; the carets come back by coordinate, in
    // increasing order (the fixture's points of "fl" lie right to left).
    const auto dir = TempDir();
    const auto path = dir / "source.ttf";
    std::string fixture;
    ASSERT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("outline_gdef_fixture.py") + " " +
                             Quote(DejaVuSans()) + " " + Quote(path),
                         &fixture),
              0);
    std::string expected = "version 0x00010000 attach 0 markattach 0\n";
    std::istringstream lines(fixture);
    std::string caretsOf;
    std::vector<int32_t> carets;
    auto flush = [&]() {
        std::sort(carets.begin(), carets.end());
        for (int32_t x : carets)
            expected += "caret " + caretsOf + " " + std::to_string(x) + "\n";
        carets.clear();
    };
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string kind, name;
        int32_t x = 0;
        words >> kind >> name >> x;
        if (kind != "caret" || name != caretsOf)
            flush();
        if (kind == "class")
            expected += line + "\n";
        else if (kind == "caret") {
            caretsOf = name;
            carets.push_back(x);
        }
    }
    flush();
    EXPECT_NE(fixture.find("caret fl 584 5\ncaret fl 408 7\n"), std::string::npos) << fixture;
    ASSERT_NE(expected.find("caret fl "), std::string::npos) << fixture;
    const std::vector<uint8_t> bytes = ReadFile(path);
    FONT font(1);
    OT_DATA layout;
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), int64_t(bytes.size()));
    OTF_READER reader;
    reader.layout = &layout;
    ASSERT_EQ(ImportOpenTypeFont(reader, &stream, &font, 0), 0);
    const std::vector<uint8_t> table = OT_DATA::BuildGDEFTable(&font, 5);
    ASSERT_FALSE(table.empty());
    EXPECT_EQ(ReadBack(table, Quote(path)), expected);
    std::filesystem::remove_all(dir);
}

TEST(GDEFBuild, GlyphIdsPast16BitsAreLeftOut)
{
    FONT font(1);
    font.glyphs.assign(70001, nullptr);
    for (int32_t g : {65533, 65534, 65535, 65536, 70000})
        font.glyphs[size_t(g)] = new GLYPH(1);
    SetGDEF(font, 65533, 1);
    SetGDEF(font, 65534, 1, {100});
    SetGDEF(font, 65535, 1, {200});
    SetGDEF(font, 65536, 2, {300});
    SetGDEF(font, 70000, 2, {400});
    int32_t error = 1;
    const std::vector<uint8_t> table = OT_DATA::BuildGDEFTable(&font, 5, &error);
    EXPECT_EQ(error, 0);
    // One range, 65533 to 65534 of class 1.
    ASSERT_EQ(table.size(), 12u + 10 + (4 + 2 + 8 + 6));
    EXPECT_EQ(Get16(table, 4), 12);
    EXPECT_EQ(Get16(table, 14), 1);
    EXPECT_EQ(Get16(table, 16), 65533);
    EXPECT_EQ(Get16(table, 18), 65534);
    EXPECT_EQ(Get16(table, 20), 1);
    // One ligature glyph, 65534, caret 100.
    const size_t carets = Get16(table, 8);
    ASSERT_EQ(carets, 22u);
    EXPECT_EQ(Get16(table, carets + 2), 1);
    const size_t ligGlyph = carets + Get16(table, carets + 4);
    EXPECT_EQ(Get16(table, ligGlyph), 1);
    EXPECT_EQ(Get16(table, ligGlyph + Get16(table, ligGlyph + 2)), 1);
    EXPECT_EQ(Get16(table, ligGlyph + Get16(table, ligGlyph + 2) + 2u), 100);
    const size_t coverage = carets + Get16(table, carets);
    EXPECT_EQ(Get16(table, coverage), 1);
    EXPECT_EQ(Get16(table, coverage + 2), 1);
    EXPECT_EQ(Get16(table, coverage + 4), 65534);
}

TEST(GDEFBuild, PartsPastSixteenBitOffsets)
{
    // Glyphs 1 to 10924 alternate classes 1 and 2: a class definition too
    // long for the caret list's offset to pass over.
    constexpr int32_t kGlyphs = 10925;
    FONT font(1);
    AddGlyphs(font, kGlyphs);
    std::string classes;
    for (int32_t g = 1; g < kGlyphs; ++g) {
        SetGDEF(font, g, int16_t(1 + g % 2));
        classes += "class g" + std::to_string(g) + " " + std::to_string(1 + g % 2) + "\n";
        if (g == 3)
            classes += "caret g3 250\n";
    }
    SetGDEF(font, 3, 2, {250});
    int32_t error = 1;
    std::vector<uint8_t> table = OT_DATA::BuildGDEFTable(&font, 5, &error);
    EXPECT_EQ(error, 0);
    // The caret list goes first.
    EXPECT_EQ(Get16(table, 8), 12);
    EXPECT_EQ(Get16(table, 4), 12 + (4 + 2 + 8 + 6));
    EXPECT_EQ(ReadBack(table, Glyphs(kGlyphs)), "version 0x00010000 attach 0 markattach 0\n" + classes);

    // 5460 glyphs with a caret each: a caret list that fits alone but not
    // beside that class definition.
    for (int32_t g = 1; g <= 5460; ++g)
        SetGDEF(font, g, int16_t(1 + g % 2), {int16_t(g)});
    table = OT_DATA::BuildGDEFTable(&font, 5, &error);
    EXPECT_TRUE(table.empty());
    EXPECT_EQ(error, kOTErrCounts);
    table = OT_DATA::BuildGDEFTable(&font, 4, &error);
    EXPECT_EQ(error, 0);
    // Glyph 3 has two carets.
    EXPECT_EQ(table.size(), 12u + 4 + 2 * 5460 + 8 * 5459 + 14 + 4 + 2 * 5460);
    table = OT_DATA::BuildGDEFTable(&font, 1, &error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(table.size(), 12u + 4 + 6 * (kGlyphs - 1));

    // Past the LigGlyph offsets of the caret list itself.
    for (int32_t g = 5461; g <= 7000; ++g)
        SetGDEF(font, g, 1, {int16_t(g)});
    EXPECT_TRUE(OT_DATA::BuildGDEFTable(&font, 4, &error).empty());
    EXPECT_EQ(error, kOTErrCounts);
}

TEST(GDEFBuild, CaretsOfOneGlyphPastItsOffsets)
{
    FONT font(1);
    AddGlyphs(font, 2);
    std::vector<int16_t> carets(10922);
    for (size_t i = 0; i < carets.size(); ++i)
        carets[i] = int16_t(i);
    SetGDEF(font, 1, 2, carets);
    int32_t error = 1;
    const std::vector<uint8_t> table = OT_DATA::BuildGDEFTable(&font, 4, &error);
    EXPECT_EQ(error, 0);
    // The coverage goes first: its offset could not pass over the LigGlyph.
    ASSERT_EQ(table.size(), 12u + 4 + 2 + 6 + (2 + 6 * 10922));
    EXPECT_EQ(Get16(table, 12), 6);
    EXPECT_EQ(Get16(table, 16), 12);
    // The last caret value lies 65530 bytes into its LigGlyph.
    EXPECT_EQ(Get16(table, 24 + 2 + 2 * 10921), 65530);
    std::string expected = "version 0x00010000 attach 0 markattach 0\n";
    for (int16_t x : carets)
        expected += "caret g1 " + std::to_string(x) + "\n";
    EXPECT_EQ(ReadBack(table, Glyphs(2)), expected);
    SetGDEF(font, 1, 2, {-1});
    EXPECT_TRUE(OT_DATA::BuildGDEFTable(&font, 4, &error).empty());
    EXPECT_EQ(error, kOTErrCounts);
}
