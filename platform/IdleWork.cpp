#include "platform/IdleWork.h"

#include <utility>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QPointer>

namespace {

struct SWork
{
    QPointer<QObject> context;
    std::function<void()> work;
};

// Watches the events of the whole program for input and for the window
// system's and the program's own messages; runs the work before the loop
// waits.
class IdleWatcher : public QObject
{
public:
    IdleWatcher()
    {
        QCoreApplication::instance()->installEventFilter(this);
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this]() {
                if (mPending)
                    RunWork();
            });
        // Another program taking the clipboard is news too: the states of
        // the paste commands follow what it offers.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            if (QClipboard* clipboard = QGuiApplication::clipboard())
                connect(clipboard, &QClipboard::dataChanged, this, [this]() { Request(); });
    }

    void Add(QObject* context, std::function<void()> work)
    {
        mWork.push_back({context, std::move(work)});
        mPending = true;
    }
    void Request()
    {
        if (!mRunning)
            mPending = true;
    }
    bool Pending() const { return mPending; }

    void RunWork()
    {
        if (mRunning)
            return;
        mPending = false;
        mRunning = true;
        // Work may add work or destroy contexts: walk a copy.
        std::vector<SWork> work = mWork;
        for (SWork& w : work)
            if (w.context)
                w.work();
        std::erase_if(mWork, [](const SWork& w) { return !w.context; });
        mRunning = false;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A key that may be a command's shortcut finds the commands' states
        // as the news before it left them, as the menus do when they open.
        if (event->type() == QEvent::ShortcutOverride && mPending)
            RunWork();
        if (!mPending && IsNews(event->type()))
            Request();
        return false;
    }

private:
    // Input, activation, windows closing, and calls and data arriving; not
    // painting, layout, pointer motion or the toolkit's own timers.
    static bool IsNews(QEvent::Type type)
    {
        switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::DragEnter:
        case QEvent::DragLeave:
        case QEvent::Drop:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchEnd:
        case QEvent::Close:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::ApplicationStateChange:
        case QEvent::MetaCall:
        case QEvent::SockAct:
        case QEvent::Clipboard:
        case QEvent::FileOpen:
            return true;
        default:
            return type >= QEvent::User && type <= QEvent::MaxUser;
        }
    }

    std::vector<SWork> mWork;
    bool mPending = false;
    bool mRunning = false;
};

IdleWatcher* Watcher()
{
    static QPointer<IdleWatcher> watcher;
    if (!watcher && QCoreApplication::instance()) {
        watcher = new IdleWatcher;
        watcher->setParent(QCoreApplication::instance());
    }
    return watcher.data();
}

} // namespace

namespace IdleWork
{

void Add(QObject* context, std::function<void()> work)
{
    if (IdleWatcher* w = Watcher(); w && context)
        w->Add(context, std::move(work));
}

void Request()
{
    if (IdleWatcher* w = Watcher())
        w->Request();
}

bool Pending()
{
    IdleWatcher* w = Watcher();
    return w && w->Pending();
}

void Run()
{
    if (IdleWatcher* w = Watcher())
        w->RunWork();
}

} // namespace IdleWork
