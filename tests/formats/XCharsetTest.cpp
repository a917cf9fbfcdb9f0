// X fonts of every character set that has a code page: each code gets glibc
// iconv's Unicode value (codes iconv leaves undefined keep their place), the
// BDF writer puts every glyph back at its code under the same character set,
// and the PCF compiled by bdftopcf reads the same.
#include <gtest/gtest.h>

#include <iconv.h>

#include <memory>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/GlyphNames.h"
#include "formats/CBDFConverter.h"
#include "formats/CPCFConverter.h"
#include "formats/CWinFontResource.h"
#include "formats/XCharsetTable.h"
#include "FormatsTestUtil.h"
#include "XFormatsTestSupport.h"

namespace
{

// iconv's value of one byte; 0xFFFF when it has none.
uint32_t IconvByte(const char* charset, int byte)
{
    iconv_t cd = iconv_open("UTF-32LE", charset);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return 0xFFFFFFFF;
    // A space after the byte flushes the converters that wait for combining marks.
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

struct SCharsetCase
{
    const char* registry;
    const char* encoding;
    const char* iconv; // null: the JIS X 0201 halves below
};

const SCharsetCase kCases[] = {
    {"ISO8859", "1", "ISO-8859-1"},       {"ISO8859", "2", "ISO-8859-2"},   {"ISO8859", "3", "ISO-8859-3"},
    {"ISO8859", "4", "ISO-8859-4"},       {"ISO8859", "5", "ISO-8859-5"},   {"ISO8859", "6", "ISO-8859-6"},
    {"ISO8859", "7", "ISO-8859-7"},       {"ISO8859", "8", "ISO-8859-8"},   {"ISO8859", "9", "ISO-8859-9"},
    {"ISO8859", "10", "ISO-8859-10"},     {"ISO8859", "11", "ISO-8859-11"}, {"ISO8859", "13", "ISO-8859-13"},
    {"ISO8859", "14", "ISO-8859-14"},     {"ISO8859", "15", "ISO-8859-15"}, {"iso8859", "16", "ISO-8859-16"},
    {"KOI8", "R", "KOI8-R"},              {"KOI8", "U", "KOI8-U"},          {"Microsoft", "CP1251", "CP1251"},
    {"microsoft", "cp1252", "CP1252"},    {"Microsoft", "CP1250", "CP1250"}, {"Microsoft", "CP1255", "CP1255"},
    {"Microsoft", "CP1256", "CP1256"},    {"Microsoft", "CP874", "CP874"},  {"Paratype", "PT154", "PT154"},
    {"IBM", "CP437", "CP437"},            {"IBM", "CP866", "CP866"},        {"ISO646.1991", "IRV", "ISO_646.IRV:1991"},
    {"TIS620", "0", "TIS620-0"},          {"tis620.2529", "1", "TIS620.2529-1"},
    {"TIS620.2533", "0", "TIS620.2533-0"}, {"TIS620.2533", "1", "TIS-620"},
    {"JISX0201.1976", "0", nullptr},
};

uint32_t ExpectedValue(const SCharsetCase& c, int code)
{
    if (c.iconv)
        return IconvByte(c.iconv, code);
    if (code < 0x80)
        return IconvByte("JIS_C6220-1969-RO", code);
    return code >= 0xA1 && code <= 0xDF ? IconvByte("SJIS", code) : 0xFFFF;
}

// A font of one glyph per code 0x20 to 0xFF; each glyph's one row of ink is its code.
std::string MakeBdf(const SCharsetCase& c)
{
    std::string s = "STARTFONT 2.1\nFONT -test-charset-medium-r-normal--8-80-75-75-C-80-" + std::string(c.registry) +
                    "-" + c.encoding + "\nSIZE 8 75 75\nFONTBOUNDINGBOX 8 1 0 0\nSTARTPROPERTIES 5\nFONT_ASCENT 1\nFONT_DESCENT 0\n" +
                    "CHARSET_REGISTRY \"" + c.registry + "\"\nCHARSET_ENCODING \"" + c.encoding +
                    "\"\nDEFAULT_CHAR 32\nENDPROPERTIES\nCHARS 224\n";
    static const char* hex = "0123456789ABCDEF";
    for (int code = 0x20; code <= 0xFF; ++code)
    {
        const std::string h = {hex[code >> 4], hex[code & 15]};
        s += "STARTCHAR c" + h + "\nENCODING " + std::to_string(code) +
             "\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 8 1 0 0\nBITMAP\n" + h + "\nENDCHAR\n";
    }
    return s + "ENDFONT\n";
}

int CodeOfInk(const CGlyph& g)
{
    const SInk ink = InkOf(g);
    int code = 0;
    for (const auto& p : ink.pixels)
        code |= 0x80 >> p.first;
    return code;
}

// Our glyphs' values against iconv's; answers "" when they agree.
std::string CheckValues(const CBmpFont& font, const SCharsetCase& c)
{
    const CCodePage* page = font.GetCodePage();
    if (font.GetGlyphCount() != 224)
        return "glyph count " + std::to_string(font.GetGlyphCount());
    for (int i = 0; i < font.GetGlyphCount(); ++i)
    {
        const CGlyph& g = *font.GetGlyph(i);
        const int code = CodeOfInk(g);
        const uint32_t want = ExpectedValue(c, code);
        if (want == 0xFFFFFFFF)
            return std::string("iconv lacks ") + (c.iconv ? c.iconv : "JIS");
        if (!g.HasUnicode())
            return "code " + std::to_string(code) + " has no value";
        const uint16_t got = g.GetFirstUnicode();
        if (want != 0xFFFF && got != want)
            return "code " + std::to_string(code) + ": " + std::to_string(got) + " instead of " + std::to_string(want);
        if (want == 0xFFFF && CodePageFromUnicode(page, got) != code)
            return "undefined code " + std::to_string(code) + " lost its place";
    }
    return "";
}

} // namespace

TEST(XCharsets, TableNamesPagesOfTheCatalogue)
{
    for (const SCharsetCase& c : kCases)
    {
        CFormatSpecificInfo format;
        format.CHARSET_REGISTRY = c.registry;
        format.CHARSET_ENCODING = c.encoding;
        EXPECT_NE(XCharsetCodePage(format), nullptr) << c.registry << "-" << c.encoding;
    }
    EXPECT_EQ(XCharsetCodePageName("ISO10646", "1"), nullptr);
    EXPECT_EQ(XCharsetCodePageName("Adobe", "FontSpecific"), nullptr);
    EXPECT_EQ(XCharsetCodePageName("ISO8859", ""), nullptr);
}

TEST(XCharsets, EveryCodeReadsAsIconvAndIsWrittenBackAtItsCode)
{
    ASSERT_TRUE(HaveTool("bdftopcf"));
    const fs::path scratch = ScratchDir("xcharsets");
    for (const SCharsetCase& c : kCases)
    {
        const std::string label = std::string(c.registry) + "-" + c.encoding;
        const fs::path bdf = scratch / "in.bdf";
        WriteFileBytes(bdf, MakeBdf(c));
        CBDFConverter bdfConverter;
        std::unique_ptr<CBmpFont> font(bdfConverter.ImportPath(bdf));
        ASSERT_TRUE(font) << label;
        EXPECT_EQ(CheckValues(*font, c), "") << label << " (BDF)";

        // Written back: the same character set, every glyph at its code.
        const fs::path out = scratch / "out.bdf";
        ASSERT_EQ(bdfConverter.ExportFont(out, *font), 0) << label;
        const std::string text = ReadFileBytes(out);
        EXPECT_NE(text.find("CHARSET_REGISTRY \"" + std::string(c.registry) + "\""), std::string::npos) << label;
        EXPECT_NE(text.find("CHARSET_ENCODING \"" + std::string(c.encoding) + "\""), std::string::npos) << label;
        const std::vector<pcftest::InkGlyph> written = pcftest::ParseBdfGlyphs(out);
        ASSERT_EQ(written.size(), 224u) << label;
        for (const pcftest::InkGlyph& g : written)
        {
            int code = 0;
            for (int64_t p : g.ink)
                code |= 0x80 >> pcftest::InkGlyph::InkX(p);
            EXPECT_EQ(g.code, code) << label;
        }

        // The PCF that bdftopcf compiles reads the same.
        const fs::path pcf = scratch / "in.pcf";
        ASSERT_TRUE(RunCommand("bdftopcf -o '" + pcf.string() + "' '" + bdf.string() + "'")) << label;
        CPCFConverter pcfConverter;
        std::unique_ptr<CBmpFont> compiled(pcfConverter.ImportPath(pcf));
        ASSERT_TRUE(compiled) << label;
        EXPECT_EQ(CheckValues(*compiled, c), "") << label << " (PCF)";
    }
    fs::remove_all(scratch);
}

namespace
{

std::unique_ptr<CBmpFont> ReadCharsetFont(const SCharsetCase& c, const fs::path& dir)
{
    const fs::path bdf = dir / "charset.bdf";
    WriteFileBytes(bdf, MakeBdf(c));
    CBDFConverter converter;
    return std::unique_ptr<CBmpFont>(converter.ImportPath(bdf));
}

std::vector<uint8_t> FntOf(const CBmpFont& font)
{
    std::vector<uint8_t> out;
    BuildFntResource(font)->Write(out);
    return out;
}

// The code drawn by each FNT position, as FreeType reads the file (-1 blank).
std::map<int, int> FreeTypePositions(const std::vector<uint8_t>& bytes, const fs::path& dir)
{
    const fs::path file = dir / "charset.fnt";
    WriteFileBytes(file, std::string(bytes.begin(), bytes.end()));
    SFreeTypeFont ft;
    std::map<int, int> out;
    if (!LoadWithFreeType(file, ft) || bytes.size() < 118)
        return out;
    const int first = bytes[95]; // the first character
    for (size_t gi = 1; gi < ft.glyphs.size(); ++gi)
    {
        int code = -1;
        for (const auto& p : ft.glyphs[gi].pixels)
            code = (code < 0 ? 0 : code) | (0x80 >> p.first);
        out[first + static_cast<int>(gi) - 1] = code;
    }
    return out;
}

} // namespace

// A Thai font has glyphs at codes that 874 leaves undefined; they keep
// their codes through FNT reading and writing.
TEST(XCharsets, GlyphsAtUndefinedCodesKeepTheirCodesInFnt)
{
    const fs::path dir = ScratchDir("undefined_codes");
    std::unique_ptr<CBmpFont> font = ReadCharsetFont({"Microsoft", "CP874", "CP874"}, dir);
    ASSERT_TRUE(font);
    font->GetNaming().SetMsCharset(222, false, -1);
    const std::vector<uint8_t> fnt = FntOf(*font);
    std::map<int, int> positions = FreeTypePositions(fnt, dir);
    ASSERT_EQ(positions.size(), 224u);
    for (const auto& [position, code] : positions)
        EXPECT_EQ(code, position);
    for (int code : {0x81, 0x90, 0x98, 0x9F, 0xDB, 0xDE, 0xFC, 0xFF})
        EXPECT_EQ(IconvByte("CP874", code), 0xFFFFu) << code;

    // Read back and written again: the same file.
    SWinResReader in(fnt.data(), fnt.size());
    CWinFontResource res(in, 0, static_cast<uint32_t>(fnt.size()));
    std::unique_ptr<CBmpFont> back = ReadFntResource(res, nullptr);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetGlyphCount(), 224);
    EXPECT_EQ(FntOf(*back), fnt);
    fs::remove_all(dir);
}

// The FNT header's character set and the positions of the glyphs agree: a
// KOI8-R font written as Windows Cyrillic puts each glyph at its 1251 code.
TEST(XCharsets, FntPositionsBelongToTheDeclaredCharacterSet)
{
    const fs::path dir = ScratchDir("fnt_positions");
    for (const SCharsetCase& c : {SCharsetCase{"KOI8", "R", "KOI8-R"}, SCharsetCase{"ISO8859", "2", "ISO-8859-2"},
                                  SCharsetCase{"ISO8859", "7", "ISO-8859-7"}})
    {
        std::unique_ptr<CBmpFont> font = ReadCharsetFont(c, dir);
        ASSERT_TRUE(font);
        const std::vector<uint8_t> fnt = FntOf(*font);
        const int charset = fnt[85]; // the character set
        const std::map<int, const char*> sets = {{0, "CP1252"},   {238, "CP1250"}, {204, "CP1251"}, {161, "CP1253"},
                                                 {162, "CP1254"}, {177, "CP1255"}, {178, "CP1256"}, {186, "CP1257"},
                                                 {163, "CP1258"}, {222, "CP874"}};
        const char* windows = sets.count(charset) ? sets.at(charset) : nullptr;
        ASSERT_NE(windows, nullptr) << c.registry << "-" << c.encoding << " charset " << charset;
        int placed = 0;
        for (const auto& [position, code] : FreeTypePositions(fnt, dir))
        {
            if (code < 0)
                continue;
            ++placed;
            // Codes the Windows set leaves undefined stand for their own numbers.
            const uint32_t want = IconvByte(windows, position);
            EXPECT_EQ(want == 0xFFFF ? static_cast<uint32_t>(position) : want, IconvByte(c.iconv, code))
                << c.registry << "-" << c.encoding << " position " << position << " holds code " << code;
        }
        EXPECT_GT(placed, 150) << c.registry << "-" << c.encoding;
    }
    fs::remove_all(dir);
}
