// The colour-mode dialog template: the depths and modes a derived dialog
// allows, the grays clamp, the adaptive entries and threshold controls of
// the extended options, and OK storing the choice into the options.
#include "tests/fontviews/ActionDialogTestSupport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/SAppOptions.h"
#include "bmpfont/ColorTableArray.h"
#include "fontviews/CFontColorModeDialog.h"
#include "platform/CComboBox.h"
#include "platform/ControlNotify.h"
#include "ui/controls/DialogUtilities.h"

using namespace actiondlg_test;

namespace
{
// The ID ties the registered template to the dialog: RegisterTestTemplate stores the template
// under it and TestDialog passes the same value to its base class, so the two uses must stay
// equal.
constexpr UINT kTestTemplate = 60421;

// Registers the template the first time a TestDialog is built; later dialogs find the flag set and
// reuse it. The control IDs are the ones the tests look up, so a control dropped from this list
// breaks the lookups as well as the dialog.
void RegisterTestTemplate()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    using namespace ActionDialogLayout;
    std::vector<DLGITEMDEF> items{ActionDialogLayout::Combo(kIdColorModeCombo, 60, 10, 110),
                                  Label("Colors:", 7, 30, 50, kIdColorDepthLabel),
                                  ActionDialogLayout::Combo(kIdColorDepthCombo, 60, 28, 110),
                                  Label("Color table:", 7, 48, 50, kIdColorTableLabel),
                                  ActionDialogLayout::Combo(kIdColorTableCombo, 60, 46, 110),
                                  ActionDialogLayout::Combo(kIdThresholdByCombo, 60, 64, 80),
                                  Button(kIdThresholdColor, "", 145, 64, 24, 12),
                                  Label("&Threshold:", 7, 84, 50, kIdThresholdLabel),
                                  Slider(kIdThresholdSlider, 60, 82, 80),
                                  Edit(kIdThresholdEdit, 145, 83, 30),
                                  {DlgItemKind::DefButton, IDOK, "OK", 60, 104, 50, 14, 0},
                                  Button(IDCANCEL, "Cancel", 115, 104, 50, 14)};
    RegisterDialogTemplate(DLGTEMPLATEDEF{kTestTemplate, "Colour mode", 200, 124, std::move(items)});
}

// A dialog of the template that refuses the depths it is told to.
class TestDialog : public CFontColorModeDialog<CDialog>
{
public:
    // The base class receives only the template ID here; the template itself is registered in the
    // body, still ahead of DoModal. An omitted predicate means that no depth is refused.
    TestDialog(bool extended, std::function<bool(int, bool)> allowed = {})
        : CFontColorModeDialog<CDialog>(kTestTemplate, nullptr), mAllowed(std::move(allowed))
    {
        RegisterTestTemplate();
        m_extendedOptions = extended;
    }
    // The empty predicate is tested first because calling an empty std::function throws.
    bool IsDepthAllowed(int depth, bool gray) override { return !mAllowed || mAllowed(depth, gray); }
    int32_t TablePosition() const { return m_tablePosition; }
    // The offered tables fill the combo from index 0, so this count is also the index of the first
    // adaptive entry when extended options are on.
    int32_t OfferedTables() const { return int32_t(m_tableIndexes.size()); }
    // Counts calls of OnColorChoiceChanged. A test expects exactly 1 after one selection, so
    // filling the controls at opening must not count as a change.
    int changes = 0;

protected:
    void OnColorChoiceChanged() override { ++changes; }

private:
    std::function<bool(int, bool)> mAllowed;
};

// Reads the texts of a combo in display order. If the control is missing or is no combo, the cast
// gives null and the list stays empty, so the comparison fails instead of crashing.
std::vector<std::string> Items(CDialog& d, UINT id)
{
    std::vector<std::string> out;
    auto* combo = dynamic_cast<CComboBox*>(d.GetDlgItem(id));
    for (int i = 0; combo && i < combo->GetCount(); ++i)
    {
        std::string t;
        combo->GetLBText(i, t);
        out.push_back(t);
    }
    return out;
}

int Selected(CDialog& d, UINT id) { return dynamic_cast<CComboBox*>(d.GetDlgItem(id))->GetCurSel(); }

// Setting the selection from code does not notify the dialog, as in Win32, so the CBN_SELCHANGE
// command a user's choice would cause is sent by hand: control ID in the low word, notification in
// the high word.
void Select(CDialog& d, UINT id, int index)
{
    dynamic_cast<CComboBox*>(d.GetDlgItem(id))->SetCurSel(index);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), LPARAM(d.GetDlgItemWidget(id)));
}

class ColorModeTemplate : public ActionDialogFixture
{
protected:
    void SetUp() override
    {
        ActionDialogFixture::SetUp();
        // Tables and options are created only if the process has none yet; the fixture then owns
        // them for the length of one test.
        if (!ColorTableArray::Global())
        {
            tables = std::make_unique<ColorTableArray>();
            tables->AddStandardTables();
        }
        if (!SAppOptions::Current())
            options = std::make_unique<SAppOptions>();
        // The options object is shared, and the tests write mode, depth and table into it, so each
        // test starts again from the defaults.
        SAppOptions::Current()->SetDefaults();
    }
    // Runs the dialog modally with the body called from the hook inside DoModal, so the body works
    // on live controls. The result is IDOK if the body called OnOK.
    static intptr_t Run(TestDialog& dialog, const std::function<void(TestDialog&)>& body)
    {
        CDialog::SetModalHook([&](CDialog& d) {
            // A Qt child widget counts as visible only once its window is shown, so this has to
            // come before the body checks visibility.
            if (QWidget* w = d.GetSafeHwnd())
                w->show();
            body(dialog);
            // A body that only looks at the dialog leaves it open; cancelling here lets DoModal
            // return.
            if (!d.IsEnded())
                d.OnCancel();
        });
        const intptr_t answer = dialog.DoModal();
        // The hook captures locals of this call by reference and must not outlive it.
        CDialog::SetModalHook(nullptr);
        return answer;
    }
    std::unique_ptr<ColorTableArray> tables;
    std::unique_ptr<SAppOptions> options;
};
} // namespace

// Grays stored with 16 bits open at 256 grays; OK stores mode, depth, table
// and quality into the options.
TEST_F(ColorModeTemplate, GraysAtSixteenBitsOpenAt256GraysAndOkStoresTheChoice)
{
    SAppOptions& o = *SAppOptions::Current();
    o.ColorMode = 2;
    // Slot 8 holds the depth in bits. Grays stop at 8 bits, so 16 is expected to open as 8, the
    // third entry of the depth combo.
    o.BDFDefaults[8] = 16;
    o.ColorTable = 1;
    TestDialog dialog(false);
    EXPECT_EQ(IDOK, Run(dialog, [](TestDialog& d) {
                  EXPECT_EQ(d.ColorMode(), 2);
                  EXPECT_EQ(d.Depth(), 8);
                  EXPECT_EQ(Items(d, kIdColorDepthCombo),
                            (std::vector<std::string>{"4 (2 bits)", "16 (4 bits)", "256 (8 bits)"}));
                  EXPECT_EQ(Selected(d, kIdColorDepthCombo), 2);
                  EXPECT_EQ(d.GetDlgItemText(kIdColorDepthLabel), "Grays:");
                  EXPECT_EQ(d.GetDlgItemText(kIdColorTableLabel), "Grays table:");
                  EXPECT_FALSE(Visible(d, kIdThresholdSlider)) << "no extended options";
                  // Index 1 is "16 (4 bits)", so the depth becomes 4.
                  Select(d, kIdColorDepthCombo, 1);
                  EXPECT_EQ(d.Depth(), 4);
                  EXPECT_EQ(d.changes, 1);
                  d.OnOK();
              }));
    EXPECT_EQ(o.ColorMode, 2);
    // The stored value is the number of bits, 4, not the 16 grays.
    EXPECT_EQ(o.BDFDefaults[8], 4);
    EXPECT_GE(o.ColorTable, 1);
}

// Refusing colour depth 2 drops "Color"; refusing gray depth 2 as well
// leaves black and white only, with the mode combo disabled.
TEST_F(ColorModeTemplate, RefusedDepthsRemoveTheirModes)
{
    SAppOptions::Current()->ColorMode = 3;
    SAppOptions::Current()->BDFDefaults[8] = 32;
    // All cases start from colour at 32 bits. With depths up to 8 allowed, colour stays and the
    // depth drops to 8. With only 1 bit allowed for colour, mode 3 disappears and the choice falls
    // to black and white, not to grays.
    const struct
    {
        std::function<bool(int, bool)> allowed;
        std::vector<std::string> modes;
        int32_t mode, depth;
    } cases[] = {
        {[](int d, bool) { return d <= 8; }, {"Black & White", "Grayscale", "Color"}, 3, 8},
        {[](int d, bool gray) { return gray || d == 1; }, {"Black & White", "Grayscale"}, 1, 1},
        {[](int d, bool) { return d == 1; }, {"Black & White"}, 1, 1},
    };
    for (const auto& c : cases)
    {
        // No case calls OnOK, and the expected values rely on the options still holding mode 3 and
        // 32 bits for the next dialog.
        TestDialog dialog(false, c.allowed);
        Run(dialog, [&](TestDialog& d) {
            EXPECT_EQ(Items(d, kIdColorModeCombo), c.modes);
            EXPECT_EQ(d.ColorMode(), c.mode);
            EXPECT_EQ(d.Depth(), c.depth);
            EXPECT_EQ(d.IsBlackAndWhiteOnly(), c.modes.size() == 1);
            EXPECT_EQ(d.GetDlgItem(kIdColorModeCombo)->IsWindowEnabled(), c.modes.size() > 1);
        });
    }
}

// Extended options: colours offer the three adaptive entries after the
// tables; black and white shows the threshold, its colour only by colour;
// a typed threshold is clamped to 0..100.
TEST_F(ColorModeTemplate, ExtendedOptionsOfferAdaptiveTablesAndTheThreshold)
{
    SAppOptions::Current()->ColorMode = 3;
    SAppOptions::Current()->BDFDefaults[8] = 8;
    TestDialog dialog(true);
    Run(dialog, [](TestDialog& d) {
        const std::vector<std::string> tables = Items(d, kIdColorTableCombo);
        ASSERT_GE(tables.size(), 4u);
        EXPECT_EQ(tables.back(), "Adaptive (fine quality)");
        EXPECT_EQ(int32_t(tables.size()), d.OfferedTables() + 3);
        // The last of the three adaptive entries: with 5 tables it would be index 7 of 8 entries.
        // It gives quality 3 and table index 0, while real tables count from 1.
        Select(d, kIdColorTableCombo, d.OfferedTables() + 2);
        EXPECT_TRUE(d.IsAdaptive());
        EXPECT_EQ(d.ColorTableIndex(), 0);
        EXPECT_EQ(d.Quality(), 3);
        Select(d, kIdColorTableCombo, 0);
        EXPECT_FALSE(d.IsAdaptive());
        EXPECT_GE(d.ColorTableIndex(), 1);
        EXPECT_FALSE(Visible(d, kIdThresholdSlider));
        EXPECT_TRUE(Visible(d, kIdColorTableCombo));

        // Entry 0 is black and white, which fixes the depth at 1 and the table index at 1 and
        // swaps the table controls for the threshold ones.
        Select(d, kIdColorModeCombo, 0);
        EXPECT_EQ(d.Depth(), 1);
        EXPECT_EQ(d.ColorTableIndex(), 1);
        for (UINT id : {kIdThresholdSlider, kIdThresholdByCombo, kIdThresholdEdit, kIdThresholdLabel})
            EXPECT_TRUE(Visible(d, id)) << id;
        EXPECT_FALSE(Visible(d, kIdColorDepthCombo));
        EXPECT_FALSE(Visible(d, kIdColorTableCombo));
        EXPECT_FALSE(Visible(d, kIdThresholdColor));
        EXPECT_EQ(Items(d, kIdThresholdByCombo), (std::vector<std::string>{"Luminosity", "Opacity", "Color"}));
        Select(d, kIdThresholdByCombo, 2);
        EXPECT_EQ(d.Threshold().mode, kThresholdColor);
        EXPECT_TRUE(Visible(d, kIdThresholdColor));
        // The clamped value must also be written back, so the edit field shows 100 and not the
        // typed 150.
        Type(d, kIdThresholdEdit, "150");
        EXPECT_EQ(d.Threshold().level, 100);
        EXPECT_EQ(d.GetDlgItemText(kIdThresholdEdit), "100");
        Type(d, kIdThresholdEdit, "30");
        EXPECT_EQ(d.Threshold().level, 30);

        Select(d, kIdColorModeCombo, 1);
        // Searching backwards from position 0 can match only at the start of the text, so npos
        // means that the last entry does not begin with "Adaptive".
        EXPECT_EQ(Items(d, kIdColorTableCombo).back().rfind("Adaptive", 0), std::string::npos)
            << "grays have no adaptive entries";
        EXPECT_FALSE(Visible(d, kIdThresholdSlider));
    });
}
