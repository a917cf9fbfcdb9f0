// The binary screen font reader: both byte orders, skipped records with
// their warnings, names and bitmaps taken only from inside their blocks.
#include <gtest/gtest.h>

#include <memory>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "core/AppServices.h"
#include "core/CDocumentStorage.h"
#include "formats/CABFConverter.h"
#include "tests/formats/XFormatsTestSupport.h"

using namespace pcftest;

namespace
{

// Stands in for the application: message box texts are collected instead of shown and each box is
// answered with OK, so a test runs unattended and can count the errors a user would have seen.
struct RecordingServices : IAppServices
{
    int ShowMessageBox(int, const std::string& text, int, int) override
    {
        messages.push_back(text);
        return kIdOk;
    }
    intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
    int RunSaveCloseDialog(int, const std::string&) override { return kIdCancel; }
    std::vector<std::string> messages;
};

// Installs the recording services for one scope. The destructor puts the previous ones back even
// when an ASSERT leaves the test early.
struct ScopedServices
{
    // The body runs after both member initialisers, so the nullptr given to previous below does
    // not overwrite the saved pointer.
    ScopedServices() { previous = SetAppServices(&services); }
    ~ScopedServices() { SetAppServices(previous); }
    RecordingServices services;
    IAppServices* previous = nullptr;
};

// One glyph record as stored: eight 16-bit values, 16 bytes, which BuildABF writes in the order
// used here.
struct ABFRecord
{
    uint16_t advance, code, width, height;
    int16_t x, y;
    uint16_t nameOffset, byteOffset;
};

// The defaults give a valid font of two glyphs that sit side by side in one bitmap block. A test
// changes single fields and hands the result to BuildABF.
struct ABFSpec
{
    bool bigEndian = false;
    uint16_t pointSize = 12, resY = 72, resX = 72, a = 5, b = 3, c = 5, d = 1;
    uint16_t rowBytes = 2;
    // Three rows of the bitmap block, two bytes each.
    std::vector<uint8_t> block = {0xE0, 0x80, 0xA0, 0x40, 0xE0, 0xC0};
    // The length is passed because the literal holds NUL bytes; without it the string would end
    // after "A". The names start at offsets 0 and 2.
    std::string names = std::string("A\0B\0", 4);
    std::vector<ABFRecord> records = {
        {4, 'A', 3, 3, 0, 1, 0, 0},      // columns of byte 0, offsets 0, -1
        {6, 'B', 2, 2, static_cast<int16_t>(-1), 0, 2, 1}, // byte 1, first two rows
    };
};

// Lays the file out as a 156-byte header, the records, the bitmap block and the names. With the
// default spec the records end at 188, the block at 194 and the file at 198.
std::vector<uint8_t> BuildABF(const ABFSpec& s)
{
    std::vector<uint8_t> out(156, 0);
    out[0] = s.bigEndian ? 1 : 2;
    out[1] = 1;
    // Grows the buffer when a value ends past it, which is how the records get appended. 0x1234 is
    // stored as 12 34 in big-endian files and as 34 12 in little-endian ones.
    auto put16 = [&](size_t at, uint32_t v) {
        if (out.size() < at + 2)
            out.resize(at + 2);
        out[at + (s.bigEndian ? 0 : 1)] = static_cast<uint8_t>(v >> 8);
        out[at + (s.bigEndian ? 1 : 0)] = static_cast<uint8_t>(v);
    };
    // Orders the two halves to match put16, so that all four bytes follow the chosen byte order.
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at + (s.bigEndian ? 0 : 2), v >> 16);
        put16(at + (s.bigEndian ? 2 : 0), v & 0xFFFF);
    };
    const char comment[] = "a comment";
    const char family[] = "Screen";
    // The terminator is left out of the copy; the zero-filled header already ends the text.
    std::copy(comment, comment + sizeof comment - 1, out.begin() + 4);
    std::copy(family, family + sizeof family - 1, out.begin() + 64);
    put16(124, s.pointSize);
    put16(126, s.resY);
    put16(128, s.resX);
    put16(130, s.a);
    put16(132, s.b);
    put16(134, s.c);
    put16(136, s.d);
    put16(138, static_cast<uint32_t>(s.records.size()));
    put16(140, s.rowBytes);
    put16(142, static_cast<uint32_t>(s.names.size()));
    size_t at = 156;
    for (const ABFRecord& r : s.records)
    {
        // The signed offsets pass through uint16_t, so -1 is stored as 0xFFFF.
        for (uint32_t v : {uint32_t(r.advance), uint32_t(r.code), uint32_t(r.width), uint32_t(r.height),
                           uint32_t(static_cast<uint16_t>(r.x)), uint32_t(static_cast<uint16_t>(r.y)),
                           uint32_t(r.nameOffset), uint32_t(r.byteOffset)})
        {
            put16(at, v);
            at += 2;
        }
    }
    // Each block offset is the current file size, so it has to be stored just before its block is
    // appended: 188 for the bitmaps, then 194 for the names.
    put32(144, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), s.block.begin(), s.block.end());
    put32(148, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), s.names.begin(), s.names.end());
    return out;
}

// Goes through a real file because ImportPath takes a path. The converter belongs to the caller,
// who can still read its error log afterwards.
std::unique_ptr<CBmpFont> Read(const std::vector<uint8_t>& bytes, CABFConverter& converter)
{
    TempDir tmp;
    std::filesystem::path p = tmp.path / "f.abf";
    WriteAll(p, bytes);
    return std::unique_ptr<CBmpFont>(converter.ImportPath(p));
}

// Turns a bitmap into text rows, most significant bit first: column 9 is bit 0x40 of the row's
// second byte. A glyph of height 0 gives no rows and its bitmap is not touched.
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

} // namespace

TEST(CABFConverter, ReadsBothByteOrdersAlike)
{
    for (bool big : {false, true})
    {
        ABFSpec spec;
        spec.bigEndian = big;
        CABFConverter converter;
        std::unique_ptr<CBmpFont> font = Read(BuildABF(spec), converter);
        ASSERT_TRUE(font) << big;
        ASSERT_EQ(font->GetGlyphCount(), 2);
        const CGlyph& a = *font->GetGlyph(0);
        EXPECT_EQ(Rows(a), (std::vector<std::string>{"###", "#.#", "###"}));
        EXPECT_EQ(a.GetXOffset(), 0);
        EXPECT_EQ(a.GetYOffset(), -1);
        EXPECT_EQ(a.GetAdvance(), 4);
        EXPECT_EQ(a.GetFirstUnicode(), 'A');
        EXPECT_STREQ(a.GetRawName(), "A");
        const CGlyph& b = *font->GetGlyph(1);
        EXPECT_EQ(Rows(b), (std::vector<std::string>{"#.", ".#"}));
        // The record's x of -1 comes back with the opposite sign.
        EXPECT_EQ(b.GetXOffset(), 1);
        EXPECT_STREQ(b.GetRawName(), "B");
        EXPECT_EQ(font->GetNaming().FAMILY_NAME, "Screen");
        ASSERT_EQ(font->GetComments().GetCount(), 1);
        EXPECT_STREQ(font->GetComments().GetLine(1), "a comment");
        EXPECT_EQ(font->GetDimensions().FONT_ASCENT, 2);
        EXPECT_EQ(font->GetDimensions().FONT_DESCENT, 1);
        // The header holds 12 points; the font keeps tenths of a point.
        EXPECT_EQ(font->GetDimensions().POINT_SIZE, 120u);
    }
}

TEST(CABFConverter, IdentifiesHeaders)
{
    // A size of 0 keeps the whole file, and a patch position and value that are both 0 mean no
    // patch.
    struct Case
    {
        const char* what;
        size_t size;
        size_t patchAt;
        uint8_t patchValue;
        bool expected;
    } cases[] = {
        {"good", 0, 0, 0, true},
        {"151 bytes", 151, 0, 0, false},
        {"152 bytes", 152, 0, 0, true},
        {"byte order 3", 0, 0, 3, false},
        {"depth 3", 0, 1, 3, false},
        {"depth 4", 0, 1, 4, true},
        {"resolution 0", 0, 126, 0, false},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = BuildABF(ABFSpec());
        if (c.size)
            bytes.resize(c.size);
        // Either value is enough: the byte order case patches position 0, so only its value is
        // non-zero.
        if (c.patchAt || c.patchValue)
        {
            bytes[c.patchAt] = c.patchValue;
            // The resolution takes bytes 126 and 127, and both must be 0 for the value to be 0.
            if (c.patchAt == 126)
                bytes[127] = 0;
        }
        TempDir tmp;
        WriteAll(tmp.path / "x.abf", bytes);
        CABFConverter converter;
        // The limit of 152 bytes is the end of the names offset, which is stored at 148 to 151.
        EXPECT_EQ(converter.RecognizeFile(tmp.path / "x.abf"), c.expected) << c.what;
    }
}

TEST(CABFConverter, BadRecordsAreSkippedWithWarnings)
{
    ScopedServices services;
    ABFSpec spec;
    spec.records.push_back({3, 'W', 3000, 2, 0, 0, 0, 0});   // too wide
    spec.records.push_back({3, 'H', 2, 2049, 0, 0, 0, 0});   // too high
    // Nine columns from byte 1 on need 17 bits, but a row has 16.
    spec.records.push_back({3, 'R', 9, 2, 0, 0, 0, 1});      // columns past the row
    // Four rows of two bytes need 8 bytes, but the block has 6.
    spec.records.push_back({3, 'T', 2, 4, 0, 0, 0, 0});      // rows past the block
    spec.records.push_back({7, ' ', 0, 0, 0, 0, 2, 0});      // no bitmap
    spec.records.push_back({2, 'N', 1, 1, 0, 0, 999, 0});    // name outside the block
    CABFConverter converter;
    std::unique_ptr<CBmpFont> font = Read(BuildABF(spec), converter);
    ASSERT_TRUE(font);
    // The two default glyphs, the blank and the one without a name remain; a bad name offset costs
    // only the name.
    ASSERT_EQ(font->GetGlyphCount(), 4);
    const CGlyph& space = *font->GetGlyph(2);
    EXPECT_FALSE(space.HasBitmap());
    EXPECT_EQ(space.GetAdvance(), 7);
    EXPECT_STREQ(space.GetRawName(), "B");
    EXPECT_FALSE(font->GetGlyph(3)->HasName());
    ASSERT_TRUE(converter.GetErrorLog());
    const std::string& log = converter.GetErrorLog()->GetText();
    // The log gives the character code in decimal, so 'W' appears as 87.
    EXPECT_NE(log.find("Glyph 87 skipped: invalid bitmap width (3000)."), std::string::npos) << log;
    EXPECT_NE(log.find("Glyph 72 skipped: invalid bitmap height (2049)."), std::string::npos) << log;
    EXPECT_NE(log.find("Glyph 82 skipped: invalid bitmap width (9)."), std::string::npos) << log;
    EXPECT_NE(log.find("Glyph 84 skipped: invalid bitmap height (4)."), std::string::npos) << log;
    // Skipped records are only logged; no message box interrupts the import.
    EXPECT_TRUE(services.services.messages.empty());
}

TEST(CABFConverter, TruncatedFilesShowTheErrorAndKeepNoStrayBytes)
{
    std::vector<uint8_t> good = BuildABF(ABFSpec());
    // The cuts fall inside the header, right after it, inside the first record (156 to 171), one
    // byte before the end of the bitmap block and one byte before the end of the names.
    for (size_t n : {size_t(1), size_t(100), size_t(156), size_t(170), good.size() - 5, good.size() - 1})
    {
        ScopedServices services;
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
        CABFConverter converter;
        std::unique_ptr<CBmpFont> font = Read(cut, converter);
        // Either no font or a font without glyphs is accepted; a partly filled one is not.
        if (font)
        {
            EXPECT_EQ(font->GetGlyphCount(), 0) << n;
        }
        ASSERT_EQ(services.services.messages.size(), 1u) << n;
        EXPECT_EQ(services.services.messages[0], "An error occured while loading .abf-font");
    }
}

// The byte-order twins laid out by hand (fuzz/corpus/formats_abf).
TEST(CABFConverter, HandMadeTwinsReadAlike)
{
    const std::filesystem::path dir = std::filesystem::path(PM_SOURCE_DIR) / "fuzz/corpus/formats_abf";
    CABFConverter little, big;
    ASSERT_TRUE(little.RecognizeFile(dir / "little.abf"));
    ASSERT_TRUE(big.RecognizeFile(dir / "big.abf"));
    std::unique_ptr<CBmpFont> a(little.ImportPath(dir / "little.abf"));
    std::unique_ptr<CBmpFont> b(big.ImportPath(dir / "big.abf"));
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->GetGlyphCount(), 3);
    ASSERT_EQ(b->GetGlyphCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Rows(*a->GetGlyph(i)), Rows(*b->GetGlyph(i))) << i;
        EXPECT_EQ(a->GetGlyph(i)->GetAdvance(), b->GetGlyph(i)->GetAdvance()) << i;
        EXPECT_EQ(a->GetGlyph(i)->GetXOffset(), b->GetGlyph(i)->GetXOffset()) << i;
    }
    // Comparing the twins would also pass if both were misread in the same way, so one of them is
    // checked against known rows.
    EXPECT_EQ(Rows(*a->GetGlyph(0)), (std::vector<std::string>{"###", "#.#", "###"}));
    EXPECT_FALSE(a->GetGlyph(2)->HasBitmap());
    EXPECT_EQ(a->GetGlyph(2)->GetAdvance(), 7);
}
