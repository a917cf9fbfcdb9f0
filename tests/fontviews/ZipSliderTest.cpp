// The program's slider in the filter dialogs: positions from the mouse,
// the thumb's place, and the parameter following a click and a drag.
#include "tests/fontviews/ActionDialogTestSupport.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QToolTip>

#include "fontviews/CFilterDialogs.h"
#include "ui/controls/CZipSliderCtl.h"

using namespace actiondlg_test;

namespace
{
void Mouse(QWidget* w, QEvent::Type type, int x, int y)
{
    const QPointF local(x, y);
    QMouseEvent event(type, local, w->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

class ZipSlider : public ActionDialogFixture
{
protected:
    void SetUp() override
    {
        ActionDialogFixture::SetUp();
        image.reset(Bits({"#..#", ".##.", "...."}, 32));
        target = std::make_unique<CImageActionTarget>(image.get(), nullptr, nullptr, 1, 0, 0, 0);
        action = std::make_unique<CImageGaussianBlurAction>(target.get());
    }
    // The radius slider of the blur dialog, 127 pixels wide, range 0..100.
    static CZipSliderCtl* RadiusSlider(CDialog& d)
    {
        auto* slider = dynamic_cast<CZipSliderCtl*>(d.GetDlgItem(1335));
        if (slider)
        {
            slider->GetSafeHwnd()->resize(127, 20);
            slider->SetRange(0, 100, TRUE);
        }
        return slider;
    }
    std::unique_ptr<CPixMap> image;
    std::unique_ptr<CImageActionTarget> target;
    std::unique_ptr<CImageAction> action;
};
} // namespace

// Range 0..100 over 127 pixels: x = 63 stands for 50, the ends clamp, and
// the thumb of 50 is centred on 63. Clicks and drags on the widget move the
// Gaussian radius and its edit.
TEST_F(ZipSlider, MousePositionsAndThePlaceOfTheThumb)
{
    RunImage("CGaussianBlurDialog", action.get(), [&](CWholeFontDialog& d) {
        CZipSliderCtl* slider = RadiusSlider(d);
        ASSERT_NE(nullptr, slider);
        QWidget* w = slider->GetSafeHwnd();
        struct Case
        {
            int x, pos;
        };
        for (const Case c : {Case{63, 50}, Case{0, -12}, Case{200, 185}, Case{13, 0}, Case{114, 100}})
            EXPECT_EQ(c.pos, slider->PosFromPoint(CPoint(c.x, 5))) << c.x;
        slider->SetPos(50);
        const CRect thumb = slider->GetThumbRect();
        EXPECT_EQ(63, (thumb.left + thumb.right) / 2);

        // A click away from the thumb: the thumb jumps there and the parameter follows.
        slider->SetRange(1, 200, TRUE);
        Mouse(w, QEvent::MouseButtonPress, 200, 5);
        EXPECT_EQ(200, slider->GetPos());
        EXPECT_EQ(200, gGaussianRadius);
        EXPECT_EQ("200", d.GetDlgItemText(1385));
        Mouse(w, QEvent::MouseButtonRelease, 200, 5);
        // A drag from the thumb to the left end.
        const CRect held = slider->GetThumbRect();
        Mouse(w, QEvent::MouseButtonPress, (held.left + held.right) / 2, 5);
        EXPECT_TRUE(slider->IsThumbHeld());
        Mouse(w, QEvent::MouseMove, 63, 5);
        EXPECT_EQ(slider->PosFromPoint(CPoint(63, 5)), gGaussianRadius);
        Mouse(w, QEvent::MouseMove, -30, 5);
        EXPECT_EQ(1, gGaussianRadius);
        EXPECT_EQ("1", d.GetDlgItemText(1385));
        Mouse(w, QEvent::MouseButtonRelease, -30, 5);
        EXPECT_FALSE(slider->IsThumbHeld());
        // Moves without the button change nothing.
        Mouse(w, QEvent::MouseMove, 100, 5);
        EXPECT_EQ(1, gGaussianRadius);
        EXPECT_FALSE(slider->Render().isNull());
        Click(d, IDOK);
    });
}

// With the tooltip flag the position shows below the thumb while the thumb
// is held, follows the drag and goes on release; without it none shows. A
// held-thumb picture is drawn only while the thumb is held.
TEST_F(ZipSlider, TooltipAndHeldThumbWhileTheThumbIsHeld)
{
    RunImage("CGaussianBlurDialog", action.get(), [&](CWholeFontDialog& d) {
        CZipSliderCtl* slider = RadiusSlider(d);
        ASSERT_NE(nullptr, slider);
        QWidget* w = slider->GetSafeHwnd();
        auto pressThumb = [&] {
            const CRect thumb = slider->GetThumbRect();
            Mouse(w, QEvent::MouseButtonPress, (thumb.left + thumb.right) / 2, 5);
        };
        // The program's own sliders show no tooltip.
        slider->SetPos(50);
        pressThumb();
        EXPECT_TRUE(slider->IsThumbHeld());
        EXPECT_FALSE(slider->IsTooltipShown());
        Mouse(w, QEvent::MouseButtonRelease, 63, 5);

        slider->SetBitmaps(0, 0, 122, 12 | CZipSliderCtl::kTooltipFollows);
        slider->SetPos(50);
        const QImage idle = slider->Render();
        pressThumb();
        ASSERT_TRUE(slider->IsThumbHeld());
        EXPECT_TRUE(slider->IsTooltipShown());
        EXPECT_EQ("50", QToolTip::text().toStdString());
        EXPECT_NE(idle, slider->Render()) << "the held thumb has its own picture";
        Mouse(w, QEvent::MouseMove, 114, 5);
        EXPECT_EQ("100", QToolTip::text().toStdString());
        Mouse(w, QEvent::MouseButtonRelease, 114, 5);
        EXPECT_FALSE(slider->IsTooltipShown());
        slider->SetPos(50);
        EXPECT_EQ(idle, slider->Render());
        Click(d, IDOK);
    });
}
