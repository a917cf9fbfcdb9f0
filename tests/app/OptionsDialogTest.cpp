// The Options dialog driven offscreen: OK, Apply and Cancel, reset, options
// files, page paging, the tree and its unlisted pages, the keyboard and the
// Options command.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidget>

#include "app/application/CPixmarque.h"
#include "app/Resources.h"
#include "core/CStorageManager.h"
#include "core/Errors.h"
#include "platform/CComboBox.h"
#include "platform/CTreeCtrl.h"
#include "tests/app/AppTestSupport.h"
#include "ui/options/COptionsBaseDlg.h"
#include "ui/options/COptionsPage.h"
#include "ui/options/COptionsPageGeneral.h"

namespace fs = std::filesystem;

namespace
{
// Message boxes answered from a setting and recorded.
class AnsweringServices : public RecordingServices
{
public:
    // The base call comes first so that the text still lands in services.texts. Its own result is
    // dropped, and one caption and one style are added per box, so the three lists line up by
    // index.
    int ShowMessageBox(int dialogId, const std::string& text, int captionId, int style) override
    {
        RecordingServices::ShowMessageBox(dialogId, text, captionId, style);
        captions.push_back(captionId);
        styles.push_back(style);
        return answer;
    }
    // Read again at each box, so a test sets it before the dialog runs. The reset question has the
    // Yes/No style, yet kIdOk counts as its yes and kIdCancel as its no.
    int answer = kIdOk;
    std::vector<int> captions, styles;
};

// Compares only what ListOptionValues lists. On a failure with an empty firstDifference the two
// lists differ in length, since the string is filled only for a differing entry.
bool SameValues(const SAppOptions& a, const SAppOptions& b, std::string* firstDifference = nullptr)
{
    std::vector<SOptionValue> va = ListOptionValues(a), vb = ListOptionValues(b);
    if (va.size() != vb.size())
        return false;
    // Entries are compared by position, so section and name are checked along with the value: a
    // shifted list is a difference even where the numbers happen to agree.
    for (size_t i = 0; i < va.size(); ++i)
        if (va[i].section != vb[i].section || va[i].name != vb[i].name || va[i].isText != vb[i].isText ||
            va[i].number != vb[i].number || va[i].text != vb[i].text) {
            // Written as section::name number/text vs number/text, so the message serves number
            // and text options alike.
            if (firstDifference)
                *firstDifference = va[i].section + "::" + va[i].name + " " + std::to_string(va[i].number) + "/" +
                                   va[i].text + " vs " + std::to_string(vb[i].number) + "/" + vb[i].text;
            return false;
        }
    return true;
}

// The application is given a pointer to services, a member that is destroyed before the RunningApp
// base. TearDown therefore stops the application while services still exists. GoogleTest builds a
// new fixture for each test, so the recorded boxes start empty.
class OptionsDialog : public ::testing::Test, protected RunningApp
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartApp({.showWindow = false, .services = &services, .appFontDocServices = true}));
        // The shown page and the expanded tree items are globals that outlive a dialog. Without
        // this, a test would open on the page the one before it left.
        CurrentOptionsPage = 0;
        for (int& flag : OptionsTreeExpanded)
            flag = 0;
    }
    void TearDown() override
    {
        // The hook and the file chooser are static and may hold references to a test's locals, so
        // both are cleared before the next test.
        CDialog::SetModalHook(nullptr);
        COptionsBaseDlg::SetFileChooser(nullptr);
        StopApp();
    }

    // Runs the dialog on a copy of the application's options; the body
    // drives it and must end it.
    intptr_t Run(const std::function<void(COptionsBaseDlg&)>& body)
    {
        // The hook takes the place of the user inside DoModal. The static_cast relies on the
        // Options dialog being the only dialog run modally here; message boxes go to services
        // instead.
        CDialog::SetModalHook([&](CDialog& d) {
            auto& dlg = static_cast<COptionsBaseDlg&>(d);
            // The window has to be on screen for the tests that ask for visibility, focus or
            // window positions.
            if (QWidget* w = dlg.GetSafeHwnd())
                w->show();
            body(dlg);
            // A failed ASSERT leaves only the body, not the test, so a dialog still open is ended
            // here as cancelled.
            if (!dlg.IsEnded())
                dlg.EndDialog(IDCANCEL);
        });
        // The dialog edits this copy through a pointer. It is declared before dlg so that it
        // outlives it, and the application's record changes only when the dialog commits.
        SAppOptions working(t.App().m_options);
        COptionsBaseDlg dlg(&working, t.App().m_pMainWnd);
        intptr_t result = dlg.DoModal();
        CDialog::SetModalHook(nullptr);
        return result;
    }

    // Page 1 is "Other options". The index is a position in the page table, so it must follow a
    // reordering of that table.
    static CGeneralOptionsPage* UndoPage(COptionsBaseDlg& dlg)
    {
        return dynamic_cast<CGeneralOptionsPage*>(dlg.GetPage(1));
    }
    // Shows the "Other options" page and types the text into "Undo levels:".
    static void TypeUndoLevels(COptionsBaseDlg& dlg, const std::string& text)
    {
        // The page is selected first, so that it is the shown one when the text of its edit
        // changes.
        CTreeCtrl* tree = dlg.Tree();
        tree->SelectItem(dlg.GetPageItem(1));
        UndoPage(dlg)->SetDlgItemText(1062, text);
    }

    AnsweringServices services;
};
} // namespace

TEST_F(OptionsDialog, OkCommitsTheWorkingCopyAndAppliesIt)
{
    // If the value were 42 already, the checks below would pass without anything being committed.
    const int32_t before = t.App().m_options.UndoLevels;
    ASSERT_NE(before, 42);
    intptr_t result = Run([&](COptionsBaseDlg& dlg) {
        TypeUndoLevels(dlg, "42");
        // Typing reaches the page at most; the application's record waits for OnOK.
        EXPECT_EQ(t.App().m_options.UndoLevels, before); // nothing yet
        dlg.OnOK();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(t.App().m_options.UndoLevels, 42);
    // Applied: the record is saved into the profile.
    EXPECT_EQ(t.App().GetProfileInt("General", "UndoLevels", 0), 42);
}

// Compares the whole record rather than the edited field alone, and looks into the profile too, so
// that neither a stray commit nor a stray save goes unnoticed.
TEST_F(OptionsDialog, CancelAloneChangesNothing)
{
    SAppOptions before(t.App().m_options);
    intptr_t result = Run([&](COptionsBaseDlg& dlg) {
        TypeUndoLevels(dlg, "42");
        dlg.OnCancel();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(SameValues(t.App().m_options, before));
    EXPECT_NE(t.App().GetProfileInt("General", "UndoLevels", 0), 42);
}

// Apply has already written both the record and the profile by the time Cancel comes, so Cancel
// has to put back both. Checking the record alone would miss a profile that still holds 42.
TEST_F(OptionsDialog, CancelAfterApplyRestoresAndAppliesAgain)
{
    SAppOptions before(t.App().m_options);
    Run([&](COptionsBaseDlg& dlg) {
        TypeUndoLevels(dlg, "42");
        EXPECT_TRUE(dlg.GetDlgItem(IDC_OPTIONS_APPLY)->IsWindowEnabled());
        dlg.OnApply();
        EXPECT_TRUE(dlg.IsApplied());
        // With the edit applied there is nothing left to apply, so the button is disabled again
        // until the next change.
        EXPECT_FALSE(dlg.GetDlgItem(IDC_OPTIONS_APPLY)->IsWindowEnabled());
        EXPECT_EQ(t.App().m_options.UndoLevels, 42);
        EXPECT_EQ(t.App().GetProfileInt("General", "UndoLevels", 0), 42);
        dlg.OnCancel();
    });
    std::string diff;
    EXPECT_TRUE(SameValues(t.App().m_options, before, &diff)) << diff;
    EXPECT_EQ(t.App().GetProfileInt("General", "UndoLevels", 0), before.UndoLevels);
}

// The range is 1 to 999. The shown text is checked before OnOK, which proves that the clamping
// happens on the change of text and not on commit: "1234" turns into "999" and "-5" into "1" at
// once.
TEST_F(OptionsDialog, UndoLevelsAreClampedWhileTyping)
{
    struct Case
    {
        const char* typed;
        const char* shown;
        int32_t stored;
    };
    const Case cases[] = {
        {"0", "1", 1}, {"1234", "999", 999}, {"-5", "1", 1}, {"1000", "999", 999},
        {"999", "999", 999}, {"1", "1", 1}, {"250", "250", 250},
    };
    // The record carries over from case to case. The last one leaves 250, the value the check of
    // the emptied field expects to find kept.
    for (const Case& c : cases) {
        Run([&](COptionsBaseDlg& dlg) {
            TypeUndoLevels(dlg, c.typed);
            EXPECT_EQ(UndoPage(dlg)->GetDlgItemText(1062), c.shown) << c.typed;
            dlg.OnOK();
        });
        EXPECT_EQ(t.App().m_options.UndoLevels, c.stored) << c.typed;
    }
    // An emptied field stays empty while typing and keeps the value.
    Run([&](COptionsBaseDlg& dlg) {
        TypeUndoLevels(dlg, "");
        EXPECT_EQ(UndoPage(dlg)->GetDlgItemText(1062), "");
        // An empty text is no number to store, so OK keeps the 250 of the record instead of
        // clamping to 1.
        dlg.OnOK();
    });
    EXPECT_EQ(t.App().m_options.UndoLevels, 250);
}

// Three values tell the places apart: 7 in the application's record, 8 typed into the page, 101 as
// the default. After the reset the page must show 101 while the record still holds 7.
TEST_F(OptionsDialog, ResetAnsweredYesResetsOnlyTheWorkingCopy)
{
    t.App().m_options.UndoLevels = 7;
    t.App().m_options.CreateAtStartup = 1;
    services.answer = kIdOk;
    Run([&](COptionsBaseDlg& dlg) {
        TypeUndoLevels(dlg, "8");
        dlg.OnResetOptions();
        // Exactly one question is asked. ASSERT is needed here because back() on the lists below
        // needs an entry.
        ASSERT_EQ(services.texts.size(), 1u);
        EXPECT_EQ(services.captions.back(), 51566);
        EXPECT_EQ(services.styles.back(), kMbYesNo | kMbIconExclamation);
        EXPECT_EQ(UndoPage(dlg)->GetDlgItemText(1062), "101");
        EXPECT_EQ(t.App().m_options.UndoLevels, 7);
        // A page first shown after the reset shows the defaults too.
        dlg.Tree()->SelectItem(dlg.GetPageItem(0));
        // Check box 1058 stands for CreateAtStartup, which is 1 in the record and 0 by default, so
        // an unchecked box can only come from the reset working copy.
        EXPECT_EQ(dlg.GetPage(0)->IsDlgButtonChecked(1058), 0);
        dlg.OnCancel();
    });
    EXPECT_EQ(t.App().m_options.UndoLevels, 7);
    EXPECT_EQ(t.App().m_options.CreateAtStartup, 1);

    // The same reset followed by OK: now the defaults do reach the application's record.
    Run([&](COptionsBaseDlg& dlg) {
        dlg.OnResetOptions();
        dlg.OnOK();
    });
    // Starts as a copy of the committed record, so a listed field that SetDefaults leaves alone
    // cannot count as a difference.
    SAppOptions defaults(t.App().m_options);
    defaults.SetDefaults();
    std::string diff;
    EXPECT_TRUE(SameValues(t.App().m_options, defaults, &diff)) << diff;
}

// OK rather than Cancel ends the dialog, so that the 8 in the record proves the typed value
// survived the refused reset.
TEST_F(OptionsDialog, ResetAnsweredNoChangesNothing)
{
    services.answer = kIdCancel;
    Run([&](COptionsBaseDlg& dlg) {
        TypeUndoLevels(dlg, "8");
        dlg.OnResetOptions();
        EXPECT_EQ(UndoPage(dlg)->GetDlgItemText(1062), "8");
        dlg.OnOK();
    });
    EXPECT_EQ(t.App().m_options.UndoLevels, 8);
}

TEST_F(OptionsDialog, SaveAndLoadOptionsFileChangeOnlyTheWorkingCopy)
{
    const fs::path file = t.Folder().Path() / "saved" / "PixmarqueOptions.reg";
    fs::create_directories(file.parent_path());
    std::vector<std::pair<bool, fs::path>> asked;
    // The chooser is told whether the file is for saving and which folder to start in. Both are
    // recorded, and the same path is returned each time, so the second dialog loads what the first
    // one saved.
    COptionsBaseDlg::SetFileChooser([&](bool save, const fs::path& folder) {
        asked.emplace_back(save, folder);
        return file;
    });
    Run([&](COptionsBaseDlg& dlg) {
        TypeUndoLevels(dlg, "55");
        dlg.OnSaveOptions();
        // Cancelled on purpose: the file must hold the typed 55 although the record never gets it,
        // so saving takes the working copy.
        dlg.OnCancel();
    });
    ASSERT_TRUE(fs::exists(file));
    const std::string text = ReadFile(file);
    // rfind with position 0 matches only at the very start, so this is a test for the prefix.
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\r\n", 0), 0u);
    // The number is written as eight hexadecimal digits: 55 is 3 * 16 + 7, hence 00000037.
    EXPECT_NE(text.find("\"General::UndoLevels\"=dword:00000037"), std::string::npos);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].first);
    EXPECT_NE(t.App().m_options.UndoLevels, 55);

    Run([&](COptionsBaseDlg& dlg) {
        // 12 is typed so that the 55 shown after loading can only come from the file, and so that
        // the page is seen to refresh at once.
        TypeUndoLevels(dlg, "12");
        dlg.OnLoadOptions();
        EXPECT_EQ(UndoPage(dlg)->GetDlgItemText(1062), "55");
        // Reading the file must leave no entries behind in the application's settings cache.
        EXPECT_EQ(t.App().GetSettingsCacheCount(), 0u);
        EXPECT_NE(t.App().m_options.UndoLevels, 55);
        dlg.OnOK();
    });
    EXPECT_EQ(t.App().m_options.UndoLevels, 55);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FALSE(asked[1].first);
    // The folder of the last file is remembered for the next dialog.
    EXPECT_EQ(fs::path(asked[1].second).lexically_normal(), (file.parent_path() / "").lexically_normal());
    // Neither saving nor loading a good file shows a message box.
    EXPECT_TRUE(services.texts.empty());
}

TEST_F(OptionsDialog, ARefusedOptionsFileIsReportedAndChangesNothing)
{
    const fs::path file = t.Folder().Path() / "old.reg";
    {
        // The inner block closes the stream, so the text is on disk before the dialog reads it.
        // The header is REGEDIT4 instead of the "Version 5.00" line the dialog writes itself; the
        // value would be 32 if it were taken.
        std::ofstream out(file, std::ios::binary);
        out << "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Kerovia]\r\n\"General::UndoLevels\"=dword:00000020\r\n";
    }
    COptionsBaseDlg::SetFileChooser([&](bool, const fs::path&) { return file; });
    const int32_t before = t.App().m_options.UndoLevels;
    Run([&](COptionsBaseDlg& dlg) {
        dlg.OnLoadOptions();
        // Ended with OK, so a working copy changed by a half-done import would show up in the
        // record below.
        dlg.OnOK();
    });
    ASSERT_EQ(services.texts.size(), 1u);
    EXPECT_EQ(services.texts[0], "Preferences cannot be imported from this file.");
    EXPECT_EQ(services.captions[0], 51566);
    EXPECT_EQ(services.styles[0], kMbOk | kMbIconStop);
    EXPECT_EQ(t.App().m_options.UndoLevels, before);
}

TEST_F(OptionsDialog, CancelledFileChoicesDoNothing)
{
    // An empty path is what the chooser returns when the user cancels. Neither loading nor saving
    // may treat it as a file or report an error.
    COptionsBaseDlg::SetFileChooser([&](bool, const fs::path&) { return fs::path(); });
    Run([&](COptionsBaseDlg& dlg) {
        dlg.OnLoadOptions();
        dlg.OnSaveOptions();
        dlg.OnCancel();
    });
    EXPECT_TRUE(services.texts.empty());
}

// Page indices run from 0 to 15. Previous from 0 gives 15, Next from 15 gives 0, and two more
// steps reach 2. The global and the tree selection have to agree after a step.
TEST_F(OptionsDialog, PreviousAndNextWrapAroundTheListedPages)
{
    Run([&](COptionsBaseDlg& dlg) {
        ASSERT_EQ(dlg.GetPageCount(), 16);
        EXPECT_EQ(dlg.GetDlgItemText(IDC_OPTIONS_CAPTION), "Interface options");
        dlg.OnPreviousPage();
        EXPECT_EQ(CurrentOptionsPage, 15);
        EXPECT_EQ(dlg.GetSelectedPageIndex(), 15);
        EXPECT_EQ(dlg.GetDlgItemText(IDC_OPTIONS_CAPTION), "Outline font editor");
        dlg.OnNextPage();
        EXPECT_EQ(CurrentOptionsPage, 0);
        EXPECT_EQ(dlg.GetDlgItemText(IDC_OPTIONS_CAPTION), "Interface options");
        dlg.OnNextPage();
        dlg.OnNextPage();
        EXPECT_EQ(CurrentOptionsPage, 2);
        EXPECT_EQ(dlg.GetDlgItemText(IDC_OPTIONS_CAPTION), "Font window");
        // Only the shown page is visible.
        EXPECT_TRUE(dlg.GetPage(2)->IsWindowVisible());
        EXPECT_FALSE(dlg.GetPage(0)->IsWindowVisible());
        dlg.OnCancel();
    });
    // The last page shown opens first next time.
    Run([&](COptionsBaseDlg& dlg) {
        // The dialog before was cancelled, so the page is remembered without OK, unlike the
        // expanded tree items.
        EXPECT_EQ(dlg.GetSelectedPageIndex(), 2);
        EXPECT_EQ(dlg.GetDlgItemText(IDC_OPTIONS_CAPTION), "Font window");
        dlg.OnCancel();
    });
}

TEST_F(OptionsDialog, EveryListedPageHasItsCaption)
{
    // In the order of the page table, which is also the order in which Next goes through the
    // pages.
    const char* captions[] = {"Interface options", "Other options", "Font window", "Chart cells",
                              "Drag-drop options", "View options", "Glyph window dimensions", "Bitmap pasting",
                              "Import options", "Export options", "BDF/ABF export options",
                              "TrueType-based OpenType SBIT export options", "Lumiglyph export options",
                              "HP Soft Font export options", "Image to font conversion", "Outline font editor"};
    Run([&](COptionsBaseDlg& dlg) {
        // SetUp leaves page 0 as the first one, so before each step i is the index of the shown
        // page. The sixteenth step wraps around.
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(dlg.GetDlgItemText(IDC_OPTIONS_CAPTION), captions[i]) << i;
            EXPECT_EQ(dlg.GetPage(i)->GetPageTemplateId() != 0, true);
            dlg.OnNextPage();
        }
        dlg.OnCancel();
    });
}

TEST_F(OptionsDialog, TheTreeListsTheTableAndNotTheFourOtherPages)
{
    Run([&](COptionsBaseDlg& dlg) {
        CTreeCtrl* tree = dlg.Tree();
        ASSERT_NE(tree, nullptr);
        // Counts children too: 8 top items, 4 under Export and 4 under the others. The loop below
        // follows siblings only and so sees just the 8.
        EXPECT_EQ(tree->GetCount(), 16u);
        std::vector<std::string> top;
        for (HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextSiblingItem(item))
            top.push_back(tree->GetItemText(item));
        EXPECT_EQ(top, (std::vector<std::string>{"General", "Font Window", "Glyph and Image Window",
                                                 "Bitmap Pasting", "Import", "Export", "Image to Font Conversion",
                                                 "Outline Font Editor"}));
        HTREEITEM exportItem = dlg.GetPageItem(9);
        std::vector<std::string> children;
        for (HTREEITEM item = tree->GetChildItem(exportItem); item; item = tree->GetNextSiblingItem(item))
            children.push_back(tree->GetItemText(item));
        EXPECT_EQ(children, (std::vector<std::string>{"BDF/ABF", "OpenType SBIT", "Lumiglyph", "HP Soft Font"}));
        // The item data holds the page index, which ties a tree item to its page.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(int(tree->GetItemData(dlg.GetPageItem(i))), i);
        dlg.OnCancel();
    });
    // These pages can still be created by their id, but no row of the page table has it. The
    // caller owns what CreatePage returns; an unknown id gives null.
    for (int id : {1210, 1213, 1215, 1220}) {
        std::unique_ptr<COptionsPage> page(COptionsBaseDlg::CreatePage(id));
        EXPECT_NE(page, nullptr) << id;
        for (int row = 0; row < COptionsBaseDlg::kPageTableCount; ++row)
            EXPECT_NE(COptionsBaseDlg::kPageTable[row].stringId, id);
    }
    EXPECT_EQ(COptionsBaseDlg::CreatePage(1221), nullptr);
    EXPECT_EQ(COptionsBaseDlg::CreatePage(0), nullptr);
}

// The flags count top items, not pages. Page 2 is "Font Window", the second top item and so flag
// 1; page 9 is "Export", the sixth and so flag 5.
TEST_F(OptionsDialog, ExpandedTopItemsAreRememberedAtOk)
{
    Run([&](COptionsBaseDlg& dlg) {
        CTreeCtrl* tree = dlg.Tree();
        tree->Expand(dlg.GetPageItem(2), TVE_EXPAND);
        tree->Expand(dlg.GetPageItem(9), TVE_EXPAND);
        dlg.OnOK();
    });
    EXPECT_EQ(OptionsTreeExpanded[0], 0);
    EXPECT_EQ(OptionsTreeExpanded[1], 1);
    EXPECT_EQ(OptionsTreeExpanded[5], 1);
    // A new dialog expands the tree from the flags, and leaves "General" closed because its flag
    // is 0.
    Run([&](COptionsBaseDlg& dlg) {
        CTreeCtrl* tree = dlg.Tree();
        EXPECT_TRUE(tree->GetItemState(dlg.GetPageItem(2), TVIS_EXPANDED) & TVIS_EXPANDED);
        EXPECT_TRUE(tree->GetItemState(dlg.GetPageItem(9), TVIS_EXPANDED) & TVIS_EXPANDED);
        EXPECT_FALSE(tree->GetItemState(dlg.GetPageItem(0), TVIS_EXPANDED) & TVIS_EXPANDED);
        tree->Expand(dlg.GetPageItem(2), TVE_COLLAPSE);
        dlg.OnCancel(); // only OK stores the tree
    });
    EXPECT_EQ(OptionsTreeExpanded[1], 1);
}

// Run is not used, because m_requestedPage has to be set between construction and DoModal. It
// takes a page id, not an index: 1217 is the page at index 12, and it wins over the remembered
// page 0.
TEST_F(OptionsDialog, ARequestedPageOpensFirst)
{
    CDialog::SetModalHook([&](CDialog& d) {
        auto& dlg = static_cast<COptionsBaseDlg&>(d);
        EXPECT_EQ(dlg.GetDlgItemText(IDC_OPTIONS_CAPTION), "Lumiglyph export options");
        EXPECT_EQ(CurrentOptionsPage, 12);
        dlg.OnCancel();
    });
    SAppOptions working(t.App().m_options);
    COptionsBaseDlg dlg(&working, t.App().m_pMainWnd);
    dlg.m_requestedPage = 1217;
    dlg.DoModal();
    CDialog::SetModalHook(nullptr);
}

TEST_F(OptionsDialog, ControlTabPagesThroughTheList)
{
    Run([&](COptionsBaseDlg& dlg) {
        // The arguments after the key are Ctrl and Shift. Ctrl+Tab goes from 0 to 1;
        // Ctrl+Shift+Tab twice goes back to 0 and then around to 15.
        EXPECT_TRUE(dlg.PreTranslateKey(VK_TAB, true, false));
        EXPECT_EQ(CurrentOptionsPage, 1);
        EXPECT_TRUE(dlg.PreTranslateKey(VK_TAB, true, true));
        EXPECT_TRUE(dlg.PreTranslateKey(VK_TAB, true, true));
        EXPECT_EQ(CurrentOptionsPage, 15);
        // Through the keyboard of the tree.
        QWidget* tree = dlg.Tree()->GetSafeHwnd();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
        // sendEvent delivers the event before it returns, so the event can live on the stack and
        // the page can be checked right after: 15 wraps to 0.
        QApplication::sendEvent(tree, &press);
        EXPECT_EQ(CurrentOptionsPage, 0);
        // False means the key was not taken and is left to the usual handling.
        EXPECT_FALSE(dlg.PreTranslateKey(VK_RETURN, true, false));
        dlg.OnCancel();
    });
}

// A page is a window of its own inside the dialog, so its OnOK and OnCancel have to end the whole
// dialog with the same result: 77 is committed, 78 is dropped.
TEST_F(OptionsDialog, EnterInAPageReachesTheDialog)
{
    intptr_t result = Run([&](COptionsBaseDlg& dlg) {
        TypeUndoLevels(dlg, "77");
        UndoPage(dlg)->OnOK();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(t.App().m_options.UndoLevels, 77);
    result = Run([&](COptionsBaseDlg& dlg) {
        TypeUndoLevels(dlg, "78");
        UndoPage(dlg)->OnCancel();
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(t.App().m_options.UndoLevels, 77);
}

TEST_F(OptionsDialog, TheOptionsCommandRunsTheInstalledDialog)
{
    CPixmarque& app = t.App();
    CCmdUI ui(ID_OPTIONS);
    // With no dialog installed the command is disabled. The same ui object is used again below, so
    // the second update has to enable it actively.
    app.m_windowFactories.runOptionsDialog = nullptr;
    app.OnCmdMsg(ID_OPTIONS, CN_UPDATE_COMMAND_UI, &ui);
    EXPECT_FALSE(ui.IsEnabled());
    int runs = 0;
    app.m_windowFactories.runOptionsDialog = [&](CPixmarque& a) {
        EXPECT_EQ(&a, &app);
        ++runs;
    };
    app.OnCmdMsg(ID_OPTIONS, CN_UPDATE_COMMAND_UI, &ui);
    EXPECT_TRUE(ui.IsEnabled());
    EXPECT_TRUE(app.OnCmdMsg(ID_OPTIONS, CN_COMMAND, nullptr));
    EXPECT_EQ(runs, 1);

    // The real dialog through the command.
    app.m_windowFactories.runOptionsDialog = RunOptionsDialog;
    // The command builds the dialog and its working copy itself, so the test can only reach it
    // through the hook, not through Run.
    CDialog::SetModalHook([&](CDialog& d) {
        auto& dlg = static_cast<COptionsBaseDlg&>(d);
        dlg.Tree()->SelectItem(dlg.GetPageItem(1));
        dlg.GetPage(1)->SetDlgItemText(1062, "33");
        dlg.OnOK();
    });
    app.OnCmdMsg(ID_OPTIONS, CN_COMMAND, nullptr);
    CDialog::SetModalHook(nullptr);
    EXPECT_EQ(app.m_options.UndoLevels, 33);
}

TEST_F(OptionsDialog, PagesSitOnThePageAreaAndTabEntersThem)
{
    Run([&](COptionsBaseDlg& dlg) {
        // Both rectangles are window rectangles, so they compare directly, without conversion
        // between parents.
        CRect area = dlg.GetDlgItem(IDC_OPTIONS_PAGE_AREA)->GetWindowRect();
        dlg.OnNextPage();
        CRect page = dlg.GetPage(1)->GetWindowRect();
        EXPECT_EQ(page, area);
        // Focus needs an active window, and activation arrives through events, hence
        // processEvents. The ASSERT below keeps a platform without focus from looking like a
        // broken Tab key.
        dlg.GetSafeHwnd()->activateWindow();
        dlg.Tree()->SetFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), dlg.Tree()->GetSafeHwnd()) << "the tree has no keyboard focus";
        EXPECT_TRUE(dlg.PreTranslateKey(VK_TAB, false, false));
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // Which control gets the focus is left open; it only has to lie inside the shown page.
        EXPECT_TRUE(dlg.GetPage(1)->GetSafeHwnd()->isAncestorOf(focus));
        // Shift+Tab is left to the dialog.
        EXPECT_FALSE(dlg.PreTranslateKey(VK_TAB, false, true));
        dlg.OnCancel();
    });
}
