// Copying a font into a project's own file: the member is saved next to the
// project under a new font ID; a member that cannot be saved leaves nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CodePageArray.h"
#include "core/Errors.h"
#include "core/CStorageManager.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "fontdoc/CProjectStorage.h"
#include "formats/CBDFConverter.h"
#include "formats/CProjectConverter.h"
#include "formats/FormatRegistration.h"
#include "FontDocTestSupport.h"

namespace fs = std::filesystem;

namespace
{

// Each test works on real files in a temporary folder named after the process ID, so parallel runs
// in separate processes stay apart. The storage manager reaches the handlers through a static
// pointer in CFontHandler, and handlers enter mTable as they are created, so the table's count
// shows whether an operation left one behind.
class ProjectFontCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterFontConverters(mManager);
        CFontHandler::SetFontManager(&mManager);
        mDir = fs::temp_directory_path() / ("pm_fontcopy_" + std::to_string(::getpid()));
        fs::remove_all(mDir);
        fs::create_directories(mDir / "source");
    }
    void TearDown() override
    {
        // The table is destroyed while the manager pointer is still set and the files still exist.
        // Left to the member's own destructor, it would go only after both were gone.
        mTable.reset();
        CFontHandler::SetFontManager(nullptr);
        fs::remove_all(mDir);
    }

    // A one-glyph font saved as BDF, held by a handler that has it loaded.
    CFontHandler* SourceHandler()
    {
        auto font = OneGlyphFont("Source");
        const fs::path path = mDir / "source" / "src.bdf";
        CBDFConverter writer;
        // A fatal ASSERT cannot be used in a function that returns a value, so a failed export is
        // reported here and the handler is returned all the same.
        EXPECT_EQ(writer.ExportFont(path, *font), 0);
        // The location has -1 for both the secondary ID and the font ID, so the IDs later found on
        // a copy cannot come from its source.
        return new CFontHandler(font.release(), SFontLocation(path, -1, -1, 0), kTypeBDF);
    }

    StBuiltInCodePages mPages;
    CStorageManager mManager;
    std::unique_ptr<CFontHandlersTable> mTable = std::make_unique<CFontHandlersTable>();
    fs::path mDir;
};

SFontNamingInfo Naming(const std::string& name, int32_t fondId)
{
    // Fields other than the name and the family ID keep their defaults.
    SFontNamingInfo n;
    n.FAMILY_NAME = name;
    n.macFamilyId = fondId;
    return n;
}

} // namespace

TEST_F(ProjectFontCopyTest, CopySavesAMemberFileNextToTheProject)
{
    CFamilyDocument doc(&mManager, mDir / "fonts.fnp", kTypeProject);
    CProjectStorage& storage = doc.GetStorage();
    CFontHandler* source = SourceHandler();
    const int32_t family = storage.AddFamily(Naming("Copied", 1000));
    SProjectPosition p{family, storage.AddStyle(family, CStyleInfo()), 0};
    // An earlier member holds font ID 128.
    storage.AddItemByReference(p, new CFontHandler("x", SFontLocation(mDir / "x.pqb", 1000, 128, 0),
                                                   kTypeProject, 30, 1, false, nullptr),
                               false);
    // Start from an unmodified document, so that only the copy can account for the modified flag
    // checked below.
    doc.SetModified(false);

    // Item 0 means no item yet; AddFontCopy writes the index of the new item back into the
    // position.
    SProjectPosition at{family, 1, 0};
    storage.AddFontCopy(at, source, false);
    ASSERT_GE(at.item, 1);
    CFontHandler* copy = storage.GetFontHandler(at);
    ASSERT_NE(copy, source);
    // Font ID 128 is taken by the earlier member, so the copy gets the next one, 129. Its
    // secondary ID is the family's 1000, not the source's -1.
    EXPECT_EQ(copy->GetLocation().fontId, 129);
    EXPECT_EQ(copy->GetLocation().secondaryId, 1000);
    EXPECT_EQ(copy->GetLocation().path.parent_path(), mDir);
    EXPECT_TRUE(fs::is_regular_file(copy->GetLocation().path)) << copy->GetLocation().path;
    EXPECT_EQ(copy->GetCurrentProject(), &doc);
    EXPECT_EQ(copy->GetProjectRefCount(&doc), 1);
    EXPECT_TRUE(doc.IsModified());
    // The source stays where it was, out of the project.
    EXPECT_EQ(source->GetLocation().path, mDir / "source" / "src.bdf");
    EXPECT_FALSE(storage.FindHandler(source, p));
    // No item of the project holds the source, so the test deletes it itself.
    delete source;
}

TEST_F(ProjectFontCopyTest, AFailedSaveLeavesNoItemAndNoHandler)
{
    // A project whose folder cannot hold files: a regular file stands in its place.
    std::ofstream(mDir / "blocker") << "x";
    // A path that leads through a regular file fails for every user, whereas a write-protected
    // folder would not stop a test run as root.
    CFamilyDocument doc(&mManager, mDir / "blocker" / "fonts.fnp", kTypeProject);
    CProjectStorage& storage = doc.GetStorage();
    CFontHandler* source = SourceHandler();
    const int32_t family = storage.AddFamily(Naming("Copied", 1000));
    storage.AddStyle(family, CStyleInfo());
    // Counted after the source exists, so an equal count later means that the handler meant for
    // the copy is gone too.
    const int32_t handlers = mTable->GetCount();

    SProjectPosition at{family, 1, 0};
    storage.AddFontCopy(at, source, false);
    EXPECT_EQ(at.item, 0);
    EXPECT_EQ(storage.CountFonts(false), 0);
    EXPECT_EQ(mTable->GetCount(), handlers);
    EXPECT_TRUE(source->IsLoaded());
    delete source;
}

TEST_F(ProjectFontCopyTest, ReencodeStopsAtTheFirstFontThatCannotBeRead)
{
    CProjectStorage storage("", kTypeProject);
    CFontHandler* missing =
        new CFontHandler("m", SFontLocation(mDir / "missing.bdf", -1, -1, 0), kTypeBDF, 8, 1, false, nullptr);
    CFontHandler* good = SourceHandler();
    // The size must be set before the font is added, because items are placed by size on
    // insertion: 4, 8 and 20 give the order outline, missing, good. The unreadable font therefore
    // comes before the good one.
    good->SetSizeInfo(20, 1, false);
    CFontHandler* outline =
        new CFontHandler("o", SFontLocation(mDir / "o.ttf", -1, -1, kLocationOutlineSfnt), 0, 4, 1, false, nullptr);
    for (CFontHandler* h : {missing, good, outline})
        storage.AddFont(Naming("R", 1000), CStyleInfo(), h, false, false);
    ASSERT_EQ(storage.GetFontHandler({1, 1, 1}), outline);
    ASSERT_EQ(storage.GetFontHandler({1, 1, 2}), missing);

    CodePageArray* pages = CodePageArray::Global();
    ASSERT_NE(pages, nullptr);
    ASSERT_GE(pages->GetCount(), 3);
    // Pick a page the font does not use yet (3 if it has 2, otherwise 2), or the change could not
    // be seen.
    const int32_t index = good->GetLoadedFont()->GetNaming().codePageIndex == 2 ? 3 : 2;
    const CCodePage* page = pages->GetCodePage(index);

    std::string errors;
    EXPECT_EQ(storage.GetFamily(1)->Reencode(page, 0, &errors), kErrRead);
    ASSERT_TRUE(good->IsLoaded()); // never reached
    EXPECT_NE(good->GetLoadedFont()->GetNaming().codePage, page);

    // Removing the item does not delete the handler here, since the storage belongs to no
    // document; the test does that next.
    storage.MarkAt({1, 1, 2});
    storage.RemoveMarked();
    delete missing;
    // The outline font has no file on disk either, yet the result is 0: Reencode passes over
    // outline items without reading them.
    EXPECT_EQ(storage.GetFamily(1)->Reencode(page, 0, &errors), 0);
    EXPECT_FALSE(good->IsLoaded()); // stored away after the change
    // Loading again from disk shows that the new code page was written to the BDF file and not
    // just set in memory.
    ASSERT_TRUE(good->Load(false));
    EXPECT_EQ(good->GetLoadedFont()->GetNaming().codePage, page);
}
