// The Custom Filter dialog: its nine weights and its scale, typed values
// held to their ranges, the slider and the edit following each other, the
// preview of the filter they make, OK keeping and Cancel restoring them, and
// the dialog opened for a font action and for an image action.
#include "tests/fontviews/ActionDialogTestSupport.h"

#include <algorithm>
#include <array>

#include "bmpfont/CBmpFont.h"
#include "fontdoc/CFontFilterActions.h"
#include "fontviews/CFilterDialog.h"

using namespace actiondlg_test;

namespace
{
// Opens the custom filter dialog through RunImage or RunFont with a callback that types, moves
// sliders and clicks while the dialog is up, then compares the global kernel and scale with what
// was entered. Checks inside the callback see values stored while the dialog is still open; checks
// after it see what OK or Cancel left. The fixture builds a picture, a target on that picture and
// an action on that target, in this order because each takes a pointer to the one before. Kernel()
// copies the nine global weights so that a whole matrix can be compared or remembered at once.
std::array<int16_t, 9> Kernel()
{
    std::array<int16_t, 9> k{};
    std::copy(gCustomFilterKernel, gCustomFilterKernel + 9, k.begin());
    return k;
}

class CustomFilterDialog : public ActionDialogFixture
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }
    void SetUp() override
    {
        ActionDialogFixture::SetUp();
        // An 8-bit grey picture with a mid-grey square in it.
        image = std::make_unique<CPixMap>(PixRect{0, 0, 12, 10}, 32, nullptr, 0, nullptr, false);
        // The square covers x 3 to 7 and y 2 to 6, so white surrounds it on all sides and a 3 by 3
        // kernel meets flat grey, flat white and the edges between them.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x)
                image->SetPixel(x, y, x >= 3 && x < 8 && y >= 2 && y < 7 ? 0xFF606060u : 0xFFFFFFFFu);
        target = std::make_unique<CImageActionTarget>(image.get(), nullptr, nullptr, 1, 0, 0, 0);
        action = std::make_unique<CImageCustomFilterAction>(target.get());
    }
    // The order of these members matters: they are destroyed in reverse, so the action goes before
    // its target and the target before the image it points to.
    std::unique_ptr<CPixMap> image;
    std::unique_ptr<CImageActionTarget> target;
    std::unique_ptr<CImageAction> action;
};
} // namespace

TEST_F(CustomFilterDialog, OpensWithTheStoredMatrixAndScale)
{
    const std::array<int16_t, 9> start{0, 1, 0, 1, 4, 1, 0, 1, 0};
    EXPECT_EQ(Kernel(), start);
    RunImage("CFilterDialog", action.get(), [&](CWholeFontDialog& d) {
        EXPECT_STREQ(d.GetWindowText().c_str(), "Custom Filter");
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(d.GetDlgItemText(CFilterDialog::kKernelEdits[i]), std::to_string(start[size_t(i)])) << i;
        EXPECT_EQ(d.GetDlgItemText(CFilterDialog::kIdScaleEdit), "0");
        EXPECT_EQ(SliderPos(d, CFilterDialog::kIdScaleSlider), 0);
    });
}

TEST_F(CustomFilterDialog, ScaleIsHeldToItsRangeAndFollowsTheSlider)
{
    const struct
    {
        const char* typed;
        int32_t stored;
        const char* shown;
    } cases[] = {{"250", 100, "100"}, {"-250", -100, "-100"}, {"99", 99, "99"}, {"-7", -7, "-7"}};
    // No reset between the cases: each OK leaves its value as the next dialog's start, so "-250"
    // is typed over the 100 kept from "250".
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typed);
        const int answer = RunImage("CFilterDialog", action.get(), [&](CWholeFontDialog& d) {
            Type(d, CFilterDialog::kIdScaleEdit, c.typed);
            // The value is stored as soon as it is typed, before OK is clicked.
            EXPECT_EQ(gCustomFilterScale, c.stored);
            EXPECT_EQ(d.GetDlgItemText(CFilterDialog::kIdScaleEdit), c.shown);
            EXPECT_EQ(SliderPos(d, CFilterDialog::kIdScaleSlider), c.stored);
            EXPECT_TRUE(d.IsPreviewPending());
            Click(d, IDOK);
        });
        EXPECT_EQ(answer, IDOK);
        EXPECT_EQ(gCustomFilterScale, c.stored);
    }
    // The other direction: a moved slider has to write both the stored scale and the text of the
    // edit.
    RunImage("CFilterDialog", action.get(), [&](CWholeFontDialog& d) {
        MoveSlider(d, CFilterDialog::kIdScaleSlider, 42);
        EXPECT_EQ(gCustomFilterScale, 42);
        EXPECT_EQ(d.GetDlgItemText(CFilterDialog::kIdScaleEdit), "42");
        Click(d, IDOK);
    });
    EXPECT_EQ(gCustomFilterScale, 42);
}

TEST_F(CustomFilterDialog, TypedWeightsMakeThePreviewAndCancelPutsThemBack)
{
    // Each weight differs from the one the dialog opens with, so an edit that was not stored would
    // show in the comparison.
    const std::array<int16_t, 9> sharpen{-1, -1, -1, -1, 9, -1, -1, -1, -1};
    // Taken before the dialog opens, because typing changes the global weights at once.
    const std::array<int16_t, 9> start = Kernel();
    RunImage("CFilterDialog", action.get(), [&](CWholeFontDialog& d) {
        for (int i = 0; i < 9; ++i)
            Type(d, CFilterDialog::kKernelEdits[i], std::to_string(sharpen[size_t(i)]));
        EXPECT_EQ(Kernel(), sharpen);
        EXPECT_TRUE(d.IsPreviewPending());
        PreviewNow(d);
        const CPixMap* preview = d.GetPreviewImage();
        ASSERT_NE(preview, nullptr);
        // The preview is the picture through that kernel.
        CPixMap expected(*image, true);
        // The filter runs on a copy, so the dialog's own picture stays as it was. The 0 equals the
        // scale the dialog opens with, which this test leaves alone.
        expected.ApplyCustomFilter(expected, sharpen.data(), 0, 3);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 12; ++x)
                ASSERT_EQ(preview->GetPixel(preview->Bounds().left + x, preview->Bounds().top + y),
                          expected.GetPixel(x, y))
                    << x << "," << y;
        // A weight beyond 16 bits is held to them, not wrapped.
        Type(d, CFilterDialog::kKernelEdits[4], "40000");
        // Wrapping to 16 bits would have given 40000 - 65536 = -25536 instead of the limit 32767.
        EXPECT_EQ(gCustomFilterKernel[4], 32767);
        Click(d, IDCANCEL);
    });
    // All nine weights must return, including the middle one that was changed twice.
    EXPECT_EQ(Kernel(), start);
    // OK keeps them.
    RunImage("CFilterDialog", action.get(), [&](CWholeFontDialog& d) {
        Type(d, CFilterDialog::kKernelEdits[0], "-3");
        Click(d, IDOK);
    });
    EXPECT_EQ(gCustomFilterKernel[0], -3);
}

TEST_F(CustomFilterDialog, OpensForTheFontActionOnItsSampleGlyph)
{
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(8);
    auto* g = new CGlyph();
    g->SetBBox(4, 4, 4, 0);
    g->SetDepth(8);
    // The cast keeps the low eight bits of each product: index 19 gives 247, index 20 gives 260
    // and so 4.
    for (uint32_t i = 0; i < g->GetBitmapSize(); ++i)
        g->GetBitmap()[i] = static_cast<uint8_t>(i * 13);
    font->AppendGlyph(g);
    CCustomFilterAction fontAction(true, font.get());
    const int answer = RunFont("CFilterDialog", &fontAction, [&](CWholeFontDialog& d) {
        EXPECT_TRUE(d.IsFontMode());
        // The font holds just this one glyph, so the sample has to be it.
        EXPECT_EQ(d.GetSampleGlyph(), font->GetGlyph(0));
        // The font dialog offers "Apply to all glyphs in the font".
        EXPECT_TRUE(Visible(d, kIdWholeFontCheck));
        Click(d, IDOK);
    });
    EXPECT_EQ(answer, IDOK);
}
