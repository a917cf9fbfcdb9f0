// Header and metrics tables: defaults, dates, locations, metric recomputation.
#include "SfntTestUtil.h"
#include "TableIO.h"

#include "sfnt/glyfTABLE.h"
#include "sfnt/headTABLE.h"

#include <gtest/gtest.h>

using namespace sfnttest;

namespace {

// A new font holding glyphs with the given advances and boxes.
struct GlyphSetup {
    int32_t kind;
    int16_t xMin, yMin, xMax, yMax;
    uint16_t advance;
    int16_t lsb;
};

// Glyphs are appended in list order, so in a new font the position in setups is the glyph index.
// They all share the name "g" and have to be looked up by index.
void AddGlyphs(TTF& font, const std::vector<GlyphSetup>& setups)
{
    for (const auto& s : setups) {
        TTGlyphValues v;
        v.kind = s.kind;
        v.xMin = s.xMin;
        v.yMin = s.yMin;
        v.xMax = s.xMax;
        v.yMax = s.yMax;
        v.advanceWidth = s.advance;
        v.leftSideBearing = s.lsb;
        font.AddGlyph("g", v);
    }
}

} // namespace

TEST(SfntMetrics, NewFontDefaults)
{
    TTF font;
    hheaTABLE* h = font.GetHhea();
    EXPECT_EQ(h->ascender, 1536);
    EXPECT_EQ(h->descender, -348);
    EXPECT_EQ(h->lineGap, 61);
    EXPECT_EQ(h->caretSlopeRise, 1);
    EXPECT_EQ(font.GetHead()->unitsPerEm, 2048);
    EXPECT_EQ(font.GetMaxp()->maxZones, 1);
    // The hints run from -2 to 2; a value outside gives an empty string, not a null pointer.
    EXPECT_STREQ(GetDirectionHintName(3), "");
    EXPECT_STREQ(GetDirectionHintName(-2), "Right to left and neutrals");
}

TEST(SfntMetrics, HeadDatesFromTheSettableClock)
{
    TTF font;
    // The clock is global to the process. It is set back before the first ASSERT, because a
    // failing ASSERT leaves the test at once and would pass the fixed time on to later tests.
    SfntClock::Set(0); // 1970-01-01T00:00:00Z
    auto bytes = WriteTable(*font.GetHead());
    SfntClock::Set(std::nullopt);
    ASSERT_EQ(bytes.size(), 54u);
    EXPECT_EQ(BE32(bytes, 28), 0u);
    // Dates in head count seconds from the start of 1904. 1970 begins 24107 days later, and 24107
    // * 86400 = 2082844800 = 0x7C25B080.
    EXPECT_EQ(BE32(bytes, 32), 0x7C25B080u);
    EXPECT_EQ(BE32(bytes, 8), 0u); // checkSumAdjustment written as 0
    EXPECT_EQ(SfntDateToTime(font.GetHead()->modified), 0);
    EXPECT_EQ(SfntDateToTime(SfntDate{}), 0);
    SfntDate d;
    SfntClock::Set(1700000000);
    SetSfntDateNow(d);
    SfntClock::Set(std::nullopt);
    EXPECT_EQ(SfntDateToTime(d), 1700000000);
}

TEST(SfntMetrics, LocaShortAndLongForms)
{
    struct Case {
        // Offset and length of each glyph. The table has one entry more than there are glyphs, for
        // the end of the last: the first case gives 0, 40, 100, 100, stored halved as 0, 20, 50,
        // 50.
        std::vector<std::pair<uint32_t, uint32_t>> glyphs;
        // The short form keeps offset / 2 in 16 bits and so reaches 65535 * 2 = 131070. An end at
        // 131072 needs the long form, which stores offsets as they are.
        int16_t format;
        std::vector<uint32_t> values;
    } cases[] = {
        {{{0, 40}, {40, 60}, {100, 0}}, 0, {0, 20, 50, 50}},
        {{{0, 131072}}, 1, {0, 131072}},
        {{{0, 131070}}, 0, {0, 65535}},
    };
    for (const auto& c : cases) {
        TTF font;
        for (auto [off, len] : c.glyphs) {
            TTGLYPH* g = font.AddGlyph("g", TTGlyphValues{});
            g->dataOffset = off;
            g->dataLength = len;
        }
        auto bytes = WriteTable(*font.GetLoca());
        // The form is settled while loca is being written and then noted in head, so a head
        // written earlier could carry the wrong one.
        EXPECT_EQ(font.GetHead()->indexToLocFormat, c.format);
        std::vector<uint32_t> got;
        for (size_t i = 0; i < bytes.size(); i += c.format ? 4 : 2)
            got.push_back(c.format ? BE32(bytes, i) : BE16(bytes, i));
        EXPECT_EQ(got, c.values);
    }
}

TEST(SfntMetrics, LocaReadStopsAtADescendingOffset)
{
    TTF font;
    // Short entries are doubled and therefore even, so an odd 777 can only be a value that the
    // read left alone.
    for (int i = 0; i < 3; ++i)
        font.AddGlyph("g", TTGlyphValues{})->dataOffset = 777;
    font.GetHead()->indexToLocFormat = 0;
    // Doubled, the entries are 0, 40, 20, 60. Glyph 0 gets 0 to 40. Glyph 1 starts at 40, but its
    // end of 20 lies before that, so its length becomes 0 and the read stops without an error;
    // glyph 2 is not touched.
    TableSource src({0, 0, 0, 20, 0, 10, 0, 30});
    auto loca = src.Read<locaTABLE>(&font);
    EXPECT_EQ(loca->GetError(), 0);
    EXPECT_EQ(font.GetGlyph(0)->dataOffset, 0u);
    EXPECT_EQ(font.GetGlyph(0)->dataLength, 40u);
    EXPECT_EQ(font.GetGlyph(1)->dataOffset, 40u);
    EXPECT_EQ(font.GetGlyph(1)->dataLength, 0u);
    EXPECT_EQ(font.GetGlyph(2)->dataOffset, 777u);
    // too short for its glyphs: an error, not a read past the table
    TableSource shortSrc({0, 0, 0, 20});
    // Three glyphs need four entries, or 8 bytes, and only 4 are there.
    auto bad = shortSrc.Read<locaTABLE>(&font);
    EXPECT_EQ(bad->GetError(), kTTErrShortRead);
}

TEST(SfntMetrics, HmtxReadRepeatsTheLastAdvance)
{
    TTF font;
    AddGlyphs(font, std::vector<GlyphSetup>(4, GlyphSetup{kGlyphEmpty, 0, 0, 0, 0, 0, 0}));
    // The table does not hold this count itself, so it must be set before the read. The first 2
    // glyphs have an advance and a bearing, the others only a bearing.
    font.GetHhea()->numberOfHMetrics = 2;
    TableSource src({0x01, 0xF4, 0, 10, 0x02, 0x58, 0, 20, 0, 30, 0xFF, 0xFF});
    auto hmtx = src.Read<hmtxTABLE>(&font);
    EXPECT_EQ(hmtx->GetError(), 0);
    uint16_t adv[4] = {500, 600, 600, 600};
    int16_t lsb[4] = {10, 20, 30, -1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(font.GetGlyph(i)->advanceWidth, adv[i]);
        EXPECT_EQ(font.GetGlyph(i)->leftSideBearing, lsb[i]);
    }
    // Cut inside the third glyph's bearing: the first two are read, then the
    // error, not a read past the table.
    TableSource shortSrc({0x01, 0x00, 0, 1, 0x01, 0x10, 0, 2, 0});
    auto bad = shortSrc.Read<hmtxTABLE>(&font);
    EXPECT_EQ(bad->GetError(), kTTErrShortRead);
    EXPECT_EQ(font.GetGlyph(1)->advanceWidth, 0x110);
    EXPECT_EQ(font.GetGlyph(1)->leftSideBearing, 2);
    // Still the 30 from the earlier read: the half bearing was not stored.
    EXPECT_EQ(font.GetGlyph(2)->leftSideBearing, 30);
}

TEST(SfntMetrics, HeaderRecomputation)
{
    TTF font;
    AddGlyphs(font, {{kGlyphSimple, 10, -20, 500, 700, 1000, 10},
                     {kGlyphSimple, 0, 0, 300, 300, 1200, 0},
                     {kGlyphEmpty, 0, 0, 0, 0, 1200, 0},
                     {kGlyphSimple, -5, 0, 100, 900, 1200, -5}});
    for (int i = 0; i < 4; ++i) {
        font.GetGlyph(i)->advanceHeight = i == 0 ? 1000 : 1200;
        font.GetGlyph(i)->topSideBearing = 5;
    }
    hheaTABLE* h = font.GetHhea();
    h->UpdateMetrics();
    // One entry for each glyph, although the last three advances are equal.
    EXPECT_EQ(h->numberOfHMetrics, 4);
    EXPECT_EQ(h->advanceWidthMax, 1200);
    EXPECT_EQ(h->minLeftSideBearing, -5);
    // The right bearing is the advance minus (left bearing + xMax - xMin). Glyph 0 gives 1000 -
    // (10 + 490) = 500, below the 900 and 1100 of the other two outlines.
    EXPECT_EQ(h->minRightSideBearing, 500);
    // The largest left bearing + xMax - xMin: 500, 300 and 100 for the three outlines.
    EXPECT_EQ(h->xMaxExtent, 500);
    auto* vhea = new vheaTABLE(&font, 0, 0, 0);
    font.AddTable(kTTIdvhea, vhea);
    vhea->SetModified();
    vhea->version = 0x00010001; // not a valid version: rewritten as 1.0
    vhea->UpdateMetrics();
    // The heights are 1000, 1200, 1200, 1200. The last long entry also holds for the glyphs after
    // it, so the run of equal heights needs just one.
    EXPECT_EQ(vhea->numOfLongVerMetrics, 2);
    EXPECT_EQ(vhea->advanceHeightMax, 1200);
    EXPECT_EQ(vhea->version, 0x00010000u);
    // The margin widens the joint box on all sides: -5 and -20 go down by 2, 500 and 900 go up by
    // 2.
    font.SetBoundsMargin(2);
    font.GetHead()->UpdateBounds();
    EXPECT_EQ(font.GetHead()->xMin, -7);
    EXPECT_EQ(font.GetHead()->yMin, -22);
    EXPECT_EQ(font.GetHead()->xMax, 502);
    EXPECT_EQ(font.GetHead()->yMax, 902);
}

TEST(SfntMetrics, EmptyGlyphsGiveZeroBoundsNotStartValues)
{
    TTF font;
    AddGlyphs(font, {{kGlyphEmpty, 0, 0, 0, 0, 500, 0}, {kGlyphEmpty, 0, 0, 0, 0, 300, 0}});
    // A search for minimum and maximum starts from extreme values; with no outline to replace
    // them, they must not end up in the header.
    font.GetHead()->UpdateBounds();
    EXPECT_EQ(font.GetHead()->xMin, 0);
    EXPECT_EQ(font.GetHead()->yMin, 0);
    EXPECT_EQ(font.GetHead()->xMax, 0);
    EXPECT_EQ(font.GetHead()->yMax, 0);
    font.GetHhea()->UpdateMetrics();
    EXPECT_EQ(font.GetHhea()->minLeftSideBearing, 0);
    EXPECT_EQ(font.GetHhea()->minRightSideBearing, 0);
    // An advance counts even without an outline, unlike the bearings.
    EXPECT_EQ(font.GetHhea()->advanceWidthMax, 500);
}

TEST(SfntMetrics, MaxpCreatesGlyphsAndFillsTheCount)
{
    TTF font;
    std::vector<uint8_t> m = {0, 1, 0, 0, 0, 5};
    // Version 1.0 of this table is 32 bytes long; the limits after the glyph count stay 0.
    m.resize(32, 0);
    TableSource src(m);
    auto maxp = src.Read<maxpTABLE>(&font);
    EXPECT_EQ(maxp->GetError(), 0);
    // Reading maxp creates the glyph objects, so it has to come before the tables that fill them
    // in, such as loca and hmtx.
    EXPECT_EQ(font.GetGlyphCount(), 5);
    TTF other;
    AddGlyphs(other, std::vector<GlyphSetup>(12, GlyphSetup{kGlyphEmpty, 0, 0, 0, 0, 0, 0}));
    auto bytes = WriteTable(*other.GetMaxp());
    EXPECT_EQ(BE16(bytes, 4), 12);
}
