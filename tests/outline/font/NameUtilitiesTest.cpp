// Name and text utilities of the outline library.
#include <gtest/gtest.h>

#include "outline/font/NameUtilities.h"

TEST(NameUtilities, ShortenName)
{
    EXPECT_EQ(ShortenName("Acme Sans", 20), "Acme Sans");
    // Removing the two blanks already brings 14 characters down to the 12 allowed, so no letters
    // are lost.
    EXPECT_EQ(ShortenName("Acme Sans Bold", 12), "AcmeSansBold");
    // The closing MM is kept in the last two places, and only the part before it is shortened.
    const std::string mm = ShortenName("Acme Sans Condensed MM", 10);
    EXPECT_EQ(mm.size(), 10u);
    EXPECT_EQ(mm.substr(8), "MM");
    const std::string s = ShortenName("HelveticaNeueBoldCondensedOblique", 16);
    EXPECT_LE(s.size(), 16u);
    EXPECT_EQ(s[0], 'H');
    EXPECT_NE(s.find('N'), std::string::npos);
    EXPECT_NE(s.find('B'), std::string::npos);
    EXPECT_EQ(ShortenName("abcdefghijklmnop", 5).size(), 5u); // no capitals: no division by zero
    EXPECT_EQ(ShortenName(nullptr, 5), "");
}

TEST(NameUtilities, TruncateAtWord)
{
    EXPECT_EQ(TruncateAtWord("short", 10), "short");
    // A text of exactly the limit is already cut, back to the last word end. A period also ends a
    // word but stays only if a blank follows it; without any break the text is cut at the limit.
    EXPECT_EQ(TruncateAtWord("abc def", 7), "abc");
    EXPECT_EQ(TruncateAtWord("Acme Inc. Regular", 12), "Acme Inc.");
    EXPECT_EQ(TruncateAtWord("Acme Inc.Regular", 12), "Acme Inc");
    EXPECT_EQ(TruncateAtWord("abcdefghij", 4), "abcd");
}

TEST(NameUtilities, EscapedTexts)
{
    const uint16_t wide[] = {'a', '\\', 0xE9, 0};
    EXPECT_EQ(WideToEscapedText(wide, 64), "a\\\\\\00E9");
    // The doubled backslash fits, but the five characters of \00E9 do not, and an escape is never
    // split, so the result ends early.
    EXPECT_EQ(WideToEscapedText(wide, 5), "a\\\\");
    // The malformed escape \zz vanishes, leaving just the one blank between b and c.
    EXPECT_EQ(EscapedTextToWide("a\\\\\\00E9 b\\zz c", 64),
              (std::vector<uint16_t>{'a', '\\', 0xE9, ' ', 'b', ' ', 'c'}));
    EXPECT_EQ(EscapedTextToWide("abc", 2).size(), 2u);
    EXPECT_EQ(NarrowFromWide(wide, 2), "a\\");
    EXPECT_EQ(WideFromNarrow("\xE9x", 8), (std::vector<uint16_t>{0xE9, 'x'}));
}

TEST(NameUtilities, TablesAndMembers)
{
    EXPECT_EQ(CharsetCount(), 20);
    EXPECT_EQ(CharsetAt(3), 77);
    EXPECT_STREQ(CharsetDescription(19), "OEM/DOS");
    EXPECT_STREQ(StandardGlyphName(0), "space");
    EXPECT_STREQ(StandardGlyphName(33), "A");
    EXPECT_STREQ(StandardGlyphName(63), "underscore");
    EXPECT_EQ(StandardGlyphName(64), nullptr);
    // A null set counts as having the bit, so a missing set restricts nothing.
    EXPECT_EQ(BitSetTest(nullptr, 12345), 1);
    const uint32_t words[2] = {0, 1u << 3};
    // Bit 35 is bit 3 of the second 32-bit word, as 35 = 32 + 3.
    EXPECT_EQ(BitSetTest(words, 35), 1);
    EXPECT_EQ(BitSetTest(words, 34), 0);
    std::string name;
    // The result is the member's offset in the whole text, where b stands at 7; the mark after it
    // is not part of the name. The class name is the text before the colon.
    EXPECT_EQ(FindClassMember("b", "_x: a, b' c", &name), 7);
    EXPECT_EQ(name, "_x");
    EXPECT_EQ(FindClassMember("bb", "_x: a, b' c", nullptr), -1);
    EXPECT_EQ(FindClassMember("a", "no colon", nullptr), -1);
    EXPECT_EQ(IsDigitOrMinus('-') + IsDigitOrMinus('7') + IsDigitOrMinus('x'), 2);
}
