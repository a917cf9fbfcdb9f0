#include "bmpfont/SFontModelCatalogues.h"
#include "tests/common/CataloguesTestUtil.h"

#include <gtest/gtest.h>

using namespace cattest;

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
    SetCatalogueMessageHandler(nullptr);
    EXPECT_TRUE(shown.empty()) << shown.front();
    EXPECT_EQ(options.namesFileName, "STANDARD.NAM");
    EXPECT_EQ(c.palettes.GetCount(), 4);
    EXPECT_GT(c.colorTables.FindByName(4, "VGA 16 Colors"), 0);
    EXPECT_EQ(c.names.FindUnicode("Euro", false), 0x20AC);
    EXPECT_EQ(GlobalNameTable->UnicodeForName("Euro"), 0x20AC);
    EXPECT_EQ(c.vendors.GetCount(), 34);
    EXPECT_STREQ(c.codePages.GetCodePage(c.codePages.GetDefaultIndex(false))->Name(), "MS Windows 1252 Latin 1");
    EXPECT_STREQ(c.codePages.GetCodePage(c.codePages.GetDefaultIndex(true))->Name(), "MacOS Roman");
    EXPECT_EQ(c.ranges.GetCount(), SixteenBitRangeLines(RepoData() / "data" / "uranges.dat"));
    // "Imported", then every shipped encoding file.
    int encodingFiles = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(RepoData() / "encoding"))
        encodingFiles += entry.is_regular_file() && entry.path().extension() == ".enc" ? 1 : 0;
    EXPECT_EQ(c.encodings.GetCount(), 1 + encodingFiles);
    EXPECT_STREQ(c.encodings.GetName(1), "Imported");
    EXPECT_NE(c.fontTemplate.GetGlyphBitmap(0x41), nullptr);
    // A user's own code page of the same name wins over the installed one.
    WriteFile(dir / "su" / "codepage" / "mine.cpg", "%%KEROVIA CODEPAGE: 0; MS Windows 1252 Latin 1\n0x41 0x42\n");
    SFontModelCatalogues d;
    d.Load(folders, options);
    EXPECT_EQ(d.codePages.GetCodePage(d.codePages.GetDefaultIndex(false))->CodeToUnicode(0x41), 0x42);
    std::filesystem::remove_all(dir);
}
