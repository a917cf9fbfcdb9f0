#include <gtest/gtest.h>

#include <vector>

#include <QApplication>
#include <QImage>

#include "platform/CScrollBar.h"
#include "platform/CWnd.h"
#include "platform/GDI.h"
#include "tests/common/WindowTestSupport.h"
#include "tests/fontdoc/FontDocumentTestFixture.h"
#include "ui/windows/CFontBottomDlg.h"
#include "ui/windows/CFontCellChart.h"
#include "ui/windows/CFontDocView.h"
#include "ui/windows/CFontRightDlg.h"
#include "ui/windows/CPlainFontView.h"
#include "ui/windows/CSmartSplitterBar.h"
#include "ui/windows/UiMessages.h"

namespace {

using fontdoctest::DocumentFixture;
using fontdoctest::MakeFont;

// The frame as the chart view sees it: records the pane requests.
class OwnerWnd : public CWnd, public CFontDocViewOwner
{
public:
    // Counts the request without moving any pane, so the view's own geometry stays put when a test
    // double-clicks the grip.
    void ToggleTopPanes() override { ++toggles; }
    void ShowTopPanes(int y) override { shown.push_back(y); }
    HCURSOR GetSplitterCursor() override { return LoadCursor(nullptr, IDC_SIZENS); }

    int toggles = 0;
    // One y per request, in order, so a test can see both the position and whether a stray request
    // was made.
    std::vector<int> shown;
};

// A font view that also handles one command and one update of its own.
class CommandFontView : public CPlainFontView
{
public:
    static constexpr UINT kOwnCommand = 40123;
    void OnOwnCommand() { ++commands; }
    // Records the id only and leaves the CCmdUI as it came, so the list shows which panes were
    // routed to this class.
    void OnUpdateIndicator(CCmdUI* ui) { updates.push_back(ui->m_nID); }

    int commands = 0;
    std::vector<uint32_t> updates;

    DECLARE_MESSAGE_MAP()
};

// The second indicator is left out on purpose of comparison: a query for it must be answered
// outside this map and so never shows up in updates.
BEGIN_MESSAGE_MAP(CommandFontView, CPlainFontView)
ON_COMMAND(kOwnCommand, OnOwnCommand)
ON_UPDATE_COMMAND_UI(CFontDocView::ID_INDICATOR_FIRST, OnUpdateIndicator)
ON_UPDATE_COMMAND_UI(CFontDocView::ID_INDICATOR_THIRD, OnUpdateIndicator)
END_MESSAGE_MAP()

CRect InParent(CWnd& w)
{
    // GetWindowRect answers in screen coordinates, and the parent's ScreenToClient turns them into
    // its own. A window without a parent keeps screen coordinates.
    CRect r = w.GetWindowRect();
    if (CWnd* parent = w.GetParent())
        parent->ScreenToClient(&r);
    return r;
}

// Takes a size rather than a right and bottom edge. EXPECT, not ASSERT, lets one call report every
// side that is off, each tagged with the name in what.
void ExpectRect(const CRect& r, int x, int y, int cx, int cy, const char* what)
{
    EXPECT_EQ(x, r.left) << what;
    EXPECT_EQ(y, r.top) << what;
    EXPECT_EQ(cx, r.Width()) << what;
    EXPECT_EQ(cy, r.Height()) << what;
}

// COLORREF has red in its low byte and QRgb has it in the third, so the channels are taken apart
// and repacked. qRgb sets alpha to 255, which is why pixels are ORed with 0xFF000000 before
// comparing.
QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// A chart view in a frame-like owner, on a document of glyphs.
class DocViewFixture : public DocumentFixture
{
protected:
    void SetUp() override
    {
        TestApp();
        DocumentFixture::SetUp();
        // The owner sits at the screen origin with a 640 x 480 window; the views made later are
        // placed in its client coordinates.
        owner.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 640, 480), nullptr, 0);
        owner.ShowWindow(SW_SHOW);
    }
    void TearDown() override
    {
        // A test may have destroyed the view itself already, so it is checked first. The child
        // goes before its owner.
        if (view.IsWindow())
            view.DestroyWindow();
        owner.DestroyWindow();
        // The maker is shared by the whole class and may hold a reference to a test's local
        // variable, so it must not outlive the test.
        CFontDocView::SetFontViewMaker(nullptr);
        DocumentFixture::TearDown();
    }
    // Takes a position and a size, while CRect wants edges: (0, 20, 400, 300) becomes the
    // rectangle 0, 20, 400, 320. Call it before any helper that reaches the font view or the bars.
    void Make(int x, int y, int cx, int cy)
    {
        ASSERT_TRUE(view.Create("", "", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(x, y, x + cx, y + cy), &owner, 59651));
        ASSERT_NE(nullptr, view.GetFontView());
    }
    // Null when the font view is not a CPlainFontView; CommandFontView derives from it and passes.
    CPlainFontView* Plain() { return dynamic_cast<CPlainFontView*>(view.GetFontView()); }
    CFontCellChart& Chart() { return *view.GetFontView()->GetChart(); }
    // Needs Make() first, since Chart() dereferences the font view. The bar and the cell size are
    // refreshed by hand after the document is set; passing the current size index applies the same
    // size again, now with the document in place.
    void AttachDocument(int glyphs)
    {
        doc = OpenNew(MakeFont(glyphs));
        ASSERT_NE(nullptr, doc);
        Chart().SetDocument(doc);
        Plain()->UpdateBottomBar();
        Plain()->SetCellSize(Plain()->GetCellSizeIndex());
    }
    // Sent in the form of a menu command: notification code 0 in the high word and no control
    // handle.
    void BarCommand(UINT id) { view.GetBottomBar()->SendMessage(WM_COMMAND, id, 0); }
    // Coordinates are the view's client coordinates, and the message is handled before the call
    // returns.
    void Mouse(UINT message, UINT flags, int x, int y) { view.SendMessage(message, flags, MAKELPARAM(x, y)); }

    OwnerWnd owner;
    CFontDocView view;
    CFontDocument* doc = nullptr;
};

TEST_F(DocViewFixture, PlacesTheChartAndBothBarsAtSeveralSizes)
{
    Make(0, 0, 600, 400);
    // s is the bottom bar's height and v the right bar's width in the expectations below.
    const int s = GetSystemMetrics(SM_CXHSCROLL);
    const int v = GetSystemMetrics(SM_CYVSCROLL);
    // The border style goes at creation.
    EXPECT_EQ(0u, view.GetStyle() & WS_BORDER);
    struct Case
    {
        int cx, cy;
        bool grip;
    };
    // Wide, small, flat and tall panes, with the grip both off and on.
    const Case cases[] = {{600, 400, false}, {300, 200, false}, {640, 120, true}, {200, 480, true}};
    for (const Case& c : cases) {
        view.SetGripShown(c.grip);
        view.MoveWindow(0, 0, c.cx, c.cy);
        // The grip takes its height from the right column only: the right bar moves down and
        // shrinks by it, while the font view still starts at 0.
        const int top = c.grip ? CFontDocView::kGripHeight : 0;
        ExpectRect(InParent(*view.GetBottomBar()), 0, c.cy - s, c.cx, s, "bottom bar");
        ExpectRect(InParent(*view.GetRightBar()), c.cx - v, top, v, c.cy - s - top, "right bar");
        ExpectRect(InParent(*view.GetFontView()->GetViewWnd()), 0, 0, c.cx - v, c.cy - s, "font view");
        // The scroll bar fills the right bar.
        CRect bar = view.GetRightBar()->m_scrollBar.GetWindowRect();
        // Makes the rectangle relative to the right bar, so a filling scroll bar starts at 0, 0
        // whether or not the grip is shown.
        view.GetRightBar()->ScreenToClient(&bar);
        ExpectRect(bar, 0, 0, v, c.cy - s - top, "scroll bar");
        // The chart view's width is the font view's layout width.
        EXPECT_EQ(c.cx, Plain()->GetLayoutWidth());
    }
    // A pane squeezed below the bars' size gives no negative sizes.
    view.MoveWindow(0, 0, 8, 8);
    EXPECT_GE(InParent(*view.GetRightBar()).Height(), 0);
    EXPECT_GE(InParent(*view.GetFontView()->GetViewWnd()).Width(), 0);
    // Neither of the window's own scroll bars shows.
    EXPECT_EQ(nullptr, view.GetScrollBarWidget(SB_VERT));
    EXPECT_EQ(nullptr, view.GetScrollBarWidget(SB_HORZ));
}

TEST_F(DocViewFixture, TheChartScrollsWithTheRightBarsScrollBar)
{
    Make(0, 0, 400, 200);
    AttachDocument(200);
    CFontCellChart& chart = Chart();
    EXPECT_EQ(&view.GetRightBar()->m_scrollBar, chart.GetScrollBar());
    ASSERT_GT(chart.GetColumns(), 0);
    // Without more rows than fit, the line down below would have nowhere to go and the test would
    // prove nothing.
    ASSERT_GT(chart.GetTotalRows(), chart.GetVisibleRows());
    EXPECT_EQ(0, chart.GetTopRow());
    CScrollBar& bar = view.GetRightBar()->m_scrollBar;
    // Sent to the right bar as a scroll bar child notifies its parent, with the control's handle
    // in lParam.
    view.GetRightBar()->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), LPARAM(uintptr_t(bar.GetSafeHwnd())));
    // Posted to the font view.
    EXPECT_EQ(0, chart.GetTopRow());
    // Delivers the queued message; only after this may the top row change.
    QApplication::processEvents();
    EXPECT_EQ(1, chart.GetTopRow());
    view.GetRightBar()->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), LPARAM(uintptr_t(bar.GetSafeHwnd())));
    QApplication::processEvents();
    EXPECT_EQ(0, chart.GetTopRow());
}

TEST_F(DocViewFixture, BarCommandsChangeTheChartsCellSizeCaptionsAndArrangement)
{
    Make(0, 0, 600, 300);
    AttachDocument(40);
    CPlainFontView& fv = *Plain();
    CFontCellChart& chart = Chart();
    CFontIndex& index = doc->GetIndex();

    // Captions off: the cell is the glyph size + 2 each way.
    BarCommand(32902);
    EXPECT_EQ(kCaptionNone, index.GetCaptionMode());
    // Size indexes run from 0 to 6 and map straight onto consecutive command ids.
    for (int i = 0; i < 7; ++i) {
        BarCommand(CFontBottomDlg::ID_CELLSIZE_FIRST + UINT(i));
        EXPECT_EQ(i, fv.GetCellSizeIndex());
        EXPECT_EQ(kFontCellSizes[i] + 2, chart.GetCellWidth());
        EXPECT_EQ(kFontCellSizes[i] + 2, chart.GetCellHeight());
        EXPECT_EQ(i, CFontBottomDlg::CheckedPosition(view.GetBottomBar()->GetSizeMenu()));
        // Columns follow the new size.
        EXPECT_EQ(chart.GetClientRect().Width() / chart.GetCellWidth(), chart.GetColumns());
    }
    // The loop ended on index 6, the largest, so this step must stay there. The steps below check
    // the same at 0: from 1 down to 0, then 0 again.
    BarCommand(CFontBottomDlg::IDC_LARGER);
    EXPECT_EQ(6, fv.GetCellSizeIndex());
    BarCommand(CFontBottomDlg::ID_CELLSIZE_FIRST + 1);
    BarCommand(CFontBottomDlg::IDC_SMALLER);
    EXPECT_EQ(0, fv.GetCellSizeIndex());
    BarCommand(CFontBottomDlg::IDC_SMALLER);
    EXPECT_EQ(0, fv.GetCellSizeIndex());

    // A caption adds its strip to the cell height, for this arrangement only.
    const int mode = index.GetMode();
    BarCommand(32912); // Width
    EXPECT_EQ(kCaptionWidth, index.GetCaptionMode(mode));
    // The smaller steps above left index 0, whose glyph size is 16; the caption strip and the 2
    // pixels come on top.
    EXPECT_EQ(16 + CPlainFontView::kCaptionHeight + 2, chart.GetCellHeight());
    EXPECT_EQ("Width", view.GetBottomBar()->m_btnCaption.GetWindowText());

    // Arrangement modes.
    BarCommand(CFontBottomDlg::ID_MODE_INDEX);
    EXPECT_EQ(kArrangeGlyphIndex, index.GetMode());
    EXPECT_EQ("Index mode", view.GetBottomBar()->m_btnMode.GetWindowText());
    EXPECT_FALSE(view.GetBottomBar()->m_btnTemplate.IsWindowEnabled());
    // Index mode gives one cell per glyph, so the 40 glyphs attached make 40 cells.
    EXPECT_EQ(40, chart.GetCellCount());
    // The caption check after this switch skips menu position 1: caption mode 0 is at position 0,
    // mode 1 at 2, mode 2 at 3.
    BarCommand(CFontBottomDlg::ID_MODE_NAMES);
    EXPECT_EQ(kArrangeEncoding, index.GetMode());
    EXPECT_EQ("Names mode", view.GetBottomBar()->m_btnMode.GetWindowText());
    EXPECT_TRUE(view.GetBottomBar()->m_btnTemplate.IsWindowEnabled());
    // The caption shown is the one of the new arrangement.
    EXPECT_EQ(CFontBottomDlg::CheckedPosition(view.GetBottomBar()->GetCaptionMenu()),
              index.GetCaptionMode() == 0 ? 0 : index.GetCaptionMode() + 1);
    BarCommand(CFontBottomDlg::ID_MODE_PAGES);
    EXPECT_EQ(kArrangeCodePage, index.GetMode());
    EXPECT_EQ("Pages mode", view.GetBottomBar()->m_btnMode.GetWindowText());
}

TEST_F(DocViewFixture, TemplateItemsChooseTheArrangementsParameter)
{
    Make(0, 0, 600, 300);
    AttachDocument(40);
    CFontIndex& index = doc->GetIndex();
    BarCommand(CFontBottomDlg::ID_MODE_PAGES);
    CBevelButton& button = view.GetBottomBar()->m_btnTemplate;
    // Guards the access to the second item below.
    ASSERT_GE(button.GetMenuItemCount(), 2);
    // Copied by value, so the id and text to compare with stay the same even if the command
    // refills the button's menu.
    const SBevelMenuItem second = button.GetMenuItems()[1];
    BarCommand(second.id);
    // An item's id is the menu base plus the parameter it stands for.
    EXPECT_EQ(int32_t(second.id) - kParameterMenuBase, index.GetParameter(kArrangeCodePage));
    EXPECT_EQ(second.text, button.GetWindowText());
    // Ids outside the menu's range change nothing.
    BarCommand(52000);
    EXPECT_EQ(int32_t(second.id) - kParameterMenuBase, index.GetParameter(kArrangeCodePage));
}

TEST_F(DocViewFixture, GripIsPaintedAboveTheRightBarOnlyWhileShown)
{
    Make(0, 0, 400, 300);
    view.UpdateWindow();
    // Magenta marks whatever the view does not paint itself. After the repaint the spot must still
    // be magenta, as no grip is shown there.
    view.GetSurface().fill(Qt::magenta);
    view.Invalidate(TRUE);
    view.UpdateWindow();
    const QImage& before = view.GetSurface();
    const int v = GetSystemMetrics(SM_CYVSCROLL);
    EXPECT_EQ(qRgb(255, 0, 255), before.pixel(400 - v + 2, 1) | 0xFF000000u);

    view.SetGripShown(true);
    view.UpdateWindow();
    const CRect grip = view.GetGripRect();
    ExpectRect(grip, 400 - v, 0, v, CFontDocView::kGripHeight, "grip");
    const QImage& img = view.GetSurface();
    // A raised edge: highlight at the top left, shadow at the bottom right, face inside. The right
    // and bottom edges are exclusive, hence the - 1.
    EXPECT_EQ(Rgb(GetSysColor(COLOR_BTNHIGHLIGHT)), img.pixel(grip.left, grip.top) | 0xFF000000u);
    EXPECT_EQ(Rgb(GetSysColor(COLOR_BTNSHADOW)), img.pixel(grip.right - 1, grip.bottom - 1) | 0xFF000000u);
    EXPECT_EQ(Rgb(GetSysColor(COLOR_BTNFACE)), img.pixel(grip.left + 1, grip.top + 1) | 0xFF000000u);
    // The groove: sunken, two pixels high in the middle.
    EXPECT_EQ(Rgb(GetSysColor(COLOR_BTNSHADOW)), img.pixel(grip.left + 3, 2) | 0xFF000000u);
    EXPECT_EQ(Rgb(GetSysColor(COLOR_BTNHIGHLIGHT)), img.pixel(grip.left + 3, 3) | 0xFF000000u);
    // The right bar starts below the grip.
    EXPECT_EQ(CFontDocView::kGripHeight, InParent(*view.GetRightBar()).top);
}

TEST_F(DocViewFixture, DoubleClickOnTheGripTogglesTheTopPanes)
{
    Make(0, 0, 400, 300);
    const int v = GetSystemMetrics(SM_CYVSCROLL);
    Mouse(WM_LBUTTONDBLCLK, MK_LBUTTON, 400 - v + 3, 2);
    EXPECT_EQ(0, owner.toggles); // no grip yet
    view.SetGripShown(true);
    Mouse(WM_LBUTTONDBLCLK, MK_LBUTTON, 400 - v + 3, 2);
    EXPECT_EQ(1, owner.toggles);
    // Two misses: one at the grip's height but far to its left, one in its column but below it.
    // The count must stay at 1.
    Mouse(WM_LBUTTONDBLCLK, MK_LBUTTON, 10, 2);
    Mouse(WM_LBUTTONDBLCLK, MK_LBUTTON, 400 - v + 3, 7);
    EXPECT_EQ(1, owner.toggles);
}

TEST_F(DocViewFixture, DraggingTheGripRestoresThePanesAtTheReleasePoint)
{
    // The offset of 20 makes view and owner coordinates differ, so a y passed on unconverted would
    // be caught: 90 in the view is 110 in the owner.
    Make(0, 20, 400, 300);
    view.SetGripShown(true);
    const int x = 400 - GetSystemMetrics(SM_CYVSCROLL) + 3;
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, x, 3);
    EXPECT_TRUE(view.IsDraggingGrip());
    EXPECT_EQ(&view, CWnd::GetCapture());
    EXPECT_FALSE(view.GetRightBar()->IsWindowEnabled());
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, x, 40);
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, x, 90);
    // Moving only tracks the pointer; the owner hears nothing until the release.
    EXPECT_TRUE(owner.shown.empty());
    Mouse(WM_LBUTTONUP, 0, x, 90);
    EXPECT_FALSE(view.IsDraggingGrip());
    EXPECT_NE(&view, CWnd::GetCapture());
    EXPECT_TRUE(view.GetRightBar()->IsWindowEnabled());
    // The frame's client y of the pointer.
    EXPECT_EQ(std::vector<int>{110}, owner.shown);

    // A release reported by the right bar ends a drag the same way.
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, x, 3);
    // The release below is in the right bar's own coordinates, so its y of 50 needs the bar's top
    // added to reach the view, and 20 more to reach the owner.
    CRect bar = InParent(*view.GetRightBar());
    view.GetRightBar()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 50));
    EXPECT_FALSE(view.IsDraggingGrip());
    EXPECT_EQ((std::vector<int>{110, 20 + bar.top + 50}), owner.shown);

    // A press beside the grip starts nothing.
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, 20, 3);
    EXPECT_FALSE(view.IsDraggingGrip());
    Mouse(WM_LBUTTONUP, 0, 20, 3);
    // Still the two entries of the earlier drags: a release without a drag reports nothing.
    EXPECT_EQ(2u, owner.shown.size());
}

TEST_F(DocViewFixture, TheGhostIsGoneFromTheFrameAfterTheDrag)
{
    Make(0, 0, 400, 300);
    view.SetGripShown(true);
    owner.UpdateWindow();
    // A deep copy, so later painting on the owner's surface cannot change the picture compared
    // with. The view is at 0, 0, so view and owner coordinates agree.
    const QImage before = owner.GetSurface().copy();
    const int x = 400 - GetSystemMetrics(SM_CYVSCROLL) + 3;
    Mouse(WM_LBUTTONDOWN, MK_LBUTTON, x, 3);
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, x, 150);
    // Sampled at x 10, far from the grip, since the ghost runs across the frame, and one pixel
    // below the pointer's y.
    EXPECT_NE(before.pixel(10, 151), owner.GetSurface().pixel(10, 151));
    Mouse(WM_MOUSEMOVE, MK_LBUTTON, x, 160);
    Mouse(WM_LBUTTONUP, 0, x, 160);
    EXPECT_EQ(before.pixel(10, 151), owner.GetSurface().pixel(10, 151));
    // Both places are checked: 151, which the second move left behind, and 161, which the release
    // must clear.
    EXPECT_EQ(before.pixel(10, 161), owner.GetSurface().pixel(10, 161));
}

TEST_F(DocViewFixture, SplitterCursorOverTheGrip)
{
    Make(0, 0, 400, 300);
    view.SetGripShown(true);
    const int x = 400 - GetSystemMetrics(SM_CYVSCROLL) + 3;
    CPoint p(x, 2);
    view.ClientToScreen(&p);
    // WM_SETCURSOR carries no position, so the real cursor has to be over the grip, in screen
    // coordinates, before the message is sent.
    SetCursorPos(p.x, p.y);
    EXPECT_TRUE(view.SendMessage(WM_SETCURSOR, WPARAM(view.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    // The shape is the one the owner hands out through GetSplitterCursor.
    EXPECT_EQ(UINT(IDC_SIZENS), GetCursorId(GetCursor()));
}

TEST_F(DocViewFixture, AnswersAsAFontViewAndRoutesCommandsToTheFontView)
{
    CommandFontView* made = nullptr;
    // Must be installed before Make(), because the view asks for its font view while it is being
    // created. The pointer kept in made is for looking only; the view tears the font view down.
    CFontDocView::SetFontViewMaker([&made]() {
        made = new CommandFontView;
        return made;
    });
    Make(0, 0, 400, 300);
    ASSERT_EQ(made, view.GetFontView());
    EXPECT_EQ(kWindowKindFontView, view.SendMessage(WM_GET_WINDOW_KIND));
    // Its own command.
    EXPECT_TRUE(view.OnCmdMsg(CFontDocView::ID_DO_NOTHING, CN_COMMAND, nullptr));
    // The font view's.
    EXPECT_TRUE(view.OnCmdMsg(CommandFontView::kOwnCommand, CN_COMMAND, nullptr));
    EXPECT_EQ(1, made->commands);
    // Neither: the routing goes on.
    EXPECT_FALSE(view.OnCmdMsg(40999, CN_COMMAND, nullptr));
    // The status panes are the font view's.
    CCmdUI first(CFontDocView::ID_INDICATOR_FIRST), second(CFontDocView::ID_INDICATOR_SECOND),
        third(CFontDocView::ID_INDICATOR_THIRD);
    EXPECT_TRUE(view.OnCmdMsg(first.m_nID, CN_UPDATE_COMMAND_UI, &first));
    EXPECT_TRUE(view.OnCmdMsg(second.m_nID, CN_UPDATE_COMMAND_UI, &second));
    EXPECT_TRUE(view.OnCmdMsg(third.m_nID, CN_UPDATE_COMMAND_UI, &third));
    // The ids are the first and third indicators. The second was answered too, but not by this
    // class's handler.
    EXPECT_EQ((std::vector<uint32_t>{22022, 22036}), made->updates);
}

TEST_F(DocViewFixture, DestroyingTheViewDestroysTheFontViewAndTheBars)
{
    Make(0, 0, 400, 300);
    // A QPointer turns null when its widget is deleted, so these can be tested after the widgets
    // are gone.
    QPointer<QWidget> chart = view.GetFontView()->GetViewWnd()->GetSafeHwnd();
    QPointer<QWidget> bottom = view.GetBottomBar()->GetSafeHwnd();
    QPointer<QWidget> right = view.GetRightBar()->GetSafeHwnd();
    view.DestroyWindow();
    // Widgets released with deleteLater live on until this event is delivered; it is asked for by
    // type so that they are gone before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(nullptr, view.GetFontView());
    EXPECT_EQ(nullptr, view.GetBottomBar());
    EXPECT_EQ(nullptr, view.GetRightBar());
    EXPECT_TRUE(chart.isNull());
    EXPECT_TRUE(bottom.isNull());
    EXPECT_TRUE(right.isNull());
}

TEST_F(DocViewFixture, MovingASplitterAboveTheViewLaysItOutAgain)
{
    CWnd top;
    ASSERT_TRUE(top.Create("", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 640, 150), &owner, 59649));
    // The top pane ends at 150 and the view starts at 156, leaving 6 pixels for the bar; 156 + 324
    // puts the view's bottom at 480.
    Make(0, 156, 640, 324);
    CSmartSplitterBar bar;
    bar.Create(WS_VISIBLE, CRect(0, 0, 6, 6), &owner, 999);
    // Both panes must exist by now, as the bar resizes the one above and the one below it.
    bar.SetPanes(&top, &view);
    const int s = GetSystemMetrics(SM_CXHSCROLL);
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 2));
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 52));
    bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 52));
    // The bar's top follows the pointer: 150 + 52, and the view starts below it.
    const CRect r = InParent(view);
    // 202 for the bar's top plus its 6 pixels. The bottom stays at 480, so the view shrinks from
    // 324 to 272.
    EXPECT_EQ(208, r.top);
    EXPECT_EQ(480, r.bottom);
    ExpectRect(InParent(*view.GetBottomBar()), 0, r.Height() - s, 640, s, "bottom bar after the move");
    EXPECT_EQ(r.Height() - s, InParent(*view.GetFontView()->GetViewWnd()).Height());
    // The bar and the top pane are locals that end before the fixture's TearDown destroys their
    // owner, so their windows are closed here, the bar before the pane it refers to.
    bar.DestroyWindow();
    top.DestroyWindow();
}

} // namespace
