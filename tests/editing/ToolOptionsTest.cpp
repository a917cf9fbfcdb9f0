// The tool options panel: which controls each tool shows, the panel title,
// and the program-wide tool values it shows and changes.
#include <gtest/gtest.h>

#include <iterator>

#include "editing/tools/CDlgToolOptions.h"
#include "editing/tools/CToolOptions.h"
#include "editing/zoom/CZoomView.h"
#include "platform/CSpinButtonCtrl.h"
#include "tests/common/WindowTestSupport.h"

namespace {

class ToolOptions : public ::testing::Test
{
protected:
    // The tool values and the draw mode belong to the program and outlive a panel, so they are
    // reset or restored around each test to keep one test from affecting the next.
    void SetUp() override
    {
        TestApp();
        ResetToolOptions();
        m_savedDrawMode = CZoomView::GetCurrentDrawMode();
        // The panel writes its title into this parent window, where the tests read it back.
        host.CreateEx(0, "", "Frame", WS_OVERLAPPED, CRect(0, 0, 300, 200), nullptr, 0);
    }
    void TearDown() override
    {
        ResetToolOptions();
        CZoomView::SetCurrentDrawMode(m_savedDrawMode);
    }
    // Kept apart from SetUp so that a test can set program-wide values before the panel exists.
    void Make()
    {
        panel = std::make_unique<CDlgToolOptions>(&host);
        ASSERT_TRUE(panel->Create(IDD_TOOL_OPTIONS, &host));
    }
    bool Shown(UINT id)
    {
        CWnd* w = panel->GetDlgItem(int(id));
        // Asks for the control's own hidden state. The host is never shown, so isVisible would be
        // false for every control. A control that does not exist counts as not shown.
        return w && !w->GetSafeHwnd()->isHidden();
    }
    // Sends the notification a control would send to its panel. Tests change the control first and
    // then call this, so that the handler reads the new state. The code 0 is a button click; edit
    // fields need EN_CHANGE.
    void Command(UINT id, UINT code = 0)
    {
        CWnd* w = panel->GetDlgItem(int(id));
        panel->SendMessage(WM_COMMAND, MAKEWPARAM(id, code), LPARAM(w ? w->GetSafeHwnd() : nullptr));
    }

    // Declared before the panel, so it is destroyed after it and the panel's parent outlives the
    // panel.
    CWnd host;
    std::unique_ptr<CDlgToolOptions> panel;

private:
    int32_t m_savedDrawMode = 0;
};

} // namespace

TEST_F(ToolOptions, EachToolShowsItsControlsAndTitle)
{
    Make();
    struct Case
    {
        int32_t tool;
        const char* title;
        std::vector<UINT> shown;
    };
    // An id the panel does not know, such as 9999, gets the general title and none of the listed
    // controls.
    const std::vector<Case> cases = {
        {1438, "Magic Wand tool", {1296, 1297, 1298, 1299, 1287, 1288, 1305}},
        {1435, "Zoom tool", {32869, 32870, 32871, 32872}},
        {3305, "Pencil tool", {1290}},
        {3306, "Brush tool", {32865}},
        {3308, "Fill tool", {1287, 1288, 1305}},
        {3311, "Rectangle tool", {1289}},
        {3315, "Scale tool", {1291, 1292, 1304, 1227}},
        {3313, "Text tool", {}},
        {9999, "Tool Options", {}},
    };
    // The union of the lists above. A control missing here is not checked for any tool, so a new
    // one belongs in both places.
    const UINT all[] = {1296, 1297, 1298, 1299, 32869, 32870, 32871, 32872, 1227,
                        1291, 1292, 1304, 32865, 1287, 1288, 1305, 1290, 1289};
    for (const Case& c : cases) {
        // One panel goes through all the tools in turn, so a control left over from the tool
        // before is noticed too.
        panel->SetTool(c.tool);
        EXPECT_EQ(panel->GetCurrentTool(), c.tool);
        EXPECT_EQ(host.GetWindowText(), c.title);
        // These two draw mode buttons stay shown for every tool in the table, even the unknown
        // one.
        EXPECT_TRUE(Shown(3500)) << c.tool;
        EXPECT_TRUE(Shown(3501)) << c.tool;
        for (UINT id : all) {
            const bool expected = std::find(c.shown.begin(), c.shown.end(), id) != c.shown.end();
            EXPECT_EQ(Shown(id), expected) << "tool " << c.tool << " control " << id;
        }
    }
    // The panel's own caption stays the same; only the host's title follows the tool.
    EXPECT_EQ(panel->GetWindowText(), "Scale Options");
}

TEST_F(ToolOptions, MagicWandToleranceSpinnerRunsFromOneToHundred)
{
    Make();
    // The first SetTool is what makes the panel initialised; creating it is not enough.
    panel->SetTool(1438);
    EXPECT_TRUE(panel->IsInitialized());
    auto* spin = dynamic_cast<CSpinButtonCtrl*>(panel->GetDlgItem(1305));
    ASSERT_NE(spin, nullptr);
    int lower = 0, upper = 0;
    spin->GetRange(lower, upper);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 100);
    // The scale spinner has its range although the Magic Wand does not show it.
    auto* scale = dynamic_cast<CSpinButtonCtrl*>(panel->GetDlgItem(1304));
    ASSERT_NE(scale, nullptr);
    scale->GetRange(lower, upper);
    EXPECT_EQ(upper, 1000);
}

TEST_F(ToolOptions, ShowsTheProgramWideValues)
{
    // Set before the panel is made, so the fields can only show these values by reading them from
    // the program.
    SetToolTolerance(42);
    SetToolFillInterior(1);
    SetToolScale(1.5);
    Make();
    panel->SetTool(3308);
    EXPECT_EQ(panel->GetDlgItemText(1288), "42");
    // The values are loaded into all controls, including those the Fill tool keeps hidden, such as
    // 1289 and 1292.
    EXPECT_EQ(panel->IsDlgButtonChecked(1289), 1);
    EXPECT_EQ(panel->IsDlgButtonChecked(1290), 0);
    // The scale is shown with two decimals, so 1.5 reads "1.50".
    EXPECT_EQ(panel->GetDlgItemText(1292), "1.50");
    // The same tool again only reloads the values.
    SetToolAntialiased(1);
    SetToolTolerance(7);
    panel->SetTool(3308);
    EXPECT_EQ(panel->GetDlgItemText(1288), "7");
    EXPECT_EQ(panel->IsDlgButtonChecked(1290), 1);
    EXPECT_EQ(host.GetWindowText(), "Fill tool");
}

TEST_F(ToolOptions, ChangesGoToTheProgramWideValues)
{
    Make();
    panel->SetTool(3311);
    panel->CheckDlgButton(1289, 1);
    Command(1289);
    EXPECT_EQ(GetToolFillInterior(), 1);
    panel->CheckDlgButton(1290, 1);
    Command(1290);
    EXPECT_EQ(GetToolAntialiased(), 1);
    panel->CheckDlgButton(1289, 0);
    Command(1289);
    EXPECT_EQ(GetToolFillInterior(), 0);

    panel->SetTool(3308);
    panel->SetDlgItemText(1288, "37");
    Command(1288, EN_CHANGE);
    EXPECT_EQ(GetToolTolerance(), 37);
    // Integer arithmetic: 37 * 128 = 4736, and divided by 100 that gives 47.
    EXPECT_EQ(ToolToleranceLevel(), 37 * 128 / 100);
    // Text that is not a number stores 0 and the field shows it.
    panel->SetDlgItemText(1288, "abc");
    Command(1288, EN_CHANGE);
    EXPECT_EQ(GetToolTolerance(), 0);
    EXPECT_EQ(panel->GetDlgItemText(1288), "0");

    panel->SetTool(3315);
    panel->SetDlgItemText(1292, "2.25");
    Command(1292, EN_CHANGE);
    EXPECT_DOUBLE_EQ(GetToolScale(), 2.25);
    // Unlike the tolerance, a scale that is not a number is ignored and the last good value, 2.25,
    // stays.
    panel->SetDlgItemText(1292, "x");
    Command(1292, EN_CHANGE);
    EXPECT_DOUBLE_EQ(GetToolScale(), 2.25);
}

TEST_F(ToolOptions, StoreBeforeInitialisationDoesNothing)
{
    Make();
    // SetTool has not been called yet, so the controls do not hold the program's values. Storing
    // them now would overwrite those values, which is why the checked box must have no effect.
    ASSERT_FALSE(panel->IsInitialized());
    panel->CheckDlgButton(1289, 1);
    panel->StoreOptions();
    EXPECT_EQ(GetToolFillInterior(), 0);
}

TEST_F(ToolOptions, DrawModeFollowsTheViewsAndActsAsRadioButtons)
{
    CZoomView::SetCurrentDrawMode(0);
    Make();
    // The field runs opposite to the views' draw mode: mode 0 gives field 1 and checks 3501, while
    // mode 1 gives field 0, which goes with 3500.
    EXPECT_EQ(panel->GetDrawModeField(), 1);
    panel->SetTool(3305);
    EXPECT_EQ(panel->IsDlgButtonChecked(3501), 1);
    EXPECT_EQ(panel->IsDlgButtonChecked(3500), 0);
    // For a moment both buttons are checked; handling the command clears the other one.
    panel->CheckDlgButton(3500, 1);
    Command(3500);
    EXPECT_EQ(panel->GetDrawModeField(), 0);
    EXPECT_EQ(panel->IsDlgButtonChecked(3501), 0);
    EXPECT_EQ(panel->IsDlgButtonChecked(3500), 1);

    CZoomView::SetCurrentDrawMode(1);
    // Never created as a window, which shows that the field is already taken from the views in the
    // constructor.
    CDlgToolOptions second(&host);
    EXPECT_EQ(second.GetDrawModeField(), 0);
}

TEST_F(ToolOptions, CombineModeButtonsShowTheField)
{
    Make();
    panel->SetTool(1436);
    EXPECT_EQ(panel->IsDlgButtonChecked(1296), 1);
    panel->CheckDlgButton(1298, 1);
    Command(1298);
    // The field holds 0 for button 1296, 2 for 1298 and 4 for 1299.
    EXPECT_EQ(panel->GetCombineModeField(), 2);
    EXPECT_EQ(panel->IsDlgButtonChecked(1296), 0);
    EXPECT_EQ(panel->IsDlgButtonChecked(1298), 1);
    // A view changes the mode through the field (modifier keys).
    panel->SetCombineModeField(4);
    panel->ShowCombineMode(0);
    EXPECT_EQ(panel->IsDlgButtonChecked(1299), 1);
    EXPECT_EQ(panel->IsDlgButtonChecked(1298), 0);
    // With the argument 1 the field keeps its value as well.
    panel->ShowCombineMode(1);
    EXPECT_EQ(panel->GetCombineModeField(), 4);
}

TEST_F(ToolOptions, ButtonsHaveTheirTips)
{
    Make();
    panel->SetTool(1435);
    const struct
    {
        int id;
        const char* tip;
    } tips[] = {
        {3500, "Transparent"},     {3501, "Opaque"},   {1296, "New selection"},
        {1297, "Add to selection"}, {1298, "Subtract from selection"}, {1299, "Intersect with selection"},
        {32869, "Zoom In"},        {32870, "Zoom Out"}, {32871, "Fit to Window"},
        {32872, "Actual Pixels"},  {32865, "Tablet Options"}, {1227, "Auto Scale"},
    };
    // The count has to match the table, so a tip added to any further control fails here until it
    // is listed.
    EXPECT_EQ(panel->GetToolTip().GetToolCount(), int(std::size(tips)));
    for (const auto& t : tips)
    {
        ASSERT_NE(panel->GetDlgItem(t.id), nullptr) << t.id;
        // Read from the widget itself. Tips are present on controls the Zoom tool hides as well,
        // such as 1296 and 32865.
        EXPECT_EQ(panel->GetDlgItem(t.id)->GetSafeHwnd()->toolTip().toStdString(), t.tip) << t.id;
    }
}
