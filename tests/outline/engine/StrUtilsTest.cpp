/*
 * Pins down how the C-string helpers treat null, empty and trimmed text, and how the file check
 * answers for files, folders and missing paths. Copies come from malloc, so the tests release them
 * with std::free.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "outline/engine/StrUtils.h"

TEST(StrUtils, TrimmedCopies)
{
    char* s = StrDupTrimmed("name\r\n");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "name");
    std::free(s);
    s = StrDupTrimmed("keep spaces  ");
    EXPECT_STREQ(s, "keep spaces  ");
    std::free(s);
    s = StrDupTrimmed("caf\xE9");
    EXPECT_STREQ(s, "caf\xE9"); // bytes from 128 stay
    std::free(s);
    // Text with nothing left after trimming gives null, not an empty string.
    EXPECT_EQ(StrDupTrimmed("\r\n\t"), nullptr);
    EXPECT_EQ(StrDupTrimmed(""), nullptr);
    EXPECT_EQ(StrDupTrimmed(nullptr), nullptr);

    char* v = StrDupTrimmed("old");
    EXPECT_STREQ(ReplaceStr(v, "new\n"), "new");
    // The source is the string being replaced, so it must be copied before the old one is freed.
    EXPECT_STREQ(ReplaceStr(v, v), "new"); // its own string
    EXPECT_EQ(ReplaceStr(v, nullptr), nullptr);
    EXPECT_EQ(v, nullptr);
}

TEST(StrUtils, ComparisonsAndFiles)
{
    EXPECT_TRUE(StrEqual(nullptr, nullptr));
    EXPECT_FALSE(StrEqual(nullptr, ""));
    EXPECT_TRUE(StrEqualNoCase("Bold", "bOLD", true));
    EXPECT_FALSE(StrEqualNoCase(nullptr, "x", true));
    // The last argument decides whether a null matches other text.
    EXPECT_TRUE(StrEqualNoCase(nullptr, "x", false));
    EXPECT_TRUE(SameBytes(nullptr, nullptr, 0, 0));
    EXPECT_FALSE(SameBytes("ab", "ab", 2, 3));
    EXPECT_TRUE(SameBytes("abc", "abd", 2, 2));

    const char* names[] = {"Regular", nullptr, "bold", "Bold"};
    STRINGLIST list{4, names};
    // The null entry is passed over and the first match wins, 2 before 3.
    EXPECT_EQ(list.FindNoCase("BOLD"), 2);
    EXPECT_EQ(list.FindNoCase("italic"), -1);

    EXPECT_EQ(IsExistingFile(std::filesystem::path(PM_SOURCE_DIR) / "CMakeLists.txt"), 1);
    EXPECT_EQ(IsExistingFile(PM_SOURCE_DIR), 0); // a folder
    EXPECT_EQ(IsExistingFile(std::filesystem::path(PM_SOURCE_DIR) / "no such file"), 0);
    EXPECT_EQ(IsExistingFile(""), 0);
}
