// Both glyph-template files: the older records byte for byte, the newer
// file's codes and names, and write-then-read identity.
#include <gtest/gtest.h>

#include <memory>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "formats/CKVTmplConverter.h"
#include "formats/CKVTmplNewConverter.h"
#include "outline/files/STemplateFont.h"
#include "tests/formats/XFormatsTestSupport.h"

using namespace pcftest;

namespace
{

// A glyph from rows of '#' and '.', placed by its offsets.
CGlyph* MakeGlyph(CBmpFont& font, const std::vector<std::string>& rows, int16_t x, int16_t y, int advance,
                  const char* name, uint32_t unicode)
{
    // The width comes from the first row alone, so all rows must be equally long: a longer one
    // would set bits in the next row or past the buffer. No rows at all make a blank glyph of 0 by
    // 0.
    SGlyphBox box;
    box.height = static_cast<int16_t>(rows.size());
    box.width = rows.empty() ? 0 : static_cast<int16_t>(rows[0].size());
    box.xOffset = x;
    box.yOffset = y;
    // Rows are padded to whole bytes with the leftmost pixel in the high bit: a width of 9 takes 2
    // bytes, and column 9 of a wider row is bit 0x40 of byte 1.
    const uint32_t rowBytes = (static_cast<uint32_t>(box.width) + 7) / 8;
    std::vector<uint8_t> bits(rowBytes * rows.size());
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (rows[r][c] == '#')
                bits[r * rowBytes + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
    auto* g = new CGlyph(box, 1, static_cast<uint16_t>(rowBytes), bits.data(), static_cast<uint32_t>(bits.size()), 0);
    g->SetAdvance(font, advance);
    if (name)
        g->SetName(name);
    // 0xFFFF stands for "no value" in these tests, so a glyph made with it has only its name, if
    // any.
    if (unicode != 0xFFFF)
        g->AddUnicode(unicode);
    font.AppendGlyph(g);
    return g;
}

// Undoes MakeGlyph: one string per bitmap row, top row first, for glyphs of one bit per pixel. A
// blank glyph gives an empty list, so comparing two results also compares their sizes.
std::vector<std::string> Rows(const CGlyph& g)
{
    std::vector<std::string> rows;
    for (int y = 0; y < g.GetHeight(); ++y)
    {
        std::string row;
        for (int x = 0; x < g.GetWidth(); ++x)
            row += (g.GetBitmap()[static_cast<size_t>(y) * g.GetRowBytes() + static_cast<size_t>(x / 8)] &
                    (0x80 >> (x % 8)))
                       ? '#'
                       : '.';
        rows.push_back(row);
    }
    return rows;
}

// The least a converter needs to export: a path and a loaded font. The font is not owned and must
// outlive the handler; null stands for a handler with no font loaded.
struct Handler : CFontHandlerLink
{
    Handler(const std::filesystem::path& p, CBmpFont* f) : location(p, -1, -1, 0), font(f) {}
    SFontLocation& GetLocation() override { return location; }
    CBmpFont* GetLoadedFont() const override { return font; }
    SFontLocation location;
    CBmpFont* font;
};

} // namespace

// A record is 74 bytes: a 2-byte value and 24 rows of 3 bytes. Whole multiples pass, 0 and 148
// among them, while 75 fails. The right size under another extension fails as well, and the case
// of ".DAT" does not matter.
TEST(CKVTmplConverter, RecognisesRecordFilesNamedDat)
{
    struct Case
    {
        const char* name;
        size_t size;
        bool expected;
    } cases[] = {
        {"empty.dat", 0, true}, {"two.DAT", 148, true}, {"odd.dat", 75, false}, {"named.bin", 74, false},
    };
    TempDir tmp;
    for (const Case& c : cases)
    {
        WriteAll(tmp.path / c.name, std::vector<uint8_t>(c.size, 0xFF));
        CKVTmplConverter converter;
        EXPECT_EQ(converter.RecognizeFile(tmp.path / c.name), c.expected) << c.name;
    }
    CKVTmplConverter converter;
    // An empty file is a font without glyphs, not an error; the odd size below gives null instead.
    // ImportPath returns a plain pointer that the caller has to delete.
    std::unique_ptr<CBmpFont> font(converter.ImportPath(tmp.path / "empty.dat"));
    ASSERT_TRUE(font);
    EXPECT_EQ(font->GetGlyphCount(), 0);
    EXPECT_FALSE(converter.ImportPath(tmp.path / "odd.dat"));
}

// Bits are inverted, so a clear bit is ink and 0xFF is eight blank pixels. 0x7F clears the
// leftmost pixel of its byte and 0xFE the rightmost. The value comes first, high byte first: 0x00
// 0x41 is 0x41.
TEST(CKVTmplConverter, ReadsInvertedCellsWithTheirValues)
{
    std::vector<uint8_t> record(74, 0xFF);
    record[0] = 0x00;
    record[1] = 0x41;
    record[2] = 0x7F;            // top-left pixel
    record[2 + 23 * 3 + 2] = 0xFE; // bottom-right pixel
    TempDir tmp;
    WriteAll(tmp.path / "glyphs.dat", record);
    CKVTmplConverter converter;
    std::unique_ptr<CBmpFont> font(converter.ImportPath(tmp.path / "glyphs.dat"));
    ASSERT_TRUE(font);
    ASSERT_EQ(font->GetGlyphCount(), 1);
    const CGlyph& g = *font->GetGlyph(0);
    std::vector<std::string> rows = Rows(g);
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_EQ(rows[0], "#" + std::string(23, '.'));
    EXPECT_EQ(rows[23], std::string(23, '.') + "#");
    EXPECT_EQ(rows[5], std::string(24, '.'));
    EXPECT_EQ(g.GetXOffset(), 0);
    EXPECT_EQ(g.GetYOffset(), 0);
    // The format stores no metrics, so each glyph gets the full cell: an advance of 24 and a
    // bottom edge on the baseline, which makes the ascent 24 and the descent 0.
    EXPECT_EQ(g.GetAdvance(), 24);
    EXPECT_EQ(g.GetFirstUnicode(), 0x41);
    EXPECT_EQ(font->GetDimensions().FONT_ASCENT, 24);
    EXPECT_EQ(font->GetDimensions().FONT_DESCENT, 0);
    EXPECT_EQ(font->GetNaming().FAMILY_NAME, "glyphs");
}

// Export has to place a glyph of any size in the fixed cell of 24 by 24. Its advance is centred
// across the cell and the baseline is the bottom edge, so offset 0 lands in row 23.
TEST(CKVTmplConverter, WritesTheAdvanceCentredOnTheBottomEdge)
{
    CBmpFont font;
    font.SetDepth(1);
    // One ink pixel at the origin, 10 pixels of advance: column (24 - 10) / 2 = 7.
    MakeGlyph(font, {"#"}, 0, 0, 10, "A", 0x41);
    // Ink left of the cell and below the baseline is cut.
    MakeGlyph(font, {"##", "##"}, -20, -1, 4, "B", 0x42);
    TempDir tmp;
    CKVTmplConverter converter;
    ASSERT_EQ(converter.ExportFont(tmp.path / "out.dat", font), 0);
    std::vector<uint8_t> bytes = ReadAll(tmp.path / "out.dat");
    ASSERT_EQ(bytes.size(), 148u);
    std::vector<uint8_t> a(74, 0xFF);
    a[0] = 0x00;
    a[1] = 0x41;
    // Column 7 is the lowest bit of the row's first byte, and with ink as a clear bit the byte
    // becomes 0xFE.
    a[2 + 23 * 3 + 0] = 0xFE;
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 74), a);
    // The second record keeps its value although all its ink fell outside the cell; the glyph is
    // written blank, not dropped.
    std::vector<uint8_t> b(74, 0xFF);
    b[0] = 0x00;
    b[1] = 0x42;
    // Left edge at (24 - 4) / 2 - 20 = -10: only the top row, above the baseline, at x < 0: nothing inside.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 74, bytes.end()), b);

    // Read back: the values and the pixel.
    std::unique_ptr<CBmpFont> back(converter.ImportPath(tmp.path / "out.dat"));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetGlyphCount(), 2);
    EXPECT_EQ(back->GetGlyph(0)->GetFirstUnicode(), 0x41);
    EXPECT_EQ(Rows(*back->GetGlyph(0))[23], ".......#" + std::string(16, '.'));
}

// "uni" takes exactly four hex digits and "u" four to eight, in either case. The value is not held
// to the Unicode range: u12345678 is accepted.
TEST(CKVTmplNewConverter, ParsesUniNames)
{
    struct Case
    {
        const char* name;
        bool ok;
        uint32_t value;
    } cases[] = {
        {"uni00C4", true, 0xC4}, {"uni00c4", true, 0xC4}, {"u1F600", true, 0x1F600}, {"u0041", true, 0x41},
        {"u10FFFF", true, 0x10FFFF}, {"u12345678", true, 0x12345678}, {"uni00C", false, 0}, {"uni00C45", false, 0},
        {"u041", false, 0}, {"u123456789", false, 0}, {"uniXYZW", false, 0}, {"A", false, 0}, {"", false, 0},
    };
    for (const Case& c : cases)
    {
        uint32_t v = 0;
        EXPECT_EQ(ParseUniGlyphName(c.name, v), c.ok) << c.name;
        // The value is compared only on success; the test asks nothing of what a refused name
        // leaves in v.
        if (c.ok)
        {
            EXPECT_EQ(v, c.value) << c.name;
        }
    }
}

// The four glyphs cover each source of a code: value and name that disagree, name alone, value
// alone, and neither. The last gets 0xFFFF in the file.
TEST(CKVTmplNewConverter, ExportsCodesFromValuesOrNamesAndImportsNamesFromCodes)
{
    CBmpFont font;
    font.SetDepth(1);
    font.GetNaming().FAMILY_NAME = "Family";
    MakeGlyph(font, {"#.", ".#"}, 1, 0, 4, "uni00C4", 0x41);
    MakeGlyph(font, {"###"}, 0, 2, 5, "u1F600", 0xFFFF);
    MakeGlyph(font, {"#"}, 0, -1, 3, nullptr, 0x42);
    MakeGlyph(font, {}, 0, 0, 6, nullptr, 0xFFFF);
    TempDir tmp;
    std::filesystem::path path = tmp.path / "mytemplate.dat";
    Handler handler(path, &font);
    CKVTmplNewConverter converter;
    ASSERT_EQ(converter.ExportFile(handler), 0);
    EXPECT_TRUE(converter.RecognizeFile(path));
    // The file is read through STemplateFont first, so the stored codes are checked apart from
    // what the importer makes of them.
    STemplateFont tmpl;
    ASSERT_TRUE(tmpl.Read(path));
    ASSERT_EQ(tmpl.entries.size(), 4u);
    // The glyph's value wins over a name of another value; a glyph without
    // a value takes its code from its name.
    EXPECT_EQ(tmpl.entries[0].code, 0x41);
    EXPECT_EQ(tmpl.entries[1].code, 0x1F600);
    EXPECT_EQ(tmpl.entries[2].code, 0x42);
    EXPECT_EQ(tmpl.entries[3].code, 0xFFFF);
    // A blank glyph stores no bitmap rows but keeps its advance, which is how a space survives the
    // trip.
    EXPECT_EQ(tmpl.entries[3].rowBytes, 0);
    EXPECT_EQ(tmpl.entries[3].advance, 6);

    // And back: names from codes, Unicode values only within 16 bits.
    std::unique_ptr<CBmpFont> back(converter.ImportPath(path));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetGlyphCount(), 4);
    // Names are built from the code: four digits after "uni" up to 16 bits, and "u" with the full
    // number above that. So the first glyph comes back as uni0041, not as its old name uni00C4.
    EXPECT_STREQ(back->GetGlyph(0)->GetRawName(), "uni0041");
    EXPECT_EQ(back->GetGlyph(0)->GetFirstUnicode(), 0x41);
    EXPECT_STREQ(back->GetGlyph(1)->GetRawName(), "u1F600");
    EXPECT_FALSE(back->GetGlyph(1)->HasUnicode());
    // Family and face name come from the file's name with its first letter in upper case; the
    // source font's "Family" does not come back.
    EXPECT_EQ(back->GetNaming().FAMILY_NAME, "Mytemplate");
    EXPECT_EQ(back->GetStyle().FACE_NAME, "Mytemplate");
    for (int i = 0; i < 4; ++i)
    {
        const CGlyph& a = *font.GetGlyph(i);
        const CGlyph& b = *back->GetGlyph(i);
        EXPECT_EQ(Rows(a), Rows(b)) << i;
        EXPECT_EQ(a.GetXOffset(), b.GetXOffset()) << i;
        EXPECT_EQ(a.GetYOffset(), b.GetYOffset()) << i;
        EXPECT_EQ(a.GetAdvance(), b.GetAdvance()) << i;
    }
}

// The template's sizes, offsets and advances are single bytes: a glyph at
// their limits is written whole, one past them is left out and counted in
// the save's message, never written cut to its low bytes.
TEST(CKVTmplNewConverter, GlyphsBeyondTheByteFieldsAreLeftOutAndCounted)
{
    // Ink in the first and last column and row, so that trimming keeps the size.
    auto frame = [](int width, int height) {
        std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
        rows.front() = rows.back() = std::string(static_cast<size_t>(width), '#');
        for (std::string& row : rows)
            row.front() = row.back() = '#';
        return rows;
    };
    // The fields hold 0 to 255 for sizes and advance and -128 to 127 for offsets. Two rows lie on
    // these limits and each of the other eight breaks just one of them, so a failure points to a
    // single field.
    struct SCase
    {
        const char* what;
        int width, height;
        int16_t x, y;
        int advance;
        bool kept;
    } cases[] = {
        {"at every limit", 255, 255, -128, 127, 255, true},
        {"a blank of the widest advance", 0, 0, 0, 0, 255, true},
        {"256 pixels wide", 256, 3, 0, 0, 10, false},
        {"256 pixels high", 3, 256, 0, 0, 10, false},
        {"a glyph far right", 2, 2, 128, 0, 10, false},
        {"a glyph far left", 2, 2, -129, 0, 10, false},
        {"a glyph high above the baseline", 2, 2, 0, 128, 10, false},
        {"a glyph far below the baseline", 2, 2, 0, -129, 10, false},
        {"an advance of 256", 2, 2, 0, 0, 256, false},
        {"a blank of a negative advance", 0, 0, 0, 0, -1, false},
    };
    CBmpFont font;
    font.SetDepth(1);
    // 300 does not fit the size byte either; cut to its low byte it would read as a plausible 44.
    font.GetDimensions().SetPixelSize(300, 0);
    uint32_t unicode = 0x41;
    int kept = 0;
    for (const SCase& c : cases)
    {
        // The frame is made only for a width above 0, because front() on an empty list is
        // undefined. Values run on from 0x41, so each glyph can be told apart after the import.
        MakeGlyph(font, c.width ? frame(c.width, c.height) : std::vector<std::string>{}, c.x, c.y, c.advance,
                  nullptr, unicode++);
        kept += c.kept ? 1 : 0;
    }
    // Copied before the export, so the comparison at the end does not depend on anything
    // ExportFile may do to the font it is given.
    const CBmpFont original(font);
    TempDir tmp;
    const std::filesystem::path path = tmp.path / "limits.dat";
    Handler handler(path, &font);
    CKVTmplNewConverter converter;
    // Leaving glyphs out is not a failure: the save returns 0, and the log is the only sign of the
    // loss.
    ASSERT_EQ(converter.ExportFile(handler), 0);
    ASSERT_TRUE(converter.GetErrorLog()) << "the save said nothing of what it left out";
    EXPECT_EQ(converter.GetErrorLog()->GetText(),
              "limits.dat : 8 glyphs are larger or farther from the origin than the format's sizes and offsets can "
              "hold, and were left out. The font's size of 300 pixels is more than the format can hold, and was left "
              "out.\r\n");

    STemplateFont tmpl;
    ASSERT_TRUE(tmpl.Read(path));
    EXPECT_EQ(tmpl.sizeByte, 0) << "a size the byte cannot hold is left empty";
    std::unique_ptr<CBmpFont> back(converter.ImportPath(path));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->GetGlyphCount(), kept);
    // Index k runs through the imported font and moves only for kept cases, while i runs through
    // the original. The count asserted above keeps k in range.
    int k = 0;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        if (!cases[i].kept)
            continue;
        SCOPED_TRACE(cases[i].what);
        const CGlyph& a = *original.GetGlyph(static_cast<int32_t>(i));
        const CGlyph& b = *back->GetGlyph(k++);
        EXPECT_EQ(b.GetFirstUnicode(), a.GetFirstUnicode());
        EXPECT_EQ(Rows(b), Rows(a));
        EXPECT_EQ(b.GetXOffset(), a.GetXOffset());
        EXPECT_EQ(b.GetYOffset(), a.GetYOffset());
        EXPECT_EQ(b.GetAdvance(), a.GetAdvance());
    }
}

// The extension alone is not enough for this format: text under a .dat name is refused by both
// RecognizeFile and ImportPath.
TEST(CKVTmplNewConverter, BdfTextIsNotATemplate)
{
    TempDir tmp;
    std::string text = "STARTFONT 2.1\nFONT x\nENDFONT\n";
    WriteAll(tmp.path / "t.dat", std::vector<uint8_t>(text.begin(), text.end()));
    CKVTmplNewConverter converter;
    EXPECT_FALSE(converter.RecognizeFile(tmp.path / "t.dat"));
    EXPECT_FALSE(converter.ImportPath(tmp.path / "t.dat"));
}

// Two results are told apart: 3515 when the handler has no font, and 2007 when the file cannot be
// written. The converter does not create missing folders.
TEST(CKVTmplNewConverter, NoFontAndFailedWritesAreReported)
{
    TempDir tmp;
    CKVTmplNewConverter converter;
    Handler none(tmp.path / "x.dat", nullptr);
    EXPECT_EQ(converter.ExportFile(none), 3515);
    CBmpFont font;
    font.SetDepth(1);
    MakeGlyph(font, {"#"}, 0, 0, 2, "A", 0x41);
    Handler missingFolder(tmp.path / "no" / "such" / "x.dat", &font);
    EXPECT_EQ(converter.ExportFile(missingFolder), 2007);
    // An existing file stays as it was when the write fails.
    WriteAll(tmp.path / "keep.dat", {1, 2, 3});
    // A font without glyphs also ends in 2007, unlike the older format, where a file with no
    // records is a valid font. The three bytes must survive, so the old file may not be emptied
    // before the write is known to work.
    CBmpFont empty;
    empty.SetDepth(1);
    Handler noGlyphs(tmp.path / "keep.dat", &empty);
    EXPECT_EQ(converter.ExportFile(noGlyphs), 2007);
    EXPECT_EQ(ReadAll(tmp.path / "keep.dat"), (std::vector<uint8_t>{1, 2, 3}));
}
