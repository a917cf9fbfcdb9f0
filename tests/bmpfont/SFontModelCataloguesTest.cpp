#include "bmpfont/SFontModelCatalogues.h"
#include "core/NameRange.h"
#include "outline/font/GLYPHALIASES.h"
#include "tests/common/CataloguesTestUtil.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace cattest;

namespace
{
// Every catalogue as the program reaches it, through its accessor.
void ExpectInstalledCatalogues(SFontModelCatalogues& c)
{
    EXPECT_EQ(c.palettes.GetCount(), 4);
    EXPECT_GT(c.colorTables.FindByName(4, "VGA 16 Colors"), 0);
    ASSERT_EQ(CNameTable::Global(), &c.names);
    EXPECT_EQ(CNameTable::Global()->FindUnicode("Euro", false), 0x20AC);
    EXPECT_EQ(GlobalNameTable->UnicodeForName("Euro"), 0x20AC);
    EXPECT_EQ(c.vendors.GetCount(), 34);
    const CodePageArray* pages = CodePageArray::Global();
    ASSERT_EQ(pages, &c.codePages);
    EXPECT_STREQ(pages->GetCodePage(pages->GetDefaultIndex(false))->Name(), "MS Windows 1252 Latin 1");
    EXPECT_STREQ(pages->GetCodePage(pages->GetDefaultIndex(true))->Name(), "MacOS Roman");
    EXPECT_EQ(CUnicodeRangeArray::Global()->GetCount(), SixteenBitRangeLines(RepoData() / "data" / "uranges.dat"));
    // "Imported", then every shipped encoding file.
    int encodingFiles = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(RepoData() / "encoding"))
        encodingFiles += entry.is_regular_file() && entry.path().extension() == ".enc" ? 1 : 0;
    EXPECT_EQ(CEncodingArray::Global()->GetCount(), 1 + encodingFiles);
    EXPECT_STREQ(CEncodingArray::Global()->GetName(1), "Imported");
    EXPECT_NE(c.fontTemplate.GetGlyphBitmap(0x41), nullptr);
    EXPECT_GE(GlobalAliases().FindAlias("Aacute", 0), 0);
    EXPECT_GT(TheNameRangeList().GetCount(), 0);
}
} // namespace

// A fresh install: every catalogue comes from the installed data folder.
TEST(SFontModelCatalogues, FreshInstall)
{
    auto dir = ScratchDir("install");
    SDataFolders folders{dir / "su", dir / "au", dir / "sm", RepoData(), {}};
    SCatalogueOptions options;
    options.namesFileName = "MISSING.NAM";
    std::vector<std::string> shown;
    SetCatalogueMessageHandler([&](const std::string& s) { shown.push_back(s); });
    SFontModelCatalogues c;
    c.Load(folders, options);
    EXPECT_TRUE(shown.empty()) << shown.front();
    EXPECT_EQ(options.namesFileName, "STANDARD.NAM");
    ExpectInstalledCatalogues(c);
    SetCatalogueMessageHandler(nullptr);
    EXPECT_TRUE(shown.empty()) << shown.front();
    // A user's own code page of the same name wins over the installed one.
    WriteFile(dir / "su" / "codepage" / "mine.cpg", "%%KEROVIA CODEPAGE: 0; MS Windows 1252 Latin 1\n0x41 0x42\n");
    SFontModelCatalogues d;
    d.Load(folders, options);
    d.LoadDeferred();
    EXPECT_EQ(d.codePages.GetCodePage(d.codePages.GetDefaultIndex(false))->CodeToUnicode(0x41), 0x42);
    std::filesystem::remove_all(dir);
}

// The large tables are read on first use, once, whichever thread asks first;
// a file missing is told of by the load itself, as at start-up.
TEST(SFontModelCatalogues, TablesAreReadOnFirstUseOnce)
{
    SDataFolders folders{"/nonexistent/a", "/nonexistent/b", "/nonexistent/c", RepoData(), {}};
    SCatalogueOptions options;
    SFontModelCatalogues c;
    c.Load(folders, options);
    EXPECT_EQ(c.codePages.GetCount(), 0);
    EXPECT_EQ(c.names.GetCount(), 0);
    EXPECT_EQ(c.encodings.GetCount(), 0);
    std::vector<std::thread> threads;
    std::vector<int32_t> counts(6, 0);
    for (size_t t = 0; t < counts.size(); ++t)
        threads.emplace_back([t, &counts] {
            counts[t] = t % 2 ? CodePageArray::Global()->GetCount() : CNameTable::Global()->GetCount();
        });
    for (std::thread& t : threads)
        t.join();
    for (size_t t = 0; t < counts.size(); ++t)
        EXPECT_EQ(counts[t], t % 2 ? c.codePages.GetCount() : c.names.GetCount()) << t;
    EXPECT_GT(c.codePages.GetCount(), 50);
    EXPECT_GT(c.names.GetCount(), 1000);
    ExpectInstalledCatalogues(c);

    // Missing files are told of by Load, before any use.
    auto dir = ScratchDir("missing");
    SDataFolders empty{dir / "su", dir / "au", dir / "sm", dir / "am", {}};
    std::vector<std::string> shown;
    SetCatalogueMessageHandler([&](const std::string& s) { shown.push_back(s); });
    {
        SFontModelCatalogues e;
        e.Load(empty, options);
        EXPECT_EQ(shown.size(), 2u); // the names and the vendors
        for (const std::string& s : shown)
            EXPECT_NE(s.find("needed by Pixmarque not found"), std::string::npos) << s;
        shown.clear();
        e.LoadDeferred();
        EXPECT_TRUE(shown.empty()) << shown.front();
    }
    SetCatalogueMessageHandler(nullptr);
    std::filesystem::remove_all(dir);
}
