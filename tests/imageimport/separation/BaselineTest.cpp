// Baselines of text rows found from the image, and their reset.
#include <gtest/gtest.h>

#include <memory>

#include "imageimport/CShapesList.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"

namespace {

// Three glyphs standing on row 30 (one with a tail down to 38) and a
// fourth cell that only grazes the row from below.
struct Row
{
    PixRect glyphs[4] = {{10, 10, 20, 30}, {30, 10, 40, 38}, {50, 15, 60, 30}, {70, 29, 80, 65}};
};

std::unique_ptr<CPixMap> Draw(int depth)
{
    auto image = std::make_unique<CPixMap>(PixRect{0, 0, 100, 70}, depth, nullptr, 0, nullptr, false);
    image->EraseToWhite();
    const uint32_t ink = depth == 1 ? 1 : image->PixelValueForColor(kOpaqueBlack);
    for (const PixRect& r : Row().glyphs)
        for (int32_t y = r.top; y < r.bottom; ++y)
            image->FillRowSpan(r.left, r.right - 1, y, ink);
    return image;
}

TEST(Baselines, DetectedPerRowFromTheImageOnAnyDepth)
{
    for (int depth : {1, 32}) {
        std::unique_ptr<CPixMap> image = Draw(depth);
        CShapesList list(false);
        for (const PixRect& r : Row().glyphs)
            list.AppendCell(new CShapesInfo(r));
        list.rows.Add(10);
        list.rows.Add(38);
        list.DetectRowBaseline(0, 10, 39, false, *image);
        for (int32_t i = 1; i <= 3; ++i) {
            EXPECT_EQ(list.GetCell(i)->baseline, 30) << depth << " cell " << i;
            EXPECT_EQ(list.GetCell(i)->row, 0);
        }
        // A cell meeting the band by a third of its height or less is left out.
        EXPECT_EQ(list.GetCell(4)->baseline, 65) << depth;

        list.ResetBaselines();
        EXPECT_EQ(list.GetCell(2)->baseline, 38);
        list.threshold.level = 50;
        list.RedetectBaselines(*image);
        EXPECT_EQ(list.GetCell(1)->baseline, 30) << depth;
        EXPECT_EQ(list.GetCell(2)->baseline, 30) << depth;
    }
}

TEST(Baselines, OnlyTheSelectedCellsMoveWhenThereIsASelection)
{
    std::unique_ptr<CPixMap> image = Draw(1);
    CShapesList list(false);
    for (const PixRect& r : Row().glyphs)
        list.AppendCell(new CShapesInfo(r));
    list.rows.Add(10);
    list.rows.Add(38);
    list.GetCellForChange(1)->baseline = 5;
    list.SetCellSelected(1, true);
    list.DetectBaselines(*image);
    EXPECT_EQ(list.GetCell(1)->baseline, 30);
    EXPECT_EQ(list.GetCell(2)->baseline, 38); // unselected: keeps its own
    EXPECT_EQ(list.GetCell(2)->row, 0);       // but joins the row
}

} // namespace

// An outline at two units a pixel (1000 units per em at 500 pixels per em)
// whose glyph box ends half a pixel below the detected baseline: the row's
// baseline moves by the mean of the outline points near it. Rows without an
// outline contour inside their box keep the last cell's truncated baseline.
TEST(Baselines, GlobalBaselinesFollowTheOutlineNearTheRowBaseline)
{
    COutlineContour outline(1000);
    const SIntPoint box[] = {{20, 10}, {40, 10}, {40, 41}, {20, 41}};
    outline.AddSegment(kOutlineMove, &box[0]);
    for (int i = 1; i < 4; ++i)
        outline.AddSegment(kOutlineLine, &box[i]);
    CShapesList list(false);
    list.AppendCell(new CShapesInfo(PixRect{10, 5, 20, 21}, 20.7, 0, 20));
    list.AppendCell(new CShapesInfo(PixRect{30, 50, 40, 66}, 60.4, 0, 20));
    list.rows.Add(5);
    list.rows.Add(21);
    list.rows.Add(50);
    list.rows.Add(66);
    list.GetCellForChange(1)->row = 0;
    list.GetCellForChange(2)->row = 1;
    list.CreateGlobalBaselines(outline, 500);
    EXPECT_DOUBLE_EQ(list.GetCell(1)->baseline, 20.5);
    EXPECT_DOUBLE_EQ(list.GetCell(2)->baseline, 60);
}
