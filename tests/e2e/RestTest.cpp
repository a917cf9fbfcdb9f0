// A program at rest waits: started with no file and left alone, its main
// thread wakes only a handful of times in ten seconds (counted by the
// kernel's voluntary context switches of the thread) and uses next to no
// processor time, on a bare X server and under a window manager, with no
// file and with a font window open; a filter's dialog and its preview add
// no wakes to those of the font window under them. Each window kind a user
// leaves open rests too: a glyph window showing a glyph, after a selection
// was made and dropped in it, the Metrics window, a picture and a project.
#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "E2EHarness.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace
{
constexpr auto kPatience = 45s;
// The window the wakes are counted over, and the most wakes allowed in it.
constexpr auto kRestWindow = 10s;
constexpr uint64_t kMostWakes = 20;
// The window over which two states of the program are compared.
constexpr auto kCompareWindow = 5s;

// What the kernel counts for one thread of a process.
struct SThreadCounts
{
    uint64_t wakes = 0; // voluntary context switches: the thread slept and woke
    uint64_t ticks = 0; // processor time, user and system, in clock ticks
    uint64_t busy = 0;  // nanoseconds on a processor and waiting for one
    bool runnable = false; // on a processor or waiting for one now
};

std::optional<SThreadCounts> MainThreadCounts(pid_t pid)
{
    const fs::path task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid);
    SThreadCounts counts;
    bool found = false;
    std::ifstream status(task / "status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) {
            counts.wakes = std::stoull(line.substr(line.find(':') + 1));
            found = true;
        }
    // After the name in parentheses: the 12th and 13th fields are the user
    // and system time.
    std::ifstream statFile(task / "stat");
    std::string stat;
    std::getline(statFile, stat);
    const size_t close = stat.rfind(')');
    if (!found || close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    uint64_t user = 0, system = 0;
    for (int i = 1; i <= 13 && fields >> field; ++i) {
        if (i == 1)
            counts.runnable = field == "R";
        if (i == 12)
            user = std::stoull(field);
        if (i == 13)
            system = std::stoull(field);
    }
    counts.ticks = user + system;
    // The kernel's scheduler statistics: time run and time waited to run;
    // without them, the processor time alone.
    std::ifstream schedstat(task / "schedstat");
    uint64_t run = 0, wait = 0;
    counts.busy = schedstat >> run >> wait ? run + wait : counts.ticks * (1000000000ull / uint64_t(sysconf(_SC_CLK_TCK)));
    return counts;
}

class RestBase : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (HasFailure()) {
            mDesktop.Record("failure");
            std::cerr << "work folder " << mDesktop.Work() << "\nprogram log:\n" << mDesktop.ProgramLog() << "\n";
        }
        mDesktop.Stop();
    }

    // Waits until the main thread has rested through a whole second, then
    // counts its wakes and processor time over the rest window. Resting: it
    // woke at most twice, ran or waited to run for less than a tenth of the
    // time, and neither runs nor waits to run at the end (a thread still
    // working on a busy machine wakes seldom: it is held off the processors).
    void ExpectRest(const std::string& when)
    {
        SCOPED_TRACE(when);
        const pid_t pid = mDesktop.ProgramPid();
        ASSERT_GT(pid, 0);
        auto before = MainThreadCounts(pid);
        ASSERT_TRUE(before) << "no counts of the main thread";
        auto at = std::chrono::steady_clock::now();
        const bool settled = WaitUntil(
            [&] {
                const auto now = MainThreadCounts(pid);
                const auto time = std::chrono::steady_clock::now();
                const bool quiet = now && before && now->wakes <= before->wakes + 2 && !now->runnable &&
                                   std::chrono::nanoseconds(now->busy - before->busy) * 10 < time - at;
                before = now;
                at = time;
                return quiet;
            },
            kPatience, 1000ms);
        ASSERT_TRUE(settled) << "the program never came to rest";
        ASSERT_TRUE(mDesktop.ProgramRunning());
        const std::optional<SThreadCounts> counts = CountsOver(kRestWindow);
        ASSERT_TRUE(counts);
        std::cout << when << ": " << counts->wakes << " wakes, " << counts->ticks << " clock ticks in 10 s\n";
        EXPECT_LE(counts->wakes, kMostWakes) << "wakes of the main thread in 10 s";
        // A thread that never sleeps does not count wakes either: it spins.
        EXPECT_LE(counts->ticks, uint64_t(sysconf(_SC_CLK_TCK)) / 2) << "clock ticks of the main thread in 10 s";
    }

    // The main thread's wakes and processor time over the window, the
    // program running; scaled to the window when a busy machine let the
    // test sleep longer than it asked.
    std::optional<SThreadCounts> CountsOver(std::chrono::milliseconds window)
    {
        const pid_t pid = mDesktop.ProgramPid();
        const auto start = MainThreadCounts(pid);
        const auto from = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(window);
        const auto end = MainThreadCounts(pid);
        const auto elapsed = std::chrono::steady_clock::now() - from;
        if (!start || !end || !mDesktop.ProgramRunning())
            return std::nullopt;
        const double share = elapsed <= window ? 1.0 : std::chrono::duration<double>(window) / elapsed;
        const auto scaled = [&](uint64_t n) { return uint64_t(double(n) * share); };
        return SThreadCounts{scaled(end->wakes - start->wakes), scaled(end->ticks - start->ticks)};
    }

    // Waits for the cell charts of a font window inside the main window.
    bool WaitForCharts(const Rect& mainRect, Rect& charts)
    {
        return WaitUntil([&] { return FindChartHeadings(mDesktop.SettledScreenshot(), mainRect, charts); },
                         kPatience, 100ms);
    }

    // The wakes of the main thread over the window, the program running.
    std::optional<uint64_t> WakesOver(std::chrono::seconds window)
    {
        const std::optional<SThreadCounts> counts = CountsOver(window);
        if (!counts)
            return std::nullopt;
        return counts->wakes;
    }

    Desktop mDesktop;
};

class Rest : public RestBase, public ::testing::WithParamInterface<bool>
{
};

using RestInEachWindow = RestBase;

TEST_P(Rest, AProgramLeftAloneWaits)
{
    const bool windowManager = GetParam();
    ASSERT_TRUE(mDesktop.Start({}, 1280, 960, {}, windowManager));
    ASSERT_TRUE(mDesktop.WaitForWindow("^Pixmarque", kPatience)) << "the main window did not show";
    // The splash closes by itself; the main window stays.
    std::vector<std::string> windows;
    ASSERT_TRUE(WaitUntil(
        [&] {
            windows = mDesktop.FindWindows("^Pixmarque");
            const auto geometry = windows.size() == 1 ? mDesktop.Geometry(windows.front()) : std::nullopt;
            return geometry && geometry->width > 600;
        },
        kPatience))
        << "the splash stays";
    const std::optional<std::string> main = windows.front();
    ExpectRest("started with no file");

    // A font handed over opens in its window; at rest with it, still nothing runs.
    const fs::path font = mDesktop.CopyIn(fs::path(PM_TEST_DATA) / "formats/sfnt/misc6x10.bdf", "rest.bdf");
    ASSERT_EQ(mDesktop.RunAnother({"--no-splash", font.string()}, kPatience, "hand-off.log"), 0);
    const auto mainRect = mDesktop.Geometry(*main);
    ASSERT_TRUE(mainRect);
    Rect charts;
    ASSERT_TRUE(WaitForCharts(*mainRect, charts)) << "the font shows no window";
    ExpectRest("with a font window open");

    // A filter's dialog open over a chosen glyph adds no wakes to those of
    // the font window showing the glyph: its preview follows Ctrl from the
    // program's key events and computes only after a change, with no clock.
    mDesktop.Click(charts.x + 10, charts.y + 3);
    mDesktop.Key("A");
    mDesktop.SettledScreenshot();
    const std::optional<uint64_t> glyphShown = WakesOver(kCompareWindow);
    ASSERT_TRUE(glyphShown);
    mDesktop.Key("alt+t");
    ASSERT_TRUE(mDesktop.WaitForPopup(kPatience)) << "the Tools menu did not open";
    mDesktop.Key("f");
    mDesktop.SettledScreenshot();
    mDesktop.Key("r");
    ASSERT_TRUE(mDesktop.WaitForWindow("^Sharpen", kPatience)) << "Tools > Filter > Sharpen... showed no dialog";
    ASSERT_TRUE(mDesktop.WaitForNoPopup(kPatience));
    mDesktop.SettledScreenshot();
    const std::optional<uint64_t> dialogOpen = WakesOver(kCompareWindow);
    ASSERT_TRUE(dialogOpen);
    std::cout << "a glyph shown: " << *glyphShown << " wakes; a filter dialog open over it: " << *dialogOpen
              << " wakes in 5 s\n";
    EXPECT_LE(*dialogOpen, *glyphShown + kMostWakes / 2) << "wakes of the main thread the filter dialog adds in 5 s";
}

// Counted on a bare server only: the window manager changes nothing inside
// the program's windows, and each case takes some ten seconds.
TEST_F(RestInEachWindow, EveryWindowKindLeftAloneWaits)
{
    const fs::path font = mDesktop.CopyIn(fs::path(PM_TEST_DATA) / "formats/sfnt/misc6x10.bdf", "kinds.bdf");
    ASSERT_TRUE(mDesktop.Start({"--no-splash", font.string()}, 1280, 960));
    const std::optional<std::string> main = mDesktop.WaitForWindow("^Pixmarque", kPatience);
    ASSERT_TRUE(main) << "the main window did not show";
    const auto mainRect = mDesktop.Geometry(*main);
    ASSERT_TRUE(mainRect);
    Rect charts;
    ASSERT_TRUE(WaitForCharts(*mainRect, charts)) << "the font shows no window";

    // Glyph A chosen by typing and opened with Return: its window shows
    // the glyph on the editing view's grey.
    constexpr uint32_t kCanvasGrey = 0xE7E7F2;
    const auto canvasPixels = [&] {
        return mDesktop.SettledScreenshot().Count(mainRect->x, mainRect->y, mainRect->Right(), mainRect->Bottom(),
                                                  [](uint32_t c) { return c == kCanvasGrey; });
    };
    const int greyBefore = canvasPixels();
    mDesktop.Click(charts.x + 10, charts.y + 3);
    mDesktop.Key("A");
    mDesktop.SettledScreenshot();
    mDesktop.Key("Return");
    ASSERT_TRUE(WaitUntil([&] { return canvasPixels() > greyBefore + 10000; }, kPatience, 200ms))
        << "Return showed no glyph window";
    ExpectRest("a glyph window showing a glyph");

    // Edit > Select All: the selection's ants step (ten times a second)
    // while it shows, without waking the rest of the program; Select
    // Inverse then drops it.
    const auto editMenu = [&](const char* item) {
        mDesktop.Key("alt+e");
        ASSERT_TRUE(mDesktop.WaitForPopup(kPatience)) << "the Edit menu did not open";
        mDesktop.Key(item);
        ASSERT_TRUE(mDesktop.WaitForNoPopup(kPatience)) << "the Edit menu stays after " << item;
    };
    editMenu("a");
    const std::optional<uint64_t> antsStepping = WakesOver(2s);
    ASSERT_TRUE(antsStepping);
    std::cout << "a selection shown: " << *antsStepping << " wakes in 2 s\n";
    EXPECT_GT(*antsStepping, 5u) << "Select All showed no stepping selection";
    // A step redraws the frame and nothing else: at most 20 steps in 2 s,
    // a few wakes each to put the frame on the screen.
    EXPECT_LE(*antsStepping, 160u) << "wakes of the main thread in 2 s of the ants stepping";
    editMenu("v");
    mDesktop.SettledScreenshot();
    ExpectRest("a glyph window after a selection was made and dropped");

    // View > Metrics Window.
    mDesktop.Key("alt+v");
    ASSERT_TRUE(mDesktop.WaitForPopup(kPatience)) << "the View menu did not open";
    mDesktop.Key("m");
    mDesktop.SettledScreenshot();
    mDesktop.Key("m");
    mDesktop.SettledScreenshot();
    mDesktop.Key("Return");
    ASSERT_TRUE(mDesktop.WaitForNoPopup(kPatience)) << "the View menu stays after Return";
    mDesktop.SettledScreenshot();
    ExpectRest("the Metrics window open");

    // A picture and a project handed over open in windows of their own.
    std::ofstream(mDesktop.Work() / "files" / "rest.fnp", std::ios::binary)
        << "STARTPROJECT 1.0\nPROJECT rest\nFAMILIES 0 0\nENDPROJECT\n";
    const struct
    {
        fs::path file;
        const char* when;
    } handed[] = {
        {mDesktop.CopyIn(fs::path(PM_TEST_DATA) / "imageimport/rgb24.png", "rest.png"), "a picture open"},
        {mDesktop.Work() / "files" / "rest.fnp", "a project window open"},
    };
    for (const auto& h : handed) {
        const Image before = mDesktop.SettledScreenshot();
        ASSERT_EQ(mDesktop.RunAnother({"--no-splash", h.file.string()}, kPatience, "hand-off.log"), 0) << h.when;
        ASSERT_TRUE(WaitUntil(
            [&] {
                const Image now = mDesktop.SettledScreenshot();
                int changed = 0;
                for (int y = mainRect->y; y < std::min(now.height, mainRect->Bottom()); y += 4)
                    for (int x = mainRect->x; x < std::min(now.width, mainRect->Right()); x += 4)
                        changed += now.At(x, y) != before.At(x, y) ? 1 : 0;
                return changed > 500;
            },
            kPatience, 200ms))
            << h.when << ": no new window shows";
        ExpectRest(h.when);
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, Rest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("UnderAWindowManager") : std::string("OnABareServer");
                         });

} // namespace
