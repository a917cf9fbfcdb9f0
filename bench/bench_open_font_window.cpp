// Opening unifont as the program does: the file through the real document
// into its font window, shown and painted (Qt's offscreen platform), from
// the open command to the painted window. The goal is under 0.3 s.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include <QApplication>
#include <QPixmap>

#include <benchmark/benchmark.h>

#include "app/application/CMainFrame.h"
#include "app/application/CPixmarque.h"
#include "app/CSplashWnd.h"
#include "app/Resources.h"
#include "core/LDocument.h"
#include "core/ProcessHeap.h"
#include "metrics/CFontDocFrame.h"
#include "app/application/WindowFactories.h"

namespace fs = std::filesystem;

namespace
{
QApplication& App()
{
    static int argc = 1;
    static char arg0[] = "bench_open_font_window";
    static char* argv[] = {arg0, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        KeepFreedMemoryForReuse(); // as the program's start does
        return new QApplication(argc, argv);
    }();
    return *app;
}

// A plain BDF of unifont, made once from the installed PCF by pcf2bdf.
fs::path UnifontBDF()
{
    const fs::path out = fs::temp_directory_path() / "pm_bench_window_unifont.bdf";
    if (!fs::exists(out) &&
        std::system(("pcf2bdf -o '" + out.string() + "' /usr/share/fonts/X11/misc/unifont.pcf.gz 2>/dev/null").c_str()) != 0)
        return fs::path();
    return out;
}

CFontDocFrame* FontFrame(CPixmarque& app)
{
    for (CMDIChildWnd* child : app.m_pMainFrame->MDIChildren())
        if (auto* frame = dynamic_cast<CFontDocFrame*>(child))
            return frame;
    return nullptr;
}

void OpenIntoPaintedWindow(benchmark::State& state, const fs::path& font)
{
    App();
    if (font.empty() || !fs::exists(font))
    {
        state.SkipWithError("unifont or pcf2bdf is missing");
        return;
    }
    const fs::path dir = fs::temp_directory_path() / ("pm_bench_window_" + std::to_string(getpid()));
    fs::create_directories(dir);
    setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
    CSplashWnd::EnableSplashScreen(false);
    {
        CPixmarque app;
        InstallWindowFactories(app);
        app.SetProfilePath(dir / "PMarque3.conf");
        if (!app.InitInstance())
        {
            state.SkipWithError("start-up failed");
            return;
        }
        // A desktop-sized main window, so that the font window shows as many
        // cells as on a real screen.
        app.m_pMainFrame->MoveWindow(0, 0, 1920, 1080);
        QApplication::processEvents();
        for (auto _ : state)
        {
            if (!app.OpenDocumentFile(font.string()))
            {
                state.SkipWithError("the font did not open");
                break;
            }
            QApplication::processEvents();
            CFontDocFrame* frame = FontFrame(app);
            if (!frame || !frame->GetSafeHwnd())
            {
                state.SkipWithError("no font window");
                break;
            }
            // The window as the screen gets it, at the size of most of the
            // main window: every visible pane painted.
            frame->MoveWindow(0, 0, 1800, 950);
            const QPixmap painted = frame->GetSafeHwnd()->grab();
            benchmark::DoNotOptimize(painted.cacheKey());
            state.counters["window_width"] = painted.width();
            state.counters["window_height"] = painted.height();

            state.PauseTiming();
            app.m_pMainFrame->SendMessage(WM_COMMAND, ID_FILE_CLOSE_ALL, 0);
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            state.ResumeTiming();
        }
        app.m_pMainWnd->DestroyWindow();
        QApplication::processEvents();
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

void BM_OpenUnifontPCFIntoFontWindow(benchmark::State& state)
{
    OpenIntoPaintedWindow(state, "/usr/share/fonts/X11/misc/unifont.pcf.gz");
}

void BM_OpenUnifontBDFIntoFontWindow(benchmark::State& state)
{
    OpenIntoPaintedWindow(state, UnifontBDF());
}

} // namespace

BENCHMARK(BM_OpenUnifontPCFIntoFontWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_OpenUnifontBDFIntoFontWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
