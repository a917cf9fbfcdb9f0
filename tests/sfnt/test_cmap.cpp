// The character map: subtable formats, the format 4 segment builder, records.
#include "SfntTestUtil.h"
#include "TableIO.h"

#include "sfnt/cmapTABLE.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace sfnttest;

namespace {

// Builds cmap tables in memory, writes them to bytes and checks those bytes or what a second table
// reads back from them. Segments unpacks a written format 4 subtable and WriteMap makes a table
// with one subtable, so tests can compare segment fields directly. A table built from scratch is
// marked modified before subtables are added. Reading tests go through TableSource and look at
// GetError before they trust a subtable. Other tests feed in handmade bytes whose counts, offsets
// or lengths do not fit.
struct Seg {
    uint16_t end, start, delta, rangeOffset;
};

// Parses a format 4 subtable at the given offset of a written cmap.
std::vector<Seg> Segments(const std::vector<uint8_t>& b, size_t at, std::vector<uint16_t>* glyphIds = nullptr)
{
    // EXPECT rather than ASSERT, because gtest's fatal checks need a function that returns void.
    EXPECT_EQ(BE16(b, at), 4);
    uint16_t len = BE16(b, at + 2);
    uint16_t segX2 = BE16(b, at + 6);
    size_t n = segX2 / 2u;
    std::vector<Seg> s(n);
    // The 14-byte header is followed by the end codes, a 2-byte pad, then starts, deltas and range
    // offsets. With two segments at offset 12, ends begin at 26, starts at 32, deltas at 36 and
    // range offsets at 40.
    size_t ends = at + 14, starts = ends + segX2 + 2, deltas = starts + segX2, ranges = deltas + segX2;
    for (size_t i = 0; i < n; ++i)
        s[i] = {BE16(b, ends + 2 * i), BE16(b, starts + 2 * i), BE16(b, deltas + 2 * i), BE16(b, ranges + 2 * i)};
    // Whatever lies between the last range offset and the subtable's own length is the glyph
    // array, from 44 on in the same example.
    if (glyphIds)
        for (size_t p = ranges + segX2; p < at + len; p += 2)
            glyphIds->push_back(BE16(b, p));
    return s;
}

// The table starts empty, so GetOrCreateSubtable has no earlier format to clash with and its
// result is used unchecked.
std::vector<uint8_t> WriteMap(uint16_t p, uint16_t e, uint16_t format, const std::vector<std::pair<uint32_t, uint16_t>>& m)
{
    cmapTABLE t(nullptr, 0, 0, 0);
    t.SetModified();
    TTcmapSubtable* s = t.GetOrCreateSubtable(p, e, format);
    for (auto [c, g] : m)
        s->GetGlyphRef(c) = g;
    return WriteTable(t);
}

} // namespace

TEST(SfntCmap, Format4OneDeltaSegmentForARun)
{
    std::vector<std::pair<uint32_t, uint16_t>> m;
    // Codes and glyph ids climb together, so one delta serves all 26 letters.
    for (uint32_t c = 0x41; c <= 0x5A; ++c)
        m.push_back({c, static_cast<uint16_t>(c - 0x41 + 3)});
    auto b = WriteMap(3, 1, 4, m);
    // The first record starts at byte 4 with platform and encoding, two bytes each, so its 32-bit
    // subtable offset is at byte 8.
    size_t at = BE32(b, 8);
    // Two segments, the run and the closing 0xFFFF one, give 2 * 2 = 4. The largest power of two
    // within 2 is 2 itself, so the search range is also 4, its log is 1 and nothing is left to
    // shift.
    EXPECT_EQ(BE16(b, at + 6), 4);  // segCountX2
    EXPECT_EQ(BE16(b, at + 8), 4);  // searchRange
    EXPECT_EQ(BE16(b, at + 10), 1); // entrySelector
    EXPECT_EQ(BE16(b, at + 12), 0); // rangeShift
    auto s = Segments(b, at);
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].start, 0x41);
    EXPECT_EQ(s[0].end, 0x5A);
    // 3 - 0x41 is -62, stored modulo 65536 as 0xFFC2.
    EXPECT_EQ(s[0].delta, 0xFFC2);
    EXPECT_EQ(s[0].rangeOffset, 0);
    EXPECT_EQ(s[1].start, 0xFFFF);
    // 0xFFFF + 1 wraps to 0, so the closing segment maps its code to the missing glyph.
    EXPECT_EQ(s[1].delta, 1);
}

TEST(SfntCmap, Format4SegmentsWithoutRunsUseGlyphArray)
{
    std::vector<uint16_t> ids;
    auto b = WriteMap(3, 1, 4, {{0x20, 7}, {0x21, 2}, {0x22, 9}});
    auto s = Segments(b, BE32(b, 8), &ids);
    ASSERT_EQ(s.size(), 2u);
    // The offset counts from the range word itself: two bytes for that word and two for the
    // closing segment's word lead to the first glyph id.
    EXPECT_EQ(s[0].rangeOffset, 4);
    EXPECT_EQ(ids, (std::vector<uint16_t>{7, 2, 9}));
}

TEST(SfntCmap, Format4SplitsLeadingAndTrailingRuns)
{
    std::vector<std::pair<uint32_t, uint16_t>> m;
    // Codes 0x30-0x33 share delta -38 and 0x36-0x3B share delta -40. The 50 and 61 between them
    // fit neither, so they form a segment of their own that goes through the glyph array.
    uint16_t g[] = {10, 11, 12, 13, 50, 61, 14, 15, 16, 17, 18, 19};
    for (uint32_t i = 0; i < 12; ++i)
        m.push_back({0x30 + i, g[i]});
    auto b = WriteMap(3, 1, 4, m);
    auto s = Segments(b, BE32(b, 8));
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[0].start, 0x30);
    EXPECT_EQ(s[0].end, 0x33);
    EXPECT_EQ(s[0].rangeOffset, 0);
    EXPECT_EQ(s[1].start, 0x34);
    EXPECT_EQ(s[1].end, 0x35);
    EXPECT_NE(s[1].rangeOffset, 0);
    EXPECT_EQ(s[2].start, 0x36);
    EXPECT_EQ(s[2].end, 0x3B);
    EXPECT_EQ(s[2].rangeOffset, 0);
    // and it reads back to the same map
    TableSource src(b);
    auto t = src.Read<cmapTABLE>();
    ASSERT_EQ(t->GetError(), 0);
    for (auto [c, gid] : m)
        EXPECT_EQ(t->FindSubtable(3, 1)->GetGlyph(c), gid);
}

TEST(SfntCmap, Format6SpansFirstToLastMappedCode)
{
    // Only 100 and 103 are mapped, but the array is dense: first code 100, count 4, glyphs 5, 0,
    // 0, 6. The gaps have to be written as zeros.
    auto b = WriteMap(1, 0, 6, {{100, 5}, {103, 6}});
    size_t at = BE32(b, 8);
    EXPECT_EQ(BE16(b, at), 6);
    EXPECT_EQ(BE16(b, at + 6), 100);
    EXPECT_EQ(BE16(b, at + 8), 4);
    EXPECT_EQ(BE16(b, at + 10), 5);
    EXPECT_EQ(BE16(b, at + 12), 0);
    EXPECT_EQ(BE16(b, at + 14), 0);
    EXPECT_EQ(BE16(b, at + 16), 6);
}

TEST(SfntCmap, RecordsSortedByPlatformThenEncoding)
{
    cmapTABLE t(nullptr, 0, 0, 0);
    t.SetModified();
    // added out of order; (3,4) sits before (3,3) in the reference table, and
    // (0,4) is not in it at all
    for (auto [p, e] : {std::pair{3, 1}, {1, 0}, {3, 4}, {3, 3}, {0, 4}})
        t.GetOrCreateSubtable(static_cast<uint16_t>(p), static_cast<uint16_t>(e), 4)->GetGlyphRef(0x41) = 1;
    auto b = WriteTable(t);
    // Fatal, since the loop below reads five records of eight bytes each.
    ASSERT_EQ(BE16(b, 2), 5);
    std::vector<std::pair<int, int>> order;
    for (int i = 0; i < 5; ++i) {
        order.push_back({BE16(b, 4 + 8 * i), BE16(b, 6 + 8 * i)});
        uint32_t off = BE32(b, 8 + 8 * i);
        EXPECT_EQ(BE16(b, off), 4) << "record " << i << " points at its subtable";
    }
    // The pair (0,4) was created last and still comes first, so the order of creation has no say
    // in the file.
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{0, 4}, {1, 0}, {3, 1}, {3, 3}, {3, 4}}));
}

TEST(SfntCmap, Format12LengthIsThirtyTwoBits)
{
    cmapTABLE t(nullptr, 0, 0, 0);
    t.SetModified();
    TTcmapSubtable* s = t.GetOrCreateSubtable(3, 10, 12);
    // Each group holds one code and skips the next, so neighbours cannot be merged. That makes 16
    // + 12 * 6000 = 72016 bytes, more than a 16-bit length can hold.
    for (uint32_t i = 0; i < 6000; ++i)
        s->groups.push_back({0x10000 + 2 * i, 0x10000 + 2 * i, i + 1});
    auto b = WriteTable(t);
    size_t at = BE32(b, 8);
    EXPECT_EQ(BE16(b, at), 12);
    EXPECT_EQ(BE32(b, at + 4), 72016u);
    TableSource src(b);
    auto r = src.Read<cmapTABLE>();
    ASSERT_EQ(r->GetError(), 0);
    // The last group, i = 5999, starts at glyph 6000. Finding it shows that the reader got through
    // the whole length.
    EXPECT_EQ(r->FindSubtable(3, 10)->Lookup(0x10000 + 2 * 5999), 6000u);
}

TEST(SfntCmap, OversizedSixteenBitSubtableRefused)
{
    // every other code mapped: a format 6 of 65,534 entries does not fit 16 bits
    cmapTABLE t(nullptr, 0, 0, 0);
    t.SetModified();
    TTcmapSubtable* s = t.GetOrCreateSubtable(1, 0, 6);
    // Two codes are enough, because format 6 stores the whole span: 65,520 entries of two bytes
    // plus a 10-byte header is 131,050 bytes.
    s->GetGlyphRef(1) = 1;
    s->GetGlyphRef(0xFFF0) = 2;
    WriteTable(t);
    EXPECT_EQ(t.GetError(), kTTErrRange);
    // the same span in format 4 is small
    cmapTABLE u(nullptr, 0, 0, 0);
    u.SetModified();
    // Format 4 pays per segment. One for each code and the closing one take 16 + 8 * 3 = 40 bytes.
    TTcmapSubtable* f4 = u.GetOrCreateSubtable(3, 1, 4);
    f4->GetGlyphRef(1) = 1;
    f4->GetGlyphRef(0xFFF0) = 2;
    WriteTable(u);
    EXPECT_EQ(u.GetError(), 0);
}

TEST(SfntCmap, Format2KeepsSingleBytesOnSubheaderZero)
{
    cmapTABLE t(nullptr, 0, 0, 0);
    t.SetModified();
    TTcmapSubtable* s = t.GetOrCreateSubtable(3, 2, 2);
    ASSERT_EQ(s->GetFormat(), 2);
    s->GetGlyphRef(0x41) = 5;
    s->GetGlyphRef(0x8140) = 6;
    s->GetGlyphRef(0x9F50) = 7;
    // The lead bytes are marked by hand next to the codes that use them: 0x8140 has lead 0x81 and
    // trail 0x40.
    s->usedHighBytes[0x81] = s->usedHighBytes[0x9F] = true;
    auto b = WriteTable(t);
    size_t at = BE32(b, 8);
    EXPECT_EQ(BE16(b, at + 6 + 2 * 0x41), 0);    // single byte: key 0
    // The 256 keys start at byte 6, one word per high byte, and hold the subheader index times 8.
    // The leads are numbered in rising order, so 0x81 gets 8 and 0x9F gets 16.
    EXPECT_EQ(BE16(b, at + 6 + 2 * 0x81), 8);    // first lead byte: subheader 1
    EXPECT_EQ(BE16(b, at + 6 + 2 * 0x9F), 16);
    TableSource src(b);
    auto r = src.Read<cmapTABLE>();
    ASSERT_EQ(r->GetError(), 0);
    TTcmapSubtable* back = r->FindSubtable(3, 2);
    EXPECT_EQ(back->GetGlyph(0x41), 5);
    EXPECT_EQ(back->GetGlyph(0x8140), 6);
    EXPECT_EQ(back->GetGlyph(0x9F50), 7);
    EXPECT_TRUE(back->usedHighBytes[0x81]);
}

TEST(SfntCmap, LookupsAndEdits)
{
    cmapTABLE t(nullptr, 0, 0, 0);
    t.SetModified();
    TTcmapSubtable* s = t.GetOrCreateSubtable(3, 1, 6);
    // The pair already has a format 6 subtable. Asking for another format returns null and adds
    // nothing, as the count of 1 confirms.
    EXPECT_EQ(t.GetOrCreateSubtable(3, 1, 4), nullptr);
    EXPECT_EQ(t.GetChildCount(), 1);
    // No format is passed here; the pair decides it. (3,2) gives format 2, and the unfamiliar
    // (7,7) gives format 6.
    EXPECT_EQ(t.GetSubtableForRecord(3, 2)->GetFormat(), 2);
    EXPECT_EQ(t.GetSubtableForRecord(7, 7)->GetFormat(), 6);
    s->GetGlyphRef(0x41) = 3;
    s->GetGlyphRef(0x42) = 5;
    s->GetGlyphRef(0x43) = 9;
    // The range is half-open: glyphs 4 and 5 go, 6 stays. So 3 is kept, 5 becomes 0, and 9 drops
    // by two to 7.
    s->RemapGlyphsAfterRemoval(4, 6);
    EXPECT_EQ(s->GetGlyph(0x41), 3);
    EXPECT_EQ(s->GetGlyph(0x42), 0);
    EXPECT_EQ(s->GetGlyph(0x43), 7);
    // No subtable exists for (9,9), and the lookup through the table then yields 0.
    EXPECT_EQ(t.GetGlyphRef(0x41, 9, 9), 0);
}

TEST(SfntCmap, HostileTablesFailCleanly)
{
    // numTables 300: nothing read, no error
    TableSource many({0, 0, 0x01, 0x2C});
    auto a = many.Read<cmapTABLE>();
    EXPECT_EQ(a->GetError(), 0);
    EXPECT_EQ(a->GetChildCount(), 0);
    // offsets past the table, lengths past the table, an idRangeOffset out of the subtable
    std::vector<std::vector<uint8_t>> bad = {
        {0, 0, 0, 1, 0, 3, 0, 1, 0, 0, 0x10, 0},
        {0, 0, 0, 1, 0, 3, 0, 1, 0, 0, 0, 12, 0, 4, 0xFF, 0xF0, 0, 0},
        {0, 0, 0, 1, 0, 3, 0, 1, 0, 0, 0, 12, 0, 4, 0, 32, 0, 0, 0, 4, 0, 4, 0, 1, 0, 0,
         0, 0x41, 0xFF, 0xFF, 0, 0, 0, 0x41, 0xFF, 0xFF, 0, 0, 0, 1, 0x40, 0, 0, 0},
    };
    // In turn: an offset of 0x1000 in a 12-byte table, a length of 0xFFF0 with almost no data
    // behind it, and a range offset of 0x4000 in a 32-byte subtable. All three must end in the
    // same short-read error.
    for (auto& b : bad) {
        TableSource src(b);
        auto t = src.Read<cmapTABLE>();
        EXPECT_EQ(t->GetError(), kTTErrShortRead);
    }
}

TEST(SfntCmap, OverlappingFormat4SegmentsAreBounded)
{
    // 20 segments each covering 0x0000-0xFFFE
    const uint16_t n = 21;
    std::vector<uint8_t> sub;
    auto put = [&](uint16_t v) {
        sub.push_back(static_cast<uint8_t>(v >> 8));
        sub.push_back(static_cast<uint8_t>(v));
    };
    put(4);
    // 16 + 8 * 21 = 184 bytes in which 20 segments claim 65,535 codes each, about 1.3 million in
    // all. The work a reader does must not grow with that claim.
    put(static_cast<uint16_t>(16 + 8 * n));
    put(0);
    put(2 * n);
    put(0);
    put(0);
    put(0);
    for (int i = 0; i < n; ++i)
        put(i + 1 < n ? 0xFFFE : 0xFFFF);
    put(0);
    for (int i = 0; i < n; ++i)
        put(i + 1 < n ? 0 : 0xFFFF);
    for (int i = 0; i < n; ++i)
        put(1);
    for (int i = 0; i < n; ++i)
        put(0);
    // A header and one (3,1) record fill exactly 12 bytes, so offset 12 points at the subtable
    // appended next.
    std::vector<uint8_t> b = {0, 0, 0, 1, 0, 3, 0, 1, 0, 0, 0, 12};
    b.insert(b.end(), sub.begin(), sub.end());
    TableSource src(b);
    EXPECT_EQ(src.Read<cmapTABLE>()->GetError(), kTTErrShortRead);
}

TEST(SfntCmap, Format4AndFormat12SubtablesReadBackEveryCode)
{
    // A BMP format 4 beside a full format 12, as in fonts with characters
    // beyond U+FFFF: codes scattered over many 256-code pages, a page that
    // holds only a zero glyph, and the last code before 0xFFFF.
    const std::vector<std::pair<uint32_t, uint16_t>> bmp = {
        {0x20, 1}, {0x41, 2}, {0x42, 3}, {0x43, 4}, {0xFF, 5}, {0x100, 6}, {0x3041, 7},
        {0x4E00, 8}, {0x4E01, 10}, {0x7FFF, 11}, {0xE000, 12}, {0xFFFD, 13}, {0xFFFE, 14}};
    cmapTABLE t(nullptr, 0, 0, 0);
    t.SetModified();
    TTcmapSubtable* f4 = t.GetOrCreateSubtable(3, 1, 4);
    TTcmapSubtable* f12 = t.GetOrCreateSubtable(3, 10, 12);
    ASSERT_NE(f4, nullptr);
    ASSERT_NE(f12, nullptr);
    for (auto [c, g] : bmp)
        f4->GetGlyphRef(c) = g;
    f4->GetGlyphRef(0x9000) = 0; // written, still unmapped
    // Format 12 is filled through its groups, one per code here, where format 4 takes single codes
    // through GetGlyphRef.
    for (auto [c, g] : bmp)
        f12->groups.push_back({c, c, g});
    f12->groups.push_back({0x1D400, 0x1D433, 20});
    auto b = WriteTable(t);

    TableSource src(b);
    auto r = src.Read<cmapTABLE>();
    ASSERT_EQ(r->GetError(), 0);
    const TTcmapSubtable* back4 = r->FindSubtable(3, 1);
    const TTcmapSubtable* back12 = r->FindSubtable(3, 10);
    ASSERT_NE(back4, nullptr);
    ASSERT_NE(back12, nullptr);
    EXPECT_EQ(back4->GetFormat(), 4);
    EXPECT_EQ(back12->GetFormat(), 12);
    // After reading, format 4 has a slot for every 16-bit code, so the loop below may index map
    // directly.
    EXPECT_EQ(back4->map.size(), 0x10000u);
    std::map<uint32_t, uint16_t> expected(bmp.begin(), bmp.end());
    for (uint32_t c = 0; c < 0x10000; ++c) {
        // count is asked first because operator[] on a std::map would insert the missing code.
        const uint16_t want = expected.count(c) ? expected[c] : 0;
        // Fatal checks stop at the first wrong code instead of printing up to 65,536 failures.
        ASSERT_EQ(back4->GetGlyph(c), want) << std::hex << c;
        ASSERT_EQ(back4->map[c], want) << std::hex << c;
        ASSERT_EQ(back12->Lookup(c), want) << std::hex << c;
    }
    EXPECT_EQ(back4->GetGlyph(0x10000), 0);
    EXPECT_EQ(back12->Lookup(0x1D400), 20u);
    // Glyph ids rise within a group: 0x1D433 is 51 codes after the start, so 20 + 51 = 71. The
    // next code is outside and gives 0.
    EXPECT_EQ(back12->Lookup(0x1D433), 71u);
    EXPECT_EQ(back12->Lookup(0x1D434), 0u);
    EXPECT_FALSE(back4->IsEmpty());

    // A copy is its own: editing it leaves the source alone.
    std::unique_ptr<TTObject> copy(back4->Clone());
    auto* copy4 = dynamic_cast<TTcmapSubtable*>(copy.get());
    ASSERT_NE(copy4, nullptr);
    copy4->GetGlyphRef(0x41) = 99;
    copy4->RemapGlyphsAfterRemoval(0, 1); // every glyph id moves down by one
    EXPECT_EQ(copy4->GetGlyph(0x41), 98);
    EXPECT_EQ(copy4->GetGlyph(0x4E01), 9);
    // An unmapped code stays at 0 and does not wrap below it when the ids move down.
    EXPECT_EQ(copy4->GetGlyph(0x5000), 0);
    EXPECT_EQ(back4->GetGlyph(0x41), 2);
    EXPECT_EQ(back4->GetGlyph(0x4E01), 10);

    // A subtable whose codes all map to glyph 0 is empty.
    TTcmapSubtable blank(4);
    blank.GetGlyphRef(0x1234) = 0;
    // Emptiness goes by the glyph ids, not by whether a code was ever written.
    EXPECT_TRUE(blank.IsEmpty());
    blank.GetGlyphRef(0x1234) = 1;
    EXPECT_FALSE(blank.IsEmpty());
}
