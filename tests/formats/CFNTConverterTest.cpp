// Windows FNT files: FreeType's view of what we write, the version switch at
// 60,000 bytes of bit image, text fields, and damaged files.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H

#include "formats/CFNTConverter.h"
#include "formats/CWinFontResource.h"
#include "tests/formats/FormatsTestUtil.h"
#include "tests/formats/WinFontsTestSupport.h"

using namespace winfonts;

namespace
{

std::vector<uint8_t> FntBytes(const CBmpFont& font)
{
    std::vector<uint8_t> out;
    BuildFntResource(font)->Write(out);
    return out;
}

std::unique_ptr<CBmpFont> ReadBytes(const std::vector<uint8_t>& bytes, CFNTConverter* converter = nullptr)
{
    SWinResReader in(bytes.data(), bytes.size());
    CWinFontResource res(in, 0, static_cast<uint32_t>(bytes.size()));
    return ReadFntResource(res, converter);
}

SInk InkOfCode(const CBmpFont& font, uint16_t unicode)
{
    const GlyphIndexEx at = font.FindByUnicode(unicode);
    return at.glyph >= 0 ? InkOf(*font.GetGlyph(at.glyph)) : SInk{};
}


} // namespace

TEST(CFNTConverter, FreeTypeReadsTheHeaderAndBitmapsWeWrite)
{
    auto font = SampleFont("Tiny Sans");
    font->GetNaming().COPYRIGHT = "(c) Pixmarque tests";
    font->GetStyle().SetRelativeWeight(70);
    const fs::path dir = ScratchDir("fnt_ft");
    const fs::path file = dir / "tiny.fnt";
    CFNTConverter converter;
    ASSERT_EQ(converter.ExportFont(file, *font), 0) << converter.GetLastExportError();

    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(FreeTypeLibrary(), file.c_str(), 0, &face), 0);
    FT_WinFNT_HeaderRec h;
    ASSERT_EQ(FT_Get_WinFNT_Header(face, &h), 0);
    EXPECT_EQ(h.version, 0x0200);
    EXPECT_EQ(h.first_char, 0x20);
    EXPECT_EQ(h.last_char, 0x67);
    EXPECT_EQ(h.ascent, 7);
    EXPECT_EQ(h.pixel_height, 9);
    EXPECT_EQ(h.pixel_width, 0);
    EXPECT_EQ(h.avg_width, 6); // the advance of "X"
    EXPECT_EQ(h.max_width, 6);
    EXPECT_EQ(h.weight, 700);
    EXPECT_EQ(h.vertical_resolution, 96);
    EXPECT_EQ(h.nominal_point_size, 9);
    EXPECT_EQ(h.file_size, fs::file_size(file));
    EXPECT_EQ(CopyFixedText(h.copyright, 60), "(c) Pixmarque tests");
    EXPECT_STREQ(face->family_name, "Tiny Sans");
    // Every code of the range plus the absent character; width bytes grow by 2 each.
    EXPECT_EQ(h.bytes_per_row, 2 * (0x67 - 0x20 + 2));
    FT_Done_Face(face);

    SFreeTypeFont ft;
    ASSERT_TRUE(LoadWithFreeType(file, ft));
    // FreeType numbers glyphs from the first character, after its default glyph.
    for (uint16_t code : {0x20, 0x41, 0x58, 0x67})
    {
        const size_t gi = static_cast<size_t>(code - 0x20 + 1);
        ASSERT_LT(gi, ft.glyphs.size());
        SInk ours = InkOfCode(*font, code);
        EXPECT_EQ(ft.glyphs[gi], ours) << code << ": " << Describe(ft.glyphs[gi]) << " / " << Describe(ours);
    }
    // A code without a glyph is blank, as wide as the average width.
    EXPECT_TRUE(ft.glyphs[static_cast<size_t>(0x30 - 0x20 + 1)].pixels.empty());
    EXPECT_EQ(ft.glyphs[static_cast<size_t>(0x30 - 0x20 + 1)].advance, 6);

    // And we read back what we wrote.
    std::unique_ptr<CBmpFont> back(converter.ImportPath(file));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetNaming().FAMILY_NAME, "Tiny Sans");
    EXPECT_EQ(back->GetNaming().COPYRIGHT, "(c) Pixmarque tests");
    EXPECT_EQ(back->GetStyle().MAC_FONT_STYLE, 1);
    for (uint16_t code : {0x20, 0x41, 0x58, 0x67})
        EXPECT_EQ(InkOfCode(*back, code), InkOfCode(*font, code)) << code;
    fs::remove_all(dir);
}

TEST(CFNTConverter, BitImageAbove60000BytesSwitchesToVersion3)
{
    // 150 entries of 32-pixel cells (4 row bytes) and 100 rows: 60,000 bytes.
    struct Case
    {
        int wideAdvance;
        uint16_t version;
        uint32_t headerAndEntry;
        size_t bits;
    } cases[] = {{32, 0x0200, 118 + 4 * 150, 60000}, {33, 0x0300, 148 + 6 * 150, 60200}};
    for (const Case& c : cases)
    {
        auto font = NewFont("Wide");
        font->GetDimensions().FONT_ASCENT = 100;
        font->GetDimensions().FONT_DESCENT = 0;
        for (uint32_t code = 32; code <= 180; ++code)
            AddGlyph(*font, font->GetNaming().CodeToUnicode(static_cast<int32_t>(code)),
                     code == 100 ? c.wideAdvance : 32, {"#"});
        std::unique_ptr<CWinFontResource> res = BuildFntResource(*font);
        EXPECT_EQ(res->bits.size(), c.bits);
        EXPECT_EQ(res->version, c.version);
        EXPECT_EQ(res->flags, c.version == 0x0300 ? 0x12u : 0u);
        std::vector<uint8_t> bytes;
        res->Write(bytes);
        EXPECT_EQ(LE32(bytes, 113), c.headerAndEntry); // bits offset
        EXPECT_EQ(LE16(bytes, 0), c.version);

        const fs::path dir = ScratchDir("fnt_v3");
        WriteFileBytes(dir / "wide.fnt", std::string(bytes.begin(), bytes.end()));
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(FreeTypeLibrary(), (dir / "wide.fnt").c_str(), 0, &face), 0);
        FT_WinFNT_HeaderRec h;
        ASSERT_EQ(FT_Get_WinFNT_Header(face, &h), 0);
        EXPECT_EQ(h.version, c.version);
        ASSERT_EQ(FT_Load_Char(face, 'A', FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
        EXPECT_EQ(face->glyph->bitmap.rows, 100u);
        // The one ink pixel sits on the baseline, the last row of the cell.
        const FT_Bitmap& bm = face->glyph->bitmap;
        EXPECT_EQ(bm.buffer[static_cast<size_t>(bm.rows - 1) * static_cast<size_t>(bm.pitch)] & 0x80, 0x80);
        EXPECT_EQ(bm.buffer[0], 0);
        FT_Done_Face(face);
        fs::remove_all(dir);

        std::unique_ptr<CBmpFont> back = ReadBytes(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetGlyphCount(), 149);
        EXPECT_EQ(InkOfCode(*back, 'A'), InkOfCode(*font, 'A'));
    }
}

TEST(CFNTConverter, TextFieldsAreCutAsDesigned)
{
    struct Case
    {
        std::string text;
        std::string stored;
    } cases[] = {
        {"short", "short"},
        {std::string(50, 'a') + " bbbbbb.cc ddddddddd", std::string(50, 'a') + " bbbbbb"},
        {std::string(70, 'z'), std::string(60, 'z')},
    };
    for (const Case& c : cases)
    {
        auto font = SampleFont(std::string(40, 'F'));
        font->GetNaming().COPYRIGHT = c.text;
        std::vector<uint8_t> bytes = FntBytes(*font);
        std::unique_ptr<CBmpFont> back = ReadBytes(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetNaming().COPYRIGHT, c.stored);
        EXPECT_EQ(back->GetNaming().FAMILY_NAME, std::string(29, 'F'));
    }
}

TEST(CFNTConverter, FixedPitchFontsTakeTheAverageWidth)
{
    auto font = SampleFont();
    font->GetStyle().SetSpacing(true, false);
    font->GetDimensions().AVERAGE_WIDTH = 50;
    std::unique_ptr<CWinFontResource> res = BuildFntResource(*font);
    EXPECT_EQ(res->pixWidth, 5);
    EXPECT_EQ(res->avgWidth, 5);
}

TEST(CFNTConverter, DamagedFilesAreRefusedOrSkipGlyphs)
{
    auto font = SampleFont();
    const std::vector<uint8_t> good = FntBytes(*font);
    const uint32_t bitsOffset = LE32(good, 113);
    const size_t entryA = 118 + 4 * (0x41 - 0x20);
    struct Case
    {
        const char* what;
        size_t at;
        int width; // 2 or 4 bytes
        uint32_t value;
        bool identified;
        bool readable;
        int glyphs; // of 5 codes with glyphs or blanks
    } cases[] = {
        {"version 1.0", 0, 2, 0x0100, false, false, 0},
        {"vector font", 66, 2, 1, false, false, 0},
        {"size past the file", 2, 4, 100000, false, true, -1},
        {"bits offset past the file", 113, 4, 0x7FFFFFF0, true, false, 0},
        {"last below first", 96, 1, 0x10, true, false, 0},
        {"entry offset past the image", entryA + 2, 2, 0xFFF0, true, true, -1},
        {"entry offset before the image", entryA + 2, 2, 4, true, true, -1},
        {"glyph 3000 pixels wide", entryA, 2, 3000, true, true, -1},
    };
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        if (c.width == 1)
            bytes[c.at] = static_cast<uint8_t>(c.value);
        else if (c.width == 2)
            Put16(bytes, c.at, c.value);
        else
            Put32(bytes, c.at, c.value);
        CFNTConverter converter;
        const fs::path dir = ScratchDir("fnt_bad");
        WriteFileBytes(dir / "bad.fnt", std::string(bytes.begin(), bytes.end()));
        EXPECT_EQ(converter.RecognizeFile(dir / "bad.fnt"), c.identified) << c.what;
        std::unique_ptr<CBmpFont> back = ReadBytes(bytes);
        EXPECT_EQ(back != nullptr, c.readable) << c.what;
        if (back && c.glyphs < 0)
        {
            // The damaged "A" alone is lost; the rest is read.
            const bool damagedA = std::string(c.what).find("entry") != std::string::npos ||
                                  std::string(c.what).find("3000") != std::string::npos;
            EXPECT_EQ(back->FindByUnicode('A').glyph < 0, damagedA) << c.what;
            EXPECT_EQ(InkOfCode(*back, 'X'), InkOfCode(*font, 'X')) << c.what;
        }
        fs::remove_all(dir);
    }
    (void)bitsOffset;
    // A 3.0 header whose flags name no entry form has no readable glyph table.
    std::vector<uint8_t> v3 = good;
    Put16(v3, 0, 0x0300);
    Put32(v3, 118, 0);
    EXPECT_EQ(ReadBytes(v3), nullptr);
}

TEST(CFNTConverter, BrokenVerticalMetricsAreHeldByTheCell)
{
    // A header claiming an ascent of 13,617 pixels in a 0-pixel cell once gave
    // a font whose write-back built a bit image of hundreds of megabytes.
    auto font = SampleFont();
    // An internal leading of 34,305 pixels over an ascent of 0 did the same.
    const std::vector<uint8_t> good = FntBytes(*font);
    const uint32_t pixHeight = good[88] | (good[89] << 8);
    struct Case
    {
        const char* what;
        size_t at;
        uint32_t value;
    } cases[] = {{"ascent beyond the cell", 74, 13617}, {"leading beyond the ascent", 76, 34305}};
    for (const Case& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        Put16(bytes, c.at, c.value);
        std::unique_ptr<CBmpFont> back = ReadBytes(bytes);
        ASSERT_NE(back, nullptr) << c.what;
        const CFontDimensions& dims = back->GetDimensions();
        EXPECT_LE(dims.FONT_ASCENT + dims.FONT_DESCENT, static_cast<int32_t>(pixHeight)) << c.what;
        EXPECT_GE(dims.FONT_ASCENT, 0) << c.what;
        EXPECT_GE(dims.FONT_DESCENT, 0) << c.what;
        EXPECT_GE(back->FindByUnicode('X').glyph, 0) << c.what;
        EXPECT_LT(FntBytes(*back).size(), 4 * bytes.size()) << c.what;
    }
}

TEST(CFNTConverter, OddColumnCountAtTheEndOfTheImageReadsNoFurther)
{
    // A file that stores only ceil(width / 8) columns: a 17-pixel glyph of
    // 3 columns is the last thing in the file.
    auto font = NewFont("Odd");
    AddGlyph(*font, 'A', 17, {"#...............#", "#################"}, 0, 0);
    std::unique_ptr<CWinFontResource> res = BuildFntResource(*font);
    const uint32_t h = res->pixHeight;
    // Keep the glyph's first three columns and drop the absent character.
    res->bits.resize(3 * h);
    res->glyphs.back().width = 0;
    res->faceName.clear();
    std::vector<uint8_t> bytes;
    res->Write(bytes);
    bytes.resize(bytes.size() - 2); // no names after the image
    Put32(bytes, 2, static_cast<uint32_t>(bytes.size()));
    Put32(bytes, 105, 0);
    std::vector<uint8_t> exact(bytes); // no slack after the last column for the reader
    std::unique_ptr<CBmpFont> back = ReadBytes(exact);
    ASSERT_TRUE(back);
    EXPECT_EQ(InkOfCode(*back, 'A'), InkOfCode(*font, 'A'));
}

TEST(CFNTConverter, CopyTrimmedTextFillsTheFieldWithoutNulWhenUncut)
{
    uint8_t field[10];
    CopyTrimmedText(field, "abcdefghijkl", 10);
    EXPECT_EQ(CopyFixedText(field, 10), "abcdefghij");
    CopyTrimmedText(field, "abc def.ghij", 10);
    EXPECT_EQ(CopyFixedText(field, 10), "abc def");
}
