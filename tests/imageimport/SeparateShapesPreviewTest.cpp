// The live preview of the Separate Shapes dialog: the separation mask of the
// shown part of the image, as the real separation builds it, refreshed when
// the threshold, the inversion or the spot size change.
#include <gtest/gtest.h>

#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "app/SAppOptions.h"
#include "editing/zoom/CPixMapView.h"
#include "imageimport/CSeparateShapesDialogs.h"
#include "imageimport/CSeparateShapesImageAction.h"
#include "imageimport/separation/SeparationRun.h"
#include "pixmap/CPixMap.h"
#include "platform/CComboBox.h"
#include "platform/CDC.h"
#include "platform/CDialog.h"
#include "platform/ControlNotify.h"
#include "tests/common/WindowTestSupport.h"

namespace
{
// 40 x 24 white: a dark grey block, a light grey block and a 2 x 2 black spot.
std::unique_ptr<CPixMap> MakePage()
{
    auto page = std::make_unique<CPixMap>(PixRect{0, 0, 40, 24}, 32, nullptr, 0, nullptr, false);
    page->EraseToWhite();
    for (int32_t y = 2; y < 20; ++y)
        for (int32_t x = 2; x < 12; ++x) {
            page->SetPixel(x, y, 0xFF505050u);
            page->SetPixel(x + 14, y, 0xFFA0A0A0u);
        }
    for (int32_t y = 10; y < 12; ++y)
        for (int32_t x = 32; x < 34; ++x)
            page->SetPixel(x, y, 0xFF000000u);
    return page;
}

void Click(CDialog& d, UINT id)
{
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(d.GetDlgItemWidget(id)));
}

class SeparateShapesPreview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        page = MakePage();
        AutosplitOptions o = LoadAutosplitOptions();
        o.threshold = 50;
        o.thresholdMode = 1;
        o.adjustScale = 0;
        o.skipNoise = 1;
        o.noiseArea = 16;
        StoreAutosplitOptions(o);
    }
    void TearDown() override { CDialog::SetModalHook(nullptr); }

    // Computes the pending preview now and checks it against the mask the
    // separation builds with the stored options; returns the preview.
    const CPixMap* CheckPreview(CSeparateShapesDialog& dialog)
    {
        EXPECT_TRUE(dialog.IsPreviewPending());
        dialog.CheckPreviewDue(GetTickCount() + 1000);
        EXPECT_FALSE(dialog.IsPreviewPending());
        const CPixMap* preview = dialog.GetPreviewImage();
        if (!preview) {
            ADD_FAILURE() << "no preview";
            return nullptr;
        }
        AutosplitOptions o = LoadAutosplitOptions();
        o.Sanitize();
        const std::unique_ptr<CPixMap> mask = MakeSeparationMask(*page, o);
        EXPECT_EQ(preview->Depth(), 1);
        EXPECT_EQ(preview->Bounds(), page->Bounds());
        for (int32_t y = 0; y < page->Height(); ++y)
            for (int32_t x = 0; x < page->Width(); ++x)
                if (preview->GetPixel(x, y) != mask->GetPixel(x, y)) {
                    ADD_FAILURE() << "preview differs from the mask at " << x << "," << y;
                    return preview;
                }
        return preview;
    }
    static std::vector<uint32_t> Pixels(const CPixMap& p)
    {
        std::vector<uint32_t> v;
        for (int32_t y = 0; y < p.Height(); ++y)
            for (int32_t x = 0; x < p.Width(); ++x)
                v.push_back(p.GetPixel(x, y));
        return v;
    }

    SAppOptions options;
    std::unique_ptr<CPixMap> page;
};
} // namespace

TEST_F(SeparateShapesPreview, ShowsTheSeparationMaskAndFollowsTheParameters)
{
    CImageActionTarget target(page.get(), nullptr, nullptr, 0, 0, 0, 0);
    CSeparateShapesImageAction action(nullptr, &target, nullptr);
    int runs = 0;
    CDialog::SetModalHook([&](CDialog& d) {
        ++runs;
        auto* dialog = dynamic_cast<CSeparateShapesDialog*>(&d);
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->GetPreviewView(), nullptr);
        ASSERT_NE(dialog->GetDlgItem(kIdZoomIn), nullptr);
        ASSERT_NE(dialog->GetDlgItem(kIdZoomOut), nullptr);
        // The view fits the small page: the label shows its enlargement.
        const std::string fitted = dialog->GetDlgItemText(kIdZoomLabel);
        EXPECT_EQ(fitted, std::to_string(dialog->GetPreviewView()->GetZoom()) + "x");
        // Image mode: no whole-font box.
        EXPECT_FALSE(dialog->GetDlgItem(kIdWholeFontCheck)->IsWindowVisible());

        const CPixMap* first = CheckPreview(*dialog);
        ASSERT_NE(first, nullptr);
        const std::vector<uint32_t> at50 = Pixels(*first);
        // The small spot is cleaned away: it looks like the white paper,
        // while the dark block does not.
        EXPECT_EQ(first->GetPixel(32, 10), first->GetPixel(36, 22));
        EXPECT_NE(first->GetPixel(5, 5), first->GetPixel(36, 22));

        dialog->SetDlgItemText(kIdSepThreshold, "80");
        EXPECT_EQ(LoadAutosplitOptions().threshold, 80);
        const CPixMap* second = CheckPreview(*dialog);
        ASSERT_NE(second, nullptr);
        const std::vector<uint32_t> at80 = Pixels(*second);
        EXPECT_NE(at50, at80);

        // Inverted mode: the preview follows.
        dialog->CheckDlgButton(kIdSepInverted, 1);
        Click(*dialog, kIdSepInverted);
        ASSERT_NE(CheckPreview(*dialog), nullptr);

        // Keeping every spot brings the small one back.
        dialog->CheckDlgButton(kIdSepInverted, 0);
        Click(*dialog, kIdSepInverted);
        dialog->CheckDlgButton(kIdSepSkipSpots, 0);
        Click(*dialog, kIdSepSkipSpots);
        const CPixMap* spots = CheckPreview(*dialog);
        ASSERT_NE(spots, nullptr);
        EXPECT_NE(spots->GetPixel(32, 10), spots->GetPixel(36, 22));

        // Zooming asks for a new preview of the shown part; "100%" goes
        // back to the pixels' own size.
        Click(*dialog, kIdZoomIn);
        EXPECT_NE(dialog->GetDlgItemText(kIdZoomLabel), fitted);
        EXPECT_TRUE(dialog->IsPreviewPending());
        Click(*dialog, kIdZoomLabel);
        EXPECT_EQ(dialog->GetDlgItemText(kIdZoomLabel), "100%");
        ASSERT_NE(CheckPreview(*dialog), nullptr);
        dialog->OnOK();
    });
    EXPECT_EQ(action.RunDialog(), 1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(LoadAutosplitOptions().threshold, 80);
    EXPECT_EQ(LoadAutosplitOptions().skipNoise, 0);
}

TEST_F(SeparateShapesPreview, SamplePixmapIsWhiteOneBitOverTheRectangle)
{
    CImageActionTarget target(page.get(), nullptr, nullptr, 0, 0, 0, 0);
    CSeparateShapesImageAction action(nullptr, &target, nullptr);
    EXPECT_EQ(action.CreateWorkPixMap(*page, PixRect{5, 5, 5, 9}), nullptr);
    const std::unique_ptr<CPixMap> sample(action.CreateWorkPixMap(*page, PixRect{4, 6, 14, 9}));
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->Depth(), 1);
    EXPECT_EQ(sample->Bounds(), (PixRect{4, 6, 14, 9}));
    // A preview of a part of the page is that part of the whole mask.
    const std::unique_ptr<CPixMap> part(action.MakePreview(*page, PixRect{14, 2, 28, 12}));
    ASSERT_NE(part, nullptr);
    AutosplitOptions o = LoadAutosplitOptions();
    o.Sanitize();
    const std::unique_ptr<CPixMap> mask = MakeSeparationMask(*page, o);
    const PixRect b = part->Bounds();
    for (int32_t y = b.top; y < b.bottom; ++y)
        for (int32_t x = b.left; x < b.right; ++x)
            ASSERT_EQ(part->GetPixel(x, y), mask->GetPixel(x, y)) << x << "," << y;
}

namespace
{
LPARAM At(POINT p)
{
    return MAKELPARAM(uint16_t(int16_t(p.x)), uint16_t(int16_t(p.y)));
}

// Arms the picker, then drags from it onto the middle of the window and
// lets go there, as the user picks a colour off the screen.
void PickFrom(CWnd& picker, CWnd& from)
{
    CRect r = from.GetClientRect();
    POINT p{r.Width() / 2, r.Height() / 2};
    from.ClientToScreen(&p);
    picker.ScreenToClient(&p);
    picker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(POINT{2, 2}));
    picker.SendMessage(WM_LBUTTONUP, 0, At(POINT{2, 2}));
    picker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(p));
    picker.SendMessage(WM_LBUTTONUP, 0, At(p));
}
} // namespace

TEST_F(SeparateShapesPreview, ColourPickerShownForColourModeFeedsTheThresholdColour)
{
    AutosplitOptions start = LoadAutosplitOptions();
    start.thresholdColor = RGB(1, 2, 3);
    StoreAutosplitOptions(start);
    CImageActionTarget target(page.get(), nullptr, nullptr, 0, 0, 0, 0);
    CSeparateShapesImageAction action(nullptr, &target, nullptr);
    CDialog::SetModalHook([&](CDialog& d) {
        auto* dialog = dynamic_cast<CSeparateShapesDialog*>(&d);
        ASSERT_NE(dialog, nullptr);
        if (QWidget* w = d.GetSafeHwnd())
            w->show();
        CWnd* color = d.GetDlgItem(kIdSepColor);
        CWnd* picker = d.GetDlgItem(kIdSepPicker);
        ASSERT_NE(color, nullptr);
        ASSERT_NE(picker, nullptr);
        EXPECT_FALSE(color->IsWindowVisible());
        EXPECT_FALSE(picker->IsWindowVisible());
        CheckPreview(*dialog);

        auto* by = dynamic_cast<CComboBox*>(d.GetDlgItem(kIdSepThresholdBy));
        ASSERT_NE(by, nullptr);
        by->SetCurSel(2);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(kIdSepThresholdBy, CBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(kIdSepThresholdBy)));
        EXPECT_EQ(LoadAutosplitOptions().thresholdMode, 3);
        EXPECT_TRUE(color->IsWindowVisible());
        EXPECT_TRUE(picker->IsWindowVisible());
        CheckPreview(*dialog);

        // A swatch of a known colour inside the dialog to pick from.
        CWnd swatch;
        swatch.Create("", "", WS_CHILD | WS_VISIBLE, CRect(4, 4, 40, 40), &d, 0xF00);
        {
            CClientDC dc(&swatch);
            dc.FillSolidRect(0, 0, 36, 36, RGB(200, 40, 90));
        }
        PickFrom(*picker, swatch);
        EXPECT_EQ(dynamic_cast<CKitColorButton*>(color)->GetColor(), RGB(200, 40, 90));
        EXPECT_TRUE(dynamic_cast<CKitColorButton*>(color)->HasOtherButton());
        EXPECT_EQ(LoadAutosplitOptions().thresholdColor, uint32_t(RGB(200, 40, 90)));
        CheckPreview(*dialog);

        by->SetCurSel(0);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(kIdSepThresholdBy, CBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(kIdSepThresholdBy)));
        EXPECT_FALSE(color->IsWindowVisible());
        EXPECT_FALSE(picker->IsWindowVisible());
        swatch.DestroyWindow();
        dialog->OnOK();
    });
    EXPECT_EQ(action.RunDialog(), 1);
    EXPECT_EQ(LoadAutosplitOptions().thresholdColor, uint32_t(RGB(200, 40, 90)));
}
