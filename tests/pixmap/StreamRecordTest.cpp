// Pixmap stream records: round trips at every depth, the record layout, the
// alpha-prefixed form, difference records and hostile records.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/Errors.h"
#include "core/LHandleStream.h"
#include "pixmap/CPixMap.h"
#include "pixmap/ColorTableMaking.h"
#include "pixmap/CPixMapSerializer.h"

namespace {

uint32_t Next(uint32_t& s)
{
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

std::vector<uint8_t> Bytes(LHandleStream& s)
{
    std::vector<uint8_t> out(static_cast<size_t>(s.GetLength()));
    s.SetPosition(0);
    int32_t n = static_cast<int32_t>(out.size());
    s.GetBytes(out.data(), n);
    s.SetPosition(0);
    return out;
}

void Load(LHandleStream& s, const std::vector<uint8_t>& bytes)
{
    s.SetLength(0);
    int32_t n = static_cast<int32_t>(bytes.size());
    s.PutBytes(bytes.data(), n);
    s.SetPosition(0);
}

// A pixmap whose ink lies in a sub-rectangle, so the content rectangle matters.
CPixMap* MakeRandom(int depth, bool alpha, PixColorTable* table, uint32_t seed)
{
    auto* p = new CPixMap();
    p->SetAlphaFlags(alpha);
    p->Init(PixRect{-3, 5, 20, 14}, depth, 0, table, nullptr, false);
    for (int32_t y = 7; y < 12; ++y)
        for (int32_t x = 1; x < 13; ++x) {
            uint32_t v = Next(seed);
            if (depth == 16)
                v &= 0x7FFF;
            else if (depth == 32 && (v >> 24) == 0)
                v = p->WhiteValue(); // transparent pixels keep no colour outside the content
            else if (depth < 32)
                v %= (1u << depth);
            p->SetPixel(x, y, v);
        }
    return p;
}

void ExpectSamePixmap(const CPixMap& a, const CPixMap& b, const char* what)
{
    ASSERT_EQ(a.Depth(), b.Depth()) << what;
    ASSERT_EQ(a.Bounds(), b.Bounds()) << what;
    EXPECT_EQ(a.IsAlphaChannel(), b.IsAlphaChannel()) << what;
    // Entry 0 always shows transparent white, so only the others must survive.
    ASSERT_EQ(ColorTableCount(a.ColorTable()), ColorTableCount(b.ColorTable())) << what;
    for (int i = 1; i < ColorTableCount(a.ColorTable()); ++i)
        EXPECT_EQ(a.ColorTable()->EntryColor(i), b.ColorTable()->EntryColor(i)) << what << " entry " << i;
    // Every 16-bit value with the low 15 bits set is white.
    const uint32_t mask = a.Depth() == 16 ? 0x7FFFu : 0xFFFFFFFFu;
    for (int32_t y = a.Bounds().top; y < a.Bounds().bottom; ++y)
        for (int32_t x = a.Bounds().left; x < a.Bounds().right; ++x)
            ASSERT_EQ(a.GetPixel(x, y) & mask, b.GetPixel(x, y) & mask) << what << " at " << x << "," << y;
}

PixColorTable* RandomTable(int n, uint32_t seed)
{
    std::vector<uint32_t> colours(static_cast<size_t>(n));
    for (uint32_t& c : colours)
        c = 0xFF000000u | (Next(seed) & 0xFFFFFFu);
    return FindOrMakeColorTable(colours.data(), static_cast<int16_t>(n), 0); // kept in the shared store
}

} // namespace

TEST(StreamRecord, WriteThenReadIsIdentityAtEveryDepth)
{
    struct Case
    {
        int depth;
        bool alpha;
    };
    const Case cases[] = {{1, false}, {1, true},  {2, false}, {4, false},  {8, false},
                          {8, true},  {16, false}, {32, false}, {32, true}, {4, true}};
    for (const Case& c : cases)
        for (bool swap : {false, true}) {
            PixColorTable* table = nullptr;
            // Alpha channels hold levels: only the 8-bit one carries (the shared) table.
            if (c.alpha && c.depth == 8)
                table = const_cast<PixColorTable*>(GetAlphaGrayTable());
            else if (!c.alpha && c.depth >= 2 && c.depth <= 8)
                table = RandomTable(1 << c.depth, 99u + c.depth);
            std::unique_ptr<CPixMap> p(MakeRandom(c.depth, c.alpha, table, 7u * c.depth + swap));
            LHandleStream s;
            s.SetSwapBytes(swap);
            ASSERT_EQ(CPixMapSerializer(*p).Write(s), 0);
            // The block is packed at 8 bits and below, raw above.
            std::vector<uint8_t> bytes = Bytes(s);
            ASSERT_GE(bytes.size(), 5u);
            EXPECT_EQ(bytes[4], c.depth <= 8 ? 1 : 0);
            CPixMap back;
            s.SetPosition(0);
            CPixMapSerializer(back).Read(s);
            EXPECT_EQ(s.GetPosition(), s.GetLength());
            ExpectSamePixmap(*p, back, ("round trip depth " + std::to_string(c.depth) + (c.alpha ? " alpha" : "")).c_str());
            // Reading again into the pixmap that now has pixels gives the same.
            s.SetPosition(0);
            CPixMapSerializer(back).Read(s);
            ExpectSamePixmap(*p, back, "second read");
        }
}

TEST(StreamRecord, EmptyPixmapIsFourBytesAndReadingClears)
{
    CPixMap empty;
    LHandleStream s;
    CPixMapSerializer(empty).Write(s);
    EXPECT_EQ(s.GetLength(), 4);
    CPixMap target(PixRect{0, 0, 4, 4}, 32, nullptr, 0, nullptr, false);
    s.SetPosition(0);
    CPixMapSerializer(target).Read(s);
    EXPECT_TRUE(target.IsEmpty());
}

TEST(StreamRecord, LayoutOfAOneBitGlyph)
{
    // 10 x 3, ink only in column 9: content bytes 1 to 2, 8 pixels from pixel 8.
    CPixMap p(PixRect{-2, -5, 8, -2}, 1, nullptr, 0, nullptr, false);
    p.SetPixel(7, -4, 1);
    LHandleStream s;
    s.SetSwapBytes(true);
    CPixMapSerializer(p).Write(s);
    std::vector<uint8_t> raw = Bytes(s);
    // L is swapped (big-endian on this stream); the header words are big-endian anyway.
    const uint32_t L = (uint32_t(raw[0]) << 24) | (uint32_t(raw[1]) << 16) | (uint32_t(raw[2]) << 8) | raw[3];
    EXPECT_EQ(L, 30u + 1u);
    EXPECT_EQ(raw[4], 1);
    // Unpack through the reader's path and check the header fields.
    CPixMap back;
    s.SetPosition(0);
    CPixMapSerializer(back).Read(s);
    ExpectSamePixmap(p, back, "1-bit glyph");

    // The same record written raw by hand, to read the header bytes.
    CPixMap p2(PixRect{-2, -5, 8, 5}, 32, nullptr, 0, nullptr, false);
    p2.SetPixel(0, 0, 0xFF123456);
    LHandleStream s2;
    s2.SetSwapBytes(true);
    CPixMapSerializer(p2).Write(s2);
    std::vector<uint8_t> r2 = Bytes(s2);
    EXPECT_EQ(r2[4], 0);
    const uint8_t header[8] = {0xFF, 0xFB, 0xFF, 0xFE, 0x00, 0x05, 0x00, 0x08}; // -5, -2, 5, 8
    EXPECT_EQ(std::memcmp(r2.data() + 5, header, 8), 0);
    // Content: row 5 of 10 (y = 0), bytes 8..12 (x = 0 is column 2), one pixel from 2.
    const uint8_t content[10] = {0, 5, 0, 8, 0, 6, 0, 12, 0, 1};
    EXPECT_EQ(std::memcmp(r2.data() + 5 + 8, content, 10), 0);
    EXPECT_EQ(r2[5 + 18], 0);
    EXPECT_EQ(r2[5 + 19], 2);
}

TEST(StreamRecord, OneBitRecordIntoA32BitPixmapConverts)
{
    CPixMap p(PixRect{0, 0, 9, 2}, 1, nullptr, 0, nullptr, false);
    p.SetPixel(8, 1, 1);
    LHandleStream s;
    CPixMapSerializer(p).Write(s);
    CPixMap target(PixRect{0, 0, 1, 1}, 32, nullptr, 0, nullptr, false);
    s.SetPosition(0);
    CPixMapSerializer(target).Read(s);
    EXPECT_EQ(target.Depth(), 32);
    EXPECT_EQ(target.Bounds(), (PixRect{0, 0, 9, 2}));
    EXPECT_EQ(target.GetPixel(8, 1), kOpaqueBlack);
    EXPECT_EQ(target.GetPixel(7, 1), kTransparentWhite);
    EXPECT_EQ(target.GetPixel(0, 0), kTransparentWhite);
}

TEST(StreamRecord, AlphaPrefixedRecord)
{
    std::unique_ptr<CPixMap> p(MakeRandom(32, false, nullptr, 5));
    std::unique_ptr<CPixMap> a(MakeRandom(8, true, const_cast<PixColorTable*>(GetAlphaGrayTable()), 6));
    LHandleStream s;
    ASSERT_EQ(WritePixMapToStream(*p, s, a.get()), 0);
    CPixMap p2, a2;
    s.SetPosition(0);
    ReadPixMapFromStream(p2, s, &a2);
    ExpectSamePixmap(*p, p2, "pixmap");
    ExpectSamePixmap(*a, a2, "alpha");
    // Read without an alpha target: the channel is skipped.
    CPixMap p3;
    s.SetPosition(0);
    ReadPixMapFromStream(p3, s, nullptr);
    ExpectSamePixmap(*p, p3, "pixmap without alpha");
    // Written without alpha, read with one: the alpha covers the bounds.
    LHandleStream s2;
    WritePixMapToStream(*p, s2, nullptr);
    CPixMap p4, a4;
    s2.SetPosition(0);
    ReadPixMapFromStream(p4, s2, &a4);
    EXPECT_EQ(a4.Bounds(), p->Bounds());
    EXPECT_NE(a4.GetPixel(p->Bounds().left, p->Bounds().top), 0u);
    EXPECT_NE(a4.GetPixel(p->Bounds().right - 1, p->Bounds().bottom - 1), 0u);
}

TEST(StreamRecord, DifferenceRecordRestoresEitherState)
{
    for (int depth : {1, 8, 16, 32}) {
        PixColorTable* table = depth == 8 ? RandomTable(256, 3) : nullptr;
        std::unique_ptr<CPixMap> a(MakeRandom(depth, false, table, 11));
        std::unique_ptr<CPixMap> b(MakeRandom(depth, false, table, 12));
        std::unique_ptr<CPixMap> original(new CPixMap(*a, true));
        LHandleStream s;
        const PixRect r{0, 0, a->Width(), a->Height()};
        ASSERT_EQ(CPixMapDifferencesSaver(*a).Write(*b, r, s), 0);
        PixRect got;
        s.SetPosition(0);
        a->RestoreDifferences(s, got);
        EXPECT_EQ(got, r);
        ExpectSamePixmap(*b, *a, "applied once");
        s.SetPosition(0);
        a->RestoreDifferences(s, got);
        ExpectSamePixmap(*original, *a, "applied twice");
    }
}

namespace {

// A raw record (packed flag 0) built from header fields.
struct RawRecord
{
    int16_t f[13] = {0, 0, 4, 4, 0, 0, 0, 0, 0, 0, 8, 4, 0}; // top left bottom right ct cl cb cr ppr first depth rb n
    uint8_t flags[4] = {0, 0, 0, 0};
    std::vector<uint8_t> tail;
    int32_t lengthDelta = 0;
    std::vector<uint8_t> Build() const
    {
        std::vector<uint8_t> block;
        for (int16_t v : f) {
            block.push_back(uint8_t(uint16_t(v) >> 8));
            block.push_back(uint8_t(v));
        }
        block.insert(block.end(), flags, flags + 4);
        block.insert(block.end(), tail.begin(), tail.end());
        uint32_t L = static_cast<uint32_t>(block.size()) + static_cast<uint32_t>(lengthDelta);
        std::vector<uint8_t> out;
        out.reserve(5 + block.size());
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(uint8_t(L >> shift));
        out.push_back(0);
        for (uint8_t b : block)
            out.push_back(b);
        return out;
    }
};

} // namespace

TEST(StreamRecord, HostileRecordsAreRefused)
{
    // A sound 4 x 4 8-bit record with content row 1, bytes 1..3.
    RawRecord good;
    good.f[4] = 1, good.f[5] = 1, good.f[6] = 2, good.f[7] = 3, good.f[8] = 2, good.f[9] = 1;
    good.flags[1] = 1; // standard table
    good.tail = {7, 9};
    {
        LHandleStream s;
        Load(s, good.Build());
        CPixMap p;
        CPixMapSerializer(p).Read(s);
        EXPECT_EQ(p.Bounds(), (PixRect{0, 0, 4, 4}));
    }
    struct Bad
    {
        const char* what;
        int field; // -1: none
        int16_t value;
        int32_t lengthDelta;
        size_t dropTail;
    };
    const Bad bad[] = {
        {"depth 3", 10, 3, 0, 0},
        {"depth 0", 10, 0, 0, 0},
        {"inverted bounds", 2, -4, 0, 0},
        {"row bytes too small", 11, 3, 0, 0},
        {"row bytes with bit 15", 11, int16_t(0x8004), 0, 0},
        {"content below the bounds", 6, 9, 0, 0},
        {"content past the row", 7, 5, 0, 0},
        {"pixels per row wrong", 8, 200, 0, 0},
        {"first pixel wrong", 9, 3, 0, 0},
        {"colour count on a direct depth", 12, 5, 0, 0},
        {"colour count too large", 12, 300, 0, 0},
        {"length longer than the data", -1, 0, 2, 0},
        {"length shorter than the rows", -1, 0, -1, 1},
        {"raw block cut short", -1, 0, 0, 1},
    };
    for (const Bad& b : bad) {
        RawRecord r = good;
        if (b.field >= 0)
            r.f[b.field] = b.value;
        if (b.field == 10 || b.field == 12)
            r.f[11] = 4;
        r.lengthDelta = b.lengthDelta;
        std::vector<uint8_t> bytes = r.Build();
        bytes.resize(bytes.size() - b.dropTail);
        LHandleStream s;
        Load(s, bytes);
        CPixMap p;
        bool threw = false;
        try {
            CPixMapSerializer(p).Read(s);
        } catch (int16_t e) {
            threw = e == kErrRead || e == kErrHeaderMismatch;
        }
        EXPECT_TRUE(threw) << b.what;
    }
    // A packed flag other than 0 or 1, and a huge length with no data.
    for (auto bytes : {std::vector<uint8_t>{40, 0, 0, 0, 2}, std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0}}) {
        LHandleStream s;
        Load(s, bytes);
        CPixMap p;
        EXPECT_THROW(CPixMapSerializer(p).Read(s), int16_t);
    }
}

#include <filesystem>
#include <fstream>
#include <iterator>

#include "pixmap/CPixMapMaskFrame.h"

TEST(StreamRecord, SeedRecordsFromThePythonWriterRead)
{
    // The .bin fuzz seeds are written by tools/pixfilters_make_corpus.py, apart from
    // this code: every one of them is a sound record and must read.
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(PM_SOURCE_DIR) / "fuzz" / "corpus" / "pixmap_stream";
    int seen = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        // The fuzzer's own inputs (named by their hash) need not be sound.
        if (e.path().extension() != ".bin")
            continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 2u);
        LHandleStream s;
        Load(s, std::vector<uint8_t>(bytes.begin() + 1, bytes.end()));
        s.SetSwapBytes((bytes[0] & 0x80) != 0);
        const std::string name = e.path().filename().string();
        bool threw = false;
        try {
            switch (bytes[0] & 7) {
            case 1: {
                CPixMap p;
                CPixMap a;
                ReadPixMapFromStream(p, s, &a);
                EXPECT_FALSE(p.IsEmpty());
                break;
            }
            case 3: {
                CPixMap p(PixRect{0, 0, 8, 8}, 32, nullptr, 0, nullptr, false);
                PixRect r;
                p.RestoreDifferences(s, r);
                EXPECT_EQ(p.GetPixel(1, 1), 0xFF000000u ^ 0x00FFFFFFu);
                break;
            }
            case 4: {
                CPixMapMaskFrame f;
                f.ReadFromStream(s);
                EXPECT_EQ(f.Vertical().size(), 2u);
                break;
            }
            default: {
                CPixMap p;
                CPixMapSerializer(p).Read(s);
                break;
            }
            }
        } catch (...) {
            threw = true;
        }
        EXPECT_FALSE(threw) << name;
        EXPECT_EQ(s.GetPosition(), s.GetLength()) << name;
        ++seen;
    }
    EXPECT_GE(seen, 8);
}
