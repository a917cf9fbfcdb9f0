// Guide lines: thickness and bands, hit tests, drags with their keys, the
// cursor table, and the order in which groups and lines are searched.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/SAppOptions.h"
#include "editing/zoom/CHotLine.h"
#include "platform/CWnd.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawCanvas.h"

#include <QImage>

namespace {

// A line over a zoomed view: value v sits at client x = v * zoom (no scroll).
class TestLine : public CHotLine
{
public:
    TestLine(CWnd* view, int value, bool vertical, int zoom)
        : CHotLine(view, 0, vertical ? 1 : 0), value(value), zoom(zoom)
    {
    }
    int GetZoom() override { return zoom; }
    void ViewToValue(POINT& p) override
    {
        p.x /= zoom;
        p.y /= zoom;
    }
    void ValueToView(POINT& p) override
    {
        p.x *= zoom;
        p.y *= zoom;
    }
    int GetValue() override { return IsDragging() ? GetDragValue() : value; }
    void ApplyMove(int32_t delta, int ctrl) override { moves.push_back({delta, ctrl}); }
    void OnShiftPress(POINT, uint16_t) override { ++shiftPresses; }
    void OnPress(POINT, uint16_t) override { ++presses; }
    void OnDragEnded() override { ++ended; }

    int value;
    int zoom;
    std::vector<std::pair<int32_t, int>> moves;
    int shiftPresses = 0, presses = 0, ended = 0;
};

class TestGroup : public CHotLinesGroup
{
public:
    explicit TestGroup(CWnd* view) : CHotLinesGroup(view) {}
    int IsVisible() override { return visible; }
    void GetColor(uint8_t rgb[3]) override
    {
        rgb[0] = 1;
        rgb[1] = 2;
        rgb[2] = 3;
    }
    bool visible = true;
};

struct OptionScope
{
    explicit OptionScope(int onePixel)
    {
        SAppOptions* o = SAppOptions::Current();
        saved = o ? o->OnePixelWideLine : 0;
        if (o)
            o->OnePixelWideLine = onePixel;
    }
    ~OptionScope()
    {
        if (SAppOptions* o = SAppOptions::Current())
            o->OnePixelWideLine = saved;
    }
    int saved;
};

const RECT kClient{0, 0, 200, 100};

} // namespace

class HotLines : public ::testing::Test
{
protected:
    void SetUp() override { TestApp(); }
    SAppOptions options; // the record the lines read, when none exists yet
};

TEST_F(HotLines, ThicknessAndBand)
{
    struct Case
    {
        int zoom, onePixel;
        int32_t thickness;
        LONG left, right;
    } cases[] = {
        {8, 0, 2, 80 - 1, 80 + 2}, {2, 0, 1, 20, 21}, {8, 1, 1, 80, 81}, {16, 0, 4, 160 - 2, 160 + 3}, {1, 0, 1, 10, 11},
    };
    for (const Case& c : cases) {
        OptionScope scope(c.onePixel);
        TestLine line(nullptr, 10, true, c.zoom);
        int32_t thickness = 0;
        EXPECT_EQ(line.GetViewPosition(thickness), 10 * c.zoom);
        EXPECT_EQ(thickness, c.thickness) << c.zoom;
        RECT band;
        line.GetBandRect(kClient, band, 0);
        EXPECT_EQ(band.left, c.left) << c.zoom;
        EXPECT_EQ(band.right, c.right) << c.zoom;
        EXPECT_EQ(band.top, 0);
        EXPECT_EQ(band.bottom, 100);
    }
}

TEST_F(HotLines, HitTestWithAndWithoutTool)
{
    OptionScope scope(0);
    TestLine line(nullptr, 10, true, 8); // band 79..81, legend centred on (80, 7)
    RECT legend;
    line.GetLegendRect(kClient, legend);
    EXPECT_EQ(legend.left, 80 - 4);
    EXPECT_EQ(legend.top, 7 - 4);
    EXPECT_EQ(legend.right - legend.left, 9);
    // Without a tool only the legend (inflated by 2 across the line) grabs it.
    EXPECT_EQ(line.HitTest(kClient, POINT{80, 50}), 0);
    EXPECT_EQ(line.HitTest(kClient, POINT{80, 5}), 2);
    EXPECT_EQ(line.HitTest(kClient, POINT{74, 5}), 2);
    EXPECT_EQ(line.HitTest(kClient, POINT{73, 5}), 0);
    // With a tool, up to 2 pixels beside the band.
    line.SetTool(reinterpret_cast<CViewTool*>(&line));
    EXPECT_EQ(line.HitTest(kClient, POINT{80, 50}), 1);
    EXPECT_EQ(line.HitTest(kClient, POINT{77, 50}), 1);
    EXPECT_EQ(line.HitTest(kClient, POINT{83, 50}), 1);
    EXPECT_EQ(line.HitTest(kClient, POINT{76, 50}), 0);
    EXPECT_EQ(line.HitTest(kClient, POINT{84, 50}), 0);
}

TEST_F(HotLines, DragCommitsTheMoveWithTheKeysOfThePress)
{
    TestLine line(nullptr, 10, true, 8);
    line.BeginDrag(POINT{80, 50}, 0x1100); // Ctrl
    EXPECT_EQ(line.presses, 1);
    // The value changes at the middle of a zoomed pixel.
    line.DragTo(POINT{100, 50}, 0);
    EXPECT_EQ(line.GetDragValue(), 13); // (100 + 4) / 8
    line.DragTo(POINT{99, 50}, 0);
    EXPECT_EQ(line.GetDragValue(), 12);
    line.EndDrag(POINT{99, 50}, 0); // released without Ctrl
    ASSERT_EQ(line.moves.size(), 1u);
    EXPECT_EQ(line.moves[0].first, 2);
    EXPECT_EQ(line.moves[0].second, 1);
    EXPECT_EQ(line.ended, 1);
    EXPECT_FALSE(line.IsDragging());

    // Back where it began: a zero move.
    line.BeginDrag(POINT{80, 50}, 0);
    line.DragTo(POINT{80, 50}, 0);
    line.EndDrag(POINT{80, 50}, 0);
    ASSERT_EQ(line.moves.size(), 2u);
    EXPECT_EQ(line.moves[1].first, 0);
    EXPECT_EQ(line.moves[1].second, 0);
}

TEST_F(HotLines, ShiftPressMovesNothing)
{
    TestLine line(nullptr, 10, false, 4);
    line.BeginDrag(POINT{0, 40}, 0x0200);
    EXPECT_EQ(line.shiftPresses, 1);
    EXPECT_EQ(line.presses, 0);
    line.DragTo(POINT{0, 80}, 0x0200);
    EXPECT_EQ(line.GetDragValue(), 10);
    line.EndDrag(POINT{0, 80}, 0);
    EXPECT_TRUE(line.moves.empty());
    EXPECT_EQ(line.ended, 1);
}

TEST_F(HotLines, CursorTable)
{
    struct Case
    {
        uint16_t keys;
        int vertical, horizontal;
    } cases[] = {{0x1300, 193, 189}, {0x0200, 194, 191}, {0x1100, 195, 190}, {0, 196, 192}, {0x0800, 196, 192}};
    for (const Case& c : cases) {
        EXPECT_EQ(HotLineCursorId(true, c.keys, true), c.vertical);
        EXPECT_EQ(HotLineCursorId(false, c.keys, true), c.horizontal);
        EXPECT_EQ(HotLineCursorId(true, c.keys, false), 0);
    }
    // While dragging, the keys of the press decide.
    TestLine line(nullptr, 10, true, 1);
    line.BeginDrag(POINT{10, 5}, 0x1100);
    line.SetCursor(POINT{10, 5}, 0x0200, 1);
    EXPECT_EQ(line.GetShownCursorId(), 195);
    line.EndDrag(POINT{10, 5}, 0);
    line.SetCursor(POINT{10, 5}, 0x0200, 1);
    EXPECT_EQ(line.GetShownCursorId(), 194);
    line.SetCursor(POINT{10, 5}, 0x0200, 0);
    EXPECT_EQ(line.GetShownCursorId(), 0);
}

TEST_F(HotLines, ListSearchesLastGroupAndLineFirst)
{
    CWnd view;
    view.Attach(new QWidget);
    view.GetSafeHwnd()->resize(200, 100);
    CHotLinesList list(&view);
    auto* first = new TestGroup(&view);
    auto* second = new TestGroup(&view);
    list.Append(first);
    list.Append(second);
    auto* a = new TestLine(&view, 10, true, 1);
    auto* b = new TestLine(&view, 10, true, 1); // the same place as a
    auto* c = new TestLine(&view, 10, true, 1);
    first->Append(a);
    second->Append(b);
    second->Append(c);
    const POINT onLegend{10, 7};

    EXPECT_EQ(list.BeginDrag(onLegend, 0), 1);
    EXPECT_EQ(list.m_activeGroup, second);
    EXPECT_EQ(second->m_activeLine, c);
    EXPECT_TRUE(c->IsDragging());
    EXPECT_EQ(list.BeginDrag(onLegend, 0), 1); // already active
    EXPECT_EQ(list.DragTo(POINT{15, 7}, 0), 1);
    EXPECT_EQ(list.EndDrag(POINT{15, 7}, 0), 1);
    ASSERT_EQ(c->moves.size(), 1u);
    EXPECT_EQ(c->moves[0].first, 5);
    EXPECT_EQ(list.m_activeGroup, nullptr);
    EXPECT_EQ(list.EndDrag(onLegend, 0), 0);
    EXPECT_EQ(list.DragTo(onLegend, 0), 0);

    // A hidden group neither hits nor draws; the next visible one is searched.
    second->visible = false;
    EXPECT_EQ(list.BeginDrag(onLegend, 0), 1);
    EXPECT_EQ(list.m_activeGroup, first);
    EXPECT_EQ(first->m_activeLine, a);
    list.EndDrag(onLegend, 0);

    // Nothing under the point.
    EXPECT_EQ(list.BeginDrag(POINT{150, 50}, 0), 0);
    EXPECT_EQ(list.SetCursor(POINT{150, 50}, 0), 0);
    // With a tool every line and group knows it, and the list claims the cursor.
    list.SetTool(reinterpret_cast<CViewTool*>(&list));
    EXPECT_EQ(a->GetTool(), reinterpret_cast<CViewTool*>(&list));
    EXPECT_EQ(c->GetTool(), reinterpret_cast<CViewTool*>(&list));
    EXPECT_EQ(list.SetCursor(POINT{150, 50}, 0), 1);
    EXPECT_EQ(list.SetCursor(POINT{10, 50}, 0x0200), 1);
    EXPECT_EQ(a->GetShownCursorId(), 194);
}

TEST_F(HotLines, DrawsTheDottedLineAndTheLegend)
{
    OptionScope scope(0);
    CWnd host;
    host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 200, 100), nullptr, 0);
    host.ShowWindow(SW_SHOW);
    QImage& surface = host.GetSurface();
    surface.fill(Qt::white);
    TestLine line(&host, 10, true, 8); // position 80, thickness 2: drawn at x = 79
    const uint8_t rgb[3] = {255, 0, 0};
    const RECT clip{0, 30, 200, 100};
    {
        CDrawCanvas canvas;
        canvas.AttachWindowDC(host.GetSafeHwnd());
        line.Draw(canvas, rgb, kClient, clip, 0, kHotLinePartLine);
        canvas.ReleaseWindowDC();
    }
    auto at = [&](int x, int y) { return surface.pixel(x, y) & 0xFFFFFF; };
    // Over the clip only, alternating the colour and grey at half strength.
    int reddish = 0, greyish = 0;
    for (int y = 30; y < 100; ++y) {
        const QRgb c = at(79, y);
        if (qRed(c) > qGreen(c) + 50)
            ++reddish;
        else if (c != 0xFFFFFF && qRed(c) == qGreen(c))
            ++greyish;
    }
    EXPECT_GT(reddish, 20);
    EXPECT_GT(greyish, 20);
    EXPECT_EQ(at(79, 20), 0xFFFFFFu);
    EXPECT_EQ(at(81, 50), 0xFFFFFFu);
    // The second part: the piece above the clip and the legend at the top.
    {
        CDrawCanvas canvas;
        canvas.AttachWindowDC(host.GetSafeHwnd());
        line.Draw(canvas, rgb, kClient, clip, 0, kHotLinePartLegend);
        canvas.ReleaseWindowDC();
    }
    EXPECT_NE(at(79, 20), 0xFFFFFFu);
    int legendInk = 0;
    for (int y = 3; y < 12; ++y)
        for (int x = 76; x < 85; ++x)
            legendInk += at(x, y) != 0xFFFFFF;
    EXPECT_GT(legendInk, 0);

    // A horizontal line outside the clip is not drawn by the first part.
    surface.fill(Qt::white);
    TestLine row(&host, 2, false, 8); // y = 16 at thickness 2: drawn at y = 15
    {
        CDrawCanvas canvas;
        canvas.AttachWindowDC(host.GetSafeHwnd());
        row.Draw(canvas, rgb, kClient, clip, 0, kHotLinePartLine);
        canvas.ReleaseWindowDC();
    }
    for (int x = 0; x < 200; x += 7)
        ASSERT_EQ(at(x, 15), 0xFFFFFFu) << x;
}
