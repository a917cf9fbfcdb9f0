// The program's project road as a person takes it: a BDF and an empty
// project open together, Font > Add to Project, the project brought up with
// View > Open Project Window and saved, the two opened again with the font
// in the project; and Font > Duplicate, whose copy saved as BDF reads in
// FreeType glyph for glyph as the original.
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "E2EHarness.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace
{
const fs::path kFixture = fs::path(PM_TEST_DATA) / "formats/sfnt/misc6x10.bdf";
// Generous: sanitizer builds on a busy machine are slow.
constexpr auto kPatience = 45s;

// Where the menu bar's titles sit, from the main window's left edge.
constexpr int kViewMenuX = 94, kFontMenuX = 136, kMenuBarY = 10;
// The rows of the Font menu, from the main window's top: Add to Project and
// Remove from Project.
constexpr int kAddToProjectY = 171, kRemoveFromProjectY = 196;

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
        mDesktop.SettledScreenshot(10s);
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

    // Opens a menu of the menu bar with a click on its title.
    void OpenMenu(int titleX)
    {
        const Image before = mDesktop.Screenshot();
        mDesktop.Click(mMainRect.x + titleX, mMainRect.y + kMenuBarY);
        WaitUntil([&] { return mDesktop.Screenshot().rgb != before.rgb; }, kPatience, 50ms);
        mDesktop.SettledScreenshot();
    }

    // Whether the Font menu's row shows its text in black (enabled) rather
    // than grey; the menu is opened and closed again.
    bool FontMenuRowEnabled(int rowY)
    {
        OpenMenu(kFontMenuX);
        const Image shot = mDesktop.SettledScreenshot();
        const int x = mMainRect.x + kFontMenuX + 10, y = mMainRect.y + rowY;
        const bool enabled = shot.Count(x, y - 6, x + 120, y + 6, IsDark) > 20;
        mDesktop.Key("Escape");
        mDesktop.SettledScreenshot();
        return enabled;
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
    EXPECT_FALSE(FontMenuRowEnabled(kRemoveFromProjectY)) << "Remove from Project is enabled for a font in no project";
    ASSERT_TRUE(FontMenuRowEnabled(kAddToProjectY)) << "Add to Project is grey with a project open";

    // Font > Add to Project: the chooser lists the project; Enter takes it.
    OpenMenu(kFontMenuX);
    mDesktop.Key("a");
    ASSERT_TRUE(mDesktop.WaitForWindow("^Add Fonts$", kPatience)) << "Add to Project showed no project chooser";
    mDesktop.Key("Return");
    ASSERT_TRUE(mDesktop.WaitForNoWindow("^Add Fonts$", kPatience));
    mDesktop.SettledScreenshot();
    EXPECT_TRUE(FontMenuRowEnabled(kRemoveFromProjectY)) << "Remove from Project stays grey for a project font";

    // View > Open Project Window brings the project up; Ctrl+S saves it.
    OpenMenu(kViewMenuX);
    mDesktop.Key("w");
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
    EXPECT_TRUE(FontMenuRowEnabled(kRemoveFromProjectY)) << "the reopened font is not in the reopened project";
    EXPECT_FALSE(FontMenuRowEnabled(kAddToProjectY));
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
    OpenMenu(kFontMenuX);
    mDesktop.Key("d");
    ASSERT_TRUE(WaitUntil([&] { return mDesktop.SettledScreenshot().rgb != before.rgb; }, kPatience))
        << "Duplicate showed nothing";

    // The copy has no file: Ctrl+S asks where to save it; its path is typed
    // into the file dialog.
    mDesktop.Key("ctrl+s");
    const std::optional<std::string> dialog = mDesktop.WaitForWindow("^Save", kPatience);
    ASSERT_TRUE(dialog) << "saving the copy showed no file dialog";
    mDesktop.TypeIntoFileDialog(*dialog, copy.string(), [&] { return fs::exists(copy); }, kPatience);
    std::map<uint32_t, GlyphBits> saved;
    ASSERT_TRUE(WaitUntil(
        [&] {
            saved = ReadBdfWithFreeType(copy, &error);
            return saved.size() == original.size();
        },
        kPatience))
        << "the copy was not saved as a BDF FreeType reads: " << error;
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
