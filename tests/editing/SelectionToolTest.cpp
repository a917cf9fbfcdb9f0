// The select, select-region and magic-wand tools, the zoom tool and the eye
// dropper, driven by mouse messages through a shown editable view: the
// selection mask each gesture leaves, combine modes from the modifiers, the
// zoom steps and the picked colour.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editing/tools/CPolySelectTool.h"
#include "editing/tools/CSelectTool.h"
#include "editing/tools/CThermometerTool.h"
#include "editing/tools/CToolOptions.h"
#include "editing/tools/CWandTool.h"
#include "editing/tools/CZoomTool.h"
#include "editing/zoom/CZoomScroller.h"
#include "tests/editing/ToolBaseTestSupport.h"

namespace {

// Runs the ToolViewTest view with the tool options put back on both sides of a test, since they
// outlive the view. The wand test, for example, leaves the tolerance at 10, which would change how
// a later wand click spreads.
class SelectionTool : public ToolViewTest
{
protected:
    void SetUp() override
    {
        ToolViewTest::SetUp();
        ResetToolOptions();
    }
    void TearDown() override
    {
        ToolViewTest::TearDown();
        ResetToolOptions();
    }
    // The selection mask as rows: '#' selected, '.' not.
    std::vector<std::string> Mask()
    {
        // Reads a fixed 10 x 10 area, so rows are indexed by y and characters by x: Mask()[2][6]
        // is pixel (6, 2). HasSelection is asked first, so without a selection the rows are dots
        // whatever the mask holds, and ContainsPoint keeps GetPixel inside the mask's own bounds.
        std::vector<std::string> rows;
        const CPixMap& mask = view.GetSelection().GetMask();
        for (int y = 0; y < 10; ++y) {
            std::string row;
            for (int x = 0; x < 10; ++x)
                row += (view.GetSelection().HasSelection() && mask.ContainsPoint(x, y) && mask.GetPixel(x, y) != 0)
                           ? '#'
                           : '.';
            rows.push_back(row);
        }
        return rows;
    }
    // Ends each row with a newline just as Expect does, so the two strings compare exactly and a
    // failed check prints both masks as pictures.
    static std::string Joined(const std::vector<std::string>& rows)
    {
        std::string s;
        for (const auto& r : rows)
            s += r + "\n";
        return s;
    }
    static std::string Expect(std::initializer_list<const char*> rows)
    {
        std::string s;
        for (const char* r : rows)
            s += std::string(r) + "\n";
        return s;
    }
    // Image of four colour bands (columns 0-2, 3-5, 6-9 split at row 5).
    void AttachBands()
    {
        auto* image = new CPixMap(PixRect{0, 0, 10, 10}, 32, nullptr, 0, nullptr, false);
        // The two blues differ by 7 in the blue channel (0xFF against 0xF8). That gap is what lets
        // the wand test split them at tolerance 0 and join them at tolerance 10, so keep it
        // between those two values.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                image->SetPixel(x, y, x < 3 ? 0xFFFF0000u : x < 6 ? 0xFF00FF00u : y < 5 ? 0xFF0000FFu : 0xFF0000F8u);
        view.SetImage(image, 0, 0, 1, 1);
    }
    int UndoCount() { return view.GetUndoList()->GetCount(); }
    bool Undo() { return view.GetUndoList()->Undo(); }
};

} // namespace

TEST_F(SelectionTool, RectanglesCombineByModifiers)
{
    CSelectTool* tool = Select<CSelectTool>();
    // A plain drag selects the rectangle of the two pixels.
    Down(5, 4);
    // The drag runs up and to the left, so the corners arrive in reverse order. Both end pixels
    // count: (5, 4) to (2, 1) gives columns 2 to 5 and rows 1 to 4, the same area as PixRect{2, 1,
    // 6, 5} with its exclusive right and bottom.
    MoveTo(3, 3, MK_LBUTTON);
    MoveTo(2, 1, MK_LBUTTON);
    Up(2, 1);
    EXPECT_EQ(Joined(Mask()), Expect({"..........", "..####....", "..####....", "..####....", "..####....",
                                       "..........", "..........", "..........", "..........", ".........."}));
    struct Case
    {
        const char* what;
        uint16_t flags;
        int x0, y0, x1, y1;
        // Refers to an array that lives as long as the brace-initialised cases below. A Case
        // copied out of this function would be left pointing at a dead array.
        std::initializer_list<const char*> rows;
    };
    // Each starts from the 2..5 x 1..4 selection; the press is outside it.
    const Case cases[] = {
        {"Shift adds", kToolShift, 7, 3, 8, 6,
         {"..........", "..####....", "..####....", "..####.##.", "..####.##.", ".......##.", ".......##.",
          "..........", "..........", ".........."}},
        {"Alt subtracts", kToolAlt, 4, 0, 8, 2,
         {"..........", "..##......", "..##......", "..####....", "..####....", "..........", "..........",
          "..........", "..........", ".........."}},
        {"Shift Alt intersects", kToolShift | kToolAlt, 4, 3, 8, 8,
         {"..........", "..........", "..........", "....##....", "....##....", "..........", "..........",
          "..........", "..........", ".........."}},
        {"none replaces", 0, 7, 7, 8, 8,
         {"..........", "..........", "..........", "..........", "..........", "..........", "..........",
          ".......##.", ".......##.", ".........."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces whatever the previous case left, so the cases do not depend on their order.
        view.SelectRect(PixRect{2, 1, 6, 5}, kCombineReplace);
        // Calling the handlers directly hands the tool exact flags, with no real key held down.
        // The intersect case presses at (4, 3), which is inside the selection, and still draws a
        // rectangle instead of moving it: columns 4 to 8 and rows 3 to 8 meet the old selection in
        // columns 4 to 5, rows 3 to 4.
        tool->OnButtonDown(c.flags, PixPoint{c.x0, c.y0});
        tool->OnMouseMove(c.flags, PixPoint{c.x1, c.y1});
        tool->OnButtonUp(c.flags, PixPoint{c.x1, c.y1});
        EXPECT_EQ(Joined(Mask()), Expect(c.rows));
    }
}

TEST_F(SelectionTool, SelectionUndoAndClicks)
{
    CSelectTool* tool = Select<CSelectTool>();
    const int before = UndoCount();
    Down(1, 1);
    MoveTo(3, 3, MK_LBUTTON);
    Up(3, 3);
    EXPECT_TRUE(view.GetSelection().HasSelection());
    // Asks just for growth, not for an exact number of records; what matters is that the single
    // Undo below removes the selection again.
    EXPECT_GT(UndoCount(), before);
    ASSERT_TRUE(Undo());
    EXPECT_FALSE(view.GetSelection().HasSelection());

    // A Shift-click outside keeps the selection; a plain click drops it.
    view.SelectRect(PixRect{1, 1, 4, 4}, kCombineReplace);
    tool->OnButtonDown(kToolShift, PixPoint{8, 8});
    tool->OnButtonUp(kToolShift, PixPoint{8, 8});
    EXPECT_TRUE(view.GetSelection().HasSelection());
    // Pixel (8, 8) lies outside the selected 1 to 3 square, so this press does not start a move.
    // Press and release on the same pixel leave nothing selected in replace mode.
    Down(8, 8);
    Up(8, 8);
    EXPECT_FALSE(view.GetSelection().HasSelection());
    EXPECT_TRUE(tool->HandlesModifiers());
    EXPECT_FALSE(tool->IsPlainTool());
}

TEST_F(SelectionTool, DragInsideTheSelectionMovesIt)
{
    CSelectTool* tool = Select<CSelectTool>();
    view.SelectRect(PixRect{1, 1, 4, 4}, kCombineReplace);
    // Read before the drag, because the pixels travel with the selection. The drag from (2, 2) to
    // (5, 4) shifts by (3, 2), so this value has to turn up at (5, 4) and the mask's columns 1 to
    // 3 become 4 to 6, its first row 1 becoming row 3.
    const uint32_t moved = view.GetImage()->GetPixel(2, 2);
    // Counted after SelectRect, so the difference below belongs to the drag alone.
    const int before = UndoCount();
    Down(2, 2);
    MoveTo(3, 2, MK_LBUTTON);
    MoveTo(5, 4, MK_LBUTTON);
    Up(5, 4);
    EXPECT_FALSE(tool->IsMovingSelection());
    EXPECT_EQ(Mask()[3], "....###...");
    EXPECT_EQ(Mask()[1], "..........");
    EXPECT_EQ(view.GetImage()->GetPixel(5, 4), moved);
    // Two mouse moves still make one undo record, so one Undo brings the selection back to where
    // the drag began.
    EXPECT_EQ(UndoCount(), before + 1);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Mask()[1], ".###......");
}

TEST_F(SelectionTool, PolygonSelection)
{
    CPolySelectTool* tool = Select<CPolySelectTool>();
    // A click sets one vertex, giving (1, 1), (8, 1) and (8, 8). The selected triangle lies above
    // the diagonal, where x is greater than y: (6, 2) is in it and (2, 7) is not.
    Down(1, 1);
    Up(1, 1);
    Down(8, 1);
    Up(8, 1);
    Down(8, 8);
    Up(8, 8);
    // Windows sends the double-click message in place of a second button-down, followed by its own
    // button-up. The third vertex is already set by then, and this message closes the polygon.
    Mouse(WM_LBUTTONDBLCLK, 8, 8, MK_LBUTTON);
    Up(8, 8);
    const auto rows = Mask();
    EXPECT_TRUE(view.GetSelection().HasSelection());
    EXPECT_EQ(rows[2][6], '#');   // inside the triangle
    EXPECT_EQ(rows[7][2], '.');   // outside, below the diagonal
    EXPECT_EQ(rows[9], "..........");
    EXPECT_EQ(rows[0], "..........");

    // With Alt a second polygon subtracts from it.
    tool->OnButtonDown(kToolAlt, PixPoint{5, 0});
    tool->OnButtonUp(kToolAlt, PixPoint{5, 0});
    tool->OnButtonDown(kToolAlt, PixPoint{9, 0});
    tool->OnButtonUp(kToolAlt, PixPoint{9, 0});
    tool->OnButtonDown(kToolAlt, PixPoint{9, 9});
    tool->OnButtonUp(kToolAlt, PixPoint{9, 9});
    tool->OnButtonDown(kToolAlt, PixPoint{5, 9});
    tool->OnButtonUp(kToolAlt, PixPoint{5, 9});
    tool->OnDoubleClick(kToolAlt, PixPoint{5, 9});
    tool->OnButtonUp(kToolAlt, PixPoint{5, 9});
    const auto cut = Mask();
    // The Alt polygon spans columns 5 to 9, so it takes (6, 2) out of the triangle, while (3, 2)
    // lies to its left and stays.
    EXPECT_EQ(cut[2][6], '.');
    EXPECT_EQ(cut[2][3], '#');

    // A polygon of one vertex leaves the selection as it was.
    const std::string before = Joined(Mask());
    // The flags are 0, so a finished polygon would replace the selection. With a single vertex
    // there is no area, and closing it must not clear what was there.
    tool->OnButtonDown(0, PixPoint{0, 9});
    tool->OnDoubleClick(0, PixPoint{0, 9});
    tool->OnButtonUp(0, PixPoint{0, 9});
    EXPECT_EQ(Joined(Mask()), before);
}

TEST_F(SelectionTool, WandSelectsTheConnectedColourAndAddsWithShift)
{
    AttachBands();
    CWandTool* tool = Select<CWandTool>();
    SetToolTolerance(0);
    Down(1, 8);
    Up(1, 8);
    EXPECT_EQ(Joined(Mask()), Expect({"###.......", "###.......", "###.......", "###.......", "###.......",
                                       "###.......", "###.......", "###.......", "###.......", "###......."}));
    // Tolerance 0 keeps the two blues apart; Shift adds the upper one.
    tool->OnButtonDown(kToolShift, PixPoint{8, 1});
    tool->OnButtonUp(kToolShift, PixPoint{8, 1});
    // The green band in columns 3 to 5 stays out, which shows that Shift joined two separate
    // areas. Row 9 below keeps just the red band, as the lower blue is another colour at tolerance
    // 0.
    EXPECT_EQ(Mask()[0], "###...####");
    EXPECT_EQ(Mask()[9], "###.......");
    // With tolerance 10 the two blues join.
    SetToolTolerance(10);
    view.SelectRect(PixRect{0, 0, 0, 0}, kCombineReplace);
    // The click is on the lower blue, 7 away from the upper one and so within 10. The spread stops
    // at column 6 because green is far outside the tolerance.
    Down(8, 8);
    Up(8, 8);
    EXPECT_EQ(Mask()[0], "......####");
    EXPECT_EQ(Mask()[9], "......####");
    // A click inside the selection starts a move, not a new selection.
    Down(7, 3);
    EXPECT_TRUE(tool->IsMovingSelection());
    // Released on the pixel where it was pressed, so the move has zero distance and the mask stays
    // the same.
    Up(7, 3);
    EXPECT_EQ(Mask()[0], "......####");
    // Outside the image: nothing is selected.
    tool->OnButtonDown(0, PixPoint{20, 20});
    tool->OnButtonUp(0, PixPoint{20, 20});
    EXPECT_FALSE(view.GetSelection().HasSelection());
}

TEST_F(SelectionTool, EyeDropperFollowsThePointerWhilePressed)
{
    Select<CThermometerTool>();
    const uint32_t start = view.GetCurrentColor();
    MoveTo(3, 3);
    EXPECT_EQ(view.GetCurrentColor(), start);   // hovering picks nothing
    Down(2, 5);
    EXPECT_EQ(view.GetCurrentColor(), view.GetImage()->GetPixel(2, 5));
    // The colour is picked again on a move while the button is down, not just on the press.
    MoveTo(7, 1, MK_LBUTTON);
    EXPECT_EQ(view.GetCurrentColor(), view.GetImage()->GetPixel(7, 1));
    // Released outside the image it takes white.
    view.GetCurrentTool()->OnButtonUp(0, PixPoint{-3, 4});
    // The mask leaves the top byte out of the comparison, so just the three colour channels have
    // to be white.
    EXPECT_EQ(view.GetCurrentColor() & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(SelectionTool, EyeDropperOnOneBitImages)
{
    auto* image = new CPixMap(PixRect{0, 0, 10, 10}, 1, nullptr, 0, nullptr, false);
    // Pixels of a 1-bit image hold an index, not a colour: columns 0 to 4 get 0 and columns 5 to 9
    // get 1.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            image->SetPixel(x, y, x >= 5 ? 1u : 0u);
    view.SetImage(image, 0, 0, 1, 1);
    view.SetCurrentColor(0xFFFFFFFFu, true);
    Select<CThermometerTool>();
    Down(7, 2);
    Up(7, 2);
    // The current colour is a colour value, so it is mapped back to the image's index before
    // comparing. Picking both a 1 and a 0 shows that the result follows the pixel and is not just
    // the starting colour.
    EXPECT_EQ(view.GetImage()->PixelValueForColor(RGBAColor(view.GetCurrentColor())), 1u);
    Down(1, 2);
    Up(1, 2);
    EXPECT_EQ(view.GetImage()->PixelValueForColor(RGBAColor(view.GetCurrentColor())), 0u);
}

namespace {

// An editable view hosted in a zoom scroller (no rulers), its client area
// 200 x 200, over a 40 x 40 image at zoom 1.
class ZoomToolFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application must exist before a view does. Here the view is created later in SetUp,
        // so this call is early enough and no AppBeforeViews member is needed.
        TestApp();
        InstallDrawResources(nullptr);
        CEditableZoomView::ResetProgramState();
        host.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 700, 700), nullptr, 0);
        host.ShowWindow(SW_SHOW);
        scroller = std::make_unique<CZoomScroller>();
        // The outer size is larger than 200 to leave the view its 200 x 200 client area. The
        // expected zooms of the drag test are worked out from that 200.
        scroller->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200 + 16, 200 + 16 + 18), &host, 7);
        view = new ToolTestView;
        scroller->AttachView(view, 0);
        auto* image = new CPixMap(PixRect{0, 0, 40, 40}, 32, nullptr, 0, nullptr, false);
        image->EraseToWhite();
        view->SetImage(image, 0, 0, 1, 1);
        // SelectTool calls this to build the tool, which lets the fixture keep a pointer to the
        // object the view uses. Clearing maker afterwards stops a later selection from replacing
        // that pointer.
        view->maker = [this](CEditableZoomView* v, int32_t) {
            tool = new CZoomTool(v);
            return tool;
        };
        view->SelectTool(1);
        view->maker = nullptr;
    }
    void TearDown() override
    {
        // The view is shut down first, then the scroller's window, then the scroller object, all
        // while the host window still exists. Do not use view after this call.
        view->OnDestroyView();
        if (scroller->IsWindow())
            scroller->DestroyWindow();
        scroller.reset();
        CEditableZoomView::ResetProgramState();
    }
    int32_t Zoom() { return view->GetZoom(); }
    bool Visible(const PixPoint& p)
    {
        // Tests a half-open range: a point at x equal to the client width is already outside.
        const PixPoint v = view->ImageToViewPoint(p);
        const PixPoint c = view->GetClientSize();
        return v.x >= 0 && v.y >= 0 && v.x < c.x && v.y < c.y;
    }

    SAppOptions options;
    CWnd host;
    std::unique_ptr<CZoomScroller> scroller;
    ToolTestView* view = nullptr;
    CZoomTool* tool = nullptr;
};

} // namespace

TEST_F(ZoomToolFixture, ClicksStepAndDragsFit)
{
    // Stops the test here if SelectTool did not run the maker, before the null pointer is used.
    ASSERT_NE(tool, nullptr);
    ASSERT_EQ(Zoom(), 1);
    EXPECT_TRUE(tool->HandlesModifiers());
    // A click zooms in one step at the clicked pixel.
    tool->OnButtonDown(0, PixPoint{35, 30});
    tool->OnButtonUp(0, PixPoint{35, 30});
    EXPECT_EQ(Zoom(), 2);
    EXPECT_TRUE(Visible(PixPoint{35, 30}));
    EXPECT_FALSE(tool->IsPressed());
    // A double click: the press steps once, the double click once more.
    tool->OnButtonDown(0, PixPoint{36, 36});
    tool->OnButtonUp(0, PixPoint{36, 36});
    tool->OnDoubleClick(0, PixPoint{36, 36});
    EXPECT_EQ(Zoom(), 4);
    EXPECT_TRUE(Visible(PixPoint{36, 36}));
    // Alt-click zooms out at once and never presses.
    tool->OnButtonDown(kToolAlt, PixPoint{36, 36});
    EXPECT_FALSE(tool->IsPressed());
    EXPECT_EQ(Zoom(), 3);
    tool->OnButtonUp(kToolAlt, PixPoint{36, 36});
    EXPECT_EQ(Zoom(), 3);
    // A dragged 10 x 8 rectangle fills the 200-pixel view: zoom 16 is the
    // largest allowed; a 40 x 40 one gives zoom 5.
    tool->OnButtonDown(0, PixPoint{2, 3});
    tool->OnMouseMove(0, PixPoint{11, 10});
    tool->OnButtonUp(0, PixPoint{11, 10});
    EXPECT_EQ(Zoom(), 16);
    EXPECT_TRUE(Visible(PixPoint{6, 6}));
    tool->OnButtonDown(0, PixPoint{0, 0});
    tool->OnMouseMove(0, PixPoint{39, 39});
    tool->OnButtonUp(0, PixPoint{39, 39});
    EXPECT_EQ(Zoom(), 5);
}

TEST_F(ZoomToolFixture, CursorFollowsAlt)
{
    // No button is pressed here: the modifiers alone switch the cursor, and releasing Alt has to
    // switch it back.
    tool->UpdateForModifiers(kToolAlt);
    EXPECT_EQ(tool->GetCursorId(), kZoomOutToolCursor);
    tool->UpdateForModifiers(0);
    EXPECT_EQ(tool->GetCursorId(), kZoomToolCursor);
}

TEST_F(SelectionTool, EscapeCancelsARectangleDrag)
{
    CSelectTool* tool = Select<CSelectTool>();
    Down(1, 1);
    MoveTo(4, 4, MK_LBUTTON);
    EXPECT_TRUE(tool->IsDragging());
    // Key 27 is Escape, and the result 1 says the tool used the key. The button is still down at
    // this point, so its release arrives later and must not finish the cancelled rectangle.
    EXPECT_EQ(tool->OnKeyDown(27, 1, 0), 1);
    EXPECT_FALSE(tool->IsPressed());
    Up(4, 4);
    EXPECT_FALSE(view.GetSelection().HasSelection());
    // Arrow keys nudge a selection; with Ctrl they do not.
    view.SelectRect(PixRect{1, 1, 3, 3}, kCombineReplace);
    // Key 39 is the right arrow. With Shift the step is 5 pixels: columns 1 to 2 become 6 to 7.
    EXPECT_EQ(tool->OnKeyDown(39, 1, kToolShift), 1);
    EXPECT_EQ(Mask()[1], "......##..");
    // The result 0 says the tool left the key alone, and the mask check confirms that nothing
    // moved.
    EXPECT_EQ(tool->OnKeyDown(39, 1, 0x1100), 0);
    EXPECT_EQ(Mask()[1], "......##..");
}

TEST_F(SelectionTool, ModifiersChangeTheModeNotTheTool)
{
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        // The casts give the three branches one common pointer type, which the conditional
        // operator needs.
        CStEditTool* tool = which == 0   ? static_cast<CStEditTool*>(Select<CSelectTool>())
                            : which == 1 ? static_cast<CStEditTool*>(Select<CPolySelectTool>())
                                         : static_cast<CStEditTool*>(Select<CWandTool>());
        EXPECT_TRUE(tool->HandlesModifiers());
        EXPECT_FALSE(tool->IsPlainTool());
        // Ctrl (0x1100) or Alt over the tool keeps it current.
        view.UpdatePointer(PixPoint{kZoom * 2 + 1, kZoom * 2 + 1}, 0x1100);
        EXPECT_EQ(view.GetCurrentTool(), tool);
        view.UpdatePointer(PixPoint{kZoom * 2 + 1, kZoom * 2 + 1}, kToolAlt);
        EXPECT_EQ(view.GetCurrentTool(), tool);
        view.UpdatePointer(PixPoint{kZoom * 2 + 1, kZoom * 2 + 1}, 0);
        // The cursor follows the combine mode: Shift add, Alt subtract,
        // both intersect, none the default.
        const int32_t* cursors = which == 0 ? kSelectToolCursors : which == 1 ? kPolySelectToolCursors : kWandToolCursors;
        const uint16_t flags[4] = {kToolShift, kToolAlt, uint16_t(kToolShift | kToolAlt), 0};
        for (int i = 0; i < 4; ++i) {
            tool->UpdateForModifiers(flags[i]);
            EXPECT_EQ(tool->GetCursorId(), cursors[i]) << i;
        }
    }
}
