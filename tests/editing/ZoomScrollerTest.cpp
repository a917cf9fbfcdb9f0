// The zoom scroller: zoom steps and clamps, the zoom menu and its texts,
// fit to window, the limit of the zoomed extent, the layout of panels, view
// and rulers, the rulers' ticks following scroll and zoom, the marker line,
// and the order in which the scroller lets its view and panels go.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

#include "core/CCmdUI.h"
#include "editing/zoom/CDlgViewBottom.h"
#include "editing/zoom/CDlgViewLeft.h"
#include "editing/zoom/CDlgViewRight.h"
#include "editing/zoom/CDlgViewTop.h"
#include "editing/zoom/CRuler.h"
#include "editing/zoom/CZoomScroller.h"
#include "editing/zoom/CZoomView.h"
#include "pixmap/CPixMap.h"
#include "platform/CDC.h"
#include "platform/GDI.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"

namespace {

// Delivers posted events first and then lets Qt process the rest. The fixture calls it last, so
// events left by its windows are handled before the next test starts.
void Pump()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// A concrete view that paints and records how it is let go.
class ScrollerTestView : public CZoomView
{
public:
    explicit ScrollerTestView(std::vector<std::string>* log) : m_log(log) {}
    ~ScrollerTestView() override { m_log->push_back("deleted"); }

    void FillNewImage(const PixRect&) override {}
    void OnDeferredUpdate() override { m_log->push_back("deferred"); }
    // The entry is written before the base class runs, so the log shows when the release began.
    void ReleaseImage() override
    {
        m_log->push_back("release");
        CZoomView::ReleaseImage();
    }
    void OnDestroy() { m_log->push_back("destroy"); }
    // The view is painted through an offscreen canvas: the paint structure sets the area,
    // PaintView draws into the buffer, and the flush copies it to the window. The flush has to
    // come last, while the paint DC still exists.
    void OnPaint()
    {
        CPaintDC dc(this);
        CDrawCanvas canvas;
        canvas.SetPaintStruct(dc.m_ps);
        canvas.BeginOffscreen();
        PaintView(canvas);
        canvas.FlushOffscreen(1);
    }

    DECLARE_MESSAGE_MAP()

private:
    // Not owned. The log must outlive the view, because the destructor still writes to it.
    std::vector<std::string>* m_log;
};

// These entries route the paint and destroy messages to the handlers above.
BEGIN_MESSAGE_MAP(ScrollerTestView, CZoomView)
    ON_WM_PAINT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

// Scroll bars and panels are 16 pixels thick here; with rulers the top panel
// is 36 high and the left one 18 wide, without them 18 and 0.
constexpr int kBar = 16;

// Builds a host window, a scroller of the right size and a view attached to it. The destructor
// takes them down in a fixed order, and a test may already have destroyed the scroller's window
// itself.
struct Fixture
{
    // A scroller whose view gets a client area of viewWidth x viewHeight.
    Fixture(int viewWidth, int viewHeight, bool rulers = true)
    {
        TestApp();
        InstallDrawResources(nullptr);
        host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 700, 700), nullptr, 0);
        host.ShowWindow(SW_SHOW);
        // The outer size is worked back from the wanted view: 200 x 150 with rulers needs 200 + 16
        // + 18 = 234 by 150 + 16 + 36 = 202.
        const int w = viewWidth + kBar + (rulers ? 18 : 0);
        const int h = viewHeight + kBar + (rulers ? 36 : 18);
        scroller = std::make_unique<CZoomScroller>();
        scroller->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, w, h), &host, 7);
        // The scroller takes the view over and deletes it when its window is destroyed, so the
        // fixture must not delete it.
        view = new ScrollerTestView(&log);
        result = scroller->AttachView(view, rulers ? 1 : 0);
    }
    ~Fixture()
    {
        // DestroyLetsTheViewGoBeforeThePanels has already destroyed the window when it gets here.
        // In both cases the scroller goes while its parent window and the log still exist.
        if (scroller->IsWindow())
            scroller->DestroyWindow();
        scroller.reset();
        Pump();
    }

    // An image, owned by the view.
    void SetImage(int w, int h, int depth = 32)
    {
        // The view takes ownership, so calling this again in a test simply replaces the image.
        auto* image = new CPixMap(PixRect{0, 0, w, h}, depth, nullptr, 0, nullptr, false);
        image->EraseToWhite();
        view->SetImage(image, 0, 0, 1, 1);
    }

    CRect ChildRect(CWnd* child)
    {
        // The window rectangle is in screen coordinates and has to be converted before it can be
        // compared with positions inside the scroller.
        CRect r = child->GetWindowRect();
        scroller->ScreenToClient(&r);
        return r;
    }

    // Declared first and therefore destroyed last, because the view writes to it until its own
    // end.
    std::vector<std::string> log;
    CWnd host;
    std::unique_ptr<CZoomScroller> scroller;
    // Points to the scroller's view and dangles once the scroller's window is destroyed.
    ScrollerTestView* view = nullptr;
    int result = 0;
};

// Reads the pixels of the last paint, so a pending repaint must be forced with UpdateWindow first.
// The mask drops the alpha byte, which would otherwise make comparisons with the colours below
// fail.
QRgb At(CWnd* w, int x, int y) { return w->GetSurface().pixel(x, y) & 0xFFFFFF; }

constexpr QRgb kBlack = 0x000000;
constexpr QRgb kWhite = 0xFFFFFF;

} // namespace

TEST(RulerSteps, FollowTheZoom)
{
    struct Case
    {
        int32_t zoom, margin, major, minor;
    };
    // The label margin is 30 view pixels, in image pixels at each zoom.
    const Case cases[] = {{1, 30, 50, 5}, {4, 7, 10, 1}, {-2, 60, 100, 10}, {16, 1, 1, 1}, {-10, 300, 500, 50}};
    for (const Case& c : cases) {
        // The margin is 30 * 2 = 60 at zoom -2 and 30 / 4 = 7 at zoom 4. The major step is the
        // round value at or above it, 100 and 10 here, and the minor step is a tenth of that. At
        // 16x a major step of 1 cannot be divided further, so both are 1.
        const SRulerSteps steps = CRuler::ComputeSteps(c.zoom, 10, c.margin);
        EXPECT_EQ(steps.major, c.major) << "zoom " << c.zoom;
        EXPECT_EQ(steps.minor, c.minor) << "zoom " << c.zoom;
    }
}

// The larger side decides, and the zoomed side must stay strictly below the limit. 1792 * 16 and
// 14336 * 2 both come to 28672, which is refused, so the results are 15 and 1. An image too large
// for any enlargement, or one of size 0, still gets zoom 1.
TEST(ZoomScroller, LargestZoomKeepsZoomedImageBelowLimit)
{
    EXPECT_EQ(CZoomScroller::MaxZoomForImage(2000, 10), 14);
    EXPECT_EQ(CZoomScroller::MaxZoomForImage(10, 2000), 14);
    EXPECT_EQ(CZoomScroller::MaxZoomForImage(20000, 10), 1);
    EXPECT_EQ(CZoomScroller::MaxZoomForImage(14336, 1), 1);
    EXPECT_EQ(CZoomScroller::MaxZoomForImage(100, 100), 16);
    EXPECT_EQ(CZoomScroller::MaxZoomForImage(0, 0), 1);
    EXPECT_EQ(CZoomScroller::MaxZoomForImage(1790, 1792), 15);
}

TEST(ZoomScroller, StepsSkipMinusOneAndStopAtTheLimits)
{
    Fixture f(200, 150);
    ASSERT_EQ(f.result, 0);
    f.SetImage(100, 100);
    f.scroller->SetZoom(-2, nullptr);
    f.scroller->ZoomIn(nullptr);
    EXPECT_EQ(f.scroller->GetZoom(), 1);
    EXPECT_EQ(f.view->GetZoom(), 1);
    f.scroller->ZoomOut(nullptr);
    EXPECT_EQ(f.scroller->GetZoom(), -2);
    EXPECT_EQ(f.view->GetZoom(), -2);
    // Values out of range are clamped to the ends, 16 and -10, and the step commands stop there. 0
    // is no zoom code and becomes 1.
    f.scroller->SetZoom(100, nullptr);
    EXPECT_EQ(f.scroller->GetZoom(), 16);
    f.scroller->ZoomIn(nullptr);
    EXPECT_EQ(f.scroller->GetZoom(), 16);
    f.scroller->SetZoom(-100, nullptr);
    EXPECT_EQ(f.scroller->GetZoom(), -10);
    f.scroller->ZoomOut(nullptr);
    EXPECT_EQ(f.scroller->GetZoom(), -10);
    f.scroller->SetZoom(0, nullptr);
    EXPECT_EQ(f.scroller->GetZoom(), 1);
    EXPECT_EQ(f.view->GetZoomedSize().x, 100);
}

TEST(ZoomScroller, WideImageLimitsZoom)
{
    Fixture f(200, 150);
    f.SetImage(2000, 10, 1);
    EXPECT_EQ(f.scroller->GetMaxZoom(), 14);
    f.scroller->SetZoom(16, nullptr);
    EXPECT_EQ(f.scroller->GetZoom(), 14);
    EXPECT_LT(f.view->GetZoomedSize().x, kZoomedExtentLimit);
    // A new image lowers the limit to 1, and the current zoom of 14 has to follow at once without
    // another SetZoom call.
    f.SetImage(20000, 10, 1);
    EXPECT_EQ(f.scroller->GetMaxZoom(), 1);
    EXPECT_EQ(f.scroller->GetZoom(), 1);
}

TEST(ZoomScroller, MenuOfASmallImage)
{
    Fixture f(200, 150);
    f.SetImage(100, 100);
    CBevelButton* button = f.scroller->GetZoomButton();
    ASSERT_NE(button, nullptr);
    const std::vector<std::string> texts = {"Fit to window", "10%", "11%", "12%", "14%", "16%", "20%", "25%", "33%",
                                            "50%", "100%", "2x", "3x", "4x", "5x", "6x", "7x", "8x", "9x",
                                            "10x", "11x", "12x", "13x", "14x", "15x", "16x"};
    const auto& items = button->GetMenuItems();
    ASSERT_EQ(items.size(), texts.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].text, texts[i]);
        // The ids run on without gaps, so an item's index is its id minus 51447. The other tests
        // pick their menu commands this way.
        EXPECT_EQ(items[i].id, UINT(51447 + i));
    }
    // Every item's text converts back to its own code.
    const int32_t codes[] = {-10, -9, -8, -7, -6, -5, -4, -3, -2, 1, 2, 3, 4, 5, 6, 7, 8,
                             9, 10, 11, 12, 13, 14, 15, 16};
    // Starts at 1 because item 0 is no zoom code, hence codes[i - 1]. The percentages were cut
    // when written, so reading them back must undo that: 12% stands for -8, as 100 / 12 is 8 and a
    // remainder.
    for (size_t i = 1; i < items.size(); ++i) {
        f.scroller->SetZoomFromText(items[i].text);
        EXPECT_EQ(f.scroller->GetZoom(), codes[i - 1]) << items[i].text;
        EXPECT_EQ(f.scroller->FormatZoom(), items[i].text);
    }
    // Texts that do not convert leave the zoom alone.
    f.scroller->SetZoomFromText("");
    f.scroller->SetZoomFromText("0%");
    f.scroller->SetZoomFromText("size");
    // 16 is the zoom left by the last item of the loop, so none of the three texts changed it.
    EXPECT_EQ(f.scroller->GetZoom(), 16);
}

TEST(ZoomScroller, ChosenItemIsCheckedAndShownOnTheButton)
{
    Fixture f(200, 150);
    f.SetImage(100, 100);
    auto* button = dynamic_cast<CZoomMenuButton*>(f.scroller->GetZoomButton());
    ASSERT_NE(button, nullptr);
    // Collects the indices of all checked items, so comparing with a single index also proves that
    // the previous check was removed.
    auto checked = [&] {
        std::vector<size_t> on;
        for (size_t i = 0; i < button->GetMenuItems().size(); ++i)
            if (button->GetMenuItems()[i].flags & CBevelButton::MF_CHECKED)
                on.push_back(i);
        return on;
    };
    f.scroller->OnZoomMenuCommand(51447 + 8); // 33%
    EXPECT_EQ(f.scroller->GetZoom(), -3);
    EXPECT_EQ(button->GetWindowText(), "33%");
    EXPECT_EQ(checked(), std::vector<size_t>{8});
    EXPECT_EQ(button->GetTextColor(), GetSysColor(COLOR_BTNTEXT));
    f.scroller->OnZoomMenuCommand(51447 + 11); // 2x
    EXPECT_EQ(f.scroller->GetZoom(), 2);
    EXPECT_EQ(button->GetWindowText(), "2x");
    EXPECT_EQ(checked(), std::vector<size_t>{11});
    // Zooming by command keeps the chosen mode and moves the check.
    f.scroller->SendMessage(WM_COMMAND, ID_VIEW_ZOOM_IN, 0);
    EXPECT_EQ(button->GetWindowText(), "3x");
    EXPECT_EQ(checked(), std::vector<size_t>{12});
    // Fit to window: item 0 checked, grey text showing the fitted zoom.
    f.scroller->OnZoomMenuCommand(51447);
    EXPECT_TRUE(f.scroller->IsFitMode());
    EXPECT_EQ(checked(), std::vector<size_t>{0});
    EXPECT_EQ(button->GetTextColor(), COLORREF(0x808080));
    // In fit mode the button shows the zoom in use, not the text of the checked item.
    EXPECT_EQ(button->GetWindowText(), f.scroller->FormatZoom());
    // Ids outside the menu's range are not zoom commands.
    const int32_t before = f.scroller->GetZoom();
    // The menu's 26 ids end at 51472, so this one must be ignored.
    f.scroller->OnZoomMenuCommand(51479);
    EXPECT_EQ(f.scroller->GetZoom(), before);
}

TEST(ZoomScroller, FitToWindow)
{
    {
        // Halving 300 gives 150, still wider than the 120 available, while a third is 100 and
        // fits. The height would fit unreduced, so the width decides.
        Fixture f(120, 200, false);
        f.SetImage(300, 100);
        f.scroller->FitToWindow();
        EXPECT_EQ(f.scroller->GetZoom(), -3);
    }
    {
        Fixture f(100, 60, false);
        EXPECT_EQ(f.view->GetClientSize().x, 100);
        EXPECT_EQ(f.view->GetClientSize().y, 60);
        f.SetImage(10, 10);
        f.scroller->SendMessage(WM_COMMAND, ID_VIEW_FIT_TO_WINDOW, 0);
        // The tighter direction wins: 100 / 10 = 10 across but 60 / 10 = 6 down.
        EXPECT_EQ(f.scroller->GetZoom(), 6);
        // Actual pixels goes back to 100 %.
        f.scroller->SendMessage(WM_COMMAND, ID_VIEW_ACTUAL_PIXELS, 0);
        EXPECT_EQ(f.scroller->GetZoom(), 1);
    }
}

TEST(ZoomScroller, FitModeRefitsWhenResized)
{
    Fixture f(100, 60, false);
    f.SetImage(10, 10);
    f.scroller->OnZoomMenuCommand(51447);
    EXPECT_EQ(f.scroller->GetZoom(), 6);
    // Leaves the view 200 x 200 after the bar and the top panel are taken off. 200 / 10 = 20 would
    // fit, but the zoom stops at 16.
    f.scroller->MoveWindow(0, 0, 16 + 200, 16 + 18 + 200);
    EXPECT_EQ(f.scroller->GetZoom(), 16);
    // A chosen zoom stays through a resize.
    f.scroller->OnZoomMenuCommand(51447 + 10);
    EXPECT_EQ(f.scroller->GetZoom(), 1);
    // Back at the first size, fit mode would give 6 again. Staying at 1 shows that choosing 100%
    // ended that mode.
    f.scroller->MoveWindow(0, 0, 16 + 100, 16 + 18 + 60);
    EXPECT_EQ(f.scroller->GetZoom(), 1);
}

TEST(ZoomScroller, ZoomAtAPointKeepsItUnderTheAnchor)
{
    Fixture f(200, 150);
    f.SetImage(100, 100);
    f.scroller->SetZoom(1, nullptr);
    const PixPoint point{60, 40};
    const PixPoint before = f.view->ImageToViewPoint(point);
    // At zoom 1 the centred image puts the point at (110, 65). At zoom 4 it lies at 240 across in
    // the zoomed image, so a scroll of 130 would hold it still, but the position is rounded to 128
    // and the point lands on 112. The error stays below one zoomed pixel, hence the tolerance of
    // 3.
    f.scroller->SetZoom(4, &point);
    EXPECT_EQ(f.scroller->GetZoom(), 4);
    // The scroll position is a whole number of zoomed pixels.
    const PixPoint after = f.view->ImageToViewPoint(point);
    EXPECT_NEAR(after.x, before.x, 3);
    EXPECT_NEAR(after.y, before.y, 3);
    EXPECT_EQ(f.view->GetScrollPos().x % 4, 0);
    // Zooming to a rectangle centres it.
    f.scroller->ZoomToRect(PixRect{10, 10, 30, 20});
    EXPECT_EQ(f.scroller->GetZoom(), 10); // min(150 / 10, 200 / 20)
    const PixPoint centre = f.view->ImageToViewPoint(PixPoint{20, 15});
    // The tolerance is one zoomed pixel at zoom 10, again because the scroll position is rounded.
    EXPECT_NEAR(centre.x, 100, 10);
    EXPECT_NEAR(centre.y, 75, 10);
}

TEST(ZoomScroller, LayoutWithAndWithoutRulers)
{
    {
        Fixture f(200, 150, true);
        const CRect client = f.scroller->GetClientRect();
        // The expected rectangles tile the client area: the top and bottom panels take the full
        // width, and the left and right panels fill only the height between them, beside the view.
        EXPECT_EQ(f.ChildRect(f.view), CRect(18, 36, 18 + 200, 36 + 150));
        EXPECT_EQ(f.ChildRect(f.scroller->GetBottomPanel()), CRect(0, client.bottom - 16, client.right, client.bottom));
        EXPECT_EQ(f.ChildRect(f.scroller->GetRightPanel()), CRect(client.right - 16, 36, client.right, 36 + 150));
        EXPECT_EQ(f.ChildRect(f.scroller->GetTopPanel()), CRect(0, 0, client.right, 36));
        EXPECT_EQ(f.ChildRect(f.scroller->GetLeftPanel()), CRect(0, 36, 18, 36 + 150));
        ASSERT_NE(f.scroller->GetHorzRuler(), nullptr);
        ASSERT_NE(f.scroller->GetVertRuler(), nullptr);
        // The ruler begins to the right of the left panel, so its x positions are the same as the
        // view's.
        EXPECT_EQ(f.scroller->GetHorzRuler()->GetClientRect().Width(), client.right - 18);
        EXPECT_EQ(f.scroller->GetVertRuler()->GetClientRect().Height(), 150);
        EXPECT_TRUE(f.scroller->RulersVisible());
        CCmdUI ui(ID_VIEW_RULERS);
        EXPECT_TRUE(f.scroller->OnCmdMsg(ID_VIEW_RULERS, CN_UPDATE_COMMAND_UI, &ui));
        EXPECT_TRUE(ui.IsEnabled());
        EXPECT_EQ(ui.GetCheck(), 1);

        // The Rulers command hides them and gives their room to the view.
        f.scroller->SendMessage(WM_COMMAND, ID_VIEW_RULERS, 0);
        EXPECT_FALSE(f.scroller->RulersVisible());
        // The scroller keeps its size, so the view gains the left panel's 18 pixels in width and
        // the 18 that the top panel loses in height. Its lower edge stays where it was.
        EXPECT_EQ(f.ChildRect(f.view), CRect(0, 18, 200 + 18, 36 + 150));
        CCmdUI hidden(ID_VIEW_RULERS);
        f.scroller->OnCmdMsg(ID_VIEW_RULERS, CN_UPDATE_COMMAND_UI, &hidden);
        // Hidden rulers still exist, so the command stays enabled and only loses its check. It is
        // disabled further down, where no rulers were made.
        EXPECT_TRUE(hidden.IsEnabled());
        EXPECT_EQ(hidden.GetCheck(), 0);
        f.scroller->SendMessage(WM_COMMAND, ID_VIEW_RULERS, 0);
        EXPECT_TRUE(f.scroller->RulersVisible());
        EXPECT_EQ(f.ChildRect(f.view), CRect(18, 36, 18 + 200, 36 + 150));

        // A minimized window keeps its layout.
        f.scroller->RecalcLayout(SIZE_MINIMIZED, 50, 50);
        EXPECT_EQ(f.ChildRect(f.view), CRect(18, 36, 18 + 200, 36 + 150));
    }
    {
        Fixture f(200, 150, false);
        EXPECT_EQ(f.ChildRect(f.view), CRect(0, 18, 200, 18 + 150));
        EXPECT_EQ(f.scroller->GetHorzRuler(), nullptr);
        EXPECT_EQ(f.scroller->GetVertRuler(), nullptr);
        EXPECT_FALSE(f.scroller->RulersVisible());
        CCmdUI ui(ID_VIEW_RULERS);
        f.scroller->OnCmdMsg(ID_VIEW_RULERS, CN_UPDATE_COMMAND_UI, &ui);
        EXPECT_FALSE(ui.IsEnabled());
        // The command cannot bring rulers that were never made.
        f.scroller->SendMessage(WM_COMMAND, ID_VIEW_RULERS, 0);
        EXPECT_EQ(f.ChildRect(f.view), CRect(0, 18, 200, 18 + 150));
    }
}

TEST(ZoomScroller, RulersFollowScrollAndZoom)
{
    Fixture f(200, 150);
    f.SetImage(100, 100);
    f.scroller->SetZoom(4, nullptr);
    // Setting the zoom may leave the view scrolled. Tracking the thumb to 0 on both axes puts
    // image pixel 0 at view position 0, on which the tick positions below rely.
    f.view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
    f.view->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
    CRuler* horz = f.scroller->GetHorzRuler();
    CRuler* vert = f.scroller->GetVertRuler();
    // Paints what is still pending, because At reads the surface as it is.
    horz->UpdateWindow();
    vert->UpdateWindow();
    // Horizontal: the border at the bottom, labelled ticks every 10 pixels
    // (long), plain ones every pixel (short); a pixel is 4 view pixels.
    EXPECT_EQ(At(horz, 100, 17), kBlack);
    // Pixel 10 lies at 10 * 4 = 40 and has a long tick that reaches row 5. Pixel 14 at 56 has a
    // short one, seen in row 13 but not in row 5, and 58 falls between two ticks.
    EXPECT_EQ(At(horz, 40, 5), kBlack);
    EXPECT_EQ(At(horz, 40, 14), kBlack);
    EXPECT_EQ(At(horz, 56, 5), kWhite);
    EXPECT_EQ(At(horz, 56, 13), kBlack);
    EXPECT_EQ(At(horz, 58, 13), kWhite);
    // Vertical: the border at the right, ticks one row below the value.
    EXPECT_EQ(At(vert, 17, 100), kBlack);
    // Value 10 gives 10 * 4 + 1 = 41 and value 11 gives 45, where only the short tick is drawn.
    EXPECT_EQ(At(vert, 5, 41), kBlack);
    EXPECT_EQ(At(vert, 13, 45), kBlack);
    EXPECT_EQ(At(vert, 5, 45), kWhite);

    // Scrolling by 20 view pixels moves the ticks with the image.
    f.view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 20), 0);
    EXPECT_EQ(f.view->GetScrollPos().x, 20);
    horz->UpdateWindow();
    // Pixel 10 now lies at 40 - 20 = 20, pixel 15 at 60 - 20 = 40 and pixel 20 at 80 - 20 = 60.
    EXPECT_EQ(At(horz, 20, 5), kBlack);  // 10
    EXPECT_EQ(At(horz, 40, 5), kWhite);  // 15: short only
    EXPECT_EQ(At(horz, 40, 13), kBlack);
    EXPECT_EQ(At(horz, 60, 5), kBlack);  // 20

    // At 100 % labels come every 50 pixels and ticks every 5.
    f.scroller->SetZoom(1, nullptr);
    f.view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
    horz->UpdateWindow();
    EXPECT_EQ(horz->GetMajorStep(), 50);
    EXPECT_EQ(horz->GetMinorStep(), 5);
    // At 100% the image is narrower than the view and centred, so the ticks count from the image's
    // offset and not from the ruler's edge.
    const int x0 = f.view->GetImageOffset().x;
    EXPECT_EQ(At(horz, x0 + 50, 5), kBlack);
    EXPECT_EQ(At(horz, x0 + 10, 5), kWhite);
    EXPECT_EQ(At(horz, x0 + 10, 13), kBlack);
    EXPECT_EQ(At(horz, x0 + 12, 13), kWhite);
}

TEST(ZoomScroller, MarkerIsInvertedAndResetToNone)
{
    Fixture f(200, 150);
    f.SetImage(100, 100);
    f.scroller->SetZoom(4, nullptr);
    f.view->SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
    CRuler* horz = f.scroller->GetHorzRuler();
    horz->UpdateWindow();
    EXPECT_EQ(horz->GetMarker(), kRulerNoMarker);
    // These two pixels show the state before the marker: background in row 3 and the long tick in
    // row 5.
    ASSERT_EQ(At(horz, 40, 3), kWhite);
    ASSERT_EQ(At(horz, 40, 5), kBlack);
    // At 4x a position is rounded down to a whole zoomed pixel.
    horz->SetMarker(42);
    EXPECT_EQ(horz->GetMarker(), 40);
    // The marker inverts what is under it, so the white background turns black and the black tick
    // white. No UpdateWindow is needed, as the marker is drawn at once.
    EXPECT_EQ(At(horz, 40, 3), kBlack);
    EXPECT_EQ(At(horz, 40, 5), kWhite);
    EXPECT_EQ(At(horz, 40, 15), kBlack); // below the line's end
    // 43 also rounds down to 40. Setting the same place again must leave the line visible and not
    // invert it away.
    horz->SetMarker(43);
    EXPECT_EQ(At(horz, 40, 3), kBlack);
    f.view->SetMeterPointer(PixPoint{40, 8});
    f.scroller->ResetRulerMarkers();
    // Removing the marker brings back the pixels read at the start. The reset also clears the
    // pointer held by the scroller and the view, which was set just above.
    EXPECT_EQ(horz->GetMarker(), kRulerNoMarker);
    EXPECT_EQ(At(horz, 40, 3), kWhite);
    EXPECT_EQ(At(horz, 40, 5), kBlack);
    EXPECT_TRUE(IsNoPoint(f.scroller->GetPointer()));
    EXPECT_TRUE(IsNoPoint(f.view->GetMeterPointer()));
}

TEST(ZoomScroller, CommandsReachTheViewThroughTheScroller)
{
    Fixture f(200, 150);
    f.SetImage(100, 100);
    CCmdUI zoomIn(ID_VIEW_ZOOM_IN);
    EXPECT_TRUE(f.scroller->OnCmdMsg(ID_VIEW_ZOOM_IN, CN_UPDATE_COMMAND_UI, &zoomIn));
    EXPECT_TRUE(zoomIn.IsEnabled());
    // The zoom menu's commands, sent to the view, come back to the scroller.
    f.scroller->SetZoom(1, nullptr);
    // The view has no handler for this id in the map above, so the command has to travel on to the
    // scroller. Item 12 is 3x.
    f.view->SendMessage(WM_COMMAND, 51447 + 12, 0); // 3x
    EXPECT_EQ(f.scroller->GetZoom(), 3);
    // The panel's zoom button ids act like the menu commands.
    f.scroller->SendMessage(WM_COMMAND, IDC_BUTTON_ZOOM_OUT, 0);
    EXPECT_EQ(f.scroller->GetZoom(), 2);
    f.scroller->SendMessage(WM_COMMAND, IDC_BUTTON_ZOOM_IN, 0);
    EXPECT_EQ(f.scroller->GetZoom(), 3);
}

TEST(ZoomScroller, DestroyLetsTheViewGoBeforeThePanels)
{
    Fixture f(200, 150);
    f.SetImage(20, 20);
    // Drops entries written during the set-up, so the sequence below starts with the destruction.
    f.log.clear();
    // A QPointer turns null when its widget is deleted, so it can be checked safely after the
    // panels are gone.
    QPointer<QWidget> top = f.scroller->GetTopPanel()->GetSafeHwnd();
    QPointer<QWidget> ruler = f.scroller->GetHorzRuler()->GetSafeHwnd();
    f.scroller->DestroyWindow();
    // The deferred update is run first, while the view still has its image. Then the image is
    // released, the window destroyed and the object deleted. Changing this order would let a step
    // reach something already gone.
    const std::vector<std::string> expected = {"deferred", "release", "destroy", "deleted"};
    ASSERT_GE(f.log.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(f.log.begin(), f.log.begin() + 4), expected);
    // The getters must return null afterwards and not pointers to deleted objects.
    EXPECT_EQ(f.scroller->GetView(), nullptr);
    EXPECT_EQ(f.scroller->GetTopPanel(), nullptr);
    EXPECT_EQ(f.scroller->GetHorzRuler(), nullptr);
    EXPECT_TRUE(top.isNull());
    EXPECT_TRUE(ruler.isNull());
}

TEST(ZoomScroller, WithoutAViewNothingHappens)
{
    TestApp();
    // This scroller has neither a window nor a view, so the calls below must return without
    // touching either. The zoom keeps its initial value of 1 even though 4 was asked for.
    CZoomScroller scroller;
    scroller.SetZoom(4, nullptr);
    scroller.ZoomIn(nullptr);
    scroller.FitToWindow();
    scroller.RecalcLayout(0, 100, 100);
    scroller.OnZoomMenuCommand(51450);
    EXPECT_EQ(scroller.GetZoom(), 1);
    EXPECT_EQ(scroller.RulersVisible(), 0);
    // Attaching no view is refused with -1, where the fixture's successful attach returns 0.
    EXPECT_EQ(scroller.AttachView(nullptr, 1), -1);
}
