// The program as a person uses it: started with a font on the command line
// under its own X server, driven by keys and clicks, judged by what the
// screen shows and by what the saved files hold (read back with FreeType,
// and an exported outline font with the outline library's reader).
#include <algorithm>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "E2EHarness.h"
#include "outline/engine/GLYPH.h"
#include "outline/files/ZNBReader.h"
#include "outline/font/FONT.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace
{
const fs::path kFixture = fs::path(PM_TEST_DATA) / "formats/sfnt/misc6x10.bdf";
// The longest wait for one step; generous, since sanitizer builds on a busy
// machine are slow (a step that works ends its wait at once).
constexpr auto kPatience = 45s;

// The chart's dark ink, as drawn.
bool IsInk(uint32_t c) { return ((c >> 16) & 0xFF) < 60 && ((c >> 8) & 0xFF) < 60 && (c & 0xFF) < 60; }

class ProgramTest : public ::testing::Test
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

    fs::path CopyFixture(const std::string& name) { return mDesktop.CopyIn(kFixture, name); }

    // Starts the program with the arguments and waits for its main window.
    void StartWith(const std::vector<std::string>& args)
    {
        std::vector<std::string> all{"--no-splash"};
        all.insert(all.end(), args.begin(), args.end());
        ASSERT_TRUE(mDesktop.Start(all)) << "Xvfb or the program did not start";
        mMain = mDesktop.WaitForWindow("^Pixmarque").value_or("");
        ASSERT_FALSE(mMain.empty()) << "no main window";
        auto geometry = mDesktop.Geometry(mMain);
        ASSERT_TRUE(geometry);
        mMainRect = *geometry;
    }

    // The largest rectangle of chart headings: the cell chart's extent on screen.
    static bool FindChart(const Image& shot, const Rect& within, Rect& chart)
    {
        return FindChartHeadings(shot, within, chart);
    }

    // Bounding box of the pixels of one colour inside the rectangle.
    static std::optional<Rect> BoxOf(const Image& shot, const Rect& within, const std::function<bool(uint32_t)>& test)
    {
        int left = within.Right(), top = within.Bottom(), right = within.x - 1, bottom = within.y - 1;
        for (int y = std::max(0, within.y); y < std::min(shot.height, within.Bottom()); ++y)
            for (int x = std::max(0, within.x); x < std::min(shot.width, within.Right()); ++x)
                if (test(shot.At(x, y))) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        if (right < left)
            return std::nullopt;
        return Rect{left, top, right - left + 1, bottom - top + 1};
    }

    // The project window shows its list with the first family opened down to
    // its fonts: rows 20 pixels high, family and style rows grey, font rows
    // white (navy when selected). A double click on the last font row opens
    // that font's window.
    void OpenFontFromProjectList()
    {
        constexpr uint32_t kGreyRow = 0xC0C0C0, kWhiteRow = 0xFFFFFF, kSelectedRow = 0x000080;
        Image shot;
        // The list starts where the first grey row does (right of the docked
        // Tools bar); its names start some 55 pixels further right.
        int x0 = -1, probe = -1;
        int fontRowY = -1;
        WaitUntil(
            [&] {
                shot = mDesktop.SettledScreenshot();
                int top = -1;
                for (int y = mMainRect.y + 60; y < mMainRect.Bottom() && top < 0; ++y)
                    for (int x = mMainRect.x; x < mMainRect.x + 400 && top < 0; ++x) {
                        int run = 0;
                        while (run < 150 && shot.At(x + run, y) == kGreyRow && shot.At(x + run, y - 1) != kGreyRow)
                            ++run;
                        if (run == 150) {
                            top = y;
                            x0 = x + 55;
                            probe = x0 + 90;
                        }
                    }
                for (int y = top + 10; top >= 0 && y < mMainRect.Bottom(); y += 20) {
                    const uint32_t c = shot.At(probe, y);
                    const bool text = shot.Count(x0, y - 6, x0 + 120, y + 6, IsInk) > 10;
                    if (c == kSelectedRow || (c == kWhiteRow && text))
                        fontRowY = y;
                    else if (c != kGreyRow)
                        break;
                }
                return fontRowY > 0;
            },
            kPatience);
        ASSERT_GT(fontRowY, 0) << "no font row in the project list";
        mDesktop.DoubleClick(x0 + 60, fontRowY);
        Rect chart;
        ASSERT_TRUE(WaitUntil(
            [&] {
                shot = mDesktop.SettledScreenshot();
                return FindChart(shot, mMainRect, chart);
            },
            kPatience))
            << "double-clicking the font row opened no font window";
        EXPECT_GT(chart.width, mMainRect.width / 3);
        EXPECT_GT(chart.height, mMainRect.height / 4);
        EXPECT_TRUE(mDesktop.ProgramRunning());
    }

    // Waits for the chart of the font window and returns its extent.
    Rect WaitForChart()
    {
        Rect chart;
        Image shot;
        const bool found = WaitUntil(
            [&] {
                shot = mDesktop.SettledScreenshot();
                return FindChart(shot, mMainRect, chart);
            },
            kPatience);
        EXPECT_TRUE(found) << "no cell chart on the screen";
        return chart;
    }

    // Opens the glyph of the letter by type-to-find in the chart and a double
    // click on the cell that it selected, then types the text at once (keys
    // for the new window); false when no glyph canvas shows.
    bool OpenGlyph(const Rect& chart, const std::string& letter, Rect& canvas, const std::string& thenType = "")
    {
        Rect heading, body;
        if (!FindByTyping(chart, letter, heading, body))
            return false;
        mDesktop.DoubleClick(heading.CenterX(), body.CenterY());
        if (!thenType.empty())
            mDesktop.Type(thenType);
        std::optional<Rect> found;
        WaitUntil(
            [&] {
                const Image shot = mDesktop.SettledScreenshot();
                found = BoxOf(shot, mMainRect, [](uint32_t c) { return c == kCanvasGrey; });
                return found && found->width > 100 && found->height > 100;
            },
            kPatience);
        if (!found)
            return false;
        canvas = *found;
        return canvas.width > 100 && canvas.height > 100;
    }

    // Selects the letter's cell by type-to-find in the chart: the selected
    // cell's heading and body, once the selection has moved there from
    // where it was (the letter's cell must not be selected already).
    bool FindByTyping(const Rect& chart, const std::string& letter, Rect& heading, Rect& body)
    {
        mDesktop.MoveMouse(chart.CenterX(), chart.CenterY());
        const auto isHeading = [](uint32_t c) { return c == kSelectedHeading; };
        const std::optional<Rect> was = BoxOf(mDesktop.SettledScreenshot(), chart, isHeading);
        mDesktop.Type(letter);
        std::optional<Rect> h, b;
        const auto one = [&] {
            return h && b && h->width < chart.width / 4 && b->height < chart.height / 4 &&
                   (!was || h->x != was->x || h->y != was->y);
        };
        WaitUntil(
            [&] {
                const Image shot = mDesktop.SettledScreenshot();
                h = BoxOf(shot, chart, isHeading);
                b = BoxOf(shot, chart, [](uint32_t c) { return c == kSelectedCell; });
                return one();
            },
            kPatience, 100ms);
        if (!one())
            return false;
        heading = *h;
        body = *b;
        return true;
    }

    // The chart's pixels, to see a change of its glyphs.
    static std::vector<uint32_t> ChartPixels(const Image& shot, const Rect& chart) { return PixelsIn(shot, chart); }

    // Waits until the chart has settled with other pixels than before.
    bool WaitForChartChange(const Rect& chart, const std::vector<uint32_t>& before, std::vector<uint32_t>& after)
    {
        return WaitUntil(
            [&] {
                bool settled = false;
                after = ChartPixels(mDesktop.SettledScreenshot(5000ms, &settled), chart);
                return settled && after != before;
            },
            kPatience, 100ms);
    }

    // Runs Make Bold's dialog once it shows: Enter takes the settings as they are.
    bool AcceptMakeBold()
    {
        const std::optional<std::string> dialog = mDesktop.WaitForWindow("^Make Bold$", kPatience);
        return dialog && mDesktop.AnswerWindow(*dialog, "Return", kPatience);
    }

    // Closes the glyph window whose canvas is given, with the close button
    // of its title bar: the bar is the first blue above the canvas, the
    // button the white cross at the bar's right end. True once the chart is
    // whole on the screen.
    bool CloseGlyphWindow(const Rect& chart, const Rect& canvas)
    {
        const auto isTitle = [](uint32_t c) {
            const int r = int(c >> 16), b = int(c & 0xFF);
            return b > 0x90 && b > r + 80;
        };
        const Image shot = mDesktop.SettledScreenshot();
        int row = canvas.y;
        while (row > mMainRect.y && !isTitle(shot.At(canvas.CenterX(), row)))
            --row;
        int end = canvas.CenterX();
        while (end + 1 < mMainRect.Right() && isTitle(shot.At(end + 1, row)))
            ++end;
        const auto white = [](uint32_t c) { return c == 0xFFFFFF; };
        const auto cross = BoxOf(shot, Rect{end - 24, row - 24, 25, 25}, white);
        if (row <= mMainRect.y || !cross)
            return false;
        mDesktop.Click(cross->CenterX(), cross->CenterY());
        Rect shown;
        return WaitUntil(
            [&] { return FindChart(mDesktop.SettledScreenshot(), mMainRect, shown) && shown.width >= chart.width - 2; },
            kPatience, 100ms);
    }

    // The top of the workspace, where the docked Tools bar starts too: its
    // grey runs up the strip that cascaded windows leave free at the right.
    int WorkspaceTop(const Image& shot) const
    {
        const int x = mMainRect.Right() - 4, middle = mMainRect.CenterY();
        const uint32_t grey = shot.At(x, middle);
        int y = middle;
        while (y > mMainRect.y && shot.At(x, y - 1) == grey)
            --y;
        return y;
    }

    // Turns the keyboard lock of the glyph window on: the padlock's body, a
    // dark frame round a yellow face, is found below the canvas. True once
    // its button shows the change.
    bool LockKeys(const Rect& canvas)
    {
        const Image shot = mDesktop.SettledScreenshot();
        constexpr uint32_t kInk = 0x1E1E1E, kYellow = 0xF0BE00;
        std::optional<Rect> body;
        for (int y = canvas.Bottom(); y + 2 < mMainRect.Bottom() && !body; ++y)
            for (int x = mMainRect.x; x + 7 < std::min(canvas.Right(), mMainRect.Right()) && !body; ++x) {
                bool found = shot.At(x, y + 1) == kInk && shot.At(x + 6, y + 1) == kInk;
                for (int dx = 0; dx < 7 && found; ++dx)
                    found = shot.At(x + dx, y) == kInk && (dx == 0 || dx == 6 || shot.At(x + dx, y + 1) == kYellow);
                if (found)
                    body = Rect{x, y, 7, 6};
            }
        if (!body)
            return false;
        const Rect button{body->x - 8, body->y - 12, 24, 24};
        const auto pixels = [&](const Image& image) {
            std::vector<uint32_t> out;
            for (int y = button.y; y < button.Bottom(); ++y)
                for (int x = button.x; x < button.Right(); ++x)
                    out.push_back(image.Inside(x, y) ? image.At(x, y) : 0);
            return out;
        };
        // Seen first with the pointer over it, so that hovering is no change.
        mDesktop.MoveMouse(body->CenterX(), body->CenterY());
        const std::vector<uint32_t> open = pixels(mDesktop.SettledScreenshot());
        mDesktop.Click(body->CenterX(), body->CenterY());
        return WaitUntil([&] { return pixels(mDesktop.SettledScreenshot()) != open; }, kPatience, 100ms);
    }

    // Raises the font window over a glyph window with a click on its title
    // bar, again while its chart is not whole on the screen.
    bool RaiseFontWindow(const Rect& chart)
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            mDesktop.Click(chart.CenterX(), chart.y - 14);
            Rect shown;
            if (WaitUntil(
                    [&] { return FindChart(mDesktop.SettledScreenshot(), mMainRect, shown) && shown.width >= chart.width - 2; },
                    10s, 100ms))
                return true;
        }
        return false;
    }

    // The ink of the canvas read again until it shows the rows expected.
    bool WaitForCanvas(const Rect& canvas, const std::vector<std::string>& expected,
                       std::vector<std::string>& seen)
    {
        return WaitUntil(
            [&] {
                seen = ReadCanvas(mDesktop.SettledScreenshot(), canvas);
                return seen == expected;
            },
            kPatience, 100ms);
    }

    // The glyph drawn on the canvas: its inked pixels, trimmed to their box.
    static std::vector<std::string> ReadCanvas(const Image& shot, const Rect& canvas)
    {
        auto box = BoxOf(shot, canvas, [](uint32_t c) { return c == 0x000000; });
        if (!box)
            return {};
        // The zoom: the shortest horizontal run of ink is one glyph pixel.
        int pitch = box->width;
        for (int y = box->y; y < box->Bottom(); ++y)
            for (int x = box->x; x < box->Right();) {
                if (shot.At(x, y) != 0x000000) {
                    ++x;
                    continue;
                }
                int run = 0;
                while (x < box->Right() && shot.At(x, y) == 0x000000)
                    ++run, ++x;
                if (run >= 2)
                    pitch = std::min(pitch, run);
            }
        std::vector<std::string> rows;
        for (int y = box->y + pitch / 2; y < box->Bottom(); y += pitch) {
            std::string row;
            for (int x = box->x + pitch / 2; x < box->Right(); x += pitch)
                row += shot.At(x, y) == 0x000000 ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }

    // FreeType's rows trimmed to the inked box.
    static std::vector<std::string> Trim(const std::vector<std::string>& rows)
    {
        int top = -1, bottom = -1, left = 1 << 20, right = -1;
        for (int y = 0; y < int(rows.size()); ++y) {
            const auto first = rows[y].find('#');
            if (first == std::string::npos)
                continue;
            if (top < 0)
                top = y;
            bottom = y;
            left = std::min(left, int(first));
            right = std::max(right, int(rows[y].rfind('#')));
        }
        std::vector<std::string> out;
        for (int y = top; top >= 0 && y <= bottom; ++y)
            out.push_back(rows[y].substr(left, right - left + 1));
        return out;
    }

    // Save As by its keys, then the path typed into the file dialog.
    bool SaveAs(const fs::path& target)
    {
        mDesktop.Key("ctrl+shift+s");
        std::optional<std::string> dialog;
        WaitUntil(
            [&] {
                for (const std::string& w : mDesktop.FindWindows("."))
                    if (w != mMain)
                        dialog = w;
                return dialog.has_value();
            },
            kPatience, 100ms);
        if (!dialog)
            return false;
        return mDesktop.TypeIntoFileDialog(*dialog, target.string(), [&] { return fs::exists(target); }, kPatience);
    }

    // The Tools bar's Select and pencil buttons below the workspace's top.
    static constexpr int kSelectButton = 23, kPencilButton = 101;
    static constexpr uint32_t kSelectedHeading = 0x848400;
    static constexpr uint32_t kSelectedCell = 0x7F8BC9;
    static constexpr uint32_t kCanvasGrey = 0xE7E7F2;

    Desktop mDesktop;
    std::string mMain;
    Rect mMainRect;
};

// The ink of a glyph where it stands: its rows trimmed to the ink's box,
// the box's place from the origin and the advance.
struct PlacedInk
{
    std::vector<std::string> rows;
    int left = 0, top = 0, advance = 0;
    bool operator==(const PlacedInk&) const = default;
};

std::ostream& operator<<(std::ostream& out, const PlacedInk& ink)
{
    out << "ink at (" << ink.left << ", " << ink.top << "), advance " << ink.advance << ":";
    for (const std::string& row : ink.rows)
        out << " " << row;
    return out;
}

PlacedInk InkOf(const GlyphBits& glyph)
{
    PlacedInk ink;
    ink.advance = glyph.advance;
    int top = -1, bottom = -1, left = 1 << 20, right = -1;
    for (int y = 0; y < int(glyph.pixels.size()); ++y) {
        const auto first = glyph.pixels[y].find('#');
        if (first == std::string::npos)
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        left = std::min(left, int(first));
        right = std::max(right, int(glyph.pixels[y].rfind('#')));
    }
    if (top < 0)
        return ink;
    for (int y = top; y <= bottom; ++y)
        ink.rows.push_back(glyph.pixels[y].substr(left, right - left + 1));
    ink.left = glyph.left + left;
    ink.top = glyph.top - top;
    return ink;
}

// Flip Horizontal: the ink mirrored left to right inside its own box.
PlacedInk Flipped(PlacedInk ink)
{
    for (std::string& row : ink.rows)
        std::reverse(row.begin(), row.end());
    return ink;
}

// Make Bold by n pixels: every ink pixel smeared n pixels to the right, the
// box n pixels wider and the advance n pixels more.
PlacedInk Emboldened(PlacedInk ink, int n)
{
    for (std::string& row : ink.rows) {
        std::string wide(row.size() + size_t(n), '.');
        for (size_t x = 0; x < row.size(); ++x)
            if (row[x] == '#')
                for (int k = 0; k <= n; ++k)
                    wide[x + size_t(k)] = '#';
        row = wide;
    }
    ink.advance += n;
    return ink;
}

TEST_F(ProgramTest, FontFromCommandLineOpensAtUsableSize)
{
    const fs::path font = CopyFixture("fixed.bdf");
    StartWith({font.string()});
    Image shot;
    Rect chart;
    // The window shows its chart of cells: many headings, many inked glyphs.
    ASSERT_TRUE(WaitUntil(
        [&] {
            shot = mDesktop.SettledScreenshot();
            return FindChart(shot, mMainRect, chart);
        },
        kPatience))
        << "no cell chart on the screen";
    EXPECT_GT(chart.width, mMainRect.width / 3) << "the font window is narrower than a third of the main window";
    EXPECT_GT(chart.height, mMainRect.height / 4) << "the font window is shorter than a quarter of the main window";
    EXPECT_GT(shot.Count(chart.x, chart.y, chart.Right(), chart.Bottom(), IsInk), 500) << "no glyphs drawn";

    // Window > Cascade (by its letters) keeps the window at a usable size.
    mDesktop.Key("alt+w");
    ASSERT_TRUE(mDesktop.WaitForPopup(kPatience)) << "Alt+W opened no menu";
    mDesktop.Key("c");
    ASSERT_TRUE(mDesktop.WaitForNoPopup(kPatience)) << "the Window menu stays after Cascade";
    Rect cascaded;
    ASSERT_TRUE(WaitUntil(
        [&] {
            shot = mDesktop.SettledScreenshot();
            return FindChart(shot, mMainRect, cascaded);
        },
        kPatience));
    EXPECT_GT(cascaded.width, mMainRect.width / 3) << "Cascade made the font window narrow";
    EXPECT_GT(cascaded.height, mMainRect.height / 4) << "Cascade made the font window low";
    EXPECT_TRUE(mDesktop.ProgramRunning());
}

TEST_F(ProgramTest, ProjectWindowListsFontsAndOpensOneOnDoubleClick)
{
    const fs::path font = CopyFixture("fonts/fixed.bdf");
    const fs::path project = mDesktop.Work() / "files" / "demo.fnp";
    {
        std::ofstream out(project, std::ios::binary);
        out << "STARTPROJECT 1.0\nPROJECT demo\nFAMILIES 1 1\nFAMILY Fixed\nENCODING cp1252\nMSCHARSET 0\n"
               "FONDID 1000\nEXPANDED 1\nSTYLE 0\nEXPANDED 1\nFONT Fixed 10\nLOCATION fonts/fixed.bdf\n"
               "NFNTINFO 128 1000 0\nTYPE 1413830740\nSIZE 10\nCOLORS 1\nGRAYSCALED 0\nEMBEDDED 0\nENDFONT\n"
               "ENDPROJECT\n";
    }
    StartWith({project.string()});
    OpenFontFromProjectList();
}

// A bitmap TrueType file opens as a project of its strikes.
TEST_F(ProgramTest, TrueTypeFileOpensAsProjectWhoseFontOpens)
{
    const fs::path font = mDesktop.Work() / "files" / "fixed.ttf";
    fs::create_directories(font.parent_path());
    fs::copy_file(fs::path(PM_TEST_DATA) / "formats/sfnt/misc6x10-ms.ttf", font);
    StartWith({font.string()});
    OpenFontFromProjectList();
}

TEST_F(ProgramTest, GlyphOpensFromItsCellAndSaveAsWritesTheSameFont)
{
    std::string error;
    const auto original = ReadBdfWithFreeType(kFixture, &error);
    ASSERT_FALSE(original.empty()) << error;
    const fs::path font = CopyFixture("fixed.bdf");
    StartWith({font.string()});
    const Rect chart = WaitForChart();
    Rect canvas;
    ASSERT_TRUE(OpenGlyph(chart, "A", canvas)) << "glyph A did not open in a glyph window";
    // The canvas shows A's pixels, zoomed.
    std::vector<std::string> seen;
    EXPECT_TRUE(WaitForCanvas(canvas, Trim(original.at('A').pixels), seen))
        << "the canvas does not show A:\n" << ::testing::PrintToString(seen);

    const fs::path saved = mDesktop.Work() / "files" / "saved.bdf";
    ASSERT_TRUE(SaveAs(saved)) << "Save As wrote no file";
    const auto reread = ReadBdfWithFreeType(saved, &error);
    ASSERT_FALSE(reread.empty()) << error;
    ASSERT_EQ(reread.size(), original.size());
    for (const auto& [code, glyph] : original) {
        ASSERT_TRUE(reread.count(code)) << "code " << code << " is missing";
        EXPECT_EQ(Trim(reread.at(code).pixels), Trim(glyph.pixels)) << "code " << code;
    }
    EXPECT_TRUE(mDesktop.ProgramRunning());
}

// The main road of an edit: draw in glyph A with the pencil (chosen from the
// Tools bar and by its letter), undo and redo, save and reopen. The saved
// pixels are worked out here from the source file.
TEST_F(ProgramTest, DrawUndoRedoSaveAndReopen)
{
    std::string error;
    const auto original = ReadBdfWithFreeType(kFixture, &error);
    ASSERT_FALSE(original.empty()) << error;
    const fs::path font = CopyFixture("edit.bdf");
    StartWith({font.string()});
    const Rect chart = WaitForChart();

    // A key typed as soon as the glyph window opens is that window's: its
    // type-to-find shows B (the chart's would select B and leave A shown).
    Rect canvas;
    ASSERT_TRUE(OpenGlyph(chart, "A", canvas, "B")) << "glyph A did not open in a glyph window";
    std::vector<std::string> seen;
    ASSERT_TRUE(WaitForCanvas(canvas, Trim(original.at('B').pixels), seen))
        << "B typed into the new glyph window did not reach it";
    mDesktop.Type("A");
    const std::vector<std::string> sourceA = Trim(original.at('A').pixels);
    ASSERT_TRUE(WaitForCanvas(canvas, sourceA, seen)) << "the canvas does not show A";
    const Image shot = mDesktop.SettledScreenshot();
    const auto ink = BoxOf(shot, canvas, [](uint32_t c) { return c == 0x000000; });
    ASSERT_TRUE(ink);
    const int pitch = ink->width / int(sourceA[0].size());
    ASSERT_GT(pitch, 2);
    // Two blank pixels of the top row, inside the ink's box so that it stays.
    const int first = int(sourceA[0].find('.')), last = int(sourceA[0].rfind('.'));
    ASSERT_TRUE(first >= 0 && last > first) << "A's top row has no two blank pixels";
    auto clickPixel = [&](int column) { mDesktop.Click(ink->x + column * pitch + pitch / 2, ink->y + pitch / 2); };

    // The pencil from the Tools bar, docked at the main window's left: one
    // column of 24-pixel buttons from the top of the workspace, Select
    // first, the pencil after a separator.
    const int tools = WorkspaceTop(shot);
    mDesktop.Click(mMainRect.x + 15, tools + kPencilButton);
    clickPixel(first);
    std::vector<std::string> drawnA = sourceA;
    drawnA[0][first] = '#';
    EXPECT_TRUE(WaitForCanvas(canvas, drawnA, seen)) << "the pencil drew nothing";
    mDesktop.Key("ctrl+z");
    EXPECT_TRUE(WaitForCanvas(canvas, sourceA, seen)) << "undo kept the pixel";
    mDesktop.Key("ctrl+y");
    EXPECT_TRUE(WaitForCanvas(canvas, drawnA, seen)) << "redo did not draw the pixel again";

    // The pencil by its letter: another tool first (Select, at the top of the
    // Tools bar), the keyboard lock on (the padlock after the zoom buttons at
    // the glyph window's lower left), then P.
    mDesktop.Click(mMainRect.x + 15, tools + kSelectButton);
    ASSERT_TRUE(LockKeys(canvas)) << "the keyboard lock did not close";
    mDesktop.SettledScreenshot();
    mDesktop.MoveMouse(canvas.CenterX(), canvas.Bottom() - 20);
    mDesktop.Key("p");
    mDesktop.SettledScreenshot();
    clickPixel(last);
    drawnA[0][last] = '#';
    ASSERT_TRUE(WaitForCanvas(canvas, drawnA, seen)) << "P did not choose the pencil";

    // Close the glyph window, then save from the font window.
    ASSERT_TRUE(CloseGlyphWindow(chart, canvas)) << "the glyph window did not close";
    const auto savedBefore = fs::last_write_time(font);
    ASSERT_TRUE(RaiseFontWindow(chart));
    mDesktop.Key("ctrl+s");
    ASSERT_TRUE(WaitUntil([&] { return fs::last_write_time(font) != savedBefore; }, kPatience))
        << "Save wrote nothing";

    std::map<uint32_t, std::vector<std::string>> expected;
    for (const auto& [code, glyph] : original)
        expected[code] = code == 'A' ? drawnA : Trim(glyph.pixels);
    const auto read = WaitForBdf(font, original.size(), &error);
    ASSERT_TRUE(read) << "the saved font does not load in FreeType: " << error;
    const std::map<uint32_t, GlyphBits>& saved = *read;
    for (const auto& [code, glyph] : original) {
        ASSERT_TRUE(saved.count(code)) << "code " << code << " is missing";
        EXPECT_EQ(saved.at(code).name, glyph.name) << "code " << code << " was renamed";
        EXPECT_EQ(Trim(saved.at(code).pixels), expected.at(code)) << "code " << code;
    }

    // Reopened, the program shows the saved A.
    mDesktop.Stop();
    StartWith({font.string()});
    const Rect reopened = WaitForChart();
    Rect canvas2;
    ASSERT_TRUE(OpenGlyph(reopened, "A", canvas2)) << "glyph A did not open after the reopen";
    EXPECT_TRUE(WaitForCanvas(canvas2, expected.at('A'), seen)) << "the reopened A differs";
    EXPECT_TRUE(mDesktop.ProgramRunning());
}

// Font-wide commands over a selection, as a user runs them: A to Z selected
// in the chart (after a glyph window of A had the focus), Flip Horizontal
// and Make Bold from the Tools menu and from the chart's context menu, the
// last one undone, saved and reopened. The saved glyphs are worked out here
// from FreeType's reading of the source and what each command does.
TEST_F(ProgramTest, FlipAndMakeBoldFromMenuAndContextMenuUndoSaveAndReopen)
{
    std::string error;
    const auto original = ReadBdfWithFreeType(kFixture, &error);
    ASSERT_FALSE(original.empty()) << error;
    const fs::path font = CopyFixture("transform.bdf");
    StartWith({font.string()});
    const Rect chart = WaitForChart();

    // Glyph A's window over the chart; its context menu's Open Font Window
    // brings the font window back in front, where it stays.
    Rect canvas;
    ASSERT_TRUE(OpenGlyph(chart, "A", canvas)) << "glyph A did not open in a glyph window";
    mDesktop.Click(canvas.CenterX(), canvas.CenterY(), 3);
    ASSERT_TRUE(mDesktop.WaitForPopup(kPatience)) << "the glyph window showed no context menu";
    mDesktop.Key("w");
    ASSERT_TRUE(mDesktop.WaitForNoPopup(kPatience)) << "the context menu stays after Open Font Window";
    Rect whole;
    ASSERT_TRUE(WaitUntil(
        [&] { return FindChart(mDesktop.SettledScreenshot(), mMainRect, whole) && whole.width >= chart.width - 2; },
        kPatience, 100ms))
        << "Open Font Window did not bring the chart back";
    // It stays in front: the letters typed next select cells in its chart.

    // A to Z: a click on A's cell, a shift-click on Z's.
    Rect zHeading, zBody, aHeading, aBody;
    ASSERT_TRUE(FindByTyping(chart, "Z", zHeading, zBody)) << "typing Z in the font window did not select Z";
    ASSERT_TRUE(FindByTyping(chart, "A", aHeading, aBody)) << "typing A in the font window did not select A";
    const int oneCell = mDesktop.SettledScreenshot().Count(chart.x, chart.y, chart.Right(), chart.Bottom(),
                                                    [](uint32_t c) { return c == kSelectedHeading; });
    ASSERT_GT(oneCell, 10);
    mDesktop.Click(aHeading.CenterX(), aBody.CenterY());
    mDesktop.ClickWith("shift", zHeading.CenterX(), zBody.CenterY());
    int selected = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            selected = mDesktop.SettledScreenshot().Count(chart.x, chart.y, chart.Right(), chart.Bottom(),
                                                          [](uint32_t c) { return c == kSelectedHeading; });
            return selected >= 25 * oneCell;
        },
        kPatience, 100ms))
        << "the shift-click did not select A to Z: " << selected << " selected heading pixels, " << oneCell
        << " for one cell";

    std::vector<uint32_t> shown = ChartPixels(mDesktop.SettledScreenshot(), chart), next;
    // Tools > Flip Horizontal from the menu bar.
    mDesktop.Key("alt+t");
    ASSERT_TRUE(mDesktop.WaitForPopup(kPatience)) << "Alt+T opened no menu";
    mDesktop.Key("h");
    ASSERT_TRUE(mDesktop.WaitForNoPopup(kPatience)) << "the menu stays after Flip Horizontal";
    ASSERT_TRUE(WaitForChartChange(chart, shown, next)) << "Flip Horizontal from the menu changed nothing";
    shown = next;

    // Make Bold from the chart's context menu (Tools submenu); Enter is OK.
    mDesktop.Click(zHeading.CenterX(), zBody.CenterY(), 3);
    ASSERT_TRUE(mDesktop.WaitForPopup(kPatience)) << "the chart showed no context menu";
    mDesktop.Key("t");
    mDesktop.Key("b");
    ASSERT_TRUE(AcceptMakeBold()) << "Make Bold from the context menu showed no dialog, or Enter did not end it";
    ASSERT_TRUE(WaitForChartChange(chart, shown, next)) << "Make Bold from the context menu changed nothing";
    shown = next;

    // Make Bold from the menu bar.
    mDesktop.Key("alt+t");
    ASSERT_TRUE(mDesktop.WaitForPopup(kPatience)) << "Alt+T opened no menu";
    mDesktop.Key("b");
    ASSERT_TRUE(AcceptMakeBold()) << "Make Bold from the menu showed no dialog, or Enter did not end it";
    ASSERT_TRUE(WaitForChartChange(chart, shown, next)) << "Make Bold from the menu changed nothing";
    shown = next;
    const std::vector<uint32_t> beforeLastFlip = shown;

    // Flip Horizontal from the context menu, then undone.
    mDesktop.Click(zHeading.CenterX(), zBody.CenterY(), 3);
    ASSERT_TRUE(mDesktop.WaitForPopup(kPatience)) << "the chart showed no context menu";
    mDesktop.Key("t");
    mDesktop.Key("h");
    ASSERT_TRUE(mDesktop.WaitForNoPopup(kPatience)) << "the context menu stays after Flip Horizontal";
    ASSERT_TRUE(WaitForChartChange(chart, shown, next)) << "Flip Horizontal from the context menu changed nothing";
    mDesktop.Key("ctrl+z");
    ASSERT_TRUE(WaitUntil([&] { return ChartPixels(mDesktop.SettledScreenshot(), chart) == beforeLastFlip; },
                          kPatience, 100ms))
        << "undo did not take the last flip back";

    const auto savedBefore = fs::last_write_time(font);
    mDesktop.Key("ctrl+s");
    ASSERT_TRUE(WaitUntil([&] { return fs::last_write_time(font) != savedBefore; }, kPatience))
        << "Save wrote nothing";

    // Flipped once and emboldened twice by one pixel, A to Z; the rest as they were.
    std::map<uint32_t, PlacedInk> expected;
    for (const auto& [code, glyph] : original)
        expected[code] = code >= 'A' && code <= 'Z' ? Emboldened(Emboldened(Flipped(InkOf(glyph)), 1), 1) : InkOf(glyph);
    const auto read = WaitForBdf(font, original.size(), &error);
    ASSERT_TRUE(read) << "the saved font does not load in FreeType: " << error;
    const std::map<uint32_t, GlyphBits>& saved = *read;
    for (const auto& [code, glyph] : original) {
        ASSERT_TRUE(saved.count(code)) << "code " << code << " is missing";
        EXPECT_EQ(saved.at(code).name, glyph.name) << "code " << code << " was renamed";
        EXPECT_EQ(InkOf(saved.at(code)), expected.at(code)) << "code " << code;
    }

    // Reopened, the program shows the saved glyphs.
    mDesktop.Stop();
    StartWith({font.string()});
    const Rect reopened = WaitForChart();
    Rect canvas2;
    ASSERT_TRUE(OpenGlyph(reopened, "R", canvas2)) << "glyph R did not open after the reopen";
    std::vector<std::string> seen;
    EXPECT_TRUE(WaitForCanvas(canvas2, expected.at('R').rows, seen)) << "the reopened R differs";
    EXPECT_TRUE(mDesktop.ProgramRunning());
}

} // namespace

// File > Export > Outline Font with no outline editor listening: the trace
// options and the target are taken as they stand, the offer to save a ZNB
// file instead is answered Yes, and the file goes where the Save dialog
// says. Read back by the outline library, it holds every glyph of the font
// with its name and advance (1000 units per em), the inked ones traced; the
// font's own file is as it was.
TEST_F(ProgramTest, OutlineFontExportWithoutAnEditorSavesTheZnbWhereChosen)
{
    std::string error;
    const std::map<uint32_t, GlyphBits> original = ReadBdfWithFreeType(kFixture, &error);
    ASSERT_FALSE(original.empty()) << error;
    const fs::path font = CopyFixture("fixed.bdf");
    const fs::path znb = mDesktop.Work() / "files" / "exported.znb";
    StartWith({font.string()});
    const Rect chart = WaitForChart();
    Rect heading, body;
    ASSERT_TRUE(FindByTyping(chart, "A", heading, body)) << "the chart takes no keys";

    // File > Export > Outline Font, each menu waited for.
    for (const char* key : {"alt+f", "e", "o"}) {
        const Image before = mDesktop.SettledScreenshot();
        mDesktop.Key(key);
        WaitUntil([&] { return mDesktop.Screenshot().rgb != before.rgb; }, kPatience, 50ms);
    }
    for (const char* dialog : {"^Trace Options$", "^Export as Outline Font$"}) {
        const std::optional<std::string> window = mDesktop.WaitForWindow(dialog, kPatience);
        ASSERT_TRUE(window) << "no dialog " << dialog;
        ASSERT_TRUE(mDesktop.AnswerWindow(*window, "Return", kPatience)) << dialog << " stays";
    }
    // The program's questions (the offer of the ZNB file among them) are
    // answered Yes until the Save dialog shows.
    int questions = 0;
    std::optional<std::string> save;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (const std::vector<std::string> dialogs = mDesktop.FindWindows("^Save As$"); !dialogs.empty()) {
                save = dialogs.back();
                return true;
            }
            for (const std::string& id : mDesktop.FindWindows("^Pixmarque 3$"))
                if (id != mMain && questions < 4) {
                    ++questions;
                    mDesktop.AnswerWindow(id, "Return", kPatience);
                }
            return false;
        },
        kPatience))
        << "no Save dialog after " << questions << " question(s)";
    EXPECT_GE(questions, 1) << "no editor, and no question";
    ASSERT_TRUE(mDesktop.TypeIntoFileDialog(*save, znb.string(), [&] { return fs::exists(znb); }, kPatience))
        << "no ZNB file written where chosen";

    std::unique_ptr<FONT> back;
    ASSERT_TRUE(WaitUntil(
        [&] {
            ZNBReader reader(znb);
            FONT* read = nullptr;
            const bool ok = reader.ReadFont(read, nullptr, 0) == 1;
            back.reset(read);
            return ok && back;
        },
        kPatience))
        << "the ZNB file does not read back";
    std::map<std::string, const GLYPH*> byName;
    for (int32_t i = 0; i < back->GetGlyphCount(); ++i)
        if (const GLYPH* g = back->GetGlyph(i); g && g->name)
            byName[g->name] = g;
    for (const auto& [code, glyph] : original) {
        const auto found = byName.find(glyph.name);
        ASSERT_NE(found, byName.end()) << "glyph " << glyph.name << " is missing";
        // 10 pixels per em: 100 units a pixel.
        EXPECT_EQ(found->second->advances[0].x, glyph.advance * 100) << glyph.name;
        const bool inked = std::find_if(glyph.pixels.begin(), glyph.pixels.end(), [](const std::string& row) {
                               return row.find('#') != std::string::npos;
                           }) != glyph.pixels.end();
        EXPECT_EQ(inked, found->second->count > 0) << glyph.name << ": traced outline";
    }
    std::ifstream a(font, std::ios::binary), b(kFixture, std::ios::binary);
    EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b), {}))
        << "the font's file changed";
    EXPECT_TRUE(mDesktop.ProgramRunning());
}
