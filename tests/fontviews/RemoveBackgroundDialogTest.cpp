// Remove Background: the controls by mode, the dominant colour taken from an
// image (never in the font window), the quality slider, and the range
// control's drags and picture.
#include "tests/fontviews/ActionDialogTestSupport.h"

#include "bmpfont/CBmpFont.h"
#include "fontviews/CRemoveBackgroundDialog.h"
#include "formats/CBDFConverter.h"
#include "platform/CComboBox.h"
#include "platform/ControlNotify.h"

using namespace actiondlg_test;

namespace
{
// A 32-bit image that is mostly one orange with a dark stroke.
CPixMap* Orange()
{
    auto* p = new CPixMap(PixRect{0, 0, 12, 10}, 32, nullptr, 0, nullptr, false);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            p->SetPixel(x, y, x == 5 ? 0xFF101010u : 0xFFF08020u);
    return p;
}

class RemoveBackground : public ActionDialogFixture
{
protected:
    void SetUp() override
    {
        ActionDialogFixture::SetUp();
        image.reset(Orange());
        target = std::make_unique<CImageActionTarget>(image.get(), nullptr, nullptr, 1, 0, 0, 0);
        action = std::make_unique<CImageRemoveBackgroundAction>(target.get());
    }
    static void SelectMode(CDialog& d, int index)
    {
        dynamic_cast<CComboBox*>(d.GetDlgItem(kIdRemoveMode))->SetCurSel(index);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(kIdRemoveMode, CBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(kIdRemoveMode)));
    }
    std::unique_ptr<CPixMap> image;
    std::unique_ptr<CImageActionTarget> target;
    std::unique_ptr<CImageAction> action;
};

uint32_t Color() { return RGB(gRemoveBackgroundSettings.color[0], gRemoveBackgroundSettings.color[1],
                              gRemoveBackgroundSettings.color[2]); }
} // namespace

TEST_F(RemoveBackground, ModesAndTheDominantColour)
{
    const int answer = RunImage("CRemoveBackgroundDialog", action.get(), [&](CWholeFontDialog& base) {
        auto& d = dynamic_cast<CRemoveBackgroundDialog&>(base);
        // The start: by luminosity, Inverse shown, the colour controls hidden.
        EXPECT_EQ(0, dynamic_cast<CComboBox*>(d.GetDlgItem(kIdRemoveMode))->GetCurSel());
        EXPECT_TRUE(Visible(d, kIdRemoveInverse));
        for (UINT id : {kIdRemoveColor, kIdRemovePicker, kIdRemoveDominant})
            EXPECT_FALSE(Visible(d, id)) << id;
        EXPECT_EQ(64, d.m_range.m_low);
        EXPECT_EQ(64, d.m_range.m_highMargin);
        EXPECT_EQ(263, d.m_range.GetClientRect().Width());

        // By colour while the colour is black: the image's dominant colour
        // (the centre of its most common colour cell, near the orange).
        uint8_t r = 0, g = 0, b = 0;
        image->DominantColor(r, g, b);
        const COLORREF dominant = RGB(r, g, b);
        EXPECT_NEAR(0xF0, r, 16);
        EXPECT_NEAR(0x80, g, 16);
        EXPECT_NEAR(0x20, b, 32);
        SelectMode(d, 1);
        EXPECT_EQ(kLevelByColor, gRemoveBackgroundSettings.mode);
        EXPECT_EQ(dominant, Color());
        EXPECT_EQ(dominant, d.m_colorButton.GetColor());
        EXPECT_FALSE(Visible(d, kIdRemoveInverse));
        EXPECT_TRUE(Visible(d, kIdRemoveColor));
        EXPECT_EQ(ShowsPicture(d.GetDlgItemWidget(kIdRemoveDominant), kRemoveDominantPicture), "");
        EXPECT_EQ(d.GetDlgItemText(kIdRemoveDominant), "");
        EXPECT_TRUE(d.IsPreviewPending());
        // A chosen colour stays through switching back and forth.
        EXPECT_TRUE(d.m_colorButton.HasOtherButton());
        d.m_colorButton.SetColor(RGB(1, 2, 3));
        Click(d, kIdRemoveColor);
        SelectMode(d, 0);
        SelectMode(d, 1);
        EXPECT_EQ(RGB(1, 2, 3), Color());
        // The eyedropper button takes the dominant colour again.
        Click(d, kIdRemoveDominant);
        EXPECT_EQ(dominant, Color());

        MoveSlider(d, kIdRemoveQuality, 5);
        EXPECT_EQ(5, gRemoveBackgroundSettings.bits);
        Click(d, IDOK);
    });
    EXPECT_EQ(IDOK, answer);
    EXPECT_EQ(5, gRemoveBackgroundSettings.bits);
}

// The font window has no image to sample: the colour stays black.
TEST_F(RemoveBackground, FontWindowTakesNoColourFromAnImage)
{
    LoadTestCatalogues();
    CBDFConverter converter;
    std::unique_ptr<CBmpFont> font(
        converter.ImportPath(std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf"));
    ASSERT_NE(nullptr, font);
    InvertFontAction fontAction(font.get(), false);
    RunFont("CRemoveBackgroundDialog", &fontAction, [&](CWholeFontDialog& d) {
        SelectMode(d, 1);
        EXPECT_EQ(RGB(0, 0, 0), Color());
        Click(d, kIdRemoveDominant);
        EXPECT_EQ(RGB(0, 0, 0), Color());
    });
    // Cancelled: the settings are back at their start.
    EXPECT_EQ(kLevelByDarkness, gRemoveBackgroundSettings.mode);
}

// Drags of the range control, in its own client coordinates (the band runs
// from x = 4 to 259, one pixel a value); each release tells the dialog.
TEST_F(RemoveBackground, RangeControlDrags)
{
    struct Case
    {
        const char* name;
        int32_t low, high;     // before
        int32_t fromX, toX;    // the press and the release
        int32_t newLow, newHigh;
    };
    // Low handle at x = 4 + low + 1, high handle at x = 259 - high - 1.
    const Case cases[] = {
        {"low handle right by 20", 64, 64, 69, 89, 84, 64},
        {"low handle past the high one pushes it", 64, 64, 69, 250, 245, 10},
        {"low handle beyond the left end", 64, 64, 69, -40, 0, 64},
        {"high handle left by 30", 64, 64, 194, 164, 64, 94},
        {"high handle past the low one pushes it", 100, 50, 208, 20, 17, 238},
        {"band to the far left keeps its width", 64, 64, 130, -100, 0, 128},
        {"band to the far right", 64, 64, 130, 400, 128, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Reset();
        gRemoveBackgroundSettings.lowCut = c.low;
        gRemoveBackgroundSettings.highCut = c.high;
        RunImage("CRemoveBackgroundDialog", action.get(), [&](CWholeFontDialog& base) {
            auto& d = dynamic_cast<CRemoveBackgroundDialog&>(base);
            const int32_t y = d.m_range.GetClientRect().Height() / 2;
            d.m_range.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.fromX, y));
            d.m_range.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(uint16_t(int16_t(c.toX)), y));
            EXPECT_EQ(c.low, gRemoveBackgroundSettings.lowCut) << "told on release only";
            d.m_range.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(uint16_t(int16_t(c.toX)), y));
            EXPECT_EQ(c.newLow, gRemoveBackgroundSettings.lowCut);
            EXPECT_EQ(c.newHigh, gRemoveBackgroundSettings.highCut);
            EXPECT_TRUE(d.IsPreviewPending());
            Click(d, IDOK);
        });
    }
}

// White left of the low handle, black right of the high one, a ramp between.
TEST_F(RemoveBackground, RangeControlPicture)
{
    LHiLoControl control;
    control.SetValues(64, 64);
    const int32_t w = 263, h = 30;
    const std::vector<uint8_t> grey = control.Render(w, h);
    auto at = [&](int32_t x) { return int(grey[size_t(h / 2) * size_t(w) + size_t(x)]); };
    EXPECT_EQ(255, at(10));
    EXPECT_EQ(0, at(250));
    EXPECT_EQ(0xA0, at(68));  // the low handle's line
    EXPECT_EQ(0xA0, at(194)); // the high one's
    // (((68 - x) * 255) / (195 - 68) + 255) & 0xFF.
    EXPECT_EQ(((68 - 131) * 255 / 127 + 255) & 0xFF, at(131));
    EXPECT_EQ(((68 - 190) * 255 / 127 + 255) & 0xFF, at(190));
    // Values are kept in 0..255 and their sum within 255.
    control.SetValues(300, 300);
    EXPECT_EQ(255, control.m_low);
    EXPECT_EQ(0, control.m_highMargin);
}
