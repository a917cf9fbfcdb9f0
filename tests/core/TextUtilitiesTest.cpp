/*
 * Feeds the text helpers literal input and compares their answers with literal results, mostly in
 * tables whose rows run through one loop and name their input when they fail. Line reading goes
 * through ReadAll, which fills a memory stream, rewinds it and records what the callback receives;
 * a later test runs the same reader over a real file and checks it against std::getline. The token
 * tests split writable strings that stay alive while the list is read, then drop and join tokens
 * on the same list.
 */
#include "core/LHandleStream.h"
#include "core/STokenList.h"
#include "core/TextUtilities.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Parallel lists: the same index in both belongs to one callback call. ReadAll appends without
// clearing, so a test takes a new one for a new read.
struct Seen {
    std::vector<std::string> lines;
    std::vector<int32_t> numbers;
};

// The callback answers 7 at line stopAt and 0 elsewhere. Line numbers start at 1, so the default
// of 0 reads to the end. The count may be null.
int32_t ReadAll(const std::string& text, Seen& seen, int32_t* count, int32_t stopAt = 0)
{
    LHandleStream s;
    s.WriteBlock(text.data(), static_cast<int32_t>(text.size()));
    s.SetPosition(0);
    return ReadStreamLines(
        s,
        [&](char* line, int32_t length, int32_t number) {
            // Equal lengths show that the line is zero-terminated exactly at its length and holds
            // no zero byte before that.
            EXPECT_EQ(static_cast<int32_t>(std::strlen(line)), length);
            seen.lines.emplace_back(line, size_t(length));
            seen.numbers.push_back(number);
            return number == stopAt ? 7 : 0;
        },
        count);
}

TEST(ReadStreamLines, LineNumbersAndSkippedLines)
{
    struct Case {
        std::string text;
        std::vector<std::string> lines;
        std::vector<int32_t> numbers;
        int32_t count;
    };
    const Case cases[] = {
        {"A\n# note\nB", {"A", "B"}, {1, 3}, 4},
        {"A\r\n# note\r\nB", {"A", "B"}, {1, 5}, 6},
        {"   \n\x1A" "end\nC\n", {"   ", "C"}, {1, 3}, 5},
        {"only", {"only"}, {1}, 2},
        {"", {}, {}, 2},
        {"x\n\ry\rz", {"x", "y", "z"}, {1, 2, 3}, 4},
    };
    for (const Case& c : cases) {
        Seen seen;
        int32_t count = 0;
        EXPECT_EQ(ReadAll(c.text, seen, &count), 0);
        EXPECT_EQ(seen.lines, c.lines) << c.text;
        EXPECT_EQ(seen.numbers, c.numbers) << c.text;
        EXPECT_EQ(count, c.count) << c.text;
    }
}

TEST(ReadStreamLines, StopsOnCallbackAnswerAndWithoutCallback)
{
    Seen seen;
    int32_t count = 0;
    EXPECT_EQ(ReadAll("a\nb\nc\n", seen, &count, 2), 7);
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"a", "b"}));
    LHandleStream s;
    EXPECT_EQ(ReadStreamLines(s, nullptr), -1);
}

TEST(ReadStreamLines, LongFilesAndOverlongLines)
{
    // Many lines crossing the buffer's refills, one of them 40 KB long.
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "line " + std::to_string(i) + "\n";
    text += std::string(40000, 'w') + "\n";
    text += "last";
    Seen seen;
    int32_t count = 0;
    EXPECT_EQ(ReadAll(text, seen, &count), 0);
    // 5000 numbered lines, the long one and the last one. Indexes start at 0 and line numbers at
    // 1, so index 5001 carries number 5002.
    ASSERT_EQ(seen.lines.size(), 5002u);
    EXPECT_EQ(seen.lines[4999], "line 4999");
    EXPECT_EQ(seen.lines[5000].size(), 40000u);
    EXPECT_EQ(seen.lines[5001], "last");
    EXPECT_EQ(seen.numbers[5001], 5002);

    // A line that cannot fit is reported, not dropped with success.
    for (size_t size : {70000u, 65535u}) {
        Seen s2;
        // The line before the overlong one is still delivered, the one after it is not. A length
        // of 65535 must already fail, while the 40000 above passes.
        std::string big = "first\n" + std::string(size, 'q') + "\nafter\n";
        EXPECT_EQ(ReadAll(big, s2, nullptr), kErrRead) << size;
        EXPECT_EQ(s2.lines, (std::vector<std::string>{"first"}));
    }
}

TEST(ReadTextLine, EndsAndParts)
{
    std::istringstream in("ab\r\n\ncd\n\r\refghij\nk");
    // One byte more than the limit of 4, for the terminating zero. The limit splits efghij into
    // efgh and ij, and a run of line ends gives no empty entries.
    char buf[5];
    std::vector<std::string> got;
    while (in.good()) {
        ReadTextLine(in, buf, 4);
        got.emplace_back(buf);
    }
    EXPECT_EQ(got, (std::vector<std::string>{"ab", "cd", "efgh", "ij", "k"}));
}

TEST(SplitTokens, Table)
{
    struct Case {
        const char* delimiters;
        std::string text;
        std::vector<std::string> tokens;
    };
    // A plus after the delimiter makes a run of delimiters count as one: a,,b gives three tokens
    // with a comma and two with comma and plus. A run at the start or end of the text still gives
    // one empty token there.
    const Case cases[] = {
        {",", "a,,b", {"a", "", "b"}},
        {",+", "a,,b", {"a", "b"}},
        {",", "a,b,", {"a", "b", ""}},
        {" +", "STARTFONT 2.1", {"STARTFONT", "2.1"}},
        {" +", " lead  trail  ", {"", "lead", "trail", ""}},
        {"-", "-Adobe-Helvetica-Medium-R-Normal--12", {"", "Adobe", "Helvetica", "Medium", "R", "Normal", "", "12"}},
        {",", ",", {"", ""}},
        {",", "x", {"x"}},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        STokenList list;
        int32_t n = SplitTokens(c.delimiters, text.data(), static_cast<int32_t>(text.size()), list);
        // An assertion, because the loop below uses n as an index into the expected tokens.
        ASSERT_EQ(n, static_cast<int32_t>(c.tokens.size())) << c.text;
        for (int32_t i = 0; i < n; ++i)
            EXPECT_EQ(std::string(list[i]), c.tokens[size_t(i)]) << c.text;
        EXPECT_EQ(list[n], nullptr);
    }
    STokenList list;
    std::string t = "copy me";
    // Without delimiters the answer is the text's length, 7, and the list holds the text but no
    // tokens.
    EXPECT_EQ(SplitTokens(nullptr, t.data(), 7, list), 7);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_STREQ(list.GetText(), "copy me");
    EXPECT_EQ(SplitTokens(",", t.data(), 0, list), 0);
}

TEST(SplitTokens, DropAndJoinRestOfLine)
{
    std::string line = "COMMENT  made  by hand";
    STokenList list;
    SplitTokens(" +", line.data(), static_cast<int32_t>(line.size()), list);
    // With COMMENT gone, made, by and hand join with single blanks: 4 + 1 + 2 + 1 + 4 = 12
    // characters.
    DropTokens(1, list);
    int32_t length = 0;
    char* rest = JoinTokens(' ', &length, list);
    EXPECT_STREQ(rest, "made by hand");
    EXPECT_EQ(length, 12);

    // A trailing empty token never makes the join write past the text.
    std::string withRoom = "a,b,";
    withRoom.push_back('\0'); // the text's terminator
    withRoom.push_back('Z');  // a guard byte after it
    // The length of 4 leaves out the terminator at index 4 and the guard at index 5. The joined
    // a+b+ is again 4 long, so its zero belongs at index 4.
    SplitTokens(",", withRoom.data(), 4, list);
    ASSERT_EQ(list.GetCount(), 3);
    char* joined = JoinTokens('+', &length, list);
    EXPECT_STREQ(joined, "a+b+");
    EXPECT_EQ(withRoom[5], 'Z');
    // Dropping more tokens than there are empties the list; joining it then gives null and length
    // 0.
    DropTokens(10, list);
    EXPECT_EQ(JoinTokens(' ', &length, list), nullptr);
    EXPECT_EQ(length, 0);
}

TEST(ParseInteger, Table)
{
    struct Case {
        const char* text;
        int32_t base;
        int64_t value;
        int32_t endOffset;
        int form; // 0 unsigned, 1 signed, 2 short
    };
    // The end offset is where reading stopped: 789 in base 8 stops at the 8 with value 7. A 0x
    // prefix switches to base 16 even when 10 is asked for, and a plus sign or leading blank is
    // refused at offset 0. Values too large wrap: 4294967297 - 2^32 = 1, and 70000 - 65536 = 4464
    // for the short form.
    const Case cases[] = {
        {"-0x1F", 10, -31, 5, 1},
        {"0x1F", 10, 31, 4, 0},
        {"12ab", 10, 12, 2, 0},
        {"777", 8, 511, 3, 0},
        {"789", 8, 7, 1, 0},
        {"ff", 16, 255, 2, 0},
        {"+5", 10, 0, 0, 1},
        {" 5", 10, 0, 0, 0},
        {"-", 10, 0, 1, 1},
        {"0x", 10, 0, 2, 0},
        {"4294967297", 10, 1, 10, 0},
        {"70000", 10, 4464, 5, 2},
        {"-1", 10, -1, 2, 2},
        {"12\xC3", 10, 12, 2, 1},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        int64_t v = c.form == 0 ? int64_t(ParseInteger(c.text, &end, c.base))
                    : c.form == 1 ? int64_t(ParseSignedInteger(c.text, &end, c.base))
                                  : int64_t(ParseShortInteger(c.text, &end, c.base));
        EXPECT_EQ(v, c.value) << c.text;
        EXPECT_EQ(end - c.text, c.endOffset) << c.text;
    }
    const char* end = nullptr;
    EXPECT_EQ(ParseInteger("", &end), 0u);
    EXPECT_EQ(end, nullptr);
    EXPECT_EQ(ParseSignedInteger(nullptr), 0);
}

TEST(TextHelpers, ZoomCopyAndStrings)
{
    // Width would allow 90 / 30 = 3 and height 100 / 20 = 5; the smaller wins. A source larger
    // than its room gives a negative code, and zero sizes give 1.
    EXPECT_EQ(FitZoomFactor(30, 20, 90, 100), 3);
    EXPECT_EQ(FitZoomFactor(300, 200, 200, 200), -3);
    EXPECT_EQ(FitZoomFactor(0, 0, 50, 50), 1);
    EXPECT_EQ(FitZoomFactor(10, 10, 0, 0), 1);
    EXPECT_EQ(FitZoomFactor(10, 10, 30, 10), 1); // equal heights, positive code
    EXPECT_EQ(FitZoomFactor(10, 40, 30, 20), -4);

    char buf[4];
    // The limit includes the terminating zero: 4 leaves three characters, 1 leaves none.
    CopyStringBounded(buf, "abcdef", 4);
    EXPECT_STREQ(buf, "abc");
    CopyStringBounded(buf, "abcdef", 1);
    EXPECT_STREQ(buf, "");
    CopyStringBounded(buf, nullptr, 4);
    EXPECT_STREQ(buf, "");

    const unsigned char p[] = {5, 'h', 'e', 'l', 'l', 'o'};
    unsigned char q[8] = {};
    // The limit includes the length byte, so three of the five characters fit and the length byte
    // says 3.
    CopyPStringBounded(q, p, 4);
    EXPECT_EQ(q[0], 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(q + 1), 3), "hel");
    CopyPStringBounded(q, nullptr, 4);
    EXPECT_EQ(q[0], 0);

    char m[6] = "abcde";
    // Source and target overlap. A bytewise copy from the front would spread the first a and give
    // aaaae.
    MoveBlock(m, m + 1, 3);
    EXPECT_STREQ(m, "aabce");

    EXPECT_STREQ(LoadStringIntoSharedCString(51566), "");
    SetStringTableLoader([](int32_t id) { return id == 51566 ? "Pixmarque 1" : nullptr; });
    EXPECT_STREQ(LoadStringIntoSharedCString(51566), "Pixmarque 1");
    EXPECT_STREQ(LoadStringIntoSharedCString(-1), "");
    // The loader outlives this test, so it is taken out again.
    SetStringTableLoader(nullptr);
    NoOperation();
}

} // namespace

#include "core/CBufferedFileStream.h"

#include <fstream>

namespace {

// A real 2 MB data file through the buffered file stream: the same lines as
// the standard library's line reader finds, in order.
TEST(ReadStreamLines, RealFileMatchesGetline)
{
    const char* path = "/usr/share/unicode/UnicodeData.txt";
    std::ifstream in(path, std::ios::binary);
    if (!in)
        GTEST_FAIL() << "unicode-data not installed";
    std::vector<std::string> expect;
    int32_t ends = 0;
    for (std::string line; std::getline(in, line);) {
        ++ends;
        // The reader under test skips empty lines and those starting with #, so the expected list
        // leaves them out too.
        if (!line.empty() && line[0] != '#')
            expect.push_back(line);
    }
    CBufferedFileStream s(path);
    ASSERT_EQ(s.Open(CBufferedFileStream::kModeRead), 1);
    size_t i = 0;
    bool same = true;
    int32_t count = 0;
    EXPECT_EQ(ReadStreamLines(
                  s,
                  [&](char* line, int32_t, int32_t) {
                      // The bound is tested before the index is used. The position moves on after
                      // a mismatch as well, so the total is still compared below.
                      same = same && i < expect.size() && expect[i] == line;
                      ++i;
                      return 0;
                  },
                  &count),
              0);
    EXPECT_TRUE(same);
    EXPECT_EQ(i, expect.size());
    EXPECT_EQ(count, ends + 2); // the closing line end added after the last LF
}

} // namespace

// The one hexadecimal digit reader over every byte, against the C library's
// reading of the byte alone in base 16; the upper-case form refuses the
// lower-case letters.
TEST(HexDigit, EveryByteAgainstStrtol)
{
    for (int b = 0; b < 256; ++b)
    {
        const char text[2] = {char(b), 0};
        char* end = nullptr;
        // Zero, white space and signs are kept from strtol; end then stays null and -1 is
        // expected. For g strtol consumes nothing, which also gives -1.
        const long value = b != 0 && !std::isspace(b) && b != '+' && b != '-' ? std::strtol(text, &end, 16) : 0;
        const int expected = end == text + 1 ? int(value) : -1;
        EXPECT_EQ(HexDigit(char(b)), expected) << b;
        EXPECT_EQ(UpperHexDigit(char(b)), b >= 'a' && b <= 'z' ? -1 : expected) << b;
    }
}
