// Project Info: the version strings Conform builds, the line pages, and the
// dialog on a real project window: nothing reaches the project before OK
// (Cancel after page switches leaves it as it was), OK marks it modified, and
// the edited names come back when the saved project is opened again.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "app/CMsgDlg.h"
#include "app/Resources.h"
#include "app/application/CPixmarque.h"
#include "app/application/WindowFactories.h"
#include "core/CCmdUI.h"
#include "core/LDocument.h"
#include "fontdoc/CFamilyDocument.h"
#include "fontdoc/CProjectStorage.h"
#include "formats/CProjectConverter.h"
#include "metrics/CProjectInfoDialog.h"
#include "metrics/CProjectInfoPages.h"
#include "metrics/PageKeys.h"
#include "metrics/fontinfo/CTTO_PQ_Core.h"
#include "platform/CComboBox.h"
#include "platform/CTreeCtrl.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/ShownPictures.h"
#include "ui/windows/CFamilyDocFrame.h"

namespace fs = std::filesystem;

TEST(ProjectInfoValues, ConformBuildsTheVersionStrings)
{
    const struct
    {
        int32_t release, revision, fix, stage, number;
        const char* expected;
    } cases[] = {
        {1, 2, 0, 3, 3, "1.2b3"}, {2, 0, 0, 4, 0, "2.0"},  {1, 0, 5, 0, 0, "1.0.5"},
        {1, 0, 0, 4, 2, "1.0r2"}, {3, 1, 0, 1, 0, "3.1d0"}, {0, 9, 9, 2, 7, "0.9.9a7"},
    };
    for (const auto& c : cases)
    {
        SProjectInfo v;
        v.release = c.release, v.revision = c.revision, v.fix = c.fix, v.stage = c.stage, v.stageNumber = c.number;
        v.copyright = "ACME";
        v.Conform();
        EXPECT_EQ(v.shortVersion, c.expected);
        EXPECT_EQ(v.longVersion, std::string(c.expected) + " \xC2\xA9 ACME");
    }
}

// Blank lines are not stored; a later property line replaces an earlier one
// with the same key, COMMENT lines accumulate.
TEST(ProjectInfoValues, LinesOfTheCommentAndPropertyPages)
{
    EXPECT_EQ(SplitInfoLines("one\r\n\r\ntwo\n\nthree"), (std::vector<std::string>{"one", "two", "three"}));
    CProjectStorage storage(fs::path(), kTypeProject);
    SProjectInfo v;
    v.properties = SplitInfoLines("WEIGHT_NAME Bold\nCOMMENT a\nWEIGHT_NAME Light\nCOMMENT b\n");
    v.comments = SplitInfoLines("first\n\n\nsecond\n");
    v.StoreInto(storage);
    // Of the two WEIGHT_NAME lines the first is gone and the second stands at its own place,
    // between the comments, rather than moving up to where "Bold" was. The order of the list is
    // part of the check.
    EXPECT_EQ(storage.GetPropertyLines(), (std::vector<std::string>{"COMMENT a", "WEIGHT_NAME Light", "COMMENT b"}));
    EXPECT_EQ(storage.GetCommentLines(), (std::vector<std::string>{"first", "second"}));
}

namespace
{
// Runs a test's driver inside the modal Project Info dialog. RunInfo stores the driver in body and
// sends the command; the modal hook set in SetUp calls it while the dialog is open, and the texts
// of message boxes raised meanwhile collect in messages.
class ProjectInfo : public ::testing::Test, protected RunningApp
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartApp(kAsTheProgramHidden));
        CDialog::SetModalHook([this](CDialog& d) {
            if (auto* info = dynamic_cast<CProjectInfoBaseDlg*>(&d); info && body)
            {
                if (QWidget* w = d.GetSafeHwnd())
                    w->show();
                body(*info);
            }
            else if (auto* message = dynamic_cast<CMsgDlg*>(&d))
                messages.push_back(message->message);
            // A driver that returns early, for example on a failed ASSERT, leaves the dialog open;
            // it is ended here so that the test can go on. Message boxes are closed the same way,
            // with IDCANCEL.
            if (!d.IsEnded())
                d.EndDialog(d.GetTemplateId() == IDD_SAVECLOSE ? 1 : IDCANCEL);
        });
        // The last page is a global that outlives both dialog and test, so it is set back here to
        // let each test begin on page 0.
        gLastProjectInfoPage = 0;
    }
    void TearDown() override
    {
        body = nullptr;
        StopApp();
    }
    static CFamilyDocFrame* FrameOf(CFamilyDocument* doc)
    {
        return dynamic_cast<CFamilyDocFrame*>(static_cast<CWnd*>(doc->GetDocumentWindow()));
    }
    // Project Info through the project window's command.
    void RunInfo(CFamilyDocument* doc, std::function<void(CProjectInfoBaseDlg&)> driver)
    {
        // The command runs the dialog modally, so the driver has finished by the time OnCmdMsg
        // returns. That is why drivers may capture the test's locals by reference, and why body is
        // cleared afterwards: a later dialog must not call a driver whose locals are gone.
        body = std::move(driver);
        CCmdUI ui(3410);
        FrameOf(doc)->OnCmdMsg(3410, CN_UPDATE_COMMAND_UI, &ui);
        EXPECT_TRUE(ui.IsEnabled());
        EXPECT_TRUE(FrameOf(doc)->OnCmdMsg(3410, CN_COMMAND, nullptr));
        body = nullptr;
    }
    static void Type(CDialog& page, UINT id, const std::string& text) { page.SetDlgItemText(id, text); }
    static bool ApplyEnabled(CDialog& d) { return d.GetDlgItem(3)->IsWindowEnabled(); }

    std::function<void(CProjectInfoBaseDlg&)> body;
    std::vector<std::string> messages;
};
} // namespace

TEST_F(ProjectInfo, CancelWritesNothingOkMarksModifiedAndTheNamesAreSaved)
{
    const fs::path path = t.Folder().Path() / "Fonts.fnp";
    auto* doc = new CFamilyDocument(&t.App().m_fontStorage, path, kTypeProject);
    // Saving first gives a file on disk and an unmodified document, so that a modified flag seen
    // later comes from the dialog.
    doc->Save();
    ASSERT_TRUE(fs::exists(path));
    ASSERT_FALSE(doc->IsModified());
    CProjectStorage& storage = doc->GetStorage();

    // Edits on two pages, a page switch in between, then Cancel.
    RunInfo(doc, [&](CProjectInfoBaseDlg& d) {
        EXPECT_EQ(d.GetWindowText(), "Properties of Project: " + storage.project);
        EXPECT_EQ(d.GetDlgItemText(1474), "General");
        EXPECT_FALSE(ApplyEnabled(d));
        Type(*d.GetPage(0), kIdInfoCreatedBy, "Someone");
        EXPECT_TRUE(ApplyEnabled(d));
        d.GoToPage(1);
        EXPECT_EQ(d.GetDlgItemText(1474), "Version");
        // A stage of 0 shows no selection.
        EXPECT_EQ(dynamic_cast<CComboBox*>(d.GetPage(1)->GetDlgItem(kIdInfoStage))->GetCurSel(), -1);
        Type(*d.GetPage(1), kIdInfoRelease, "4");
        d.OnCancel();
    });
    EXPECT_EQ(storage.foundry, "");
    EXPECT_EQ(storage.versMajor, 0);
    EXPECT_FALSE(doc->IsModified()) << "Cancel changed the project";

    // Previous from the General page wraps to Extra properties; OK writes all pages.
    RunInfo(doc, [&](CProjectInfoBaseDlg& d) {
        // Cancel discards the edits but not the page position: the first dialog was left on page
        // 1, and the second opens there.
        EXPECT_EQ(d.GetCurrentPage(), 1) << "the page shown last";
        // GoToPage takes an offset, not an index: -1 leads from page 1 to 0, the next -1 wraps to
        // 3, and -2 then leads back to 1.
        d.GoToPage(-1);
        Type(*d.GetPage(0), kIdInfoCreatedBy, "ACME Type");
        Type(*d.GetPage(0), kIdInfoCopyright, "2026 ACME");
        d.GoToPage(-1);
        EXPECT_EQ(d.GetCurrentPage(), 3);
        Type(*d.GetPage(3), kIdInfoProperties, "FOUNDRY ACME\n\nFOUNDRY Other\n");
        d.GoToPage(-2);
        CDialog& version = *d.GetPage(1);
        Type(version, kIdInfoRelease, "1");
        Type(version, kIdInfoRevision, "2");
        auto* stage = dynamic_cast<CComboBox*>(version.GetDlgItem(kIdInfoStage));
        // The list index is the stage less one: index 2 is stored as stage 3, and stage 0 was
        // shown as -1 above. In Win32 a selection set from code sends no CBN_SELCHANGE, hence the
        // notification sent by hand on the next line.
        stage->SetCurSel(2);
        version.SendMessage(WM_COMMAND, MAKEWPARAM(kIdInfoStage, CBN_SELCHANGE), LPARAM(version.GetDlgItemWidget(kIdInfoStage)));
        Type(version, kIdInfoStageNumber, "3");
        // The page arrows, and "Conform" with the builders' wand.
        EXPECT_EQ(ShowsPicture(d.GetDlgItemWidget(1950), kPreviousPagePicture), "");
        EXPECT_EQ(ShowsPicture(d.GetDlgItemWidget(1949), kNextPagePicture), "");
        EXPECT_EQ(ShowsPicture(version.GetDlgItemWidget(kIdInfoConform), kAutoPicture), "");
        version.SendMessage(WM_COMMAND, MAKEWPARAM(kIdInfoConform, BN_CLICKED), LPARAM(version.GetDlgItemWidget(kIdInfoConform)));
        EXPECT_EQ(version.GetDlgItemText(kIdInfoShort), "1.2b3");
        EXPECT_EQ(version.GetDlgItemText(kIdInfoLong), "1.2b3 \xC2\xA9 2026 ACME");
        EXPECT_EQ(storage.foundry, "") << "a page switch wrote into the project";
        d.OnOK();
    });
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(storage.foundry, "ACME Type");
    EXPECT_EQ(storage.version, "1.2b3");
    EXPECT_EQ(storage.versStage, 3);
    EXPECT_EQ(storage.GetPropertyLines(), (std::vector<std::string>{"FOUNDRY Other"}));

    doc->Save();
    ASSERT_FALSE(doc->IsModified());
    // Closing everything makes sure that the values checked below come from the file and not from
    // a document still in memory. doc and storage must not be used from here on.
    CloseAllDocuments();
    ASSERT_EQ(LDocument::AllDocuments().GetCount(), 0);
    CFamilyDocument* again = OpenProjectFile(t, path);
    ASSERT_NE(again, nullptr);
    const CProjectStorage& read = again->GetStorage();
    EXPECT_EQ(read.foundry, "ACME Type");
    EXPECT_EQ(read.copyright, "2026 ACME");
    EXPECT_EQ(read.version, "1.2b3");
    EXPECT_EQ(read.longVersion, "1.2b3 \xC2\xA9 2026 ACME");
    EXPECT_EQ(read.versMajor, 1);
    EXPECT_EQ(read.versMinor, 2);
    EXPECT_EQ(read.versStage, 3);
    EXPECT_EQ(read.versBuild, 3);
    EXPECT_EQ(read.GetPropertyLines(), (std::vector<std::string>{"FOUNDRY Other"}));
}

// Apply writes and marks modified, and is grey again until the next edit.
TEST_F(ProjectInfo, ApplyWritesAndTurnsGrey)
{
    auto* doc = new CFamilyDocument(&t.App().m_fontStorage, t.Folder().Path() / "Applied.fnp", kTypeProject);
    doc->Save();
    RunInfo(doc, [&](CProjectInfoBaseDlg& d) {
        Type(*d.GetPage(0), kIdInfoNotice, "A notice");
        ASSERT_TRUE(ApplyEnabled(d));
        d.SendMessage(WM_COMMAND, MAKEWPARAM(3, BN_CLICKED), LPARAM(d.GetDlgItemWidget(3)));
        EXPECT_FALSE(ApplyEnabled(d));
        EXPECT_EQ(doc->GetStorage().notice, "A notice");
        EXPECT_TRUE(doc->IsModified());
        d.OnCancel();
    });
    EXPECT_EQ(doc->GetStorage().notice, "A notice");
}

// A number field that does not parse says so; the page stays, whether left
// by the arrows or the tree, and OK keeps the dialog open and writes nothing.
TEST_F(ProjectInfo, AFieldThatFailsItsCheckKeepsThePageAndTheDialog)
{
    auto* doc = new CFamilyDocument(&t.App().m_fontStorage, t.Folder().Path() / "Checked.fnp", kTypeProject);
    doc->Save();
    ASSERT_FALSE(doc->IsModified());
    gLastProjectInfoPage = 1;
    bool ended = true;
    RunInfo(doc, [&](CProjectInfoBaseDlg& d) {
        ASSERT_EQ(d.GetCurrentPage(), 1);
        Type(*d.GetPage(1), kIdInfoRelease, "1x");
        const struct
        {
            const char* how;
            std::function<void()> act;
        } leaves[] = {
            {"next page", [&] { d.GoToPage(1); }},
            {"previous page", [&] { d.GoToPage(-1); }},
            {"tree", [&] { d.Tree()->SelectItem(d.Tree()->GetRootItem()); }},
            {"OK", [&] { d.OnOK(); }},
        };
        for (const auto& leave : leaves)
        {
            SCOPED_TRACE(leave.how);
            // Cleared before each attempt, so the comparison demands exactly one message per
            // attempt. The message box opens inside act(), where the modal hook is entered again,
            // records its text and closes it.
            messages.clear();
            leave.act();
            EXPECT_EQ(messages, (std::vector<std::string>{"Please enter an integer."}));
            EXPECT_EQ(d.GetCurrentPage(), 1);
            EXPECT_EQ(d.GetDlgItemText(1474), "Version");
            EXPECT_FALSE(d.IsEnded());
        }
        EXPECT_EQ(doc->GetStorage().versMajor, 0);
        EXPECT_FALSE(doc->IsModified());
        Type(*d.GetPage(1), kIdInfoRelease, "7");
        messages.clear();
        d.OnOK();
        EXPECT_TRUE(messages.empty());
        // Read inside the driver, because the hook ends a dialog that the driver leaves open;
        // after RunInfo it could no longer be told whether OK had closed it.
        ended = d.IsEnded();
    });
    EXPECT_TRUE(ended);
    EXPECT_EQ(doc->GetStorage().versMajor, 7);
    EXPECT_TRUE(doc->IsModified());
}

// Ctrl+Tab and Ctrl+Shift+Tab turn the pages from inside a page; plain Tab
// on the tree goes into the page; ReloadPages shows what the project holds.
TEST_F(ProjectInfo, CtrlTabTurnsThePagesAndReloadShowsTheProject)
{
    auto* doc = new CFamilyDocument(&t.App().m_fontStorage, t.Folder().Path() / "Keys.fnp", kTypeProject);
    doc->Save();
    RunInfo(doc, [&](CProjectInfoBaseDlg& d) {
        ASSERT_EQ(d.GetCurrentPage(), 0);
        QWidget* field = d.GetPage(0)->GetDlgItemWidget(kIdInfoCreatedBy);
        ASSERT_NE(field, nullptr);
        QKeyEvent next(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
        // Sent to the edit field rather than to the dialog, so the key has to be caught on its way
        // from a control inside the page. processEvents then lets queued work run before the page
        // number is read.
        QApplication::sendEvent(field, &next);
        QApplication::processEvents();
        EXPECT_EQ(d.GetCurrentPage(), 1);
        EXPECT_EQ(d.GetDlgItemText(1474), "Version");
        // Qt reports Shift+Tab as Key_Backtab, not as Key_Tab with a shift flag.
        QKeyEvent previous(QEvent::KeyPress, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QApplication::sendEvent(d.GetPage(1)->GetSafeHwnd(), &previous);
        QApplication::processEvents();
        EXPECT_EQ(d.GetCurrentPage(), 0);
        QApplication::sendEvent(d.GetPage(0)->GetSafeHwnd(), &previous);
        QApplication::processEvents();
        EXPECT_EQ(d.GetCurrentPage(), 3) << "the first page's previous is the last";
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(d.Tree()->GetSafeHwnd(), &tab);
        // focusWidget() of the dialog's window names the child that has the focus or would get it
        // on activation, so the check does not depend on the window being active.
        QWidget* focus = d.GetSafeHwnd()->focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(d.GetPage(3)->GetSafeHwnd()->isAncestorOf(focus));

        // A page's unstored edit gives way to the project's values.
        d.GoToPage(-3);
        Type(*d.GetPage(0), kIdInfoCreatedBy, "Typed");
        doc->GetStorage().foundry = "From the project";
        d.ReloadPages();
        EXPECT_EQ(d.GetPage(0)->GetDlgItemText(kIdInfoCreatedBy), "From the project");
        d.OnCancel();
    });
}
