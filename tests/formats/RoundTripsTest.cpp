// Fonts of several character sets, and unifont, read from BDF and written as
// BDF (also compiled by bdftopcf), FNT, FON and bitmap sfnt: FreeType loads
// every file, and every glyph keeps its pixels, advance and Unicode value.
#include <gtest/gtest.h>

#include <iconv.h>

#include <map>
#include <memory>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "formats/CBDFConverter.h"
#include "formats/CFNTConverter.h"
#include "formats/CFONConverter.h"
#include "formats/CTTFConverter.h"
#include "FormatsTestUtil.h"

namespace
{

// Runs one byte of the named character set through iconv to get its Unicode value. Two results
// mean failure: 0xFFFFFFFF when iconv does not know the set, and 0xFFFF when the byte does not
// give exactly one code point. InkByUnicode drops both.
uint32_t IconvByte(const std::string& charset, int byte)
{
    iconv_t cd = iconv_open("UTF-32LE", charset.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return 0xFFFFFFFF;
    // The space is needed because iconv may hold back a letter that a following combining mark
    // could join, as in CP1255 and CP1258; a next character that cannot combine makes it release
    // the letter.
    char in[2] = {static_cast<char>(byte), ' '};
    unsigned char out[16] = {};
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    size_t il = 2, ol = sizeof out;
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // The character and the space take 4 bytes each in UTF-32, so any length but 8 means the byte
    // did not give a single code point.
    if (r == static_cast<size_t>(-1) || sizeof out - ol != 8)
        return 0xFFFF;
    // Byte 0xE0 of CP1251 arrives as 30 04 00 00 and becomes 0x0430.
    return static_cast<uint32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24));
}

// Unicode value -> ink, from FreeType's reading of a file whose codes are in
// the given set (empty: Unicode).
std::map<uint32_t, SInk> InkByUnicode(const fs::path& file, const std::string& charset, std::string& error)
{
    std::map<uint32_t, SInk> out;
    SFreeTypeFont ft;
    if (!LoadWithFreeType(file, ft, true))
    {
        error = "FreeType cannot open " + file.filename().string();
        return out;
    }
    // A glyph is moved out at its last use, copied before.
    std::vector<int> uses(ft.glyphs.size());
    // Counts the codes that share each glyph. If 0x20 and 0xA0 use one glyph the count is 2, so
    // the loop below copies it the first time and moves it the second.
    for (const auto& [code, gi] : ft.charmap)
        if (gi < uses.size())
            ++uses[gi];
    for (const auto& [code, gi] : ft.charmap)
    {
        // A code of 256 or more cannot be a byte of an 8-bit set, so it gets 0xFFFF and is dropped
        // by the next test.
        const uint32_t u = charset.empty() ? code : code < 256 ? IconvByte(charset, static_cast<int>(code)) : 0xFFFF;
        if (u != 0xFFFF && u < 0xFFFF && gi < ft.glyphs.size())
            out.emplace(u, --uses[gi] == 0 ? std::move(ft.glyphs[gi]) : ft.glyphs[gi]);
    }
    return out;
}

// Every value of want is in got with the same ink; with all, got has no other.
std::string Agree(const std::map<uint32_t, SInk>& want, const std::map<uint32_t, SInk>& got, bool all)
{
    size_t found = 0;
    for (const auto& [u, ink] : want)
    {
        auto it = got.find(u);
        if (it == got.end())
        {
            if (all)
                return "U+" + std::to_string(u) + " missing";
            continue;
        }
        ++found;
        if (!(it->second == ink))
            return "U+" + std::to_string(u) + ": " + Describe(it->second) + " instead of " + Describe(ink);
    }
    // Each wanted value was found by now, so equal sizes prove that got holds nothing else.
    if (all && got.size() != want.size())
        return std::to_string(got.size()) + " values instead of " + std::to_string(want.size());
    // Without all, missing values are skipped, so two maps that share nothing would otherwise pass
    // as equal.
    return found == 0 ? std::string("no glyph in common") : std::string();
}

const char* WindowsCharset(int charset)
{
    switch (charset)
    {
    case 0: return "CP1252";
    case 238: return "CP1250";
    case 204: return "CP1251";
    case 161: return "CP1253";
    case 162: return "CP1254";
    case 177: return "CP1255";
    case 178: return "CP1256";
    case 186: return "CP1257";
    case 163: return "CP1258";
    case 222: return "CP874";
    default: return nullptr;
    }
}

struct SSource
{
    const char* pcf;     // under /usr/share/fonts/X11/misc
    const char* charset; // iconv's name; "" for Unicode
};

// Returns an empty string on success, otherwise the first failure. Each written file is read by
// FreeType and compared with one reference map, so the steps depend on that map being made first.
std::string RoundTrips(const SSource& s, const fs::path& dir, bool eightBit)
{
    // The two stem calls take off .gz and then .pcf: 6x13-ISO8859-1.pcf.gz becomes 6x13-ISO8859-1.
    const std::string stem = fs::path(s.pcf).stem().stem().string();
    const fs::path bdf = dir / (stem + ".bdf");
    if (!RunCommand("pcf2bdf -o '" + bdf.string() + "' '/usr/share/fonts/X11/misc/" + s.pcf + "'"))
        return "pcf2bdf failed";
    std::string error;
    // The reference comes from pcf2bdf and FreeType, not from CBDFConverter, so a mistake in our
    // reader shows up as a difference.
    const std::map<uint32_t, SInk> reference = InkByUnicode(bdf, s.charset, error);
    if (!error.empty())
        return error;
    CBDFConverter bdfConverter;
    std::unique_ptr<CBmpFont> font(bdfConverter.ImportPath(bdf));
    if (!font)
        return "our BDF reader refused it";

    // BDF, and the PCF bdftopcf compiles of it.
    const fs::path outBdf = dir / (stem + ".out.bdf"), outPcf = dir / (stem + ".out.pcf");
    if (bdfConverter.ExportFont(outBdf, *font) != 0)
        return "BDF not written";
    // The file is read in the source's own set, so the export must keep the original codes: a
    // KOI8-R font needs U+0430 at 0xC1.
    std::string failure = Agree(reference, InkByUnicode(outBdf, s.charset, error), true);
    if (!error.empty() || !failure.empty())
        return "BDF: " + error + failure;
    if (!RunCommand("bdftopcf -o '" + outPcf.string() + "' '" + outBdf.string() + "'"))
        return "bdftopcf refused our BDF";
    failure = Agree(reference, InkByUnicode(outPcf, s.charset, error), true);
    if (!error.empty() || !failure.empty())
        return "PCF: " + error + failure;

    // Bitmap sfnt: every glyph, by Unicode.
    const fs::path ttf = dir / (stem + ".ttf");
    CStyleInfo style = font->GetStyle();
    if (CTTFConverter::WriteFamilyFile(ttf, {font.get()}, nullptr, font->GetNaming(), style) != 0)
        return "sfnt not written";
    failure = Agree(reference, InkByUnicode(ttf, "", error), true);
    if (!error.empty() || !failure.empty())
        return "sfnt: " + error + failure;
    if (!eightBit)
        return "";

    // FNT and FON: the glyphs of the declared Windows set, at its codes.
    const fs::path fnt = dir / (stem + ".fnt"), fon = dir / (stem + ".fon");
    CFNTConverter fntConverter;
    if (fntConverter.ExportFont(fnt, *font) != 0)
        return "FNT not written";
    const std::string bytes = ReadFileBytes(fnt);
    // The charset is the byte at offset 85 of the FNT header, so the file must be longer than 85
    // bytes.
    const char* windows = bytes.size() > 85 ? WindowsCharset(static_cast<unsigned char>(bytes[85])) : nullptr;
    if (!windows)
        return "FNT charset " + std::to_string(bytes.size() > 85 ? static_cast<unsigned char>(bytes[85]) : -1);
    std::map<uint32_t, SInk> fntInk = InkByUnicode(fnt, windows, error);
    // A position without a glyph is a blank cell of the average width.
    for (auto it = fntInk.begin(); it != fntInk.end();)
        it = reference.count(it->first) || !it->second.pixels.empty() ? std::next(it) : fntInk.erase(it);
    // Missing values are allowed here because the Windows set may lack them: KOI8-R has the line
    // U+2500, CP1251 does not.
    failure = Agree(reference, fntInk, false);
    if (!error.empty() || !failure.empty())
        return std::string("FNT (") + windows + "): " + error + failure;
    // Catches what the lenient comparison skips: a reference character that the Windows set can
    // encode from 0x20 up must be in the FNT. U+0430, for example, is 0xE0 in CP1251.
    for (const auto& [u, ink] : reference)
        if (u >= 0x20 && u != 0x7F)
            for (int c = 0x20; c < 256; ++c)
                if (IconvByte(windows, c) == u && !fntInk.count(u))
                    return std::string("FNT lost U+") + std::to_string(u);
    CFONConverter fonConverter;
    SFonMember member;
    member.name = stem;
    member.font = font.get();
    member.naming = &font->GetNaming();
    member.style = &font->GetStyle();
    if (fonConverter.WriteFonts(fon, stem, {member}) != 0)
        return "FON not written";
    std::map<uint32_t, SInk> fonInk = InkByUnicode(fon, windows, error);
    // The FNT is read again because fntInk has had its blank filler cells removed, while fonInk
    // still has them.
    if (!error.empty() || fonInk.size() != InkByUnicode(fnt, windows, error).size())
        return "FON: " + error + " differs from the FNT";
    failure = Agree(fntInk, fonInk, false);
    return failure.empty() ? "" : "FON: " + failure;
}

} // namespace

TEST(RoundTrips, FontsOfSeveralCharacterSetsKeepEveryGlyph)
{
    ASSERT_TRUE(HaveTool("pcf2bdf") && HaveTool("bdftopcf"));
    const fs::path dir = ScratchDir("round_trips");
    const SSource sources[] = {
        {"6x13-ISO8859-1.pcf.gz", "ISO-8859-1"}, {"6x13-ISO8859-2.pcf.gz", "ISO-8859-2"},
        {"9x15-ISO8859-7.pcf.gz", "ISO-8859-7"}, {"10x20-KOI8-R.pcf.gz", "KOI8-R"},
        {"8x13-ISO8859-9.pcf.gz", "ISO-8859-9"}, {"7x14-ISO8859-5.pcf.gz", "ISO-8859-5"},
        {"6x13-ISO8859-8.pcf.gz", "ISO-8859-8"}, {"9x15-ISO8859-13.pcf.gz", "ISO-8859-13"},
    };
    // EXPECT_EQ lets the remaining fonts run after one fails, and the returned text names the
    // failing step.
    for (const SSource& s : sources)
        EXPECT_EQ(RoundTrips(s, dir, true), "") << s.pcf;
    fs::remove_all(dir);
}

TEST(RoundTrips, UnifontKeepsEveryGlyph)
{
    ASSERT_TRUE(HaveTool("pcf2bdf") && HaveTool("bdftopcf"));
    ASSERT_TRUE(fs::exists("/usr/share/fonts/X11/misc/unifont.pcf.gz")) << "unifont missing";
    const fs::path dir = ScratchDir("round_trips_unifont");
    EXPECT_EQ(RoundTrips({"unifont.pcf.gz", ""}, dir, false), "");
    fs::remove_all(dir);
}
