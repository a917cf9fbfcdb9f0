// Case classification of glyphs: the fixed tables agree with Python's
// Unicode database wherever both know the character, whatever the C
// library's locale; names without Unicodes; small-capital names.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/UnicodeCase.h"
#include "tests/outline/engine/OutlineTestSupport.h"

using namespace outlinetest;

// A character is compared only if Python has it assigned, so a table built from another Unicode
// version is not blamed for code points Python lacks. Titlecase letters (Lt, such as U+01C5) print
// 0 0 and must therefore be neither upper nor lower.
TEST(GlyphClassify, TablesAgreeWithPythonUnicodedata)
{
    // Python prints, for every character it knows, its code and whether it is Lu or Ll.
    std::string out;
    ASSERT_EQ(RunCommand(std::string(kPython) +
                             " -c \"import unicodedata as u\n"
                             "for c in range(0x110000):\n"
                             "    k = u.category(chr(c))\n"
                             "    if k != 'Cn': print(c, int(k == 'Lu'), int(k == 'Ll'))\"",
                         &out),
              0);
    std::istringstream in(out);
    int32_t code, upper, lower, checked = 0, wrong = 0;
    while (in >> code >> upper >> lower) {
        ++checked;
        if (IsUnicodeUpper(code) != (upper != 0) || IsUnicodeLower(code) != (lower != 0)) {
            // Reports the first ten mismatches only, while wrong keeps the full count for the
            // final check.
            if (++wrong <= 10)
                ADD_FAILURE() << std::hex << "U+" << code << ": upper " << IsUnicodeUpper(code) << " lower "
                              << IsUnicodeLower(code);
        }
    }
    // Without this floor, empty or cut-off output would leave wrong at 0 and the test would pass
    // having compared almost nothing.
    EXPECT_GT(checked, 250000);
    EXPECT_EQ(wrong, 0);
}

TEST(GlyphClassify, ByUnicodeInAnyLocale)
{
    struct Case
    {
        int32_t code;
        int upper, lower, digit;
    };
    const Case cases[] = {
        {0x41, 1, 0, 0},   {0x61, 0, 1, 0},   {0x31, 0, 1, 1}, // a digit is caseless: counts as lowercase
        {0xC9, 1, 0, 0},   {0xE9, 0, 1, 0},   {0x416, 1, 0, 0}, {0x436, 0, 1, 0},
        {0x3B1, 0, 1, 0},  {0x391, 1, 0, 0},  {0x5D0, 0, 1, 0}, // Hebrew alef: caseless
        {0x1E9E, 1, 0, 0}, {0x661, 0, 1, 0},                    // Arabic-Indic one: not an ASCII digit
    };
    // Both passes expect identical results, so a classification that asked the C library, whose
    // "C" locale knows only ASCII letters, would fail on 0xC9 or 0x416.
    for (const char* locale : {"C", "C.UTF-8"}) {
        std::setlocale(LC_ALL, locale);
        for (const Case& k : cases) {
            GLYPH g(1);
            g.AddUnicode(k.code);
            EXPECT_EQ(g.IsUppercase(), k.upper) << std::hex << k.code << ' ' << locale;
            EXPECT_EQ(g.IsLowercase(), k.lower) << std::hex << k.code << ' ' << locale;
            EXPECT_EQ(g.IsDigit(), k.digit) << std::hex << k.code << ' ' << locale;
        }
    }
    // The locale is process-wide; "C" is what a program starts with, so later tests find it again.
    std::setlocale(LC_ALL, "C");
}

namespace {

// Knows bare names only and returns 0 for the rest, so "A.alt" can resolve to 0x41 only once its
// suffix is cut off.
int32_t FakeTable(const char* name, std::vector<int32_t>& out)
{
    out.clear();
    if (std::strcmp(name, "A") == 0)
        out.push_back(0x41);
    else if (std::strcmp(name, "Eacute") == 0)
        out.push_back(0xC9);
    else if (std::strcmp(name, "one") == 0)
        out.push_back(0x31);
    return static_cast<int32_t>(out.size());
}

} // namespace

TEST(GlyphClassify, ByName)
{
    // The lookup is a global pointer. The checks before it is restored are EXPECT, since a failing
    // ASSERT would return early and leave the fake table installed.
    GlyphNameUnicodesLookup saved = GlyphNameUnicodes;
    GlyphNameUnicodes = &FakeTable;
    struct Case
    {
        const char* name;
        int upper, lower, digit;
    };
    // "Qhook" and "qhook" are not in the table, so the first letter's case decides, yet
    // "afii10017" must stay caseless. "one.onum" resolves to 0x31 and counts as lowercase too,
    // unlike the unresolved "7seg".
    const Case cases[] = {
        {"A.alt", 1, 0, 0},     {"Eacute_swash", 1, 0, 0}, {"one.onum", 0, 1, 1},
        {"afii10017", 0, 0, 0}, {"Qhook", 1, 0, 0},        {"qhook", 0, 1, 0},
        {"7seg", 0, 0, 1},      {".notdef", 0, 0, 0},      {"", 0, 0, 0},
    };
    for (const Case& k : cases) {
        GLYPH g(1);
        g.SetName(k.name, 0);
        EXPECT_EQ(g.IsUppercase(), k.upper) << k.name;
        EXPECT_EQ(g.IsLowercase(), k.lower) << k.name;
        EXPECT_EQ(g.IsDigit(), k.digit) << k.name;
    }
    GLYPH unnamed(1);
    EXPECT_EQ(unnamed.IsUppercase(), 0);
    GlyphNameUnicodes = saved;
}

TEST(GlyphClassify, SmallCapNames)
{
    // The suffix must end the name and follow at least one character: "a.sc.alt" and ".sc" both
    // fail.
    const std::pair<const char*, int> cases[] = {
        {"a.sc", 1}, {"A.SC", 1}, {"asmall", 1}, {"b.smcp", 1}, {"a.sc.alt", 0},
        {".sc", 0},  {"small", 0}, {".smcp", 0}, {"Asc", 0},
    };
    for (auto [name, expected] : cases) {
        GLYPH g(1);
        g.SetName(name, 0);
        EXPECT_EQ(g.IsSmallCapName(), expected) << name;
    }
    GLYPH unnamed(1);
    EXPECT_EQ(unnamed.IsSmallCapName(), 0);
}
