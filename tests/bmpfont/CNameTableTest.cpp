/*
 * Checks the table that maps glyph names to 16-bit Unicode values and back, along with the
 * registry of eight-character identifiers loaded beside it. Most tests write small text files into
 * a scratch directory, load them and query the result; one reads the table from the repository's
 * data, and the last asks from two threads at once. Names are numbered from 1, so 0 means a name
 * was not found, while 0xFFFF means no value was found. Loading a name table reports success, and
 * a failed load still leaves the object usable for queries.
 */
#include "bmpfont/CNameTable.h"
#include "bmpfont/CatalogueMessages.h"
#include "bmpfont/CCodePage.h"
#include "tests/common/CataloguesTestUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace cattest;

// Loads both files afresh for each test, so the numbers expected below depend on the order and the
// faults of the lines written here.
class NameTableLoaded : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = ScratchDir("cnametable");
        // A is the first plain name of 0x41 and becomes its own name; Alpha is merely read. A
        // leading ! marks an alternative, so 0x42 is called B although Bee comes earlier. The
        // value beyond 16 bits and the empty name add nothing, which leaves four names.
        WriteFile(dir / "t.nam", "%%KEROVIA NAMETABLE\n"
                                 "0x0041 A\n"
                                 "0x0041 Alpha\n"
                                 "0x0042 !Bee\n"
                                 "0x0042 !A\n"
                                 "0x0042 B\n"
                                 "0x10000 big\n"
                                 "0x0043 !\n");
        ASSERT_TRUE(table.LoadNameTable(dir / "t.nam"));
        // The entry whose value lacks 0x is not kept, so four of the five lines count.
        WriteFile(dir / "g.dat", "%%KEROVIA GCGID REGISTRY\n"
                                 "LA020000 0x0041\n"
                                 "SP010000 0x0020\n"
                                 "LA010000 0x0061\n"
                                 "NOPREFIX 0041\n"
                                 "LONGNAME9X 0x0042\n");
        table.LoadGcgidRegistry(dir / "g.dat");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    CNameTable table;
};

TEST_F(NameTableLoaded, PrimaryAndAlternativeNames)
{
    EXPECT_EQ(table.GetGlyphName(0x41), "A");
    EXPECT_EQ(table.FindUnicode("Alpha", false), 0x41);
    EXPECT_EQ(table.FindUnicode("Bee", false), 0x42);
    EXPECT_EQ(table.FindUnicode("A", false), 0x41); // an alternative of a known name adds nothing
    EXPECT_EQ(table.GetGlyphName(0x42), "B");
    EXPECT_EQ(table.GetGlyphName(0xE000), "uniE000");
    // A value without a name in the file gets uni and four hexadecimal digits. The names for the
    // control values are also stored in the table, so uni001F is found without parsing.
    EXPECT_EQ(table.GetGlyphName(0x1F), "uni001F");
    EXPECT_EQ(table.FindUnicode("uni001F", false), 0x1F);
    EXPECT_EQ(table.FindName("big"), 0);
}

// Names are numbered in the order the file first gives them; the index
// orders them by their bytes.
TEST_F(NameTableLoaded, NumbersInFileOrderIndexInNameOrder)
{
    ASSERT_EQ(table.GetCount(), 4 + 32); // and the 32 control names made after the file
    const char* numbered[] = {"A", "Alpha", "Bee", "B", "uni0000"};
    for (int32_t n = 1; n <= 5; ++n)
        EXPECT_STREQ(table.GetName(n), numbered[n - 1]) << n;
    EXPECT_EQ(table.GetUnicode(3), 0x42);
    // Positions in the index start at 0 but hold numbers that start at 1. B, number 4, sorts
    // before Bee, number 3.
    const int32_t sorted[] = {1, 2, 4, 3, 5};
    for (int32_t k = 0; k < 5; ++k)
        EXPECT_EQ(table.GetSortedNumber(k), sorted[k]) << k;
}

TEST_F(NameTableLoaded, HexadecimalNames)
{
    // With parsing on, four hexadecimal digits at the end of a name give its value, but something
    // must stand before them: A.beef is read and beef alone is not. The last four characters of
    // cute4 are not all hexadecimal. With parsing off, uni0041 fails because the table knows 0x41
    // only as A and Alpha.
    struct Case
    {
        const char* name;
        bool parse;
        uint16_t value;
    } cases[] = {{"uni0041", true, 0x41}, {"uni0041", false, 0xFFFF}, {"cute4", true, 0xFFFF},
                 {"A.beef", true, 0xBEEF}, {"beef", true, 0xFFFF}, {nullptr, true, 0xFFFF}};
    for (const auto& c : cases)
        EXPECT_EQ(table.FindUnicode(c.name, c.parse), c.value) << (c.name ? c.name : "null");
}

TEST_F(NameTableLoaded, GcgidRegistry)
{
    EXPECT_EQ(table.GcgidCount(), 4);
    // Registry numbers follow name order, not file order: LA010000 is third in the file but first
    // here, and LONGNAME comes third after LA020000.
    EXPECT_EQ(table.FindGcgid("LA010000"), 1);
    // The name looked up is not cut to eight characters, so the longer form finds nothing.
    EXPECT_EQ(table.FindGcgid("LONGNAME9"), 0);
    EXPECT_EQ(table.FindGcgid("LONGNAME"), 3); // the registry keeps the first 8 characters
    EXPECT_EQ(table.GcgidToUnicode("LA020000"), 0x41);
    EXPECT_EQ(table.GcgidToUnicode("NOPREFIX"), 0xFFFF);
    // Only the low 16 bits of the value count here, so 0x10020 finds the entry for 0x0020.
    ASSERT_NE(table.FindGcgidByUnicode(0x10020), nullptr);
    EXPECT_STREQ(table.FindGcgidByUnicode(0x10020)->name, "SP010000");
}

// The usual "0xUUUU name" line and its near forms read as "%i %s" reads them.
TEST(CNameTable, LineForms)
{
    auto dir = ScratchDir("cnametable3");
    // The number takes every hexadecimal digit it can: in 0x0048Aitch the A joins it, giving 0x48A
    // and the name itch, while in 0x004Bkay it stops at the k. Without 0x, 73 is decimal. The name
    // ends at the first blank, the carriage return is not part of Jay, and a line starting with %
    // is skipped.
    WriteFile(dir / "forms.nam", "%%KEROVIA NAMETABLE\n"
                                 "0x0044 Dee\n"
                                 "0x45\tEe\n"
                                 "0x0046  Eff  trailing words\n"
                                 "0x0047\vGee\n"
                                 "0x0048Aitch\n"
                                 "0x004Bkay\n"
                                 "73 Decimal\n"
                                 "0x0049\n"
                                 "0x004A !Jay\r\n"
                                 "%0x004D Comment\n");
    CNameTable t;
    ASSERT_TRUE(t.LoadNameTable(dir / "forms.nam"));
    const struct
    {
        const char* name;
        uint16_t value;
    } cases[] = {{"Dee", 0x44}, {"Ee", 0x45},    {"Eff", 0x46},     {"trailing", 0xFFFF}, {"Gee", 0x47},
                 {"itch", 0x48A}, {"kay", 0x4B}, {"Bkay", 0xFFFF}, {"Decimal", 73},      {"Jay", 0x4A},
                 {"Comment", 0xFFFF}};
    for (const auto& c : cases)
        EXPECT_EQ(t.FindUnicode(c.name, false), c.value) << c.name;
    EXPECT_EQ(t.GetGlyphName(0x4A), "uni004A"); // an alternative name is no value's own
    std::filesystem::remove_all(dir);
}

TEST(CNameTable, MissingFileAndWrongHeader)
{
    std::string shown;
    // The handler refers to the local string, so it must be taken out again before the test ends.
    SetCatalogueMessageHandler([&](const std::string& t) { shown = t; });
    CNameTable t;
    EXPECT_FALSE(t.LoadNameTable("/nonexistent/STANDARD.NAM"));
    EXPECT_EQ(shown, "File '/nonexistent/STANDARD.NAM' needed by Pixmarque not found.");
    EXPECT_EQ(t.FindUnicode("A", false), 0xFFFF);
    EXPECT_EQ(t.GetGlyphName(0x41), "uni0041");
    SetCatalogueMessageHandler(nullptr);
    auto dir = ScratchDir("cnametable2");
    WriteFile(dir / "bad.nam", "%%KEROVIA NAMES\n0x41 A\n");
    EXPECT_FALSE(t.LoadNameTable(dir / "bad.nam"));
    // A wrong header stops the load before anything is stored, the control names included.
    EXPECT_EQ(t.GetCount(), 0);
    std::filesystem::remove_all(dir);
}

TEST(CNameTable, ShippedTable)
{
    CNameTable t;
    ASSERT_TRUE(t.LoadNameTable(RepoData() / "mapping" / "STANDARD.NAM"));
    struct Case
    {
        uint32_t value;
        const char* name;
    } cases[] = {{0x41, "A"}, {0x20AC, "Euro"}, {0xE9, "eacute"}, {0x3A9, "uni03A9"}, {0x2126, "Omega"},
                 {0x1F, "uni001F"}, {0x20, "space"}, {0xFB01, "uniFB01"}};
    // New glyphs are named as the AGL for new fonts names them; the other
    // AGL names are still read.
    for (const auto& c : cases)
        EXPECT_EQ(t.GetGlyphName(c.value), c.name) << std::hex << c.value;
    for (const auto& [name, value] : {std::pair<const char*, uint16_t>{"Omegagreek", 0x3A9}, {"controlUS", 0x1F},
                                      {"fi", 0xFB01}, {"nbspace", 0xA0}})
        EXPECT_EQ(t.FindUnicode(name, false), value) << name;
    EXPECT_EQ(t.FindUnicode("Aacute", false), 0xC1);
    t.LoadGcgidRegistry(RepoData() / "mapping" / "GCGID Registry.dat");
    EXPECT_EQ(t.GcgidCount(), 0);
    // Read again into the filled table, name by name: nothing changes.
    std::vector<std::pair<std::string, uint16_t>> before;
    // A snapshot of numbers, values and index order is kept, because a second load must neither
    // add names nor renumber them.
    for (int32_t n = 1; n <= t.GetCount(); ++n)
        before.emplace_back(t.GetName(n), t.GetUnicode(n));
    std::vector<int32_t> sortedBefore;
    for (int32_t k = 0; k < t.GetCount(); ++k)
        sortedBefore.push_back(t.GetSortedNumber(k));
    ASSERT_TRUE(t.LoadNameTable(RepoData() / "mapping" / "STANDARD.NAM"));
    ASSERT_EQ(t.GetCount(), static_cast<int32_t>(before.size()));
    for (int32_t n = 1; n <= t.GetCount(); ++n)
    {
        EXPECT_EQ(t.GetName(n), before[static_cast<size_t>(n - 1)].first);
        EXPECT_EQ(t.GetUnicode(n), before[static_cast<size_t>(n - 1)].second);
        // This holds only if no name occurs twice, since a name leads back to a single number.
        EXPECT_EQ(t.FindName(t.GetName(n)), n);
        EXPECT_EQ(t.GetSortedNumber(n - 1), sortedBefore[static_cast<size_t>(n - 1)]);
    }
    // Strictly rising order proves both the sorting by bytes and the absence of duplicates.
    for (int32_t k = 1; k < t.GetCount(); ++k)
        EXPECT_LT(std::string(t.GetName(t.GetSortedNumber(k - 1))), std::string(t.GetName(t.GetSortedNumber(k))));
}

// Names made for values outside the table, and the IBM code page of an AFP
// name, are values of their own: threads asking at once each get theirs.
TEST(NameResults, ThreadsAskingAtOnceGetTheirOwnAnswers)
{
    CNameTable empty;
    std::atomic<int> wrong{0};
    // The threads ask for different values, so an answer kept in storage they shared could show
    // one thread the other's text. Mismatches are counted in an atomic and judged after both
    // threads have ended.
    auto ask = [&](uint32_t value, const char* name, const char* afp, const char* ibm) {
        for (int i = 0; i < 20000; ++i) {
            if (empty.GetGlyphName(value) != name)
                ++wrong;
            if (IbmCodePageForAfpName(afp) != ibm)
                ++wrong;
        }
    };
    // Each thread gets its own set of arguments. The digits of T1H00037 come back as 37, without
    // their leading zeros.
    std::thread a(ask, 0xE001u, "uniE001", "T1V10500", "IBM-500");
    std::thread b(ask, 0x0410u, "uni0410", "T1H00037", "IBM-37");
    // Both joins must come before the count is read and before the table and counter, which the
    // threads use by reference, go out of scope.
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}
