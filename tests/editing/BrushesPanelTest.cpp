// The Brushes panel: the chart of saved brushes (add, remove, accept
// changes, selection, layout), the parameter edits that drive the current
// brush, collapsing, and the cell and sample images.
#include <gtest/gtest.h>

#include <memory>

#include "app/CTTFrame.h"
#include "editing/tools/CBrushesInfoArray.h"
#include "editing/tools/CBrushesPanel.h"
#include "editing/tools/CDrawBrush.h"
#include "editing/tools/DrawingState.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawResources.h"

namespace {

class BrushesPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
        saved = GetAppBrushes();
        SetAppBrushes(&brushes);
        CurrentDrawBrush() = CDrawBrush();
        host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 400, 500), nullptr, 0);
        host.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        panel.reset();
        SetAppBrushes(saved);
        CurrentDrawBrush() = CDrawBrush();
        SetBrushesPanelNotifier(nullptr);
    }
    void MakePanel()
    {
        panel = std::make_unique<CBrushesPanel>(&host);
        ASSERT_TRUE(panel->Create(&host));
        panel->ShowWindow(SW_SHOW);
    }
    void Add(int32_t size, int32_t hardness, int32_t hFactor, int32_t rotation)
    {
        brushes.AddBrush(BRUSHPARAMS{size, hardness, hFactor, rotation});
    }
    void SetCurrent(int32_t size, int32_t hardness, int32_t hFactor, int32_t rotation)
    {
        CurrentDrawBrush().SetParams(BRUSHPARAMS{size, hardness, hFactor, rotation});
    }
    bool Enabled(UINT id) { return panel->GetDlgItem(id) && panel->GetDlgItem(id)->IsWindowEnabled(); }
    std::string Text(UINT id) { return panel->GetDlgItem(id)->GetWindowText(); }

    CBrushesInfoArray brushes;
    CBrushesInfoArray* saved = nullptr;
    CWnd host;
    std::unique_ptr<CBrushesPanel> panel;
};

} // namespace

TEST_F(BrushesPanelTest, StartsCollapsedAndMakesItsValuesTheCurrentBrush)
{
    MakePanel();
    EXPECT_FALSE(panel->IsExpanded());
    const BRUSHPARAMS b = CurrentDrawBrush().GetParams();
    EXPECT_EQ(b.size, 70);
    EXPECT_EQ(b.hardness, 70);
    EXPECT_EQ(b.rotateDegree, 20);
    EXPECT_EQ(b.hFactor, 80);
    EXPECT_EQ(Text(IDC_BRUSH_DIAMETER), "70");
    EXPECT_FALSE(panel->GetDlgItem(IDC_BRUSH_DIAMETER)->IsWindowVisible());
    EXPECT_TRUE(panel->GetDlgItem(IDC_BRUSH_ADD)->IsWindowVisible());
    // No cell is current: Remove and Accept Changes are disabled.
    EXPECT_FALSE(Enabled(IDC_BRUSH_REMOVE));
    EXPECT_FALSE(Enabled(IDC_BRUSH_ACCEPT));
}

TEST_F(BrushesPanelTest, ExpandingShowsTheParametersAndGrowsByTheExpandHeight)
{
    MakePanel();
    const int collapsed = panel->GetWindowRect().Height();
    ASSERT_GT(panel->GetExpandHeight(), 0);
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BRUSH_EXPAND, BN_CLICKED), 0);
    EXPECT_TRUE(panel->IsExpanded());
    EXPECT_EQ(panel->GetWindowRect().Height(), collapsed + panel->GetExpandHeight());
    for (UINT id : {IDC_BRUSH_DIAMETER, IDC_BRUSH_HARDNESS, IDC_BRUSH_ANGLE, IDC_BRUSH_ROUNDNESS, IDC_BRUSH_SAMPLE,
                    IDC_BRUSH_RUNNING_SAMPLE, IDC_BRUSH_DIAMETER_SLIDER})
        EXPECT_TRUE(panel->GetDlgItem(id)->IsWindowVisible()) << id;
    EXPECT_TRUE(panel->GetDlgItem(IDC_BRUSH_ADD)->IsWindowVisible());
    panel->SetExpanded(false);
    EXPECT_EQ(panel->GetWindowRect().Height(), collapsed);
    EXPECT_FALSE(panel->GetDlgItem(IDC_BRUSH_HARDNESS)->IsWindowVisible());
    EXPECT_FALSE(panel->GetDlgItem(IDC_BRUSH_HARDNESS)->IsWindowEnabled());
}

TEST_F(BrushesPanelTest, EditsDriveTheCurrentBrush)
{
    MakePanel();
    struct Case
    {
        UINT id;
        const char* typed;
        int32_t size, hardness, hFactor, rotation;
        const char* shown;   // the edit's text afterwards
    };
    const Case cases[] = {
        {IDC_BRUSH_DIAMETER, "33", 33, 70, 80, 20, "33"},
        {IDC_BRUSH_HARDNESS, "150", 33, 100, 80, 20, "150"},   // limited for the brush only
        {IDC_BRUSH_HARDNESS, "0", 33, 1, 80, 20, "0"},
        {IDC_BRUSH_ANGLE, "-45", 33, 1, 80, -45, "-45"},
        {IDC_BRUSH_ROUNDNESS, "-5", 33, 1, 0, -45, "0"},
        {IDC_BRUSH_DIAMETER, "-3", 0, 1, 0, -45, "0"},
        {IDC_BRUSH_DIAMETER, "2*6", 12, 1, 0, -45, "2*6"},   // expressions are numbers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        panel->GetDlgItem(c.id)->SetWindowText(c.typed);
        const BRUSHPARAMS b = CurrentDrawBrush().GetParams();
        EXPECT_EQ(b.size, c.size);
        EXPECT_EQ(b.hardness, c.hardness);
        EXPECT_EQ(b.hFactor, c.hFactor);
        EXPECT_EQ(b.rotateDegree, c.rotation);
        EXPECT_EQ(Text(c.id), c.shown);
    }
    EXPECT_EQ(panel->GetSample().m_params.size, 12);
    EXPECT_EQ(panel->GetRunningSample().m_params.hardness, 1);
}

TEST_F(BrushesPanelTest, AddRemoveAndAcceptChanges)
{
    Add(20, 50, 50, 0);
    Add(10, 50, 100, 0);
    MakePanel();
    CBrushChartView& chart = panel->GetChart();
    EXPECT_EQ(chart.GetCellCount(), 2);

    // Add puts the current brush (70, 70, 80, 20) in comparator order and
    // selects it; adding it again changes nothing.
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BRUSH_ADD, BN_CLICKED), 0);
    ASSERT_EQ(brushes.GetCount(), 3);
    EXPECT_EQ(brushes.GetBrush(2)->size, 70);
    EXPECT_EQ(chart.GetCurrentCell(), 1);
    EXPECT_TRUE(Enabled(IDC_BRUSH_REMOVE));
    EXPECT_TRUE(Enabled(IDC_BRUSH_ACCEPT));
    chart.SelectCell(0);
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BRUSH_ADD, BN_CLICKED), 0);
    EXPECT_EQ(brushes.GetCount(), 3);
    EXPECT_EQ(chart.GetCurrentCell(), 0);

    // Selecting a cell makes its brush current and the panel shows it.
    chart.SelectCell(2);
    EXPECT_EQ(CurrentDrawBrush().GetSize(), 10);
    EXPECT_EQ(CurrentDrawBrush().GetHFactor(), 100);
    EXPECT_EQ(Text(IDC_BRUSH_DIAMETER), "10");
    EXPECT_EQ(Text(IDC_BRUSH_ROUNDNESS), "100");

    // Accept Changes with the brush unchanged does nothing.
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BRUSH_ACCEPT, BN_CLICKED), 0);
    EXPECT_EQ(brushes.GetCount(), 3);
    EXPECT_EQ(chart.GetCurrentCell(), 2);
    // Changed to the values of another listed brush: the edited one goes and
    // the other is selected.
    SetCurrent(20, 50, 50, 0);
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BRUSH_ACCEPT, BN_CLICKED), 0);
    ASSERT_EQ(brushes.GetCount(), 2);
    EXPECT_EQ(chart.GetCurrentCell(), 0);
    EXPECT_EQ(brushes.GetBrush(1)->size, 20);
    EXPECT_EQ(brushes.GetBrush(2)->size, 70);
    // Changed to new values: the brush is replaced and re-sorted.
    chart.SelectCell(1);
    SetCurrent(5, 100, 10, 0);
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BRUSH_ACCEPT, BN_CLICKED), 0);
    ASSERT_EQ(brushes.GetCount(), 2);
    EXPECT_EQ(brushes.GetBrush(1)->size, 5);
    EXPECT_EQ(chart.GetCurrentCell(), 0);

    // Removing the last cell while current makes the new last one current;
    // removing the only cell leaves none and disables the buttons.
    chart.SelectCell(1);
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BRUSH_REMOVE, BN_CLICKED), 0);
    EXPECT_EQ(brushes.GetCount(), 1);
    EXPECT_EQ(chart.GetCurrentCell(), 0);
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BRUSH_REMOVE, BN_CLICKED), 0);
    EXPECT_EQ(brushes.GetCount(), 0);
    EXPECT_EQ(chart.GetCurrentCell(), -1);
    EXPECT_FALSE(Enabled(IDC_BRUSH_REMOVE));
    EXPECT_FALSE(Enabled(IDC_BRUSH_ACCEPT));
}

TEST_F(BrushesPanelTest, ChartLayoutAndClicks)
{
    for (int i = 1; i <= 10; ++i)
        Add(i, 50, 100, 0);
    MakePanel();
    CBrushChartView& chart = panel->GetChart();
    const int32_t cell = chart.GetCellSize();
    // Room for three columns beside the scroll bar.
    chart.MoveWindow(0, 0, 3 * cell + 20, 2 * cell + 3, TRUE);
    chart.RecalcLayout();
    EXPECT_EQ(chart.GetColumns(), 3);
    EXPECT_EQ(chart.GetRows(), 4);
    EXPECT_EQ(chart.HitTest(cell + 1, 1), 1);
    EXPECT_EQ(chart.HitTest(3 * cell + 2, 1), -1);
    // A click on a cell of the second row selects it.
    chart.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2 * cell + 2, cell + 2));
    EXPECT_EQ(chart.GetCurrentCell(), 5);
    EXPECT_EQ(CurrentDrawBrush().GetSize(), 6);
    // Page down moves by the visible rows minus two, at least one row; the
    // last row's empty places select nothing.
    chart.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(chart.GetFirstRow(), 1);
    chart.SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(chart.GetFirstRow(), 2);
    EXPECT_EQ(chart.HitTest(cell + 2, cell + 2), -1);
    EXPECT_EQ(chart.HitTest(2, cell + 2), 9);
    // A chart narrower than one cell still shows one column.
    chart.MoveWindow(0, 0, cell / 2, 2 * cell, TRUE);
    chart.RecalcLayout();
    EXPECT_EQ(chart.GetColumns(), 1);
    EXPECT_EQ(chart.GetRows(), 10);
    // Growing so that all rows fit scrolls back to the top.
    chart.MoveWindow(0, 0, cell / 2, 12 * cell, TRUE);
    chart.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cell / 2, 12 * cell));
    EXPECT_EQ(chart.GetFirstRow(), 0);
}

TEST(BrushChartImages, CellsAndSamples)
{
    EXPECT_EQ(CBrushChartView::CellSizeForDpi(120), 40);
    EXPECT_EQ(CBrushChartView::CaptionHeightForDpi(120), 15);
    EXPECT_EQ(CBrushChartView::CellSizeForDpi(72), 32);
    EXPECT_EQ(CBrushChartView::CaptionHeightForDpi(72), 12);

    // A brush of size 0: an empty (white) cell image.
    const auto empty = CBrushChartView::CellImage(BRUSHPARAMS{0, 50, 100, 0}, 32, 12);
    ASSERT_EQ(empty.size(), 32u * 32u);
    for (uint8_t g : empty)
        ASSERT_EQ(g, 255);
    // A hard brush of size 9: black at its centre above the caption band,
    // white at the corners and in the band.
    const auto tip = CBrushChartView::CellImage(BRUSHPARAMS{9, 100, 100, 0}, 32, 12);
    const int cx = 16, cy = (32 - 11) / 2;
    EXPECT_EQ(tip[size_t(cy) * 32 + cx], 0);
    EXPECT_EQ(tip[0], 255);
    EXPECT_EQ(tip[size_t(31) * 32 + 16], 255);
    int dark = 0;
    for (uint8_t g : tip)
        dark += g < 128;
    EXPECT_GT(dark, 40);   // about a disc of diameter 9
    EXPECT_LT(dark, 90);
    // The size is limited to the room above the caption.
    const auto big = CBrushChartView::CellImage(BRUSHPARAMS{200, 100, 100, 0}, 32, 12);
    EXPECT_EQ(big[size_t(31) * 32 + 16], 255);

    // Samples: nothing for size 0; the still sample's centre is black; the
    // running sample paints along a wave across the window.
    for (uint8_t g : CBrushSampleWnd::Render(BRUSHPARAMS{0, 50, 80, 30}, 60, 40))
        ASSERT_EQ(g, 255);
    const auto still = CBrushSampleWnd::Render(BRUSHPARAMS{12, 100, 100, 0}, 60, 40);
    EXPECT_EQ(still[size_t(20) * 60 + 30], 0);
    EXPECT_EQ(still[0], 255);
    const auto running = CBrushRunningSampleWnd::Render(BRUSHPARAMS{6, 100, 100, 0}, 120, 40);
    int columns = 0;
    for (int x = 0; x < 120; ++x) {
        bool inked = false;
        for (int y = 0; y < 40; ++y)
            inked = inked || running[size_t(y) * 120 + size_t(x)] < 128;
        columns += inked;
    }
    EXPECT_GT(columns, 80);
    EXPECT_EQ(running[0], 255);
}

TEST_F(BrushesPanelTest, TheFloatingFrameGrowsAndShrinksWithThePanel)
{
    auto* frame = new CTTFrame;
    auto* hosted = new CBrushesPanel(nullptr);
    frame->m_panel = hosted;
    frame->m_panelTemplateId = IDD_BRUSHES_PANEL;
    frame->m_panelId = kBrushesPanelFrameId;
    ASSERT_TRUE(frame->Create("Brushes", 0, CRect{}, &host));
    frame->ShowWindow(SW_SHOW);
    const int collapsed = frame->GetWindowRect().Height();
    EXPECT_GE(frame->m_minTrackWidth, hosted->GetClientRect().Width());
    hosted->SetExpanded(true);
    EXPECT_EQ(frame->GetWindowRect().Height(), collapsed + hosted->GetExpandHeight());
    EXPECT_TRUE(hosted->GetDlgItem(IDC_BRUSH_HARDNESS)->IsWindowVisible());
    hosted->SetExpanded(false);
    EXPECT_EQ(frame->GetWindowRect().Height(), collapsed);
    frame->DestroyWindow();
    delete frame;
}

// The sliders are the program's own: dragging one writes its edit, and the
// edit's change makes the current brush.
TEST_F(BrushesPanelTest, SlidersDragIntoTheirEdits)
{
    MakePanel();
    panel->SendMessage(WM_COMMAND, MAKEWPARAM(1309, BN_CLICKED), 0); // expand
    auto* slider = dynamic_cast<CZipSliderCtl*>(panel->GetDlgItem(IDC_BRUSH_HARDNESS_SLIDER));
    ASSERT_NE(slider, nullptr);
    const CRect thumb = slider->GetThumbRect();
    const CPoint start = thumb.CenterPoint();
    slider->Press(start);
    slider->Drag(CPoint(slider->GetClientRect().right, start.y));
    slider->Release();
    EXPECT_EQ(slider->GetPos(), 100);
    EXPECT_EQ(Text(IDC_BRUSH_HARDNESS), "100");
    EXPECT_EQ(CurrentDrawBrush().GetParams().hardness, 100);
}
