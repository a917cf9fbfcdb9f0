// The cell chart view on its own: rows of equal cells with a current cell,
// hit testing of the empty places, the scroll rules by whole rows, the owner's
// Remove and Accept Changes buttons following the current cell, and only the
// visible cells drawn.
#include <gtest/gtest.h>

#include <vector>

#include "platform/CButton.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/controls/CCellChartView.h"

namespace
{
constexpr int kCell = 32;

// A chart of a given number of cells that records what it draws.
class CountChart : public CCellChartView
{
public:
    int32_t GetCellCount() override { return count; }
    void RemoveCell(int32_t) override
    {
        --count;
        RecalcLayout();
    }
    void DrawCell(CDrawCanvas&, int32_t index, bool selected, const CRect&) override
    {
        drawn.push_back(index);
        if (selected)
            selectedDrawn = index;
    }
    int32_t count = 0;
    std::vector<int32_t> drawn;
    int32_t selectedDrawn = -1;
};

class CellChartViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
        mOwner.CreateEx(0, "", "", WS_OVERLAPPED | WS_VISIBLE, CRect(0, 0, 400, 400), nullptr, 0);
        mRemove.Create("Remove", WS_CHILD | WS_VISIBLE, CRect(0, 300, 60, 320), &mOwner, IDC_BRUSH_REMOVE);
        mAccept.Create("Accept", WS_CHILD | WS_VISIBLE, CRect(70, 300, 130, 320), &mOwner, IDC_BRUSH_ACCEPT);
        mChart.CreateEx(0, "", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 3 * kCell, 2 * kCell), &mOwner, 1238);
        mChart.SetOwnerPanel(&mOwner);
    }
    void TearDown() override
    {
        mChart.DestroyWindow();
        mOwner.DestroyWindow();
    }
    void Size(int cx, int cy)
    {
        mChart.MoveWindow(0, 0, cx, cy, TRUE);
        mChart.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(cx, cy));
        mChart.RecalcLayout();
    }
    void Click(int x, int y) { mChart.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }

    CWnd mOwner;
    CButton mRemove, mAccept;
    CountChart mChart;
};
} // namespace

TEST_F(CellChartViewTest, TenCellsInThreeColumnsMakeFourRows)
{
    mChart.count = 10;
    Size(3 * kCell, 2 * kCell);
    const int width = mChart.GetClientRect().Width();
    ASSERT_GE(width / kCell, 2);
    Size(3 * kCell + (3 * kCell - width), 2 * kCell); // room for three cells beside the scroll bar
    ASSERT_EQ(3, mChart.GetColumns());
    EXPECT_EQ(4, mChart.GetRows());
    EXPECT_FALSE(mRemove.IsWindowEnabled());
    // The last row holds cell 9 only: its empty places select nothing.
    EXPECT_EQ(-1, mChart.HitTest(kCell + 1, 3 * kCell + 1));
    EXPECT_EQ(-1, mChart.HitTest(3 * kCell + 1, 1)) << "right of the last column";
    EXPECT_EQ(4, mChart.HitTest(kCell + 1, kCell + 1));
    Click(kCell + 1, kCell + 1);
    EXPECT_EQ(4, mChart.GetCurrentCell());
    EXPECT_TRUE(mRemove.IsWindowEnabled());
    EXPECT_TRUE(mAccept.IsWindowEnabled());
    // Only the visible rows are drawn, the current cell selected.
    mChart.drawn.clear();
    mChart.Invalidate();
    mChart.UpdateWindow();
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 5}), mChart.drawn);
    EXPECT_EQ(4, mChart.selectedDrawn);
}

TEST_F(CellChartViewTest, NarrowChartShowsOneColumn)
{
    mChart.count = 5;
    Size(kCell / 2, 2 * kCell);
    EXPECT_EQ(1, mChart.GetColumns());
    EXPECT_EQ(5, mChart.GetRows());
}

TEST_F(CellChartViewTest, ScrollsByWholeRowsWithinTheLimit)
{
    mChart.count = 40;
    Size(kCell + 20, 5 * kCell);
    ASSERT_EQ(1, mChart.GetColumns());
    ASSERT_EQ(5, mChart.GetVisibleRows());
    struct SStep
    {
        UINT code;
        UINT position;
        int32_t first;
    } steps[] = {
        {SB_LINEUP, 0, 0},       {SB_LINEDOWN, 0, 1}, {SB_PAGEDOWN, 0, 4}, // page: visible rows - 2
        {SB_PAGEUP, 0, 1},       {SB_PAGEUP, 0, 0},   {SB_BOTTOM, 0, 35},  // limit: rows - visible rows
        {SB_LINEDOWN, 0, 35},    {SB_TOP, 0, 0},      {SB_THUMBTRACK, 12, 12},
        {SB_THUMBPOSITION, 99, 35},
    };
    for (const SStep& s : steps)
    {
        mChart.SendMessage(WM_VSCROLL, MAKEWPARAM(s.code, s.position), 0);
        EXPECT_EQ(s.first, mChart.GetFirstRow()) << s.code;
    }
    EXPECT_EQ(35, mChart.HitTest(1, 1)) << "the first visible row";
    // Growing so that all rows fit scrolls back to the top.
    Size(kCell + 20, 45 * kCell);
    EXPECT_EQ(0, mChart.GetFirstRow());
    // A page is at least one row.
    Size(kCell + 20, 2 * kCell);
    mChart.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    EXPECT_EQ(1, mChart.GetFirstRow());
}

TEST_F(CellChartViewTest, RemovingTheCurrentLastCellMovesToTheNewLast)
{
    mChart.count = 3;
    Size(3 * kCell + 20, 2 * kCell);
    mChart.SelectCell(2);
    mChart.RemoveCell(2);
    EXPECT_EQ(1, mChart.GetCurrentCell());
    mChart.count = 1;
    mChart.SelectCell(0);
    mChart.RemoveCell(0);
    EXPECT_EQ(-1, mChart.GetCurrentCell());
    EXPECT_FALSE(mRemove.IsWindowEnabled());
    EXPECT_FALSE(mAccept.IsWindowEnabled());
}
