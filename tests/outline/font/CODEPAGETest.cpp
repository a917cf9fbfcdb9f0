/*
 * Checks how code page text is parsed, how pages found in a folder are sorted and merged into one
 * list, and how loaded pages interact with the built-in tables. The last two groups compare the
 * shipped pages with glibc's iconv and with built-in tables of the same name. The loaded list is
 * shared by the whole process, so each test that loads pages frees the list before loading and
 * again when done. In a table, element 0 is not a code, so the value of code c sits at index c +
 * 1.
 */
#include "outline/font/CODEPAGE.h"
#include "outline/font/CodePageTable.h"
#include "outline/font/DataTextFile.h"
#include "tests/common/CataloguesTestUtil.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>

using namespace cattest;

TEST(CODEPAGE, ReadsCodesAndLeadBlocks)
{
    CODEPAGE p;
    // The text mixes lines that count with lines that must be passed over. Three lines try to
    // define 0x41 (one behind #, one behind %, one without a value), and Code(0x41) staying -1
    // shows that none of them did. The bytes \x01 and \x85 around the name must not end up in it.
    std::string text = "%%KEROVIA CODEPAGE: 0; \x01MS Windows 1252 Latin 1\x85\n"
                       "\n"
                       "0x80 0x20AC\n"
                       "33088 12288\n"
                       "# 0x41 0x42\n"
                       "%0x41 0x42\n"
                       "0x41\n"
                       "-3 5\n"
                       "0x1000000 5\n";
    // Skipped lines do not make the read fail; the result is still 1.
    ASSERT_EQ(p.ReadBytes(text.data(), text.size()), 1);
    EXPECT_EQ(p.id(), 0);
    EXPECT_STREQ(p.name, "MS Windows 1252 Latin 1");
    EXPECT_STREQ(p.group, "MS Windows");
    EXPECT_EQ(p.Code(0x80), 8364);
    EXPECT_EQ(p.Code(0x41), -1);
    // 33088 is 0x8140, that is lead byte 0x81 and trail byte 0x40. It opens the first lead block,
    // index 0, and its value 12288 is read back at trail byte + 1.
    ASSERT_EQ(p.FindLeadBlock(0x81), 0);
    EXPECT_EQ(p.GetTable(0x81)[0x40 + 1], 12288);
    // A lead byte without a block of its own gets the very same table pointer as lead byte 0, not
    // null.
    EXPECT_EQ(p.GetTable(0x82), p.GetTable(0));
    // The semicolon ends the id in the header line, and without it the whole text is refused.
    std::string bad = "%%KEROVIA CODEPAGE: 0 no semicolon\n";
    EXPECT_EQ(p.ReadBytes(bad.data(), bad.size()), 0);
}

TEST(CODEPAGE, LoadSortAndReplace)
{
    auto dir = ScratchDir("cpload");
    // Six files give five entries: a.cpg and f.cpg have names that differ only in case, so they
    // count as one page. The win subfolder shows that the search goes below the codepage folder
    // itself.
    WriteFile(dir / "codepage" / "a.cpg", "%%KEROVIA CODEPAGE: 1; MacOS Roman\n0x41 0x41\n");
    WriteFile(dir / "codepage" / "win" / "b.cpg", "%%KEROVIA CODEPAGE: 1; MS Windows 1250 Eastern European\n");
    WriteFile(dir / "codepage" / "win" / "c.cpg", "%%KEROVIA CODEPAGE: 1; MS Windows 1252 Latin 1\n");
    WriteFile(dir / "codepage" / "win" / "d.cpg", "%%KEROVIA CODEPAGE: 1; MS DOS 437\n");
    WriteFile(dir / "codepage" / "win" / "e.cpg", "%%KEROVIA CODEPAGE: 1; Other\n");
    WriteFile(dir / "codepage" / "win" / "f.cpg", "%%KEROVIA CODEPAGE: 1; MACOS ROMAN\n0x41 0x42\n");
    FreeCodePages();
    ASSERT_EQ(LoadCodePages(dir), 1);
    ASSERT_EQ(GetCodePageCount(), 5);
    // The order is not plain name order: 1252 comes before 1250, then the DOS page, the Macintosh
    // page and last the name that fits none of these.
    EXPECT_STREQ(GetCodePageName(0), "MS Windows 1252 Latin 1");
    EXPECT_STREQ(GetCodePageName(1), "MS Windows 1250 Eastern European");
    EXPECT_STREQ(GetCodePageName(2), "MS DOS 437");
    EXPECT_STREQ(GetCodePageName(3), "MACOS ROMAN"); // the file read later replaced the first
    EXPECT_STREQ(GetCodePageName(4), "Other");
    // The result is a position in the sorted list, so it is valid only until the list is loaded or
    // freed again.
    EXPECT_EQ(GetMacRomanCodePage(), 3);
    EXPECT_EQ(GetSymbolCodePage(), -1);
    EXPECT_EQ(GetCodePageName(5), nullptr);
    // The lookup goes by Windows number. 437 gives -1 although a page called MS DOS 437 is loaded.
    EXPECT_EQ(FindWindowsCodePage(1252), 0);
    EXPECT_EQ(FindWindowsCodePage(437), -1);
    FreeCodePages();
    // A folder that does not exist gives 0 and no crash.
    EXPECT_EQ(LoadCodePages(dir / "none"), 0);
    std::filesystem::remove_all(dir);
}

TEST(BuiltInCodePages, LookupsAndReplacement)
{
    // A page loaded earlier could stand in for a built-in one, as the second half of this test
    // shows, so the list must be empty here.
    FreeCodePages();
    // Index 27 is the last one accepted; 28 and -1 both give null.
    EXPECT_EQ(CodePageTable(28), nullptr);
    EXPECT_EQ(CodePageTable(-1), nullptr);
    // In the two codes checked, table 27 adds 0xF000 to the code: 0x20 becomes 0xF020 and 0x41
    // becomes 0xF041.
    EXPECT_EQ(CodePageTable(27)[0x20 + 1], 0xF020);
    EXPECT_EQ(CodePageTable(27)[0x41 + 1], 0xF041);
    EXPECT_EQ(CodePageTable(9)[0], 29);
    EXPECT_EQ(CodePageTable(9)[0xBD + 1], 0x2126);
    EXPECT_EQ(CodePageTable(9)[0xDB + 1], 0x20AC);
    auto dir = ScratchDir("cpreplace");
    // The name decides which built-in table is replaced. The file's id of 77 does not reach
    // element 0, which remains 29, while code 0x41 takes the file's value 0x42.
    WriteFile(dir / "codepage" / "m.cpg", "%%KEROVIA CODEPAGE: 77; Mac OS Roman\n0x41 0x42\n");
    ASSERT_EQ(LoadCodePages(dir), 1);
    // The pointer is fetched again after loading, because the table returned for index 9 now
    // reflects the loaded page.
    const int32_t* t = CodePageTable(9);
    EXPECT_EQ(t[0x41 + 1], 0x42);
    EXPECT_EQ(t[0], 29);
    FreeCodePages();
    std::filesystem::remove_all(dir);
    EXPECT_EQ(IsControlCode(0x1F), 1);
    EXPECT_EQ(IsControlCode(0x20), 0);
    EXPECT_EQ(IsControlCode(0x9F), 1);
    EXPECT_EQ(IsControlCode(0x2029), 1);
    // An empty list against a threshold of 0.0 counts as covered, so the case needs no division by
    // zero to pass.
    int32_t none = 0;
    EXPECT_EQ(CodePageCoverage(0, &none, 0, 0.0), 1);
    std::vector<int32_t> ascii;
    // The loop collects the 95 codes from 0x20 to 0x7E. They pass at 40.0 and fail at 50.0, which
    // puts their coverage of page 0 between those two percentages.
    for (int32_t c = 0x20; c < 0x7F; ++c)
        ascii.push_back(c);
    EXPECT_EQ(CodePageCoverage(0, ascii.data(), static_cast<int32_t>(ascii.size()), 50.0), 0);
    EXPECT_EQ(CodePageCoverage(0, ascii.data(), static_cast<int32_t>(ascii.size()), 40.0), 1);
}

namespace
{
// The value glibc's iconv gives a byte of a code page, 0xFFFF when none.
int32_t IconvValue(const char* charset, int byte)
{
    // Naming the byte order keeps iconv from writing a byte order mark, so the output holds four
    // bytes per character and nothing else.
    iconv_t cd = iconv_open("UTF-32LE", charset);
    // The value -2 means that the charset is unknown and stays distinct from 0xFFFF, which means
    // that the byte has no character.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return -2;
    // A space after the byte flushes the converters that wait for combining marks.
    char in[2] = {static_cast<char>(byte), ' '};
    unsigned char out[16] = {};
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    size_t il = 2, ol = sizeof out;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    // Exactly eight bytes are expected, one character for the byte and one for the space. An
    // error, or a byte that yields no character or two of them, counts as having none.
    if (r == static_cast<size_t>(-1) || sizeof out - ol != 8)
        return 0xFFFF;
    // The four bytes are put together from the lowest up: AC 20 00 00 gives 0x20AC.
    return out[0] | (out[1] << 8) | (out[2] << 16) | (out[3] << 24);
}

// Reads a page into a map of all 256 codes. Undefined codes, which Code reports as negative,
// become 0xFFFF so that they compare equal to the bytes iconv cannot convert. A failed read is
// reported but does not stop the caller.
std::map<int, int32_t> ReadCpg(const std::filesystem::path& p, std::string& name)
{
    CODEPAGE page;
    EXPECT_EQ(page.ReadFile(p), 1) << p;
    name = page.name;
    std::map<int, int32_t> m;
    for (int c = 0; c < 256; ++c)
        m[c] = page.Code(c) < 0 ? 0xFFFF : page.Code(c);
    return m;
}

// Turns a list such as "81 8D" into the set {0x81, 0x8D}. ScanCHex moves p past each number it
// reads, which is what ends the loop; an empty list gives an empty set.
std::set<int> Hex(const char* list)
{
    std::set<int> s;
    const char* p = list;
    int64_t v;
    while (ScanCHex(p, v))
        s.insert(static_cast<int>(v));
    return s;
}
} // namespace

// Each shipped code page maps all 256 codes as glibc's iconv does, except the
// listed exceptions of the built-in pages and the codes iconv leaves without a
// character (which the pages leave undefined or map as listed).
TEST(ShippedCodePages, AgreeWithIconv)
{
    struct Case
    {
        const char* file;
        const char* charset;
        const char* exceptions; // codes whose value differs from iconv's
        const char* python = ""; // code:value where the page follows Python's codec, not iconv
    } cases[] = {
        {"Windows/cp1252.cpg", "CP1252", "81 8D 8F 90 9D"},
        {"Windows/cp1250.cpg", "CP1250", "81 83 88 90 98"},
        {"Windows/cp1251.cpg", "CP1251", "98"},
        {"Windows/cp1253.cpg", "CP1253", "81 88 8A 8C 8D 8E 8F 90 98 9A 9C 9D 9E 9F AA D2 FF"},
        {"Windows/cp1254.cpg", "CP1254", "81 8D 8E 8F 90 9D 9E"},
        {"Windows/cp1255.cpg", "CP1255",
         "81 8A 8C 8D 8E 8F 90 9A 9C 9D 9E 9F CA D9 DA DB DC DD DE DF FB FC FF"},
        {"Windows/cp1256.cpg", "CP1256", ""},
        {"Windows/pt154.cpg", "PT154", ""},
        {"Windows/cp1257.cpg", "CP1257", "81 83 88 8A 8C 90 98 9A 9C 9F A1 A5"},
        {"Windows/cp1258.cpg", "CP1258", "81 8A 8D 8E 8F 90 9A 9D 9E"},
        {"Windows/cp874.cpg", "CP874", ""},
        {"Macintosh/macroman.cpg", "MACINTOSH", "", "C6:2206 F0:F8FF"},
        {"Macintosh/maccyrillic.cpg", "MAC-CYRILLIC", "", "FF:20AC"},
        {"Macintosh/macce.cpg", "MAC-CENTRALEUROPE", ""},
        {"DOS/cp437.cpg", "CP437", ""},
        {"DOS/cp737.cpg", "CP737", ""},
        {"DOS/cp775.cpg", "CP775", ""},
        {"DOS/cp850.cpg", "CP850", ""},
        {"DOS/cp852.cpg", "CP852", ""},
        {"DOS/cp855.cpg", "CP855", ""},
        {"DOS/cp857.cpg", "CP857", "D5 E7 F2"},
        {"DOS/cp860.cpg", "CP860", ""},
        {"DOS/cp861.cpg", "CP861", ""},
        {"DOS/cp862.cpg", "CP862", ""},
        {"DOS/cp863.cpg", "CP863", ""},
        {"DOS/cp865.cpg", "CP865", ""},
        {"DOS/cp866.cpg", "CP866", ""},
        {"DOS/cp869.cpg", "CP869", "80 81 82 83 84 85 87 93 94"},
        {"ISO/us-ascii.cpg", "US-ASCII", ""},
        {"ISO/iso8859-1.cpg", "ISO-8859-1", ""},
        {"ISO/iso8859-2.cpg", "ISO-8859-2", ""},
        {"ISO/iso8859-5.cpg", "ISO-8859-5", ""},
        {"ISO/iso8859-7.cpg", "ISO-8859-7", ""},
        {"ISO/iso8859-15.cpg", "ISO-8859-15", ""},
        {"ISO/iso8859-3.cpg", "ISO-8859-3", ""},
        {"ISO/iso8859-4.cpg", "ISO-8859-4", ""},
        {"ISO/iso8859-6.cpg", "ISO-8859-6", ""},
        {"ISO/iso8859-8.cpg", "ISO-8859-8", ""},
        {"ISO/iso8859-9.cpg", "ISO-8859-9", ""},
        {"ISO/iso8859-10.cpg", "ISO-8859-10", ""},
        {"ISO/iso8859-11.cpg", "ISO-8859-11", ""},
        {"ISO/iso8859-13.cpg", "ISO-8859-13", ""},
        {"ISO/iso8859-14.cpg", "ISO-8859-14", ""},
        {"ISO/iso8859-16.cpg", "ISO-8859-16", ""},
        {"ISO/koi8-r.cpg", "KOI8-R", ""},
        {"ISO/koi8-u.cpg", "KOI8-U", ""},
        {"Macintosh/maciceland.cpg", "MAC-IS", "", "A0:DD C6:2206 D0:2013 D1:2014 D7:25CA DB:20AC DC:D0 DD:F0 E0:FD F0:F8FF F6:2C6 F7:2DC"},
        {"Macintosh/macgreek.cpg", "MAC-GREEK", ""},
        {"Macintosh/macturkish.cpg", "MAC-TURKISH", ""},
        {"DOS/cp864.cpg", "CP864", ""},
        {"DOS/cp1125.cpg", "CP1125", ""},
        {"DOS/mik.cpg", "MIK", ""},
        {"EBCDIC/cp273.cpg", "IBM273", "", "BC:203E"},
        {"EBCDIC/cp1140.cpg", "IBM1140", ""},
        {"EBCDIC/cp037.cpg", "IBM037", ""},
        {"EBCDIC/cp500.cpg", "IBM500", ""},
        {"EBCDIC/cp875.cpg", "IBM875", "", "6A:7C 74:A0 DC:1A DD:387 E1:1A EC:1A ED:1A FC:1A FD:1A"},
        {"EBCDIC/cp1026.cpg", "IBM1026", "", "9D:B8 BC:AF"},
    };
    for (const auto& c : cases)
    {
        // One probe byte is enough, since -2 is returned before anything is converted. A charset
        // that is skipped this way does not fail the test.
        if (IconvValue(c.charset, 0x41) == -2)
            continue; // this iconv lacks the charset
        std::string name;
        auto page = ReadCpg(RepoData() / "codepage" / c.file, name);
        std::set<int> exc = Hex(c.exceptions);
        std::map<int, int32_t> python;
        // Parses pairs such as "C6:2206", which makes 0x2206 the wanted value for code 0xC6. The
        // scan stops at the first piece that is not a number followed by a colon.
        for (const char* p = c.python; *p;)
        {
            int64_t code, value;
            if (!ScanCHex(p, code) || *p != ':')
                break;
            ++p;
            ScanCHex(p, value);
            python[static_cast<int>(code)] = static_cast<int32_t>(value);
        }
        std::set<int> differ;
        for (int b = 0; b < 256; ++b)
        {
            // A listed Python value wins over iconv's, so such a code counts as different only if
            // the page departs from Python too.
            int32_t want = python.count(b) ? python[b] : IconvValue(c.charset, b);
            if (page[b] != want)
                differ.insert(b);
        }
        // The sets must be equal, so the test fails both for an unlisted difference and for a
        // listed exception that no longer differs.
        EXPECT_EQ(differ, exc) << c.file;
        // A page departs from iconv only where iconv has no character.
        for (int b : exc)
            EXPECT_EQ(IconvValue(c.charset, b), 0xFFFF) << c.file << " code " << b;
    }
}

// The built-in tables against the shipped pages of the same names.
TEST(BuiltInCodePages, AgreeWithShippedPagesOfTheSameName)
{
    // The names the shipped pages give on their first lines.
    std::set<std::string> shipped;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(RepoData() / "codepage"))
    {
        if (!entry.is_regular_file() || entry.path().extension() != ".cpg")
            continue;
        std::ifstream in(entry.path());
        std::string first;
        std::getline(in, first);
        // The name runs from after "; " to the last character that is not a space or carriage
        // return. For "X; AB\r" the separator is at 1 and the last character at 4, so the length
        // is 4 - 1 - 1 = 2.
        if (const size_t at = first.find("; "); at != std::string::npos)
            shipped.insert(first.substr(at + 2, first.find_last_not_of("\r ") - at - 1));
    }
    ASSERT_FALSE(shipped.empty());
    // The expected number of matches is worked out from the files, so adding or renaming a shipped
    // page needs no change here, and a name that the loader fails to find shows up as a difference
    // in the counts.
    int shippedBuiltIns = 0;
    for (int32_t i = 0; i < kBuiltInCodePages; ++i)
        if (const char* name = BuiltInCodePageName(i); name && shipped.count(name))
            ++shippedBuiltIns;

    FreeCodePages();
    ASSERT_EQ(LoadCodePages(RepoData()), 1);
    int named = 0;
    for (int32_t i = 0; i < kBuiltInCodePages; ++i)
    {
        const char* name = BuiltInCodePageName(i);
        int32_t loaded = name ? FindCodePageByName(name, false) : -1;
        if (loaded < 0)
            continue;
        ++named;
        // CodePageTable would not do here: it can return the loaded page in place of the built-in
        // one, and the page would then be compared with itself.
        const int32_t* b = BuiltInCodePageTable(i);
        const int32_t* l = GetCodePageTable(loaded, 0);
        for (int c = 0; c < 256; ++c)
            EXPECT_EQ(l[c + 1], b[c + 1]) << name << " code " << c;
    }
    // Every built-in table that a shipped page names.
    EXPECT_EQ(named, shippedBuiltIns);
    FreeCodePages();
}
