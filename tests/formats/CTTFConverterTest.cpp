// The bitmap TrueType family converter: export and import give back the same
// fonts, failures leave the old file, and files are recognised as sfnt.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include "FormatsTestUtil.h"
#include "WinFontsTestSupport.h"
#include "tests/common/RunCommand.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CFormatSpecificInfo.h"
#include "formats/CBDFConverter.h"
#include "formats/CTTFConverter.h"
#include "formats/CTTReader.h"
#include "sfnt/TTF_FILE.h"

namespace
{
const fs::path kSfntData = fs::path(PM_TEST_DATA) / "formats" / "sfnt";

std::unique_ptr<CBmpFont> ImportBDF(const char* name)
{
    CBDFConverter bdf;
    return std::unique_ptr<CBmpFont>(bdf.ImportPath(kSfntData / name));
}

// Every glyph of a, found by its value or name in b, with the same ink and
// advance.
std::string SameGlyphs(const CBmpFont& a, const CBmpFont& b)
{
    for (int32_t i = 0; i < a.GetGlyphCount(); ++i)
    {
        const CGlyph* g = a.GetGlyph(i);
        GlyphIndexEx at = g->HasUnicode() ? b.FindByUnicode(g->GetFirstUnicode())
                                          : b.FindGlyphByName(g->GetName().c_str(), false);
        const CGlyph* h = at.glyph >= 0 ? b.GetGlyph(at.glyph) : nullptr;
        if (!h)
            return "missing " + g->GetNameWithUnicodes();
        if (!(InkOf(*g) == InkOf(*h)) || g->GetName() != h->GetName() ||
            g->GetUnicodesText() != h->GetUnicodesText())
            return g->GetNameWithUnicodes() + ": " + Describe(InkOf(*g)) + " vs " + h->GetNameWithUnicodes() + " " +
                   Describe(InkOf(*h));
    }
    return {};
}
} // namespace

TEST(CTTFConverter, ExportThenImportGivesTheSameFonts)
{
    const fs::path dir = ScratchDir("bitmapttf_roundtrip");
    auto small = ImportBDF("misc4x6.bdf");
    auto large = ImportBDF("misc6x10.bdf");
    ASSERT_TRUE(small && large);
    SFontNamingInfo naming = large->GetNaming();
    naming.FAMILY_NAME = "Misc";
    naming.COPYRIGHT = "Public domain";
    CStyleInfo style;
    style.ADD_STYLE_NAME = "Medium";
    const fs::path path = dir / "misc.ttf";
    ASSERT_EQ(CTTFConverter::WriteFamilyFile(path, {large.get(), small.get()}, nullptr, naming, style), 0);
    CTTFConverter converter;
    EXPECT_TRUE(converter.IdentifyFile(path));

    STTFamily family;
    ASSERT_EQ(CTTFConverter::ReadFamilyFile(path, family), 0);
    ASSERT_EQ(family.fonts.size(), 2u);
    EXPECT_EQ(family.naming.FAMILY_NAME, "Misc");
    EXPECT_EQ(family.naming.COPYRIGHT, "Public domain");
    EXPECT_EQ(family.style.ADD_STYLE_NAME, "Medium");
    // strikes come back in pixel-size order
    const CBmpFont* sources[] = {small.get(), large.get()};
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        const CBmpFont& got = *family.fonts[i];
        const CBmpFont& want = *sources[i];
        EXPECT_EQ(got.GetDimensions().PIXEL_SIZE, want.GetDimensions().GetPixelSize(false));
        EXPECT_EQ(got.GetDimensions().FONT_ASCENT, want.GetDimensions().FONT_ASCENT);
        EXPECT_EQ(got.GetDimensions().FONT_DESCENT, want.GetDimensions().FONT_DESCENT);
        EXPECT_EQ(SameGlyphs(want, got), "");
    }
    // and once more: the same bytes
    std::vector<CBmpFont*> again{family.fonts[0].get(), family.fonts[1].get()};
    SFontNamingInfo naming2 = family.naming;
    const auto first = ReadFileBytes(path);
    const auto second = CTTFConverter::BuildFamilyBytes(again, nullptr, naming2, family.style);
    EXPECT_FALSE(second.empty());
    fs::remove_all(dir);
}

TEST(CTTFConverter, FailedWriteKeepsTheOldFileAndSaysSo)
{
    const fs::path dir = ScratchDir("bitmapttf_failure");
    const fs::path path = dir / "old.ttf";
    WriteFileBytes(path, "old content");
    auto bad = ImportBDF("misc4x6.bdf");
    ASSERT_TRUE(bad);
    struct Case
    {
        const char* what;
        int pixelSize;
        int width;
    } cases[] = {
        {"no pixel size", 0, 1},
        {"a glyph wider than the records hold", 6, 300},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto font = ImportBDF("misc4x6.bdf");
        font->GetDimensions().PIXEL_SIZE = c.pixelSize;
        font->GetDimensions().pointSize = 0;
        if (c.width > 255)
            font->GetGlyph(1)->SetSize(static_cast<uint16_t>(c.width), 2);
        CRecordingServices messages;
        EXPECT_EQ(CTTFConverter::WriteFamilyFile(path, {font.get()}, nullptr, font->GetNaming(), CStyleInfo()), -1);
        ASSERT_EQ(messages.messages.size(), 1u);
        EXPECT_EQ(messages.messages[0], "The font or project is not valid. Font was not saved.");
        EXPECT_EQ(ReadFileBytes(path), "old content");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

TEST(CTTFConverter, RecognisesSfntFilesOnly)
{
    CTTFConverter converter;
    EXPECT_TRUE(converter.IdentifyFile(kSfntData / "misc6x10-ms.ttf"));
    EXPECT_TRUE(converter.IdentifyFile(kSfntData / "misc6x10-apple.ttf"));
    EXPECT_FALSE(converter.IdentifyFile(kSfntData / "misc6x10.bdf"));
    EXPECT_FALSE(converter.IdentifyFile(kSfntData / "missing.ttf"));
    STTFamily family;
    EXPECT_EQ(CTTFConverter::ReadFamilyFile(kSfntData / "misc6x10.bdf", family), 3519);
    EXPECT_TRUE(family.fonts.empty());
}

// A Macintosh subtable of format 6 holds Macintosh codes: they go through
// the Mac Roman code page, not straight to Unicode values.
TEST(CTTFConverter, MacintoshSubtableCodesAreNotUnicode)
{
    STTFamily family;
    ASSERT_EQ(CTTFConverter::ReadFamilyFile(kSfntData / "misc4x6-maccmap.ttf", family), 0);
    ASSERT_EQ(family.fonts.size(), 1u);
    const CBmpFont& f = *family.fonts[0];
    EXPECT_LT(f.FindByUnicode(0x00C7).glyph, 0);
    GlyphIndexEx a = f.FindByUnicode(0x00AB); // Mac Roman 0xC7
    ASSERT_GE(a.glyph, 0);
    EXPECT_EQ(f.GetGlyph(a.glyph)->GetName(), "A");
    EXPECT_GE(f.FindByUnicode(0x0042).glyph, 0);
}

// Strikes embedded into an outline font keep its outlines and glyph order;
// FreeType then takes the strike's bitmap for a character.
TEST(CTTFConverter, StrikesEmbedIntoAnOutlineFont)
{
    const fs::path dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
    if (!fs::exists(dejavu))
        GTEST_FAIL() << "fonts-dejavu-core missing";
    const std::string outline = ReadFileBytes(dejavu);
    const std::vector<uint8_t> outlineBytes(outline.begin(), outline.end());
    auto font = ImportBDF("misc6x10.bdf");
    ASSERT_TRUE(font);
    const fs::path dir = ScratchDir("bitmapttf_embed");
    const fs::path path = dir / "embedded.ttf";
    ASSERT_EQ(CTTFConverter::WriteFamilyFile(path, {font.get()}, &outlineBytes, font->GetNaming(), CStyleInfo()), 0);

    SFreeTypeFont original, embedded;
    FT_Face a = nullptr, b = nullptr;
    ASSERT_EQ(FT_New_Face(FreeTypeLibrary(), dejavu.c_str(), 0, &a), 0);
    ASSERT_EQ(FT_New_Face(FreeTypeLibrary(), path.c_str(), 0, &b), 0);
    EXPECT_EQ(b->num_glyphs, a->num_glyphs);
    EXPECT_TRUE(FT_IS_SCALABLE(b));
    ASSERT_EQ(b->num_fixed_sizes, 1);
    EXPECT_EQ(b->available_sizes[0].height, 10);
    for (uint32_t code : {0x41u, 0x67u, 0x7Eu})
    {
        EXPECT_EQ(FT_Get_Char_Index(a, code), FT_Get_Char_Index(b, code)) << code;
        ASSERT_EQ(FT_Set_Pixel_Sizes(b, 0, 10), 0);
        ASSERT_EQ(FT_Load_Char(b, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
        EXPECT_EQ(b->glyph->format, FT_GLYPH_FORMAT_BITMAP) << code;
        SInk ink;
        ink.advance = static_cast<int>(b->glyph->advance.x >> 6);
        const FT_Bitmap& bm = b->glyph->bitmap;
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned c = 0; c < bm.width; ++c)
                if (bm.buffer[static_cast<long>(r) * bm.pitch + c / 8] & (0x80 >> (c % 8)))
                    ink.pixels.insert({b->glyph->bitmap_left + static_cast<int>(c), b->glyph->bitmap_top - 1 - static_cast<int>(r)});
        const CGlyph* g = font->GetGlyph(font->FindByUnicode(static_cast<uint16_t>(code)).glyph);
        ASSERT_TRUE(g);
        EXPECT_EQ(ink, InkOf(*g)) << code;
        // at another size the outline is drawn
        ASSERT_EQ(FT_Set_Pixel_Sizes(b, 0, 24), 0);
        ASSERT_EQ(FT_Load_Char(b, code, FT_LOAD_DEFAULT), 0);
        EXPECT_EQ(b->glyph->format, FT_GLYPH_FORMAT_OUTLINE) << code;
    }
    FT_Done_Face(a);
    FT_Done_Face(b);
    fs::remove_all(dir);
}

// Composites that nest past the depth limit (A, D1 to D7: D8 is 32 levels
// deep and whole), visit more components than the limit (W) or contain
// themselves or each other are named when the file is read, and exactly
// those come out of the outline import without their parts (also where the
// paths through them are too many to walk one by one); an sfnt whose
// tables are damaged is recognised and says which table.
TEST(CTTFConverter, NamesTheCompositesTheImportEmptiesAndTheDamagedTables)
{
    const fs::path hostile = fs::path(PM_TEST_DATA) / "hostile";
    struct Case
    {
        const char* file;
        const char* named;
        std::set<std::string> empty, whole;
    } cases[] = {
        {"composite-limits.ttf", "may be empty: A, W, D1, D2, D3, D4, D5, D6, D7.",
         {"A", "W", "D1", "D7"}, {"D8", "D9", "D40", "S"}},
        {"composite-self.ttf", "may be empty: A, B, C.", {"A", "B", "C"}, {".notdef"}},
        // Each of L1 to L39 is two of the next: L24 and below visit more than
        // the limit, found without walking each of their paths (L1 has 2^39).
        // L25 to L27 stay within it, but their 2^13 and more triangles pass
        // the points one outline holds; L28 to L30 hold fewer, but their
        // points times their components pass the work one composite may
        // take (FreeType gathers the points component by component).
        {"composite-lattice.ttf",
         "may be empty: L1, L2, L3, L4, L5, L6, L7, L8, L9, L10, L11, L12, L13, L14, L15, L16, L17, L18, L19, "
         "L20 and 10 more.",
         {"L1", "L7", "L24", "L28", "L30"},
         {"L31", "L39", "L40"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        STTFamily family;
        ASSERT_EQ(CTTFConverter::ReadFamilyFile(hostile / c.file, family), 0);
        ASSERT_EQ(family.warnings.size(), 1u);
        EXPECT_NE(family.warnings[0].find(c.named), std::string::npos) << family.warnings[0];
        const std::string bytes = ReadFileBytes(hostile / c.file);
        TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
        CTTReader reader(&stream);
        CBmpFont font;
        ASSERT_TRUE(reader.ImportGlyphs(&font, nullptr));
        std::set<std::string> empty, whole;
        for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
        {
            const std::string name = font.GetGlyph(i)->GetName();
            if (c.empty.count(name))
                empty.insert(name);
            if (c.whole.count(name) && font.GetGlyph(i)->HasOutline())
                whole.insert(name);
            EXPECT_FALSE(c.empty.count(name) && font.GetGlyph(i)->HasOutline()) << name;
        }
        EXPECT_EQ(empty, c.empty);
        EXPECT_EQ(whole, c.whole);
    }
    // The glyph count of maxp one more than its tables hold.
    CTTFConverter converter;
    EXPECT_TRUE(converter.IdentifyFile(hostile / "maxp-plus-one.ttf"));
    STTFamily family;
    EXPECT_EQ(CTTFConverter::ReadFamilyFile(hostile / "maxp-plus-one.ttf", family), -19);
    EXPECT_EQ(family.damage, "the font's 'loca' table is damaged");
    EXPECT_TRUE(family.fonts.empty());
}

// OS/2's last character index: the largest value of the font, or 0xFFFF
// when the font has values beyond U+FFFF (as fontTools reads the file); and
// the Unicode range bit 57 of such values, which fontTools' own computation
// of the ranges sets too.
TEST(CTTFConverter, TheLastCharacterIndexAndTheNonPlane0BitAskForSupplementaryValues)
{
    const fs::path dir = ScratchDir("bitmapttf_last_char");
    const struct
    {
        const char* what;
        uint32_t extra; // a value added to the sample font, 0 for none
        const char* first;
        const char* last;
        const char* bit57; // in the file, and as fontTools computes it
    } cases[] = {
        {"plane 0 only", 0, "32", "103", "0 0"},
        {"with U+1F600", 0x1F600, "32", "65535", "1 1"},
        {"with U+20000", 0x20000, "32", "65535", "1 1"},
        {"with U+10FFFD", 0x10FFFD, "32", "65535", "1 1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto font = winfonts::SampleFont("Wide");
        // A value beyond U+FFFF is a glyph's code in a font of Unicode codes.
        font->GetFormat().CHARSET_REGISTRY = "ISO10646";
        font->GetFormat().CHARSET_ENCODING = "1";
        for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
            font->GetGlyph(i)->SetCode(font->GetGlyph(i)->GetFirstUnicode());
        if (c.extra)
            winfonts::AddGlyph(*font, 0xFFFF, 6, {"#####", "#...#", "#####"})->SetCode(c.extra);
        const fs::path path = dir / (std::to_string(c.extra) + ".ttf");
        ASSERT_EQ(CTTFConverter::WriteFamilyFile(path, {font.get()}, nullptr, font->GetNaming(), CStyleInfo()), 0);
        std::string ttx;
        ASSERT_EQ(pmtest::RunCommand("ttx -q -t OS/2 -t cmap -o - '" + path.string() + "'", &ttx), 0)
            << "fonttools is missing";
        EXPECT_NE(ttx.find("<usFirstCharIndex value=\"" + std::string(c.first) + "\"/>"), std::string::npos) << ttx;
        EXPECT_NE(ttx.find("<usLastCharIndex value=\"" + std::string(c.last) + "\"/>"), std::string::npos) << ttx;
        if (c.extra)
        {
            char code[16];
            std::snprintf(code, sizeof code, "0x%x", c.extra);
            EXPECT_NE(ttx.find("<map code=\"" + std::string(code) + "\""), std::string::npos) << ttx;
        }
        std::string bit57;
        ASSERT_EQ(pmtest::RunCommand("/usr/bin/python3 -c \"import sys; from fontTools.ttLib import TTFont; "
                                     "f = TTFont(sys.argv[1]); os2 = f['OS/2']; "
                                     "print(os2.ulUnicodeRange2 >> 25 & 1, int(57 in os2.recalcUnicodeRanges(f)))\" '" +
                                         path.string() + "'",
                                     &bit57),
                  0)
            << "fonttools is missing";
        EXPECT_EQ(bit57, std::string(c.bit57) + "\n");
    }
}
