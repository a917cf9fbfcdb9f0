// The transform dialogs: the angle dialogs' double edit and whole-degree
// slider, the straightening line of Rotate, Scale's proportional sizes and
// method parameter, Make Bold's clamp, and Cancel restoring the values.
#include "tests/fontviews/ActionDialogTestSupport.h"

#include <cmath>

#include "fontviews/CTransformDialogs.h"
#include "platform/CComboBox.h"
#include "editing/zoom/CPixMapView.h"

using namespace actiondlg_test;

namespace
{
// The transform dialogs write each edit into global values (slant and rotate angles, scale sizes,
// bold shift, vertical shift) as the user types or drags, and these tests read those globals both
// inside the running dialog and after it closes. SetUp builds a picture, a target over it and an
// italize action; tests of other dialogs build their own action on the same target. RunImage opens
// the named dialog and hands it to the lambda, which drives the controls by id. Since the globals
// outlive a dialog, a test that expects an opening value such as 12 or 100 depends on them
// starting at their defaults.
class TransformDialog : public ActionDialogFixture
{
protected:
    void SetUp() override
    {
        ActionDialogFixture::SetUp();
        // Four pixels wide and three high; the scale preview test works out its expected size from
        // this.
        image.reset(Bits({"#..#", ".##.", "...."}, 1));
        target = std::make_unique<CImageActionTarget>(image.get(), nullptr, nullptr, 1, 0, 0, 0);
        action = std::make_unique<CImageItalizeAction>(target.get());
    }
    // The target is built on the image's raw pointer and the action on the target's, so the
    // declaration order matters: members are destroyed in reverse, action first and image last.
    std::unique_ptr<CPixMap> image;
    std::unique_ptr<CImageActionTarget> target;
    std::unique_ptr<CImageAction> action;
};

TEST_F(TransformDialog, SlantAngleClampedWhileTheEditKeepsTheText)
{
    const int answer = RunImage("CItalizeDialog", action.get(), [&](CWholeFontDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1393), "12");
        EXPECT_EQ(SliderPos(d, 1341), 12);
        const struct
        {
            const char* typed;
            double angle;
            // The slider takes the whole part towards zero, so -7.9 gives -7 and not -8. The angle
            // is held to -36..36, while the edit keeps the text as typed, "40" included.
            int slider;
        } steps[] = {{"40", 36.0, 36}, {"12.5", 12.5, 12}, {"-50", -36.0, -36}, {"-7.9", -7.9, -7}, {"36", 36.0, 36}};
        for (const auto& s : steps) {
            Type(d, 1393, s.typed);
            EXPECT_DOUBLE_EQ(gSlantAngle, s.angle) << s.typed;
            EXPECT_EQ(SliderPos(d, 1341), s.slider) << s.typed;
            EXPECT_EQ(d.GetDlgItemText(1393), s.typed);
        }
        // The slider sets whole degrees into the angle and the edit.
        MoveSlider(d, 1341, -20);
        EXPECT_DOUBLE_EQ(gSlantAngle, -20.0);
        EXPECT_EQ(d.GetDlgItemText(1393), "-20");
        Click(d, IDOK);
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_DOUBLE_EQ(gSlantAngle, -20.0);
}

TEST_F(TransformDialog, RotateStraighteningLineSetsTheOppositeAngle)
{
    CImageFreeRotateAction rotate(target.get());
    RunImage("CRotateDialog", &rotate, [&](CWholeFontDialog& d) {
        auto* dialog = dynamic_cast<CRotateDialog*>(&d);
        // A failed ASSERT leaves only the lambda, so the checks after RunImage still run.
        ASSERT_NE(dialog, nullptr);
        // A line 100 pixels right and 10 down.
        dialog->OnLineMeasured(std::atan2(10.0, 100.0) * 180.0 / 3.14159265358979323846);
        // atan2(10, 100) is about 5.7106 degrees; rounded to two decimals and negated it becomes
        // -5.71, and the slider shows its whole part, -5.
        EXPECT_NEAR(gRotateAngle, -5.71, 1e-9);
        EXPECT_EQ(SliderPos(d, 1341), -5);
        // Compared as a number, so the way the edit formats its decimals doesn't matter.
        EXPECT_EQ(std::stod(d.GetDlgItemText(1393)), -5.71);
        EXPECT_TRUE(d.IsPreviewPending());
        // The button's own notification goes the same way.
        dialog->m_straighten.m_angle = -30.004;
        // -30.004 goes through the same rounding and change of sign, giving 30.0.
        Click(d, 1221);
        EXPECT_NEAR(gRotateAngle, 30.0, 1e-9);
        EXPECT_EQ(SliderPos(d, 1341), 30);
        // Typing past the range stores the limit.
        Type(d, 1393, "200");
        EXPECT_DOUBLE_EQ(gRotateAngle, 180.0);
        EXPECT_EQ(SliderPos(d, 1341), 180);
        Click(d, IDOK);
    });
    EXPECT_DOUBLE_EQ(gRotateAngle, 180.0);
}

TEST_F(TransformDialog, ScaleProportionalSizesAndMethodParameter)
{
    CImageScaleAction scale(target.get());
    RunImage("CScaleDialog", &scale, [&](CWholeFontDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1306), "100");
        EXPECT_EQ(d.IsDlgButtonChecked(1308), 1);
        auto* combo = dynamic_cast<CComboBox*>(d.GetDlgItem(245));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->GetCount(), 6);
        EXPECT_EQ(combo->GetCurSel(), 0);
        // "Simple" hides the parameter controls.
        for (UINT id : {1265u, 1378u, 1309u})
            EXPECT_FALSE(Visible(d, id)) << id;
        // While the proportional box is checked, either edit drives the other: 150 typed as width
        // sets the height too, and 80 typed as height sets the width.
        Type(d, 1306, "150");
        EXPECT_EQ(gScaleWidth, 150u);
        EXPECT_EQ(gScaleHeight, 150u);
        EXPECT_EQ(d.GetDlgItemText(1307), "150");
        Type(d, 1307, "80");
        EXPECT_EQ(gScaleWidth, 80u);
        EXPECT_EQ(d.GetDlgItemText(1306), "80");
        // Not proportional: the sizes part.
        Toggle(d, 1308);
        EXPECT_EQ(gScaleProportional, 0);
        Type(d, 1306, "200");
        EXPECT_EQ(gScaleWidth, 200u);
        // The height keeps the 80 from the last proportional edit.
        EXPECT_EQ(gScaleHeight, 80u);
        // Another method shows the parameter, reset to 0.
        combo->SetCurSel(2);
        // SetCurSel sends no notification, so the selection change is sent by hand. List index 2
        // is stored as method 3, and index 4 below as method 5.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(245, CBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(245)));
        EXPECT_EQ(gScaleMethod, 3);
        for (UINT id : {1265u, 1378u, 1309u})
            EXPECT_TRUE(Visible(d, id)) << id;
        Type(d, 1378, "-250");
        EXPECT_EQ(gResampleParameter, -100);
        // Unlike the angle edits, this one is rewritten with the clamped value.
        EXPECT_EQ(d.GetDlgItemText(1378), "-100");
        EXPECT_EQ(SliderPos(d, 1265), -100);
        combo->SetCurSel(4);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(245, CBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(245)));
        EXPECT_EQ(gScaleMethod, 5);
        // The -100 set under the previous method is not carried over.
        EXPECT_EQ(gResampleParameter, 0);
        EXPECT_EQ(d.GetDlgItemText(1378), "0");
        Click(d, IDOK);
    });
    EXPECT_EQ(gScaleWidth, 200u);
    EXPECT_EQ(gScaleHeight, 80u);
    EXPECT_EQ(gScaleMethod, 5);
}

// Scale previews the whole image: the preview has the scaled size and the
// view shows the result only.
TEST_F(TransformDialog, ScalePreviewIsTheWholeScaledImage)
{
    CImageScaleAction scale(target.get());
    RunImage("CScaleDialog", &scale, [&](CWholeFontDialog& d) {
        // Only the width is typed; the height follows, so the 4 by 3 picture becomes 8 by 6.
        Type(d, 1306, "200");
        // An edit only leaves the preview pending, so it is made here before it is read.
        PreviewNow(d);
        CPixMap* preview = d.GetPreviewImage();
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->Bounds().Width(), 8);
        EXPECT_EQ(preview->Bounds().Height(), 6);
        EXPECT_TRUE(d.GetPreviewView()->IsResultOnly());
        EXPECT_EQ(d.GetPreviewView()->GetResult(), preview);
        EXPECT_EQ(d.GetPreviewView()->GetSource(), image.get());
    });
    // A filter previews the shown part and compares with the source.
    CImageAdjustAction adjust(target.get());
    RunImage("CAdjustDialog", &adjust, [&](CWholeFontDialog& d) {
        PreviewNow(d);
        ASSERT_NE(d.GetPreviewImage(), nullptr);
        EXPECT_FALSE(d.GetPreviewView()->IsResultOnly());
    });
}

TEST_F(TransformDialog, MakeBoldClampsToOneToTen)
{
    CImageBoldAction bold(target.get());
    const struct
    {
        const char* typed;
        int32_t stored;
    } cases[] = {{"0", 1}, {"25", 10}, {"4", 4}, {"-3", 1}};
    for (const auto& c : cases) {
        // Each case opens a new dialog, and OK leaves its value in the global for the next one to
        // start from.
        RunImage("CMakeBoldDialog", &bold, [&](CWholeFontDialog& d) {
            Type(d, 1388, c.typed);
            EXPECT_EQ(gBoldShift, c.stored) << c.typed;
            EXPECT_EQ(d.GetDlgItemText(1388), std::to_string(c.stored));
            EXPECT_EQ(SliderPos(d, 1342), c.stored);
            Click(d, IDOK);
        });
        EXPECT_EQ(gBoldShift, c.stored);
    }
}

TEST_F(TransformDialog, CancelPutsTheValuesBack)
{
    CImageScaleAction scale(target.get());
    CImageShiftAction shift(target.get());
    RunImage("CScaleDialog", &scale, [&](CWholeFontDialog& d) {
        Type(d, 1306, "300");
        Toggle(d, kIdOutlineCheck);
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(gScaleWidth, 100u);
    // Typing 300 as width had changed the height as well, so both must return to 100.
    EXPECT_EQ(gScaleHeight, 100u);
    EXPECT_EQ(GetApplyToOutlineLayer(), 1);
    // The lambda ends without clicking OK or Cancel, and the old value is still expected back.
    RunImage("CShiftGlyphsDialog", &shift, [&](CWholeFontDialog& d) { Type(d, 1347, "-9"); });
    EXPECT_EQ(gShiftY, 1);
    RunImage("CItalizeDialog", action.get(), [&](CWholeFontDialog& d) { Type(d, 1393, "-3"); });
    EXPECT_DOUBLE_EQ(gSlantAngle, 12.0);
}
} // namespace
