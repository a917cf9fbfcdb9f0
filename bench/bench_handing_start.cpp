// A start of the program that hands a file to the running instance, beside
// a plain start (to an idle main window, offscreen, and out again), each
// from process start to its end, in the same run: on a quiet machine with
// the font caches built, and on a machine under load (a busy thread per
// core) whose font caches are cold (each start gets a new, empty cache).
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include "platform/CSingleInstance.h"

extern char** environ;

namespace
{
namespace fs = std::filesystem;

QApplication& App()
{
    static int argc = 1;
    static char arg0[] = "bench_handing_start";
    static char* argv[] = {arg0, nullptr};
    static QApplication* app = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// A folder of the run: settings, runtime folder, font caches.
struct Scratch
{
    fs::path root = fs::temp_directory_path() / ("pm_bench_handing_" + std::to_string(getpid()));
    Scratch() { fs::create_directories(root / "run"); }
    ~Scratch()
    {
        std::error_code error;
        fs::remove_all(root, error);
    }
};

// One busy thread per core while it lives (none when off).
class Load
{
public:
    explicit Load(bool on)
    {
        const unsigned cores = on ? std::max(1u, std::thread::hardware_concurrency()) : 0;
        for (unsigned i = 0; i < cores; ++i)
            mThreads.emplace_back([this] {
                volatile uint64_t spin = 0;
                while (!mStop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
    }
    ~Load()
    {
        mStop = true;
        for (std::thread& t : mThreads)
            t.join();
    }

private:
    std::atomic<bool> mStop{false};
    std::vector<std::thread> mThreads;
};

// The environment of a start: offscreen, its own settings and runtime
// folder; with cold font caches, a fontconfig set-up over the system's
// fonts whose cache folder is new.
std::vector<std::string> StartEnvironment(const Scratch& scratch, bool coldFonts, int round)
{
    const auto replaced = [](const std::string& entry) {
        for (const char* name : {"QT_QPA_PLATFORM=", "DISPLAY=", "WAYLAND_DISPLAY=", "XDG_SESSION_TYPE=",
                                 "XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "FONTCONFIG_FILE="})
            if (entry.starts_with(name))
                return true;
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!replaced(*e))
            env.push_back(*e);
    env.push_back("QT_QPA_PLATFORM=offscreen");
    env.push_back("XDG_RUNTIME_DIR=" + (scratch.root / "run").string());
    env.push_back("XDG_CONFIG_HOME=" + (scratch.root / "config").string());
    env.push_back("XDG_DATA_HOME=" + (scratch.root / "data").string());
    if (coldFonts) {
        const fs::path cache = scratch.root / ("fontcache" + std::to_string(round));
        const fs::path config = scratch.root / ("fonts" + std::to_string(round) + ".conf");
        std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>/usr/share/fonts</dir>\n"
                                 "<dir>/usr/local/share/fonts</dir>\n<cachedir>"
                              << cache.string() << "</cachedir>\n</fontconfig>\n";
        env.push_back("FONTCONFIG_FILE=" + config.string());
    }
    return env;
}

// Runs the program to its end; the seconds from its start, negative when
// it could not run or failed.
double RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    std::vector<std::string> all{PM_BENCH_PIXMARQUE};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envCopy = env;
    for (std::string& e : envCopy)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

void Measure(benchmark::State& state, bool handing)
{
    App();
    const bool loaded = state.range(0) != 0;
    Scratch scratch;
    // The running instance that takes the handed files: a listener here.
    CSingleInstance running(CSingleInstance::ServerNameFor(uint32_t(getuid()), (scratch.root / "run").string(), ""));
    int handed = 0;
    if (handing && !running.Listen([&handed](const std::string&) { ++handed; })) {
        state.SkipWithError("the hand-off name is taken");
        return;
    }
    const fs::path font = fs::path(PM_BENCH_SOURCE_DIR) / "tests/data/formats/sfnt/misc6x10.bdf";
    const std::vector<std::string> args = handing ? std::vector<std::string>{"--no-splash", font.string()}
                                                  : std::vector<std::string>{"--no-splash", "--quit-after-start"};
    int round = 0;
    for (auto _ : state) {
        const std::vector<std::string> env = StartEnvironment(scratch, loaded, round++);
        double seconds;
        {
            Load load(loaded);
            seconds = RunProgram(args, env);
        }
        if (seconds < 0) {
            state.SkipWithError("the program failed");
            break;
        }
        state.SetIterationTime(seconds);
        // The listener takes what was handed over before the next start.
        QElapsedTimer waited;
        waited.start();
        while (handing && handed < round && waited.elapsed() < 10000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (handing && handed != round)
        state.SkipWithError("a handed file did not arrive");
    state.SetLabel(loaded ? "loaded machine, cold font caches" : "quiet machine");
}

void BM_PlainStart(benchmark::State& state) { Measure(state, false); }
void BM_HandingStart(benchmark::State& state) { Measure(state, true); }

BENCHMARK(BM_PlainStart)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_HandingStart)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
} // namespace
