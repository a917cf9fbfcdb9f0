/*
 * Checks the translation between glyph names and Unicode values, and the search for the data files
 * that hold such tables. A table is read from a text file or filled by calls, then queried in both
 * directions; names of the uniXXXX and uXXXXX forms work without an entry. The fixture writes one
 * small file covering the line forms and reads it before each of its tests. The shipped table is
 * compared with the glyph list of fontTools, which therefore has to be installed. Tests that write
 * files use a scratch directory of their own and remove it at the end.
 */
#include "outline/font/FindDataFile.h"
#include "outline/font/NAMETABLE.h"
#include "tests/common/CataloguesTestUtil.h"
#include "tests/common/ReferenceCounts.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <map>

using namespace cattest;

// The "uni" form takes exactly four hexadecimal digits, so uni00410 fails, while the "u" form also
// takes longer values such as u1F600 but not the single digit of u1. The prefix must be lower
// case. A null name gives -1 like any other name that does not parse.
TEST(ParseUnicodeName, Table)
{
    struct Case
    {
        const char* name;
        int32_t value;
    } cases[] = {
        {"uni0041", 0x41}, {"u0041", 0x41},  {"uni00410", -1}, {"uniGGGG", -1},
        {"U0041", -1},     {"u1", -1},       {"u1F600", 0x1F600}, {"uniFFFF", 0xFFFF},
        {"u10FFFF", 0x10FFFF},
        // Values beyond Unicode and surrogates name no character.
        {"u12345678", -1}, {"u110000", -1}, {"uniD800", -1}, {"uDFFF", -1},
        {"A", -1},         {"", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseUnicodeName(c.name), c.value) << c.name;
    EXPECT_EQ(ParseUnicodeName(nullptr), -1);
}

class NameTableFile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = ScratchDir("nametable");
        path = dir / "names.nam";
        // Codes may be hexadecimal or decimal, so 65 is a third entry for 0x41. A name marked "!"
        // is found by name but is not given out for its code. The last three lines have a negative
        // code, no name, and a mark without a name.
        WriteFile(path, "%%KEROVIA NAMETABLE\n"
                        "% comment\n"
                        "0x0041 A\n"
                        "0x0041 !Aalt\n"
                        "65 Alpha\n"
                        "0x1F600 grinning\n"
                        "0x00C5 Aring\r\n"
                        "0x212B !Aring\n"
                        "-5 negative\n"
                        "0x0042\n"
                        "0x0043 !\n");
        ASSERT_TRUE(table.ReadFile(path));
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir, path;
    NAMETABLE table;
};

TEST_F(NameTableFile, CodeToName)
{
    // Where no unmarked name exists, one is made from the code: four digits after "uni" up to
    // 0xFFFF, "u" above it. 0x212B has only the marked Aring, so it yields uni212B.
    char buf[64];
    struct Case
    {
        uint32_t code;
        const char* name;
    } cases[] = {{0x41, "A"}, {0xC5, "Aring"}, {0x1F600, "grinning"}, {0x42, "uni0042"},
                 {0x212B, "uni212B"}, {0x1F601, "u1F601"}};
    for (const auto& c : cases)
    {
        ASSERT_EQ(table.GlyphNameFor(buf, c.code), 1);
        EXPECT_STREQ(buf, c.name);
    }
    // 0xFFFF is refused, and a refusal must leave the caller's buffer as it was; the text put
    // there first makes a stray write visible.
    std::snprintf(buf, sizeof buf, "untouched");
    EXPECT_EQ(table.GlyphNameFor(buf, 0xFFFF), 0);
    EXPECT_STREQ(buf, "untouched");
}

TEST_F(NameTableFile, NameToCode)
{
    struct Case
    {
        const char* name;
        int32_t code;
    } cases[] = {{"A", 0x41}, {"Aalt", 0x41}, {"Alpha", 0x41}, {"grinning", 0x1F600},
                 {"uni0041", 0x41}, {"nothing", -1}, {"negative", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(table.UnicodeForName(c.name), c.code) << c.name;
    // A null name gives 0xFFFF, unlike the -1 of an unknown name, so callers have to tell the two
    // results apart.
    EXPECT_EQ(table.UnicodeForName(nullptr), 0xFFFF);
    // The leftover 99 shows that the list is replaced and not appended to. Aring has two codes,
    // 0xC5 and the marked 0x212B, and the count returned equals the list's size.
    std::vector<int32_t> out{99};
    EXPECT_EQ(table.UnicodesForName("Aring", out), 2);
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(table.UnicodesForName("uniFFFF", out), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(table.FindName("C"), -1); // "!" alone is dropped
}

TEST_F(NameTableFile, WriteReadsBack)
{
    auto out = dir / "written.nam";
    ASSERT_TRUE(table.WriteFile(out));
    NAMETABLE again;
    ASSERT_TRUE(again.ReadFile(out));
    ASSERT_EQ(again.GetCount(), table.GetCount());
    char a[64], b[64];
    // 0x212B checks that the "!" mark survives writing: without it the second table would answer
    // Aring instead of uni212B.
    for (uint32_t c : {0x41u, 0xC5u, 0x212Bu, 0x1F600u})
    {
        table.GlyphNameFor(a, c);
        again.GlyphNameFor(b, c);
        EXPECT_STREQ(a, b);
    }
}

TEST(NameTableRead, WrongKeywordEmptiesAndMissingFileKeeps)
{
    auto dir = ScratchDir("nametable2");
    WriteFile(dir / "good.nam", "%%KEROVIA NAMETABLE\n0x41 A\n");
    WriteFile(dir / "bad.nam", "%%KEROVIA NAMES\n0x41 A\n");
    NAMETABLE t;
    ASSERT_TRUE(t.ReadFile(dir / "good.nam"));
    EXPECT_EQ(t.GetCount(), 1);
    // A failed read does not keep the old contents: the entry from good.nam is gone although
    // bad.nam has a well-formed line for A.
    EXPECT_FALSE(t.ReadFile(dir / "bad.nam"));
    EXPECT_EQ(t.GetCount(), 0);
    std::filesystem::remove_all(dir);
}

TEST(FindDataFile, SearchOrderAndCase)
{
    auto dir = ScratchDir("finddata");
    // The order of this list is the search order. X.NAM exists in folders 0 and 2 with different
    // case, so the first result shows both the order and the case-blind match.
    std::vector<std::filesystem::path> folders{dir / "sharedUser", dir / "appUser", dir / "sharedPC", dir / "appPC"};
    WriteFile(folders[2] / "mapping" / "X.NAM", "pc");
    WriteFile(folders[0] / "Mapping" / "x.nam", "user");
    WriteFile(folders[3] / "mapping" / "only.nam", "app");
    SetDataFolders(folders);
    std::filesystem::path out;
    ASSERT_EQ(FindDataFile(out, "mapping", "X.NAM"), 1);
    EXPECT_EQ(out, folders[0] / "Mapping" / "x.nam"); // the user's shared folder first, case ignored
    ASSERT_EQ(FindDataFile(out, "mapping", "only.nam"), 1);
    EXPECT_EQ(out, folders[3] / "mapping" / "only.nam");
    EXPECT_EQ(FindDataFile(out, "mapping", "absent.nam"), 0);
    EXPECT_EQ(out, folders[3] / "mapping" / "absent.nam"); // the last path tried
    // The folder list outlives this test, so it is cleared before the directories it names are
    // removed.
    SetDataFolders({});
    std::filesystem::remove_all(dir);
}

TEST(FindPlatformName, Table)
{
    EXPECT_EQ(FindPlatformName("Windows 1252"), 2);
    EXPECT_EQ(FindPlatformName("windows"), -1);
    EXPECT_EQ(FindPlatformName("Adobe Standard"), 0);
    EXPECT_EQ(FindPlatformName("Macintosh Roman"), 1);
    EXPECT_EQ(FindPlatformName(nullptr), -1);
}

// Every name of the shipped table has the Adobe Glyph List's value.
TEST(ShippedNameTable, AgreesWithAdobeGlyphList)
{
    if (!HavePythonModule("fontTools.agl"))
        GTEST_FAIL() << "fontTools is not installed";
    NAMETABLE t;
    ASSERT_TRUE(t.ReadFile(RepoData() / "mapping" / "STANDARD.NAM"));
    // One entry for each line of a value and a name.
    ASSERT_EQ(t.GetCount(), pmtest::CountFromOutput("grep -c '^0x' " +
                                                    pmtest::QuotedPath(RepoData() / "mapping" / "STANDARD.NAM")));
    auto dir = ScratchDir("agl");
    auto dump = dir / "agl.txt";
    // Each output line is a name followed by its values in hexadecimal, separated by blanks; a
    // name for a sequence has several values.
    std::string cmd = "/usr/bin/python3 -c \"from fontTools import agl\n"
                      "for n, v in agl.LEGACY_AGL2UV.items():\n"
                      "    print(n, ' '.join('%X' % x for x in v))\" > " + dump.string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::map<std::string, std::vector<int32_t>> aglValues;
    std::ifstream in(dump);
    std::string name, rest;
    while (in >> name && std::getline(in, rest))
    {
        std::vector<int32_t> v;
        const char* p = rest.c_str();
        char* end;
        // strtol skips the blanks and moves end past each number; when it finds no further number,
        // end stays at p and the loop stops.
        while (true)
        {
            long x = std::strtol(p, &end, 16);
            if (end == p)
                break;
            v.push_back(static_cast<int32_t>(x));
            p = end;
        }
        aglValues[name] = v;
    }
    // An almost empty dump would let the loop below pass without comparing much.
    ASSERT_GT(aglValues.size(), 4000u);
    size_t single = 0;
    for (const auto& [n, v] : aglValues)
    {
        // Names of sequences of several characters have no single value.
        if (v.size() != 1)
        {
            EXPECT_EQ(t.FindName(n.c_str()), -1) << n;
            continue;
        }
        ++single;
        EXPECT_EQ(t.UnicodeForName(n.c_str()), v[0]) << n;
    }
    for (int32_t i = 0; i < t.GetCount(); ++i)
        EXPECT_TRUE(aglValues.count(t.GetEntry(i).name)) << t.GetEntry(i).name;
    // Names with a single value were all found and the table holds no unknown names, so equal
    // counts also rule out a name entered twice.
    EXPECT_EQ(static_cast<size_t>(t.GetCount()), single);
    std::filesystem::remove_all(dir);
}

TEST(NameTable, EnteredNamesTakeTheirCodes)
{
    // A known name takes the new code; an unknown one is added once, the
    // last of its codes kept; the code index follows.
    NAMETABLE table;
    table.AddEntry("A", 0x100, false);
    // The last two pairs, an empty name and a negative code, are dropped, which leaves the two
    // entries counted below.
    table.EnterNames({{"A", 0x41}, {"zz", 0x300}, {"zz", 0x301}, {"", 0x302}, {"neg", -1}});
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.GetEntry(table.FindName("A")).code, 0x41);
    EXPECT_EQ(table.GetEntry(table.FindName("zz")).code, 0x301);
    char buf[64];
    ASSERT_EQ(table.GlyphNameFor(buf, 0x301), 1);
    EXPECT_STREQ(buf, "zz");
    ASSERT_EQ(table.GlyphNameFor(buf, 0x41), 1);
    EXPECT_STREQ(buf, "A");
}
