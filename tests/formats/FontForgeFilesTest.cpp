// Bitmap files that fontforge writes from xfonts-base fonts (made by
// tools/xfont_fontforge_fixtures.py): a bitmap-only OpenType file with a
// 2-byte 'loca' and an empty 'glyf', and a Palm OS database without the final
// offset/width entry. Every glyph of the source BDF reads back with its
// pixels and advance at its code.
#include <gtest/gtest.h>

#include <memory>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/GlyphNames.h"
#include "formats/CBDFConverter.h"
#include "formats/CNFNTPalmMultiConverter.h"
#include "formats/CTTFConverter.h"
#include "FormatsTestUtil.h"

namespace
{
const fs::path kData = fs::path(PM_TEST_DATA) / "formats" / "xfonts";
const char* const kFonts[] = {"4x6-ISO8859-2", "4x6-KOI8-R"};

std::unique_ptr<CBmpFont> SourceFont(const char* name)
{
    CBDFConverter bdf;
    return std::unique_ptr<CBmpFont>(bdf.ImportPath(kData / (std::string(name) + ".bdf")));
}

// Every glyph of the source, found in the font by its Unicode value (or
// for the control codes by the value of its name), has the same ink and advance.
std::string SameGlyphsByUnicode(const CBmpFont& source, const CBmpFont& font, const SFreeTypeFont& ft)
{
    size_t found = 0;
    for (int32_t i = 0; i < source.GetGlyphCount(); ++i)
    {
        const CGlyph& g = *source.GetGlyph(i);
        if (!g.HasUnicode())
            continue;
        // fontforge gives the control codes' pictures the values of their names.
        GlyphIndexEx at = font.FindByUnicode(g.GetFirstUnicode());
        if (at.glyph < 0 && g.GetFirstUnicode() < 0x20)
            at = font.FindByUnicode(static_cast<uint16_t>(UnicodeOfGlyphName(g.GetName().c_str(), true)));
        if (at.glyph < 0 && ft.charmap.count(g.GetFirstUnicode()))
            return "U+" + g.GetUnicodesText() + " missing";
        if (at.glyph < 0)
            continue; // not in the file's character map either
        ++found;
        const SInk want = InkOf(g), got = InkOf(*font.GetGlyph(at.glyph));
        if (!(want == got))
            return "U+" + g.GetUnicodesText() + ": " + Describe(got) + " instead of " + Describe(want);
    }
    // Every value of the file's character map but the default glyph's.
    if (found + 1 < ft.charmap.size())
        return "only " + std::to_string(found) + " of " + std::to_string(ft.charmap.size()) + " glyphs";
    return "";
}
} // namespace

TEST(FontForgeFiles, BitmapOnlyOpenTypeWithBrokenOutlineTablesReadsItsStrike)
{
    for (const char* name : kFonts)
    {
        std::unique_ptr<CBmpFont> source = SourceFont(name);
        ASSERT_TRUE(source) << name;
        STTFamily family;
        ASSERT_EQ(CTTFConverter::ReadFamilyFile(kData / (std::string(name) + ".otb"), family), 0) << name;
        ASSERT_EQ(family.fonts.size(), 1u) << name;
        EXPECT_TRUE(family.outlineFont.empty()) << name;
        ASSERT_EQ(family.warnings.size(), 1u) << name;
        EXPECT_NE(family.warnings[0].find("loca"), std::string::npos);
        SFreeTypeFont ft;
        ASSERT_TRUE(LoadWithFreeType(kData / (std::string(name) + ".otb"), ft)) << name;
        EXPECT_EQ(SameGlyphsByUnicode(*source, *family.fonts[0], ft), "") << name;
    }
}

TEST(FontForgeFiles, PalmDatabaseWithoutTheFinalEntryReadsEveryGlyph)
{
    for (const char* name : kFonts)
    {
        std::unique_ptr<CBmpFont> source = SourceFont(name);
        ASSERT_TRUE(source) << name;
        CNFNTPalmMultiConverter converter;
        std::string database;
        std::vector<SPalmFont> fonts;
        ASSERT_EQ(converter.ReadFonts(kData / (std::string(name) + ".pdb"), database, fonts), 0) << name;
        ASSERT_EQ(fonts.size(), 1u) << name;
        const CBmpFont& palm = *fonts[0].font;
        // fontforge stores the glyphs at the source's codes: match by code.
        int matched = 0;
        for (int32_t i = 0; i < source->GetGlyphCount(); ++i)
        {
            const CGlyph& g = *source->GetGlyph(i);
            const int32_t code = g.HasUnicode() ? CodePageFromUnicode(source->GetCodePage(), g.GetFirstUnicode()) : -1;
            if (code < 0 || code > 255)
                continue;
            const int32_t at = palm.FindByUnicode(CodePageToUnicode(palm.GetCodePage(), code)).glyph;
            ASSERT_GE(at, 0) << name << " code " << code;
            const SInk want = InkOf(g), got = InkOf(*palm.GetGlyph(at));
            EXPECT_EQ(got, want) << name << " code " << code << ": " << Describe(got) << " / " << Describe(want);
            ++matched;
        }
        EXPECT_GT(matched, 180) << name;
    }
}

// Palm Latin: the printable codes are their own Unicode values.
TEST(FontForgeFiles, PalmCodesArePalmLatin)
{
    CNFNTPalmMultiConverter converter;
    std::string database;
    std::vector<SPalmFont> fonts;
    ASSERT_EQ(converter.ReadFonts(kData / "4x6-ISO8859-2.pdb", database, fonts), 0);
    ASSERT_EQ(fonts.size(), 1u);
    const CBmpFont& palm = *fonts[0].font;
    for (int code : {0x41, 0x7E, 0xA0, 0xA9, 0xC4, 0xE9, 0xFF})
        EXPECT_EQ(palm.CodeToUnicode(code), code) << code;
}
