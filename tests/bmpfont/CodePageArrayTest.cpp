/*
 * Tests code pages, which map 256 codes to Unicode values with 0xFFFF for undefined, and the
 * tables that go with them. Single pages are parsed from text in memory, their script is detected
 * from their values, and the reference tables for scripts, font ids, symbol sets and character
 * sets are checked at telling rows. CodePageArray is then filled from scratch folders, a charmap
 * file and the shipped pages. In the array, pages are numbered from 1, and index 0 stands for the
 * default page.
 */
#include "bmpfont/CodePageArray.h"
#include "outline/font/DataTextFile.h"
#include "pixmap/RGBAColor.h"
#include "tests/common/CataloguesTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <set>
#include <vector>

using namespace cattest;

namespace
{
// Parses mapping and % lines from memory. The header line that carries a page's name in a file is
// not part of the body, so the name is fixed here.
CCodePage ParsePage(const std::string& body)
{
    CCodePage page("Test page");
    DataTextFile f;
    f.OpenBytes(body);
    page.ParseLines(f);
    return page;
}

int32_t Undefined(const uint16_t* t)
{
    int32_t n = 0;
    // The comparison adds 1 for each undefined entry and 0 for the others.
    for (int c = 0; c < 256; ++c)
        n += t[c] == 0xFFFF;
    return n;
}
} // namespace

TEST(CCodePage, CodeLines)
{
    // Numbers may be hexadecimal, decimal or octal: 0103 is 67. Codes above 255, values above 16
    // bits, lines without a value and lines starting with # map nothing, while -1 ends up as the
    // undefined mark itself.
    CCodePage p = ParsePage("0x41 0x0041\n  \t66 66\n0103 0x43\n256 65\n68 70000\n69 -1\n70\n"
                            "# 71 71\n%!AKA: \x01Latin-1\n%!Macintosh Script: 7\n%%PCLSet:  0N \n");
    EXPECT_EQ(p.CodeToUnicode(65), 0x41);
    EXPECT_EQ(p.CodeToUnicode(66), 0x42);
    EXPECT_EQ(p.CodeToUnicode(67), 0x43);
    EXPECT_EQ(p.CodeToUnicode(68), 0xFFFF);
    EXPECT_EQ(p.CodeToUnicode(69), 0xFFFF);
    EXPECT_EQ(p.CodeToUnicode(70), 0xFFFF);
    EXPECT_EQ(p.CodeToUnicode(71), 0xFFFF);
    EXPECT_EQ(p.CodeToUnicode(256), 0xFFFF);
    // The control character before the alias is dropped, as are the spaces around the PCL set
    // below.
    EXPECT_STREQ(p.GetAlias(0), "Latin-1");
    EXPECT_EQ(p.GetAlias(1), nullptr);
    EXPECT_EQ(p.GetScript(), 7);
    EXPECT_STREQ(p.PclSet(), "0N");
    EXPECT_EQ(p.UnicodeToCode(0x42), 66);
    // Searching for the undefined mark finds no code, even though many entries of the page hold
    // it.
    EXPECT_EQ(p.UnicodeToCode(0xFFFF), -1);
}

// The usual "0xCC 0xUUUU" line and its near forms read as the general
// "%i" reading of the two numbers reads them.
TEST(CCodePage, MappingLineForms)
{
    // The code column says which entry to look at after parsing. For the code 0x1FF that is entry
    // 0xFF, which must stay undefined: a code beyond the page is refused, not wrapped into it.
    const struct
    {
        const char* line;
        int32_t code;
        uint16_t value; // 0xFFFF: the line maps nothing
    } cases[] = {
        {"0x41 0x0042", 0x41, 0x42},
        {"0x41\t0x42  # LATIN", 0x41, 0x42},
        {"0X41 0X00e9", 0x41, 0xE9},
        {"0x041 0x43", 0x41, 0x43},       // three digits of code
        {"0x41 0x00044", 0x41, 0x44},     // five digits, a value in range
        {"0x41 0x10000", 0x41, 0xFFFF},   // beyond 16 bits
        {"0x41 0xZZ", 0x41, 0x0000},      // "0" then a stop, as "%i" reads it
        {"0x41,0x42", 0x41, 0xFFFF},
        {"0x41 -0x2", 0x41, 0xFFFE},      // "%i" takes the sign; the value wraps to 16 bits
        {"0x41 +0x45", 0x41, 0x45},
        {"0x41 0105", 0x41, 0x45},        // octal
        {"0x41 69", 0x41, 0x45},
        {"0x41\v0x46", 0x41, 0x46},
        {" 0x41 0x47", 0x41, 0x47},
        {"0x41 0x48\r", 0x41, 0x48},
        {"0x1FF 0x41", 0x1FF & 0xFF, 0xFFFF}, // a code beyond the page
        {"0x 0x41", 0, 0xFFFF},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.line);
        // A fresh page for each line keeps one case from hiding the result of another.
        CCodePage p = ParsePage(std::string(c.line) + "\n");
        EXPECT_EQ(p.CodeToUnicode(c.code), c.value);
    }
}

TEST(CCodePage, NamesGroupsAndScriptDetection)
{
    CCodePage roman("MacOS Roman");
    EXPECT_EQ(roman.GroupIndex(), 1);
    EXPECT_EQ(roman.SortFlag(), 0);
    EXPECT_STREQ(roman.GetNameAfterGroup(), "Roman");
    CCodePage win("MS Windows 1252 Latin 1");
    EXPECT_EQ(win.GroupIndex(), 2);
    EXPECT_STREQ(win.Group(), "MS Windows");
    CCodePage custom("Something");
    // A name that starts with no known group gets 0x7FFF, whose group name is "Custom".
    EXPECT_EQ(custom.GroupIndex(), 0x7FFF);
    EXPECT_STREQ(CodePageGroupName(custom.GroupIndex()), "Custom");
    // A page holding the Cyrillic script's values is detected as Cyrillic.
    CCodePage cyr("Cyrillic test");
    // The page is filled value by value and no script is set, so GetScript has to work it out from
    // the values.
    const uint16_t* t = MacScriptTable(7);
    for (int c = 0; c < 256; ++c)
        cyr.SetUnicode(c, t[c]);
    EXPECT_EQ(cyr.GetScript(), 7);
    EXPECT_EQ(cyr.Similarity(t, 256), 1000);
}

// A page is given the script whose table scores best: 1000 less the
// table's undefined entries and the values only one of the two holds (the
// first of equals; none without a score). Every script's own table, the
// same with a value changed, with its upper half undefined, and with its
// codes moved by one, and a page of nothing but undefined codes, against
// the score counted with sets.
TEST(CCodePage, ScriptDetectionOverEveryScriptTable)
{
    const auto expected = [](const uint16_t* page) {
        // The page's set keeps 0xFFFF as a value, while the set built from a script table leaves
        // it out. Undefined codes in the page thus cost one point together, however many there
        // are.
        const std::set<uint16_t> own(page, page + 256);
        int best = 0, bestScore = 0;
        bool any = false;
        for (int s = 0; s < 32; ++s)
        {
            const uint16_t* t = MacScriptTable(s);
            if (!t)
                continue;
            std::set<uint16_t> theirs;
            int undefined = 0;
            for (int c = 0; c < 256; ++c)
            {
                if (t[c] == 0xFFFF)
                    ++undefined;
                else
                    theirs.insert(t[c]);
            }
            std::vector<uint16_t> only;
            // set_symmetric_difference needs sorted input, which iterating over a std::set gives.
            std::set_symmetric_difference(own.begin(), own.end(), theirs.begin(), theirs.end(),
                                          std::back_inserter(only));
            // Undefined entries of the table are charged one by one, but a value is charged once
            // even if several codes hold it.
            const int score = 1000 - undefined - static_cast<int>(only.size());
            // A later table has to score strictly higher to win, so the first of equals stays.
            if (score > bestScore || (!any && score == bestScore && score > 0))
                best = s, bestScore = score, any = true;
        }
        return any ? best : 0;
    };
    int tables = 0;
    for (int s = 0; s < 32; ++s)
    {
        const uint16_t* t = MacScriptTable(s);
        if (!t)
            continue;
        ++tables;
        for (int variant = 0; variant < 4; ++variant)
        {
            uint16_t values[256];
            // Variant 3 moves each value down by one code, and the first wraps round to 255. It
            // holds the same set of values as variant 0 and must give the same script, because the
            // score ignores positions.
            for (int c = 0; c < 256; ++c)
                values[c] = variant == 2 && c >= 128 ? 0xFFFF : variant == 3 ? t[(c + 1) % 256] : t[c];
            if (variant == 1)
                values[0x41] = 0xE000;
            CCodePage page("Script test");
            for (int c = 0; c < 256; ++c)
                page.SetUnicode(c, values[c]);
            EXPECT_EQ(page.GetScript(), expected(values)) << "script " << s << ", variant " << variant;
        }
    }
    // Without this the test would pass with nothing compared if MacScriptTable gave null for the
    // scripts.
    EXPECT_GE(tables, 10);
    uint16_t undefined[256];
    std::fill(std::begin(undefined), std::end(undefined), uint16_t{0xFFFF});
    CCodePage none("Nothing");
    for (int c = 0; c < 256; ++c)
        none.SetUnicode(c, undefined[c]);
    // Even this page gets a score. Against any table it loses at most 256 points for the table's
    // entries and one for its own undefined mark, so 743 or more remain and the result is the
    // best-scoring table.
    EXPECT_EQ(none.GetScript(), expected(undefined));
}

TEST(MacScriptTables, TellingRows)
{
    struct Case
    {
        int script;
        int code;
        uint16_t value;
    } cases[] = {{0, 0x80, 0x00C4}, {0, 0xA0, 0x2020}, {0, 0xFF, 0x02C7}, {0, 0xDB, 0x20AC},
                 {6, 0x80, 0x00C4}, {6, 0xFF, 0xF8A0}, {7, 0x80, 0x0410}, {7, 0xFF, 0x20AC},
                 {29, 0x80, 0x00C4}, {29, 0x81, 0x0100}, {1, 0x80, 0x005C}, {2, 0x80, 0xFFFF},
                 {2, 0x81, 0xF880}, {2, 0xFF, 0x2026}, {25, 0x81, 0xF880}, {25, 0xFF, 0x2026}};
    for (const auto& c : cases)
        EXPECT_EQ(MacScriptTable(c.script)[c.code], c.value) << c.script << " " << c.code;
    struct Count
    {
        int script, undefined;
    } counts[] = {{0, 0}, {1, 61}, {2, 93}, {25, 93}, {3, 98}, {4, 70}, {5, 84}};
    // Pins how many codes each table leaves undefined, so that a lost or added entry shows up even
    // outside the rows above.
    for (const auto& c : counts)
        EXPECT_EQ(Undefined(MacScriptTable(c.script)), c.undefined) << c.script;
    // The control codes 0 to 31 map to themselves in these tables.
    for (int s : {0, 1, 2, 3, 4, 5, 6, 7, 25, 29})
        for (int c = 0; c < 32; ++c)
            EXPECT_EQ(MacScriptTable(s)[c], c);
    // A script number without a table gives null, so callers have to check before indexing.
    EXPECT_EQ(MacScriptTable(8), nullptr);
}

TEST(CodePageReferenceTables, Table)
{
    // Numbers outside the table fall back to Roman, the name of script 0.
    EXPECT_EQ(FormatMacScriptName(33), "MacOS Roman");
    EXPECT_EQ(FormatMacScriptName(-1), "MacOS Roman");
    EXPECT_EQ(FormatMacScriptName(7), "MacOS Cyrillic");
    struct Fond
    {
        // From 0x4000 on each script has a block of 512 ids: 0x4000 to 0x41FF is script 1 and
        // 0x4200 starts script 2. The ids from 0x8000 on in this table go back to script 0.
        int32_t id, script;
    } fonds[] = {{600, 0}, {0x4000, 1}, {0x41FF, 1}, {0x4200, 2}, {0x8000, 0}, {0xFFFF, 0}};
    for (const auto& f : fonds)
        EXPECT_EQ(ScriptFromFondId(f.id), f.script) << f.id;
    int32_t lo, hi;
    FondIdRangeForScript(1, lo, hi);
    // The range starts 16 ids into the block at 0x4000 (16384), and its upper end, 16896, is
    // 0x4200, where the next script's block begins.
    EXPECT_EQ(lo, 16400);
    EXPECT_EQ(hi, 16896);
    // A fixed seed makes the draws repeatable. The 200 rounds check that the results stay within
    // their bounds, not which ids come out.
    SeedPixRandom(7);
    for (int i = 0; i < 200; ++i)
    {
        int32_t a = RandomFondIdForScript(0, false), b = RandomFondIdForScript(1, false);
        EXPECT_TRUE(a >= 513 && a <= 8448) << a;
        EXPECT_TRUE(b >= 16400 && b <= 16647) << b;
    }
    EXPECT_EQ(PclSymbolSetRow("19m"), 1);
    EXPECT_EQ(PclSymbolSetRow("10U"), 65);
    EXPECT_EQ(PclSymbolSetRow("0Q"), 0);
    EXPECT_STREQ(PclSymbolSetName(14), "ECMA-94  Latin 1 (8859/1)");
    EXPECT_EQ(IbmCodePageForAfpName("T1V10500"), "IBM-500");
    EXPECT_STREQ(AfpNameForIbmCodePage(37), "T1H00037");
    EXPECT_EQ(IbmCodePageForAfpName("nothing"), "");
    EXPECT_EQ(IbmCodePageForAfpName(nullptr), "");
    EXPECT_STREQ(CodePageNameForCharset(238), "MS Windows 1250 Eastern European");
    EXPECT_EQ(CodePageNameForCharset(3), nullptr);
    EXPECT_EQ(CharsetForCodePageName("MacOS Roman"), 77);
    EXPECT_EQ(ScriptForCharset(204), 7);
    EXPECT_EQ(CharsetForScript(29), 186);
    EXPECT_EQ(CharsetAtRow(19), 255);
    EXPECT_EQ(CharsetAtRow(20), 0);
    // The script is recognised by a word anywhere in the name, in either case.
    EXPECT_EQ(ScriptFromCodePageName("MacOS cyrillic"), 7);
    EXPECT_EQ(ScriptFromCodePageName("Some Greek page"), 6);
    char norm[256];
    NormalizeCodePageName("MS Windows 1250, Eastern-European", norm, sizeof norm);
    // Spaces, commas and hyphens are dropped and letters become lower case, while digits stay, so
    // that names spelled differently can be compared.
    EXPECT_STREQ(norm, "mswindows1250easterneuropean");
    // A name matches a normalized one as its own normalized form would.
    const std::string longName = std::string(300, 'a');
    // The whole names must agree; a match of the beginning is not enough in either direction. A
    // null name counts as an empty one, but a null normalized text matches nothing, not even an
    // empty name.
    const struct
    {
        const char* normalized;
        const char* name;
        bool match;
    } cases[] = {
        {"mswindows1250easterneuropean", "MS Windows 1250, Eastern-European", true},
        {"mswindows1250easterneuropean", "MS Windows 1250 Eastern", false},
        {"mswindows1250", "MS Windows 1250, Eastern-European", false},
        {"", "", true},
        {"", "-- --", true},
        {"", nullptr, true},
        {nullptr, "x", false},
        {"ab", "a\xE9" "b", true}, // bytes beyond ASCII are left out
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizedNamesMatch(c.normalized, c.name), c.match) << (c.name ? c.name : "null");
    // The normalized form keeps 255 characters.
    EXPECT_TRUE(NormalizedNamesMatch(std::string(255, 'a').c_str(), longName.c_str()));
    // The 300-character name is cut to 255 when normalized, so 256 characters can no longer equal
    // it.
    EXPECT_FALSE(NormalizedNamesMatch(std::string(256, 'a').c_str(), longName.c_str()));
}

class CodePagesLoaded : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = ScratchDir("cpa");
        // The same page stands in both folders with different values for 0x41, here in a subfolder
        // of b. In a it has an upper-case extension and an alias that a further file uses as its
        // name. The header of bad.cpg lacks the space after the colon, and no page is taken from
        // it.
        WriteFile(dir / "b" / "codepage" / "x" / "w.cpg",
                  "%%KEROVIA CODEPAGE: 0; MS Windows 1250 Eastern European\n0x41 0x41\n");
        WriteFile(dir / "a" / "codepage" / "first.CPG",
                  "%%KEROVIA CODEPAGE: 0; MS Windows 1250 Eastern European\n0x41 0x42\n%!AKA: Central\n");
        WriteFile(dir / "a" / "codepage" / "z_alias.cpg", "%%KEROVIA CODEPAGE: 0; Central\n");
        WriteFile(dir / "a" / "codepage" / "bad.cpg", "%%KEROVIA CODEPAGE:0; Bad\n");
        WriteFile(dir / "a" / "codepage" / "jp.cpg", "%%KEROVIA CODEPAGE: 0; MacOS Japanese\n%!Macintosh Script: 1\n");
        // The order of the folders decides which page wins when two have the same name.
        LoadCodePages(pages, {dir / "a", dir / "b"}, false);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    CodePageArray pages;
};

TEST_F(CodePagesLoaded, FirstFolderWinsAndAliasesCount)
{
    int32_t i = pages.FindIndexByName("MS Windows 1250 Eastern European", false);
    ASSERT_GT(i, 0);
    // 0x42 is the value from folder a; 0x41 would mean that the page from b had replaced it.
    EXPECT_EQ(pages.GetCodePage(i)->CodeToUnicode(0x41), 0x42);
    EXPECT_EQ(pages.FindIndexByName("ms windows 1250 eastern european", false), i);
    EXPECT_EQ(pages.FindIndexByName("Central", false), i);
    // With true, aliases are not searched. The answer -1 also shows that the page named Central
    // was not added, since its name was already taken by the alias.
    EXPECT_EQ(pages.FindIndexByName("Central", true), -1);
    EXPECT_EQ(pages.FindIndexByName("Bad", false), -1);
}

TEST_F(CodePagesLoaded, SortOrderAndDefaults)
{
    auto names = pages.Names();
    ASSERT_GE(names.size(), 4u);
    // The list of names has "Imported Encoding" in front of the pages, so it does not line up with
    // GetName, where 0 gives the Mac default.
    EXPECT_EQ(names[0], "Imported Encoding");
    EXPECT_EQ(names[1], "MacOS Roman");
    size_t jp = 0, win = 0, oem = 0;
    for (size_t k = 0; k < names.size(); ++k)
    {
        if (names[k] == "MacOS Japanese")
            jp = k;
        if (names[k] == "MS Windows 1250 Eastern European")
            win = k;
        if (names[k] == "OEM/DOS")
            oem = k;
    }
    // Groups stand in the order MacOS, MS Windows, OEM/DOS.
    EXPECT_LT(jp, win);
    EXPECT_LT(win, oem);
    EXPECT_EQ(pages.GetName(0), std::string("MacOS Roman"));
    // No page spells the Windows default: new fonts still get a page.
    int32_t def = pages.GetDefaultIndex(false);
    ASSERT_GE(def, 1);
    EXPECT_NE(pages.GetCodePage(def), nullptr);
    EXPECT_EQ(pages.GetCodePage(0), pages.GetCodePage(def));
    // FindByName falls back to the default page for a null, unknown or "Default" name, whereas
    // FindIndexByName reports -1. The flag chooses between the Mac and the Windows default.
    EXPECT_EQ(pages.FindByName(nullptr, true), pages.GetDefaultIndex(true));
    EXPECT_EQ(pages.FindByName("Default", false), def);
    EXPECT_EQ(pages.FindByName("no such page", false), def);
    EXPECT_EQ(pages.ScriptPage(1)->Name(), std::string("MacOS Japanese"));
    // Script 8 has no table and 32 is outside the range of scripts; both give null instead of an
    // empty page.
    EXPECT_EQ(pages.CreateMacScriptPage(8), nullptr);
    EXPECT_EQ(pages.CreateMacScriptPage(32), nullptr);
    auto cyr = pages.CreateMacScriptPage(7);
    ASSERT_NE(cyr, nullptr);
    EXPECT_EQ(cyr->CodeToUnicode(0x80), 0x0410);
    // Just the low byte of the code is used: 0x1A0 is read as 0xA0, which the Roman table maps to
    // 0x2020.
    EXPECT_EQ(pages.DefaultCodeToUnicode(0x1A0), 0x2020);
}

TEST(ShippedCodePages, StartUpLoading)
{
    CodePageArray pages;
    int32_t n = LoadCodePages(pages, {RepoData()}, false);
    // A lower bound leaves room for adding pages to the shipped folder without changing the test.
    EXPECT_GT(n, 60);
    int32_t win = pages.GetDefaultIndex(false);
    ASSERT_GE(win, 1);
    EXPECT_STREQ(pages.GetCodePage(win)->Name(), "MS Windows 1252 Latin 1");
    // This second name is an alias of the page found above.
    EXPECT_EQ(pages.FindIndexByName("MS Windows 1252 Western (ANSI)", false), win);
    int32_t mac = pages.GetDefaultIndex(true);
    EXPECT_STREQ(pages.GetCodePage(mac)->Name(), "MacOS Roman");
    EXPECT_EQ(pages.GetCodePage(mac)->CodeToUnicode(0xDB), 0x20AC);
    int32_t ebcdic = pages.FindIndexByName("EBCDIC 037 US/Canada", false);
    ASSERT_GT(ebcdic, 0);
    EXPECT_STREQ(pages.GetAfpCodePageName(ebcdic), "T1H00037");
    int32_t score = 0;
    uint16_t latin1[256];
    for (int c = 0; c < 256; ++c)
        latin1[c] = pages.GetCodePage(win)->CodeToUnicode(c);
    // Searching with the page's own 256 values has to find that same page with the full score of
    // 1000.
    EXPECT_EQ(pages.FindBestMatch(latin1, 256, 0x7FFF, score), win);
    EXPECT_EQ(score, 1000);
    auto menu = pages.MenuItems(false);
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu[0].text, "Imported");
    EXPECT_EQ(menu[0].submenu[0].command, kFirstCatalogueCommand);
}

TEST(CCodePage, WriteFileHeaderOnly)
{
    auto dir = ScratchDir("cpwrite");
    CCodePage p("MS Windows 1250 Eastern European");
    p.AddAlias("Central");
    p.SetScript(29);
    p.SetPclSet("2N");
    p.SetUnicode(0x41, 0x41);
    ASSERT_EQ(p.WriteFile(dir.string(), nullptr), 0);
    // The file name is the page name with underscores for spaces, plus the extension.
    auto file = dir / "MS_Windows_1250_Eastern_European.cpg";
    ASSERT_TRUE(std::filesystem::exists(file));
    // LoadFolder looks for pages in a "codepage" folder below the one it is given, so the file is
    // moved there before loading.
    std::filesystem::create_directories(dir / "base" / "codepage");
    std::filesystem::rename(file, dir / "base" / "codepage" / "p.cpg");
    CodePageArray b;
    b.LoadFolder(dir / "base");
    int32_t i = b.FindIndexByName("Central", false);
    ASSERT_GT(i, 0);
    EXPECT_EQ(b.GetCodePage(i)->Script(), 29);
    EXPECT_STREQ(b.GetCodePage(i)->PclSet(), "2N");
    // The group is worked out from the page's name when it is read back.
    EXPECT_STREQ(b.GetCodePage(i)->Group(), "MS Windows");
    EXPECT_EQ(b.GetCodePage(i)->CodeToUnicode(0x41), 0xFFFF); // codes are not written
    // Spaces around the PCL set and the case of its letter do not matter in the search.
    EXPECT_EQ(b.FindByPclSet(" 2n "), i);
    // WriteFile does not create missing folders; it returns -1.
    EXPECT_EQ(p.WriteFile((dir / "missing" / "folder").string(), "x"), -1);
    std::filesystem::remove_all(dir);
}

TEST(CodePageArray, CharmapFile)
{
    auto dir = ScratchDir("charmap");
    // Two maps in one file, the second without a script or alias. Code 300 lies beyond the page
    // and is passed over, and the map given as <Test Map> is found as "Test" below.
    WriteFile(dir / "c.txt", "CHARMAP <Test Map>\nAKA other\nSCRIPT_ID 7\nDATA\n0x41 0x410\n300 5\nENDDATA\n"
                             "CHARMAP second\nDATA\n0x42 0x42\n");
    CodePageArray a;
    a.ReadCharmapFile(dir / "c.txt");
    ASSERT_EQ(a.GetCount(), 2);
    int32_t t = a.FindIndexByName("Test", false);
    ASSERT_GT(t, 0);
    EXPECT_EQ(a.GetCodePage(t)->CodeToUnicode(0x41), 0x410);
    EXPECT_EQ(a.FindIndexByName("other", false), t);
    // Neither map is a Windows default, yet a usable page index is still given.
    EXPECT_GT(a.GetDefaultIndex(false), 0);
    std::string shown;
    SetCatalogueMessageHandler([&](const std::string& s) { shown = s; });
    a.ReadCharmapFile(dir / "none.txt");
    EXPECT_NE(shown.find("none.txt' needed by Pixmarque not found."), std::string::npos);
    // The handler writes to a local string, so it is taken out before that string goes away.
    SetCatalogueMessageHandler(nullptr);
    std::filesystem::remove_all(dir);
}

// The Windows character set of a page of the shipped catalogue: the set that
// holds the page's letters, by the page's name where the script it is most
// like would give another set (ISO 8859-2 is most like Mac Central European,
// whose script's first set is Baltic), else by its script. (The pages are
// read from their files: the program's catalogue stays as it is.)
TEST(CodePageCharsets, APageGivesTheSetOfItsLetters)
{
    const struct
    {
        const char* file;
        int32_t charset;
    } cases[] = {
        {"ISO/iso8859-1.cpg", 0},
        {"ISO/iso8859-2.cpg", 238},
        {"ISO/iso8859-3.cpg", 162},
        {"ISO/iso8859-5.cpg", 204},
        {"ISO/iso8859-8.cpg", 177},
        {"ISO/iso8859-9.cpg", 162},
        {"ISO/iso8859-11.cpg", 222},
        {"ISO/iso8859-13.cpg", 186},
        {"ISO/iso8859-16.cpg", 238},
        {"ISO/koi8-r.cpg", 204},
        {"ISO/jisx0201.cpg", 128},
        {"DOS/mik.cpg", 204},
        {"DOS/cp1125.cpg", 204},
        {"Windows/cp1250.cpg", 238},
        {"Windows/cp1254.cpg", 162},
        {"Windows/cp1257.cpg", 186},
        {"Windows/cp874.cpg", 222},
        {"Macintosh/macroman.cpg", 0},
        {"Macintosh/macce.cpg", 238},
        {"Macintosh/maccyrillic.cpg", 204},
        {"Macintosh/macgreek.cpg", 161},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::ifstream in(RepoData() / "codepage" / c.file, std::ios::binary);
        ASSERT_TRUE(in);
        std::string first;
        // Takes the header line off the stream, so the rest of the file can go to ParseLines as
        // mapping lines.
        std::getline(in, first);
        const size_t semicolon = first.find(';');
        ASSERT_NE(semicolon, std::string::npos);
        std::string name = first.substr(semicolon + 1);
        // Trims the name on both sides, including a carriage return at the end. If nothing but
        // spaces is left, both erase calls end up clearing the string.
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of("\r ") + 1);
        CCodePage page(name.c_str());
        DataTextFile file;
        // Reads from where getline stopped, which is the second line of the file.
        file.OpenBytes(std::string(std::istreambuf_iterator<char>(in), {}));
        page.ParseLines(file);
        // The name taken from the header matters here as well as the mapping, since the charset
        // may be chosen by either.
        EXPECT_EQ(CharsetForCodePage(&page), c.charset) << name;
    }
}
