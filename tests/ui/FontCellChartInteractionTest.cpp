// What the user drives on the font cell chart: selection by clicks and
// drags, keyboard navigation, type-ahead, the space key's hand, and the
// chart's part in the drag protocol as a source and as a target.
#include <QApplication>

#include <cstring>

#include "formats/CBDFConverter.h"
#include "tests/ui/FontCellChartTestSupport.h"

using namespace chart_test;

namespace
{
// A chart whose drags carry glyph cells and that accepts them, as the font
// view does.
class DragChart : public TestChart
{
public:
    int GetDragKind(int, int) override { return kDragKindGlyphs; }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_DRAG_QUERY && acceptDrops)
            return DRAG_ACCEPT;
        if (message == WM_DRAG_DROP)
        {
            drops.push_back(int32_t(lParam));
            return 1;
        }
        return TestChart::WindowProc(message, wParam, lParam);
    }
    bool acceptDrops = false;
    std::vector<int32_t> drops;
};

// Another window of the program that accepts glyph drags and asks the
// source about the dragged cells.
class DropTarget : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message)
        {
        case WM_DRAG_QUERY:
            return int(wParam) == kDragKindGlyphs ? DRAG_ACCEPT : 0;
        case WM_DRAG_ENTER:
        {
            CWnd* source = DragSourceFromParam(lParam);
            for (WPARAM code : {1001, 1002, 1003, 1004, 1006})
                answers.push_back(int32_t(source->SendMessage(WM_DRAG_INFO, code, 0)));
            for (LPARAM cell : {2, 3, 4})
                answers.push_back(int32_t(source->SendMessage(WM_DRAG_INFO, 1005, cell)));
            answers.push_back(int32_t(source->SendMessage(WM_DRAG_INFO, 1, 0)));
            answers.push_back(int32_t(source->SendMessage(WM_DRAG_INFO, 77, 0)));
            return 0;
        }
        case WM_DRAG_DROP:
            drops.push_back(int32_t(lParam));
            return 5;
        default:
            return CWnd::WindowProc(message, wParam, lParam);
        }
    }
    std::vector<int32_t> answers;
    std::vector<int32_t> drops;
};

// The source of a drag from elsewhere: three cells 10..12, the pressed one second.
class DragSource : public CWnd
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_DRAG_INFO)
            return CWnd::WindowProc(message, wParam, lParam);
        switch (wParam)
        {
        case 1001:
            return offset;
        case 1002:
            return first;
        case 1003:
            return first + count - 1;
        default:
            return 0;
        }
    }
    int offset = 1, first = 10, count = 3;
};
} // namespace

class FontCellChartInteractionTest : public ChartFixture
{
protected:
    // The chart is a DragChart.
    void OpenDrag(int32_t glyphs, int width = 4 * kCell, int height = 3 * kCell)
    {
        mChart = std::make_unique<DragChart>();
        Open(glyphs, width, height);
    }
    DragChart& Drag() { return static_cast<DragChart&>(*mChart); }
    void Deliver() { QApplication::sendPostedEvents(); }
    // The pixels of a cell's inside (what a drop mark inverts).
    std::vector<QRgb> CellPixels(int32_t cell)
    {
        const QImage& s = mChart->GetSurface();
        const CRect r = mChart->CellRect(cell);
        std::vector<QRgb> v;
        for (int y = r.top; y < r.bottom - 2; ++y)
            for (int x = r.left; x < r.right - 2; ++x)
                v.push_back(s.pixel(x, y));
        return v;
    }
};

TEST_F(FontCellChartInteractionTest, ClickShiftClickAndCtrlClick)
{
    Open(20);
    TestChart& c = Chart();
    Click(5);
    EXPECT_EQ(Selected(), std::vector<int32_t>{5});
    EXPECT_EQ(c.GetCurrentCell(), 5);
    EXPECT_FALSE(c.IsTracking());
    Click(8, MK_SHIFT);
    EXPECT_EQ(Selected(), Range(5, 8));
    EXPECT_EQ(c.GetCurrentCell(), 8);
    Click(2, MK_SHIFT); // adds 2..8 to what is there
    EXPECT_EQ(Selected(), Range(2, 8));
    Click(4, MK_CONTROL); // toggles off
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2, 3, 5, 6, 7, 8}));
    Click(10, MK_CONTROL); // toggles on
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2, 3, 5, 6, 7, 8, 10}));
    // A press right of the columns clears the selection.
    Press(CPoint(4 * kCell + 5, 5));
    Release(CPoint(4 * kCell + 5, 5));
    EXPECT_TRUE(Selected().empty());
    EXPECT_FALSE(c.HasSelection());
    EXPECT_EQ(c.GetFirstSelected(), -1);
}

TEST_F(FontCellChartInteractionTest, ClickOnSelectedCellMakesItTheOnlyOne)
{
    Open(20);
    TestChart& c = Chart();
    Click(3);
    Click(6, MK_SHIFT);
    ASSERT_EQ(Selected(), Range(3, 6));
    Press(Centre(5));
    EXPECT_TRUE(c.IsDragPending());
    EXPECT_FALSE(c.IsTracking());
    Move(Centre(5) + CPoint(2, -2)); // within 2 pixels: still pending
    EXPECT_TRUE(c.IsDragPending());
    Release(Centre(5) + CPoint(2, -2));
    EXPECT_EQ(Selected(), std::vector<int32_t>{5});
    EXPECT_EQ(c.GetCurrentCell(), 5);
    EXPECT_FALSE(c.IsDragPending());
}

TEST_F(FontCellChartInteractionTest, DraggingTheButtonExtendsFromTheAnchor)
{
    Open(20);
    TestChart& c = Chart();
    Click(9);
    Press(Centre(6), MK_SHIFT); // adds 6..9; the anchor is the first selected, 6
    EXPECT_EQ(Selected(), Range(6, 9));
    EXPECT_EQ(c.GetAnchorCell(), 6);
    Move(Centre(13));
    EXPECT_EQ(Selected(), Range(6, 13));
    Move(Centre(2));
    EXPECT_EQ(Selected(), Range(2, 6));
    EXPECT_EQ(c.GetCurrentCell(), 2);
    Release(Centre(2));
    EXPECT_FALSE(c.IsTracking());
}

TEST_F(FontCellChartInteractionTest, CtrlDragGivesPassedCellsTheOppositeState)
{
    Open(20);
    Click(0);
    Click(6, MK_SHIFT); // 0..6 selected
    Press(Centre(4), MK_CONTROL); // selected: unselects, and the drag unselects
    Move(Centre(5), MK_LBUTTON | MK_CONTROL);
    Move(Centre(6), MK_LBUTTON | MK_CONTROL);
    Release(Centre(6), MK_CONTROL);
    EXPECT_EQ(Selected(), Range(0, 3));
    Press(Centre(10), MK_CONTROL); // unselected: selects, and the drag selects
    Move(Centre(11), MK_LBUTTON | MK_CONTROL);
    Move(Centre(12), MK_LBUTTON | MK_CONTROL);
    Release(Centre(12), MK_CONTROL);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 1, 2, 3, 10, 11, 12}));
}

TEST_F(FontCellChartInteractionTest, HeldButtonOutsideScrollsOnTheTimer)
{
    Open(40, 4 * kCell, 3 * kCell); // 10 rows, 3 visible
    TestChart& c = Chart();
    Press(Centre(1));
    mScreen.cursor = CPoint(10, 3 * kCell + 30); // below the window
    c.ClientToScreen(&mScreen.cursor);
    c.SendMessage(WM_TIMER, kChartTrackTimerId, 0);
    c.SendMessage(WM_TIMER, kChartTrackTimerId, 0);
    c.SendMessage(WM_TIMER, kChartTrackTimerId, 0);
    EXPECT_GT(c.GetTopRow(), 0);
    EXPECT_GT(c.GetCurrentCell(), 8);
    EXPECT_EQ(Selected(), Range(1, c.GetCurrentCell()));
    Release(Centre(1));
}

TEST_F(FontCellChartInteractionTest, ArrowsHomeEndAndPages)
{
    Open(40, 4 * kCell, 5 * kCell); // 10 rows, 5 visible: page = 3 rows
    TestChart& c = Chart();
    Click(5);
    struct Step
    {
        int key;
        Qt::KeyboardModifiers mods;
        int32_t cell;
    } steps[] = {
        {Qt::Key_Right, Qt::NoModifier, 6},  {Qt::Key_Right, Qt::ControlModifier, 8},
        {Qt::Key_Left, Qt::ControlModifier, 6}, {Qt::Key_Down, Qt::NoModifier, 10},
        {Qt::Key_Up, Qt::NoModifier, 6},     {Qt::Key_End, Qt::NoModifier, 7},
        {Qt::Key_Home, Qt::NoModifier, 4},   {Qt::Key_PageDown, Qt::NoModifier, 16},
        {Qt::Key_PageUp, Qt::NoModifier, 4}, {Qt::Key_PageUp, Qt::NoModifier, 0},
        {Qt::Key_Left, Qt::NoModifier, 0},   {Qt::Key_End, Qt::ControlModifier, 39},
        {Qt::Key_Right, Qt::NoModifier, 39}, {Qt::Key_Down, Qt::NoModifier, 39},
        {Qt::Key_Home, Qt::ControlModifier, 0},
    };
    for (const Step& s : steps)
    {
        Key(s.key, s.mods);
        EXPECT_EQ(c.GetCurrentCell(), s.cell) << s.key;
        EXPECT_EQ(Selected(), std::vector<int32_t>{s.cell}) << s.key;
    }
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(c.GetTopRow(), 5); // the last row came into view
    // Next and Previous of the font view ignore Ctrl.
    c.SetIgnoreCtrl(true);
    Key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_EQ(c.GetCurrentCell(), 38);
}

TEST_F(FontCellChartInteractionTest, ShiftArrowsMoveTheFreeEndOfTheSelection)
{
    Open(20);
    TestChart& c = Chart();
    struct Case
    {
        int32_t current;
        int key;
        std::vector<int32_t> selected;
    } cases[] = {
        {8, Qt::Key_Left, Range(5, 7)},
        {8, Qt::Key_Right, Range(5, 9)},
        {5, Qt::Key_Left, Range(4, 8)},
        {5, Qt::Key_Right, Range(6, 8)},
        {6, Qt::Key_Right, Range(6, 7)}, // inside the selection: the range between old and new
    };
    for (const Case& t : cases)
    {
        Click(5);
        Click(8, MK_SHIFT);
        Click(t.current, MK_CONTROL); // makes it current (toggling it) ...
        Click(t.current, MK_CONTROL); // ... and back
        ASSERT_EQ(Selected(), Range(5, 8));
        ASSERT_EQ(c.GetCurrentCell(), t.current);
        Key(t.key, Qt::ShiftModifier);
        EXPECT_EQ(Selected(), t.selected) << t.current << " " << t.key;
    }
}

TEST_F(FontCellChartInteractionTest, TypeAheadSearchesAndRestarts)
{
    Open(20, 4 * kCell, 2 * kCell);
    TestChart& c = Chart();
    auto type = [&](char ch, uint32_t after) {
        gClock += after;
        const QString text{QChar(ch)};
        Key(QChar(ch).toUpper().unicode(), Qt::NoModifier, text);
    };
    type('g', 2000);
    type('1', 100);
    EXPECT_STREQ(c.GetTypeAheadText(), "g1");
    EXPECT_EQ(c.GetCurrentCell(), 1);
    type('2', 999);
    EXPECT_STREQ(c.GetTypeAheadText(), "g12");
    EXPECT_EQ(c.GetCurrentCell(), 12);
    EXPECT_EQ(Selected(), std::vector<int32_t>{12});
    EXPECT_EQ(c.GetTopRow(), 2); // scrolled into view
    type('C', 500); // "g12C" matches nothing: "C" alone, the glyph of U+0043
    EXPECT_STREQ(c.GetTypeAheadText(), "C");
    EXPECT_EQ(c.GetCurrentCell(), 2);
    type('g', 1001); // after a pause the text restarts
    EXPECT_STREQ(c.GetTypeAheadText(), "g");
    // Turned off, typing does nothing.
    c.SetTypeAheadEnabled(false);
    type('E', 10);
    EXPECT_STREQ(c.GetTypeAheadText(), "g");
}

TEST_F(FontCellChartInteractionTest, TypeAheadTextNeverOutgrowsItsRoom)
{
    Open(4);
    TestChart& c = Chart();
    for (int i = 0; i < 200; ++i)
    {
        gClock += 10;
        c.TypeAhead('x');
        ASSERT_LT(std::strlen(c.GetTypeAheadText()), size_t(kChartTypeAheadRoom));
    }
}

TEST_F(FontCellChartInteractionTest, CurrentCellIsBroadcastAsTheCurrentGlyph)
{
    Open(20);
    struct Listener : LListener
    {
        void ListenToMessage(int32_t message, void* parameter) override
        {
            if (message == kMsgCurrentGlyphChanged)
                heard.push_back(*static_cast<SCurrentGlyphMsg*>(parameter));
        }
        std::vector<SCurrentGlyphMsg> heard;
    } listener;
    mDocument->AttachListener(&listener);
    Click(7);
    Key(Qt::Key_Right);
    ASSERT_GE(listener.heard.size(), 2u);
    // The record is packed: its fields are copied before they are compared.
    const int32_t glyph = listener.heard.back().glyph;
    void* const source = listener.heard.back().source;
    EXPECT_EQ(glyph, 8);
    EXPECT_EQ(source, static_cast<void*>(static_cast<CWnd*>(&Chart())));
    mDocument->DetachListener(&listener);
}

TEST_F(FontCellChartInteractionTest, EnterAndSpaceTapPostMouseMessagesAtTheCurrentCell)
{
    Open(20);
    TestChart& c = Chart();
    Click(6);
    c.posted.clear();
    Key(Qt::Key_Return);
    Key(Qt::Key_Space, Qt::NoModifier, " ");
    Deliver();
    ASSERT_EQ(c.posted.size(), 2u);
    const CRect r = c.CellRect(6);
    const LPARAM at = MAKELPARAM(uint16_t(r.right - kCell / 8), uint16_t(r.bottom - kCell / 8));
    EXPECT_EQ(c.posted[0].message, UINT(WM_LBUTTONDBLCLK));
    EXPECT_EQ(c.posted[0].lParam, at);
    EXPECT_EQ(c.posted[1].message, UINT(WM_RBUTTONDOWN));
    EXPECT_EQ(c.posted[1].lParam, at);
    EXPECT_FALSE(c.IsHandArmed());
}

TEST_F(FontCellChartInteractionTest, SpaceAndDragScrollsWithTheHand)
{
    Open(40, 4 * kCell, 3 * kCell); // 10 rows
    TestChart& c = Chart();
    c.ScrollToRow(5);
    Click(22);
    c.posted.clear();
    KeyPressOnly(Qt::Key_Space);
    EXPECT_TRUE(c.IsHandArmed());
    Press(CPoint(10, 5));
    Move(CPoint(11, 6)); // not yet 3 pixels
    EXPECT_FALSE(c.IsHandActive());
    Move(CPoint(10, 2 * kCell + 10)); // two rows down: the content follows
    EXPECT_TRUE(c.IsHandActive());
    EXPECT_EQ(c.GetTopRow(), 3);
    Release(CPoint(10, 2 * kCell + 10));
    EXPECT_FALSE(c.IsHandActive());
    EXPECT_EQ(Selected(), std::vector<int32_t>{22}); // hand-scrolling selects nothing
    KeyReleaseOnly(Qt::Key_Space);
    Deliver();
    EXPECT_TRUE(c.posted.empty()); // no context menu after a used hand
    EXPECT_FALSE(c.IsHandArmed());
}

TEST_F(FontCellChartInteractionTest, SelectRangeKeepsUnchangedCellsAndCaches)
{
    Open(30);
    TestChart& c = Chart();
    c.SelectRange(4, 9);
    EXPECT_EQ(Selected(), Range(4, 9));
    EXPECT_EQ(c.GetFirstSelected(), 4);
    EXPECT_EQ(c.GetLastSelected(), 9);
    c.SelectRange(7, 12);
    EXPECT_EQ(Selected(), Range(7, 12));
    c.SelectRange(20, 21); // disjoint
    EXPECT_EQ(Selected(), Range(20, 21));
    EXPECT_EQ(c.GetSelectedCount(), 2);
    c.SetCellSelected(20, false);
    EXPECT_EQ(c.GetFirstSelected(), 21);
    c.SetCellSelected(3, true);
    EXPECT_EQ(c.GetFirstSelected(), 3);
    c.SetCellSelected(-1, true); // outside: ignored
    c.SetCellSelected(30, true);
    EXPECT_EQ(c.GetSelectedCount(), 2);
    EXPECT_EQ(c.GetLastSelected(), 21);
}

TEST_F(FontCellChartInteractionTest, DragFromTheChartAnswersAndOutlinesTheSelection)
{
    OpenDrag(20);
    DragChart& c = Drag();
    DropTarget target;
    ASSERT_TRUE(target.Create("", "", WS_CHILD | WS_VISIBLE, CRect(4 * kCell + 30, 0, 4 * kCell + 40, 40),
                              mParent.get(), 9));
    mScreen.windows = {&c, &target};
    Click(3);
    Click(5, MK_SHIFT); // 3..5: row 0 column 3, then row 1 columns 0 and 1
    c.Invalidate();
    Paint();
    Press(Centre(4));
    Move(Centre(4) + CPoint(3, 0)); // the drag begins on the chart itself
    EXPECT_TRUE(c.IsDragging());
    const QImage& s = c.GetSurface();
    const QRgb green = qRgb(0, 255, 0);
    EXPECT_EQ(s.pixel(3 * kCell, 0), green);         // first run part: from cell 3 to the grid's right
    EXPECT_EQ(s.pixel(4 * kCell - 2, kCell - 2), green);
    EXPECT_EQ(s.pixel(0, kCell), green);             // second part: from the left edge to cell 5
    EXPECT_EQ(s.pixel(2 * kCell - 1, 2 * kCell - 1), green);
    EXPECT_NE(s.pixel(3 * kCell + 3, 3), green);

    // Over the other window: it asks about the dragged cells.
    const CPoint over(4 * kCell + 35, 10); // in the chart's client coordinates
    Move(over);
    ASSERT_EQ(target.answers.size(), 10u);
    EXPECT_EQ(target.answers[0], 1);  // the pressed cell is the second dragged
    EXPECT_EQ(target.answers[1], 3);  // first selected
    EXPECT_EQ(target.answers[2], 5);  // first + count - 1
    EXPECT_EQ(target.answers[3], 5);  // last selected
    EXPECT_EQ(target.answers[4], 3);  // count
    EXPECT_EQ(target.answers[5], 0);  // 1005: cell 2 not selected
    EXPECT_EQ(target.answers[6], 1);
    EXPECT_EQ(target.answers[7], 1);
    EXPECT_EQ(target.answers[8], 1);  // code 1 is 1001
    EXPECT_EQ(target.answers[9], 0);  // unknown code
    Release(over);
    EXPECT_FALSE(c.IsDragging());
    EXPECT_EQ(target.drops, std::vector<int32_t>{c.GetCurrentCell()});
    EXPECT_EQ(Selected(), Range(3, 5)); // the selection stays
    // The outline is gone after the repaint.
    const QImage& after = Paint();
    EXPECT_NE(after.pixel(3 * kCell, 0), green);
}

TEST_F(FontCellChartInteractionTest, PlainChartStartsNoDrag)
{
    Open(20);
    TestChart& c = Chart();
    Click(3);
    Press(Centre(3));
    Move(Centre(3) + CPoint(10, 0));
    EXPECT_FALSE(c.IsDragging());
    EXPECT_FALSE(c.IsTracking());
    EXPECT_EQ(c.SendMessage(WM_DRAG_QUERY, kDragKindGlyphs, LPARAM(static_cast<CWnd*>(&c))), 0);
    EXPECT_EQ(c.SendMessage(WM_DRAG_DROP, kDragKindGlyphs, 0), 0);
    EXPECT_EQ(c.SendMessage(WM_GETDLGCODE, 0, 0), LRESULT(DLGC_WANTALLKEYS));
}

TEST_F(FontCellChartInteractionTest, DropMarkFollowsTheCursorAndGoes)
{
    OpenDrag(20, 4 * kCell, 5 * kCell);
    DragChart& c = Drag();
    c.acceptDrops = true;
    c.Invalidate();
    Paint();
    std::vector<std::vector<QRgb>> before;
    for (int32_t k = 0; k < 20; ++k)
        before.push_back(CellPixels(k));
    DragSource source;
    mScreen.cursor = Centre(6);
    c.ClientToScreen(&mScreen.cursor);
    c.SendMessage(WM_DRAG_ENTER, 0, LPARAM(static_cast<CWnd*>(&source)));
    EXPECT_EQ(c.GetDropSpan(), 2);
    EXPECT_EQ(c.GetDropFirst(), 5);
    EXPECT_EQ(c.GetDropLast(), 7);
    for (int32_t k = 0; k < 20; ++k)
        EXPECT_EQ(CellPixels(k) != before[k], k >= 5 && k <= 7) << k;

    CPoint p = Centre(9);
    c.SendMessage(WM_DRAG_MOVE, 0, LPARAM(&p));
    EXPECT_EQ(c.GetDropFirst(), 8);
    EXPECT_EQ(c.GetDropLast(), 10);
    for (int32_t k = 0; k < 20; ++k)
        EXPECT_EQ(CellPixels(k) != before[k], k >= 8 && k <= 10) << k;

    // A repaint keeps the mark.
    c.Invalidate();
    Paint();
    for (int32_t k = 0; k < 20; ++k)
        EXPECT_EQ(CellPixels(k) != before[k], k >= 8 && k <= 10) << k;

    p = Centre(0); // clamped into the grid
    c.SendMessage(WM_DRAG_MOVE, 0, LPARAM(&p));
    EXPECT_EQ(c.GetDropFirst(), 0);
    EXPECT_EQ(c.GetDropLast(), 2);

    c.SendMessage(WM_DRAG_LEAVE, 0, LPARAM(&p));
    EXPECT_EQ(c.GetDropSpan(), -1);
    for (int32_t k = 0; k < 20; ++k)
        EXPECT_EQ(CellPixels(k), before[k]) << k;
}

TEST_F(FontCellChartInteractionTest, DropTickScrollsAtTheEdges)
{
    OpenDrag(40, 4 * kCell, 3 * kCell); // 10 rows, 3 visible
    DragChart& c = Drag();
    DragSource source;
    mScreen.cursor = Centre(9); // row 2: the last visible row
    c.ClientToScreen(&mScreen.cursor);
    c.SendMessage(WM_DRAG_TICK, 0, 0); // no mark yet: nothing
    EXPECT_EQ(c.GetTopRow(), 0);
    c.SendMessage(WM_DRAG_ENTER, 0, LPARAM(static_cast<CWnd*>(&source)));
    EXPECT_EQ(c.GetDropFirst(), 8);
    c.SendMessage(WM_DRAG_TICK, 0, 0);
    EXPECT_EQ(c.GetTopRow(), 1);
    EXPECT_EQ(c.GetDropFirst(), 12); // one row further
    EXPECT_EQ(c.GetDropLast(), 14);
    c.SetDropAutoScroll(false);
    c.SendMessage(WM_DRAG_TICK, 0, 0);
    EXPECT_EQ(c.GetTopRow(), 1);
    c.SetDropAutoScroll(true);
    // The first visible row scrolls back up.
    mScreen.cursor = Centre(5);
    c.ClientToScreen(&mScreen.cursor);
    c.SendMessage(WM_DRAG_TICK, 0, 0);
    EXPECT_EQ(c.GetTopRow(), 0);
    c.SendMessage(WM_DRAG_LEAVE, 0, 0);
}

TEST_F(FontCellChartInteractionTest, TypeAheadOnARealFontInItsCodePage)
{
    // An X11 misc font (95 glyphs named space..asciitilde) arranged by code page.
    CBDFConverter converter;
    OpenFont(converter.ImportPath(std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf"),
             16 * kCell, 4 * kCell);
    mDocument->SetArrangementMode(kArrangeCodePage);
    TestChart& c = Chart();
    ASSERT_EQ(c.GetCellCount(), Index().GetCount());
    // The code page's 256 codes; each of the font's glyphs has one of them.
    ASSERT_EQ(c.GetCellCount(), 256);
    auto type = [&](const char* text) {
        gClock += 5000;
        for (const char* p = text; *p; ++p)
        {
            gClock += 50;
            Key(QChar(*p).toUpper().unicode(), Qt::NoModifier, QString(QChar(*p)));
        }
    };
    type("A"); // one character: by code point
    EXPECT_EQ(Index().GetCellCode(c.GetCurrentCell()), 0x41);
    EXPECT_EQ(Index().GetCellName(c.GetCurrentCell()), "A");
    type("exc"); // by the shortest name that starts with the text
    EXPECT_EQ(Index().GetCellName(c.GetCurrentCell()), "exclam");
    type("numbersign");
    EXPECT_EQ(Index().GetCellCode(c.GetCurrentCell()), 0x23);
    EXPECT_EQ(Selected(), std::vector<int32_t>{c.GetCurrentCell()});
    // The current cell is in view: 16 columns, 4 rows shown.
    EXPECT_GE(c.GetCurrentCell() / 16, c.GetTopRow());
    EXPECT_LT(c.GetCurrentCell() / 16, c.GetTopRow() + 4);
}

TEST_F(FontCellChartInteractionTest, DraggedRunOverSeveralRowsIsOutlinedAsOnePolygon)
{
    OpenDrag(20); // 4 columns, 3 rows shown
    DragChart& c = Drag();
    c.SelectRange(2, 9); // from row 0 column 2 to row 2 column 1
    c.Invalidate();
    Paint();
    Press(Centre(5));
    Move(Centre(5) + CPoint(4, 4));
    ASSERT_TRUE(c.IsDragging());
    const QImage& s = c.GetSurface();
    const QRgb green = qRgb(0, 255, 0);
    auto greenNear = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (s.valid(x + dx, y + dy) && s.pixel(x + dx, y + dy) == green)
                    return true;
        return false;
    };
    EXPECT_TRUE(greenNear(50, 0));  // top edge of the first row's part
    EXPECT_TRUE(greenNear(79, 10)); // the grid's right edge
    EXPECT_TRUE(greenNear(0, 30));  // the grid's left edge below the first row
    EXPECT_TRUE(greenNear(10, 58)); // bottom edge of the last row's part
    EXPECT_TRUE(greenNear(40, 8));  // left edge of the first cell
    for (QPoint p : {QPoint(10, 8), QPoint(60, 30), QPoint(30, 10), QPoint(60, 50)})
        EXPECT_NE(s.pixel(p), green) << p.x() << "," << p.y();
    Release(Centre(5) + CPoint(4, 4));
    EXPECT_FALSE(c.IsDragging());
}
