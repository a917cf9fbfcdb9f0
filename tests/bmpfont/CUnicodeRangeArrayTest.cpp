/*
 * Tests the catalogues of Unicode ranges and of font vendors, first with small files written to a
 * scratch folder, then with the repository's own data. Ranges are kept sorted and numbered from 1,
 * so positions differ from the order in the file. A true flag in the lookups leaves out ranges
 * whose names begin with a space.
 */
#include "bmpfont/CUnicodeRangeArray.h"
#include "bmpfont/CVendorsList.h"
#include "tests/common/CataloguesTestUtil.h"

#include <gtest/gtest.h>

using namespace cattest;

TEST(CUnicodeRangeArray, RangeFile)
{
    auto dir = ScratchDir("curanges");
    // Four of the eight lines after the header are kept. The repeated range, the one ending before
    // its start, the one marked with % and the one beyond 16 bits are dropped.
    WriteFile(dir / "r.dat", "%%KEROVIA UNICODE RANGES\n"
                             "0x0020,0x007E, Printable\n"
                             "0x0000,0x007F,Basic Latin\n"
                             "0x0000,0x007F,Repeated\n"
                             "0x0100,0x00FF,Bad\n"
                             "%0x0200,0x02FF,Comment\n"
                             "0x0080,,0x00FF\n"
                             "0x10000,0x1007F,Too big\n"
                             "x,0x0010,Starts at zero\n");
    CUnicodeRangeArray a;
    a.Load(dir / "r.dat");
    ASSERT_EQ(a.GetCount(), 4);
    // Ranges are ordered by their start. Two start at 0, and here the wider one, ending at 0x7F,
    // stands before the one ending at 0x10.
    EXPECT_STREQ(a.GetItem(1), "Basic Latin");
    EXPECT_STREQ(a.GetItem(2), "Starts at zero");
    EXPECT_STREQ(a.GetItem(3), " Printable");
    EXPECT_STREQ(a.GetItem(4), ""); // a two-field line: an empty name, not the previous line's
    EXPECT_EQ(a.GetItem(0), nullptr);
    EXPECT_STREQ(a.GetItem(9), "");
    // 0x41 lies in ranges 1 and 3, and the narrower one wins unless the flag leaves it out.
    EXPECT_EQ(a.FindContaining(0x41, false), 3);
    EXPECT_EQ(a.FindContaining(0x41, true), 1); // "Starts at zero" ends below 0x41
    EXPECT_EQ(a.FindContaining(0x05, true), 2);
    // A code in no range gives 1, not a failure value.
    EXPECT_EQ(a.FindContaining(0x5000, false), 1);
    ASSERT_NE(a.Find(2, true), nullptr);
    EXPECT_STREQ(a.Find(2, true)->name, "Starts at zero");
    EXPECT_EQ(a.Find(4, true), nullptr);
    // 0x41 - 0x20 = 0x21; 0x7F is just past the end at 0x7E.
    EXPECT_EQ(a.Find(3, false)->OffsetOf(0x41), 0x21);
    EXPECT_EQ(a.Find(3, false)->OffsetOf(0x7F), -1);
    EXPECT_EQ(a.FindByName(" Printable"), 3);
    EXPECT_EQ(a.FindByName("nothing"), 1);
    EXPECT_EQ(a.IndexOf(a.Find(4, false)), 4);
    EXPECT_EQ(a.IndexOf(nullptr), -1);
    auto menu = a.MenuItems(false);
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].submenu.size(), 1u);
    // " Printable" goes into the submenu of the range before it. As third range it has the first
    // command plus 2.
    EXPECT_EQ(menu[1].submenu.size(), 2u);
    EXPECT_EQ(menu[1].submenu[1].command, kFirstCatalogueCommand + 2);
    WriteFile(dir / "bad.dat", "%%KEROVIA RANGES\n0,1,x\n");
    a.Load(dir / "bad.dat");
    // A wrong header leaves the array empty; the ranges loaded before are gone too.
    EXPECT_EQ(a.GetCount(), 0);
    std::filesystem::remove_all(dir);
}

TEST(CUnicodeRangeArray, ShippedRanges)
{
    CUnicodeRangeArray a;
    a.Load(RepoData() / "data" / "uranges.dat");
    EXPECT_EQ(a.GetCount(), SixteenBitRangeLines(RepoData() / "data" / "uranges.dat"));
    EXPECT_STREQ(a.GetItem(1), "Basic Latin");
    EXPECT_STREQ(a.Find(a.FindContaining(0x0416, true), true)->name, "Cyrillic");
    EXPECT_STREQ(a.Find(a.FindContaining(0x41, false), false)->name, " Capital letters");
}

TEST(CVendorsList, Lines)
{
    auto dir = ScratchDir("vendors");
    WriteFile(dir / "vendor.dat", "ABCD Example\n\n    \nEFGH Some Name\r\nLONE\n");
    CVendorsList v;
    ASSERT_EQ(v.Load(dir / "vendor.dat"), 1);
    EXPECT_EQ(v.GetCount(), 3);
    EXPECT_EQ(v.Find("abcd"), 1);
    EXPECT_EQ(v.Find("XYZW"), 0);
    EXPECT_EQ(v.Find(nullptr), 0);
    // The name is just the first word after the code.
    EXPECT_STREQ(v.GetName(2), "Some");
    EXPECT_STREQ(v.GetName(v.Find("LONE")), "");
    std::string shown;
    SetCatalogueMessageHandler([&](const std::string& t) { shown = t; });
    CVendorsList missing;
    EXPECT_EQ(missing.Load(dir / "none.dat"), 0);
    EXPECT_NE(shown.find("needed by Pixmarque not found."), std::string::npos);
    EXPECT_EQ(missing.GetCount(), 0);
    // The handler refers to a local variable, so it must be removed before the test returns.
    SetCatalogueMessageHandler(nullptr);
    CVendorsList shipped;
    ASSERT_EQ(shipped.Load(RepoData() / "data" / "vendor.dat"), 1);
    EXPECT_EQ(shipped.GetCount(), 34);
    EXPECT_STREQ(shipped.GetName(shipped.Find("adbe")), "Adobe");
    EXPECT_GT(shipped.Find("B&H"), 0);
    std::filesystem::remove_all(dir);
}
