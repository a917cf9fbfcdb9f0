// Metric file records and metric files built from a font.
#include <gtest/gtest.h>

#include <sstream>

#include "outline/font/GlyphReferences.h"
#include "outline/font/METRICSFILE.h"
#include "tests/outline/font/FontTestSupport.h"

using namespace fonttest;

TEST(METRICSFILE, NewRecordAndKerning)
{
    METRICSFILE file;
    EXPECT_EQ(file.info.unitsPerEm, 1000);
    EXPECT_EQ(file.encodingId, 1);
    EXPECT_EQ(file.slotCount, 256);
    EXPECT_TRUE(file.characters.empty());
    EXPECT_TRUE(file.values.fontBox.IsEmpty());
    CHARMETRIC c;
    // A zero amount never leaves an entry: setting it for an absent pair adds nothing, and setting
    // it for the stored -40 below removes that pair.
    c.SetKern(5, 0);
    EXPECT_TRUE(c.kerning.empty());
    c.SetKern(5, -40);
    EXPECT_EQ(c.GetKern(5), -40);
    c.SetKern(5, 0);
    EXPECT_EQ(c.GetKern(5), 0);
    EXPECT_TRUE(c.kerning.empty());
    file.characters.resize(3);
    file.characters[1].name = "A";
    file.characters[2].name = "A";
    // Starts at -1 so that the index written by the search is visible. Records 1 and 2 share the
    // name, and the first one is reported.
    int32_t i = -1;
    EXPECT_EQ(file.FindCharMetric("A", i), 1);
    EXPECT_EQ(i, 1);
    FONT font(0);
    font.glyphs.push_back(MakeGlyph("zz"));
    METRICSCOMPARISON r;
    file.CompareWithFont(font, 0, r);
    EXPECT_EQ(r.characters, 3);
    EXPECT_EQ(r.matched, 0);
    // With no match there is nothing to average, and the result must still be a plain 0.0; a NaN
    // from 0/0 would fail this comparison.
    EXPECT_EQ(r.agreement, 0.0);
}

TEST(METRICSFILE, FromAFont)
{
    FONT font(0);
    font.info.unitsPerEm = 2048;
    // Advances are in 2048 units per em and records in 1000: 1229 * 1000 / 2048 = 600.1 gives 600,
    // and 1025 gives 500.49, so 500.
    for (const auto& [name, advance] : std::vector<std::pair<const char*, int16_t>>{{"A", 1229}, {"B", 1025}, {"C", 5}}) {
        GLYPH* g = MakeGlyph(name);
        g->advances[0].x = advance;
        font.glyphs.push_back(g);
    }
    // The key is the right glyph's index, here B. The amount is scaled like the widths: -103 *
    // 1000 / 2048 = -50.3, stored as -50.
    SetKeyedValue(*font.glyphs[0], 1, -103, 0);
    SetKeyedValue(*font.glyphs[0], 7, -50, 0); // no such glyph: dropped
    font.mapMode = FONT::kMapGlyphOrder;
    font.MapGlyphOrder();
    METRICSFILE file(&font, nullptr, nullptr);
    ASSERT_EQ(file.characters.size(), 3u);
    EXPECT_EQ(file.characters[0].width, 600);
    EXPECT_EQ(file.characters[1].width, 500);
    EXPECT_EQ(file.characters[2].width, 2); // 2.44
    EXPECT_EQ(file.characters[0].kerning.size(), 1u);
    EXPECT_EQ(file.characters[0].kerning[0].right, 1);
    EXPECT_EQ(file.characters[0].kerning[0].amount, -50);
    EXPECT_EQ(file.values.fontBox.xMin, 0); // the origin of outline-less glyphs
    EXPECT_EQ(file.encodingId, 0);
    METRICSCOMPARISON r;
    file.CompareWithFont(font, 0, r);
    EXPECT_EQ(r.matched, 3);
    EXPECT_EQ(r.equal, 3);
    EXPECT_EQ(r.kernPairs, 1);
    EXPECT_EQ(r.missingPairs, 0);

    const int32_t selection[] = {3, 0, 0, 1}; // the count, then one index per entry (entry 0 is .notdef)
    METRICSFILE part(&font, nullptr, selection);
    // Index 0 would be A, 600 wide and kerned, but the first entry becomes .notdef with width 500
    // and no pairs.
    ASSERT_EQ(part.characters.size(), 3u);
    EXPECT_EQ(part.characters[0].name, ".notdef");
    EXPECT_EQ(part.characters[0].width, 500);
    EXPECT_TRUE(part.characters[0].kerning.empty());
}

TEST(METRICSFILE, AfmLines)
{
    // Leading blanks are stripped. The carriage return ends the line and the line feed after it
    // ends another, empty one, so an empty result does not by itself mean the end of the input.
    std::istringstream in("   KPX A V -50\r\nlast");
    EXPECT_EQ(ReadAfmLine(in, 255), "KPX A V -50");
    EXPECT_EQ(ReadAfmLine(in, 255), "");
    EXPECT_EQ(ReadAfmLine(in, 255), "last");
    EXPECT_EQ(ReadAfmLine(in, 255), "");
}
