// The program's project road as a person takes it: a BDF and an empty
// project open together, Font > Add to Project, the project brought up with
// View > Open Project Window and saved, the two opened again with the font
// in the project; and Font > Duplicate, whose copy saved as BDF reads in
// FreeType glyph for glyph as the original; and a font taken out of a
// project again, with Font > Remove from Project and with Delete in the
// project window, the project saved and opened again without it.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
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

// Rows of the Font menu, counted from its first (Font Info), separators not
// counted. Where they are depends on the interface font, so they are found
// on the screen.
constexpr int kAddToProjectRow = 5, kRemoveFromProjectRow = 6;

// The highlight of a chosen menu title or row.
bool IsHighlight(uint32_t c)
{
    const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
    return b > 150 && r < 120 && b > r + 60 && b > g + 20;
}
// Text of a menu row, black or grey, on the menu's pale ground.
bool IsText(uint32_t c) { return std::max({(c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF}) < 200; }

std::string ReadText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool IsDark(uint32_t c) { return ((c >> 16) & 0xFF) < 90 && ((c >> 8) & 0xFF) < 90 && (c & 0xFF) < 90; }

// A glyph's ink as points from its origin (x right, y up), whatever blank
// margins its bitmap has.
std::set<std::pair<int, int>> Ink(const GlyphBits& g)
{
    std::set<std::pair<int, int>> ink;
    for (int row = 0; row < int(g.pixels.size()); ++row)
        for (int x = 0; x < int(g.pixels[size_t(row)].size()); ++x)
            if (g.pixels[size_t(row)][size_t(x)] == '#')
                ink.insert({g.left + x, g.top - row});
    return ink;
}

class ProjectRoad : public ::testing::Test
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

    fs::path Files() const { return mDesktop.Work() / "files"; }

    void StartWith(const std::vector<std::string>& args)
    {
        std::vector<std::string> all{"--no-splash"};
        all.insert(all.end(), args.begin(), args.end());
        ASSERT_TRUE(mDesktop.Start(all)) << "Xvfb or the program did not start";
        mMain = mDesktop.WaitForWindow("^Pixmarque").value_or("");
        ASSERT_FALSE(mMain.empty()) << "no main window";
        const auto geometry = mDesktop.Geometry(mMain);
        ASSERT_TRUE(geometry);
        mMainRect = *geometry;
        // The windows have opened once the screen stops changing.
        mDesktop.SettledScreenshot();
    }

    // Brings the font window to the front with a click on a heading of its
    // cell chart (pale yellow bars); false when none shows.
    bool ActivateFontWindow()
    {
        const Image shot = mDesktop.SettledScreenshot();
        auto heading = [](uint32_t c) {
            const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            return r > 230 && g > 230 && b > 120 && b < 215;
        };
        for (int y = mMainRect.y + 60; y < mMainRect.Bottom(); ++y)
            for (int x = mMainRect.x; x + 20 < mMainRect.Right(); ++x) {
                int run = 0;
                while (run < 20 && shot.Inside(x + run, y) && heading(shot.At(x + run, y)))
                    ++run;
                if (run == 20) {
                    mDesktop.Click(x + 10, y);
                    mDesktop.SettledScreenshot();
                    return true;
                }
            }
        return false;
    }

    // Opens a menu of the menu bar from the keyboard: Alt with the title's
    // letter, then Left to the titles before it (File and Font share F, so
    // Font is reached from Glyph; Right would open a submenu); the
    // screenshot once the menu shows (each menu is a popup of its own, so
    // the one wanted has come when the popup has changed).
    Image OpenMenu(const char* altKey, int left = 0)
    {
        mDesktop.Key(altKey);
        EXPECT_TRUE(mDesktop.WaitForPopup(kPatience)) << altKey << " opened no menu";
        for (int i = 0; i < left; ++i) {
            const auto shown = mDesktop.Popups();
            mDesktop.Key("Left");
            EXPECT_TRUE(WaitUntil(
                [&] {
                    const auto now = mDesktop.Popups();
                    return now && !now->empty() && now != shown;
                },
                kPatience, 50ms))
                << "Left did not move to the menu before";
        }
        return mDesktop.SettledScreenshot();
    }
    Image OpenFontMenu() { return OpenMenu("alt+g", 1); }

    // Whether a row of the Font menu shows its text in black (enabled)
    // rather than grey; the menu is opened and closed again. Opened from the
    // keyboard, the menu shows its first row highlighted, wider than the
    // highlighted title above it; the rows below are the bands of text
    // under it (frame lines and separators are thinner).
    bool FontMenuRowEnabled(int row)
    {
        const Image shot = OpenFontMenu();
        int top = -1, left = 0, right = 0;
        for (int y = mMainRect.y; y < mMainRect.Bottom() && y < shot.height && top < 0; ++y) {
            int l = -1, r = -1;
            for (int x = mMainRect.x; x < mMainRect.Right() && x < shot.width; ++x)
                if (IsHighlight(shot.At(x, y))) {
                    if (l < 0)
                        l = x;
                    r = x;
                }
            if (l >= 0 && r - l > 100) {
                top = y;
                left = l;
                right = r;
            }
        }
        bool enabled = false, found = false;
        if (top >= 0) {
            const int x0 = left + 20, x1 = std::min(right, left + 160);
            int y = top;
            while (y < shot.height && shot.Count(left, y, right + 1, y + 1, IsHighlight) > 100)
                ++y;
            for (int at = 0; at < row && y < mMainRect.Bottom();) {
                if (shot.Count(x0, y, x1, y + 1, IsText) == 0) {
                    ++y;
                    continue;
                }
                int end = y;
                while (end + 1 < mMainRect.Bottom() && shot.Count(x0, end + 1, x1, end + 2, IsText) > 0)
                    ++end;
                if (end - y + 1 >= 5 && ++at == row) {
                    found = true;
                    enabled = shot.Count(x0, y, x1, end + 1, IsDark) > 20;
                }
                y = end + 1;
            }
        }
        if (!found)
            mDesktop.Record("font-menu");
        EXPECT_TRUE(found) << "no row " << row << " in the Font menu";
        mDesktop.Key("Escape");
        EXPECT_TRUE(mDesktop.WaitForNoPopup(kPatience)) << "Escape did not close the Font menu";
        mDesktop.SettledScreenshot();
        return enabled;
    }

    // The program's message box: a second top-level window with the main
    // window's name; empty when none shows.
    std::string WaitForMessageBox()
    {
        std::string box;
        WaitUntil(
            [&] {
                for (const std::string& id : mDesktop.FindWindows("^Pixmarque 3$"))
                    if (id != mMain)
                        box = id;
                return !box.empty();
            },
            kPatience, 100ms);
        return box;
    }

    // Answers a message box with its default button (Yes); false when the
    // box stays.
    bool AnswerYes(const std::string& box) { return mDesktop.AnswerWindow(box, "Return", kPatience); }

    // Ctrl+Tab: the other of two document windows comes to the front.
    void SwitchWindow()
    {
        mDesktop.Key("ctrl+Tab");
        mDesktop.SettledScreenshot();
    }

    // The font rows of the project window's list, when that window is in
    // front: rows 20 pixels high, family and style rows grey, font rows
    // white with text (navy when selected). Their centres, from the top.
    std::vector<std::pair<int, int>> ProjectFontRows()
    {
        constexpr uint32_t kGreyRow = 0xC0C0C0, kWhiteRow = 0xFFFFFF, kSelectedRow = 0x000080;
        const Image shot = mDesktop.SettledScreenshot();
        std::vector<std::pair<int, int>> rows;
        int top = -1, x0 = -1;
        for (int y = mMainRect.y + 60; y < mMainRect.Bottom() && top < 0; ++y)
            for (int x = mMainRect.x; x < mMainRect.x + 400 && top < 0; ++x) {
                int run = 0;
                while (run < 150 && shot.At(x + run, y) == kGreyRow && shot.At(x + run, y - 1) != kGreyRow)
                    ++run;
                if (run == 150) {
                    top = y;
                    x0 = x + 55;
                }
            }
        if (top < 0)
            return rows;
        for (int y = top + 10; y < mMainRect.Bottom(); y += 20) {
            const uint32_t c = shot.At(x0 + 90, y);
            const bool text = shot.Count(x0, y - 6, x0 + 120, y + 6, IsDark) > 10;
            if (c == kSelectedRow || (c == kWhiteRow && text))
                rows.emplace_back(x0 + 60, y);
            else if (c != kGreyRow)
                break;
        }
        return rows;
    }

    // Font > Add to Project with the chooser's first project, then the
    // project saved from its window (brought to the front with Ctrl+Tab);
    // the font window is in front again at the end.
    void AddToProjectAndSave(const fs::path& project, const std::string& fontName)
    {
        OpenFontMenu();
        mDesktop.Key("a");
        const std::optional<std::string> chooser = mDesktop.WaitForWindow("^Add Fonts$", kPatience);
        ASSERT_TRUE(chooser) << "Add to Project showed no project chooser";
        ASSERT_TRUE(mDesktop.AnswerWindow(*chooser, "Return", kPatience)) << "Enter did not end the project chooser";
        mDesktop.SettledScreenshot();
        SwitchWindow();
        mDesktop.Key("ctrl+s");
        ASSERT_TRUE(WaitUntil(
            [&] { return ReadText(project).find("LOCATION " + fontName) != std::string::npos; }, kPatience))
            << "the saved project does not list the font:\n"
            << ReadText(project);
        SwitchWindow();
    }

    Desktop mDesktop;
    std::string mMain;
    Rect mMainRect;
};

TEST_F(ProjectRoad, AFontAddedToAProjectIsThereWhenBothOpenAgain)
{
    fs::create_directories(Files());
    const fs::path font = Files() / "fixed.bdf";
    const fs::path project = Files() / "road.fnp";
    fs::copy_file(kFixture, font);
    std::ofstream(project, std::ios::binary) << "STARTPROJECT 1.0\nPROJECT road\nFAMILIES 0 0\nENDPROJECT\n";
    StartWith({project.string(), font.string()});
    ASSERT_TRUE(ActivateFontWindow()) << "no font window";
    EXPECT_FALSE(FontMenuRowEnabled(kRemoveFromProjectRow)) << "Remove from Project is enabled for a font in no project";
    ASSERT_TRUE(FontMenuRowEnabled(kAddToProjectRow)) << "Add to Project is grey with a project open";

    // Font > Add to Project: the chooser lists the project; Enter takes it.
    OpenFontMenu();
    mDesktop.Key("a");
    const std::optional<std::string> chooser = mDesktop.WaitForWindow("^Add Fonts$", kPatience);
    ASSERT_TRUE(chooser) << "Add to Project showed no project chooser";
    ASSERT_TRUE(mDesktop.AnswerWindow(*chooser, "Return", kPatience)) << "Enter did not end the project chooser";
    mDesktop.SettledScreenshot();
    EXPECT_TRUE(FontMenuRowEnabled(kRemoveFromProjectRow)) << "Remove from Project stays grey for a project font";

    // View > Open Project Window brings the project up; Ctrl+S saves it.
    OpenMenu("alt+v");
    mDesktop.Key("w");
    ASSERT_TRUE(mDesktop.WaitForNoPopup(kPatience)) << "the View menu stays after Open Project Window";
    mDesktop.SettledScreenshot();
    mDesktop.Key("ctrl+s");
    ASSERT_TRUE(WaitUntil([&] { return ReadText(project).find("LOCATION fixed.bdf") != std::string::npos; },
                          kPatience))
        << "the saved project does not list the font:\n"
        << ReadText(project);

    // Both opened again: the font is the project's (Remove from Project is
    // there for it, Add to Project no longer).
    mDesktop.Stop();
    StartWith({project.string(), font.string()});
    ASSERT_TRUE(ActivateFontWindow()) << "no font window after the reopen";
    EXPECT_TRUE(FontMenuRowEnabled(kRemoveFromProjectRow)) << "the reopened font is not in the reopened project";
    EXPECT_FALSE(FontMenuRowEnabled(kAddToProjectRow));
    EXPECT_TRUE(mDesktop.ProgramRunning());
}

TEST_F(ProjectRoad, ADuplicateSavedAsBdfHasEveryGlyphOfTheOriginal)
{
    std::string error;
    const auto original = ReadBdfWithFreeType(kFixture, &error);
    ASSERT_FALSE(original.empty()) << error;
    fs::create_directories(Files());
    const fs::path font = Files() / "fixed.bdf";
    const fs::path copy = Files() / "copy.bdf";
    fs::copy_file(kFixture, font);
    StartWith({font.string()});

    // Font > Duplicate opens the copy in a window of its own, in front.
    const Image before = mDesktop.SettledScreenshot();
    OpenFontMenu();
    mDesktop.Key("d");
    ASSERT_TRUE(mDesktop.WaitForNoPopup(kPatience)) << "the Font menu stays after Duplicate";
    ASSERT_TRUE(WaitUntil([&] { return mDesktop.SettledScreenshot().rgb != before.rgb; }, kPatience))
        << "Duplicate showed nothing";

    // The copy has no file: Ctrl+S asks where to save it; its path is typed
    // into the file dialog.
    mDesktop.Key("ctrl+s");
    const std::optional<std::string> dialog = mDesktop.WaitForWindow("^Save", kPatience);
    ASSERT_TRUE(dialog) << "saving the copy showed no file dialog";
    mDesktop.TypeIntoFileDialog(*dialog, copy.string(), [&] { return fs::exists(copy); }, kPatience);
    const auto read = WaitForBdf(copy, original.size(), &error);
    ASSERT_TRUE(read) << "the copy was not saved as a BDF FreeType reads: " << error;
    const std::map<uint32_t, GlyphBits>& saved = *read;
    for (const auto& [code, glyph] : original) {
        ASSERT_TRUE(saved.count(code)) << "code " << code << " is missing";
        const GlyphBits& g = saved.at(code);
        EXPECT_EQ(g.name, glyph.name) << "code " << code;
        EXPECT_EQ(g.advance, glyph.advance) << "code " << code;
        EXPECT_EQ(Ink(g), Ink(glyph)) << "code " << code;
    }
    // The original file is as it was.
    EXPECT_EQ(ReadText(font), ReadText(kFixture));
    EXPECT_TRUE(mDesktop.ProgramRunning());
}

} // namespace

namespace
{
const char* const kEmptyProject = "STARTPROJECT 1.0\nPROJECT road\nFAMILIES 0 0\nENDPROJECT\n";
// The project as the program saves it with fixed.bdf added to it.
const char* const kProjectWithTheFont = R"(STARTPROJECT 1.0
PROJECT road
COPYRIGHT 
NOTICE 
FOUNDRY 
VERSION 
LONGVERSION 
VERSINFO 0.0.0 0
COUNTRYCODE 0
STARTPROPERTIES 0
ENDPROPERTIES
FAMILIES 1 1
FAMILY Fixed
ENCODING ISO 8859-1 Latin 1 (Western European)
MSCHARSET 0
PCLCHARSET 
FONDID 522
EXPANDED 1
STYLE 0
EXPANDED 1
FONT 10 Pixels
LOCATION fixed.bdf
NFNTINFO -1 -1 0
TYPE 1413830740
SIZE 10
COLORS 1
GRAYSCALED 1
EMBEDDED 0
ENDFONT
STYLE 1
EXPANDED 0
STYLE 2
EXPANDED 0
STYLE 3
EXPANDED 0
ENDPROJECT
)";
}

// Font > Remove from Project, answered Yes: the font is no longer the
// project's (the command greys, Add to Project is offered again), the saved
// project does not list it, opened again it shows no font, and the font's
// file is as it was.
TEST_F(ProjectRoad, RemoveFromProjectTakesTheFontOutOfTheSavedProject)
{
    fs::create_directories(Files());
    const fs::path font = Files() / "fixed.bdf";
    const fs::path project = Files() / "road.fnp";
    fs::copy_file(kFixture, font);
    std::ofstream(project, std::ios::binary) << kEmptyProject;
    StartWith({project.string(), font.string()});
    ASSERT_TRUE(ActivateFontWindow()) << "no font window";
    AddToProjectAndSave(project, "fixed.bdf");
    ASSERT_TRUE(FontMenuRowEnabled(kRemoveFromProjectRow)) << "Remove from Project is grey for a project font";

    OpenFontMenu();
    mDesktop.Key("r");
    const std::string question = WaitForMessageBox();
    ASSERT_FALSE(question.empty()) << "Remove from Project asked nothing";
    ASSERT_TRUE(AnswerYes(question));
    EXPECT_FALSE(FontMenuRowEnabled(kRemoveFromProjectRow)) << "the font is still the project's";
    EXPECT_TRUE(FontMenuRowEnabled(kAddToProjectRow));

    // A click into the font window gives it the keys again; Ctrl+Tab then
    // brings the project up.
    ASSERT_TRUE(ActivateFontWindow());
    SwitchWindow();
    mDesktop.Key("ctrl+s");
    EXPECT_TRUE(WaitUntil([&] { return ReadText(project).find("LOCATION") == std::string::npos; }, kPatience))
        << "the saved project still lists the font:\n"
        << ReadText(project);
    EXPECT_EQ(ReadText(font), ReadText(kFixture));

    mDesktop.Stop();
    StartWith({project.string()});
    EXPECT_TRUE(ProjectFontRows().empty()) << "the reopened project shows a font";
    EXPECT_TRUE(mDesktop.ProgramRunning());
}

// Delete on the font's row in the project window of a project that lists
// the font, the font's own window not open, answered Yes: the saved project
// does not list the font, opened again it shows none, and the font's file
// is as it was.
TEST_F(ProjectRoad, DeleteInTheProjectWindowTakesTheFontOutOfTheSavedProject)
{
    fs::create_directories(Files());
    const fs::path font = Files() / "fixed.bdf";
    const fs::path project = Files() / "road.fnp";
    fs::copy_file(kFixture, font);
    std::ofstream(project, std::ios::binary) << kProjectWithTheFont;
    // The project alone: its list shows the font; Delete on its row.
    StartWith({project.string()});
    std::vector<std::pair<int, int>> rows;
    ASSERT_TRUE(WaitUntil([&] { return !(rows = ProjectFontRows()).empty(); }, kPatience))
        << "the project window shows no font row";
    ASSERT_EQ(1u, rows.size());
    mDesktop.Click(rows[0].first, rows[0].second);
    mDesktop.SettledScreenshot();
    mDesktop.Key("Delete");
    const std::string question = WaitForMessageBox();
    ASSERT_FALSE(question.empty()) << "Delete asked nothing";
    ASSERT_TRUE(AnswerYes(question));
    EXPECT_TRUE(ProjectFontRows().empty()) << "the font row is still there";
    mDesktop.Key("ctrl+s");
    EXPECT_TRUE(WaitUntil([&] { return ReadText(project).find("LOCATION") == std::string::npos; }, kPatience))
        << "the saved project still lists the font:\n"
        << ReadText(project);
    EXPECT_EQ(ReadText(font), ReadText(kFixture));

    mDesktop.Stop();
    StartWith({project.string()});
    EXPECT_TRUE(ProjectFontRows().empty()) << "the reopened project shows a font";
    EXPECT_TRUE(mDesktop.ProgramRunning());
}
