// The "Import Metrics File" dialog: its report and choices, the option bits
// each choice gives, the difference field, and what it hands the import.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontMetricsImportAction.h"
#include "metrics/DAFM.h"
#include "platform/CComboBox.h"
#include "tests/common/WindowTestSupport.h"

namespace
{
// Each test drives a real modal dialog without a user. It sets a modal hook before DoModal; the
// hook gets the open dialog, fills in its controls and presses a button, so that DoModal returns.
// The outcome is then read from the dialog's members, or from the import action when
// RunMetricsImportDialog opens the dialog. Messages go to a recording service for the length of a
// test, so an error text can be compared.
class MetricsImportDialog : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }
    void SetUp() override
    {
        TestApp();
        // The services replaced here are kept, because TearDown must put them back before
        // mMessages goes away with the fixture.
        mPrevious = SetAppServices(&mMessages);
    }
    void TearDown() override
    {
        // The hook is global and its lambdas capture locals of the test by reference, so it must
        // not outlive the test.
        CDialog::SetModalHook(nullptr);
        SetAppServices(mPrevious);
    }
    // The id must name a combo box: for any other control the cast gives null, and the dereference
    // is undefined.
    static CComboBox& Combo(CDialog& d, UINT id) { return *dynamic_cast<CComboBox*>(d.GetDlgItem(id)); }
    static std::vector<std::string> Texts(CComboBox& combo)
    {
        std::vector<std::string> out;
        for (int i = 0; i < combo.GetCount(); ++i) {
            std::string text;
            combo.GetLBText(i, text);
            out.push_back(text);
        }
        return out;
    }
    static void Press(CDialog& d, UINT id)
    {
        // Same message as a click: the id in the low word, BN_CLICKED in the high word and the
        // button's widget as LPARAM. It is handled before SendMessage returns, so a hook can check
        // the effect on its next line.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(d.GetDlgItemWidget(id)));
    }
    RecordingServices mMessages;
    IAppServices* mPrevious = nullptr;
};
} // namespace

TEST_F(MetricsImportDialog, ShowsTheReportAndOffersTheChoices)
{
    DAFM dialog;
    dialog.m_importResults = "Import of metrics file /x/a.afm was successful\r\n\r\nGlyphs found in the file: 4";
    CDialog::SetModalHook([](CDialog& d) {
        EXPECT_EQ("Import Metrics File", d.GetWindowText());
        // The edit shows the lines (its text has plain line feeds).
        EXPECT_EQ("Import of metrics file /x/a.afm was successful\n\nGlyphs found in the file: 4",
                  d.GetDlgItemText(DAFM::kResultsId));
        // The order matters as much as the wording, since the choice is made by index: entry 2 is
        // the "close to current" one that the other tests select.
        EXPECT_EQ((std::vector<std::string>{"Do nothing", "Replace all metrics in current font",
                                            "Replace only metrics that are close to current",
                                            "Replace only metrics that are thicker than in current font",
                                            "Replace only metrics that are wider than in source font"}),
                  Texts(Combo(d, DAFM::kMetricsId)));
        EXPECT_EQ((std::vector<std::string>{"Do nothing", "Completely replace kerning data in current font",
                                            "Add imported kerning data to the current font",
                                            "Add new kerning pairs but autokern them"}),
                  Texts(Combo(d, DAFM::kKerningId)));
        EXPECT_EQ(0, Combo(d, DAFM::kMetricsId).GetCurSel());
        EXPECT_EQ(0, Combo(d, DAFM::kKerningId).GetCurSel());
        EXPECT_EQ("10", d.GetDlgItemText(DAFM::kDifferenceId));
        // The other-data choice is never offered.
        EXPECT_FALSE(d.GetDlgItem(DAFM::kOtherId)->IsWindowVisible());
        EXPECT_FALSE(d.GetDlgItem(DAFM::kOtherId)->IsWindowEnabled());
        Press(d, IDOK);
    });
    EXPECT_EQ(IDOK, dialog.DoModal());
    EXPECT_EQ(0, dialog.m_importFlags);
    EXPECT_EQ(10u, dialog.m_allowedDifference);
}

TEST_F(MetricsImportDialog, EachChoiceGivesItsBits)
{
    const struct
    {
        // Indexes into the two combo boxes, in the order of the texts checked above.
        int metrics, kerning;
        uint16_t flags;
    } cases[] = {
        {0, 0, 0},
        {1, 0, kImportReplaceAllWidths},
        {2, 0, kImportReplaceClose},
        {3, 0, kImportReplaceNarrower},
        {4, 0, kImportReplaceWider},
        {0, 1, kImportReplaceKerning},
        {1, 2, kImportReplaceAllWidths | kImportAddKerning},
        // Autokerning the new pairs leaves the kerning as "Do nothing" does.
        {4, 3, kImportReplaceWider},
    };
    for (const auto& c : cases) {
        // A new dialog for each row, so that no flags are left over from the row before.
        DAFM dialog;
        CDialog::SetModalHook([&c](CDialog& d) {
            Combo(d, DAFM::kMetricsId).SetCurSel(c.metrics);
            Combo(d, DAFM::kKerningId).SetCurSel(c.kerning);
            Press(d, IDOK);
        });
        ASSERT_EQ(IDOK, dialog.DoModal());
        EXPECT_EQ(c.flags, dialog.m_importFlags) << c.metrics << " " << c.kerning;
    }
}

TEST_F(MetricsImportDialog, TheDifferenceFieldAsksForCloseMetricsAndAPositiveInteger)
{
    DAFM dialog;
    bool stayedOpen = false;
    CDialog::SetModalHook([&](CDialog& d) {
        // Starts from another choice than "close to current", so that index 2 below can only come
        // from the command.
        Combo(d, DAFM::kMetricsId).SetCurSel(1);
        d.SetDlgItemText(DAFM::kDifferenceId, "25");
        // Command 1301 picks "close to current" and keeps the typed value.
        d.SendMessage(WM_COMMAND, MAKEWPARAM(DAFM::kDifferenceId, 0), 0);
        EXPECT_EQ(2, Combo(d, DAFM::kMetricsId).GetCurSel());
        EXPECT_EQ("25", d.GetDlgItemText(DAFM::kDifferenceId));
        d.SetDlgItemText(DAFM::kDifferenceId, "ten");
        Press(d, IDOK);
        // Noted inside the hook, between the two presses: once DoModal has returned, a refused
        // first OK would look the same as an accepted one.
        stayedOpen = !static_cast<DAFM&>(d).IsEnded();
        d.SetDlgItemText(DAFM::kDifferenceId, "250");
        Press(d, IDOK);
    });
    ASSERT_EQ(IDOK, dialog.DoModal());
    EXPECT_TRUE(stayedOpen) << "a difference that is no number keeps the dialog open";
    // Exactly one message: "ten" is refused, and the 250 that follows adds none.
    EXPECT_EQ(mMessages.texts, std::vector<std::string>{"Please enter a positive integer."});
    EXPECT_EQ(kImportReplaceClose, dialog.m_importFlags);
    // The dialog hands on the percentage as typed, even above 100; the limit shows only in the
    // action's tolerance.
    EXPECT_EQ(250u, dialog.m_allowedDifference);
}

TEST_F(MetricsImportDialog, HandsTheImportItsOptionsAndTheReport)
{
    CBmpFont font;
    std::string shown;
    CDialog::SetModalHook([&](CDialog& d) {
        // Copied while the dialog is open, since this test holds no dialog object to ask
        // afterwards.
        shown = d.GetDlgItemText(DAFM::kResultsId);
        Combo(d, DAFM::kMetricsId).SetCurSel(2);
        Combo(d, DAFM::kKerningId).SetCurSel(2);
        d.SetDlgItemText(DAFM::kDifferenceId, "250");
        Press(d, IDOK);
    });
    CFontMetricsImportAction action(true, &font);
    SActionDialogRequest request;
    request.dialogName = kMetricsImportDialogName;
    // The request only points to the action, which must therefore live until the dialog has
    // returned.
    request.fontAction = &action;
    ASSERT_EQ(IDOK, RunMetricsImportDialog(request));
    EXPECT_EQ(kImportReplaceClose | kImportAddKerning, action.GetOptions());
    EXPECT_DOUBLE_EQ(1.0, action.GetTolerance()) << "250 % is limited to a tolerance of 1";
    EXPECT_EQ(action.GetResultsText(), shown);

    // Cancel leaves the action's options alone.
    CFontMetricsImportAction other(true, &font);
    // 20 is a percentage, which GetTolerance gives back as 0.2.
    other.SetOptions(kImportReplaceWider, 20);
    CDialog::SetModalHook([](CDialog& d) {
        // A choice is changed before Cancel, so options written back by mistake would show as
        // kImportReplaceAllWidths.
        Combo(d, DAFM::kMetricsId).SetCurSel(1);
        Press(d, IDCANCEL);
    });
    request.fontAction = &other;
    EXPECT_EQ(IDCANCEL, RunMetricsImportDialog(request));
    EXPECT_EQ(kImportReplaceWider, other.GetOptions());
    EXPECT_DOUBLE_EQ(0.2, other.GetTolerance());
}
