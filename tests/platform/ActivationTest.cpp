// The program's activation as the windows meet it: Qt's application state
// reaches every top-level window as WM_ACTIVATEAPP, a minimised window is
// shown again, the MDI frame's window menu lists and activates the children,
// a closed child hands the activation back to the one active before it, and
// a second instance leaves the hand-off name to the first.
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QApplicationStateChangeEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <gtest/gtest.h>

#include "platform/CFrameWnd.h"
#include "platform/CSingleInstance.h"
#include "platform/CToolBarKit.h"
#include "platform/CWinApp.h"

#include "PlatformTestApp.h"

namespace
{
// Qt's own notice of a change of the application state, as the platform
// integration sends it to the application object.
void ApplicationBecomes(Qt::ApplicationState state)
{
    QApplicationStateChangeEvent event(state);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &event);
}

// A top-level window that records WM_ACTIVATEAPP; it may destroy another
// window when the program is deactivated.
class ActivationProbe : public CWnd
{
public:
    void OnActivateApp(bool active)
    {
        log.push_back(active ? 1 : 0);
        if (!active && victim)
            victim->DestroyWindow();
    }
    std::vector<int> log;
    CWnd* victim = nullptr;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ActivationProbe, CWnd)
ON_WM_ACTIVATEAPP()
END_MESSAGE_MAP()

// An MDI frame whose menu bar holds a window menu.
const MENUITEMDEF kMenus[] = {
    {0, 0, "&File"},
    {1, 57601, "&Open..."},
    {0, 0, "&Window"},
    {1, 0xE132, "&Cascade"},
    {1, 0xE133, "&Tile"},
    {-1, 0, nullptr},
};

// The entries the window menu shows after its own items.
std::vector<QAction*> ChildEntries(QMenu* menu)
{
    std::vector<QAction*> entries;
    bool after = false;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            after = true;
            continue;
        }
        if (after)
            entries.push_back(a);
    }
    return entries;
}

QMenu* WindowMenu(CMDIFrameWnd& main)
{
    for (QAction* top : main.MainWindow()->menuBar()->actions())
        if (top->menu() && top->text() == "&Window")
            return top->menu();
    return nullptr;
}

std::vector<QAction*> OpenWindowMenu(CMDIFrameWnd& main)
{
    QMenu* menu = WindowMenu(main);
    if (!menu)
        return {};
    menu->popup(QPoint(0, 0));
    QApplication::processEvents();
    menu->hide();
    return ChildEntries(menu);
}
} // namespace

TEST(Activation, EveryTopLevelWindowHearsTheApplicationStateChange)
{
    EnsureApp();
    CWinApp app("activation");
    ActivationProbe shown, hidden, doomed;
    ASSERT_TRUE(shown.CreateEx(0, nullptr, "shown", WS_VISIBLE, CRect(0, 0, 100, 80), nullptr, 0));
    ASSERT_TRUE(hidden.CreateEx(0, nullptr, "hidden", 0, CRect(0, 0, 100, 80), nullptr, 0));
    ASSERT_TRUE(doomed.CreateEx(0, nullptr, "doomed", WS_VISIBLE, CRect(0, 0, 100, 80), nullptr, 0));
    // Whichever hears the deactivation first closes the doomed window: the
    // others still hear it, and the closed one is passed over.
    shown.victim = &doomed;
    hidden.victim = &doomed;
    ApplicationBecomes(Qt::ApplicationActive);
    shown.log.clear();
    hidden.log.clear();
    doomed.log.clear();

    ApplicationBecomes(Qt::ApplicationInactive);
    ApplicationBecomes(Qt::ApplicationHidden); // still not active: nothing new
    ApplicationBecomes(Qt::ApplicationActive);
    ApplicationBecomes(Qt::ApplicationActive);
    EXPECT_EQ(shown.log, (std::vector<int>{0, 1}));
    EXPECT_EQ(hidden.log, (std::vector<int>{0, 1}));
    EXPECT_FALSE(doomed.IsWindow());
    EXPECT_LE(doomed.log.size(), 1u);
    shown.DestroyWindow();
    hidden.DestroyWindow();
}

TEST(Activation, ShowCommandsRestoreAMinimisedWindowAsWindowsDoes)
{
    EnsureApp();
    const struct
    {
        int command;
        bool minimised, maximised;
    } cases[] = {
        {SW_SHOWNORMAL, false, false},
        {SW_RESTORE, false, false},
        {SW_SHOWMAXIMIZED, false, true},
        {SW_SHOW, true, false},
    };
    for (const auto& c : cases) {
        CWnd window;
        ASSERT_TRUE(window.CreateEx(0, nullptr, "window", WS_VISIBLE, CRect(0, 0, 120, 90), nullptr, 0));
        window.GetSafeHwnd()->showMinimized();
        ASSERT_TRUE(window.GetSafeHwnd()->isMinimized());
        window.ShowWindow(c.command);
        EXPECT_EQ(window.GetSafeHwnd()->isMinimized(), c.minimised) << "show command " << c.command;
        EXPECT_EQ(window.GetSafeHwnd()->isMaximized(), c.maximised) << "show command " << c.command;
        EXPECT_TRUE(window.IsWindowVisible());
        window.DestroyWindow();
    }
}

TEST(Activation, TheWindowMenuListsTheChildrenAndActivatesTheChosenOne)
{
    EnsureApp();
    CMDIFrameWnd main;
    ASSERT_TRUE(main.Create("main"));
    ASSERT_TRUE(main.LoadMenuBar(kMenus));
    main.GetSafeHwnd()->resize(800, 600);
    main.ShowWindow(SW_SHOWNORMAL);
    ASSERT_NE(WindowMenu(main), nullptr);
    EXPECT_TRUE(OpenWindowMenu(main).empty()) << "no child, no list";

    CMDIChildWnd alpha, beta, gamma;
    ASSERT_TRUE(alpha.Create(&main, "Alpha"));
    ASSERT_TRUE(beta.Create(&main, "Bold & Wide"));
    ASSERT_TRUE(gamma.Create(&main, "Gamma"));
    alpha.MDIActivate();
    std::vector<QAction*> entries = OpenWindowMenu(main);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]->text(), "&1 Alpha");
    EXPECT_EQ(entries[1]->text(), "&2 Bold && Wide");
    EXPECT_EQ(entries[2]->text(), "&3 Gamma");
    EXPECT_TRUE(entries[0]->isChecked());
    EXPECT_FALSE(entries[1]->isChecked() || entries[2]->isChecked());

    // A minimised child chosen comes back and is the active one.
    gamma.SubWindow()->showMinimized();
    entries[2]->trigger();
    EXPECT_EQ(main.MDIGetActive(), &gamma);
    EXPECT_FALSE(gamma.SubWindow()->isMinimized());
    entries = OpenWindowMenu(main);
    ASSERT_EQ(entries.size(), 3u) << "opened again, the menu lists each child once";
    EXPECT_TRUE(entries[2]->isChecked());
    EXPECT_EQ(WindowMenu(main)->actions().front()->text(), "&Cascade");

    // The entries are no commands: the customisation lists do not take them.
    for (const SMenuCommand& c : CollectMenuCommands(main.MainWindow()->menuBar()))
        EXPECT_NE(c.text.substr(0, 2), "1 ") << c.text;

    // Nine at most, and a closed child leaves the list.
    std::vector<std::unique_ptr<CMDIChildWnd>> more;
    for (int i = 0; i < 7; ++i) {
        more.push_back(std::make_unique<CMDIChildWnd>());
        ASSERT_TRUE(more.back()->Create(&main, "More " + std::to_string(i)));
    }
    entries = OpenWindowMenu(main);
    ASSERT_EQ(entries.size(), 9u);
    EXPECT_EQ(entries[8]->text(), "&9 More 5");
    beta.DestroyWindow();
    entries = OpenWindowMenu(main);
    ASSERT_EQ(entries.size(), 9u);
    EXPECT_EQ(entries[1]->text(), "&2 Gamma");
    EXPECT_EQ(entries[8]->text(), "&9 More 6");
    // An entry of a child closed while the menu was shut does nothing.
    QAction* stale = entries[1];
    gamma.DestroyWindow();
    CMDIChildWnd* active = main.MDIGetActive();
    stale->trigger();
    EXPECT_EQ(main.MDIGetActive(), active);
    for (auto& m : more)
        m->DestroyWindow();
    alpha.DestroyWindow();
    main.DestroyWindow();
}

TEST(Activation, AClosedChildHandsTheActivationToTheOneActiveBeforeIt)
{
    EnsureApp();
    CMDIFrameWnd main;
    ASSERT_TRUE(main.Create("main"));
    main.GetSafeHwnd()->resize(800, 600);
    main.ShowWindow(SW_SHOWNORMAL);
    // A project window made first, a font window, then a glyph window of
    // the font: closing the glyph window gives the font window back.
    CMDIChildWnd project, font, glyph, other;
    ASSERT_TRUE(project.Create(&main, "project"));
    ASSERT_TRUE(other.Create(&main, "other"));
    ASSERT_TRUE(font.Create(&main, "font"));
    ASSERT_TRUE(glyph.Create(&main, "glyph"));
    EXPECT_EQ(main.MDIGetActive(), &glyph);
    glyph.SendMessage(WM_CLOSE);
    QApplication::processEvents();
    EXPECT_EQ(main.MDIGetActive(), &font);
    other.MDIActivate();
    font.MDIActivate();
    font.DestroyWindow();
    QApplication::processEvents();
    EXPECT_EQ(main.MDIGetActive(), &other);
    other.DestroyWindow();
    project.DestroyWindow();
    main.DestroyWindow();
}

// A long operation under a modal dialog disables the children and enables
// them again (the progress lock); when the dialog goes, the child that was
// active is active again, with the focus, and not the child the focus chain
// reaches first.
TEST(Activation, TheActiveChildStaysActiveWhenTheFrameIsActiveAgain)
{
    EnsureApp();
    CMDIFrameWnd main;
    ASSERT_TRUE(main.Create("main"));
    main.GetSafeHwnd()->resize(800, 600);
    main.ShowWindow(SW_SHOWNORMAL);
    main.GetSafeHwnd()->activateWindow();
    CMDIChildWnd project, font;
    ASSERT_TRUE(project.Create(&main, "project", new QLineEdit));
    ASSERT_TRUE(font.Create(&main, "font", new QLineEdit));
    font.MDIActivate();
    font.Content()->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(main.MDIGetActive(), &font);

    for (const bool lock : {false, true}) {
        QDialog dialog(main.GetSafeHwnd());
        dialog.setModal(true);
        dialog.show();
        dialog.activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), &dialog);
        if (lock) {
            for (CMDIChildWnd* child : main.MDIChildren())
                child->EnableWindow(FALSE);
            QApplication::processEvents();
            for (CMDIChildWnd* child : main.MDIChildren())
                child->EnableWindow(TRUE);
        }
        dialog.hide();
        main.GetSafeHwnd()->activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), main.GetSafeHwnd());
        EXPECT_EQ(main.MDIGetActive(), &font) << (lock ? "with" : "without") << " the lock";
        EXPECT_TRUE(font.Content()->hasFocus()) << (lock ? "with" : "without") << " the lock";
    }
    font.DestroyWindow();
    project.DestroyWindow();
    main.DestroyWindow();
}

TEST(SingleInstance, ASecondInstanceLeavesTheNameToTheFirst)
{
    EnsureApp();
    const std::string name = "pm-test-second-" + std::to_string(getpid());
    std::vector<std::string> got;
    CSingleInstance first(name);
    ASSERT_TRUE(first.Listen([&](const std::string& p) { got.push_back(p); }));
    {
        // A second start without paths runs beside the first, without the name.
        CSingleInstance second(name);
        EXPECT_TRUE(second.Answers());
        EXPECT_FALSE(second.Listen([](const std::string&) {}));
    }
    // With the second gone, a third start's paths still reach the first.
    CSingleInstance third(name);
    bool sent = false;
    QTimer::singleShot(0, [&] { sent = third.HandOff({"/fonts/a.bdf"}); });
    QElapsedTimer timer;
    timer.start();
    while (got.empty() && timer.elapsed() < 45000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(sent);
    EXPECT_EQ(got, (std::vector<std::string>{"/fonts/a.bdf"}));
}

TEST(SingleInstance, ANameLeftByAnInstanceThatDiedIsTakenOver)
{
    EnsureApp();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pm-stale-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string name = (folder / "pixmarque").string();
    // A socket bound and closed without its file removed, as a killed
    // instance leaves it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, name.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(std::filesystem::exists(name));

    CSingleInstance instance(name);
    EXPECT_FALSE(instance.Answers());
    EXPECT_FALSE(CSingleInstance(name).HandOff({"/fonts/lost.bdf"}, 200)) << "nobody took the paths";
    std::vector<std::string> got;
    EXPECT_TRUE(instance.Listen([&](const std::string& p) { got.push_back(p); }));
    CSingleInstance other(name);
    EXPECT_TRUE(other.Answers());
    // A start's hand-off reaches the new holder of the name.
    EXPECT_TRUE(other.HandOff({"/fonts/kept.bdf"}));
    QElapsedTimer timer;
    timer.start();
    while (got.empty() && timer.elapsed() < 45000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(got, (std::vector<std::string>{"/fonts/kept.bdf"}));
    std::filesystem::remove_all(folder);
}
