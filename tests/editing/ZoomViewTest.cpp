// The zoom view as a window: layout of a small image, mouse routing to the
// hooks in zoomed-image coordinates, hand scrolling, scroll bars, painting a
// zoomed image with its grid into the window's surface, tools, the colour
// meter and the state record.
#include <gtest/gtest.h>

#include <QImage>
#include <QScrollBar>

#include <memory>
#include <string>
#include <vector>

#include "app/KeyboardState.h"
#include "app/SAppOptions.h"
#include "core/Errors.h"
#include "core/LHandleStream.h"
#include "editing/zoom/CZoomView.h"
#include "editing/zoom/CZoomViewTool.h"
#include "pixmap/CPixMap.h"
#include "platform/CDC.h"
#include "platform/CScrollBar.h"
#include "platform/GDI.h"
#include "tests/common/DragGesture.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"

namespace {

// One recorded hook call. Presses, releases, view mouse moves and cursor requests share this
// struct, and the tag in what tells them apart.
struct Event
{
    std::string what;
    int32_t x = 0, y = 0;
    // For press and release events these are the kMod bits the hook received. For a "move" they
    // are the raw message flags cut to 16 bits, so compare those with MK_ values instead.
    uint16_t keys = 0;
    int dbl = 0;
};

// A concrete view: paints through the paint sequence, keeps the pixels it
// is given, records its hooks and has scroll bars of its own.
class TestView : public CZoomView
{
public:
    void FillNewImage(const PixRect&) override {}
    void OnImageMouseDown(const PixPoint& p, uint16_t keys, int dbl) override
    {
        events.push_back({"down", p.x, p.y, keys, dbl});
    }
    int OnImageMouseUp(const PixPoint& p, uint16_t keys) override
    {
        events.push_back({"up", p.x, p.y, keys, 0});
        return 0;
    }
    // The return value decides whether the press goes on: with swallowPress at 0 the image hook
    // follows, with 1 it does not. The call is recorded either way, so an ordinary press leaves
    // two events.
    int OnPreMouseDown(CPoint p, uint16_t keys) override
    {
        events.push_back({"predown", p.x, p.y, keys, 0});
        return swallowPress;
    }
    // Hands out whatever the test attached. Both pointers stay null in views built without bars,
    // so the view has to work with null here.
    void GetScrollBars(CScrollBar*& vertical, CScrollBar*& horizontal) override
    {
        vertical = vbar;
        horizontal = hbar;
    }
    // The drawing must sit between BeginOffscreen and FlushOffscreen, and the canvas needs the
    // paint structure that CPaintDC filled in first. CPaintDC also ends the paint when it goes out
    // of scope, which clears the update region.
    void OnPaint()
    {
        CPaintDC dc(this);
        CDrawCanvas canvas;
        canvas.SetPaintStruct(dc.m_ps);
        canvas.BeginOffscreen();
        PaintView(canvas);
        canvas.FlushOffscreen(1);
    }

    std::vector<Event> events;
    int swallowPress = 0;
    CScrollBar* vbar = nullptr;
    CScrollBar* hbar = nullptr;

    DECLARE_MESSAGE_MAP()
};

// Sends WM_PAINT to the OnPaint above; other messages fall through to the map of CZoomView.
BEGIN_MESSAGE_MAP(TestView, CZoomView)
    ON_WM_PAINT()
END_MESSAGE_MAP()

class RecordingTool : public CViewTool
{
public:
    // Passing a view registers the tool with it through the base class; passing null leaves the
    // tool unregistered until AddViewTool is called.
    RecordingTool(CZoomView* view, int32_t kinds) : CViewTool(view, kinds) {}
    // Notes the point before handing it on. The base call has to stay, because GetLastPoint is
    // checked after tracking and this override does not store that value itself.
    void TrackTo(const PixPoint& p, uint16_t flags) override
    {
        points.push_back(p);
        CViewTool::TrackTo(p, flags);
    }
    void OnZoomChanged() override { ++zoomChanges; }
    bool HidesCursor() override { return hides; }
    std::vector<PixPoint> points;
    int zoomChanges = 0;
    bool hides = false;
};

// A base class rather than a member, because bases are constructed before members: the application
// and the draw resources exist before Fixture builds its options, windows and scroll bars.
struct AppFirst
{
    AppFirst()
    {
        TestApp();
        InstallDrawResources(nullptr);
    }
};

// A view of the given client size, shown, with its scroll-bar controls.
struct Fixture : AppFirst
{
    // Order matters here. The host must exist before its children, and the bar pointers must be
    // set before WM_SIZE is sent, so that the view can find its bars while it lays itself out. The
    // size is sent explicitly, so the layout does not depend on when the window system reports it.
    Fixture(int width, int height, bool withBars = true)
    {
        host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 400, 400), nullptr, 0);
        host.ShowWindow(SW_SHOW);
        view.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(150, 150, 150 + width, 150 + height), &host, 3);
        if (withBars) {
            hbar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 0, 100, 16), &host, 1);
            vbar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 20, 16, 120), &host, 2);
            view.hbar = &hbar;
            view.vbar = &vbar;
        }
        view.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
    }
    // A destructor's body runs before the members are destroyed, so tracking ends while the view
    // and its host still exist. The captured view is class-wide state and would otherwise carry
    // over into the next test.
    ~Fixture() { view.StopTracking(); }

    // A 32-bit image whose pixel (x, y) has the colour 0xFF000000 | (x * 16) << 16 | (y * 16) << 8 | 0x40.
    CPixMap* MakeImage(int w, int h)
    {
        // The caller receives a plain pointer. The tests pass it to SetImage with a last argument
        // of 1, which makes the view its owner, so they do not delete it themselves.
        auto* image = new CPixMap(PixRect{0, 0, w, h}, 32, nullptr, 0, nullptr, false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image->SetPixel(x, y, PixelColour(x, y));
        return image;
    }
    // Encodes the position in the colour, so a wrong pixel shows where it came from: (2, 4) gives
    // 0xFF204040. Coordinates must stay below 16 for this to be unique, since 16 * 16 no longer
    // fits a channel. The larger images here are used for scrolling, not for colour checks.
    static uint32_t PixelColour(int x, int y) { return 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8 | 0x40; }

    // Takes client coordinates and returns once the view has handled the message, so results can
    // be checked at once. It does not move the cursor; tests that depend on the screen position
    // call SetCursorPos first. It also serves for moves and releases.
    void Click(UINT message, int x, int y, UINT flags = MK_LBUTTON)
    {
        view.SendMessage(message, flags, MAKELPARAM(x, y));
    }

    // Not handed to the view anywhere: a test changes a field here and the next paint follows it.
    // Declared first, so it outlives the windows.
    SAppOptions options;
    CWnd host;
    TestView view;
    CScrollBar hbar, vbar;
};

// Drops the alpha byte, so expected values are written as 0xRRGGBB.
QRgb SurfaceAt(CWnd& w, int x, int y) { return w.GetSurface().pixel(x, y) & 0xFFFFFF; }

// Averages each channel by itself, rounding down. Grid colour 0xA6CAF0 over 0x100040 gives (166 +
// 16) / 2 = 91, (202 + 0) / 2 = 101 and (240 + 64) / 2 = 152, that is 0x5B6598. The alpha byte
// stays 0.
uint32_t Blend50(uint32_t over, uint32_t under)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t a = (over >> shift) & 0xFF, b = (under >> shift) & 0xFF;
        out |= ((a + b) / 2) << shift;
    }
    return out;
}

// Compares channel by channel, so that a small rounding difference in red is not weighed as a
// large difference of the whole number.
void ExpectNear(uint32_t actual, uint32_t expected, int tolerance, const char* what)
{
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        EXPECT_LE(std::abs(a - e), tolerance) << what << std::hex << " actual " << actual << " expected " << expected;
    }
}

} // namespace

TEST(ZoomView, SmallImageIsCentredAndClickReachesImageOrigin)
{
    Fixture f(100, 60);
    // Zoom code 4 draws an image pixel as 4 x 4 view pixels, so the 10 x 10 image takes 40 x 40.
    // The space left over is halved: (100 - 40) / 2 = 30 and (60 - 40) / 2 = 10.
    f.view.SetZoomCode(4);
    f.view.SetImage(f.MakeImage(10, 10), 0, 0, 1, 1);
    EXPECT_EQ(f.view.GetZoomedSize().x, 40);
    EXPECT_EQ(f.view.GetZoomedSize().y, 40);
    EXPECT_EQ(f.view.GetImageOffset().x, 30);
    EXPECT_EQ(f.view.GetImageOffset().y, 10);
    EXPECT_EQ(f.view.GetScrollPos().x, 0);
    EXPECT_EQ(f.view.GetScrollPos().y, 0);
    // The whole image fits into the view, so there is nothing to scroll and both bars are
    // disabled.
    EXPECT_FALSE(f.hbar.Bar()->isEnabled());
    EXPECT_FALSE(f.vbar.Bar()->isEnabled());

    f.Click(WM_LBUTTONDOWN, 30, 10);
    f.Click(WM_LBUTTONUP, 37, 21, MK_SHIFT);
    // Two messages make three events, because a press runs the pre-hook and then the image hook.
    ASSERT_EQ(f.view.events.size(), 3u);
    EXPECT_EQ(f.view.events[0].what, "predown");
    EXPECT_EQ(f.view.events[1].what, "down");
    EXPECT_EQ(f.view.events[1].x, 0);
    EXPECT_EQ(f.view.events[1].y, 0);
    EXPECT_EQ(f.view.events[2].what, "up");
    EXPECT_EQ(f.view.events[2].x, 7); // zoomed-image coordinates, not yet divided
    EXPECT_EQ(f.view.events[2].y, 11);
    EXPECT_EQ(f.view.events[2].keys & kModShift, kModShift);
    // The same point as the release, now divided by the zoom: (37 - 30) / 4 = 1 and (21 - 10) / 4
    // = 2, both rounded down.
    EXPECT_EQ(f.view.ViewToImagePoint({37, 21}).x, 1);
    EXPECT_EQ(f.view.ViewToImagePoint({37, 21}).y, 2);
}

TEST(ZoomView, PressesAndReleasesArePaired)
{
    Fixture f(100, 60);
    f.view.SetImage(f.MakeImage(10, 10), 0, 0, 1, 1);
    f.Click(WM_LBUTTONUP, 5, 5); // a release without a press
    EXPECT_TRUE(f.view.events.empty());
    f.Click(WM_LBUTTONDOWN, 46, 26, MK_LBUTTON | MK_CONTROL);
    f.Click(WM_LBUTTONDOWN, 50, 30); // ignored until the release
    f.Click(WM_LBUTTONUP, 50, 30);
    // The second press left no trace at all, not even a "predown"; the three events belong to the
    // first press and the release.
    ASSERT_EQ(f.view.events.size(), 3u);
    // An exact comparison: the button flag sent along with the control key must not reach the
    // hook's key bits.
    EXPECT_EQ(f.view.events[1].keys, kModCtrl);
    EXPECT_EQ(f.view.events[2].what, "up");
    EXPECT_FALSE(f.view.IsButtonDown());
    // A pre-hook that handles the press keeps it from the image hook.
    f.view.events.clear();
    f.view.swallowPress = 1;
    f.Click(WM_LBUTTONDOWN, 46, 26);
    f.Click(WM_LBUTTONUP, 46, 26);
    // A swallowed press still counts as a press, so its release is delivered. A hook may therefore
    // see an "up" without a "down" before it.
    ASSERT_EQ(f.view.events.size(), 2u);
    EXPECT_EQ(f.view.events[0].what, "predown");
    EXPECT_EQ(f.view.events[1].what, "up");
    // A double click goes straight to the image hook.
    f.view.events.clear();
    f.Click(WM_LBUTTONDBLCLK, 46, 26);
    ASSERT_EQ(f.view.events.size(), 1u);
    EXPECT_EQ(f.view.events[0].dbl, 1);
    // A double click does not leave the button marked as down, so it needs no release to balance
    // it.
    EXPECT_FALSE(f.view.IsButtonDown());
}

TEST(ZoomView, ScrollByRoundsToTheZoomAndStopsAtTheEdges)
{
    Fixture f(100, 60);
    f.view.SetZoomCode(4);
    f.view.SetImage(f.MakeImage(100, 100), 0, 0, 1, 1); // 400 x 400 zoomed
    SCROLLINFO info{};
    // SCROLLINFO carries its own size, which Win32 callers set before asking for the values.
    info.cbSize = sizeof(info);
    ASSERT_TRUE(f.hbar.GetScrollInfo(&info, SIF_ALL));
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, 400);
    EXPECT_EQ(info.nPage, 100u);
    // With a last argument of 0 the call only answers whether the position would change; with 1 it
    // also moves. The position checked next is therefore still 0.
    EXPECT_EQ(f.view.ScrollBy(5, 0, 0), 1); // would move
    EXPECT_EQ(f.view.GetScrollPos().x, 0);
    EXPECT_EQ(f.view.ScrollBy(5, 0, 1), 1);
    // 5 is cut to the zoom step of 4, so the view stays aligned to whole image pixels.
    EXPECT_EQ(f.view.GetScrollPos().x, 4);
    EXPECT_EQ(f.hbar.GetScrollPos(), 4);
    EXPECT_EQ(f.view.ScrollBy(-100, 0, 1), 1);
    EXPECT_EQ(f.view.GetScrollPos().x, 0);
    // Already at the left edge, so nothing moves and the result is 0. The call before it asked for
    // the same distance but could still move by 4, hence its 1.
    EXPECT_EQ(f.view.ScrollBy(-100, 0, 1), 0);
    // 3 is less than one zoomed pixel and rounds to no movement, although there is room to scroll.
    EXPECT_EQ(f.view.ScrollBy(3, 3, 1), 0);
    // Clicks now land further into the image.
    f.view.ScrollBy(40, 20, 1);
    f.Click(WM_LBUTTONDOWN, 1, 2);
    f.Click(WM_LBUTTONUP, 1, 2);
    // Index 1 is the "down", after the "predown". The scroll position is added to the click: 40 +
    // 1 = 41 and 20 + 2 = 22.
    EXPECT_EQ(f.view.events[1].x, 41);
    EXPECT_EQ(f.view.events[1].y, 22);
}

TEST(ZoomView, ScrollBarMessages)
{
    Fixture f(100, 60);
    f.view.SetZoomCode(4);
    f.view.SetImage(f.MakeImage(100, 100), 0, 0, 1, 1);
    f.view.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    // The largest position leaves the last image row fully visible. The remainder of the view
    // height is added to keep it a multiple of the zoom: a height of 60 gives 0 + 340, and a
    // height of 62 would give 2 + 338, again 340.
    const int32_t maxY = 60 % 4 + 400 - 60;
    EXPECT_EQ(f.view.GetScrollPos().y, maxY);
    EXPECT_EQ(maxY % 4, 0);
    EXPECT_EQ(f.vbar.GetScrollPos(), maxY);
    // One line is one zoomed pixel, here 4.
    f.view.SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(f.view.GetScrollPos().y, maxY - 4);
    f.view.SendMessage(WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(f.view.GetScrollPos().y, 0);
    // A page is the extent of the view in that direction: 100 across, and 60 down for the wheel
    // below.
    f.view.SendMessage(WM_HSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(f.view.GetScrollPos().x, 100);
    // The thumb position travels in the high word. 23 is cut to 20, the nearest multiple of 4
    // below it.
    f.view.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 23), 0);
    EXPECT_EQ(f.view.GetScrollPos().x, 20);
    // The wheel pages; with Shift it pages sideways.
    f.view.HandleMouseWheel(0, -120, CPoint(5, 5));
    EXPECT_EQ(f.view.GetScrollPos().y, 60);
    // A page to the left from 20 would end at -80, so the position stops at 0.
    f.view.HandleMouseWheel(MK_SHIFT, 120, CPoint(5, 5));
    EXPECT_EQ(f.view.GetScrollPos().x, 0);
    // Shrinking the image brings the scroll position back within range.
    f.view.ReplaceImage(f.MakeImage(20, 20));
    f.view.OnImageChanged();
    // The new image is 80 x 80 zoomed. Its height exceeds the view by 20, so the old position of
    // 60 drops to 20; its width fits into 100, so x must be 0.
    EXPECT_EQ(f.view.GetScrollPos().y, 80 + 0 - 60);
    EXPECT_EQ(f.view.GetScrollPos().x, 0);
}

TEST(ZoomView, HandScrollingWithSpaceRunsNoHook)
{
    Fixture f(100, 60);
    f.view.SetZoomCode(4);
    f.view.SetImage(f.MakeImage(100, 100), 0, 0, 1, 1);
    f.view.ScrollBy(200, 200, 1);
    CZoomView::SetSpaceKeyDown(true);
    // The key state belongs to the class, not to one view, so it has to be switched off again
    // below or later tests would pan instead of clicking.
    SetCursorPos(501, 501); // the anchor rounds to (500, 500)
    f.Click(WM_LBUTTONDOWN, 20, 20);
    EXPECT_TRUE(f.view.IsPanning());
    EXPECT_EQ(CZoomView::GetCaptureView(), &f.view);
    // Less than a zoomed pixel: nothing moves.
    SetCursorPos(503, 502);
    // 503 and 502 both round down to 500, the anchor, so the distance is zero.
    f.Click(WM_MOUSEMOVE, 22, 21);
    EXPECT_EQ(f.view.GetScrollPos().x, 200);
    // The view follows the mouse in whole zoomed pixels.
    SetCursorPos(489, 509);
    // 489 and 509 round down to 488 and 508. The image follows the hand, so the scroll position
    // moves the opposite way: 12 to the left makes x 212, and 8 down makes y 192.
    f.Click(WM_MOUSEMOVE, 10, 29);
    EXPECT_EQ(f.view.GetScrollPos().x, 212);
    EXPECT_EQ(f.view.GetScrollPos().y, 192);
    f.Click(WM_LBUTTONUP, 10, 29);
    CZoomView::SetSpaceKeyDown(false);
    EXPECT_FALSE(f.view.IsPanning());
    EXPECT_EQ(CZoomView::GetCaptureView(), nullptr);
    EXPECT_TRUE(f.view.events.empty());
}

// Hand scrolling ends where the button is let go, also when the last move
// fell short of it.
TEST(ZoomView, HandScrollingEndsWhereTheButtonIsLetGo)
{
    // Runs one gesture on a fresh fixture and returns the final scroll position as text. Each run
    // starts at (200, 200), so the results can be compared directly.
    auto pan = [](int gesture) {
        Fixture f(100, 60);
        f.view.SetZoomCode(4);
        f.view.SetImage(f.MakeImage(100, 100), 0, 0, 1, 1);
        f.view.ScrollBy(200, 200, 1);
        CZoomView::SetSpaceKeyDown(true);
        // The pointer on the screen and in the view's client area.
        auto at = [&](UINT message, int x, int y) {
            // 480 is a multiple of the zoom, so screen and client coordinates round by the same
            // amount.
            SetCursorPos(480 + x, 480 + y);
            f.Click(message, x, y, message == WM_LBUTTONUP ? 0 : MK_LBUTTON);
        };
        at(WM_LBUTTONDOWN, 20, 20);
        // This move is common to the three gestures and stops short of the end point. A position
        // of (496, 498) rounds to (496, 496), which scrolls to (204, 204).
        at(WM_MOUSEMOVE, 16, 18);
        if (gesture == draggesture::kAllTheWay)
            at(WM_MOUSEMOVE, 4, 8);
        // The short release ends at the point of the last move; the others let go at (4, 8), which
        // scrolls to (216, 212). Releasing beyond gets there without a move message for that
        // point.
        if (gesture == draggesture::kShortRelease)
            at(WM_LBUTTONUP, 16, 18);
        else
            at(WM_LBUTTONUP, 4, 8);
        CZoomView::SetSpaceKeyDown(false);
        return std::to_string(f.view.GetScrollPos().x) + "," + std::to_string(f.view.GetScrollPos().y);
    };
    const std::string all = pan(draggesture::kAllTheWay);
    EXPECT_EQ(pan(draggesture::kReleaseBeyond), all);
    // Guards the comparison above: if panning ignored the end point, the gestures would all agree
    // and prove nothing.
    EXPECT_NE(pan(draggesture::kShortRelease), all);
}

TEST(ZoomView, PaintsZoomedPixelsGridFrameAndBackground)
{
    Fixture f(64, 48);
    // The grid appears from this zoom upwards, so the zoom of 8 set below is enough.
    f.options.GridZoom = 5;
    f.options.Grids = 0xF0CAA6;
    f.view.SetZoomCode(8);
    f.view.SetShowGrid(true);
    f.view.SetImage(f.MakeImage(4, 4), 0, 0, 1, 1);
    // 32 x 32 zoomed, centred at (16, 8).
    ASSERT_EQ(f.view.GetImageOffset().x, 16);
    ASSERT_EQ(f.view.GetImageOffset().y, 8);
    f.view.SendMessage(WM_PAINT);

    const uint32_t face = GetSysColor(COLOR_BTNFACE);
    // GetSysColor returns red in the lowest byte, while the surface has it in the highest of the
    // three, so red and blue change places.
    const uint32_t faceRgb = (face & 0xFF) << 16 | (face & 0xFF00) | ((face >> 16) & 0xFF);
    EXPECT_EQ(SurfaceAt(f.view, 2, 2), faceRgb);     // background
    EXPECT_EQ(SurfaceAt(f.view, 60, 45), faceRgb);
    // The image covers x 16 to 47 and y 8 to 39. The frame lies one pixel outside on each side: 15
    // and 48 across, 7 and 40 down.
    EXPECT_EQ(SurfaceAt(f.view, 15, 20), 0u);        // black frame around the image
    EXPECT_EQ(SurfaceAt(f.view, 48, 20), 0u);
    EXPECT_EQ(SurfaceAt(f.view, 30, 7), 0u);
    EXPECT_EQ(SurfaceAt(f.view, 30, 40), 0u);
    // Inside the blocks, away from the grid lines: the pixels' colours.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(SurfaceAt(f.view, 16 + 8 * x + 3, 8 + 8 * y + 5), Fixture::PixelColour(x, y) & 0xFFFFFF)
                << x << "," << y;
            // The last view pixel of a block still has the image colour, so there is no line at
            // the right or bottom edge of a block.
            EXPECT_EQ(SurfaceAt(f.view, 16 + 8 * x + 7, 8 + 8 * y + 7), Fixture::PixelColour(x, y) & 0xFFFFFF);
        }
    // Grid lines at every block's top and left edge, half the grid colour.
    const uint32_t grid = 0xA6CAF0; // the option's COLORREF as RGB
    // A tolerance of 2 per channel leaves room for the rounding of the blend. The first point lies
    // on the top edge of block (1, 0), the second on the left edge of block (2, 1).
    ExpectNear(SurfaceAt(f.view, 16 + 8 + 3, 8), Blend50(grid, Fixture::PixelColour(1, 0) & 0xFFFFFF), 2, "row");
    ExpectNear(SurfaceAt(f.view, 16 + 16, 8 + 8 + 3), Blend50(grid, Fixture::PixelColour(2, 1) & 0xFFFFFF), 2, "col");

    // Below the grid zoom no grid is drawn.
    f.options.GridZoom = 9;
    // SetShowGrid is still on; the zoom of 8 against a limit of 9 is what hides the grid.
    f.view.SendMessage(WM_PAINT);
    EXPECT_EQ(SurfaceAt(f.view, 16 + 8 + 3, 8), Fixture::PixelColour(1, 0) & 0xFFFFFF);
}

namespace {
// Switches the outline on and lets a test change its axis direction and style between two paints
// of the same view.
class OutlineView : public TestView
{
public:
    int ShowsOutline() override { return 1; }
    int IsYAxisUp() override { return yUp; }
    int GetOutlineStyle() override { return style; }
    int yUp = 0;
    int style = 1;
};
} // namespace

TEST(ZoomView, OutlineIsDrawnOverTheImageAtTheZoomScale)
{
    TestApp();
    InstallDrawResources(nullptr);
    SAppOptions options;
    CWnd host;
    host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 300, 300), nullptr, 0);
    host.ShowWindow(SW_SHOW);
    OutlineView view;
    // The 20 x 20 image at zoom 4 fills this 80 x 80 view exactly, so image offset and scroll
    // position are 0 and view coordinates are simply image coordinates times 4.
    view.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 80), &host, 3);
    view.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(80, 80));
    view.SetZoomCode(4);
    auto* image = new CPixMap(PixRect{0, 0, 20, 20}, 32, nullptr, 0, nullptr, false); // white
    view.SetImage(image, 0, 0, 1, 1);
    // A horizontal line at y = 5 image pixels: 100 units at 10 pixels per em of 200 units.
    COutlineContour outline(200.0);
    SIntPoint p{0, 100};
    outline.AddSegment(kOutlineMove, &p);
    // 400 units become 400 * 10 / 200 = 20 pixels, so the line crosses the whole image and can be
    // probed at x = 40.
    p = {400, 100};
    outline.AddSegment(kOutlineLine, &p);
    view.SetOutline(&outline, 10);
    view.SendMessage(WM_PAINT);
    // Zoom 4: y = 5 * 4 = 20 view pixels; red blended in, above and below stays white.
    const uint32_t on = SurfaceAt(view, 40, 20);
    // On white, red and blue would be equal. More red than blue shows the line without fixing its
    // exact blend.
    EXPECT_GT((on >> 16) & 0xFF, on & 0xFF) << std::hex << on;
    EXPECT_EQ(SurfaceAt(view, 40, 30), 0xFFFFFFu);
    EXPECT_EQ(SurfaceAt(view, 40, 10), 0xFFFFFFu);

    // Style 3 draws nothing.
    view.style = 3;
    view.SendMessage(WM_PAINT);
    EXPECT_EQ(SurfaceAt(view, 40, 20), 0xFFFFFFu);
    // With the y axis up the outline is mirrored about the ruler origin.
    view.style = 1;
    view.yUp = 1;
    view.SetRulerOrigin(0, 15);
    view.SendMessage(WM_PAINT);
    const uint32_t mirrored = SurfaceAt(view, 40, 40); // (15 - 5) * 4
    EXPECT_GT((mirrored >> 16) & 0xFF, mirrored & 0xFF) << std::hex << mirrored;
    // The old place is white again, so the line has moved and was not drawn twice.
    EXPECT_EQ(SurfaceAt(view, 40, 20), 0xFFFFFFu);
    view.StopTracking();
}

TEST(ZoomView, PaintsOnlyTheBackgroundWithoutImage)
{
    Fixture f(40, 30);
    f.view.SendMessage(WM_PAINT);
    const uint32_t face = GetSysColor(COLOR_BTNFACE);
    const uint32_t faceRgb = (face & 0xFF) << 16 | (face & 0xFF00) | ((face >> 16) & 0xFF);
    EXPECT_EQ(SurfaceAt(f.view, 20, 15), faceRgb);
    // A paint without an image still counts as painted.
    EXPECT_TRUE(f.view.IsPainted());
}

TEST(ZoomView, ToolsAreRegisteredOnceAndTrackedByTheirKinds)
{
    Fixture f(100, 60);
    f.view.SetImage(f.MakeImage(10, 10), 0, 0, 1, 1);
    // Both register themselves on construction. Being declared after the fixture, they are
    // destroyed before the view.
    RecordingTool a(&f.view, 1), b(&f.view, 2);
    EXPECT_EQ(f.view.GetViewToolCount(), 2);
    f.view.AddViewTool(&a); // moves to the end
    EXPECT_EQ(f.view.GetViewToolCount(), 2);
    EXPECT_EQ(f.view.GetViewTool(1), &a);
    RecordingTool c(nullptr, 1);
    // Removing a tool that was not registered changes nothing.
    f.view.RemoveViewTool(&c);
    EXPECT_EQ(f.view.GetViewToolCount(), 2);

    f.view.SetViewToolMask(1);
    // The point goes to both tools, but one whose kind is outside the mask receives the "no point"
    // value, which lets it drop a position it was tracking.
    f.view.UpdatePointer(PixPoint{5, 6}, 0);
    ASSERT_EQ(a.points.size(), 1u);
    EXPECT_EQ(a.points[0].x, 5);
    ASSERT_EQ(b.points.size(), 1u);
    EXPECT_TRUE(IsNoPoint(b.points[0]));
    EXPECT_EQ(a.GetLastPoint().y, 6);

    f.view.OnZoomChanged(2);
    // Zoom changes reach both tools, whatever the mask says.
    EXPECT_EQ(a.zoomChanges, 1);
    EXPECT_EQ(b.zoomChanges, 1);

    EXPECT_EQ(f.view.WantsHiddenCursor(), 0);
    b.hides = true; // disabled by the mask
    EXPECT_EQ(f.view.WantsHiddenCursor(), 0);
    a.hides = true;
    EXPECT_EQ(f.view.WantsHiddenCursor(), 1);
    {
        RecordingTool d(&f.view, 4);
        EXPECT_EQ(f.view.GetViewToolCount(), 3);
    }
    // The inner tool took itself off the list in its destructor.
    EXPECT_EQ(f.view.GetViewToolCount(), 2);
}

TEST(ZoomView, ColourMeterReadsThePixelUnderThePointer)
{
    Fixture f(100, 60);
    SColorReading r;
    EXPECT_EQ(f.view.Measure(r), 0);
    // Without an image the reading is opaque black, and hideMask is -1 as long as there is no
    // position to show.
    EXPECT_EQ(r.color, 0xFF000000u);
    EXPECT_EQ(r.hideMask, -1);

    f.view.SetZoomCode(4);
    CPixMap* image = f.MakeImage(10, 10);
    image->fForeColor = 0xFF123456;
    f.view.SetImage(image, 0, 0, 1, 1);
    f.view.SetRulerOrigin(1, 8);
    EXPECT_EQ(f.view.Measure(r), 0); // no pointer
    EXPECT_EQ(r.hideMask, -1);
    EXPECT_EQ(r.color, 0xFF123456u);
    EXPECT_EQ(r.hasAlpha, 1);
    EXPECT_EQ(r.showsRGB, 1);
    // The pointer is in zoomed-image coordinates: (9, 17) divided by 4 is pixel (2, 4). Relative
    // to the ruler origin (1, 8) that is (1, -4).
    f.view.SetMeterPointer(PixPoint{9, 17});
    EXPECT_EQ(f.view.Measure(r), 1);
    EXPECT_EQ(r.hideMask, 0);
    EXPECT_EQ(r.imageX, 2);
    EXPECT_EQ(r.imageY, 4);
    EXPECT_EQ(r.x, 1);
    EXPECT_EQ(r.y, -4);
    EXPECT_EQ(r.color, Fixture::PixelColour(2, 4));
}

TEST(ZoomView, StateRecordRoundTrip)
{
    Fixture f(100, 60);
    f.view.SetImage(f.MakeImage(6, 5), 0, 0, 1, 1);
    f.view.SetRulerOrigin(3, 4);
    COutlineContour outline(1000.0);
    SIntPoint p{10, 20};
    outline.AddSegment(kOutlineMove, &p);
    p = {300, 20};
    outline.AddSegment(kOutlineLine, &p);
    f.view.SetOutline(&outline, 12);
    LHandleStream stream;
    f.view.WriteState(stream);

    Fixture g(100, 60, false);
    // The record is read into an existing image, so one of the same size is attached first. It
    // starts out white, which shows that the colour checked below came from the stream.
    g.view.SetImage(new CPixMap(PixRect{0, 0, 6, 5}, 32, nullptr, 0, nullptr, false), 0, 0, 1, 1);
    // Writing left the position at the end, so the stream must be rewound before each read.
    stream.SetPosition(0);
    g.view.ReadState(stream);
    EXPECT_EQ(g.view.GetRulerOrigin().x, 3);
    EXPECT_EQ(g.view.GetRulerOrigin().y, 4);
    EXPECT_EQ(g.view.GetImage()->GetPixel(5, 4), Fixture::PixelColour(5, 4));
    ASSERT_EQ(g.view.HasOutline(), 1);
    EXPECT_EQ(g.view.GetOutline()->GetPointCount(), 2);

    // A record with an image cannot be read into a view without one.
    Fixture h(100, 60, false);
    stream.SetPosition(0);
    try {
        h.view.ReadState(stream);
        FAIL() << "no throw";
    } catch (int32_t e) {
        EXPECT_EQ(e, kErrAssert);
    }
    // A cut record throws the stream's read error.
    LHandleStream cut;
    uint8_t one = 1;
    cut.WriteBlock(&one, 1);
    cut.SetPosition(0);
    // The type matters: C++ handlers do not convert between integer types, so code catching
    // int32_t would miss this int16_t error.
    EXPECT_THROW(g.view.ReadState(cut), int16_t);
}

TEST(ZoomView, ImageAttachmentFailuresAndRelease)
{
    Fixture f(100, 60);
    try {
        f.view.SetImage(nullptr, 0, 0, 1, 1);
        FAIL();
    } catch (int32_t e) {
        EXPECT_EQ(e, kErrNilPointer);
    }
    try {
        f.view.ResizeImage(PixRect{0, 0, 3, 3}, 0, 0, 0, 1);
        // Reached only if the call did not throw. Resizing needs an attached image, just as
        // SetImage needs one to attach.
        FAIL();
    } catch (int32_t e) {
        EXPECT_EQ(e, kErrNilPointer);
    }
    f.view.CreateImage(7, 5, 2, 3, 8, nullptr, 1);
    ASSERT_NE(f.view.GetImage(), nullptr);
    EXPECT_TRUE(f.view.OwnsImage());
    EXPECT_EQ(f.view.GetRulerOrigin().x, 2);
    EXPECT_EQ(f.view.GetImageBoundsCopy(), (PixRect{0, 0, 7, 5}));
    // Nothing waits and nothing is selected: no timer runs.
    EXPECT_FALSE(f.view.IsDeferredTimerOn());
    EXPECT_FALSE(f.view.IsSelectionTimerOn());
    EXPECT_EQ(f.view.RunningTimerCount(), 0);
    f.view.StopTimers();
    EXPECT_FALSE(f.view.IsDeferredTimerOn());
    f.view.ReleaseImage();
    EXPECT_EQ(f.view.GetImage(), nullptr);
    EXPECT_EQ(f.view.GetZoomedSize().x, 0);
    // A borrowed image is only let go.
    CPixMap borrowed(PixRect{0, 0, 2, 2}, 32, nullptr, 0, nullptr, false);
    // The last argument of 0 leaves ownership with the test. The image is on the stack and is
    // destroyed before the fixture, so the view must let go of it first.
    f.view.SetImage(&borrowed, 0, 0, 1, 0);
    f.view.ReplaceImage(nullptr);
    f.view.ReleaseImage();
    // Reading the width after both calls shows that the image is still usable.
    EXPECT_EQ(borrowed.Width(), 2);
}

TEST(ZoomView, NormalizeImageBounds)
{
    Fixture f(100, 60);
    CPixMap* image = f.MakeImage(4, 4);
    f.view.SetImage(image, 0, 0, 1, 1);
    EXPECT_EQ(f.view.NormalizeImageBounds(1), 0);
    EXPECT_EQ(f.view.NormalizeImageBounds(0), 0);
    // Bounds become (-2, 3, 2, 7). Normalizing moves them back to zero and shifts the ruler origin
    // by the opposite amount, to (2, -3), so it keeps marking the same image pixel.
    image->Offset(-2, 3); // the image grew to the left and shrank at the top
    EXPECT_EQ(f.view.NormalizeImageBounds(0), 1);
    EXPECT_EQ(image->Bounds(), (PixRect{0, 0, 4, 4}));
    EXPECT_EQ(f.view.GetRulerOrigin().x, 2);
    EXPECT_EQ(f.view.GetRulerOrigin().y, -3);
    image->Offset(5, 1);
    EXPECT_EQ(f.view.NormalizeImageBounds(1), 1);
    EXPECT_EQ(image->Bounds(), (PixRect{0, 0, 4, 4}));
    // The shifts add up: 2 - 5 = -3 and -3 - 1 = -4.
    EXPECT_EQ(f.view.GetRulerOrigin().x, -3);
    EXPECT_EQ(f.view.GetRulerOrigin().y, -4);
}

TEST(ZoomView, DrawModeIsSharedAndSpaceKeyIsTheViewKey)
{
    Fixture f(10, 10);
    f.view.SetDrawMode(1);
    EXPECT_EQ(CZoomView::GetCurrentDrawMode(), 1);
    EXPECT_EQ(f.view.GetDrawMode(), 1);
    // The mode is shared by the views, so it is set back for the tests that follow.
    f.view.SetDrawMode(0);
    EXPECT_EQ(CZoomView::GetCurrentDrawMode(), 0);
    EXPECT_EQ(f.view.OnViewKey(VK_SPACE, 1, 0), 1);
    EXPECT_EQ(f.view.OnViewKey('A', 1, 0), 0);
    // A result of 1 tells Windows that no background needs erasing; the paint fills it.
    EXPECT_EQ(f.view.SendMessage(WM_ERASEBKGND, 0, 0), 1);
}

namespace {
// Records moves and cursor requests and then forwards them, so the view behaves as usual while
// being watched.
class MoveRecordingView : public TestView
{
public:
    void OnViewMouseMove(UINT flags, CPoint p) override
    {
        moves.push_back({"move", p.x, p.y, uint16_t(flags), 0});
        CZoomView::OnViewMouseMove(flags, p);
    }
    void SetViewCursor(int32_t x, int32_t y, const SViewCursorEvent& e) override
    {
        cursors.push_back({"cursor", x, y, e.modifiers, 0});
        CZoomView::SetViewCursor(x, y, e);
    }
    std::vector<Event> moves, cursors;
};
} // namespace

TEST(ZoomView, KeysReplayThePointerAndTheCursorFollowsTools)
{
    TestApp();
    InstallDrawResources(nullptr);
    CWnd host;
    host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 300, 300), nullptr, 0);
    host.ShowWindow(SW_SHOW);
    MoveRecordingView view;
    view.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(20, 20, 120, 80), &host, 3);
    view.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(100, 60));
    view.SetImage(new CPixMap(PixRect{0, 0, 10, 10}, 32, nullptr, 0, nullptr, false), 0, 0, 1, 1);
    CPoint screen(7, 9);
    view.ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
    // The rest depends on this view being the window under the pointer, so the test stops here if
    // it is not.
    ASSERT_EQ(WindowFromPoint(screen), view.GetSafeHwnd()) << "no window under the pointer";
    // A key message carries no position, so the view has to take it from the cursor and convert it
    // back to client coordinates.
    view.SendMessage(WM_KEYUP, VK_SHIFT, 0);
    ASSERT_FALSE(view.moves.empty());
    EXPECT_EQ(view.moves.back().x, 7);
    EXPECT_EQ(view.moves.back().y, 9);

    EXPECT_EQ(view.SendMessage(WM_SETCURSOR, WPARAM(view.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 1);
    // The replayed move did not ask for a cursor; only WM_SETCURSOR did.
    ASSERT_EQ(view.cursors.size(), 1u);
    EXPECT_EQ(view.cursors[0].x, 7);
    EXPECT_NE(GetCursor(), nullptr);
    RecordingTool tool(&view, 1);
    tool.hides = true;
    view.SendMessage(WM_SETCURSOR, WPARAM(view.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), nullptr);
    // With the hand-scroll key the hand shows and no view cursor is asked for.
    CZoomView::SetSpaceKeyDown(true);
    view.SendMessage(WM_SETCURSOR, WPARAM(view.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    CZoomView::SetSpaceKeyDown(false);
    // The third WM_SETCURSOR added no request. The tool still wants the cursor hidden, yet the
    // hand appears, so hand scrolling takes precedence.
    EXPECT_EQ(view.cursors.size(), 2u);
    EXPECT_EQ(GetCursorId(GetCursor()), IDC_HAND);
    view.StopTracking();
}

TEST(ZoomView, AutoScrollFollowsThePointerBeyondTheEdges)
{
    Fixture f(100, 60);
    f.view.SetZoomCode(2);
    f.view.SetImage(f.MakeImage(200, 200), 0, 0, 1, 1);
    f.view.BeginCapture(0);
    EXPECT_EQ(CZoomView::GetCaptureView(), &f.view);
    EXPECT_TRUE(f.view.IsAutoScrollOn());
    EXPECT_FALSE(f.view.IsDeferredTimerOn());
    // 30 pixels right of the inner rectangle (100 - 20), 10 above it (20).
    CPoint screen(110, 10);
    f.view.ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
    // The timer's tick arrives as a message.
    f.view.SendMessage(WM_TIMER, kZoomAutoScrollTimer, 0);
    // The inner rectangle spans x 20 to 80 and y 20 to 40. The pointer at 110 is 30 beyond it, so
    // x moves by 30; y should go up by 10 but is already at 0.
    EXPECT_EQ(f.view.GetScrollPos().x, 30);
    EXPECT_EQ(f.view.GetScrollPos().y, 0);
    // Inside the rectangle nothing moves.
    screen = CPoint(50, 30);
    f.view.ClientToScreen(&screen);
    SetCursorPos(screen.x, screen.y);
    // Calls the handler directly, with the pointer at (50, 30), inside the rectangle.
    f.view.OnTimer(kZoomAutoScrollTimer);
    EXPECT_EQ(f.view.GetScrollPos().x, 30);
    f.view.EndCapture();
    EXPECT_EQ(CZoomView::GetCaptureView(), nullptr);
    EXPECT_FALSE(f.view.IsAutoScrollOn());
    // The drag changed nothing and selected nothing: no timer runs after it.
    EXPECT_FALSE(f.view.IsDeferredTimerOn());
    EXPECT_FALSE(f.view.IsSelectionTimerOn());
    EXPECT_EQ(f.view.RunningTimerCount(), 0);
}

TEST(ZoomView, ScrollToImagePointAndInvalidateImageRect)
{
    Fixture f(100, 60);
    f.view.SetZoomCode(4);
    f.view.SetImage(f.MakeImage(100, 100), 0, 0, 1, 1);
    f.view.ScrollToImagePoint(PixPoint{50, 50}, nullptr);
    // 200 - 50 and 200 - 30, rounded toward zero to the zoom.
    EXPECT_EQ(f.view.GetScrollPos().x, 148);
    EXPECT_EQ(f.view.GetScrollPos().y, 168);
    CPoint anchor(0, 0);
    f.view.ScrollToImagePoint(PixPoint{99, 99}, &anchor);
    // With an anchor of (0, 0) the point would go to the top left corner at 396. Both values stop
    // at the scroll limits, 400 - 100 and 400 - 60.
    EXPECT_EQ(f.view.GetScrollPos().x, 300);
    EXPECT_EQ(f.view.GetScrollPos().y, 340);

    f.view.ScrollBy(-1000, -1000, 1);
    // Scrolling leaves areas waiting to be painted. They are cleared so that the update rectangle
    // below comes from InvalidateImageRect alone.
    f.view.ValidateRect(nullptr);
    CRect pending;
    EXPECT_EQ(f.view.InvalidateImageRect(PixRect{200, 200, 300, 300}), 0);
    EXPECT_FALSE(f.view.GetUpdateRect(&pending));
    EXPECT_EQ(f.view.InvalidateImageRect(PixRect{2, 3, 4, 5}), 1);
    ASSERT_TRUE(f.view.GetUpdateRect(&pending));
    // The image rectangle times 4 is (8, 12, 16, 20), widened by 5 view pixels on each side.
    EXPECT_EQ(pending.left, 8 - 5);
    EXPECT_EQ(pending.top, 12 - 5);
    EXPECT_EQ(pending.right, 16 + 5);
    EXPECT_EQ(pending.bottom, 20 + 5);
}

TEST(ZoomView, PartialPaintOfAScrolledImageStaysOnWholePixels)
{
    Fixture f(64, 48);
    f.view.SetZoomCode(8);
    f.view.SetImage(f.MakeImage(12, 12), 0, 0, 1, 1); // 96 x 96 zoomed
    f.view.ScrollBy(8 * 3, 8 * 2, 1);
    ASSERT_EQ(f.view.GetScrollPos().x, 24);
    QImage& surface = f.view.GetSurface();
    // A marker colour that the paint does not produce, so untouched pixels can be recognised.
    surface.fill(qRgb(255, 0, 255));
    f.view.ValidateRect(nullptr);
    // Deliberately not on multiples of 8. The whole pixels touched by it reach from (8, 0) to (32,
    // 24).
    const CRect part(13, 5, 30, 22);
    f.view.InvalidateRect(&part, FALSE);
    f.view.SendMessage(WM_PAINT);
    for (int y = part.top; y < part.bottom; ++y)
        for (int x = part.left; x < part.right; ++x)
            ASSERT_EQ(SurfaceAt(f.view, x, y), Fixture::PixelColour(3 + x / 8, 2 + y / 8) & 0xFFFFFF) << x << "," << y;
    // Nothing of the image lies outside the clip's whole pixels.
    EXPECT_EQ(SurfaceAt(f.view, 50, 40), 0xFF00FFu);
}

TEST(ZoomView, ToolListHoldsThirtyTwoTools)
{
    Fixture f(10, 10);
    std::vector<std::unique_ptr<RecordingTool>> tools;
    for (int i = 0; i < kMaxViewTools; ++i)
        tools.push_back(std::make_unique<RecordingTool>(&f.view, 1));
    EXPECT_EQ(f.view.GetViewToolCount(), kMaxViewTools);
    // Created without a view, so the refused AddViewTool call is the only attempt to register it.
    RecordingTool extra(nullptr, 1);
    EXPECT_FALSE(f.view.AddViewTool(&extra));
    EXPECT_EQ(f.view.GetViewToolCount(), kMaxViewTools);
    EXPECT_TRUE(f.view.AddViewTool(tools[0].get())); // already there: moved to the end
    EXPECT_EQ(f.view.GetViewTool(kMaxViewTools - 1), tools[0].get());
    // The destructors take the tools off the list one by one.
    tools.clear();
    EXPECT_EQ(f.view.GetViewToolCount(), 0);
}

TEST(ZoomView, ToolsOutlivingTheirViewForgetIt)
{
    TestApp();
    // On the heap, so that it can be deleted while the tool still exists, the reverse of the usual
    // order.
    auto* view = new TestView;
    RecordingTool tool(view, 1);
    view->SetImage(new CPixMap(PixRect{0, 0, 2, 2}, 8, nullptr, 0, nullptr, false), 0, 0, 0, 1);
    delete view; // also frees the image it still owned
    // The pointer must be null by now, because the tool's own destructor runs later and must not
    // reach the deleted view.
    EXPECT_EQ(tool.GetView(), nullptr);
}
