// Drags whose last motion falls short of the release: each ends where the
// button is let go, as the same drag with motions all the way does.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editing/tools/CBrushTool.h"
#include "editing/tools/CDrawBrush.h"
#include "editing/tools/CEllipseDrawTool.h"
#include "editing/tools/CEraserTool.h"
#include "editing/tools/CLineDrawTool.h"
#include "editing/tools/CPenTool.h"
#include "editing/tools/CRectDrawTool.h"
#include "editing/tools/CSelectTool.h"
#include "editing/tools/CToolOptions.h"
#include "editing/zoom/CHotLine.h"
#include "editing/zoom/CZoomWnd.h"
#include "tests/common/DragGesture.h"
#include "tests/editing/ToolBaseTestSupport.h"

using namespace draggesture;

namespace {

// Runs the same drag in several variants and compares the results as text. Each case supplies a
// function that takes the gesture, builds its starting state afresh, performs the drag and returns
// a string: image and selection for the tools, a guide value or a scroll position for the windows.
// ExpectEndsWhereLetGo receives that function and does the comparing, so a case must leave nothing
// behind that could change its next run.
constexpr uint32_t kWhite = 0x00FFFFFFu;

struct SPixel
{
    int x, y;
};

class DragRelease : public DefaultToolOptionsTest
{
protected:
    // A white 10 x 10 image with a black 3 x 3 block at (1, 1), no selection.
    void Attach()
    {
        // White is stored with alpha 0 and the block as opaque black. State compares whole 32-bit
        // values, so a partly covered pixel shows up as '?' and still counts as a difference.
        auto* image = new CPixMap(PixRect{0, 0, 10, 10}, 32, nullptr, 0, nullptr, false);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                image->SetPixel(x, y, x >= 1 && x <= 3 && y >= 1 && y <= 3 ? 0xFF000000u : kWhite);
        view.SetImage(image, 0, 0, 1, 1);
    }

    // The image as rows ('.' white, '#' black, '?' other) and the selection
    // mask beneath ('s' selected).
    std::string State()
    {
        std::string s;
        const CPixMap& image = *view.GetImage();
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 10; ++x) {
                const uint32_t v = image.GetPixel(x, y);
                s += v == kWhite ? '.' : v == 0xFF000000u ? '#' : '?';
            }
            s += '\n';
        }
        const CPixMap& mask = view.GetSelection().GetMask();
        for (int y = 0; y < 10; ++y) {
            // The order of the tests matters: the mask is read only when there is a selection and
            // the point lies within the mask's own bounds, which need not be those of the image.
            for (int x = 0; x < 10; ++x)
                s += view.GetSelection().HasSelection() && mask.ContainsPoint(x, y) && mask.GetPixel(x, y) != 0 ? 's'
                                                                                                               : '.';
            s += '\n';
        }
        return s;
    }

    // Takes the press and the first motion from every variant and changes only the ending. For the
    // pencil case, kAllTheWay moves to (6,5) and (8,8) and releases at (8,8); kShortRelease
    // releases at (6,5); any other value stops moving at (6,5) but releases at (8,8), which is the
    // drag under test.
    void Gesture(int gesture, SPixel press, SPixel part, SPixel end)
    {
        Down(press.x, press.y);
        MoveTo(part.x, part.y, MK_LBUTTON);
        if (gesture == kAllTheWay)
            MoveTo(end.x, end.y, MK_LBUTTON);
        const SPixel up = gesture == kShortRelease ? part : end;
        Up(up.x, up.y);
    }
};

} // namespace

TEST_F(DragRelease, ToolsEndWhereTheButtonIsLetGo)
{
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        // The part point differs from the end point in each case, so a tool that stops at its last
        // motion gives a different text from one that follows the release.
        SPixel press, part, end;
    };
    // The eraser starts on the black block because erasing white would change nothing. The moved
    // selection is pressed inside the block and dragged by (4,5), which puts its corner at (5,6),
    // still wholly inside the 10 x 10 image.
    const Case cases[] = {
        {"pencil", [this] { Select<CPenTool>(); }, {5, 5}, {6, 5}, {8, 8}},
        {"brush", [this] { Select<CBrushTool>(); }, {5, 5}, {6, 5}, {8, 8}},
        {"line", [this] { Select<CLineDrawTool>(); }, {5, 5}, {6, 6}, {9, 7}},
        {"rectangle", [this] { Select<CRectDrawTool>(); }, {5, 5}, {6, 6}, {8, 9}},
        {"ellipse", [this] { Select<CEllipseDrawTool>(); }, {4, 4}, {6, 6}, {9, 9}},
        {"eraser", [this] { Select<CEraserTool>(); }, {1, 1}, {1, 2}, {3, 3}},
        {"selection rectangle", [this] { Select<CSelectTool>(); }, {5, 4}, {6, 5}, {8, 8}},
        {"moved selection",
         [this] {
             Select<CSelectTool>();
             view.SelectRect(PixRect{1, 1, 4, 4}, kCombineReplace);
         },
         {2, 2}, {3, 2}, {6, 7}},
    };
    for (const Case& c : cases)
        ExpectEndsWhereLetGo({c.what, [&](int gesture) {
                                  // The image has to be attached before prepare runs, since one
                                  // case selects a rectangle on it. The state is read before
                                  // ReleaseTool, so it shows what letting go of the button did and
                                  // not what putting the tool away does.
                                  Attach();
                                  c.prepare();
                                  Gesture(gesture, c.press, c.part, c.end);
                                  const std::string state = State();
                                  view.ReleaseTool();
                                  return state;
                              }});
}

TEST_F(DragRelease, AReleaseWhereThePressWasStaysAClick)
{
    // A click inside the selection leaves the image and the selection alone;
    // a click with the pencil sets one pixel.
    Attach();
    Select<CSelectTool>();
    view.SelectRect(PixRect{1, 1, 4, 4}, kCombineReplace);
    const std::string before = State();
    Down(2, 2);
    Up(2, 2);
    EXPECT_EQ(State(), before);
    view.ReleaseTool();

    Attach();
    Select<CPenTool>();
    Down(7, 7);
    Up(7, 7);
    EXPECT_EQ(view.GetImage()->GetPixel(7, 7), 0xFF000000u);
    // The neighbours stay white, so the click did not grow into a line.
    EXPECT_EQ(view.GetImage()->GetPixel(6, 7), kWhite);
    EXPECT_EQ(view.GetImage()->GetPixel(8, 7), kWhite);
}

namespace {

// A guide line at value 10 over a view at zoom 4 (client x = value * 4).
class GuideLine : public CHotLine
{
public:
    explicit GuideLine(CWnd* view) : CHotLine(view, 0, 1) {}
    int GetZoom() override { return 4; }
    // Integer division maps four client pixels to one value: 41, 50 and 70 become 10, 12 and 17,
    // and 37 becomes 9.
    void ViewToValue(POINT& p) override
    {
        p.x /= 4;
        p.y /= 4;
    }
    void ValueToView(POINT& p) override
    {
        p.x *= 4;
        p.y *= 4;
    }
    // During a drag the line reports the provisional value; the stored one changes only in
    // ApplyMove, which adds a difference and does not set a position.
    int GetValue() override { return IsDragging() ? GetDragValue() : value; }
    void ApplyMove(int32_t delta, int) override { value += delta; }
    int value = 10;
};

class GuideGroup : public CHotLinesGroup
{
public:
    explicit GuideGroup(CWnd* view) : CHotLinesGroup(view) {}
    int IsVisible() override { return 1; }
    void GetColor(uint8_t rgb[3]) override { rgb[0] = rgb[1] = rgb[2] = 0; }
};

// A panning zoom window over a 20 x 20 picture at 4 times.
class PanWnd : public CZoomWnd
{
public:
    // At 4 times the picture is 80 x 80, larger than the 50 x 50 window used below, so there is
    // room to pan by the 20 and 18 pixels of the full drag.
    void GetImageBounds(CRect& rect) override { rect.SetRect(0, 0, 20, 20); }
    void DrawTile(CDC*, const CRect&) override {}
    void DrawOverlay(CDC*, const CRect&, int, int, int, int) override {}
};

} // namespace

TEST(DragReleaseWindows, WindowDragsEndWhereTheButtonIsLetGo)
{
    TestApp();
    CWnd host;
    host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 300, 300), nullptr, 0);
    host.ShowWindow(SW_SHOW);

    const SCase cases[] = {
        {"guide line",
         [&](int gesture) {
             CHotLinesList lines(&host);
             auto* group = new GuideGroup(&host);
             auto* line = new GuideLine(&host);
             group->Append(line);
             lines.Append(group);
             // Pressed on its legend; the views hand their mouse points to the list.
             const POINT press{41, 7}, part{50, 7}, end{70, 7};
             lines.BeginDrag(press, 0);
             lines.DragTo(part, 0);
             if (gesture == kAllTheWay)
                 lines.DragTo(end, 0);
             // The list is driven directly, so the variants of the gesture are spelled out here
             // with the same rule as in DragRelease::Gesture.
             lines.EndDrag(gesture == kShortRelease ? part : end, 0);
             return std::to_string(line->value);
         }},
        {"panned zoom window",
         [&](int gesture) {
             PanWnd pan;
             pan.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &host, 5);
             // Size, scale and scroll position are set before the drag, so each run pans a new
             // window from the same origin.
             pan.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(50, 50));
             pan.SetScale(4, 1);
             pan.ScrollTo(0, 0, FALSE);
             Send(pan, gesture, {30, 30}, {26, 27}, {10, 12});
             const CPoint s = pan.GetScroll();
             return std::to_string(s.x) + "," + std::to_string(s.y);
         }},
    };
    for (const SCase& c : cases)
        ExpectEndsWhereLetGo(c);
}

TEST(DragReleaseWindows, AGuideLineClickedWithoutAMoveStaysPut)
{
    TestApp();
    CWnd host;
    host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 100, 100), nullptr, 0);
    CHotLinesList lines(&host);
    auto* group = new GuideGroup(&host);
    auto* line = new GuideLine(&host);
    group->Append(line);
    lines.Append(group);
    // A press on the legend beside the line (the value there is 9): a click.
    ASSERT_EQ(lines.BeginDrag(POINT{37, 7}, 0), 1);
    lines.EndDrag(POINT{37, 7}, 0);
    // The release at 37 stands for value 9. Taking the line to the mouse would leave 9 here, so 10
    // shows that a click without motion applies no move.
    EXPECT_EQ(line->value, 10);
}
