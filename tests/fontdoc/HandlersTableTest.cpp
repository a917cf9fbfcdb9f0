// The handler table's operations across handlers and projects: finding
// handlers, opening font files, new fonts, adding fonts to projects and
// removing them, and the export loop over a project's fonts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CodePageArray.h"
#include "core/AppServices.h"
#include "core/CStorageManager.h"
#include "core/LDocument.h"
#include "core/LHandleStream.h"
#include "core/StatusViewer.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFamilyFileServices.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontHandlersTable.h"
#include "formats/CBDFConverter.h"
#include "formats/CProjectConverter.h"
#include "formats/FormatRegistration.h"
#include "outline/bridge/COutlineFont.h"
#include "FontDocTestSupport.h"
#include "tests/common/ReferenceCounts.h"

namespace fs = std::filesystem;

namespace
{
// Message boxes recorded and answered from a queue (else No).
class TableTestApp : public IAppServices
{
public:
    // Answers are used up in the order in which the boxes appear, so a test must queue them in
    // that order. An empty queue answers kIdNo, which means that an unexpected box confirms
    // nothing but still shows up in texts.
    int ShowMessageBox(int, const std::string& text, int caption, int style) override
    {
        texts.push_back(text);
        captions.push_back(caption);
        styles.push_back(style);
        if (answers.empty())
            return kIdNo;
        const int a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
    intptr_t SendProgressMessage(int, intptr_t) override { return 0; }
    int RunSaveCloseDialog(int, const std::string&) override { return kIdOk; }

    std::vector<std::string> texts;
    std::vector<int> captions, styles, answers;
};

class TableTestDocument : public LDocument
{
};

// Dialogs of the windows layer, recorded and answered as a test sets them.
class TableTestServices : public CFontDocServices
{
public:
    // The service owns the document and the handler only gets its address. The counter lets tests
    // tell a reused document from a second one.
    LDocument* CreateFontDocument(CFontHandler& handler) override
    {
        ++documentsMade;
        documents.push_back(std::make_unique<TableTestDocument>());
        handler.SetDocument(documents.back().get());
        return documents.back().get();
    }
    void ShowErrorConsole(const std::string& text) override { consoles.push_back(text); }
    bool ChooseProject(const std::string& title, const std::string& prompt,
                       const std::vector<CFamilyDocument*>& candidates, bool showEmbedded, bool& embedded,
                       CFamilyDocument*& chosen) override
    {
        chooserTitles.push_back(title);
        chooserPrompts.push_back(prompt);
        chooserCandidates = candidates;
        chooserShowedEmbedded = showEmbedded;
        // An index that is not set acts as Cancel, and so does one past the candidates. The chosen
        // project and the embedded flag are written only when the dialog is accepted, as the
        // caller would see it from a real dialog.
        if (!chooseIndex || *chooseIndex >= candidates.size())
            return false;
        chosen = candidates[*chooseIndex];
        embedded = chooseEmbedded;
        return true;
    }
    // What the caller offered is recorded before the choice is overwritten, so a test can check
    // the proposal and the result separately. Without a prepared choice the dialog counts as
    // cancelled.
    bool RunNewFontDialog(SNewFontChoice& choice, bool familyFixed) override
    {
        ++newFontDialogs;
        offeredFamily = choice.familyName;
        offeredStyle = choice.style;
        sawFamilyFixed = familyFixed;
        if (!newFont)
            return false;
        choice = *newFont;
        return true;
    }

    std::vector<std::unique_ptr<TableTestDocument>> documents;
    int documentsMade = 0;
    std::vector<std::string> consoles;
    std::vector<std::string> chooserTitles, chooserPrompts;
    std::vector<CFamilyDocument*> chooserCandidates;
    bool chooserShowedEmbedded = false;
    // Position in the candidate list handed to ChooseProject, not a project number. Unset means
    // Cancel.
    std::optional<size_t> chooseIndex;
    bool chooseEmbedded = false;
    int newFontDialogs = 0;
    std::string offeredFamily;
    // Starts at -1 so that a dialog that never ran can't be mistaken for one that was offered
    // style 0.
    int32_t offeredStyle = -1;
    bool sawFamilyFixed = true;
    std::optional<SNewFontChoice> newFont;
};

// The export actions: what ran on which font, and a cancel raised by a font.
class TableTestExports : public CFontExportServices
{
public:
    // Keeps the family name of the sample, which shows which font the table picked for the options
    // and whose naming it carried at that time.
    bool RunExportOptions(int32_t command, CBmpFont& sample) override
    {
        optionCommands.push_back(command);
        sampleFamily = sample.GetNaming().FAMILY_NAME;
        return acceptOptions;
    }
    void RunExportCommand(int32_t command, CBmpFont& font) override
    {
        commands.push_back(command);
        families.push_back(font.GetNaming().FAMILY_NAME);
        // Counts from 1, because the family was added just before: 1 raises the flag during the
        // first font, and 0 never matches. The count is the size of families, so a test that
        // clears that list starts it again.
        if (cancelOnRun == static_cast<int>(families.size()))
            ProgressCancelFlag = 1;
    }

    std::vector<int32_t> optionCommands, commands;
    std::vector<std::string> families;
    std::string sampleFamily;
    bool acceptOptions = true;
    int cancelOnRun = 0;
};

std::unique_ptr<CBmpFont> SmallFont(const std::string& family) { return OneGlyphFont(family); }

// Installs the process-wide manager, services and cancel flag for each test and takes them back
// afterwards. Tests that put further services in place, such as the family ones, have to remove
// those themselves.
class HandlersTableTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The converters are registered before handlers get to see the manager, as opening a file
        // depends on finding a converter for it.
        RegisterFontConverters(mManager);
        CFontHandler::SetFontManager(&mManager);
        mPreviousApp = SetAppServices(&mApp);
        SetFontDocServices(&mServices);
        SetFontExportServices(&mExports);
        ProgressCancelFlag = 0;
        // The process ID keeps test processes that run side by side out of each other's
        // directories. What an earlier process with the same ID left behind is deleted first.
        mDir = fs::temp_directory_path() / ("pm_handlers_table_" + std::to_string(::getpid()));
        fs::remove_all(mDir);
        fs::create_directories(mDir);
        mTable = std::make_unique<CFontHandlersTable>();
    }
    void TearDown() override
    {
        // Projects go first because their storages list handlers of the table. The table follows
        // while the services are still installed, and only then are the globals taken down.
        mProjects.clear();
        mTable.reset();
        SetFontExportServices(nullptr);
        SetFontDocServices(nullptr);
        SetAppServices(mPreviousApp);
        CFontHandler::SetFontManager(nullptr);
        ProgressCancelFlag = 0;
        fs::remove_all(mDir);
    }

    // Writes a real BDF file, so handlers of the returned path can load it. The family inside the
    // file can differ from the name a project gives the font, which the export test relies on.
    fs::path WriteBDF(const std::string& name, const std::string& family)
    {
        const fs::path path = mDir / name;
        CBDFConverter writer;
        EXPECT_EQ(writer.ExportFont(path, *SmallFont(family)), 0);
        return path;
    }
    CFamilyDocument* NewProject(const std::string& name)
    {
        // The fixture keeps ownership and the caller borrows the pointer. It stays valid when more
        // projects are added, because the vector moves only the unique_ptr and not the document.
        mProjects.push_back(std::make_unique<CFamilyDocument>(&mManager, mDir / name, kTypeProject));
        return mProjects.back().get();
    }
    // A handler of a single-font file, listed in the project.
    CFontHandler* ListedHandler(CFamilyDocument& project, const fs::path& file)
    {
        // Font ID -1 stands for the file as a whole. No document is passed, so each call makes a
        // new handler even when one for the same file exists.
        CFontHandler* h =
            mTable->FindOrCreateHandler("", SFontLocation(file, -1, -1, 0), kTypeBDF, 3, 1, false, nullptr);
        SFontNamingInfo naming;
        naming.FAMILY_NAME = "Family";
        project.GetStorage().AddFont(naming, CStyleInfo(), h, false, false);
        return h;
    }

    StBuiltInCodePages mPages;
    TableTestServices mServices; // the fake documents outlive the handlers
    TableTestExports mExports;
    TableTestApp mApp;
    IAppServices* mPreviousApp = nullptr;
    CStorageManager mManager;
    fs::path mDir;
    std::unique_ptr<CFontHandlersTable> mTable;
    std::vector<std::unique_ptr<CFamilyDocument>> mProjects;
};
} // namespace

TEST_F(HandlersTableTest, FindHandlerMatchesPathAnyFontIdAndKind)
{
    const fs::path path = mDir / "set.fon";
    // Each row lists one handler and then asks for font 5 of kind 0 in set.fon. A listed ID of -1
    // matches any font of the file, but path and kind must agree in every case.
    struct Case
    {
        int32_t listedId, listedKind;
        fs::path listedPath;
        bool found;
    } cases[] = {
        {-1, 0, path, true},          // any font of the file
        {5, 0, path, true},           // the same font
        {4, 0, path, false},          // another font of the file
        {-1, 1, path, false},         // another kind
        {-1, 0, mDir / "other.fon", false},
    };
    for (const Case& c : cases)
    {
        CFontHandler* h = mTable->FindOrCreateHandler(
            "", SFontLocation(c.listedPath, -1, c.listedId, c.listedKind), kTypeBDF, 12, 1, false, nullptr);
        EXPECT_EQ(mTable->FindHandler(SFontLocation(path, -1, 5, 0)), c.found ? h : nullptr)
            << "listed id " << c.listedId << " kind " << c.listedKind << " " << c.listedPath;
        // Deleting a handler also takes it off the table, which the count confirms. If it stayed,
        // the handler of the first row would answer the search of the rows after it.
        delete h;
        EXPECT_EQ(mTable->GetCount(), 0);
    }
}

TEST_F(HandlersTableTest, ReadersWithoutDocumentGetHandlersOfTheirOwn)
{
    const SFontLocation location(mDir / "p.fnp", -1, 130, 0);
    // Two requests for the same font without a document give two handlers, so each reader can hold
    // its own.
    CFontHandler* first = mTable->FindOrCreateHandler("A", location, kTypeBDF, 12, 1, false, nullptr);
    CFontHandler* second = mTable->FindOrCreateHandler("A", location, kTypeBDF, 12, 1, false, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(mTable->GetCount(), 2);
    TableTestDocument document;
    // With a document the table looks for an existing handler first. Both match the location, the
    // earlier one is taken, and the document is attached to it without a third handler being made.
    CFontHandler* withDocument = mTable->FindOrCreateHandler("A", location, kTypeBDF, 12, 1, false, &document);
    EXPECT_EQ(withDocument, first);
    EXPECT_EQ(first->GetDocument(), &document);
    EXPECT_EQ(mTable->GetCount(), 2);
    // The document is a local object that dies at the end of this function, while the handler
    // lives until TearDown. It has to be detached first, or the handler would keep a dangling
    // pointer.
    first->SetDocument(nullptr);
}

TEST_F(HandlersTableTest, OpenFontFileReusesTheHandlerAndItsDocument)
{
    const fs::path bdf = WriteBDF("small.bdf", "Small");
    ASSERT_TRUE(mTable->OpenFontFile(bdf));
    ASSERT_EQ(mTable->GetCount(), 1);
    CFontHandler* handler = mTable->GetHandler(0);
    EXPECT_TRUE(handler->HasDocument());
    EXPECT_EQ(mServices.documentsMade, 1);
    // Again: the same handler, no second document.
    ASSERT_TRUE(mTable->OpenFontFile(bdf));
    EXPECT_EQ(mTable->GetCount(), 1);
    EXPECT_EQ(mServices.documentsMade, 1);
    // A handler listed for the file (font ID -1) without a document gets one.
    const fs::path other = WriteBDF("other.bdf", "Other");
    // The handler exists before the file is opened, as it does when a project lists the font.
    // OpenFontFile must give this one a document instead of adding a third handler.
    CFontHandler* listed =
        mTable->FindOrCreateHandler("", SFontLocation(other, -1, -1, 0), kTypeBDF, 3, 1, false, nullptr);
    ASSERT_TRUE(mTable->OpenFontFile(other));
    EXPECT_EQ(mTable->GetCount(), 2);
    EXPECT_TRUE(listed->HasDocument());
    EXPECT_EQ(mServices.documentsMade, 2);
    // Nothing reads a text file.
    {
        // The temporary stream is closed at the end of the statement, so the text is on disk
        // before the table tries to open the file.
        std::ofstream(mDir / "notes.txt") << "nothing";
    }
    EXPECT_FALSE(mTable->OpenFontFile(mDir / "notes.txt"));
    for (int i = 0; i < mTable->GetCount(); ++i)
        mTable->GetHandler(i)->SetDocument(nullptr);
}

TEST_F(HandlersTableTest, OpenFontFileOfAFontSetOpensItsProject)
{
    // A font set opens as a project, and this installs the services for that. They are global and
    // not covered by TearDown, so the last line of the test removes them.
    InstallFamilyFileServices();
    const fs::path set = fs::path(PM_TEST_DATA) / "formats" / "fon" / "ff-5x7.fon";
    ASSERT_TRUE(mTable->OpenFontFile(set));
    ASSERT_EQ(mTable->GetProjectDocuments().GetCount(), 1);
    // The list of projects is indexed from 1, so [1] is the only entry.
    CFamilyDocument* project = mTable->GetProjectDocuments()[1];
    // The expected number comes from fontconfig's own count of the faces in the file, not from the
    // reader under test.
    EXPECT_EQ(project->GetStorage().CountFonts(false), pmtest::FontconfigFaceCount(set));
    EXPECT_EQ(mServices.documentsMade, 0); // no font document of its own
    // This project was made by the table and is not in mProjects, so the test deletes it. The next
    // check shows that the destructor also takes it off the table's list.
    delete project;
    EXPECT_EQ(mTable->GetProjectDocuments().GetCount(), 0);
    SetFamilyServices(nullptr);
}

TEST_F(HandlersTableTest, RemoveFromTheOnlyProjectAsksAndNoKeepsEverything)
{
    CFamilyDocument* project = NewProject("Only.fnp");
    CFontHandler* handler = ListedHandler(*project, WriteBDF("a.bdf", "A"));
    ASSERT_EQ(handler->GetProjectRefCount(project), 1);
    // The program's message box answers its buttons "Yes" and "No" with 1 and 2.
    mApp.answers = {kIdCancel};
    mTable->RemoveFontFromProjects(handler);
    ASSERT_EQ(mApp.texts.size(), 1u);
    std::string projectName;
    project->GetDocumentName(projectName);
    EXPECT_EQ(mApp.texts[0], "By pressing the Yes button you will remove the font '" + handler->GetName() +
                                 "' from the project '" + projectName +
                                 "'. This operation is not undoable.\n\nDo you want to continue?");
    EXPECT_EQ(mApp.styles[0], 0x34);
    EXPECT_EQ(mApp.captions[0], kStrCaption);
    // With a single project there is nothing to choose, so the question goes straight to a message
    // box and the chooser stays unused.
    EXPECT_TRUE(mServices.chooserTitles.empty());
    EXPECT_TRUE(mTable->Contains(handler));
    EXPECT_EQ(handler->GetProjectRefCount(project), 1);
    EXPECT_EQ(project->GetStorage().CountFonts(false), 1);
    // A refusal must not mark the project as changed either, or closing it would ask to save
    // without a reason.
    EXPECT_FALSE(project->IsModified());
}

TEST_F(HandlersTableTest, RemoveAnsweredYesMovesTheOpenFontToAHandlerWithoutFile)
{
    CFamilyDocument* project = NewProject("Only.fnp");
    const fs::path file = WriteBDF("a.bdf", "Edited");
    CFontHandler* handler = ListedHandler(*project, file);
    ASSERT_NE(handler->OpenDocument(), nullptr);
    // The addresses of the document and the font are kept to show later that the same objects live
    // on, and not newly loaded copies.
    LDocument* document = handler->GetDocument();
    const CBmpFont* font = handler->GetLoadedFont();
    mApp.answers = {kIdOk};
    mTable->RemoveFontFromProjects(handler);
    EXPECT_EQ(project->GetStorage().CountFonts(false), 0);
    EXPECT_TRUE(project->IsModified());
    // From here on the old handler serves only as an address to look up; it must not be
    // dereferenced.
    EXPECT_FALSE(mTable->Contains(handler)); // nothing refers to it any more
    ASSERT_EQ(mTable->GetCount(), 1);
    // The open font moves to a new handler that has neither a file path nor a project. As document
    // and font are the same objects as before, edits that were not saved survive the removal.
    CFontHandler* moved = mTable->GetHandler(0);
    EXPECT_EQ(moved->GetDocument(), document);
    EXPECT_EQ(moved->GetLoadedFont(), font);
    EXPECT_FALSE(moved->HasFilePath());
    EXPECT_EQ(moved->CountProjects(), 0);
    moved->SetDocument(nullptr);
}

TEST_F(HandlersTableTest, RemoveFromSeveralProjectsUsesTheChooserAndCancelChangesNothing)
{
    CFamilyDocument* first = NewProject("First.fnp");
    CFamilyDocument* second = NewProject("Second.fnp");
    CFontHandler* handler = ListedHandler(*first, WriteBDF("a.bdf", "A"));
    SFontNamingInfo naming;
    naming.FAMILY_NAME = "Family";
    // The same handler is listed a second time, now by another project. Two listing projects are
    // what makes the table use the chooser instead of the message box.
    second->GetStorage().AddFont(naming, CStyleInfo(), handler, false, false);
    // This project does not list the font and must not be among the candidates.
    NewProject("Unrelated.fnp");
    mTable->RemoveFontFromProjects(handler);
    EXPECT_TRUE(mApp.texts.empty());
    ASSERT_EQ(mServices.chooserTitles.size(), 1u);
    EXPECT_EQ(mServices.chooserTitles[0], "Remove Fonts");
    EXPECT_EQ(mServices.chooserPrompts[0], "Remove font(s) from projects:");
    EXPECT_FALSE(mServices.chooserShowedEmbedded);
    // The candidates are compared as a whole, so their order counts as well: the projects appear
    // in the order they were made.
    EXPECT_EQ(mServices.chooserCandidates, (std::vector<CFamilyDocument*>{first, second}));
    EXPECT_EQ(first->GetStorage().CountFonts(false), 1);
    EXPECT_EQ(second->GetStorage().CountFonts(false), 1);
    EXPECT_EQ(handler->GetProjectRefCount(first), 1);
}

TEST_F(HandlersTableTest, AddToProjectsOffersOnlyProjectsThatDoNotListTheFont)
{
    CFamilyDocument* listing = NewProject("Listing.fnp");
    CFontHandler* handler = ListedHandler(*listing, WriteBDF("a.bdf", "A"));
    // The only project already lists the font, so there is nowhere to add it, and the call below
    // returns without opening a chooser.
    EXPECT_FALSE(mTable->HasProjectToAddTo(handler));
    mTable->AddFontToProjects(handler);
    EXPECT_TRUE(mServices.chooserTitles.empty());

    CFamilyDocument* other = NewProject("Other.fnp");
    EXPECT_TRUE(mTable->HasProjectToAddTo(handler));
    mTable->AddFontToProjects(handler); // the chooser is cancelled
    ASSERT_EQ(mServices.chooserTitles.size(), 1u);
    EXPECT_EQ(mServices.chooserTitles[0], "Add Fonts");
    EXPECT_EQ(mServices.chooserPrompts[0], "Add font(s) to projects:");
    EXPECT_TRUE(mServices.chooserShowedEmbedded);
    EXPECT_EQ(mServices.chooserCandidates, std::vector<CFamilyDocument*>{other});
    // -1 means that the project has never listed the font. It differs from 0, which remains after
    // a listing was removed, as the purge test shows.
    EXPECT_EQ(handler->GetProjectRefCount(other), -1);

    // Chosen with the embedded box checked: the font joins that project.
    mServices.chooseIndex = 0;
    // Index 0 is the project "Other", because the one that already lists the font is not among the
    // candidates.
    mServices.chooseEmbedded = true;
    mTable->AddFontToProjects(handler);
    EXPECT_EQ(handler->GetProjectRefCount(other), 1);
    SProjectPosition at;
    // The position filled in here leads to the storage item, which is where the embedded choice of
    // the dialog has to arrive.
    ASSERT_TRUE(other->GetStorage().FindHandler(handler, at));
    EXPECT_TRUE(other->GetStorage().GetItem(at)->IsEmbedded());
    EXPECT_FALSE(mTable->HasProjectToAddTo(handler));

    // A handler whose format no converter reads goes to no project.
    CFontHandler* unknown = mTable->FindOrCreateHandler("", SFontLocation(mDir / "x.xyz", -1, -1, 0), 0x58595A20,
                                                        12, 1, false, nullptr);
    EXPECT_FALSE(mTable->HasProjectToAddTo(unknown));
    // A null handler is a caller's error and is reported by throwing an int32_t code, not by
    // answering false.
    EXPECT_THROW(mTable->HasProjectToAddTo(nullptr), int32_t);
    EXPECT_THROW(mTable->RemoveFontFromProjects(nullptr), int32_t);
}

TEST_F(HandlersTableTest, ExportOverOutlineFontsOnlyDoesNothing)
{
    std::vector<SSourceFont> list;
    for (int kind : {kLocationOutlineSfnt, kLocationOutlineType1})
    {
        CFontHandler* h = mTable->FindOrCreateHandler(
            "", SFontLocation(mDir / ("o" + std::to_string(kind)), -1, -1, kind), kTypeBDF, 0, 1, false, nullptr);
        list.push_back({h, nullptr, nullptr});
    }
    for (int32_t command : {kCmdExportImage, kCmdExportOutlineFont, kCmdExportImageSet})
    {
        // The export changes the list it is given: outline fonts are taken out, which leaves it
        // empty here. Each command therefore works on a fresh copy.
        std::vector<SSourceFont> copy = list;
        std::string errors;
        mTable->ExportProjectFonts(copy, command, &errors);
        EXPECT_TRUE(copy.empty());
        EXPECT_TRUE(errors.empty());
    }
    // With no font left the command must end before its options and without a message, so none of
    // the recorders may hold an entry.
    EXPECT_TRUE(mExports.optionCommands.empty());
    EXPECT_TRUE(mExports.commands.empty());
    EXPECT_TRUE(mApp.texts.empty());
}

TEST_F(HandlersTableTest, ExportOfFontsThatDoNotLoadListsThemWithoutTheParameterDialog)
{
    // Neither file exists. Making a handler does not read its file, so the failure appears only
    // when the export tries to load the font.
    std::vector<SSourceFont> list;
    for (const char* name : {"gone1.bdf", "gone2.bdf"})
        list.push_back({mTable->FindOrCreateHandler("", SFontLocation(mDir / name, -1, -1, 0), kTypeBDF, 3, 1, false,
                                                    nullptr),
                        nullptr, nullptr});
    std::string errors;
    // This command needs a font that loads as the sample for its options dialog. None of the two
    // does, so it ends before asking anything.
    mTable->ExportProjectFonts(list, kCmdExportOutlineFont, &errors);
    EXPECT_TRUE(mExports.optionCommands.empty());
    EXPECT_TRUE(mExports.commands.empty());
    EXPECT_TRUE(errors.empty()); // the command ended before its loop

    // The picture export has no parameter step: each font gets its line.
    mApp.texts.clear();
    // The list still has both entries, because fonts that fail to load are not removed as outline
    // fonts are. With a string to collect into, each failure adds one line there and no box
    // appears.
    mTable->ExportProjectFonts(list, kCmdExportImage, &errors);
    EXPECT_TRUE(mApp.texts.empty()); // collected, not shown
    const std::string expected = "The font '" + list[0].handler->FormatTitle() + "' from the file '" +
                                 (mDir / "gone1.bdf").string() + "' cannot be handled.\nThe font '" +
                                 list[1].handler->FormatTitle() + "' from the file '" +
                                 (mDir / "gone2.bdf").string() + "' cannot be handled.\n";
    EXPECT_EQ(errors, expected);
    // The string overload passes the text on unchanged and in one piece, so the console receives
    // both lines at once.
    mTable->ShowErrorConsole(errors);
    EXPECT_EQ(mServices.consoles, std::vector<std::string>{expected});
}

TEST_F(HandlersTableTest, ExportRunsEachFontWithItsProjectNamingAndAsksAfterACancel)
{
    std::vector<SSourceFont> list;
    // Both vectors get their full size at the start because the list below stores pointers to
    // their elements. Growing them inside the loop could move the elements and leave those
    // pointers dangling.
    std::vector<SFontNamingInfo> namings(3);
    std::vector<CStyleInfo> styles(3);
    for (int i = 0; i < 3; ++i)
    {
        const std::string n = std::to_string(i);
        // The project calls the font "Project0" while its file says "File0". The difference shows
        // which of the two names reaches an export step.
        namings[static_cast<size_t>(i)].FAMILY_NAME = "Project" + n;
        list.push_back({mTable->FindOrCreateHandler("", SFontLocation(WriteBDF("f" + n + ".bdf", "File" + n), -1, -1, 0),
                                                    kTypeBDF, 3, 1, false, nullptr),
                        &namings[static_cast<size_t>(i)], &styles[static_cast<size_t>(i)]});
    }
    // The options dialog is cancelled: nothing runs, the sample goes.
    mExports.acceptOptions = false;
    mTable->ExportProjectFonts(list, kCmdExportImageSet, nullptr);
    EXPECT_EQ(mExports.optionCommands, std::vector<int32_t>{kCmdExportImageSet});
    // The sample carries the name from its own file, not "Project2": the project's naming is
    // applied only when a font is exported.
    EXPECT_EQ(mExports.sampleFamily, "File2"); // the last font that loads
    EXPECT_TRUE(mExports.commands.empty());
    // The sample was loaded just for the dialog and is released again when the dialog is
    // cancelled.
    EXPECT_FALSE(list[2].handler->IsLoaded());

    // A cancel during the first font, answered No: the loop stops.
    mExports.acceptOptions = true;
    // The flag goes up while the first font is exported. The table looks at it after that font, so
    // "Project0" is still recorded before the question appears.
    mExports.cancelOnRun = 1;
    mApp.answers = {kIdCancel};
    mTable->ExportProjectFonts(list, kCmdExportImageSet, nullptr);
    EXPECT_EQ(mExports.families, std::vector<std::string>{"Project0"});
    ASSERT_EQ(mApp.texts.size(), 1u);
    // The box is compared in two steps: how the text begins, and then the file name with the
    // question. The font's title between them is not checked.
    EXPECT_EQ(mApp.styles[0], 0x24);
    EXPECT_EQ(mApp.texts[0].find("Processing of the font '"), 0u);
    EXPECT_NE(mApp.texts[0].find("' from the file '" + (mDir / "f0.bdf").string() +
                                 "' has been canceled.\nDo you want to process remaining fonts?"),
              std::string::npos);
    // The cancelled font was loaded by the export itself, so it is released on this way out too.
    EXPECT_FALSE(list[0].handler->IsLoaded());

    // The next run starts although the flag stayed set; answered Yes, the
    // flag is cleared and the other fonts follow.
    EXPECT_EQ(ProgressCancelFlag, 1);
    // Clearing the list also restarts the count for cancelOnRun, which is still 1. So the flag is
    // raised again during "Project0" and the question comes a second time, now answered with Yes.
    mExports.families.clear();
    mApp.texts.clear();
    mApp.answers = {kIdOk};
    mTable->ExportProjectFonts(list, kCmdExportImage, nullptr);
    EXPECT_EQ(mExports.families, (std::vector<std::string>{"Project0", "Project1", "Project2"}));
    // One box for three fonts: if the flag were not cleared after Yes, the question would come
    // back after "Project1" and "Project2" as well.
    EXPECT_EQ(mApp.texts.size(), 1u);
    EXPECT_EQ(ProgressCancelFlag, 0);
    // Another command does nothing at all.
    mExports.families.clear();
    // A command that is not one of the export commands is ignored before a font is touched, so no
    // family is recorded.
    mTable->ExportProjectFonts(list, 32899, nullptr);
    EXPECT_TRUE(mExports.families.empty());
}

TEST_F(HandlersTableTest, NewFontFromTheDialogChoice)
{
    // Cancel: no handler.
    EXPECT_EQ(mTable->NewFontDocument(), nullptr);
    EXPECT_EQ(mServices.newFontDialogs, 1);
    EXPECT_EQ(mTable->GetCount(), 0);

    // Most values differ from one another, so two fields swapped on the way into the font would
    // show. Ascent 10 and descent 3 add up to the pixel size of 13.
    SNewFontChoice choice;
    choice.familyName = "Fresh";
    choice.style = 3;
    choice.spacing = 16;
    choice.ascent = 10;
    choice.descent = 3;
    choice.resolution = 96;
    choice.pointSize = 10;
    choice.pixelSize = 13;
    choice.depth = 4;
    mServices.newFont = choice;
    LDocument* document = mTable->NewFontDocument();
    ASSERT_NE(document, nullptr);
    ASSERT_EQ(mTable->GetCount(), 1);
    CFontHandler* handler = mTable->GetHandler(0);
    EXPECT_EQ(handler->GetDocument(), document);
    // A new font belongs to no file until it is saved: it has no path, font ID -1 and the default
    // type of the handlers.
    EXPECT_FALSE(handler->HasFilePath());
    EXPECT_EQ(handler->GetLocation().fontId, -1);
    EXPECT_EQ(handler->GetTypeCode(), CFontHandler::GetDefaultFontType());
    const CBmpFont* font = handler->GetLoadedFont();
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetNaming().FAMILY_NAME, "Fresh");
    EXPECT_EQ(font->GetStyle().MAC_FONT_STYLE, 3);
    EXPECT_EQ(font->GetStyle().SPACING, 16);
    EXPECT_EQ(font->GetDimensions().FONT_ASCENT, 10);
    EXPECT_EQ(font->GetDimensions().FONT_DESCENT, 3);
    EXPECT_EQ(font->GetDimensions().RESOLUTION_Y, 96);
    EXPECT_EQ(font->GetDimensions().PIXEL_SIZE, 13);
    EXPECT_EQ(font->GetDepth(), 4);
    handler->SetDocument(nullptr);
}

TEST_F(HandlersTableTest, NewFontOfAProjectJoinsIt)
{
    CFamilyDocument* project = NewProject("Joined.fnp");
    SNewFontChoice choice;
    choice.familyName = "Member";
    choice.style = 1;
    choice.pixelSize = 9;
    mServices.newFont = choice;
    SProjectPosition position;
    // The family and style given here are only proposals for the dialog. The font itself is made
    // from the choice the dialog returns, which in this test names the same family and style.
    CFontHandler* handler = mTable->CreateNewFontHandler("Member", 1, project, &position, nullptr, false);
    ASSERT_NE(handler, nullptr);
    EXPECT_EQ(mServices.offeredFamily, "Member");
    EXPECT_EQ(mServices.offeredStyle, 1);
    // A font made inside a project takes the project's own file as its location and gets an ID
    // there, 128 for the first one. This differs from a font made without a project, which has no
    // path.
    EXPECT_EQ(handler->GetLocation().path, mDir / "Joined.fnp");
    EXPECT_EQ(handler->GetLocation().fontId, 128);
    EXPECT_EQ(handler->GetTypeCode(), kTypeProject);
    CProjectStorage& storage = project->GetStorage();
    ASSERT_EQ(storage.CountFonts(false), 1);
    // The position comes back through the pointer passed in and must lead to the new handler, so a
    // caller can select the font in the project at once.
    EXPECT_EQ(storage.GetFontHandler(position), handler);
    EXPECT_EQ(storage.GetStyle(position.family, position.style)->expanded, 1);
    EXPECT_EQ(handler->GetCurrentProject(), project);
    EXPECT_EQ(handler->GetProjectRefCount(project), 1);
    EXPECT_TRUE(project->IsModified());
    handler->SetDocument(nullptr);
}

TEST_F(HandlersTableTest, NewFontFromAnOutlineFontReadsItsGlyphs)
{
    // 40 glyphs of one contour each.
    const fs::path ttf = fs::path(PM_TEST_DATA) / "sfnt" / "cmap_f4.ttf";
    // The source is used for both passes of the loop below, so the call that makes the new font
    // must leave it loaded and unchanged.
    auto* source = new CFontHandler(new COutlineFont(ttf, COutlineFont::kKindSfnt),
                                    SFontLocation(ttf, 128, 128, kLocationOutlineSfnt), 0x73666E74);
    ASSERT_TRUE(source->IsLoaded());
    SNewFontChoice choice;
    choice.familyName = "Traced";
    choice.pixelSize = 16;
    choice.pointSize = 16;
    choice.ascent = 13;
    choice.descent = 3;
    mServices.newFont = choice;
    // Without rasterizing, the new font gets the outlines alone. With it, the bitmaps are filled
    // as well, and the outlines stay in both cases.
    for (bool rasterize : {false, true})
    {
        CFontHandler* handler = mTable->CreateNewFontHandler("", 0, nullptr, nullptr, source, rasterize);
        ASSERT_NE(handler, nullptr);
        const CBmpFont* font = handler->GetLoadedFont();
        ASSERT_NE(font, nullptr);
        ASSERT_EQ(font->GetGlyphCount(), 40);
        int withOutline = 0, inked = 0;
        for (int32_t i = 0; i < font->GetGlyphCount(); ++i)
        {
            const CGlyph* g = font->GetGlyph(i);
            withOutline += g->HasOutline() ? 1 : 0;
            // A glyph counts as inked as soon as one byte of its bitmap is not zero. The loop
            // stops there, and a glyph without a bitmap has no ink.
            bool ink = false;
            if (g->HasBitmap())
                for (uint32_t b = 0; b < g->GetBitmapSize() && !ink; ++b)
                    ink = g->GetBitmap()[b] != 0;
            inked += ink ? 1 : 0;
        }
        EXPECT_EQ(withOutline, 40) << rasterize;
        if (rasterize)
            EXPECT_GT(inked, 30);
        else
            EXPECT_EQ(inked, 0);
        handler->SetDocument(nullptr);
    }
}

TEST_F(HandlersTableTest, ErrorConsoleFromAStreamOfLines)
{
    LHandleStream stream;
    // The two strings reach the console as one text, joined as they are: the only separators are
    // the newlines they already contain.
    stream.WriteCString(std::string("first line\n"));
    stream.WriteCString(std::string("second line\n"));
    mTable->ShowErrorConsole(stream);
    EXPECT_EQ(mServices.consoles, std::vector<std::string>{"first line\nsecond line\n"});
}

TEST_F(HandlersTableTest, PurgeAllHandlersDeletesThoseNoProjectNeeds)
{
    CFamilyDocument* project = NewProject("Purge.fnp");
    // The two files are never written. Listing a font and purging handlers work on the tables
    // alone and don't need to read anything.
    CFontHandler* kept = ListedHandler(*project, mDir / "kept.bdf");
    CFontHandler* dropped = ListedHandler(*project, mDir / "dropped.bdf");
    project->GetStorage().RemoveFontHandler(dropped);
    // The count is 0 and not -1: the handler still remembers the project, but nothing lists it
    // there. This is the state in which a purge may delete it.
    ASSERT_EQ(dropped->GetProjectRefCount(project), 0);
    mTable->PurgeAllHandlers();
    // The listed handler stays although its font was never loaded, so it is the listing that
    // counts and not the state of the font.
    EXPECT_TRUE(mTable->Contains(kept));
    EXPECT_FALSE(mTable->Contains(dropped));
    EXPECT_EQ(mTable->GetCount(), 1);
}

// A font that was in memory before the export stays there afterwards: a font
// without a file would otherwise be lost, and one being edited would be dropped.
TEST_F(HandlersTableTest, ExportKeepsFontsThatWereInMemoryBefore)
{
    auto* font = new CBmpFont();
    font->GetNaming().FAMILY_NAME = "Memory";
    // This handler has no file to read the font from again, so the font object in memory is the
    // only copy there is.
    CFontHandler* memory = CFontHandler::CreateForFont(font, false);
    CFontHandler* file = mTable->FindOrCreateHandler("", SFontLocation(WriteBDF("kept.bdf", "Kept"), -1, -1, 0),
                                                     kTypeBDF, 3, 1, false, nullptr);
    // Loaded before the export, which is the condition for staying loaded afterwards. In the test
    // above, fonts that the export loaded itself are released.
    ASSERT_TRUE(file->Load(false));
    std::vector<SSourceFont> list{{memory, nullptr, nullptr}, {file, nullptr, nullptr}};
    // Both ways out are tried, since the sample is released on one path and the exported fonts on
    // the other, and each could drop a font it did not load.
    for (bool accept : {false, true})
    {
        SCOPED_TRACE(accept ? "exported" : "options cancelled");
        mExports.acceptOptions = accept;
        mExports.families.clear();
        std::vector<SSourceFont> copy = list;
        mTable->ExportProjectFonts(copy, kCmdExportImageSet, nullptr);
        EXPECT_EQ(mExports.families.size(), accept ? 2u : 0u);
        ASSERT_TRUE(memory->IsLoaded());
        // Comparing addresses shows that the font was never released and replaced in between.
        EXPECT_EQ(memory->GetLoadedFont(), font);
        EXPECT_TRUE(file->IsLoaded());
    }
}
