// Program entry: a second start with paths hands them to the running
// instance; otherwise the application starts and runs its main window (and
// takes the hand-off name when no running instance holds it).
#include <string>
#include <vector>

#include <QApplication>
#include <QTimer>

#include "app/application/CPixmarque.h"
#include "core/ProcessHeap.h"
#include "platform/CSingleInstance.h"
#include "app/application/WindowFactories.h"
#include "ui/controls/DialogDump.h"

int main(int argc, char** argv)
{
    KeepFreedMemoryForReuse();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("Pixmarque");
    std::vector<std::string> args(argv + 1, argv + argc);

    CPixmarque app;
    InstallWindowFactories(app);
    // A developer's routine: the dialogs of a resource header as Rez source.
    if (args.size() >= 2 && args[0] == "--dump-dialogs")
        return DumpDialogsToRez(args[1], args.size() >= 3 ? args[2] : "kv_dialogs.r") ? 0 : 1;
    app.ParseCommandLine(args);

    CSingleInstance instance(CSingleInstance::DefaultServerName());
    if (!app.m_quitAfterStart) {
        if (!app.m_commandLinePaths.empty() && instance.HandOff(app.m_commandLinePaths))
            return 0;
        // A file handed over shows the main window as the shell's open does.
        instance.Listen([&app](const std::string& path) { app.OpenFromShell(path); });
    }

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
