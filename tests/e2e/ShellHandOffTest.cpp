// The program as the desktop meets it, under a window manager: a file that
// the file manager starts while the program runs minimised opens in it, and
// the program shows again with the font in front; so it does with a font
// open already, minimised or behind another program, the handed font's
// window the active one in front of the first; a file open already comes
// to the front; a second plain start that ends leaves the hand-off, and the
// undo, to the first program; after a modal dialog the font worked on keeps the keys,
// with a project window open beside it.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "E2EHarness.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace
{
const fs::path kFixture = fs::path(PM_TEST_DATA) / "formats/sfnt/misc6x10.bdf";
// Generous: sanitizer builds on a busy machine are slow.
constexpr auto kPatience = 45s;

class ShellHandOff : public ::testing::Test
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

    fs::path Copy(const std::string& name, const fs::path& from = kFixture) { return mDesktop.CopyIn(from, name); }

    // Starts the program under the window manager and waits for its main
    // window to show and the screen to settle.
    void StartWith(const std::vector<std::string>& args)
    {
        std::vector<std::string> all{"--no-splash"};
        all.insert(all.end(), args.begin(), args.end());
        ASSERT_TRUE(mDesktop.Start(all, 1280, 960, {}, true)) << "Xvfb, openbox or the program did not start";
        mMain = mDesktop.WaitForWindow("^Pixmarque", kPatience).value_or("");
        ASSERT_FALSE(mMain.empty()) << "no main window";
        ASSERT_TRUE(WaitUntil([&] { return mDesktop.ManagerActiveWindow() == mMain; }, kPatience))
            << "the window manager did not make the main window the active one";
        mDesktop.SettledScreenshot();
        const auto geometry = mDesktop.Geometry(mMain);
        ASSERT_TRUE(geometry);
        mMainRect = *geometry;
    }

    // The charts of the font windows, once the screen shows them settled.
    std::optional<Rect> WaitForCharts()
    {
        Rect charts;
        if (!WaitUntil([&] { return FindChartHeadings(mDesktop.SettledScreenshot(), mMainRect, charts); }, kPatience, 100ms))
            return std::nullopt;
        return charts;
    }

    // Hands a file to the running program as a file manager does (one more
    // start with the file) and expects that start to end at once.
    void HandOver(const fs::path& file, const std::string& log)
    {
        const std::optional<int> status = mDesktop.RunAnother({"--no-splash", file.string()}, kPatience, log);
        ASSERT_TRUE(status.has_value()) << "the start with " << file << " did not end: it runs a program of its own";
        EXPECT_EQ(*status, 0);
    }

    // Closes the window by its close box, the window manager's Alt+F4, once
    // it is the active window and has the keys; true once its program no
    // longer runs. The program logs into Work()/logName.
    ::testing::AssertionResult CloseByItsCloseBox(const std::string& window, pid_t pid,
                                                   const std::function<bool()>& running, const std::string& logName)
    {
        if (!WaitUntil([&] { return mDesktop.ManagerActiveWindow() == window && mDesktop.ActiveWindow() == window; },
                       kPatience))
            return ::testing::AssertionFailure() << "the window did not become the active one with the keys\n"
                                                 << mDesktop.DescribeWindows();
        mDesktop.SettledScreenshot();
        const std::string before = mDesktop.DescribeWindows();
        if (!mDesktop.Xdo("key --delay 40 alt+F4"))
            return ::testing::AssertionFailure() << "xdotool could not press the keys";
        if (WaitUntil([&] { return !running(); }, kPatience))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "windows before the keys:\n"
                                             << before << "now:\n"
                                             << mDesktop.DescribeWindows() << "its log:\n"
                                             << mDesktop.Log(logName) << "\nits threads:\n"
                                             << mDesktop.StacksOf(pid) << "the window manager's log:\n"
                                             << mDesktop.Log("openbox.log");
    }

    // The main window of a program's process (known by its process, not by
    // its title, which a window of either program may carry); empty while
    // it shows none.
    std::string MainWindowOf(pid_t pid) const
    {
        std::string main;
        for (const std::string& w : mDesktop.WindowsOf(pid))
            if (mDesktop.WindowName(w).rfind("Pixmarque", 0) == 0)
                main = w;
        return main;
    }

    // Starts the program once more, plain, beside the first, and closes its
    // window by its close box: it ends.
    void StartAndCloseAnother()
    {
        ChildProcess second;
        ASSERT_TRUE(mDesktop.StartAnother(second, {"--no-splash"}, "second.log"));
        std::string other;
        ASSERT_TRUE(WaitUntil([&] { return !(other = MainWindowOf(second.Pid())).empty(); }, kPatience))
            << "the second plain start showed no window of its own";
        ASSERT_TRUE(CloseByItsCloseBox(other, second.Pid(), [&] { return second.Running(); }, "second.log"))
            << "the second program did not end";
        EXPECT_EQ(second.WaitExit(kPatience), std::optional<int>(0)) << mDesktop.Log("second.log");
    }

    // Closes the active document window with File > Close, from the keys:
    // File and Font share their letter, so File is reached from Edit.
    void CloseActiveWindow()
    {
        mDesktop.Key("alt+e");
        ASSERT_TRUE(mDesktop.WaitForPopup(kPatience)) << "Alt+E opened no menu";
        mDesktop.Key("Left");
        mDesktop.Key("c");
        ASSERT_TRUE(mDesktop.WaitForNoPopup(kPatience)) << "the File menu stays after Close";
    }

    // Whether window a is above window b in the window manager's stack.
    bool Above(const std::string& a, const std::string& b) const
    {
        const std::vector<std::string> stack = mDesktop.Stacking();
        const auto at = std::find(stack.begin(), stack.end(), a), below = std::find(stack.begin(), stack.end(), b);
        return at != stack.end() && below != stack.end() && at > below;
    }

    std::optional<Rect> ActiveCaption() { return FindActiveCaption(mDesktop.SettledScreenshot(), mMainRect); }

    // How the program is left before a file manager hands it a file.
    enum class Left { Minimised, Covered };

    // With a font open and the program left, a second font handed over (new,
    // or open already behind the first) shows in front of the first with the
    // activation, and the program comes back as the active window over the
    // other program's.
    void HandOverWhileLeft(Left how, bool openAlready = false)
    {
        const fs::path first = Copy("first.bdf"), second = Copy("second.bdf");
        std::optional<Rect> firstCaption, secondCaption;
        if (openAlready) {
            // The second font first, then the first handed to the active
            // program: it opens a caption step lower, in front.
            StartWith({second.string()});
            ASSERT_TRUE(WaitForCharts()) << "the second font shows no window";
            ASSERT_TRUE(WaitUntil([&] { return (secondCaption = ActiveCaption()).has_value(); }, kPatience))
                << "the second font's window is not the active one";
            HandOver(first, "first.log");
            ASSERT_TRUE(WaitUntil(
                [&] {
                    firstCaption = ActiveCaption();
                    return firstCaption && firstCaption->y > secondCaption->y;
                },
                kPatience))
                << "the first font's window is not the active one";
        } else {
            StartWith({first.string()});
            ASSERT_TRUE(WaitForCharts()) << "the first font shows no window";
            ASSERT_TRUE(WaitUntil([&] { return (firstCaption = ActiveCaption()).has_value(); }, kPatience))
                << "the first font's window is not the active one";
        }

        ChildProcess other;
        std::string otherWindow;
        if (how == Left::Minimised) {
            ASSERT_TRUE(mDesktop.Xdo("windowminimize --sync " + mMain));
            ASSERT_TRUE(WaitUntil([&] { return mDesktop.IsMinimised(mMain); }, kPatience))
                << "the main window is not minimised";
        } else {
            // Another program's window over the program's, and the active one.
            const std::string geometry = std::to_string(mMainRect.width + 40) + "x" +
                                         std::to_string(mMainRect.height + 40) + "+" +
                                         std::to_string(std::max(0, mMainRect.x - 20)) + "+" +
                                         std::to_string(std::max(0, mMainRect.y - 20));
            ASSERT_TRUE(mDesktop.StartClient(other, {"xmessage", "-geometry", geometry, "Another program"}, "other.log"))
                << "xmessage (x11-utils) did not start";
            otherWindow = mDesktop.WaitForWindow("^xmessage$", kPatience).value_or("");
            ASSERT_FALSE(otherWindow.empty()) << "the other program (xmessage) shows no window";
            ASSERT_TRUE(WaitUntil(
                [&] {
                    if (mDesktop.ManagerActiveWindow() != otherWindow)
                        mDesktop.Xdo("windowactivate " + otherWindow);
                    return mDesktop.ManagerActiveWindow() == otherWindow && Above(otherWindow, mMain);
                },
                kPatience, 200ms))
                << "the other program's window is not the active one in front";
            mDesktop.SettledScreenshot();
        }

        HandOver(second, "handed.log");
        EXPECT_TRUE(WaitUntil(
            [&] {
                return !mDesktop.IsMinimised(mMain) && mDesktop.IsViewable(mMain) &&
                       mDesktop.ManagerActiveWindow() == mMain;
            },
            kPatience))
            << "the program's window is not the active one";
        if (!otherWindow.empty())
            EXPECT_TRUE(WaitUntil([&] { return Above(mMain, otherWindow); }, kPatience))
                << "the program stays behind the other program";
        // The windows are a caption step apart: a new one opens lower than the
        // first, where its caption shows only when it is in front.
        std::optional<Rect> caption;
        EXPECT_TRUE(WaitUntil(
            [&] {
                caption = ActiveCaption();
                return caption && (openAlready ? caption->y == secondCaption->y : caption->y > firstCaption->y);
            },
            kPatience))
            << (caption ? "the first font's window is the active one" : "no font window is the active one");
        // The keys go to it: File > Close closes it, and the first font's
        // window is the active one again.
        CloseActiveWindow();
        EXPECT_TRUE(WaitUntil(
            [&] {
                caption = ActiveCaption();
                return caption && caption->y == firstCaption->y;
            },
            kPatience))
            << "File > Close did not close the handed font's window";
        EXPECT_TRUE(mDesktop.ProgramRunning());
        EXPECT_EQ(mDesktop.FindWindows("^Pixmarque").size(), 1u);
    }

    Desktop mDesktop;
    std::string mMain;
    Rect mMainRect;
};
} // namespace

TEST_F(ShellHandOff, AFileHandedToAMinimisedProgramOpensWithTheProgramShownAgain)
{
    StartWith({});
    const fs::path font = Copy("handed.bdf");
    ASSERT_TRUE(mDesktop.Xdo("windowminimize --sync " + mMain));
    ASSERT_TRUE(WaitUntil([&] { return mDesktop.IsMinimised(mMain); }, kPatience)) << "the main window is not minimised";

    HandOver(font, "handed.log");
    EXPECT_TRUE(WaitUntil([&] { return !mDesktop.IsMinimised(mMain) && mDesktop.IsViewable(mMain); }, kPatience))
        << "the program stays minimised with the file open inside it";
    EXPECT_TRUE(WaitUntil([&] { return mDesktop.ManagerActiveWindow() == mMain; }, kPatience))
        << "the program's window is not the active one";
    const std::optional<Rect> charts = WaitForCharts();
    ASSERT_TRUE(charts) << "the handed font shows no window";
    EXPECT_GT(charts->width, mMainRect.width / 3);
    EXPECT_TRUE(mDesktop.ProgramRunning());
    EXPECT_EQ(mDesktop.FindWindows("^Pixmarque").size(), 1u);
}

TEST_F(ShellHandOff, AFileOpenAlreadyComesToTheFront)
{
    const fs::path first = Copy("first.bdf"), second = Copy("second.bdf");
    StartWith({first.string(), second.string()});
    // Two font windows, the second over the first and a caption lower.
    const std::optional<Rect> both = WaitForCharts();
    ASSERT_TRUE(both) << "no font window";
    std::optional<Rect> secondCaption;
    ASSERT_TRUE(WaitUntil([&] { return (secondCaption = ActiveCaption()).has_value(); }, kPatience))
        << "no font window is the active one";

    // The first handed over again: it comes to the front (its caption is
    // the higher one), nothing opens anew.
    HandOver(first, "again.log");
    std::optional<Rect> front;
    EXPECT_TRUE(WaitUntil(
        [&] {
            front = ActiveCaption();
            return front && front->y < secondCaption->y;
        },
        kPatience))
        << "the first font's window did not come to the front";
    // File > Close closes the window in front: the second stays, lower.
    CloseActiveWindow();
    std::optional<Rect> left;
    ASSERT_TRUE(WaitUntil(
        [&] {
            left = WaitForCharts();
            return left && left->y > both->y;
        },
        kPatience))
        << "File > Close closed the second font's window: the first did not come to the front";
    // The second closes too, and no third window was there.
    CloseActiveWindow();
    Rect none;
    EXPECT_TRUE(WaitUntil([&] { return !FindChartHeadings(mDesktop.SettledScreenshot(), mMainRect, none); }, kPatience))
        << "a window is left after closing both: the handed file opened again";
    EXPECT_TRUE(mDesktop.ProgramRunning());
}

TEST_F(ShellHandOff, ASecondPlainStartThatEndsLeavesTheHandOffToTheFirst)
{
    StartWith({});
    // B starts plain beside A, and ends by its close box.
    StartAndCloseAnother();
    if (HasFatalFailure())
        return;

    // C with a file hands it to A and ends.
    HandOver(Copy("third.bdf"), "third.log");
    ASSERT_TRUE(WaitForCharts()) << "the file did not open in the first program";
    EXPECT_EQ(mDesktop.FindWindows("^Pixmarque"), std::vector<std::string>{mMain});
    EXPECT_TRUE(mDesktop.ProgramRunning());
}

// Two programs share one settings file: the first opens a file and ends, the
// second (started before it opened the file) ends after it; the file stays
// among the recent files.
TEST_F(ShellHandOff, TheRecentFilesOfAProgramOutliveAnotherThatEndsLater)
{
    StartWith({});
    ChildProcess second;
    ASSERT_TRUE(mDesktop.StartAnother(second, {"--no-splash"}, "second.log"));
    std::string other;
    ASSERT_TRUE(WaitUntil(
        [&] {
            other = MainWindowOf(second.Pid());
            return !other.empty() && mDesktop.ManagerActiveWindow() == other;
        },
        kPatience))
        << "the second plain start showed no window of its own";

    // The first program opens a file handed to it, and ends by its close box.
    const fs::path file = Copy("recent.bdf");
    HandOver(file, "third.log");
    ASSERT_TRUE(WaitUntil([&] { return mDesktop.ManagerActiveWindow() == mMain; }, kPatience))
        << "the first program did not come to the front with the file";
    ASSERT_TRUE(WaitForCharts()) << "the file did not open in the first program";
    ASSERT_TRUE(CloseByItsCloseBox(mMain, mDesktop.ProgramPid(), [&] { return mDesktop.ProgramRunning(); },
                                   "program.log"))
        << "the first program did not end";

    // Then the second, by its close box.
    ASSERT_TRUE(CloseByItsCloseBox(other, second.Pid(), [&] { return second.Running(); }, "second.log"))
        << "the second program did not end";

    // The settings file names the file among the recent ones.
    std::string settings;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(mDesktop.Work() / "config", ec))
        if (entry.path().extension() == ".conf" && entry.path().filename() != "rc.xml")
            settings += mDesktop.Log(fs::relative(entry.path(), mDesktop.Work()).string());
    EXPECT_NE(settings.find(file.string()), std::string::npos)
        << "the second program's end took the first's recent file away:\n"
        << settings;
}

// A font whose saved states pass what undo keeps in memory: 256 glyphs of
// 64 by 64 pixels, each row a bar of 8 at a place of the glyph's own.
void WriteLargeFont(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << "STARTFONT 2.1\nFONT -misc-bars-medium-r-normal--64-640-75-75-c-640-iso10646-1\nSIZE 64 75 75\n"
           "FONTBOUNDINGBOX 64 64 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT 64\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 256\n";
    static const char kHex[] = "0123456789ABCDEF";
    for (int c = 0; c < 256; ++c) {
        out << "STARTCHAR bars" << c << "\nENCODING " << c << "\nSWIDTH 1000 0\nDWIDTH 64 0\nBBX 64 64 0 0\nBITMAP\n";
        for (int y = 0; y < 64; ++y) {
            const uint64_t row = uint64_t{0xFF} << ((y + c) % 57);
            for (int nibble = 15; nibble >= 0; --nibble)
                out << kHex[(row >> (4 * nibble)) & 15];
            out << "\n";
        }
        out << "ENDCHAR\n";
    }
    out << "ENDFONT\n";
}

TEST_F(ShellHandOff, ASecondStartBesideTheFirstLeavesItsUndo)
{
    const fs::path font = mDesktop.Work() / "files" / "bars.bdf";
    WriteLargeFont(font);
    std::string error;
    const auto original = ReadBdfWithFreeType(font, &error);
    ASSERT_EQ(original.size(), 256u) << error;
    StartWith({font.string()});
    ASSERT_TRUE(WaitForCharts()) << "the font shows no window";

    // Every glyph flipped: the states undo goes back to are kept in a
    // temporary file of the program's own.
    mDesktop.Key("alt+e");
    ASSERT_TRUE(mDesktop.WaitForPopup(kPatience)) << "Alt+E opened no menu";
    mDesktop.Key("a");
    ASSERT_TRUE(mDesktop.WaitForNoPopup(kPatience)) << "the menu stays after Select All";
    mDesktop.SettledScreenshot();
    mDesktop.Key("alt+t");
    ASSERT_TRUE(mDesktop.WaitForPopup(kPatience)) << "Alt+T opened no menu";
    mDesktop.Key("h");
    ASSERT_TRUE(mDesktop.WaitForNoPopup(kPatience)) << "the menu stays after Flip Horizontal";
    const auto undoFiles = [&] {
        std::vector<fs::path> files;
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(mDesktop.Work() / "tmp", ec))
            if (const std::string name = entry.path().filename().string();
                name.rfind("~pq", 0) == 0 && entry.path().extension() == ".tmp")
                files.push_back(entry.path());
        return files;
    };
    ASSERT_TRUE(WaitUntil([&] { return !undoFiles().empty(); }, kPatience))
        << "the flip kept its undo in memory: the font is too small for this test";
    mDesktop.SettledScreenshot();
    const std::vector<fs::path> held = undoFiles();

    StartAndCloseAnother();
    if (HasFatalFailure())
        return;
    for (const fs::path& file : held)
        EXPECT_TRUE(fs::exists(file)) << "the second start deleted the first program's undo " << file;

    // Undone and saved: the font as it was.
    ASSERT_TRUE(WaitUntil([&] { return mDesktop.ManagerActiveWindow() == mMain; }, kPatience))
        << "the first program did not become the active one again";
    mDesktop.SettledScreenshot();
    mDesktop.Key("ctrl+z");
    mDesktop.SettledScreenshot();
    const auto savedBefore = fs::last_write_time(font);
    mDesktop.Key("ctrl+s");
    ASSERT_TRUE(WaitUntil([&] { return fs::last_write_time(font) != savedBefore; }, kPatience))
        << "Save wrote nothing";
    const auto read = WaitForBdf(font, original.size(), &error);
    ASSERT_TRUE(read) << "the saved font does not load in FreeType: " << error;
    const std::map<uint32_t, GlyphBits>& saved = *read;
    int differing = 0;
    for (const auto& [code, glyph] : original)
        if (!saved.count(code) || saved.at(code).pixels != glyph.pixels || saved.at(code).left != glyph.left ||
            saved.at(code).top != glyph.top)
            ++differing;
    EXPECT_EQ(differing, 0) << "glyphs that undo did not bring back";
    EXPECT_TRUE(mDesktop.ProgramRunning());
}

TEST_F(ShellHandOff, AfterCustomFilterWithAProjectOpenUndoGoesToTheFont)
{
    // A project opened first, then a font of its family in a window of its own.
    const fs::path font = Copy("fonts/fixed.bdf");
    const fs::path project = mDesktop.Work() / "files" / "demo.fnp";
    std::ofstream(project, std::ios::binary)
        << "STARTPROJECT 1.0\nPROJECT demo\nFAMILIES 1 1\nFAMILY Fixed\nENCODING cp1252\nMSCHARSET 0\n"
           "FONDID 1000\nEXPANDED 1\nSTYLE 0\nEXPANDED 1\nFONT Fixed 10\nLOCATION fonts/fixed.bdf\n"
           "NFNTINFO 128 1000 0\nTYPE 1413830740\nSIZE 10\nCOLORS 1\nGRAYSCALED 0\nEMBEDDED 0\nENDFONT\n"
           "ENDPROJECT\n";
    StartWith({project.string(), font.string()});
    const std::optional<Rect> chart = WaitForCharts();
    ASSERT_TRUE(chart) << "the font window shows no chart";
    // Every glyph selected (a click in the chart, then Edit > Select All).
    mDesktop.Click(chart->CenterX(), chart->CenterY());
    mDesktop.Key("alt+e");
    ASSERT_TRUE(mDesktop.WaitForPopup(kPatience)) << "Alt+E opened no menu";
    mDesktop.Key("a");
    ASSERT_TRUE(mDesktop.WaitForNoPopup(kPatience)) << "the Edit menu stays after Select All";
    const std::vector<uint32_t> before = PixelsIn(mDesktop.SettledScreenshot(), *chart);

    // Tools > Filter > Custom Filter, with weights that move the ink: digits
    // typed into the fields that Tab reaches.
    mDesktop.Key("alt+t");
    ASSERT_TRUE(mDesktop.WaitForPopup(kPatience)) << "Alt+T opened no menu";
    mDesktop.Key("f");
    mDesktop.Key("u");
    const std::optional<std::string> dialog = mDesktop.WaitForWindow("^Custom Filter", kPatience);
    ASSERT_TRUE(dialog) << "Custom Filter showed no dialog";
    ASSERT_TRUE(WaitUntil([&] { return mDesktop.ManagerActiveWindow() == *dialog; }, kPatience));
    mDesktop.SettledScreenshot();
    mDesktop.Type("7");
    for (int i = 1; i <= 11; ++i) {
        mDesktop.Key("Tab");
        mDesktop.Type(std::to_string(i % 10));
    }
    mDesktop.SettledScreenshot();
    mDesktop.Key("Return");
    ASSERT_TRUE(mDesktop.WaitForNoWindow("^Custom Filter", kPatience)) << "Return did not end the dialog";
    std::vector<uint32_t> filtered;
    ASSERT_TRUE(WaitUntil(
        [&] {
            bool settled = false;
            filtered = PixelsIn(mDesktop.SettledScreenshot(5000ms, &settled), *chart);
            return settled && filtered != before;
        },
        kPatience, 100ms))
        << "the filter changed no glyph of the chart";

    // Ctrl+Z goes to the font, whose window was active before the dialog.
    mDesktop.Key("ctrl+z");
    EXPECT_TRUE(WaitUntil([&] { return PixelsIn(mDesktop.SettledScreenshot(), *chart) == before; }, kPatience, 100ms))
        << "Ctrl+Z did not take the filter back in the font";
    EXPECT_TRUE(mDesktop.ProgramRunning());
}

TEST_F(ShellHandOff, AFileHandedToAMinimisedProgramWithAFontOpenComesToTheFront)
{
    HandOverWhileLeft(Left::Minimised);
}

TEST_F(ShellHandOff, AFileHandedToAProgramBehindAnotherProgramComesToTheFront)
{
    HandOverWhileLeft(Left::Covered);
}

TEST_F(ShellHandOff, AFileOpenAlreadyHandedToAMinimisedProgramComesToTheFront)
{
    HandOverWhileLeft(Left::Minimised, true);
}
