// Embedded bitmaps: every index and image format read, the index builder, and
// written fonts read back by fontTools.
#include "SfntTestUtil.h"
#include "TableIO.h"

#include "sfnt/ebdtTABLE.h"
#include "sfnt/eblcTABLE.h"
#include "sfnt/glyfTABLE.h"
#include "sfnt/headTABLE.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace sfnttest;

namespace {

// "strike P D" and "bitmap G W H ADV BX BY rows" lines of a strike set.
std::string Describe(ebdtTABLE& t)
{
    std::ostringstream out;
    char hex[3];
    for (int32_t s = 0; s < t.GetChildCount(); ++s) {
        TTBitmapTable* strike = t.GetStrike(s);
        out << "strike " << int(strike->ppem) << " " << int(strike->bitDepth) << "\n";
        uint32_t bpp = 1u << strike->DepthCode();
        for (int32_t i = 0; i < strike->GetChildCount(); ++i) {
            TTBitglyphTable* g = strike->GetGlyph(i);
            out << "bitmap " << g->glyphID << " " << g->width << " " << g->height << " " << g->advance << " "
                << g->bearingX << " " << g->bottom + g->height << " ";
            uint32_t row = (g->width * bpp + 7) / 8;
            for (uint32_t r = 0; r < g->height; ++r) {
                if (r)
                    out << ",";
                for (uint32_t k = 0; k < row; ++k) {
                    std::snprintf(hex, sizeof hex, "%02x", g->bitmap[r * g->rowBytes + k]);
                    out << hex;
                }
            }
            out << "\n";
        }
    }
    return out.str();
}

std::string ReadText(const std::filesystem::path& p)
{
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TTBitglyphTable* MakeGlyph(uint16_t id, uint16_t w, uint16_t h, uint16_t advance, uint8_t depthCode = 0)
{
    auto* g = new TTBitglyphTable;
    g->glyphID = id;
    g->width = w;
    g->height = h;
    g->advance = advance;
    g->depthCode = depthCode;
    g->rowBytes = TTBitglyphTable::RowBytes(w, depthCode);
    g->bitmap.assign(static_cast<size_t>(g->rowBytes) * h, 0xA5);
    return g;
}

// A font with numGlyphs glyphs and a strike table of the given tag.
struct BitmapFont {
    TTF font;
    ebdtTABLE* data;
    eblcTABLE* loc;
    BitmapFont(uint16_t glyphs, bool apple)
    {
        for (uint16_t i = 0; i < glyphs; ++i)
            font.AddGlyph("g", TTGlyphValues{});
        font.GetMaxp()->numGlyphs = glyphs;
        if (apple) {
            data = new bdatTABLE(&font, 0, 0, 0);
            loc = new blocTABLE(&font, 0, 0, 0);
            font.AddTable(kTTIdbdat, data);
            font.AddTable(kTTIdbloc, loc);
        } else {
            data = new ebdtTABLE(&font, 0, 0, 0);
            loc = new eblcTABLE(&font, 0, 0, 0);
            font.AddTable(kTTIdEBDT, data);
            font.AddTable(kTTIdEBLC, loc);
        }
        data->SetModified();
        loc->SetModified();
    }
};

} // namespace

TEST(SfntBitmaps, EveryIndexAndImageFormatReads)
{
    LoadedFont f = LoadFont(DataDir() / "eb_formats.ttf");
    ASSERT_EQ(f.font->GetError(), 0);
    auto* ebdt = dynamic_cast<ebdtTABLE*>(f.font->GetTableById(kTTIdEBDT));
    ASSERT_NE(ebdt, nullptr);
    EXPECT_EQ(Describe(*ebdt), ReadText(DataDir() / "eb_formats.expected"));
}

TEST(SfntBitmaps, WrittenStrikesReadBackByFontTools)
{
    LoadedFont f = LoadFont(DataDir() / "eb_formats.ttf");
    ASSERT_EQ(f.font->GetError(), 0);
    auto bytes = WriteToBytes(*f.font);
    ASSERT_FALSE(bytes.empty());
    // our own reader first
    LoadedFont g = LoadBytes(bytes);
    ASSERT_EQ(g.font->GetError(), 0);
    auto* ebdt = dynamic_cast<ebdtTABLE*>(g.font->GetTableById(kTTIdEBDT));
    EXPECT_EQ(Describe(*ebdt), ReadText(DataDir() / "eb_formats.expected"));
    if (!HavePythonFontTools())
        GTEST_FAIL() << "fontTools missing";
    auto path = TempDir() / "eb.ttf";
    ASSERT_TRUE(SaveFile(path, bytes.data(), bytes.size()));
    std::string dump, report;
    RunCommand(std::string(kPython) + " " + ToolScript("sfnt_dump.py") + " " + path.string() + " eb", &dump);
    EXPECT_EQ(dump, ReadText(DataDir() / "eb_formats.expected"));
    EXPECT_EQ(RunCommand(std::string(kPython) + " " + ToolScript("sfnt_check.py") + " " + path.string() + " 2>&1",
                         &report),
              0)
        << report;
    std::filesystem::remove(path);
}

TEST(SfntBitmaps, IndexBuilderRunsInBothForms)
{
    struct Case {
        bool apple;
        std::vector<std::tuple<int, int, int, int>> subtables; // first, last, index format, image format
    } cases[] = {
        {false, {{3, 5, 3, 1}, {9, 9, 3, 1}}},
        {true, {{0, 2, 2, 5}, {3, 5, 3, 1}, {6, 8, 2, 5}, {9, 9, 3, 1}, {10, 11, 2, 5}}},
    };
    for (const auto& c : cases) {
        BitmapFont bf(12, c.apple);
        for (uint16_t id : {3, 4, 5, 9})
            bf.data->PutGlyph(MakeGlyph(id, 10, 3, 11), 12, 1);
        WriteTable(*bf.data);
        ASSERT_EQ(bf.data->GetError(), 0);
        ASSERT_EQ(bf.loc->GetChildCount(), 1);
        TTbitmapSizeTable* rec = bf.loc->GetSizeTable(0);
        EXPECT_EQ(rec->startGlyphIndex, 3);
        EXPECT_EQ(rec->endGlyphIndex, 9);
        ASSERT_EQ(rec->GetChildCount(), static_cast<int32_t>(c.subtables.size()));
        for (size_t i = 0; i < c.subtables.size(); ++i) {
            auto [first, last, ifmt, img] = c.subtables[i];
            IndexSubTableArray* s = rec->GetSubtable(static_cast<int32_t>(i));
            EXPECT_EQ(s->firstGlyphIndex, first);
            EXPECT_EQ(s->lastGlyphIndex, last);
            EXPECT_EQ(s->indexFormat, ifmt);
            EXPECT_EQ(s->imageFormat, img);
        }
    }
}

TEST(SfntBitmaps, ImageBytesAsWritten)
{
    BitmapFont bf(4, false);
    auto* space = MakeGlyph(1, 0, 0, 4);
    space->bitmap.clear();
    bf.data->PutGlyph(space, 10, 1);
    bf.data->PutGlyph(MakeGlyph(2, 10, 3, 11), 10, 1);
    auto b = WriteTable(*bf.data);
    ASSERT_EQ(b.size(), 4u + 5 + 5 + 6);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 4, b.begin() + 9), (std::vector<uint8_t>{0, 0, 0, 0, 4}));
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 9, b.begin() + 14), (std::vector<uint8_t>{3, 10, 0, 3, 11}));
    // no strike with glyphs: nothing at all
    BitmapFont empty(4, false);
    EXPECT_TRUE(WriteTable(*empty.data).empty());
}

TEST(SfntBitmaps, LargeRunsUseLongOffsets)
{
    // 8-bit glyphs of 255 x 255 take 65,030 bytes each with their metrics
    for (auto [glyphs, format] : {std::pair{1, 3}, {2, 1}}) {
        BitmapFont bf(3, false);
        for (int i = 1; i <= glyphs; ++i)
            bf.data->PutGlyph(MakeGlyph(static_cast<uint16_t>(i), 255, 255, 1, 3), 20, 8);
        WriteTable(*bf.data);
        ASSERT_EQ(bf.data->GetError(), 0);
        EXPECT_EQ(bf.loc->GetSizeTable(0)->GetSubtable(0)->indexFormat, format) << glyphs;
    }
}

TEST(SfntBitmaps, GlyphsOutsideTheFontFailTheStrike)
{
    BitmapFont bf(3, false);
    bf.data->PutGlyph(MakeGlyph(1, 4, 4, 5), 10, 1);
    bf.data->PutGlyph(MakeGlyph(7, 4, 4, 5), 10, 1);
    WriteTable(*bf.data);
    EXPECT_EQ(bf.data->GetError(), kTTErrRange);
}

TEST(SfntBitmaps, BitAlignedUnpacking)
{
    // 3 pixels wide, 2-bit: 6 bits a row, rows not byte aligned
    TTBitglyphTable g;
    g.width = 3;
    g.height = 2;
    const uint8_t src[2] = {0b11011000, 0b11100000};
    g.UnpackBitAlignedRows(src, 2, 1);
    ASSERT_EQ(g.rowBytes, 2);
    EXPECT_EQ(g.bitmap[0] & 0xFC, 0b11011000);
    EXPECT_EQ(g.bitmap[2] & 0xFC, 0b00111000);
    EXPECT_EQ(g.GetImageSize(true), 2u);
    EXPECT_EQ(g.GetImageSize(false), 2u);
}

TEST(SfntBitmaps, BhedBoundsWithoutGlyphsAreZero)
{
    TTF font;
    auto* bhed = new bhedTABLE(&font, 0, 0, 0);
    font.AddTable(kTTIdbhed, bhed);
    bhed->SetModified();
    bhed->UpdateBounds();
    EXPECT_EQ(bhed->xMin, 0);
    EXPECT_EQ(bhed->yMax, 0);
    SfntDate d;
    bhedTABLE::TimeToDate(d, 0);
    EXPECT_EQ(d.low, kMacEpochOffset);
    EXPECT_EQ(bhedTABLE::DateToTime(d), 0);
}

TEST(SfntBitmaps, DuplicateStrikesAndOverlappingRangesAreRefused)
{
    auto bytes = ReadFile(DataDir() / "eb_formats.ttf");
    ASSERT_FALSE(bytes.empty());
    size_t eblc = 0;
    for (size_t i = 0; i < BE16(bytes, 4); ++i)
        if (std::string(bytes.begin() + 12 + 16 * static_cast<std::ptrdiff_t>(i), bytes.begin() + 16 + 16 * static_cast<std::ptrdiff_t>(i)) == "EBLC")
            eblc = BE32(bytes, 12 + 16 * i + 8);
    ASSERT_NE(eblc, 0u);
    // strike 1 (ppem 11) made a second ppem 10, depth 1 strike
    auto dup = bytes;
    dup[eblc + 8 + 48 + 45] = 10;
    EXPECT_EQ(LoadBytes(dup).font->GetError(), kTTErrShortRead);
    // the strike of ppem 10 covers glyphs 1-3 in one subtable; a second claim on them
    auto overlap = bytes;
    size_t rec = eblc + 8 + 48 * 4; // ppem 14: index format 2 over glyphs 1-3
    EXPECT_EQ(BE32(overlap, rec + 8), 1u);
    overlap[rec + 8 + 3] = 2; // two subtables: the second element reads the first subtable's header
    EXPECT_NE(LoadBytes(overlap).font->GetError(), 0);
    EXPECT_EQ(LoadBytes(bytes).font->GetError(), 0);
}
