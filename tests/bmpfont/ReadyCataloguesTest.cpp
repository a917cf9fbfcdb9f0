// The ready form of the shipped code pages and name table gives exactly
// what reading the files line by line gives, and a file that differs from
// the shipped one is read.
#include "bmpfont/CNameTable.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/ReadyCatalogues.h"
#include "outline/font/DataTextFile.h"
#include "tests/common/CataloguesTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace cattest;
namespace fs = std::filesystem;

namespace
{
std::string Bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> ShippedPages()
{
    std::vector<fs::path> v;
    for (const auto& e : fs::recursive_directory_iterator(RepoData() / "codepage"))
        if (e.is_regular_file() && e.path().extension() == ".cpg")
            v.push_back(e.path());
    return v;
}

// Copies the code-page folder under base; with readLineByLine each file gets a
// comment line more, so that no file is the shipped one and every page is
// read line by line.
void CopyPages(const fs::path& from, const fs::path& base, bool readLineByLine)
{
    for (const auto& e : fs::recursive_directory_iterator(from))
    {
        const fs::path to = base / "codepage" / fs::relative(e.path(), from);
        if (e.is_directory())
            fs::create_directories(to);
        else
            WriteFile(to, Bytes(e.path()) + (readLineByLine ? "\n# read line by line\n" : ""));
    }
}

// Everything a page list holds, one line a page, then the defaults.
std::vector<std::string> Snapshot(CodePageArray& pages)
{
    std::vector<std::string> v;
    for (int32_t i = 1; i <= pages.GetCount(); ++i)
    {
        CCodePage* p = pages.GetCodePage(i);
        std::string s = std::string(p->Name()) + "|" + p->Group() + "|" + std::to_string(p->GroupIndex()) + "|" +
                        std::to_string(p->GroupLength()) + "|" + p->PclSet() + "|" + std::to_string(p->SortFlag()) +
                        "|" + std::to_string(p->Script()) + "|";
        for (int32_t a = 0; a < p->AliasCount(); ++a)
            s += std::string(p->GetAlias(a)) + ";";
        char hex[8];
        for (int32_t c = 0; c < 256; ++c)
        {
            std::snprintf(hex, sizeof hex, " %04X", p->CodeToUnicode(c));
            s += hex;
        }
        v.push_back(s);
    }
    v.push_back("defaults " + std::to_string(pages.GetDefaultIndex(false)) + " " +
                std::to_string(pages.GetDefaultIndex(true)));
    for (int32_t s = 0; s < kMacScripts; ++s)
        v.push_back("script " + std::to_string(s) + " " + std::to_string(pages.IndexOf(pages.ScriptPage(s))));
    return v;
}

std::vector<std::string> Loaded(const fs::path& base)
{
    CodePageArray pages;
    LoadCodePages(pages, {base}, false);
    return Snapshot(pages);
}

// A folder's pages before the scripts are settled (what a page file itself says).
std::vector<std::string> FolderRead(const fs::path& base)
{
    CodePageArray pages;
    pages.LoadFolder(base);
    return Snapshot(pages);
}

std::vector<std::string> NameSnapshot(const CNameTable& t)
{
    std::vector<std::string> v;
    for (int32_t n = 1; n <= t.GetCount(); ++n)
        v.push_back(std::string(t.GetName(n)) + " " + std::to_string(t.GetUnicode(n)));
    for (int32_t k = 0; k < t.GetCount(); ++k)
        v.push_back("sorted " + std::to_string(t.GetSortedNumber(k)));
    for (uint32_t u = 0; u < 0x10000; ++u)
        v.push_back(t.GetGlyphName(u));
    return v;
}
} // namespace

TEST(ReadyCatalogues, EveryShippedPageIsKeptAndReadsAsItsLines)
{
    const std::vector<fs::path> files = ShippedPages();
    ASSERT_FALSE(files.empty());
    for (const fs::path& f : files)
    {
        SCOPED_TRACE(f.string());
        const std::string bytes = Bytes(f);
        const SReadyCodePage* ready = FindReadyCodePage(bytes);
        ASSERT_NE(ready, nullptr);
        CCodePage read("page");
        DataTextFile text;
        text.OpenBytes(bytes);
        std::string first;
        ASSERT_TRUE(text.ReadLine(first, 259));
        read.ParseLines(text);
        EXPECT_EQ(ready->detectedScript, read.DetectMacScript());
        for (int32_t c = 0; c < 256; ++c)
            EXPECT_EQ(ready->values[c], read.CodeToUnicode(c)) << c;
    }
    CCodePage identity("identity");
    for (int32_t c = 0; c < 256; ++c)
        identity.SetUnicode(c, static_cast<uint16_t>(c));
    EXPECT_EQ(kIdentityPageScript, identity.DetectMacScript());
    // One more byte is another file.
    EXPECT_EQ(FindReadyCodePage(Bytes(files.front()) + "\n"), nullptr);
}

TEST(ReadyCatalogues, ShippedPagesListAsReadLineByLine)
{
    const fs::path dir = ScratchDir("ready_pages");
    CopyPages(RepoData() / "codepage", dir / "lines", true);
    EXPECT_EQ(Loaded(RepoData()), Loaded(dir / "lines"));
    EXPECT_EQ(FolderRead(RepoData()), FolderRead(dir / "lines"));
    fs::remove_all(dir);
}

TEST(ReadyCatalogues, ChangedAddedAndRemovedPagesAreRead)
{
    const fs::path dir = ScratchDir("ready_changed");
    const fs::path mixed = dir / "mixed";
    CopyPages(RepoData() / "codepage", mixed, false);
    // Changed: another value, another name and a script line; added: a new
    // page; removed: a shipped one.
    const fs::path changed = mixed / "codepage" / "Windows" / "cp1252.cpg";
    std::string text = Bytes(changed);
    const size_t at = text.find("0x41 0x0041");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 11, "0x41 0x0391");
    text.replace(text.find("MS Windows 1252 Latin 1"), 23, "MS Windows 1252 Latin 1x");
    WriteFile(changed, text + "%!Macintosh Script: 6\n");
    WriteFile(mixed / "codepage" / "ISO" / "added.cpg",
              "%%KEROVIA CODEPAGE: 0; ISO Added Page\n%!AKA: Added\n0x41 0x0042\n");
    ASSERT_TRUE(fs::remove(mixed / "codepage" / "DOS" / "cp437.cpg"));
    // The same folder with every file read line by line.
    CopyPages(mixed / "codepage", dir / "lines", true);
    const std::vector<std::string> got = Loaded(mixed);
    EXPECT_EQ(got, Loaded(dir / "lines"));
    EXPECT_EQ(FolderRead(mixed), FolderRead(dir / "lines"));

    CodePageArray pages;
    LoadCodePages(pages, {mixed}, false);
    const int32_t latin = pages.FindIndexByName("MS Windows 1252 Latin 1x", true);
    ASSERT_GT(latin, 0);
    EXPECT_EQ(pages.GetCodePage(latin)->CodeToUnicode(0x41), 0x0391);
    EXPECT_EQ(pages.GetCodePage(latin)->Script(), 6);
    EXPECT_GT(pages.FindIndexByName("Added", false), 0);
    EXPECT_EQ(pages.FindIndexByName("MS DOS 437 Latin US", true), -1);
    fs::remove_all(dir);
}

TEST(ReadyCatalogues, NameTableReadsAsItsLines)
{
    const fs::path shipped = RepoData() / "mapping" / "STANDARD.NAM";
    ASSERT_NE(FindReadyNameTable(Bytes(shipped)), nullptr);
    const fs::path dir = ScratchDir("ready_names");
    const std::string bytes = Bytes(shipped);
    WriteFile(dir / "lines.nam", bytes + "\n% read line by line\n");
    // Changed: a name of its own and another value for a name.
    std::string changed = bytes;
    const size_t at = changed.find(" t\n");
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, 3, " tee\n");
    WriteFile(dir / "changed.nam", changed + "0x0391 t\n");
    WriteFile(dir / "changed_lines.nam", changed + "0x0391 t\n% read line by line\n");

    CNameTable ready, lines;
    ASSERT_TRUE(ready.LoadNameTable(shipped));
    ASSERT_TRUE(lines.LoadNameTable(dir / "lines.nam"));
    EXPECT_GT(ready.GetCount(), 4000);
    EXPECT_EQ(NameSnapshot(ready), NameSnapshot(lines));

    CNameTable other, otherLines;
    ASSERT_TRUE(other.LoadNameTable(dir / "changed.nam"));
    ASSERT_TRUE(otherLines.LoadNameTable(dir / "changed_lines.nam"));
    EXPECT_EQ(NameSnapshot(other), NameSnapshot(otherLines));
    EXPECT_EQ(other.FindUnicode("tee", false), 0x0074);
    EXPECT_EQ(other.FindUnicode("t", false), 0x0391);

    // Into a table that already holds names, the shipped file adds to them.
    CNameTable twice, twiceLines;
    ASSERT_TRUE(twice.LoadNameTable(dir / "changed.nam"));
    ASSERT_TRUE(twice.LoadNameTable(shipped));
    ASSERT_TRUE(twiceLines.LoadNameTable(dir / "changed_lines.nam"));
    ASSERT_TRUE(twiceLines.LoadNameTable(dir / "lines.nam"));
    EXPECT_EQ(NameSnapshot(twice), NameSnapshot(twiceLines));
    fs::remove_all(dir);
}

// A page is left out when the list finds its name already, in any case and
// spelling (FindIndexByName's rules), and taken otherwise.
TEST(ReadyCatalogues, PagesNamedLikeAPageOrAliasAreLeftOut)
{
    const fs::path dir = ScratchDir("ready_names_taken");
    CopyPages(RepoData() / "codepage", dir / "base", false);
    CodePageArray before;
    LoadCodePages(before, {dir / "base"}, false);
    const char* names[] = {"iso 8859-1 LATIN 1 western-european", "windows 1252", "ISO_8859-1 Latin 1 Western", "Brand New"};
    int n = 0;
    for (const char* name : names)
        WriteFile(dir / "base" / "codepage" / "ZZ" / ("z" + std::to_string(n++) + ".cpg"),
                  std::string("%%KEROVIA CODEPAGE: 0; ") + name + "\n0x41 0x0391\n");
    CodePageArray after;
    LoadCodePages(after, {dir / "base"}, false);
    int32_t added = 0;
    for (const char* name : names)
    {
        SCOPED_TRACE(name);
        const bool taken = before.FindIndexByName(name, false) != -1;
        const int32_t i = after.FindIndexByName(name, false);
        ASSERT_GT(i, 0);
        EXPECT_EQ(after.GetCodePage(i)->CodeToUnicode(0x41) == 0x0391, !taken);
        added += taken ? 0 : 1;
    }
    EXPECT_EQ(added, 2);
    EXPECT_EQ(after.GetCount(), before.GetCount() + added);
    fs::remove_all(dir);
}
