/*
 * Checks property text in both directions without a font: the writers append lines to one list,
 * which is compared as a whole at the end, and ParseIntValue turns text back into numbers. A
 * second test looks up code page tables by index and samples single entries.
 */
#include <gtest/gtest.h>

#include "bmpfont/CPropertiesList.h"
#include "formats/PropertyText.h"

TEST(PropertyText, LinesOfEachKind)
{
    CPropertiesList list;
    // The last argument true leaves out a zero value; with false the same zero is written.
    WriteIntProperty(list, "PIXEL_SIZE", 0, true);
    EXPECT_EQ(list.GetCount(), 0);
    WriteIntProperty(list, "PIXEL_SIZE", 0, false);
    WriteSlantProperty(list, "SLANT", 7);
    WriteSlantProperty(list, "SLANT", 3);
    WriteRegistryProperty(list, "FONTNAME_REGISTRY", "");
    WriteRegistryProperty(list, "FONTNAME_REGISTRY", "X11");
    WriteSpacingProperty(list, "SPACING", 16);
    WriteSpacingProperty(list, "SPACING", 12);
    AppendPropertyLine(list, "");
    AppendPropertyLine(list, nullptr);
    AppendPropertyLine(list, "MY_KEY 1");
    const char* expected[] = {"PIXEL_SIZE 0", "SLANT \"RI\"", "FONTNAME_REGISTRY \"\"", "FONTNAME_REGISTRY \"+X11-\"",
                              "SPACING \"M\"", "MY_KEY 1"};
    // Of the two SLANT calls and of the two SPACING calls, one each adds no line; the empty and
    // the null line add none either.
    ASSERT_EQ(list.GetCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(list.GetItem(i + 1), expected[i]);
    EXPECT_EQ(ParseIntValue("12abc"), 12);
    EXPECT_EQ(ParseIntValue("abc"), 0);
    EXPECT_EQ(ParseIntValue("-3"), -3);
    EXPECT_EQ(ParseIntValue(nullptr), 0);
}

TEST(PropertyText, CoverageTables)
{
    EXPECT_EQ(GetCodePageCoverageTable(28), nullptr);
    EXPECT_EQ(GetCodePageCoverageTable(-1), nullptr);
    ASSERT_NE(GetCodePageCoverageTable(0), nullptr);
    EXPECT_EQ(GetCodePageCoverageTable(0)->rangeBit, 0);
    EXPECT_EQ(GetCodePageCoverageTable(0)->unicodes[0x80], 0x20ACu); // euro in 1252
    EXPECT_EQ(GetCodePageCoverageTable(0)->unicodes[0x81], 0x81u);   // undefined: the code itself
    EXPECT_EQ(GetCodePageCoverageTable(9)->rangeBit, 29);
    EXPECT_EQ(GetCodePageCoverageTable(9)->unicodes[0xA5], 0x2022u); // bullet in Mac Roman
    EXPECT_EQ(GetCodePageCoverageTable(10)->rangeBit, 0xFFFF);
    EXPECT_EQ(GetCodePageCoverageTable(12)->rangeBit, 63);
    EXPECT_EQ(GetCodePageCoverageTable(13)->unicodes[0xC1], 0x41u); // EBCDIC A
    EXPECT_EQ(GetCodePageCoverageTable(25)->rangeBit, 48);
    // At index 27, code 0x41 is moved up by 0xF000.
    EXPECT_EQ(GetCodePageCoverageTable(27)->unicodes[0x41], 0xF041u);
}
