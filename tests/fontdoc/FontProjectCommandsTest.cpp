// The Font menu commands of a font document that reach beyond its font:
// Duplicate, Add to Project, Remove from Project, Open Project Window and
// Create Glyphs, with their enabling; and the rule that a command whose
// dialog is not installed is grey and not run.
#include "tests/fontdoc/FontDocumentTestFixture.h"

#include "core/CCmdUI.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CFamilyFileServices.h"
#include "fontdoc/FontCommandDialogs.h"
#include "fontdoc/FontProjectCommands.h"
#include "formats/CFamilyFileConverter.h"
#include "formats/CProjectConverter.h"

using namespace fontdoctest;

namespace
{
// The project chooser picks the first candidate; the project windows that
// are brought to the top are recorded.
class ProjectServices : public DocServices
{
public:
    bool ChooseProject(const std::string&, const std::string&, const std::vector<CFamilyDocument*>& candidates,
                       bool, bool& embedded, CFamilyDocument*& chosen) override
    {
        ++chooserRuns;
        if (!choose || candidates.empty())
            return false;
        chosen = candidates.front();
        embedded = false;
        return true;
    }
    bool ShowProjectWindow(CFamilyDocument& project) override
    {
        shown.push_back(&project);
        return true;
    }
    bool choose = true;
    int chooserRuns = 0;
    std::vector<CFamilyDocument*> shown;
};

class ProjectCommands : public DocumentFixture
{
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        SetFontDocServices(&mProjects);
    }
    void TearDown() override
    {
        DocumentFixture::TearDown();
        SetFontDocServices(nullptr);
    }
    static bool Enabled(CFontDocument& doc, uint32_t id)
    {
        CCmdUI ui(id);
        ui.Enable(true);
        doc.UpdateCommandUI(ui);
        return ui.IsEnabled();
    }
    int32_t Handlers() const { return mTable->GetCount(); }

    ProjectServices mProjects;
};
} // namespace

TEST_F(ProjectCommands, DuplicateOpensACopyWithoutAFile)
{
    CFontDocument* doc = OpenFile(CopyBdf());
    ASSERT_NE(nullptr, doc);
    ASSERT_TRUE(Enabled(*doc, kCmdDuplicateFont));
    const int32_t before = LDocument::AllDocuments().GetCount();
    ASSERT_TRUE(doc->ExecuteCommand(kCmdDuplicateFont, 0));
    TArray<LDocument*>& all = LDocument::AllDocuments();
    ASSERT_EQ(before + 1, all.GetCount());
    auto* copy = dynamic_cast<CFontDocument*>(all[all.GetCount()]);
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(doc, copy);
    EXPECT_NE(doc->GetHandler(), copy->GetHandler());
    EXPECT_NE(doc->GetFont(), copy->GetFont());
    EXPECT_FALSE(copy->HasFile());
    EXPECT_EQ(GlyphBytes(*doc->GetFont()), GlyphBytes(*copy->GetFont()));
    // The copy is a font of its own: editing it leaves the original alone.
    copy->GetFont()->GetGlyph(0)->SetName("changed");
    EXPECT_NE(GlyphBytes(*doc->GetFont()), GlyphBytes(*copy->GetFont()));
}

TEST_F(ProjectCommands, DuplicateWithoutAWindowLeavesNoHandlerBehind)
{
    CFontDocument* doc = OpenFile(CopyBdf());
    ASSERT_NE(nullptr, doc);
    const int32_t handlers = Handlers();
    mProjects.makeWindows = false;
    EXPECT_TRUE(doc->ExecuteCommand(kCmdDuplicateFont, 0));
    EXPECT_EQ(handlers, Handlers());
}

TEST_F(ProjectCommands, AddToProjectRemoveFromProjectAndTheProjectWindow)
{
    CFontDocument* doc = OpenFile(CopyBdf());
    ASSERT_NE(nullptr, doc);
    // No open project can take the font: grey, and the project commands of a
    // font outside any project too.
    EXPECT_FALSE(Enabled(*doc, kCmdAddToProject));
    EXPECT_FALSE(Enabled(*doc, kCmdRemoveFromProject));
    EXPECT_FALSE(Enabled(*doc, kCmdOpenProjectWindow));

    auto* project = new CFamilyDocument(&mManager, mDir / "walk.fnp", kTypeProject);
    ASSERT_TRUE(Enabled(*doc, kCmdAddToProject));
    // The chooser cancelled: nothing changes.
    mProjects.choose = false;
    EXPECT_TRUE(doc->ExecuteCommand(kCmdAddToProject, 0));
    EXPECT_EQ(1, mProjects.chooserRuns);
    EXPECT_EQ(0, project->GetStorage().CountFonts(false));
    EXPECT_FALSE(doc->GetHandler()->IsInProject());

    mProjects.choose = true;
    EXPECT_TRUE(doc->ExecuteCommand(kCmdAddToProject, 0));
    EXPECT_EQ(1, project->GetStorage().CountFonts(false));
    EXPECT_TRUE(doc->GetHandler()->IsInProject());
    EXPECT_TRUE(project->IsModified());
    // Listed once: the project cannot take it again.
    EXPECT_FALSE(Enabled(*doc, kCmdAddToProject));
    EXPECT_TRUE(Enabled(*doc, kCmdRemoveFromProject));
    EXPECT_TRUE(Enabled(*doc, kCmdOpenProjectWindow));

    EXPECT_TRUE(doc->ExecuteCommand(kCmdOpenProjectWindow, 0));
    ASSERT_EQ(1u, mProjects.shown.size());
    EXPECT_EQ(project, mProjects.shown.front());

    // Removing asks first; No keeps the font in the project. (The
    // program's message box answers "Yes" and "No" with 1 and 2.)
    mApp.messageAnswer = kIdCancel;
    EXPECT_TRUE(doc->ExecuteCommand(kCmdRemoveFromProject, 0));
    EXPECT_EQ(1, project->GetStorage().CountFonts(false));
    ASSERT_EQ(1u, mApp.messages.size());
    EXPECT_NE(std::string::npos, mApp.messages.back().find("remove the font")) << mApp.messages.back();
    mApp.messageAnswer = kIdOk;
    EXPECT_TRUE(doc->ExecuteCommand(kCmdRemoveFromProject, 0));
    EXPECT_EQ(0, project->GetStorage().CountFonts(false));
    ASSERT_NE(nullptr, doc->GetHandler());
    EXPECT_FALSE(doc->GetHandler()->IsInProject());
    EXPECT_FALSE(Enabled(*doc, kCmdRemoveFromProject));
    EXPECT_FALSE(Enabled(*doc, kCmdOpenProjectWindow));
    EXPECT_TRUE(Enabled(*doc, kCmdAddToProject));
    // The font itself stays open and unchanged.
    EXPECT_EQ(95, doc->GetFont()->GetGlyphCount());
    delete project;
}

TEST_F(ProjectCommands, CreateGlyphsFillsTheEmptySelectedCells)
{
    CFontDocument* doc = OpenNew(MakeFont(2));
    ASSERT_NE(nullptr, doc);
    SelectionChart chart;
    doc->SetChart(&chart);
    CFontIndex& index = doc->GetIndex();
    std::vector<int32_t> empty;
    for (int32_t cell = 0; cell < index.GetCount() && empty.size() < 2; ++cell)
        if (index.GetEntry(cell).glyph < 0)
            empty.push_back(cell);
    ASSERT_EQ(2u, empty.size());
    chart.selection.Resize(index.GetCount());
    for (int32_t cell : empty)
        chart.selection.SetBit(cell);
    ASSERT_TRUE(Enabled(*doc, kCmdCreateGlyphs));
    EXPECT_TRUE(doc->ExecuteCommand(kCmdCreateGlyphs, 0));
    EXPECT_EQ(4, doc->GetFont()->GetGlyphCount());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->ExecuteCommand(kCmdEditUndo, 0));
    EXPECT_EQ(2, doc->GetFont()->GetGlyphCount());
    doc->SetChart(nullptr);
}

TEST_F(ProjectCommands, ACommandWhoseDialogIsMissingIsGreyAndDoesNothing)
{
    CFontDocument* doc = OpenNew(MakeFont(2));
    ASSERT_NE(nullptr, doc);
    SelectionChart chart;
    doc->SetChart(&chart);
    const std::string before = GlyphBytes(*doc->GetFont());
    const bool modified = doc->IsModified();
    // Every dialog-backed command of the table, with none of the dialogs installed.
    for (uint32_t id = 3400; id <= 40560; ++id)
    {
        const char* dialog = FontCommandDialogName(id);
        if (!dialog || HasActionDialog(dialog))
            continue;
        EXPECT_FALSE(Enabled(*doc, id)) << id;
        EXPECT_FALSE(doc->ExecuteCommand(id, 0)) << id;
    }
    EXPECT_EQ(before, GlyphBytes(*doc->GetFont()));
    EXPECT_EQ(0, doc->GetUndoList().GetPosition());
    EXPECT_EQ(modified, doc->IsModified());

    // With its dialog, Custom Filter is enabled and runs what the dialog chose.
    int shown = 0;
    RegisterActionDialog("CFilterDialog", [&shown](const SActionDialogRequest& request) {
        ++shown;
        EXPECT_NE(nullptr, request.fontAction);
        return kIdCancel;
    });
    EXPECT_TRUE(Enabled(*doc, 40531));
    EXPECT_TRUE(doc->ExecuteCommand(40531, 0));
    EXPECT_EQ(1, shown);
    EXPECT_EQ(before, GlyphBytes(*doc->GetFont()));
    UnregisterActionDialog("CFilterDialog");
    doc->SetChart(nullptr);
}

// Delete of a font row in the project window, answered Yes (the message
// box's first button): the font leaves the project, whose file no longer
// lists it after saving; an open window of the font is a window of a font of
// its own again, and the font's file stays as it was.
TEST_F(ProjectCommands, DeleteInTheProjectWindowTakesTheFontOutOfTheProject)
{
    constexpr uint32_t kCmdDelete = 57632;
    InstallFamilyFileServices(); // the project file is written
    struct Uninstall
    {
        ~Uninstall() { SetFamilyServices(nullptr); }
    } uninstall;
    for (const bool windowOpen : {true, false})
    {
        SCOPED_TRACE(windowOpen ? "font window open" : "font window closed");
        const fs::path file = CopyBdf(windowOpen ? "open.bdf" : "closed.bdf");
        const std::string original = ReadBytes(file);
        CFontDocument* doc = OpenFile(file);
        ASSERT_NE(nullptr, doc);
        const fs::path projectFile = mDir / (windowOpen ? "open.fnp" : "closed.fnp");
        auto* project = new CFamilyDocument(&mManager, projectFile, kTypeProject);
        ASSERT_TRUE(doc->ExecuteCommand(kCmdAddToProject, 0));
        CFontHandler* handler = doc->GetHandler();
        ASSERT_EQ(1, project->GetStorage().CountFonts(false));
        EXPECT_EQ(0u, mProjects.LastWindow().Title().find("Project Font: ")) << mProjects.LastWindow().Title();
        project->Save();
        EXPECT_FALSE(project->IsModified());
        ASSERT_NE(std::string::npos, ReadBytes(projectFile).find("LOCATION " + file.filename().string()));
        if (!windowOpen)
            doc->CloseDocument();

        SProjectPosition at;
        ASSERT_TRUE(project->GetStorage().FindHandler(handler, at));
        CFamilyDocument::SetListHooks({[at](const CFamilyDocument&) { return std::vector<SProjectPosition>{at}; },
                                       nullptr});
        mApp.messages.clear();
        mApp.messageAnswer = kIdCancel; // "No" keeps it
        EXPECT_TRUE(project->ExecuteCommand(kCmdDelete, 0));
        EXPECT_EQ(1u, mApp.messages.size());
        EXPECT_EQ(1, project->GetStorage().CountFonts(false));
        mApp.messageAnswer = kIdOk; // "Yes"
        EXPECT_TRUE(project->ExecuteCommand(kCmdDelete, 0));
        CFamilyDocument::SetListHooks({});
        EXPECT_EQ(2u, mApp.messages.size());
        EXPECT_EQ(0, project->GetStorage().CountFonts(false));
        EXPECT_TRUE(project->IsModified());
        if (windowOpen)
        {
            EXPECT_FALSE(doc->GetHandler()->IsInProject());
            EXPECT_FALSE(Enabled(*doc, kCmdRemoveFromProject));
            EXPECT_EQ(0u, mProjects.LastWindow().Title().find("Font: ")) << mProjects.LastWindow().Title();
        }
        else
            EXPECT_FALSE(mTable->Contains(handler)) << "nothing refers to the handler any more";
        project->Save();
        EXPECT_FALSE(project->IsModified());
        EXPECT_EQ(std::string::npos, ReadBytes(projectFile).find("LOCATION")) << ReadBytes(projectFile);
        EXPECT_EQ(original, ReadBytes(file));
        delete project;
    }
}
