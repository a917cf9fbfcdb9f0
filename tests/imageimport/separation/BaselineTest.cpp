// Baselines of text rows found from the image, and their reset.
#include <gtest/gtest.h>

#include <memory>

#include "imageimport/CShapesList.h"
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
