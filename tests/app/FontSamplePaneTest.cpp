// The sample pane of a font window: its context menus (316, 672, 673, 674)
// offer what the Metrics window's menus of the same mode offer, and their
// commands act on the pane (its switches, modes, selection and clipboard),
// while the font actions keep the chart's glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMdiSubWindow>
#include <QMenu>
#include <QWidget>

#include "app/application/CMainFrame.h"
#include "app/application/CPixmarque.h"
#include "app/application/WindowFactories.h"
#include "bmpfont/CBmpFont.h"
#include "core/BitSet.h"
#include "core/CCmdUI.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontviews/CFontView.h"
#include "formats/CBDFConverter.h"
#include "metrics/CFontDocFrame.h"
#include "metrics/CFontSampleDocFrame.h"
#include "metrics/CFontSampleView.h"
#include "metrics/CFontSampleViewMM.h"
#include "platform/CContextMenuManager.h"
#include "platform/Clipboard.h"
#include "tests/app/AppTestSupport.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/windows/CFontCellChart.h"
#include "ui/windows/CFontViewLink.h"

// Qt's own delivery of a key press to the shortcut map first.
bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                  const QString& text, bool autorep, ushort count);

namespace
{
constexpr UINT kCmdMetricsWindow = 32867;

// A key as the keyboard gives it: to the open menu, else to the focus, the
// shortcut map asked first.
void TypeKey(int key, Qt::KeyboardModifiers mods, const QString& text)
{
    QWidget* target = QApplication::activePopupWidget();
    if (!target)
        target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    if (!qt_sendShortcutOverrideEvent(target, 0, key, mods, text, false, 1))
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(target, &press);
    }
    QWidget* now = QApplication::activePopupWidget();
    if (!now)
        now = QApplication::focusWidget();
    QKeyEvent release(QEvent::KeyRelease, key, key == Qt::Key_Alt ? Qt::NoModifier : mods, text);
    QApplication::sendEvent(now ? now : target, &release);
    PumpAppEvents();
}
constexpr UINT kCmdSelectAll = 57642;
constexpr UINT kCmdCopy = 57634;

// A running application with a font window on the 4x6 misc font and a
// Metrics window on the same document.
class FontSamplePane : public ::testing::Test, protected RunningApp
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartApp());
        ASSERT_NE(OpenFontInFront(), nullptr);
        // The sample pane shows above the chart.
        if (fontFrame->IsTopCollapsed())
            fontFrame->ShowTopPanes(200);
        ASSERT_FALSE(fontFrame->IsTopCollapsed());
        ASSERT_TRUE(t.App().m_pMainFrame->OnCmdMsg(kCmdMetricsWindow, CN_COMMAND, nullptr));
        PumpAppEvents();
        for (CMDIChildWnd* child : t.App().m_pMainFrame->MDIChildren())
            if (auto* frame = dynamic_cast<CFontSampleDocFrame*>(child))
                metricsFrame = frame;
        ASSERT_NE(metricsFrame, nullptr);
        pane = fontFrame->GetSampleView()->GetView();
        metrics = metricsFrame->GetSampleView();
        menus = CContextMenuManager::Current();
        ASSERT_NE(menus, nullptr);
    }
    void TearDown() override { StopApp(); }
    CFontCellChart* Chart() { return fontFrame->GetChartView()->GetFontView()->GetChart(); }
    // The program's window active with the font window in front, as after
    // a click into it.
    void ActivateFontWindow()
    {
        QWidget* top = t.App().m_pMainFrame->GetSafeHwnd();
        top->activateWindow();
        QApplication::setActiveWindow(top);
        fontFrame->MDIActivate();
        PumpAppEvents();
    }
    // The font window in front with its sample pane opened by a right click:
    // the menu shown (null when none).
    QMenu* OpenPaneMenu(UINT expected)
    {
        ActivateFontWindow();
        pane->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
        QMenu* menu = menus->GetPopupMenu(expected, fontFrame);
        return menu && menu->isVisible() ? menu : nullptr;
    }
    // Whether the Metrics window enables a command, and the mark it gives.
    std::pair<bool, int> MetricsWindowState(UINT id)
    {
        CCmdUI ui(id);
        ui.Enable(false);
        metricsFrame->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        return {ui.IsEnabled(), ui.GetCheck()};
    }
    // A menu item chosen as the user does: the menu closes, then its action runs.
    static void Choose(QMenu* menu, UINT id)
    {
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->data().toUInt() == id)
                chosen = action;
        ASSERT_NE(chosen, nullptr) << id;
        ASSERT_TRUE(chosen->isEnabled()) << id;
        menu->hide();
        chosen->trigger();
    }
    // The text on the clipboard.
    static std::string ClipboardText()
    {
        std::vector<uint8_t> bytes;
        if (!OpenClipboard())
            return "(no clipboard)";
        const bool got = GetClipboardData(CF_TEXT, bytes);
        CloseClipboard();
        return got ? std::string(bytes.begin(), bytes.end()) : "(no text)";
    }
    int32_t ChartSelectionCount()
    {
        BitSet cells(doc->GetIndex().GetCount());
        Chart()->GetSelectedCells(cells);
        return cells.CountBits();
    }

    CFontSampleDocFrame* metricsFrame = nullptr;
    CFontSampleView* pane = nullptr;
    CFontSampleView* metrics = nullptr;
    CContextMenuManager* menus = nullptr;
};
} // namespace

// In each mode the pane's menu enables and marks every item the sample
// view handles as the Metrics window does for the same text and caret.
TEST_F(FontSamplePane, MenusOfEveryModeAreEnabledAsInTheMetricsWindow)
{
    const struct
    {
        int mode;
        UINT paneMenu;
        int handled, enabled; // the items the sample view handles, and of them the enabled
    } modes[] = {{kSampleModePreview, 316, 10, 10},
                 {kSampleModeText, 672, 10, 9},
                 {kSampleModeMetrics, 673, 9, 9},
                 {kSampleModeKerning, 674, 11, 10}};
    for (const auto& m : modes)
    {
        SCOPED_TRACE(m.mode);
        for (CFontSampleView* view : {pane, metrics})
        {
            view->SetTextFromString("AVA\\nVA");
            view->SetMode(m.mode, false, true);
            view->SetCurrentItem(1);
            if (m.mode == kSampleModeText)
                view->SetSelection(1, 3);
        }
        QMenu* menu = OpenPaneMenu(m.paneMenu);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(CWnd::GetFocus(), static_cast<CWnd*>(pane));
        int handled = 0, enabled = 0;
        for (QAction* action : menu->actions())
        {
            if (action->isSeparator())
                continue;
            const UINT id = action->data().toUInt();
            CCmdUI probe(id);
            if (!pane->UpdateCommand(probe))
                continue;
            ++handled;
            const auto [on, check] = MetricsWindowState(id);
            EXPECT_EQ(action->isEnabled(), on) << id;
            EXPECT_EQ(action->isChecked(), check != 0) << id;
            enabled += action->isEnabled() ? 1 : 0;
        }
        EXPECT_EQ(handled, m.handled);
        // The other modes are always offered.
        for (QAction* action : menu->actions())
        {
            const UINT id = action->data().toUInt();
            if (id >= 33711 && id <= 33714)
            {
                EXPECT_NE(int(id - 33711), m.mode);
                EXPECT_TRUE(action->isEnabled()) << id;
            }
        }
        EXPECT_EQ(enabled, m.enabled);
        menu->hide();
    }
    // The pane never became the glyphs the font actions work on.
    EXPECT_EQ(doc->GetActiveSubView(), static_cast<CFontSelectionSource*>(Chart()));
}

// Glyph Metrics flips the pane's switch (not the Metrics window's view's);
// a mode item switches the pane; Select All selects the pane's items, not
// the chart's cells; Copy puts the selected characters on the clipboard.
TEST_F(FontSamplePane, CommandsOfTheMenusActOnThePane)
{
    pane->SetTextFromString("AV\\nA");
    pane->SetMode(kSampleModeMetrics, false, true);
    metrics->SetMode(kSampleModeMetrics, false, true);
    const bool marks = pane->m_showSidebearings;
    const bool otherMarks = metrics->m_showSidebearings;
    QMenu* menu = OpenPaneMenu(673);
    ASSERT_NE(menu, nullptr);
    Choose(menu, ID_SAMPLE_SIDEBEARINGS);
    EXPECT_NE(pane->m_showSidebearings, marks);
    EXPECT_EQ(metrics->m_showSidebearings, otherMarks);

    // Text mode from the Metrics menu.
    menu = OpenPaneMenu(673);
    ASSERT_NE(menu, nullptr);
    Choose(menu, 33712);
    EXPECT_EQ(pane->GetMode(), kSampleModeText);

    const int32_t chartSelected = ChartSelectionCount();
    menu = OpenPaneMenu(672);
    ASSERT_NE(menu, nullptr);
    Choose(menu, kCmdSelectAll);
    EXPECT_EQ(pane->GetSelStart(), 0);
    EXPECT_EQ(pane->GetSelEnd(), int32_t(pane->GetItems().size()));
    EXPECT_EQ(ChartSelectionCount(), chartSelected);

    ASSERT_TRUE(OpenClipboard());
    EmptyClipboard();
    CloseClipboard();
    menu = OpenPaneMenu(672);
    ASSERT_NE(menu, nullptr);
    Choose(menu, kCmdCopy);
    EXPECT_EQ(ClipboardText(), "AV\rA");
    EXPECT_EQ(doc->GetActiveSubView(), static_cast<CFontSelectionSource*>(Chart()));
}

// The main menu's Select All goes to the part of the font window with the
// focus: the pane selects its text, the chart its cells.
TEST_F(FontSamplePane, TheMainMenuReachesThePartWithTheFocus)
{
    pane->SetTextFromString("AVA");
    pane->SetMode(kSampleModeText, false, true);
    ActivateFontWindow();
    pane->SetFocus();
    ASSERT_EQ(CWnd::GetFocus(), static_cast<CWnd*>(pane));
    const int32_t chartSelected = ChartSelectionCount();
    EXPECT_TRUE(t.App().m_pMainFrame->OnCmdMsg(kCmdSelectAll, CN_COMMAND, nullptr));
    EXPECT_EQ(pane->GetSelEnd(), 3);
    EXPECT_EQ(ChartSelectionCount(), chartSelected);

    pane->ClearSelection();
    Chart()->SetFocus();
    PumpAppEvents();
    ASSERT_NE(CWnd::GetFocus(), static_cast<CWnd*>(pane));
    t.App().m_pMainFrame->OnCmdMsg(kCmdSelectAll, CN_COMMAND, nullptr);
    EXPECT_EQ(pane->GetSelStart(), -1);
    EXPECT_EQ(ChartSelectionCount(), doc->GetIndex().GetCount());
}

// The main menu opened from the keyboard (Alt, then E) takes the menu bar
// the focus; its Edit menu still offers the pane's commands: Copy is
// enabled for the pane's selection, and C copies the pane's text.
TEST_F(FontSamplePane, TheKeyboardOpenedEditMenuCopiesThePanesText)
{
    pane->SetTextFromString("AV");
    pane->SetMode(kSampleModeText, false, true);
    ActivateFontWindow();
    pane->SetFocus();
    PumpAppEvents();
    ASSERT_EQ(CWnd::GetFocus(), static_cast<CWnd*>(pane));
    pane->SetSelection(0, 2);
    ASSERT_TRUE(OpenClipboard());
    EmptyClipboard();
    CloseClipboard();

    auto* window = qobject_cast<QMainWindow*>(t.App().m_pMainFrame->GetSafeHwnd());
    ASSERT_NE(window, nullptr);
    TypeKey(Qt::Key_Alt, Qt::AltModifier, QString());
    EXPECT_EQ(QApplication::focusWidget(), window->menuBar()) << "Alt gives the menu bar the keyboard";
    TypeKey(Qt::Key_E, Qt::NoModifier, "e");
    auto* edit = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(edit, nullptr) << "E opens the Edit menu";
    QAction* copy = FindMenuAction(edit, kCmdCopy);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->isEnabled());
    TypeKey(Qt::Key_C, Qt::NoModifier, "c");
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(ClipboardText(), "AV");
    // The chart's cells stayed as they were: the pane had the command.
    EXPECT_EQ(doc->GetActiveSubView(), static_cast<CFontSelectionSource*>(Chart()));
}
