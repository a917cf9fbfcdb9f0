// Idle work runs when the event loop is about to wait after input or a
// message of the program, once per batch, and never on a clock; what the
// work itself causes is no news; work goes with its context.
#include <gtest/gtest.h>

#include <memory>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QWidget>

#include "platform/CWnd.h"
#include "platform/IdleWork.h"
#include "tests/platform/PlatformTestApp.h"

// The shortcut path of a key press, as the window system takes it (exported by Qt GUI).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false,
                                               ushort count = 1);

namespace {

// One turn of the event loop that may wait: a zero timer (no news itself)
// ends the wait at once.
void TurnLoop()
{
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(0);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

class CountingWnd : public CWnd
{
public:
    int timers = 0;
    void OnTimer(UINT) { ++timers; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CountingWnd, CWnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

} // namespace

TEST(IdleWork, RunsAfterInputAndMessagesOnlyWhenTheLoopWaits)
{
    EnsureApp();
    ASSERT_NE(QAbstractEventDispatcher::instance(), nullptr);
    auto context = std::make_unique<QObject>();
    int runs = 0;
    IdleWork::Add(context.get(), [&] { ++runs; });
    IdleWork::Run();
    ASSERT_EQ(runs, 1);
    EXPECT_FALSE(IdleWork::Pending());

    // Nothing happened: the loop waits without running the work.
    for (int i = 0; i < 3; ++i)
        TurnLoop();
    EXPECT_EQ(runs, 1);

    // A key press is news; the work runs when the loop next waits, once.
    QWidget widget;
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QApplication::sendEvent(&widget, &key);
    EXPECT_TRUE(IdleWork::Pending());
    EXPECT_EQ(runs, 1);
    TurnLoop();
    EXPECT_EQ(runs, 2);
    TurnLoop();
    EXPECT_EQ(runs, 2);

    // A posted message and a timer message are news too.
    CountingWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 50, 50), nullptr, 0));
    IdleWork::Run();
    const int before = runs;
    wnd.PostMessage(WM_NULL, 0, 0);
    TurnLoop();
    TurnLoop();
    EXPECT_EQ(runs, before + 1);
    wnd.SetTimer(7, 0);
    while (wnd.timers == 0)
        TurnLoop();
    wnd.KillTimer(7);
    TurnLoop();
    EXPECT_EQ(runs, before + 2);
    // A timer that only redraws (an animation's step) is no news.
    wnd.SetTimer(8, 0, false);
    while (wnd.timers < 3)
        TurnLoop();
    EXPECT_EQ(wnd.RunningTimerCount(), 1);
    wnd.KillTimer(8);
    EXPECT_EQ(wnd.RunningTimerCount(), 0);
    TurnLoop();
    EXPECT_EQ(runs, before + 2);
    wnd.DestroyWindow();

    // What the work does itself is no news.
    IdleWork::Add(context.get(), [] { IdleWork::Request(); });
    IdleWork::Run();
    EXPECT_FALSE(IdleWork::Pending());

    // The work goes with its context.
    context.reset();
    const int last = runs;
    IdleWork::Request();
    TurnLoop();
    EXPECT_EQ(runs, last);
}

// Another program taking the clipboard is news, and the shortcut of a
// command that what it offers enables works at the first press, before the
// loop has waited: the key finds the states the news left.
TEST(IdleWork, ClipboardChangesAreNewsThatShortcutsSee)
{
    EnsureApp();
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    const QString format = QStringLiteral("application/x-pixmarque-test-pairs");
    QWidget window;
    QAction paste(QStringLiteral("Paste"), &window);
    paste.setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    window.addAction(&paste);
    int pasted = 0;
    QObject::connect(&paste, &QAction::triggered, [&] { ++pasted; });
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    auto context = std::make_unique<QObject>();
    IdleWork::Add(context.get(), [&] {
        const QMimeData* data = clipboard->mimeData();
        paste.setEnabled(data && data->hasFormat(format));
    });
    clipboard->clear();
    TurnLoop();
    IdleWork::Run();
    ASSERT_FALSE(paste.isEnabled());

    auto* offered = new QMimeData;
    offered->setData(format, QByteArray("U0041 U0056 -120\n"));
    clipboard->setMimeData(offered);
    EXPECT_TRUE(IdleWork::Pending()) << "a new clipboard is news";
    EXPECT_TRUE(qt_sendShortcutOverrideEvent(&window, 0, Qt::Key_V, Qt::ControlModifier));
    EXPECT_EQ(pasted, 1) << "the first press of the key pastes";
    EXPECT_TRUE(paste.isEnabled());

    // Emptied again: the key does nothing.
    clipboard->clear();
    qt_sendShortcutOverrideEvent(&window, 0, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(pasted, 1);
    EXPECT_FALSE(paste.isEnabled());
    window.hide();
}
