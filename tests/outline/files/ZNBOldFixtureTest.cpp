// A file of the older outline kind written by a Python script from the
// format's description (tools/znb_old_fixture.py), not by our writer: the
// reader takes its Type 1 hinting values, font information, zones, stems,
// encoding, glyphs with their hints, images and components, and kerning;
// the zone and stem probes read the same file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTDATA.h"
#include "outline/files/ZNBReader.h"
#include "outline/font/ENCODING.h"
#include "outline/font/FONT.h"
#include "sfnt/TTF_FILE.h"
#include "tests/outline/engine/OutlineTestSupport.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Fixture()
{
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("pm_znb_old_" + std::to_string(::getpid()) + ".znb");
    std::string log;
    EXPECT_EQ(outlinetest::RunCommand(std::string(outlinetest::kPython) + " " +
                                          outlinetest::ToolScript("znb_old_fixture.py") + " '" + path.string() +
                                          "' 2>&1",
                                      &log),
              0)
        << log;
    Bytes bytes = outlinetest::ReadFile(path);
    std::filesystem::remove(path);
    return bytes;
}

// The thresholds a stem of that width gets at 1000 units per em: the
// smallest ppem at which it draws 2 to 6 pixels.
int16_t Threshold(int32_t width, int32_t pixels)
{
    return static_cast<int16_t>(std::ceil(1000.0 * (2 * pixels - 1) / (2.0 * width)));
}

SPOINT PointOf(const GLYPH& g, int32_t node, int32_t point) { return Node::GetPoint(g.GetNode(node), 1, point, 0); }

} // namespace

TEST(ZNBOldFixture, TheReaderTakesEveryPartOfAnIndependentlyWrittenFile)
{
    const Bytes file = Fixture();
    ASSERT_GT(file.size(), 48u);
    TTF_FILE_RAM in(file.data(), static_cast<int64_t>(file.size()));
    ZNBReader reader(&in);
    FONT* raw = nullptr;
    ASSERT_EQ(reader.ReadOldFont(raw, 0), 1);
    std::unique_ptr<FONT> font(raw);
    EXPECT_EQ(reader.Version(), 0x00010203u);

    // Type 1 hinting values of master 0.
    const MASTERVALUES* m0 = font->GetMasterHinting(0);
    ASSERT_NE(m0, nullptr);
    struct ARRAYCASE
    {
        MASTERVALUES::Array array;
        std::vector<int32_t> values;
    };
    const ARRAYCASE arrays[] = {{MASTERVALUES::kBlueValues, {-15, 0, 700, 715}},
                                {MASTERVALUES::kOtherBlues, {-250, -240}},
                                {MASTERVALUES::kFamilyBlues, {-15, 0, 690, 705}},
                                {MASTERVALUES::kFamilyOtherBlues, {-260, -250}},
                                {MASTERVALUES::kStemSnapH, {31, 40}},
                                {MASTERVALUES::kStemSnapV, {85}}};
    for (const ARRAYCASE& c : arrays) {
        ASSERT_EQ(font->info.blueCounts[static_cast<size_t>(c.array)], static_cast<int32_t>(c.values.size()))
            << c.array;
        for (size_t i = 0; i < c.values.size(); ++i)
            EXPECT_EQ(m0->Value(c.array, static_cast<int32_t>(i)), c.values[i]) << c.array << " " << i;
    }
    EXPECT_NEAR(m0->blueScale, 0.039625, 1e-7);
    EXPECT_EQ(m0->blueShift, 7);
    EXPECT_EQ(m0->blueFuzz, 1);
    EXPECT_EQ(m0->stdHW, 31);
    EXPECT_EQ(m0->stdVW, 85);
    EXPECT_EQ(m0->forceBold, 1);
    EXPECT_EQ(m0->ascender, 770);
    EXPECT_EQ(m0->descender, -250);
    EXPECT_EQ(m0->capHeight, 700);
    EXPECT_EQ(m0->xHeight, 500);

    // Font information: the texts of 1038 and 1037 change places (in a ZNB
    // file 1038 fills the field that takes the font's Notice, 1037 the
    // other); the style flags follow the weight class and the italic angle.
    EXPECT_EQ(font->info.fontName, "OldKind-BoldItalic");
    EXPECT_EQ(font->info.familyName, "Old Kind");
    EXPECT_EQ(font->info.notice, "Notice text");
    EXPECT_EQ(font->info.copyright, "Copyright text");
    EXPECT_EQ(font->info.weightClass, 700);
    EXPECT_EQ(font->info.italicAngle, -12.0);
    EXPECT_EQ(font->info.styleFlags, 33);

    // TrueType values: 1000 units, ascender and descender of master 0 and
    // 7.5% of the 1020 units between them, 76.5 rounded half down.
    EXPECT_EQ(font->tt.unitsPerEm, 1000);
    EXPECT_EQ(font->tt.ascender, 770);
    EXPECT_EQ(font->tt.descender, -250);
    EXPECT_EQ(font->tt.smallVertical, 76);
    ASSERT_EQ(font->tt.topZones.size(), 2u);
    EXPECT_EQ(font->tt.topZones[1].position, 500);
    EXPECT_EQ(font->tt.topZones[1].width, 12);
    EXPECT_EQ(font->tt.topZones[1].name, "x-height");
    ASSERT_EQ(font->tt.bottomZones.size(), 1u);
    EXPECT_EQ(font->tt.bottomZones[0].position, -15);
    EXPECT_EQ(font->tt.bottomZones[0].name, "base");
    // Each stem snap is a stem; the two-value thresholds that follow set
    // the first two values of each, the others stay as the width gives them.
    ASSERT_EQ(font->tt.horizontalStems.size(), 2u);
    ASSERT_EQ(font->tt.verticalStems.size(), 1u);
    const STEM& thin = font->tt.horizontalStems[0];
    EXPECT_EQ(thin.name, "Y: 31");
    EXPECT_EQ(thin.width, 31);
    EXPECT_EQ(thin.thresholds[0], 9);
    EXPECT_EQ(thin.thresholds[1], 12);
    EXPECT_EQ(thin.thresholds[2], Threshold(31, 4));
    EXPECT_EQ(thin.thresholds[4], Threshold(31, 6));
    EXPECT_EQ(font->tt.horizontalStems[1].name, "Y: 40");
    EXPECT_EQ(font->tt.horizontalStems[1].thresholds[1], 17);
    EXPECT_EQ(font->tt.verticalStems[0].name, "X: 85");
    EXPECT_EQ(font->tt.verticalStems[0].width, 85);
    EXPECT_EQ(font->tt.verticalStems[0].thresholds[0], 5);
    EXPECT_EQ(font->tt.verticalStems[0].thresholds[1], 8);

    ASSERT_NE(font->encoding, nullptr);
    EXPECT_STREQ(font->encoding->GetName(65), "A");
    ASSERT_EQ(font->GetGlyphCount(), 2);

    // Glyph number 65, named by its slot.
    const GLYPH& a = *font->GetGlyph(0);
    EXPECT_STREQ(a.name, "A");
    ASSERT_EQ(a.count, 4);
    EXPECT_EQ(a.GetNode(0)[0], NODE_MOVE);
    EXPECT_EQ(Node::Header(a.GetNode(1)) & 0x3000, 0x1000);
    EXPECT_EQ(a.GetNode(2)[0], NODE_CURVE);
    EXPECT_EQ(PointOf(a, 2, 0).x, 400); // the end point
    EXPECT_EQ(PointOf(a, 2, 0).y, 700);
    EXPECT_EQ(PointOf(a, 2, 1).y, 100); // the first control point
    EXPECT_EQ(PointOf(a, 2, 2).y, 600);
    EXPECT_EQ(Node::Header(a.GetNode(3)) & 0x3000, 0x3000);
    EXPECT_EQ(PointOf(a, 3, 0).y, 700);
    EXPECT_EQ(a.advances[0].x, 550) << "1217 gives 520, the offset of 1216 adds 30";
    ASSERT_NE(a.secondLayer, nullptr);
    EXPECT_EQ(a.secondLayer->count, 2);
    ASSERT_NE(a.guides, nullptr);
    // Each guide value is the item of a new stem (0, 21) with its first value read.
    const std::vector<std::pair<int, int>> horizontalGuides = {{700, 21}, {-20, 21}};
    ASSERT_EQ(a.guides->horizontal.size(), horizontalGuides.size());
    for (size_t i = 0; i < horizontalGuides.size(); ++i) {
        EXPECT_EQ(a.guides->horizontal[i].a, horizontalGuides[i].first) << i;
        EXPECT_EQ(a.guides->horizontal[i].b, horizontalGuides[i].second) << i;
    }
    ASSERT_EQ(a.guides->vertical.size(), 1u);
    EXPECT_EQ(a.guides->vertical[0].a, 250);
    EXPECT_EQ(a.guides->vertical[0].b, 21);
    // The glyph's own stems, then those it gives by number into the shared
    // lists, moved by its offsets.
    ASSERT_NE(a.hints, nullptr);
    const std::vector<std::pair<int, int>> horizontal = {{0, 20}, {605, 70}, {105, 50}};
    const std::vector<std::pair<int, int>> vertical = {{0, 100}, {30, 80}};
    ASSERT_EQ(a.hints->horizontal.size(), horizontal.size());
    for (size_t i = 0; i < horizontal.size(); ++i) {
        EXPECT_EQ(a.hints->horizontal[i].a, horizontal[i].first) << i;
        EXPECT_EQ(a.hints->horizontal[i].b, horizontal[i].second) << i;
    }
    ASSERT_EQ(a.hints->vertical.size(), vertical.size());
    for (size_t i = 0; i < vertical.size(); ++i) {
        EXPECT_EQ(a.hints->vertical[i].a, vertical[i].first) << i;
        EXPECT_EQ(a.hints->vertical[i].b, vertical[i].second) << i;
    }
    ASSERT_EQ(a.hints->replacement.size(), 3u);
    EXPECT_EQ(a.hints->replacement[0].kind, 255);
    EXPECT_EQ(a.hints->replacement[1].kind, 1);
    EXPECT_EQ(a.hints->replacement[2].kind, 2);
    EXPECT_EQ(a.hints->replacement[2].value, 2);
    ASSERT_EQ(a.image.width, 10);
    ASSERT_EQ(a.image.height, 2);
    EXPECT_EQ(a.image.GetPixel(0, 0), 1);
    EXPECT_EQ(a.image.GetPixel(8, 0), 1);
    EXPECT_EQ(a.image.GetPixel(1, 0), 0);
    EXPECT_EQ(a.image.GetPixel(1, 1), 1);
    EXPECT_EQ(a.imageBox.xMin, -5);
    EXPECT_EQ(a.imageBox.yMax, 20);
    ASSERT_EQ(a.GetUnicodeCount(), 3);
    EXPECT_EQ(a.GetUnicode(0), 65);
    EXPECT_EQ(a.GetUnicode(1), 192);
    EXPECT_EQ(a.GetUnicode(2), 913);
    // Kerning of numbers 65 and 300, stored negated on the first glyph.
    EXPECT_EQ(a.keys, std::vector<int32_t>{1});
    EXPECT_EQ(a.GetKeyedValue(0, 0, nullptr), -40);

    // Glyph number 300, named by the slot past 255: a component of glyph
    // number 65, which is glyph 0 now.
    const GLYPH& swash = *font->GetGlyph(1);
    EXPECT_STREQ(swash.name, "A.swash");
    EXPECT_EQ(swash.advances[0].x, 600) << "an offset without a width";
    ASSERT_NE(swash.components, nullptr);
    ASSERT_EQ(swash.components->size(), 1u);
    const COMPONENT& c = swash.components->at(0);
    EXPECT_EQ(c.glyph, 0);
    EXPECT_EQ(c.masters.at(0).sx, 1.0);
    EXPECT_EQ(c.masters.at(0).sy, 0.5);
    EXPECT_EQ(c.masters.at(0).dx, 30);
    EXPECT_EQ(c.masters.at(0).dy, -10);

    // Every cut of the file reads without harm.
    for (size_t n = 0; n < file.size(); ++n) {
        TTF_FILE_RAM cut(file.data(), static_cast<int64_t>(n));
        ZNBReader r(&cut);
        FONT* partial = nullptr;
        (void)r.ReadOldFont(partial, 0);
        delete partial;
    }
}

TEST(ZNBOldFixture, ZoneAndStemProbesReadTheSameFile)
{
    const Bytes file = Fixture();
    {
        TTF_FILE_RAM in(file.data(), static_cast<int64_t>(file.size()));
        ZNBReader reader(&in);
        FONT font(1);
        ASSERT_TRUE(reader.ReadZones(font));
        EXPECT_EQ(font.tt.unitsPerEm, 1000);
        ASSERT_EQ(font.tt.topZones.size(), 2u);
        EXPECT_EQ(font.tt.topZones[0].position, 700);
        EXPECT_EQ(font.tt.topZones[0].width, 15);
        EXPECT_EQ(font.tt.topZones[0].name, "cap");
        ASSERT_EQ(font.tt.bottomZones.size(), 1u);
        EXPECT_EQ(font.tt.bottomZones[0].width, 15);
        EXPECT_TRUE(font.tt.horizontalStems.empty());
        EXPECT_TRUE(font.tt.verticalStems.empty());
    }
    {
        // The hinting block comes before the font information ends: its
        // stem snaps are stems, and the two-value thresholds after them
        // set their first two values.
        TTF_FILE_RAM in(file.data(), static_cast<int64_t>(file.size()));
        ZNBReader reader(&in);
        FONT font(1);
        ASSERT_TRUE(reader.ReadTrueTypeStems(font));
        EXPECT_EQ(font.tt.unitsPerEm, 1000);
        ASSERT_EQ(font.tt.horizontalStems.size(), 2u);
        EXPECT_EQ(font.tt.horizontalStems[0].name, "Y: 31");
        EXPECT_EQ(font.tt.horizontalStems[0].width, 31);
        EXPECT_EQ(font.tt.horizontalStems[0].thresholds[0], 9);
        EXPECT_EQ(font.tt.horizontalStems[1].name, "Y: 40");
        EXPECT_EQ(font.tt.horizontalStems[1].thresholds[0], 13);
        EXPECT_EQ(font.tt.horizontalStems[1].thresholds[1], 17);
        ASSERT_EQ(font.tt.verticalStems.size(), 1u);
        EXPECT_EQ(font.tt.verticalStems[0].name, "X: 85");
        EXPECT_EQ(font.tt.verticalStems[0].thresholds[1], 8);
        EXPECT_TRUE(font.tt.topZones.empty());
    }
    // The probes honour the header size: a file whose header is cut to 44
    // bytes, so that its padding reads as an end record, gives no zones.
    Bytes shortHeader = file;
    shortHeader[8] = 44;
    TTF_FILE_RAM in(shortHeader.data(), static_cast<int64_t>(shortHeader.size()));
    ZNBReader reader(&in);
    FONT font(1);
    EXPECT_FALSE(reader.ReadZones(font));
}
