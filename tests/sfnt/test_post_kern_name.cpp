// Glyph names, kerning and naming strings, against fixtures made with fontTools.
#include "SfntTestUtil.h"
#include "TableIO.h"

#include "sfnt/TTReference.h"
#include "sfnt/glyfTABLE.h"
#include "sfnt/headTABLE.h"
#include "sfnt/kernTABLE.h"
#include "sfnt/nameTABLE.h"
#include "sfnt/postTABLE.h"

#include <gtest/gtest.h>

#include <map>

using namespace sfnttest;

// Version 3 holds no names, so its glyphs answer with an empty string, not with ".notdef".
TEST(SfntPost, EveryVersionReadsItsNames)
{
    struct Case {
        const char* file;
        std::vector<std::string> names;
    } cases[] = {
        {"post_v1.ttf", {".notdef", ".null", "nonmarkingreturn", "space", "exclam", "quotedbl"}},
        {"post_v2.ttf", {".notdef", "space", "A", "Delta", "increment", "a_very_long_glyph_name_x", "uni0416"}},
        {"post_v25.ttf", {".notdef", "space", "A", "B", "a", "b"}},
        {"post_v3.ttf", {"", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        LoadedFont f = LoadFont(DataDir() / c.file);
        ASSERT_EQ(f.font->GetError(), 0);
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(f.font->GetPost()->GetGlyphName(static_cast<int32_t>(i)), c.names[i]) << i;
    }
}

TEST(SfntPost, WriterPicksFormatAndStandardIndexes)
{
    // Standard names are written as their index, 0 to 257; others get 258 onward and a string with
    // a length byte in front. "dcroat" is the last standard name at 257, while "dslash" becomes
    // 258. The literals are split because in "\x06dslash" the d would be read as part of the hex
    // escape.
    struct Case {
        std::vector<std::string> names;
        uint32_t version;
        std::vector<uint16_t> indexes;
        std::string data;
    } cases[] = {
        {{".notdef", "space", "A"}, 0x00020000, {0, 3, 36}, ""},
        {{".notdef", ".null"}, 0x00030000, {}, ""},
        {{".notdef", "Delta", "increment"}, 0x00020000, {0, 168, 258}, "\x09" "increment"},
        {{".notdef", "dslash", "dcroat"}, 0x00020000, {0, 258, 257}, "\x06" "dslash"},
    };
    for (const auto& c : cases) {
        TTF font;
        for (const auto& n : c.names)
            font.AddGlyph(n.c_str(), TTGlyphValues{});
        font.GetMaxp()->numGlyphs = static_cast<uint16_t>(c.names.size());
        auto b = WriteTable(*font.GetPost());
        ASSERT_EQ(font.GetPost()->GetError(), 0);
        EXPECT_EQ(BE32(b, 0), c.version);
        if (c.version == 0x00030000) {
            EXPECT_EQ(b.size(), 32u);
            continue;
        }
        ASSERT_EQ(BE16(b, 32), c.names.size());
        for (size_t i = 0; i < c.indexes.size(); ++i)
            EXPECT_EQ(BE16(b, 34 + 2 * i), c.indexes[i]) << c.names[i];
        // After the 32-byte header come a 16-bit count and two bytes per glyph, so with three
        // glyphs the strings start at 34 + 6 = 40.
        EXPECT_EQ(std::string(b.begin() + 34 + 2 * static_cast<std::ptrdiff_t>(c.names.size()), b.end()), c.data);
    }
}

// The length is stored in one byte, so 255 characters are the most a name can have. The refusal
// shows as an error on the table, which is why GetError is read after each write.
TEST(SfntPost, NamesOfTwoHundredFiftySixCharactersAreRefused)
{
    TTF font;
    font.AddGlyph(".notdef", TTGlyphValues{});
    font.AddGlyph(std::string(255, 'a').c_str(), TTGlyphValues{});
    font.GetMaxp()->numGlyphs = 2;
    WriteTable(*font.GetPost());
    EXPECT_EQ(font.GetPost()->GetError(), 0);
    font.GetGlyph(1)->SetName(std::string(256, 'a').c_str());
    WriteTable(*font.GetPost());
    EXPECT_EQ(font.GetPost()->GetError(), kTTErrRange);
}

TEST(SfntPost, NameRecordsShortAndLong)
{
    // 15 and 16 characters lie on either side of the change between short and long records, and
    // both must give back the full text. Setting an index afterwards has to replace the long text:
    // 36 is "A".
    TTGlyphName n;
    n.SetName("fifteen_chars_x");
    EXPECT_EQ(n.GetName(), "fifteen_chars_x");
    n.SetName("sixteen_chars_xx");
    EXPECT_EQ(n.GetName(), "sixteen_chars_xx");
    n.SetIndex(36);
    EXPECT_EQ(n.GetName(), "A");
    EXPECT_EQ(FindStandardGlyphName("Delta"), 168);
    EXPECT_EQ(FindStandardGlyphName("increment"), -1);
}

// Names beyond the string data the table holds (the table ends inside a
// string, or an index names a string past the last) are not read: those
// glyphs keep no name, the others theirs, as FreeType reads them.
TEST(SfntPost, NamesBeyondTheStringDataAreNotRead)
{
    TTF font;
    for (int i = 0; i < 3; ++i)
        font.AddGlyph("g", TTGlyphValues{});
    font.GetMaxp()->numGlyphs = 3;
    std::vector<uint8_t> b(32, 0);
    b[1] = 2; // version 2.0
    // glyph 0 "A" (36), glyph 1 index 258 "ok", glyph 2 index 259: cut short
    std::vector<uint8_t> tail = {0, 3, 0, 36, 1, 2, 1, 3, 2, 'o', 'k', 5, 'a', 'b'};
    b.insert(b.end(), tail.begin(), tail.end());
    TableSource src(b);
    auto post = src.Read<postTABLE>(&font);
    ASSERT_EQ(post->GetError(), 0);
    EXPECT_EQ(post->GetGlyphName(0), "A");
    EXPECT_EQ(post->GetGlyphName(1), "ok");
    // Index 259 names the second string, whose length byte says 5 with two bytes left.
    EXPECT_EQ(post->GetGlyphName(2), ".notdef");

    // The index array itself cut short: the glyphs it holds are named.
    std::vector<uint8_t> cut(b.begin(), b.begin() + 32 + 2 + 2);
    // The 36 bytes hold the header, a count of 3 and one index.
    TableSource shortIndexes(cut);
    auto names = shortIndexes.Read<postTABLE>(&font);
    ASSERT_EQ(names->GetError(), 0);
    EXPECT_EQ(names->GetGlyphName(0), "A");
    EXPECT_EQ(names->GetGlyphName(1), ".notdef");
}

// Both layouts must give the same pairs; collecting them in a map makes the comparison independent
// of their order in the file.
TEST(SfntKern, MicrosoftAndAppleLayoutsRead)
{
    for (const char* file : {"kern_ms.ttf", "kern_apple.ttf"}) {
        SCOPED_TRACE(file);
        LoadedFont f = LoadFont(DataDir() / file);
        ASSERT_EQ(f.font->GetError(), 0);
        kernTABLE* k = f.font->GetKern();
        ASSERT_NE(k, nullptr);
        ASSERT_EQ(k->GetChildCount(), 1); // the Apple vertical subtable is dropped
        std::map<std::pair<int, int>, int> got;
        for (const auto& p : k->GetSubtable(0)->pairs)
            got[{p.left, p.right}] = p.value;
        std::map<std::pair<int, int>, int> expected = {{{1, 2}, -80}, {{2, 1}, -70}, {{3, 4}, -120}, {{3, 5}, -60}, {{5, 1}, 15}};
        EXPECT_EQ(got, expected);
        // written in the Microsoft layout with the coverage unchanged
        uint16_t coverage = k->GetSubtable(0)->coverage;
        auto b = WriteTable(*k);
        EXPECT_EQ(BE16(b, 2), 1);
        // Offset 8 is the third field of the first subtable: four bytes of table header come
        // first, then the subtable's version and length.
        EXPECT_EQ(BE16(b, 8), coverage);
    }
}

// A subtable takes 14 + 6n bytes. The search range is 6 times the largest power of two not above
// n, the selector is that power's exponent and the shift is 6n less the range: 3 pairs give 12, 1
// and 18 - 12 = 6. With no pairs the range stays 6 and the shift wraps, 0 - 6 = 0xFFFA.
TEST(SfntKern, SearchFieldsAndLengths)
{
    struct Case {
        int pairs;
        uint16_t length, range, selector, shift;
    } cases[] = {{3, 32, 12, 1, 6}, {0, 14, 6, 0, 0xFFFA}, {1, 20, 6, 0, 0}, {16, 110, 96, 4, 0}};
    for (const auto& c : cases) {
        kernTABLE k(nullptr, 0, 0, 0);
        k.SetModified();
        k.AddSubtable(0, 0, 1, 0);
        // Left glyphs are added from high to low, so the ascending order checked below comes from
        // the table and not from the input.
        for (int i = 0; i < c.pairs; ++i)
            k.SetPair(0, static_cast<uint16_t>(c.pairs - i), 7, -5);
        auto b = WriteTable(k);
        EXPECT_EQ(BE16(b, 6), c.length);
        EXPECT_EQ(BE16(b, 10), c.pairs);
        EXPECT_EQ(BE16(b, 12), c.range);
        EXPECT_EQ(BE16(b, 14), c.selector);
        EXPECT_EQ(BE16(b, 16), c.shift);
        if (c.pairs > 1) {
            EXPECT_LT(BE16(b, 18), BE16(b, 24)); // sorted by left glyph
        }
    }
}

// The 16-bit length can express up to 10920 pairs, 14 + 65520 = 65534. With 12000 pairs it is
// 72014, stored as 72014 - 65536 = 6478, so the reader has to find the next subtable by the pair
// count instead.
TEST(SfntKern, MoreThan10920PairsSurviveTheWrappedLength)
{
    kernTABLE k(nullptr, 0, 0, 0);
    k.SetModified();
    k.AddSubtable(0, 0, 1, 0);
    const int n = 12000;
    for (int i = 0; i < n; ++i)
        k.GetSubtable(0)->pairs.push_back({static_cast<uint16_t>(i / 100), static_cast<uint16_t>(i % 100), static_cast<int16_t>(i % 50)});
    // a second subtable after it must still be found
    k.AddSubtable(0, 0, 1, 0)->pairs.push_back({1, 2, 3});
    auto b = WriteTable(k);
    EXPECT_EQ(BE16(b, 6), static_cast<uint16_t>(14 + 6 * n)); // wrapped
    TableSource src(b);
    auto back = src.Read<kernTABLE>();
    ASSERT_EQ(back->GetError(), 0);
    ASSERT_EQ(back->GetChildCount(), 2);
    EXPECT_EQ(back->GetSubtable(0)->pairs.size(), static_cast<size_t>(n));
    EXPECT_EQ(back->GetSubtable(1)->pairs.size(), 1u);
    // a pair count beyond the table end is cut to what is there
    std::vector<uint8_t> cut(b.begin(), b.begin() + 4 + 14 + 6 * 10);
    // In these 78 bytes the count still says 12000, but ten pairs follow.
    TableSource src2(cut);
    auto c2 = src2.Read<kernTABLE>();
    EXPECT_EQ(c2->GetSubtable(0)->pairs.size(), 10u);
}

// SetPair creates the first subtable when there is none and replaces the value of a pair that
// exists. RemoveGlyphPairs matches the right glyph too, here 4 in (3, 4), and removing the last
// pair leaves an empty subtable in place.
TEST(SfntKern, EditingPairs)
{
    kernTABLE k(nullptr, 0, 0, 0);
    k.SetModified();
    k.SetPair(0, 1, 2, -10);
    k.SetPair(0, 1, 2, -20);
    k.SetPair(0, 3, 4, 5);
    ASSERT_EQ(k.GetChildCount(), 1);
    EXPECT_EQ(k.GetSubtable(0)->pairs.size(), 2u);
    EXPECT_EQ(k.GetSubtable(0)->FindPair(1, 2)->value, -20);
    k.RemoveGlyphPairs(4);
    EXPECT_EQ(k.GetSubtable(0)->pairs.size(), 1u);
    k.RemovePair(1, 2);
    EXPECT_TRUE(k.GetSubtable(0)->pairs.empty());
}

// The Windows record is added first but written second. Two records of 12 bytes follow the 6-byte
// header, so the storage starts at 30; the Mac string takes 3 bytes there, and the Windows string,
// in big-endian UTF-16, 6 bytes from offset 3. GetString takes the name ID, then the platform, and
// returns null when there is no such record.
TEST(SfntName, RecordsWrittenSortedWithUtf16ForWindows)
{
    nameTABLE t(nullptr, 0, 0, 0);
    t.SetModified();
    TTNameRecord win(3, 1, 1033, 4, "Abc");
    TTNameRecord mac(1, 0, 0, 1, "Fam");
    t.AddRecordCopy(win);
    t.AddRecordCopy(mac);
    auto b = WriteTable(t);
    EXPECT_EQ(BE16(b, 2), 2);
    EXPECT_EQ(BE16(b, 4), 6 + 24);
    EXPECT_EQ(BE16(b, 6), 1);      // mac record first
    EXPECT_EQ(BE16(b, 6 + 8), 3);  // length 3
    EXPECT_EQ(BE16(b, 6 + 10), 0); // offset 0
    EXPECT_EQ(BE16(b, 18), 3);
    EXPECT_EQ(BE16(b, 18 + 8), 6);
    EXPECT_EQ(BE16(b, 18 + 10), 3);
    std::vector<uint8_t> storage(b.begin() + 30, b.end());
    EXPECT_EQ(storage, (std::vector<uint8_t>{'F', 'a', 'm', 0, 'A', 0, 'b', 0, 'c'}));
    TableSource src(b);
    auto back = src.Read<nameTABLE>();
    ASSERT_EQ(back->GetError(), 0);
    EXPECT_STREQ(back->GetString(4, 3), "Abc");
    EXPECT_STREQ(back->GetString(1, 1), "Fam");
    EXPECT_EQ(back->GetString(4, 1), nullptr);
}

TEST(SfntName, MacRomanBytesAndOddLengths)
{
    // platform 1 "Caf\x8E" (e acute in Mac Roman); platform 3 of odd length 3; platform 17 dropped
    std::vector<uint8_t> b = {0, 0, 0, 3, 0, 42,
                              0, 1, 0, 0, 0, 0, 0, 1, 0, 4, 0, 0,
                              0, 3, 0, 1, 4, 9, 0, 1, 0, 3, 0, 4,
                              0, 17, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0,
                              'C', 'a', 'f', 0x8E, 0, 'X', 0};
    TableSource src(b);
    auto t = src.Read<nameTABLE>();
    ASSERT_EQ(t->GetError(), 0);
    EXPECT_EQ(t->GetChildCount(), 2);
    EXPECT_STREQ(t->GetString(1, 1), "Caf\x8E");
    // Wrapping the pointer in std::u16string compares the text instead of the address. Byte 0x8E
    // is converted from Mac Roman to U+00E9 here, while GetString above returns it raw.
    EXPECT_EQ(std::u16string(t->GetWideString(1, 1)), u"Caf\u00E9");
    // The third byte is half a UTF-16 unit and is left out.
    EXPECT_EQ(std::u16string(t->GetWideString(1, 3)), u"X");
    // a string outside the storage is not read, the others are
    b[6 + 8 + 1] = 40;
    TableSource bad(b);
    auto cut = bad.Read<nameTABLE>();
    ASSERT_EQ(cut->GetError(), 0);
    EXPECT_EQ(cut->GetChildCount(), 1);
    EXPECT_EQ(cut->GetString(1, 1), nullptr);
    EXPECT_EQ(std::u16string(cut->GetWideString(1, 3)), u"X");
    // records beyond the table are not read
    std::vector<uint8_t> header = {0, 0, 0, 9, 0, 6};
    TableSource overstated(header);
    auto none = overstated.Read<nameTABLE>();
    ASSERT_EQ(none->GetError(), 0);
    EXPECT_EQ(none->GetChildCount(), 0);
}

// The return value is the number of names changed. In name 4 the suffix goes in after the family
// name, ahead of "Regular"; name 6 takes it at the end without the space, which a PostScript name
// cannot hold.
TEST(SfntName, StyleSuffix)
{
    TTF font;
    nameTABLE* n = font.GetName();
    n->AddRecordCopy(TTNameRecord(3, 1, 1033, 1, "Pix"));
    n->AddRecordCopy(TTNameRecord(3, 1, 1033, 4, "Pix Regular"));
    n->AddRecordCopy(TTNameRecord(3, 1, 1033, 6, "Pix-Regular"));
    EXPECT_EQ(font.AppendStyleSuffix(" Bold"), 3);
    EXPECT_STREQ(n->GetString(1, 3), "Pix Bold");
    EXPECT_STREQ(n->GetString(4, 3), "Pix Bold Regular");
    EXPECT_STREQ(n->GetString(6, 3), "Pix-RegularBold");
}

TEST(SfntKern, ASubtableOfLengthZeroEndsTheRead)
{
    // Microsoft layout claiming 65,535 subtables; the first is a horizontal
    // format 0 subtable of length 0, which does not move on: read once, then
    // the read stops instead of adding it again for every count.
    std::vector<uint8_t> b = {0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 5, 0, 6, 0xFF, 0xF0};
    TableSource src(b);
    auto k = src.Read<kernTABLE>();
    EXPECT_EQ(k->GetChildCount(), 1);
}
