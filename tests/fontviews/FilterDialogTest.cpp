// The filter dialogs: typed values clamped into their ranges and shown back,
// sliders and edits following each other, Threshold's colour controls by
// mode, Colorize's channel swatches, OK keeping and Cancel restoring the
// process-wide values.
#include "tests/fontviews/ActionDialogTestSupport.h"

#include "fontviews/CFilterDialogs.h"
#include "platform/ColorDialog.h"

using namespace actiondlg_test;

namespace
{
// Opens the filter dialogs by class name through RunImage and works their controls by id from a
// callback. The parameters are globals that a dialog changes as soon as an edit, slider, list or
// button changes, so they are checked inside the callback and again after it, to see what OK kept
// or Cancel put back. The fixture builds an image, a target on it and one adjust action that
// serves nearly all the dialogs, while the preview test makes its own action because it looks at
// the resulting pixels. Tables of cases let one loop cover several dialogs.
class FilterDialog : public ActionDialogFixture
{
protected:
    void SetUp() override
    {
        ActionDialogFixture::SetUp();
        // A picture 4 pixels wide and 3 high; the preview test at the end compares its result with
        // the same three rows.
        image.reset(Bits({"#..#", ".##.", "...."}, 32));
        target = std::make_unique<CImageActionTarget>(image.get(), nullptr, nullptr, 1, 0, 0, 0);
        action = std::make_unique<CImageAdjustAction>(target.get());
    }
    // Destroyed in reverse order, so the action and the target go before the image they were built
    // on.
    std::unique_ptr<CPixMap> image;
    std::unique_ptr<CImageActionTarget> target;
    std::unique_ptr<CImageAction> action;
};

// One typed value and what must follow from it. The stored value, the shown text and the slider
// position are separate because they can differ: in Sharpen's case the edit shows 0 while the
// value and the slider are 1.
struct STyped
{
    const char* dialog;
    UINT edit;
    UINT slider;
    int32_t* value;
    const char* typed;
    int32_t stored;    // the parameter after the edit's change
    const char* shown; // the edit's text then
    int32_t sliderPos;
};

TEST_F(FilterDialog, TypedValuesAreClampedStoredAndShown)
{
    // The same control ids serve different parameters in different dialogs, so a row needs the
    // dialog's name as well. Typed text may be a sum to work out: "2*20" is stored and shown as
    // 40.
    const STyped cases[] = {
        {"CAdjustDialog", 1386, 1270, &gHue, "150", 100, "100", 100},
        {"CAdjustDialog", 1387, 1268, &gSaturation, "-150", -100, "-100", -100},
        {"CAdjustDialog", 1319, 1316, &gLightness, "-37", -37, "-37", -37},
        {"CContrastDialog", 1375, 1322, &gContrast, "2*20", 40, "40", 40},
        {"CContrastDialog", 1376, 1324, &gTransparency, "101", 100, "100", 100},
        {"CEmbossDialog", 1380, 1326, &gEmbossAngle, "400", 360, "360", 360},
        {"CEmbossDialog", 1381, 1328, &gEmbossHeight, "0", 1, "1", 1},
        {"CEmbossDialog", 1382, 1330, &gEmbossAmount, "-5", 0, "0", 0},
        {"CSmartBlurDialog", 1389, 1332, &gSmartBlurLevel, "2000", 1000, "1000", 1000},
        {"CGaussianBlurDialog", 1385, 1335, &gGaussianRadius, "0", 1, "1", 1},
        {"CSmartDeNoiseDialog", 1383, 1333, &gEnhanceLevel, "5", 5, "5", 5},
        {"CMedianFilterDialog", 1389, 1332, &gMedianRadius, "9", 5, "5", 5},
        {"CTresholdDialog", 1389, 1332, &gThresholdSpec.level, "75", 75, "75", 75},
        {"CSquareFilterDialog", 1392, 1345, &gReduceNoiseThreshold, "120", 100, "100", 100},
        {"CSquareFilterDialog", 1314, 1343, &gReduceNoiseArea, "0", 1, "1", 1},
        // Not a number: the value stays and the edit shows it again.
        {"CSoftenDialog", 1389, 1332, &gSoftenLevel, "abc", 50, "50", 50},
        // Sharpen's edit allows 0 but its slider starts at 1: the read
        // that follows the change takes the slider's 1.
        {"CSharpenDialog", 1389, 1332, &gSharpenLevel, "0", 1, "0", 1},
    };
    for (const STyped& c : cases) {
        SCOPED_TRACE(std::string(c.dialog) + " " + c.typed);
        // Each case ends with OK, which keeps its value, so the parameters are set back before the
        // next. The "abc" case needs this too, as it expects the starting 50.
        Reset();
        const int answer = RunImage(c.dialog, action.get(), [&](CWholeFontDialog& d) {
            Type(d, c.edit, c.typed);
            EXPECT_EQ(*c.value, c.stored);
            EXPECT_EQ(d.GetDlgItemText(c.edit), c.shown);
            EXPECT_EQ(SliderPos(d, c.slider), c.sliderPos);
            EXPECT_TRUE(d.IsPreviewPending());
            Click(d, IDOK);
        });
        EXPECT_EQ(answer, IDOK);
        EXPECT_EQ(*c.value, c.stored);
    }
}

// Each dialog opens with the parameters' values in its edits and on its
// sliders (the sliders' ranges are set after the first read).
TEST_F(FilterDialog, OpenWithTheStoredValues)
{
    // These four values lie outside 0 to 100, so a slider still limited to such a range could not
    // show them.
    gHue = -80;
    gEmbossAngle = 300;
    gSmartBlurLevel = 900;
    gEnhanceLevel = 700;
    // The emboss height of 2 and the Gaussian radius of 50 are not set above; they are the values
    // the parameters start with.
    const struct
    {
        const char* dialog;
        UINT edit, slider;
        int32_t value;
    } cases[] = {{"CAdjustDialog", 1386, 1270, -80}, {"CEmbossDialog", 1380, 1326, 300},
                 {"CEmbossDialog", 1381, 1328, 2},   {"CSmartBlurDialog", 1389, 1332, 900},
                 {"CSmartDeNoiseDialog", 1383, 1333, 700}, {"CGaussianBlurDialog", 1385, 1335, 50}};
    for (const auto& c : cases) {
        RunImage(c.dialog, action.get(), [&](CWholeFontDialog& d) {
            EXPECT_EQ(d.GetDlgItemText(c.edit), std::to_string(c.value)) << c.dialog;
            EXPECT_EQ(SliderPos(d, c.slider), c.value) << c.dialog;
        });
    }
    // Opening and closing the dialog without touching it must not pull the value into some
    // narrower range.
    EXPECT_EQ(gSmartBlurLevel, 900);
}

TEST_F(FilterDialog, SliderMovesTheParameterAndTheEdit)
{
    RunImage("CAdjustDialog", action.get(), [&](CWholeFontDialog& d) {
        // 1268 is the saturation slider and 1387 its edit, the same pair as in the typed cases.
        MoveSlider(d, 1268, -42);
        EXPECT_EQ(gSaturation, -42);
        EXPECT_EQ(d.GetDlgItemText(1387), "-42");
        EXPECT_TRUE(d.IsPreviewPending());
        Click(d, IDOK);
    });
    EXPECT_EQ(gSaturation, -42);
}

TEST_F(FilterDialog, CancelPutsTheValuesBack)
{
    // The 3 typed below lies within each parameter's range and differs from every start value
    // here, so it is stored unchanged and a missing restore would show.
    const struct
    {
        const char* dialog;
        UINT edit;
        int32_t* value;
        int32_t start;
    } cases[] = {{"CAdjustDialog", 1386, &gHue, 0},        {"CContrastDialog", 1374, &gBrightness, 0},
                 {"CEmbossDialog", 1382, &gEmbossAmount, 50}, {"CTresholdDialog", 1389, &gThresholdSpec.level, 50},
                 {"CSquareFilterDialog", 1314, &gReduceNoiseArea, 10}, {"CMedianFilterDialog", 1389, &gMedianRadius, 1}};
    for (const auto& c : cases) {
        const int answer = RunImage(c.dialog, action.get(), [&](CWholeFontDialog& d) {
            Type(d, c.edit, "3");
            // Shows that the value really changed; otherwise the check after Cancel would prove
            // nothing.
            EXPECT_EQ(*c.value, 3) << c.dialog;
            Click(d, IDCANCEL);
        });
        EXPECT_EQ(answer, IDCANCEL);
        EXPECT_EQ(*c.value, c.start) << c.dialog;
    }
}

TEST_F(FilterDialog, ThresholdColourControlsFollowTheMode)
{
    RunImage("CTresholdDialog", action.get(), [&](CWholeFontDialog& d) {
        auto* combo = dynamic_cast<CComboBox*>(d.GetDlgItem(245));
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->GetCount(), 3);
        EXPECT_EQ(combo->GetCurSel(), 0);
        EXPECT_EQ(d.GetDlgItemText(1389), "50");
        EXPECT_FALSE(Visible(d, 1297));
        EXPECT_FALSE(Visible(d, 1298));
        combo->SetCurSel(2);
        // SetCurSel does not notify the parent, as in Win32, so the message a user's choice would
        // cause is sent by hand.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(245, CBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(245)));
        // The stored mode is the list index plus one: entry 2 is mode 3. The colour controls were
        // hidden at entry 0 and show here.
        EXPECT_EQ(gThresholdSpec.mode, 3);
        EXPECT_TRUE(Visible(d, 1297));
        EXPECT_TRUE(Visible(d, 1298));
        // A colour chosen in the colour button is stored.
        auto* color = dynamic_cast<CKitColorButton*>(d.GetDlgItem(1297));
        ASSERT_NE(color, nullptr);
        color->SetColor(RGB(10, 20, 30));
        // SetColor alone changes only the button; the click makes the dialog read the colour. The
        // array holds red, green and blue in this order.
        Click(d, 1297);
        EXPECT_EQ(gThresholdSpec.color[0], 10);
        EXPECT_EQ(gThresholdSpec.color[1], 20);
        EXPECT_EQ(gThresholdSpec.color[2], 30);
        // Its "Other..." entry reaches the colour dialog, and the choice is stored.
        ASSERT_TRUE(color->HasOtherButton());
        // Takes the place of the colour dialog: it writes the chosen colour and returns true for
        // accepted. It is removed right after the one call that needs it.
        SetColorDialogHook([](COLORREF, COLORREF& c) {
            c = RGB(70, 80, 90);
            return true;
        });
        color->ChooseOtherColor();
        SetColorDialogHook(nullptr);
        EXPECT_EQ(gThresholdSpec.color[0], 70);
        EXPECT_EQ(gThresholdSpec.color[2], 90);
        // Entry 1 hides the colour button again but must not lose the colour, which is checked
        // after OK.
        combo->SetCurSel(1);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(245, CBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(245)));
        EXPECT_EQ(gThresholdSpec.mode, 2);
        EXPECT_FALSE(Visible(d, 1297));
        Click(d, IDOK);
    });
    EXPECT_EQ(gThresholdSpec.mode, 2);
    EXPECT_EQ(gThresholdSpec.color[2], 90);
    // The next dialog opens in the stored mode; Cancel puts back a changed mode.
    RunImage("CTresholdDialog", action.get(), [&](CWholeFontDialog& d) {
        auto* combo = dynamic_cast<CComboBox*>(d.GetDlgItem(245));
        EXPECT_EQ(combo->GetCurSel(), 1);
        combo->SetCurSel(2);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(245, CBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(245)));
        EXPECT_EQ(gThresholdSpec.mode, 3);
    });
    // The callback changed the mode to 3 without clicking OK, so the 2 kept by the first dialog
    // has to be back.
    EXPECT_EQ(gThresholdSpec.mode, 2);
}

TEST_F(FilterDialog, FillColourAlphaFollowsTheOpacity)
{
    // The colour holds alpha in its top byte, then red, green and blue, so this is opaque black.
    EXPECT_EQ(uint32_t(gFillColor), 0xFF000000u);
    const int answer = RunImage("CFillContourDialog", action.get(), [&](CWholeFontDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1384), "255");
        EXPECT_EQ(SliderPos(d, 1366), 255);
        Type(d, 1384, "128");
        EXPECT_EQ(gFillOpacity, 128);
        // An opacity of 128 is 0x80 in the top byte; the colour below it stays black.
        EXPECT_EQ(uint32_t(gFillColor), 0x80000000u);
        auto* color = dynamic_cast<CKitColorButton*>(d.GetDlgItem(1371));
        ASSERT_NE(color, nullptr);
        EXPECT_TRUE(color->HasOtherButton());
        color->SetColor(RGB(1, 2, 3));
        Click(d, 1371);
        // A new colour replaces the lower three bytes and keeps the alpha. Red 1 stands in the
        // higher byte here, whereas a COLORREF has it in the lowest.
        EXPECT_EQ(uint32_t(gFillColor), 0x80010203u);
        MoveSlider(d, 1366, 16);
        // The slider reaches the alpha as the edit does: 16 is 0x10.
        EXPECT_EQ(uint32_t(gFillColor), 0x10010203u);
        EXPECT_EQ(d.GetDlgItemText(1384), "16");
        Type(d, 1384, "999");
        // 999 is held to 255, which gives the alpha 0xFF.
        EXPECT_EQ(uint32_t(gFillColor), 0xFF010203u);
        Type(d, 1362, "-4");
        Type(d, 1364, "7");
        // The shifts are signed, so -4 is stored as typed.
        EXPECT_EQ(gFillShiftX, -4);
        EXPECT_EQ(gFillShiftY, 7);
        EXPECT_TRUE(d.IsPreviewPending());
        Click(d, IDOK);
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(uint32_t(gFillColor), 0xFF010203u);
    // Cancel puts colour, opacity and shifts back.
    RunImage("CFillContourDialog", action.get(), [&](CWholeFontDialog& d) {
        EXPECT_EQ(d.GetDlgItemText(1362), "-4");
        Type(d, 1384, "10");
        Type(d, 1362, "3");
        // 10 is 0x0A, and the alpha changes while the dialog is open. Leaving without OK must undo
        // colour and opacity together, since one is part of the other.
        EXPECT_EQ(uint32_t(gFillColor), 0x0A010203u);
    });
    EXPECT_EQ(uint32_t(gFillColor), 0xFF010203u);
    EXPECT_EQ(gFillOpacity, 255);
    EXPECT_EQ(gFillShiftX, -4);
}

TEST_F(FilterDialog, ColorizeControlsByModeNoiseAndAssignment)
{
    // Joins the choice of a list entry with its notification, and reports the id if the control is
    // not a combo box.
    auto select = [](CDialog& d, UINT id, int index) {
        auto* combo = dynamic_cast<CComboBox*>(d.GetDlgItem(id));
        ASSERT_NE(combo, nullptr) << id;
        combo->SetCurSel(index);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(id)));
    };
    // This file exists but holds a bitmap font, so the dialog has to turn it down for its contents
    // and not for a missing path.
    const std::filesystem::path notAPicture = std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf";
    // The chooser is static and refers to the local path, so it is cleared after the dialog.
    CColorizeDialog::SetFileChooser([&]() { return notAPicture; });
    const int answer = RunImage("CColorizeDialog", action.get(), [&](CWholeFontDialog& d) {
        EXPECT_EQ(dynamic_cast<CComboBox*>(d.GetDlgItem(1416))->GetCount(), 4);
        EXPECT_EQ(dynamic_cast<CComboBox*>(d.GetDlgItem(1421))->GetCount(), 11);
        EXPECT_EQ(dynamic_cast<CComboBox*>(d.GetDlgItem(1421))->GetCurSel(), 2);
        auto* newColor = dynamic_cast<CKitColorButton*>(d.GetDlgItem(1427));
        ASSERT_NE(newColor, nullptr);
        EXPECT_TRUE(newColor->HasOtherButton());
        EXPECT_TRUE(dynamic_cast<CKitColorButton*>(d.GetDlgItem(1302))->HasOtherButton());
        EXPECT_EQ(newColor->GetColor(), RGB(255, 0, 0));
        // Mode "Color" without noise.
        for (UINT id : {1427u, 1428u, 1429u})
            EXPECT_TRUE(Visible(d, id)) << id;
        // With noise off and the mode at its first entry, the noise, picture and assignment colour
        // controls must all be hidden.
        for (UINT id : {1423u, 1424u, 1430u, 1431u, 1432u, 1433u, 1417u, 1419u, 1421u, 1302u, 1298u})
            EXPECT_FALSE(Visible(d, id)) << id;
        Toggle(d, 1429);
        EXPECT_EQ(gColorizeAddNoise, 1);
        for (UINT id : {1423u, 1424u, 1430u, 1431u, 1432u, 1433u, 1435u})
            EXPECT_TRUE(Visible(d, id)) << id;
        // Each channel check beside its red, green or blue swatch.
        for (const auto& [swatch, picture] : {std::pair{1308u, 788u}, {1309u, 789u}, {1310u, 790u}})
            EXPECT_EQ(ShowsPicture(d.GetDlgItemWidget(swatch), picture), "") << swatch;
        Type(d, 1424, "300");
        // The noise amount stops at 255.
        EXPECT_EQ(gColorizeAmount, 255);
        Toggle(d, 1431);
        // 5 is 4 + 1: after the toggle of 1431 the bit of value 2 is clear and the bits on both
        // sides of it are set.
        EXPECT_EQ(ColorizeNoiseFlags(), 5);
        // Assign by colour shows the colour and its picker.
        select(d, 1416, 2);
        // Stored as index plus one again, so entry 2 is kept as 3.
        EXPECT_EQ(gColorizeAssignBy, 3);
        EXPECT_TRUE(Visible(d, 1302));
        EXPECT_TRUE(Visible(d, 1298));
        newColor->SetColor(RGB(0, 128, 255));
        Click(d, 1427);
        EXPECT_EQ(gColorizeNewColor[1], 128);
        EXPECT_EQ(gColorizeNewColor[2], 255);
        // Mode "Picture": the picture's controls only.
        select(d, 257, 1);
        EXPECT_EQ(gColorizeMode, 2);
        for (UINT id : {1417u, 1418u, 1419u, 1421u, 1422u})
            EXPECT_TRUE(Visible(d, id)) << id;
        for (UINT id : {1427u, 1429u, 1423u, 1430u})
            EXPECT_FALSE(Visible(d, id)) << id;
        // A file that is no picture changes nothing.
        Click(d, 1417);
        // A failed load must leave the picture, its path and the shown name untouched together, so
        // that they still agree.
        EXPECT_EQ(gColorizePicture, nullptr);
        EXPECT_TRUE(gColorizePicturePath.empty());
        EXPECT_EQ(d.GetDlgItemText(1419), "");
        // Entry 6 is stored as 7, which is checked once OK has closed the dialog.
        select(d, 1421, 6);
        Click(d, IDOK);
    });
    CColorizeDialog::SetFileChooser(nullptr);
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(gColorizeAlignment, 7);
    EXPECT_EQ(gColorizeMode, 2);
    // Cancel puts the mode back.
    RunImage("CColorizeDialog", action.get(), [&](CWholeFontDialog& d) {
        // Goes back to the first mode without OK, so the 2 kept by the dialog before must return.
        select(d, 257, 0);
        EXPECT_EQ(gColorizeMode, 1);
    });
    EXPECT_EQ(gColorizeMode, 2);
}

// The preview of a filter dialog is the action's: Threshold at level 50 by
// luminosity on a black-and-white image gives back black where it was black.
TEST_F(FilterDialog, ThresholdPreviewOfTheImage)
{
    // The preview comes from the action given to the dialog, so the fixture's adjust action would
    // not do here.
    CImageTresholdAction threshold(target.get());
    RunImage("CTresholdDialog", &threshold, [&](CWholeFontDialog& d) {
        PreviewNow(d);
        CPixMap* preview = d.GetPreviewImage();
        ASSERT_NE(preview, nullptr);
        // The preview's rectangle need not start at 0, 0, so pixels are read relative to its
        // corner.
        const PixRect b = preview->Bounds();
        ASSERT_EQ(b.Width(), 4);
        ASSERT_EQ(b.Height(), 3);
        const char* rows[] = {"#..#", ".##.", "...."};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x) {
                const uint32_t c = preview->GetPixelColor(b.left + x, b.top + y);
                // Red alone decides, since the picture is black and white. The alpha must be at
                // least 128 too, or a transparent pixel with zero colour would count as black.
                const bool dark = ((c >> 16) & 0xFF) < 128 && (c >> 24) >= 128;
                EXPECT_EQ(dark, rows[y][x] == '#') << x << "," << y << " " << std::hex << c;
            }
    });
}
} // namespace
