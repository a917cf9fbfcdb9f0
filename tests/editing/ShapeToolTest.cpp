// The gesture bases: rectangles of the box and dual-mode tools, segments of
// the line tool with the Shift constraint, polygons by clicks and by drag,
// and moving the selection with the selection helper.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include "editing/tools/CBoxTool.h"
#include "editing/tools/CDrawBrush.h"
#include "editing/tools/CDualModeTool.h"
#include "editing/tools/CLineTool.h"
#include "editing/tools/CPolygonTool.h"
#include "editing/tools/CSelectionHelper.h"
#include "tests/editing/ToolBaseTestSupport.h"

namespace {

// Drives the tools mainly through synthetic mouse messages and compares what reaches their Apply
// hooks with expected text. The recorder subclasses are selected into the fixture's view, take the
// gesture there and append its result as a string, so one comparison covers coordinates and flags
// together. Tests of the drawn feedback copy the painted surface first and count differing pixels:
// some during the gesture, none once it has ended or been cancelled. The selection tests add a
// fake screen for drags that leave the view, and check the selection bounds and the undo count.
std::string RectText(const PixRect& r, uint32_t flags)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + " " + std::to_string(flags);
}

class BoxRecorder : public CBoxTool
{
public:
    explicit BoxRecorder(CEditableZoomView* view) : CBoxTool(view, 0) {}
    void ApplyRect(const PixRect& rect, uint16_t flags) override { applied.push_back(RectText(rect, flags)); }
    std::vector<std::string> applied;
};

// Both outcomes go into one list, so their order is checked too; the prefix tells them apart.
class DualRecorder : public CDualModeTool
{
public:
    explicit DualRecorder(CEditableZoomView* view) : CDualModeTool(view, 0) {}
    void ApplyRect(const PixRect& rect, uint16_t flags) override { log.push_back("rect " + RectText(rect, flags)); }
    void OnClick(const PixPoint& p, uint16_t flags) override { log.push_back(PointText("click", p, flags)); }
    std::vector<std::string> log;
};

class LineRecorder : public CLineTool
{
public:
    explicit LineRecorder(CEditableZoomView* view) : CLineTool(view, 0) {}
    // The start point is written with a fixed 0, and the flags of the call follow the end point,
    // as in "from 1,1 0 to 8,8 0".
    void ApplyLine(const PixPoint& from, const PixPoint& to, uint16_t flags) override
    {
        applied.push_back(PointText("from", from, 0) + " " + PointText("to", to, flags));
    }
    std::vector<std::string> applied;
};

class PolygonRecorder : public CPolygonTool
{
public:
    explicit PolygonRecorder(CEditableZoomView* view) : CPolygonTool(view, 0) {}
    // The contour arrives by reference, so its vertices are turned into text within the call
    // instead of being kept by pointer.
    void ApplyPolygon(CContour& vertices, uint16_t flags) override
    {
        std::string text;
        for (int32_t i = 0; i < vertices.m_points.GetCount(); ++i)
            text += std::to_string(vertices.m_points[i].x) + "," + std::to_string(vertices.m_points[i].y) + ";";
        applied.push_back(text + " " + std::to_string(flags));
    }
    std::vector<std::string> applied;
};

// A dual-mode tool whose presses on the selection move it.
class SelectionMover : public CSelectionHelper<CDualModeTool>
{
public:
    explicit SelectionMover(CEditableZoomView* view) : CSelectionHelper<CDualModeTool>(view, 0) {}
    // A press during a running gesture is swallowed before BeginSelectionMove is tried, so a
    // second button cannot start a move in the middle of a box. Only a press that begins no move
    // reaches the dual-mode tool.
    void OnButtonDown(uint16_t flags, const PixPoint& point) override
    {
        if (m_pressed || BeginSelectionMove(flags, point))
            return;
        CDualModeTool::OnButtonDown(flags, point);
    }
    // The helper sees the event first, and only its false result hands the event on; otherwise the
    // box code would act on the same motion. OnButtonUp and Cancel follow the same rule.
    void OnMouseMove(uint16_t flags, const PixPoint& point) override
    {
        if (!OnSelectionMouseMove(flags, point))
            CDualModeTool::OnMouseMove(flags, point);
    }
    void OnButtonUp(uint16_t flags, const PixPoint& point) override
    {
        if (!EndSelectionMove(flags, point))
            CDualModeTool::OnButtonUp(flags, point);
    }
    void Cancel() override
    {
        if (!CancelSelectionMove())
            CDualModeTool::Cancel();
    }
    int OnKeyDown(UINT key, UINT repeat, uint16_t flags) override { return SelectionKeyDown(key, repeat, flags); }
    void ApplyRect(const PixRect& rect, uint16_t flags) override { rects.push_back(RectText(rect, flags)); }
    std::vector<std::string> rects;
};

// The view is the only window on the screen.
class OneWindowScreen : public CDragPlatform
{
public:
    // Converts a copy of the point and yields null outside the view's client area, so a test makes
    // the pointer leave the window by message coordinates alone.
    CWnd* WindowFromPoint(CPoint screen) override
    {
        CPoint p = screen;
        window->ScreenToClient(&p);
        return window->GetClientRect().PtInRect(p) ? window : nullptr;
    }
    CPoint ClientToScreen(CWnd* w, CPoint client) override
    {
        w->ClientToScreen(&client);
        return client;
    }
    CPoint ScreenToClient(CWnd* w, CPoint screen) override
    {
        w->ScreenToClient(&screen);
        return screen;
    }
    // A fixed position and empty capture calls keep the tests independent of the real mouse.
    CPoint GetCursorPos() override { return CPoint(0, 0); }
    void SetCapture(CWnd*) override {}
    void ReleaseCapture(CWnd*) override {}
    void SetCursor(CWnd*, int) override {}
    // Not owned. It must be set before WindowFromPoint runs, which uses it directly.
    CWnd* window = nullptr;
};

using ShapeTool = ToolViewTest;

// Both images must have the same size, because the bounds of the first index both. The comparison
// binds tighter than +=, so each differing pixel adds 1.
int CountDifferences(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

} // namespace

TEST_F(ShapeTool, BoxGivesTheRectangleOfPressAndRelease)
{
    BoxRecorder* box = Select<BoxRecorder>();
    Paint();
    const QImage before = Surface();
    Down(3, 4);
    Up(3, 4);
    Down(5, 1);
    MoveTo(4, 2, MK_LBUTTON);
    // Both end pixels belong to the rectangle, and right and bottom are exclusive: press (5, 1)
    // and pointer (4, 2) span 4..5 and 1..2, which gives 4,1,6,3.
    EXPECT_EQ(RectText(box->GetFeedbackRect(), 0), "4,1,6,3 0");
    EXPECT_GT(CountDifferences(before, Surface()), 0);
    MoveTo(2, 3, MK_LBUTTON);
    Up(2, 3, MK_CONTROL);
    // A press and release on one pixel still gives a 1 x 1 rectangle with this tool. The 4096
    // comes from Ctrl, held only at the second release.
    const std::vector<std::string> expected = {"3,4,4,5 0", "2,1,6,4 4096"};
    EXPECT_EQ(box->applied, expected);
    EXPECT_EQ(RectText(box->GetStartRect(), 0), "5,1,6,2 0");
    EXPECT_EQ(CountDifferences(before, Surface()), 0);
}

TEST_F(ShapeTool, DualModeClickOrDrag)
{
    DualRecorder* dual = Select<DualRecorder>();
    Paint();
    const QImage before = Surface();
    // A press and release at one pixel is a click, even when the pointer
    // moved inside the pixel.
    Down(3, 3, MK_LBUTTON | MK_CONTROL);
    // Built by hand because the move has to stay inside pixel (3, 3), while MoveTo addresses whole
    // image pixels.
    view.SendMessage(WM_MOUSEMOVE, MK_LBUTTON | MK_CONTROL, MAKELPARAM(kOrigin + 3 * kZoom + 3, kOrigin + 3 * kZoom + 2));
    EXPECT_FALSE(dual->IsDragging());
    Up(3, 3);
    // A drag of one pixel or more is a rectangle.
    Down(2, 2);
    MoveTo(2, 3, MK_LBUTTON);
    EXPECT_TRUE(dual->IsDragging());
    MoveTo(5, 6, MK_LBUTTON);
    Up(5, 6);
    // The click keeps the Ctrl of the press although the release came without it: 4352 contains
    // the 4096 that stands for Ctrl.
    const std::vector<std::string> expected = {"click 3,3 4352", "rect 2,2,6,7 0"};
    EXPECT_EQ(dual->log, expected);
    EXPECT_EQ(CountDifferences(before, Surface()), 0);

    // Cancelled while dragging: no rectangle, the view lets the mouse go.
    Down(1, 1);
    MoveTo(4, 4, MK_LBUTTON);
    dual->Cancel();
    EXPECT_FALSE(dual->IsPressed());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // The release still arrives after a cancel and must add nothing to the log.
    Up(4, 4);
    EXPECT_EQ(dual->log.size(), 2u);
    EXPECT_EQ(CountDifferences(before, Surface()), 0);
}

TEST_F(ShapeTool, ShiftConstrainsLinesToEightDirections)
{
    LineRecorder* line = Select<LineRecorder>();
    // dx and dy are the pointer's offset from the start, ex and ey the offset expected after the
    // constraint.
    struct Case
    {
        int dx, dy;
        uint16_t flags;
        int ex, ey;
    };
    // The smaller offset is weighed against the larger. Below tan 22.5 degrees, about 0.414, the
    // smaller axis drops to 0; above it both axes take the larger length and keep their signs, so
    // (-7, -9) with 0.78 becomes (-9, -9).
    const Case cases[] = {
        {10, 4, 0x0200, 10, 0},    // 0.4 < tan 22.5
        {10, 5, 0x0200, 10, 10},   // diagonal, 10 on both axes
        {-10, 5, 0x0200, -10, 10},
        {-7, -9, 0x0200, -9, -9},
        {0, -7, 0x0200, 0, -7},
        {4, 10, 0x0200, 0, 10},    // steep: vertical
        {-3, 0, 0x0200, -3, 0},
        {0, 0, 0x0200, 0, 0},
        {10, 4, 0x1100, 10, 4},    // without Shift: as it is
    };
    for (const Case& c : cases) {
        // The start lies away from the origin, so a result relative to the start instead of in
        // image coordinates would fail.
        PixPoint out;
        line->ConstrainPoint(out, PixPoint{100, 200}, PixPoint{100 + c.dx, 200 + c.dy}, c.flags);
        EXPECT_EQ(out.x, 100 + c.ex) << c.dx << "," << c.dy;
        EXPECT_EQ(out.y, 200 + c.ey) << c.dx << "," << c.dy;
    }
}

TEST_F(ShapeTool, LineGestureWithItsBrushCircle)
{
    // The brush is shared through CurrentDrawBrush(), so its size is fixed first; the key steps
    // further down count from this 3.
    CurrentDrawBrush().SetSize(3);
    LineRecorder* line = Select<LineRecorder>();
    Paint();
    const QImage before = Surface();
    MoveTo(1, 1);
    EXPECT_GT(CountDifferences(before, Surface()), 0); // the brush circle
    Down(1, 1);
    // From (1, 1) the offset is (8, 3) with ratio 0.375, so the end snaps to the horizontal. The
    // next move's offset (7, 6) has 0.86 and snaps to the diagonal, 7 on both axes, which is (8,
    // 8).
    MoveTo(9, 4, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(line->GetEndPoint().x, 9);
    EXPECT_EQ(line->GetEndPoint().y, 1);
    MoveTo(8, 7, MK_LBUTTON | MK_SHIFT);
    EXPECT_EQ(line->GetEndPoint().x, 8);
    EXPECT_EQ(line->GetEndPoint().y, 8);
    Up(8, 7, MK_SHIFT);
    ASSERT_EQ(line->applied.size(), 1u);
    // The pointer was released at (8, 7), yet the line ends at the constrained point. Shift itself
    // does not show in the flags, which stay 0.
    EXPECT_EQ(line->applied[0], "from 1,1 0 to 8,8 0");

    // The bracket keys resize the brush between an erase and a redraw.
    MoveTo(4, 4);
    // An lParam of 0 carries a repeat count of 0 and still gives one step, 3 to 4. Keys 219 and 91
    // then take one step down each, to 2.
    EXPECT_EQ(view.SendMessage(WM_KEYDOWN, 221, 0), 0);
    EXPECT_EQ(CurrentDrawBrush().GetSize(), 4);
    EXPECT_EQ(line->OnKeyDown(219, 1, 0), 1);
    EXPECT_EQ(line->OnKeyDown(91, 1, 0), 1);
    EXPECT_EQ(CurrentDrawBrush().GetSize(), 2);
    // Takes the pointer off the view so that the brush circle is erased; the reference image was
    // painted without it.
    view.UpdatePointer(NO_POINT, 0);
    EXPECT_EQ(CountDifferences(before, Surface()), 0);

    // A cancelled drag erases its rubber band.
    MoveTo(2, 2);
    Down(2, 2);
    MoveTo(7, 2, MK_LBUTTON);
    line->Cancel();
    Up(7, 2);
    EXPECT_EQ(line->applied.size(), 1u);
    view.UpdatePointer(NO_POINT, 0);
    EXPECT_EQ(CountDifferences(before, Surface()), 0);
    // The brush lives outside the fixture, so the size 2 left by the keys would otherwise stay for
    // later tests.
    CurrentDrawBrush().SetSize(10);
}

TEST(BrushSizeSteps, StepsGrowWithTheSize)
{
    // Each row holds size, steps and expected size. The step depends on the starting size: 1 at
    // 10, 10 at 11 and 99, 25 at 100 and 150, 50 at 250, 100 at 300. Results are held within 1 and
    // 1000, so 5 with -10 steps gives 1.
    const int32_t cases[][3] = {
        {10, -1, 9}, {10, 1, 11}, {11, 1, 21}, {99, 1, 109}, {100, 1, 125}, {150, -1, 125},
        {250, 1, 300}, {300, 1, 400}, {1000, 1, 1000}, {1, -1, 1}, {5, -10, 1}, {-50, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NextBrushSize(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST_F(ShapeTool, PolygonOfClicksEndsAtTheDoubleClick)
{
    PolygonRecorder* polygon = Select<PolygonRecorder>();
    Paint();
    const QImage before = Surface();
    Down(1, 1);
    Up(1, 1);
    EXPECT_TRUE(polygon->IsPressed()); // between clicks
    // Moves between clicks only stretch the feedback; neither (4, 2) nor (6, 4) becomes a vertex.
    MoveTo(4, 2);
    Down(5, 1, MK_LBUTTON | MK_SHIFT); // Shift of the first press only counts
    Up(5, 1);
    MoveTo(6, 4);
    EXPECT_GT(CountDifferences(before, Surface()), 0);
    Down(5, 5);
    Up(5, 5);
    MoveTo(5, 5);
    view.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(kOrigin + 5 * kZoom + 1, kOrigin + 5 * kZoom + 1));
    ASSERT_EQ(polygon->applied.size(), 1u);
    // The double click lands on the last vertex, (5, 5), and does not repeat it. Shift at the
    // second press leaves the flags at 0.
    EXPECT_EQ(polygon->applied[0], "1,1;5,1;5,5; 0");
    EXPECT_FALSE(polygon->IsPressed());
    EXPECT_EQ(CountDifferences(before, Surface()), 0);
}

TEST_F(ShapeTool, PolygonByDragEndsAtTheRelease)
{
    PolygonRecorder* polygon = Select<PolygonRecorder>();
    QWidget* w = view.GetSafeHwnd();
    // Sends real Qt events to the widget instead of window messages, so the translation from Qt is
    // exercised as well. As Qt reports it, a move has no causing button and lists the held ones
    // separately.
    auto send = [w](QEvent::Type type, int px, int py, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPoint local(kOrigin + px * kZoom + 1, kOrigin + py * kZoom + 1);
        QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, 1, 1, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, 2, 1, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, 3, 2, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, 4, 4, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(polygon->IsAddingByDrag());
    send(QEvent::MouseButtonRelease, 4, 4, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(polygon->applied.size(), 1u);
    // Each move with the button held adds its pixel; the release at (4, 4) repeats the last one
    // and adds nothing.
    EXPECT_EQ(polygon->applied[0], "1,1;2,1;3,2;4,4; 0");
    EXPECT_FALSE(polygon->IsPressed());
}

TEST_F(ShapeTool, PolygonVertexLimitAndCancel)
{
    PolygonRecorder* polygon = Select<PolygonRecorder>();
    // x grows with every call, so no vertex equals its predecessor and the refusal after the loop
    // comes from the limit, not from the duplicate rule.
    for (int32_t i = 0; i < kMaxPolygonVertices; ++i)
        ASSERT_TRUE(polygon->AddVertex(PixPoint{i, i % 7}));
    EXPECT_FALSE(polygon->AddVertex(PixPoint{-1, -1}));
    EXPECT_EQ(polygon->GetVertices().m_points.GetCount(), kMaxPolygonVertices);
    polygon->GetVertices().Empty();
    EXPECT_TRUE(polygon->AddVertex(PixPoint{3, 3}));
    // A vertex equal to the last one is refused even though there is room.
    EXPECT_FALSE(polygon->AddVertex(PixPoint{3, 3}));

    Paint();
    const QImage before = Surface();
    Down(1, 1);
    Up(1, 1);
    MoveTo(6, 6);
    polygon->Cancel();
    EXPECT_FALSE(polygon->IsPressed());
    // The (3, 3) added by hand and the pressed (1, 1) are not both kept, and Cancel does not empty
    // the contour.
    EXPECT_EQ(polygon->GetVertices().m_points.GetCount(), 1);
    view.UpdatePointer(NO_POINT, 0);
    EXPECT_EQ(CountDifferences(before, Surface()), 0);
    EXPECT_TRUE(polygon->applied.empty());
}

namespace {

// Every test starts with pixels 2 to 4 selected on both axes. Four client pixels make one image
// pixel: client 43 lies in pixel 3, 47 in pixel 4.
class SelectionMove : public ToolViewTest
{
protected:
    void SetUp() override
    {
        ToolViewTest::SetUp();
        // The screen needs its window before it is installed, since a drag may query it from then
        // on.
        screen.window = &view;
        CDragPlatform::Set(&screen);
        mover = Select<SelectionMover>();
        view.SelectRect(PixRect{2, 2, 5, 5}, 0);
        // Read after SelectRect, so the tests count only the undo records of their own gestures.
        ops = view.GetUndoList()->GetCount();
    }
    void TearDown() override
    {
        // A drag left over from a failed test is cancelled while the view and the fake screen are
        // still in place; the platform pointer is then cleared before the screen member is
        // destroyed.
        if (view.IsDragging())
            view.CancelDrag();
        CDragPlatform::Set(nullptr);
        ToolViewTest::TearDown();
    }
    // Takes raw client coordinates, because the dead zone is measured in client pixels and a drag
    // has to leave the view.
    void Client(UINT message, int x, int y, UINT flags) { view.SendMessage(message, flags, MAKELPARAM(x, y)); }
    std::string Bounds() { return RectText(view.GetSelectionBounds(), 0); }

    OneWindowScreen screen;
    SelectionMover* mover = nullptr;
    int32_t ops = 0;
};

} // namespace

TEST_F(SelectionMove, MovesWithOneUndoRecord)
{
    Client(WM_LBUTTONDOWN, 43, 43, MK_LBUTTON); // pixel (3, 3)
    EXPECT_TRUE(mover->IsMovingSelection());
    Client(WM_MOUSEMOVE, 51, 47, MK_LBUTTON);   // (5, 4): beyond the dead zone
    EXPECT_TRUE(mover->HasMovedSelection());
    Client(WM_MOUSEMOVE, 55, 51, MK_LBUTTON);   // (6, 5)
    // The offset counts from the press, not from the previous move: (6, 5) minus (3, 3) is (3, 2),
    // so 2,2 becomes 5,4.
    EXPECT_EQ(Bounds(), "5,4,8,7 0");
    Client(WM_MOUSEMOVE, 47, 47, MK_LBUTTON);   // (4, 4)
    Client(WM_LBUTTONUP, 47, 47, 0);
    EXPECT_EQ(Bounds(), "3,3,6,6 0");
    // All moves of the gesture share one record, so a single undo returns to the bounds before the
    // press.
    EXPECT_EQ(view.GetUndoList()->GetCount(), ops + 1);
    EXPECT_TRUE(view.IsImageDirty());
    EXPECT_TRUE(mover->rects.empty());
    view.GetUndoList()->Undo();
    EXPECT_EQ(Bounds(), "2,2,5,5 0");
}

TEST_F(SelectionMove, DeadZoneAndControlClick)
{
    // Within 3 client pixels of the press: nothing moves, nothing is recorded.
    Client(WM_LBUTTONDOWN, 45, 45, MK_LBUTTON); // pixel (3, 3)
    // The pointer enters another image pixel, but 2 and 1 client pixels are still inside the dead
    // zone.
    Client(WM_MOUSEMOVE, 47, 46, MK_LBUTTON);   // pixel (4, 4), 2 pixels away
    Client(WM_LBUTTONUP, 47, 46, 0);
    EXPECT_FALSE(mover->HasMovedSelection());
    EXPECT_EQ(Bounds(), "2,2,5,5 0");
    EXPECT_EQ(view.GetUndoList()->GetCount(), ops);
    EXPECT_TRUE(view.HasSelection());

    // Ctrl-click inside without moving drops the selection.
    Client(WM_LBUTTONDOWN, 43, 43, MK_LBUTTON | MK_CONTROL);
    Client(WM_LBUTTONUP, 43, 43, MK_CONTROL);
    EXPECT_FALSE(view.HasSelection());
    // Dropping the selection can be undone and so adds a record, unlike the plain click above.
    EXPECT_EQ(view.GetUndoList()->GetCount(), ops + 1);
}

TEST_F(SelectionMove, ShiftKeepsTheLargerAxisAndOutsidePressesAreBoxes)
{
    Client(WM_LBUTTONDOWN, 43, 43, MK_LBUTTON);
    Client(WM_MOUSEMOVE, 51, 47, MK_LBUTTON);
    // The offset from the press is (4, 1), so only x applies and 2 becomes 6. The next one is (1,
    // 5): only y applies, and x returns to its start.
    Client(WM_MOUSEMOVE, 59, 47, MK_LBUTTON | MK_SHIFT); // (7, 4): x moved more
    EXPECT_EQ(Bounds(), "6,2,9,5 0");
    Client(WM_MOUSEMOVE, 47, 63, MK_LBUTTON | MK_SHIFT); // (4, 8): y moved more
    EXPECT_EQ(Bounds(), "2,7,5,10 0");
    Client(WM_LBUTTONUP, 47, 63, MK_SHIFT);

    // Shift at the press, or a press away from the selection: a rectangle.
    Client(WM_LBUTTONDOWN, 51, 71, MK_LBUTTON | MK_SHIFT); // (5, 10)... on the selection's edge
    EXPECT_FALSE(mover->IsMovingSelection());
    Client(WM_MOUSEMOVE, 35, 35, MK_LBUTTON);
    Client(WM_LBUTTONUP, 35, 35, 0);
    ASSERT_EQ(mover->rects.size(), 1u);
    // The box runs from the pressed (5, 10) to (1, 1); the pressed pixel is included, hence 6 and
    // 11.
    EXPECT_EQ(mover->rects[0], "1,1,6,11 0");
}

TEST_F(SelectionMove, LeavingTheWindowStartsADragAndComingBackResumes)
{
    Client(WM_LBUTTONDOWN, 43, 43, MK_LBUTTON);
    Client(WM_MOUSEMOVE, 51, 47, MK_LBUTTON);
    Client(WM_MOUSEMOVE, 55, 51, MK_LBUTTON);
    ASSERT_EQ(Bounds(), "5,4,8,7 0");
    Client(WM_MOUSEMOVE, 150, 50, MK_LBUTTON); // outside the view
    EXPECT_EQ(Bounds(), "2,2,5,5 0");          // back at the start
    EXPECT_TRUE(view.IsDragging());
    EXPECT_EQ(view.GetDragKindField(), kSelectionDragKind);
    Client(WM_MOUSEMOVE, 160, 60, MK_LBUTTON);
    EXPECT_TRUE(view.IsDragging());
    Client(WM_MOUSEMOVE, 51, 43, MK_LBUTTON);  // back inside at (5, 3)
    EXPECT_FALSE(view.IsDragging());
    // The resumed move still counts from the original press: (5, 3) minus (3, 3) is (2, 0).
    EXPECT_EQ(Bounds(), "4,2,7,5 0");
    Client(WM_LBUTTONUP, 51, 43, 0);
    EXPECT_EQ(view.GetUndoList()->GetCount(), ops + 1);
    view.GetUndoList()->Undo();
    EXPECT_EQ(Bounds(), "2,2,5,5 0");
}

TEST_F(SelectionMove, CancelPutsTheSelectionBack)
{
    Client(WM_LBUTTONDOWN, 43, 43, MK_LBUTTON);
    Client(WM_MOUSEMOVE, 51, 47, MK_LBUTTON);
    Client(WM_MOUSEMOVE, 59, 55, MK_LBUTTON);
    EXPECT_EQ(mover->OnKeyDown(VK_ESCAPE, 1, 0), 0); // the helper's keys have no Escape
    mover->Cancel();
    EXPECT_EQ(Bounds(), "2,2,5,5 0");
    EXPECT_FALSE(mover->IsPressed());
    EXPECT_FALSE(mover->IsMovingSelection());
    // The release that follows a cancel must neither move the selection nor record anything.
    Client(WM_LBUTTONUP, 59, 55, 0);
    EXPECT_EQ(view.GetUndoList()->GetCount(), ops);
    // Arrows still nudge.
    EXPECT_EQ(mover->OnKeyDown(VK_DOWN, 1, 0), 1);
    EXPECT_EQ(Bounds(), "2,3,5,6 0");
}
