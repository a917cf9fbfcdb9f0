// The drawing tools driven by mouse messages through a shown editable view:
// the exact pixels of pencil, brush, eraser, fill, line, rectangle, ellipse
// and polygon strokes on 32-bit and 1-bit images, and one undo per stroke.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editing/tools/CBrushTool.h"
#include "editing/tools/CDrawBrush.h"
#include "editing/tools/CEllipseDrawTool.h"
#include "editing/tools/CEraserTool.h"
#include "editing/tools/CFillTool.h"
#include "editing/tools/CLineDrawTool.h"
#include "editing/tools/CPenTool.h"
#include "editing/tools/CPolyDrawTool.h"
#include "editing/tools/CRectDrawTool.h"
#include "editing/tools/CToolOptions.h"
#include "tests/common/OnePixelLines.h"
#include "tests/editing/ToolBaseTestSupport.h"

namespace {

// The white of 32-bit images: transparent white.
constexpr uint32_t kWhite = 0x00FFFFFFu;
// Opaque black. Ink is recognised by the whole 32-bit value, so black with a lower alpha does not
// count as ink.
constexpr uint32_t kBlack = 0xFF000000u;

// Fixture that turns the view's image into text maps and pixel sets that can be compared exactly.
// Attach must run first in a test: it replaces the image and sets the background and ink values
// that Map, AllBackground and Changed rely on. Calling it again in the middle of a test gives a
// clean image for the next stroke.
class DrawingTool : public DefaultToolOptionsTest
{
protected:
    // A 10 x 10 image of the depth, all white (1-bit: value 0).
    void Attach(int depth)
    {
        auto* image = new CPixMap(PixRect{0, 0, 10, 10}, depth, nullptr, 0, nullptr, false);
        // The two depths have opposite numbers for the same look: on 1-bit images 0 is white and 1
        // is ink, so the expected maps can be shared between depths.
        const uint32_t white = depth == 1 ? 0u : kWhite;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                image->SetPixel(x, y, white);
        view.SetImage(image, 0, 0, 1, 1);
        background = white;
        ink = depth == 1 ? 1u : kBlack;
    }
    CPixMap& Image() { return *view.GetImage(); }

    // The image as rows: '.' background, '#' ink, '?' anything else.
    std::vector<std::string> Map()
    {
        std::vector<std::string> rows;
        for (int y = 0; y < 10; ++y) {
            std::string row;
            for (int x = 0; x < 10; ++x) {
                const uint32_t v = Image().GetPixel(x, y);
                // A pixel that is only partly covered, as with soft or anti-aliased edges, matches
                // neither value and becomes '?'.
                row += v == background ? '.' : v == ink ? '#' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }
    static std::string Joined(const std::vector<std::string>& rows)
    {
        // Uses the same layout as Expect, one line per row, so a failed comparison prints both
        // images as pictures.
        std::string s;
        for (const auto& r : rows)
            s += r + "\n";
        return s;
    }
    // The rows of an expected map given as one text per row.
    static std::string Expect(std::initializer_list<const char*> rows)
    {
        std::string s;
        for (const char* r : rows)
            s += std::string(r) + "\n";
        return s;
    }
    bool Undo() { return view.GetUndoList()->Undo(); }
    int UndoCount() { return view.GetUndoList()->GetCount(); }
    bool AllBackground()
    {
        // A '?' also fails this test, so leftovers of soft edges are noticed after an undo.
        for (const auto& r : Map())
            if (r != "..........")
                return false;
        return true;
    }

    // The pixels that differ from the background (or from ink, for erasing).
    onepixel::Pixels Changed(char unchanged = '.')
    {
        onepixel::Pixels pixels;
        const auto rows = Map();
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                if (rows[size_t(y)][size_t(x)] != unchanged)
                    pixels.insert({x, y});
        return pixels;
    }
    // A stroke pressed at one point, dragged to the other and released there.
    void Stroke(const onepixel::Pixel& from, const onepixel::Pixel& to)
    {
        // There is a single motion between the ends, so the pixels between them have to come from
        // the tool's own line and not from a dense trail of mouse points.
        Down(from.first, from.second);
        MoveTo(to.first, to.second, MK_LBUTTON);
        Up(to.first, to.second);
    }

    uint32_t background = 0, ink = 0;
};

} // namespace

TEST_F(DrawingTool, PencilStrokeOnBothDepthsAndOneUndo)
{
    for (int depth : {32, 1}) {
        SCOPED_TRACE(depth);
        Attach(depth);
        Select<CPenTool>();
        const int before = UndoCount();
        Down(1, 1);
        MoveTo(4, 1, MK_LBUTTON);
        MoveTo(4, 3, MK_LBUTTON);
        // The motion skips (5,4), which must be filled in: the segment from (4,3) to (6,5) runs
        // through it.
        MoveTo(6, 5, MK_LBUTTON);
        Up(6, 5);
        EXPECT_EQ(Joined(Map()), Expect({"..........",
                                          ".####.....",
                                          "....#.....",
                                          "....#.....",
                                          ".....#....",
                                          "......#...",
                                          "..........",
                                          "..........",
                                          "..........",
                                          ".........."}));
        // Three motions belong to one press, so they make one record, and a single undo has to
        // bring the whole image back.
        EXPECT_EQ(UndoCount(), before + 1);
        ASSERT_TRUE(Undo());
        EXPECT_TRUE(AllBackground());
    }
}

TEST_F(DrawingTool, PencilStartingOnInkErasesAndShiftChainsFromTheRelease)
{
    Attach(32);
    CPenTool* pen = Select<CPenTool>();
    // The first press with Shift held draws one pixel: no stroke before.
    Down(2, 2, MK_LBUTTON | MK_SHIFT);
    // The release point (2,2) becomes the start of the next Shift line.
    Up(2, 2, MK_SHIFT);
    EXPECT_EQ(Joined(Map()), Expect({"..........", "..........", "..#.......", "..........", "..........",
                                      "..........", "..........", "..........", "..........", ".........."}));
    // A Shift-press after it draws a straight line from the release; dragging
    // during that press adds nothing.
    Down(7, 2, MK_LBUTTON | MK_SHIFT);
    MoveTo(7, 6, MK_LBUTTON | MK_SHIFT);
    // The line covers x 2 to 7 on row 2, six pixels. Column 7 below it stays white although the
    // mouse went down to (7,6).
    Up(7, 6, MK_SHIFT);
    EXPECT_EQ(Joined(Map()), Expect({"..........", "..........", "..######..", "..........", "..........",
                                      "..........", "..........", "..........", "..........", ".........."}));
    // A stroke that starts on an ink pixel erases for its whole length, also
    // across background pixels.
    Down(4, 2);
    MoveTo(4, 4, MK_LBUTTON);
    Up(4, 4);
    // The value to draw is chosen at the press from the pixel found there. (4,2) is ink, so this
    // stroke draws something other than ink.
    EXPECT_NE(pen->GetDrawValue(), kBlack);
    const auto rows = Map();
    EXPECT_EQ(rows[2], "..##.###..");
    // Only the colour bits are compared here; the mask leaves the alpha of the erased pixels out
    // of the check.
    EXPECT_EQ(Image().GetPixel(4, 3) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Image().GetPixel(4, 2) & 0xFFFFFF, 0xFFFFFFu);
    // Three strokes, three undo records; undoing all restores the image.
    ASSERT_TRUE(Undo());
    // The first undo takes back just the erasing stroke, so the gap at x 4 closes and the earlier
    // line is whole again.
    EXPECT_EQ(Map()[2], "..######..");
    ASSERT_TRUE(Undo());
    ASSERT_TRUE(Undo());
    EXPECT_TRUE(AllBackground());
}

TEST_F(DrawingTool, PencilOnOneBitInkErases)
{
    Attach(1);
    // The ink is set directly in the image and not by a stroke, so the first press on it starts an
    // erasing stroke.
    Image().SetPixel(5, 5, 1);
    Select<CPenTool>();
    Down(5, 5);
    MoveTo(5, 7, MK_LBUTTON);
    Up(5, 7);
    EXPECT_TRUE(AllBackground());
    // The same pixel is now background, so the second press draws where the first one erased.
    Down(5, 5);
    Up(5, 5);
    EXPECT_EQ(Image().GetPixel(5, 5), 1u);
}

TEST_F(DrawingTool, PencilCancelRestoresThePixelsWithoutARecord)
{
    Attach(32);
    CPenTool* pen = Select<CPenTool>();
    const int before = UndoCount();
    Down(1, 1);
    MoveTo(5, 1, MK_LBUTTON);
    // The stroke is painted into the image while the button is still down, which is why Cancel has
    // pixels to restore.
    EXPECT_FALSE(AllBackground());
    pen->Cancel();
    EXPECT_TRUE(AllBackground());
    EXPECT_EQ(UndoCount(), before);
    EXPECT_FALSE(pen->IsPressed());
}

TEST_F(DrawingTool, ShapesFilledOrOutlined)
{
    struct Case
    {
        const char* what;
        int tool;        // 0 rectangle, 1 ellipse
        int fill;        // the Fill interior option
        uint16_t flags;  // modifier bits of the release
        int x0, y0, x1, y1;
        std::initializer_list<const char*> rows;
    };
    // Ctrl inverts the fill option for one shape. Alt takes the press as the centre: from (4,4) to
    // (6,5) the reach is 2 and 1, giving x 2 to 6 and y 3 to 5. With Shift as well the larger
    // reach counts for both directions, so y becomes 2 to 6. Shift alone keeps the drag's
    // direction: from (6,6) towards (4,5) the square covers 4 to 6 both ways. The ellipse dragged
    // over x 0 to 3 is four pixels wide and is widened to five.
    const Case cases[] = {
        {"frame", 0, 0, 0, 1, 1, 5, 4,
         {"..........", ".#####....", ".#...#....", ".#...#....", ".#####....", "..........", "..........",
          "..........", "..........", ".........."}},
        {"Ctrl fills", 0, 0, kToolCtrl, 1, 1, 5, 4,
         {"..........", ".#####....", ".#####....", ".#####....", ".#####....", "..........", "..........",
          "..........", "..........", ".........."}},
        {"filled", 0, 1, 0, 5, 4, 1, 1,
         {"..........", ".#####....", ".#####....", ".#####....", ".#####....", "..........", "..........",
          "..........", "..........", ".........."}},
        {"Ctrl outlines", 0, 1, kToolCtrl, 1, 1, 5, 4,
         {"..........", ".#####....", ".#...#....", ".#...#....", ".#####....", "..........", "..........",
          "..........", "..........", ".........."}},
        {"Alt centres", 0, 1, kToolAlt, 4, 4, 6, 5,
         {"..........", "..........", "..........", "..#####...", "..#####...", "..#####...", "..........",
          "..........", "..........", ".........."}},
        {"Alt Shift squares", 0, 1, kToolAlt | kToolShift, 4, 4, 6, 5,
         {"..........", "..........", "..#####...", "..#####...", "..#####...", "..#####...", "..#####...",
          "..........", "..........", ".........."}},
        {"Shift squares up-left", 0, 1, kToolShift, 6, 6, 4, 5,
         {"..........", "..........", "..........", "..........", "....###...", "....###...", "....###...",
          "..........", "..........", ".........."}},
        {"even ellipse widens", 1, 1, 0, 0, 0, 3, 2,
         {"..###.....", "#####.....", "..###.....", "..........", "..........", "..........", "..........",
          "..........", "..........", ".........."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Attach(32);
        SetToolFillInterior(c.fill);
        // The conditional works because an ellipse tool pointer converts to a rectangle tool
        // pointer; both shapes share the handlers called below.
        CRectDrawTool* tool = c.tool == 0 ? Select<CRectDrawTool>() : Select<CEllipseDrawTool>();
        const int before = UndoCount();
        // The handlers are called directly with image points and the tool's own modifier bits. The
        // press carries no modifiers, so the shape depends on those held during the motion and the
        // release.
        tool->OnButtonDown(0, PixPoint{c.x0, c.y0});
        tool->OnMouseMove(c.flags, PixPoint{c.x1, c.y1});
        tool->OnButtonUp(c.flags, PixPoint{c.x1, c.y1});
        // Rectangles are compared pixel by pixel. For the ellipse only the middle row is checked,
        // which is enough to show the widening.
        if (c.tool == 0)
            EXPECT_EQ(Joined(Map()), Expect(c.rows));
        else
            EXPECT_EQ(Map()[1].substr(0, 5), "#####");
        EXPECT_EQ(UndoCount(), before + 1);
        ASSERT_TRUE(Undo());
        EXPECT_TRUE(AllBackground());
    }
}

TEST_F(DrawingTool, ShapesByMouseOnOneBitImages)
{
    Attach(1);
    Select<CRectDrawTool>();
    Down(2, 2);
    MoveTo(7, 3, MK_LBUTTON);
    // The first motion reached column 7 and the last one comes back to column 6. Column 7 has to
    // be clear afterwards, so the earlier outline must not stay in the image.
    MoveTo(6, 5, MK_LBUTTON);
    Up(6, 5);
    EXPECT_EQ(Joined(Map()), Expect({"..........", "..........", "..#####...", "..#...#...", "..#...#...",
                                      "..#####...", "..........", "..........", "..........", ".........."}));
    // An ellipse of odd size: its widest row spans the box, its corners stay clear.
    Attach(1);
    SetToolFillInterior(1);
    Select<CEllipseDrawTool>();
    // The box from 1 to 7 is seven pixels wide and high, so its centre lies on a pixel, (4,4), and
    // the ellipse touches the box in row 4 and column 4.
    Down(1, 1);
    MoveTo(7, 7, MK_LBUTTON);
    Up(7, 7);
    const auto rows = Map();
    EXPECT_EQ(rows[4], ".#######..");
    EXPECT_EQ(rows[1][1], '.');
    EXPECT_EQ(rows[7][7], '.');
    EXPECT_EQ(rows[1][4], '#');
    EXPECT_EQ(rows[7][4], '#');
    EXPECT_EQ(rows[0], "..........");
    EXPECT_EQ(rows[8], "..........");
    for (const auto& r : rows)
        EXPECT_EQ(r.find('?'), std::string::npos) << r;
}

TEST_F(DrawingTool, FillIsFourConnectedWithinTheToleranceAtTheRelease)
{
    // A black diagonal wall splits the image; a near-white pixel sits right
    // of it (the fill within a tolerance is soft: it is painted partly).
    constexpr uint32_t kGrey = 0x00F8F8F8u;
    auto setup = [this] {
        Attach(32);
        // The wall's pixels touch only at their corners. A fill that also stepped diagonally would
        // slip through, for instance from (0,1) to (1,0), and the count on the other side would
        // not stay 0.
        for (int i = 0; i < 10; ++i)
            Image().SetPixel(i, i, kBlack);
        Image().SetPixel(8, 2, kGrey);
    };
    struct Case
    {
        int32_t tolerance;
        int pressX, pressY, releaseX, releaseY;
        int filledBelow;   // pixels filled below the diagonal
        int filledAbove;   // above it (grey pixel excluded)
        bool greyFilled;
    };
    // The wall takes 10 of the 100 pixels and leaves 45 on each side; without the grey pixel there
    // are 44 above. The first case presses above the wall and releases below it, so only the
    // release point can explain its result. The grey differs from white by 7 per channel, which is
    // beyond tolerance 0 and within 10.
    const Case cases[] = {
        {0, 5, 1, 1, 5, 45, 0, false},   // filled where released
        {0, 1, 5, 8, 1, 0, 44, false},    // the grey pixel differs
        {10, 1, 5, 8, 1, 0, 44, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tolerance);
        setup();
        SetToolTolerance(c.tolerance);
        Select<CFillTool>();
        const int before = UndoCount();
        Down(c.pressX, c.pressY);
        MoveTo(c.releaseX, c.releaseY, MK_LBUTTON);
        Up(c.releaseX, c.releaseY);
        int below = 0, above = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                // The wall is black from the start and the grey pixel may be painted only partly,
                // so neither can be counted by comparing with black.
                if (x == y || (x == 8 && y == 2))
                    continue;
                const bool filled = Image().GetPixel(x, y) == kBlack;
                (x < y ? below : above) += filled ? 1 : 0;
            }
        EXPECT_EQ(below, c.filledBelow);
        EXPECT_EQ(above, c.filledAbove);
        // Asks whether the grey changed at all, because within the tolerance it need not become
        // full ink.
        EXPECT_EQ(Image().GetPixel(8, 2) != kGrey, c.greyFilled);
        EXPECT_EQ(UndoCount(), before + 1);
        ASSERT_TRUE(Undo());
        // One corner from each side of the wall is checked, since the cases fill different sides.
        EXPECT_EQ(Image().GetPixel(0, 9), kWhite);
        EXPECT_EQ(Image().GetPixel(9, 0), kWhite);
    }
}

TEST_F(DrawingTool, LineIsPaintedWithTheBrush)
{
    // A one-pixel hard brush on a 1-bit image: a plain line.
    CurrentDrawBrush().SetSize(1);
    CurrentDrawBrush().SetHardness(100);
    Attach(1);
    Select<CLineDrawTool>();
    const int before = UndoCount();
    Down(1, 1);
    MoveTo(8, 1, MK_LBUTTON);
    Up(8, 1);
    EXPECT_EQ(Map()[1], ".########.");
    Down(2, 3);
    MoveTo(5, 6, MK_LBUTTON);
    Up(5, 6);
    const auto rows = Map();
    EXPECT_EQ(rows[3], "..#.......");
    EXPECT_EQ(rows[4], "...#......");
    EXPECT_EQ(rows[5], "....#.....");
    EXPECT_EQ(rows[6], ".....#....");
    // Each of the two drags makes its own record; lines are not merged, although the tool stays
    // selected.
    EXPECT_EQ(UndoCount(), before + 2);
    // A brush of size 3 paints a band three pixels high.
    CurrentDrawBrush().SetSize(3);
    Attach(1);
    Select<CLineDrawTool>();
    Down(2, 5);
    MoveTo(7, 5, MK_LBUTTON);
    Up(7, 5);
    const auto band = Map();
    EXPECT_EQ(band[3], "..........");
    // Rows 4 and 6 are checked only for x 3 to 6, inside the stroke, and the centre row from end
    // to end. The shape of the brush tip around both ends is left open.
    EXPECT_EQ(band[4].substr(3, 4), "####");
    EXPECT_EQ(band[5].substr(2, 6), "######");
    EXPECT_EQ(band[6].substr(3, 4), "####");
    EXPECT_EQ(band[7], "..........");
}

TEST_F(DrawingTool, PolygonByClicksFilledOrOutlined)
{
    for (int fill : {0, 1}) {
        SCOPED_TRACE(fill);
        Attach(1);
        SetToolFillInterior(fill);
        CurrentDrawBrush().SetSize(1);
        Select<CPolyDrawTool>();
        const int before = UndoCount();
        Down(1, 1);
        Up(1, 1);
        Down(7, 1);
        Up(7, 1);
        Down(7, 7);
        Up(7, 7);
        // The last corner was already clicked, so the double click only finishes the polygon. The
        // closing edge from (7,7) back to (1,1) is never drawn by the mouse.
        Mouse(WM_LBUTTONDBLCLK, 7, 7, MK_LBUTTON);
        Up(7, 7);
        const auto rows = Map();
        EXPECT_EQ(rows[1], ".#######..");
        EXPECT_EQ(rows[7][7], '#');
        EXPECT_EQ(rows[4][7], '#');
        EXPECT_EQ(rows[4][4], '#');   // on the diagonal edge
        // Here x is 5 and y is 3, which lies right of the diagonal and thus inside the triangle;
        // (2,5) in the next check lies on its other side.
        EXPECT_EQ(rows[3][5], fill ? '#' : '.');  // inside
        EXPECT_EQ(rows[5][2], '.');   // outside, below the diagonal
        EXPECT_EQ(rows[0], "..........");
        EXPECT_EQ(rows[8], "..........");
        // The clicks and the double click together make one record, so one undo removes the whole
        // polygon.
        EXPECT_EQ(UndoCount(), before + 1);
        ASSERT_TRUE(Undo());
        EXPECT_TRUE(AllBackground());
    }
}

TEST_F(DrawingTool, BrushHardnessAndDepth)
{
    // Hard edges on a 1-bit image, soft fall-off on 32 bits with hardness 0.
    CurrentDrawBrush().SetSize(5);
    CurrentDrawBrush().SetHardness(0);
    Attach(1);
    Select<CBrushTool>();
    Down(4, 4);
    Up(4, 4);
    auto rows = Map();
    // A brush of size 5 reaches two pixels to either side of the centre, x 2 to 6. A 1-bit pixel
    // cannot be partly covered, so the rim is full ink even with hardness 0.
    EXPECT_EQ(rows[4].substr(2, 5), "#####");
    EXPECT_EQ(rows[2][4], '#');
    EXPECT_EQ(rows[6][4], '#');
    EXPECT_EQ(rows[1], "..........");
    EXPECT_EQ(rows[7], "..........");
    EXPECT_EQ(rows[4][1], '.');

    Attach(32);
    Select<CBrushTool>();
    const int before = UndoCount();
    Down(4, 4);
    Up(4, 4);
    // Centre, one pixel out and two pixels out: the alpha has to fall from full over a middle
    // value to one that is low but not 0.
    const uint32_t centre = Image().GetPixel(4, 4), side = Image().GetPixel(5, 4), rim = Image().GetPixel(6, 4);
    // Black over transparent white: the coverage is the alpha.
    EXPECT_EQ(centre, kBlack);
    EXPECT_GT(side >> 24, rim >> 24);
    EXPECT_LT(side >> 24, 0xFFu);
    EXPECT_GT(rim >> 24, 0u);
    // Three pixels from the centre is outside the brush, so the pixel keeps its exact starting
    // value.
    EXPECT_EQ(Image().GetPixel(4, 1), kWhite);
    EXPECT_EQ(UndoCount(), before + 1);

    // Hardness 100: full ink up to the rim.
    Attach(32);
    CurrentDrawBrush().SetHardness(100);
    Select<CBrushTool>();
    Down(4, 4);
    Up(4, 4);
    EXPECT_EQ(Image().GetPixel(4, 4), kBlack);
    EXPECT_EQ(Image().GetPixel(6, 4), kBlack);
    EXPECT_EQ(Image().GetPixel(4, 2), kBlack);
    // Hardness changes the fall-off but not the reach: the rim two pixels out is full ink and the
    // third pixel is untouched.
    EXPECT_EQ(Image().GetPixel(7, 4), kWhite);
}

TEST_F(DrawingTool, BrushStrokeChainsWithShiftAndEraserClears)
{
    CurrentDrawBrush().SetSize(1);
    CurrentDrawBrush().SetHardness(100);
    Attach(32);
    Select<CBrushTool>();
    Down(1, 2);
    MoveTo(3, 2, MK_LBUTTON);
    Up(3, 2);
    EXPECT_EQ(Map()[2], ".###......");
    // The Shift press joins the last release at (3,2) to (8,2), which extends the ink from x 1 to
    // 3 to x 1 to 8. The motion to row 6 that follows must add nothing.
    Down(8, 2, MK_LBUTTON | MK_SHIFT);
    MoveTo(8, 6, MK_LBUTTON | MK_SHIFT);
    Up(8, 6, MK_SHIFT);
    EXPECT_EQ(Map()[2], ".########.");
    EXPECT_EQ(Map()[6], "..........");

    // The eraser makes covered pixels white and transparent; one undo each.
    CurrentDrawBrush().SetSize(3);
    Select<CEraserTool>();
    const int before = UndoCount();
    Down(4, 2);
    Up(4, 2);
    // Size 3 centred on x 4 clears x 3 to 5 and leaves the ink on both sides.
    EXPECT_EQ(Map()[2], ".##...###.");
    EXPECT_EQ(Image().GetPixel(4, 2) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(Image().GetPixel(4, 2) >> 24, 0u);
    EXPECT_EQ(UndoCount(), before + 1);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Map()[2], ".########.");
}

TEST_F(DrawingTool, BracketKeysResizeTheBrush)
{
    Attach(32);
    CBrushTool* brush = Select<CBrushTool>();
    CurrentDrawBrush().SetSize(20);
    // Codes 221 and 93 both enlarge the brush by 10, and 219 and 91 both shrink it by 10, so the
    // size goes from 20 to 30 and 40 and back to 20. A result of 1 means the key was handled.
    EXPECT_EQ(brush->OnKeyDown(221, 1, 0), 1);
    EXPECT_EQ(CurrentDrawBrush().GetSize(), 30);
    EXPECT_EQ(brush->OnKeyDown(93, 1, 0), 1);
    EXPECT_EQ(CurrentDrawBrush().GetSize(), 40);
    EXPECT_EQ(brush->OnKeyDown(219, 1, 0), 1);
    EXPECT_EQ(brush->OnKeyDown(91, 1, 0), 1);
    EXPECT_EQ(CurrentDrawBrush().GetSize(), 20);
    // Other keys are the base's: Escape while no button is down is not handled.
    EXPECT_EQ(brush->OnKeyDown(27, 1, 0), 0);
    // Escape during a stroke cancels it: the pixels come back, no record.
    const int before = UndoCount();
    CurrentDrawBrush().SetSize(3);
    Down(4, 4);
    EXPECT_FALSE(AllBackground());
    // The same key that returned 0 above is handled now, because a stroke is in progress.
    EXPECT_EQ(brush->OnKeyDown(27, 1, 0), 1);
    EXPECT_FALSE(brush->IsPressed());
    EXPECT_TRUE(AllBackground());
    // The button still comes up after the cancelled stroke. This late release must neither paint
    // again nor add a record.
    Up(4, 4);
    EXPECT_EQ(UndoCount(), before);
}

TEST_F(DrawingTool, EraserOnOneBitImagesClearsWithHardEdges)
{
    Attach(1);
    // The image is filled with ink first, since erased pixels could not be told from a white
    // background.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            Image().SetPixel(x, y, 1);
    CurrentDrawBrush().SetSize(3);
    CurrentDrawBrush().SetHardness(0);
    Select<CEraserTool>();
    const int before = UndoCount();
    Down(2, 5);
    MoveTo(6, 5, MK_LBUTTON);
    Up(6, 5);
    const auto rows = Map();
    // The centre runs from x 2 to 6 and the brush reaches one pixel further at each end, so x 1 to
    // 7 is cleared. Hardness 0 makes no difference on a 1-bit image.
    EXPECT_EQ(rows[5], "#.......##");
    EXPECT_EQ(rows[4].substr(2, 5), ".....");
    EXPECT_EQ(rows[6].substr(2, 5), ".....");
    EXPECT_EQ(rows[3], "##########");
    EXPECT_EQ(rows[7], "##########");
    EXPECT_EQ(UndoCount(), before + 1);
    ASSERT_TRUE(Undo());
    for (const auto& r : Map())
        EXPECT_EQ(r, "##########");
}

// A one-pixel line dragged in any direction covers the same pixels from
// either end, the pixels of Bresenham's rule: the pencil, the brush and the
// line tool with a brush of diameter 1 (hard or soft), and the eraser.
// Anti-aliased pencil lines cover the same pixels with the same values from
// either end.
TEST_F(DrawingTool, OnePixelLinesAreTheSameFromEitherEnd)
{
    CurrentDrawBrush().SetSize(1);
    for (const onepixel::SLine& line : onepixel::Lines()) {
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(line.name) + (reversed ? " reversed" : ""));
            const onepixel::Pixel from = reversed ? line.b : line.a, to = reversed ? line.a : line.b;
            // The expected text is the same for both directions, so a line that rounds differently
            // when drawn backwards fails in one of the two passes.
            const std::string expected = onepixel::Text(line.pixels);
            for (const int depth : {1, 32}) {
                SCOPED_TRACE(depth);
                Attach(depth);
                Select<CPenTool>();
                Stroke(from, to);
                EXPECT_EQ(onepixel::Text(Changed()), expected) << "pencil";
                // At a diameter of one pixel the hardness may change the value of a pixel but not
                // which pixels are touched, and Changed counts partly covered pixels as well.
                for (const int hardness : {100, 50}) {
                    CurrentDrawBrush().SetHardness(hardness);
                    Attach(depth);
                    Select<CBrushTool>();
                    Stroke(from, to);
                    EXPECT_EQ(onepixel::Text(Changed()), expected) << "brush, hardness " << hardness;
                    Attach(depth);
                    Select<CLineDrawTool>();
                    Stroke(from, to);
                    EXPECT_EQ(onepixel::Text(Changed()), expected) << "line tool, hardness " << hardness;
                }
                Attach(depth);
                // Erasing is tested the other way round: everything starts as ink, and the pixels
                // that are no longer '#' must form the line.
                for (int y = 0; y < 10; ++y)
                    for (int x = 0; x < 10; ++x)
                        Image().SetPixel(x, y, ink);
                Select<CEraserTool>();
                Stroke(from, to);
                EXPECT_EQ(onepixel::Text(Changed('#')), expected) << "eraser";
            }
            SetToolAntialiased(1);
            Attach(32);
            Select<CPenTool>();
            Stroke(from, to);
            // The raw values are kept instead of a map, because Map shows each partly covered
            // pixel as '?' and would hide a difference in strength.
            std::vector<uint32_t> forward;
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x)
                    forward.push_back(Image().GetPixel(x, y));
            // The pixel set is checked only for lines that IsStraight accepts. For the others,
            // only the equality of both directions below is required.
            if (onepixel::IsStraight(line))
                EXPECT_EQ(onepixel::Text(Changed()), expected) << "anti-aliased pencil";
            Attach(32);
            Select<CPenTool>();
            // The ends are swapped on a fresh image, because a second stroke over the first would
            // start on a drawn pixel and could erase.
            Stroke(to, from);
            std::vector<uint32_t> backward;
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x)
                    backward.push_back(Image().GetPixel(x, y));
            EXPECT_EQ(forward, backward) << "anti-aliased pencil";
            // The option has to be off again before the next pass, whose pencil strokes are
            // compared with the plain one-pixel lines.
            SetToolAntialiased(0);
        }
    }
}
