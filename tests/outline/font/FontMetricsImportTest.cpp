// Metric-file import into a font, and standard stems from stem hints.
#include <gtest/gtest.h>

#include "outline/engine/GLYPHHINTS.h"
#include "outline/font/GlyphReferences.h"
#include "outline/font/METRICSFILE.h"
#include "tests/outline/font/FontTestSupport.h"

using namespace fonttest;

namespace
{

// Appends in list order, and that position is the index by which kerning refers to a character: in
// a list of A and V, V is 1.
void Fill(METRICSFILE& file, std::initializer_list<std::pair<const char*, int32_t>> widths, uint16_t units)
{
    file.info.unitsPerEm = units;
    for (const auto& [name, width] : widths) {
        CHARMETRIC c;
        c.name = name;
        c.width = width;
        file.characters.push_back(c);
    }
}

} // namespace

TEST(FontMetricsImport, WidthsScaledAndTolerance)
{
    FONT font(0);
    for (const char* n : {"A", "B", "C"}) {
        GLYPH* g = MakeGlyph(n);
        g->advances[0].x = 500;
        font.glyphs.push_back(g);
    }
    METRICSFILE file(false);
    Fill(file, {{"A", 1229}, {"B", 1025}, {"C", 1}}, 2048);
    // Without any flag, or without a file, nothing is imported and the result is 0.
    EXPECT_EQ(font.ImportMetrics(&file, 0, 0, 0), 0);
    EXPECT_EQ(font.ImportMetrics(nullptr, 1, 0, 0), 0);
    // Widths go from the file's 2048 units to the font's 1000 and are rounded to nearest: 1229
    // becomes 600.1 and gives 600, 1025 becomes 500.49 and gives 500, and 1 becomes 0.49 and gives
    // 0.
    EXPECT_EQ(font.ImportMetrics(&file, 1, 0, 0), 1);
    EXPECT_EQ(font.GetGlyph(0)->advances[0].x, 600);
    EXPECT_EQ(font.GetGlyph(1)->advances[0].x, 500);
    EXPECT_EQ(font.GetGlyph(2)->advances[0].x, 0);

    FONT tol(0);
    for (const char* n : {"A", "B"}) {
        GLYPH* g = MakeGlyph(n);
        g->advances[0].x = 500;
        tol.glyphs.push_back(g);
    }
    METRICSFILE near(false);
    Fill(near, {{"A", 520}, {"B", 530}}, 1000);
    // With flag 8 a width is taken only if it is within the tolerance of the present one. From 500
    // to 520 is 4 percent and is accepted; from 500 to 530 is 6 percent, over the limit of 0.05,
    // so B keeps 500.
    tol.ImportMetrics(&near, 8, 0.05, 0);
    EXPECT_EQ(tol.GetGlyph(0)->advances[0].x, 520);
    EXPECT_EQ(tol.GetGlyph(1)->advances[0].x, 500);
}

TEST(FontMetricsImport, KerningAndInformation)
{
    FONT font(0);
    font.glyphs.push_back(MakeGlyph("A"));
    font.glyphs.push_back(MakeGlyph("V"));
    // Gives V a kerning value against glyph 0 before the import. The file has no such pair, so its
    // absence afterwards proves that old kerning is dropped and not merged.
    SetKeyedValue(*font.glyphs[1], 0, 33, 0);
    METRICSFILE file(false);
    Fill(file, {{"A", 600}, {"V", 600}}, 1000);
    // The key is the position of V in the file. V is also glyph 1 in the font, so the pair is
    // looked up under the same number after the import.
    file.characters[0].SetKern(1, -80);
    file.info.fontName = "Acme-Bold";
    file.info.weightClass = 700;
    file.values.capHeight = 710;
    file.metricsString = "from afm";
    font.ImportMetrics(&file, 0x10 | 0x20 | 0x100 | 0x200, 0, 0);
    EXPECT_EQ(font.glyphs[0]->FindKeyedValue(1), 0);
    EXPECT_EQ(GetKeyedValue(*font.glyphs[0], 0, 0), -80);
    // FindKeyedValue gives the position of the entry, so 0 above means found first and -1 means
    // not found.
    EXPECT_EQ(font.glyphs[1]->FindKeyedValue(0), -1); // cleared first
    EXPECT_EQ(font.kerningReplaced, 1);
    EXPECT_EQ(font.info.fontName, "Acme-Bold");
    EXPECT_EQ(font.info.weightClass, 700);
    EXPECT_EQ(font.masterValues[0].capHeight, 710);
    EXPECT_EQ(font.metricsString, "from afm");
}

TEST(FontMetricsImport, StandardStems)
{
    FONT font(0);
    // The stems all sit at position 0; only their widths differ, since widths are what gets
    // counted.
    auto stemGlyph = [](const char* name, std::initializer_list<int16_t> widths) {
        GLYPH* g = MakeGlyph(name);
        g->hints = new GLYPHHINTS(1);
        for (int16_t w : widths)
            g->hints->horizontal.push_back({0, w});
        return g;
    };
    // 16 entries: not enough for StemSnapH.
    font.glyphs.push_back(stemGlyph("a", {80, 80, 80, 80, 80, 80, 80, 80, 90, 90, 90, 90, 120, 120, 120, 120}));
    font.CollectStandardStems(0, 12, 12);
    EXPECT_EQ(font.info.blueCounts[MASTERVALUES::kStemSnapH], 0);
    // 12 rows allow 2: 80 (9 times) and 90 (6 times, met before 120).
    font.glyphs.push_back(stemGlyph("b", {80, 120, 120, 90, 90, 200, 300, 400, 500, 600, 700, 710, 820, 930, -21}));
    // Both glyphs together hold 31 hints. The widths from 80 to 930 form the 12 rows; -21, the
    // width that marks an edge hint and not a real stem, is not one of them. 90 and 120 each occur
    // 4 + 2 = 6 times, so order of appearance decides between them.
    font.CollectStandardStems(0, 3, 3);
    ASSERT_EQ(font.info.blueCounts[MASTERVALUES::kStemSnapH], 2);
    EXPECT_EQ(font.masterValues[0].Value(MASTERVALUES::kStemSnapH, 0), 80);
    EXPECT_EQ(font.masterValues[0].Value(MASTERVALUES::kStemSnapH, 1), 90);
    // The same call also fills the TrueType stem list, with names made of the direction and the
    // width.
    ASSERT_EQ(font.tt.horizontalStems.size(), 2u);
    EXPECT_EQ(font.tt.horizontalStems[0].name, "Y: 80");
}
