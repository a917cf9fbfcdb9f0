/*
 * Checks the table of slot names and codes of an encoding, the reader that fills it from a text
 * file, and the sorted list of encoding files found in folders. Names are turned into codes, and
 * code page values into names, through the one global name table, so tests that need it install a
 * small table of their own for as long as they run. Tests that read files write them to a scratch
 * folder first and remove it at the end.
 */
#include "outline/font/CodePageTable.h"
#include "outline/font/ENCODING.h"
#include "outline/font/ENCODINGFILES.h"
#include "outline/font/FindDataFile.h"
#include "outline/font/NAMETABLE.h"
#include "tests/common/CataloguesTestUtil.h"
#include "tests/common/ReferenceCounts.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace cattest;

namespace
{
// Makes its own table the global one for the lifetime of the object. The destructor sets the
// pointer to null and does not restore an earlier table, so two of these must not be alive at
// once. The object has to outlive the calls that look names up.
struct GlobalTable
{
    NAMETABLE table;
    GlobalTable(const char* lines)
    {
        auto dir = ScratchDir("enc_names");
        WriteFile(dir / "n.nam", std::string("%%KEROVIA NAMETABLE\n") + lines);
        table.ReadFile(dir / "n.nam");
        std::filesystem::remove_all(dir);
        GlobalNameTable = &table;
    }
    ~GlobalTable() { GlobalNameTable = nullptr; }
};
} // namespace

// A slot's generated name is "_" and at least four digits of its number,
// slots past 9999 and below 0 included.
TEST(ENCODING, SlotNameOfEveryWidth)
{
    // The width of four counts the minus sign, so -1 gives "_-001" with three digits, while -12345
    // is already wider and gets no padding.
    const struct
    {
        int32_t slot;
        const char* name;
    } cases[] = {{0, "_0000"},    {7, "_0007"},     {42, "_0042"},     {255, "_0255"},   {1000, "_1000"},
                 {9999, "_9999"}, {10000, "_10000"}, {65535, "_65535"}, {-1, "_-001"}, {-12345, "_-12345"}};
    for (const auto& c : cases) {
        char buf[16];
        EXPECT_STREQ(FormatSlotName(buf, c.slot), c.name) << c.slot;
    }
}

TEST(ENCODING, NewClearAndSlotNames)
{
    ENCODING e;
    EXPECT_EQ(e.GetCount(), 256);
    // A new encoding has 256 slots but no codes at all. Clear, further down, leaves 256 codes of
    // -1 instead.
    EXPECT_EQ(e.GetCodeCount(), 0);
    EXPECT_EQ(e.GetName(0), nullptr);
    EXPECT_EQ(e.GetName(-1), nullptr);
    EXPECT_EQ(e.GetName(256), nullptr);
    EXPECT_EQ(e.NameEmptySlots(), 256);
    EXPECT_STREQ(e.GetName(0), "_0000");
    EXPECT_STREQ(e.GetName(32), "_0032");
    EXPECT_STREQ(e.GetName(255), "_0255");
    // Naming a slot past the end grows the table just far enough: slot 299 makes 300 slots.
    // kMaxSlots itself is already out of range.
    ASSERT_TRUE(e.SetName(299, "far"));
    EXPECT_EQ(e.GetCount(), 300);
    EXPECT_FALSE(e.SetName(ENCODING::kMaxSlots, "too far"));
    EXPECT_FALSE(e.SetName(-1, "negative"));
    e.Clear();
    EXPECT_EQ(e.GetCount(), 256);
    EXPECT_EQ(e.GetCodeCount(), 256);
    EXPECT_EQ(e.GetCode(10), -1);
}

TEST(ENCODING, FindNameExcept)
{
    ENCODING e;
    e.SetName(7, "A");
    // The position works both ways: on entry it is the slot to leave out of the search, on return
    // the slot found or -1. With slot 7 left out, the only "A" is not found; with -1 no slot is
    // left out.
    int32_t pos = 7;
    EXPECT_EQ(e.FindNameExcept("A", pos), 0);
    EXPECT_EQ(pos, -1);
    pos = -1;
    EXPECT_EQ(e.FindNameExcept("A", pos), 1);
    EXPECT_EQ(pos, 7);
    EXPECT_EQ(e.HasName(nullptr), 0);
}

TEST(ENCODING, UpdateCodesThroughNameTable)
{
    // The name table knows only "A". The code of uni00E9 therefore comes from the digits in the
    // name, an unknown name gives -1, and a slot without a name gives 0xFFFF, which keeps the two
    // cases apart.
    GlobalTable g("0x41 A\n");
    ENCODING e;
    e.SetName(0, "A");
    e.SetName(1, "nosuchname");
    e.SetName(2, "uni00E9");
    e.UpdateCodes();
    EXPECT_EQ(e.GetCode(0), 0x41);
    EXPECT_EQ(e.GetCode(1), -1);
    EXPECT_EQ(e.GetCode(2), 0xE9);
    EXPECT_EQ(e.GetCode(3), 0xFFFF);
}

TEST(ENCODING, AssignSetNamesAndMatch)
{
    ENCODING a;
    a.SetName(65, "A");
    // Slot 300 tells the two copies apart: Assign cuts the result to 256 slots and fills the
    // unnamed ones with generated names, while SetNames keeps the slot.
    a.SetName(300, "beyond");
    a.SetCode(65, 0x41);
    ENCODING b;
    EXPECT_EQ(b.Assign(nullptr), 0);
    ASSERT_EQ(b.Assign(&a), 1);
    EXPECT_EQ(b.GetCount(), 256);
    EXPECT_STREQ(b.GetName(65), "A");
    EXPECT_STREQ(b.GetName(64), "_0064");
    EXPECT_EQ(b.GetCode(65), 0x41);
    ENCODING c;
    ASSERT_EQ(c.SetNames(&a), 1);
    EXPECT_STREQ(c.GetName(300), "beyond");
    EXPECT_EQ(c.MatchesNames(&a), 1);
    ENCODING d;
    d.SetName(65, "B");
    EXPECT_EQ(c.MatchesNames(&d), 0);
}

TEST(ENCODING, FromCodePageKeepsUndefinedSlots)
{
    GlobalTable g("0x41 A\n0x20AC Euro\n");
    ENCODING e;
    // Slot 200 is 0xC8, which page 3 defines, so "kept" is overwritten. The name table has no
    // entry for that value, and the slot gets uni00C8.
    e.SetName(200, "kept");
    ENCODING::FromCodePage(3, &e, nullptr);
    EXPECT_STREQ(e.GetName(65), "A");
    EXPECT_STREQ(e.GetName(0x80), "Euro");
    EXPECT_STREQ(e.GetName(0xC8), "uni00C8");
    ENCODING copy;
    ENCODING::FromCodePage(0, &copy, &e);
    EXPECT_STREQ(copy.GetName(65), "A");
}

TEST(ENCODING, ReadFileSlotCounter)
{
    auto dir = ScratchDir("encread");
    // B has no number and takes 66, the slot after A. C lands on 67, not on 10. The second A is
    // dropped because that name already stands, and "neg" and "big" are dropped for their numbers,
    // so slot 68 keeps its generated name and the table does not grow.
    WriteFile(dir / "a.enc", "%%KEROVIA ENCODING: 1; Test\n"
                             "% comment 12\n"
                             "A 65\n"
                             "B\n"
                             "C, 10\n"
                             "A 70\n"
                             "_0068 3\n"
                             "   \n"
                             "neg -4\n"
                             "big 70000\n");
    ENCODING e;
    EXPECT_EQ(e.ReadFile(dir / "a.enc"), 1);
    EXPECT_STREQ(e.GetName(65), "A");
    EXPECT_STREQ(e.GetName(66), "B");
    EXPECT_STREQ(e.GetName(67), "C");
    EXPECT_STREQ(e.GetName(68), "_0068"); // a generated name still standing is not taken again
    EXPECT_STREQ(e.GetName(12), "_0012");
    EXPECT_EQ(e.GetCount(), 256);
    ENCODING missing;
    // A file that cannot be found still gives 1 and leaves the generated names in the slots.
    EXPECT_EQ(missing.ReadFile(dir / "none.enc"), 1);
    EXPECT_STREQ(missing.GetName(5), "_0005");
    std::filesystem::remove_all(dir);
}

TEST(ENCODING, ReadFileNamesHighSlotsOnceEach)
{
    // A slot far up, then thousands of names after it: each lands once, a
    // name already standing (read or generated) is not taken again, and a
    // generated name that was replaced may be taken by a later line.
    std::string text = "%%KEROVIA ENCODING: 1; Big\nfirst 58000\n";
    // The names n0 to n6999 follow slot 58000 and fill 58001 to 65000. None of the four lines
    // added after them takes a slot, so the count ends at 65001.
    for (int i = 0; i < 7000; ++i)
        text += "n" + std::to_string(i) + "\n";
    text += "n5\n_0068\n_0001 1\nfirst\n";
    auto dir = ScratchDir("encbig");
    WriteFile(dir / "big.enc", text);
    ENCODING e;
    EXPECT_EQ(e.ReadFile(dir / "big.enc"), 1);
    EXPECT_STREQ(e.GetName(58000), "first");
    EXPECT_STREQ(e.GetName(58001), "n0");
    EXPECT_STREQ(e.GetName(65000), "n6999");
    EXPECT_STREQ(e.GetName(65001), nullptr); // n5 and _0068 stand already
    EXPECT_STREQ(e.GetName(68), "_0068");
    EXPECT_EQ(e.GetCount(), 65001);

    // X takes slot 68, which frees the name _0068. The next line asks for slot 0 but lands on 69,
    // since a number behind the counter does not move it back. The third line repeats a name that
    // now stands and is dropped.
    WriteFile(dir / "swap.enc", "%%KEROVIA ENCODING: 1; Swap\nX 68\n_0068 0\n_0068 0\n");
    ENCODING swap;
    EXPECT_EQ(swap.ReadFile(dir / "swap.enc"), 1);
    EXPECT_STREQ(swap.GetName(68), "X");
    EXPECT_STREQ(swap.GetName(69), "_0068"); // free again once slot 68 was renamed
    EXPECT_STREQ(swap.GetName(70), "_0070");
    std::filesystem::remove_all(dir);
}

TEST(ENCODINGFILES, HeadersGroupsAndOrder)
{
    auto dir = ScratchDir("encfiles");
    // The spaces before the name are trimmed. This file has no group line and still gets the group
    // "Windows", while "plain" gets an empty one.
    WriteFile(dir / "encoding" / "w.enc", "%%KEROVIA ENCODING: 1;   Windows Latin\nA 65\n");
    WriteFile(dir / "encoding" / "Legacy" / "l.enc", "%%KEROVIA ENCODING: 5; Adobe Legacy\n%%GROUP: Legacy\nA 65\n");
    WriteFile(dir / "encoding" / "x" / "n.enc", "%%KEROVIA ENCODING: 7; plain\nA 65\n");
    // One header lacks the colon and the other the semicolon. Both files are left out, so five
    // files give three entries.
    WriteFile(dir / "encoding" / "x" / "bad.enc", "%%KEROVIA ENCODING 7; bad\n");
    WriteFile(dir / "encoding" / "x" / "nosemi.enc", "%%KEROVIA ENCODING: 7 nosemi\n");
    ENCODINGFILES files;
    ASSERT_EQ(files.ScanFolders(dir), 1);
    ASSERT_EQ(files.GetCount(), 3);
    EXPECT_STREQ(files.Get(0).group, "Legacy");
    EXPECT_STREQ(files.Get(1).name, "Windows Latin");
    EXPECT_STREQ(files.Get(1).group, "Windows");
    EXPECT_EQ(files.Get(1).id, 1);
    EXPECT_STREQ(files.Get(2).group, "");
    // The second argument is the id to match, and -1 accepts whatever id the entry has. "plain"
    // has id 7, so asking for it with 5 finds nothing.
    EXPECT_EQ(files.FindByName("windows latin", -1), 1);
    EXPECT_EQ(files.FindByName("plain", 5), -1);
    // A later scan of a file with the same name and id replaces the entry.
    auto dir2 = ScratchDir("encfiles2");
    WriteFile(dir2 / "encoding" / "w2.enc", "%%KEROVIA ENCODING: 1; Windows Latin\nB 66\n");
    ASSERT_EQ(files.ScanFolders(dir2), 1);
    EXPECT_EQ(files.GetCount(), 3);
    ENCODING e;
    EXPECT_EQ(files.LoadById(&e, 1, true), 1);
    EXPECT_STREQ(e.GetName(66), "B");
    // An unknown id gives 0, yet the encoding does not keep its old content: slot 66 goes from B
    // back to its generated name.
    EXPECT_EQ(files.LoadById(&e, 99, true), 0);
    EXPECT_STREQ(e.GetName(66), "_0066");
    EXPECT_EQ(files.ScanFolders(dir / "none"), 0);
    std::filesystem::remove_all(dir);
    std::filesystem::remove_all(dir2);
}

TEST(ENCODINGFILES, ShippedEncodings)
{
    ENCODINGFILES files;
    ASSERT_EQ(files.ScanFolders(RepoData()), 1);
    // Every shipped encoding file.
    ASSERT_EQ(files.GetCount(), pmtest::CountFromOutput("find " + pmtest::QuotedPath(RepoData() / "encoding") +
                                                        " -type f -iname '*.enc' | grep -c ."));
    ENCODING e;
    ASSERT_EQ(files.LoadById(&e, 2, true), 1);
    EXPECT_STREQ(e.GetName(0x41), "A");
    EXPECT_STREQ(e.GetName(0xA4), "fraction");
    ASSERT_EQ(files.LoadById(&e, 1, true), 1);
    EXPECT_STREQ(e.GetName(0x80), "Euro");
    // The names loaded for id 1 must lead back to the entry they came from; both calls return
    // positions in the sorted list.
    EXPECT_EQ(files.FindMatch(e), files.FindByName("Windows Latin 1 (1252)", 1));
}

TEST(ENCODINGFILES, SortOrderTable)
{
    auto rec = [](const char* name, const char* group) {
        ENCODINGFILE f;
        std::strncpy(f.name, name, sizeof f.name - 1);
        std::strncpy(f.group, group, sizeof f.group - 1);
        return f;
    };
    struct Case
    {
        ENCODINGFILE a, b;
        int sign;
    } cases[] = {
        {rec("Z", "Latin"), rec("A", ""), -1},      // a group before none
        {rec("B", "Latin"), rec("A", "latin"), 1},   // same group ignoring case: by name
        {rec("A", "Beta"), rec("B", "Alpha"), 1},    // different groups: by group
        {rec("a", ""), rec("B", ""), 1},             // names byte-wise, case-sensitive
        {rec("Same", "G"), rec("Same", "G"), 0},
    };
    for (const auto& c : cases)
    {
        // Only the sign of the result is part of the contract, so it is reduced to -1, 0 or 1
        // before comparing. In the byte-wise case 'a' (0x61) sorts after 'B' (0x42).
        int r = CompareEncodingFiles(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a.name << " " << c.b.name;
    }
}
