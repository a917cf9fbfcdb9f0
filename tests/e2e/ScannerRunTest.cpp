// File > Scan > Acquire in the real program under its own X server, with
// SANE's test backend: a fresh run, which has chosen no source, opens the
// default scanner, its settings window scans, and the image shows in a new
// window. The dynamic linker's record of the run shows the backend bound
// to the program's own pthread_setcanceltype.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "E2EHarness.h"
#include "tests/common/SaneTestDevice.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace {
// Generous: sanitizer builds on a busy machine are slow.
constexpr auto kPatience = 45s;

bool IsBlack(uint32_t c)
{
    return c == 0x000000;
}

class ScannerProgram : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        if (HasFailure()) {
            mDesktop.Record("failure");
            std::cerr << "work folder " << mDesktop.Work() << " (kept with PM_E2E_KEEP=1)\nprogram log:\n"
                      << mDesktop.ProgramLog() << "\n";
        }
        mDesktop.Stop();
    }

    Desktop mDesktop;
};

} // namespace

TEST_F(ScannerProgram, AcquireInAFreshRunScansFromTheDefaultSource)
{
    // SANE with the test backend only; its picture is solid black.
    const fs::path sane = mDesktop.Work() / "sane";
    fs::create_directories(sane);
    std::ofstream(sane / "dll.conf") << "test\n";
    std::ofstream(sane / "test.conf")
        << "test-picture \"Solid black\"\nresolution 50.0\nnumber_of_devices 2\n";
    const fs::path bindings = mDesktop.Work() / "tmp" / "bindings";
    ASSERT_TRUE(mDesktop.Start({"--no-splash"}, 1280, 960,
                               {{"SANE_CONFIG_DIR", sane.string()},
                                {"SANE_DEFAULT_DEVICE", ""},
                                {"LD_DEBUG", "bindings"},
                                {"LD_DEBUG_OUTPUT", bindings.string()}}))
        << "Xvfb or the program did not start";
    const std::string main = mDesktop.WaitForWindow("^Pixmarque", kPatience).value_or("");
    ASSERT_FALSE(main.empty()) << "no main window";
    const Rect frame = mDesktop.Geometry(main).value_or(Rect{});
    ASSERT_GT(frame.width, 0);
    const int blackBefore =
        mDesktop.SettledScreenshot().Count(frame.x, frame.y, frame.Right(), frame.Bottom(), IsBlack);

    // File > Scan > Acquire by the menus' letters ("a" first reaches Scan,
    // which shares its letter with later items, and opens it).
    mDesktop.Key("alt+f");
    ASSERT_TRUE(mDesktop.WaitForPopup(kPatience)) << "Alt+F opened no menu";
    mDesktop.Key("a");
    ASSERT_TRUE(WaitUntil(
        [&] {
            const auto popups = mDesktop.Popups();
            return popups && popups->size() >= 2;
        },
        kPatience))
        << "A opened no Scan menu";
    mDesktop.Key("a");
    ASSERT_TRUE(mDesktop.WaitForWindow("^Acquire$", kPatience)) << "Acquire showed no settings window";
    // Scan is the window's default button; the window takes keys once it
    // has drawn itself.
    mDesktop.SettledScreenshot();
    mDesktop.Key("Return");
    ASSERT_TRUE(mDesktop.WaitForNoWindow("^Acquire$", kPatience)) << "Return did not scan";

    // The black picture, 157 by 196 pixels at 50 dpi, shows in a window.
    int black = 0;
    EXPECT_TRUE(WaitUntil(
        [&] {
            black =
                mDesktop.SettledScreenshot().Count(frame.x, frame.y, frame.Right(), frame.Bottom(), IsBlack) -
                blackBefore;
            return black > 10000;
        },
        kPatience))
        << "no image window with the scan: " << black << " black pixels more";
    EXPECT_TRUE(mDesktop.ProgramRunning());
    mDesktop.Stop();

    // The backend's reference to pthread_setcanceltype went to the program.
    std::string record;
    for (const fs::directory_entry& entry : fs::directory_iterator(bindings.parent_path()))
        if (entry.path().filename().string().rfind("bindings.", 0) == 0) {
            std::ifstream in(entry.path(), std::ios::binary);
            record.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    ASSERT_FALSE(record.empty()) << "the dynamic linker kept no record";
    const std::vector<std::string> targets =
        pmtest::BindingTargets(record, "libsane-test.so.1", "pthread_setcanceltype");
    EXPECT_FALSE(targets.empty()) << "the test backend was not loaded";
    for (const std::string& target : targets)
        EXPECT_EQ(target, ProgramPath().string())
            << "the test backend's pthread_setcanceltype is not the program's";
}
