// The font container: directory, probing, layout of written fonts, checksums.
#include "SfntTestUtil.h"

#include "sfnt/TTF.h"
#include "sfnt/glyfTABLE.h"
#include "sfnt/headTABLE.h"

#include <gtest/gtest.h>

using namespace sfnttest;

namespace {

// Builds small font files byte by byte and runs them, or a real DejaVu font, through the
// container's probing, loading and writing. MakeSfnt lays out a header, directory and padded
// tables from the big-endian helpers, and Directory parses the directory of a written font without
// using the code under test. Tests either expect a given error from broken input or write a font
// and check its layout and sums. Where the clock is fixed, it must be released before the test can
// return.
void Put16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

void Put32(std::vector<uint8_t>& b, uint32_t v)
{
    // Put16 keeps only the low 16 bits, so the second call needs no mask. 0x00010000 becomes 00 01
    // 00 00.
    Put16(b, v >> 16);
    Put16(b, v);
}

// A font file from (tag, bytes) entries, in the given order.
std::vector<uint8_t> MakeSfnt(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& tables,
                              int numTablesOverride = -1)
{
    std::vector<uint8_t> b;
    Put32(b, 0x00010000);
    // The override changes only the count in the header. Directory entries and data still follow
    // the real list, which is how a test makes the two disagree.
    Put16(b, numTablesOverride >= 0 ? static_cast<uint32_t>(numTablesOverride) : static_cast<uint32_t>(tables.size()));
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, 0);
    // Data begins after the 12-byte header and 16 bytes per entry, at 44 for two tables.
    uint32_t offset = static_cast<uint32_t>(12 + 16 * tables.size());
    for (const auto& [tag, data] : tables) {
        // Tags must have exactly four characters, or every later field in the directory shifts.
        for (char c : tag)
            b.push_back(static_cast<uint8_t>(c));
        Put32(b, 0);
        Put32(b, offset);
        Put32(b, static_cast<uint32_t>(data.size()));
        // Rounds up to a multiple of 4, so a 6-byte table takes 8. The directory keeps the true
        // length.
        offset += (static_cast<uint32_t>(data.size()) + 3) & ~3u;
    }
    for (const auto& t : tables) {
        b.insert(b.end(), t.second.begin(), t.second.end());
        // Must pad just as the offsets above were rounded. The directory's end is itself a
        // multiple of 4, so testing the total size is enough.
        while (b.size() % 4)
            b.push_back(0);
    }
    return b;
}

std::vector<uint8_t> Maxp(uint16_t glyphs)
{
    std::vector<uint8_t> m;
    Put32(m, 0x00010000);
    Put16(m, glyphs);
    // Only the version and the glyph count, at byte 4, are set; the rest of the 32 bytes is zero.
    m.resize(32, 0);
    return m;
}

// One directory entry, with its fields in file order.
struct DirEntry {
    std::string tag;
    uint32_t checkSum, offset, length;
};

// Expects a complete directory and checks no bounds, so callers first make sure that the written
// font is not empty.
std::vector<DirEntry> Directory(const std::vector<uint8_t>& f)
{
    auto u32 = [&](size_t at) {
        return (static_cast<uint32_t>(f[at]) << 24) | (static_cast<uint32_t>(f[at + 1]) << 16) |
               (static_cast<uint32_t>(f[at + 2]) << 8) | f[at + 3];
    };
    uint16_t n = static_cast<uint16_t>((f[4] << 8) | f[5]);
    std::vector<DirEntry> d;
    for (uint16_t i = 0; i < n; ++i) {
        size_t at = 12 + 16u * i;
        d.push_back({std::string(f.begin() + static_cast<std::ptrdiff_t>(at), f.begin() + static_cast<std::ptrdiff_t>(at) + 4),
                     u32(at + 4), u32(at + 8), u32(at + 12)});
    }
    return d;
}

} // namespace

TEST(SfntContainer, ProbeNeedsMaxpAndASaneTableCount)
{
    struct Case {
        std::vector<uint8_t> bytes;
        int32_t error;
    } cases[] = {
        {MakeSfnt({{"cmap", {0, 0, 0, 0}}, {"head", std::vector<uint8_t>(54)}}), kTTErrShortRead},
        {MakeSfnt({{"maxp", Maxp(1)}}, 0), kTTErrShortRead},
        {MakeSfnt({{"maxp", Maxp(1)}}, 1025), kTTErrShortRead},
        {[] {
             auto b = MakeSfnt({{"cmap", {0, 0, 0, 0}}}, 2); // directory runs past the end
             // Two entries need 12 + 2 * 16 = 44 bytes. Cutting at 28 leaves the header and just
             // one of them.
             b.resize(28);
             return b;
         }(),
         kTTErrShortRead},
        {MakeSfnt({{"cmap", {0, 0, 0, 0}}, {"maxp", Maxp(1)}}), kTTErrNone},
        {{0, 1, 0}, kTTErrShortRead},
    };
    for (auto& c : cases) {
        TTF_FILE_RAM in(static_cast<const void*>(c.bytes.data()), static_cast<int64_t>(c.bytes.size()));
        TTF font;
        font.SetInput(&in);
        font.Probe();
        EXPECT_EQ(font.GetError(), c.error);
    }
}

TEST(SfntContainer, SearchFieldsFollowTheTableCount)
{
    struct {
        // The range is the largest power of two within n, times 16; the selector is its log; the
        // shift is what remains. For n = 10: 8 * 16 = 128, log 3, and 160 - 128 = 32.
        uint32_t n;
        uint16_t range, selector, shift;
    } cases[] = {{1, 16, 0, 0}, {5, 64, 2, 16}, {16, 256, 4, 0}, {10, 128, 3, 32}};
    for (const auto& c : cases) {
        uint16_t r, s, h;
        TTSearchFields(c.n, 16, &r, &s, &h);
        EXPECT_EQ(r, c.range);
        EXPECT_EQ(s, c.selector);
        EXPECT_EQ(h, c.shift);
    }
}

TEST(SfntContainer, UnknownTablesKeptAndSemicolonTagsSkipped)
{
    std::vector<uint8_t> six = {1, 2, 3, 4, 5, 6};
    auto bytes = MakeSfnt({{"ZZZZ", six}, {";abc", {9, 9, 9, 9}}, {"maxp", Maxp(0)}, {"GSUB", {7, 7, 7, 7, 7}}});
    LoadedFont f = LoadBytes(bytes);
    ASSERT_EQ(f.font->GetError(), 0);
    // Four tables go in and three are kept. Of those, ZZZZ and GSUB are held as raw data, while
    // maxp is not.
    EXPECT_EQ(f.font->GetChildCount(), 3);
    EXPECT_EQ(f.font->GetRawTableList().size(), 2u);
    auto out = WriteToBytes(*f.font);
    ASSERT_FALSE(out.empty());
    auto dir = Directory(out);
    ASSERT_EQ(dir.size(), 3u);
    // Byte order puts capitals before small letters, so ZZZZ comes ahead of maxp.
    EXPECT_EQ(dir[0].tag, "GSUB"); // sorted by tag bytes
    EXPECT_EQ(dir[1].tag, "ZZZZ");
    EXPECT_EQ(dir[2].tag, "maxp");
    const DirEntry& z = dir[1];
    EXPECT_EQ(z.length, 6u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + z.offset, out.begin() + z.offset + 6), six);
    for (const auto& e : dir)
        EXPECT_EQ(e.offset % 4, 0u) << e.tag;
    // the padding after the 6-byte table is zero
    EXPECT_EQ(out[z.offset + 6], 0);
    EXPECT_EQ(out[z.offset + 7], 0);
    // no head: no adjustment, but every directory checksum is right
    for (const auto& e : dir) {
        uint32_t sum = 0;
        // Adds big-endian 32-bit words, with the last one running into the padding. The six bytes
        // 1 to 6 give 0x01020304 + 0x05060000 = 0x06080304.
        for (uint32_t i = 0; i < e.length; i += 4)
            for (int k = 0; k < 4; ++k)
                sum += static_cast<uint32_t>(e.offset + i + k < out.size() ? out[e.offset + i + k] : 0) << (24 - 8 * k);
        EXPECT_EQ(sum, e.checkSum) << e.tag;
    }
}

TEST(SfntContainer, DirectoryReadOnce)
{
    auto bytes = MakeSfnt({{"maxp", Maxp(2)}});
    TTF_FILE_RAM in(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    TTF font;
    font.ReadDirectory(&in);
    ASSERT_EQ(font.GetError(), 0);
    TTObject* first = font.GetChild(0);
    font.ReadDirectory(&in);
    // The same pointer and a count of 1 show that the second call neither rebuilt the table nor
    // added it again.
    EXPECT_EQ(font.GetChild(0), first);
    EXPECT_EQ(font.GetChildCount(), 1);
}

TEST(SfntContainer, NewFontWritesTenDefaultTablesThatFontToolsAccepts)
{
    SfntClock::Set(0);
    TTF font;
    EXPECT_EQ(font.GetChildCount(), 10);
    // one glyph, as no reader takes a font without any
    TTGlyphValues v;
    v.kind = kGlyphSimple;
    v.advanceWidth = 600;
    TTGLYPH* g = font.AddGlyph(".notdef", v);
    TTPoint square[4] = {{1, 100, 0}, {1, 100, 700}, {1, 500, 700}, {1, 500, 0}};
    g->AddContour(square, 4);
    // These three come after AddContour because they derive their values from the glyphs, and this
    // glyph has no outline before that call.
    font.GetHead()->UpdateBounds();
    font.GetHhea()->UpdateMetrics();
    font.GetMaxp()->UpdateLimits();
    auto out = WriteToBytes(font);
    // Released before the first ASSERT, which would leave the function and keep the fixed time for
    // later tests.
    SfntClock::Set(std::nullopt);
    ASSERT_FALSE(out.empty());
    // The head table's adjustment is chosen so that the whole file sums to this constant.
    EXPECT_EQ(WholeFileSum(out), 0xB1B0AFBAu);
    auto dir = Directory(out);
    ASSERT_EQ(dir.size(), 10u);
    EXPECT_EQ(dir[0].tag, "OS/2"); // 'O' sorts before 'c'
    EXPECT_EQ(dir[1].tag, "cmap");
    if (!HavePythonFontTools())
        GTEST_FAIL() << "fontTools missing";
    auto path = TempDir() / "empty.ttf";
    ASSERT_TRUE(SaveFile(path, out.data(), out.size()));
    std::string report;
    // Error output is joined to the report, so a failure prints what the script said.
    EXPECT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("sfnt_check.py") + " " + path.string() + " 2>&1",
                         &report),
              0)
        << report;
    std::filesystem::remove(path);
}

TEST(SfntContainer, ProgressCallbackCancels)
{
    TTF font;
    int calls = 0;
    font.SetProgressCallback([&](int code, intptr_t) {
        ++calls;
        // A nonzero return cancels the write. Other codes return 0, so the write gets past them.
        return code == 1 ? 1 : 0;
    });
    TTF_FILE_RAM out(1024);
    font.SetOutput(&out);
    font.WriteFont();
    EXPECT_EQ(font.GetError(), kTTErrCancelled);
    EXPECT_GE(calls, 2);
}

TEST(SfntContainer, BrokenFontsGiveAnErrorNotACrash)
{
    auto path = DejaVuDir() / "DejaVuSansMono.ttf";
    auto whole = ReadFile(path);
    if (whole.empty())
        GTEST_FAIL() << "DejaVu missing";
    // cut the file at places inside the directory, the tables and the end
    for (size_t cut : {size_t{6}, size_t{100}, size_t{400}, whole.size() / 3, whole.size() / 2, whole.size() - 5}) {
        std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
        LoadedFont f = LoadBytes(part);
        EXPECT_NE(f.font->GetError(), 0) << cut;
    }
    // scribble over the glyph data
    std::vector<uint8_t> bad = whole;
    // Flips bits in every seventh byte over a 4000-byte stretch, 572 bytes in all. XOR with a
    // nonzero value changes each byte it touches.
    for (size_t i = bad.size() / 2; i < bad.size() / 2 + 4000; i += 7)
        bad[i] ^= 0x5A;
    LoadedFont f = LoadBytes(bad);
    // Damaged outlines may or may not be noticed on loading, so neither result is asserted. If the
    // font loads, writing it sends the damaged data through the writer too.
    if (f.font->GetError() == 0) {
        auto out = WriteToBytes(*f.font);
        (void)out;
    }
    SUCCEED();
}

TEST(SfntContainer, AGlyphCountBeyondTheLocaIsRefusedWithoutMakingItsGlyphs)
{
    auto whole = ReadFile(DejaVuDir() / "DejaVuSansMono.ttf");
    if (whole.empty())
        GTEST_FAIL() << "DejaVu missing";
    LoadedFont good = LoadBytes(whole);
    ASSERT_EQ(good.font->GetError(), 0);
    const int32_t count = good.font->GetGlyphCount();
    ASSERT_GT(count, 1000);
    EXPECT_EQ(count, good.font->GetMaxpGlyphCount());

    // maxp claims 65,535 glyphs; the loca places only the real ones
    std::vector<uint8_t> bad = whole;
    uint32_t maxpAt = 0;
    for (const auto& e : Directory(bad))
        if (e.tag == "maxp")
            maxpAt = e.offset;
    // Offset 0 is the file header, so it can stand for a maxp that was not found.
    ASSERT_NE(maxpAt, 0u);
    // The glyph count is the 16-bit value at byte 4 of maxp. Nothing else in the file changes.
    bad[maxpAt + 4] = 0xFF;
    bad[maxpAt + 5] = 0xFF;
    for (int32_t option : {0, kTTLazyGlyphs}) {
        LoadedFont f = LoadBytes(bad, option);
        EXPECT_EQ(f.font->GetError(), kTTErrShortRead) << option;
        // One glyph past the loca may be made before the reader gives up, but not the tens of
        // thousands that maxp claims.
        EXPECT_LE(f.font->GetGlyphCount(), count + 1) << option;
    }
    TTF_FILE_RAM in(static_cast<const void*>(bad.data()), static_cast<int64_t>(bad.size()));
    TTF info;
    info.ReadInfoTables(&in);
    // The claimed count stays readable as it stands in maxp, while the glyphs made remain bounded
    // by the loca.
    EXPECT_EQ(info.GetMaxpGlyphCount(), 0xFFFF);
    EXPECT_LE(info.GetGlyphCount(), count + 1);
}

TEST(SfntContainer, TheLocaBoundsTheGlyphsOfATinyFont)
{
    // head with long offsets, maxp, loca and glyf of three empty glyphs
    std::vector<uint8_t> head(54, 0);
    head[1] = 1;             // version 1.0
    head[18] = 0x08;         // unitsPerEm 2048
    head[12] = 0x5F;         // magic number 0x5F0F3CF5
    head[13] = 0x0F;
    head[14] = 0x3C;
    head[15] = 0xF5;
    head[51] = 1;            // indexToLocFormat: long
    // A loca has one offset more than there are glyphs, so 16 bytes of long offsets place three. A
    // count of 4 would need 20 bytes.
    std::vector<uint8_t> loca(16, 0); // four offsets of 0
    struct Case {
        uint16_t glyphs;
        bool withLoca;
        int32_t error;
        int32_t made; // at most
    } cases[] = {{3, true, kTTErrNone, 3},          {0, true, kTTErrNone, 0},
                 {4, true, kTTErrShortRead, 4},     {0xFFFF, true, kTTErrShortRead, 4},
                 // a glyf with no loca places no glyph
                 {0, false, kTTErrNone, 0},         {3, false, kTTErrShortRead, 1},
                 {0xFFFF, false, kTTErrShortRead, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.withLoca ? "with loca" : "without loca");
        std::vector<std::pair<std::string, std::vector<uint8_t>>> tables = {{"glyf", {}}, {"head", head}, {"maxp", Maxp(c.glyphs)}};
        if (c.withLoca)
            tables.insert(tables.begin() + 2, {"loca", loca});
        auto bytes = MakeSfnt(tables);
        LoadedFont f = LoadBytes(bytes);
        EXPECT_EQ(f.font->GetError(), c.error) << c.glyphs;
        EXPECT_LE(f.font->GetGlyphCount(), c.made) << c.glyphs;
        // A failed load promises only an upper limit; a good one must have exactly the glyphs that
        // maxp names.
        if (c.error == kTTErrNone) {
            EXPECT_EQ(f.font->GetGlyphCount(), c.glyphs);
        }
    }
}
