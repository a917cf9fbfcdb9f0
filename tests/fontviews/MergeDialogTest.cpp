// The Blend Fonts dialog: the open fonts in both lists starting at the
// current one, the opacity clamped as typed, the shifts clamped on OK,
// Cancel putting the choices back, and a blend run from the font window.
#include "tests/fontviews/ActionDialogTestSupport.h"
#include "tests/fontviews/FontViewChartFixture.h"
#include "tests/ui/FontCellChartTestSupport.h"

#include "fontdoc/CMergeAction.h"
#include "fontdoc/FontOutlineCommands.h"
#include "fontviews/CMergeDialog.h"
#include "platform/CComboBox.h"

using namespace actiondlg_test;
using namespace fontview_test;

namespace
{
// Opens a document for a new font, as the application does.
class OpeningServices : public chart_test::DocServices
{
public:
    // A blend into a new font needs a document for it, and the last test finds that document in
    // AllDocuments.
    LDocument* CreateFontDocument(CFontHandler& handler) override { return CFontDocument::Create(handler); }
};

// Runs the blend dialog over one or two open chart windows. The gBlend choices are globals that
// outlive a dialog, so they are reset on both sides of each test.
class MergeDialog : public ActionDialogFixture
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }
    void SetUp() override
    {
        ActionDialogFixture::SetUp();
        InstallDrawResources(nullptr);
        SetFontDocServices(&mServices);
        // The former application services are kept and put back in TearDown.
        mOldApp = SetAppServices(&mApp);
        ResetBlendParameters();
    }
    void TearDown() override
    {
        // The windows close while the services they were opened with are still installed.
        second.Close();
        chart.Close();
        ResetBlendParameters();
        SetAppServices(mOldApp);
        SetFontDocServices(nullptr);
        ActionDialogFixture::TearDown();
    }
    OpeningServices mServices;
    RecordingServices mApp;
    IAppServices* mOldApp = nullptr;
    static CComboBox* Combo(CWholeFontDialog& d, UINT id) { return dynamic_cast<CComboBox*>(d.GetDlgItem(id)); }
    static void Choose(CWholeFontDialog& d, UINT id, int index)
    {
        Combo(d, id)->SetCurSel(index);
        // Setting the selection from code sends no notice, so the CBN_SELCHANGE a user's pick
        // would cause is sent by hand, with the id in the low word and the code in the high one.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(id)));
    }
    static void ChooseRadio(CWholeFontDialog& d, UINT id)
    {
        // The button is checked before the click, so the click's handler already finds the new
        // choice.
        d.CheckRadioButton(kIdBlendByName, kIdBlendByUnicode, static_cast<int>(id));
        Click(d, id);
    }

    Chart chart;
    Chart second;
};

TEST_F(MergeDialog, OneOpenFontIsBothBackgroundAndForeground)
{
    chart.Open(kArrangeGlyphIndex);
    // Font 3 does not exist with one font open, so both choices must fall back to 1, which is
    // position 0 in the lists.
    gBlendBackground = gBlendForeground = 3;
    CMergeAction action(false, &chart.Font());
    const int answer = RunFont("CMergeDialog", &action, [&](CWholeFontDialog& d) {
        EXPECT_EQ(1, BlendBackgroundFonts().GetCount());
        ASSERT_NE(nullptr, Combo(d, kIdBlendBackground));
        EXPECT_EQ(1, Combo(d, kIdBlendBackground)->GetCount());
        EXPECT_EQ(0, Combo(d, kIdBlendBackground)->GetCurSel());
        EXPECT_EQ(0, Combo(d, kIdBlendForeground)->GetCurSel());
        EXPECT_EQ(18, Combo(d, kIdBlendMode)->GetCount());
        EXPECT_EQ(2, Combo(d, kIdBlendInto)->GetCount());
        EXPECT_FALSE(Visible(d, kIdWholeFontCheck));
        Type(d, kIdBlendOpacityEdit, "300");
        // Opacity is limited while typing: 300 is already 255 before OK.
        EXPECT_EQ(255, gBlendOpacity);
        Type(d, kIdBlendOpacityEdit, "128");
        EXPECT_EQ(128, SliderPos(d, kIdBlendOpacitySlider));
        // Shifts are limited on OK instead: 20000 becomes 10000, while -12 is in range and stays.
        Type(d, kIdBlendShiftX, "20000");
        Type(d, kIdBlendShiftY, "-12");
        ChooseRadio(d, kIdBlendByUnicode);
        Click(d, IDOK);
    });
    EXPECT_EQ(IDOK, answer);
    EXPECT_EQ(1, gBlendBackground);
    EXPECT_EQ(1, gBlendForeground);
    EXPECT_EQ(128, gBlendOpacity);
    EXPECT_EQ(10000, gBlendShiftX);
    EXPECT_EQ(-12, gBlendShiftY);
    EXPECT_EQ(2, gBlendMatchBy);
}

TEST_F(MergeDialog, CancelPutsTheChoicesBack)
{
    chart.Open(kArrangeGlyphIndex);
    CMergeAction action(false, &chart.Font());
    RunFont("CMergeDialog", &action, [&](CWholeFontDialog& d) {
        Type(d, kIdBlendShiftX, "7");
        ChooseRadio(d, kIdBlendByUnicode);
        Click(d, IDCANCEL);
    });
    // Zero shift and match mode 1 are the values ResetBlendParameters left before the dialog
    // opened.
    EXPECT_EQ(0, gBlendShiftX);
    EXPECT_EQ(1, gBlendMatchBy);
}

// Font > Blend in the second window, with the first font as the background
// chosen in the dialog, into a new font: a new window opens on a 32-bit copy
// of the first font; the two fonts stay as they were.
TEST_F(MergeDialog, BlendFromTheFontWindowIntoANewFont)
{
    chart.Open(kArrangeGlyphIndex);
    second.Open(kArrangeGlyphIndex);
    const int32_t before = LDocument::AllDocuments().GetCount();
    CDialog::SetModalHook([&](CDialog& dialog) {
        auto& d = dynamic_cast<CWholeFontDialog&>(dialog);
        // The dialog opens on the window's own font, the second, at position 1.
        EXPECT_EQ(2, Combo(d, kIdBlendBackground)->GetCurSel() + 1);
        Choose(d, kIdBlendBackground, 0);
        // Position 1 of the two targets is the new font.
        Choose(d, kIdBlendInto, 1);
        PreviewNow(d);
        EXPECT_NE(nullptr, d.GetPreviewGlyph());
        Click(d, IDOK);
    });
    CCmdUI ui(kCmdBlendFonts);
    second.document->UpdateCommandUI(ui);
    EXPECT_TRUE(ui.IsEnabled());
    EXPECT_TRUE(second.document->ExecuteCommand(kCmdBlendFonts, 0));
    CDialog::SetModalHook(nullptr);
    ASSERT_EQ(before + 1, LDocument::AllDocuments().GetCount());
    // AllDocuments counts from 1, so the added document is at before + 1; the ASSERT on the count
    // guards this access.
    auto* made = dynamic_cast<CFontDocument*>(LDocument::AllDocuments()[before + 1]);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(32, made->GetFont()->GetDepth());
    EXPECT_EQ(chart.Font().GetGlyphCount(), made->GetFont()->GetGlyphCount());
    EXPECT_EQ(1, second.Font().GetDepth());
    // The result went into the new document, so the second font has nothing to undo.
    EXPECT_EQ(0, second.document->GetUndoList().GetCount());
    // The list of fonts is filled only while the dialog runs.
    EXPECT_EQ(0, BlendBackgroundFonts().GetCount());
    // TearDown closes only chart and second, so this document is closed here.
    made->CloseDocument();
}
} // namespace
