/*
 * Drives the colour-table code from palette text up to the per-depth lists. Text is parsed into a
 * table, which then goes through a file and a stream and must come back with the same entries. A
 * scratch folder of palette files is next loaded beside the standard tables, and lookups, defaults
 * and combo-box rows are checked against that known mix. The last test covers the standard tables
 * by id and the choice of depth for a colour count.
 */
#include "bmpfont/ColorTableArray.h"
#include "core/LHandleStream.h"
#include "pixmap/RGBAColor.h"
#include "tests/common/CataloguesTestUtil.h"

#include <gtest/gtest.h>

using namespace cattest;

namespace
{
// Entries are four bytes apart and only the first three are compared. Nothing here checks the
// range, so entries must be non-null and i below its count.
std::array<int, 3> Entry(const CColorTable& t, int i)
{
    const uint8_t* e = t.entries->Entries() + 4 * i;
    return {e[0], e[1], e[2]};
}
} // namespace

TEST(CColorTable, PaletteLines)
{
    struct Case
    {
        const char* text;
        int result;
        int depth, count;
        // The entry at count - 1. A line with fewer than three numbers repeats its last one, so
        // "255 0" gives 255, 0, 0. Depth 2 holds four entries, so a fifth line is dropped, while a
        // short list keeps its own count. Refused rows leave this empty, as the loop skips them.
        std::array<int, 3> last;
    } cases[] = {
        {"%%KEROVIA PALETTE Greys\n2\n0\n85\n170\n255\n", 1, 2, 4, {255, 255, 255}},
        {"%%KEROVIA PALETTE Two\n2\n255 0\n", 1, 2, 1, {255, 0, 0}},
        {"%%KEROVIA PALETTE Three\n2\n255 0 128\n", 1, 2, 1, {255, 0, 128}},
        {"%%KEROVIA PALETTE Low\n2\n0x1FF\n", 1, 2, 1, {255, 255, 255}},
        {"%%KEROVIA PALETTE Slash\n2\n% comment\n10/20/30\n", 1, 2, 1, {10, 20, 30}},
        {"%%KEROVIA PALETTE Short\n8\n1\n2\n3\n", 1, 8, 3, {3, 3, 3}},
        {"%%KEROVIA PALETTE Cut\n2\n1\n2\n3\n4\n5\n", 1, 2, 4, {4, 4, 4}},
        {"%%KEROVIA PALETTE One\n1\n0\n", 0, 0, 0, {}},
        {"%%KEROVIA PALETTE Deep\n16\n0\n", 0, 0, 0, {}},
        {"%%KEROVIA PALETTE Zero\n0\n0\n", 0, 0, 0, {}},
        {"%%KEROVIA PALETTE Negative\n-3\n0\n", 0, 0, 0, {}},
        {"%%KEROVIA PALET\n2\n0\n", 0, 0, 0, {}},
    };
    for (const auto& c : cases)
    {
        CColorTable t;
        ASSERT_EQ(t.ReadBytes(c.text), c.result) << c.text;
        if (!c.result)
            continue;
        EXPECT_EQ(t.depth, c.depth) << c.text;
        ASSERT_NE(t.entries, nullptr);
        ASSERT_EQ(t.entries->count, c.count) << c.text;
        EXPECT_EQ(Entry(t, c.count - 1), c.last) << c.text;
    }
    CColorTable g;
    // The control byte and the space after it must not end up in the name.
    ASSERT_EQ(g.ReadBytes("%%KEROVIA PALETTE \x01 Greys\n2\n0\n85\n170\n255\n"), 1);
    EXPECT_STREQ(g.name, "Greys");
    g.ComputeIsGray();
    EXPECT_EQ(g.gray, 1);
}

TEST(CColorTable, WriteReadFileAndStream)
{
    auto dir = ScratchDir("ctable");
    CColorTable t;
    ASSERT_EQ(t.ReadBytes("%%KEROVIA PALETTE Mixed\n4\n10\n20 30\n40 50 60\n"), 1);
    ASSERT_EQ(t.WriteFile(dir / "m.dat"), 1);
    CColorTable back;
    ASSERT_EQ(back.ReadFile(dir / "m.dat"), 1);
    EXPECT_STREQ(back.name, "Mixed");
    EXPECT_EQ(back.depth, 4);
    ASSERT_EQ(back.entries->count, 3);
    EXPECT_EQ(Entry(back, 1), (std::array<int, 3>{20, 30, 30}));
    EXPECT_EQ(Entry(back, 2), (std::array<int, 3>{40, 50, 60}));
    CColorTable empty;
    EXPECT_EQ(empty.WriteFile(dir / "e.dat"), 0);

    // Writer and reader share one swap setting, so this shows that they agree, not what the byte
    // layout is.
    for (bool swap : {false, true})
    {
        LHandleStream s;
        s.SetSwapBytes(swap);
        t.Write(s);
        s.SetPosition(0);
        CColorTable r;
        r.Read(s);
        EXPECT_STREQ(r.name, "Mixed");
        ASSERT_NE(r.entries, nullptr);
        EXPECT_EQ(r.entries->count, 3);
        EXPECT_EQ(Entry(r, 2), (std::array<int, 3>{40, 50, 60}));
    }
    // A count beyond what the stream holds is refused.
    LHandleStream bad;
    bad.WriteCString("x");
    bad.WriteUInt16(8);
    bad.WriteInt16(1);
    // The stream ends right after this count, so none of the 200 entries can be read.
    bad.WriteInt32(200);
    bad.SetPosition(0);
    CColorTable r;
    EXPECT_ANY_THROW(r.Read(bad));
    EXPECT_EQ(r.entries, nullptr);
    std::filesystem::remove_all(dir);
}

TEST(ColorTableArray, StandardAndLoadedTables)
{
    auto dir = ScratchDir("ctarray");
    WriteFile(dir / "color tables" / "a.dat", "%%KEROVIA PALETTE Grey8\n8\n0\n128\n255\n");
    WriteFile(dir / "color tables" / "b.dat", "%%KEROVIA PALETTE Colour8\n8\n255 0 0\n0 255 0\n");
    // Depth 1 is refused by the parser, so the depth 1 list keeps its single built-in item.
    WriteFile(dir / "color tables" / "c.dat", "%%KEROVIA PALETTE One\n1\n0\n");
    WriteFile(dir / "color tables" / "d.txt", "%%KEROVIA PALETTE Ignored\n8\n0\n");
    ColorTableArray a;
    a.LoadFolder(dir);
    ASSERT_EQ(a.GetList(1).size(), 1u);
    EXPECT_STREQ(a.GetList(1)[0]->name, "Black/White");
    EXPECT_EQ(a.GetDefaultIndex(1, true), 1);
    EXPECT_EQ(a.GetDefaultIndex(1, false), 1);
    ASSERT_EQ(a.GetList(8).size(), 4u);
    EXPECT_STREQ(a.FindTable(8, 1)->name, "256 Grays");
    EXPECT_STREQ(a.FindTable(8, 2)->name, "256 Colors");
    // Table numbers start at 1, and this largest value picks the last table, here number 4. An
    // ordinary number past the end, such as 5, gives null.
    EXPECT_STREQ(a.FindTable(8, 0x7FFFFFFF)->name, "Colour8");
    EXPECT_EQ(a.FindTable(8, 5), nullptr);
    // Null even though the depth 1 list has an item and its default index is 1, so a valid index
    // does not promise a table.
    EXPECT_EQ(a.FindTable(1, 1), nullptr);
    EXPECT_EQ(a.GetDefaultIndex(8, true), 1);
    EXPECT_EQ(a.GetDefaultIndex(8, false), 2);
    EXPECT_EQ(a.GetDefaultIndex(16, false), 1);
    EXPECT_STREQ(a.GetList(32)[0]->name, "Million Colors");
    EXPECT_EQ(a.FindByName(8, "Grey8"), 3);
    EXPECT_EQ(a.FindByName(8, "nothing"), 0);
    EXPECT_EQ(a.FindByEntries(8, StandardTableForId(51798)), a.FindTable(8, 1));
    EXPECT_EQ(GetStandardColorTable(8, 1), StandardTableForId(51798));
    std::vector<int32_t> idx;
    // idx maps rows to table numbers: row 1, "Grey8", is table 3. The extra "Custom..." row gets
    // no number, so idx is shorter than the row list.
    auto grey = a.FillComboBox(8, true, true, {"Custom..."}, idx);
    EXPECT_EQ(grey, (std::vector<std::string>{"256 Grays", "Grey8", "Custom..."}));
    EXPECT_EQ(idx, (std::vector<int32_t>{1, 3}));
    auto colour = a.FillComboBox(8, false, false, {}, idx);
    EXPECT_EQ(colour, (std::vector<std::string>{"256 Colors", "Colour8"}));
    std::filesystem::remove_all(dir);
}

TEST(ColorTables, StandardTablesAndCounts)
{
    for (int32_t id : {51791, 51792, 51794, 51798, 50315, 51795, 51793})
    {
        PixColorTable* t = StandardTableForId(id);
        ASSERT_NE(t, nullptr);
        const uint8_t* e = t->Entries();
        // Three bytes sum to 765 only if each is 255, and to 0 only if each is 0, so one
        // comparison settles all three.
        EXPECT_EQ(e[0] + e[1] + e[2], 3 * 255) << id; // white first
        const uint8_t* l = e + 4 * (t->count - 1);
        EXPECT_EQ(l[0] + l[1] + l[2], 0) << id; // black last
        EXPECT_TRUE(IsStandardColorTable(t));
    }
    EXPECT_EQ(StandardTableForId(51798)->count, 256);
    EXPECT_EQ(StandardTableForId(50315)->count, 256);
    EXPECT_EQ(StandardTableForId(1), nullptr);
    struct Case
    {
        // The smallest of 1, 2, 4 and 8 bits that can number n colours: 5 colours need 3 bits, so
        // 4. Above 256 the answer is 32.
        int n, depth;
    } cases[] = {{2, 1}, {3, 2}, {4, 2}, {5, 4}, {16, 4}, {17, 8}, {256, 8}, {257, 32}};
    for (const auto& c : cases)
    {
        PixColorTable* t = NewColorTable(c.n);
        EXPECT_EQ(DepthForColorCount(t), c.depth) << c.n;
        FreeColorTable(t);
    }
    EXPECT_EQ(DepthForColorCount(nullptr), 1);
    EXPECT_EQ(ColorTableDepthSlot(8), 3);
    EXPECT_EQ(ColorTableDepthSlot(3), 3);
    ColorTableArray shipped;
    shipped.LoadFolder(RepoData());
    EXPECT_GT(shipped.FindByName(4, "VGA 16 Colors"), 0);
    EXPECT_GT(shipped.FindByName(8, "Web-Safe Colors"), 0);
}
