// The font cell chart's grid: geometry, layout and scroll bar, painting of
// the cells on the back buffer, scrolling, and the repaints that the
// document's broadcasts cause.
#include "tests/ui/FontCellChartTestSupport.h"

using namespace chart_test;

namespace
{
QRgb Face() { return ToQRgb(GetSysColor(COLOR_BTNFACE)); }
QRgb White() { return qRgb(255, 255, 255); }
QRgb Black() { return qRgb(0, 0, 0); }
} // namespace

class FontCellChartTest : public ChartFixture
{
protected:
    LPARAM Bar() { return reinterpret_cast<LPARAM>(mBar->GetSafeHwnd()); }
};

TEST_F(FontCellChartTest, LayoutFollowsClientAndCellSize)
{
    Open(10); // 4 columns, 3 visible rows, 10 cells -> 3 rows
    TestChart& c = Chart();
    EXPECT_EQ(c.GetCellCount(), 10);
    EXPECT_EQ(c.GetColumns(), 4);
    EXPECT_EQ(c.GetVisibleRows(), 3);
    EXPECT_EQ(c.GetTotalRows(), 3);
    EXPECT_FALSE(mBar->IsWindowEnabled()); // everything fits

    Resize(2 * kCell + 5, 2 * kCell + 19); // 2 columns, 2 rows visible, 5 rows in all
    EXPECT_EQ(c.GetColumns(), 2);
    EXPECT_EQ(c.GetVisibleRows(), 2);
    EXPECT_EQ(c.GetTotalRows(), 5);
    EXPECT_TRUE(mBar->IsWindowEnabled());
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    ASSERT_TRUE(mBar->GetScrollInfo(&si, SIF_ALL));
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 4);
    EXPECT_EQ(si.nPage, 2u);

    // A window narrower than a cell has no columns: nothing to lay out.
    Resize(kCell - 1, 100);
    EXPECT_EQ(c.GetColumns(), 0);
    EXPECT_EQ(c.GetTotalRows(), 0);
    EXPECT_FALSE(mBar->IsWindowEnabled());
    EXPECT_TRUE(c.CellRect(3).IsRectNull());
}

TEST_F(FontCellChartTest, CellRectangleAndHitTests)
{
    Open(10);
    TestChart& c = Chart();
    EXPECT_EQ(c.CellRect(5), CRect(20, 20, 40, 40));
    struct Case
    {
        int x, y, at, from;
    } cases[] = {
        {0, 0, 0, 0},     {19, 19, 0, 0},   {20, 0, 1, 1},   {79, 39, 7, 7},
        {85, 10, -1, 3},  // right of the last column: none / the row's last cell
        {45, 45, -1, 9},  {65, 45, -1, 9},  // beyond the last cell: none / clamped to the last
        {-5, 10, 0, 0},   {10, -5, 0, 0},   // left of and above the grid
        {10, 500, -1, 9},
    };
    for (const Case& t : cases)
    {
        EXPECT_EQ(c.CellAtPoint(t.x, t.y), t.at) << t.x << "," << t.y;
        EXPECT_EQ(c.CellFromPoint(t.x, t.y), t.from) << t.x << "," << t.y;
    }
}

TEST_F(FontCellChartTest, ShrinkingMovesTheTopRowBack)
{
    Open(20, 4 * kCell, 2 * kCell); // 5 rows, 2 visible
    TestChart& c = Chart();
    c.ScrollToRow(3);
    EXPECT_EQ(c.GetTopRow(), 3);
    EXPECT_EQ(mBar->GetScrollPos(), 3);
    Resize(4 * kCell, 4 * kCell); // 4 visible: top row at most 1
    EXPECT_EQ(c.GetTopRow(), 1);
    EXPECT_EQ(mBar->GetScrollPos(), 1);
    Resize(4 * kCell, 6 * kCell);
    EXPECT_EQ(c.GetTopRow(), 0);
}

TEST_F(FontCellChartTest, SetCellCountClampsCurrentCellAndTopRow)
{
    Open(20, 4 * kCell, 2 * kCell);
    TestChart& c = Chart();
    c.GoToCell(19);
    EXPECT_EQ(c.GetCurrentCell(), 19);
    EXPECT_EQ(c.GetTopRow(), 3);
    EXPECT_FALSE(c.SetCellCount(20, true, true)); // unchanged
    EXPECT_TRUE(c.SetCellCount(6, true, true));
    EXPECT_EQ(c.GetCurrentCell(), 5);
    EXPECT_EQ(c.GetTotalRows(), 2);
    EXPECT_EQ(c.GetTopRow(), 0);
    EXPECT_EQ(c.GetFirstVisibleCell(), 0);
    EXPECT_EQ(c.GetLastVisibleCell(), 5);
    // A rebuilt index tells the chart its count.
    mDocument->SetArrangementMode(kArrangeCodePage);
    EXPECT_EQ(c.GetCellCount(), Index().GetCount());
}

TEST_F(FontCellChartTest, PaintsCellsRestAndFaceAreas)
{
    Open(6, 4 * kCell + 7, 3 * kCell); // 4 columns, two rows: 4 + 2 cells
    TestChart& c = Chart();
    c.glyphColours = true;
    c.Invalidate();
    const QImage& s = Paint();
    // Each cell shows its own glyph (cells in glyph order).
    for (int32_t k = 0; k < 6; ++k)
    {
        const CPoint p = Centre(k);
        EXPECT_EQ(s.pixel(p.x, p.y), ToQRgb(GlyphColour(k))) << k;
    }
    // Right of the columns and the rest of the last row: the face colour,
    // the rest of the row one pixel lower than the row.
    EXPECT_EQ(s.pixel(4 * kCell + 3, 5), Face());
    EXPECT_EQ(s.pixel(50, kCell + 5), Face());
    EXPECT_EQ(s.pixel(50, kCell), White());
    // The first pixel row under the last row is not painted by the chart;
    // below it the face colour.
    EXPECT_EQ(s.pixel(10, 2 * kCell + 1), Face());
    EXPECT_EQ(s.pixel(10, 3 * kCell - 1), Face());
}

TEST_F(FontCellChartTest, OneRowDrawsTheFaceLineAlongTheTop)
{
    Open(3, 4 * kCell, 2 * kCell);
    Chart().Invalidate();
    const QImage& s = Paint();
    EXPECT_EQ(s.pixel(10, 10), White()); // the chart's own cell: white when not selected
    EXPECT_EQ(s.pixel(3 * kCell + 5, 5), Face());
    // The rest of the only row starts one pixel lower; above it the line
    // of pen 23 (the button face).
    CDrawResources* resources = DrawResources();
    ASSERT_NE(resources, nullptr);
    LOGPEN pen{};
    ASSERT_TRUE(GetObject(resources->GetPen(23), sizeof pen, &pen));
    EXPECT_EQ(s.pixel(3 * kCell + 5, 0), ToQRgb(pen.lopnColor));
}

TEST_F(FontCellChartTest, NoCellsFillsTheClientWithTheFace)
{
    Open(0);
    EXPECT_EQ(Chart().GetCellCount(), 0);
    Chart().Invalidate();
    const QImage& s = Paint();
    for (QPoint p : {QPoint(0, 0), QPoint(10, 10), QPoint(79, 59)})
        EXPECT_EQ(s.pixel(p), Face());
}

TEST_F(FontCellChartTest, SelectedCellsPaintBlackAndOnlyChangedCellsRepaint)
{
    Open(12);
    TestChart& c = Chart();
    c.GoToCell(5);
    c.Invalidate();
    Paint();
    c.drawn.clear();
    c.GoToCell(6);
    const QImage& s = Paint();
    EXPECT_EQ(s.pixel(Centre(6).x, Centre(6).y), Black());
    EXPECT_EQ(s.pixel(Centre(5).x, Centre(5).y), White());
    // The paint touched only the cells around the change (the update
    // rectangle grows by a pixel up and down), never the whole chart.
    EXPECT_LT(c.drawn.size(), 12u);
    EXPECT_NE(std::find(c.drawn.begin(), c.drawn.end(), 6), c.drawn.end());
}

TEST_F(FontCellChartTest, GlyphChangeRepaintsThatCellOnly)
{
    Open(12);
    TestChart& c = Chart();
    c.glyphColours = true;
    c.Invalidate();
    Paint();
    c.drawn.clear();
    mDocument->NotifyGlyphChanged(9);
    EXPECT_EQ(c.changed, std::vector<int32_t>{9});
    Paint();
    for (int32_t cell : c.drawn)
        EXPECT_TRUE(cell == 5 || cell == 6 || cell == 9 || cell == 10) << cell;
    EXPECT_NE(std::find(c.drawn.begin(), c.drawn.end(), 9), c.drawn.end());
}

TEST_F(FontCellChartTest, RenumberingRepaintsTheCellsInTheNewOrder)
{
    Open(4);
    TestChart& c = Chart();
    c.glyphColours = true;
    c.Invalidate();
    Paint();
    // Reverse the glyphs: the index is rebuilt and 'FMCh' is broadcast.
    CBmpFont* font = mDocument->GetFont();
    ASSERT_NE(font, nullptr);
    GlyphIndexesArray table;
    for (int32_t g = 0; g < 4; ++g)
        table.Add(3 - g);
    font->ReorderGlyphs(table);
    mDocument->RefreshGlyphIndex(false, true);
    EXPECT_EQ(c.renumbered, 1);
    const QImage& s = Paint();
    for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(s.pixel(Centre(k).x, Centre(k).y), ToQRgb(GlyphColour(3 - k))) << k;
    EXPECT_EQ(Index().GetEntry(0).glyph, 0);
    EXPECT_EQ(font->GetGlyph(0)->GetName(), std::string("g3"));
}

TEST_F(FontCellChartTest, ScrollBarMessagesMoveTheTopRow)
{
    // 1, 2 or 3 visible rows: a page step is one row; 6 rows: 4 rows.
    for (int visible : {1, 2, 3, 6})
    {
        TearDown();
        SetUp();
        Open(40, 4 * kCell, visible * kCell); // 10 rows
        TestChart& c = Chart();
        const int page = std::max(1, visible - 2);
        c.SendMessage(WM_VSCROLL, SB_PAGEDOWN, Bar());
        EXPECT_EQ(c.GetTopRow(), page) << visible;
        c.SendMessage(WM_VSCROLL, SB_LINEDOWN, Bar());
        EXPECT_EQ(c.GetTopRow(), std::min(page + 1, 10 - visible)) << visible;
        c.SendMessage(WM_VSCROLL, SB_BOTTOM, Bar());
        EXPECT_EQ(c.GetTopRow(), 10 - visible) << visible;
        c.SendMessage(WM_VSCROLL, SB_LINEDOWN, Bar());
        EXPECT_EQ(c.GetTopRow(), 10 - visible) << visible;
        c.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 2), Bar());
        EXPECT_EQ(c.GetTopRow(), 2) << visible;
        c.SendMessage(WM_VSCROLL, SB_PAGEUP, Bar());
        EXPECT_EQ(c.GetTopRow(), std::max(0, 2 - page)) << visible;
        c.SendMessage(WM_VSCROLL, SB_TOP, Bar());
        EXPECT_EQ(c.GetTopRow(), 0) << visible;
        EXPECT_EQ(mBar->GetScrollPos(), 0);
    }
}

TEST_F(FontCellChartTest, ScrolledPaintShowsTheLowerRows)
{
    Open(40, 4 * kCell, 3 * kCell);
    TestChart& c = Chart();
    c.glyphColours = true;
    c.Invalidate();
    Paint();
    c.ScrollToRow(4);
    const QImage& s = Paint();
    EXPECT_EQ(c.CellRect(16), CRect(0, 0, kCell, kCell));
    for (int32_t k : {16, 19, 21, 27})
        EXPECT_EQ(s.pixel(Centre(k).x, Centre(k).y), ToQRgb(GlyphColour(k))) << k;
    EXPECT_EQ(c.GetFirstVisibleCell(), 16);
    // The partly shown row under the client's bottom edge counts.
    EXPECT_EQ(c.GetLastVisibleCell(), 31);
}

TEST_F(FontCellChartTest, ScrollCellRangeIntoView)
{
    Open(40, 4 * kCell, 3 * kCell); // 10 rows, 3 visible
    TestChart& c = Chart();
    c.ScrollCellRangeIntoView(5, 5); // visible already
    EXPECT_EQ(c.GetTopRow(), 0);
    c.ScrollCellRangeIntoView(20, 20); // row 5 at the bottom
    EXPECT_EQ(c.GetTopRow(), 3);
    c.ScrollCellRangeIntoView(2, 2); // above: row 0 at the top
    EXPECT_EQ(c.GetTopRow(), 0);
    c.ScrollCellRangeIntoView(8, 30); // taller than the view: its first row at the top
    EXPECT_EQ(c.GetTopRow(), 2);
    c.ScrollCellRangeIntoView(39, 39);
    EXPECT_EQ(c.GetTopRow(), 7);
}

TEST_F(FontCellChartTest, CellChangedByAnotherViewIsNotHeardBackBySender)
{
    Open(8);
    TestChart& c = Chart();
    // The chart's own broadcast reaches the document and not the chart again.
    c.NotifyGlyphChanged(SGlyphChangedMsg{3, 0});
    EXPECT_TRUE(c.changed.empty());
    EXPECT_TRUE(mDocument->IsModified());
}

TEST_F(FontCellChartTest, DocumentClosingLeavesTheChartWithoutIt)
{
    Open(8);
    mDocument->CloseDocument();
    mDocument = nullptr;
    EXPECT_EQ(Chart().GetDocument(), nullptr);
    EXPECT_EQ(Chart().GetFontIndex(), nullptr);
    Chart().GoToCell(2); // no index: no selection, no crash
    Chart().SendMessage(WM_KEYDOWN, VK_RIGHT, 1);
    EXPECT_FALSE(Chart().HasSelection());
}
