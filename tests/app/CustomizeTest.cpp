// The main frame's toolbar customisation: user-toolbar toggles and their
// update handler, the bars' context menu, the customisation dialog, the
// keyboard-shortcut dialog, and the saved state across a restart (also when
// the saved values are damaged).
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QAction>
#include <QDialog>
#include <QMdiSubWindow>
#include <QKeySequenceEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/application/CMainFrame.h"
#include "app/Resources.h"
#include "core/AppServices.h"
#include "platform/CKeyboardShortcutsDlg.h"
#include "platform/CWnd.h"
#include "platform/CToolBarKit.h"
#include "platform/CToolbarCustomizeDlg.h"
#include "platform/CWindowsListDlg.h"

// Drives the main frame as a user would, through window messages, dialog commands and key presses,
// and checks the toolbars, menus, shortcuts and settings text that result. The customisation
// dialog is modeless and is worked on through a pointer, while the modal dialogs are operated by a
// hook that has to be set before the message that opens them and cleared afterwards. The restart
// tests carry only the settings text from a first application to a second one, which must receive
// it before it starts. The Qt function declared here by hand sends the key presses, and its
// signature must match Qt's own.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false,
                                               ushort count = 1);

namespace {
// A separator becomes 0, the same convention as in the tables of the built-in bars, so a whole bar
// can be compared with a list of command ids in one step.
std::vector<UINT> BarCommands(QToolBar* bar)
{
    std::vector<UINT> out;
    for (QAction* a : bar->actions())
        out.push_back(a->isSeparator() ? 0 : a->data().toUInt());
    return out;
}

// Gives a test application a settings file before it starts.
// Closes the main window the way the user does (the frame state is saved)
// and writes the settings file; answers its text.
std::string CloseAndKeepSettings(TestPixmarque& t)
{
    // The order counts: closing puts the frame's state into the profile, flushing writes the
    // profile out, and only then is the file read. Callers use neither the frame nor its bars
    // after this.
    t.App().m_pMainFrame->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_TRUE(t.App().FlushProfile());
    return ReadFile(t.ProfilePath());
}

// What the command's update handler says: enabled, checked.
std::pair<bool, int> UpdateState(CMainFrame* frame, UINT id)
{
    // The frame routes the request to a handler, which leaves its answer in ui. A handler must be
    // found even for a user toolbar that does not exist; such a toolbar answers disabled and
    // unchecked, not unhandled.
    CCmdUI ui(id);
    EXPECT_TRUE(frame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui));
    return {ui.IsEnabled(), ui.GetCheck()};
}

// View > Toolbars > Customize..., as the user opens it.
CToolbarCustomizeDlg* OpenCustomize(CMainFrame* frame)
{
    // SendMessage returns after the command has run, so the dialog can be fetched at once; the
    // frame answers null when none is open.
    frame->SendMessage(WM_COMMAND, ID_VIEW_CUSTOMIZE, 0);
    return frame->CustomizeDialog();
}

// Answers whether a shortcut took the key. The result is kept before the modifiers are released,
// since that second call has a result of its own.
bool PressKey(CMainFrame* frame, int key, Qt::KeyboardModifiers mods)
{
    QMainWindow* w = frame->MainWindow();
    // Qt matches a window's shortcuts only while that window is active, so activation is
    // requested, forced and then given time to arrive.
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
    // A disabled action's shortcut does not fire, so the commands' enabled states are brought up
    // to date before the key is sent.
    frame->UpdateCmdUI();
    const bool handled = qt_sendShortcutOverrideEvent(w, 0, key, mods);
    // The shortcut left its modifiers as the application's; let go of them,
    // so no later test starts with them held.
    qt_sendShortcutOverrideEvent(w, 0, Qt::Key_unknown, Qt::NoModifier);
    return handled;
}
} // namespace

// Takes one user toolbar through its states as (enabled, checked): absent is (false, 0), shown is
// (true, 1) and hidden is (true, 0).
TEST(Customize, UserToolbarToggleShowsHidesGreysAndChecks)
{
    TestPixmarque t;
    ASSERT_TRUE(t.Start());
    CMainFrame* frame = t.App().m_pMainFrame;
    CToolBarKit* kit = frame->ToolBarKit();
    ASSERT_NE(kit, nullptr);
    using State = std::pair<bool, int>;
    EXPECT_EQ(UpdateState(frame, ID_USER_TOOLBAR_FIRST), State(false, 0));

    // Toggling a toolbar that does not exist does nothing.
    frame->SendMessage(WM_COMMAND, ID_USER_TOOLBAR_FIRST, 0);
    EXPECT_TRUE(kit->ExistingUserToolbars().empty());

    // The number is written out because it is also part of the settings key, "UserToolbar-59432";
    // a different number would no longer match toolbars already saved.
    ASSERT_EQ(kit->CreateUserToolbar("Mine"), 59432u);
    QToolBar* bar = kit->GetUserToolbar(0);
    EXPECT_EQ(UpdateState(frame, ID_USER_TOOLBAR_FIRST), State(true, 1));
    EXPECT_EQ(UpdateState(frame, ID_USER_TOOLBAR_FIRST + 2), State(false, 0));

    frame->SendMessage(WM_COMMAND, ID_USER_TOOLBAR_FIRST, 0);
    // isHidden tells whether the bar itself was hidden, whereas isVisible would also be false
    // whenever the main window is not on screen.
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(UpdateState(frame, ID_USER_TOOLBAR_FIRST), State(true, 0));
    frame->SendMessage(WM_COMMAND, ID_USER_TOOLBAR_FIRST, 0);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(UpdateState(frame, ID_USER_TOOLBAR_FIRST), State(true, 1));

    // The bars' context menu: the four bars, the user toolbar by its name, Customize.
    frame->PrepareToolbarContextMenu();
    // Fetched after the preparation above, which brings the entries in line with the toolbars that
    // exist now.
    QMenu* menu = frame->ToolbarContextMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<std::pair<UINT, QString>> shown;
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && a->isVisible())
            shown.emplace_back(a->data().toUInt(), a->text());
    // Entries 0 to 3 are the four bars, 4 is the user toolbar and 6 is Customize; entry 5 is
    // counted but not looked at.
    ASSERT_EQ(shown.size(), 7u);
    EXPECT_EQ(shown[0].first, UINT(ID_VIEW_STANDARD));
    EXPECT_EQ(shown[4], std::make_pair(UINT(ID_USER_TOOLBAR_FIRST), QString("Mine")));
    EXPECT_EQ(shown[6].first, UINT(ID_VIEW_CUSTOMIZE));
    // These indexes count hidden entries and separators too, unlike those of shown: action 5 here
    // is hidden, while shown[5] is a visible entry.
    EXPECT_TRUE(menu->actions()[4]->isEnabled());
    EXPECT_TRUE(menu->actions()[4]->isChecked());
    EXPECT_FALSE(menu->actions()[5]->isVisible());
    // Right-clicking the empty MDI area opens it.
    frame->SendMessage(kMsgToolbarPopupMenu, 0, LPARAM(20) | (LPARAM(30) << 16));
    // The message has returned with the menu still open, so the handler must not wait for the menu
    // to close.
    EXPECT_TRUE(menu->isVisible());
    menu->hide();

    // While a progress dialog is open the user toolbars are disabled too.
    frame->SendMessage(2050, 1, 0);
    EXPECT_FALSE(bar->isEnabled());
    // The 0 undoes the 1 sent above; a progress dialog sends the two as a pair, and the bar stays
    // disabled until the second arrives.
    frame->SendMessage(2050, 0, 0);
    EXPECT_TRUE(bar->isEnabled());
}

TEST(Customize, UserToolbarWithTwoCommandsSurvivesARestart)
{
    // Declared outside the block so that it outlives the first application, which is gone before
    // the second one starts.
    std::string settings;
    {
        TestPixmarque t;
        ASSERT_TRUE(t.Start());
        CMainFrame* frame = t.App().m_pMainFrame;
        CToolbarCustomizeDlg* dlg = OpenCustomize(frame);
        ASSERT_NE(dlg, nullptr);
        // Modeless: the frame goes on while it is open, and a second request reuses it.
        EXPECT_FALSE(dlg->Dialog()->isModal());
        frame->SendMessage(WM_COMMAND, ID_VIEW_CUSTOMIZE, 0);
        EXPECT_EQ(frame->CustomizeDialog(), dlg);
        QStringList names;
        for (int i = 0; i < dlg->ToolbarList()->count(); ++i)
            names << dlg->ToolbarList()->item(i)->text();
        EXPECT_EQ(names, (QStringList{"Standard Bar", "Tools Bar", "Operations Bar", "Metrics Bar"}));

        // The name has to be in place before New, which reads it. The new toolbar also becomes the
        // selected one, so the Add commands below go to it without another selection.
        dlg->SetDlgItemText(CToolbarCustomizeDlg::IDC_NAME, "My Bar");
        dlg->OnCommand(CToolbarCustomizeDlg::IDC_NEW);
        // Add takes the command selected at that moment and appends it, so the order of these
        // steps is the order of the buttons checked below.
        ASSERT_TRUE(dlg->SelectCommand(ID_FILE_OPEN));
        dlg->OnCommand(CToolbarCustomizeDlg::IDC_ADD);
        ASSERT_TRUE(dlg->SelectCommand(ID_VIEW_STATUS_BAR));
        dlg->OnCommand(CToolbarCustomizeDlg::IDC_ADD);
        // The Tools bar is switched off in the list.
        dlg->ToolbarList()->item(1)->setCheckState(Qt::Unchecked);
        // OK ends the dialog and the frame forgets it, so dlg must not be used from here on.
        dlg->OnCommand(IDOK);
        EXPECT_EQ(frame->CustomizeDialog(), nullptr);
        // Closing the dialog wrote the state to the settings file.
        EXPECT_NE(ReadFile(t.ProfilePath()).find("UserToolbar-59432=s:My Bar"), std::string::npos);

        QToolBar* bar = frame->ToolBarKit()->GetUserToolbar(0);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(BarCommands(bar), (std::vector<UINT>{ID_FILE_OPEN, ID_VIEW_STATUS_BAR}));
        EXPECT_FALSE(frame->IsControlBarVisible(ID_VIEW_TOOLS));
        // The new button runs its command.
        bar->actions()[1]->trigger();
        EXPECT_FALSE(frame->IsControlBarVisible(ID_VIEW_STATUS_BAR));
        // The second trigger shows the status bar again. It must be saved as visible, because
        // after the restart a single trigger is expected to hide it.
        bar->actions()[1]->trigger();
        settings = CloseAndKeepSettings(t);
    }
    TestPixmarque second;
    // The settings are read during the start, so they have to be in the file before it.
    UseSettings(second, settings);
    ASSERT_TRUE(second.Start());
    CMainFrame* frame = second.App().m_pMainFrame;
    CToolBarKit* kit = frame->ToolBarKit();
    ASSERT_EQ(kit->ExistingUserToolbars(), std::vector<UINT>{59432});
    QToolBar* bar = kit->GetUserToolbar(0);
    EXPECT_EQ(bar->windowTitle(), "My Bar");
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(BarCommands(bar), (std::vector<UINT>{ID_FILE_OPEN, ID_VIEW_STATUS_BAR}));
    EXPECT_EQ(bar->actions()[0]->text(), "Open...");
    // The bar unchecked in the dialog stays hidden after the restart and the untouched Standard
    // bar stays visible, so visibility is restored bar by bar.
    EXPECT_FALSE(frame->IsControlBarVisible(ID_VIEW_TOOLS));
    EXPECT_TRUE(frame->IsControlBarVisible(ID_VIEW_STANDARD));
    EXPECT_EQ(frame->MainWindow()->toolBarArea(bar), Qt::TopToolBarArea);
    EXPECT_EQ(UpdateState(frame, ID_USER_TOOLBAR_FIRST), std::make_pair(true, 1));
    bar->actions()[1]->trigger();
    EXPECT_FALSE(frame->IsControlBarVisible(ID_VIEW_STATUS_BAR));
}

// Each built-in toolbar lists its buttons, in the bar's order with its
// separators, by the texts and pictures of their commands; only a user
// toolbar's buttons can be changed.
TEST(Customize, BuiltInToolbarsListTheirButtons)
{
    TestPixmarque t;
    ASSERT_TRUE(t.Start());
    CToolbarCustomizeDlg* dlg = OpenCustomize(t.App().m_pMainFrame);
    ASSERT_NE(dlg, nullptr);
    // Pairs each bar with the table it is built from, so the dialog is compared with the same
    // source as the toolbar and a changed table needs no change here.
    const struct
    {
        UINT bar;
        const UINT* ids;
        int count;
    } bars[] = {{ID_VIEW_STANDARD, kStandardBar, kStandardBarCount},
                {ID_VIEW_TOOLS, kToolsBar, kToolsBarCount},
                {ID_VIEW_OPERATIONS, kOperationsBar, kOperationsBarCount},
                {ID_VIEW_METRICS, kMetricsBar, kMetricsBarCount}};
    for (const auto& b : bars) {
        // Selecting a toolbar fills the button list, so the list is read only after this.
        ASSERT_TRUE(dlg->SelectToolbar(b.bar)) << b.bar;
        QListWidget* list = dlg->ButtonList();
        ASSERT_EQ(list->count(), b.count) << b.bar;
        for (int i = 0; i < b.count; ++i) {
            QListWidgetItem* item = list->item(i);
            EXPECT_EQ(item->data(Qt::UserRole).toUInt(), b.ids[i]) << b.bar << " button " << i;
            // Separators are shown as dashes and have no command, so the text and picture checks
            // below are skipped for them.
            if (b.ids[i] == 0) {
                EXPECT_EQ(item->text(), "----");
                continue;
            }
            // A command whose text is not found would appear as its bare number, for example
            // "57601"; the comparison catches that.
            EXPECT_NE(item->text(), QString::number(b.ids[i])) << b.bar << " button " << i << " has no text";
            // Menu texts mark their access key with '&', which must not reach the list.
            EXPECT_FALSE(item->text().contains('&'));
            EXPECT_FALSE(item->icon().isNull()) << b.bar << " button " << item->text().toStdString();
        }
        for (UINT id : {CToolbarCustomizeDlg::IDC_ADD, CToolbarCustomizeDlg::IDC_SEPARATOR, CToolbarCustomizeDlg::IDC_REMOVE})
            EXPECT_FALSE(dlg->GetDlgItemWidget(id)->isEnabled()) << b.bar;
    }
    // Closes the modeless dialog while its frame still exists.
    dlg->OnCommand(IDOK);
}

// Assigns one free shortcut and one that is taken, tries the keys, restarts, and finally resets.
// The recording services stand in for message boxes, so the refusal is read as text and nothing
// waits for a user.
TEST(Customize, ShortcutAssignedInTheDialogWorksAndSurvivesARestart)
{
    RecordingServices services;
    std::string settings;
    {
        TestPixmarque t;
        ASSERT_TRUE(t.Start(true));
        // The earlier services are kept and put back as soon as the dialog is done, in both halves
        // of the test.
        IAppServices* previous = SetAppServices(&services);
        CMainFrame* frame = t.App().m_pMainFrame;
        // The hook runs in place of the user while the command sent below is being handled. An
        // ASSERT in it leaves only the hook, not the test.
        CDialog::SetModalHook([&](CDialog& d) {
            // The cast is unchecked and relies on the shortcut dialog being the only one this
            // command opens.
            auto& dlg = static_cast<CKeyboardShortcutsDlg&>(d);
            // Every menu command is listed with its shortcut.
            bool sawOpen = false;
            for (int i = 0; i < dlg.CommandList()->topLevelItemCount(); ++i) {
                QTreeWidgetItem* item = dlg.CommandList()->topLevelItem(i);
                if (item->data(0, Qt::UserRole).toUInt() == ID_FILE_OPEN) {
                    sawOpen = true;
                    EXPECT_EQ(item->text(0), "File | Open...");
                    // The list shows shortcuts in the platform's own notation, so the expected
                    // text is produced the same way instead of being written as "Ctrl+O".
                    EXPECT_EQ(item->text(1), QKeySequence("Ctrl+O").toString(QKeySequence::NativeText));
                }
            }
            EXPECT_TRUE(sawOpen);
            // Assign applies the key in the edit field to the selected command, so both must be
            // set before it.
            ASSERT_TRUE(dlg.SelectCommand(ID_VIEW_STATUS_BAR));
            dlg.KeyEdit()->setKeySequence(QKeySequence("Ctrl+Shift+B"));
            dlg.OnCommand(CKeyboardShortcutsDlg::IDC_ASSIGN);
            // Ctrl+O is Open's: refused with a message naming it.
            ASSERT_TRUE(dlg.SelectCommand(ID_VIEW_CUSTOMIZE));
            dlg.KeyEdit()->setKeySequence(QKeySequence("Ctrl+O"));
            dlg.OnCommand(CKeyboardShortcutsDlg::IDC_ASSIGN);
            dlg.OnCommand(IDOK);
        });
        frame->SendMessage(WM_COMMAND, ID_KEYBOARD_SHORTCUTS, 0);
        CDialog::SetModalHook(nullptr);
        SetAppServices(previous);
        // Exactly one message: the free shortcut is accepted silently and only the taken one is
        // refused.
        ASSERT_EQ(services.texts.size(), 1u);
        EXPECT_NE(services.texts[0].find("File | Open..."), std::string::npos);
        EXPECT_NE(services.texts[0].find("already"), std::string::npos);
        // A refusal changes neither side: Customize gets no shortcut and Open keeps its own.
        EXPECT_TRUE(frame->FindAction(ID_VIEW_CUSTOMIZE)->shortcut().isEmpty());
        EXPECT_EQ(frame->FindAction(ID_FILE_OPEN)->shortcut(), QKeySequence("Ctrl+O"));

        EXPECT_TRUE(frame->IsControlBarVisible(ID_VIEW_STATUS_BAR));
        EXPECT_TRUE(PressKey(frame, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier));
        EXPECT_FALSE(frame->IsControlBarVisible(ID_VIEW_STATUS_BAR));
        // The second press shows the status bar again, so it is saved as visible and the one press
        // after the restart has something to hide.
        PressKey(frame, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_TRUE(frame->IsControlBarVisible(ID_VIEW_STATUS_BAR));
        // The dialog wrote the table to the settings file at once.
        EXPECT_NE(ReadFile(t.ProfilePath()).find("Ctrl+Shift+B"), std::string::npos);
        settings = CloseAndKeepSettings(t);
    }
    TestPixmarque second;
    UseSettings(second, settings);
    ASSERT_TRUE(second.Start(true));
    CMainFrame* frame = second.App().m_pMainFrame;
    EXPECT_EQ(frame->FindAction(ID_VIEW_STATUS_BAR)->shortcut(), QKeySequence("Ctrl+Shift+B"));
    EXPECT_TRUE(PressKey(frame, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_FALSE(frame->IsControlBarVisible(ID_VIEW_STATUS_BAR));
    // GetKeyState is negative while a key is held down, so zero or more means released.
    EXPECT_GE(GetKeyState(VK_CONTROL), 0) << "Ctrl stays held after the shortcut";
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);

    // Reset restores the menus' shortcuts.
    IAppServices* previous = SetAppServices(&services);
    // Reset alone is followed by OK, as the user would do, so that the restored table is taken
    // over and written.
    CDialog::SetModalHook([&](CDialog& d) {
        d.OnCommand(CKeyboardShortcutsDlg::IDC_RESET_ALL);
        d.OnCommand(IDOK);
    });
    frame->SendMessage(WM_COMMAND, ID_KEYBOARD_SHORTCUTS, 0);
    CDialog::SetModalHook(nullptr);
    SetAppServices(previous);
    EXPECT_TRUE(frame->FindAction(ID_VIEW_STATUS_BAR)->shortcut().isEmpty());
    EXPECT_EQ(frame->FindAction(ID_FILE_OPEN)->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(frame->FindAction(ID_FILE_SAVE)->shortcut(), QKeySequence("Ctrl+S"));
    // The file must have lost the assignment too, otherwise it would return at the next start.
    EXPECT_EQ(ReadFile(second.ProfilePath()).find("Ctrl+Shift+B"), std::string::npos);
}

TEST(Customize, DamagedSettingsStartWithTheDefaults)
{
    // Each body damages several values at once: broken toolbar descriptions, layouts that are no
    // layout, values of the wrong type, and shortcuts that clash with another command's, such as
    // Ctrl+O given to two commands. A doubled backslash puts the two characters \n inside a value,
    // while a plain \n ends the line in the file.
    const char* bodies[] = {
        "UserToolbar-59432=s:\\n\\n\\n\nBarLayout=b:00ff00ff\nBarVisible-32876=i:-3\nShortcuts=s:57601=Ctrl+S\n",
        "UserToolbar-59432=s:x\\n1\\n57601:99999\nBarLayout=b:000000ff000000\nShortcuts=s:\\x00\\xff=\n",
        "UserToolbar-59432=i:1\nBarLayout=s:text\nBarVisible-32880=b:01\nShortcuts=i:3\n",
        "UserToolbar-59432=s:name\\n1\\n5760\\x001\nBarLayout=b:\nShortcuts=s:32880=Ctrl+O\\n57601=Ctrl+O\n",
    };
    for (const char* body : bodies) {
        // Names the body in any failure message, since the loop runs the same checks for all of
        // them.
        SCOPED_TRACE(body);
        TestPixmarque t;
        UseSettings(t, std::string("[Settings]\n") + body);
        ASSERT_TRUE(t.Start());
        CMainFrame* frame = t.App().m_pMainFrame;
        // A damaged description gives no toolbar at all, not a partly filled one, even where its
        // name could be read.
        EXPECT_TRUE(frame->ToolBarKit()->ExistingUserToolbars().empty());
        // Visibility falls back as well: a stored value such as -3 must not hide a bar.
        for (UINT id : {ID_VIEW_STANDARD, ID_VIEW_TOOLS, ID_VIEW_METRICS, ID_VIEW_OPERATIONS, ID_VIEW_STATUS_BAR})
            EXPECT_TRUE(frame->IsControlBarVisible(id)) << id;
        EXPECT_EQ(frame->FindAction(ID_FILE_OPEN)->shortcut(), QKeySequence("Ctrl+O"));
        EXPECT_EQ(frame->FindAction(ID_FILE_SAVE)->shortcut(), QKeySequence("Ctrl+S"));
        EXPECT_TRUE(frame->FindAction(ID_VIEW_STATUS_BAR)->shortcut().isEmpty());
    }
}

TEST(Customize, WindowsListActivatesAndClosesDocumentWindows)
{
    TestPixmarque t;
    ASSERT_TRUE(t.Start());
    CMainFrame* frame = t.App().m_pMainFrame;
    // The windows belong to the test and live on its stack; closing one from the list must not
    // delete the object.
    CMDIChildWnd first, second;
    ASSERT_TRUE(first.Create(frame, "first.pmf"));
    ASSERT_TRUE(second.Create(frame, "second.pmf"));
    ASSERT_EQ(frame->MDIGetActive(), &second);
    // The command's enabled state is refreshed only on an update, so this is needed before the
    // action is checked.
    frame->UpdateCmdUI();
    EXPECT_TRUE(frame->FindAction(ID_WINDOWS_LIST)->isEnabled());
    CDialog::SetModalHook([&](CDialog& d) {
        auto& dlg = static_cast<CWindowsListDlg&>(d);
        ASSERT_EQ(dlg.WindowList()->count(), 2);
        EXPECT_EQ(dlg.WindowList()->item(0)->text(), "first.pmf");
        EXPECT_EQ(dlg.WindowList()->currentRow(), 1); // the active one
        // Close acts on the current row, here row 1 with second.pmf. One row is left, and Activate
        // then works on first.pmf without a new selection.
        dlg.OnCommand(CWindowsListDlg::IDC_CLOSE_WINDOW);
        ASSERT_EQ(dlg.WindowList()->count(), 1);
        dlg.OnCommand(CWindowsListDlg::IDC_ACTIVATE);
    });
    frame->SendMessage(WM_COMMAND, ID_WINDOWS_LIST, 0);
    CDialog::SetModalHook(nullptr);
    // second was closed from the list, yet its object can still be asked for its subwindow, which
    // is now hidden.
    EXPECT_TRUE(second.SubWindow()->isHidden());
    EXPECT_EQ(frame->MDIGetActive(), &first);
    // Both windows are taken down explicitly while the main frame is still there.
    first.DestroyWindow();
    second.DestroyWindow();
}
