// Every X character set that the xfonts packages of Debian 12 install
// (tests/data/formats/xcharsets/charsets.txt, made by
// tools/gen_xcharsets.py from the packages' fonts): the ISO10646 family is
// Unicode whatever its subset and encoding; a set glibc iconv knows gets
// iconv's value at every code; any other set is not known, and a glyph of
// it gets a value only from a standard glyph name, never from its code. Each
// set is checked in the code table and in a small font of it read as BDF
// and, through bdftopcf, as PCF.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H
#include <iconv.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFormatSpecificInfo.h"
#include "bmpfont/GlyphNames.h"
#include "formats/CBDFConverter.h"
#include "formats/CFNTConverter.h"
#include "formats/CPCFConverter.h"
#include "formats/CTTFConverter.h"
#include "formats/XFontCodes.h"
#include "FormatsTestUtil.h"
#include "XCharsetIconv.h"
#include "XFormatsTestSupport.h"
#include "tests/common/ReferenceCounts.h"

namespace
{

const fs::path kFolder = fs::path(PM_SOURCE_DIR) / "tests" / "data" / "formats" / "xcharsets";

struct SSet
{
    std::string registry, encoding;
    int fonts = 0;
    std::string package;
};

// The lines of a committed list, split at tabs.
std::vector<std::vector<std::string>> ListLines(const char* file)
{
    std::vector<std::vector<std::string>> out;
    std::ifstream in(kFolder / file);
    for (std::string line; std::getline(in, line);)
    {
        std::vector<std::string>& f = out.emplace_back();
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');)
            f.push_back(field);
    }
    return out;
}

std::vector<SSet> Sets()
{
    std::vector<SSet> out;
    for (const std::vector<std::string>& f : ListLines("charsets.txt"))
        if (f.size() == 5)
            out.push_back({f[0], f[1], std::stoi(f[2]), f[3]});
    return out;
}

// A set the fonts' properties name (empty for none) and the set of their
// XLFD name that it yields to (tests/data/formats/xcharsets/yields.txt).
struct SYield
{
    SSet declared, named;
};

std::vector<SYield> Yields()
{
    std::vector<SYield> out;
    for (const std::vector<std::string>& f : ListLines("yields.txt"))
        if (f.size() == 7)
            out.push_back({{f[0], f[1], std::stoi(f[4]), f[5]}, {f[2], f[3], std::stoi(f[4]), f[5]}});
    return out;
}

// A code of a 94 x 94 set whose bytes are not both 0x21 to 0x7E: none of
// the set's (iconv would read its EUC form as another set's code).
bool OutsideTheRows(const xcs::SIconvSet& set, uint32_t code)
{
    const uint32_t high = code >> 8, low = code & 0xFF;
    return set.twoByte && set.add && (high < 0x21 || high > 0x7E || low < 0x21 || low > 0x7E);
}

enum class Kind
{
    kUnicode,
    kTable,
    kUnknown
};

// What the set is, told by the name X gives it and by iconv: the registry
// ISO10646 and its subsets ISO10646.* are Unicode; a set whose X name iconv
// converts has a table; any other is not known.
Kind KindOf(const SSet& s)
{
    const std::string upper = xcs::Upper(s.registry);
    if (upper == "ISO10646" || upper.rfind("ISO10646.", 0) == 0)
        return Kind::kUnicode;
    const xcs::SIconvSet set = xcs::IconvSetOf(s.registry, s.encoding);
    if (set.charset && xcs::IconvCode(set, set.twoByte ? 0x2121 : 0x41) != xcs::kUnknownSet)
        return Kind::kTable;
    return Kind::kUnknown;
}

// The glyphs of the small font: codes of both kinds of set, named with
// standard names and with names that say nothing.
struct SGlyph
{
    uint32_t code;
    const char* name;
    uint16_t named; // the value of the name; 0xFFFF for none
};
const SGlyph kGlyphs[] = {
    {0x00, "glyph0", 0xFFFF},      {0x1F, "glyph31", 0xFFFF},   {0x21, "exclam", 0x0021},
    {0x41, "glyph65", 0xFFFF},     {0x42, "B", 0x0042},         {0x7E, "glyph126", 0xFFFF},
    {0x7F, "glyph127", 0xFFFF},    {0xA4, "uni0416", 0x0416},   {0xE0, "glyph224", 0xFFFF},
    {0x2121, "Alpha", 0x0391},     {0x3021, "glyph12321", 0xFFFF}, {0x4E2D, "uni4E2D", 0x4E2D},
};

const std::string kXlfdHead = "-test-sets-medium-r-normal--8-80-75-75-C-80-";

// A small font named `fontName` whose properties declare the set
// registry-encoding (nothing when both are empty).
std::string MakeBdf(const std::string& fontName, const std::string& registry, const std::string& encoding)
{
    std::vector<std::pair<uint32_t, std::string>> glyphs;
    for (const SGlyph& g : kGlyphs)
        glyphs.emplace_back(g.code, g.name);
    return pcftest::CodesBdf(fontName, registry, encoding, glyphs);
}

// "" when each glyph of the font kept its code and has the value its set gives it.
std::string CheckFont(const CBmpFont& font, const SSet& s, Kind kind)
{
    if (font.GetGlyphCount() != static_cast<int32_t>(std::size(kGlyphs)))
        return "glyph count " + std::to_string(font.GetGlyphCount());
    const xcs::SIconvSet set = xcs::IconvSetOf(s.registry, s.encoding);
    for (const SGlyph& want : kGlyphs)
    {
        const CGlyph* g = nullptr;
        for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
            if (font.GetGlyph(i)->GetCode() == static_cast<int32_t>(want.code))
                g = font.GetGlyph(i);
        const std::string at = std::string(want.name) + " at " + std::to_string(want.code);
        if (!g)
            return at + " is lost";
        const uint16_t got = g->HasUnicode() ? g->GetFirstUnicode() : 0xFFFF;
        if (kind == Kind::kTable)
        {
            const uint32_t value = OutsideTheRows(set, want.code) ? xcs::kUndefined : xcs::IconvCode(set, want.code);
            // A code without a character may keep its place through a value
            // of its own that leads back to it (checked over every code above).
            if (value == xcs::kUndefined && got != 0xFFFF &&
                CXFontCodes(&font, s.registry, s.encoding).ValueToCode(got) == static_cast<int64_t>(want.code))
                continue;
            if (got != xcs::ModelValue(value))
                return at + ": U+" + g->GetUnicodesText() + " instead of iconv's " + std::to_string(value);
            continue;
        }
        const uint16_t expected = kind == Kind::kUnicode ? static_cast<uint16_t>(want.code) : want.named;
        if (got != expected || g->GetUnicodes().GetCount() > 1)
            return at + ": U+" + g->GetUnicodesText() + " instead of " + std::to_string(expected);
    }
    return "";
}

std::string LogOf(const CFontFileConverter& converter)
{
    return converter.GetErrorLog() ? converter.GetErrorLog()->GetText() : std::string();
}

// A small font read from its BDF text and, through bdftopcf, as PCF, with
// what each reader logged.
struct SReadFont
{
    std::unique_ptr<CBmpFont> text, compiled;
    std::string textLog, compiledLog, error;
};

SReadFont ReadAsBdfAndPcf(const fs::path& dir, const std::string& bdfText)
{
    SReadFont out;
    const fs::path bdf = dir / "font.bdf";
    const fs::path pcf = dir / "font.pcf";
    WriteFileBytes(bdf, bdfText);
    if (!RunCommand("bdftopcf -o '" + pcf.string() + "' '" + bdf.string() + "'"))
    {
        out.error = "bdftopcf failed";
        return out;
    }
    CBDFConverter bdfReader;
    out.text.reset(bdfReader.ImportPath(bdf));
    out.textLog = LogOf(bdfReader);
    CPCFConverter pcfReader;
    out.compiled.reset(pcfReader.ImportPath(pcf));
    out.compiledLog = LogOf(pcfReader);
    if (!out.text || !out.compiled)
        out.error = "not read: " + pcfReader.GetLastReadError();
    return out;
}

// The set a font named in `named` and declaring `declared` is read in, told
// by iconv: the XLFD name's where that is Unicode or a set iconv knows, else
// the properties' (the XLFD's when they declare none).
const SSet& SetOfFont(const SSet& named, const SSet& declared)
{
    const bool none = declared.registry.empty() && declared.encoding.empty();
    return KindOf(named) != Kind::kUnknown || none ? named : declared;
}

// The Unicode values FreeType finds in a bitmap TrueType written from the
// font.
std::set<uint32_t> TrueTypeValues(CBmpFont& font, const fs::path& path)
{
    std::set<uint32_t> out;
    if (CTTFConverter::WriteFamilyFile(path, {&font}, nullptr, font.GetNaming(), font.GetStyle()) != 0)
        return out;
    SFreeTypeFont ft;
    if (LoadWithFreeType(path, ft))
        for (const auto& [value, glyph] : ft.charmap)
            out.insert(value);
    return out;
}

// Converts with glibc iconv; false when it cannot.
bool Iconv(const char* to, const char* from, const std::string& in, std::string& out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string source = in;
    out.assign(16, '\0');
    char* inAt = source.data();
    char* outAt = out.data();
    size_t left = source.size(), room = out.size();
    const size_t done = iconv(cd, &inAt, &left, &outAt, &room);
    iconv_close(cd);
    out.resize(out.size() - room);
    return done != static_cast<size_t>(-1) && left == 0;
}

// The byte of a value in a Windows character set, as glibc iconv converts
// it both ways; -1 for none (or more than one byte, or a byte that stands
// for another value).
int WindowsCode(int charset, uint16_t value)
{
    static const std::map<int, const char*> kPages = {
        {0, "CP1252"},    {128, "CP932"}, {161, "CP1253"}, {162, "CP1254"}, {163, "CP1258"}, {177, "CP1255"},
        {178, "CP1256"},  {186, "CP1257"},    {204, "CP1251"}, {222, "CP874"},  {238, "CP1250"},
    };
    const auto page = kPages.find(charset);
    if (page == kPages.end())
        return -1;
    const std::string ucs2{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
    std::string byte, back;
    if (!Iconv(page->second, "UCS-2LE", ucs2, byte) || byte.size() != 1 || !Iconv("UCS-2LE", page->second, byte, back) ||
        back != ucs2)
        return -1;
    return static_cast<uint8_t>(byte[0]);
}

// "" when a Windows FNT written from the font holds each glyph of a value
// its character set has, as FreeType reads it, at the code iconv gives the
// value in that set.
std::string CheckFnt(CBmpFont& font, const fs::path& path)
{
    CFNTConverter writer;
    if (writer.ExportFont(path, font) != 0)
        return "not written: " + writer.GetLastExportError();
    FT_Face face = nullptr;
    if (FT_New_Face(FreeTypeLibrary(), path.c_str(), 0, &face))
        return "FreeType cannot open it";
    FT_WinFNT_HeaderRec header;
    FT_Get_WinFNT_Header(face, &header);
    FT_CharMap raw = nullptr;
    for (int i = 0; i < face->num_charmaps; ++i)
        if (face->charmaps[i]->encoding != FT_ENCODING_UNICODE)
            raw = face->charmaps[i];
    const bool unicode = !raw;
    if (raw)
        FT_Set_Charmap(face, raw);
    SFreeTypeFont ft;
    LoadWithFreeType(path, ft, !unicode);
    FT_Done_Face(face);
    std::string out;
    int held = 0;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
    {
        const CGlyph* g = font.GetGlyph(i);
        if (!g->HasUnicode() || g->GetFirstUnicode() < 0x20)
            continue;
        const int code = WindowsCode(header.charset, g->GetFirstUnicode());
        if (code < 0)
            continue;
        const auto at = ft.charmap.find(unicode ? g->GetFirstUnicode() : static_cast<uint32_t>(code));
        if (at == ft.charmap.end() || at->second >= ft.glyphs.size() || ft.glyphs[at->second].pixels != InkOf(*g).pixels)
            out += " U+" + g->GetUnicodesText() + " at " + std::to_string(code);
        ++held;
    }
    if (held == 0)
        return "no glyph of charset " + std::to_string(header.charset);
    return out.empty() ? out : "other pictures or none:" + out;
}

} // namespace

TEST(XCharsetsOfDebianFonts, GeneratorGivesTheCommittedList)
{
    const fs::path out = ScratchDir("gen_xcharsets");
    const std::string cmd = "/usr/bin/python3 '" + (fs::path(PM_SOURCE_DIR) / "tools" / "gen_xcharsets.py").string() +
                            "' '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const fs::path made = out / "tests" / "data" / "formats" / "xcharsets" / "charsets.txt";
    ASSERT_TRUE(fs::exists(made));
    EXPECT_TRUE(ReadFileBytes(made) == ReadFileBytes(kFolder / "charsets.txt"));
    EXPECT_TRUE(ReadFileBytes(made.parent_path() / "yields.txt") == ReadFileBytes(kFolder / "yields.txt"));
    fs::remove_all(out);
}

TEST(XCharsetsOfDebianFonts, EverySetIsUnicodeIconvsTableOrNamesOnly)
{
    ASSERT_TRUE(HaveTool("bdftopcf"));
    const std::vector<SSet> sets = Sets();
    // One set for each line of five fields.
    ASSERT_EQ(int(sets.size()),
              pmtest::CountFromOutput("awk -F'\\t' 'NF == 5' " + pmtest::QuotedPath(kFolder / "charsets.txt") + " | wc -l"));
    std::map<Kind, int> kinds;
    std::map<std::string, Kind> named;
    const fs::path scratch = ScratchDir("x_debian_charsets");
    for (const SSet& s : sets)
    {
        const std::string name = s.registry + "-" + s.encoding;
        SCOPED_TRACE(name + " (" + s.package + ")");
        const Kind kind = KindOf(s);
        ++kinds[kind];
        named[xcs::Upper(name)] = kind;

        // The code table, every code.
        const CXFontCodes codes(nullptr, s.registry, s.encoding);
        EXPECT_EQ(codes.IsKnown(), kind != Kind::kUnknown);
        EXPECT_EQ(codes.Page() || codes.TwoByte(), kind == Kind::kTable);
        const xcs::SIconvSet set = xcs::IconvSetOf(s.registry, s.encoding);
        const uint32_t last = kind == Kind::kTable && !set.twoByte ? 0xFF : 0xFFFF;
        std::set<uint32_t> characters; // iconv's values of the set
        for (uint32_t code = 0; kind == Kind::kTable && code <= last; ++code)
            if (!OutsideTheRows(set, code))
                characters.insert(xcs::IconvCode(set, code));
        int differ = 0;
        for (uint32_t code = 0; code <= last && differ < 3; ++code)
        {
            const uint32_t got = codes.CodeToUnicode(code);
            uint32_t want = CXFontCodes::kNone;
            if (kind == Kind::kUnicode)
                want = code;
            else if (kind == Kind::kTable && !OutsideTheRows(set, code))
                want = xcs::IconvCode(set, code) == xcs::kUndefined ? CXFontCodes::kNone : xcs::IconvCode(set, code);
            // A code without a character may keep its place through a value
            // of its own that leads back to it and is no character of the set.
            if (want == CXFontCodes::kNone && kind == Kind::kTable && got != want && got <= 0xFFFF &&
                codes.ValueToCode(static_cast<uint16_t>(got)) == code && !characters.count(got))
                continue;
            if (got != want)
            {
                ++differ;
                ADD_FAILURE() << "code " << code << ": " << got << " instead of " << want;
            }
        }

        // A small font of the set, read as BDF and as PCF.
        const SReadFont read = ReadAsBdfAndPcf(scratch, MakeBdf(kXlfdHead + name, s.registry, s.encoding));
        ASSERT_EQ(read.error, "");
        EXPECT_EQ(CheckFont(*read.text, s, kind), "") << "BDF";
        EXPECT_EQ(CheckFont(*read.compiled, s, kind), "") << "PCF";
        // A set that is not known is named once by each reader.
        for (const std::string& log : {read.textLog, read.compiledLog})
            EXPECT_EQ(log.find("\"" + name + "\" is not known") != std::string::npos, kind == Kind::kUnknown) << log;
    }
    fs::remove_all(scratch);
    EXPECT_GE(kinds[Kind::kUnicode], 2);
    EXPECT_GE(kinds[Kind::kTable], 40);
    EXPECT_GE(kinds[Kind::kUnknown], 15);
    // The sets of the fonts that were read wrongly before.
    EXPECT_EQ(named["ISO10646.INDIAN-1"], Kind::kUnicode);
    EXPECT_EQ(named["ISO10646-1"], Kind::kUnicode);
    EXPECT_EQ(named["US-ASCII"], Kind::kTable);
    EXPECT_EQ(named["OMRON_UDC_ZH-0"], Kind::kUnknown);
    // The names of fonts whose properties say another set.
    EXPECT_EQ(named["TIS620-0"], Kind::kTable);
    EXPECT_EQ(named["ISO8859-15"], Kind::kTable);
    EXPECT_EQ(named["BIG5.ETEN-0"], Kind::kTable);
    EXPECT_EQ(named.count("ISO-8859-1"), 0u);
}

// The message that names a set the program does not know shows a long name
// cut, in whole characters.
TEST(XCharsetsOfDebianFonts, ALongUnknownSetIsNamedShortly)
{
    const std::string registry(1000, 'R');
    const std::string shown = XCharsetShownName(registry, "0");
    EXPECT_EQ(shown, std::string(64, 'R') + "\u2026");
    EXPECT_EQ(XCharsetShownName("Acme", "Private"), "Acme-Private");
    // A two-byte character across the cut is left out whole.
    EXPECT_EQ(XCharsetShownName(std::string(63, 'a') + "\u00e9" + "zzz", "1"), std::string(63, 'a') + "\u2026");
    const CXFontCodes codes(nullptr, registry, "0");
    const std::string message = UnknownXCharsetMessage(codes);
    EXPECT_LT(message.size(), 200u);
    EXPECT_NE(message.find(shown), std::string::npos);
}

// Where a font's properties name another set than its XLFD name (or none),
// the XLFD name decides, as X clients read it: each such pair of the Debian
// fonts, read from a small BDF and, through bdftopcf, PCF. The properties
// stay as the file declares them, a BDF save writes them back with the XLFD
// name and reads back the same, and a bitmap TrueType maps the values of the
// XLFD name's set.
TEST(XCharsetsOfDebianFonts, TheFontNameDecidesOverTheProperties)
{
    ASSERT_TRUE(HaveTool("bdftopcf"));
    const std::vector<SYield> yields = Yields();
    // One for each line of seven fields.
    ASSERT_EQ(int(yields.size()),
              pmtest::CountFromOutput("awk -F'\\t' 'NF == 7' " + pmtest::QuotedPath(kFolder / "yields.txt") + " | wc -l"));
    std::set<std::string> pairs;
    const fs::path scratch = ScratchDir("x_font_name_sets");
    for (const SYield& y : yields)
    {
        const std::string declared = y.declared.registry + "-" + y.declared.encoding;
        const std::string named = y.named.registry + "-" + y.named.encoding;
        SCOPED_TRACE(declared + " in the properties, " + named + " in the name (" + y.named.package + ")");
        pairs.insert(xcs::Upper(declared + " " + named));
        const SSet& want = SetOfFont(y.named, y.declared);
        const Kind kind = KindOf(want);
        const SReadFont read =
            ReadAsBdfAndPcf(scratch, MakeBdf(kXlfdHead + named, y.declared.registry, y.declared.encoding));
        ASSERT_EQ(read.error, "");
        CBmpFont& compiled = *read.compiled;
        for (CBmpFont* font : {read.text.get(), read.compiled.get()})
        {
            const char* format = font == read.text.get() ? "BDF" : "PCF";
            EXPECT_EQ(CheckFont(*font, want, kind), "") << format;
            EXPECT_EQ(font->GetFormat().CHARSET_REGISTRY, y.declared.registry) << format;
            EXPECT_EQ(font->GetFormat().CHARSET_ENCODING, y.declared.encoding) << format;
            EXPECT_EQ(font->GetFormat().xlfdName, kXlfdHead + named) << format;
            const CXFontCodes codes(*font);
            EXPECT_EQ(xcs::Upper(codes.Registry() + "-" + codes.Encoding()), xcs::Upper(want.registry + "-" + want.encoding))
                << format;
        }

        // A BDF save keeps the properties (a font that declares none declares
        // its name's set) and the name, and reads back the same.
        const fs::path saved = scratch / "saved.bdf";
        ASSERT_EQ(CBDFConverter().ExportFont(saved, compiled), 0);
        const std::string written = ReadFileBytes(saved);
        const SSet& properties = y.declared.registry.empty() && y.declared.encoding.empty() ? y.named : y.declared;
        EXPECT_NE(written.find("\nCHARSET_REGISTRY \"" + properties.registry + "\"\n"), std::string::npos) << written;
        EXPECT_NE(written.find("\nCHARSET_ENCODING \"" + properties.encoding + "\"\n"), std::string::npos) << written;
        EXPECT_NE(written.find("-" + named + "\n"), std::string::npos) << written;
        std::unique_ptr<CBmpFont> again(CBDFConverter().ImportPath(saved));
        ASSERT_TRUE(again);
        EXPECT_EQ(CheckFont(*again, want, kind), "") << "saved BDF";

        // Windows FNT, for a single-byte set: each value's glyph at its code.
        if (kind == Kind::kTable && !xcs::IconvSetOf(want.registry, want.encoding).twoByte)
            EXPECT_EQ(CheckFnt(compiled, scratch / "saved.fnt"), "");

        // Bitmap TrueType: every value the glyphs have, and no value the
        // properties' set alone gives a code.
        const std::set<uint32_t> mapped = TrueTypeValues(compiled, scratch / "saved.ttf");
        const xcs::SIconvSet other = xcs::IconvSetOf(y.declared.registry, y.declared.encoding);
        for (int32_t i = 0; i < compiled.GetGlyphCount(); ++i)
        {
            const CGlyph* g = compiled.GetGlyph(i);
            if (g->HasUnicode())
                EXPECT_TRUE(mapped.count(g->GetFirstUnicode())) << "U+" << g->GetUnicodesText() << " is not mapped";
            if (!other.charset || other.twoByte || g->GetCode() > 0xFF || &want == &y.declared)
                continue;
            const uint32_t wrong = xcs::IconvCode(other, static_cast<uint32_t>(g->GetCode()));
            if (wrong < 0xFFFF && compiled.GetGlyphs().FindByUnicode(static_cast<uint16_t>(wrong)).glyph < 0)
                EXPECT_FALSE(mapped.count(wrong)) << "U+" << std::hex << wrong << " of the properties' set is mapped";
        }
    }
    fs::remove_all(scratch);
    // The kinds the packages hold: another single-byte set, another two-byte
    // set's year, the same set under another encoding, and none declared.
    for (const char* pair : {"ISO-8859-1 TIS620-0", "ISO8859-1 ISO8859-15", "ISO8859-1 JISX0201.1976-0",
                             "JISX0201.1976-1 JISX0201.1976-0", "GOST19768.74-1 KOI8-R", "VISCII1-1 VISCII1.1-1",
                             "JISX0208.1983-0 JISX0208.1990-0", "TIS620.2529-0 TIS620.2529-1", "- BIG5.ETEN-0"})
        EXPECT_TRUE(pairs.count(pair)) << pair;
}

// The rule beyond the Debian fonts: a name that is not a well-formed XLFD
// name, or whose set the program does not know, leaves the set to the
// properties; a Unicode name decides as any other known set.
TEST(XCharsetsOfDebianFonts, AnUnknownOrMalformedNameLeavesTheSetToTheProperties)
{
    ASSERT_TRUE(HaveTool("bdftopcf"));
    struct SCase
    {
        std::string name, registry, encoding; // the FONT name and the properties' set
        std::string wantRegistry, wantEncoding;
    } cases[] = {
        {kXlfdHead + "Acme-Private", "KOI8", "R", "KOI8", "R"},
        {"3270h", "KOI8", "R", "KOI8", "R"},
        {kXlfdHead + "ISO8859-15-extra", "KOI8", "R", "KOI8", "R"},
        {kXlfdHead + "*-*", "KOI8", "R", "KOI8", "R"},
        {kXlfdHead + "ISO8859-15", "Acme", "Private", "ISO8859", "15"},
        {kXlfdHead + "ISO10646-1", "ISO8859", "1", "ISO10646", "1"},
        {kXlfdHead + "ISO8859-1", "ISO10646", "1", "ISO8859", "1"},
        {kXlfdHead + "iso10646.indian-1", "MuleIndian", "1", "iso10646.indian", "1"},
        {kXlfdHead + "Acme-Private", "", "", "Acme", "Private"},
        {kXlfdHead + "Acme-Private", "Other", "Unknown", "Other", "Unknown"},
    };
    const fs::path scratch = ScratchDir("x_font_name_rule");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name + " / " + c.registry + "-" + c.encoding);
        CFormatSpecificInfo format;
        format.xlfdName = c.name;
        format.CHARSET_REGISTRY = c.registry;
        format.CHARSET_ENCODING = c.encoding;
        std::string registry, encoding;
        XCharsetInUse(format, registry, encoding);
        EXPECT_EQ(registry + "-" + encoding, c.wantRegistry + "-" + c.wantEncoding);

        const SSet want{c.wantRegistry, c.wantEncoding, 0, ""};
        const SReadFont read = ReadAsBdfAndPcf(scratch, MakeBdf(c.name, c.registry, c.encoding));
        ASSERT_EQ(read.error, "");
        EXPECT_EQ(CheckFont(*read.text, want, KindOf(want)), "") << "BDF";
        EXPECT_EQ(CheckFont(*read.compiled, want, KindOf(want)), "") << "PCF";
        // An unknown set is named as the one the font is read in.
        for (const std::string& log : {read.textLog, read.compiledLog})
            EXPECT_EQ(log.find("\"" + c.wantRegistry + "-" + c.wantEncoding + "\" is not known") != std::string::npos,
                      KindOf(want) == Kind::kUnknown)
                << log;
    }
    fs::remove_all(scratch);
}
