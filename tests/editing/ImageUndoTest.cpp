// The image undo records of the editable view, through the view's own undo
// list with a small limit: each undo and redo gives back the exact pixels.
#include "tests/editing/SelectionTestSupport.h"

#include <memory>

#include "editing/actions/CImageUndoOperations.h"
#include "pixmap/ColorTableMaking.h"

using namespace selection_test;

namespace {

class ImageUndo : public SelectionFixture
{
protected:
    void SetUp() override
    {
        SelectionFixture::SetUp();
        *UndoLimits::ViewLevels() = 3;
    }
    // One stroke: a block of pixels recoloured and recorded as the buffered
    // canvas target does (before, after, changed rectangle).
    void Stroke(CPixMap& target, const PixRect& r, uint32_t value)
    {
        CPixMap before(target, true);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                target.SetPixel(x + target.Bounds().left, y + target.Bounds().top, value);
        view.AddUndoOperation(new CImageOperation(&view, before, target, r));
    }
};

} // namespace

TEST_F(ImageUndo, StrokesUndoAndRedoToExactPixelsWithinTheLimit)
{
    Attach();
    std::vector<std::vector<uint32_t>> states{original};
    for (int i = 0; i < 5; ++i) {
        Stroke(Image(), PixRect{i, i, i + 3, i + 2}, 0xFF000000u + uint32_t(i));
        states.push_back(Pixels(Image()));
    }
    // Only the last three strokes are kept.
    EXPECT_EQ(UndoCount(), 3);
    for (int round = 0; round < 3; ++round) {
        for (int i = 5; i > 2; --i) {
            ASSERT_TRUE(Undo());
            ASSERT_EQ(Pixels(Image()), states[size_t(i - 1)]) << "undo to " << i - 1;
        }
        EXPECT_FALSE(Undo());
        for (int i = 3; i <= 5; ++i) {
            ASSERT_TRUE(Redo());
            ASSERT_EQ(Pixels(Image()), states[size_t(i)]) << "redo to " << i;
        }
        EXPECT_FALSE(Redo());
    }
}

TEST_F(ImageUndo, AStrokeOnTheFloatingLayerIsUndoneThere)
{
    Attach();
    view.SelectRect(PixRect{2, 2, 5, 5}, kCombineReplace);
    view.MoveSelection(1, 1, false);
    CPixMap* floating = Sel().FloatingLayer();
    ASSERT_NE(floating, nullptr);
    const std::vector<uint32_t> floatingBefore = Pixels(*floating);
    const std::vector<uint32_t> imageBefore = Pixels(Image());
    // A stroke on the floating layer (coordinates relative to it), shown in the image.
    Stroke(*floating, PixRect{0, 0, 2, 1}, 0xFF00FF00);
    Sel().Recompose(nullptr, true);
    EXPECT_EQ(Image().GetPixel(3, 3), 0xFF00FF00u);

    ASSERT_TRUE(Undo());
    EXPECT_EQ(Pixels(*Sel().FloatingLayer()), floatingBefore);
    EXPECT_EQ(Pixels(Image()), imageBefore);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(Image().GetPixel(4, 3), 0xFF00FF00u);
}

TEST_F(ImageUndo, WholeImageStateSwapsBothWays)
{
    Attach();
    view.AddUndoOperation(view.MakeImageUndoOperation(0));
    Image().Invert();
    const std::vector<uint32_t> inverted = Pixels(Image());
    ASSERT_NE(inverted, original);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Undo());
        ASSERT_EQ(Pixels(Image()), original);
        ASSERT_TRUE(Redo());
        ASSERT_EQ(Pixels(Image()), inverted);
    }
    // Each swap commits the image it put back.
    EXPECT_GE(view.commits, 6);
}

TEST_F(ImageUndo, WholeImageStateWithASelectionRestoresTheFloatingPixels)
{
    Attach();
    view.SelectRect(PixRect{1, 1, 4, 3}, kCombineReplace);
    view.AddUndoOperation(new CFullImageOperation(&view));
    Sel().EraseFloating();
    EXPECT_EQ(Image().GetPixel(2, 2), kTransparentWhite);
    const std::vector<uint32_t> erased = Pixels(Image());
    ASSERT_TRUE(Undo());
    EXPECT_EQ(Pixels(Image()), original);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(Pixels(Image()), erased);

    // A state of the other kind (no selection now) is refused.
    view.SaveSelectionUndo();
    view.GetUndoList()->Undo(); // the deselect
    view.GetUndoList()->Undo(); // back before the erase
    EXPECT_EQ(Pixels(Image()), original);
}

TEST_F(ImageUndo, ReplacedImageComesBackWithItsDepth)
{
    Attach();
    view.AddUndoOperation(new CImageReplaceOperation(&view));
    auto* grey = new CPixMap(PixRect{0, 0, 4, 3}, 8, GetStandardColorTable(8, 1), 0, nullptr, false);
    grey->SetPixel(1, 1, 200);
    view.ReplaceImage(grey);
    ASSERT_TRUE(Undo());
    ASSERT_EQ(Image().Depth(), 32);
    EXPECT_EQ(Pixels(Image()), original);
    EXPECT_NE(view.GetImage(), grey);
    ASSERT_TRUE(Redo());
    ASSERT_EQ(Image().Depth(), 8);
    EXPECT_EQ(Image().Bounds(), (PixRect{0, 0, 4, 3}));
    EXPECT_EQ(Image().GetPixel(1, 1), 200u);
    EXPECT_EQ(Image().GetPixel(0, 0), 0u);
}

TEST_F(ImageUndo, SelectionRecordsSwapTheWholeSelectionState)
{
    Attach();
    view.SelectRect(PixRect{0, 0, 2, 2}, kCombineReplace);
    view.MoveSelection(5, 5, false);
    const std::vector<uint32_t> moved = Pixels(Image());
    // Record with lifting, then a new selection drops the floating layer.
    view.AddUndoOperation(new CSelectionOperation(&view, true));
    Sel().SetRect(PixRect{3, 0, 8, 2}, kCombineReplace);
    EXPECT_FALSE(Sel().IsLifted());
    ASSERT_TRUE(Undo());
    EXPECT_TRUE(Sel().IsLifted());
    EXPECT_EQ(view.GetSelectionBounds(), (PixRect{5, 5, 7, 7}));
    EXPECT_EQ(Pixels(Image()), moved);
    // The floating pixels still move with the restored selection.
    view.MoveSelection(-5, -5, true);
    EXPECT_EQ(Pixels(Image()), original);
    view.MoveSelection(5, 5, true);
    ASSERT_TRUE(Redo());
    EXPECT_EQ(view.GetSelectionBounds(), (PixRect{3, 0, 8, 2}));
    EXPECT_FALSE(Sel().IsLifted());
}

TEST_F(ImageUndo, DrawModeRecordAlternates)
{
    Attach();
    view.SetDrawMode(0);
    view.SetDrawMode(1);
    view.AddUndoOperation(new CSetDrawModeOperation(&view, 0));
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(Undo());
        EXPECT_EQ(view.GetDrawMode(), 0);
        ASSERT_TRUE(Redo());
        EXPECT_EQ(view.GetDrawMode(), 1);
    }
}

TEST_F(ImageUndo, PasteUndoAndRedoRestoreImageAndSelection)
{
    Attach();
    // A selection lifted and moved before the paste.
    view.SelectRect(PixRect{0, 0, 2, 2}, kCombineReplace);
    view.MoveSelection(1, 0, false);
    const std::vector<uint32_t> before = Pixels(Image());

    CPixMap pasted(PixRect{0, 0, 3, 2}, 32, nullptr, 0, nullptr, false);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            pasted.SetPixel(x, y, 0xFF808000u + uint32_t(x + 3 * y));
    view.AddUndoOperation(new CPasteOperation(&view));
    Sel().PlaceFloating(pasted, PixPoint{4, 4}, nullptr, false, false, false);
    const std::vector<uint32_t> after = Pixels(Image());
    EXPECT_EQ(Image().GetPixel(6, 5), 0xFF808005u);

    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(Undo());
        ASSERT_EQ(Pixels(Image()), before);
        EXPECT_EQ(view.GetSelectionBounds(), (PixRect{1, 0, 3, 2}));
        ASSERT_TRUE(Redo());
        ASSERT_EQ(Pixels(Image()), after);
        EXPECT_EQ(view.GetSelectionBounds(), (PixRect{4, 4, 7, 6}));
    }
    // The pasted pixels float: moving them shows the image under them.
    view.MoveSelection(-4, 0, false);
    EXPECT_EQ(Image().GetPixel(6, 5), before[size_t(5 * 8 + 6)]);
}

TEST_F(ImageUndo, RecordsWithoutAnImageFailAndChangeNothing)
{
    Attach();
    auto full = std::make_unique<CFullImageOperation>(&view);
    auto replace = std::make_unique<CImageReplaceOperation>(&view);
    auto paste = std::make_unique<CPasteOperation>(&view);
    view.ReleaseImage();
    EXPECT_FALSE(full->Undo());
    EXPECT_FALSE(full->Redo());
    EXPECT_FALSE(replace->Undo());
    EXPECT_FALSE(paste->Undo());
    EXPECT_EQ(view.GetImage(), nullptr);

    // A record whose undo fails (its state no longer matches the view's)
    // leaves the list and the image where they were.
    Attach();
    view.AddUndoOperation(new CFullImageOperation(&view));
    Sel().SetRect(PixRect{0, 0, 2, 2}, kCombineReplace); // not recorded
    const int32_t counter = view.GetUndoList()->GetChangeCounter();
    EXPECT_FALSE(Undo());
    EXPECT_EQ(view.GetUndoList()->GetPosition(), 1);
    EXPECT_EQ(view.GetUndoList()->GetChangeCounter(), counter);
    EXPECT_EQ(Pixels(Image()), original);
}
