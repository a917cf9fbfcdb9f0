// Pen tablets through Qt's tablet events: a synthetic pen stroke over the
// brush tool draws a line whose width follows the pen's pressure, while the
// same stroke by mouse keeps the brush's size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointingDevice>
#include <QTabletEvent>

#include "editing/tools/CBrushTool.h"
#include "editing/tools/CDrawBrush.h"
#include "editing/tools/TabletPressure.h"
#include "platform/TabletInput.h"
#include "tests/editing/ToolBaseTestSupport.h"

namespace
{

constexpr int kWidth = 64, kHeight = 24;

class TabletStroke : public ToolViewTest
{
protected:
    void SetUp() override
    {
        ToolViewTest::SetUp();
        view.SetZoomCode(1);
        auto* image = new CPixMap(PixRect{0, 0, kWidth, kHeight}, 32, nullptr, 0, nullptr, false);
        image->EraseToWhite();
        view.SetImage(image, 0, 0, 1, 1);
        // Pressure drives the diameter only: full ink, hard edges.
        options.Diameter = 1;
        options.Hardness = 0;
        options.Transparency = 0;
        CurrentDrawBrush() = CDrawBrush();
        CurrentDrawBrush().SetSize(16);
        CurrentDrawBrush().SetHardness(100);
        Select<CBrushTool>(kBrushToolId);
        FollowTabletPressure(true);
    }
    void TearDown() override
    {
        FollowTabletPressure(false);
        CurrentDrawBrush() = CDrawBrush();
        ToolViewTest::TearDown();
    }

    // The widget point of an image pixel.
    QPointF WidgetPoint(int x, int y)
    {
        const PixPoint client = view.ImageToViewPoint(PixPoint{x, y});
        POINT p{client.x, client.y};
        view.ClientToScreen(&p);
        return QPointF(view.GetSafeHwnd()->mapFromGlobal(QPoint(p.x, p.y)));
    }

    void Pen(QEvent::Type type, int x, int y, double pressure)
    {
        const QPointF at = WidgetPoint(x, y);
        const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
        QTabletEvent event(type, &stylus, at, view.GetSafeHwnd()->mapToGlobal(at), pressure, 0, 0, 0, 0, 0,
                           Qt::NoModifier, button, buttons);
        QApplication::sendEvent(view.GetSafeHwnd(), &event);
    }

    // Ink rows of an image column.
    int InkHeight(int x)
    {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            n += view.GetImage()->GetPixelColor(x, y).Red() < 128 ? 1 : 0;
        return n;
    }

    QPointingDevice stylus{"test pen", 77, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                           QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 2};
};

TEST_F(TabletStroke, WidthFollowsThePensPressure)
{
    // From full pressure at x = 8 down to a quarter at x = 56.
    Pen(QEvent::TabletPress, 8, 12, 1.0);
    for (int x = 12; x <= 56; x += 4)
        Pen(QEvent::TabletMove, x, 12, 1.0 - 0.75 * (x - 8) / 48.0);
    Pen(QEvent::TabletRelease, 56, 12, 0.25);
    EXPECT_TRUE(CDrawBrush::Tablet().contextOpen);
    EXPECT_TRUE(CDrawBrush::Tablet().penInUse);
    EXPECT_EQ(CDrawBrush::Tablet().pressure, 64);

    const int start = InkHeight(12), middle = InkHeight(32), end = InkHeight(54);
    EXPECT_GE(start, 14);
    EXPECT_LE(start, 17);
    EXPECT_LE(end, 6);
    EXPECT_GE(end, 3);
    EXPECT_LT(middle, start);
    EXPECT_GT(middle, end);
    // The width never grows along the stroke.
    for (int x = 12; x < 54; ++x)
        EXPECT_GE(InkHeight(x), InkHeight(x + 2)) << x;
}

TEST_F(TabletStroke, WithoutATabletTheMouseKeepsTheBrushSize)
{
    FollowTabletPressure(false);
    EXPECT_FALSE(CDrawBrush::Tablet().contextOpen);
    auto mouse = [&](UINT message, int x, UINT flags) {
        const PixPoint client = view.ImageToViewPoint(PixPoint{x, 12});
        view.SendMessage(message, flags, MAKELPARAM(client.x, client.y));
    };
    mouse(WM_LBUTTONDOWN, 8, MK_LBUTTON);
    for (int x = 12; x <= 56; x += 4)
        mouse(WM_MOUSEMOVE, x, MK_LBUTTON);
    mouse(WM_LBUTTONUP, 56, 0);
    EXPECT_EQ(InkHeight(12), InkHeight(54));
    EXPECT_GE(InkHeight(32), 14);
}

} // namespace
