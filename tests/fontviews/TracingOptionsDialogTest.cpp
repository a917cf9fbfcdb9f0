// The tracing options dialog: presets and sliders, the conversion section
// only for bitmaps deeper than one bit, OK storing the settings and Cancel
// leaving them, and the traced sample in the lower pane.
#include "tests/fontviews/ActionDialogTestSupport.h"

#include "fontviews/CSampleGlyphWnd.h"
#include "fontviews/CTracingOptionsDialog.h"
#include "outline/engine/GLYPH.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "formats/CBDFConverter.h"

#include <cmath>
#include <filesystem>
#include "outline/bridge/TracerSettings.h"

using namespace actiondlg_test;

namespace
{
class TracingOptionsDialog : public ActionDialogFixture
{
protected:
    void SetUp() override
    {
        ActionDialogFixture::SetUp();
        StoreTracerSettings(STracingOptions());
    }
    void TearDown() override
    {
        StoreTracerSettings(STracingOptions());
        ActionDialogFixture::TearDown();
    }
    // Runs the dialog for a trace action over a picture of that depth.
    int RunFor(int depth, const std::function<void(CTracingOptionsDialog&)>& body)
    {
        image.reset(Bits({"..........", ".######...", ".########.", ".##....##.", ".##....##.", ".########.",
                          "..######..", ".........."},
                         depth));
        target = std::make_unique<CImageActionTarget>(image.get(), nullptr, nullptr, 1, 0, 0, 0);
        action = std::make_unique<CImageTraceAction>(target.get());
        STraceDialogInfo info;
        info.depthIsNotOne = depth != 1;
        bool ran = false;
        CDialog::SetModalHook([&](CDialog& d) {
            ran = true;
            if (QWidget* w = d.GetSafeHwnd())
                w->show();
            auto* dialog = dynamic_cast<CTracingOptionsDialog*>(&d);
            EXPECT_NE(dialog, nullptr);
            if (dialog)
                body(*dialog);
            if (!d.IsEnded())
                d.OnCancel();
        });
        SActionDialogRequest request;
        request.dialogName = "CTracingOptionsDialog";
        request.imageAction = action.get();
        request.extra = &info;
        const int answer = RunActionDialog(request);
        CDialog::SetModalHook(nullptr);
        EXPECT_TRUE(ran);
        return answer;
    }
    std::unique_ptr<CPixMap> image;
    std::unique_ptr<CImageActionTarget> target;
    std::unique_ptr<CImageAction> action;
};

int ComboIndex(CDialog& d, UINT id)
{
    auto* combo = dynamic_cast<CComboBox*>(d.GetDlgItem(id));
    return combo ? combo->GetCurSel() : -9;
}
} // namespace

TEST(TracingPresets, PresetsMatchTheirThreeValues)
{
    const int32_t values[5][3] = {{1, 1, 0}, {1, 2, 5}, {1, 3, 10}, {2, 5, 20}, {4, 10, 50}};
    for (int32_t p = 0; p < 5; ++p) {
        STracingOptions o;
        ApplyTracingPreset(p, o);
        EXPECT_EQ(o.tolerance, values[p][0]);
        EXPECT_EQ(o.straightenAngle, values[p][1]);
        EXPECT_FLOAT_EQ(o.curveFit, values[p][2] * 0.1f);
        EXPECT_EQ(TracingPresetOf(values[p][0], values[p][1], values[p][2]), p);
    }
    EXPECT_EQ(TracingPresetOf(1, 5, 20), -1);
}

// "Loose" sets tolerance 2, straighten angle 5 and curve fit 2.0 (shown as
// 20); moving the tolerance slider to 1 then shows "Custom". OK stores it all.
TEST_F(TracingOptionsDialog, PresetSlidersAndOk)
{
    const int answer = RunFor(32, [&](CTracingOptionsDialog& d) {
        EXPECT_EQ(ComboIndex(d, CTracingOptionsDialog::kIdPreset), 3) << "Normal";
        auto* preset = dynamic_cast<CComboBox*>(d.GetDlgItem(CTracingOptionsDialog::kIdPreset));
        ASSERT_NE(preset, nullptr);
        preset->SetCurSel(4);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CTracingOptionsDialog::kIdPreset, CBN_SELCHANGE),
                      LPARAM(d.GetDlgItemWidget(CTracingOptionsDialog::kIdPreset)));
        EXPECT_EQ(d.GetDlgItemText(CTracingOptionsDialog::kIdToleranceEdit), "2");
        EXPECT_EQ(d.GetDlgItemText(CTracingOptionsDialog::kIdStraightenEdit), "5");
        EXPECT_EQ(d.GetDlgItemText(CTracingOptionsDialog::kIdCurveFitEdit), "20");
        EXPECT_EQ(SliderPos(d, CTracingOptionsDialog::kIdCurveFitSlider), 20);
        MoveSlider(d, CTracingOptionsDialog::kIdToleranceSlider, 1);
        EXPECT_EQ(ComboIndex(d, CTracingOptionsDialog::kIdPreset), 0) << "Custom";
        // Typed values are clamped and leave the preset alone.
        Type(d, CTracingOptionsDialog::kIdStraightenEdit, "30");
        EXPECT_EQ(d.GetDlgItemText(CTracingOptionsDialog::kIdStraightenEdit), "10");
        Toggle(d, CTracingOptionsDialog::kIdCurves);
        Click(d, IDOK);
    });
    EXPECT_EQ(answer, IDOK);
    const STracingOptions stored = CurrentTracerSettings();
    EXPECT_EQ(stored.tolerance, 1);
    EXPECT_EQ(stored.straightenAngle, 10);
    EXPECT_FLOAT_EQ(stored.curveFit, 2.0f);
    EXPECT_EQ(stored.preset, -1);
    EXPECT_EQ(stored.curves, 0);
}

TEST_F(TracingOptionsDialog, CancelLeavesTheSettings)
{
    const int answer = RunFor(32, [&](CTracingOptionsDialog& d) {
        Type(d, CTracingOptionsDialog::kIdToleranceEdit, "3");
        Type(d, CTracingOptionsDialog::kIdThresholdEdit, "80");
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(answer, IDCANCEL);
    EXPECT_EQ(CurrentTracerSettings().tolerance, 1);
    EXPECT_EQ(CurrentTracerSettings().threshold, 50);
    EXPECT_EQ(gTracePreviewThreshold.level, 50);
}

// A 1-bit picture opens the dialog without the conversion section, shorter
// by that section's height; the traced outline shows in the lower pane.
TEST_F(TracingOptionsDialog, OneBitPicturesSkipTheConversion)
{
    int withHeight = 0, withoutHeight = 0;
    RunFor(32, [&](CTracingOptionsDialog& d) {
        withHeight = d.GetWindowRect().Height();

        EXPECT_TRUE(Visible(d, CTracingOptionsDialog::kIdThresholdSlider));
        EXPECT_NE(d.GetTracedPreview(), nullptr);
        // Both previews' zoom buttons show a plus and a minus; the dialog has
        // no whole-font choice.
        for (const auto& [button, picture] :
             {std::pair{kIdZoomIn, kZoomInPicture}, {kIdZoomOut, kZoomOutPicture},
              {CTracingOptionsDialog::kIdSampleZoomIn, kZoomInPicture},
              {CTracingOptionsDialog::kIdSampleZoomOut, kZoomOutPicture}}) {
            EXPECT_EQ(ShowsPicture(d.GetDlgItemWidget(button), picture), "") << button;
            EXPECT_EQ(d.GetDlgItemText(button), "") << button;
        }
        EXPECT_EQ(d.GetDlgItem(kIdWholeFontCheck), nullptr);
    });
    RunFor(1, [&](CTracingOptionsDialog& d) {
        withoutHeight = d.GetWindowRect().Height();

        EXPECT_FALSE(Visible(d, CTracingOptionsDialog::kIdThresholdSlider));
        EXPECT_FALSE(Visible(d, CTracingOptionsDialog::kIdThresholdMode));
        EXPECT_TRUE(Visible(d, CTracingOptionsDialog::kIdToleranceSlider));
        ASSERT_NE(d.GetTracedPreview(), nullptr);
        // The ring of ink traces to an outer contour and a hole, shown in the
        // lower pane's sample window.
        const GLYPH& traced = *d.GetTracedPreview();
        EXPECT_EQ(traced.CountContours(), 2);
        const SRECT b = traced.GetBounds(0);
        EXPECT_GT(b.xMax - b.xMin, 500);
        ASSERT_NE(d.GetSampleWindow(), nullptr);
        EXPECT_EQ(d.GetSampleWindow()->GetGlyph(), d.GetTracedPreview());
        EXPECT_EQ(d.GetSampleWindow()->FormatScalePercent(), "100%");
        Click(d, CTracingOptionsDialog::kIdSampleZoomIn);
        EXPECT_EQ(d.GetDlgItemText(CTracingOptionsDialog::kIdSampleZoomLabel), "200%");
    });
    EXPECT_GT(withHeight, withoutHeight + 50);
}

// For a font, the sample glyph is traced at 1000 units per em and shown
// with its black-and-white image; the advance and the image's box are the
// glyph's pixel metrics in thousandths of the pixel size.
TEST_F(TracingOptionsDialog, TheFontsSampleGlyphIsTracedWithItsImageAndMetrics)
{
    LoadTestCatalogues();
    CBDFConverter converter;
    std::unique_ptr<CBmpFont> font(
        converter.ImportPath(std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf"));
    ASSERT_NE(font, nullptr);
    InvertFontAction fontAction(font.get(), false);
    STracingOptions options;
    CTracingOptionsDialog dialog(&options, &fontAction, FALSE, nullptr);
    bool ran = false;
    CDialog::SetModalHook([&](CDialog& d) {
        ran = true;
        auto& t = dynamic_cast<CTracingOptionsDialog&>(d);
        CGlyph* sample = t.GetSampleGlyph();
        ASSERT_NE(sample, nullptr);
        const GLYPH* traced = t.GetTracedPreview();
        ASSERT_NE(traced, nullptr);
        EXPECT_GT(traced->count, 0);
        const double w = font->GetDimensions().GetPixelSize(true), h = font->GetDimensions().GetPixelSize(false);
        auto thousandths = [](int v, double size) { return int(std::ceil(v * 1000.0 / size - 0.5)); };
        EXPECT_EQ(traced->advances[0].x, thousandths(sample->GetAdvance(), w));
        EXPECT_EQ(traced->imageBox.xMin, thousandths(sample->GetXOffset(), w));
        EXPECT_EQ(traced->imageBox.yMin, thousandths(sample->GetYOffset(), h));
        EXPECT_EQ(traced->imageBox.xMax, thousandths(sample->GetXOffset() + sample->GetWidth(), w));
        EXPECT_EQ(traced->imageBox.yMax, thousandths(sample->GetYOffset() + sample->GetHeight(), h));
        EXPECT_EQ(traced->image.width, sample->GetWidth());
        EXPECT_EQ(traced->image.height, sample->GetHeight());
        EXPECT_EQ(t.GetSampleWindow()->GetGlyph(), traced);
        d.OnCancel();
    });
    dialog.DoModal();
    CDialog::SetModalHook(nullptr);
    EXPECT_TRUE(ran);
}
