// The edit targets of the editable view: what each one changes in the view's
// image, selection and outline, and the undo record it leaves.
#include "tests/editing/SelectionTestSupport.h"

#include <memory>

#include "editing/tools/CToolOptions.h"
#include "editing/view/CCanvasTarget.h"
#include "editing/view/CEZVFullImageTarget.h"
#include "editing/view/CImageReplaceTarget.h"
#include "pixmap/CAlphaChannel.h"

using namespace selection_test;

namespace {

// Opaque red as 0xAARRGGBB. The tests compare GetPixel with this exact value, so a pixel that was
// merely blended towards red does not pass as filled.
constexpr uint32_t kRed = 0xFFFF0000u;

// The tool options outlive a single test: the antialiasing test switches smoothing on and leaves
// it on. The fixture therefore resets them on both sides of a test, so that neither a test before
// nor one after it can alter the result of a fill or a line.
class EditTarget : public SelectionFixture
{
protected:
    void SetUp() override
    {
        SelectionFixture::SetUp();
        ResetToolOptions();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the options go back first, while the base fixture is still up.
        ResetToolOptions();
        SelectionFixture::TearDown();
    }
    // A w x h transparent white image with an opaque black block inside.
    void AttachBlock(int w, int h, const PixRect& block)
    {
        // An empty block such as {0, 0, 0, 0} runs neither inner loop and leaves a blank sheet;
        // the line test relies on that. The image goes to the view through SetImage and is not
        // deleted here.
        auto* image = new CPixMap(PixRect{0, 0, w, h}, 32, nullptr, 0, nullptr, false);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image->SetPixel(x, y, kTransparentWhite);
        for (int y = block.top; y < block.bottom; ++y)
            for (int x = block.left; x < block.right; ++x)
                image->SetPixel(x, y, 0xFF000000u);
        view.SetImage(image, 0, 0, 1, 1);
        // Read back from the view after SetImage, so the undo checks compare with what the view
        // really holds.
        original = Pixels(*view.GetImage());
    }
    // A coverage of the rectangle: full on its left half, half on the rest.
    static std::unique_ptr<CAlphaChannel> Coverage(const PixRect& r)
    {
        // The split column is an integer division. For {1, 1, 5, 3} it is (1 + 5) / 2 = 3, so
        // columns 1 and 2 get 255 and columns 3 and 4 get 128. With an odd width the left part is
        // the smaller one: {0, 0, 3, 3} splits at 1, giving one full column and two half ones.
        auto c = std::make_unique<CAlphaChannel>(r, 0, nullptr, false, false);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                c->SetPixel(x, y, x < (r.left + r.right) / 2 ? 255 : 128);
        return c;
    }
};

// Flips the pixels of the target's pixmap and grows its canvas to the right
// with the content moved to the new right edge, as a geometric action might.
void ShiftContentRight(CImageActionTarget& target, int32_t grow)
{
    CPixMap* p = target.GetPixMap();
    const PixRect b = p->Bounds();
    PixRect c;
    // A failed ASSERT leaves this helper but not the test that called it; the test goes on with an
    // image that was not shifted.
    ASSERT_TRUE(p->GetContentBounds(c, 1));
    // The pixels are needed after the canvas has been cleared below, so they are kept in a second
    // pixmap first.
    CPixMap copy(*p, true);
    ASSERT_TRUE(p->ResizeCanvas(b.left, b.top, b.right + grow, b.bottom, 0, 0));
    // Blanks the old area as well as the added columns; otherwise the block would remain at its
    // old place beside the moved one and widen the content bounds.
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right + grow; ++x)
            p->SetPixel(x, y, kTransparentWhite);
    // Lines up the content's right edge with the new canvas edge. For an 8 wide image with content
    // in columns 2 to 5 and a growth of 3, dx is 8 + 3 - 6 = 5, and the content ends up in columns
    // 7 to 10 of 11.
    const int32_t dx = b.right + grow - c.right;
    for (int y = c.top; y < c.bottom; ++y)
        for (int x = c.left; x < c.right; ++x)
            p->SetPixel(x + dx, y, copy.GetPixel(x, y));
}

} // namespace

// ---------------------------------------------------------------- buffered canvas target

TEST_F(EditTarget, BufferedCoverageStartsFromTheSnapshotEveryTime)
{
    Attach();
    view.SetCurrentColor(kRed, true);
    const PixRect r{1, 1, 5, 3};
    auto coverage = Coverage(r);
    CBufferedCanvasTarget target(&view);
    // Columns 1 and 2 are fully covered, 3 and 4 by half. If the second call blended onto the
    // first result, the half-covered columns would move closer to red and differ from the saved
    // pixels.
    target.ApplyCoverage(*coverage, r);
    const std::vector<uint32_t> once = Pixels(Image());
    target.ApplyCoverage(*coverage, r);
    EXPECT_EQ(Pixels(Image()), once);
    EXPECT_EQ(Image().GetPixel(1, 1), kRed);
    // Half coverage mixes the colour with what was there.
    EXPECT_NE(Image().GetPixel(4, 2), Colour(4, 2));
    EXPECT_NE(Image().GetPixel(4, 2), kRed);
    // Rectangles exclude their right and bottom edges, so column 5 is the first one outside, and
    // the changed rectangle reports 5 as its right.
    EXPECT_EQ(Image().GetPixel(5, 1), Colour(5, 1));
    EXPECT_TRUE(view.IsImageDirty());
    EXPECT_EQ(target.ChangedRect().left, 1);
    EXPECT_EQ(target.ChangedRect().right, 5);
}

TEST_F(EditTarget, BufferedCommitRecordsOneStrokeThatUndoesToExactPixels)
{
    // The counts are compared with a value read after Attach, so the test does not depend on what
    // the setup may have recorded.
    Attach();
    view.SetCurrentColor(kRed, true);
    const int before = UndoCount();
    std::vector<uint32_t> after;
    {
        CBufferedCanvasTarget target(&view);
        // The temporary coverage lives until the end of this statement, long enough for the call
        // to read it.
        target.ApplyCoverage(*Coverage(PixRect{0, 0, 3, 3}), PixRect{0, 0, 3, 3});
        // DrawLine takes a pixel value instead of the current colour, hence the conversion by the
        // image. The end point belongs to the line: pixel (7, 6) is checked below.
        target.DrawLine(2, 6, 7, 6, Image().PixelValueForColor(kRed));
        target.Commit();
        EXPECT_TRUE(target.IsFinished());
        after = Pixels(Image());
    }
    EXPECT_EQ(Image().GetPixel(7, 6), kRed);
    // Two drawing calls and one Commit give a single record, so one undo has to take back both.
    ASSERT_EQ(UndoCount(), before + 1);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Pixels(Image()), original);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(Pixels(Image()), after);
}

TEST_F(EditTarget, BufferedRevertRestoresEveryPixelAndRecordsNothing)
{
    Attach();
    const int before = UndoCount();
    {
        CBufferedCanvasTarget target(&view);
        target.FillRect(PixRect{1, 1, 7, 7}, 0);
        target.DrawEllipse(PixRect{0, 0, 8, 8}, 1);
        // Proves that the two calls really drew something; without it the comparison after Revert
        // would also hold for a target that does nothing.
        EXPECT_NE(Pixels(Image()), original);
        target.Revert();
        EXPECT_TRUE(target.IsFinished());
    }
    EXPECT_EQ(Pixels(Image()), original);
    EXPECT_EQ(UndoCount(), before);
}

TEST_F(EditTarget, BufferedShapesFillOrOutline)
{
    Attach();
    view.SetCurrentColor(kRed, true);
    CBufferedCanvasTarget target(&view);
    // The last argument selects the shape's style: 0 fills, 1 draws an outline. The filled area is
    // columns and rows 1 to 5, so (6, 6) keeps its colour.
    target.FillRect(PixRect{1, 1, 6, 6}, 0);
    EXPECT_EQ(Image().GetPixel(3, 3), kRed);
    EXPECT_EQ(Image().GetPixel(1, 1), kRed);
    EXPECT_EQ(Image().GetPixel(6, 6), Colour(6, 6));
    // An outline replaces the filled rectangle: every step starts from the snapshot.
    target.FillRect(PixRect{1, 1, 6, 6}, 1);
    // Pixels (1, 3) and (5, 5) lie on the border of the outline, while (3, 3) is inside. It was
    // red a moment ago and must have its own colour again.
    EXPECT_EQ(Image().GetPixel(1, 3), kRed);
    EXPECT_EQ(Image().GetPixel(5, 5), kRed);
    EXPECT_EQ(Image().GetPixel(3, 3), Colour(3, 3));
    target.Revert();
}

TEST_F(EditTarget, BufferedFloodFillUsesTheToolTolerance)
{
    AttachBlock(10, 10, PixRect{3, 3, 6, 6});
    view.SetCurrentColor(kRed, true);
    CBufferedCanvasTarget target(&view);
    // The fill starts on black and spreads over the block, pixels 3 to 5 both ways. The pixels
    // checked outside are (2, 2), diagonally next to a corner, and (6, 4), directly right of the
    // block. The options were reset in SetUp, so the tolerance is the default one.
    target.FloodFill(PixPoint{4, 4});
    EXPECT_EQ(Image().GetPixel(3, 3), kRed);
    EXPECT_EQ(Image().GetPixel(5, 5), kRed);
    EXPECT_EQ(Image().GetPixel(2, 2), kTransparentWhite);
    EXPECT_EQ(Image().GetPixel(6, 4), kTransparentWhite);
    // The marked rectangle holds the filled block.
    EXPECT_LE(target.ChangedRect().left, 3);
    // The bounds are tested as inequalities because the marked rectangle may be larger than the
    // filled area; it must not be smaller, or changed pixels would lie outside it.
    EXPECT_GE(target.ChangedRect().right, 6);
    EXPECT_GE(target.ChangedRect().bottom, 6);
    target.Commit();
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Pixels(Image()), original);
}

TEST_F(EditTarget, BufferedDrawingOnASelectionChangesTheFloatingLayerOnly)
{
    Attach();
    view.SetCurrentColor(kRed, true);
    view.SelectRect(PixRect{2, 2, 5, 5}, kCombineReplace);
    const int before = UndoCount();
    {
        CBufferedCanvasTarget target(&view);
        // The same object, not a copy: drawing on the target is drawing on the floating layer, and
        // the mask decides what shows in the image.
        ASSERT_EQ(target.GetPixMap(), Sel().FloatingLayer());
        // The rectangle covers the whole 8 x 8 image on purpose. Just the selected pixels 2 to 4
        // may turn red, so (1, 1) and (6, 3) show that the mask holds the colour back.
        target.FillRect(PixRect{0, 0, 8, 8}, 0);
        target.Commit();
    }
    // Only the selected pixels show the colour.
    EXPECT_EQ(Image().GetPixel(3, 3), kRed);
    EXPECT_EQ(Image().GetPixel(1, 1), Colour(1, 1));
    EXPECT_EQ(Image().GetPixel(6, 3), Colour(6, 3));
    ASSERT_EQ(UndoCount(), before + 1);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Pixels(Image()), original);
}

TEST_F(EditTarget, BufferedTargetWithoutImageDoesNothing)
{
    // Attach is not called, so the view has no image. The drawing calls and Commit must accept
    // that and leave the target unchanged.
    CBufferedCanvasTarget target(&view);
    EXPECT_EQ(target.GetPixMap(), nullptr);
    target.FillRect(PixRect{0, 0, 3, 3}, 0);
    target.FloodFill(PixPoint{0, 0});
    target.Commit();
    EXPECT_FALSE(target.IsChanged());
    CCanvasTarget plain(&view);
    plain.Invert();
    EXPECT_FALSE(plain.IsChanged());
}

TEST_F(EditTarget, AntialiasedOptionSmoothsLines)
{
    // An empty block gives a blank sheet, so a pixel that is neither transparent white nor black
    // can come just from smoothing.
    AttachBlock(12, 12, PixRect{0, 0, 0, 0});
    const uint32_t black = 0xFF000000u;
    auto countPartial = [&] {
        int n = 0;
        for (uint32_t v : Pixels(Image()))
            if (v != kTransparentWhite && v != black)
                ++n;
        return n;
    };
    {
        // With the option off, this sloping line must consist of plain black pixels. Revert and
        // the end of the block clear the sheet before the second target starts.
        CBufferedCanvasTarget target(&view);
        target.DrawLine(0, 0, 11, 4, black);
        EXPECT_EQ(countPartial(), 0);
        target.Revert();
    }
    SetToolAntialiased(1);
    CBufferedCanvasTarget target(&view);
    target.DrawLine(0, 0, 11, 4, black);
    EXPECT_GT(countPartial(), 0);
    // The line ends at pixel (11, 4), which makes 12 and 5 the excluded edges; smoothing does not
    // push the rectangle further out.
    EXPECT_EQ(target.ChangedRect().right, 12);
    EXPECT_EQ(target.ChangedRect().bottom, 5);
    target.Revert();
}

// ---------------------------------------------------------------- canvas target

TEST_F(EditTarget, InvertRecordsTheWholeStateAtConstruction)
{
    Attach();
    const int before = UndoCount();
    {
        // No commit is called here, unlike with the buffered target. The record is expected in the
        // list once the target has gone out of scope.
        CCanvasTarget target(&view);
        target.Invert();
        EXPECT_TRUE(target.IsChanged());
    }
    EXPECT_NE(Image().GetPixel(0, 0), Colour(0, 0));
    const std::vector<uint32_t> inverted = Pixels(Image());
    ASSERT_EQ(UndoCount(), before + 1);
    ASSERT_TRUE(Undo());
    // The image is fetched from the view again after each step, so the check holds even if undo or
    // redo puts another pixmap object in place.
    EXPECT_EQ(Pixels(*view.GetImage()), original);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(Pixels(*view.GetImage()), inverted);
}

TEST_F(EditTarget, InvertWithASelectionInvertsTheFloatingLayerOnly)
{
    Attach();
    view.SelectRect(PixRect{2, 2, 5, 5}, kCombineReplace);
    const PixRect selBefore = Sel().GetMask().Bounds();
    {
        CCanvasTarget target(&view);
        target.Invert();
    }
    EXPECT_NE(Image().GetPixel(3, 3), Colour(3, 3));
    // Columns 1 and 5 are the direct neighbours of the selected columns 2 to 4, so a selection
    // that is off by one would be noticed here.
    EXPECT_EQ(Image().GetPixel(1, 3), Colour(1, 3));
    EXPECT_EQ(Image().GetPixel(5, 3), Colour(5, 3));
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Pixels(*view.GetImage()), original);
    // The undo has to bring back the selection and its mask as well as the pixels.
    ASSERT_TRUE(view.GetSelection().HasSelection());
    EXPECT_EQ(view.GetSelection().GetMask().Bounds(), selBefore);
}

TEST_F(EditTarget, DiscardedCanvasTargetLeavesNoRecord)
{
    Attach();
    const int before = UndoCount();
    {
        CCanvasTarget target(&view);
        target.Discard();
    }
    EXPECT_EQ(UndoCount(), before);
}

// ---------------------------------------------------------------- image-action targets

TEST_F(EditTarget, WholeImageActionKeepsTheOldMarginsAndNeverShrinks)
{
    // Content with two white pixels on every side.
    AttachBlock(8, 8, PixRect{2, 2, 6, 6});
    const int before = UndoCount();
    {
        CEZVFullImageTarget target(&view, false);
        ASSERT_TRUE(target.CanApply(kImageActionGeometry));
        target.BeginAction(kImageActionGeometry);
        // After this call the image is 11 wide with the content in columns 7 to 10, so its right
        // margin is 0 instead of 2.
        ShiftContentRight(target, 3);
        target.CommitAction(kImageActionGeometry);
    }
    CPixMap& image = Image();
    EXPECT_EQ(image.Bounds().left, 0);
    EXPECT_EQ(image.Bounds().top, 0);
    EXPECT_GE(image.Width(), 8);
    EXPECT_GE(image.Height(), 8);
    PixRect c;
    ASSERT_TRUE(image.GetContentBounds(c, 1));
    EXPECT_EQ(c.Width(), 4);
    EXPECT_GE(c.left - image.Bounds().left, 2);
    EXPECT_GE(c.top - image.Bounds().top, 2);
    EXPECT_GE(image.Bounds().right - c.right, 2);
    EXPECT_GE(image.Bounds().bottom - c.bottom, 2);
    // The commit restores the margin of two on the right, 11 + 2 = 13. The left margin, now 7,
    // already exceeds the old one and is not cut down.
    EXPECT_EQ(image.Width(), 13);
    EXPECT_TRUE(view.IsImageDirty());
    // The state before the action comes back in one step.
    ASSERT_EQ(UndoCount(), before + 1);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(view.GetImage()->Width(), 8);
    EXPECT_EQ(Pixels(*view.GetImage()), original);
}

TEST_F(EditTarget, KeepBoundsLeavesTheActionsBounds)
{
    AttachBlock(8, 8, PixRect{2, 2, 6, 6});
    CEZVFullImageTarget target(&view, false);
    target.BeginAction(kImageActionGeometry);
    // Set between BeginAction and CommitAction. The same shift as in the test before then stays at
    // 8 + 3 = 11 columns, without the two for the margin.
    target.SetKeepBounds(true);
    ShiftContentRight(target, 3);
    target.CommitAction(kImageActionGeometry);
    EXPECT_EQ(Image().Width(), 11);
    EXPECT_EQ(Image().Bounds().left, 0);
}

TEST_F(EditTarget, RulerOriginIsZeroDuringTheActionAndComesBack)
{
    AttachBlock(8, 8, PixRect{2, 2, 6, 6});
    view.SetRulerOrigin(3, 5);
    CEZVFullImageTarget target(&view, false);
    EXPECT_EQ(target.OriginX(), 3);
    EXPECT_EQ(target.OriginY(), 5);
    target.BeginAction(kImageActionValues);
    EXPECT_EQ(view.GetRulerOrigin().x, 0);
    EXPECT_EQ(view.GetRulerOrigin().y, 0);
    // During the action the pixmap is moved by the negated origin, from (0, 0) to (-3, -5), so
    // coordinates counted from the ruler origin become pixel coordinates. CommitAction has to undo
    // both the move and the zeroed ruler.
    EXPECT_EQ(Image().Bounds().left, -3);
    EXPECT_EQ(Image().Bounds().top, -5);
    target.GetPixMap()->Invert();
    target.CommitAction(kImageActionValues);
    EXPECT_EQ(Image().Bounds().left, 0);
    EXPECT_EQ(Image().Bounds().top, 0);
    EXPECT_EQ(view.GetRulerOrigin().x, 3);
    EXPECT_EQ(view.GetRulerOrigin().y, 5);
    EXPECT_EQ(Image().Width(), 8);
}

TEST_F(EditTarget, CancelledActionLeavesNoRecord)
{
    Attach();
    const int before = UndoCount();
    {
        // The inner block matters: the count is read after the target's destructor has run.
        CEZVFullImageTarget target(&view, true);
        target.BeginAction(kImageActionValues);
        // Never committed: the destructor drops the pending record.
    }
    EXPECT_EQ(UndoCount(), before);
}

TEST_F(EditTarget, SelectionActionWorksAtTheOriginAndTrimsTheMask)
{
    Attach();
    view.SelectRect(PixRect{2, 3, 6, 7}, kCombineReplace);
    const int before = UndoCount();
    {
        CEZVFullImageTarget target(&view, false);
        ASSERT_EQ(target.GetPixMap(), Sel().FloatingLayer());
        ASSERT_EQ(target.GetMask(), &Sel().GetMask());
        // The 4 x 4 selection at {2, 3, 6, 7} moves by (-2, -7) to {0, -4, 4, 0}. The rows above
        // the baseline are negative, which is why the loop below starts at the mask's own top.
        target.BeginAction(kImageActionValues);
        // The floating layer's bottom-left corner is at (0, 0).
        EXPECT_EQ(target.GetPixMap()->Bounds().left, 0);
        EXPECT_EQ(target.GetPixMap()->Bounds().bottom, 0);
        EXPECT_EQ(target.GetMask()->Bounds().left, 0);
        EXPECT_EQ(target.GetMask()->Bounds().bottom, 0);
        // Drop the mask's last column.
        CPixMap* mask = target.GetMask();
        for (int y = mask->Bounds().top; y < mask->Bounds().bottom; ++y)
            mask->SetPixel(mask->Bounds().right - 1, y, 0);
        target.GetPixMap()->Invert();
        target.CommitAction(kImageActionValues);
    }
    // The cleared column was x = 3 at the origin. The trimmed mask {0, -4, 3, 0} goes back by (2,
    // 7), which gives {2, 3, 5, 7}.
    EXPECT_EQ(Sel().GetMask().Bounds(), (PixRect{2, 3, 5, 7}));
    EXPECT_EQ(Sel().FloatingLayer()->Bounds().left, 2);
    EXPECT_EQ(Sel().FloatingLayer()->Bounds().top, 3);
    EXPECT_NE(Image().GetPixel(3, 4), Colour(3, 4));
    EXPECT_EQ(Image().GetPixel(1, 4), Colour(1, 4));
    ASSERT_EQ(UndoCount(), before + 1);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Pixels(Image()), original);
    EXPECT_EQ(Sel().GetMask().Bounds(), (PixRect{2, 3, 6, 7}));
}

TEST_F(EditTarget, ReplaceTargetHandsTheNewImageToTheView)
{
    Attach();
    const int before = UndoCount();
    {
        CImageReplaceTarget target(&view);
        ASSERT_EQ(target.GetPixMap(), view.GetImage());
        target.BeginAction(kImageActionValues);
        auto* gray = new CPixMap(PixRect{0, 0, 5, 4}, 8, nullptr, 0, nullptr, false);
        target.SetNewImage(gray);
        target.CommitAction(kImageActionValues);
        // The view holds the very pixmap passed to SetNewImage, so the test must not delete it.
        EXPECT_EQ(view.GetImage(), gray);
    }
    EXPECT_EQ(view.GetImage()->Depth(), 8);
    ASSERT_EQ(UndoCount(), before + 1);
    ASSERT_TRUE(Undo());
    EXPECT_EQ(view.GetImage()->Depth(), 32);
    EXPECT_EQ(Pixels(*view.GetImage()), original);
}

TEST_F(EditTarget, ReplaceTargetWithoutNewImageChangesNothing)
{
    Attach();
    const int before = UndoCount();
    CPixMap* image = view.GetImage();
    {
        CImageReplaceTarget target(&view);
        // Committed without BeginAction and without a new image: the view must keep the same
        // pixmap object and gain no record.
        target.CommitAction(kImageActionValues);
    }
    EXPECT_EQ(view.GetImage(), image);
    EXPECT_EQ(UndoCount(), before);
}

TEST(ImageActionTarget, OutlineCentreAndPixelPositions)
{
    // A plain TEST without the fixture, since the target gets its pixmap directly and needs no
    // view.
    CPixMap pixmap(PixRect{0, 0, 4, 4}, 8, nullptr, 0, nullptr, false);
    CImageActionTarget up(&pixmap, nullptr, nullptr, 10, 1, 0, 0);
    // 100 units per em over 10 pixels: 10 units a pixel, y negated.
    const SOutlinePointD c = up.OutlineCentre(PixRect{0, 0, 3, 5}, 100);
    EXPECT_DOUBLE_EQ(c.x, 15.0);
    EXPECT_DOUBLE_EQ(c.y, -25.0);
    int32_t x = 0, y = 0;
    // With true the point is the middle of the pixel: 2.5 * 10 = 25 and -(3.5 * 10) = -35. With
    // false, further down, it is the pixel's corner, 20 and 30, and that target's flag of 0 leaves
    // y positive.
    up.PixelToOutline(2, 3, 100, true, x, y);
    EXPECT_EQ(x, 25);
    EXPECT_EQ(y, -35);
    CImageActionTarget down(&pixmap, nullptr, nullptr, 10, 0, 0, 0);
    down.PixelToOutline(2, 3, 100, false, x, y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 30);
    EXPECT_FALSE(down.HasOutline());
    // GetOutline returns a pointer even when no outline was given, so a null test cannot tell the
    // two cases apart; HasOutline does.
    EXPECT_NE(down.GetOutline(), nullptr);
    // A new image that is the given bitmap is never deleted with the target.
    {
        // The pixmap lives on the stack and is read after this target has gone, so the target must
        // recognise its own bitmap and not delete it.
        CImageActionTarget same(&pixmap, nullptr, nullptr, 1, 0, 0, 0);
        same.SetNewImage(&pixmap);
    }
    EXPECT_EQ(pixmap.Width(), 4);
}
