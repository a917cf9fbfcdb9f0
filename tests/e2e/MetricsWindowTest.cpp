// The Metrics window as a type designer uses it, in the real program under
// its own X server: sample text typed into the view, an advance changed by
// dragging the glyph's edge and by editing its table cell, a kerning pair
// made by dragging, the right-click menu of every mode, Ctrl+O reaching the
// main window, and the font saved as BDF; the saved advances and kerning
// are read back with a plain parse of the file.
#include <algorithm>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "E2EHarness.h"
#include "tests/common/PlainBdf.h"

namespace fs = std::filesystem;
using namespace e2e;

namespace
{
const fs::path kFixture = fs::path(PM_TEST_DATA) / "formats/sfnt/misc6x10.bdf";
// Generous: sanitizer builds on a busy machine are slow.
constexpr auto kPatience = 45s;
// The sample at 6x: one font pixel is six screen pixels.
constexpr int kZoom = 6;

// What the sample view draws: glyph ink, the current item's edges, the
// table's selected row, the cell editor.
constexpr uint32_t kInk = 0x000000;
constexpr uint32_t kEdge = 0x660099;
constexpr uint32_t kSelectedRow = 0x000080;
constexpr uint32_t kWhite = 0xFFFFFF;

// The advances by code and the kerning pairs by codes of a BDF, as a plain
// reading gives them (pairs name glyphs with a Unicode value as "U" and
// four hexadecimal digits).
struct SSavedMetrics
{
    std::map<int, int> advances;
    std::map<int, std::string> names;
    std::map<std::pair<int, int>, int> kerning;
};

int CodeOfKey(const std::string& key)
{
    return key.size() == 5 && key[0] == 'U' ? int(std::stoul(key.substr(1), nullptr, 16)) : -1;
}

SSavedMetrics ReadMetrics(const fs::path& file)
{
    SSavedMetrics m;
    const plainbdf::SFont font = plainbdf::Read(file);
    for (const plainbdf::SGlyph& g : font.glyphs)
        m.advances[g.code] = g.advance, m.names[g.code] = g.name;
    for (const plainbdf::SPair& p : font.kerning)
        m.kerning[{CodeOfKey(p.left), CodeOfKey(p.right)}] = p.value;
    return m;
}

// The columns inside a rectangle that hold a vertical line of the colour at
// least minimum pixels long, with the line's rows.
struct SColumn
{
    int x = 0, top = 0, bottom = 0;
};

std::vector<SColumn> LinesOf(const Image& shot, const Rect& within, uint32_t colour, int minimum)
{
    std::vector<SColumn> lines;
    for (int x = std::max(0, within.x); x < std::min(shot.width, within.Right()); ++x)
    {
        int count = 0, top = -1, bottom = -1;
        for (int y = std::max(0, within.y); y < std::min(shot.height, within.Bottom()); ++y)
            if (shot.At(x, y) == colour)
            {
                ++count;
                top = top < 0 ? y : top;
                bottom = y;
            }
        if (count >= minimum)
            lines.push_back({x, top, bottom});
    }
    return lines;
}

class MetricsWindowProgram : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (HasFailure())
        {
            mDesktop.Record("failure");
            std::cerr << "work folder " << mDesktop.Work() << " (kept with PM_E2E_KEEP=1)\nprogram log:\n"
                      << mDesktop.ProgramLog() << "\n";
        }
        mDesktop.Stop();
    }

    // The program started on a copy of the fixture, its font window shown.
    void StartOnFont()
    {
        mFont = mDesktop.CopyIn(kFixture, "metrics.bdf");
        ASSERT_TRUE(mDesktop.Start({"--no-splash", mFont.string()})) << "Xvfb or the program did not start";
        const std::string main = mDesktop.WaitForWindow("^Pixmarque").value_or("");
        ASSERT_FALSE(main.empty()) << "no main window";
        mMain = mDesktop.Geometry(main).value_or(Rect{});
        ASSERT_GT(mMain.width, 0);
        // The chart's headings, the top left one to click on.
        ASSERT_TRUE(WaitUntil(
            [&] {
                const Image shot = mDesktop.SettledScreenshot();
                mChartCorner.reset();
                int count = 0;
                for (int y = mMain.y; y < mMain.Bottom(); ++y)
                    for (int x = mMain.x; x < mMain.Right(); ++x)
                        if (shot.Inside(x, y) && IsChartHeading(shot.At(x, y)))
                        {
                            ++count;
                            if (!mChartCorner)
                                mChartCorner = std::make_pair(x + 10, y + 3);
                        }
                return count > 1000;
            },
            kPatience))
            << "no font window";
    }

    // Waits until the condition holds on a settled screenshot.
    bool WaitForShot(const std::function<bool(const Image&)>& condition)
    {
        return WaitUntil([&] { return condition(mDesktop.SettledScreenshot()); }, kPatience, 100ms);
    }

    // A right click on the sample's blank part below the text, then the key
    // that chooses an item of its menu: true once the menu showed and went.
    bool ContextMenuChoose(const std::string& key)
    {
        mDesktop.SettledScreenshot();
        mDesktop.Click(mInk.x + 30, mInk.Bottom() + 50, 3);
        if (!mDesktop.WaitForPopup(kPatience))
            return false;
        mDesktop.Key(key);
        return mDesktop.WaitForNoPopup(kPatience);
    }

    // The long lines of the current item's edges in the sample (left to right).
    std::vector<SColumn> Edges(const Image& shot) const
    {
        const Rect sample{mInk.x - 60, mInk.y - 40, mInk.width + 200, mInk.height + 120};
        return LinesOf(shot, sample, kEdge, 30);
    }
    // Until `count` edges show and satisfy the test: a screen that looks
    // settled on a busy machine may still be from before the step or from
    // a drag's middle.
    std::vector<SColumn> WaitForEdges(size_t count,
                                      const std::function<bool(const std::vector<SColumn>&)>& test = nullptr)
    {
        std::vector<SColumn> edges;
        WaitForShot([&](const Image& shot) {
            edges = Edges(shot);
            return edges.size() == count && (!test || test(edges));
        });
        return edges;
    }
    // After a drag: until edge `index` of `count` is at x.
    std::vector<SColumn> WaitForEdgeAt(size_t count, size_t index, int x)
    {
        return WaitForEdges(count, [&](const std::vector<SColumn>& edges) { return edges[index].x == x; });
    }

    Desktop mDesktop;
    fs::path mFont;
    Rect mMain;
    std::optional<std::pair<int, int>> mChartCorner;
    Rect mInk; // the typed sample text on the screen
};
} // namespace

TEST_F(MetricsWindowProgram, TypedSampleDraggedAndEditedMetricsAndKerningReachTheSavedBdf)
{
    const SSavedMetrics original = ReadMetrics(kFixture);
    ASSERT_TRUE(original.advances.count('A') && original.advances.count('V'));
    ASSERT_TRUE(original.kerning.empty());
    StartOnFont();

    // A chosen in the font window, then View > Metrics Window.
    mDesktop.Click(mChartCorner->first, mChartCorner->second);
    mDesktop.Key("A");
    mDesktop.SettledScreenshot();
    mDesktop.Key("alt+v");
    ASSERT_TRUE(mDesktop.WaitForPopup(kPatience)) << "the View menu did not open";
    mDesktop.Key("m");
    mDesktop.SettledScreenshot();
    mDesktop.Key("m");
    mDesktop.SettledScreenshot();
    mDesktop.Key("Return");
    ASSERT_TRUE(mDesktop.WaitForNoPopup(kPatience)) << "the View menu stays after Return";
    mDesktop.SettledScreenshot();

    // The sample emptied, zoomed from 100% to 6x, and "AV" typed into it.
    mDesktop.Key("ctrl+a");
    mDesktop.Key("Delete");
    for (int i = 0; i < 6; ++i)
        mDesktop.Key("ctrl+plus"); // the last one at 6x does nothing
    const Image empty = mDesktop.SettledScreenshot();
    mDesktop.Type("AV");
    // The glyphs' ink: font pixels drawn as squares of 6 screen pixels (the
    // text box shows the typed text too, in the interface's font).
    const auto zoomedInk = [](const Image& s, int x, int y) {
        for (int i = 0; i < kZoom; ++i)
            if (!s.Inside(x + i, y + i) || s.At(x + i, y) != kInk || s.At(x, y + i) != kInk)
                return false;
        return true;
    };
    ASSERT_TRUE(WaitForShot([&](const Image& s) {
        int left = s.width, top = s.height, right = -1, bottom = -1;
        for (int y = mMain.y; y < std::min(s.height, mMain.Bottom()); ++y)
            for (int x = mMain.x; x < std::min(s.width, mMain.Right()); ++x)
                if (zoomedInk(s, x, y) && empty.At(x, y) != kInk)
                    left = std::min(left, x), right = std::max(right, x + kZoom - 1), top = std::min(top, y),
                    bottom = std::max(bottom, y + kZoom - 1);
        mInk = Rect{left, top, right - left + 1, bottom - top + 1};
        // Two glyphs 6 pixels wide at 6x.
        return right > left && mInk.width > 8 * kZoom && mInk.width < 14 * kZoom && mInk.height > 5 * kZoom;
    })) << "the typed AV did not show at 6x";

    // Ctrl+O in the Metrics window is the main window's Open.
    mDesktop.Key("ctrl+o");
    const std::optional<std::string> open = mDesktop.WaitForWindow("^Open$", kPatience);
    ASSERT_TRUE(open) << "Ctrl+O opened no Open dialog";
    // Without a window manager a click gives the dialog the keys (on its
    // margin, where it does nothing else).
    // A busy machine may take the key before the click has moved the focus:
    // click and press again while the dialog stays open.
    bool closed = false;
    for (int attempt = 0; attempt < 3 && !closed; ++attempt)
    {
        mDesktop.SettledScreenshot();
        const std::optional<Rect> dialog = mDesktop.Shows(*open) ? mDesktop.Geometry(*open) : std::nullopt;
        if (!dialog)
            break;
        mDesktop.Click(dialog->x + 4, dialog->Bottom() - 4);
        mDesktop.SettledScreenshot();
        mDesktop.Key("Escape");
        closed = mDesktop.WaitForNoWindow("^Open$", attempt < 2 ? kPatience / 3 : kPatience);
    }
    closed = closed || mDesktop.WaitForNoWindow("^Open$", kPatience);
    ASSERT_TRUE(closed) << "Escape did not close the Open dialog";

    // Text mode's menu: Metrics. V is the current item: both its edges show.
    ASSERT_TRUE(ContextMenuChoose("e")) << "no context menu in Text mode";
    std::vector<SColumn> edges = WaitForEdges(2);
    ASSERT_EQ(edges.size(), 2u) << "Metrics mode shows no edges of the current glyph";
    // V's right edge dragged 2 font pixels to the right: its advance grows by 2.
    const SColumn right = edges[1];
    const int y = (right.top + right.bottom) / 2;
    mDesktop.Drag(right.x, y, right.x + 2 * kZoom, y);
    edges = WaitForEdgeAt(2, 1, right.x + 2 * kZoom);
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_EQ(edges[1].x, right.x + 2 * kZoom) << "the right edge did not follow the drag";
    const int vLeft = edges[0].x;

    // Metrics mode's menu: Kerning. V's left edge dragged 2 pixels left
    // kerns the pair A V by -2.
    ASSERT_TRUE(ContextMenuChoose("k")) << "no context menu in Metrics mode";
    edges = WaitForEdgeAt(1, 0, vLeft);
    ASSERT_EQ(edges.size(), 1u) << "Kerning mode shows no edge";
    EXPECT_EQ(edges[0].x, vLeft);
    mDesktop.Drag(vLeft, y, vLeft - 2 * kZoom, y);
    edges = WaitForEdgeAt(1, 0, vLeft - 2 * kZoom);
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(edges[0].x, vLeft - 2 * kZoom) << "the kerning did not follow the drag";

    // Kerning mode's menu: Preview (no edges); Preview's: Metrics again.
    ASSERT_TRUE(ContextMenuChoose("p")) << "no context menu in Kerning mode";
    EXPECT_EQ(WaitForEdges(0).size(), 0u) << "Preview mode shows edges";
    ASSERT_TRUE(ContextMenuChoose("e")) << "no context menu in Preview mode";
    ASSERT_EQ(WaitForEdges(2).size(), 2u);

    // A pressed in the sample: it becomes current and the table selects its row.
    mDesktop.Click(mInk.x + kZoom, y);
    edges = WaitForEdges(2, [&](const std::vector<SColumn>& e) { return e[1].x < vLeft + kZoom; });
    ASSERT_EQ(edges.size(), 2u);
    EXPECT_LT(edges[1].x, vLeft + kZoom) << "A did not become the current glyph";
    std::optional<Rect> row;
    ASSERT_TRUE(WaitForShot([&](const Image& s) {
        // The selected row: a navy band right of the sample.
        const int from = mInk.Right() + 150;
        int top = -1, bottom = -1, left = s.width, rightEnd = -1;
        for (int yy = mInk.y - 60; yy < std::min(s.height, mMain.Bottom()); ++yy)
        {
            int count = 0;
            for (int xx = from; xx < std::min(s.width, mMain.Right()); ++xx)
                if (s.At(xx, yy) == kSelectedRow)
                    ++count, left = std::min(left, xx), rightEnd = std::max(rightEnd, xx);
            if (count > 60)
                top = top < 0 ? yy : top, bottom = yy;
        }
        if (top < 0)
            return false;
        row = Rect{left, top, rightEnd - left + 1, bottom - top + 1};
        return true;
    })) << "the table selected no row";

    // A click on the selected row's first editable cell (Width, right of the
    // name) opens its editor: white inside the row. Each click is judged once
    // the program has handled it: a later click into an editor that opened
    // late would drop the selection of its text.
    bool editing = false;
    for (int x = row->x + row->width * 3 / 10; x < row->Right() && !editing; x += 6)
    {
        mDesktop.Click(x, row->CenterY());
        const Image s = mDesktop.SettledScreenshot();
        editing = s.Count(row->x, row->y + 2, row->Right(), row->Bottom() - 1,
                          [](uint32_t c) { return c == kWhite; }) > 200;
    }
    ASSERT_TRUE(editing) << "no cell editor opened on the selected row";
    // The editor starts with its text selected.
    mDesktop.Type("9");
    mDesktop.Key("Return");
    mDesktop.SettledScreenshot();

    // Saved (the font's own format, BDF): the advances and the pair.
    const auto before = fs::last_write_time(mFont);
    mDesktop.Key("ctrl+s");
    ASSERT_TRUE(WaitUntil([&] { return fs::last_write_time(mFont) != before; }, kPatience)) << "Save wrote nothing";
    SSavedMetrics saved;
    ASSERT_TRUE(WaitUntil(
        [&] {
            saved = ReadMetrics(mFont);
            return saved.advances.size() == original.advances.size();
        },
        kPatience));
    for (const auto& [code, advance] : original.advances)
    {
        ASSERT_TRUE(saved.advances.count(code)) << code;
        const int expected = code == 'A' ? 9 : code == 'V' ? advance + 2 : advance;
        EXPECT_EQ(saved.advances.at(code), expected) << original.names.at(code);
        EXPECT_EQ(saved.names.at(code), original.names.at(code));
    }
    EXPECT_EQ(saved.kerning, (std::map<std::pair<int, int>, int>{{{'A', 'V'}, -2}}));
    EXPECT_TRUE(mDesktop.ProgramRunning());
}
