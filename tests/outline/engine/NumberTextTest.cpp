/*
 * Checks small helpers that recognise number text, raise integers to a power, compare bytes and
 * test for folders.
 */
#include <gtest/gtest.h>

#include "outline/engine/NumberText.h"

TEST(NumberText, NumberStrings)
{
    for (const char* yes : {"12", "-1.5e-3", ".5", "5.", "1-2", "0", "3e-4"})
        EXPECT_EQ(IsNumberString(yes), 1) << yes;
    for (const char* no : {"1e", "e5", "1.2.3", "--1", "+1", "", "1x", "1e2e3", "1e2.5", "-"})
        EXPECT_EQ(IsNumberString(no), 0) << no;
    EXPECT_EQ(IsNumberString(nullptr), 0);
}

TEST(NumberText, PowersRefuseOverflow)
{
    struct Case
    {
        // A result of 0 marks overflow or a negative exponent, but it is also the true value of 0
        // to the 5th. The limits are exact: 46341 squared is 2147488281, just too large, while -2
        // to the 31st still fits.
        int32_t base, exponent, result;
    } cases[] = {{2, 10, 1024}, {10, 9, 1000000000}, {10, 10, 0}, {3, 4, 81}, {3, 5, 243}, {7, 0, 1},
                 {16, 7, 268435456}, {2, 30, 1073741824},
                 // Results beyond 32 bits are refused rather than wrapped.
                 {2, 31, 0}, {2, 32, 0}, {16, 8, 0}, {3, 21, 0}, {46341, 2, 0}, {-2, 31, INT32_MIN},
                 {-3, 3, -27}, {1, 1000000, 1}, {-1, 1000001, -1}, {0, 5, 0}, {5, -1, 0}, {36, 5, 60466176}};
    for (const Case& c : cases)
        EXPECT_EQ(IntPower(c.base, c.exponent), c.result) << c.base << "^" << c.exponent;
}

TEST(NumberText, BytesAndFolders)
{
    const uint8_t a = 7, b = 7, c = 8;
    // The variables are distinct, so equality has to come from the bytes pointed to, not from the
    // addresses.
    EXPECT_EQ(ByteEquals(&a, &b), 1);
    EXPECT_EQ(ByteEquals(&a, &c), 0);
    EXPECT_EQ(IsDirectory(PM_SOURCE_DIR), 1);
    EXPECT_EQ(IsDirectory(std::string(PM_SOURCE_DIR) + "/"), 1);
    // An existing path that is a plain file must also answer 0.
    EXPECT_EQ(IsDirectory(std::string(PM_SOURCE_DIR) + "/CMakeLists.txt"), 0);
    EXPECT_EQ(IsDirectory(""), 0);
    EXPECT_EQ(IsDirectory(std::string(PM_SOURCE_DIR) + "/no such folder"), 0);
}
