// Save and reopen in every writable single-font format keeps what the format
// can hold: one row per format says which of glyph names, codes, properties
// and metrics it holds, and each of those must come back unchanged.
#include <gtest/gtest.h>
#include "tests/common/GlyphFromRows.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "formats/CAFPConverter.h"
#include "formats/CBDFConverter.h"
#include "formats/CFNTConverter.h"
#include "formats/CFONConverter.h"
#include "formats/CFontHandlerLink.h"
#include "formats/CKVTmplNewConverter.h"
#include "formats/CNFNTPalmMultiConverter.h"
#include "formats/CPQBConverter.h"
#include "formats/CSFPConverter.h"
#include "formats/CTTFConverter.h"
#include "FormatsTestUtil.h"

namespace
{
struct SLink : CFontHandlerLink
{
    SFontLocation location;
    CBmpFont* font = nullptr;
    SFontLocation& GetLocation() override { return location; }
    CBmpFont* GetLoadedFont() const override { return font; }
};

// A 13-pixel X-style font at 75 dpi with glyphs in the control slots, ASCII
// and Latin-1, and the XLFD properties X fonts carry (some of them empty).
std::unique_ptr<CBmpFont> SampleFont()
{
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(1);
    CFontDimensions& d = font->GetDimensions();
    d.SetResolution(75, 75);
    d.SetPixelSize(13, 0);
    d.FONT_ASCENT = 11;
    d.FONT_DESCENT = 2;
    font->GetNaming().FAMILY_NAME = "Sample";
    font->GetNaming().FOUNDRY = "Misc";
    font->GetFormat().CHARSET_REGISTRY = "ISO10646";
    font->GetFormat().CHARSET_ENCODING = "1";
    font->GetProperties().AddPropertyLine("MY_PROPERTY \"kept\"");
    // X fonts name the glyphs of their control slots after the shapes they hold.
    font->AppendGlyph(GlyphFromRows(*font, "uni25C6", 0x01, 0, 0, 6, {"#####", "#...#", "#####"}));
    font->AppendGlyph(GlyphFromRows(*font, "uni0002", 0x02, 0, 1, 6, {"#.#.#", ".#.#."}));
    font->AppendGlyph(GlyphFromRows(*font, "uni001F", 0x1F, 1, 0, 6, {"##", "##"}));
    font->AppendGlyph(GlyphFromRows(*font, "space", 0x20, 0, 0, 6, {"."}));
    font->AppendGlyph(GlyphFromRows(*font, "A", 0x41, 0, 0, 6, {"..#..", ".#.#.", "#...#", "#####", "#...#"}));
    font->AppendGlyph(GlyphFromRows(*font, "g", 0x67, 0, -2, 6, {".###", "#..#", ".###", "...#", "###."}));
    font->AppendGlyph(GlyphFromRows(*font, "Adieresis", 0xC4, 0, 0, 6, {"#.#", "...", ".#.", "#.#", "###"}));
    return font;
}

struct SGlyphKey
{
    std::string name;
    SInk ink;
};

// The glyphs by their code.
std::map<uint32_t, SGlyphKey> ByCode(const CBmpFont& font)
{
    std::map<uint32_t, SGlyphKey> out;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
    {
        const CGlyph* g = font.GetGlyph(i);
        if (!g->HasUnicode())
            continue;
        out[g->GetFirstUnicode()] = {g->GetRawName() ? g->GetRawName() : "", InkOf(*g)};
    }
    return out;
}

// Saves the font at the path and reads it back (null when that failed).
using SaveReopen = std::function<std::unique_ptr<CBmpFont>(CBmpFont& font, const fs::path& path)>;

struct SFormatRow
{
    const char* format;
    const char* extension;
    SaveReopen saveReopen;
    // Which glyph names it holds (with the glyph's code).
    std::function<bool(const std::string& name, uint32_t code)> holdsName;
    bool family;     // FAMILY_NAME
    bool properties; // the XLFD properties and the font's own property lines
    bool ascent;     // FONT_ASCENT, FONT_DESCENT
    bool pixelSize;  // PIXEL_SIZE
};

bool EveryName(const std::string&, uint32_t) { return true; }
bool NoName(const std::string&, uint32_t) { return false; }
// Names that a code page gives its codes: not the "uniXXXX" of a code.
bool CodePageName(const std::string& name, uint32_t) { return name.compare(0, 3, "uni") != 0; }
// AFP names are 8 characters, and a name carries the code when no GCGID is
// registered: only a name of 8 characters that is not "uniXXXX" of another value.
bool AFPName(const std::string& name, uint32_t code)
{
    if (name.size() > 8)
        return false;
    char uni[8];
    std::snprintf(uni, sizeof uni, "uni%04X", code);
    return name.compare(0, 3, "uni") != 0 || name == uni;
}

// A single-font format: saved as the font handler saves, read as it opens.
template <class T>
SaveReopen Single()
{
    return [](CBmpFont& font, const fs::path& path) -> std::unique_ptr<CBmpFont> {
        T converter;
        SLink link;
        link.location.Set(path, -1, -1, 0);
        link.font = &font;
        if (converter.ExportFile(link) != 0)
            return nullptr;
        return std::unique_ptr<CBmpFont>(converter.ImportPath(path));
    };
}

// A font set of one font.
std::unique_ptr<CBmpFont> FonSaveReopen(CBmpFont& font, const fs::path& path)
{
    CFONConverter converter;
    SFonMember member;
    member.name = "Sample";
    member.font = &font;
    member.naming = &font.GetNaming();
    member.style = &font.GetStyle();
    if (converter.WriteFonts(path, "Sample", {member}) != 0)
        return nullptr;
    std::string name;
    std::vector<SFonFont> fonts;
    if (converter.ReadFonts(path, name, fonts) != 0 || fonts.size() != 1)
        return nullptr;
    return std::move(fonts[0].font);
}

// A Palm OS font database of one record.
std::unique_ptr<CBmpFont> PalmSaveReopen(CBmpFont& font, const fs::path& path)
{
    CNFNTPalmMultiConverter converter;
    if (converter.WriteFonts(path, "Sample", {&font}) != 0)
        return nullptr;
    std::string name;
    std::vector<SPalmFont> fonts;
    if (converter.ReadFonts(path, name, fonts) != 0 || fonts.size() != 1)
        return nullptr;
    return std::move(fonts[0].font);
}

// A bitmap-only sfnt of one strike, without an outline font.
std::unique_ptr<CBmpFont> SfntSaveReopen(CBmpFont& font, const fs::path& path)
{
    if (CTTFConverter::WriteFamilyFile(path, {&font}, nullptr, font.GetNaming(), font.GetStyle()) != 0)
        return nullptr;
    STTFamily family;
    if (CTTFConverter::ReadFamilyFile(path, family) != 0 || family.fonts.size() != 1)
        return nullptr;
    return std::move(family.fonts[0]);
}
} // namespace

TEST(SaveReopen, EveryWritableFormatKeepsWhatItHolds)
{
    // Every row holds the codes and each glyph's ink and advance.
    const SFormatRow rows[] = {
        {"BDF", ".bdf", Single<CBDFConverter>(), EveryName, true, true, true, true},
        {"native", ".pqb", Single<CPQBConverter>(), EveryName, true, true, true, true},
        {"Windows FNT", ".fnt", Single<CFNTConverter>(), NoName, true, false, true, true},
        {"Windows font set", ".fon", FonSaveReopen, NoName, true, false, true, true},
        {"HP soft font", ".sfp", Single<CSFPConverter>(), NoName, true, false, true, true},
        // The size in tenths of a point.
        {"AFP", ".afp", Single<CAFPConverter>(), AFPName, true, false, true, true},
        {"glyph template", ".dat", Single<CKVTmplNewConverter>(), NoName, false, false, false, false},
        // Codes of one byte through the Macintosh code page (names come from
        // that code page), the family as the database name, ascent and
        // descent; the size read back is the ascent.
        {"Palm OS font database", ".pdb", PalmSaveReopen, CodePageName, true, false, true, false},
        // Names in 'post', codes in 'cmap', the naming fields in 'name' (no
        // XLFD properties), the strike's ppem, ascender and descender.
        {"bitmap sfnt", ".ttf", SfntSaveReopen, EveryName, true, false, true, true},
    };
    const fs::path dir = ScratchDir("save_reopen");
    for (const SFormatRow& row : rows)
    {
        SCOPED_TRACE(row.format);
        std::unique_ptr<CBmpFont> font = SampleFont();
        const std::map<uint32_t, SGlyphKey> expected = ByCode(*font);
        const fs::path path = dir / (std::string("font") + row.extension);
        std::unique_ptr<CBmpFont> back = row.saveReopen(*font, path);
        ASSERT_TRUE(back);
        const std::map<uint32_t, SGlyphKey> got = ByCode(*back);
        // A format of a code range (FNT) fills the codes between with blank glyphs.
        for (const auto& [code, glyph] : got)
            if (!expected.count(code))
            {
                EXPECT_TRUE(glyph.ink.pixels.empty()) << "extra code " << code;
            }
        for (const auto& [code, glyph] : expected)
        {
            SCOPED_TRACE(code);
            auto it = got.find(code);
            ASSERT_NE(it, got.end());
            EXPECT_EQ(Describe(glyph.ink), Describe(it->second.ink));
            if (row.holdsName(glyph.name, code))
            {
                EXPECT_EQ(glyph.name, it->second.name);
            }
        }
        if (row.family)
        {
            EXPECT_EQ("Sample", back->GetNaming().FAMILY_NAME);
        }
        if (row.pixelSize)
        {
            EXPECT_EQ(13, back->GetDimensions().GetPixelSize(false));
        }
        if (row.ascent)
        {
            EXPECT_EQ(11, back->GetDimensions().FONT_ASCENT);
            EXPECT_EQ(2, back->GetDimensions().FONT_DESCENT);
        }
        if (row.properties)
        {
            EXPECT_EQ("Misc", back->GetNaming().FOUNDRY);
            EXPECT_EQ("ISO10646", back->GetFormat().CHARSET_REGISTRY);
            EXPECT_NE(0, back->GetProperties().FindLine("MY_PROPERTY"));
        }
    }
    // The BDF text: LF line ends, the glyphs' own names, the empty XLFD fields
    // and no font-name registry that the font does not have.
    const std::string text = ReadFileBytes(dir / "font.bdf");
    EXPECT_EQ(std::string::npos, text.find('\r'));
    EXPECT_NE(std::string::npos, text.find("\nSTARTCHAR A\n"));
    EXPECT_EQ(std::string::npos, text.find(".uni0041"));
    EXPECT_NE(std::string::npos, text.find("\nADD_STYLE_NAME \"\"\n"));
    EXPECT_EQ(std::string::npos, text.find("FONTNAME_REGISTRY"));
    fs::remove_all(dir);
}

// A BDF written with CR LF (or CR) line ends reads as one written with LF.
TEST(SaveReopen, BDFReadsEveryLineEnd)
{
    const fs::path dir = ScratchDir("bdf_line_ends");
    std::unique_ptr<CBmpFont> font = SampleFont();
    CBDFConverter converter;
    // Written, read and written again: the form every line end must give.
    ASSERT_EQ(0, converter.ExportFont(dir / "first.bdf", *font));
    std::unique_ptr<CBmpFont> first(converter.ImportPath(dir / "first.bdf"));
    ASSERT_TRUE(first);
    ASSERT_EQ(0, converter.ExportFont(dir / "lf.bdf", *first));
    const std::string lf = ReadFileBytes(dir / "lf.bdf");
    for (const char* end : {"\r\n", "\r"})
    {
        std::string other;
        for (char c : lf)
            other += c == '\n' ? std::string(end) : std::string(1, c);
        WriteFileBytes(dir / "other.bdf", other);
        std::unique_ptr<CBmpFont> back(converter.ImportPath(dir / "other.bdf"));
        ASSERT_TRUE(back);
        ASSERT_EQ(0, converter.ExportFont(dir / "again.bdf", *back));
        EXPECT_EQ(lf, ReadFileBytes(dir / "again.bdf")) << (end[1] ? "CR LF" : "CR");
    }
    fs::remove_all(dir);
}
