// The project tree: item and family order, property lines, free font IDs,
// and a project of two families saved, bound only after success, reopened
// and moved.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "bmpfont/CodePageArray.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/CProjectStorage.h"
#include "formats/CProjectConverter.h"
#include "FontDocTestSupport.h"

namespace fs = std::filesystem;

namespace
{

fs::path Scratch(const std::string& name) { return ScratchFolder(name); }

// Builds a handler from a location alone; nothing is opened, so the path need not exist. With null
// for the document the table makes a new handler for each call.
CFontHandler* Handler(CFontHandlersTable& table, const fs::path& path, int16_t size, int16_t depth,
                      int32_t fontId = 0, int32_t kind = 0)
{
    return table.FindOrCreateHandler(path.filename().string(), SFontLocation(path, 0, fontId, kind), 0x42444620,
                                     size, depth, false, nullptr);
}

// Fills in just the name and the family number, the two values the sorting of families depends on.
SFontNamingInfo Naming(const std::string& name, int32_t fondId)
{
    SFontNamingInfo n;
    n.FAMILY_NAME = name;
    n.macFamilyId = fondId;
    return n;
}

CStyleInfo Style(int32_t flags)
{
    CStyleInfo s;
    s.MAC_FONT_STYLE = static_cast<int16_t>(flags);
    return s;
}

// Naming records need the built-in code pages.
class CProjectStorageTest : public ::testing::Test
{
protected:
    StBuiltInCodePages mPages;
};

} // namespace

// The fonts are added out of order, so the positions come from the sort and not from the calls.
// Size decides first: 10 pixels leads although its depth is 8. At 12 pixels the 1-bit fonts
// precede the 4-bit one, and of those two the embedded one comes second.
TEST_F(CProjectStorageTest, ItemsSortBySizeDepthAndWeight)
{
    CFontHandlersTable table;
    CStyle style(nullptr, 0);
    CFontHandler* plain12 = Handler(table, "/f/a.bdf", 12, 1, 1);
    CFontHandler* embedded12 = Handler(table, "/f/b.bdf", 12, 1, 2);
    CFontHandler* deep12 = Handler(table, "/f/c.bdf", 12, 4, 3);
    CFontHandler* small = Handler(table, "/f/d.bdf", 10, 8, 4);
    style.AddFont(deep12, false);
    style.AddFont(embedded12, true);
    style.AddFont(plain12, false);
    // AddFont returns the position of the font, counted from 1.
    EXPECT_EQ(style.AddFont(small, false), 1);
    EXPECT_EQ(style.GetFontHandler(1), small);
    EXPECT_EQ(style.GetFontHandler(2), plain12);
    EXPECT_EQ(style.GetFontHandler(3), embedded12);
    EXPECT_EQ(style.GetFontHandler(4), deep12);
    // The same handler again adds nothing.
    EXPECT_EQ(style.AddFont(plain12, false), 2);
    EXPECT_EQ(style.GetCount(), 4);
    EXPECT_EQ(style.GetName(), "Plain");
    // Valid positions run from 1 to the count, here 4. Both neighbours of that range throw an
    // int32_t, not a class derived from std::exception.
    EXPECT_THROW(style.GetItem(5), int32_t);
    EXPECT_THROW(style.GetItem(0), int32_t);
}

TEST_F(CProjectStorageTest, FamiliesSortByScriptThenBytes)
{
    CProjectStorage storage("", kTypeProject);
    storage.AddFamily(Naming("beta", 100));
    // The shift by 9 gives each script a block of 512 numbers: 16384 + 10 * 512 = 21504. That puts
    // this family in another script than those with small numbers, so it sorts last, though J
    // comes before Z.
    storage.AddFamily(Naming("Japanese", 0x4000 + (10 << 9)));
    storage.AddFamily(Naming("Zeta", 200));
    storage.AddFamily(Naming("Al", 300));
    // The name is what identifies a family: a known name with another number returns the position
    // of the existing one, and the count stays at 4.
    EXPECT_EQ(storage.AddFamily(Naming("Zeta", 999)), 2);
    ASSERT_EQ(storage.GetCount(), 4);
    // Within a script the bytes decide, so the capital Z (0x5A) comes before the small b (0x62).
    const char* order[] = {"Al", "Zeta", "beta", "Japanese"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(storage.GetFamily(i + 1)->GetNaming().FAMILY_NAME, order[i]);
}

TEST_F(CProjectStorageTest, PropertyLinesAndFreeFontIds)
{
    CProjectStorage storage("", kTypeProject);
    for (const char* line : {"COPYRIGHT a", "COMMENT x", "COPYRIGHT b", "COMMENT y", "COMMENTS 1", "COMMENTS 2", ""})
        storage.SetPropertyLine(line);
    EXPECT_EQ(storage.GetPropertyLines(), (std::vector<std::string>{"COMMENT x", "COPYRIGHT b", "COMMENT y", "COMMENTS 2"}));
    // Positions count from 1, which leaves 0 for a key that is not there.
    EXPECT_EQ(storage.FindPropertyLine("COPYRIGHT"), 2);
    EXPECT_EQ(storage.FindPropertyLine(""), 0);

    EXPECT_EQ(storage.FreeFontId(), 128);
    CFontHandlersTable table;
    int n = 0;
    for (int32_t id : {128, 129, 131})
        storage.AddFont(Naming("F", 1), Style(0), Handler(table, "/f/" + std::to_string(n++), 12, 1, id), false, true);
    // The lowest gap is taken: 128 and 129 are in use and 131 is too, so the answer is 130 and not
    // 132.
    EXPECT_EQ(storage.FreeFontId(), 130);
}

TEST_F(CProjectStorageTest, TwoFamiliesSaveReopenAndMoveIdentically)
{
    const fs::path root = Scratch("project");
    const fs::path folder = root / "p";
    fs::create_directories(folder / "fonts");
    CFontHandlersTable table;
    // Starts with an empty path and a type other than kTypeProject, so a failed save that changed
    // either of them would show.
    CProjectStorage storage("", 0x3F3F3F3F);
    storage.project = "Two";
    storage.versMajor = 2;
    storage.versStage = 2;
    storage.SetPropertyLine("FOUNDRY_URL https://example.org");
    int id = 128;
    // Two families of three styles in two sizes make 12 fonts, numbered 128 to 139. No font file
    // is written: the project stores locations, and saving and reading it does not load the fonts.
    for (const char* family : {"Sans", "Mono"})
        for (int flags : {0, 1, 3})
            for (int16_t size : {10, 14})
            {
                const fs::path file = folder / "fonts" / (std::string(family) + std::to_string(flags) + "-" +
                                                          std::to_string(size) + ".bdf");
                storage.AddFont(Naming(family, family[0] == 'S' ? 1000 : 1001), Style(flags),
                                Handler(table, file, size, 1, id++), flags == 3, true);
            }
    // Sets a flag at one family and one style, so the comparisons below cover values other than
    // the defaults. Families are sorted by now: Mono is number 1, though Sans was added first.
    storage.GetFamily(1)->expanded = 1;
    storage.GetStyle(2, 2)->expanded = 1;
    ASSERT_EQ(storage.CountFonts(false), 12);

    CProjectConverter converter;
    // A save that fails leaves the storage bound to what it was.
    EXPECT_NE(storage.SaveAs(converter, root / "missing" / "x.fnp"), 0);
    EXPECT_EQ(storage.GetPath(), fs::path());
    EXPECT_EQ(storage.GetTypeCode(), 0x3F3F3F3Fu);
    ASSERT_EQ(storage.SaveAs(converter, folder / "two.fnp"), 0);
    EXPECT_EQ(storage.GetPath(), folder / "two.fnp");
    EXPECT_EQ(storage.GetTypeCode(), kTypeProject);

    // This copy of the saved state is what both reopened projects are compared with.
    SProjectFileData saved;
    storage.ToFileData(saved);
    {
        // A table of its own makes the handlers come from the file and not from the storage above.
        // It is declared before the storage, so it is destroyed after it and the handlers outlast
        // the items that point to them.
        CFontHandlersTable other;
        CProjectStorage reopened("", 0);
        ASSERT_EQ(reopened.ReadFile(converter, folder / "two.fnp", other), 0);
        SProjectFileData again;
        reopened.ToFileData(again);
        EXPECT_EQ(again, saved);
    }
    // Moved with its fonts: every location follows.
    const fs::path moved = root / "q" / "r";
    // Makes just the parent "q": the rename itself brings "r" into being.
    fs::create_directories(moved.parent_path());
    fs::rename(folder, moved);
    CFontHandlersTable other;
    CProjectStorage reopened("", 0);
    ASSERT_EQ(reopened.ReadFile(converter, moved / "two.fnp", other), 0);
    ASSERT_EQ(reopened.GetCount(), 2);
    EXPECT_EQ(reopened.GetFamily(1)->GetNaming().FAMILY_NAME, "Mono");
    EXPECT_EQ(reopened.GetFamily(2)->GetCount(), 3);
    EXPECT_EQ(reopened.GetStyle(2, 2)->GetRecord().MAC_FONT_STYLE, 1);
    // Family 2 is Sans, its third style has flags 3, and the second font there is the larger one,
    // 14 pixels.
    CFontHandler* h = reopened.GetStyle(2, 3)->GetFontHandler(2);
    EXPECT_EQ(h->GetLocation().path, moved / "fonts" / "Sans3-14.bdf");
    EXPECT_TRUE(reopened.GetStyle(2, 3)->GetItem(2)->IsEmbedded());
    SProjectFileData after;
    reopened.ToFileData(after);
    // The expected paths are moved in the same way: folder/fonts/x becomes fonts/x and then
    // moved/fonts/x. lexically_relative works on the text alone, so it does not matter that the
    // old folder is gone.
    for (auto& f : saved.families)
        for (auto& s : f.styles)
            for (auto& font : s.fonts)
                font.path = moved / font.path.lexically_relative(folder);
    EXPECT_EQ(after, saved);
    fs::remove_all(root);
}

TEST_F(CProjectStorageTest, ReadsTheSmallProjectFixture)
{
    CFontHandlersTable table;
    CProjectStorage storage("", 0);
    CProjectConverter converter;
    const fs::path file = fs::path(PM_TEST_DATA) / "formats" / "project" / "small.fnp";
    ASSERT_EQ(storage.ReadFile(converter, file, table), 0);
    EXPECT_EQ(storage.project, "Seed");
    EXPECT_EQ(storage.versStage, 4);
    ASSERT_EQ(storage.CountFonts(false), 1);
    CFontHandler* h = storage.GetStyle(1, 1)->GetFontHandler(1);
    // The location comes out as a full path below the folder of the project file, and the space in
    // the file name survives the reading.
    EXPECT_EQ(h->GetLocation().path, file.parent_path() / "fonts" / "a 12.bdf");
    EXPECT_EQ(h->GetLocation().secondaryId, 128);
    EXPECT_EQ(h->GetLocation().fontId, 1000);
    EXPECT_EQ(h->GetPixelSize(), 12);
}
