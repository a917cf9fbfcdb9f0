// OS/2 values, the device and hinting tables, and the reference tables.
#include "SfntTestUtil.h"
#include "TableIO.h"

#include "sfnt/DeviceTables.h"
#include "sfnt/OS2TABLE.h"
#include "sfnt/TTReference.h"
#include "sfnt/cmapTABLE.h"
#include "sfnt/glyfTABLE.h"
#include "sfnt/headTABLE.h"

#include <gtest/gtest.h>

#include <vector>

using namespace sfnttest;

// The expected numbers fit fractions of a default 2048 units per em, cut toward zero: 286 fits
// 0.14 x 2048 = 286.72, and -348 fits -0.17 x 2048 = -348.16, where rounding down would give -349.
TEST(SfntOS2, DefaultsScaleWithUnitsPerEm)
{
    TTF font;
    OS2TABLE* t = font.GetOS2();
    EXPECT_EQ(t->ySubscriptYOffset, 286);
    EXPECT_EQ(t->ySuperscriptYOffset, 962);
    EXPECT_EQ(t->yStrikeoutSize, 102);
    EXPECT_EQ(t->yStrikeoutPosition, 512);
    EXPECT_EQ(t->sTypoAscender, 1536);
    EXPECT_EQ(t->sTypoDescender, -348);
    EXPECT_EQ(t->sTypoLineGap, 61);
    EXPECT_EQ(t->sxHeight, 1024);
    EXPECT_EQ(t->sCapHeight, 1536);
}

// One table object is relabelled and written again for each version, so the size has to come from
// the version field at write time, not from how the table was created.
TEST(SfntOS2, LayoutSizeFollowsTheVersion)
{
    TTF font;
    OS2TABLE* t = font.GetOS2();
    for (auto [version, size] : {std::pair{0, 78}, {1, 86}, {2, 96}, {3, 96}, {4, 96}, {5, 100}}) {
        t->version = static_cast<uint16_t>(version);
        auto b = WriteTable(*t);
        EXPECT_EQ(b.size(), static_cast<size_t>(size)) << version;
        TableSource src(b);
        auto back = src.Read<OS2TABLE>(&font);
        EXPECT_EQ(back->GetError(), 0);
        EXPECT_EQ(back->sTypoAscender, 1536);
    }
}

// The cases fit a threshold in percent of the range's 128 codes, with at least one code mapped: 7
// of 128 is 5.5 percent and passes 5, while 6 of 128 is 4.7 and does not. At threshold 0 a single
// code is enough, but an empty range stays clear.
TEST(SfntOS2, UnicodeRangeThresholds)
{
    struct Case {
        int mapped, threshold;
        bool set;
    } cases[] = {{7, 5, true}, {6, 5, false}, {1, 0, true}, {0, 0, false}};
    for (const auto& c : cases) {
        TTF font;
        TTcmapSubtable* s = font.GetCmap()->GetOrCreateSubtable(3, 1, 4);
        for (int i = 0; i < c.mapped; ++i)
            s->GetGlyphRef(0x0100 + static_cast<uint32_t>(i)) = 1; // Latin Extended-A, 128 codes, bit 2
        font.AddGlyph("a", TTGlyphValues{});
        font.GetOS2()->UpdateUnicodeRanges(c.threshold);
        EXPECT_EQ(font.GetOS2()->TestUnicodeRange(2), c.set ? 1 : 0) << c.mapped << " " << c.threshold;
    }
}

// Bit 57 stands for any character beyond U+FFFF that a format 12 subtable
// maps to a glyph, whatever the threshold; the other bits keep their rule.
TEST(SfntOS2, NonPlane0BitFollowsTheSupplementaryMap)
{
    // A group is first code, last code and the glyph of the first code; later codes count up from
    // it. So {0xFFF0, 0x10000, 1} reaches beyond U+FFFF with its last code alone, as glyph 17, and
    // {0x1F600, 0x1F601, 0} sets the bit through its second code, which gets glyph 1.
    struct Case {
        const char* what;
        std::vector<TTcmapGroup> groups; // of a (3, 10) subtable; none without one
        bool symbol;                     // a (3, 0) subtable besides (3, 1)
        int threshold;
        int bit57;
    } cases[] = {
        {"plane 0 only", {}, false, 5, 0},
        {"one emoji", {{0x1F600, 0x1F600, 2}}, false, 5, 1},
        {"one emoji, threshold 100", {{0x1F600, 0x1F600, 2}}, false, 100, 1},
        {"a group across U+FFFF", {{0xFFF0, 0x10000, 1}}, false, 5, 1},
        {"plane 0 values only", {{0x41, 0x42, 1}}, false, 5, 0},
        {"a value mapped to glyph 0", {{0x1F600, 0x1F600, 0}}, false, 5, 0},
        {"glyph 0, then glyph 1", {{0x1F600, 0x1F601, 0}}, false, 5, 1},
        {"a symbol font has no ranges", {{0x1F600, 0x1F600, 2}}, true, 5, 0},
    };
    for (const Case& c : cases) {
        TTF font;
        TTcmapSubtable* s = font.GetCmap()->GetOrCreateSubtable(3, 1, 4);
        // With 128 of 128 codes mapped the range is 100 percent full, so bit 0 is expected even in
        // the case with threshold 100.
        for (uint32_t code = 0; code < 0x80; ++code) // all of Basic Latin
            s->GetGlyphRef(code) = 1;
        if (c.symbol)
            font.GetCmap()->GetOrCreateSubtable(3, 0, 4)->GetGlyphRef(0xF020) = 1;
        if (!c.groups.empty()) {
            TTcmapSubtable* full = font.GetCmap()->GetOrCreateSubtable(3, 10, 12);
            // The groups are assigned directly, so entryCount has to be brought into step by hand.
            full->groups = c.groups;
            full->entryCount = static_cast<uint32_t>(c.groups.size());
        }
        font.AddGlyph("a", TTGlyphValues{});
        OS2TABLE* os2 = font.GetOS2();
        os2->UpdateUnicodeRanges(c.threshold);
        EXPECT_EQ(os2->TestUnicodeRange(57), c.bit57) << c.what;
        // Basic Latin keeps its own rule; no other row of the table is touched.
        EXPECT_EQ(os2->TestUnicodeRange(0), c.symbol ? 0 : 1) << c.what;
        EXPECT_EQ(os2->ulUnicodeRange[0], c.symbol ? 0u : 1u) << c.what;
        // Bit 57 lies in the second 32-bit word at 57 - 32 = 25, hence the shift. Comparing whole
        // words also catches stray bits.
        EXPECT_EQ(os2->ulUnicodeRange[1], static_cast<uint32_t>(c.bit57) << 25) << c.what;
        EXPECT_EQ(os2->ulUnicodeRange[2] | os2->ulUnicodeRange[3], 0u) << c.what;
    }
}

// The average weights widths by character: 'a' counts 64 and space 166, and the sum is divided by
// the 230 of the weights present, 73500 / 230 = 319. The 9000-wide glyph, mapped from U+263A, must
// not show in the average, though it does set the last character index.
TEST(SfntOS2, WeightedAverageWidthAndCharacterRange)
{
    TTF font;
    TTGlyphValues v;
    v.advanceWidth = 500;
    font.AddGlyph("a", v);
    v.advanceWidth = 250;
    font.AddGlyph("space", v);
    v.advanceWidth = 9000;
    font.AddGlyph("B", v);
    TTcmapSubtable* s = font.GetCmap()->GetOrCreateSubtable(3, 1, 4);
    s->GetGlyphRef(0x20) = 1;
    s->GetGlyphRef(0x61) = 0;
    s->GetGlyphRef(0x263A) = 2;
    font.GetOS2()->UpdateMetrics();
    EXPECT_EQ(font.GetOS2()->xAvgCharWidth, (64 * 500 + 166 * 250) / 230);
    EXPECT_EQ(font.GetOS2()->usFirstCharIndex, 0x20);
    EXPECT_EQ(font.GetOS2()->usLastCharIndex, 0x263A);
    // A subtable with no mapping has to give 0 for both indexes, not the start value of a search
    // for the minimum.
    TTF none;
    none.AddGlyph("a", v);
    none.GetCmap()->GetOrCreateSubtable(3, 1, 4);
    none.GetOS2()->UpdateMetrics();
    EXPECT_EQ(none.GetOS2()->usFirstCharIndex, 0);
    EXPECT_EQ(none.GetOS2()->usLastCharIndex, 0);
}

// GetRawLength counts 16-bit values, so ten bytes give 5; the values are signed and big-endian,
// 0xFFFE being -2. An hdmx record is two bytes plus one per glyph, padded to a multiple of four: 5
// glyphs need 7 and take 8, 7 glyphs need 9 and take 12.
TEST(SfntDevice, CvtRoundTripsAndHdmxRecordSizes)
{
    std::vector<uint8_t> cvt = {0, 1, 0xFF, 0xFE, 0x12, 0x34, 0x80, 0, 0, 0};
    TableSource src(cvt);
    auto t = src.Read<cvtTABLE>();
    EXPECT_EQ(t->GetRawLength(), 5u);
    EXPECT_EQ(t->GetValue(1), -2);
    EXPECT_EQ(t->GetValue(3), -32768);
    EXPECT_EQ(WriteTable(*t), cvt);

    for (auto [glyphs, size] : {std::pair{5, 8}, {6, 8}, {7, 12}}) {
        TTF font;
        for (int i = 0; i < glyphs; ++i)
            font.AddGlyph("g", TTGlyphValues{});
        auto* h = new hdmxTABLE(&font, 0, 0, 0);
        font.AddTable(kTTIdhdmx, h);
        h->SetModified();
        h->records.push_back({12, 9, std::vector<uint8_t>(static_cast<size_t>(glyphs), 7)});
        auto b = WriteTable(*h);
        EXPECT_EQ(BE32(b, 4), static_cast<uint32_t>(size));
        EXPECT_EQ(b.size(), 8u + static_cast<size_t>(size));
    }
}

TEST(SfntDevice, HdmxGuardsAndGlyphEdits)
{
    TTF font;
    for (int i = 0; i < 50; ++i)
        font.AddGlyph("g", TTGlyphValues{});
    // One record of 200 bytes is announced, but 50 glyphs need 2 + 50 = 52. A record size that
    // does not fit the glyph count yields no records and no error.
    std::vector<uint8_t> b = {0, 0, 0, 1, 0, 0, 0, 200};
    b.resize(8 + 200, 1);
    TableSource src(b);
    auto h = src.Read<hdmxTABLE>(&font);
    EXPECT_EQ(h->GetError(), 0);
    EXPECT_EQ(h->records.size(), 0u);
    // a width for an added glyph, also when units per em is 0
    auto* table = new hdmxTABLE(&font, 0, 0, 0);
    font.AddTable(kTTIdhdmx, table);
    table->SetModified();
    table->records.push_back({20, 17, std::vector<uint8_t>(50, 1)});
    TTGlyphValues v;
    v.advanceWidth = 1024;
    font.AddGlyph("x", v);
    // AddGlyph extends the record of the table already in the font, which keeps one width per
    // glyph: 20 pixels x 1024 units / 2048 units per em = 10.
    EXPECT_EQ(table->records[0].widths.back(), 10);
    // Zero cannot be divided by; the new width then equals the record's second value, 17.
    font.GetHead()->unitsPerEm = 0;
    font.AddGlyph("y", v);
    EXPECT_EQ(table->records[0].widths.back(), 17);
}

TEST(SfntDevice, LtshPcltVdmxGasp)
{
    TTF font;
    for (int i = 0; i < 5; ++i)
        font.AddGlyph("g", TTGlyphValues{});
    // The data covers three of the five glyphs. Reading puts the values into the font's glyphs,
    // and glyphs past the count get 1.
    TableSource ltsh({0, 0, 0, 3, 4, 5, 6});
    auto l = ltsh.Read<ltshTABLE>(&font);
    EXPECT_EQ(l->GetError(), 0);
    EXPECT_EQ(font.GetGlyph(2)->ltshYPel, 6);
    EXPECT_EQ(font.GetGlyph(3)->ltshYPel, 1);
    EXPECT_EQ(font.GetGlyph(4)->ltshYPel, 1);

    pcltTABLE p(&font, 0, 0, 0);
    p.SetModified();
    EXPECT_EQ(p.pitch, 1372);
    EXPECT_EQ(p.xHeight, 1024);
    EXPECT_EQ(p.capHeight, 1536);
    EXPECT_EQ(p.symbolSet, 926);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p.fileName), 6), "   R00");
    EXPECT_EQ(WriteTable(p).size(), 54u);

    vdmxTABLE v(nullptr, 0, 0, 0);
    v.SetModified();
    v.ratios = {{1, 1, 1, 1, 0, 0}, {1, 2, 1, 1, 0, 1}};
    v.groups.resize(2);
    v.groups[0].entries.resize(3);
    v.groups[1].entries.resize(1);
    auto vb = WriteTable(v);
    // Six header bytes and two ratios of four bytes put the offsets at 14 and 16, and group 0
    // follows at 18. It takes 4 + 3 x 6 = 22 bytes, so group 1 starts at 40. The last value of a
    // ratio is the index of its group.
    EXPECT_EQ(BE16(vb, 14), 18);
    EXPECT_EQ(BE16(vb, 16), 40);
    // a ratio that points at no group is dropped
    vb[14] = 0;
    // The table is 40 + 4 + 6 = 50 bytes long, so offset 99 lies past its end. The other ratio
    // stays, and no error is set.
    vb[15] = 99;
    TableSource vs(vb);
    auto back = vs.Read<vdmxTABLE>();
    EXPECT_EQ(back->GetError(), 0);
    ASSERT_EQ(back->ratios.size(), 1u);
    EXPECT_EQ(back->ratios[0].xRatio, 2);

    gaspTABLE g(nullptr, 0, 0, 0);
    g.SetModified();
    EXPECT_EQ(WriteTable(g).size(), 4u);
}

// The Find functions return a row number or -1, and the getters return null outside their rows, so
// a row found by one can be passed to the other, as with (3, 2).
TEST(SfntReference, LookupsOverTheTables)
{
    EXPECT_STREQ(GetUnicodeRangeEntry(94)->name, "Reserved");
    EXPECT_EQ(GetUnicodeRangeEntry(95), nullptr);
    EXPECT_EQ(GetUnicodeRangeEntry(-1), nullptr);
    EXPECT_EQ(FindPlatformEncoding(3, 1), 41);
    EXPECT_EQ(FindPlatformEncoding(3, 10), 47);
    EXPECT_EQ(FindPlatformEncoding(3, 7), -1);
    EXPECT_EQ(GetPlatformEncodingEntry(FindPlatformEncoding(3, 2))->format, 2);
    EXPECT_EQ(FindKeyIndex(TTTag("maxp"), GetKnownTableEntry), 24);
    EXPECT_EQ(FindKeyIndex(TTTag("DSIG"), GetKnownTableEntry), -1);
    EXPECT_EQ(GetNameForKey(700, GetWeightClassEntry), "Bold");
    EXPECT_EQ(GetKeyForName("bold", GetWeightClassEntry), 700);
    EXPECT_EQ(CodePage1252Index(0x20AC), -1);
    EXPECT_EQ(CodePage1252Index(0x0178), 0x9F);
    EXPECT_EQ(FindLanguage(3, 1033), 33);
    EXPECT_EQ(FindUnicodeRangeByName("Hiragana"), 45);
    // This lookup respects case, unlike GetKeyForName above, which finds the weight from "bold".
    EXPECT_EQ(FindUnicodeRangeByName("hiragana"), -1);
    int count = 0;
    while (GetFamilyClassEntry(count))
        ++count;
    EXPECT_EQ(count, 165);
}

// The high byte of a key is the class and the low byte the subclass: 0x010D is class 1, subclass
// 13. Subclass 16 (0x0110) has no row and gives an empty name.
TEST(SfntReference, FamilyClassKeysAreBinaryAsInTheOS2Field)
{
    // class 1, subclass 10 is 0x010A in sFamilyClass
    EXPECT_EQ(OS2TABLE::GetFamilyClassName(0x010A), "Oldstyle Serifs, reserved (10)");
    EXPECT_EQ(OS2TABLE::GetFamilyClassName(0x0802), "Sans Serifs, Humanist");
    EXPECT_EQ(OS2TABLE::GetFamilyClassName(0x0C03), "Symbolic, Mixed Serif");
    EXPECT_EQ(OS2TABLE::GetFamilyClassName(0x010D), "Oldstyle Serifs, reserved\t(13)");
    EXPECT_EQ(OS2TABLE::GetFamilyClassName(0x0600), "reserved (6)");
    EXPECT_EQ(OS2TABLE::GetFamilyClassName(0x0110), "");
    EXPECT_EQ(OS2TABLE::FindVendor("ms"), 25);
    EXPECT_EQ(OS2TABLE::FindVendor("NEC "), 26);
    EXPECT_EQ(OS2TABLE::GetPanoseValueName(2, 2), "Veru Light");
    // The EntryName functions take a row number, not a key, and return the key through the
    // pointer.
    int16_t v = 0;
    EXPECT_EQ(OS2TABLE::GetFamilyClassEntryName(16, &v), "Oldstyle Serifs, Miscellaneous");
    EXPECT_EQ(v, 0x010F);
    EXPECT_EQ(OS2TABLE::GetFamilyClassEntryName(OS2TABLE::FindFamilyClass(0x0802), &v), "Sans Serifs, Humanist");
    uint16_t w = 0;
    EXPECT_EQ(OS2TABLE::GetWeightClassEntryName(6, &w), "Bold");
    EXPECT_EQ(w, 700);
    EXPECT_EQ(OS2TABLE::FindWidthClass(9), 8);
    // A row out of range also overwrites the output, so the 700 left from the call above becomes
    // 0.
    EXPECT_EQ(OS2TABLE::GetWidthClassEntryName(20, &w), "");
    EXPECT_EQ(w, 0);
}
