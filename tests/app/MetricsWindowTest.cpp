// The Metrics window opened through the application from a font window:
// the selected glyphs as its sample text, its modes, the preview lines,
// command forwarding, its placement kept across a restart, and closing with
// the document.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPointer>

#include "app/application/CMainFrame.h"
#include "app/application/CPixmarque.h"
#include "app/application/WindowFactories.h"
#include "bmpfont/CBmpFont.h"
#include "core/CCmdUI.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontIndex.h"
#include "fontviews/CFontView.h"
#include "formats/CBDFConverter.h"
#include "metrics/CDlgFontSampleBottom.h"
#include "metrics/CFontDocFrame.h"
#include "metrics/CFontSampleDocFrame.h"
#include "metrics/CFontSampleView.h"
#include "metrics/CFontSampleViewMM.h"
#include "metrics/CKerningViewMM.h"
#include "platform/CComboBox.h"
#include "platform/CContextMenuManager.h"
#include "tests/app/AppTestSupport.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/windows/UiMessages.h"
#include "tests/common/ReferenceCounts.h"

namespace
{
// One running application with a font window on the 4x6 misc font.
struct Session : RunningApp
{
    explicit Session(const std::string& settings = "")
    {
        if (!settings.empty())
            UseSettings(t, settings);
        started = StartApp();
    }
    ~Session() { StopApp(); }
    CFontDocFrame* OpenFont() { return OpenFontInFront(); }
    bool Command(UINT id) { return t.App().m_pMainFrame->OnCmdMsg(id, CN_COMMAND, nullptr); }
    // The font window, then a Metrics window on its document; null when
    // either did not open.
    CFontSampleDocFrame* OpenMetrics()
    {
        if (!started || !OpenFont() || !Command(kCmdMetricsWindow))
            return nullptr;
        PumpAppEvents();
        const std::vector<CFontSampleDocFrame*> windows = MetricsWindows();
        return windows.size() == 1 ? windows[0] : nullptr;
    }
    bool Enabled(UINT id)
    {
        CCmdUI ui(id);
        ui.Enable(false);
        t.App().m_pMainFrame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        return ui.IsEnabled();
    }
    std::vector<CFontSampleDocFrame*> MetricsWindows()
    {
        std::vector<CFontSampleDocFrame*> found;
        for (CMDIChildWnd* child : t.App().m_pMainFrame->MDIChildren())
            if (auto* frame = dynamic_cast<CFontSampleDocFrame*>(child))
                found.push_back(frame);
        return found;
    }
    int32_t Cell(const char* text) { return doc->GetIndex().FindCellByText(text); }
    int32_t Glyph(const char* name) { return doc->GetFont()->FindGlyphByName(name, false).glyph; }

    bool started = false;
};

std::vector<int32_t> SampleGlyphs(CFontSampleView& view)
{
    std::vector<int32_t> glyphs;
    for (const SSampleItem& item : view.GetItems())
        glyphs.push_back(item.glyph);
    return glyphs;
}

std::string FileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(MetricsWindow, OpensFromTheFontWindowWithTheSelectedGlyphs)
{
    Session s;
    ASSERT_TRUE(s.started);
    ASSERT_NE(s.OpenFont(), nullptr);
    const int32_t a = s.Cell("A"), c = s.Cell("C");
    ASSERT_GE(a, 0);
    s.fontFrame->GetFontView()->SelectCellRange(a, c, false, false, true);
    EXPECT_TRUE(s.Enabled(kCmdMetricsWindow));
    ASSERT_TRUE(s.Command(kCmdMetricsWindow));
    PumpAppEvents();
    std::vector<CFontSampleDocFrame*> windows = s.MetricsWindows();
    ASSERT_EQ(windows.size(), 1u);
    CFontSampleDocFrame* frame = windows[0];
    CFontSampleView* view = frame->GetSampleView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(frame->GetDocument(), s.doc);
    EXPECT_EQ(view->GetDocument(), s.doc);
    EXPECT_EQ(frame->GetContainer()->GetDlgCtrlID(), int(CFontSampleDocFrame::kContainerId));
    EXPECT_EQ(frame->GetContainer()->m_fontWindow, 0);
    std::string name;
    s.doc->GetDocumentName(name);
    EXPECT_EQ(frame->GetWindowText(), "Metrics: " + name);
    EXPECT_EQ(SampleGlyphs(*view), (std::vector<int32_t>{s.Glyph("A"), s.Glyph("B"), s.Glyph("C")}));
    // The window is the active one and font actions take its sample glyphs.
    EXPECT_EQ(s.t.App().m_pMainFrame->MDIGetActive(), frame);
    EXPECT_EQ(s.doc->GetActiveSubView(), static_cast<CFontSelectionSource*>(view));

    // The modes through the window's command routing.
    for (UINT id : {33711u, 33713u, 33714u, 33712u})
    {
        EXPECT_TRUE(frame->OnCmdMsg(id, CN_COMMAND, nullptr)) << id;
        EXPECT_EQ(view->GetMode(), int(id - 33711)) << id;
    }
    // The sample lines are the program's preview texts.
    std::vector<std::string> lines =
        CFontSampleView::ReadSampleLines(std::filesystem::path(PM_SOURCE_DIR) / "data" / "data" / "Preview.txt");
    // One for each line of the file.
    ASSERT_EQ(int(lines.size()),
              pmtest::CountFromOutput("grep -c '' " + pmtest::QuotedPath(std::filesystem::path(PM_SOURCE_DIR) / "data" /
                                                                         "data" / "Preview.txt")));
    EXPECT_EQ(view->SampleLines(), lines);
    // The font covers ASCII: one item a character.
    view->SetTextFromLine(1);
    EXPECT_EQ(view->GetItems().size(), lines[1].size());
    EXPECT_EQ(view->GetItems()[0].glyph, s.Glyph("T"));

    // The document's commands reach the document: nothing to undo yet,
    // another Metrics window can be opened.
    CCmdUI undo(57643);
    undo.Enable(true);
    EXPECT_TRUE(frame->OnCmdMsg(57643, CN_UPDATE_COMMAND_UI, &undo));
    EXPECT_FALSE(undo.IsEnabled());
    CCmdUI again(kCmdMetricsWindow);
    EXPECT_TRUE(frame->OnCmdMsg(kCmdMetricsWindow, CN_UPDATE_COMMAND_UI, &again));
    EXPECT_TRUE(again.IsEnabled());

    // Locked, the window refuses to close; the document takes it along.
    QPointer<QWidget> sub = frame->SubWindow();
    frame->SendMessage(WM_LOCK_WINDOWS, 1, 0);
    frame->SendMessage(WM_CLOSE, 0, 0);
    PumpAppEvents();
    ASSERT_FALSE(sub.isNull());
    frame->SendMessage(WM_LOCK_WINDOWS, 0, 0);
    s.doc->CloseDocument();
    s.doc = nullptr;
    PumpAppEvents();
    EXPECT_TRUE(sub.isNull());
    EXPECT_TRUE(s.MetricsWindows().empty());
}

// The window opens with the glyphs sent to it, and its text box shows them
// as text: the selected glyphs, or every glyph when only empty cells are
// selected; a preview line chosen later shows in the box too.
TEST(MetricsWindow, TheTextBoxShowsTheTextTheWindowOpensWith)
{
    Session s;
    ASSERT_TRUE(s.started);
    ASSERT_NE(s.OpenFont(), nullptr);
    const CFontIndex& index = s.doc->GetIndex();
    int32_t empty = -1;
    size_t glyphCells = 0;
    for (int32_t cell = 0; cell < index.GetCount(); ++cell)
    {
        if (index.GetEntry(cell).glyph < 0 && empty < 0)
            empty = cell;
        glyphCells += index.GetEntry(cell).glyph >= 0 ? 1 : 0;
    }
    ASSERT_GE(empty, 0);
    const struct
    {
        int32_t first, last;
        const char* text; // null: every glyph
    } cases[] = {{s.Cell("A"), s.Cell("C"), "ABC"}, {s.Cell("x"), s.Cell("x"), "x"}, {empty, empty, nullptr}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text ? c.text : "an empty cell");
        ASSERT_GE(c.first, 0);
        s.fontFrame->MDIActivate();
        s.fontFrame->GetFontView()->SelectCellRange(c.first, c.last, false, false, true);
        ASSERT_TRUE(s.Command(kCmdMetricsWindow));
        PumpAppEvents();
        auto* frame = dynamic_cast<CFontSampleDocFrame*>(s.t.App().m_pMainFrame->MDIGetActive());
        ASSERT_NE(frame, nullptr);
        CFontSampleView* view = frame->GetSampleView();
        ASSERT_NE(view, nullptr);
        CComboBox& box = frame->GetContainer()->GetBottomBar()->GetPreviewCombo();
        if (c.text)
            EXPECT_EQ(box.GetWindowText(), c.text);
        else
        {
            EXPECT_EQ(view->GetItems().size(), glyphCells);
            EXPECT_GT(box.GetWindowText().size(), 90u);
            EXPECT_EQ(box.GetWindowText(), view->TextBoxText());
        }
        // A preview line chosen shows as its glyphs' text.
        frame->GetContainer()->GetBottomBar()->SelectPreviewLine(1);
        EXPECT_EQ(view->GetItems()[0].glyph, s.Glyph("T"));
        EXPECT_EQ(box.GetWindowText().substr(0, 1), "T");
        frame->DestroyWindow();
        PumpAppEvents();
    }
}

TEST(MetricsWindow, PlacementSurvivesARestart)
{
    std::string settings;
    QRect placed;
    {
        Session s;
        ASSERT_TRUE(s.started);
        ASSERT_NE(s.OpenFont(), nullptr);
        ASSERT_TRUE(s.Command(kCmdMetricsWindow));
        PumpAppEvents();
        ASSERT_EQ(s.MetricsWindows().size(), 1u);
        QMdiSubWindow* sub = s.MetricsWindows()[0]->SubWindow();
        sub->setGeometry(37, 29, 455, 233);
        PumpAppEvents();
        placed = sub->geometry();
        // The table 150 pixels wide.
        CFontSampleDocFrame* frame = s.MetricsWindows()[0];
        frame->ToggleTable();
        frame->ShowTableAt(frame->GetClientRect().Width() - 150);
        EXPECT_EQ(frame->GetTable()->GetWindowRect().Width(), 150);
        s.MetricsWindows()[0]->SendMessage(WM_CLOSE, 0, 0);
        PumpAppEvents();
        EXPECT_TRUE(s.MetricsWindows().empty());
        CloseAllDocuments();
        s.t.App().ExitInstance();
        ASSERT_TRUE(s.t.App().FlushProfile());
        settings = FileText(s.t.ProfilePath());
    }
    ASSERT_NE(settings.find("CFontSampleDocFrame"), std::string::npos);
    Session next(settings);
    ASSERT_TRUE(next.started);
    ASSERT_NE(next.OpenFont(), nullptr);
    ASSERT_TRUE(next.Command(kCmdMetricsWindow));
    PumpAppEvents();
    ASSERT_EQ(next.MetricsWindows().size(), 1u);
    // A window that is not maximised gets its size back; where it opens
    // is the area's choice.
    EXPECT_EQ(next.MetricsWindows()[0]->SubWindow()->size(), placed.size());
    EXPECT_EQ(next.MetricsWindows()[0]->GetTableWidth(), 150);
    EXPECT_EQ(next.MetricsWindows()[0]->GetTable()->GetWindowRect().Width(), 150);
}
// The table beside the sample follows the mode chosen in the bottom bar; the
// Tools menu reaches the Auto and Remove Kerning dialogs without Shift; the
// preview combo sets a sample line; the table hides and shows.
TEST(MetricsWindow, TableBottomBarAndKerningDialogs)
{
    Session s;
    CFontSampleDocFrame* frame = s.OpenMetrics();
    ASSERT_NE(frame, nullptr);
    CKerningViewMM* table = frame->GetTable();
    ASSERT_NE(table, nullptr);
    CFontSampleView* view = frame->GetSampleView();
    CDlgFontSampleBottom* bar = frame->GetContainer()->GetBottomBar();
    EXPECT_FALSE(frame->IsTableHidden());
    EXPECT_GT(table->GetWindowRect().Width(), 0);
    EXPECT_EQ(table->GetWindowRect().top, frame->GetContainer()->GetWindowRect().top);

    // Metrics mode: one row a glyph; Kerning mode: one row a pair.
    bar->RunMenuCommand(33713);
    EXPECT_EQ(view->GetMode(), kSampleModeMetrics);
    EXPECT_EQ(table->GetTableMode(), kSampleModeMetrics);
    EXPECT_EQ(table->GetItemCount(), s.doc->GetFont()->GetGlyphCount());
    EXPECT_EQ(bar->GetModeButton().GetWindowText(), "Metrics");
    bar->RunMenuCommand(33714);
    EXPECT_EQ(table->GetTableMode(), kSampleModeKerning);
    EXPECT_EQ(table->GetItemCount(), s.doc->GetFont()->GetGlyphs().GetKerningList().GetCount(true));

    // Auto Kerning and Remove Kerning from the Tools menu, Shift up: each
    // shows its dialog.
    SFontEditingHooks saved = CFontDocument::EditingHooks();
    int autoDialogs = 0, removeDialogs = 0;
    SFontEditingHooks hooks = saved;
    hooks.isShiftDown = [] { return false; };
    hooks.runAutoKerningDialog = [&](SAutoKerningChoice&) { return ++autoDialogs, false; };
    hooks.runRemoveKerningDialog = [&](SRemoveKerningChoice&) { return ++removeDialogs, false; };
    CFontDocument::SetEditingHooks(hooks);
    view->SetTextFromString("AV");
    bar->RunMenuCommand(33023);
    bar->RunMenuCommand(33024);
    CFontDocument::SetEditingHooks(saved);
    EXPECT_EQ(autoDialogs, 1);
    EXPECT_EQ(removeDialogs, 1);

    // The preview combo holds the sample lines; choosing one sets it.
    ASSERT_FALSE(view->SampleLines().empty());
    EXPECT_EQ(bar->GetPreviewCombo().GetCount(), int(view->SampleLines().size()));
    bar->SelectPreviewLine(0);
    EXPECT_EQ(bar->GetPreviewIndex(), 0);
    // "The quick brown fox ..."
    ASSERT_EQ(view->GetItems().size(), view->SampleLines()[0].size()); // one item a character
    EXPECT_EQ(view->GetItems()[0].glyph, s.Glyph("T"));
    EXPECT_EQ(view->GetItems()[1].glyph, s.Glyph("h"));
    EXPECT_EQ(view->GetItems()[2].glyph, s.Glyph("e"));

    // Opening the Tools menu enables what the document runs: Import
    // Metrics with its dialogs, Auto Kerning.
    bar->UpdateMenuItems(bar->GetToolsButton());
    for (const SBevelMenuItem& item : bar->GetToolsButton().GetMenuItems())
    {
        if (item.id == 35004 || item.id == 33023 || item.id == 40546)
        {
            EXPECT_FALSE(item.flags & CBevelButton::MF_GRAYED) << item.id;
        }
    }

    // The Size menu and the two steps set the zoom; the Size button shows it.
    EXPECT_TRUE(bar->OnCommand(51453));
    EXPECT_EQ(view->GetZoom(), 6);
    EXPECT_EQ(bar->GetSizeButton().GetWindowText(), "2x");
    EXPECT_TRUE(bar->OnCommand(CDlgFontSampleBottom::IDC_ZOOM_OUT));
    EXPECT_EQ(view->GetZoom(), 5);
    EXPECT_EQ(bar->GetSizeButton().GetWindowText(), "100%");
    EXPECT_TRUE(bar->OnCommand(CDlgFontSampleBottom::IDC_ZOOM_IN));
    EXPECT_EQ(view->GetZoom(), 6);

    // "&Table" hides the table, and shows it again at a third of the window.
    bar->RunMenuCommand(CFontSampleDocFrame::ID_TOGGLE_TABLE);
    EXPECT_TRUE(frame->IsTableHidden());
    EXPECT_EQ(frame->GetContainer()->GetWindowRect().Width(), frame->GetClientRect().Width());
    EXPECT_FALSE(bar->IsTableChecked());
    bar->RunMenuCommand(CFontSampleDocFrame::ID_TOGGLE_TABLE);
    EXPECT_FALSE(frame->IsTableHidden());
    EXPECT_TRUE(bar->IsTableChecked());
    EXPECT_GT(table->GetWindowRect().Width(), 0);
    // Hidden again, the grip at the bottom right dragged to x 200 shows the
    // table from there.
    bar->RunMenuCommand(CFontSampleDocFrame::ID_TOGGLE_TABLE);
    CFontSampleViewMM* container = frame->GetContainer();
    const CRect grip = container->GetGripRect();
    ASSERT_FALSE(grip.IsRectEmpty());
    container->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(grip.left + 2, grip.top + 2));
    container->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(200, grip.top + 2));
    EXPECT_FALSE(frame->IsTableHidden());
    EXPECT_EQ(table->GetWindowRect().Width(), frame->GetClientRect().Width() - 200);
    EXPECT_TRUE(container->GetGripRect().IsRectEmpty());
}
} // namespace

namespace
{
// The actions of a shown context menu, by command.
std::map<UINT, QAction*> MenuActions(QMenu* menu)
{
    std::map<UINT, QAction*> actions;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            actions[a->data().toUInt()] = a;
    return actions;
}
} // namespace

// A right-button press in the sample view opens the menu of its mode (the
// Metrics window's, with the table; the font window's pane has its own);
// its items run through the window's command routing. The table button
// shows and hides the table with its picture; the window's own keys run the
// view's commands.
TEST(MetricsWindow, ContextMenusTableButtonAndKeys)
{
    Session s;
    CFontSampleDocFrame* frame = s.OpenMetrics();
    ASSERT_NE(frame, nullptr);
    CFontSampleView* view = frame->GetSampleView();
    CContextMenuManager* menus = CContextMenuManager::Current();
    ASSERT_NE(menus, nullptr);
    view->SetTextFromString("AV");
    const struct
    {
        int mode;
        UINT menu;
        UINT offered; // an item of that mode's menu
    } modes[] = {{kSampleModePreview, 676, 33013}, {kSampleModeText, 677, 57634},
                 {kSampleModeMetrics, 678, 32961}, {kSampleModeKerning, 679, 33023}};
    for (const auto& m : modes)
    {
        SCOPED_TRACE(m.mode);
        view->SetMode(m.mode, false, true);
        view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
        QMenu* menu = menus->GetPopupMenu(m.menu, frame);
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible());
        const std::map<UINT, QAction*> actions = MenuActions(menu);
        EXPECT_TRUE(actions.count(m.offered));
        EXPECT_TRUE(actions.count(CFontSampleDocFrame::ID_TOGGLE_TABLE)) << "the Metrics window's menu has the table";
        menu->hide();
    }
    // Metrics mode: "Glyph Metrics" from the menu flips the view's switch.
    view->SetMode(kSampleModeMetrics, false, true);
    EXPECT_EQ(view->ShowContextMenu(CPoint(10, 10)), 678u);
    QMenu* menu = menus->GetPopupMenu(678, frame);
    const bool marks = view->m_showSidebearings;
    QAction* glyphMetrics = MenuActions(menu).at(32961);
    EXPECT_TRUE(glyphMetrics->isEnabled());
    glyphMetrics->trigger();
    EXPECT_NE(view->m_showSidebearings, marks);
    menu->hide();
    view->ToggleOption(32961);
    // The font window's sample pane offers its own menus, without the table.
    view->SetMode(kSampleModeText, false, true);
    CFontSampleView* pane = s.fontFrame->GetSampleView()->GetView();
    pane->SetMode(kSampleModeKerning, false, true);
    EXPECT_EQ(pane->ShowContextMenu(CPoint(10, 10)), 674u);
    QMenu* paneMenu = menus->GetPopupMenu(674, s.fontFrame);
    ASSERT_NE(paneMenu, nullptr);
    EXPECT_FALSE(MenuActions(paneMenu).count(CFontSampleDocFrame::ID_TOGGLE_TABLE));
    paneMenu->hide();
    pane->SetMode(kSampleModeText, false, true);

    // The table button: shown in the Metrics window, hides and shows the table.
    CDlgFontSampleBottom* bar = frame->GetContainer()->GetBottomBar();
    CCheckButton& button = bar->GetTableButton();
    EXPECT_TRUE(button.IsWindowVisible());
    EXPECT_FALSE(s.fontFrame->GetSampleView()->GetBottomBar()->GetTableButton().IsWindowVisible());
    EXPECT_EQ(bar->GetPaneButtonImage(), kGlyphPaneShownImage);
    button.NotifyClicked();
    EXPECT_TRUE(frame->IsTableHidden());
    EXPECT_EQ(bar->GetPaneButtonImage(), kGlyphPaneHiddenImage);
    button.NotifyClicked();
    EXPECT_FALSE(frame->IsTableHidden());
    EXPECT_EQ(bar->GetPaneButtonImage(), kGlyphPaneShownImage);

    // The window's keys: zoom, next and previous glyph, Select All.
    const struct
    {
        UINT command;
        const char* keys;
    } keys[] = {{32869, "Ctrl++"},      {32870, "Ctrl+-"},    {40551, "Ctrl+]"},
                {40552, "Ctrl+["},      {35006, "Ctrl+PgDown"}, {35007, "Ctrl+PgUp"},
                {57642, "Ctrl+A"}};
    for (const auto& k : keys)
    {
        QAction* action = frame->FindWindowKey(k.command);
        ASSERT_NE(action, nullptr) << k.keys;
        EXPECT_EQ(action->shortcut(), QKeySequence(k.keys)) << k.keys;
    }
    const auto press = [&](UINT command) { frame->FindWindowKey(command)->trigger(); };
    view->SetZoom(5, true);
    press(32869);
    EXPECT_EQ(view->GetZoom(), 6);
    press(32870);
    EXPECT_EQ(view->GetZoom(), 5);
    view->SetMode(kSampleModeMetrics, false, true);
    view->SetCurrentItem(0);
    press(40551);
    EXPECT_EQ(view->CurrentItem(), 1);
    press(40552);
    EXPECT_EQ(view->CurrentItem(), 0);
    // At the first glyph Previous is off: its key does nothing.
    press(40552);
    EXPECT_EQ(view->CurrentItem(), 0);
    // At the largest zoom, zooming in does nothing.
    view->SetZoom(10, true);
    press(32869);
    EXPECT_EQ(view->GetZoom(), 10);
    view->SetMode(kSampleModeText, false, true);
    press(57642);
    EXPECT_EQ(view->GetSelEnd(), 2);
}

// A double click on a glyph row's Width cell selects the row with the first
// press and opens its editor with the second; Enter stores the value.
TEST(MetricsWindow, ADoubleClickOnACellEditsIt)
{
    Session s;
    CFontSampleDocFrame* frame = s.OpenMetrics();
    ASSERT_NE(frame, nullptr);
    CFontSampleView* view = frame->GetSampleView();
    CKerningViewMM* table = frame->GetTable();
    view->SetMode(kSampleModeMetrics, true, true);
    ASSERT_EQ(table->GetTableMode(), kSampleModeMetrics);
    const int32_t b = s.Glyph("B");
    int row = -1;
    for (int r = 0; r < table->GetItemCount() && row < 0; ++r)
        if (int32_t(table->GetItemData(r)) == b)
            row = r;
    ASSERT_GE(row, 0);
    table->EnsureVisible(row, false);
    CRect cell;
    ASSERT_TRUE(table->GetSubItemRect(row, 1, &cell));
    const LPARAM at = MAKELPARAM(cell.left + 3, cell.top + 3);
    table->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    table->SendMessage(WM_LBUTTONUP, 0, at);
    EXPECT_EQ(table->GetCellEdit(), nullptr) << "the first press only selects";
    table->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ASSERT_NE(table->GetCellEdit(), nullptr);
    EXPECT_EQ(table->GetEditColumn(), 1);
    table->GetCellEdit()->SetWindowText("9");
    table->SendMessage(WM_INPLACE_EDIT_END, VK_RETURN, 0);
    EXPECT_EQ(s.doc->GetFont()->GetGlyph(b)->GetAdvance(), 9);
}
