// Text rows, reading order, cell merging, scale and the profile smoothing of
// the separators, on cells and masks built to show each rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "imageimport/CShapesList.h"
#include "imageimport/separation/CBookSeparators.h"
#include "imageimport/separation/CShapesSeparator.h"
#include "imageimport/separation/SeparationRun.h"
#include "pixmap/CPixMap.h"

namespace {

std::unique_ptr<CPixMap> Blank(int32_t w, int32_t h)
{
    return std::make_unique<CPixMap>(PixRect{0, 0, w, h}, 1, nullptr, 0, nullptr, false);
}

// Fills the rectangle with right and bottom exclusive; FillRowSpan wants the last column itself,
// hence right - 1.
void Ink(CPixMap& image, const PixRect& r)
{
    for (int32_t y = r.top; y < r.bottom; ++y)
        image.FillRowSpan(r.left, r.right - 1, y, 1);
}

// The row list is flat: entry 2i is the top of band i and entry 2i + 1 its bottom.
std::vector<std::pair<int32_t, int32_t>> Pairs(const CShapesList& list)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t i = 0; i < list.rows.GetPairCount(); ++i)
        out.emplace_back(list.rows[2 * i], list.rows[2 * i + 1]);
    return out;
}

// Rows are found from a mask of the cells and not from the page image. The given size must hold
// all the cells, and the mask belongs to the caller.
void DetectOn(CShapesList& list, int32_t w, int32_t h)
{
    std::unique_ptr<CPixMap> mask(list.MakeCellsMask(PixRect{0, 0, w, h}));
    list.DetectRows(*mask, 1);
}

TEST(TextRows, TwoLinesGiveTwoRowsAndAThinLineOfAccentsJoinsItsLine)
{
    CShapesList lines(false);
    for (int32_t i = 0; i < 8; ++i) {
        lines.AppendCell(new CShapesInfo(PixRect{10 + 30 * i, 10, 34 + 30 * i, 50}));
        lines.AppendCell(new CShapesInfo(PixRect{10 + 30 * i, 70, 34 + 30 * i, 110}));
    }
    DetectOn(lines, 300, 130);
    ASSERT_EQ(Pairs(lines).size(), 2u);
    // The lines were appended alternately, so the expected row comes from the cell's top (10 or
    // 70) and not from its index.
    for (int32_t i = 1; i <= lines.GetCount(); ++i)
        EXPECT_EQ(lines.GetCell(i)->row, lines.GetCell(i)->top < 60 ? 0 : 1);

    // The marks are 6 pixels high and end 4 rows above the 40-pixel letters. Despite that blank
    // gap, both must end up in a single band.
    CShapesList accents(false);
    for (int32_t i = 0; i < 8; ++i) {
        accents.AppendCell(new CShapesInfo(PixRect{10 + 30 * i, 20, 34 + 30 * i, 60}));
        accents.AppendCell(new CShapesInfo(PixRect{14 + 30 * i, 10, 30 + 30 * i, 16}));
    }
    DetectOn(accents, 300, 80);
    EXPECT_EQ(Pairs(accents).size(), 1u);
}

// The bands 0-10 and 10-20 are set by hand. The cell from 2 to 18 covers 8 rows of each, and the
// tie goes to the later band. The cell from 30 to 40 meets neither and gets row -1.
TEST(TextRows, CellAcrossTwoBandsTakesTheLaterOne)
{
    CShapesList list(false);
    list.rows.Add(0);
    list.rows.Add(10);
    list.rows.Add(10);
    list.rows.Add(20);
    list.AppendCell(new CShapesInfo(PixRect{0, 2, 5, 18}));
    list.AppendCell(new CShapesInfo(PixRect{0, 1, 5, 9}));
    list.AppendCell(new CShapesInfo(PixRect{0, 30, 5, 40}));
    list.AssignRows(1);
    EXPECT_EQ(list.GetCell(1)->row, 1);
    EXPECT_EQ(list.GetCell(2)->row, 0);
    EXPECT_EQ(list.GetCell(3)->row, -1);
}

TEST(ReadingOrder, RowsDownThenAcrossKeepingTheSelection)
{
    CShapesList list(false);
    // Two rows, given right to left and bottom row first.
    const PixRect rects[] = {{90, 60, 110, 90}, {50, 60, 70, 90}, {10, 60, 30, 90},
                             {90, 10, 110, 40}, {50, 10, 70, 40}, {10, 10, 30, 40}};
    for (const PixRect& r : rects)
        list.AppendCell(new CShapesInfo(r));
    // The selection has to follow the cell itself: it is number 6 now and number 1 after the sort.
    list.SetCellSelected(6, true); // the top-left cell
    auto image = Blank(130, 100);
    list.SortCells(image.get(), 1);
    const int32_t lefts[] = {10, 50, 90, 10, 50, 90};
    const int32_t tops[] = {10, 10, 10, 60, 60, 60};
    for (int32_t i = 1; i <= 6; ++i) {
        EXPECT_EQ(list.GetCell(i)->left, lefts[i - 1]) << i;
        EXPECT_EQ(list.GetCell(i)->top, tops[i - 1]) << i;
    }
    EXPECT_TRUE(list.IsCellSelected(1));
    EXPECT_EQ(list.CountSelected(), 1);

    // Orientation 0: columns, each read downward.
    list.SortCells(image.get(), 0);
    const int32_t columnLefts[] = {10, 10, 50, 50, 90, 90};
    const int32_t columnTops[] = {10, 60, 10, 60, 10, 60};
    for (int32_t i = 1; i <= 6; ++i) {
        EXPECT_EQ(list.GetCell(i)->left, columnLefts[i - 1]) << i;
        EXPECT_EQ(list.GetCell(i)->top, columnTops[i - 1]) << i;
    }
}

// The pairs count cells from 0, while GetCell counts from 1, so cell 3 of a pair is GetCell(4),
// with left 30. Once it has taken 7, a later pair naming 7 means cell 3, and indexes above 7 drop
// by one. {7, 9} therefore merges 3 with 8, and {5, 7} merges 5 into 3. The cells at 50, 70 and 90
// are gone and the merged one reaches 95.
TEST(CellMerging, LaterPairsFollowTheIndexesOfEarlierMerges)
{
    CShapesList list(false);
    for (int32_t i = 0; i < 10; ++i)
        list.AppendCell(new CShapesInfo(PixRect{10 * i, 0, 10 * i + 5, 5}));
    std::vector<INTERSECTINGCELLPAIR> pairs = {{3, 7}, {7, 9}, {5, 7}};
    EXPECT_TRUE(list.MergeCellPairs(pairs));
    // Cell 3 took 7, then 9 (at 8 by then), then 5.
    ASSERT_EQ(list.GetCount(), 7);
    EXPECT_EQ(list.GetCell(4)->GetRect(), (PixRect{30, 0, 95, 5}));
    const int32_t lefts[] = {0, 10, 20, 30, 40, 60, 80};
    for (int32_t i = 1; i <= 7; ++i)
        EXPECT_EQ(list.GetCell(i)->left, lefts[i - 1]) << i;
}

// The cells share 10 x 20 = 200 pixels, which is 50% of the smaller one's 20 x 20 = 400. A limit
// of 50 merges them and 60 doesn't, so reaching the limit exactly is enough.
TEST(CellMerging, OverlapLimitDecidesAndTheLowerIndexAbsorbs)
{
    struct Case
    {
        int32_t intersectionArea;
        int32_t cells;
    } cases[] = {{100, 2}, {50, 1}, {60, 2}};
    for (const Case& c : cases) {
        CShapesList list(false);
        list.AppendCell(new CShapesInfo(PixRect{0, 0, 40, 40}));
        list.AppendCell(new CShapesInfo(PixRect{30, 10, 50, 30})); // half inside the first
        AutosplitOptions options;
        options.intersectionArea = c.intersectionArea;
        options.mergeUnderlaying = 0;
        auto image = Blank(60, 60);
        list.MergeCells(*image, options);
        ASSERT_EQ(list.GetCount(), c.cells) << c.intersectionArea;
        if (c.cells == 1) {
            EXPECT_EQ(list.GetCell(1)->GetRect(), (PixRect{0, 0, 50, 40}));
        }
    }
}

TEST(Scale, AverageRoundingAndMostFrequent)
{
    CShapesList list(false);
    list.AppendCell(new CShapesInfo(PixRect{0, 10, 5, 30}, 24));
    list.AppendCell(new CShapesInfo(PixRect{0, 0, 5, 30}, 14));
    // Each cell gives (baseline - top) x 10 / 7: 24 - 10 and 14 - 0 are both 14, which makes 20.
    EXPECT_DOUBLE_EQ(list.AverageHeightScale(false), 20);
    // With nothing selected, SetScale sets the scale on every cell, kept to two decimals. It also
    // stores it in the global gCurrentCellScale, which outlives the list.
    list.SetScale(12.345);
    EXPECT_DOUBLE_EQ(list.GetCell(1)->scale, 12.34);
    list.SetScale(12.346);
    EXPECT_DOUBLE_EQ(list.GetCell(2)->scale, 12.35);
    EXPECT_DOUBLE_EQ(gCurrentCellScale, 12.35);

    CShapesList scales(false);
    for (double s : {30.0, 20.0, 20.0}) {
        const int32_t i = scales.AppendCell(new CShapesInfo(PixRect{0, 0, 5, 5}));
        scales.GetCellForChange(i)->scale = s;
    }
    // 20 occurs twice and 30 once. Asking for the common scale also brings the statistics up to
    // date, which clears statsDirty.
    EXPECT_DOUBLE_EQ(scales.CommonScale(), 20);
    EXPECT_EQ(scales.statsDirty, 0);
    // With no cells to count, CommonScale falls back on the current scale that SetScale has just
    // stored.
    CShapesList empty(false);
    empty.SetScale(33.333);
    EXPECT_DOUBLE_EQ(empty.CommonScale(), 33.33);
}

TEST(Profiles, SumsOfLargeImagesDoNotWrap)
{
    // Rows of a 20,000-pixel-wide page full of ink.
    InkProfile mean(5, 20000);
    // Three neighbours sum to 60,000, more than a signed 16-bit number holds. A constant profile
    // must come out unchanged, at both ends too.
    SmoothProfileMean3(mean);
    EXPECT_EQ(mean, InkProfile(5, 20000));
    InkProfile gauss(20, 20000);
    gauss[10] = 0;
    // The result is scaled so that its highest value is the given 50, whatever the size of the
    // input. The dip at index 10 keeps the profile from being flat.
    SmoothProfileGaussian(gauss, 50);
    for (int32_t v : gauss) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 50);
    }
    EXPECT_EQ(*std::max_element(gauss.begin(), gauss.end()), 50);
    // A profile of zeros has no peak to scale by, so it must come back as zeros.
    InkProfile zero(4, 0);
    SmoothProfileGaussian(zero, 50);
    EXPECT_EQ(zero, InkProfile(4, 0));
}

TEST(AreasSeparator, SpotsBelowTheMinimumAreaAreDropped)
{
    auto image = Blank(40, 20);
    Ink(*image, PixRect{2, 2, 7, 5});    // 15 pixels
    Ink(*image, PixRect{20, 2, 24, 6});  // 16 pixels
    CShapesList list(false);
    // The minimum area of 16 is inclusive: the 5 x 3 spot with 15 pixels goes and the 4 x 4 one
    // with 16 stays.
    CAreasSeparator separator(*image, list, 16, true);
    EXPECT_EQ(separator.Separate(), 0);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetCell(1)->GetRect(), (PixRect{20, 2, 24, 6}));
    EXPECT_TRUE(list.GetCell(1)->HasMask());
}

TEST(SeparationMask, OneBitImagesAreCopiedAndInvertedAndSpotsRemoved)
{
    auto image = Blank(30, 10);
    Ink(*image, PixRect{1, 1, 3, 3});    // 4 pixels
    Ink(*image, PixRect{10, 1, 20, 9});  // 80 pixels
    AutosplitOptions options;
    // Spots under 5 pixels are noise, so the 4-pixel one disappears from the mask while the
    // 80-pixel block stays.
    options.noiseArea = 5;
    std::unique_ptr<CPixMap> mask = MakeSeparationMask(*image, options);
    EXPECT_EQ(mask->GetPixel(1, 1), 0u);
    EXPECT_EQ(mask->GetPixel(12, 4), 1u);
    EXPECT_EQ(image->GetPixel(1, 1), 1u); // the image itself is untouched
    options.skipNoise = 0;
    // Now the mask is inverted: the spot's ink at (1, 1) reads 0 and the blank paper at (25, 5)
    // reads 1.
    options.adjustScale = 1;
    mask = MakeSeparationMask(*image, options);
    EXPECT_EQ(mask->GetPixel(1, 1), 0u);
    EXPECT_EQ(mask->GetPixel(25, 5), 1u);
    // Sanitize raises a noise area of 0 to the smallest value allowed, 1.
    options.noiseArea = 0;
    options.Sanitize();
    EXPECT_EQ(options.noiseArea, 1);
}

} // namespace

namespace {

TEST(TextRows, PagesOfTwentyThousandPixelsEachWay)
{
    // Larger than any canvas the pixmap's growing operations accept.
    CShapesList list(false);
    // Each turn adds one cell to the top line and one to the bottom line, so odd numbers lie at y
    // 100 and even ones at 19900. The last cell ends at 50 x 399 + 40 = 19,990, still inside the
    // page.
    for (int32_t i = 0; i < 400; ++i) {
        list.AppendCell(new CShapesInfo(PixRect{50 * i, 100, 50 * i + 40, 140}));
        list.AppendCell(new CShapesInfo(PixRect{50 * i, 19900, 50 * i + 40, 19940}));
    }
    std::unique_ptr<CPixMap> mask(list.MakeCellsMask(PixRect{0, 0, 20000, 20000}));
    // Each 40-pixel cell shows only 38 pixels in the mask, so a line's count is 400 x 38 = 15,200.
    EXPECT_EQ(mask->CountInkPixels(0, 19999, 120, true), 400 * 38);
    EXPECT_EQ(mask->CountInkPixels(0, 19999, 19920, true), 400 * 38);
    list.DetectRows(*mask, 1);
    ASSERT_EQ(list.rows.GetPairCount(), 2);
    EXPECT_EQ(list.GetCell(1)->row, 0);
    EXPECT_EQ(list.GetCell(2)->row, 1);
}

} // namespace
