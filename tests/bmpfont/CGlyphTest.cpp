#include <memory>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bmpfont/CGlyph.h"
#include "bmpfont/FontStreamFormat.h"
#include "core/LHandleStream.h"
#include "pixmap/CPixMap.h"

namespace
{
std::vector<uint8_t> StreamBytes(LHandleStream& s)
{
    MemoryHandle* h = s.GetDataHandle();
    if (!h)
        return {};
    return std::vector<uint8_t>(h->Bytes(), h->Bytes() + s.GetLength());
}

std::vector<uint16_t> Values(const CGlyph& g)
{
    std::vector<uint16_t> v;
    for (int32_t i = 0; i < g.GetUnicodeCount(); ++i)
        v.push_back(g.GetUnicodeAt(i));
    return v;
}

// An 8 x 3 1-bit glyph with rows 0x81, 0x3C, 0xFF.
CGlyph* MakeGlyph()
{
    static const uint8_t rows[] = {0x81, 0x00, 0x3C, 0x00, 0xFF, 0x00};
    SGlyphBox box{8, 3, 1, -1};
    return new CGlyph(box, 1, 0, rows, sizeof rows, 0);
}
} // namespace

TEST(CGlyph, NamesWithUnicodeSuffixes)
{
    struct Case
    {
        const char* text;
        const char* name; // null: no name
        std::vector<uint16_t> values;
    };
    const Case cases[] = {
        {"A.uni0041", "A", {0x41}},
        {"uni0041", "uni0041", {}},
        {"A.Uni0041", "A", {0x41}},
        {"A.uni0041.uni00C0", "A", {0x41, 0xC0}},
        {"B.uniXYZ1", "B.uniXYZ1", {}},
        {".uni0042", nullptr, {0x42}},
        // Values beyond 16 bits are never folded onto a BMP value.
        {"smile.uni1F600", "smile.uni1F600", {}},
        {"a.uniFFFF", "a.uniFFFF", {}},
    };
    for (const auto& c : cases)
    {
        CGlyph g(c.text);
        if (c.name)
            EXPECT_STREQ(g.GetRawName(), c.name) << c.text;
        else
            EXPECT_EQ(g.GetRawName(), nullptr) << c.text;
        EXPECT_EQ(Values(g), c.values) << c.text;
    }
    CGlyph g("A.uni00C0.uni0041");
    EXPECT_EQ(g.GetNameWithUnicodes(), "A.uni0041.uni00C0");
}

TEST(CGlyph, AddingNoneOrRepeatedValueChangesNothing)
{
    CGlyph g;
    EXPECT_TRUE(g.AddUnicode(0x41));
    EXPECT_FALSE(g.AddUnicode(0x41));
    EXPECT_FALSE(g.AddUnicode(0xFFFF));
    EXPECT_FALSE(g.AddUnicode(0x1F600));
    EXPECT_EQ(Values(g), (std::vector<uint16_t>{0x41}));
}

TEST(CGlyph, KeysAndFileNames)
{
    CGlyph unnamed;
    EXPECT_EQ(unnamed.GetKey(), "XUnknown");
    EXPECT_EQ(unnamed.GetFileName(false), "-");
    EXPECT_EQ(unnamed.GetFileName(true), "");
    CGlyph spaced("a b");
    EXPECT_EQ(spaced.GetKey(), "Na%20b");
    CGlyph withValue("A.uni0041");
    EXPECT_EQ(withValue.GetKey(), "U0041");
    CGlyph slashed("a/b.c");
    EXPECT_EQ(slashed.GetFileName(false), "abc");

    std::string name;
    uint32_t value = 0;
    EXPECT_EQ(ParseGlyphKey("Na%20b", name, value), 2);
    EXPECT_EQ(name, "a b");
    EXPECT_EQ(ParseGlyphKey("U00c0", name, value), 1);
    EXPECT_EQ(value, 0xC0u);
    EXPECT_EQ(ParseGlyphKey("Uxyz", name, value), 0);
    EXPECT_EQ(ParseGlyphKey("XUnknown", name, value), 0);
    // A lone digit after % is the high nibble.
    EXPECT_EQ(EscapeGlyphName("a%4", true), std::string("a\x40"));
    // Long names survive the round trip.
    std::string longName(600, 'x');
    longName += "/.";
    CGlyph big(nullptr);
    big.SetName(longName.c_str());
    ASSERT_EQ(ParseGlyphKey(big.GetKey().c_str(), name, value), 2);
    EXPECT_EQ(name, longName);
}

TEST(CGlyph, LoadBitsLayouts)
{
    // Layout 0 with source rows of 1 byte into 2-byte rows.
    {
        const uint8_t src[] = {0x80, 0x40, 0x20};
        CGlyph g(SGlyphBox{8, 3, 0, 0}, 1, 0, src, 3, 0);
        ASSERT_EQ(g.GetRowBytes(), 2);
        const uint8_t expect[] = {0x80, 0, 0x40, 0, 0x20, 0};
        EXPECT_EQ(0, std::memcmp(g.GetBitmap(), expect, 6));
    }
    // Layout 1: columns from the right, one source row per column.
    {
        const uint8_t src[] = {0x80, 0x40}; // column x=1: pixel row 0; column x=0: pixel row 1
        CGlyph g(SGlyphBox{2, 2, 0, 0}, 1, 0, src, 2, 1);
        EXPECT_EQ(g.GetBitmap()[0], 0x40); // row 0: x = 1
        EXPECT_EQ(g.GetBitmap()[2], 0x80); // row 1: x = 0
        uint32_t size = 0;
        uint8_t* back = g.CopyBitmapBytes(size, 1);
        ASSERT_EQ(size, 2u);
        EXPECT_EQ(0, std::memcmp(back, src, 2));
        std::free(back);
    }
    // Layout 2: byte columns.
    {
        const uint8_t src[] = {1, 2, 3, 4, 5, 6}; // column 0 rows 0..2, column 1 rows 0..2
        CGlyph g(SGlyphBox{16, 3, 0, 0}, 1, 0, src, 6, 2);
        const uint8_t expect[] = {1, 4, 2, 5, 3, 6};
        EXPECT_EQ(0, std::memcmp(g.GetBitmap(), expect, 6));
    }
    // Layout 0 into 16-bit rows of 2 bytes (white is 0xFF): the source row
    // length is the count over the height; what a short source leaves is white.
    {
        struct Case
        {
            uint32_t count;
            std::vector<uint8_t> expect;
        };
        const uint8_t src[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        const Case cases[] = {
            {6, {1, 2, 3, 4, 5, 6}},
            {8, {1, 2, 3, 4, 5, 6}},             // rows of 2, the rest unused
            {9, {1, 2, 4, 5, 7, 8}},             // rows of 3
            {5, {1, 0xFF, 2, 0xFF, 3, 0xFF}},    // rows of 1
            {0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.count);
            CGlyph g(SGlyphBox{1, 3, 0, 0}, 16, 2, src, c.count, 0);
            ASSERT_EQ(g.GetBitmapSize(), 6u);
            EXPECT_EQ(std::vector<uint8_t>(g.GetBitmap(), g.GetBitmap() + 6), c.expect);
        }
    }
    // The quarter-turned layouts are 1-bit only.
    CGlyph deep(SGlyphBox{2, 2, 0, 0}, 8, 0, nullptr, 0, 0);
    EXPECT_THROW(deep.LoadBits(nullptr, 0, 1), int16_t);
}

TEST(CGlyph, HexRows)
{
    struct Case
    {
        uint16_t depth;
        std::vector<uint8_t> row;
        std::string hex;
    };
    const Case cases[] = {
        {1, {0x81, 0x3C}, "813C"},
        {16, {0x34, 0x12, 0xFF, 0x7F}, "12347FFF"},
        {32, {0x44, 0x33, 0x22, 0x11}, "11223344"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(FormatHexRow(c.row.data(), c.depth, static_cast<uint32_t>(c.row.size())), c.hex);
        std::vector<uint8_t> back(c.row.size(), 0xEE);
        ParseHexRow(c.hex.c_str(), back.data(), c.depth, static_cast<uint32_t>(back.size()));
        EXPECT_EQ(back, c.row);
    }
    // Non-digits count as 0, missing digits too.
    std::vector<uint8_t> row(2, 0xEE);
    ParseHexRow("8z", row.data(), 1, 2);
    EXPECT_EQ(row, (std::vector<uint8_t>{0x80, 0x00}));
}

TEST(CGlyph, RecordBytesOfNameAndValues)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> values;
        int32_t code;
        std::vector<uint8_t> bytes;
    };
    // A glyph with a code of its file sets bit 15 of the name length and
    // follows its values with the code.
    const Case cases[] = {
        {nullptr, {}, -1, {0x00, 0x00, 0xFF, 0xFF}},
        {"A", {}, -1, {0x01, 0x00, 0x41, 0x00, 0xFF, 0xFF}},
        {nullptr, {0x41}, -1, {0x00, 0x00, 0x41, 0x00, 0x01, 0x00, 0x00, 0x00}},
        {nullptr, {0x41, 0xC1}, -1, {0x00, 0x00, 0x41, 0x00, 0x02, 0x00, 0x00, 0x00, 0x41, 0x00, 0xC1, 0x00}},
        {nullptr, {}, 0x1F600, {0x00, 0x80, 0xFF, 0xFF, 0x00, 0xF6, 0x01, 0x00}},
        {"A", {0x2550}, 0xF9F9,
         {0x01, 0x80, 0x41, 0x00, 0x50, 0x25, 0x01, 0x00, 0x00, 0x00, 0xF9, 0xF9, 0x00, 0x00}},
    };
    for (const auto& c : cases)
    {
        CGlyph g;
        g.SetName(c.name);
        for (uint16_t v : c.values)
            g.AddUnicode(v);
        g.SetCode(c.code);
        LHandleStream s;
        g.WriteNameAndUnicodes(s);
        EXPECT_EQ(StreamBytes(s), c.bytes);
        s.SetPosition(0);
        CGlyph back;
        back.SetCode(7); // replaced by what the record says
        back.ReadNameAndUnicodes(s);
        EXPECT_EQ(Values(back), c.values);
        EXPECT_EQ(back.GetCode(), c.code);
        EXPECT_STREQ(back.GetRawName(), c.name);
        EXPECT_EQ(s.GetPosition(), s.GetLength());
    }
}

TEST(CGlyph, RecordRoundTripAndEmptyBitmap)
{
    std::unique_ptr<CGlyph> g(MakeGlyph());
    g->SetName("bar");
    g->AddUnicode(0x7C);
    g->SetWidths(500, 9);
    LHandleStream s;
    g->Write(s);
    s.SetPosition(0);
    CGlyph back(s);
    EXPECT_EQ(s.GetPosition(), s.GetLength());
    EXPECT_STREQ(back.GetRawName(), "bar");
    EXPECT_EQ(back.GetWidth(), 8);
    EXPECT_EQ(back.GetHeight(), 3);
    EXPECT_EQ(back.GetXOffset(), 1);
    EXPECT_EQ(back.GetYOffset(), -1);
    EXPECT_EQ(back.GetAdvance(), 9);
    EXPECT_EQ(back.GetScalableWidth(), 500);
    ASSERT_EQ(back.GetBitmapSize(), g->GetBitmapSize());
    EXPECT_EQ(0, std::memcmp(back.GetBitmap(), g->GetBitmap(), g->GetBitmapSize()));

    // A glyph without bitmap writes no packed data: 20 raw bytes and the outline flag.
    CGlyph empty;
    LHandleStream e;
    empty.WriteBitmap(e);
    EXPECT_EQ(e.GetLength(), 21);
}

TEST(CGlyph, RejectsInconsistentBitmapRecords)
{
    // size, row bytes, depth, width, height: only the first is consistent.
    struct Case
    {
        uint32_t size;
        uint16_t rowBytes, depth, width, height;
        bool ok;
    };
    const Case cases[] = {
        {6, 2, 1, 8, 3, true},
        {8, 2, 1, 8, 3, false},    // size is not row bytes x height
        {6, 2, 3, 4, 3, false},    // no such depth
        {6, 1, 1, 8, 6, true},
        {6, 1, 1, 9, 6, false},    // rows too short for the width
        {6, 3, 16, 1, 2, false},   // 16-bit rows of odd length
        {0, 0, 0, 50, 50, true},   // no bitmap at all
    };
    for (const auto& c : cases)
    {
        LHandleStream s;
        PutRawU32(s, c.size);
        PutRawU16(s, c.rowBytes);
        PutRawU16(s, c.depth);
        PutRawU16(s, c.width);
        PutRawU16(s, c.height);
        for (int i = 0; i < 4; ++i)
            PutRawU16(s, 0);
        if (c.size)
        {
            // One literal chunk of the bytes.
            std::vector<uint8_t> chunk{static_cast<uint8_t>(c.size - 1)};
            chunk.resize(c.size + 1, 0x55);
            PutU32(s, static_cast<uint32_t>(chunk.size()));
            PutBytes(s, chunk.data(), static_cast<uint32_t>(chunk.size()));
        }
        PutU8(s, 0);
        s.SetPosition(0);
        CGlyph g;
        if (c.ok)
            EXPECT_NO_THROW(g.ReadBitmapAndOutline(s)) << c.size << " " << c.rowBytes;
        else
            EXPECT_THROW(g.ReadBitmapAndOutline(s), int16_t) << c.size << " " << c.rowBytes;
    }
}

TEST(CGlyph, UnicodeCountIsBoundedByTheStream)
{
    LHandleStream s;
    PutU16(s, 0);
    PutU16(s, 0x41);
    PutU32(s, 0x40000000u); // far more values than follow
    PutU16(s, 0x41);
    s.SetPosition(0);
    CGlyph g;
    EXPECT_THROW(g.ReadNameAndUnicodes(s), int16_t);
}

TEST(CGlyph, SetBitmapTrimsAndKeepsWidths)
{
    std::unique_ptr<CGlyph> g(MakeGlyph());
    g->SetWidths(300, 7);
    CPixMap work;
    work.SetDepthFields(1, nullptr);
    g->GetPixMap(work, true);
    EXPECT_FALSE(g->HasBitmap());
    EXPECT_EQ(g->GetWidth(), 0);
    EXPECT_EQ(g->GetDepth(), 1);
    EXPECT_EQ(g->GetAdvance(), 7);
    // Clear the top row: the bitmap comes back two rows high.
    std::memset(work.Data(), 0, work.RowBytes());
    g->SetBitmap(work);
    EXPECT_EQ(g->GetHeight(), 2);
    EXPECT_EQ(g->GetWidth(), 8);
    EXPECT_EQ(g->GetYOffset(), -1);
    EXPECT_EQ(g->GetAdvance(), 7);

    // A pixmap without ink leaves no bitmap but the pixmap's depth.
    CPixMap blank(PixRect{0, -4, 4, 0}, 8, nullptr, 0, nullptr, false);
    g->SetBitmap(blank);
    EXPECT_FALSE(g->HasBitmap());
    EXPECT_EQ(g->GetDepth(), 8);
    EXPECT_EQ(g->GetAdvance(), 7);
}

TEST(CGlyph, InkLevelsOfPixelsAtEachDepth)
{
    std::unique_ptr<CGlyph> one(MakeGlyph()); // rows 0x81, 0x3C, 0xFF
    struct Case { int32_t x, y; uint32_t level; } oneBit[] = {
        {0, 0, 1}, {1, 0, 0}, {7, 0, 1}, {2, 1, 1}, {1, 1, 0}, {5, 2, 1},
        {8, 0, 0}, {0, 3, 0}, {-1, 0, 0}, {0, -1, 0}, // outside the bitmap
    };
    for (const Case& c : oneBit)
    {
        uint32_t maximum = 0;
        EXPECT_EQ(one->GetInkLevel(c.x, c.y, maximum), c.level) << c.x << "," << c.y;
        EXPECT_EQ(maximum, 1u);
    }
    // 2 bits a pixel: 0b11'10'01'00 in the first byte.
    const uint8_t two[] = {0xE4, 0x00};
    CGlyph g2(SGlyphBox{4, 1, 0, 0}, 2, 0, two, sizeof two, 0);
    uint32_t maximum = 0;
    EXPECT_EQ(g2.GetInkLevel(0, 0, maximum), 3u);
    EXPECT_EQ(maximum, 3u);
    EXPECT_EQ(g2.GetInkLevel(1, 0, maximum), 2u);
    EXPECT_EQ(g2.GetInkLevel(3, 0, maximum), 0u);
    // 8 bits: the byte itself.
    const uint8_t eight[] = {0x00, 0x7F, 0xFF, 0x00};
    CGlyph g8(SGlyphBox{3, 1, 0, 0}, 8, 0, eight, sizeof eight, 0);
    EXPECT_EQ(g8.GetInkLevel(1, 0, maximum), 0x7Fu);
    EXPECT_EQ(maximum, 255u);
    EXPECT_EQ(g8.GetInkLevel(2, 0, maximum), 0xFFu);
}

// Trimming a 1-bit glyph gives what the pixmap path gives (bounds, offsets,
// row bytes and bytes, padding cleared), for ink anywhere, garbage in the
// row padding and blank glyphs, under every row alignment.
TEST(CGlyph, OneBitTrimMatchesThePixMapPath)
{
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7FFF;
    };
    const int savedAlignment = GetRowAlignmentCode();
    for (int alignment = 0; alignment <= 2; ++alignment)
    {
        SetRowAlignmentCode(alignment);
        for (int n = 0; n < 400; ++n)
        {
            const int16_t w = static_cast<int16_t>(1 + next() % 40), h = static_cast<int16_t>(1 + next() % 20);
            const uint16_t rowBytes = static_cast<uint16_t>((w + 7) / 8 + next() % 3);
            std::vector<uint8_t> bytes(static_cast<size_t>(rowBytes) * h);
            const int density = static_cast<int>(next() % 4); // 0: blank
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < rowBytes * 8; ++x)
                {
                    // Ink inside a random sub-box; anything in the padding.
                    const bool padding = x >= w;
                    if ((padding && next() % 2) || (!padding && density && next() % (4 * density) == 0))
                        bytes[static_cast<size_t>(y) * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                }
            const SGlyphBox box{w, h, static_cast<int16_t>(next() % 7 - 3), static_cast<int16_t>(next() % 9 - 4)};
            CGlyph fast(box, 1, rowBytes, bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
            CGlyph slow(box, 1, rowBytes, bytes.data(), static_cast<uint32_t>(bytes.size()), 0);
            CPixMap work;
            work.SetDepthFields(1, nullptr);
            fast.TrimBitmap(work);
            CPixMap work2;
            work2.SetDepthFields(1, nullptr);
            slow.GetPixMap(work2, true);
            slow.SetBitmap(work2);
            const std::string label = "case " + std::to_string(n) + " alignment " + std::to_string(alignment);
            ASSERT_EQ(fast.HasBitmap(), slow.HasBitmap()) << label;
            EXPECT_EQ(fast.GetWidth(), slow.GetWidth()) << label;
            EXPECT_EQ(fast.GetHeight(), slow.GetHeight()) << label;
            EXPECT_EQ(fast.GetXOffset(), slow.GetXOffset()) << label;
            EXPECT_EQ(fast.GetYOffset(), slow.GetYOffset()) << label;
            EXPECT_EQ(fast.GetRowBytes(), slow.GetRowBytes()) << label;
            EXPECT_EQ(fast.GetDepth(), slow.GetDepth()) << label;
            ASSERT_EQ(fast.GetBitmapSize(), slow.GetBitmapSize()) << label;
            if (fast.HasBitmap())
            {
                EXPECT_EQ(std::memcmp(fast.GetBitmap(), slow.GetBitmap(), fast.GetBitmapSize()), 0) << label;
            }
        }
    }
    SetRowAlignmentCode(savedAlignment);
}

// A glyph's code travels with its name and values: copies, the whole-font
// and selected-glyph streams of undo records and handlers, the clipboard
// form; clearing the name and values clears it.
TEST(CGlyph, CodeTravelsWithNameAndValues)
{
    std::unique_ptr<CGlyph> g(MakeGlyph());
    g->SetName("twin");
    g->AddUnicode(0x2550);
    g->SetCode(0xF9F9);
    EXPECT_EQ(CGlyph(g.get(), nullptr, nullptr, true, false).GetCode(), 0xF9F9);
    EXPECT_EQ(CGlyphData(*g).GetCode(), 0xF9F9);
    CGlyph assigned;
    assigned.AssignNameAndUnicodes(*g);
    EXPECT_EQ(assigned.GetCode(), 0xF9F9);

    LHandleStream s;
    g->Write(s);
    s.SetPosition(0);
    EXPECT_EQ(CGlyph(s).GetCode(), 0xF9F9);

    CPixMap work;
    work.SetDepthFields(1, nullptr);
    LHandleStream clip;
    g->WriteWithPixMap(clip, work);
    clip.SetPosition(0);
    CGlyph pasted(clip, work);
    EXPECT_EQ(pasted.GetCode(), 0xF9F9);
    EXPECT_STREQ(pasted.GetRawName(), "twin");

    // Codes beyond 31 bits and negative ones are none.
    CGlyph other;
    other.SetCode(int64_t{1} << 31);
    EXPECT_FALSE(other.HasCode());
    other.SetCode(-5);
    EXPECT_EQ(other.GetCode(), -1);

    g->ClearNameAndUnicodes();
    EXPECT_FALSE(g->HasCode());
}
