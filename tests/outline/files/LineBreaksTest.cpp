/*
 * Table-driven checks of the text helpers that rewrite line breaks, expand character sets and
 * strip line breaks, each row pairing an input with its exact expected output.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "outline/files/LineBreaks.h"

TEST(NormalizeLineBreaks, RewritesToTheCallersSeparator)
{
    const struct
    {
        const char* text;
        const char* separator;
        bool changed;
        const char* result;
    } cases[] = {
        {"a\nb\nc", "\r\n", true, "a\r\nb\r\nc"},
        {"a\r\nb\r\n", "\r\n", true, "a\r\nb\r\n"},
        {"no breaks", "\r\n", false, ""},
        {"a\nb\r\nc\n", "\r\n", true, "a\r\nb\r\nc\r\n"},       // LF wins; the CR before an LF goes
        {"a\r\n\r\nb\r\n", "\n", true, "a\n\nb\n"},             // an empty line stays
        {"a\r\nb\n\nc\r\n", "|", true, "a|b|c|"},               // CR LF chosen; LF LF becomes one
        {"a\n\n\n\n\n\n\n\n\n\n\n\n\n\n\nb", "|", false, ""}, // a run of 15 is not counted
        {"a\rb\rc", "\n", true, "a\nb\nc"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(NormalizeLineBreaks(c.text, c.separator, out), c.changed) << c.text;
        // The output string is compared only when a change is reported, so the result column of
        // the unchanged rows is not checked.
        if (c.changed)
        {
            EXPECT_EQ(out, c.result) << c.text;
        }
    }
}

TEST(ExpandCharacterSet, RangesAndLiterals)
{
    const struct
    {
        const char* spec;
        const char* result;
    } cases[] = {{"(a-d x)", "abcdx"}, {"(\\)-+)", ")*+"}, {"('- 0)", "-0"}, {"(x- z)", "xyz"}};
    for (const auto& c : cases) {
        std::string out;
        // The return value is the length of the expanded set: "(a-d x)" gives 5 for abcdx, as the
        // parentheses and the space are not members.
        EXPECT_EQ(ExpandCharacterSet(out, c.spec), static_cast<int32_t>(std::strlen(c.result))) << c.spec;
        EXPECT_EQ(out, c.result) << c.spec;
    }
    char buffer[16] = {};
    const char* text = "a\r\nb\nc";
    // The returned pointer is one past the last character written, so its distance from the buffer
    // is the length: 3 for a, b and c.
    EXPECT_EQ(CopyTextWithoutLineBreaks(buffer, text) - buffer, 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
}
