/*
 * Exercises the PostScript tokenizer on in-memory sources. A string buffer feeds an ipsstream, and
 * NextToken returns the kind of token and writes its text into the caller's buffer; for numbers,
 * IntValue and RealValue then hold the value. The skipping calls move the same stream forward, so
 * the tests read a token afterwards to see where it stopped. The buffer is declared before the
 * stream because a standard stream keeps a pointer to its buffer and does not own it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "outline/files/PSTokenStream.h"

namespace {

// The two values are compared just for integer and real tokens; the zeros in other rows are
// fillers.
struct TokenCase
{
    const char* source;
    int32_t kind;
    const char* text;
    int32_t intValue;
    double realValue;
};

class PSTokenKinds : public ::testing::TestWithParam<TokenCase>
{
};

TEST_P(PSTokenKinds, ClassifiesTheFirstToken)
{
    const TokenCase& c = GetParam();
    std::stringbuf buffer(c.source);
    ipsstream in(&buffer);
    // The buffer starts with junk so that an expected empty text, as for a bracket, proves that
    // the call wrote a terminator.
    char text[kPSTokenBuffer] = "junk";
    EXPECT_EQ(in.NextToken(text, sizeof text), c.kind) << c.source;
    EXPECT_STREQ(text, c.text) << c.source;
    if (c.kind == kPSInteger || c.kind == kPSReal) {
        EXPECT_EQ(in.IntValue(), c.intValue) << c.source;
        EXPECT_DOUBLE_EQ(in.RealValue(), c.realValue) << c.source;
    }
}

// Rules to read from the rows: a %% comment ends at a blank, a plain one at the line end. A
// leading zero does not mean octal, so 010 is 10, while 8#17 is 1 * 8 + 7 = 15. Lower-case radix
// digits make a name. Hex strings drop characters that are no hex digits, an unclosed string ends
// as kPSEnd with its text kept, and an integer too large is held at INT32_MAX.
INSTANTIATE_TEST_SUITE_P(
    Table, PSTokenKinds,
    ::testing::Values(TokenCase{"%%EndProlog\n", kPSStructComment, "EndProlog", 0, 0},
                      TokenCase{"%%BoundingBox: 0 0 1 1", kPSStructComment, "BoundingBox:", 0, 0},
                      TokenCase{"%!PS-Adobe-3.0 EPSF-3.0\nx", kPSComment, "!PS-Adobe-3.0 EPSF-3.0", 0, 0},
                      TokenCase{"% a comment\n", kPSComment, " a comment", 0, 0},
                      TokenCase{"12.5 ", kPSReal, "12.5", 12, 12.5}, TokenCase{"-7", kPSInteger, "-7", -7, -7},
                      TokenCase{"010", kPSInteger, "010", 10, 10}, TokenCase{"8#17", kPSInteger, "8#17", 15, 15},
                      TokenCase{"16#ff", kPSExecName, "16#ff", 0, 0}, TokenCase{"1e", kPSExecName, "1e", 0, 0},
                      TokenCase{"-1.5e2", kPSReal, "-1.5e2", -150, -150}, TokenCase{"/mo", kPSLiteralName, "mo", 0, 0},
                      TokenCase{"moveto(", kPSExecName, "moveto", 0, 0},
                      TokenCase{"(a (b) c)", kPSString, "a (b) c", 0, 0},
                      TokenCase{"(two\nlines)", kPSString, "two\\nlines", 0, 0},
                      TokenCase{"(a\\)", kPSString, "a\\", 0, 0}, TokenCase{"(open", kPSEnd, "open", 0, 0}, TokenCase{"<4a 6-b>", kPSHexString, "4a6b", 0, 0},
                      TokenCase{"[", kPSArrayStart, "", 0, 0}, TokenCase{"]", kPSArrayEnd, "", 0, 0},
                      TokenCase{">", kPSArrayEnd, "", 0, 0}, TokenCase{"{", kPSProcStart, "", 0, 0},
                      TokenCase{"}", kPSProcEnd, "", 0, 0}, TokenCase{" \t\r\n\x80\xff", kPSEnd, "", 0, 0},
                      // Radix bases outside 2 to 26 and unknown digits are no numbers.
                      TokenCase{"36#1", kPSEnd, "36#1", 0, 0}, TokenCase{"2#102", kPSInteger, "2#102", 6, 6},
                      TokenCase{"99999999999", kPSInteger, "99999999999", INT32_MAX, INT32_MAX}));

TEST(PSTokenStream, LongTokensAreReadWholeAndCut)
{
    const std::string name(2000, 'x');
    std::stringbuf buffer(name + " 5 (" + std::string(3000, 's') + ") 6");
    ipsstream in(&buffer);
    // Sixteen bytes hold 15 characters and the terminator. The rest of a longer token must still
    // be consumed, or the next call would return the tail of the name instead of 5.
    char text[16];
    EXPECT_EQ(in.NextToken(text, sizeof text), kPSExecName);
    EXPECT_EQ(std::string(text), std::string(15, 'x'));
    EXPECT_EQ(in.NextToken(text, sizeof text), kPSInteger);
    EXPECT_EQ(in.IntValue(), 5);
    EXPECT_EQ(in.NextToken(text, sizeof text), kPSString);
    EXPECT_EQ(in.NextToken(text, sizeof text), kPSInteger);
    EXPECT_EQ(in.IntValue(), 6);
    EXPECT_EQ(in.NextToken(text, sizeof text), kPSEnd);
}

TEST(PSTokenStream, SkipToLeavesTheStreamAtTheText)
{
    std::stringbuf a("%!PS-Adobe-3.0\n");
    ipsstream first(&a);
    // The match is not consumed: the next character read is the first one of the text searched
    // for.
    EXPECT_EQ(first.SkipTo("%!PS", 64), 1);
    EXPECT_EQ(first.get(), '%');

    // Overlapping starts are found; the limit counts the characters read.
    std::stringbuf b("xx%%!PS rest");
    // The first % begins a match that breaks at the second %, which has to be tried again as a new
    // start.
    ipsstream second(&b);
    EXPECT_EQ(second.SkipTo("%!PS", 64), 1);
    char text[64];
    EXPECT_EQ(second.NextToken(text, sizeof text), kPSComment);
    EXPECT_STREQ(text, "!PS rest");

    std::stringbuf c(std::string(100, ' ') + "%!PS");
    ipsstream third(&c);
    // The text begins after 100 blanks, beyond the limit of 64 characters.
    EXPECT_EQ(third.SkipTo("%!PS", 64), 0);
    std::stringbuf d("no header");
    ipsstream fourth(&d);
    EXPECT_EQ(fourth.SkipTo("%!PS", 0), 0);
    // A null text counts as found at once, even with a limit of 0.
    EXPECT_EQ(fourth.SkipTo(nullptr, 0), 1);
}

TEST(PSTokenStream, SkipToKeywordIgnoresCaseAndStopsAtTheEnd)
{
    // The string and the literal name hold the same word but are of another kind, so both are
    // passed over. The match is the comment, in spite of its lower case.
    std::stringbuf buffer("(%%EndProlog) /endprolog %%endprolog\n1 2");
    ipsstream in(&buffer);
    EXPECT_EQ(in.SkipToKeyword(kPSStructComment, "EndProlog"), 1);
    char text[64];
    EXPECT_EQ(in.NextToken(text, sizeof text), kPSInteger);
    // The search reads the remaining 2 and reaches the end without a match.
    EXPECT_EQ(in.SkipToKeyword(kPSStructComment, "Trailer"), 0);
}

TEST(PSTokenStream, NullBufferAndMissingFile)
{
    ipsstream none(nullptr);
    // A standard stream built on a null buffer sets its bad bit; NextToken must then report the
    // end instead of reading.
    EXPECT_TRUE(none.bad());
    char text[8];
    EXPECT_EQ(none.NextToken(text, sizeof text), kPSEnd);
    ipsstream missing(std::filesystem::path("/nonexistent/file.eps"), std::ios_base::binary);
    EXPECT_TRUE(missing.fail());
    EXPECT_EQ(missing.NextToken(text, sizeof text), kPSEnd);
}

TEST(PSTokenStream, RadixNumbers)
{
    int32_t v = 0;
    EXPECT_EQ(ParseRadixNumber("8#17", v), 1);
    EXPECT_EQ(v, 15);
    // Letters go on from 10 at A, so P is 25, the highest digit of base 26, which is the largest
    // base accepted.
    EXPECT_EQ(ParseRadixNumber("26#P", v), 1);
    EXPECT_EQ(v, 25);
    EXPECT_EQ(ParseRadixNumber("1#0", v), 0);
    EXPECT_EQ(ParseRadixNumber("27#0", v), 0);
    EXPECT_EQ(ParseRadixNumber("2#1.", v), 0);
    EXPECT_EQ(ParseRadixNumber("42", v), 1);
    EXPECT_EQ(v, 42);
    // Far too many digits wrap rather than overflow.
    EXPECT_EQ(ParseRadixNumber("2#11111111111111111111111111111111111111", v), 1);
}

TEST(PSTokenStream, EveryDelimiterAloneOrRepeatedIsPassed)
{
    // Each call must take at least one character, so a reader looping to
    // the end stops after at most one call per character.
    for (const char* source : {")", "))))", "a)b", ")(", "]", ">>", "}", "{", "[", "<", "/", "//", "%", "%%",
                               "/)", "1 )2", ") 0 0 m"}) {
        std::stringbuf buffer(source);
        ipsstream in(&buffer);
        char text[kPSTokenBuffer];
        size_t calls = 0;
        // The bound stops a reader that takes nothing: for a source of one character the count
        // would reach 2, the loop would end and the check below would fail instead of hanging.
        while (in.NextToken(text, sizeof text) != kPSEnd && calls <= std::strlen(source))
            ++calls;
        EXPECT_LE(calls, std::strlen(source)) << source;
    }
    std::stringbuf buffer(") 7");
    ipsstream in(&buffer);
    char text[8];
    // An unmatched closing parenthesis comes back as a name of one character, and reading goes on
    // behind it.
    EXPECT_EQ(in.NextToken(text, sizeof text), kPSExecName);
    EXPECT_STREQ(text, ")");
    EXPECT_EQ(in.NextToken(text, sizeof text), kPSInteger);
    EXPECT_EQ(in.IntValue(), 7);
}

} // namespace
