// The X fonts installed on the machine, of every character set that glibc
// iconv knows, read compressed: each code of the font (as pcf2bdf reads it)
// gives the glyph its iconv value, or none where the value does not fit the
// model, and no glyph carries a value iconv does not give. The fonts are
// found at run time; a few fonts of each character set are checked, with a
// sample of their glyphs. One font of each set is also written as bitmap
// TrueType, and FreeType's Unicode map of it gives each sampled glyph's
// picture under its value (of two codes that read as one value, the code
// iconv gives back for it, the other's picture being in the file too), and
// saved as BDF, where every code of the font comes back with its picture,
// read by pcf2bdf from the PCF that bdftopcf makes of it.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/GlyphIndexesArray.h"
#include "formats/CBDFConverter.h"
#include "formats/CPCFConverter.h"
#include "formats/CTTFConverter.h"
#include "FormatsTestUtil.h"
#include "XCharsetIconv.h"
#include "XFormatsTestSupport.h"

namespace
{
// Ink packed as the BDF parser packs it.
std::vector<int64_t> Packed(const SInk& ink)
{
    return pcftest::PackedInk(ink.pixels);
}


std::string Hex(uint32_t v)
{
    char b[16];
    std::snprintf(b, sizeof b, "%X", v);
    return b;
}

constexpr size_t kFontsPerSet = 2;
constexpr size_t kGlyphsPerFont = 300;

std::vector<fs::path> InstalledFonts()
{
    std::vector<fs::path> fonts;
    const fs::path root = "/usr/share/fonts/X11";
    if (!fs::exists(root))
        return fonts;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().string().ends_with(".pcf.gz"))
            fonts.push_back(e.path());
    std::sort(fonts.begin(), fonts.end());
    return fonts;
}

// The character set a font declares, its properties or else its XLFD name,
// as FreeType reads them (without the glyphs).
std::string CharsetOfPcf(const fs::path& pcfgz)
{
    FT_Face face = nullptr;
    if (FT_New_Face(FreeTypeLibrary(), pcfgz.c_str(), 0, &face))
        return "";
    std::string charset;
    const char* registry = nullptr;
    const char* encoding = nullptr;
    BDF_PropertyRec font;
    if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0 && registry && encoding)
        charset = std::string(registry) + "-" + encoding;
    else if (FT_Get_BDF_Property(face, "FONT", &font) == 0 && font.type == BDF_PROPERTY_TYPE_ATOM && font.u.atom)
    {
        const std::string name = font.u.atom;
        if (std::count(name.begin(), name.end(), '-') == 14)
            charset = name.substr(name.rfind('-', name.rfind('-') - 1) + 1);
    }
    FT_Done_Face(face);
    return xcs::Upper(charset);
}

struct SCheck
{
    std::string failure;
    int32_t checked = 0;
};

// Every code of the source (pcf2bdf's reading) in a BDF, once, with its
// picture where the source has one parsed.
std::string SameCodes(const std::vector<pcftest::InkGlyph>& source, const fs::path& bdf, size_t step,
                      const char* what)
{
    std::map<int32_t, const pcftest::InkGlyph*> written;
    const std::vector<pcftest::InkGlyph> glyphs = pcftest::ParseBdfGlyphs(bdf);
    for (const pcftest::InkGlyph& g : glyphs)
        if (g.code >= 0 && !written.emplace(g.code, &g).second)
            return std::string(what) + ": code " + std::to_string(g.code) + " twice";
    size_t codes = 0;
    for (size_t i = 0; i < source.size(); ++i)
    {
        const pcftest::InkGlyph& g = source[i];
        if (g.code < 0)
            continue;
        ++codes;
        auto it = written.find(g.code);
        if (it == written.end())
            return std::string(what) + ": code " + std::to_string(g.code) + " is lost";
        if (i % step == 0 && (it->second->ink != g.ink || it->second->advance != g.advance))
            return std::string(what) + ": code " + std::to_string(g.code) + " has another picture";
    }
    if (codes != written.size())
        return std::string(what) + ": " + std::to_string(written.size()) + " codes instead of " + std::to_string(codes);
    return "";
}

// One font against its pcf2bdf reading and iconv.
SCheck CheckFont(const fs::path& pcfgz, const fs::path& scratch, const xcs::SIconvSet& set, bool writeSfnt)
{
    SCheck result;
    const fs::path pcf = scratch / "font.pcf";
    const fs::path bdf = scratch / "font.bdf";
    pcftest::WriteAll(pcf, pcftest::Gunzip(pcfgz));
    if (!RunCommand("pcf2bdf -o '" + bdf.string() + "' '" + pcf.string() + "'"))
        return {"pcf2bdf failed", 0};
    size_t step = 1;
    const std::vector<pcftest::InkGlyph> glyphs = pcftest::ParseBdfGlyphs(bdf, kGlyphsPerFont, &step);
    CPCFConverter converter;
    std::unique_ptr<CBmpFont> font(converter.ImportPath(pcfgz));
    if (!font)
        return {"our reader refused it", 0};
    // Our glyphs by value.
    std::map<uint16_t, std::vector<const CGlyph*>> byValue;
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
    {
        const CGlyph* g = font->GetGlyph(i);
        for (int32_t k = 0; k < g->GetUnicodes().GetCount(); ++k)
            byValue[g->GetUnicodes().GetAt(k)].push_back(g);
    }
    // Every value we gave must be iconv's for some code of the font.
    std::set<uint16_t> given;
    std::map<uint16_t, std::vector<const pcftest::InkGlyph*>> codesOfValue;
    std::vector<std::pair<uint16_t, const pcftest::InkGlyph*>> sampled;
    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        const pcftest::InkGlyph& g = glyphs[i];
        if (g.code < 0)
            continue;
        const uint32_t want = xcs::IconvCode(set, static_cast<uint32_t>(g.code));
        if (want == xcs::kUnknownSet)
            return {"iconv lacks the set", 0};
        const uint32_t model = want == xcs::kUndefined ? 0xFFFF : xcs::ModelValue(want);
        if (model != 0xFFFF)
        {
            given.insert(static_cast<uint16_t>(model));
            codesOfValue[static_cast<uint16_t>(model)].push_back(&g);
        }
        if (i % step != 0)
            continue;
        ++result.checked;
        if (model == 0xFFFF)
            continue;
        auto it = byValue.find(static_cast<uint16_t>(model));
        if (it == byValue.end())
            return {"code " + std::to_string(g.code) + ": no glyph has U+" + std::to_string(model), result.checked};
        bool same = false;
        for (const CGlyph* ours : it->second)
        {
            const SInk ink = InkOf(*ours);
            same = same || (Packed(ink) == g.ink && ink.advance == g.advance);
        }
        if (!same)
            return {"code " + std::to_string(g.code) + ": U+" + std::to_string(model) + " has another picture",
                    result.checked};
        sampled.emplace_back(static_cast<uint16_t>(model), &g);
    }
    for (const auto& [value, list] : byValue)
        if (value < 0xE000 || value > 0xF8FF) // private stand-ins of undefined single-byte codes keep their place
            if (!given.count(value))
                return {"a glyph has U+" + std::to_string(value) + ", which no code of the font gives", result.checked};

    if (writeSfnt)
    {
        // Saved as BDF, and that as PCF by bdftopcf: the font's own codes.
        const fs::path saved = scratch / "saved.bdf";
        const fs::path savedPcf = scratch / "saved.pcf";
        const fs::path back = scratch / "back.bdf";
        CBDFConverter bdfConverter;
        if (bdfConverter.ExportFont(saved, *font) != 0)
            return {"the BDF writer failed", result.checked};
        if (std::string f = SameCodes(glyphs, saved, step, "saved BDF"); !f.empty())
            return {f, result.checked};
        if (!RunCommand("bdftopcf -o '" + savedPcf.string() + "' '" + saved.string() + "'") ||
            !RunCommand("pcf2bdf -o '" + back.string() + "' '" + savedPcf.string() + "'"))
            return {"bdftopcf or pcf2bdf refused the saved BDF", result.checked};
        if (std::string f = SameCodes(glyphs, back, step, "its PCF"); !f.empty())
            return {f, result.checked};
    }
    if (writeSfnt && !sampled.empty())
    {
        // Only the sampled glyphs go to the file: the big fonts would check nothing more.
        std::set<uint16_t> keep;
        for (const auto& [value, g] : sampled)
            keep.insert(value);
        std::vector<int32_t> drop;
        for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
        {
            const CGlyph* g = font->GetGlyph(i);
            bool kept = false;
            for (int32_t k = 0; k < g->GetUnicodes().GetCount(); ++k)
                kept = kept || keep.count(g->GetUnicodes().GetAt(k));
            if (!kept)
                drop.push_back(i);
        }
        font->DeleteGlyphs(GlyphIndexesArray(drop.data(), static_cast<int32_t>(drop.size())));
        const fs::path ttf = scratch / "font.ttf";
        if (CTTFConverter::WriteFamilyFile(ttf, {font.get()}, nullptr, font->GetNaming(), font->GetStyle()) != 0)
            return {"the bitmap TrueType writer failed", result.checked};
        SFreeTypeFont ft;
        if (!LoadWithFreeType(ttf, ft))
            return {"FreeType cannot open the written file", result.checked};
        std::vector<pcftest::InkGlyph> whole;
        std::set<std::vector<int64_t>> pictures;
        for (const SInk& ink : ft.glyphs)
            pictures.insert(Packed(ink));
        for (const auto& [value, g] : sampled)
        {
            auto it = ft.charmap.find(value);
            if (it == ft.charmap.end())
                return {"written file: FreeType maps no glyph to U+" + Hex(value), result.checked};
            if (!pictures.count(g->ink))
                return {"written file: the picture of code " + Hex(g->code) + " is lost", result.checked};
            // Of codes that read as one value, the one iconv gives back
            // holds it (its picture read whole: it may not be sampled).
            std::vector<int64_t> expected = g->ink;
            if (codesOfValue[value].size() > 1)
            {
                if (whole.empty())
                    whole = pcftest::ParseBdfGlyphs(bdf);
                const int64_t back = xcs::IconvCodeOfValue(set, value);
                for (const pcftest::InkGlyph& twin : whole)
                    if (twin.code >= 0 && twin.code == back)
                        expected = twin.ink;
            }
            if (Packed(ft.glyphs[it->second]) != expected)
                return {"written file: U+" + Hex(value) + " has another picture", result.checked};
        }
    }
    return result;
}

} // namespace

TEST(XFontsEveryCharset, InstalledFontsReadWithIconvValuesAndWriteToFreeType)
{
    ASSERT_TRUE(HaveTool("pcf2bdf"));
    const std::vector<fs::path> fonts = InstalledFonts();
    ASSERT_FALSE(fonts.empty()) << "no X fonts installed (xfonts-base)";
    // The fonts of each character set iconv knows; a few of each, spread
    // over the sorted list.
    std::map<std::string, std::vector<fs::path>> bySet;
    for (const fs::path& p : fonts)
    {
        if (fs::file_size(p) > 4000000)
            continue; // unifont: the Unicode sets are checked by other fonts
        const std::string charset = CharsetOfPcf(p);
        if (charset.find('-') == std::string::npos)
            continue;
        std::string registry = charset.substr(0, charset.rfind('-'));
        std::string encoding = charset.substr(charset.rfind('-') + 1);
        if (xcs::IconvSetOf(registry, encoding).charset)
            bySet[charset].push_back(p);
    }
    const fs::path scratch = ScratchDir("xfonts_every_charset");
    int32_t fontsChecked = 0;
    bool twoByteSeen = false;
    for (const auto& [charset, list] : bySet)
    {
        const std::string registry = charset.substr(0, charset.rfind('-'));
        const std::string encoding = charset.substr(charset.rfind('-') + 1);
        const xcs::SIconvSet set = xcs::IconvSetOf(registry, encoding);
        twoByteSeen = twoByteSeen || set.twoByte;
        const size_t n = std::min(kFontsPerSet, list.size());
        for (size_t k = 0; k < n; ++k)
        {
            const fs::path& p = list[k * list.size() / n];
            const SCheck check = CheckFont(p, scratch, set, k == 0);
            EXPECT_EQ(check.failure, "") << p << " (" << charset << ")";
            EXPECT_GT(check.checked, 0) << p;
            ++fontsChecked;
        }
    }
    // xfonts-base alone holds fonts of GB 2312, JIS X 0208 and KS C 5601.
    EXPECT_TRUE(twoByteSeen);
    EXPECT_GT(fontsChecked, 20);
    fs::remove_all(scratch);
}
