// Splitting and cutting cells, their union, masks, fitting to the ink and
// the placement records handed to Place into Font.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/Errors.h"
#include "imageimport/CShapesList.h"
#include "pixmap/CPixMap.h"

namespace {

// The right and bottom edges of a PixRect are exclusive, while FillRowSpan takes the last column
// itself, hence right - 1. The rectangle {15, 5, 30, 25} inks columns 15 to 29 and rows 5 to 24.
std::unique_ptr<CPixMap> Image(int32_t w, int32_t h, std::initializer_list<PixRect> ink)
{
    auto image = std::make_unique<CPixMap>(PixRect{0, 0, w, h}, 1, nullptr, 0, nullptr, false);
    for (const PixRect& r : ink)
        for (int32_t y = r.top; y < r.bottom; ++y)
            image->FillRowSpan(r.left, r.right - 1, y, 1);
    return image;
}

// Walks the mask's own bounds, since a cell's mask needn't start at (0, 0). The last column is
// inclusive here too.
int64_t InkOf(const CPixMap& m)
{
    int64_t n = 0;
    for (int32_t y = m.Bounds().top; y < m.Bounds().bottom; ++y)
        n += m.CountInkPixels(m.Bounds().left, m.Bounds().right - 1, y, true);
    return n;
}

// A view that records what it was asked to repaint.
class RecordingView : public CCellView
{
public:
    int32_t CellViewZoom() const override { return 1; }
    void InvalidateCellArea(const PixRect& r) override { areas.push_back(r); }
    std::vector<PixRect> areas;
};

// The cut at x = 40 gives a left part {10, 0, 40, 30}, which shrinks to its ink {15, 5, 30, 25}.
// The right part stays {40, 0, 60, 30}, although its ink starts only at 45. Each width follows
// from the final rectangle: 30 - 15 = 15 and 60 - 40 = 20.
TEST(SplitCell, AlongAColumnShrinksTheLeftPartAndAppendsBoth)
{
    auto image = Image(80, 40, {{15, 5, 30, 25}, {45, 5, 55, 25}});
    CShapesList list(false);
    list.AppendCell(new CShapesInfo(PixRect{0, 0, 5, 5}));
    list.AppendCell(new CShapesInfo(PixRect{10, 0, 60, 30}));
    list.AppendCell(new CShapesInfo(PixRect{70, 0, 75, 5}));
    list.SplitCell(2, false, 40, 0, *image);
    ASSERT_EQ(list.GetCount(), 4);
    // The split cell leaves its place and the cell after it moves up, so indexes held from before
    // a split no longer fit.
    EXPECT_EQ(list.GetCell(2)->left, 70);
    EXPECT_EQ(list.GetCell(3)->GetRect(), (PixRect{15, 5, 30, 25}));
    EXPECT_EQ(list.GetCell(3)->width, 15);
    EXPECT_EQ(list.GetCell(4)->GetRect(), (PixRect{40, 0, 60, 30}));
    EXPECT_EQ(list.GetCell(4)->width, 20);
}

// With no ink in the image the upper part has nothing to shrink to and keeps its full rectangle.
// The lower part gets the old baseline without its fraction, 22 for 22.75.
TEST(SplitCell, AlongARowKeepsTheUpperBaselineForTheLowerPart)
{
    auto image = Image(40, 40, {});
    CShapesList list(false);
    list.AppendCell(new CShapesInfo(PixRect{0, 0, 20, 30}, 22.75));
    list.SplitCell(1, true, 0, 12, *image);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetCell(1)->GetRect(), (PixRect{0, 0, 20, 12}));
    EXPECT_EQ(list.GetCell(2)->GetRect(), (PixRect{0, 12, 20, 30}));
    EXPECT_EQ(list.GetCell(2)->baseline, 22);
    list.SplitCell(0, true, 0, 5, *image); // no cell 0
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(CutCells, AKnifeAcrossOneCellMakesTwoThatCoverIt)
{
    auto image = Image(100, 40, {{10, 5, 30, 35}, {60, 5, 80, 35}});
    CShapesList list(false);
    list.AppendCell(new CShapesInfo(PixRect{10, 5, 30, 35}, 30, 0, 12));
    list.AppendCell(new CShapesInfo(PixRect{60, 5, 80, 35}, 30, 0, 12));
    list.GetCellForChange(1)->MakeMask(*image);
    // The knife runs along y = 20 from x = 5 to 35, past both sides of the first cell (10 to 30),
    // and stays clear of the second, which starts at 60.
    const PixPoint knife[] = {{5, 20}, {35, 20}};
    list.CutCells(knife, 2, *image);
    // The walk runs from the last cell back: the untouched cell comes first.
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetCell(1)->left, 60);
    const CShapesInfo& a = *list.GetCell(2);
    const CShapesInfo& b = *list.GetCell(3);
    EXPECT_EQ(a.left, 10);
    EXPECT_EQ(b.left, 10);
    // The test doesn't fix which piece is the upper one, so it takes the outer edges from both.
    EXPECT_EQ(std::min(a.top, b.top), 5);
    EXPECT_EQ(std::max(a.bottom, b.bottom), 35);
    // Each piece took back the line's pixels next to it: together they cover the cell.
    ASSERT_TRUE(a.HasMask() && b.HasMask());
    CPixMap both(*a.mask, true);
    both.AddMask(*b.mask);
    // The cell was solid ink, 20 x 30 = 600 pixels. The union of the two masks must reach that
    // number again, so no pixels are lost along the knife's line.
    EXPECT_EQ(InkOf(both), 20 * 30);
    EXPECT_EQ(a.scale, 12);
    EXPECT_EQ(a.baseline, 30);
}

// An empty list gives null. Otherwise the caller owns the returned cell, which isn't added to the
// list. The expected baseline 33 and scale 18 are the largest among the three cells, and the width
// 46 is one more than the 45 columns from 5 to 50.
TEST(UnionCell, CoversEveryCellWithTheUnionOfTheMasks)
{
    auto image = Image(60, 40, {{5, 5, 10, 10}, {20, 15, 30, 35}});
    CShapesList list(false);
    EXPECT_EQ(list.MakeUnionCell(), nullptr);
    list.AppendCell(new CShapesInfo(PixRect{5, 5, 10, 10}, 9, 0, 4));
    list.AppendCell(new CShapesInfo(PixRect{20, 15, 30, 35}, 33, 0, 18));
    list.AppendCell(new CShapesInfo(PixRect{40, 0, 50, 4}, 2, 0, 2));
    list.GetCellForChange(1)->MakeMask(*image);
    list.GetCellForChange(2)->MakeMask(*image);
    std::unique_ptr<CShapesInfo> u(list.MakeUnionCell());
    EXPECT_EQ(u->GetRect(), (PixRect{5, 0, 50, 35}));
    EXPECT_EQ(u->baseline, 33);
    EXPECT_EQ(u->scale, 18);
    EXPECT_EQ(u->width, 46);
    ASSERT_TRUE(u->HasMask());
    // The first mask holds 5 x 5 pixels and the second 10 x 20. The third cell has no mask and
    // adds only to the rectangle.
    EXPECT_EQ(InkOf(*u->mask), 25 + 200);
}

TEST(CellMasks, MadeAndDroppedOnTheSelectionOrOnAll)
{
    auto image = Image(60, 20, {{2, 2, 8, 8}, {22, 2, 28, 8}});
    CShapesList list(false);
    list.AppendCell(new CShapesInfo(PixRect{0, 0, 10, 10}));
    list.AppendCell(new CShapesInfo(PixRect{20, 0, 30, 10}));
    list.AppendCell(new CShapesInfo(PixRect{40, 0, 50, 10})); // no ink: no mask
    RecordingView view;
    // While a selection exists the call works on it alone, so cell 1 stays without a mask and one
    // area is repainted. After ClearSelection the same call covers the whole list.
    list.SetCellSelected(2, true);
    list.MakeCellMasks(*image, &view);
    EXPECT_FALSE(list.GetCell(1)->HasMask());
    EXPECT_TRUE(list.GetCell(2)->HasMask());
    EXPECT_EQ(view.areas.size(), 1u);
    list.ClearSelection();
    list.MakeCellMasks(*image, nullptr);
    EXPECT_TRUE(list.GetCell(1)->HasMask());
    EXPECT_FALSE(list.GetCell(3)->HasMask());
    // Emptied so that the count below covers only the areas repainted by dropping the masks.
    view.areas.clear();
    list.DropCellMasks(&view);
    EXPECT_FALSE(list.GetCell(1)->HasMask() || list.GetCell(2)->HasMask());
    EXPECT_EQ(view.areas.size(), 2u); // only the cells that had one
}

TEST(FitCells, ShrinkToTheInkAndNeedAnImage)
{
    auto image = Image(60, 20, {{3, 4, 7, 9}});
    CShapesList list(false);
    list.AppendCell(new CShapesInfo(PixRect{0, 0, 10, 10}));
    list.AppendCell(new CShapesInfo(PixRect{20, 0, 30, 10}));
    // The answer is 2 although only the first cell changes, so it can't be read as the number of
    // cells that shrank.
    EXPECT_EQ(list.FitCellsToContent(image.get(), nullptr), 2);
    EXPECT_EQ(list.GetCell(1)->GetRect(), (PixRect{3, 4, 7, 9}));
    EXPECT_EQ(list.GetCell(2)->GetRect(), (PixRect{20, 0, 30, 10})); // no ink: unchanged
    // A plain try block, because EXPECT_THROW checks the type of the exception but not its value.
    try {
        list.FitCellsToContent(nullptr, nullptr);
        FAIL() << "no error without an image";
    } catch (int32_t e) {
        EXPECT_EQ(e, kErrNilPointer);
    }
}

TEST(Placement, RecordsInReadingOrderWithTheirCodes)
{
    auto image = Image(100, 40, {{5, 5, 15, 30}, {25, 5, 35, 30}, {45, 5, 55, 30}});
    CShapesList list(false);
    // Given out of order; the middle one without a scale.
    list.AppendCell(new CShapesInfo(PixRect{45, 5, 55, 30}, 26, 0, 30));
    list.AppendCell(new CShapesInfo(PixRect{5, 5, 15, 30}, 26, 0, 30));
    list.AppendCell(new CShapesInfo(PixRect{25, 5, 35, 30}, 26, 0, 30));
    // Cell 3 by order of appending is the middle one on the page (left 25), and a scale of 0
    // counts as none.
    list.GetCellForChange(3)->scale = 0;
    struct Case
    {
        int32_t start;
        // A start code of 65 numbers the records upward, while -1 isn't counted up and marks every
        // record with -1.
        std::vector<int32_t> codes;
    } cases[] = {{65, {65, 66, 67}}, {-1, {-1, -1, -1}}};
    for (const Case& c : cases) {
        CShapesList destination(false);
        double mean = -1;
        const std::vector<SPlacedCell> records = list.GetPlacementRecords(*image, true, c.start, destination, mean);
        ASSERT_EQ(records.size(), 3u);
        // The cell without a scale takes the average computed from the heights. Each cell has
        // baseline 26 and top 5, so this is 21 x 10 / 7 = 30, and the mean over the three is (60 +
        // 30) / 3 = 30.
        const double average = 21.0 * 10 / 7; // (baseline - top) x 10 / 7
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(records[i].code, c.codes[i]);
            EXPECT_EQ(records[i].index, int16_t(i));
            EXPECT_EQ(records[i].left, 5 + 20 * int32_t(i));
            EXPECT_EQ(records[i].ascent, 21);
            EXPECT_DOUBLE_EQ(records[i].scale, i == 1 ? average : 30.0);
        }
        EXPECT_DOUBLE_EQ(mean, (60 + average) / 3);
    }
    // Only the selection.
    list.SetCellSelected(1, true);
    CShapesList destination(false);
    double mean = 0;
    EXPECT_EQ(list.GetPlacementRecords(*image, false, 65, destination, mean).size(), 1u);
}

TEST(Placement, AnImageWithoutCellsIsPlacedWhole)
{
    auto image = Image(40, 50, {{5, 5, 35, 40}, {10, 40, 14, 48}});
    CShapesList list(false);
    CShapesList destination(false);
    double mean = 0;
    // Without cells there is nothing selected either, yet one record comes back. It spans the full
    // 40 x 50 image and not just the ink, which starts at (5, 5). The ascent is counted from the
    // image's top at 0 down to the body's end at 40.
    const std::vector<SPlacedCell> records = list.GetPlacementRecords(*image, false, 65, destination, mean);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].left, 0);
    EXPECT_EQ(records[0].right, 40);
    EXPECT_EQ(records[0].bottom, 50);
    EXPECT_EQ(records[0].ascent, 40); // the baseline under the body, above the tail
    EXPECT_EQ(records[0].code, 65);
}

} // namespace
