// X fonts of the character sets beyond the ISO and Windows ones: the
// Bulgarian MIK and Ukrainian RUSCII fonts of xfonts-terminus-dos and the JIS
// X 0201 fonts of xfonts-kappa20 read, through the PCF reader and through
// the BDF reader (of pcf2bdf's text), with glibc iconv's value at every
// code. A set the program does not know keeps every code, gives values only
// where a standard glyph name says which character the glyph is (never from
// a code, ASCII ones included) and is named to the user once.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/GlyphNames.h"
#include "formats/CBDFConverter.h"
#include "formats/CPCFConverter.h"
#include "FormatsTestUtil.h"
#include "XCharsetIconv.h"
#include "XFormatsTestSupport.h"
#include "tests/common/ReferenceCounts.h"

namespace
{

std::string LogOf(const CFontFileConverter& converter)
{
    return converter.GetErrorLog() ? converter.GetErrorLog()->GetText() : std::string();
}

size_t LinesOf(const std::string& text)
{
    size_t n = 0;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        n += line.empty() ? 0 : 1;
    return n;
}

std::vector<int64_t> Packed(const SInk& ink)
{
    return pcftest::PackedInk(ink.pixels);
}

struct SCodeCheck
{
    std::string failure;
    int defined = 0;   // codes iconv gives a value
    int upper = 0;     // of them, codes 0x80 and above whose value is not the code
};

// Our font against the reference glyphs (pcf2bdf's codes and pictures) and iconv.
SCodeCheck CheckCodes(const CBmpFont& font, const std::vector<pcftest::InkGlyph>& reference, const xcs::SIconvSet& set)
{
    SCodeCheck out;
    std::map<int32_t, const CGlyph*> byCode;
    for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
        if (font.GetGlyph(i)->HasCode())
            byCode[font.GetGlyph(i)->GetCode()] = font.GetGlyph(i);
    if (byCode.size() != reference.size())
        return {"codes: " + std::to_string(byCode.size()) + " instead of " + std::to_string(reference.size())};
    for (const pcftest::InkGlyph& ref : reference)
    {
        const auto it = byCode.find(ref.code);
        const std::string at = "code " + std::to_string(ref.code);
        if (it == byCode.end())
            return {at + " is lost"};
        const CGlyph& g = *it->second;
        if (Packed(InkOf(g)) != ref.ink)
            return {at + " has another picture"};
        const uint32_t want = xcs::IconvCode(set, static_cast<uint32_t>(ref.code));
        if (want == xcs::kUnknownSet)
            return {"iconv lacks " + std::string(set.charset)};
        if (want == xcs::kUndefined)
        {
            // An undefined code keeps its place through a private stand-in.
            if (g.HasUnicode() && CodePageFromUnicode(font.GetCodePage(), g.GetFirstUnicode()) != ref.code)
                return {at + " (undefined) has U+" + g.GetUnicodesText()};
            continue;
        }
        ++out.defined;
        if (!g.HasUnicode() || g.GetFirstUnicode() != want)
            return {at + ": U+" + g.GetUnicodesText() + " instead of " + std::to_string(want)};
        if (ref.code >= 0x80 && want != static_cast<uint32_t>(ref.code))
            ++out.upper;
    }
    return out;
}

} // namespace

TEST(XOtherCharsets, MikRusciiAndJisFontsReadEveryCodeAsIconv)
{
    ASSERT_TRUE(HaveTool("pcf2bdf"));
    const std::set<fs::path> files = pcftest::PackageFiles({"xfonts-terminus-dos", "xfonts-kappa20"});
    struct SSet
    {
        const char* ending; // of the file names
        const char* registry;
        const char* encoding;
        size_t fonts;       // installed by the two packages
        int upper;          // at least this many codes from 0x80 on with a value of their own
    };
    const SSet kSets[] = {
        {"_mik.pcf.gz", "Bulgarian", "MIK", 18, 120},
        {"_ruscii.pcf.gz", "Ukrainian", "RUSCII", 18, 120},
        {"10x20rkb.pcf.gz", "JISX0201.1976", "1", 1, 63},
        {"10x20rkm.pcf.gz", "JISX0201.1976", "0", 1, 63},
    };
    const fs::path scratch = ScratchDir("x_other_charsets");
    for (const SSet& s : kSets)
    {
        std::vector<fs::path> fonts;
        for (const fs::path& p : files)
            if (p.string().ends_with(s.ending))
                fonts.push_back(p);
        ASSERT_EQ(fonts.size(), s.fonts) << s.ending << " (xfonts-terminus-dos, xfonts-kappa20)";
        const xcs::SIconvSet set = xcs::IconvSetOf(s.registry, s.encoding);
        ASSERT_NE(set.charset, nullptr) << s.registry;
        for (const fs::path& p : fonts)
        {
            SCOPED_TRACE(p.string());
            const fs::path pcf = scratch / "font.pcf";
            const fs::path bdf = scratch / "font.bdf";
            pcftest::WriteAll(pcf, pcftest::Gunzip(p));
            ASSERT_TRUE(RunCommand("pcf2bdf -o '" + bdf.string() + "' '" + pcf.string() + "'"));
            const std::vector<pcftest::InkGlyph> reference = pcftest::ParseBdfGlyphs(bdf);
            // Every code its set (no glyph without one).
            ASSERT_EQ(int(reference.size()), pmtest::BdfCharsCount(bdf));

            CPCFConverter pcfReader;
            std::unique_ptr<CBmpFont> compiled(pcfReader.ImportPath(p));
            ASSERT_TRUE(compiled) << pcfReader.GetLastReadError();
            EXPECT_EQ(compiled->GetFormat().CHARSET_REGISTRY, s.registry);
            const SCodeCheck fromPcf = CheckCodes(*compiled, reference, set);
            EXPECT_EQ(fromPcf.failure, "") << "PCF";
            EXPECT_GE(fromPcf.upper, s.upper) << "PCF";
            EXPECT_EQ(LogOf(pcfReader), "");

            CBDFConverter bdfReader;
            std::unique_ptr<CBmpFont> text(bdfReader.ImportPath(bdf));
            ASSERT_TRUE(text);
            const SCodeCheck fromBdf = CheckCodes(*text, reference, set);
            EXPECT_EQ(fromBdf.failure, "") << "BDF";
            EXPECT_GE(fromBdf.upper, s.upper) << "BDF";
            EXPECT_EQ(LogOf(bdfReader), "");
        }
    }
    fs::remove_all(scratch);
}

namespace
{

struct SNamedGlyph
{
    int code;
    const char* name;
    uint16_t value; // in a set the program does not know
};

// Codes and names, and what each gives: a standard name its character, any
// code (ASCII ones too) nothing.
const SNamedGlyph kGlyphs[] = {
    {0x41, "A", 0x0041},
    {0x42, "glyph66", 0xFFFF},
    {0x60, "diamond", 0x2666},
    {0x7F, "glyph127", 0xFFFF},
    {0xC1, "glyph193", 0xFFFF},
    {0xC2, "uni0416", 0x0416},
    {0xC3, "u1F600", 0xFFFF},
    {0xC4, "c41", 0xFFFF},
    {0xC5, "uni00e9", 0xFFFF},
    {0x1234, "Alpha", 0x0391},
    {0x1235, "union", 0x222A},
    {0x1236, "uniE000x", 0xFFFF},
};

std::string MakeBdf(const std::string& registry, const std::string& encoding)
{
    std::vector<std::pair<uint32_t, std::string>> glyphs;
    for (const SNamedGlyph& g : kGlyphs)
        glyphs.emplace_back(static_cast<uint32_t>(g.code), g.name);
    return pcftest::CodesBdf("-test-codes-medium-r-normal--8-80-75-75-C-80-" + registry + "-" + encoding, registry,
                             encoding, glyphs);
}

// "" when every glyph kept its code and got the value of its column.
std::string CheckUnknownSet(const CBmpFont& font)
{
    if (font.GetGlyphCount() != static_cast<int32_t>(std::size(kGlyphs)))
        return "glyph count " + std::to_string(font.GetGlyphCount());
    for (const SNamedGlyph& want : kGlyphs)
    {
        const CGlyph* g = nullptr;
        for (int32_t i = 0; i < font.GetGlyphCount(); ++i)
            if (font.GetGlyph(i)->GetRawName() && std::string(font.GetGlyph(i)->GetRawName()) == want.name)
                g = font.GetGlyph(i);
        if (!g)
            return std::string(want.name) + " is lost";
        if (g->GetCode() != want.code)
            return std::string(want.name) + " has code " + std::to_string(g->GetCode());
        const uint16_t value = want.value;
        const uint16_t got = g->HasUnicode() ? g->GetFirstUnicode() : 0xFFFF;
        if (got != value || g->GetUnicodes().GetCount() > 1)
            return std::string(want.name) + ": U+" + g->GetUnicodesText() + " instead of " + std::to_string(value);
    }
    return "";
}

} // namespace

TEST(XOtherCharsets, UnknownSetKeepsItsCodesAndIsNamedOnce)
{
    ASSERT_TRUE(HaveTool("bdftopcf"));
    ASSERT_TRUE(HaveTool("pcf2bdf"));
    struct SCase
    {
        const char* registry;
        const char* encoding;
    };
    const SCase kCases[] = {
        {"Acme", "Private"}, {"MuleLao", "1"}, {"Adobe", "FontSpecific"}, {"FontSpecific", "0"},
        {"DEC", "DECtech"},  {"3270cg", "1a"}, {"OMRON_UDC_ZH", "0"},     {"ISO-8859", "1"},
    };
    const fs::path scratch = ScratchDir("x_unknown_charset");
    for (const SCase& c : kCases)
    {
        const std::string set = std::string(c.registry) + "-" + c.encoding;
        SCOPED_TRACE(set);
        const fs::path bdf = scratch / "in.bdf";
        const fs::path pcf = scratch / "in.pcf";
        WriteFileBytes(bdf, MakeBdf(c.registry, c.encoding));
        ASSERT_TRUE(RunCommand("bdftopcf -o '" + pcf.string() + "' '" + bdf.string() + "'"));

        CBDFConverter bdfReader;
        std::unique_ptr<CBmpFont> font(bdfReader.ImportPath(bdf));
        ASSERT_TRUE(font);
        EXPECT_EQ(CheckUnknownSet(*font), "") << "BDF";
        CPCFConverter pcfReader;
        std::unique_ptr<CBmpFont> compiled(pcfReader.ImportPath(pcf));
        ASSERT_TRUE(compiled) << pcfReader.GetLastReadError();
        EXPECT_EQ(CheckUnknownSet(*compiled), "") << "PCF";

        // Each reader tells the user once, naming the set.
        for (const std::string& log : {LogOf(bdfReader), LogOf(pcfReader)})
        {
            EXPECT_EQ(LinesOf(log), 1u) << log;
            EXPECT_NE(log.find("\"" + set + "\""), std::string::npos) << log;
        }

        // Saved as BDF: every glyph at its own code under the same set, as
        // bdftopcf and pcf2bdf read it.
        const fs::path saved = scratch / "saved.bdf";
        const fs::path savedPcf = scratch / "saved.pcf";
        const fs::path back = scratch / "back.bdf";
        ASSERT_EQ(CBDFConverter().ExportFont(saved, *compiled), 0);
        const std::string text = ReadFileBytes(saved);
        EXPECT_NE(text.find("CHARSET_REGISTRY \"" + std::string(c.registry) + "\""), std::string::npos);
        EXPECT_NE(text.find("CHARSET_ENCODING \"" + std::string(c.encoding) + "\""), std::string::npos);
        ASSERT_TRUE(RunCommand("bdftopcf -o '" + savedPcf.string() + "' '" + saved.string() + "'"));
        ASSERT_TRUE(RunCommand("pcf2bdf -o '" + back.string() + "' '" + savedPcf.string() + "'"));
        std::map<int32_t, std::vector<int64_t>> codes;
        for (const pcftest::InkGlyph& g : pcftest::ParseBdfGlyphs(back))
            codes[g.code] = g.ink;
        EXPECT_EQ(codes.size(), std::size(kGlyphs));
        for (const SNamedGlyph& g : kGlyphs)
        {
            // The rows draw the code: its high byte, then its low byte.
            pcftest::InkGlyph drawn;
            for (int row = 0; row < 2; ++row)
                for (int x = 0; x < 8; ++x)
                    if (((row == 0 ? g.code >> 8 : g.code) & 0xFF) & (0x80 >> x))
                        drawn.AddInk(x, 1 - row);
            drawn.Finish();
            EXPECT_EQ(codes[g.code], drawn.ink) << "code " << g.code;
        }
    }

    // A set the program knows says nothing.
    const fs::path bdf = scratch / "latin.bdf";
    WriteFileBytes(bdf, MakeBdf("ISO8859", "1"));
    CBDFConverter latin;
    std::unique_ptr<CBmpFont> font(latin.ImportPath(bdf));
    ASSERT_TRUE(font);
    EXPECT_EQ(LogOf(latin), "");
    fs::remove_all(scratch);
}

// The symbol and DEC technical fonts of xfonts-75dpi number their own
// glyphs: each keeps its code, and its value is the one fontTools' glyph
// list gives its name (none where the list has none), never its code's.
TEST(XOtherCharsets, FontsOfTheirOwnNumberingTakeValuesFromGlyphNames)
{
    ASSERT_TRUE(HaveTool("pcf2bdf"));
    const std::vector<fs::path> fonts = {"/usr/share/fonts/X11/75dpi/symb10.pcf.gz",
                                         "/usr/share/fonts/X11/75dpi/symb24.pcf.gz",
                                         "/usr/share/fonts/X11/75dpi/tech14.pcf.gz"};
    const fs::path scratch = ScratchDir("x_own_numbering");
    for (const fs::path& p : fonts)
    {
        SCOPED_TRACE(p.string());
        ASSERT_TRUE(fs::exists(p)) << "xfonts-75dpi";
        const fs::path pcf = scratch / "font.pcf";
        const fs::path bdf = scratch / "font.bdf";
        pcftest::WriteAll(pcf, pcftest::Gunzip(p));
        ASSERT_TRUE(RunCommand("pcf2bdf -o '" + bdf.string() + "' '" + pcf.string() + "'"));
        const std::vector<pcftest::InkGlyph> reference = pcftest::ParseBdfGlyphs(bdf);
        // fontTools' values of the names: one character, or none.
        const fs::path names = scratch / "names.txt";
        {
            std::ofstream out(names);
            for (const pcftest::InkGlyph& g : reference)
                out << g.name << "\n";
        }
        const fs::path values = scratch / "values.txt";
        ASSERT_TRUE(RunCommand("/usr/bin/python3 -c \"import sys\nfrom fontTools import agl\nfor n in "
                               "open(sys.argv[1]).read().split():\n    u = agl.toUnicode(n)\n    print(n, "
                               "'%04X' % ord(u) if len(u) == 1 and ord(u) < 0xFFFF and '.' not in n and '_' not in n "
                               "else '-')\" '" + names.string() + "' > '" + values.string() + "'"));
        std::map<std::string, uint16_t> agl;
        {
            std::ifstream in(values);
            std::string name, value;
            size_t lines = 0;
            for (; in >> name >> value; ++lines)
                agl[name] = value == "-" ? 0xFFFF : static_cast<uint16_t>(std::stoul(value, nullptr, 16));
            ASSERT_EQ(lines, reference.size());
        }

        CPCFConverter reader;
        std::unique_ptr<CBmpFont> font(reader.ImportPath(p));
        ASSERT_TRUE(font);
        std::map<int32_t, const CGlyph*> byCode;
        for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
            byCode[font->GetGlyph(i)->GetCode()] = font->GetGlyph(i);
        int named = 0, differs = 0;
        for (const pcftest::InkGlyph& ref : reference)
        {
            const CGlyph* g = byCode.count(ref.code) ? byCode[ref.code] : nullptr;
            ASSERT_TRUE(g) << "code " << ref.code;
            EXPECT_EQ(Packed(InkOf(*g)), ref.ink) << "code " << ref.code;
            const uint16_t got = g->HasUnicode() ? g->GetFirstUnicode() : 0xFFFF;
            EXPECT_EQ(got, agl[ref.name]) << ref.name << " at " << ref.code;
            named += agl[ref.name] != 0xFFFF ? 1 : 0;
            differs += agl[ref.name] != 0xFFFF && agl[ref.name] != ref.code ? 1 : 0;
        }
        EXPECT_GT(named, 100);
        EXPECT_GT(differs, 10);
        EXPECT_EQ(LinesOf(LogOf(reader)), 1u);
    }
    // The Symbol font's letters are Greek.
    CPCFConverter reader;
    std::unique_ptr<CBmpFont> symbol(reader.ImportPath(fonts[0]));
    ASSERT_TRUE(symbol);
    for (int32_t i = 0; i < symbol->GetGlyphCount(); ++i)
        if (symbol->GetGlyph(i)->GetCode() == 'A')
            EXPECT_EQ(symbol->GetGlyph(i)->GetFirstUnicode(), 0x0391);
    fs::remove_all(scratch);
}
