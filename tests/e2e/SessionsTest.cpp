// Two sessions of one user, each with its own display and runtime folder but
// one temporary folder (as /tmp is shared): a file given to a start in the
// second session opens in the second session, both programs stay up, and a
// further start in that session still hands its file to the program there.
#include <iostream>
#include <string>

#include <gtest/gtest.h>

#include "E2EHarness.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace
{
const fs::path kFixture = fs::path(PM_TEST_DATA) / "formats/sfnt/misc6x10.bdf";
// Generous: sanitizer builds on a busy machine are slow.
constexpr auto kPatience = 45s;

std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Whether the screen inside the main window shows a font window: the cell
// chart's headings are pale yellow bars at least 20 pixels wide.
bool ShowsFontWindow(const Desktop& desktop, const Rect& main)
{
    const Image shot = desktop.SettledScreenshot();
    auto heading = [](uint32_t c) {
        const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
        return r > 230 && g > 230 && b > 120 && b < 215;
    };
    for (int y = main.y + 60; y < main.Bottom(); ++y)
        for (int x = main.x; x + 20 < main.Right(); ++x) {
            int run = 0;
            while (run < 20 && shot.Inside(x + run, y) && heading(shot.At(x + run, y)))
                ++run;
            if (run == 20)
                return true;
        }
    return false;
}

class Sessions : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (HasFailure())
            for (Desktop* d : {&mFirst, &mSecond}) {
                d->Record("failure");
                std::cerr << "work folder " << d->Work() << "\nprogram log:\n" << d->ProgramLog() << "\n";
            }
        mSecond.Stop();
        mFirst.Stop();
    }

    // The main window's rectangle once it shows and the screen has settled.
    static std::optional<Rect> MainWindow(const Desktop& desktop)
    {
        const std::optional<std::string> main = desktop.WaitForWindow("^Pixmarque", kPatience);
        if (!main)
            return std::nullopt;
        desktop.SettledScreenshot();
        return desktop.Geometry(*main);
    }

    Desktop mFirst, mSecond;
};
} // namespace

TEST_F(Sessions, AFileGivenInASecondSessionOpensThere)
{
    const fs::path shared = mFirst.Work() / "tmp";
    ASSERT_TRUE(mFirst.Start({"--no-splash"})) << "Xvfb or the program did not start";
    const std::optional<Rect> first = MainWindow(mFirst);
    ASSERT_TRUE(first) << "no main window in the first session";

    const fs::path font = mSecond.Work() / "files" / "misc6x10.bdf";
    fs::copy_file(kFixture, font);
    ASSERT_TRUE(mSecond.Start({"--no-splash", font.string()}, 1280, 960, {{"TMPDIR", shared.string()}}))
        << "Xvfb or the program did not start";
    const std::optional<Rect> second = MainWindow(mSecond);
    ASSERT_TRUE(second) << "the second session's program handed its file away and ended";
    EXPECT_TRUE(mFirst.ProgramRunning());
    EXPECT_TRUE(mSecond.ProgramRunning());
    EXPECT_TRUE(WaitUntil([&] { return ShowsFontWindow(mSecond, *second); }, kPatience, 200ms))
        << "the font did not open in the second session";
    EXPECT_FALSE(ShowsFontWindow(mFirst, *first)) << "the font opened in the first session";

    // Another start in the second session hands its file over and ends.
    const fs::path other = mSecond.Work() / "files" / "other.bdf";
    fs::copy_file(kFixture, other);
    const std::string env = "XDG_RUNTIME_DIR=" + Quote((mSecond.Work() / "runtime").string()) +
                            " TMPDIR=" + Quote(shared.string()) +
                            " XDG_CONFIG_HOME=" + Quote((mSecond.Work() / "config").string()) +
                            " XDG_DATA_HOME=" + Quote((mSecond.Work() / "data").string()) +
                            " QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0:strict_string_checks=0";
    EXPECT_TRUE(mSecond.Run("env " + env + " timeout 120 " + Quote(ProgramPath().string()) + " --no-splash " +
                            Quote(other.string())))
        << "the third start did not hand its file to the second session's program";
    EXPECT_TRUE(mFirst.ProgramRunning());
    EXPECT_TRUE(mSecond.ProgramRunning());
    EXPECT_FALSE(ShowsFontWindow(mFirst, *first)) << "a font opened in the first session";
}
