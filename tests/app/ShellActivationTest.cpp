// The running program and its windows as the shell and the user switch
// between them: a path that is open already (from the shell, File > Open or
// Recent Files) brings its own window to the front; a path handed over to a
// minimised program shows the main window again as it was shown; the main
// window's focus comes back when the program is active again, but never
// takes the activation from a window made active meanwhile; the Window menu
// lists the open windows.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/Resources.h"
#include "app/application/CMainFrame.h"
#include "app/application/WindowFactories.h"
#include "core/LDocument.h"
#include "core/StatusViewer.h"
#include "fontdoc/CFamilyDocument.h"

namespace fs = std::filesystem;

namespace
{
void ApplicationBecomes(Qt::ApplicationState state)
{
    QApplicationStateChangeEvent event(state);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
}

class ShellActivation : public ::testing::Test, protected RunningApp
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartApp({.services = &services, .appFontDocServices = true}));
        Main()->resize(1000, 700);
    }
    void TearDown() override { StopApp(); }

    QMainWindow* Main() { return t.App().m_pMainFrame->MainWindow(); }
    CMainFrame* Frame() { return t.App().m_pMainFrame; }

    // A copy of a font of the test data in the test folder.
    fs::path Font(const std::string& fixture, const std::string& name)
    {
        const fs::path path = t.Folder().Path() / name;
        fs::copy_file(fs::path(PM_TEST_DATA) / "formats" / "sfnt" / fixture, path,
                      fs::copy_options::overwrite_existing);
        return path;
    }
    // A project of one family with the font at fonts/fixed.bdf.
    fs::path Project()
    {
        fs::create_directories(t.Folder().Path() / "fonts");
        Font("misc6x10.bdf", "fonts/fixed.bdf");
        const fs::path path = t.Folder().Path() / "demo.fnp";
        std::ofstream(path, std::ios::binary)
            << "STARTPROJECT 1.0\nPROJECT demo\nFAMILIES 1 1\nFAMILY Fixed\nENCODING cp1252\nMSCHARSET 0\n"
               "FONDID 1000\nEXPANDED 1\nSTYLE 0\nEXPANDED 1\nFONT Fixed 10\nLOCATION fonts/fixed.bdf\n"
               "NFNTINFO 128 1000 0\nTYPE 1413830740\nSIZE 10\nCOLORS 1\nGRAYSCALED 0\nEMBEDDED 0\nENDFONT\n"
               "ENDPROJECT\n";
        return path;
    }
    static CMDIChildWnd* WindowOf(const fs::path& path)
    {
        LDocument* document = FindDocumentByPath(path);
        return document ? dynamic_cast<CMDIChildWnd*>(static_cast<CWnd*>(document->GetDocumentWindow())) : nullptr;
    }
    static int Windows() { return int(CPixmarque::Get()->m_pMainFrame->MDIChildren().size()); }
    QMenu* WindowMenu()
    {
        for (QAction* top : Main()->menuBar()->actions())
            if (top->menu() && top->text() == "&Window")
                return top->menu();
        return nullptr;
    }
    // The Window menu's entries of the open windows, as it shows them.
    std::vector<QAction*> WindowEntries()
    {
        QMenu* menu = WindowMenu();
        if (!menu)
            return {};
        menu->popup(QPoint(0, 0));
        PumpAppEvents();
        menu->hide();
        std::vector<QAction*> entries;
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->text().startsWith('&') && action->text().at(1).isDigit())
                entries.push_back(action);
        return entries;
    }
    // The main frame's focus timer through all its ticks.
    void RunFocusTimer()
    {
        for (int tick = 0; tick < 12; ++tick) {
            Frame()->SendMessage(WM_TIMER, 38, 0);
            PumpAppEvents();
        }
    }

    RecordingServices services;
};
} // namespace

TEST_F(ShellActivation, APathOpenAlreadyBringsItsOwnWindowToTheFront)
{
    const fs::path a = Font("misc6x10.bdf", "a.bdf"), b = Font("misc4x6.bdf", "b.bdf"), p = Project();
    for (const fs::path& path : {a, b, p}) {
        ASSERT_EQ(t.App().OpenPath(path.string()), 1) << path;
        PumpAppEvents();
        ASSERT_NE(WindowOf(path), nullptr) << path;
    }
    const int windows = Windows();
    const int documents = LDocument::AllDocuments().GetCount();
    ASSERT_EQ(Frame()->MDIGetActive(), WindowOf(p));

    const struct
    {
        const char* how;
        fs::path path;
        bool minimised;
    } cases[] = {{"font", a, false}, {"minimised font", b, true}, {"project", p, false}, {"font again", a, false}};
    for (const auto& c : cases) {
        // The one asked for maybe minimised, another window the active one.
        if (c.minimised)
            WindowOf(c.path)->SubWindow()->showMinimized();
        PumpAppEvents();
        for (CMDIChildWnd* other : Frame()->MDIChildren())
            if (other != WindowOf(c.path)) {
                other->MDIActivate();
                break;
            }
        PumpAppEvents();
        ASSERT_NE(Frame()->MDIGetActive(), WindowOf(c.path)) << c.how;
        EXPECT_EQ(t.App().OpenPath(c.path.string()), 1) << c.how;
        PumpAppEvents();
        EXPECT_EQ(Frame()->MDIGetActive(), WindowOf(c.path)) << c.how;
        EXPECT_FALSE(WindowOf(c.path)->SubWindow()->isMinimized()) << c.how;
        EXPECT_TRUE(WindowOf(c.path)->IsWindowVisible()) << c.how;
        EXPECT_EQ(Windows(), windows) << c.how << ": opened again";
        EXPECT_EQ(LDocument::AllDocuments().GetCount(), documents) << c.how << ": opened again";
    }

    // Recent Files goes the same way.
    const std::vector<std::string> recent = t.App().m_recentFiles;
    const auto at = std::find(recent.begin(), recent.end(), b.string());
    ASSERT_NE(at, recent.end());
    WindowOf(a)->MDIActivate();
    Frame()->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + UINT(at - recent.begin()), 0);
    PumpAppEvents();
    EXPECT_EQ(Frame()->MDIGetActive(), WindowOf(b));
    EXPECT_EQ(Windows(), windows);
    EXPECT_TRUE(services.texts.empty()) << services.texts.front();
}

TEST_F(ShellActivation, APathHandedToAMinimisedProgramShowsTheMainWindowAsItWasShown)
{
    const fs::path a = Font("misc6x10.bdf", "a.bdf"), b = Font("misc4x6.bdf", "b.bdf");
    Main()->showMinimized();
    PumpAppEvents();
    ASSERT_TRUE(Main()->isMinimized());
    EXPECT_EQ(t.App().OpenFromShell(a.string()), 1);
    PumpAppEvents();
    EXPECT_FALSE(Main()->isMinimized());
    EXPECT_FALSE(Main()->isMaximized());
    EXPECT_TRUE(Main()->isVisible());
    ASSERT_NE(WindowOf(a), nullptr);
    EXPECT_EQ(Frame()->MDIGetActive(), WindowOf(a));

    // Once maximised, the main window comes back maximised; the open-by-DDE
    // command takes the same way, and the open font comes to the front.
    // (The frame hears it as the window system reports a maximised window.)
    Frame()->SendMessage(WM_SIZE, SIZE_MAXIMIZED, MAKELPARAM(800, 600));
    ASSERT_EQ(Frame()->GetShowCommand(), SW_SHOWMAXIMIZED);
    ASSERT_EQ(t.App().OpenPath(b.string()), 1);
    PumpAppEvents();
    Main()->showNormal();
    Main()->showMinimized();
    PumpAppEvents();
    EXPECT_TRUE(t.App().OnDDECommand("[open(\"" + a.string() + "\")]"));
    PumpAppEvents();
    EXPECT_FALSE(Main()->isMinimized());
    EXPECT_TRUE(Main()->isMaximized());
    EXPECT_EQ(Frame()->MDIGetActive(), WindowOf(a));
    EXPECT_EQ(Windows(), 2);
    EXPECT_TRUE(services.texts.empty()) << services.texts.front();
}

TEST_F(ShellActivation, TheMainWindowGetsItsFocusBackWhenTheProgramIsActiveAgain)
{
    const fs::path a = Font("misc6x10.bdf", "a.bdf"), b = Font("misc4x6.bdf", "b.bdf");
    ASSERT_EQ(t.App().OpenPath(a.string()), 1);
    ASSERT_EQ(t.App().OpenPath(b.string()), 1);
    PumpAppEvents();
    WindowOf(a)->MDIActivate();
    PumpAppEvents();
    QWidget* had = QApplication::focusWidget();
    ASSERT_NE(had, nullptr);
    ASSERT_TRUE(WindowOf(a)->SubWindow()->isAncestorOf(had));

    ApplicationBecomes(Qt::ApplicationActive);
    ApplicationBecomes(Qt::ApplicationInactive);
    // Meanwhile the focus went astray, the same window still the active one.
    had->clearFocus();
    PumpAppEvents();
    ASSERT_NE(QApplication::focusWidget(), had);
    ASSERT_EQ(Frame()->MDIGetActive(), WindowOf(a));
    ApplicationBecomes(Qt::ApplicationActive);
    // The frame's timer gives it back on its next tick, for about a second.
    Frame()->SendMessage(WM_TIMER, 38, 0);
    EXPECT_EQ(QApplication::focusWidget(), had);
    for (int tick = 0; tick < 11; ++tick)
        Frame()->SendMessage(WM_TIMER, 38, 0);
    // Then the user's choice stands.
    WindowOf(b)->MDIActivate();
    PumpAppEvents();
    QWidget* chosen = QApplication::focusWidget();
    Frame()->SendMessage(WM_TIMER, 38, 0);
    EXPECT_EQ(QApplication::focusWidget(), chosen);
}

// A window made active while the program is not the active application (a
// file handed over, opened by DDE or dropped, a window open already or
// from Recent Files), or right after it became active again (the Window
// menu), or by a file opened in the active program, stays the active one
// when the program is active: in front, with the focus and the Window
// menu's check. The focus the program had before does not take it back.
TEST_F(ShellActivation, AWindowMadeActiveMeanwhileKeepsTheActivation)
{
    const fs::path a = Font("misc6x10.bdf", "a.bdf"), b = Font("misc4x6.bdf", "b.bdf");
    const auto recentB = [&] {
        const std::vector<std::string>& recent = t.App().m_recentFiles;
        const auto at = std::find(recent.begin(), recent.end(), b.string());
        ASSERT_NE(at, recent.end());
        Frame()->SendMessage(WM_COMMAND, ID_FILE_MRU_FILE1 + UINT(at - recent.begin()), 0);
    };
    const auto windowMenuB = [&] {
        for (QAction* entry : WindowEntries())
            if (entry->text().endsWith(WindowOf(b)->SubWindow()->windowTitle().replace('&', "&&")))
                entry->trigger();
    };
    enum When { WhileLeft, OnReturn, WhileActive };
    const struct
    {
        const char* how;
        bool open; // b has a window already
        When when;
        std::function<void()> bring;
    } cases[] = {
        {"handed over", false, WhileLeft, [&] { t.App().OpenFromShell(b.string()); }},
        {"open by DDE", false, WhileLeft, [&] { t.App().OnDDECommand("[open(\"" + b.string() + "\")]"); }},
        {"dropped", false, WhileLeft, [&] { Frame()->OnDropFiles({b.string()}); }},
        {"handed over, open already", true, WhileLeft, [&] { t.App().OpenFromShell(b.string()); }},
        {"Recent Files", true, WhileLeft, recentB},
        {"Window menu", true, OnReturn, windowMenuB},
        {"opened in the active program", false, WhileActive, [&] { t.App().OpenPath(b.string()); }},
        {"opened under a progress window", false, WhileActive,
         [&] {
             SProgressOpen open;
             open.text = "Working";
             Frame()->SendMessage(kMsgProgress, 5, reinterpret_cast<LPARAM>(&open));
             t.App().OpenPath(b.string());
             Frame()->SendMessage(kMsgProgress, 6, 0);
         }},
    };
    Main()->show();
    for (const auto& c : cases) {
        CloseAllDocuments();
        ASSERT_EQ(t.App().OpenPath(a.string()), 1) << c.how;
        if (c.open)
            ASSERT_EQ(t.App().OpenPath(b.string()), 1) << c.how;
        PumpAppEvents();
        Main()->activateWindow();
        WindowOf(a)->MDIActivate();
        PumpAppEvents();
        QWidget* had = QApplication::focusWidget();
        ASSERT_TRUE(had && WindowOf(a)->SubWindow()->isAncestorOf(had)) << c.how;

        ApplicationBecomes(Qt::ApplicationActive);
        if (c.when != WhileActive)
            ApplicationBecomes(Qt::ApplicationInactive);
        if (c.when != OnReturn)
            c.bring();
        PumpAppEvents();
        ApplicationBecomes(Qt::ApplicationActive);
        if (c.when == OnReturn)
            c.bring();
        PumpAppEvents();
        RunFocusTimer();

        CMDIChildWnd* wanted = WindowOf(b);
        ASSERT_NE(wanted, nullptr) << c.how;
        EXPECT_EQ(Frame()->MDIGetActive(), wanted) << c.how;
        EXPECT_EQ(Frame()->MDIClient()->subWindowList(QMdiArea::StackingOrder).back(), wanted->SubWindow())
            << c.how << ": not in front";
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && wanted->SubWindow()->isAncestorOf(focus)) << c.how << ": the focus is elsewhere";
        int checked = 0;
        for (QAction* entry : WindowEntries())
            if (entry->isChecked()) {
                ++checked;
                EXPECT_TRUE(entry->text().endsWith(wanted->SubWindow()->windowTitle().replace('&', "&&")))
                    << c.how << ": the Window menu checks " << entry->text().toStdString();
            }
        EXPECT_EQ(checked, 1) << c.how;
        EXPECT_EQ(Windows(), 2) << c.how;
    }
    EXPECT_TRUE(services.texts.empty()) << services.texts.front();
}

TEST_F(ShellActivation, TheWindowMenuListsTheOpenWindowsAndActivatesTheChosenOne)
{
    const fs::path a = Font("misc6x10.bdf", "a.bdf"), b = Font("misc4x6.bdf", "b.bdf");
    ASSERT_EQ(t.App().OpenPath(a.string()), 1);
    ASSERT_EQ(t.App().OpenPath(b.string()), 1);
    PumpAppEvents();
    QMenu* menu = nullptr;
    for (QAction* top : Main()->menuBar()->actions())
        if (top->menu() && top->text() == "&Window")
            menu = top->menu();
    ASSERT_NE(menu, nullptr);
    menu->popup(QPoint(0, 0));
    PumpAppEvents();
    menu->hide();
    std::vector<QAction*> entries;
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->text().startsWith('&') && action->text().at(1).isDigit())
            entries.push_back(action);
    ASSERT_EQ(entries.size(), 2u);
    const QString titleA = WindowOf(a)->SubWindow()->windowTitle().replace('&', "&&");
    const QString titleB = WindowOf(b)->SubWindow()->windowTitle().replace('&', "&&");
    EXPECT_EQ(entries[0]->text(), "&1 " + titleA);
    EXPECT_EQ(entries[1]->text(), "&2 " + titleB);
    EXPECT_FALSE(entries[0]->isChecked());
    EXPECT_TRUE(entries[1]->isChecked());
    entries[0]->trigger();
    PumpAppEvents();
    EXPECT_EQ(Frame()->MDIGetActive(), WindowOf(a));
}
