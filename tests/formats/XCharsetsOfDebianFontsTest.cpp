// Every X character set that the xfonts packages of Debian 12 install
// (tests/data/formats/xcharsets/charsets.txt, made by
// tools/gen_xcharsets.py from the packages' fonts): the ISO10646 family is
// Unicode whatever its subset and encoding; a set glibc iconv knows gets
// iconv's value at every code; any other set is not known, and a glyph of
// it gets a value only from a standard glyph name, never from its code. Each
// set is checked in the code table and in a small font of it read as BDF
// and, through bdftopcf, as PCF.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/GlyphNames.h"
#include "formats/CBDFConverter.h"
#include "formats/CPCFConverter.h"
#include "formats/XFontCodes.h"
#include "FormatsTestUtil.h"
#include "XCharsetIconv.h"
#include "XFormatsTestSupport.h"

namespace
{

const fs::path kFolder = fs::path(PM_SOURCE_DIR) / "tests" / "data" / "formats" / "xcharsets";

struct SSet
{
    std::string registry, encoding;
    int fonts = 0;
    std::string package;
};

std::vector<SSet> Sets()
{
    std::vector<SSet> out;
    std::ifstream in(kFolder / "charsets.txt");
    for (std::string line; std::getline(in, line);)
    {
        std::vector<std::string> f;
        std::stringstream fields(line);
        for (std::string field; std::getline(fields, field, '\t');)
            f.push_back(field);
        if (f.size() == 5)
            out.push_back({f[0], f[1], std::stoi(f[2]), f[3]});
    }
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

std::string MakeBdf(const SSet& s)
{
    std::string out = "STARTFONT 2.1\nFONT -test-sets-medium-r-normal--8-80-75-75-C-80-" + s.registry + "-" +
                      s.encoding + "\nSIZE 8 75 75\nFONTBOUNDINGBOX 8 2 0 0\nSTARTPROPERTIES 4\nFONT_ASCENT 2\n"
                      "FONT_DESCENT 0\nCHARSET_REGISTRY \"" + s.registry + "\"\nCHARSET_ENCODING \"" + s.encoding +
                      "\"\nENDPROPERTIES\nCHARS " + std::to_string(std::size(kGlyphs)) + "\n";
    for (const SGlyph& g : kGlyphs)
    {
        char rows[16];
        std::snprintf(rows, sizeof rows, "%02X\n%02X\n", g.code >> 8, g.code & 0xFF);
        out += std::string("STARTCHAR ") + g.name + "\nENCODING " + std::to_string(g.code) +
               "\nSWIDTH 1000 0\nDWIDTH 8 0\nBBX 8 2 0 0\nBITMAP\n" + rows + "ENDCHAR\n";
    }
    return out + "ENDFONT\n";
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
    fs::remove_all(out);
}

TEST(XCharsetsOfDebianFonts, EverySetIsUnicodeIconvsTableOrNamesOnly)
{
    ASSERT_TRUE(HaveTool("bdftopcf"));
    const std::vector<SSet> sets = Sets();
    ASSERT_GT(sets.size(), 70u);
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
        const fs::path bdf = scratch / "set.bdf";
        const fs::path pcf = scratch / "set.pcf";
        WriteFileBytes(bdf, MakeBdf(s));
        ASSERT_TRUE(RunCommand("bdftopcf -o '" + pcf.string() + "' '" + bdf.string() + "'"));
        CBDFConverter bdfReader;
        std::unique_ptr<CBmpFont> text(bdfReader.ImportPath(bdf));
        ASSERT_TRUE(text);
        EXPECT_EQ(CheckFont(*text, s, kind), "") << "BDF";
        CPCFConverter pcfReader;
        std::unique_ptr<CBmpFont> compiled(pcfReader.ImportPath(pcf));
        ASSERT_TRUE(compiled) << pcfReader.GetLastReadError();
        EXPECT_EQ(CheckFont(*compiled, s, kind), "") << "PCF";
        // A set that is not known is named once by each reader.
        for (const std::string& log : {LogOf(bdfReader), LogOf(pcfReader)})
            EXPECT_EQ(log.find("\"" + name + "\" is not known") != std::string::npos, kind == Kind::kUnknown) << log;
    }
    fs::remove_all(scratch);
    EXPECT_GE(kinds[Kind::kUnicode], 3);
    EXPECT_GE(kinds[Kind::kTable], 40);
    EXPECT_GE(kinds[Kind::kUnknown], 15);
    // The sets of the fonts that were read wrongly before.
    EXPECT_EQ(named["ISO10646.INDIAN-1"], Kind::kUnicode);
    EXPECT_EQ(named["ISO10646-1"], Kind::kUnicode);
    EXPECT_EQ(named["US-ASCII"], Kind::kTable);
    EXPECT_EQ(named["OMRON_UDC_ZH-0"], Kind::kUnknown);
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
    const std::string message = UnknownXCharsetMessage(codes, registry, "0");
    EXPECT_LT(message.size(), 200u);
    EXPECT_NE(message.find(shown), std::string::npos);
}
