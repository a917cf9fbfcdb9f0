// The list with a stored column layout and its header: the display order,
// hidden columns kept last (when hidden, shown, loaded and after a column is
// dragged to a new place), divider tracking with the inverted line, the
// divider cursors, and fitting a column from a hidden column's divider.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QApplication>

#include "app/ErrorLog.h"
#include "platform/CWinApp.h"
#include "platform/GDI.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/controls/CHeaderCtrlEx.h"
#include "ui/controls/CListCtrlEx.h"

namespace
{
void Pump()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

class ListHeader : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        if (!CWinApp::Current())
            mApp = std::make_unique<CWinApp>("list-header-test");
        AfxGetApp()->SetProfilePath(mFolder.Path() / "profile.txt");
        mParent.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0);
        mParent.ShowWindow(SW_SHOW);
        mList = std::make_unique<CListCtrlEx>("ListHeaderTest");
        ASSERT_TRUE(mList->Create(LVS_REPORT | WS_VISIBLE, CRect(0, 0, 300, 200), &mParent, 1));
        mList->GetHeaderCtrlEx();
        for (int c = 0; c < 4; ++c)
            mList->InsertColumn(c, "Column " + std::to_string(c), LVCFMT_LEFT, 40);
        for (const char* text : {"a", "a much longer text", "mid"})
            mList->InsertItem(mList->GetItemCount(), text);
        Pump();
    }
    void TearDown() override
    {
        mList.reset();
        mParent.DestroyWindow();
        ::SystemParametersInfo(SPI_SETDRAGFULLWINDOWS, TRUE, nullptr, 0);
    }
    CHeaderCtrlEx& Header() { return mList->GetHeaderCtrlEx(); }
    std::vector<int> Order() { return Header().GetOrder(); }

    TempFolder mFolder;
    std::unique_ptr<CWinApp> mApp;
    CWnd mParent;
    std::unique_ptr<CListCtrlEx> mList;
};
} // namespace

// Hidden columns go to the end of the display order; a column shown again
// gets its inserted width and the place of its index among the visible ones,
// and the rows' cells follow the order.
TEST_F(ListHeader, HiddenColumnsStayLastAndAShownColumnTakesItsPlace)
{
    EXPECT_EQ(Order(), (std::vector<int>{0, 1, 2, 3}));
    Header().SetColumnVisible(0, false);
    Header().SetColumnVisible(2, false);
    EXPECT_EQ(Order(), (std::vector<int>{1, 3, 0, 2}));
    EXPECT_EQ(mList->GetColumnWidth(0), 0);
    Header().SetColumnVisible(1, false);
    // The second of four shown while the first and third are hidden: display
    // position 1, the hidden ones last.
    Header().SetColumnVisible(1, true);
    EXPECT_EQ(Header().OrderPosition(1), 1);
    EXPECT_EQ(Order(), (std::vector<int>{3, 1, 0, 2}));
    EXPECT_EQ(mList->GetColumnWidth(1), 40);
    CRect cell;
    ASSERT_TRUE(mList->GetSubItemRect(0, 1, &cell));
    EXPECT_EQ(cell.left, 40);
    EXPECT_EQ(Header().ColumnAt(10), 3);
    // A hidden column's divider leads to the nearest visible column before
    // it in the display order.
    EXPECT_EQ(Header().NearestVisibleColumn(0), 1);
    EXPECT_EQ(Header().DividerAt(80), 1);
    // An order that is not one of the columns changes nothing.
    const int wrong[] = {0, 0, 1, 2};
    EXPECT_FALSE(Header().SetColumnOrder(4, wrong));
    EXPECT_EQ(Order(), (std::vector<int>{3, 1, 0, 2}));
}

// A column dragged past the last one lands at the very end; the list then
// puts the hidden columns back at the end.
TEST_F(ListHeader, DraggingAColumnKeepsHiddenColumnsLast)
{
    Header().SetColumnVisible(1, false);
    ASSERT_EQ(Order(), (std::vector<int>{0, 2, 3, 1}));
    Header().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 5));
    Header().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(60, 5));
    Header().SendMessage(WM_LBUTTONUP, 0, At(200, 5));
    EXPECT_EQ(Order(), (std::vector<int>{2, 3, 1, 0}));
    Pump();
    EXPECT_EQ(Order(), (std::vector<int>{2, 3, 0, 1}));
    CRect cell;
    ASSERT_TRUE(mList->GetSubItemRect(0, 0, &cell));
    EXPECT_EQ(cell.left, 80);
    // A short move is a click, not a drag.
    Header().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(20, 5));
    Header().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(22, 5));
    Header().SendMessage(WM_LBUTTONUP, 0, At(22, 5));
    Pump();
    EXPECT_EQ(Order(), (std::vector<int>{2, 3, 0, 1}));
}

// Without full-window dragging only an inverted line moves across the list;
// the column takes its width at the release, and a lost capture erases the
// line and keeps the width.
TEST_F(ListHeader, WithoutFullDragAnInvertedLineTracksTheDivider)
{
    ::SystemParametersInfo(SPI_SETDRAGFULLWINDOWS, FALSE, nullptr, 0);
    BOOL full = TRUE;
    ASSERT_TRUE(::SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &full, 0));
    EXPECT_FALSE(full);
    const QImage& surface = mList->GetSurface();
    const int y = 150;
    const QRgb at40 = surface.pixel(40, y), at60 = surface.pixel(60, y), at10 = surface.pixel(10, y);
    Header().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(40, 5));
    EXPECT_TRUE(Header().TracksWithLine());
    EXPECT_EQ(mList->GetSurface().pixel(40, y) & 0xFFFFFF, ~at40 & 0xFFFFFF);
    Header().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(60, 5));
    EXPECT_EQ(mList->GetColumnWidth(0), 40);
    EXPECT_EQ(mList->GetSurface().pixel(40, y), at40);
    EXPECT_EQ(mList->GetSurface().pixel(60, y) & 0xFFFFFF, ~at60 & 0xFFFFFF);
    // Far to the left the line stops at the column's left edge.
    Header().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(-50, 5));
    EXPECT_EQ(Header().TrackLineX(), 0);
    Header().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(60, 5));
    Header().SendMessage(WM_LBUTTONUP, 0, At(60, 5));
    EXPECT_EQ(mList->GetColumnWidth(0), 60);
    EXPECT_EQ(mList->GetSurface().pixel(60, y), at60);
    EXPECT_EQ(Header().TrackColumn(), -1);

    Header().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(60, 5));
    Header().SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(10, 5));
    EXPECT_EQ(mList->GetSurface().pixel(10, y) & 0xFFFFFF, ~at10 & 0xFFFFFF);
    Header().SendMessage(WM_CAPTURECHANGED, 0, 0);
    EXPECT_EQ(mList->GetSurface().pixel(10, y), at10);
    EXPECT_EQ(mList->GetColumnWidth(0), 60);
    EXPECT_EQ(Header().TrackColumn(), -1);
}

// The divider cursors: 131 on a divider, and on a hidden column's divider
// whose nearest visible column has a width; 132 when that column has none.
TEST_F(ListHeader, DividerCursors)
{
    Header().SetColumnVisible(3, false);
    EXPECT_EQ(Header().CursorAt(40), CHeaderCtrlEx::kDividerCursor);
    EXPECT_EQ(Header().CursorAt(20), 0);
    EXPECT_EQ(Header().CursorAt(120), CHeaderCtrlEx::kDividerCursor);
    mList->SetColumnWidth(2, 0);
    EXPECT_EQ(Header().CursorAt(80), CHeaderCtrlEx::kOpenDividerCursor);
    for (int32_t id : {CHeaderCtrlEx::kDividerCursor, CHeaderCtrlEx::kOpenDividerCursor})
    {
        HCURSOR cursor = LoadProgramCursor(id);
        ASSERT_NE(cursor, nullptr) << id;
        EXPECT_EQ(LoadProgramCursor(id), cursor);
    }
    EXPECT_EQ(LoadProgramCursor(1), nullptr);
}

// A double click on a divider fits the column to its texts; on a hidden
// column's divider it fits the visible column before it.
TEST_F(ListHeader, DoubleClickOnADividerFitsTheColumn)
{
    mList->SetColumnWidth(0, 20);
    Header().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(20, 5));
    const int fitted = mList->GetColumnWidth(0);
    EXPECT_GT(fitted, 40);
    // Column 1 hidden lies at the end, after column 3, whose cells are empty.
    Header().SetColumnVisible(1, false);
    const int end = fitted + 80;
    Header().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(end, 5));
    EXPECT_EQ(mList->GetColumnWidth(3), 12);
    EXPECT_EQ(mList->GetColumnWidth(1), 0);
    EXPECT_EQ(mList->GetColumnWidth(0), fitted);
}

// A loaded layout hides columns as the header does: width 0, at the end;
// the kerning mode never changes visibility.
TEST_F(ListHeader, ALoadedLayoutPutsHiddenColumnsLast)
{
    AfxGetApp()->WriteProfileInt("ListHeaderTest", "Metrics Mode Column Count", 4);
    WriteProfileLongArray("ListHeaderTest", "Metrics Mode Column Width", {30, 50, 60, 70});
    WriteProfileLongArray("ListHeaderTest", "Metrics Mode Column Visible", {0, 1, 1, 1});
    ASSERT_TRUE(mList->LoadColumnLayout(false));
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(mList->GetColumnWidth(0), 0);
    EXPECT_EQ(mList->GetColumnWidth(2), 60);
    ASSERT_TRUE(mList->SaveColumnLayout(true));
    std::vector<int32_t> widths;
    EXPECT_TRUE(GetProfileLongArray("ListHeaderTest", "Kerning Mode Column Width", widths));
    EXPECT_EQ(widths, (std::vector<int32_t>{0, 50, 60, 70}));
    EXPECT_FALSE(GetProfileLongArray("ListHeaderTest", "Kerning Mode Column Visible", widths));
    EXPECT_TRUE(mList->LoadColumnLayout(true));
    EXPECT_FALSE(Header().IsColumnVisible(0));
}
