// Start-up of the application to an idle, shown main window (offscreen),
// and its shutdown.
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "app/application/CPixmarque.h"
#include "app/CSplashWnd.h"

namespace {
QApplication& App()
{
    // QApplication keeps references to argc and argv, so they must live as long as it does; hence
    // the statics.
    static int argc = 1;
    static char arg0[] = "bench_startup";
    static char* argv[] = {arg0, nullptr};
    static QApplication* app = [] {
        // The 0 leaves a platform already set in the environment alone. It has to come before the
        // constructor, which picks the platform.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

void BM_StartupToIdleMainWindow(benchmark::State& state)
{
    App();
    // The process id keeps simultaneous runs out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("pm_bench_startup_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    CSplashWnd::EnableSplashScreen(false);
    for (auto _ : state) {
        CPixmarque app;
        app.SetProfilePath(dir / "PMarque3.conf");
        if (!app.InitInstance()) {
            state.SkipWithError("start-up failed");
            break;
        }
        QApplication::processEvents();
        benchmark::DoNotOptimize(app.m_pMainWnd);
        // Destroying the window is left out of the time, but app's destructor runs after
        // ResumeTiming and is counted.
        state.PauseTiming();
        app.m_pMainWnd->DestroyWindow();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_StartupToIdleMainWindow)->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace
