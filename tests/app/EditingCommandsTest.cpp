// The editing commands as a user reaches them in the running application:
// the document windows' menus in the menu bar (and in Customize and Keyboard
// Shortcuts), the Tools and Operations bars, the tool letters, the panels'
// commands and the context menus of the chart and of the glyph view.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/application/CMainFrame.h"
#include "app/application/CPixmarque.h"
#include "app/Resources.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "core/CCmdUI.h"
#include "editing/tools/CStEditTool.h"
#include "editing/zoom/CZoomScroller.h"
#include "fontdoc/CFontDocServices.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontHandler.h"
#include "fontdoc/CFontIndex.h"
#include "fontviews/CFontView.h"
#include "formats/CBDFConverter.h"
#include "pixmap/CPixMap.h"
#include "platform/CDialog.h"
#include "platform/CToolBarKit.h"
#include "tests/app/AppTestSupport.h"
#include "ui/canvas/CDrawResources.h"
#include "metrics/CFontDocFrame.h"
#include "ui/windows/CFontDocView.h"
#include "fontviews/CGlyphDocFrame.h"
#include "fontviews/CGlyphDocView.h"
#include "ui/windows/UiMessages.h"
#include "app/application/WindowFactories.h"

bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                  const QString& text, bool autorep, ushort count);

namespace
{
// The ink of a glyph as rows of '.' and 'X' over its bitmap.
std::vector<std::string> Rows(const CGlyph& glyph)
{
    std::vector<std::string> rows;
    const uint8_t* bits = glyph.GetBitmap();
    for (int32_t y = 0; bits && y < glyph.GetHeight(); ++y)
    {
        std::string row;
        for (int32_t x = 0; x < glyph.GetWidth(); ++x)
        {
            const size_t at = size_t(y) * glyph.GetRowBytes() + size_t(x) / 8;
            row += at < glyph.GetBitmapSize() && ((bits[at] >> (7 - x % 8)) & 1) ? 'X' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

int InkCount(const CGlyph& glyph)
{
    int n = 0;
    for (const std::string& row : Rows(glyph))
        for (char c : row)
            n += c == 'X';
    return n;
}

// Each row read backwards, with the rows' common blank columns kept at the
// same side: the mirror image of the ink inside its box.
std::vector<std::string> Mirrored(std::vector<std::string> rows)
{
    size_t left = std::string::npos, right = 0;
    for (const std::string& r : rows)
    {
        const size_t first = r.find('X');
        if (first == std::string::npos)
            continue;
        left = std::min(left, first);
        right = std::max(right, r.rfind('X'));
    }
    if (left == std::string::npos)
        return rows;
    for (std::string& r : rows)
        std::reverse(r.begin() + long(left), r.begin() + long(right) + 1);
    return rows;
}

QAction* TopMenu(QMenuBar* bar, const QString& text)
{
    for (QAction* a : bar->actions())
        if (a->menu() && a->text() == text)
            return a;
    return nullptr;
}

// The visible popup menu that holds a command.
QMenu* ShownMenuWith(UINT id)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible() && FindMenuAction(menu, id))
            return menu;
    return nullptr;
}

class EditingCommands : public ::testing::Test, protected RunningApp
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }

    void SetUp() override
    {
        ASSERT_TRUE(StartApp());
        main->GetSafeHwnd()->resize(1000, 760);
        PumpAppEvents();
    }
    void TearDown() override
    {
        CDialog::SetModalHook(nullptr);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->isVisible())
                menu->close();
        StopApp();
    }

    CFontDocFrame* OpenFont() { return OpenFontInFront(); }
    int32_t Glyph(const char* name) { return doc->GetFont()->FindGlyphByName(name, false).glyph; }
    const CGlyph& GlyphOf(const char* name) { return *doc->GetFont()->GetGlyph(Glyph(name)); }
    // Selects the chart's cells of the letters from..to and makes the chart the active sub-view.
    void SelectLetters(char from, char to)
    {
        CFontView* view = fontFrame->GetFontView();
        const int32_t first = doc->GetIndex().FindCellByText(std::string(1, from).c_str());
        const int32_t last = doc->GetIndex().FindCellByText(std::string(1, to).c_str());
        ASSERT_GE(first, 0);
        ASSERT_GE(last, first);
        view->SetFocus();
        doc->SetActiveSubView(view);
        view->SelectCellRange(first, last, false, false, true);
        PumpAppEvents();
    }
    CGlyphDocFrame* OpenGlyphWindow(const char* name)
    {
        doc->EditGlyph(Glyph(name), 0, true);
        PumpAppEvents();
        auto* frame = dynamic_cast<CGlyphDocFrame*>(main->MDIGetActive());
        if (frame && frame->SubWindow())
        {
            frame->SubWindow()->resize(420, 360);
            PumpAppEvents();
        }
        return frame;
    }
    QAction* BarAction(UINT bar, UINT id)
    {
        QToolBar* toolbar = main->GetToolBar(bar);
        if (!toolbar)
            return nullptr;
        for (QAction* a : toolbar->actions())
            if (!a->isSeparator() && a->data().toUInt() == id)
                return a;
        return nullptr;
    }
    // A pixel of the glyph view's image at image point (x, y) clicked with the tool.
    static void ClickPixel(CGlyphDocView* view, int32_t x, int32_t y)
    {
        const PixPoint o = view->GetGlyphOrigin();
        const PixPoint p = view->ImageToViewPoint(PixPoint{o.x + x, o.y - y});
        const LPARAM at = MAKELPARAM(p.x + 2, p.y + 2);
        view->SendMessage(WM_MOUSEMOVE, 0, at);
        view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
        view->SendMessage(WM_LBUTTONUP, 0, at);
        PumpAppEvents();
        view->SendMessage(WM_TIMER, kZoomDeferredTimer, 0);
    }
    static void PressKey(QWidget* target, int key, const QString& text)
    {
        if (qt_sendShortcutOverrideEvent(target, 0, key, Qt::NoModifier, text, false, 1))
            return;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
    }
    // Pixels of the view's window that are not the most common colour.
    static int PaintedPixels(CWnd* view)
    {
        const QImage image = view->GetSafeHwnd()->grab().toImage();
        std::map<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                ++counts[image.pixel(x, y)];
        int most = 0;
        for (auto& [c, n] : counts)
            most = std::max(most, n);
        return image.width() * image.height() - most;
    }
};
} // namespace

TEST_F(EditingCommands, EveryFontCommandIsInTheMenuBarAndInCustomizeAndShortcuts)
{
    QMenuBar* bar = main->MainWindow()->menuBar();
    std::set<UINT> listed;
    for (const SMenuCommand& c : CollectMenuCommands(bar))
        listed.insert(c.id);
    for (UINT id = 40501; id <= 40553; ++id)
    {
        EXPECT_NE(MenuAction(id), nullptr) << id;
        EXPECT_TRUE(listed.count(id)) << id;
        EXPECT_TRUE(main->ToolBarKit()->Shortcuts().HasCommand(id)) << id;
    }
    for (UINT id : {3408u, 32887u, 32888u, 32867u, 32896u, 32897u, 32898u, 32899u, 33002u, 33005u, 35004u, 35005u,
                    33080u, 57642u, 3405u, 3407u, 3409u, 32974u, 32975u, 32992u, 33050u})
        EXPECT_TRUE(listed.count(id)) << id;
    // The menus of the document windows show only with a window they serve.
    for (const char* text : {"&Font", "&Glyph", "&Tools", "&Image"})
    {
        QAction* top = TopMenu(bar, text);
        ASSERT_NE(top, nullptr) << text;
        EXPECT_FALSE(top->isVisible()) << text;
    }
    ASSERT_NE(OpenFont(), nullptr);
    EXPECT_TRUE(TopMenu(bar, "&Font")->isVisible());
    EXPECT_TRUE(TopMenu(bar, "&Glyph")->isVisible());
    EXPECT_TRUE(TopMenu(bar, "&Tools")->isVisible());
    EXPECT_FALSE(TopMenu(bar, "&Image")->isVisible());
    // With the font window active the transforms are enabled, in the menu and on the Operations bar.
    main->UpdateCmdUI();
    for (UINT id : {40501u, 40502u, 40505u, 40509u, 40510u, 3408u, 40520u})
        EXPECT_TRUE(MenuAction(id)->isEnabled()) << id;
    // The photographic filters (40517) stay grey on this 1-bit font.
    EXPECT_FALSE(MenuAction(40517)->isEnabled());
    // The Metrics window opens from the font window.
    EXPECT_TRUE(MenuAction(32867)->isEnabled());
    // So does Font Info.
    EXPECT_TRUE(MenuAction(40553)->isEnabled());
    EXPECT_TRUE(BarAction(ID_VIEW_OPERATIONS, 40510)->isEnabled());
    for (UINT id : {40501u, 40502u, 40504u, 40505u, 40506u, 40507u, 40503u, 40508u, 40509u})
    {
        QAction* button = BarAction(ID_VIEW_OPERATIONS, id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_TRUE(button->isEnabled()) << id;
        EXPECT_FALSE(button->text().isEmpty()) << id;
    }
    // The tools are the glyph and image windows': grey over a font window.
    EXPECT_FALSE(BarAction(ID_VIEW_TOOLS, 3305)->isEnabled());
}

TEST_F(EditingCommands, FlipAndMakeBoldFromTheMenuChangeTheSelectedGlyphs)
{
    ASSERT_NE(OpenFont(), nullptr);
    SelectLetters('A', 'Z');
    const std::vector<std::string> f = Rows(GlyphOf("F"));
    const std::vector<std::string> lowerF = Rows(GlyphOf("f"));
    ASSERT_NE(Mirrored(f), f);
    main->UpdateCmdUI();
    QAction* flip = MenuAction(40501);
    ASSERT_TRUE(flip->isEnabled());
    flip->trigger();
    PumpAppEvents();
    EXPECT_EQ(Rows(GlyphOf("F")), Mirrored(f));
    EXPECT_EQ(Rows(GlyphOf("f")), lowerF); // not selected
    EXPECT_TRUE(doc->IsModified());

    // Make Bold asks for its settings; OK takes the defaults.
    const int inkI = InkCount(GlyphOf("I"));
    const int inkLowerI = InkCount(GlyphOf("i"));
    int dialogs = 0;
    CDialog::SetModalHook([&](CDialog& d) {
        ++dialogs;
        d.EndDialog(IDOK);
    });
    main->UpdateCmdUI();
    QAction* bold = MenuAction(40509);
    ASSERT_TRUE(bold->isEnabled());
    bold->trigger();
    PumpAppEvents();
    EXPECT_EQ(dialogs, 1);
    EXPECT_GT(InkCount(GlyphOf("I")), inkI);
    EXPECT_EQ(InkCount(GlyphOf("i")), inkLowerI);

    // Undo from the Edit menu takes the bold back, then the flip.
    main->UpdateCmdUI();
    MenuAction(ID_EDIT_UNDO)->trigger();
    PumpAppEvents();
    EXPECT_EQ(InkCount(GlyphOf("I")), inkI);
    EXPECT_EQ(Rows(GlyphOf("F")), Mirrored(f));
    main->UpdateCmdUI();
    MenuAction(ID_EDIT_UNDO)->trigger();
    PumpAppEvents();
    EXPECT_EQ(Rows(GlyphOf("F")), f);
}

TEST_F(EditingCommands, TheChartsContextMenuRunsTheTransformsOverTheSelection)
{
    ASSERT_NE(OpenFont(), nullptr);
    SelectLetters('A', 'Z');
    const std::vector<std::string> f = Rows(GlyphOf("F"));
    CFontView* view = fontFrame->GetFontView();
    const int32_t cell = doc->GetIndex().FindCellByText("F");
    const CRect r = view->CellRect(cell);
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(r.left + 2, r.top + 2));
    view->SendMessage(WM_RBUTTONUP, 0, MAKELPARAM(r.left + 2, r.top + 2));
    PumpAppEvents();
    QMenu* menu = ShownMenuWith(40501);
    ASSERT_NE(menu, nullptr);
    // The commands the chart's menu lists, each with its enabling.
    for (UINT id : {33002u, 57634u, 57637u, 3401u, 57632u, 32867u, 40539u, 40545u, 33080u, 3410u, 40509u})
        EXPECT_NE(FindMenuAction(menu, id), nullptr) << id;
    // Copy is there for the selection.
    EXPECT_TRUE(FindMenuAction(menu, 57634)->isEnabled());
    EXPECT_TRUE(FindMenuAction(menu, 40501)->isEnabled());
    FindMenuAction(menu, 40501)->trigger();
    menu->close();
    PumpAppEvents();
    EXPECT_EQ(Rows(GlyphOf("F")), Mirrored(f));
    // The selection is what right-clicking left: still A to Z.
    EXPECT_EQ(Rows(GlyphOf("A")).size(), f.size());
}

TEST_F(EditingCommands, PencilFromTheToolsBarDrawsInAGlyphWindow)
{
    ASSERT_NE(OpenFont(), nullptr);
    CGlyphDocFrame* frame = OpenGlyphWindow("A");
    ASSERT_NE(frame, nullptr);
    CGlyphDocView* view = frame->GetDocView();
    ASSERT_NE(view, nullptr);
    view->GetScroller()->SetZoom(8, nullptr);
    PumpAppEvents();
    QMenuBar* bar = main->MainWindow()->menuBar();
    EXPECT_TRUE(TopMenu(bar, "&Tools")->isVisible());
    EXPECT_FALSE(TopMenu(bar, "&Image")->isVisible());
    // The panels can be shown while a glyph window is active.
    main->UpdateCmdUI();
    for (UINT id : {ID_PALETTE_PANEL, ID_INFO_PANEL, ID_BRUSHES_PANEL, ID_TOOLOPTIONS_PANEL})
        EXPECT_TRUE(MenuAction(id)->isEnabled()) << id;
    MenuAction(ID_TOOLOPTIONS_PANEL)->trigger();
    EXPECT_TRUE(main->GetPanelFrame(CMainFrame::kToolOptions)->IsWindowVisible());

    QAction* pencil = BarAction(ID_VIEW_TOOLS, 3305);
    ASSERT_NE(pencil, nullptr);
    EXPECT_EQ(pencil->text(), "Pencil");
    EXPECT_TRUE(pencil->isEnabled());
    pencil->trigger();
    ASSERT_NE(view->GetCurrentTool(), nullptr);
    EXPECT_EQ(view->GetCurrentTool()->GetToolId(), 3305);
    main->UpdateCmdUI();
    EXPECT_TRUE(pencil->isChecked());

    const int before = InkCount(GlyphOf("A"));
    ClickPixel(view, 3, 4);
    EXPECT_EQ(InkCount(GlyphOf("A")), before + 1);
    // Undo from the Edit menu goes to the view.
    main->UpdateCmdUI();
    MenuAction(ID_EDIT_UNDO)->trigger();
    PumpAppEvents();
    view->SendMessage(WM_TIMER, kZoomDeferredTimer, 0);
    EXPECT_EQ(InkCount(GlyphOf("A")), before);

    // A font window again: the panels go grey and hide.
    fontFrame->MDIActivate();
    PumpAppEvents();
    main->UpdateCmdUI();
    EXPECT_FALSE(MenuAction(ID_PALETTE_PANEL)->isEnabled());
    EXPECT_FALSE(main->GetPanelFrame(CMainFrame::kToolOptions)->IsWindowVisible());
}

TEST_F(EditingCommands, LettersChooseToolsWhenLockedAndFindGlyphsWithoutBlankingTheCanvas)
{
    ASSERT_NE(OpenFont(), nullptr);
    CGlyphDocFrame* frame = OpenGlyphWindow("A");
    ASSERT_NE(frame, nullptr);
    CGlyphDocView* view = frame->GetDocView();
    view->SetFocus();
    PumpAppEvents();
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : view->GetSafeHwnd();
    const int painted = PaintedPixels(view);
    ASSERT_GT(painted, 0);
    const int zoom = view->GetZoom();

    // Unlocked, P finds glyph "p" and the canvas shows it.
    ASSERT_FALSE(view->KeysLockedFlag());
    PressKey(target, Qt::Key_P, "p");
    PumpAppEvents();
    EXPECT_EQ(frame->GetCurrentGlyph().glyph, Glyph("p"));
    EXPECT_GT(PaintedPixels(view), 0);
    EXPECT_EQ(view->GetZoom(), zoom);
    // The view keeps an image of the glyph's cell, with the glyph's ink.
    ASSERT_NE(view->GetImage(), nullptr);
    EXPECT_FALSE(view->GetImage()->IsEmpty());
    EXPECT_GT(view->GetImage()->Width(), 0);
    EXPECT_GT(view->GetZoomedSize().x, 0);

    // Locked (the bottom panel's button), P is the pencil and the glyph stays.
    EXPECT_TRUE(frame->OnCommand(51494));
    ASSERT_TRUE(view->KeysLockedFlag());
    PressKey(target, Qt::Key_P, "p");
    PumpAppEvents();
    ASSERT_NE(view->GetCurrentTool(), nullptr);
    EXPECT_EQ(view->GetCurrentTool()->GetToolId(), 3305);
    EXPECT_EQ(frame->GetCurrentGlyph().glyph, Glyph("p"));
    EXPECT_GT(PaintedPixels(view), 0);
    frame->OnCommand(51494);
}

TEST_F(EditingCommands, TheGlyphViewsContextMenuHoldsItsCommands)
{
    ASSERT_NE(OpenFont(), nullptr);
    CGlyphDocFrame* frame = OpenGlyphWindow("F");
    ASSERT_NE(frame, nullptr);
    CGlyphDocView* view = frame->GetDocView();
    const std::vector<std::string> f = Rows(GlyphOf("F"));
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    PumpAppEvents();
    QMenu* menu = ShownMenuWith(40512);
    ASSERT_NE(menu, nullptr);
    for (UINT id : {57634u, 57637u, 57632u, 57642u, 3405u, 3407u, 3409u, 40513u, 40516u, 33026u, 3410u, 40501u})
        EXPECT_NE(FindMenuAction(menu, id), nullptr) << id;
    EXPECT_TRUE(FindMenuAction(menu, 57642)->isEnabled());
    EXPECT_FALSE(FindMenuAction(menu, 3405)->isEnabled()); // no selection
    FindMenuAction(menu, 40501)->trigger();
    menu->close();
    PumpAppEvents();
    view->SendMessage(WM_TIMER, kZoomDeferredTimer, 0);
    EXPECT_NE(Rows(GlyphOf("F")), f);
}

// A glyph window of A stays open (or is closed with its cross) while the
// user goes back to the font window, selects A to Z and flips them from the
// menu: every selected glyph flips, and the font window stays in front.
TEST_F(EditingCommands, FontWindowCommandsActOnItsChartAfterAGlyphWindowHadTheFocus)
{
    for (const bool closeGlyphWindow : {false, true})
    {
        SCOPED_TRACE(closeGlyphWindow ? "glyph window closed" : "glyph window open");
        ASSERT_NE(OpenFont(), nullptr);
        CGlyphDocFrame* frame = OpenGlyphWindow("A");
        ASSERT_NE(frame, nullptr);
        frame->GetDocView()->SetFocus();
        PumpAppEvents();
        if (closeGlyphWindow)
        {
            frame->SendMessage(WM_CLOSE, 0, 0);
            PumpAppEvents();
        }
        // Back to the font window by its title bar.
        fontFrame->MDIActivate();
        PumpAppEvents();
        EXPECT_EQ(main->MDIGetActive(), static_cast<CMDIChildWnd*>(fontFrame));
        CFontView* view = fontFrame->GetFontView();
        const int32_t first = doc->GetIndex().FindCellByText("A");
        const int32_t last = doc->GetIndex().FindCellByText("Z");
        view->SelectCellRange(first, last, false, false, true);
        PumpAppEvents();
        std::map<std::string, std::vector<std::string>> before;
        for (char c = 'A'; c <= 'Z'; ++c)
            before[std::string(1, c)] = Rows(GlyphOf(std::string(1, c).c_str()));
        main->UpdateCmdUI();
        QAction* flip = MenuAction(40501);
        ASSERT_TRUE(flip->isEnabled());
        flip->trigger();
        PumpAppEvents();
        for (const auto& [name, rows] : before)
            EXPECT_EQ(Rows(GlyphOf(name.c_str())), Mirrored(rows)) << name;
        EXPECT_EQ(main->MDIGetActive(), static_cast<CMDIChildWnd*>(fontFrame));
        TArray<LDocument*>& docs = LDocument::AllDocuments();
        while (docs.GetCount() > 0)
            docs[docs.GetCount()]->AskSaveChanges(true, 0);
        PumpAppEvents();
    }
}

// An open menu takes its letters as mnemonics even where the window has
// one-letter tool keys: W in the glyph view's context menu is Open Font
// Window, not the Magic Wand.
TEST_F(EditingCommands, AnOpenMenuKeepsItsLettersFromTheToolKeys)
{
    ASSERT_NE(OpenFont(), nullptr);
    CGlyphDocFrame* frame = OpenGlyphWindow("A");
    ASSERT_NE(frame, nullptr);
    CGlyphDocView* view = frame->GetDocView();
    view->SetFocus();
    PumpAppEvents();
    ASSERT_TRUE(frame->OnCommand(51494)); // the keyboard lock: letters are tool keys
    ASSERT_TRUE(view->KeysLockedFlag());
    ASSERT_NE(view->GetCurrentTool(), nullptr);
    const int tool = view->GetCurrentTool()->GetToolId();
    ASSERT_NE(tool, 1438);
    view->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(20, 20));
    PumpAppEvents();
    QMenu* menu = ShownMenuWith(33026);
    ASSERT_NE(menu, nullptr);
    PressKey(menu, Qt::Key_W, "w");
    PumpAppEvents();
    EXPECT_FALSE(menu->isVisible());
    ASSERT_NE(view->GetCurrentTool(), nullptr);
    EXPECT_EQ(view->GetCurrentTool()->GetToolId(), tool) << "W chose a tool while the menu was open";
    EXPECT_EQ(main->MDIGetActive(), static_cast<CMDIChildWnd*>(fontFrame)) << "Open Font Window did not run";
    frame->OnCommand(51494);
}
