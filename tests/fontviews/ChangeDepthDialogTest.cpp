// Change Color Mode: the controls by mode and depth, and the choice the
// colour-mode parameters get on OK (none on Cancel).
#include "tests/fontviews/ActionDialogTestSupport.h"

#include <filesystem>

#include "app/SAppOptions.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/ColorTableArray.h"
#include "fontviews/CChangeDepthDialog.h"
#include "formats/CBDFConverter.h"
#include "platform/CComboBox.h"
#include "platform/CDC.h"
#include "platform/ControlNotify.h"

using namespace actiondlg_test;

namespace
{
class ChangeDepth : public ActionDialogFixture
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }
    void SetUp() override
    {
        ActionDialogFixture::SetUp();
        if (!ColorTableArray::Global())
        {
            tables = std::make_unique<ColorTableArray>();
            tables->AddStandardTables();
        }
    }
    // Runs the dialog for a font action; the body drives it.
    int RunFor(CFontAction& action, const std::function<void(CChangeDepthDialog&)>& body)
    {
        CDialog::SetModalHook([&](CDialog& d) {
            auto* dialog = dynamic_cast<CChangeDepthDialog*>(&d);
            ASSERT_NE(nullptr, dialog);
            if (QWidget* w = d.GetSafeHwnd())
                w->show();
            body(*dialog);
            if (!d.IsEnded())
                d.OnCancel();
        });
        SActionDialogRequest request;
        request.dialogName = "CChangeDepthDialog";
        request.fontAction = &action;
        const int answer = RunActionDialog(request);
        CDialog::SetModalHook(nullptr);
        return answer;
    }
    static void Select(CDialog& d, UINT id, int index)
    {
        dynamic_cast<CComboBox*>(d.GetDlgItem(id))->SetCurSel(index);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(id)));
    }
    // A 1-bit BDF font of the test data.
    static std::unique_ptr<CBmpFont> LoadOneBitFont()
    {
        CBDFConverter converter;
        return std::unique_ptr<CBmpFont>(
            converter.ImportPath(std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf"));
    }
    std::unique_ptr<ColorTableArray> tables;
};
} // namespace

TEST_F(ChangeDepth, OneBitFontToGraysAndBack)
{
    std::unique_ptr<CBmpFont> font = LoadOneBitFont();
    ASSERT_NE(nullptr, font);
    InvertFontAction action(font.get(), false);
    gColorModeDepth = 1;
    EXPECT_EQ(IDOK, RunFor(action, [&](CChangeDepthDialog& d) {
                  EXPECT_EQ(1, d.ColorMode());
                  EXPECT_FALSE(Visible(d, kIdColorDepthCombo));
                  EXPECT_FALSE(Visible(d, kIdColorTableCombo));
                  EXPECT_TRUE(Visible(d, kIdThresholdSlider));
                  Select(d, kIdColorModeCombo, 1);
                  EXPECT_EQ(2, d.ColorMode());
                  EXPECT_TRUE(Visible(d, kIdColorDepthCombo));
                  EXPECT_EQ("Grays:", d.GetDlgItemText(kIdColorDepthLabel));
                  EXPECT_FALSE(Visible(d, kIdThresholdSlider));
                  Select(d, kIdColorDepthCombo, 2);
                  EXPECT_EQ(8, d.Depth());
                  EXPECT_TRUE(Visible(d, kIdColorTableCombo));
                  // A 1-bit sample has no partly transparent pixels to flatten.
                  EXPECT_FALSE(Visible(d, kIdMatteColor));
                  EXPECT_FALSE(Visible(d, kIdMattePicker));
                  Click(d, IDOK);
              }));
    EXPECT_EQ(8, gColorModeDepth);
    EXPECT_EQ(ColorTableArray::Global()->GetDefaultIndex(8, true), gColorModeTableIndex);

    // Colours at 32 bits: no table, dithering off; Cancel leaves the choice as it was.
    EXPECT_EQ(IDCANCEL, RunFor(action, [&](CChangeDepthDialog& d) {
                  Select(d, kIdColorModeCombo, 2);
                  Select(d, kIdColorDepthCombo, 4);
                  EXPECT_EQ(32, d.Depth());
                  EXPECT_FALSE(Visible(d, kIdColorTableCombo));
                  EXPECT_FALSE(d.GetDlgItem(kIdDithering)->IsWindowEnabled());
              }));
    EXPECT_EQ(8, gColorModeDepth);

    // Back to one bit with a threshold typed beyond its range.
    EXPECT_EQ(IDOK, RunFor(action, [&](CChangeDepthDialog& d) {
                  Select(d, kIdColorModeCombo, 0);
                  Type(d, kIdThresholdEdit, "130");
                  EXPECT_EQ("100", d.GetDlgItemText(kIdThresholdEdit));
                  Click(d, IDOK);
              }));
    EXPECT_EQ(1, gColorModeDepth);
    EXPECT_EQ(100, gColorModeThreshold.level);
}

// The dialog's OK keeps the colour-mode options of the program (New Font
// and New Image start from them) and hands the choice to the action only.
TEST_F(ChangeDepth, OkLeavesTheColorModeOptionsAlone)
{
    std::unique_ptr<SAppOptions> options;
    if (!SAppOptions::Current())
        options = std::make_unique<SAppOptions>();
    SAppOptions& o = *SAppOptions::Current();
    o.SetDefaults();
    o.ColorMode = 1;
    o.BDFDefaults[8] = 1;
    std::unique_ptr<CBmpFont> font = LoadOneBitFont();
    ASSERT_NE(nullptr, font);
    InvertFontAction action(font.get(), false);
    EXPECT_EQ(IDOK, RunFor(action, [&](CChangeDepthDialog& d) {
                  Select(d, kIdColorModeCombo, 2);
                  Select(d, kIdColorDepthCombo, 3);
                  EXPECT_EQ(16, d.Depth());
                  Click(d, IDOK);
              }));
    EXPECT_EQ(16, gColorModeDepth);
    EXPECT_EQ(1, o.ColorMode);
    EXPECT_EQ(1, o.BDFDefaults[8]);
}

// The preview follows every change: the sample glyph's bitmap converted to
// the chosen depth, the same size as the sample; the choice reaches the
// colour-mode parameters at once (dithering included) and Cancel puts back
// what the dialog found.
TEST_F(ChangeDepth, PreviewFollowsTheChoiceAndCancelPutsItBack)
{
    std::unique_ptr<CBmpFont> font = LoadOneBitFont();
    ASSERT_NE(nullptr, font);
    InvertFontAction action(font.get(), false);
    gColorModeDepth = 1;
    gUseDithering = 0;
    EXPECT_EQ(IDCANCEL, RunFor(action, [&](CChangeDepthDialog& d) {
                  ASSERT_NE(nullptr, d.GetPreviewView());
                  d.UpdatePreview();
                  const CPixMap* first = d.GetPreviewImage();
                  ASSERT_NE(nullptr, first);
                  EXPECT_EQ(1, first->Depth());
                  const PixRect sample = first->Bounds();
                  EXPECT_GT(sample.Width(), 0);
                  Select(d, kIdColorModeCombo, 1);
                  Select(d, kIdColorDepthCombo, 2);
                  EXPECT_EQ(8, gColorModeDepth);
                  EXPECT_TRUE(d.IsPreviewPending());
                  d.UpdatePreview();
                  ASSERT_NE(nullptr, d.GetPreviewImage());
                  EXPECT_EQ(8, d.GetPreviewImage()->Depth());
                  EXPECT_EQ(sample.Width(), d.GetPreviewImage()->Width());
                  EXPECT_EQ(sample.Height(), d.GetPreviewImage()->Height());
                  Toggle(d, kIdDithering);
                  EXPECT_EQ(1, gUseDithering);
              }));
    EXPECT_EQ(1, gColorModeDepth);
    EXPECT_EQ(0, gUseDithering);
}

// In black and white the threshold-by box has its "By:" label; by colour,
// the colour button and its picker show, and a colour picked off the screen
// becomes the threshold colour.
TEST_F(ChangeDepth, ThresholdColourPickerFeedsTheThresholdColour)
{
    std::unique_ptr<CBmpFont> font = LoadOneBitFont();
    ASSERT_NE(nullptr, font);
    InvertFontAction action(font.get(), false);
    gColorModeDepth = 1;
    gUseDithering = 0;
    gColorModeThreshold.mode = kThresholdLuminosity;
    EXPECT_EQ(IDOK, RunFor(action, [&](CChangeDepthDialog& d) {
                  EXPECT_EQ("By:", d.GetDlgItemText(kIdThresholdByLabel));
                  EXPECT_TRUE(Visible(d, kIdThresholdByLabel));
                  EXPECT_TRUE(Visible(d, kIdThresholdByCombo));
                  EXPECT_FALSE(Visible(d, kIdThresholdColor));
                  EXPECT_FALSE(Visible(d, kIdThresholdPicker));
                  Select(d, kIdThresholdByCombo, 2);
                  EXPECT_EQ(kThresholdColor, d.Threshold().mode);
                  EXPECT_TRUE(Visible(d, kIdThresholdColor));
                  EXPECT_TRUE(Visible(d, kIdThresholdPicker));

                  CWnd swatch;
                  swatch.Create("", "", WS_CHILD | WS_VISIBLE, CRect(4, 4, 40, 40), &d, 0xF00);
                  {
                      CClientDC dc(&swatch);
                      dc.FillSolidRect(0, 0, 36, 36, RGB(200, 40, 90));
                  }
                  CWnd* picker = d.GetDlgItem(kIdThresholdPicker);
                  ASSERT_NE(nullptr, picker);
                  CRect r = swatch.GetClientRect();
                  POINT p{r.Width() / 2, r.Height() / 2};
                  swatch.ClientToScreen(&p);
                  picker->ScreenToClient(&p);
                  picker->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
                  picker->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
                  picker->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(uint16_t(p.x), uint16_t(p.y)));
                  picker->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(uint16_t(p.x), uint16_t(p.y)));
                  EXPECT_EQ(RGB(200, 40, 90), d.m_thresholdColor.GetColor());
                  EXPECT_TRUE(d.m_thresholdColor.HasOtherButton());
                  EXPECT_EQ(200, d.Threshold().color[0]);
                  EXPECT_EQ(40, d.Threshold().color[1]);
                  EXPECT_EQ(90, d.Threshold().color[2]);
                  swatch.DestroyWindow();

                  // Dithering hides the threshold row with its colour controls.
                  Toggle(d, kIdDithering);
                  EXPECT_FALSE(Visible(d, kIdThresholdByLabel));
                  EXPECT_FALSE(Visible(d, kIdThresholdPicker));
                  Toggle(d, kIdDithering);
                  Click(d, IDOK);
              }));
    EXPECT_EQ(kThresholdColor, gColorModeThreshold.mode);
    EXPECT_EQ(200, gColorModeThreshold.color[0]);
    EXPECT_EQ(90, gColorModeThreshold.color[2]);
}
