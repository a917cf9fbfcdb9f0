// The pixmap preview control: zoom steps and texts, fitting and centring,
// the result shown and the source while the button or Ctrl is held (read
// from the window's back buffer), the result-only mode and the backdrop of
// transparent pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/SFontModelCatalogues.h"
#include "pixmap/CPixMap.h"
#include "platform/CCmdTarget.h"
#include "platform/CDC.h"
#include "tests/common/WindowTestSupport.h"
#include "editing/zoom/CPixMapView.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;

// Records the view's notifications.
class NotifyHost : public CWnd
{
public:
    int moved = 0;
    void OnMoved() { ++moved; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(NotifyHost, CWnd)
    ON_COMMAND(kPixMapViewMovedCommand, OnMoved)
END_MESSAGE_MAP()

CPixMap* Filled(int w, int h, uint32_t colour)
{
    auto* p = new CPixMap(PixRect{0, 0, w, h}, 32, nullptr, 0, nullptr, false);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p->SetPixel(x, y, colour);
    return p;
}

struct AppFirst
{
    AppFirst() { TestApp(); }
};

class PixMapView : public ::testing::Test
{
protected:
    void Make(int cw, int ch)
    {
        host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 400, 400), nullptr, 0);
        host.ShowWindow(SW_SHOW);
        ASSERT_TRUE(view.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, cw, ch), &host, 1368));
        view.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch));
    }
    void Paint()
    {
        view.Invalidate(FALSE);
        view.UpdateWindow();
    }
    uint32_t At(int x, int y) { return view.GetSurface().pixel(x, y) & 0xFFFFFFu; }
    void Mouse(UINT message, int x, int y) { view.SendMessage(message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y)); }
    // Ctrl pressed or let go while another window of the program (the
    // dialog's controls) has the focus.
    void CtrlKey(bool down)
    {
        QKeyEvent key(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Control,
                      down ? Qt::ControlModifier : Qt::NoModifier);
        QCoreApplication::sendEvent(host.GetSafeHwnd(), &key);
    }

    AppFirst app;
    NotifyHost host;
    CPixMapView view;
};

} // namespace

TEST_F(PixMapView, ZoomStepsSkipZeroAndMinusOneAndFormatTheirText)
{
    Make(100, 100);
    struct Case {
        int32_t from;
        int32_t steps;
        int32_t to;
        const char* text;
    };
    const Case cases[] = {
        {2, -1, 1, "100%"},  {1, -1, -2, "50%"},   {-2, -1, -3, "33%"}, {-2, 1, 1, "100%"},
        {-3, 2, 1, "100%"},  {3, 1, 4, "4x"},      {2, -3, -3, "33%"},  {16, 1, 16, "16x"},
        {-10, -1, -10, "10%"}, {4, 0xFFFF, 3, "3x"}, {4, 0x10000, 4, "4x"},
    };
    for (const Case& c : cases) {
        view.SetZoom(c.from);
        ASSERT_EQ(view.GetZoom(), c.from);
        view.ZoomBy(c.steps);
        EXPECT_EQ(view.GetZoom(), c.to) << c.from << " by " << c.steps;
        EXPECT_EQ(view.FormatZoom(), c.text) << c.from << " by " << c.steps;
    }
    view.SetZoom(0);
    EXPECT_EQ(view.GetZoom(), 1);
    view.SetZoom(40);
    EXPECT_EQ(view.GetZoom(), 16);
    view.SetZoom(-40);
    EXPECT_EQ(view.GetZoom(), -10);
}

TEST_F(PixMapView, FittingChoosesTheLargestWholeZoomAndNeverBelowHalf)
{
    Make(100, 100);
    struct Case {
        int w, h;
        int32_t zoom;
    };
    const Case cases[] = {{200, 100, -2}, {1000, 1000, -2}, {20, 10, 5}, {100, 100, 1}, {150, 50, -2},
                          {0, 0, 16},     {7, 30, 3}};
    for (const Case& c : cases) {
        view.ZoomToFit(CRect(0, 0, c.w, c.h), FALSE);
        EXPECT_EQ(view.GetZoom(), c.zoom) << c.w << " x " << c.h;
    }
}

TEST_F(PixMapView, ASmallImageIsCentred)
{
    Make(200, 100);
    std::unique_ptr<CPixMap> source(Filled(40, 10, kRed));
    view.SetPixMaps(source.get(), nullptr);
    view.SetZoomAt(2, CPoint(20, 5), TRUE);
    EXPECT_EQ(view.GetZoom(), 2);
    EXPECT_EQ(view.GetScroll().x, -60);
    EXPECT_EQ(view.GetScroll().y, -40);
    Paint();
    EXPECT_EQ(At(100, 50), kRed & 0xFFFFFFu);
    EXPECT_NE(At(59, 50), kRed & 0xFFFFFFu); // the window around the image
    EXPECT_EQ(At(60, 50), kRed & 0xFFFFFFu);
    EXPECT_EQ(At(139, 50), kRed & 0xFFFFFFu);
    EXPECT_NE(At(140, 50), kRed & 0xFFFFFFu);
}

TEST_F(PixMapView, ShowsTheResultAndTheSourceWhileTheButtonIsHeld)
{
    Make(100, 100);
    std::unique_ptr<CPixMap> source(Filled(20, 10, kRed)), result(Filled(20, 10, kBlue));
    view.SetPixMaps(source.get(), result.get());
    // The first images fit the view: 5 times, centred vertically.
    EXPECT_EQ(view.GetZoom(), 5);
    // Drawn, the view follows Ctrl, which is up: the result.
    Paint();
    EXPECT_FALSE(view.IsShowingSource());
    EXPECT_TRUE(view.IsFollowingCtrl());
    EXPECT_EQ(At(50, 50), kBlue & 0xFFFFFFu);

    // Ctrl pressed and let go elsewhere in the program: the source, then
    // the result again.
    CtrlKey(true);
    Paint();
    EXPECT_EQ(At(50, 50), kRed & 0xFFFFFFu);
    CtrlKey(false);
    Paint();
    EXPECT_EQ(At(50, 50), kBlue & 0xFFFFFFu);

    Mouse(WM_LBUTTONDOWN, 50, 50);
    EXPECT_TRUE(view.IsShowingSource());
    Paint();
    EXPECT_EQ(At(50, 50), kRed & 0xFFFFFFu);
    // Ctrl does not switch while the button is held; letting go of the
    // button shows the result.
    CtrlKey(true);
    CtrlKey(false);
    EXPECT_TRUE(view.IsShowingSource());
    Mouse(WM_LBUTTONUP, 50, 50);
    EXPECT_EQ(host.moved, 1);
    Paint();
    EXPECT_EQ(At(50, 50), kBlue & 0xFFFFFFu);

    // Ctrl among the program's modifier bits shows the source too.
    view.OnModifiersChanged(0x1100);
    Paint();
    EXPECT_EQ(At(50, 50), kRed & 0xFFFFFFu);
    view.OnModifiersChanged(0);
    Paint();
    EXPECT_EQ(At(50, 50), kBlue & 0xFFFFFFu);
}

TEST_F(PixMapView, ResultOnlyNeverShowsTheSourceAndSendsNothing)
{
    Make(100, 100);
    std::unique_ptr<CPixMap> source(Filled(20, 10, kRed)), result(Filled(40, 20, kBlue));
    view.SetResultOnly(1);
    view.SetPixMaps(source.get(), result.get());
    EXPECT_DOUBLE_EQ(view.ScaleX(), 2.0);
    EXPECT_DOUBLE_EQ(view.ScaleY(), 2.0);
    Paint();
    EXPECT_EQ(At(50, 50), kBlue & 0xFFFFFFu);
    Mouse(WM_LBUTTONDOWN, 50, 50);
    Paint();
    EXPECT_EQ(At(50, 50), kBlue & 0xFFFFFFu);
    Mouse(WM_LBUTTONUP, 50, 50);
    CtrlKey(true);
    Paint();
    EXPECT_EQ(At(50, 50), kBlue & 0xFFFFFFu);
    CtrlKey(false);
    EXPECT_EQ(host.moved, 0);
}

TEST_F(PixMapView, TransparentPixelsShowTheBackdropAndNoImageShowsWhite)
{
    Make(64, 64);
    Paint();
    EXPECT_EQ(At(30, 30), 0xFFFFFFu);

    std::unique_ptr<CPixMap> source(Filled(16, 16, 0x00FFFFFFu));
    source->SetPixel(0, 0, kRed);
    uint32_t green[256];
    std::fill(green, green + 256, 0x00FF00u);
    view.SetPaintData(green);
    view.SetPixMaps(source.get(), nullptr);
    EXPECT_EQ(view.GetZoom(), 4);
    Paint();
    EXPECT_EQ(At(40, 40), 0x00FF00u);
    EXPECT_EQ(At(1, 1), kRed & 0xFFFFFFu);

    // The standard checker: two different greys where the image is clear.
    view.SetPaintData(nullptr);
    Paint();
    bool white = false, grey = false;
    for (int x = 8; x < 60; ++x) {
        white |= At(x, 40) == 0xFFFFFFu;
        grey |= At(x, 40) != 0xFFFFFFu;
    }
    EXPECT_TRUE(white);
    EXPECT_TRUE(grey);
}

TEST_F(PixMapView, OffsetToImageGivesTheShownPartInSourceCoordinates)
{
    Make(20, 20);
    // A source whose bounds start at (100, 50).
    auto* raw = new CPixMap(PixRect{100, 50, 140, 90}, 32, nullptr, 0, nullptr, false);
    std::unique_ptr<CPixMap> source(raw);
    source->EraseToWhite();
    view.SetPixMaps(source.get(), nullptr);
    view.SetZoomAt(1, CPoint(20, 20), TRUE);
    CRect r;
    view.OffsetToImage(r);
    EXPECT_EQ(r, CRect(110, 60, 130, 80));
}

TEST_F(PixMapView, GlyphPairsAreRenderedByTheViewWithTheirBaselineAndSideLines)
{
    LoadTestCatalogues();
    Make(120, 120);
    std::unique_ptr<CBmpFont> font(new CBmpFont());
    font->SetDepth(1);
    font->GetDimensions().SetPixelSize(12, 0);
    font->GetDimensions().SetAscentDescent(10, 2, 3);
    auto* narrow = new CGlyph("n");
    narrow->SetBBox(4, 6, 1, 0);
    narrow->SetDepth(1);
    narrow->SetAdvance(*font, 6);
    font->AppendGlyph(narrow);
    auto* wide = new CGlyph("w");
    wide->SetBBox(9, 6, 1, 0);
    wide->SetDepth(1);
    wide->SetAdvance(*font, 11);
    font->AppendGlyph(wide);

    view.SetGlyphPair(font.get(), narrow, wide);
    ASSERT_TRUE(view.IsGlyphPair());
    ASSERT_TRUE(view.GetSource() && view.GetResult());
    const SCellGeometry cell = font->ComputeCellRect(wide, true, 0, 0);
    EXPECT_EQ(view.GetResult()->Width(), std::max(cell.width, 1));
    EXPECT_EQ(view.GetResult()->Height(), std::max(cell.height, 1));
    EXPECT_EQ(view.ShownImage(), view.GetResult());
    EXPECT_GE(view.GetZoom(), 1);
    Paint();
    // The baseline: a dotted grey row at the glyph origin's height.
    const int z = view.GetZoom();
    const int lineY = cell.originY * z - view.GetScroll().y;
    const int lineX = cell.originX * z - view.GetScroll().x;
    const int endX = (cell.originX + 11) * z - view.GetScroll().x;
    ASSERT_GT(lineY, 1);
    ASSERT_LT(lineY, 119);
    const int x = (lineX + endX) / 2;
    EXPECT_NE(At(x, lineY), 0xFFFFFFu);
    EXPECT_NE(At(x + 1, lineY), 0xFFFFFFu);
    EXPECT_NE(At(x, lineY), At(x + 1, lineY)); // two alternating greys
    EXPECT_EQ(At(x, lineY - 2), 0xFFFFFFu);
    EXPECT_NE(At(lineX, lineY - 3), 0xFFFFFFu);
    EXPECT_NE(At(endX, lineY - 3), 0xFFFFFFu);
    EXPECT_EQ(At(lineX + 2, lineY - 3), 0xFFFFFFu);
    // A second pair of the same font keeps the zoom.
    view.SetZoom(z + 1);
    view.SetGlyphPair(font.get(), wide, narrow);
    EXPECT_EQ(view.GetZoom(), z + 1);
}
