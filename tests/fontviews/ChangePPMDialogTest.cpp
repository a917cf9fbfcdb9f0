// Change Size/Resolution: how the point size, pixel size and resolutions
// follow each other, the limits, and the values the action gets.
#include "tests/fontviews/ActionDialogTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "fontdoc/CChangePPMAction.h"
#include "editing/zoom/CPixMapView.h"
#include "fontviews/CChangePPMDialog.h"
#include "formats/CBDFConverter.h"

using namespace actiondlg_test;

// Checks the size and resolution arithmetic first on the bare values struct, then through the
// running dialog. The table test needs no window: each row starts a fresh struct, applies one edit
// and compares five fields. The dialog tests import a font, wrap it in an action and drive the
// controls from a body run by the modal hook. They check what the controls show and, after OK,
// what the action holds.
TEST(FontDimensionsValues, FieldsFollowEachOther)
{
    struct Case
    {
        const char* name;
        // With linked at 1 a new pixel size changes the point size and keeps the resolutions; at 0
        // it keeps the point size and changes the resolutions instead.
        int32_t points, resX, resY, linked;
        // A plain function pointer, so the lambdas can't capture. Each one writes the field first
        // and then calls its change handler, which works from the value already stored.
        void (*edit)(SFontDimensionsValues&);
        int32_t wantPoints, wantPixels, wantResX, wantResY, wantPixelsX;
    };
    // Pixels are points * resolution / 72, so 12 points at 96 dpi give 16. Sizes stop at 2048:
    // 2000 points at 300 dpi would be 8333 pixels, so the pixel size becomes 2048 and the points
    // 2048 * 72 / 300 = 491.52, rounded to 492. The horizontal size then comes from those points,
    // 492 * 300 / 72 = 2050, and may pass the limit. Not linked, 14 pixels at 10 points need 100.8
    // dpi, which is cut to 100.
    const Case cases[] = {
        {"12 pt at 96 dpi", 12, 72, 72, 1,
         [](SFontDimensionsValues& v) { v.resolutionX = 96, v.ResolutionXChanged(); }, 12, 16, 96, 96, 16},
        {"pixel size 3000 at 96 dpi", 12, 96, 96, 1,
         [](SFontDimensionsValues& v) { v.pixelSize = 3000, v.PixelSizeChanged(); }, 1536, 2048, 96, 96, 16},
        {"point size 5000 at 72 dpi", 12, 72, 72, 1,
         [](SFontDimensionsValues& v) { v.pointSize = 5000, v.PointSizeChanged(); }, 2048, 2048, 72, 72, 2048},
        {"point size 2000 at 300 dpi: pixels limited", 12, 300, 300, 1,
         [](SFontDimensionsValues& v) { v.pointSize = 2000, v.PointSizeChanged(); }, 492, 2048, 300, 300, 2050},
        {"not linked: 10 pt, 14 px", 10, 72, 72, 0,
         [](SFontDimensionsValues& v) { v.pixelSize = 14, v.PixelSizeChanged(); }, 10, 14, 100, 100, 14},
        {"vertical resolution with proportional off", 12, 72, 72, 1,
         [](SFontDimensionsValues& v) { v.proportional = 0, v.resolutionY = 144, v.ResolutionYChanged(); }, 12, 24,
         72, 144, 12},
        {"proportional on again takes the horizontal resolution", 12, 96, 144, 1,
         [](SFontDimensionsValues& v) { v.proportional = 1, v.ProportionalClicked(); }, 12, 16, 96, 96, 16},
        // No division by zero: a zero resolution or point size changes no resolution.
        {"zero resolution", 12, 72, 72, 1,
         [](SFontDimensionsValues& v) { v.resolutionX = 0, v.ResolutionXChanged(); }, 12, 0, 0, 0, 0},
        {"pixel size at zero resolution", 12, 0, 0, 1,
         [](SFontDimensionsValues& v) { v.pixelSize = 20, v.PixelSizeChanged(); }, 12, 20, 0, 0, 0},
        {"zero point size, not linked", 12, 72, 72, 0,
         [](SFontDimensionsValues& v) { v.pointSize = 0, v.PointSizeChanged(); }, 0, 12, 72, 72, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SFontDimensionsValues v;
        v.Start(c.points, c.resX, c.resY);
        // Set after Start, so the row's own choice is the one in force when the edit runs.
        v.linked = c.linked;
        c.edit(v);
        EXPECT_EQ(c.wantPoints, v.pointSize);
        EXPECT_EQ(c.wantPixels, v.pixelSize);
        EXPECT_EQ(c.wantResX, v.resolutionX);
        EXPECT_EQ(c.wantResY, v.resolutionY);
        EXPECT_EQ(c.wantPixelsX, v.pixelSizeX);
    }
}

namespace
{
class ChangePPM : public ActionDialogFixture
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }
};
} // namespace

// Typed in the dialog: 96 dpi makes the 12 points 16 pixels, and OK gives
// the action the new size and resolutions; Cancel gives it none.
TEST_F(ChangePPM, DialogHandsTheValuesToTheAction)
{
    CBDFConverter converter;
    std::unique_ptr<CBmpFont> font(
        converter.ImportPath(std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf"));
    ASSERT_NE(nullptr, font);
    font->GetDimensions().SetResolution(72, 72);
    font->GetDimensions().SetPointSize(12, 0);
    font->GetDimensions().SetPixelSize(12, 0);
    // OK goes first on purpose: the Cancel pass reuses the font and expects 12 and 12 again, so it
    // also shows that OK left the font's own sizes alone.
    for (const int button : {IDOK, IDCANCEL})
    {
        SCOPED_TRACE(button == IDOK ? "OK" : "Cancel");
        // A new action for each pass, so no values carry over from the one before.
        CChangePPMAction action(true, font.get());
        const int answer = RunFont("CChangePPMDialog", &action, [&](CWholeFontDialog& base) {
            auto& d = dynamic_cast<CChangePPMDialog&>(base);
            EXPECT_EQ("12", d.GetDlgItemText(kIdPointSize));
            EXPECT_EQ("12", d.GetDlgItemText(kIdPixelSize));
            EXPECT_FALSE(Visible(d, kIdWholeFontCheck));
            // The vertical resolution is locked while it follows the horizontal one, which is why
            // typing 96 below changes both.
            EXPECT_FALSE(d.GetDlgItem(kIdResolutionY)->IsWindowEnabled());
            Type(d, kIdResolutionX, "96");
            EXPECT_EQ("16", d.GetDlgItemText(kIdPixelSize));
            EXPECT_EQ("96", d.GetDlgItemText(kIdResolutionY));
            EXPECT_TRUE(d.IsPreviewPending());
            // Without a click the dialog is still open when the body returns, and Run then cancels
            // it, giving IDCANCEL.
            if (button == IDOK)
                Click(d, IDOK);
        });
        EXPECT_EQ(button, answer);
        if (button == IDOK)
        {
            EXPECT_EQ(12, action.pointSize);
            EXPECT_EQ(96, action.resolutionX);
            EXPECT_EQ(96, action.resolutionY);
            EXPECT_EQ(16, action.PixelSize());
        }
    }
}

// The dialog shows the font's own pixel size: 6x13 of xfonts-base (as
// pcf2bdf writes it) is 13 pixels at 12 points and 75 dpi, where the point
// size would make 12.5 and round to 12. Its preview's zoom label tells the
// zoom the preview shows.
TEST_F(ChangePPM, ShowsTheFontsOwnPixelSizeAndTheZoomItShows)
{
    const std::filesystem::path source = "/usr/share/fonts/X11/misc/6x13-ISO8859-1.pcf.gz";
    ASSERT_TRUE(std::filesystem::exists(source)) << "xfonts-base is not installed";
    // The process id in the name keeps test runs at the same time from overwriting each other's
    // files.
    const std::string base = (std::filesystem::temp_directory_path() / ("pm_ppm_" + std::to_string(::getpid()))).string();
    ASSERT_EQ(0, std::system(("gzip -dc '" + source.string() + "' > '" + base + ".pcf' && pcf2bdf -o '" + base +
                              ".bdf' '" + base + ".pcf'")
                                 .c_str()))
        << "pcf2bdf failed";
    CBDFConverter converter;
    std::unique_ptr<CBmpFont> font(converter.ImportPath(base + ".bdf"));
    // Removed before the assertions, so a failed import leaves no temporary files behind.
    std::filesystem::remove(base + ".pcf");
    std::filesystem::remove(base + ".bdf");
    ASSERT_NE(nullptr, font);
    // Confirms the premise: 12 * 75 / 72 is 12.5, so a 13 in the dialog can't have come from
    // rounding to 12.
    ASSERT_EQ(13, font->GetDimensions().GetPixelSize(false));
    CChangePPMAction action(true, font.get());
    RunFont("CChangePPMDialog", &action, [&](CWholeFontDialog& base) {
        auto& d = dynamic_cast<CChangePPMDialog&>(base);
        EXPECT_EQ("12", d.GetDlgItemText(kIdPointSize));
        EXPECT_EQ("13", d.GetDlgItemText(kIdPixelSize));
        EXPECT_EQ("75", d.GetDlgItemText(kIdResolutionX));
        // Moves the clock past the quiet time, so the preview and its zoom are set without
        // waiting.
        PreviewNow(d);
        ASSERT_NE(nullptr, d.GetPreviewView());
        EXPECT_EQ(ActionDialogZoomText(d.GetPreviewView()->GetZoom()), d.GetDlgItemText(kIdZoomLabel));
        // "100%" shows the glyph at its size.
        Click(d, kIdZoomLabel);
        EXPECT_EQ(1, d.GetPreviewView()->GetZoom());
        EXPECT_EQ("100%", d.GetDlgItemText(kIdZoomLabel));
    });
}
