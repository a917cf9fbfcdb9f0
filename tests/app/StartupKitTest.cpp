// The toolbar kit as start-up sets it up: tear-off menus on exactly the
// popups that carry a tear-off id, and the user tools defined in their
// dialog, kept across a restart, run from the menu, and refused or skipped
// when there are too many or their saved values are damaged.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <QAction>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/application/CMainFrame.h"
#include "app/Resources.h"
#include "core/AppServices.h"
#include "platform/CContextMenuManager.h"
#include "platform/CToolBarKit.h"
#include "platform/CToolbarCustomizeDlg.h"
#include "platform/CUserToolsDlg.h"

namespace fs = std::filesystem;

namespace {
// Drives the program as a user would, by sending commands to its main frame, and then reads back
// menus, settings text and the files that started tools leave. Every test starts its own
// TestPixmarque and reaches the toolbar kit through the frame. The helpers flatten menus, list the
// tool entries and work the tools dialog inside a modal hook. The hook and the application
// services are process-wide, so they are set just before the action that needs them and put back
// after it. Settings text has to be handed over before Start().
bool WaitForFile(const fs::path& p)
{
    // Generous: a busy machine starts programs late.
    for (int i = 0; i < 1800; ++i) {
        // With an error_code, a file system error does not throw; it counts as "not there yet" and
        // the wait goes on.
        std::error_code ec;
        if (fs::exists(p, ec))
            return true;
        // 1800 rounds of 25 ms give a limit of at least 45 seconds, while a file that is already
        // there costs no wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// Every popup under a menu, with the path of popup texts that leads to it.
void CollectPopups(QMenu* menu, const std::string& path, std::vector<std::pair<std::string, QMenu*>>& out)
{
    // A menu goes in before its submenus, so the front element is the menu bar's first popup. A
    // submenu "B" under "A" gets the path "A/B"; the texts go in unchanged, so the table's paths
    // must match them character for character.
    out.emplace_back(path, menu);
    for (QAction* a : menu->actions())
        if (a->menu())
            CollectPopups(a->menu(), path + "/" + a->text().toStdString(), out);
}

// The tool entries the menu shows now: command id and text.
std::vector<std::pair<UINT, QString>> ShownTools(CMainFrame* frame)
{
    QMenu* menu = frame->UserToolsMenu();
    std::vector<std::pair<UINT, QString>> out;
    if (!menu)
        return out;
    // Qt sends this signal before a menu opens; sending it by hand lets entries that are refreshed
    // on opening be read without putting the menu on screen.
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        UINT id = a->data().toUInt();
        // The visibility check matters because the menu also holds actions for slots without a
        // tool: the restart test finds one for ID_USER_TOOL_FIRST + 1 while a single tool is
        // listed.
        if (!a->isSeparator() && a->isVisible() && id >= ID_USER_TOOL_FIRST && id <= ID_USER_TOOL_LAST)
            out.emplace_back(id, a->text());
    }
    return out;
}

// Finds an entry by the command id in its data, hidden ones included, and unlike ShownTools does
// not send aboutToShow first. Null when there is no menu or no such id.
QAction* MenuAction(CMainFrame* frame, UINT id)
{
    QMenu* menu = frame->UserToolsMenu();
    if (menu)
        for (QAction* a : menu->actions())
            if (a->data().toUInt() == id)
                return a;
    return nullptr;
}

// Opens the user tools dialog from the customisation dialog and lets the
// hook work in it.
void EditToolsThroughCustomize(CMainFrame* frame, const std::function<void(CUserToolsDlg&)>& work)
{
    frame->SendMessage(WM_COMMAND, ID_VIEW_CUSTOMIZE, 0);
    CToolbarCustomizeDlg* customize = frame->CustomizeDialog();
    // A failed ASSERT leaves this helper but not the test that called it, and it compiles only in
    // functions that return void.
    ASSERT_NE(customize, nullptr);
    ASSERT_TRUE(customize->GetDlgItemWidget(CToolbarCustomizeDlg::IDC_USER_TOOLS)->isEnabled());
    bool ran = false;
    // The hook must be in place before the command that opens the tools dialog, since the work is
    // done while OnCommand is still running. The cast to CUserToolsDlg is unchecked and relies on
    // that command opening no other modal dialog.
    CDialog::SetModalHook([&](CDialog& d) {
        ran = true;
        work(static_cast<CUserToolsDlg&>(d));
    });
    customize->OnCommand(CToolbarCustomizeDlg::IDC_USER_TOOLS);
    // Cleared before ran and work, which the hook holds by reference, go out of scope.
    CDialog::SetModalHook(nullptr);
    EXPECT_TRUE(ran);
    customize->OnCommand(IDOK);
}

// Leaves the new tool in the open dialog; the caller still has to send IDOK. New comes first so
// that the four texts go to a fresh entry and not to the one selected before.
void DefineTool(CUserToolsDlg& dlg, const std::string& name, const std::string& program, const std::string& args,
                const std::string& folder)
{
    dlg.OnCommand(CUserToolsDlg::IDC_NEW);
    dlg.SetDlgItemText(CUserToolsDlg::IDC_NAME, name);
    dlg.SetDlgItemText(CUserToolsDlg::IDC_PROGRAM, program);
    dlg.SetDlgItemText(CUserToolsDlg::IDC_ARGUMENTS, args);
    dlg.SetDlgItemText(CUserToolsDlg::IDC_FOLDER, folder);
}
} // namespace

TEST(StartupKit, TearOffOnExactlyThePopupsWithTearOffIds)
{
    TestPixmarque t;
    ASSERT_TRUE(t.Start());
    CMainFrame* frame = t.App().m_pMainFrame;
    CToolBarKit* kit = frame->ToolBarKit();
    ASSERT_NE(kit, nullptr);
    EXPECT_TRUE(kit->TearOffEnabled());

    std::vector<std::pair<std::string, QMenu*>> popups;
    for (QAction* top : frame->MainWindow()->menuBar()->actions())
        if (top->menu())
            CollectPopups(top->menu(), top->text().toStdString(), popups);
    std::map<std::string, UINT> expected;
    std::set<UINT> ids;
    for (int i = 0; i < kTearOffMenuCount; ++i) {
        EXPECT_GE(kTearOffMenus[i].id, 121u);
        EXPECT_LE(kTearOffMenus[i].id, 137u);
        // insert().second is false for an id already seen, so two table rows sharing an id fail
        // here.
        EXPECT_TRUE(ids.insert(kTearOffMenus[i].id).second) << kTearOffMenus[i].id;
        expected[kTearOffMenus[i].path] = kTearOffMenus[i].id;
    }
    size_t tearOff = 0;
    for (const auto& [path, menu] : popups) {
        SCOPED_TRACE(path);
        auto it = expected.find(path);
        // 0 stands for "no tear-off id", so a popup missing from the table must have tear-off
        // disabled and also report 0.
        UINT id = it == expected.end() ? 0 : it->second;
        EXPECT_EQ(menu->isTearOffEnabled(), id != 0);
        EXPECT_EQ(CToolBarKit::MenuTearOffId(menu), id);
        tearOff += menu->isTearOffEnabled() ? 1 : 0;
    }
    // Every entry of the table names a popup that exists.
    EXPECT_EQ(tearOff, expected.size());
    EXPECT_GE(popups.size(), expected.size());
    // The bars' context menu is no tear-off menu.
    ASSERT_NE(frame->ToolbarContextMenu(), nullptr);
    EXPECT_FALSE(frame->ToolbarContextMenu()->isTearOffEnabled());

    // The kit takes only ids of its range.
    QMenu loose;
    // 120 and 138 lie just outside the range 121 to 137. A refused id must also leave the menu
    // without tear-off.
    EXPECT_FALSE(kit->SetMenuTearOffId(&loose, 120));
    EXPECT_FALSE(kit->SetMenuTearOffId(&loose, 138));
    EXPECT_FALSE(loose.isTearOffEnabled());
    EXPECT_TRUE(kit->SetMenuTearOffId(&loose, 137));
    EXPECT_TRUE(loose.isTearOffEnabled());

    // A torn-off menu is a window of its own that is not brought back by the next run.
    QMenu* file = popups.front().second;
    file->showTearOffMenu(QPoint(10, 10));
    EXPECT_TRUE(file->isTearOffMenuVisible());
    // Left open when the program closes.
    frame->SendMessage(WM_CLOSE, 0, 0);
}

TEST(StartupKit, ToolDefinedInTheDialogIsInTheMenuSurvivesARestartAndRuns)
{
    // GTEST_FAIL ends the test as failed, so a machine without this program does not pass
    // unnoticed.
    if (!fs::exists("/usr/bin/touch"))
        GTEST_FAIL() << "no /usr/bin/touch";
    // Declared outside the inner block because the folder has to outlast the first run: the saved
    // tool names it, and the second run's tool writes into it.
    TempFolder work;
    std::string settings;
    {
        TestPixmarque t;
        ASSERT_TRUE(t.Start());
        CMainFrame* frame = t.App().m_pMainFrame;
        // No tools yet: the placeholder shows, greyed.
        EXPECT_TRUE(ShownTools(frame).empty());
        QAction* placeholder = frame->FindAction(ID_USER_TOOLS_PLACEHOLDER);
        ASSERT_NE(placeholder, nullptr);
        EXPECT_TRUE(placeholder->isVisible());
        // The enabled state is brought up to date here, so this has to come before the check for
        // greyed.
        frame->UpdateCmdUI();
        EXPECT_FALSE(placeholder->isEnabled());

        EditToolsThroughCustomize(frame, [&](CUserToolsDlg& dlg) {
            // One argument per line, with empty lines dropped: this text gives the two arguments
            // "first file.txt" and "second;$HOME".
            DefineTool(dlg, "Make file", "/usr/bin/touch", "first file.txt\n\nsecond;$HOME\n", work.Path().string());
            EXPECT_EQ(dlg.ToolList()->count(), 1);
            EXPECT_EQ(dlg.ToolList()->item(0)->text(), "Make file");
            dlg.OnCommand(IDOK);
        });
        EXPECT_EQ(ShownTools(frame), (std::vector<std::pair<UINT, QString>>{{ID_USER_TOOL_FIRST, "Make file"}}));
        EXPECT_FALSE(placeholder->isVisible());
        // The tool is a command that toolbars can take.
        frame->SendMessage(WM_COMMAND, ID_VIEW_CUSTOMIZE, 0);
        EXPECT_TRUE(frame->CustomizeDialog()->SelectCommand(ID_USER_TOOL_FIRST));
        frame->CustomizeDialog()->OnCommand(IDOK);
        // Closing the customisation dialog wrote it to the settings file.
        EXPECT_NE(ReadFile(t.ProfilePath()).find("UserTool-1=s:Make file"), std::string::npos);
        t.App().m_pMainFrame->SendMessage(WM_CLOSE, 0, 0);
        // Close, flush, then read: the text must be taken after the last write and before the
        // block ends and the first program goes away.
        ASSERT_TRUE(t.App().FlushProfile());
        settings = ReadFile(t.ProfilePath());
    }
    TestPixmarque second;
    UseSettings(second, settings);
    ASSERT_TRUE(second.Start());
    CMainFrame* frame = second.App().m_pMainFrame;
    EXPECT_EQ(ShownTools(frame), (std::vector<std::pair<UINT, QString>>{{ID_USER_TOOL_FIRST, "Make file"}}));
    const CUserTool* tool = frame->ToolBarKit()->UserTools().FindTool(ID_USER_TOOL_FIRST);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->arguments, (std::vector<std::string>{"first file.txt", "second;$HOME"}));
    frame->UpdateCmdUI();
    QAction* entry = MenuAction(frame, ID_USER_TOOL_FIRST);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isEnabled());
    // The second slot has an action but no tool, so the update must leave it disabled.
    EXPECT_FALSE(MenuAction(frame, ID_USER_TOOL_FIRST + 1)->isEnabled());

    RecordingServices services;
    IAppServices* previous = SetAppServices(&services);
    entry->trigger();
    SetAppServices(previous);
    // A tool that cannot be started produces a message, as the next test shows, so no text means
    // no failure was reported.
    EXPECT_TRUE(services.texts.empty());
    // The arguments reach the program as they were typed, in the tool's folder.
    EXPECT_TRUE(WaitForFile(work.Path() / "first file.txt"));
    // A shell would have cut this name at the semicolon and expanded $HOME; the literal name shows
    // that neither happened.
    EXPECT_TRUE(WaitForFile(work.Path() / "second;$HOME"));
    // Splitting the first argument at its space would have created this file.
    EXPECT_FALSE(fs::exists(work.Path() / "first"));
}

TEST(StartupKit, MissingProgramGivesAMessage)
{
    TempFolder work;
    TestPixmarque t;
    ASSERT_TRUE(t.Start());
    CMainFrame* frame = t.App().m_pMainFrame;
    CUserToolsManager& tools = frame->ToolBarKit()->UserTools();
    ASSERT_EQ(tools.Add({"Ghost", (work.Path() / "ghost-program").string(), {"x"}, ""}), CUserToolsManager::Result::Ok);
    // The tool was added straight to the manager, without the dialogs, so the kit has to be told
    // of the change.
    frame->ToolBarKit()->UserToolsChanged();
    RecordingServices services;
    IAppServices* previous = SetAppServices(&services);
    frame->SendMessage(WM_COMMAND, ID_USER_TOOL_FIRST, 0);
    // A command with no tool behind it does nothing.
    frame->SendMessage(WM_COMMAND, ID_USER_TOOL_FIRST + 3, 0);
    SetAppServices(previous);
    // Exactly one text covers both commands: the missing program reports once and the empty slot
    // adds nothing.
    ASSERT_EQ(services.texts.size(), 1u);
    EXPECT_NE(services.texts[0].find("'Ghost' could not be started"), std::string::npos);
    EXPECT_NE(services.texts[0].find("ghost-program"), std::string::npos);
    EXPECT_TRUE(frame->MainWindow() != nullptr);
}

TEST(StartupKit, DialogRefusesANinthToolAndABadOne)
{
    TestPixmarque t;
    ASSERT_TRUE(t.Start());
    CMainFrame* frame = t.App().m_pMainFrame;
    RecordingServices services;
    IAppServices* previous = SetAppServices(&services);
    EditToolsThroughCustomize(frame, [&](CUserToolsDlg& dlg) {
        for (int i = 0; i < 8; ++i)
            DefineTool(dlg, "Tool " + std::to_string(i + 1), "/bin/true", "", "");
        // The ninth request calls OnCommand directly, so the refusal is tested apart from the
        // greyed button.
        dlg.OnCommand(CUserToolsDlg::IDC_NEW);
        EXPECT_EQ(dlg.ToolList()->count(), 8);
        EXPECT_FALSE(dlg.GetDlgItemWidget(CUserToolsDlg::IDC_NEW)->isEnabled());
        ASSERT_EQ(services.texts.size(), 1u);
        EXPECT_NE(services.texts[0].find("No more than 8"), std::string::npos);
        // A tool without program keeps the dialog open on it.
        ASSERT_TRUE(dlg.SelectTool(2));
        // A single space counts as no program. Row 2 is "Tool 3", as rows count from 0.
        dlg.SetDlgItemText(CUserToolsDlg::IDC_PROGRAM, " ");
        dlg.OnCommand(IDOK);
        EXPECT_FALSE(dlg.IsEnded());
        EXPECT_EQ(services.texts.size(), 2u);
        EXPECT_EQ(dlg.ToolList()->currentRow(), 2);
        // The program is put back because IDOK would otherwise be refused again at the end.
        dlg.SetDlgItemText(CUserToolsDlg::IDC_PROGRAM, "/bin/true");
        // Moving and deleting.
        dlg.OnCommand(CUserToolsDlg::IDC_UP);
        // The selection moves along with the tool: the order is now 1, 3, 2, 4 to 8, and the
        // delete that follows removes "Tool 3".
        EXPECT_EQ(dlg.ToolList()->item(1)->text(), "Tool 3");
        dlg.OnCommand(CUserToolsDlg::IDC_DELETE);
        EXPECT_EQ(dlg.ToolList()->count(), 7);
        dlg.OnCommand(IDOK);
        EXPECT_TRUE(dlg.IsEnded());
    });
    SetAppServices(previous);
    std::vector<std::pair<UINT, QString>> shown = ShownTools(frame);
    ASSERT_EQ(shown.size(), 7u);
    // Command ids follow the position in the list, not the tool: with "Tool 3" gone, "Tool 8"
    // moves from the eighth id to the seventh, ID_USER_TOOL_FIRST + 6.
    EXPECT_EQ(shown[1], std::make_pair(UINT(ID_USER_TOOL_FIRST + 1), QString("Tool 2")));
    EXPECT_EQ(shown[6], std::make_pair(UINT(ID_USER_TOOL_FIRST + 6), QString("Tool 8")));
    // The kit refuses more than 8 tools as well.
    std::vector<CUserTool> nine(9, CUserTool{"n", "/bin/true", {}, ""});
    // Too long a list is refused as a whole; the seven tools from the dialog stay instead of being
    // replaced by the first eight.
    EXPECT_EQ(frame->ToolBarKit()->UserTools().SetTools(nine), CUserToolsManager::Result::Full);
    EXPECT_EQ(frame->ToolBarKit()->UserTools().Tools().size(), 7u);
}

TEST(StartupKit, DamagedSavedToolsAreIgnored)
{
    TestPixmarque t;
    // Only entries 2 and 7 are usable. Entry 1 has an empty name, 3 and 5 are not texts, 4 has a
    // control character in its program, 6 has no program and 9 lies beyond the eight slots.
    UseSettings(t, "[Settings]\n"
                   "UserTool-1=s:\\n/bin/true\\n\n"
                   "UserTool-2=s:Kept\\n/bin/true\\n\\n-v\n"
                   "UserTool-3=i:7\n"
                   "UserTool-4=s:Bad\\nprog\\x01\\n\n"
                   "UserTool-5=b:00ff\n"
                   "UserTool-6=s:Only a name\n"
                   "UserTool-7=s:Second kept\\nls\\n/tmp\n"
                   "UserTool-9=s:Too far\\n/bin/true\\n\n");
    ASSERT_TRUE(t.Start());
    CMainFrame* frame = t.App().m_pMainFrame;
    // The surviving tools close up: saved entries 2 and 7 take the first and second command ids.
    EXPECT_EQ(ShownTools(frame), (std::vector<std::pair<UINT, QString>>{{ID_USER_TOOL_FIRST, "Kept"},
                                                                       {ID_USER_TOOL_FIRST + 1, "Second kept"}}));
    EXPECT_FALSE(frame->ToolBarKit()->Shortcuts().HasCommand(ID_USER_TOOL_FIRST));
    EXPECT_FALSE(frame->ToolBarKit()->Shortcuts().HasCommand(ID_USER_TOOLS_PLACEHOLDER));
    // The rest of the kit state is untouched by them.
    EXPECT_TRUE(frame->IsControlBarVisible(ID_VIEW_STANDARD));
}

namespace {
// The first number is the depth, and -1 ends the table. An entry with id 0 opens a popup for the
// deeper entries after it, so "Image" holds "Status Bar" and "More", and "More" holds "Tools".
const MENUITEMDEF kImageMenu[] = {
    {0, 0, "Image"},
    {1, ID_VIEW_STATUS_BAR, "Status Bar"},
    {1, 0, "More"},
    {2, ID_VIEW_TOOLS, "Tools"},
    {-1, 0, nullptr},
};
} // namespace

TEST(StartupKit, NamedContextMenusShowTheirResourceForTheFrame)
{
    TestPixmarque t;
    ASSERT_TRUE(t.Start());
    CMainFrame* frame = t.App().m_pMainFrame;
    CContextMenuManager& menus = frame->ToolBarKit()->ContextMenus();
    // Thirteen registrations, four names twice: the first of each stands.
    std::vector<std::pair<std::string, UINT>> expected = {
        {"Image Selection Menu", 318}, {"Image Context Menu", 319},   {"Chart Context Menu", 320},
        {"Preview Context Menu", 316}, {"Text Context Menu", 672},    {"Metrics Context Menu", 673},
        {"Kerning Context Menu", 674}, {"Glyph Context Menu", 317},   {"Project Context Menu", 321},
    };
    // Thirteen registrations less four repeated names leave nine, compared in order as well as by
    // content.
    EXPECT_EQ(menus.Menus(), expected);
    EXPECT_EQ(menus.GetMenuByName("Kerning Context Menu"), 674u);
    EXPECT_EQ(menus.GetMenuByName("No Such Menu"), 0u);
    EXPECT_FALSE(menus.AddMenu("Image Context Menu", 999));

    // A menu without data shows nothing.
    EXPECT_EQ(menus.ShowPopupMenu(60999, QPoint(5, 5), frame), nullptr);
    // 319 is the id registered for "Image Context Menu", so the lookup by name on the next line
    // leads to this table.
    CContextMenuManager::RegisterMenuResource(319, kImageMenu);
    QMenu* popup = menus.ShowPopupMenu(menus.GetMenuByName("Image Context Menu"), QPoint(5, 5), frame);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    popup->hide();
    // Built once and reused.
    EXPECT_EQ(menus.ShowPopupMenu(319, QPoint(5, 5), frame), popup);
    popup->hide();
    // Still two entries after the second showing, so reuse does not append the table again.
    ASSERT_EQ(popup->actions().size(), 2);
    // The tick reflects the status bar being visible; triggering the entry below hides it.
    EXPECT_TRUE(popup->actions()[0]->isChecked());
    // Its entries run the frame's commands.
    popup->actions()[0]->trigger();
    EXPECT_FALSE(frame->IsControlBarVisible(ID_VIEW_STATUS_BAR));
    popup->actions()[1]->menu()->actions()[0]->trigger();
    EXPECT_FALSE(frame->IsControlBarVisible(ID_VIEW_TOOLS));
    // The registration is static and would outlive this test's program, so it is taken back for
    // tests that run later in the same process.
    CContextMenuManager::RegisterMenuResource(319, nullptr);
}
