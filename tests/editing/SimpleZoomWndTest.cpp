// The simple zoom window: tile division, scaling by replication and by
// averaging, centring and hand scrolling, checked on the window's pixels.
#include <gtest/gtest.h>

#include <vector>

#include "editing/zoom/CZoomWnd.h"
#include "platform/CDC.h"
#include "tests/common/WindowTestSupport.h"

namespace {

// A window over a small picture: pixel (x, y) of a w x h image has the
// colour the test chooses.
class PictureWnd : public CZoomWnd
{
public:
    int w = 0, h = 0;
    std::vector<COLORREF> pixels;
    int overlays = 0;

    void SetPicture(int width, int height, COLORREF (*colour)(int, int))
    {
        w = width;
        h = height;
        pixels.resize(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels[size_t(y) * w + x] = colour(x, y);
    }
    void GetImageBounds(CRect& rect) override { rect.SetRect(0, 0, w, h); }
    void DrawTile(CDC* dc, const CRect& imageRect) override
    {
        for (int y = std::max<int>(imageRect.top, 0); y < std::min<int>(imageRect.bottom, h); ++y)
            for (int x = std::max<int>(imageRect.left, 0); x < std::min<int>(imageRect.right, w); ++x)
                dc->SetPixelV(x, y, pixels[size_t(y) * w + x]);
    }
    void DrawOverlay(CDC*, const CRect&, int, int, int, int) override { ++overlays; }
};

struct AppFirst
{
    AppFirst() { TestApp(); }
};

struct Fixture : AppFirst
{
    CWnd host;
    PictureWnd view;

    Fixture(int cw, int ch)
    {
        TestApp();
        host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 2100, 1100), nullptr, 0);
        host.ShowWindow(SW_SHOW);
        view.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, cw, ch), &host, 5);
        view.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch));
    }
    void Paint()
    {
        view.Invalidate(FALSE);
        view.UpdateWindow();
    }
    QRgb At(int x, int y) { return view.GetSurface().pixel(x, y) & 0xFFFFFF; }
    void Mouse(UINT message, int x, int y, UINT flags = 0) { view.SendMessage(message, flags, MAKELPARAM(x, y)); }
};

// Column x coloured by its index: red = 10 x (x + 1), so the source column
// of a view pixel can be read back.
COLORREF ColumnColour(int x, int) { return RGB(10 * (x + 1), 0, 0); }
COLORREF Checker(int x, int y) { return ((x + y) & 1) ? RGB(255, 255, 255) : RGB(0, 0, 0); }
COLORREF Grid(int x, int y) { return RGB(10 * x, 10 * y, 77); }

} // namespace

TEST(SimpleZoomWnd, TilesDivideALargeClientAcrossTheLongerSide)
{
    Fixture f(2000, 1000);
    f.view.SetPicture(4, 4, Checker);
    f.view.SetScale(1, 1);
    EXPECT_EQ(f.view.GetDestTileSize(), CSize(500, 500));
    EXPECT_EQ(f.view.GetSourceTileSize(), CSize(500, 500));
}

TEST(SimpleZoomWnd, ZeroSizedClientHasNoTilesAndPaintsNothing)
{
    Fixture f(0, 0);
    f.view.SetPicture(4, 4, Checker);
    f.view.SetScale(2, 1);
    EXPECT_FALSE(f.view.HasTiles());
    f.Paint();
    EXPECT_EQ(f.view.overlays, 0);
}

TEST(SimpleZoomWnd, EnlargementReplicatesPixelsWithThePhaseOfTheView)
{
    Fixture f(20, 12);
    f.view.SetPicture(30, 10, ColumnColour);
    f.view.SetScale(3, 1);
    // Scroll to view x = 4: the first inner pixel (client 1) shows view x 5,
    // which is source column 1 (view 3..5); so does client 0 after the frame.
    f.view.ScrollTo(4, 0, FALSE);
    EXPECT_EQ(f.view.GetScroll(), CPoint(4, 0));
    f.Paint();
    EXPECT_EQ(f.At(1, 5), QRgb(RGB(0, 0, 20))); // view x 5: column 1 (red 20 as 0xRRGGBB)
    EXPECT_EQ(f.At(2, 5), QRgb(RGB(0, 0, 30))); // view x 6: column 2
    EXPECT_EQ(f.At(4, 5), QRgb(RGB(0, 0, 30))); // view x 8: column 2
    EXPECT_EQ(f.At(5, 5), QRgb(RGB(0, 0, 40))); // view x 9: column 3
    EXPECT_GE(f.view.overlays, 1);
}

TEST(SimpleZoomWnd, ReductionAveragesBlocksPerChannel)
{
    Fixture f(12, 12);
    f.view.SetPicture(40, 40, Checker);
    f.view.SetScale(1, 2);
    f.Paint();
    // Scroll 0: client 1 is view 1, image 2..3 of both axes: half black.
    EXPECT_EQ(f.At(1, 1), 0x7F7F7Fu);
    EXPECT_EQ(f.At(5, 7), 0x7F7F7Fu);
}

TEST(SimpleZoomWnd, SmallImageIsCentredWithTheArrowLargeOneStartsAtTheCornerWithTheHand)
{
    {
        Fixture f(100, 60);
        f.view.SetPicture(20, 10, Grid);
        f.view.SetScale(2, 1);
        // (40 - 100 + 2) / 2 = -29, (20 - 60 + 2) / 2 = -19.
        EXPECT_EQ(f.view.GetScroll(), CPoint(-29, -19));
        f.view.SendMessage(WM_SETCURSOR, WPARAM(f.view.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursorId(::GetCursor()), UINT(IDC_ARROW));
        f.Paint();
        EXPECT_EQ(f.At(10, 10), 0xFFFFFFu);             // outside the image
        EXPECT_EQ(f.At(29, 19), QRgb(RGB(77, 0, 0)));   // image pixel (0, 0)
        EXPECT_EQ(f.At(29 + 39, 19 + 19), QRgb(RGB(77, 90, 190)));
    }
    {
        Fixture f(50, 50);
        f.view.SetPicture(20, 20, Grid);
        f.view.SetScale(4, 1);
        EXPECT_EQ(f.view.GetScroll(), CPoint(0, 0));
        f.view.SendMessage(WM_SETCURSOR, WPARAM(f.view.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(GetCursorId(::GetCursor()), UINT(IDC_HAND));
    }
}

TEST(SimpleZoomWnd, HandDragScrollsWithinTheImageAndRepaints)
{
    Fixture f(50, 50);
    f.view.SetPicture(20, 20, Grid);
    f.view.SetScale(4, 1); // 80 x 80 view, span 32 per axis
    f.Paint();
    f.Mouse(WM_LBUTTONDOWN, 30, 30, MK_LBUTTON);
    EXPECT_TRUE(f.view.IsDragging());
    f.Mouse(WM_MOUSEMOVE, 20, 22, MK_LBUTTON);
    EXPECT_EQ(f.view.GetScroll(), CPoint(10, 8));
    f.Mouse(WM_MOUSEMOVE, -40, -40, MK_LBUTTON); // clamped to the span
    EXPECT_EQ(f.view.GetScroll(), CPoint(32, 32));
    f.Mouse(WM_LBUTTONUP, -40, -40);
    EXPECT_FALSE(f.view.IsDragging());
    f.Mouse(WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(f.view.GetScroll(), CPoint(32, 32));
    // Client 47 is view 79: image pixel 19 on both axes; the
    // repainted bands and the moved pixels agree.
    EXPECT_EQ(f.At(47, 47), QRgb(RGB(77, 190, 190)));
    EXPECT_EQ(f.At(1, 1), QRgb(RGB(77, 80, 80))); // view 33: image 8
    f.Paint();
    EXPECT_EQ(f.At(1, 1), QRgb(RGB(77, 80, 80)));
}

TEST(SimpleZoomWnd, ImageRectRoundsOutwardAndIsEmptyBeforeAScale)
{
    Fixture f(30, 30);
    f.view.SetPicture(100, 100, Grid);
    CRect r;
    f.view.GetImageRect(r);
    EXPECT_TRUE(r.IsRectEmpty());
    f.view.SetScale(4, 1);
    f.view.ScrollTo(6, 2, FALSE);
    f.view.GetImageRect(r);
    EXPECT_EQ(r, CRect(1, 0, 9, 8)); // view 6..36 and 2..32
    f.view.SetZoomRatio(1, 2);
    EXPECT_EQ(f.view.GetNum(), 1);
    EXPECT_EQ(f.view.GetDen(), 2);
}
