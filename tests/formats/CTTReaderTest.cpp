// Bitmap-only sfnt files made by fontforge from xfonts-base BDFs, in the
// OpenType and the Apple form, read to the glyphs of their BDF sources.
#include <gtest/gtest.h>

#include <memory>

#include "FormatsTestUtil.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/SFontNamingInfo.h"
#include "formats/CBDFConverter.h"
#include "formats/CTTReader.h"
#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"
#include "sfnt/cmapTABLE.h"

namespace
{
const fs::path kSfntData = fs::path(PM_TEST_DATA) / "formats" / "sfnt";

// Result of one read. It owns the fonts, so they stay valid after the reader and its stream are
// gone; the flags stay false when the bytes hold no font.
struct SStrikes
{
    std::vector<std::unique_ptr<CBmpFont>> fonts;
    SFontNamingInfo naming;
    CStyleInfo style;
    bool openType = false;
    bool read = false;
};

// The stream and the reader live only for this call. Without a font it returns early, with `read`
// still false, so a caller has to check `read` before it looks at the fonts.
SStrikes ReadStrikesOf(const std::string& bytes)
{
    SStrikes out;
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    CTTReader reader(&stream);
    if (!reader.HasFont())
        return out;
    std::vector<CBmpFont*> fonts;
    // Only a return of 1 counts as read; for bytes without a font the call gives 0.
    out.read = reader.ReadStrikes(out.naming, out.style, fonts, nullptr) == 1;
    out.openType = reader.IsOpenTypeForm();
    // The reader hands back raw pointers; wrapping each one here frees the fonts together with the
    // result.
    for (CBmpFont* f : fonts)
        out.fonts.emplace_back(f);
    return out;
}

// Every encoded glyph of the BDF has a glyph with the same value, ink,
// advance and name in the strike.
std::string CompareWithSource(const CBmpFont& bdf, const CBmpFont& strike)
{
    int compared = 0;
    for (int32_t i = 0; i < bdf.GetGlyphCount(); ++i)
    {
        const CGlyph* g = bdf.GetGlyph(i);
        // Glyphs without a Unicode value have nothing to be looked up by, so they are passed over
        // and not counted.
        if (g->GetUnicodesText().empty())
            continue;
        // The first four characters are read as hex, so a text starting with 0041 looks up 0x41;
        // further values of the same glyph are not looked up.
        const uint16_t u = static_cast<uint16_t>(std::stoul(g->GetUnicodesText().substr(0, 4), nullptr, 16));
        GlyphIndexEx at = strike.FindByUnicode(u);
        const CGlyph* s = strike.GetGlyph(at.glyph);
        if (at.glyph < 0 || !s)
            return "no glyph for U+" + g->GetUnicodesText();
        if (!(InkOf(*g) == InkOf(*s)))
            return "U+" + g->GetUnicodesText() + ": " + Describe(InkOf(*g)) + " vs " + Describe(InkOf(*s));
        if (g->GetName() != s->GetName())
            return "U+" + g->GetUnicodesText() + " named " + s->GetName() + ", not " + g->GetName();
        ++compared;
    }
    // At least 91 glyphs must have matched, or a font that is nearly empty or mostly without
    // Unicode values would pass unnoticed.
    return compared > 90 ? std::string() : "only " + std::to_string(compared) + " glyphs compared";
}
} // namespace

TEST(CTTReader, FontForgeFilesReadLikeTheirBDFSources)
{
    struct Case
    {
        // Each BDF is listed once per sfnt form; ascent and descent add up to the pixel size, as 8
        // + 2 = 10 and 5 + 1 = 6.
        const char* source;
        const char* file;
        bool openType;
        int pixelSize, ascent, descent;
    } cases[] = {
        {"misc6x10.bdf", "misc6x10-ms.ttf", true, 10, 8, 2},
        {"misc6x10.bdf", "misc6x10-apple.ttf", false, 10, 8, 2},
        {"misc4x6.bdf", "misc4x6-ms.ttf", true, 6, 5, 1},
        {"misc4x6.bdf", "misc4x6-apple.ttf", false, 6, 5, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        CBDFConverter bdfConverter;
        std::unique_ptr<CBmpFont> bdf(bdfConverter.ImportPath(kSfntData / c.source));
        ASSERT_TRUE(bdf);
        SStrikes s = ReadStrikesOf(ReadFileBytes(kSfntData / c.file));
        ASSERT_TRUE(s.read);
        // Stops the test here, since the first font is dereferenced below.
        ASSERT_EQ(s.fonts.size(), 1u);
        EXPECT_EQ(s.openType, c.openType);
        const CBmpFont& f = *s.fonts[0];
        EXPECT_EQ(f.GetDimensions().GetPixelSize(false), c.pixelSize);
        EXPECT_EQ(f.GetDimensions().PIXEL_SIZE, c.pixelSize);
        // The expected vertical resolution depends on the form: 96 for OpenType, 72 for Apple.
        EXPECT_EQ(f.GetDimensions().RESOLUTION_Y, c.openType ? 96 : 72);
        // the sources' FONT_ASCENT and FONT_DESCENT, descent positive
        EXPECT_EQ(f.GetDimensions().FONT_ASCENT, c.ascent);
        EXPECT_EQ(f.GetDimensions().FONT_DESCENT, c.descent);
        // Checking the BDF against the same numbers ties the expected values to the source itself.
        EXPECT_EQ(bdf->GetDimensions().FONT_ASCENT, c.ascent);
        EXPECT_EQ(bdf->GetDimensions().FONT_DESCENT, c.descent);
        EXPECT_EQ(f.GetDepth(), 1);
        EXPECT_EQ(CompareWithSource(*bdf, f), "");
    }
}

TEST(CTTReader, NotAnSfntGivesNoFont)
{
    // No bytes, BDF text, twelve zeros, and an sfnt header that announces 0x40 = 64 tables but
    // ends before their directory. The explicit length keeps the zero bytes, at the first of which
    // the string would otherwise end.
    for (const std::string& bytes : {std::string(), std::string("STARTFONT 2.1\n"), std::string(12, '\0'),
                                     std::string("\0\1\0\0\0\x40\0\0\0\0\0\0", 12)})
    {
        TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
        CTTReader reader(&stream);
        EXPECT_FALSE(reader.HasFont());
        SFontNamingInfo naming;
        CStyleInfo style;
        std::vector<CBmpFont*> fonts;
        // Called although there is no font, which ReadStrikesOf avoids: it has to return 0 and add
        // nothing.
        EXPECT_EQ(reader.ReadStrikes(naming, style, fonts, nullptr), 0);
        EXPECT_TRUE(fonts.empty());
    }
}
