// The naming, Unicode and metrics dialogs: what they show on opening, what
// they store from their controls, the coupled start code and Unicode range
// of Assign Unicode, the focus shortcuts of Generate Metrics, and Cancel.
#include "tests/fontviews/ActionDialogTestSupport.h"

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CUnicodeRangeArray.h"
#include "fontdoc/CAssignUnicodeAction.h"
#include "fontdoc/CFontMetricsGenerateAction.h"
#include "fontdoc/CFontSidebearingsAdjustAction.h"
#include "fontdoc/CFontWidthAdjustAction.h"
#include "fontdoc/CMakeNamesFromUnicode.h"
#include "fontdoc/GlyphInfoParameters.h"
#include "fontviews/CGlyphInfoDialogs.h"
#include "platform/CComboBox.h"
#include "tests/common/WindowTestSupport.h"

using namespace actiondlg_test;

namespace
{
// The tests share this fixture because the dialogs keep their choices in global parameters: a
// dialog opens with the current values, its controls write into them, and a test reads them once
// RunFont has returned. The globals are reset on both sides of a test, so what one test stores
// cannot become the opening state of the next.
class GlyphInfoDialog : public ActionDialogFixture
{
protected:
    void SetUp() override
    {
        ActionDialogFixture::SetUp();
        LoadTestCatalogues();
        // The opening checks, such as "0000" for the start code or "uni" for the prefix, rest on
        // this reset having run before a dialog is created.
        ResetGlyphInfoParameters();
        font = std::make_unique<CBmpFont>();
        font->SetDepth(1);
        auto* g = new CGlyph("A");
        g->SetBBox(3, 3, 3, 0);
        g->SetDepth(1);
        g->AddUnicode(0x41);
        font->AppendGlyph(g);
    }
    void TearDown() override
    {
        ResetGlyphInfoParameters();
        ActionDialogFixture::TearDown();
    }
    static CComboBox& Combo(CDialog& d, UINT id)
    {
        auto* combo = dynamic_cast<CComboBox*>(d.GetDlgItem(id));
        EXPECT_NE(nullptr, combo) << id;
        return *combo;
    }
    // Selects a row and then sends CBN_SELCHANGE by hand: under Win32 rules a selection made by
    // code raises no notification, so the dialog's handler would not run on SetCurSel alone.
    static void Choose(CDialog& d, UINT id, int index)
    {
        Combo(d, id).SetCurSel(index);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(id)));
    }
    // Sends the notification that an edit field got the focus, without moving the real focus, so
    // the result does not depend on which window is active during the run.
    static void Focus(CDialog& d, UINT id)
    {
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_SETFOCUS), LPARAM(d.GetDlgItemWidget(id)));
    }
    // The actions hold work on this font through a plain pointer. They are locals of the test
    // bodies, so they are gone before the fixture releases it.
    std::unique_ptr<CBmpFont> font;
};

// The first listed range that holds the code, searched from the last.
int ListedPositionOf(uint16_t code) { return CUnicodeRangeArray::Global()->FindContaining(code, true); }

TEST_F(GlyphInfoDialog, AssignUnicodeCouplesTheStartAndTheRange)
{
    CAssignUnicodeAction action(true, font.get());
    const int answer = RunFont("CAssignUnicodeDialog", &action, [&](CWholeFontDialog& d) {
        EXPECT_EQ("Assign Unicode Codepoints", d.GetWindowText());
        // No preview: its zoom buttons stay hidden, its pane past the edge.
        for (UINT id : {kIdZoomIn, kIdZoomOut, kIdZoomLabel})
            EXPECT_FALSE(Visible(d, id)) << id;
        ASSERT_NE(d.GetPreviewView(), nullptr);
        // The window rectangle is in screen coordinates and has to be converted before its left
        // edge can be compared with the client area.
        CRect pane = d.GetPreviewView()->GetWindowRect();
        d.ScreenToClient(&pane);
        EXPECT_GE(pane.left, d.GetClientRect().right);
        EXPECT_EQ("0000", d.GetDlgItemText(1351));
        // List positions count from 1 and combo rows from 0, hence the minus one: position 1 is
        // row 0.
        EXPECT_EQ(ListedPositionOf(0) - 1, Combo(d, 248).GetCurSel());
        EXPECT_EQ(3, Combo(d, 1352).GetCount());
        EXPECT_EQ(0, Combo(d, 1352).GetCurSel());
        // No range whose name begins with a space is listed.
        EXPECT_EQ(int(CUnicodeRangeArray::Global()->TopLevelNames().size()), Combo(d, 248).GetCount());
        Type(d, 1351, "0410");
        // The global changes while the dialog is still open, before OK is pressed.
        EXPECT_EQ(0x410, gAssignUnicodeStart);
        EXPECT_EQ(ListedPositionOf(0x410) - 1, Combo(d, 248).GetCurSel());
        // Not hexadecimal: the start stays.
        Type(d, 1351, "zz");
        EXPECT_EQ(0x410, gAssignUnicodeStart);
        // A range writes its first code.
        const int other = ListedPositionOf(0x20AC);
        Choose(d, 248, other - 1);
        // The position goes into Find unchanged; the shift by one belongs to the combo row alone.
        const uint16_t first = CUnicodeRangeArray::Global()->Find(other, true)->first;
        EXPECT_EQ(first, gAssignUnicodeStart);
        // A 16-bit code prints as four hexadecimal digits, so 0x41 becomes "0041"; with the
        // terminator that takes five of the eight bytes.
        char text[8];
        std::snprintf(text, sizeof text, "%.4X", first);
        EXPECT_EQ(text, d.GetDlgItemText(1351));
        // Row 2 is the third choice and is stored as 3, which is checked after the dialog has
        // ended.
        Choose(d, 1352, 2);
        Click(d, IDOK);
    });
    EXPECT_EQ(IDOK, answer);
    EXPECT_EQ(3, gAssignUnicodeNames);
}

TEST_F(GlyphInfoDialog, GenerateNamesSourceAndPrefix)
{
    CMakeNamesFromUnicode action(true, font.get());
    RunFont("CMakeNamesFromUnicodeDialog", &action, [&](CWholeFontDialog& d) {
        EXPECT_EQ("Generate  Names", d.GetWindowText());
        EXPECT_EQ(1, d.IsDlgButtonChecked(1349));
        EXPECT_EQ(0, d.IsDlgButtonChecked(1348));
        EXPECT_EQ("uni", d.GetDlgItemText(1350));
        EXPECT_FALSE(Visible(d, kIdPreviewFrame));
        for (UINT id : {kIdZoomIn, kIdZoomOut, kIdZoomLabel})
            EXPECT_FALSE(Visible(d, id)) << id;
        // Both buttons are set because CheckDlgButton, as in Win32, changes the one it is given
        // and does not clear its neighbour.
        d.CheckDlgButton(1349, 0);
        d.CheckDlgButton(1348, 1);
        Type(d, 1350, "u");
        Click(d, IDOK);
    });
    EXPECT_EQ(1, gNamesSource);
    EXPECT_EQ("u", gNamesPrefix);
    // Cancel gives the values back.
    RunFont("CMakeNamesFromUnicodeDialog", &action, [&](CWholeFontDialog& d) {
        // These settings differ from the stored source and prefix in every field, so finding 1 and
        // "u" afterwards shows that Cancel kept them out.
        d.CheckDlgButton(1348, 0);
        d.CheckDlgButton(1349, 1);
        Type(d, 1350, "x");
        Click(d, IDCANCEL);
    });
    EXPECT_EQ(1, gNamesSource);
    EXPECT_EQ("u", gNamesPrefix);
}

TEST_F(GlyphInfoDialog, SidebearingsAndWidthRecords)
{
    CFontSidebearingsAdjustAction sidebearings(true, font.get());
    RunFont("CSidebearingsAdjustDialog", &sidebearings, [&](CWholeFontDialog& d) {
        EXPECT_EQ("Adjust Sidebearings", d.GetWindowText());
        for (UINT id : {1411u, 1414u})
        {
            EXPECT_EQ(4, Combo(d, id).GetCount());
            EXPECT_EQ(1, Combo(d, id).GetCurSel()) << "Set to";
        }
        EXPECT_EQ("1", d.GetDlgItemText(1412));
        // Modes are stored as row plus one: row 2 here becomes leftMode 3, and row 3 of 1414
        // becomes rightMode 4.
        Choose(d, 1411, 2);
        Type(d, 1412, "4");
        // Row 1 is stored as leftUnit 1, without the shift the modes have. The right unit is not
        // touched and is expected to remain 2.
        Choose(d, 272, 1);
        Choose(d, 1414, 3);
        Type(d, 1413, "25");
        // An edit schedules a preview; this has to be asked before OK ends the dialog.
        EXPECT_TRUE(d.IsPreviewPending());
        Click(d, IDOK);
    });
    EXPECT_EQ(3, gSidebearingsAdjust.leftMode);
    EXPECT_EQ(4, gSidebearingsAdjust.leftValue);
    EXPECT_EQ(1, gSidebearingsAdjust.leftUnit);
    EXPECT_EQ(4, gSidebearingsAdjust.rightMode);
    EXPECT_EQ(25, gSidebearingsAdjust.rightValue);
    EXPECT_EQ(2, gSidebearingsAdjust.rightUnit);

    CFontWidthAdjustAction width(true, font.get());
    RunFont("CWidthAdjustDialog", &width, [&](CWholeFontDialog& d) {
        EXPECT_EQ("Adjust Width", d.GetWindowText());
        EXPECT_EQ("110", d.GetDlgItemText(1391));
        EXPECT_EQ(3, Combo(d, 274).GetCount());
        EXPECT_EQ(1, Combo(d, 274).GetCurSel()) << "Percents";
        // Unit and alignment are also stored as row plus one: row 2 gives 3, and row 3 in the next
        // line gives 4.
        Choose(d, 274, 2);
        Choose(d, 265, 3);
        Type(d, 1391, "700");
        Click(d, IDOK);
    });
    EXPECT_EQ(3, gWidthUnit);
    EXPECT_EQ(4, gWidthAlignment);
    EXPECT_EQ(700, gWidthValue);
}

TEST_F(GlyphInfoDialog, GenerateMetricsFocusShortcuts)
{
    CFontMetricsGenerateAction action(true, font.get());
    RunFont("CMetricsGenerateDialog", &action, [&](CWholeFontDialog& d) {
        EXPECT_EQ("Generate Metrics", d.GetWindowText());
        EXPECT_EQ(2, Combo(d, 264).GetCurSel());
        EXPECT_EQ(0, Combo(d, 270).GetCurSel());
        // Entering the percentage field implies that existing values are to be kept, so the combo
        // moves from row 0 to row 1 and the global follows without a selection by the user.
        Focus(d, 1409);
        EXPECT_EQ(1, Combo(d, 270).GetCurSel());
        EXPECT_EQ(1, gMetricsKeepExisting);
        // Entering a custom value switches the white space choice from row 2 to row 5, the custom
        // one.
        Focus(d, 1408);
        EXPECT_EQ(5, Combo(d, 264).GetCurSel());
        EXPECT_EQ(kMetricsWhiteSpaceCustom, gMetricsWhiteSpace);
        Type(d, 1408, "120");
        Type(d, 1309, "80");
        Type(d, 1409, "15");
        // This row is stored as it stands, 4 for row 4, unlike the modes and units of the
        // adjusting dialogs.
        Choose(d, 1410, 4);
        Click(d, IDOK);
    });
    EXPECT_EQ(120, gMetricsCustomA);
    EXPECT_EQ(80, gMetricsCustomB);
    EXPECT_EQ(15, gMetricsKeepPercent);
    EXPECT_EQ(4, gMetricsShapeInfluence);
}
} // namespace
