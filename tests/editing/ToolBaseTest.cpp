// The tool bases driven by the editable view: the hooks a tool receives from
// mouse messages (image pixels and modifier bits), XOR feedback that leaves
// the pixels as they were once erased, keys, replacement during a drag and
// the options window.
#include <gtest/gtest.h>

#include "editing/tools/CBoxTool.h"
#include "editing/tools/CStEditTool.h"
#include "tests/editing/ToolBaseTestSupport.h"
#include "ui/canvas/CDrawCanvas.h"

namespace {

// Records its hooks; its feedback is a frame around the pointer's pixel.
class RecordingTool : public CStEditTool
{
public:
    explicit RecordingTool(CEditableZoomView* view) : CStEditTool(view, 0) {}

    // Each hook writes its log entry before calling the base class, so the log keeps the order in
    // which hooks were called, even if a base handler were to call another hook from inside.
    void OnMouseMove(uint16_t flags, const PixPoint& point) override
    {
        log.push_back(PointText("move", point, flags));
        CStEditTool::OnMouseMove(flags, point);
    }
    void OnButtonDown(uint16_t flags, const PixPoint& point) override
    {
        log.push_back(PointText("down", point, flags));
        CStEditTool::OnButtonDown(flags, point);
    }
    void OnButtonUp(uint16_t flags, const PixPoint& point) override
    {
        log.push_back(PointText("up", point, flags));
        CStEditTool::OnButtonUp(flags, point);
    }
    // Only recorded; the base handler is not called, so a double click starts no press here.
    void OnDoubleClick(uint16_t flags, const PixPoint& point) override
    {
        log.push_back(PointText("dbl", point, flags));
    }
    bool ShowsHoverFeedback() override { return hover; }
    // Hover feedback shows only while the pointer is over the view (as the
    // line tool's circle).
    void PaintFeedback(CDrawCanvas& canvas) override
    {
        // A current view point of (0, 0) is taken as the pointer being away from the view, so
        // nothing is drawn then.
        if (hover && GetCurrentViewPoint().x == 0 && GetCurrentViewPoint().y == 0)
            return;
        const PixPoint p = GetCurrentPoint();
        // The frame spans three image pixels each way, with right and bottom exclusive: for pixel
        // (2, 2) the rectangle is {1, 1, 4, 4}. It is converted to view coordinates because the
        // canvas draws on the zoomed surface.
        canvas.Rectangle(m_editView->ImageToViewRect(PixRect{p.x - 1, p.y - 1, p.x + 2, p.y + 2}));
    }
    bool HasOptionsWindow() override { return withOptions; }
    void CreateOptionsWindow() override
    {
        // The test that turns withOptions on deletes this object itself; the tool only keeps the
        // pointer in m_optionsWindow.
        auto* window = new CWnd;
        window->CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 20, 20), nullptr, 0);
        window->ShowWindow(SW_SHOW);
        m_optionsWindow = window;
        // Lets a test tell a window that was shown again from one that was made anew.
        ++created;
    }
    void OnOptionsWindowClosed() override { ++closed; }

    std::vector<std::string> log;
    bool hover = false;
    bool withOptions = false;
    int created = 0, closed = 0;
};

// Turns hover on in the constructor, because Select builds a tool from the view alone and the
// feedback has to work from the first move.
class HoverTool : public RecordingTool
{
public:
    explicit HoverTool(CEditableZoomView* view) : RecordingTool(view) { hover = true; }
};

// Gives the box tool the constructor with one argument that Select needs, and leaves its behaviour
// alone.
class PlainBox : public CBoxTool
{
public:
    explicit PlainBox(CEditableZoomView* view) : CBoxTool(view, 0) {}
};

bool SameImage(const QImage& a, const QImage& b) { return a == b; }

// Counts over the size of a, so b must be at least as large. Both images here are copies of the
// same view's surface.
int CountDifferences(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

using ToolBase = ToolViewTest;

} // namespace

TEST_F(ToolBase, HooksReceiveImagePixelsAndModifierBits)
{
    RecordingTool* tool = Select<RecordingTool>(7);
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(view.GetCurrentTool(), tool);
    EXPECT_EQ(tool->GetToolId(), 7);

    // A client position becomes a pixel by taking off the origin 30 and dividing by the zoom 4,
    // rounding down: (35 - 30) / 4 = 1.
    view.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(35, 35));           // pixel (1, 1)
    view.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(37, 38));           // (1, 2)
    view.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(38, 39));           // (2, 2)
    // Same pixel and same modifiers as the message before, so the tool hears nothing. The next
    // message differs only in Shift and does reach it, with 512 (0x0200).
    view.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(39, 39));           // still (2, 2)
    view.SendMessage(WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(39, 39));    // Shift pressed over it
    // Client (41, 42) is pixel (2, 3), as 11 / 4 = 2 and 12 / 4 = 3. Ctrl arrives as 4352, which
    // is 0x1100, while MK_LBUTTON adds no bit, as the double click's 0 also shows.
    view.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(41, 42));
    EXPECT_TRUE(tool->IsPressed());
    EXPECT_EQ(view.IsToolTracking(), 1);
    view.SendMessage(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(45, 42));
    view.SendMessage(WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(45, 46));
    view.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(49, 49));

    // The release where the last move did not reach comes as a move first.
    const std::vector<std::string> expected = {
        "move 1,1 0", "move 1,2 0", "move 2,2 0", "move 2,2 512", "down 2,3 4352",
        "move 3,3 4352", "move 3,4 4352", "up 3,4 4352", "dbl 4,4 0",
    };
    EXPECT_EQ(tool->log, expected);
    EXPECT_FALSE(tool->IsPressed());
    // The down point stays where the press was, although the drag moved on to (3, 4).
    EXPECT_EQ(tool->GetDownPoint().x, 2);
    EXPECT_EQ(tool->GetDownPoint().y, 3);
    EXPECT_EQ(tool->GetUpPoint().y, 4);
    EXPECT_EQ(tool->GetDownFlags() & kToolCtrl, kToolCtrl);
}

TEST_F(ToolBase, ButtonHandlersAndRepeatedPress)
{
    RecordingTool* tool = Select<RecordingTool>();
    // A release without a press changes nothing.
    tool->OnButtonUp(0, PixPoint{1, 1});
    EXPECT_FALSE(tool->IsPressed());
    // Calling the handler directly passes by the view's translation of mouse messages, so the
    // tool's own flag bits are given here instead of MK_ values.
    tool->OnButtonDown(0x0200, PixPoint{2, 2});
    EXPECT_TRUE(tool->IsPressed());
    MoveTo(5, 5, MK_LBUTTON);
    // The last point is measured in the zoomed image, without the origin: 4 * 5 + 1 = 21, where
    // the client position is 51.
    EXPECT_EQ(tool->GetLastPoint().x, kZoom * 5 + 1);
    // A second press records its point and flags and leaves the feedback.
    tool->OnButtonDown(0x1100, PixPoint{6, 7});
    EXPECT_TRUE(tool->IsPressed());
    EXPECT_EQ(tool->GetDownPoint().y, 7);
    EXPECT_EQ(tool->GetDownFlags(), 0x1100);
    EXPECT_FALSE(IsNoPoint(tool->GetLastPoint()));
    // The release adds Ctrl of its own flags.
    tool->OnButtonDown(0, PixPoint{6, 7});
    tool->OnButtonUp(0x1100, PixPoint{8, 8});
    // The press stored 0, and of the release's 0x1100 only 0x1000 is added.
    EXPECT_EQ(tool->GetDownFlags(), 0x1000);
    // Having no last point means that no feedback is left on the surface to be erased.
    EXPECT_TRUE(IsNoPoint(tool->GetLastPoint()));
}

TEST_F(ToolBase, XorFeedbackErasedLeavesThePixels)
{
    HoverTool* tool = Select<HoverTool>();
    // The surface has to be painted before the copy is taken, or the later comparison would also
    // count the image itself appearing.
    Paint();
    const QImage before = Surface();
    MoveTo(2, 2);
    EXPECT_GT(CountDifferences(before, Surface()), 0);
    MoveTo(7, 3);
    MoveTo(7, 4);
    // At the left edge the frame is {-1, 8, 2, 11}, partly outside the 10 x 10 image; that part
    // has to be erased as well.
    MoveTo(0, 9);
    // Painting while the feedback shows keeps it shown.
    Paint();
    MoveTo(3, 3);
    EXPECT_GT(CountDifferences(before, Surface()), 0);
    // NO_POINT stands for the pointer leaving the view, which takes the feedback away. XOR drawing
    // restores the pixels only if each frame is drawn a second time at the same place, so one
    // missed or extra drawing would show in the comparison.
    view.UpdatePointer(NO_POINT, 0);
    EXPECT_TRUE(SameImage(before, Surface()));
    EXPECT_TRUE(IsNoPoint(tool->GetLastPoint()));
    EXPECT_EQ(tool->GetLastImagePoint().x, -1);
}

TEST_F(ToolBase, FeedbackOfAToolThatIsNotCurrentIsNeverDrawn)
{
    // The current tool has no hover feedback, so any changed pixel would have to come from the
    // other tool.
    Select<RecordingTool>();
    auto* other = new HoverTool(&view); // registered, not current
    Paint();
    const QImage before = Surface();
    MoveTo(4, 4);
    MoveTo(5, 6);
    EXPECT_TRUE(SameImage(before, Surface()));
    EXPECT_FALSE(other->IsFeedbackVisible());
    EXPECT_EQ(other->log.size(), 2u); // it still follows the pointer
    other->Release();
}

TEST_F(ToolBase, EscapeCancelsOnlyAPress)
{
    RecordingTool* tool = Select<RecordingTool>();
    // Without a press the tool does not take Escape, and the key goes on to the view's own
    // handler, which records it.
    view.SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_EQ(view.viewKeys, std::vector<UINT>{VK_ESCAPE});

    Down(3, 3);
    EXPECT_EQ(CWnd::GetCapture(), &view);
    // A result of 1 means the key was handled. Cancelling ends the press and gives up the mouse
    // capture, so the button release that follows finds nothing to finish.
    EXPECT_EQ(tool->OnKeyDown(VK_ESCAPE, 1, 0), 1);
    EXPECT_FALSE(tool->IsPressed());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    Up(3, 3);
    EXPECT_EQ(view.viewKeys.size(), 1u);
}

TEST_F(ToolBase, ArrowKeysNudgeTheSelection)
{
    RecordingTool* tool = Select<RecordingTool>();
    EXPECT_EQ(tool->OnKeyDown(VK_RIGHT, 1, 0), 0); // no selection
    view.SelectRect(PixRect{2, 2, 5, 5}, 0);
    ASSERT_TRUE(view.HasSelection());
    const int32_t ops = view.GetUndoList()->GetCount();

    struct Case
    {
        UINT key;
        uint16_t flags;
        int handled;
        // The selection's expected corner after the key. The rows build on each other, so changing
        // or reordering one shifts those after it.
        int32_t left, top;
    };
    // A plain arrow moves by 1 and Shift (0x0200) by 5. Left goes 2, 3, 8, 7 and top goes 2, 3,
    // -2, so a selection may leave the image.
    const Case cases[] = {
        {VK_RIGHT, 0, 1, 3, 2},
        {VK_RIGHT, 0x0200, 1, 8, 2},
        {VK_DOWN, 0, 1, 8, 3},
        {VK_UP, 0x0200, 1, 8, -2},
        {VK_LEFT, 0, 1, 7, -2},
        {VK_LEFT, 0x1100, 0, 7, -2}, // Ctrl
        {VK_LEFT, 0x0800, 0, 7, -2}, // Alt
        {'A', 0, 0, 7, -2},
    };
    int handled = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(tool->OnKeyDown(c.key, 1, c.flags), c.handled) << c.key;
        handled += c.handled;
        const PixRect r = view.GetSelectionBounds();
        EXPECT_EQ(r.left, c.left) << c.key;
        EXPECT_EQ(r.top, c.top) << c.key;
    }
    // Each handled key adds one undo entry, five in all; the refused keys add none.
    EXPECT_EQ(view.GetUndoList()->GetCount(), ops + handled);

    // Through the view: an arrow reaches the tool first.
    view.SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(view.GetSelectionBounds().left, 8);
    EXPECT_TRUE(view.viewKeys.empty());
}

TEST_F(ToolBase, ReplacedDuringADragLeavesNoFeedbackAndNoCapture)
{
    Select<PlainBox>(1);
    Paint();
    const QImage before = Surface();
    Down(2, 2);
    MoveTo(6, 5, MK_LBUTTON);
    EXPECT_GT(CountDifferences(before, Surface()), 0);
    int32_t w = 0, h = 0;
    ASSERT_TRUE(view.ToolBoxSize(w, h));
    // Both end pixels count: from 2 to 6 is 5 wide, and from 2 to 5 is 4 high.
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 4);

    // The new tool is selected while the button is still down, so the old one has to erase its
    // box, release the capture and leave the view's list without a button release.
    PlainBox* next = Select<PlainBox>(2);
    EXPECT_EQ(view.GetCurrentTool(), next);
    EXPECT_TRUE(SameImage(before, Surface()));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(view.GetViewToolCount(), 1);
    // Selecting the current tool again keeps it.
    view.maker = [](CEditableZoomView*, int32_t) -> CStEditTool* {
        // Fails the test if the view asks for a tool although the id is already current.
        ADD_FAILURE() << "no tool is made for the current id";
        return nullptr;
    };
    view.SelectTool(2);
    EXPECT_EQ(view.GetCurrentTool(), next);
}

TEST_F(ToolBase, OptionsWindowFollowsActivation)
{
    // The view's own tools (its current tool) stay registered throughout.
    const int registered = view.GetViewToolCount();
    auto* tool = new RecordingTool(&view);
    tool->withOptions = true;
    tool->Activate(0);
    ASSERT_EQ(tool->created, 1);
    CWnd* window = tool->GetOptionsWindow();
    ASSERT_NE(window, nullptr);
    // Deactivating only hides the window. The next activation shows the same one, so created stays
    // at 1.
    tool->Deactivate();
    EXPECT_FALSE(window->IsWindowVisible());
    tool->Activate(0);
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_EQ(tool->created, 1);

    // The window went by other means: a new one next time.
    tool->ListenToMessage(kToolMsgGoingAway, window);
    EXPECT_EQ(tool->GetOptionsWindow(), nullptr);
    EXPECT_EQ(tool->closed, 1);
    window->DestroyWindow();
    delete window;
    tool->Activate(0);
    EXPECT_EQ(tool->created, 2);
    // Fetched before the window is destroyed, since the test still needs the pointer to check the
    // object and delete it. DestroyOptionsWindow ends the window but leaves the CWnd object.
    CWnd* second = tool->GetOptionsWindow();
    tool->DestroyOptionsWindow();
    EXPECT_EQ(tool->closed, 2);
    EXPECT_FALSE(second->IsWindow());
    delete second;
    tool->Release();
    EXPECT_EQ(view.GetViewToolCount(), registered);
}
