// The program's slider: its default pictures, the layout flags of its
// background, the vertical layout, its own cursor and the trackbar's
// position messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>

#include "platform/CSliderCtrl.h"
#include "platform/GDI.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/controls/CZipSliderCtl.h"

namespace
{
constexpr QRgb kMagenta = 0xFFFF00FF;

class ZipSlider : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        mParent.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0);
        mParent.ShowWindow(SW_SHOW);
    }
    void TearDown() override { mParent.DestroyWindow(); }
    // A slider of the size, range 0..100, at the position.
    void Make(CZipSliderCtl& slider, DWORD style, int w, int h, int position)
    {
        ASSERT_TRUE(slider.Create(style | WS_VISIBLE, CRect(0, 0, w, h), &mParent, 7));
        slider.SetRange(0, 100, TRUE);
        slider.SetPos(position);
    }
    // The face of the window the slider sits on.
    QRgb Face() const { return mParent.GetSafeHwnd()->palette().color(QPalette::Window).rgb(); }

    CWnd mParent;
};

QSize BitmapSize(int32_t id)
{
    HBITMAP bitmap = LoadProgramBitmap(id);
    BITMAP info{};
    const bool read = bitmap && GetObjectA(bitmap, int(sizeof info), &info);
    if (bitmap)
        DeleteObject(bitmap);
    return read ? QSize(info.bmWidth, info.bmHeight) : QSize();
}
} // namespace

TEST_F(ZipSlider, DefaultPicturesAreInTheResources)
{
    EXPECT_EQ(BitmapSize(CZipSliderCtl::kDefaultChannel), QSize(383, 7));
    EXPECT_EQ(BitmapSize(CZipSliderCtl::kDefaultThumb), QSize(15, 11));
    // The default slider: the channel stretched from x = 13 - 15 / 2 to as
    // far from the right end, the thumb of position 0 over its left end.
    CZipSliderCtl slider;
    Make(slider, 0, 200, 20, 0);
    const QImage image = slider.Render();
    ASSERT_EQ(image.size(), QSize(200, 20));
    EXPECT_EQ(image.pixel(5, 0), Face());
    EXPECT_EQ(image.pixel(100, 0), 0xFF808080u);
    EXPECT_EQ(image.pixel(193, 2), 0xFFD4D0C8u);
    EXPECT_EQ(image.pixel(194, 0), Face());
    EXPECT_EQ(image.pixel(100, 3), 0xFFFFFFFFu);
    EXPECT_EQ(slider.GetThumbRect(), CRect(6, 0, 21, 11));
    // The thumb is drawn (its face is silver) but its corner is transparent.
    EXPECT_EQ(image.pixel(13, 3), 0xFFC0C0C0u);
}

// The channel laid out by each flag (the thumb picture used as channel: its
// top-left pixel is magenta); the thumb stays out of the way at the far end.
TEST_F(ZipSlider, EveryLayoutFlagPlacesTheChannel)
{
    struct Case
    {
        UINT flags;
        DWORD style;
        int w, h, position;
        QPoint corner; // where the channel's top-left pixel lands
        QPoint outside; // a pixel just outside it
        QPoint far;     // the channel's far corner (stretched ones)
    };
    const Case cases[] = {
        {CZipSliderCtl::kCentre, 0, 200, 40, 100, {92, 14}, {91, 14}, {-1, -1}},
        {CZipSliderCtl::kCentreOnThumbHeight, 0, 200, 40, 100, {92, 0}, {91, 0}, {-1, -1}},
        {CZipSliderCtl::kCentreOnThumbWidth, 0, 200, 40, 100, {0, 14}, {0, 13}, {-1, -1}},
        {CZipSliderCtl::kStretch | CZipSliderCtl::kStartAtTravel, 0, 200, 40, 0, {6, 0}, {5, 0}, {193, 0}},
        {CZipSliderCtl::kStretchDown | CZipSliderCtl::kStartAtVerticalTravel, TBS_VERT, 40, 200, 100, {0, 8}, {0, 7},
         {0, 191}},
        {CZipSliderCtl::kStretch, 0, 200, 40, 100, {0, 0}, {0, 11}, {199, 0}},
    };
    for (const Case& c : cases)
    {
        CZipSliderCtl slider;
        Make(slider, c.style, c.w, c.h, c.position);
        slider.SetBitmaps(CZipSliderCtl::kDefaultThumb, 0, 0, c.flags);
        const QImage image = slider.Render();
        EXPECT_EQ(image.pixel(c.corner), kMagenta) << c.flags;
        EXPECT_EQ(image.pixel(c.outside), Face()) << c.flags;
        if (c.far.x() >= 0)
        {
            EXPECT_EQ(image.pixel(c.far), kMagenta) << c.flags;
        }
        slider.DestroyWindow();
    }
}

// A vertical slider places its thumb along its height and reads positions
// from the pointer's height.
TEST_F(ZipSlider, VerticalLayout)
{
    CZipSliderCtl slider;
    Make(slider, TBS_VERT, 20, 127, 50);
    EXPECT_TRUE(slider.IsVertical());
    EXPECT_EQ(slider.GetThumbRect(), CRect(0, 58, 15, 69));
    EXPECT_EQ(slider.PosFromPoint(CPoint(3, 63)), 50);
    EXPECT_EQ(slider.PosFromPoint(CPoint(3, 13)), 0);
    EXPECT_EQ(slider.PosFromPoint(CPoint(300, 114)), 100);
    // A click below the thumb makes it jump there.
    slider.Press(CPoint(5, 114));
    slider.Release();
    EXPECT_EQ(slider.GetPos(), 100);
}

// Its own cursor over it, from the program's resources; the trackbar's
// position messages answer the slider's clamped position.
TEST_F(ZipSlider, CursorAndPositionMessages)
{
    CZipSliderCtl slider;
    Make(slider, 0, 127, 20, 10);
    EXPECT_EQ(slider.GetCursor(), nullptr);
    slider.SetCursor(131);
    ASSERT_NE(slider.GetCursor(), nullptr);
    EXPECT_EQ(slider.GetCursor(), LoadProgramCursor(131));
    EXPECT_EQ(slider.SendMessage(WM_SETCURSOR, WPARAM(slider.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              TRUE);
    EXPECT_EQ(::GetCursor(), slider.GetCursor());
    ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));

    slider.SendMessage(TBM_SETPOS, TRUE, 150);
    EXPECT_EQ(slider.SendMessage(TBM_GETPOS), 100);
    EXPECT_EQ(slider.GetPos(), 100);
    slider.SendMessage(TBM_SETPOS, FALSE, -5);
    EXPECT_EQ(slider.SendMessage(TBM_GETPOS), 0);
}
