// Palm OS font databases: the record layout's byte cases, the database
// header, write-then-read identity, and hostile records and headers.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "core/Rounding.h"
#include "formats/CNFNTPalmMultiConverter.h"
#include "formats/FormatClock.h"
#include "tests/formats/XFormatsTestSupport.h"

using namespace pcftest;

namespace
{

// Palm databases are big-endian, so the byte at the lower offset is the high one: 0x90, 0x00 reads
// as 0x9000. There is no range check. The caller must know that at + 1 lies inside the vector.
uint16_t Get16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>((b[at] << 8) | b[at + 1]); }
uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    // The high half is widened before the shift, because a 16-bit value promoted to int could be
    // shifted into the sign bit.
    return (static_cast<uint32_t>(Get16(b, at)) << 16) | Get16(b, at + 2);
}

// A glyph of a solid block of ink, or from rows of '#' and '.'.
CGlyph* AddGlyph(CBmpFont& font, uint32_t unicode, int advance, const std::vector<std::string>& rows, int16_t x,
                 int16_t y)
{
    // A font that reports depth 0 is drawn as depth 1. With 0 the row size below would come out as
    // no bytes at all.
    const uint16_t depth = font.GetDepth() ? font.GetDepth() : 1;
    SGlyphBox box;
    box.height = static_cast<int16_t>(rows.size());
    // The width is that of the first row, so every row passed in has to have the same length. No
    // rows at all gives a glyph of 0 x 0 that carries only an advance.
    box.width = rows.empty() ? 0 : static_cast<int16_t>(rows[0].size());
    box.xOffset = x;
    box.yOffset = y;
    // Rows are padded to whole bytes. Three pixels at depth 4 are 12 bits, and (12 + 7) / 8 gives
    // 2 bytes.
    const uint32_t rowBytes = (static_cast<uint32_t>(box.width) * depth + 7) / 8;
    std::vector<uint8_t> bits(rowBytes * rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] != '.')
            {
                // '#' is full ink and any other mark except '.' is the faintest ink: at depth 4
                // they are 15 and 1. At depth 1 both are 1.
                uint32_t v = depth == 1 ? 1u : static_cast<uint32_t>(rows[r][c] == '#' ? (1 << depth) - 1 : 1);
                size_t bit = c * depth;
                // The leftmost pixel sits in the highest bits. At depth 4, column 1 starts at bit
                // 4, so the shift is 8 - 4 - 4 = 0 and it fills the low half of byte 0. A pixel is
                // written into one byte only, which holds for depths that divide 8.
                bits[r * rowBytes + bit / 8] |= static_cast<uint8_t>(v << (8 - depth - bit % 8));
            }
    auto* g = new CGlyph(box, depth, static_cast<uint16_t>(rowBytes), bits.data(), static_cast<uint32_t>(bits.size()), 0);
    g->SetAdvance(font, advance);
    // 0xFFFF stands for "no code", so such a glyph is appended without a Unicode value.
    if (unicode != 0xFFFF)
        g->AddUnicode(unicode);
    font.AppendGlyph(g);
    return g;
}

// Ink as (x, y, value) from the origin, y up.
std::set<std::tuple<int, int, int>> Ink(const CGlyph& g)
{
    // Comparing sets of inked points leaves the bounding box out of the comparison: a glyph that
    // comes back with a wider or taller box still matches if its ink lies at the same places
    // around the origin.
    std::set<std::tuple<int, int, int>> ink;
    const uint32_t depth = g.GetDepth() ? g.GetDepth() : 1;
    if (!g.HasBitmap())
        return ink;
    for (int y = 0; y < g.GetHeight(); ++y)
        for (int x = 0; x < g.GetWidth(); ++x)
        {
            uint32_t bit = static_cast<uint32_t>(x) * depth;
            // This undoes the packing in AddGlyph: the shift brings the pixel to the low bits, and
            // the mask drops its left neighbours in the same byte.
            uint32_t v = (g.GetBitmap()[static_cast<size_t>(y) * g.GetRowBytes() + bit / 8] >> (8 - depth - bit % 8)) &
                         ((1u << depth) - 1);
            // Row 0 is the top row, so y is turned over. In a glyph 4 rows high with y offset 0,
            // row 0 lands at y = 3 and row 3 at y = 0.
            if (v)
                ink.insert({g.GetXOffset() + x, g.GetYOffset() + g.GetHeight() - 1 - y, static_cast<int>(v)});
        }
    return ink;
}

// The font has no default character (0xFFFF) unless a test sets one. Ascent 7 and descent 2 give
// the record height of 9 that the size checks count on, so changing them here changes the expected
// numbers below.
std::unique_ptr<CBmpFont> NewFont(uint16_t depth = 1)
{
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(depth);
    font->GetNaming().DEFAULT_CHAR = 0xFFFF;
    font->GetDimensions().FONT_ASCENT = 7;
    font->GetDimensions().FONT_DESCENT = 2;
    return font;
}

} // namespace

TEST(CNFNTPalmMultiConverter, RecordOfPrintableAsciiHasTheDesignedSizes)
{
    // The advances are chosen to add up to 600 pixels, which is not a multiple of 16, so the
    // rounding of the bitmap row to whole words is tested too.
    std::unique_ptr<CBmpFont> font = NewFont();
    int sum = 0;
    for (uint32_t code = 32; code <= 126; ++code)
    {
        int advance = code < 62 ? 7 : 6; // 30 x 7 + 65 x 6 = 600
        sum += advance;
        AddGlyph(*font, code, advance, {"#"}, 0, 0);
    }
    ASSERT_EQ(sum, 600);
    std::vector<uint8_t> r = BuildNfntRecord(*font);
    // The record is read at fixed byte offsets: row length in words at 24, height at 14, first and
    // last code at 2 and 4, ascent and descent at 18 and 20.
    const uint32_t rowWords = Get16(r, 24);
    const uint32_t height = Get16(r, 14);
    // 600 / 16 is 37.5, rounded up to 38 words.
    EXPECT_EQ(rowWords, 38u);
    EXPECT_EQ(Get16(r, 0), 0x9000);
    EXPECT_EQ(Get16(r, 2), 32);
    EXPECT_EQ(Get16(r, 4), 126);
    EXPECT_EQ(Get16(r, 6), 7);
    EXPECT_EQ(height, 9u);
    EXPECT_EQ(Get16(r, 18), 7);
    EXPECT_EQ(Get16(r, 20), 2);
    // The descent is stored a second time as a negative number, so the word has to be read as
    // signed.
    EXPECT_EQ(static_cast<int16_t>(Get16(r, 10)), -2);
    // Last code minus first code, 126 - 32. Both tables have n + 3 entries of 2 bytes.
    const uint32_t n = 94;
    // 26 bytes of header, 2 * 9 * 38 = 684 of bitmap and two tables of 194 make 1098, the same as
    // 4 * 94 + 684 + 38.
    EXPECT_EQ(r.size(), 4 * n + 2 * height * rowWords + 38);
    // The offset of the width table counts words from the field's own position, byte 16. Here it
    // is 94 + 342 + 8 = 444, and 16 + 2 * 444 = 904 is where the table starts.
    EXPECT_EQ(Get16(r, 16), n + height * rowWords + 8);
    // 97 entries in each table: 95 codes, the missing character, the end.
    const size_t loc = 26 + 2 * height * rowWords;
    // The location table follows the bitmap directly, and the width table follows the location
    // table. The two size checks after this hold only if no gap lies between them.
    const size_t ow = 16 + 2 * Get16(r, 16);
    EXPECT_EQ(ow - loc, 97u * 2);
    EXPECT_EQ(r.size() - ow, 97u * 2);
    // A location entry is the pixel column where a glyph starts in the shared bitmap, and the next
    // entry is where it ends. The space takes columns 0 to 6.
    EXPECT_EQ(Get16(r, loc), 0);
    EXPECT_EQ(Get16(r, loc + 2), 7);
    EXPECT_EQ(Get16(r, loc + 2 * 95), 600);  // the missing character starts at the end
    EXPECT_EQ(Get16(r, loc + 2 * 96), 600);  // and takes nothing
    EXPECT_EQ(Get16(r, ow), 7);              // offset 0, advance 7
    EXPECT_EQ(Get16(r, ow + 2 * 95), 0);     // no default character
    // The entry after the missing character only closes the table. 0xFFFF marks it as no glyph.
    EXPECT_EQ(Get16(r, ow + 2 * 96), 0xFFFF);
}

TEST(CNFNTPalmMultiConverter, AdvancesAndInkAreCutToTheCell)
{
    // A glyph's cell runs from its origin to its advance, and only ink inside that cell can be
    // stored. Both glyphs break this on purpose: one is too wide for the field, the other sticks
    // out on both sides.
    std::unique_ptr<CBmpFont> font = NewFont();
    // 300 pixels of advance: stored as 255 with its first 255 columns.
    AddGlyph(*font, 'A', 300, {std::string(300, '#')}, 0, 0);
    // Ink left of the origin and right of the advance is lost.
    AddGlyph(*font, 'B', 2, {"####"}, -1, 1);
    std::vector<uint8_t> r = BuildNfntRecord(*font);
    const uint32_t height = Get16(r, 14);
    const uint32_t rowWords = Get16(r, 24);
    const size_t loc = 26 + 2 * height * rowWords;
    const size_t ow = 16 + 2 * Get16(r, 16);
    // An entry of the width table has the offset in its high byte and the advance in its low byte,
    // so 255 is the largest advance it can hold.
    EXPECT_EQ(Get16(r, ow), 255);
    EXPECT_EQ(Get16(r, loc + 2), 255);
    EXPECT_EQ(Get16(r, ow + 2), 2);

    CNFNTPalmMultiConverter converter;
    CBmpFont back;
    ReadNfntRecord(back, r.data(), r.size(), 9, &converter);
    // The missing character is read back as a glyph of its own even when it is empty, so each font
    // returns with one glyph more than the codes it stored.
    ASSERT_EQ(back.GetGlyphCount(), 3); // A, B and the empty missing character
    std::set<std::tuple<int, int, int>> a = Ink(*back.GetGlyph(0));
    EXPECT_EQ(a.size(), 255u);
    EXPECT_EQ(back.GetGlyph(0)->GetAdvance(), 255);
    // B's four pixels cover x = -1 to 2 at y = 1. The advance of 2 keeps x = 0 and 1, and the
    // pixels at -1 and 2 are gone.
    EXPECT_EQ(Ink(*back.GetGlyph(1)), (std::set<std::tuple<int, int, int>>{{0, 1, 1}, {1, 1, 1}}));
}

TEST(CNFNTPalmMultiConverter, DefaultCharacterIsStoredOnceAsTheMissingGlyph)
{
    std::unique_ptr<CBmpFont> font = NewFont();
    AddGlyph(*font, 'A', 3, {"##"}, 0, 0);
    AddGlyph(*font, 'B', 4, {"###"}, 0, 0);
    AddGlyph(*font, 'C', 5, {"#"}, 0, 0);
    // B lies between A and C, so moving it to the missing character leaves a hole inside the range
    // of codes, not at one of its ends.
    font->GetNaming().DEFAULT_CHAR = 'B';
    std::vector<uint8_t> r = BuildNfntRecord(*font);
    const uint32_t height = Get16(r, 14);
    const uint32_t rowWords = Get16(r, 24);
    const size_t loc = 26 + 2 * height * rowWords;
    const size_t ow = 16 + 2 * Get16(r, 16);
    // The range still runs from A to C. The hole at B is marked in the width table, not by
    // shortening the range.
    EXPECT_EQ(Get16(r, 2), 'A');
    EXPECT_EQ(Get16(r, 4), 'C');
    // The entries are A, B, C, the missing character and the end, at 2 bytes each. So ow + 2 is
    // B's own slot and ow + 6 is the missing character.
    EXPECT_EQ(Get16(r, ow + 2), 0xFFFF); // B's own code is missing
    EXPECT_EQ(Get16(r, ow + 6), 4);      // the missing-character glyph is B
    EXPECT_EQ(Get16(r, loc + 6), 8);     // after A (3) and C (5)
    EXPECT_EQ(Get16(r, loc + 8), 12);
    CBmpFont back;
    // The converter argument may be null. The tests that look at messages pass one, because the
    // messages are read from its error log.
    ReadNfntRecord(back, r.data(), r.size(), 9, nullptr);
    // A, C and the missing glyph. B's picture is present once, at index 2, and it no longer has a
    // code.
    ASSERT_EQ(back.GetGlyphCount(), 3);
    EXPECT_FALSE(back.GetGlyph(2)->HasUnicode());
    EXPECT_EQ(back.GetGlyph(2)->GetAdvance(), 4);
    // The reader does not guess which code the missing glyph once had, so the default character
    // comes back as unset.
    EXPECT_EQ(back.GetNaming().DEFAULT_CHAR, 0xFFFF);
}

TEST(CNFNTPalmMultiConverter, GreyFontTypeAndColourTable)
{
    std::unique_ptr<CBmpFont> font = NewFont(4);
    font->SetStandardColorTable(1);
    AddGlyph(*font, 'A', 3, {"#+", "+#"}, 0, 0);
    std::vector<uint8_t> r = BuildNfntRecord(*font);
    // The index is asked of the font and not assumed from the call above, so the expected type
    // word follows whatever table the font really holds.
    const bool table1 = font->GetColorTableIndex() == 1;
    // Depth 4 adds 8 to the plain type word 0x9000. With colour table 1 the sum is 0x9288, without
    // it 0x9208.
    EXPECT_EQ(Get16(r, 0), 0x9000 + 8 + 0x0200 + (table1 ? 0x80 : 0));
    CBmpFont back;
    ReadNfntRecord(back, r.data(), r.size(), 9, nullptr);
    EXPECT_EQ(back.GetDepth(), 4);
    EXPECT_EQ(back.GetColorTableIndex(), 2);
    ASSERT_GE(back.GetGlyphCount(), 1);
    // The sets hold pixel values as well as places, so this fails if '#' (15) and '+' (1) come
    // back as the same grey.
    EXPECT_EQ(Ink(*back.GetGlyph(0)), Ink(*font->GetGlyph(0)));
}

TEST(CNFNTPalmMultiConverter, SmallCapSizeIsAFractionOfThePixelSize)
{
    std::unique_ptr<CBmpFont> font = NewFont();
    // Seven rows for H and five for x give the reader two different heights to measure, which the
    // small-cap formula needs.
    AddGlyph(*font, 'H', 6, std::vector<std::string>(7, "#...#"), 0, 0);
    AddGlyph(*font, 'x', 6, std::vector<std::string>(5, "#...#"), 0, 0);
    std::vector<uint8_t> r = BuildNfntRecord(*font);
    CBmpFont back;
    ReadNfntRecord(back, r.data(), r.size(), 12, nullptr);
    const CFontDimensions& d = back.GetDimensions();
    // The cap height divides in the formula, and a pixel size of 0 would make the comparison hold
    // for nothing, so both are required first.
    ASSERT_GT(d.CAP_HEIGHT, 0);
    ASSERT_GT(d.PIXEL_SIZE, 0);
    // A small capital stands one third of the way from x-height to cap height. With heights of 5
    // and 7, k is (5 + 2 / 3) / 7, about 0.81.
    const double k = (d.X_HEIGHT + (d.CAP_HEIGHT - d.X_HEIGHT) / 3.0) / d.CAP_HEIGHT;
    EXPECT_EQ(d.SMALL_CAP_SIZE, RoundHalfDownToInt(k * d.PIXEL_SIZE));
    EXPECT_GT(d.SMALL_CAP_SIZE, 0);
}

TEST(CNFNTPalmMultiConverter, DatabaseWriteThenReadKeepsTheFonts)
{
    // The clock is held at a fixed second so that the dates in the header can be compared exactly.
    // It is released once the file is written.
    FormatClock::Set(1700000000);
    std::unique_ptr<CBmpFont> one = NewFont();
    AddGlyph(*one, 'A', 5, {"###", "#.#", "###", "#.#"}, 1, 0);
    AddGlyph(*one, 'g', 5, {"###", "#.#", "###", "..#", "##."}, 0, -2);
    // A glyph without rows has no ink, so only its code and advance can show that it survived.
    AddGlyph(*one, ' ', 4, {}, 0, 0);
    std::unique_ptr<CBmpFont> two = NewFont();
    AddGlyph(*two, '0', 3, {"#.", ".#"}, 0, 3);
    TempDir tmp;
    std::filesystem::path path = tmp.path / "fonts.pdb";
    CNFNTPalmMultiConverter converter;
    // The name is longer than its 32-byte field. It has to be cut to 31 characters so that a
    // closing zero still fits at byte 31.
    const std::string name(40, 'N');
    ASSERT_EQ(converter.WriteFonts(path, name, {one.get(), two.get()}), 0) << converter.GetLastError();
    FormatClock::Reset();

    std::vector<uint8_t> b = ReadAll(path);
    ASSERT_GT(b.size(), 78u + 16u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 31), std::string(31, 'N'));
    EXPECT_EQ(b[31], 0);
    EXPECT_EQ(b[32], 0x08);
    EXPECT_EQ(b[33], 0x00);
    // Creation and modification date, both from the held clock. The backup date after them stays
    // 0.
    EXPECT_EQ(Get32(b, 36), 1700000000u);
    EXPECT_EQ(Get32(b, 40), 1700000000u);
    EXPECT_EQ(Get32(b, 44), 0u);
    EXPECT_EQ(Get32(b, 48), 1u);
    EXPECT_EQ(Get32(b, 60), 0x466F6E74u);
    EXPECT_EQ(Get32(b, 64), 0x466F6E74u);
    // The record count is followed at byte 78 by one entry of 8 bytes per record, which begins
    // with the record's offset in the file.
    EXPECT_EQ(Get16(b, 76), 2);
    EXPECT_EQ(Get32(b, 78), 96u); // 78 + 16, padded to 4
    EXPECT_EQ(b[82], 0x40);
    EXPECT_EQ(b[90], 0x40);
    EXPECT_EQ(b[88], 1); // second record: unique id 0, 1, 0
    EXPECT_TRUE(converter.IdentifyFile(path));

    std::string readName;
    std::vector<SPalmFont> fonts;
    ASSERT_EQ(converter.ReadFonts(path, readName, fonts), 0);
    EXPECT_EQ(readName, std::string(31, 'N'));
    ASSERT_EQ(fonts.size(), 2u);
    const CBmpFont* sources[] = {one.get(), two.get()};
    for (size_t f = 0; f < 2; ++f)
    {
        const CBmpFont& src = *sources[f];
        const CBmpFont& got = *fonts[f].font;
        // The record has no name of its own here, so each font takes the name of the database,
        // already cut to 31 characters.
        EXPECT_EQ(got.GetNaming().FAMILY_NAME, std::string(31, 'N'));
        // Every source glyph comes back with its code, advance and ink; the
        // missing character follows.
        ASSERT_EQ(got.GetGlyphCount(), src.GetGlyphCount() + 1);
        for (int32_t i = 0; i < src.GetGlyphCount(); ++i)
        {
            const CGlyph* s = src.GetGlyph(i);
            // Glyphs are looked up by code, not by index, because a record is ordered by code: the
            // source has A, g, space, and the space comes back first.
            GlyphIndexEx at = got.FindByUnicode(s->GetFirstUnicode());
            ASSERT_GE(at.glyph, 0) << f << " " << i;
            const CGlyph* g = got.GetGlyph(at.glyph);
            EXPECT_EQ(g->GetAdvance(), s->GetAdvance()) << f << " " << i;
            EXPECT_EQ(Ink(*g), Ink(*s)) << f << " " << i;
        }
    }
}

TEST(CNFNTPalmMultiConverter, FailedSavesReportAndKeepTheOldFile)
{
    std::unique_ptr<CBmpFont> font = NewFont();
    AddGlyph(*font, 'A', 3, {"#"}, 0, 0);
    TempDir tmp;
    CNFNTPalmMultiConverter converter;
    // The directory "no" does not exist, so the file cannot be opened for writing.
    EXPECT_EQ(converter.WriteFonts(tmp.path / "no" / "dir.pdb", "x", {font.get()}), kStatusWriteFailed);
    EXPECT_FALSE(converter.GetLastError().empty());
    // A font that cannot become a record leaves the old file as it was.
    WriteAll(tmp.path / "old.pdb", {1, 2, 3});
    std::unique_ptr<CBmpFont> empty = NewFont();
    // The first font is good and the second has no glyphs. The save must fail as a whole before
    // the old file is touched, or the three bytes checked next would be lost.
    EXPECT_EQ(converter.WriteFonts(tmp.path / "old.pdb", "x", {font.get(), empty.get()}), kStatusWriteFailed);
    EXPECT_EQ(ReadAll(tmp.path / "old.pdb"), (std::vector<uint8_t>{1, 2, 3}));
}

TEST(CNFNTPalmMultiConverter, HostileDatabasesAndRecordsAreBounded)
{
    std::unique_ptr<CBmpFont> font = NewFont();
    AddGlyph(*font, 'A', 3, {"##", "##"}, 0, 0);
    AddGlyph(*font, 'B', 3, {"#"}, 0, 0);
    std::vector<uint8_t> record = BuildNfntRecord(*font);
    // The same record twice is enough here, since the cases below damage the header and the record
    // list, not the fonts.
    std::vector<uint8_t> db = BuildPalmDatabase("x", {record, record}, 0);
    TempDir tmp;
    CNFNTPalmMultiConverter converter;
    // Each case goes through a real file, which is overwritten every time, so the checks on the
    // file's size are tested together with the parsing.
    auto readBack = [&](const std::vector<uint8_t>& bytes, std::vector<SPalmFont>& fonts) {
        WriteAll(tmp.path / "h.pdb", bytes);
        std::string name;
        return converter.ReadFonts(tmp.path / "h.pdb", name, fonts);
    };
    {
        // The second record's offset before the first's: a negative size gives an empty record.
        std::vector<uint8_t> bytes = db;
        // These four bytes are the second entry's offset, set to 10. The first record starts at
        // 96, so its size would be 10 - 96 = -86.
        bytes[78 + 8 + 0] = 0;
        bytes[78 + 8 + 1] = 0;
        bytes[78 + 8 + 2] = 0;
        bytes[78 + 8 + 3] = 10;
        std::vector<SPalmFont> fonts;
        EXPECT_EQ(readBack(bytes, fonts), 0);
        // A damaged record keeps its place in the list as a font without glyphs, and the fonts
        // after it keep their index.
        ASSERT_EQ(fonts.size(), 2u);
        EXPECT_EQ(fonts[0].font->GetGlyphCount(), 0);
    }
    {
        // A record count beyond the file and an offset past its end.
        std::vector<uint8_t> bytes = db;
        // Only the high byte changes, so the count of 2 becomes 0xFF02, or 65282 records, and the
        // second offset becomes more than 2 billion.
        bytes[76] = 0xFF;
        bytes[78 + 8] = 0x7F;
        std::vector<SPalmFont> fonts;
        EXPECT_EQ(readBack(bytes, fonts), 0);
    }
    {
        // Header values naming tables past the record.
        struct Patch
        {
            // The byte offset of a 16-bit header field, written big-endian below. The fields hit
            // are the width table's offset (16), row words (24), height (14), last code (4), first
            // code (2) and the negative descent (10).
            size_t at;
            uint16_t value;
        } patches[] = {{16, 0xFFFF}, {24, 0x7FFF}, {14, 2000}, {4, 0xFFFF}, {2, 0xFFFF}, {10, 0x7FFF}, {14, 3000}};
        for (const Patch& p : patches)
        {
            // Every patch starts from the good record, so a failure belongs to one field alone.
            std::vector<uint8_t> r = record;
            r[p.at] = static_cast<uint8_t>(p.value >> 8);
            r[p.at + 1] = static_cast<uint8_t>(p.value);
            CBmpFont back;
            ReadNfntRecord(back, r.data(), r.size(), 9, &converter);
            // A bad header gives a font without glyphs, not a part of the font.
            EXPECT_EQ(back.GetGlyphCount(), 0) << p.at;
        }
        // The log is asked for before it is used, because the pointer may be null while nothing
        // has been logged.
        ASSERT_TRUE(converter.GetErrorLog());
        EXPECT_NE(converter.GetErrorLog()->GetText().find("All glyphs skipped: invalid bitmap height (3000)."),
                  std::string::npos);
    }
    {
        // An inverted location range stops the glyphs of its record.
        std::vector<uint8_t> r = record;
        // The good table begins 0, 3, 6. The patch makes it 9, 0, 6, so A would run from column 9
        // back to column 0.
        const size_t loc = 26 + 2 * Get16(r, 14) * Get16(r, 24);
        r[loc + 2] = 0;
        r[loc + 3] = 0;
        r[loc + 1] = 9;
        CBmpFont back;
        ReadNfntRecord(back, r.data(), r.size(), 9, &converter);
        // B's range of 0 to 6 would pass by itself, but reading stops at the first bad glyph, so B
        // is not added either.
        EXPECT_EQ(back.GetGlyphCount(), 0);
        EXPECT_NE(converter.GetErrorLog()->GetText().find("Glyph 65 has invalid bitmap. Import canceled."),
                  std::string::npos);
    }
    {
        // Every truncation of a database reads without touching bytes past its end.
        for (size_t n = 0; n < db.size(); n += 7)
        {
            // The shortened copy goes through the file like the other cases. Below 78 bytes the
            // fixed header is incomplete and an error is allowed. From 78 on, reading has to
            // succeed with whatever records remain.
            std::vector<uint8_t> cut(db.begin(), db.begin() + static_cast<std::ptrdiff_t>(n));
            std::vector<SPalmFont> fonts;
            int16_t status = readBack(cut, fonts);
            EXPECT_TRUE(status == 0 || n < 78) << n;
        }
    }
}

// A database laid out by hand (fuzz/corpus/formats_palm/two.pdb): two records
// of codes A and B, 3 rows, A in columns 0-2 with advance 4, B in 4-5.
TEST(CNFNTPalmMultiConverter, ReadsAHandMadeDatabase)
{
    std::filesystem::path path = std::filesystem::path(PM_SOURCE_DIR) / "fuzz/corpus/formats_palm/two.pdb";
    CNFNTPalmMultiConverter converter;
    ASSERT_TRUE(converter.IdentifyFile(path));
    std::string name;
    std::vector<SPalmFont> fonts;
    ASSERT_EQ(converter.ReadFonts(path, name, fonts), 0);
    EXPECT_EQ(name, "Seed");
    ASSERT_EQ(fonts.size(), 2u);
    // The second record is the one examined, which also shows that the reader follows the record
    // list beyond its first entry.
    const CBmpFont& font = *fonts[1].font;
    EXPECT_EQ(fonts[1].index, 1);
    ASSERT_EQ(font.GetGlyphCount(), 3); // A, B, the empty missing character
    const CGlyph& a = *font.GetGlyph(0);
    EXPECT_EQ(a.GetFirstUnicode(), 'A');
    EXPECT_EQ(a.GetAdvance(), 4);
    // Ascent 2 and descent 1 put the three rows at y = 1, 0 and -1. A is a ring: full rows at the
    // top and bottom, and a gap at x = 1 in the middle.
    EXPECT_EQ(Ink(a), (std::set<std::tuple<int, int, int>>{{0, 1, 1}, {1, 1, 1}, {2, 1, 1}, {0, 0, 1}, {2, 0, 1},
                                                           {0, -1, 1}, {1, -1, 1}, {2, -1, 1}}));
    const CGlyph& b = *font.GetGlyph(1);
    // B owns columns 4 and 5, so its cell is 2 wide. Its x values count from its own origin again,
    // not from the shared bitmap.
    EXPECT_EQ(b.GetAdvance(), 2);
    EXPECT_EQ(Ink(b), (std::set<std::tuple<int, int, int>>{{0, 1, 1}, {0, 0, 1}, {0, -1, 1}, {1, -1, 1}}));
    EXPECT_EQ(font.GetDimensions().FONT_ASCENT, 2);
    EXPECT_EQ(font.GetDimensions().FONT_DESCENT, 1);
}
