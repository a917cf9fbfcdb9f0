/*
 * Checks how character codes become Unicode values, names and glyph numbers, and how a font
 * measures itself. ENC_MODE selects the route a code takes, and Build records the result for each
 * code in a table that then answers lookups and measurements. AsciiFont supplies glyphs whose
 * offsets and advances follow from their codes, so the expected extremes can be worked out. The
 * later tests turn to names as a source of Unicode values, to the estimates used when glyphs are
 * missing, and to cell sizes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CEncodedGlyphsTable.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/GlyphNames.h"
#include "core/BitSet.h"
#include "outline/font/ENCODING.h"

namespace
{
// Glyphs for the printable ASCII codes 32 to 126, named by the name table.
std::unique_ptr<CBmpFont> AsciiFont()
{
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(1);
    for (uint16_t u = 32; u <= 126; ++u)
    {
        // The box is all that the measurements need, so there is no bitmap. X offsets run from 0
        // to 2.
        auto* g = new CGlyph(SGlyphBox{4, 6, static_cast<int16_t>(u % 3), -1}, 1, 0, nullptr, 0, 0);
        g->SetName(StandardGlyphName(u).c_str());
        g->AddUnicode(u);
        // Advances run from 5 to 8.
        g->SetWidths(500, static_cast<int16_t>(5 + u % 4));
        font->AppendGlyph(g);
    }
    return font;
}
} // namespace

TEST(CEncodedGlyphsTable, CodePageMode)
{
    auto font = AsciiFont();
    ASSERT_EQ(font->GetNaming().ENC_MODE, 2);
    EXPECT_EQ(font->CodeToUnicode(0x41), 0x41);
    EXPECT_EQ(font->CodeToGlyphName(0x41), "A");
    font->GetNaming().DEFAULT_CHAR = 0x3F;
    // Codes outside 0 to 255 give the default character, above the range as well as below it.
    EXPECT_EQ(font->CodeToUnicode(300), 0x3F);
    EXPECT_EQ(font->CodeToUnicode(-1), 0x3F);

    // The only glyph without a Unicode value; default-by-none must pick it further down.
    font->AppendGlyph(new CGlyph("spare"));
    CEncodedGlyphsTable table;
    // A table has nothing to measure before Build and throws.
    EXPECT_THROW(table.GetMaxAdvance(), int32_t);
    EXPECT_EQ(table.Build(*font, true, true, true, false), 255);
    EXPECT_EQ(table.GetFirstCode(), 32);
    EXPECT_EQ(table.GetLastCode(), 126);
    // Codes 32 to 126 make 95. The 257 entries are 256 codes and the default glyph at the end.
    EXPECT_EQ(table.GetMappedCount(), 95);
    ASSERT_EQ(table.GetEntryCount(), 257);
    // The default character '?' is found by its value and appended.
    EXPECT_EQ(table.GetGlyphIndex(256), font->FindByUnicode(0x3F).glyph);
    // The glyph stands at both 0x3F and 256, and the search gives the lower one.
    EXPECT_EQ(table.FindGlyph(font->FindByUnicode(0x3F).glyph), 0x3F);
    EXPECT_EQ(table.GetGlyphIndex(0x41), font->FindByUnicode(0x41).glyph);
    EXPECT_EQ(table.GetGlyphIndex(0), -1);
    EXPECT_EQ(table.GetGlyphIndex(999), -1);
    EXPECT_EQ(table.GetMaxAdvance(), 8);
    EXPECT_EQ(table.GetMinXOffset(), 0);
    SFontBounds box;
    EXPECT_EQ(table.GetBounds(box), 6);
    // The width 6 is the furthest right edge: offset 2 plus box width 4.
    EXPECT_EQ(box, (SFontBounds{6, 6, 0, -1}));

    // With default-by-none the first glyph without a value takes the place.
    CEncodedGlyphsTable none;
    none.Build(*font, true, true, true, true);
    EXPECT_EQ(none.GetDefaultGlyph(), font->GetGlyphCount() - 1);
}

TEST(CEncodedGlyphsTable, OwnAndNamedEncodingModes)
{
    auto font = AsciiFont();
    font->GetNaming().ENC_MODE = 1;
    font->GetNaming().DEFAULT_CHAR = 0x20;
    EXPECT_EQ(font->CodeToUnicode(0x41), 0x20); // no named encoding
    // Unlike the Unicode lookup, the name lookup does not fall back to the default character.
    EXPECT_EQ(font->CodeToGlyphName(0x41), "");

    // In this mode the font's own encoding turns a code into a name, and the name into a Unicode
    // value.
    font->GetNaming().ENC_MODE = 0;
    ENCODING own;
    own.SetName(1, "B");
    own.SetName(2, "uni0043");
    own.SetName(3, "notthere");
    font->GetStyle().SetEncoding(&own);
    EXPECT_EQ(font->CodeToUnicode(1), 0x42);
    EXPECT_EQ(font->CodeToUnicode(2), 0x43);
    EXPECT_EQ(font->CodeToGlyphName(1), "B");
    CEncodedGlyphsTable table;
    table.Build(*font, true, true, false, false);
    EXPECT_EQ(table.GetGlyphIndex(1), font->FindByUnicode(0x42).glyph);
    // The mapping does not read uniXXXX names as values; the code lookup does.
    EXPECT_EQ(table.GetGlyphIndex(2), -1);
    EXPECT_EQ(table.GetGlyphIndex(3), -1);
}

TEST(CGlyphsListNames, AssignUnicodesNeedsSixtyPercentKnownNames)
{
    // Five known names out of ten are 50 percent and too few; six are exactly 60 percent and
    // enough.
    for (int known : {5, 6})
    {
        CGlyphsList list;
        for (int i = 0; i < 10; ++i)
        {
            auto* g = new CGlyph();
            std::string name = i < known ? StandardGlyphName(static_cast<uint16_t>(0x41 + i)) : "zz" + std::string(1, 'a' + i);
            g->SetName(name.c_str());
            list.Append(g);
        }
        EXPECT_EQ(list.AssignUnicodesFromNames(), known == 6) << known;
        // Below the limit nothing is assigned, not even for the names that are known.
        EXPECT_EQ(list.FindByUnicode(0x41).glyph, known == 6 ? 0 : -1);
    }
}

TEST(CBmpFontMeasure, MeasurementsAndFallbacks)
{
    CBmpFont font;
    font.GetDimensions().PIXEL_SIZE = 16;
    // Without glyphs the ascent is estimated as 70 percent of the pixel size, rounded down: 16
    // gives 11.2 and so 11. The descent is the rest, 20 - 14 = 6.
    EXPECT_EQ(font.MeasureAscent(), 11);
    font.GetDimensions().PIXEL_SIZE = 20;
    EXPECT_EQ(font.MeasureAscent(), 14);
    EXPECT_EQ(font.MeasureDescent(), 6);
    font.GetDimensions().PIXEL_SIZE = 13;
    // Half the pixel size in tenths of a pixel: 6.5 becomes 65.
    EXPECT_EQ(font.GetAverageWidth(), 65);

    // The box reaches from -6 up to -2, so its top lies below the baseline. The ascent is held at
    // 0 and does not become negative.
    auto* b = new CGlyph(SGlyphBox{3, 4, 0, -6}, 1, 0, nullptr, 0, 0);
    b->SetName("B");
    b->SetWidths(0, 8);
    font.AppendGlyph(b);
    EXPECT_EQ(font.MeasureAscent(), 0); // wholly below the baseline
    auto* a = new CGlyph("A");
    a->SetWidths(0, 7);
    font.AppendGlyph(a);
    EXPECT_EQ(font.MeasureCapitalWidth(), 7);
    EXPECT_EQ(font.MeasureFigureWidth(), 0);

    font.GetDimensions().FONT_ASCENT = 10;
    font.GetDimensions().FONT_DESCENT = 3;
    // Moves the glyphs up by 2 and shifts the same amount from descent to ascent, so their sum
    // stays 13.
    font.ShiftMetric(0, 2);
    EXPECT_EQ(font.GetDimensions().FONT_ASCENT, 12);
    EXPECT_EQ(font.GetDimensions().FONT_DESCENT, 1);
    EXPECT_EQ(b->GetYOffset(), -4);
    // Zero resolution and pixel size measure without dividing by zero.
    font.GetDimensions().RESOLUTION_X = 0;
    font.GetDimensions().PIXEL_SIZE = 0;
    font.GetDimensions().POINT_SIZE = 0;
    b->SetAdvance(font, 9);
    EXPECT_EQ(b->GetAdvance(), 9);
    EXPECT_GE(font.MeasureSpaceWidth(), 0);
    // The second shift adds its first argument's column nothing here can confirm beyond the
    // advance, which grows from 9 to 10.
    font.ShiftMetric(3, 1);
    EXPECT_EQ(b->GetAdvance(), 10);
}

TEST(CBmpFontCells, CellGeometry)
{
    CBmpFont font;
    font.GetDimensions().PIXEL_SIZE = 0;
    font.SetDepth(1);
    // A box wholly above the baseline still gets a descent of half the ascent.
    font.AppendGlyph(new CGlyph(SGlyphBox{6, 10, 0, 2}, 1, 0, nullptr, 0, 0));
    SCellGeometry cell = font.ComputeCellRect(nullptr, false, 0, 0);
    // The offset 2 plus the box height 10 gives an ascent of 12, and half of that is the descent
    // of 6 added to the height.
    EXPECT_EQ(cell.originY, 12);
    EXPECT_EQ(cell.height, 12 + 6);
    EXPECT_EQ(cell.width, 6);
}
