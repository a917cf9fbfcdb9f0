// The two-byte character sets of X fonts: the generator gives the committed
// tables, every table agrees with glibc iconv code for code, and the table
// reader takes hostile text without harm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "formats/XTwoByteCharset.h"
#include "FormatsTestUtil.h"
#include "XCharsetIconv.h"

namespace
{

const char* const kSetNames[] = {
    "GB2312.1980-0",   "JISX0208.1983-0", "JISX0208.1990-0", "JISX0212.1990-0", "JISX0213.2000-1",
    "JISX0213.2004-1", "JISX0213.2000-2", "KSC5601.1987-0",  "BIG5-0",          "BIG5.ETEN-0",
    "CNS11643.1992-1", "CNS11643.1992-2", "CNS11643.1992-3", "CNS11643.1992-4", "CNS11643.1992-5",
    "CNS11643.1992-6", "CNS11643.1992-7",
};

void SplitName(const std::string& name, std::string& registry, std::string& encoding)
{
    const size_t dash = name.rfind('-');
    registry = name.substr(0, dash);
    encoding = name.substr(dash + 1);
}

} // namespace

TEST(XTwoByteCharset, GeneratorGivesTheCommittedTables)
{
    const fs::path out = ScratchDir("gen_charsets");
    const fs::path src(PM_SOURCE_DIR);
    const std::string cmd = "/usr/bin/python3 '" + (src / "tools" / "gen_charsets.py").string() + "' '" + out.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(out))
    {
        if (!e.is_regular_file())
            continue;
        ++files;
        const fs::path rel = fs::relative(e.path(), out);
        ASSERT_TRUE(fs::exists(src / rel)) << rel << " is not committed";
        EXPECT_TRUE(ReadFileBytes(e.path()) == ReadFileBytes(src / rel)) << rel << " differs from its generator's output";
    }
    EXPECT_EQ(files, 14u);
    fs::remove_all(out);
}

// Every code of every set: the table's value is iconv's (none where iconv
// gives no single value), and the way back finds the code.
TEST(XTwoByteCharset, EveryCodeOfEverySetIsIconvs)
{
    for (const char* name : kSetNames)
    {
        SCOPED_TRACE(name);
        std::string registry, encoding;
        SplitName(name, registry, encoding);
        const CXTwoByteCharset* set = CXTwoByteCharset::Find(registry, encoding);
        ASSERT_NE(set, nullptr);
        const xcs::SIconvSet iconvSet = xcs::IconvSetOf(registry, encoding);
        int32_t mismatches = 0, defined = 0;
        for (uint32_t code = 0x2121; code <= 0xFEFE && mismatches < 5; ++code)
        {
            const uint32_t want = xcs::IconvCode(iconvSet, code);
            ASSERT_NE(want, xcs::kUnknownSet);
            const uint32_t got = set->CodeToUnicode(code);
            const uint32_t expected = want == xcs::kUndefined ? CXTwoByteCharset::kNone : want;
            defined += expected == CXTwoByteCharset::kNone ? 0 : 1;
            if (got != expected)
            {
                ++mismatches;
                ADD_FAILURE() << std::hex << "code " << code << ": " << got << " instead of " << expected;
            }
            if (got < 0xFFFF && set->UnicodeToCode(static_cast<uint16_t>(got)) < 0)
                ADD_FAILURE() << std::hex << "U+" << got << " has no code";
            // The way back is iconv's where iconv gives a code of this set
            // (Big5 reads two codes as one value and gives back one of them).
            const int64_t back = got < 0xFFFF ? xcs::IconvCodeOfValue(iconvSet, got) : -1;
            if (back >= 0 && set->UnicodeToCode(static_cast<uint16_t>(got)) != back)
            {
                ++mismatches;
                ADD_FAILURE() << std::hex << "U+" << got << " goes back to " << set->UnicodeToCode(static_cast<uint16_t>(got))
                              << " instead of " << back;
            }
        }
        // The set holds exactly the codes iconv gives a value.
        if (mismatches == 0)
            EXPECT_EQ(set->DefinedCount(), defined);
    }
}

TEST(XTwoByteCharset, ValuesBeyondSixteenBitsAreNoneInTheModel)
{
    const CXTwoByteCharset* plane2 = CXTwoByteCharset::Find("JISX0213.2000", "2");
    ASSERT_NE(plane2, nullptr);
    EXPECT_EQ(plane2->CodeToUnicode(0x2121), 0x20089u);
    EXPECT_EQ(plane2->CodeToModelValue(0x2121), 0xFFFF);
    // The raw code is never taken for a value.
    const CXTwoByteCharset* gb = CXTwoByteCharset::Find("gb2312.1980", "0");
    ASSERT_NE(gb, nullptr);
    EXPECT_EQ(gb->CodeToModelValue(0x3021), 0x554A);
    EXPECT_EQ(gb->UnicodeToCode(0x554A), 0x3021);
    EXPECT_EQ(gb->CodeToModelValue(0x2120), 0xFFFF);
    EXPECT_EQ(gb->CodeToModelValue(0x41), 0xFFFF);
    // Fonts numbered with the eight-bit form.
    const CXTwoByteCharset* gr = CXTwoByteCharset::Find("KSC5601.1987", "1");
    ASSERT_NE(gr, nullptr);
    EXPECT_EQ(gr->CodeToModelValue(0xB0A1), 0xAC00);
    EXPECT_EQ(gr->UnicodeToCode(0xAC00), 0xB0A1);
    const CXTwoByteCharset* big5 = CXTwoByteCharset::Find("Big5", "0");
    ASSERT_NE(big5, nullptr);
    EXPECT_EQ(big5->CodeToModelValue(0xA440), 0x4E00);
    EXPECT_EQ(CXTwoByteCharset::Find("ISO10646", "1"), nullptr);
    EXPECT_EQ(CXTwoByteCharset::Find("ISO8859", "1"), nullptr);
}

TEST(XTwoByteCharset, HostileTableText)
{
    CXTwoByteCharset set("test", 0);
    EXPECT_FALSE(set.Parse("2121 3000\n"));
    ASSERT_TRUE(set.Parse("%%KEROVIA CHARSET: 1; Test\n"
                          "# comment\n"
                          "2121 3000 - 3002\r\n"
                          "FFFF 41 42 43\n"       // runs past the last code: cut there
                          "10000 41\n"            // code beyond 16 bits
                          "3021 110000 20089 zz 44\n" // value beyond Unicode, garbage
                          "0000 41\n"             // code 0 is no code
                          "3121\n"
                          "xyz\n"));
    EXPECT_EQ(set.CodeToUnicode(0x2121), 0x3000u);
    EXPECT_EQ(set.CodeToUnicode(0x2122), CXTwoByteCharset::kNone);
    EXPECT_EQ(set.CodeToUnicode(0x2123), 0x3002u);
    EXPECT_EQ(set.CodeToUnicode(0xFFFF), 0x41u);
    EXPECT_EQ(set.CodeToUnicode(0x3021), CXTwoByteCharset::kNone);
    EXPECT_EQ(set.CodeToUnicode(0x3022), 0x20089u);
    EXPECT_EQ(set.CodeToUnicode(0x3023), CXTwoByteCharset::kNone);
    EXPECT_EQ(set.CodeToUnicode(0x3024), 0x44u);
    EXPECT_EQ(set.CodeToUnicode(0), CXTwoByteCharset::kNone);
    EXPECT_EQ(set.CodeToUnicode(-5), CXTwoByteCharset::kNone);
    EXPECT_EQ(set.CodeToUnicode(0x10000), CXTwoByteCharset::kNone);
    EXPECT_EQ(set.UnicodeToCode(0x41), 0xFFFF);
    EXPECT_EQ(set.UnicodeToCode(0xFFFF), -1);
    EXPECT_EQ(set.DefinedCount(), 5);
}
