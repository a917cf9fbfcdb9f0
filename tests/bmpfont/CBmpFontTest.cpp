/*
 * Checks the font's binary stream, its partial streams, and the editing of its glyphs and colour
 * table. Most tests take two fonts as equal when FontBytes gives the same bytes for both, so any
 * field that reaches the stream is compared without being named. The golden tests build the
 * expected bytes by hand with ByteWriter, while the others start from MakeFont, whose glyph
 * numbers, kerning pairs and colours they rely on. A stream has a single position for reading and
 * writing, so it is set back to 0 between Write and the reading constructor.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/FontStreamFormat.h"
#include "core/BitSet.h"
#include "core/LHandleStream.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/font/ENCODING.h"
#include "pixmap/CPixMap.h"

namespace
{
// Copies exactly GetLength bytes out of the stream's memory block, whatever the current position
// is. A stream without a block gives an empty vector.
std::vector<uint8_t> Bytes(LHandleStream& s)
{
    MemoryHandle* h = s.GetDataHandle();
    if (!h)
        return {};
    return std::vector<uint8_t>(h->Bytes(), h->Bytes() + s.GetLength());
}

// The swap flag has to be set before Write, as it governs how the numbers are stored.
std::vector<uint8_t> FontBytes(const CBmpFont& font, bool swap = false)
{
    LHandleStream s;
    s.SetSwapBytes(swap);
    font.Write(s);
    return Bytes(s);
}

// Builds expected bytes without using the stream classes under test. Numbers go low byte first:
// u32(600) gives 58 02 00 00.
struct ByteWriter
{
    std::vector<uint8_t> b;
    void u8(uint8_t v) { b.push_back(v); }
    void u16(uint16_t v) { u8(v & 0xFF), u8(v >> 8); }
    void u32(uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); }
    // A 32-bit length followed by the characters, with no terminator. An empty string is therefore
    // four zero bytes.
    void str(const std::string& s)
    {
        u32(static_cast<uint32_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
};

// A font of the given depth with a few glyphs of every kind.
std::unique_ptr<CBmpFont> MakeFont(uint16_t depth)
{
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(depth);
    font->GetNaming().macFamilyId = 1234;
    font->GetNaming().FAMILY_NAME = "Test";
    font->GetDimensions().PIXEL_SIZE = 12;
    font->GetDimensions().FONT_ASCENT = 10;
    // Depths 1, 16 and 32 get no custom colour table, so the round trip covers fonts with and
    // without one.
    if (depth >= 2 && depth <= 8)
    {
        // Entries 1 and 2 are filled. The colour test relies on entry 3 being out of range.
        font->CreateCustomColorTable(2);
        font->SetCustomColorEntry(1, 0x808080);
        font->SetCustomColorEntry(2, 0x000000);
    }
    for (int i = 0; i < 5; ++i)
    {
        // The row size is computed from bits, not pixels: 5 pixels at depth 32 are 160 bits, or 20
        // bytes. The buffer holds seven such rows.
        uint16_t rowBytes = static_cast<uint16_t>(GlyphRowBytes(5u * depth));
        std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * 7);
        for (size_t k = 0; k < bits.size(); ++k)
            bits[k] = static_cast<uint8_t>((k * 37 + i * 11) & 0xFF);
        auto* g = new CGlyph(SGlyphBox{5, 7, static_cast<int16_t>(i - 1), -2}, depth, 0, bits.data(),
                             static_cast<uint32_t>(bits.size()), 0);
        g->SetName(("g" + std::to_string(i)).c_str());
        // Glyph 3 stays without a Unicode value and glyph 2 gets two, 0x43 and 0x2211, so the
        // streams meet zero, one and several values.
        if (i != 3)
            g->AddUnicode(static_cast<uint16_t>(0x41 + i));
        if (i == 2)
            g->AddUnicode(0x2211);
        g->SetWidths(static_cast<int16_t>(400 + i), static_cast<int16_t>(6 + i));
        if (i == 1)
        {
            // Only glyph 1 has an outline. A move or a line takes one point, while the curve reads
            // all three from the array.
            COutlineContour* c = g->GetOrCreateOutline();
            SIntPoint pts[3] = {{0, 0}, {100, 700}, {50, 50}};
            c->AddSegment(kOutlineMove, &pts[0]);
            c->AddSegment(kOutlineLine, &pts[1]);
            c->AddSegment(kOutlineCurve, pts);
        }
        // The font owns the glyph from here on, so nothing in this function deletes it.
        font->AppendGlyph(g);
    }
    font->AppendGlyph(new CGlyph()); // no bitmap, no name
    // Pairs are given by glyph number, so they must follow when glyphs are removed or inserted.
    // DetachDeleteInsert depends on these three.
    font->GetGlyphs().SetKerning(0, 1, -1);
    font->GetGlyphs().SetKerning(0, 4, 2);
    font->GetGlyphs().SetKerning(4, 2, -3);
    // This encoding ends with the function while the font lives on, so SetEncoding has to take a
    // copy.
    ENCODING own;
    own.SetName(65, "g0");
    own.SetName(66, "g1");
    font->GetStyle().SetEncoding(&own);
    font->SetThresholdColor(0x123456);
    return font;
}
} // namespace

// Fixes the complete layout of a font without glyphs. The expected bytes are listed in the order
// of writing: header, naming, style, format, dimensions, colour fields, glyphs, kerning and
// threshold.
TEST(CBmpFontStream, EmptyFontGoldenBytes)
{
    CBmpFont font;
    EXPECT_EQ(font.GetDepth(), 0);
    EXPECT_EQ(font.GetColorTable(), nullptr);
    EXPECT_EQ(font.GetThreshold().level, 50);
    EXPECT_EQ(font.GetThreshold().mode, 1);
    // Both are set to known values so that the expected bytes do not depend on what a new font
    // starts with.
    font.GetNaming().macFamilyId = 600;
    font.GetNaming().MS_CHARSET = 0;

    ByteWriter w;
    // The header has 32 characters, so the stream begins with 20 00 00 00.
    w.str("CBmpFont Stream Data Version 1.0");
    // Naming record.
    w.str(""), w.str(""), w.str(font.GetNaming().GetCodePageName());
    w.u32(600), w.u32(0), w.u16(0xFFFF);
    for (int i = 0; i < 8; ++i)
        w.str("");
    w.u32(2001), w.u32(0), w.u32(0), w.u32(2), w.u32(0);
    // Style record.
    w.str(""), w.str("Normal"), w.str("Normal");
    for (int i = 0; i < 5; ++i)
        w.str("");
    for (uint32_t v : {1u, 0u, 0u, 0u, 0u, 0u, 0u, 8u, 0u, 0u, 0u})
        w.u32(v);
    w.u8(0);
    // Format record.
    w.u32(0), w.u32(32);
    for (int i = 0; i < 5; ++i)
        w.str("");
    // Dimensions: 31 values, the resolutions 72.
    for (int i = 0; i < 31; ++i)
        w.u32(i == 26 || i == 27 ? 72 : 0);
    // Depth, colour table index and custom table flag, all zero in a new font.
    w.u16(0), w.u16(0), w.u8(0);
    w.u32(0); // no glyphs
    w.u32(0); // no kerning
    // The threshold record: mode 1, level 50 (0x32), then three colour bytes.
    for (uint8_t v : {0x01, 0x32, 0x00, 0x00, 0x00})
        w.u8(v);
    EXPECT_EQ(FontBytes(font), w.b);

    // Read back and written again: the same bytes.
    LHandleStream s;
    font.Write(s);
    s.SetPosition(0);
    CBmpFont back(s);
    EXPECT_EQ(FontBytes(back), w.b);
}

// Compares only the end of the stream, from the depth onwards; the records before it are spelled
// out in the empty font's test.
TEST(CBmpFontStream, SmallFontGoldenBytes)
{
    CBmpFont font;
    font.SetDepth(1);
    font.GetNaming().macFamilyId = 600;
    font.GetNaming().MS_CHARSET = 0;
    // Two rows of two bytes each, with pixels taken from the top bit: 0xC0 sets both pixels of the
    // first row and 0x40 only the right one of the second.
    const uint8_t rows[] = {0xC0, 0x00, 0x40, 0x00};
    auto* g = new CGlyph(SGlyphBox{2, 2, 0, 0}, 1, 0, rows, sizeof rows, 0);
    g->SetName("A");
    g->AddUnicode(0x41);
    g->SetWidths(500, 3);
    font.AppendGlyph(g);
    font.SetThresholdColor(0x00123456);

    std::vector<uint8_t> all = FontBytes(font);
    ByteWriter tail;
    tail.u16(1), tail.u16(0), tail.u8(0); // depth, table index, custom flag
    tail.u32(1);                          // one glyph
    // The record is built apart because its length has to be written in front of it. It comes to
    // 40 bytes.
    ByteWriter rec;
    rec.u16(1), rec.u8('A'), rec.u8(0);   // name
    rec.u16(0x41), rec.u32(1);            // one Unicode value
    // The 4 is the unpacked size of the bitmap, as in sizeof rows.
    rec.u32(4), rec.u16(2), rec.u16(1), rec.u16(2), rec.u16(2);
    // The widths are stored in the reverse order of SetWidths(500, 3): first the advance 3, then
    // 500.
    rec.u16(0), rec.u16(0), rec.u16(3), rec.u16(500);
    // The packed data is 5 bytes long: a count byte and four literals. The count is stored less
    // one, so 3 stands for 4 bytes.
    rec.u32(5), rec.u8(3), rec.u8(0xC0), rec.u8(0x00), rec.u8(0x40), rec.u8(0x00); // one literal chunk
    rec.u8(0);                            // no outline
    tail.u32(static_cast<uint32_t>(rec.b.size()));
    tail.b.insert(tail.b.end(), rec.b.begin(), rec.b.end());
    tail.u32(0);
    // The colour goes from high byte to low, 12 34 56, although the numbers before it are stored
    // low byte first.
    for (uint8_t v : {0x01, 0x32, 0x12, 0x34, 0x56})
        tail.u8(v);
    // Guards the iterator subtraction below, which would run in front of the vector if the stream
    // were shorter than the tail.
    ASSERT_GE(all.size(), tail.b.size());
    EXPECT_EQ(std::vector<uint8_t>(all.end() - static_cast<ptrdiff_t>(tail.b.size()), all.end()), tail.b);

    LHandleStream s;
    font.Write(s);
    s.SetPosition(0);
    CBmpFont back(s);
    EXPECT_EQ(back.GetThresholdColor(), 0x00123456u);
    // Lookup by Unicode must work right after reading, with no further call to prepare it.
    EXPECT_EQ(back.GetGlyphs().FindByUnicode(0x41).glyph, 0);
}

TEST(CBmpFontStream, SwapFlagLeavesGlyphRecordsLittleEndian)
{
    auto font = MakeFont(1);
    std::vector<uint8_t> le = FontBytes(*font);
    std::vector<uint8_t> be = FontBytes(*font, true);
    ASSERT_EQ(le.size(), be.size());
    // The header's length 32 now has its high byte first.
    EXPECT_EQ((std::vector<uint8_t>(be.begin(), be.begin() + 4)), (std::vector<uint8_t>{0, 0, 0, 0x20}));
    LHandleStream s;
    s.SetSwapBytes(true);
    font->Write(s);
    s.SetPosition(0);
    CBmpFont back(s);
    EXPECT_EQ(FontBytes(back, true), be);
    // The font read from the swapped stream is written unswapped and matches the plain bytes, so
    // byte order is a matter of the stream and leaves no trace in the font.
    EXPECT_EQ(FontBytes(back), le);
}

TEST(CBmpFontStream, RoundTripIsByteIdenticalAtEveryDepth)
{
    for (uint16_t depth : {1, 2, 4, 8, 16, 32})
    {
        auto font = MakeFont(depth);
        std::vector<uint8_t> first = FontBytes(*font);
        LHandleStream s;
        font->Write(s);
        s.SetPosition(0);
        CBmpFont back(s);
        // The reader must use up the stream exactly; stopping early would go unnoticed if only the
        // fonts were compared.
        EXPECT_EQ(s.GetPosition(), s.GetLength()) << depth;
        EXPECT_EQ(FontBytes(back), first) << depth;
        EXPECT_EQ(back.GetDepth(), depth);
        EXPECT_EQ(back.GetGlyphs().GetKerning(4, 2), -3);
        ASSERT_NE(back.GetStyle().GetEncoding(), nullptr);
        EXPECT_STREQ(back.GetStyle().GetEncoding()->GetName(66), "g1");
        EXPECT_TRUE(back.GetGlyph(1)->HasOutline());
        // A copy writes the same bytes too.
        CBmpFont copy(back);
        EXPECT_EQ(FontBytes(copy), first) << depth;
    }
}

TEST(CBmpFontStream, GlyphBlocksSplitAfter65536Bytes)
{
    CBmpFont font;
    font.SetDepth(8);
    // Records of 2 + 2 + 20 + packed + 1 bytes; 1000 glyphs of 64 x 4 distinct bytes.
    for (int i = 0; i < 300; ++i)
    {
        std::vector<uint8_t> bits(256);
        for (size_t k = 0; k < bits.size(); ++k)
            bits[k] = static_cast<uint8_t>(k ^ i);
        font.AppendGlyph(new CGlyph(SGlyphBox{64, 4, 0, 0}, 8, 0, bits.data(), 256, 0));
    }
    LHandleStream s;
    font.Write(s);
    s.SetPosition(0);
    CBmpFont back(s);
    ASSERT_EQ(back.GetGlyphCount(), 300);
    EXPECT_EQ(0, std::memcmp(back.GetGlyph(299)->GetBitmap(), font.GetGlyph(299)->GetBitmap(), 256));
    // Walk the blocks: every block but the last ends on the first record past 65535 bytes.
    LHandleStream walk;
    font.GetGlyphs().Write(walk);
    // Skips the 32-bit glyph count that precedes the first block.
    walk.SetPosition(4);
    std::vector<uint32_t> lengths;
    uint32_t record = 0;
    {
        LHandleStream one;
        // All glyphs have the same size and no name, so the length of one record serves for all.
        font.GetGlyph(0)->Write(one);
        record = static_cast<uint32_t>(one.GetLength());
    }
    // The blocks end 4 bytes before the end, where the kerning record is.
    while (walk.GetPosition() < walk.GetLength() - 4)
    {
        uint32_t n = GetU32(walk);
        lengths.push_back(n);
        // Jumps over the block's contents, relative to the position just after its length.
        walk.SetPosition(static_cast<int32_t>(n), LStream::kFromMarker);
    }
    EXPECT_EQ(walk.GetPosition(), walk.GetLength() - 4);
    ASSERT_EQ(lengths.size(), 2u);
    // The last block holds whatever is left and has no minimum size.
    lengths.pop_back();
    for (uint32_t n : lengths)
    {
        // A block stays open at up to 65535 bytes and closes with the record that passes that
        // mark, so it can overshoot by less than one record.
        EXPECT_GE(n, 65536u);
        EXPECT_LT(n, 65536u + record);
    }
}

TEST(CBmpFontStream, WrongHeaderAndTruncatedStreams)
{
    LHandleStream s;
    PutString(s, "CBmpFont Stream Data Version 2.0");
    s.SetPosition(0);
    // Written out as try and catch because the thrown value is checked, not just its type.
    try
    {
        CBmpFont f(s);
        FAIL();
    }
    catch (int16_t e)
    {
        EXPECT_EQ(e, kErrHeaderMismatch);
    }
    auto font = MakeFont(4);
    std::vector<uint8_t> bytes = FontBytes(*font);
    // The cuts fall in different records: 10 ends inside the header text, size - 1 inside the
    // threshold colour, and size - 6 leaves out the five threshold bytes and the last byte of the
    // kerning.
    for (size_t cut : {size_t(10), bytes.size() / 3, bytes.size() / 2, bytes.size() - 6, bytes.size() - 1})
    {
        LHandleStream t;
        PutBytes(t, bytes.data(), static_cast<uint32_t>(cut));
        t.SetPosition(0);
        EXPECT_THROW(CBmpFont f(t), int16_t) << cut;
    }
}

TEST(CBmpFontStream, PartialStreamsRestoreExactly)
{
    auto font = MakeFont(8);
    // Codes of the font's file travel with the names.
    font->GetGlyph(2)->SetCode(0x1F600);
    font->GetGlyph(4)->SetCode(0xA2A4);
    std::vector<uint8_t> original = FontBytes(*font);

    // All six streams are written while the font is intact. Four of them must together undo the
    // damage done below; glyphs and parts are kept for the selective reads.
    LHandleStream names, dims, data, glyphs, parts, metrics;
    font->WriteGlyphNames(names);
    font->WriteDimensions(dims);
    font->WriteGlyphData(data);
    BitSet selection(font->GetGlyphCount());
    selection.SetBit(1);
    selection.SetBit(4);
    EXPECT_EQ(font->WriteGlyphs(glyphs, &selection), 2);
    EXPECT_EQ(font->GetGlyphs().WriteGlyphs(parts, 7, &selection), 2);
    font->GetGlyphs().WriteMetrics(metrics);

    // Spoil the font, then restore it piece by piece.
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
    {
        CGlyph* g = font->GetGlyph(i);
        g->ClearNameAndUnicodes();
        g->SetWidths(1, 1);
        g->SetXOffset(9);
    }
    font->GetGlyph(1)->FreeBitmap();
    font->GetDimensions().FONT_ASCENT = 99;
    font->SetStandardColorTable(1);
    for (LHandleStream* s : {&names, &dims, &data, &glyphs, &parts, &metrics})
        s->SetPosition(0);
    font->ReadGlyphNames(names);
    font->ReadDimensions(dims);
    font->ReadGlyphData(data);
    font->GetGlyphs().ReadMetrics(metrics);
    EXPECT_EQ(FontBytes(*font), original);

    // Selected whole glyphs replace glyphs 1 and 4, or are inserted there.
    font->GetGlyph(4)->SetName("spoilt");
    // Starts with room for one bit only, yet bit 4 is tested after the call, so ReadGlyphs has to
    // enlarge the set as it marks what it read.
    BitSet read(1);
    EXPECT_EQ(font->GetGlyphs().ReadGlyphs(parts, &read), 2);
    EXPECT_TRUE(read.TestBit(4));
    EXPECT_EQ(FontBytes(*font), original);
    // With true the glyphs are inserted, not replaced: 6 + 2 gives 8. The new g1 and g4 end up at
    // numbers 1 and 4, and the old ones move up.
    EXPECT_EQ(font->ReadGlyphs(glyphs, &selection, true), 2);
    EXPECT_EQ(font->GetGlyphCount(), 8);
    EXPECT_STREQ(font->GetGlyph(1)->GetRawName(), "g1");
    EXPECT_STREQ(font->GetGlyph(4)->GetRawName(), "g4");

    // A metrics stream for another glyph count is refused.
    metrics.SetPosition(0);
    // The stream holds the metrics of 6 glyphs and the font now has 9.
    font->AppendGlyph(new CGlyph());
    EXPECT_THROW(font->GetGlyphs().ReadMetrics(metrics), int32_t);
}

// Glyphs copied into a font keep their codes only when both fonts declare
// the same character set.
TEST(CBmpFontMembership, CopiedGlyphsKeepCodesOfTheSameSetOnly)
{
    // The source says BIG5 in capitals, so the first target also shows that the comparison ignores
    // case.
    for (const char* target : {"big5", "ISO10646"})
    {
        auto from = MakeFont(1);
        from->GetFormat().CHARSET_REGISTRY = "BIG5";
        from->GetFormat().CHARSET_ENCODING = "0";
        from->GetGlyph(0)->SetCode(0xF9F9);
        auto to = MakeFont(1);
        to->GetFormat().CHARSET_REGISTRY = target;
        to->GetFormat().CHARSET_ENCODING = "0";
        to->GetGlyph(0)->SetCode(0x41);
        const int32_t first = to->GetGlyphCount();
        to->AppendGlyphsFrom(*from, false);
        ASSERT_EQ(to->GetGlyphCount(), first + from->GetGlyphCount());
        EXPECT_EQ(to->GetGlyph(0)->GetCode(), 0x41);
        // A code of -1 means that the glyph has none.
        EXPECT_EQ(to->GetGlyph(first)->GetCode(), std::string(target) == "big5" ? 0xF9F9 : -1) << target;
    }
}

TEST(CBmpFontMembership, DetachDeleteInsert)
{
    auto font = MakeFont(1);
    GlyphIndexesArray selection;
    // Unsorted on purpose, with an invalid -1 and a repeated 2. Both are passed over, which leaves
    // three glyphs.
    for (int32_t n : {5, 2, -1, 4, 2})
        selection.Add(n);
    std::vector<SDetachedGlyph> removed;
    EXPECT_EQ(font->DetachGlyphs(selection, removed), 3);
    ASSERT_EQ(removed.size(), 3u);
    // Glyphs come out from the highest number down, so each recorded number is still the one it
    // had in the full font.
    EXPECT_EQ(removed[0].number, 5);
    EXPECT_EQ(removed[1].number, 4);
    EXPECT_EQ(removed[2].number, 2);
    EXPECT_STREQ(removed[1].glyph->GetRawName(), "g4");
    // Detached glyphs belong to the caller.
    for (auto& r : removed)
        delete r.glyph;
    EXPECT_EQ(font->GetGlyphCount(), 3);
    EXPECT_EQ(font->GetGlyphs().GetKerning(0, 1), -1);
    // Of the three pairs only (0, 1) is left; the other two named glyph 4 and went with it.
    EXPECT_EQ(font->GetGlyphs().GetKerningList().GetCount(true), 1);

    EXPECT_EQ(font->InsertGlyph(3, new CGlyph("tail")), 3);
    EXPECT_EQ(font->InsertGlyph(0, new CGlyph("head")), 0);
    // The glyph put in at 0 moved the others up by one, so the pair (0, 1) is now (1, 2).
    EXPECT_EQ(font->GetGlyphs().GetKerning(1, 2), -1);
}

TEST(CBmpFontColour, TablesAndCopies)
{
    auto font = MakeFont(8);
    ASSERT_TRUE(font->HasCustomColorTable());
    EXPECT_EQ(font->FormatColorTableEntry(1), "1 1 80 80 80");
    EXPECT_THROW(font->FormatColorTableEntry(3), int32_t);
    auto copy = std::make_unique<CBmpFont>(*font);
    // The copy has a table of its own and must go on working after the original is destroyed on
    // the next line.
    EXPECT_NE(copy->GetColorTable(), font->GetColorTable());
    font.reset();
    EXPECT_EQ(copy->FormatColorTableEntry(2), "2 2 0 0 0");
    copy->SetStandardColorTable(77);
    EXPECT_EQ(copy->GetColorTable(), nullptr);
    EXPECT_EQ(copy->GetColorTableIndex(), 77);
    // Choosing a standard table dropped the custom one, so there is no entry left to set.
    EXPECT_THROW(copy->SetCustomColorEntry(0, 0), int32_t);
}
