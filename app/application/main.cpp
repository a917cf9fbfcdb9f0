// Program entry: a start with paths hands them to the running instance and
// ends, before it builds an application (no window system, no fonts);
// otherwise the application starts and runs its main window (and takes the
// hand-off name when no running instance holds it).
#include <string>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "app/application/CPixmarque.h"
#include "core/ProcessHeap.h"
#include "platform/CSingleInstance.h"
#include "platform/ToolkitOptions.h"
#include "app/application/WindowFactories.h"
#include "ui/controls/DialogDump.h"

namespace
{
constexpr const char* kDumpDialogs = "--dump-dialogs";

// True when a running instance of this session took the paths of the
// command line.
bool HandedOver(int argc, char** argv)
{
    const SToolkitSplit split = SplitToolkitOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!split.program.empty() && split.program.front() == kDumpDialogs)
        return false;
    const std::vector<std::string> paths = CPixmarque::PathsToHandOver(split.program);
    if (paths.empty())
        return false;
    for (const std::string& name : CSingleInstance::ServerNamesBeforeStart(split.platform))
        if (CSingleInstance(name).HandOff(paths))
            return true;
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    if (HandedOver(argc, argv))
        return 0;
    KeepFreedMemoryForReuse();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("Pixmarque");
    std::vector<std::string> args(argv + 1, argv + argc);

    CPixmarque app;
    InstallWindowFactories(app);
    // A developer's routine: the dialogs of a resource header as Rez source.
    if (args.size() >= 2 && args[0] == kDumpDialogs)
        return DumpDialogsToRez(args[1], args.size() >= 3 ? args[2] : "kv_dialogs.r") ? 0 : 1;
    app.ParseCommandLine(args);

    CSingleInstance instance(CSingleInstance::DefaultServerName());
    // A file handed over shows the main window as the shell's open does.
    if (!app.m_quitAfterStart)
        instance.Listen([&app](const std::string& path) { app.OpenFromShell(path); });

    if (!app.InitInstance())
        return 1;
    if (app.m_quitAfterStart)
        QTimer::singleShot(0, &qapp, [&app]() {
            if (app.m_pMainWnd)
                app.m_pMainWnd->SendMessage(0x0010 /* WM_CLOSE */, 0, 0);
            QApplication::quit();
        });
    return app.Run();
}
