/*
 * Loads the table of named Unicode ranges from text files and checks the shared list that results.
 * Each load replaces the list, so the tests do not depend on each other's order. One test uses a
 * small file with good and bad lines, the other the shipped file.
 */
#include "outline/font/UNICODERANGE.h"
#include "tests/common/CataloguesTestUtil.h"
#include "tests/common/ReferenceCounts.h"

#include <gtest/gtest.h>

using namespace cattest;

TEST(UNICODERANGE, FileLines)
{
    auto dir = ScratchDir("uranges");
    // An empty field between the first two values is skipped. The range that ends before it starts
    // and the line with a single number are dropped, which leaves three.
    WriteFile(dir / "r.dat", "%%KEROVIA UNICODE RANGES\n"
                             "0x0000,,0x007F,Basic Latin\n"
                             "% comment\n"
                             "0x0100,0x00FF,Bad\n"
                             "0x0080,0x00FF\n"
                             "0x10000,0x1007F,Linear B Syllabary\n"
                             "5\n");
    ASSERT_EQ(LoadUnicodeRanges(dir / "r.dat"), 1);
    // A reference to the shared list, so it also shows the emptying by the failed load below.
    auto& l = UnicodeRangeList();
    ASSERT_EQ(l.size(), 3u);
    EXPECT_STREQ(l[0].name, "Basic Latin");
    EXPECT_EQ(l[0].last, 0x7F);
    EXPECT_STREQ(l[1].name, ""); // a line without a name does not take the previous one
    EXPECT_EQ(l[2].first, 0x10000);
    WriteFile(dir / "bad.dat", "%%KEROVIA RANGES\n0,1,x\n");
    EXPECT_EQ(LoadUnicodeRanges(dir / "bad.dat"), 0);
    EXPECT_TRUE(l.empty());
    std::filesystem::remove_all(dir);
}

TEST(UNICODERANGE, ShippedFileHoldsTheUnicodeBlocks)
{
    ASSERT_EQ(LoadUnicodeRanges(RepoData() / "data" / "uranges.dat"), 1);
    auto& l = UnicodeRangeList();
    // One range for each line of the file.
    ASSERT_EQ(int(l.size()),
              pmtest::CountFromOutput("grep -c '^0x' " + pmtest::QuotedPath(RepoData() / "data" / "uranges.dat")));
    EXPECT_STREQ(l[0].name, "Basic Latin");
    bool cjk = false;
    for (const auto& r : l)
        cjk |= std::string(r.name) == "CJK Unified Ideographs" && r.first == 0x4E00 && r.last == 0x9FFF;
    EXPECT_TRUE(cjk);
}
