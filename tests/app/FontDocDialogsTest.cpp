// The dialogs behind the font-document services: "Locate font file", the
// error console and the project chooser, driven as a user would.
#include <fstream>
#include <optional>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/application/CFontDocDialogs.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "core/AppServices.h"
#include "core/StatusViewer.h"
#include "fontdoc/CFamilyDocument.h"
#include "formats/CPQBConverter.h"
#include "platform/CListBox.h"

namespace fs = std::filesystem;

namespace {

// The text of the file dialog's Cancel button.
std::string RejectButtonText(QFileDialog& dlg)
{
    // Either lookup can give null. The function then falls through to the empty string, so the
    // caller's comparison fails and no null pointer is followed.
    if (auto* box = dlg.findChild<QDialogButtonBox*>())
        if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel))
            return cancel->text().toStdString();
    return {};
}

// The dialogs run through static hooks. A test installs a hook, then calls the service that opens
// the dialog, and the hook gets the open dialog and acts as the user.
class FontDocDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override { TestApp(); }
    void TearDown() override
    {
        // The hooks are static and most capture locals of a test body by reference. Left
        // installed, they would reach dead variables from a later test. Clearing them here also
        // covers a test that a failed ASSERT ends early.
        CLinkFileDialog::SetRunHook(nullptr);
        CDialog::SetModalHook(nullptr);
    }
    TempFolder mFolder;
    CFontDocDialogs mDialogs;
};

} // namespace

TEST_F(FontDocDialogsTest, LocateFontFileShowsTheMissingNameAndAnswersThePick)
{
    const fs::path found = mFolder.Path() / "found.pqb";
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the dialog is asked to select it.
    std::ofstream(found) << "x";
    std::string missingText, title, skip;
    // The texts are copied out while the dialog is open, since the test has no access to it once
    // LocateFontFile returns.
    CLinkFileDialog::SetRunHook([&](CLinkFileDialog& dlg) {
        missingText = dlg.GetMissingText();
        title = dlg.Dialog()->windowTitle().toStdString();
        skip = RejectButtonText(*dlg.Dialog());
        dlg.Dialog()->selectFile(QString::fromStdString(found.string()));
        // QFileDialog::accept is a protected slot, so it is called by name through the
        // meta-object. The reject used for Skip is public and needs no such detour.
        QMetaObject::invokeMethod(dlg.Dialog(), "accept");
    });
    std::optional<fs::path> chosen = mDialogs.LocateFontFile("/no/such/folder/Lost Font.pqb");
    EXPECT_EQ(missingText, "Lost Font.pqb");
    EXPECT_EQ(title, "Locate font file");
    EXPECT_EQ(skip, "Skip");
    ASSERT_TRUE(chosen.has_value());
    // The temporary folder may be reached through a symbolic link, so both paths are resolved
    // before they are compared.
    EXPECT_EQ(fs::weakly_canonical(*chosen), fs::weakly_canonical(found));

    // Skip answers no file.
    CLinkFileDialog::SetRunHook([](CLinkFileDialog& dlg) { dlg.Dialog()->reject(); });
    EXPECT_FALSE(mDialogs.LocateFontFile("/no/such/folder/Lost Font.pqb").has_value());
}

TEST_F(FontDocDialogsTest, ErrorConsoleShowsTheText)
{
    std::string text, title;
    bool readOnly = false;
    CDialog::SetModalHook([&](CDialog& dlg) {
        EXPECT_EQ(dlg.GetTemplateId(), 27435u);
        title = dlg.GetWindowText();
        text = dlg.GetDlgItemText(1315);
        // Reading the Qt property avoids tying the test to one edit class. If the item is missing,
        // readOnly stays false and the last expectation fails.
        if (auto* edit = dlg.GetDlgItemWidget(1315))
            readOnly = edit->property("readOnly").toBool();
        // 1 is the standard IDOK. The click goes through the button's own signal, as a user's
        // would.
        qobject_cast<QPushButton*>(dlg.GetDlgItemWidget(1))->click();
    });
    mDialogs.ShowErrorConsole("Cannot find the font file 'a.pqb'\nCannot find the font file 'b.pqb'\n");
    EXPECT_EQ(title, "Pixmarque 3");
    // The line feeds are compared too, including the trailing one, so a line-ending conversion on
    // the way into the edit would show here.
    EXPECT_EQ(text, "Cannot find the font file 'a.pqb'\nCannot find the font file 'b.pqb'\n");
    EXPECT_TRUE(readOnly);
}

TEST_F(FontDocDialogsTest, ProjectChooserAnswersTheChosenProjectAndEmbeddedFlag)
{
    // Neither project file is written to disk; the documents get just a path, which is enough for
    // the chooser to list them.
    CFamilyDocument first(nullptr, mFolder.Path() / "First.fnp", 0x466D6C79);
    CFamilyDocument second(nullptr, mFolder.Path() / "Second.fnp", 0x466D6C79);
    std::string secondName;
    second.GetDocumentName(secondName);

    struct Seen
    {
        std::string title, label, pathBefore, pathAfter;
        std::vector<std::string> rows;
        bool checkVisible = false;
    } seen;
    // Both runs below share this recorder, and it must be called before the hook changes anything,
    // so that pathBefore is the path shown on opening.
    auto record = [&](CChooseProjectsDialog& dlg) {
        seen.title = dlg.GetWindowText();
        seen.label = dlg.GetDlgItemText(1413);
        // Without this the second run would append to the first run's rows and leave four instead
        // of two.
        seen.rows.clear();
        for (int i = 0; i < dlg.GetList()->GetCount(); ++i) {
            std::string row;
            dlg.GetList()->GetText(i, row);
            seen.rows.push_back(row);
        }
        // isHidden tells whether the box itself was hidden, whereas isVisible would also depend on
        // the dialog being on screen.
        seen.checkVisible = !dlg.GetDlgItemWidget(1415)->isHidden();
        seen.pathBefore = dlg.GetDlgItemText(1315);
    };
    CDialog::SetModalHook([&](CDialog& d) {
        // A cast to a reference throws when some other dialog opens, so the test cannot go on with
        // the wrong one.
        auto& dlg = dynamic_cast<CChooseProjectsDialog&>(d);
        record(dlg);
        // Rows count from 0, so this picks Second.fnp. The path field is read again straight
        // afterwards to see that it followed the selection.
        dlg.SelectProject(1);
        seen.pathAfter = dlg.GetDlgItemText(1315);
        qobject_cast<QCheckBox*>(dlg.GetDlgItemWidget(1415))->setChecked(true);
        qobject_cast<QPushButton*>(dlg.GetDlgItemWidget(1))->click();
    });
    bool embedded = false;
    CFamilyDocument* chosen = nullptr;
    ASSERT_TRUE(mDialogs.ChooseProject("Add Fonts", "Add font(s) to projects:", {&first, &second}, true, embedded,
                                       chosen));
    EXPECT_EQ(seen.title, "Add Fonts");
    EXPECT_EQ(seen.label, "Add font(s) to projects:");
    EXPECT_EQ(seen.rows, (std::vector<std::string>{"First.fnp", "Second.fnp"}));
    EXPECT_TRUE(seen.checkVisible);
    std::string firstName;
    first.GetDocumentName(firstName);
    // The path shown before any choice is the first project's, so the chooser opens with row 0
    // selected.
    EXPECT_EQ(seen.pathBefore, firstName);
    EXPECT_EQ(seen.pathAfter, secondName);
    EXPECT_EQ(chosen, &second);
    EXPECT_TRUE(embedded);

    // Without the check box, and cancelled: nothing is chosen.
    CDialog::SetModalHook([&](CDialog& d) {
        auto& dlg = dynamic_cast<CChooseProjectsDialog&>(d);
        record(dlg);
        // 2 is the standard IDCANCEL.
        qobject_cast<QPushButton*>(dlg.GetDlgItemWidget(2))->click();
    });
    // Both variables still hold the first run's answers, &second and true. They are reset so that
    // the checks below show that a cancelled call leaves them at null and false.
    chosen = nullptr;
    embedded = false;
    EXPECT_FALSE(mDialogs.ChooseProject("Remove Fonts", "Remove font(s) from projects:", {&first, &second}, false,
                                        embedded, chosen));
    EXPECT_FALSE(seen.checkVisible);
    EXPECT_EQ(seen.title, "Remove Fonts");
    EXPECT_EQ(chosen, nullptr);
    EXPECT_FALSE(embedded);
}

TEST_F(FontDocDialogsTest, ChooserCancelEmptiesTheCallersList)
{
    CFamilyDocument only(nullptr, mFolder.Path() / "Only.fnp", 0x466D6C79);
    std::vector<CFamilyDocument*> projects{&only};
    CDialog::SetModalHook([](CDialog& d) { d.OnCancel(); });
    // The dialog gets a pointer to the caller's vector, not a copy, so cancelling is visible in
    // projects itself. The vector must outlive the dialog.
    CChooseProjectsDialog dlg("Remove Fonts", "Remove font(s) from projects:", &projects);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(projects.empty());
    EXPECT_EQ(dlg.m_chosen, nullptr);
}

TEST_F(FontDocDialogsTest, InstalledWithTheApplication)
{
    InstallFontDocDialogs(true);
    EXPECT_NE(dynamic_cast<CFontDocDialogs*>(&FontDocServices()), nullptr);
    InstallFontDocDialogs(false);
    // FontDocServices returns a reference, so an object still answers after removal, and its type
    // is what shows that the dialogs are gone.
    EXPECT_EQ(dynamic_cast<CFontDocDialogs*>(&FontDocServices()), nullptr);
}

namespace {
// Passes everything to the application's services and notes the captions of
// the progress levels opened.
class CaptionTap : public IAppServices
{
public:
    // The inner services are held by reference and not owned, so they must outlive the tap.
    explicit CaptionTap(IAppServices& inner) : mInner(inner) {}
    int ShowMessageBox(int id, const std::string& text, int caption, int style) override
    {
        return mInner.ShowMessageBox(id, text, caption, style);
    }
    intptr_t SendProgressMessage(int code, intptr_t value) override
    {
        // The value is read as a pointer to SProgressOpen just for this code. With other codes it
        // is passed on uninterpreted.
        if (code == kProgressOpen)
            if (const auto* open = reinterpret_cast<const SProgressOpen*>(value); open && open->text)
                captions.emplace_back(open->text);
        return mInner.SendProgressMessage(code, value);
    }
    int RunSaveCloseDialog(int kind, const std::string& name) override { return mInner.RunSaveCloseDialog(kind, name); }
    // The captions are copied into strings, so they stay readable after the sender's text is gone.
    std::vector<std::string> captions;

private:
    IAppServices& mInner;
};
} // namespace

TEST(FontDocStrings, NativeFileWriteShowsItsCaptionInTheRunningApplication)
{
    TestPixmarque t;
    ASSERT_TRUE(t.Start());
    // The tap takes the services in force after Start and before it is installed itself. Built
    // after SetAppServices, it would forward to itself without end.
    CaptionTap tap(AppServices());
    IAppServices* previous = SetAppServices(&tap);
    CBmpFont font;
    font.SetDepth(1);
    for (int i = 0; i < 1001; ++i)
    {
        auto* g = new CGlyph();
        g->SetBBox(1, 1, 1, 0);
        g->SetDepth(1);
        font.AppendGlyph(g);
    }
    CPQBConverter converter;
    const fs::path path = t.Folder().Path() / "many.pqb";
    const int16_t status = converter.ExportFont(path, font);
    // The tap is destroyed before t, so the previous services must be back before the application
    // shuts down, or it would call through a dangling pointer.
    SetAppServices(previous);
    EXPECT_EQ(status, 0);
    // Comparing the whole vector also checks that the export opened exactly one captioned progress
    // level.
    EXPECT_EQ(tap.captions, std::vector<std::string>{"Writing Pixmarque Binary Font"});
}
