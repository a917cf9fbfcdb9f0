// The font window's cell chart view on a real X11 misc font (95 glyphs
// named space..asciitilde) and on small built fonts.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QImage>

#include "app/SAppOptions.h"
#include "formats/CBDFConverter.h"
#include "fontviews/CFontView.h"
#include "fontviews/CGlyphInfoWindow.h"
#include "pixmap/CPixMap.h"
#include "tests/ui/FontCellChartTestSupport.h"
#include "ui/windows/CFontDocView.h"
#include "ui/windows/UiMessages.h"

namespace
{
using chart_test::DocServices;
using chart_test::FakeScreen;
using chart_test::MakeFont;

// COLORREF keeps red in its low byte and QRgb keeps blue there, so the channels are unpacked and
// packed again. qRgb also sets alpha to 255, which is why the tests mask both sides with 0xFFFFFF
// before comparing.
QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// Each test opens a font with OpenFont or OpenMisc and then drives mView directly, by command id
// through Command and Update, or by reading pixels from Paint. SetUp replaces process-wide state
// (options, index defaults, document services, drag platform), so whatever a test changes there
// has to be undone in TearDown.
class FontViewTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { LoadTestCatalogues(); }

    void SetUp() override
    {
        TestApp();
        InstallDrawResources(nullptr);
        // An options object is made just when none is current, and mOptions then owns it. The
        // lines below dereference Current(), so they rely on the constructor making the new object
        // current.
        if (!SAppOptions::Current())
            mOptions = std::make_unique<SAppOptions>();
        // Saved as a whole value, because the view writes options too: choosing a chart colour
        // changes ChartBackground.
        mSavedOptions = *SAppOptions::Current();
        SAppOptions::Current()->ChartBackground = 0xFFFFFF;
        SAppOptions::Current()->SampleSize = 0;
        SAppOptions::Current()->OpenInNewWindow = 0;
        SAppOptions::Current()->SmallZoom = 0;
        mOldDefaults = GetFontIndexDefaults();
        // A changed copy goes in and mOldDefaults stays untouched for TearDown. Without captions a
        // cell is exactly its glyph size plus 2 pixels, which the 18-pixel arithmetic of the tests
        // needs.
        SFontIndexDefaults defaults = mOldDefaults;
        defaults.mode = kArrangeGlyphIndex;
        defaults.captionModes[kArrangeGlyphIndex] = kCaptionNone;
        defaults.captionModes[kArrangeCodePage] = kCaptionNone;
        SetFontIndexDefaults(defaults);
        // The services and the fake screen are members registered by address, so TearDown must
        // unregister both before the fixture is destroyed.
        SetFontDocServices(&mServices);
        CDragPlatform::Set(&mScreen);
    }
    void TearDown() override
    {
        // The order matters: the view holds the document and sits in the parent window, so it goes
        // first, then the parent, and the document is closed last.
        mView.reset();
        mParent.reset();
        // Null when no font was opened, or when OpenFont stopped before the document was made.
        if (mDocument)
            mDocument->CloseDocument();
        mDocument = nullptr;
        CDragPlatform::Set(nullptr);
        SetFontDocServices(nullptr);
        SetFontIndexDefaults(mOldDefaults);
        // The chooser belongs to the class, not to one view, so a test's lambda would otherwise
        // still be in place for later tests.
        CFontView::SetColourChooser(nullptr);
        *SAppOptions::Current() = mSavedOptions;
    }

    // Builds handler, document, parent window and view in that order, each step needing the one
    // before. It has to return void because the fatal gtest assertions inside it expand to a plain
    // return.
    void OpenFont(CBmpFont* font, int width, int height)
    {
        ASSERT_NE(font, nullptr);
        CFontHandler* handler = CFontHandler::CreateForFont(font, false);
        mDocument = CFontDocument::Create(*handler);
        ASSERT_NE(mDocument, nullptr);
        mDocument->SetArrangementMode(kArrangeGlyphIndex);
        mParent = std::make_unique<CWnd>();
        ASSERT_TRUE(mParent->Create("", "", WS_VISIBLE, CRect(0, 0, width + 40, height + 40), nullptr, 0));
        mView = std::make_unique<CFontView>();
        ASSERT_TRUE(mView->Create("", CRect(0, 0, width, height), mParent.get(),
                                  WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 59648));
        mView->SetDocument(mDocument);
        mView->SetLayoutWidth(width);
        // The cell size can be set once the view has its document; without one SetCellSize throws,
        // as FontViewNoDocument shows.
        mView->SetCellSize(0);
        mScreen.windows = {mView.get()};
    }
    // The default window is 144 x 72 pixels: 8 columns and 4 rows of cells that are 16 + 2 = 18
    // pixels each way at size index 0.
    void OpenMisc(int width = 8 * 18, int height = 4 * 18)
    {
        CBDFConverter converter;
        OpenFont(converter.ImportPath(std::filesystem::path(PM_TEST_DATA) / "formats" / "sfnt" / "misc4x6.bdf"), width,
                 height);
    }
    // Invalidating first makes UpdateWindow repaint even when no state has changed since the last
    // paint. The result refers to the view's own surface and is not a snapshot.
    const QImage& Paint()
    {
        mView->Invalidate(TRUE);
        mView->UpdateWindow();
        return mView->GetSurface();
    }
    bool Command(UINT id) { return mView->OnCmdMsg(id, CN_COMMAND, nullptr); }
    // Sends the update through the same OnCmdMsg route a command takes, then returns the CCmdUI by
    // value so that a test can read its enabled state, check mark and text.
    CCmdUI Update(UINT id)
    {
        CCmdUI ui(id);
        mView->OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &ui);
        return ui;
    }
    CFontIndex& Index() { return mDocument->GetIndex(); }

    std::unique_ptr<SAppOptions> mOptions;
    SAppOptions mSavedOptions;
    DocServices mServices;
    FakeScreen mScreen;
    SFontIndexDefaults mOldDefaults;
    CFontDocument* mDocument = nullptr;
    std::unique_ptr<CWnd> mParent;
    std::unique_ptr<CFontView> mView;
};

TEST_F(FontViewTest, CellSizesFollowTheIndexAndAreClamped)
{
    OpenMisc();
    CFontView& v = *mView;
    const int sizes[] = {16, 24, 32, 48, 64, 96, 128};
    // The loop passes both ends of the seven sizes: -2 is clamped to 0 and gives 16 + 2 = 18
    // pixels, 8 is clamped to 6 and gives 128 + 2 = 130.
    for (int index = -2; index <= 8; ++index)
    {
        v.SetCellSize(index);
        const int clamped = std::clamp(index, 0, 6);
        EXPECT_EQ(v.GetCellSizeIndex(), clamped);
        EXPECT_EQ(v.GetCellWidth(), sizes[clamped] + 2) << index;
        EXPECT_EQ(v.GetCellHeight(), sizes[clamped] + 2) << index;
    }
    // Zoom In at the largest size and Zoom Out at the smallest change nothing.
    EXPECT_TRUE(Command(CFontView::ID_ZOOM_IN));
    // The loop ended with 8 clamped to 6, so this zoom started at the largest size.
    EXPECT_EQ(v.GetCellSizeIndex(), 6);
    v.SetCellSize(0);
    Command(CFontView::ID_ZOOM_OUT);
    EXPECT_EQ(v.GetCellSizeIndex(), 0);
    Command(CFontView::ID_ZOOM_IN);
    EXPECT_EQ(v.GetCellSizeIndex(), 1);
}

TEST_F(FontViewTest, CaptionsAddTheCaptionFontHeightPerArrangementMode)
{
    OpenMisc();
    CFontView& v = *mView;
    // The caption mode is stored for the current arrangement alone, here the glyph index one.
    v.SetCaptionMode(kCaptionIndex);
    ASSERT_GT(v.GetCaptionHeight(), 0);
    EXPECT_EQ(v.GetCaptionHeight(), v.GetCaptionAscent() + v.GetCaptionDescent());
    EXPECT_GT(v.GetCharWidth('W'), 0);
    // The caption adds to the height and leaves the width at 18.
    EXPECT_EQ(v.GetCellHeight(), 16 + v.GetCaptionHeight() + 2);
    EXPECT_EQ(v.GetCellWidth(), 18);
    // Another arrangement mode keeps its own (no) caption.
    v.SetIndexMode(kArrangeCodePage);
    EXPECT_EQ(Index().GetCaptionMode(kArrangeGlyphIndex), kCaptionIndex);
    EXPECT_EQ(Index().GetCaptionMode(), kCaptionNone);
    EXPECT_EQ(v.GetCellHeight(), 18);
    EXPECT_EQ(v.GetIndexMode(), kArrangeCodePage);
}

// A plain TEST without the fixture, since the view must have no document. The thrown value is an
// int32_t, not an exception class.
TEST(FontViewNoDocument, SetCellSizeThrowsAndRefreshDoesNothing)
{
    TestApp();
    CFontView view;
    EXPECT_THROW(view.SetCellSize(1), int32_t);
    view.RefreshView();
    std::string text;
    EXPECT_FALSE(view.GetNamePaneText(text));
    // The text started empty, so the dashes were written by the call although it returned false.
    // The count pane then overwrites them with an empty string.
    EXPECT_EQ(text, "---");
    EXPECT_FALSE(view.GetCountPaneText(text));
    EXPECT_EQ(text, "");
}

TEST_F(FontViewTest, GeometryAndHitTesting)
{
    // The odd pixels check that part cells are not counted: 149 / 18 gives 8 columns with 5 left
    // over, and 75 / 18 gives 4 rows with 3 left over.
    OpenMisc(8 * 18 + 5, 4 * 18 + 3);
    CFontView& v = *mView;
    mView->SetLayoutWidth(8 * 18 + 5);
    v.RecalcLayout();
    EXPECT_EQ(v.GetColumns(), 8);
    EXPECT_EQ(v.GetVisibleRows(), 4);
    const int32_t n = v.GetCellCount();
    ASSERT_EQ(n, 95);
    // Rounded up to whole rows: (95 + 7) / 8 = 12 rows, so 216 pixels.
    EXPECT_EQ(v.GetChartHeight(), 18 * ((n + 7) / 8));
    int32_t cell = -1;
    // The point is (56, 38): 56 / 18 = 3 and 38 / 18 = 2, hence row 2, column 3, cell 19.
    EXPECT_TRUE(v.CellFromPoint(CPoint(18 * 3 + 2, 18 * 2 + 2), cell));
    EXPECT_EQ(cell, 2 * 8 + 3);
    EXPECT_FALSE(v.CellFromPoint(CPoint(-1, 5), cell));
    EXPECT_EQ(cell, 0); // computed from the clamped point all the same
    // x is 150, past the 8 columns that end at 144 and past the 149-pixel width as well.
    EXPECT_FALSE(v.CellFromPoint(CPoint(8 * 18 + 6, 5), cell));
    // Below the last row there is no cell.
    EXPECT_FALSE(v.CellFromPoint(CPoint(18 * 7 + 2, 18 * 11 + 17), cell));
    int32_t first = 0, last = 0, offset = 0;
    v.GetVisibleCellRange(first, last, offset);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(offset, 0);
    // Four full rows end at cell 4 x 8 - 1 = 31. This is a lower bound because 3 pixels of a fifth
    // row also show.
    EXPECT_GE(last, 31);
    // A window narrower than one cell: no columns, chart height unchanged.
    const int32_t height = v.GetChartHeight();
    // 10 pixels hold no 18-pixel cell. With zero columns no row count can be worked out, so the
    // height must keep its earlier value.
    v.MoveWindow(0, 0, 10, 100);
    v.RecalcLayout();
    EXPECT_EQ(v.GetColumns(), 0);
    EXPECT_EQ(v.GetChartHeight(), height);
}

TEST_F(FontViewTest, CellsArePaintedWithTheirStateColoursAndGlyphs)
{
    OpenMisc();
    CFontView& v = *mView;
    v.SetCellSize(1); // 24: the 4 x 6 glyphs at zoom 3 or more
    v.RecalcLayout();
    v.SelectCellRange(1, 2, false, false, false);
    // The colour checks below expect cells 1 and 2 to be selected still, so moving the current
    // cell must not clear the selection.
    v.SetCurrentCell(2);
    const QImage& image = Paint();
    const int w = v.GetCellWidth();
    // Reads one pixel at an offset from the cell's top left corner, with alpha masked off.
    auto at = [&](int32_t cell, int dx, int dy) {
        const CRect r = v.CellRect(cell);
        return image.pixel(r.left + dx, r.top + dy) & 0xFFFFFF;
    };
    // Cell 0 (space): chart background; grid line at the right edge.
    EXPECT_EQ(at(0, 2, 3), Rgb(RGB(0xFF, 0xFF, 0xFF)) & 0xFFFFFF);
    // The last pixel column of the 26-pixel cell, so dx is 25.
    EXPECT_EQ(at(0, w - 1, 5), Rgb(RGB(0x50, 0x50, 0x50)) & 0xFFFFFF);
    // Cell 1 selected, cell 2 current and selected.
    EXPECT_EQ(at(1, 2, 3), Rgb(RGB(0xA1, 0xB2, 0xFF)) & 0xFFFFFF);
    EXPECT_EQ(at(2, 2, 3), Rgb(RGB(0x7F, 0x8B, 0xC9)) & 0xFFFFFF);
    // Cell 33 ("A") shows black pixels of its glyph, cell 0 none.
    auto black = [&](int32_t cell) {
        const CRect r = v.CellRect(cell);
        // Counts pure black pixels; the grid line colour 0x505050 would not match even inside the
        // loop's area.
        int count = 0;
        for (int y = r.top + 1; y < r.bottom; ++y)
            for (int x = r.left; x < r.right - 1; ++x)
                count += (image.pixel(x, y) & 0xFFFFFF) == 0;
        return count;
    };
    EXPECT_EQ(black(0), 0);
    // With 26-pixel cells the 144-pixel layout holds 5 columns, so cell 33 is in row 6, 156 pixels
    // down and below the 72-pixel window. It has to be scrolled into view before it can be
    // painted.
    v.EnsureCellVisible(33);
    // black() still reads through the first reference, so this relies on Paint returning the same
    // image object each time.
    const QImage& again = Paint();
    (void)again;
    // At zoom 3 one font pixel covers 3 x 3 = 9 screen pixels, so more than 9 means more than one
    // font pixel was drawn.
    EXPECT_GT(black(33), 9);
}

TEST_F(FontViewTest, EmptyCellsOfACodePageAreGrey)
{
    // 16 x 16 cells show the whole code page at once, so cell 1 is visible without scrolling.
    OpenMisc(16 * 18, 16 * 18);
    CFontView& v = *mView;
    v.SetIndexMode(kArrangeCodePage);
    v.RecalcLayout();
    // The code page's 256 codes; each of the font's glyphs has one of them.
    ASSERT_EQ(v.GetCellCount(), 256);
    // Code 1 has no glyph in the font.
    ASSERT_LT(Index().GetEntry(1).glyph, 0);
    const QImage& image = Paint();
    const CRect r = v.CellRect(1);
    EXPECT_EQ(image.pixel(r.left + 3, r.top + 4) & 0xFFFFFF, Rgb(RGB(0xE0, 0xE0, 0xE0)) & 0xFFFFFF);
    // Its caption strip colour is that of the template part.
    EXPECT_EQ(Index().CheckGlyphNumber(1), 1);
}

TEST_F(FontViewTest, StatusPanes)
{
    OpenMisc();
    CFontView& v = *mView;
    v.SetCurrentCell(33);
    CCmdUI name = Update(CFontView::ID_PANE_NAME);
    EXPECT_TRUE(name.IsEnabled());
    EXPECT_EQ(name.GetText(), "A");
    CCmdUI code = Update(CFontView::ID_PANE_CODE);
    EXPECT_TRUE(code.IsEnabled());
    EXPECT_EQ(code.GetText(), "0041");
    // Both ends of the range are included: cells 0 to 4 make 5.
    v.SelectCellRange(0, 4, false, false, false);
    CCmdUI count = Update(CFontView::ID_PANE_COUNT);
    EXPECT_EQ(count.GetText(), "S: 5 T: 95");
    // An empty cell of a code page: disabled "---"; the count skips it.
    v.SetIndexMode(kArrangeCodePage);
    v.SetCurrentCell(1);
    name = Update(CFontView::ID_PANE_NAME);
    EXPECT_FALSE(name.IsEnabled());
    EXPECT_EQ(name.GetText(), "---");
    // These are 34 cells, but of codes 0 to 0x21 just 0x20 and 0x21 have glyphs, so the selected
    // count is 2.
    v.SelectCellRange(0, 0x21, false, false, false);
    count = Update(CFontView::ID_PANE_COUNT);
    EXPECT_EQ(count.GetText(), "S: 2 T: 95");
}

TEST_F(FontViewTest, CommandStatesFollowBusyAndSelection)
{
    OpenMisc();
    CFontView& v = *mView;
    // Starts from a known state, whatever opening the chart may have selected.
    v.DeselectAll();
    for (UINT id : {CFontView::ID_EDIT_CUT, CFontView::ID_EDIT_COPY, CFontView::ID_EDIT_CLEAR,
                    CFontView::ID_DESELECT})
        EXPECT_FALSE(Update(id).IsEnabled()) << id;
    EXPECT_TRUE(Update(CFontView::ID_EDIT_SELECT_ALL).IsEnabled());
    Command(CFontView::ID_EDIT_SELECT_ALL);
    EXPECT_EQ(v.GetSelectedCount(), 95);
    EXPECT_TRUE(Update(CFontView::ID_DESELECT).IsEnabled());
    EXPECT_TRUE(Update(CFontView::ID_EDIT_CLEAR).IsEnabled());
    EXPECT_TRUE(Update(CFontView::ID_EDIT_CUT).IsEnabled());
    EXPECT_TRUE(Update(CFontView::ID_EDIT_COPY).IsEnabled());
    Command(CFontView::ID_DESELECT);
    EXPECT_EQ(v.GetSelectedCount(), 0);

    v.SetCurrentCell(0);
    EXPECT_FALSE(Update(CFontView::ID_PREVIOUS).IsEnabled());
    EXPECT_TRUE(Update(CFontView::ID_NEXT).IsEnabled());
    // Busy is set while cell 0 is current and a next cell exists, so the state of Next below
    // depends on the busy flag alone.
    mDocument->SetBusy(true);
    EXPECT_FALSE(Update(CFontView::ID_ZOOM_IN).IsEnabled());
    EXPECT_FALSE(Update(CFontView::ID_EDIT_SELECT_ALL).IsEnabled());
    EXPECT_TRUE(Update(CFontView::ID_NEXT).IsEnabled()); // Next ignores busy
    mDocument->SetBusy(false);
    Command(CFontView::ID_NEXT);
    EXPECT_EQ(v.GetCurrentCell(), 1);
    Command(CFontView::ID_PREVIOUS);
    EXPECT_EQ(v.GetCurrentCell(), 0);
    // Cell 94 is the last of 95, so there is nothing after it to go to.
    v.SetCurrentCell(94);
    EXPECT_FALSE(Update(CFontView::ID_NEXT).IsEnabled());

    CCmdUI asColour = Update(CFontView::ID_AS_COLOR);
    EXPECT_EQ(asColour.GetCheck(), 1);
    EXPECT_TRUE(asColour.IsEnabled());
    EXPECT_FALSE(Update(CFontView::ID_TRANSPARENCY_FIRST).IsEnabled());
}

TEST_F(FontViewTest, SelectGlyphsByProperty)
{
    OpenMisc();
    CFontView& v = *mView;
    // Glyph-index arrangement: no template part.
    Command(CFontView::ID_SELECT_ENCODED);
    EXPECT_EQ(v.GetSelectedCount(), 0);
    Command(CFontView::ID_SELECT_UNENCODED);
    EXPECT_EQ(v.GetSelectedCount(), 95);
    Command(CFontView::ID_SELECT_UNNAMED);
    EXPECT_EQ(v.GetSelectedCount(), 0);
    Command(CFontView::ID_SELECT_WITH_UNICODE);
    // All 95 glyphs have a Unicode value although none counted as encoded above: the two commands
    // test different things.
    EXPECT_EQ(v.GetSelectedCount(), 95);
    // 500 and -1 are no glyph indexes of this font and are skipped. The false argument replaces
    // the earlier selection of 95 cells, so 2 remain.
    v.SelectGlyphs({3, 5, 500, -1}, false);
    EXPECT_EQ(v.GetSelectedCount(), 2);
    EXPECT_TRUE(v.IsCellSelected(Index().FindGlyph(3)));
}

TEST_F(FontViewTest, ArrangementItemsOutsideTheRangeAreIgnored)
{
    OpenMisc();
    CFontView& v = *mView;
    v.SetIndexMode(kArrangeCodePage);
    const int32_t parameter = Index().GetParameter(kArrangeCodePage);
    EXPECT_EQ(v.OnArrangementItem(52000), 0);
    EXPECT_EQ(v.OnArrangementItem(53901), 0);
    EXPECT_EQ(Index().GetParameter(kArrangeCodePage), parameter);
    // The item id less 52000 becomes the parameter, so 52002 stores 2. An id that is refused
    // returns 0 and leaves the parameter alone.
    EXPECT_EQ(v.OnArrangementItem(52002), 1);
    EXPECT_EQ(Index().GetParameter(kArrangeCodePage), 2);
}

TEST_F(FontViewTest, GoToGlyph)
{
    OpenMisc();
    CFontView& v = *mView;
    EXPECT_EQ(v.GoToGlyph(40), 0);
    EXPECT_EQ(v.GetCurrentCell(), Index().FindGlyph(40));
    EXPECT_EQ(v.GetCurrentEntry().glyph, 40);
    // The font has 95 glyphs, so index 1000 is not found and the call reports -1 instead of 0.
    EXPECT_EQ(v.GoToGlyph(1000), -1);
}

TEST_F(FontViewTest, WindowQueriesAndDropTarget)
{
    OpenMisc();
    CFontView& v = *mView;
    EXPECT_EQ(v.SendMessage(WM_GET_WINDOW_KIND, 0, 0), kWindowKindFontView);
    // The cast to CWnd* comes first because an LPARAM loses the type: the receiver can turn the
    // number back into just the pointer type it was made from.
    const LPARAM source = reinterpret_cast<LPARAM>(static_cast<CWnd*>(&v));
    for (int kind : {kDragKindGlyphs, kDragKindCells, kDragKindSelection})
        EXPECT_EQ(v.SendMessage(WM_DRAG_QUERY, WPARAM(kind), source), DRAG_ACCEPT) << kind;
    EXPECT_EQ(v.SendMessage(WM_DRAG_QUERY, WPARAM(100), source), 0);
    EXPECT_EQ(v.SendMessage(WM_DRAG_QUERY, WPARAM(kDragKindGlyphs), 0), 0);
    EXPECT_EQ(v.SendMessage(WM_WINDOW_QUERY, kQueryDropCopies, 0), 0);
    EXPECT_EQ(v.SendMessage(WM_WINDOW_QUERY, 7, 0), 0);
    EXPECT_EQ(v.SendMessage(WM_DRAG_END, 0, source), 0);
    EXPECT_EQ(v.GetDragSourceWindow(), &v);
    EXPECT_EQ(v.GetDragKind(0, 0), kDragKindGlyphs);
    // The drag list: {view, 0, count, cells...}.
    v.SelectCellRange(4, 6, false, false, false);
    // The point lies in cell 5, inside the selected range 4 to 6, so the list carries the whole
    // selection: three header values and three cells.
    EXPECT_TRUE(v.PrepareDragList(v.CellRect(5).CenterPoint()));
    const std::vector<int32_t>& list = CFontView::GetDragList();
    ASSERT_EQ(list.size(), 6u);
    EXPECT_NE(list[0], 0);
    EXPECT_EQ(list[2], 3);
    EXPECT_EQ(list[3], 4);
    EXPECT_EQ(list[5], 6);
}

TEST_F(FontViewTest, ChartBackgroundFromTheColourChooser)
{
    OpenMisc();
    CFontView& v = *mView;
    // Stands in for the colour dialog: the colour is passed back through the reference, and true
    // means that one was chosen.
    CFontView::SetColourChooser([](CWnd*, COLORREF& colour) {
        colour = RGB(0x12, 0x34, 0x56);
        return true;
    });
    EXPECT_TRUE(Command(CFontView::ID_SELECT_COLOR));
    EXPECT_EQ(v.GetChartBackground(), RGB(0x12, 0x34, 0x56));
    // The option keeps red in the high byte, while the COLORREF of the same colour is 0x563412.
    EXPECT_EQ(SAppOptions::Current()->ChartBackground, 0x123456);
    // Moves the current cell away from cell 0, which would otherwise be painted in the current
    // cell's colour.
    v.SetCurrentCell(5);
    const QImage& image = Paint();
    const CRect r = v.CellRect(0);
    EXPECT_EQ(image.pixel(r.left + 2, r.top + 2) & 0xFFFFFF, Rgb(RGB(0x12, 0x34, 0x56)) & 0xFFFFFF);
}

// A glyph of a 32-bit font with half-transparent pixels is laid over the
// cell's colour, the chart's one transparency display.
TEST_F(FontViewTest, TransparentGlyphPixelsShowTheChartBackground)
{
    auto* font = chart_test::MakeFont(2);
    font->SetDepth(32);
    // The box is 4 x 4 pixels with its rows numbered from -4 to -1, hence the loop bounds below.
    CPixMap pixels(PixRect{0, -4, 4, 0}, 32, nullptr, 0, nullptr, false);
    for (int32_t y = -4; y < 0; ++y)
        for (int32_t x = 0; x < 4; ++x)
            pixels.SetPixel(x, y, 0x80FF0000u);
    font->GetGlyph(1)->SetBitmap(pixels);
    OpenFont(font, 4 * 28, 28);
    CFontView& v = *mView;
    CFontView::SetColourChooser([](CWnd*, COLORREF& colour) {
        colour = RGB(0x00, 0xFF, 0x00);
        return true;
    });
    ASSERT_TRUE(Command(CFontView::ID_SELECT_COLOR));
    v.SetCellSize(1);
    v.RecalcLayout();
    // Keeps the current-cell colour off cell 1, whose background the blending is measured against.
    v.SetCurrentCell(0);
    const QImage& image = Paint();
    // Red at alpha 128 over green: 255 x 128 / 255 and 255 x 127 / 255.
    const CRect r = v.CellRect(1);
    int blended = 0, plain = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
        {
            const QRgb c = image.pixel(x, y) & 0xFFFFFF;
            blended += c == 0x807F00;
            plain += c == 0xFF0000;
        }
    // 16 is 4 x 4, so each glyph pixel must appear exactly once, blended and unscaled.
    EXPECT_EQ(blended, 16);
    // Pure red would mean the pixels were copied without using their alpha.
    EXPECT_EQ(plain, 0);
    // Around the glyph the cell keeps the chosen colour.
    EXPECT_EQ(image.pixel(r.left + 1, r.top + 2) & 0xFFFFFF, 0x00FF00u);
}
} // namespace

TEST(FontViewInstall, DocumentViewsHostTheFontView)
{
    TestApp();
    CFontView::Install();
    CWnd parent;
    ASSERT_TRUE(parent.Create("", "", WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CFontDocView view;
    ASSERT_TRUE(view.Create("", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), &parent, 59651));
    EXPECT_NE(dynamic_cast<CFontView*>(view.GetFontView()), nullptr);
    view.DestroyWindow();
    // The maker is shared by all document views, so it is removed again for the tests that follow.
    CFontDocView::SetFontViewMaker(nullptr);
}

// Properties shows the Glyph Properties dialog of the current glyph.
TEST_F(FontViewTest, PropertiesShowsTheGlyphPropertiesDialog)
{
    OpenMisc();
    RegisterGlyphInfoWindow();
    mView->SetCurrentCell(33);
    const int32_t glyph = mView->GetCurrentEntry().glyph;
    ASSERT_GE(glyph, 0);
    EXPECT_TRUE(Update(CFontView::ID_PROPERTIES).IsEnabled());
    mDocument->SetBusy(true);
    EXPECT_FALSE(Update(CFontView::ID_PROPERTIES).IsEnabled());
    mDocument->SetBusy(false);
    // Starts at -1, which no valid glyph equals, so the final comparison also fails if the dialog
    // is not shown.
    int32_t shown = -1;
    // The hook is called with the dialog when it is run modally, so the test needs no user input.
    // It captures a local variable by reference and must be removed before the test returns.
    CDialog::SetModalHook([&](CDialog& d) {
        if (auto* dialog = dynamic_cast<CGlyphInfoWindow*>(&d))
            shown = dialog->GetShownGlyph();
        // Cancels whichever dialog arrives, so that an unexpected one cannot keep the command
        // waiting.
        d.OnCancel();
    });
    EXPECT_TRUE(Command(CFontView::ID_PROPERTIES));
    CDialog::SetModalHook(nullptr);
    EXPECT_EQ(glyph, shown);
}
