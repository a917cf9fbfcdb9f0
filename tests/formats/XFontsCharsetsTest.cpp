// Every 8-bit font of xfonts-base, xfonts-75dpi and xfonts-100dpi read by our
// PCF reader: each code's Unicode value is glibc iconv's for the font's
// character set, and each glyph's pixels and advance are FreeType's.
#include <gtest/gtest.h>

#include <iconv.h>

#include <array>
#include <map>
#include <memory>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/GlyphNames.h"
#include "formats/CPCFConverter.h"
#include "formats/XCharsetTable.h"
#include "formats/XFontCodes.h"
#include "FormatsTestUtil.h"
#include "XFormatsTestSupport.h"

namespace
{

// iconv's name of an X character set; null for sets iconv has not (or that
// are not single-byte).
const char* IconvName(const std::string& registry, const std::string& encoding)
{
    static const std::map<std::string, const char*> names = {
        {"ISO8859-1", "ISO-8859-1"},   {"ISO8859-2", "ISO-8859-2"},   {"ISO8859-3", "ISO-8859-3"},
        {"ISO8859-4", "ISO-8859-4"},   {"ISO8859-5", "ISO-8859-5"},   {"ISO8859-6", "ISO-8859-6"},
        {"ISO8859-7", "ISO-8859-7"},   {"ISO8859-8", "ISO-8859-8"},   {"ISO8859-9", "ISO-8859-9"},
        {"ISO8859-10", "ISO-8859-10"}, {"ISO8859-11", "ISO-8859-11"}, {"ISO8859-13", "ISO-8859-13"},
        {"ISO8859-14", "ISO-8859-14"}, {"ISO8859-15", "ISO-8859-15"}, {"ISO8859-16", "ISO-8859-16"},
        {"KOI8-R", "KOI8-R"},          {"KOI8-U", "KOI8-U"},          {"ISO646.1991-IRV", "ISO_646.IRV:1991"},
        {"JISX0201.1976-0", "JISX0201"},
    };
    std::string key = registry + "-" + encoding;
    for (char& c : key)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    auto it = names.find(key);
    return it == names.end() ? nullptr : it->second;
}

uint32_t IconvOne(const char* charset, int byte)
{
    iconv_t cd = iconv_open("UTF-32LE", charset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return 0xFFFFFFFF;
    char in[2] = {static_cast<char>(byte), ' '};
    unsigned char out[16] = {};
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    size_t il = 2, ol = sizeof out;
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1) || sizeof out - ol != 8)
        return 0xFFFF;
    return static_cast<uint32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
}

// The 256 values of a set (JIS X 0201 from its two halves in iconv).
const std::array<uint32_t, 256>& IconvTable(const char* charset)
{
    static std::map<std::string, std::array<uint32_t, 256>> tables;
    auto [it, added] = tables.try_emplace(charset);
    if (added)
        for (int c = 0; c < 256; ++c)
        {
            if (std::string(charset) != "JISX0201")
                it->second[static_cast<size_t>(c)] = IconvOne(charset, c);
            else if (c < 0x80)
                it->second[static_cast<size_t>(c)] = IconvOne("JIS_C6220-1969-RO", c);
            else
                it->second[static_cast<size_t>(c)] = c >= 0xA1 && c <= 0xDF ? IconvOne("SJIS", c) : 0xFFFF;
        }
    return it->second;
}

// "" when every code of the font agrees; the first disagreement otherwise.
// skipped is set for fonts of no single-byte set.
std::string CheckFont(const fs::path& pcfgz, const fs::path& scratch, bool& skipped)
{
    skipped = false;
    const fs::path pcf = scratch / "font.pcf";
    pcftest::WriteAll(pcf, pcftest::Gunzip(pcfgz));
    CPCFConverter converter;
    std::unique_ptr<CBmpFont> font(converter.ImportPath(pcf));
    if (!font)
        return "our reader refused it";
    // The set the codes are read in: the XLFD name's where it names a known
    // one, whatever the properties say (an "iso8859-15" font of Euro signs
    // whose properties still say ISO8859-1).
    std::string registry, encoding;
    XCharsetInUse(font->GetFormat(), registry, encoding);
    const char* charset = IconvName(registry, encoding);
    if (!charset)
    {
        skipped = true;
        return "";
    }
    const CCodePage* page = XCharsetCodePage(registry, encoding);
    if (!page || font->GetCodePage() != page)
        return "no code page for " + registry + "-" + encoding;
    const std::array<uint32_t, 256>& table = IconvTable(charset);
    // Our glyphs by code.
    std::map<int, const CGlyph*> byCode;
    for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
    {
        const CGlyph* g = font->GetGlyph(i);
        if (!g->HasUnicode())
            continue;
        const int code = CodePageFromUnicode(page, g->GetFirstUnicode());
        if (code < 0)
            return "glyph " + std::to_string(i) + " has U+" + g->GetUnicodesText() + ", no code of the set";
        const uint32_t want = table[static_cast<size_t>(code)];
        if (want != 0xFFFF && g->GetFirstUnicode() != want)
            return "code " + std::to_string(code) + ": U+" + g->GetUnicodesText() + " instead of " + std::to_string(want);
        byCode[code] = g;
    }
    SFreeTypeFont ft;
    if (!LoadWithFreeType(pcf, ft, true))
        return "FreeType cannot open it";
    if (ft.charmap.size() != byCode.size())
        return "codes: FreeType " + std::to_string(ft.charmap.size()) + ", ours " + std::to_string(byCode.size());
    for (const auto& [code, gi] : ft.charmap)
    {
        auto it = byCode.find(static_cast<int>(code));
        if (it == byCode.end())
            return "code " + std::to_string(code) + " missing";
        const SInk ours = InkOf(*it->second);
        if (!(ours == ft.glyphs[gi]))
            return "code " + std::to_string(code) + ": " + Describe(ours) + " / FreeType " + Describe(ft.glyphs[gi]);
    }
    return "";
}

} // namespace

TEST(XFontsCharsets, EveryEightBitFontAgreesWithIconvAndFreeType)
{
    const fs::path scratch = ScratchDir("xfonts_charsets");
    const std::vector<fs::path> folders = {"/usr/share/fonts/X11/misc", "/usr/share/fonts/X11/75dpi",
                                           "/usr/share/fonts/X11/100dpi"};
    for (const fs::path& dir : folders)
        ASSERT_TRUE(fs::exists(dir)) << dir << " (xfonts-base, xfonts-75dpi, xfonts-100dpi)";
    // The big Unicode fonts have no single-byte set; fonts of other packages are sampled.
    const std::vector<fs::path> fonts = pcftest::InstalledFonts(
        folders, {"xfonts-base", "xfonts-75dpi", "xfonts-100dpi"}, 20,
        [](const fs::path& p) { return p.string().ends_with(".pcf.gz") && fs::file_size(p) <= 200000; });
    int checked = 0;
    for (const fs::path& p : fonts)
    {
        bool skipped = false;
        EXPECT_EQ(CheckFont(p, scratch, skipped), "") << p;
        checked += skipped ? 0 : 1;
    }
    EXPECT_GT(checked, 700);
    fs::remove_all(scratch);
}
