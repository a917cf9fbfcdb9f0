// The shapes list: cell records, ownership, removal with the selection and
// cursor indexes, merging, hit testing and the sorted collections.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "core/Errors.h"
#include "imageimport/CShapesList.h"
#include "pixmap/CPixMap.h"

namespace {

// A 1-bit image of the given size with ink in the listed rectangles.
std::unique_ptr<CPixMap> MakeImage(int32_t w, int32_t h, std::initializer_list<PixRect> ink = {})
{
    // Pixel value 1 is ink. The listed rectangles leave out their right and bottom edges, so {5,
    // 6, 9, 12} inks 4 x 6 pixels.
    auto image = std::make_unique<CPixMap>(PixRect{0, 0, w, h}, 1, nullptr, 0, nullptr, false);
    for (const PixRect& r : ink)
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                image->SetPixel(x, y, 1);
    return image;
}

// The mask's bounds are r itself rather than starting at 0, 0, so its pixels are addressed in
// image coordinates. The pointer comes back raw: the tests hand it to a cell and do not delete it
// themselves.
CPixMap* MakeMask(const PixRect& r)
{
    auto* mask = new CPixMap(r, 1, nullptr, 0, nullptr, false);
    // The copy test relies on this flag: it checks that a copied mask is still an alpha channel.
    mask->SetAlphaFlags(true);
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x)
            mask->SetPixel(x, y, 1);
    return mask;
}

// An owning list of n cells, cell i over (10 i, 0, 10 i + 8, 20).
void Fill(CShapesList& list, int32_t n)
{
    // Cells are numbered from 1, so a left edge names its original cell: after a removal, 50 still
    // means the former cell 5. Tests that check the modified or statsDirty flags reset them after
    // filling.
    for (int32_t i = 1; i <= n; ++i)
        list.AppendCell(new CShapesInfo(PixRect{10 * i, 0, 10 * i + 8, 20}));
}

// Reads through GetCell, which leaves the change flags alone. GetCellForChange would set them and
// so hide a RemoveCells that forgot to.
std::vector<int32_t> Lefts(const CShapesList& list)
{
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= list.GetCount(); ++i)
        out.push_back(list.GetCell(i)->left);
    return out;
}

// Looks four positions past the count to catch selection bits left behind by a removal: with two
// of six cells gone, positions up to 8 are read, so a stale bit 6 would show up.
std::vector<int32_t> Selected(const CShapesList& list)
{
    std::vector<int32_t> out;
    for (int32_t i = 1; i <= list.GetCount() + 4; ++i)
        if (list.IsCellSelected(i))
            out.push_back(i);
    return out;
}

} // namespace

// A baseline of 0, and a width or scale of 0 or less, ask the constructor to derive the value.
// Width is right - left + 1, here 25 - 5 + 1 = 21; scale is the distance from the top to the
// baseline, so 27 - 10 = 17 in the second case.
TEST(ShapesInfo, ConstructorDefaults)
{
    struct Case
    {
        PixRect rect;
        double baseline, width, scale;
        double wantBaseline, wantWidth, wantScale;
    };
    const Case cases[] = {
        {{5, 10, 25, 30}, 0, 0, 0, 30, 21, 20},     // rows 10 to 30: baseline 30, scale 20
        {{5, 10, 25, 30}, 27, 0, 0, 27, 21, 17},    // given baseline, scale from it
        {{5, 10, 25, 30}, 4, -1, -3, 4, 21, 6},     // baseline above the top: absolute distance
        {{5, 10, 25, 30}, 27.5, 12.5, 9, 27.5, 12.5, 9},
    };
    for (const Case& c : cases) {
        CShapesInfo cell(c.rect, c.baseline, c.width, c.scale);
        EXPECT_DOUBLE_EQ(cell.baseline, c.wantBaseline);
        EXPECT_DOUBLE_EQ(cell.width, c.wantWidth);
        EXPECT_DOUBLE_EQ(cell.scale, c.wantScale);
        EXPECT_EQ(cell.row, 0);
        EXPECT_EQ(cell.mask, nullptr);
        EXPECT_EQ(cell.maskFrame, nullptr);
    }
}

// When both edges change, the baseline keeps its distance from the top with the fraction cut off.
// In the last case 25.5 - 10 = 15.5 becomes 15 below the new top 0, even though the height grows
// from 20 to 22. SetBounds returns the new width, 9 - 3 + 1 = 7 there.
TEST(ShapesInfo, SetBoundsMovesBaselineOnlyWithTopAndBottom)
{
    struct Case
    {
        PixRect to;
        double wantBaseline, wantWidth;
    };
    const Case cases[] = {
        {{0, 10, 20, 40}, 25.5, 21},  // only the bottom moves: baseline stays
        {{0, 2, 20, 30}, 25.5, 21},   // only the top moves: baseline stays
        {{0, 17, 20, 37}, 32, 21},    // moved down by 7: trunc(25.5 - 10) + 17
        {{3, 0, 9, 22}, 15, 7},       // up by 10 and narrower
    };
    for (const Case& c : cases) {
        CShapesInfo cell(PixRect{0, 10, 20, 30}, 25.5);
        EXPECT_DOUBLE_EQ(cell.SetBounds(c.to), c.wantWidth);
        EXPECT_DOUBLE_EQ(cell.baseline, c.wantBaseline);
        EXPECT_EQ(cell.GetRect(), c.to);
    }
}

// A mask lies in image coordinates, so after a shift it would no longer cover the cell's pixels;
// Offset drops it instead of moving it. The baseline follows the vertical shift: 8 - 2 = 6.
TEST(ShapesInfo, OffsetDropsMaskAndMovesBaseline)
{
    CShapesInfo cell(PixRect{0, 0, 10, 10}, 8, 0, 0, MakeMask({2, 2, 6, 6}));
    ASSERT_TRUE(cell.HasMask());
    cell.Offset(3, -2);
    EXPECT_EQ(cell.GetRect(), (PixRect{3, -2, 13, 8}));
    EXPECT_DOUBLE_EQ(cell.baseline, 6);
    EXPECT_EQ(cell.mask, nullptr);
    // False because Offset has already left nothing to drop.
    EXPECT_FALSE(cell.DropMask());
}

TEST(ShapesInfo, CopyDeepCopiesMaskWithPixelsOnly)
{
    CShapesInfo a(PixRect{0, 0, 10, 10}, 8, 0, 0, MakeMask({2, 2, 6, 6}));
    a.row = 3;
    CShapesInfo b(a);
    ASSERT_NE(b.mask, nullptr);
    // Each cell needs a mask of its own: with a shared pointer, a change through one cell would
    // show in the other.
    EXPECT_NE(b.mask, a.mask);
    EXPECT_EQ(b.mask->Bounds(), a.mask->Bounds());
    EXPECT_TRUE(b.mask->IsAlphaChannel());
    EXPECT_EQ(b.mask->GetPixel(3, 3), 1u);
    EXPECT_EQ(b.row, 3);

    // An empty mask is not copied.
    CShapesInfo c(PixRect{0, 0, 10, 10}, 0, 0, 0, new CPixMap());
    CShapesInfo d(c);
    EXPECT_EQ(d.mask, nullptr);

    // Assign replaces the mask and copies the row.
    CShapesInfo e(PixRect{50, 50, 60, 60}, 0, 0, 0, MakeMask({50, 50, 52, 52}));
    // The target starts at another place with a smaller mask, so the checks below cannot pass on
    // leftovers.
    e.Assign(a);
    EXPECT_EQ(e.GetRect(), a.GetRect());
    ASSERT_NE(e.mask, nullptr);
    EXPECT_EQ(e.mask->Bounds(), (PixRect{2, 2, 6, 6}));
    EXPECT_EQ(e.row, 3);
}

// Merging recomputes the width from the joined box, 30 - 0 + 1 = 31, but keeps the receiving
// cell's own scale and row: 7 and 2 stay, although b brings 9 and 0.
TEST(ShapesInfo, MergeKeepsLargerBaselineUnionBoxAndAddsMasks)
{
    CShapesInfo a(PixRect{0, 0, 10, 20}, 18, 0, 7, MakeMask({1, 1, 4, 4}));
    a.row = 2;
    CShapesInfo b(PixRect{15, 5, 30, 25}, 22, 0, 9, MakeMask({20, 20, 22, 22}));
    a.Merge(b);
    EXPECT_EQ(a.GetRect(), (PixRect{0, 0, 30, 25}));
    EXPECT_DOUBLE_EQ(a.baseline, 22);
    EXPECT_DOUBLE_EQ(a.width, 31);
    EXPECT_DOUBLE_EQ(a.scale, 7);
    EXPECT_EQ(a.row, 2);
    ASSERT_NE(a.mask, nullptr);
    EXPECT_EQ(a.mask->GetPixel(2, 2), 1u);
    EXPECT_EQ(a.mask->GetPixel(21, 21), 1u);
    // The joined mask spans both pieces, and the space between them must stay clear rather than
    // count as ink.
    EXPECT_EQ(a.mask->GetPixel(10, 10), 0u);

    // Without a mask of its own the cell takes a copy; a smaller baseline loses.
    CShapesInfo c(PixRect{40, 0, 45, 5}, 3);
    c.Merge(b);
    ASSERT_NE(c.mask, nullptr);
    EXPECT_NE(c.mask, b.mask);
    EXPECT_DOUBLE_EQ(c.baseline, 22);
    CShapesInfo d(PixRect{40, 0, 45, 5}, 50);
    d.Merge(b);
    EXPECT_DOUBLE_EQ(d.baseline, 50);
}

// The second ink block lies outside the cell's rectangle and must not reach the mask. The mask
// shrinks to the ink it finds, and FitToContent then gives the cell that same box, with width 9 -
// 5 + 1 = 5.
TEST(ShapesInfo, MakeMaskAndFitToContent)
{
    auto image = MakeImage(40, 30, {{5, 6, 9, 12}, {30, 2, 32, 4}});
    CShapesInfo cell(PixRect{0, 0, 20, 20});
    ASSERT_EQ(cell.MakeMask(*image), 1);
    ASSERT_NE(cell.mask, nullptr);
    EXPECT_EQ(cell.mask->Depth(), 1);
    EXPECT_TRUE(cell.mask->IsAlphaChannel());
    EXPECT_EQ(cell.mask->Bounds(), (PixRect{5, 6, 9, 12}));

    cell.FitToContent(*image);
    EXPECT_EQ(cell.GetRect(), (PixRect{5, 6, 9, 12}));
    EXPECT_DOUBLE_EQ(cell.width, 5);

    // No ink: the mask and the rectangle stay.
    CShapesInfo blank(PixRect{12, 14, 20, 20});
    EXPECT_EQ(blank.MakeMask(*image), 0);
    EXPECT_EQ(blank.mask, nullptr);
    blank.FitToContent(*image);
    EXPECT_EQ(blank.GetRect(), (PixRect{12, 14, 20, 20}));
    // Outside the image.
    CShapesInfo outside(PixRect{100, 100, 120, 120});
    EXPECT_EQ(outside.MakeMask(*image), 0);
    // An existing mask survives a failed remake.
    EXPECT_EQ(cell.MakeMask(*MakeImage(40, 30)), 0);
    EXPECT_NE(cell.mask, nullptr);
}

TEST(ShapesInfo, HitTestParts)
{
    // The tolerance falls as a positive zoom rises and is larger for the negative zoom: 10 at -2
    // against 3 at 2. It is the t in the cases below.
    EXPECT_EQ(CellHitTolerance(2), 3);
    EXPECT_EQ(CellHitTolerance(-2), 10);
    EXPECT_EQ(CellHitTolerance(1), 6);
    EXPECT_EQ(CellHitTolerance(5), 2);
    EXPECT_EQ(CellHitTolerance(8), 1);

    CShapesInfo cell(PixRect{100, 100, 200, 200}, 180);
    struct Case
    {
        PixPoint p;
        int32_t zoom;
        int32_t part;
    };
    // Corners win over edges, and edges and baseline over the inside. The right and bottom edges
    // are measured from the last pixel inside: at t = 3, row 196 still belongs to the bottom edge
    // because it is 3 away from row 199, although 4 away from the rectangle's bottom 200.
    const Case cases[] = {
        {{100, 100}, 2, kCellTopLeft},
        {{97, 97}, 2, kCellTopLeft},     // t = 3
        {{96, 96}, 2, kCellOutside},
        {{96, 96}, -2, kCellTopLeft},    // t = 10
        {{199, 100}, 2, kCellTopRight},
        {{199, 199}, 2, kCellBottomRight},
        {{100, 199}, 2, kCellBottomLeft},
        {{150, 180}, 2, kCellBaseline},
        {{150, 177}, 2, kCellBaseline},  // trunc(180 - 3) inclusive
        {{150, 183}, 2, kCellInside},    // trunc(180 + 3) exclusive
        {{150, 176}, 2, kCellInside},
        {{100, 150}, 2, kCellLeftEdge},
        {{150, 102}, 2, kCellTopEdge},
        {{201, 150}, 2, kCellRightEdge},
        {{150, 196}, 2, kCellBottomEdge},
        {{150, 150}, 2, kCellInside},
        {{300, 150}, 2, kCellOutside},
        {{150, 150}, 8, kCellInside},
        {{101, 150}, 8, kCellLeftEdge},  // t = 1
        {{102, 150}, 8, kCellInside},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cell.HitTest(c.p, c.zoom), c.part) << c.p.x << "," << c.p.y << " zoom " << c.zoom;
}

TEST(ShapesList, InitialValues)
{
    CShapesList list;
    EXPECT_EQ(list.modified, 0);
    EXPECT_EQ(list.borrowed, 0);
    EXPECT_EQ(list.GetCount(), 0);
    // The bit set has a fixed size, which limits selection to cells 1 to 65536 whatever the list
    // holds.
    EXPECT_EQ(list.selection.GetSize(), 65536);
    EXPECT_DOUBLE_EQ(list.defaultScale, 100.0);
    EXPECT_DOUBLE_EQ(list.commonScale, 0);
    EXPECT_EQ(list.statsDirty, 1);
    EXPECT_EQ(list.threshold.level, 50);
    EXPECT_EQ(list.threshold.mode, 1);
    EXPECT_EQ(ThresholdColorRef(list.threshold), 0u);
    // The lowest byte goes to color[0] and the third to color[2], so 0x00332211 gives 0x11 and
    // 0x33 and must come back unchanged.
    SetThresholdColorRef(list.threshold, 0x00332211);
    EXPECT_EQ(list.threshold.color[0], 0x11);
    EXPECT_EQ(list.threshold.color[2], 0x33);
    EXPECT_EQ(ThresholdColorRef(list.threshold), 0x00332211u);
    CShapesList borrowed(true);
    EXPECT_EQ(borrowed.borrowed, 1);
}

// RemoveCells takes the count first and then the first cell: 2, 3 removes cells 3 and 4. Later
// selection bits and the active cell move down by the count, so in the first case selected cell 6
// becomes 4 and active cell 5 becomes 3. An active cell inside the removed range becomes 0, and
// one before it stays.
TEST(ShapesList, RemoveCellsMovesSelectionAndCursors)
{
    struct Case
    {
        int32_t count, first;
        std::vector<int32_t> selected; // before
        int32_t active;
        std::vector<int32_t> wantLefts;
        std::vector<int32_t> wantSelected;
        int32_t wantActive;
    };
    const Case cases[] = {
        {2, 3, {6}, 5, {10, 20, 50, 60}, {4}, 3},
        {2, 3, {6}, 4, {10, 20, 50, 60}, {4}, 0},
        {2, 3, {1, 3, 5}, 2, {10, 20, 50, 60}, {1, 3}, 2},
        {6, 1, {1, 2, 6}, 4, {}, {}, 0},
        {1, 6, {5, 6}, 6, {10, 20, 30, 40, 50}, {5}, 0},
        {1, 1, {2, 6}, 1, {20, 30, 40, 50, 60}, {1, 5}, 0},
        {3, 4, {4, 5, 6}, 3, {10, 20, 30}, {}, 3},
    };
    for (const Case& c : cases) {
        CShapesList list;
        Fill(list, 6);
        for (int32_t i : c.selected)
            list.SetCellSelected(i, true);
        list.activeCell = c.active;
        // Unlike the active cell, the marked cell is reset in every case, even where the removal
        // starts behind it.
        list.markedCell = 2;
        list.modified = 0;
        list.statsDirty = 0;
        // The pointers are collected beforehand because RemoveCells only unlinks the cells, even
        // from an owning list. Whoever calls it must keep and delete them, as the end of the loop
        // does, or they leak.
        std::vector<CShapesInfo*> removed;
        for (int32_t i = c.first; i < c.first + c.count; ++i)
            removed.push_back(list.GetCell(i));
        list.RemoveCells(c.count, c.first);
        EXPECT_EQ(Lefts(list), c.wantLefts);
        EXPECT_EQ(Selected(list), c.wantSelected);
        EXPECT_EQ(list.activeCell, c.wantActive);
        EXPECT_EQ(list.markedCell, 0);
        EXPECT_EQ(list.modified, 1);
        EXPECT_EQ(list.statsDirty, 1);
        for (CShapesInfo* cell : removed) // not deleted: still usable
            EXPECT_GE(cell->left, 10);
        for (CShapesInfo* cell : removed)
            delete cell;
    }
}

TEST(ShapesList, OwnershipOfCopiesAndMoves)
{
    CShapesList owner;
    Fill(owner, 3);
    owner.GetCellForChange(2)->mask = MakeMask({20, 2, 24, 6});
    owner.SetCellSelected(2, true);
    owner.rows.Add(0);
    owner.rows.Add(20);
    owner.defaultScale = 42;
    owner.inverted = 1;
    owner.activeCell = 2;

    // A borrowed copy shares the cells; an owning copy has its own.
    CShapesList shared(owner, true);
    CShapesList deep(owner, false);
    ASSERT_EQ(shared.GetCount(), 3);
    ASSERT_EQ(deep.GetCount(), 3);
    for (int32_t i = 1; i <= 3; ++i) {
        EXPECT_EQ(shared.GetCell(i), owner.GetCell(i));
        EXPECT_NE(deep.GetCell(i), owner.GetCell(i));
        EXPECT_EQ(deep.GetCell(i)->GetRect(), owner.GetCell(i)->GetRect());
    }
    EXPECT_NE(deep.GetCell(2)->mask, owner.GetCell(2)->mask);
    EXPECT_TRUE(deep.IsCellSelected(2));
    EXPECT_EQ(deep.rows.GetCount(), 2);
    EXPECT_DOUBLE_EQ(deep.defaultScale, 42);
    EXPECT_EQ(deep.inverted, 1);
    // The copy constructor starts without an active cell and unmodified, although the owner has
    // active cell 2 and was changed. Assign below differs on both: it takes over active cell 2 and
    // marks the list modified.
    EXPECT_EQ(deep.activeCell, 0);
    EXPECT_EQ(deep.modified, 0);

    // Assign keeps the active cell.
    CShapesList assigned;
    Fill(assigned, 5);
    assigned.Assign(owner);
    EXPECT_EQ(assigned.GetCount(), 3);
    EXPECT_EQ(assigned.activeCell, 2);
    EXPECT_NE(assigned.GetCell(1), owner.GetCell(1));
    EXPECT_EQ(assigned.modified, 1);

    // CopyCellsTo the selected cells only.
    CShapesList picked(true);
    // False copies the selected cells, true copies the whole list. The target is emptied first:
    // the second call leaves 3 cells, not 4.
    owner.CopyCellsTo(picked, false);
    ASSERT_EQ(picked.GetCount(), 1);
    EXPECT_EQ(picked.GetCell(1), owner.GetCell(2));
    owner.CopyCellsTo(picked, true);
    EXPECT_EQ(picked.GetCount(), 3);
    CShapesList notBorrowed;
    // An owning target is refused with an exception, since two lists would then own the same
    // cells.
    EXPECT_THROW(owner.CopyCellsTo(notBorrowed, true), int32_t);

    // TakeCell: the cell itself from an owning list, a copy from a borrowed one.
    CShapesInfo* second = owner.GetCell(2);
    // The result belongs to the caller in either case, which is why both taken cells are deleted
    // here.
    CShapesInfo* taken = shared.TakeCell(2);
    EXPECT_NE(taken, second);
    EXPECT_EQ(taken->GetRect(), second->GetRect());
    delete taken;
    taken = owner.TakeCell(2);
    EXPECT_EQ(taken, second);
    EXPECT_EQ(owner.GetCount(), 2);
    delete taken;
    // The borrowed list must not keep a pointer to a deleted cell beyond this point.
    shared.Clear();
}

TEST(ShapesList, MoveCellTo)
{
    {
        CShapesList source;
        Fill(source, 2);
        CShapesInfo* first = source.GetCell(1);
        CShapesList target;
        source.MoveCellTo(1, target);
        EXPECT_EQ(source.GetCount(), 1);
        ASSERT_EQ(target.GetCount(), 1);
        EXPECT_EQ(target.GetCell(1), first);
        EXPECT_EQ(target.modified, 1);
        // An owning source does not give its cells to a borrowed list.
        CShapesList borrowed(true);
        // The refusal is silent: nothing is thrown and the cell stays where it was, so a caller
        // has to look at the counts to notice.
        source.MoveCellTo(1, borrowed);
        EXPECT_EQ(source.GetCount(), 1);
        EXPECT_EQ(borrowed.GetCount(), 0);
    }
    {
        // Declared before the borrowed lists and therefore destroyed after them, so their pointers
        // stay valid to the end of the block.
        CShapesList owner;
        Fill(owner, 2);
        CShapesList source(owner, true);
        CShapesList toBorrowed(true), toOwning;
        source.MoveCellTo(1, toBorrowed);
        EXPECT_EQ(toBorrowed.GetCell(1), owner.GetCell(1));
        source.MoveCellTo(1, toOwning);
        // The first move left the owner's second cell as the source's cell 1. An owning target
        // gets a copy of it, because the original still belongs to the owner.
        EXPECT_NE(toOwning.GetCell(1), owner.GetCell(2));
        EXPECT_EQ(toOwning.GetCell(1)->GetRect(), owner.GetCell(2)->GetRect());
        EXPECT_EQ(source.GetCount(), 0);
    }
}

TEST(ShapesList, TakeAllCellsSwapsPointers)
{
    // The three-way swap an undo record does.
    CShapesList view, stored, temp;
    Fill(view, 3);
    Fill(stored, 1);
    CShapesInfo* viewFirst = view.GetCell(1);
    CShapesInfo* storedFirst = stored.GetCell(1);
    view.SetCellSelected(2, true);
    // The order matters: view is emptied into temp before it receives the stored cells, and stored
    // is empty before it takes view's old ones. The cells themselves are not copied, so pointers
    // to them stay good.
    temp.TakeAllCells(view);
    view.TakeAllCells(stored);
    stored.TakeAllCells(temp);
    EXPECT_EQ(view.GetCount(), 1);
    EXPECT_EQ(view.GetCell(1), storedFirst);
    EXPECT_EQ(stored.GetCount(), 3);
    EXPECT_EQ(stored.GetCell(1), viewFirst);
    EXPECT_EQ(temp.GetCount(), 0);
    // Bit 2 stays set although only one cell is left, so code that swaps cells has to deal with
    // the selection itself.
    EXPECT_TRUE(view.IsCellSelected(2)); // the selection stays with the list
}

TEST(ShapesList, MergeTwoCells)
{
    CShapesList list;
    Fill(list, 3);
    list.GetCellForChange(3)->baseline = 40;
    list.SetCellSelected(3, true);
    // These indexes count from 0, unlike GetCell's: 0 and 2 join cells 1 and 3. The result takes
    // the first one's place, with the box from 10 to 38 and the larger baseline, 40 against 20.
    // The untouched middle cell stays as cell 2, and the selection bit of the vanished cell 3 is
    // cleared.
    list.MergeTwoCells(0, 2);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetCell(1)->GetRect(), (PixRect{10, 0, 38, 20}));
    EXPECT_DOUBLE_EQ(list.GetCell(1)->baseline, 40);
    EXPECT_FALSE(list.IsCellSelected(3));
}

TEST(ShapesList, AddCellClipsToImage)
{
    auto image = MakeImage(50, 40);
    CShapesList list;
    // AddCell returns the new cell's number counted from 1, or 0 when nothing of the rectangle
    // lies in the image. The baseline comes from the clipped bottom, 40, not from the requested
    // 90.
    EXPECT_EQ(list.AddCell(PixRect{40, 30, 70, 90}, *image), 1);
    EXPECT_EQ(list.GetCell(1)->GetRect(), (PixRect{40, 30, 50, 40}));
    EXPECT_DOUBLE_EQ(list.GetCell(1)->baseline, 40);
    EXPECT_EQ(list.AddCell(PixRect{60, 0, 70, 10}, *image), 0);
    CPixMap* mask = MakeMask({2, 2, 4, 4});
    EXPECT_EQ(list.AddCell(PixRect{0, 0, 10, 10}, *image, mask), 2);
    // The cell keeps the very mask it was given, not a copy.
    EXPECT_EQ(list.GetCell(2)->mask, mask);
}

TEST(ShapesList, SelectionOperations)
{
    CShapesList list;
    Fill(list, 5);
    list.statsDirty = 0;
    // SelectCell returns 1 only if the bit really changed. Selecting moves the anchor; deselecting
    // leaves it where it was.
    EXPECT_EQ(list.SelectCell(3, true), 1);
    EXPECT_EQ(list.anchorCell, 3);
    EXPECT_EQ(list.statsDirty, 1);
    EXPECT_EQ(list.SelectCell(3, true), 0);
    EXPECT_EQ(list.SelectCell(1, true), 1);
    EXPECT_EQ(list.anchorCell, 1);
    EXPECT_EQ(list.SelectCell(3, false), 1);
    EXPECT_EQ(list.anchorCell, 1);
    EXPECT_EQ(Selected(list), (std::vector<int32_t>{1}));
    // Inversion stops at the cell count: with 5 cells, {1} becomes {2, 3, 4, 5} and the rest of
    // the bit set stays clear.
    list.InvertSelection();
    EXPECT_EQ(Selected(list), (std::vector<int32_t>{2, 3, 4, 5}));
    EXPECT_EQ(list.CountSelected(), 4);
    EXPECT_TRUE(list.ClearSelection());
    EXPECT_FALSE(list.ClearSelection());
    // Outside the bit set: ignored.
    list.SetCellSelected(0, true);
    list.SetCellSelected(65537, true);
    EXPECT_EQ(list.SelectCell(70000, true), 0);
    EXPECT_TRUE(list.selection.IsEmpty());
    // The last position of the bit set belongs to cell 65536.
    list.SetCellSelected(65536, true);
    // The list has only 5 cells, so selection is checked against the size of the bit set, not
    // against the cell count.
    EXPECT_TRUE(list.IsCellSelected(65536));
}

TEST(ShapesList, GetCellLeavesFlagsGetCellForChangeSetsThem)
{
    CShapesList list;
    Fill(list, 2);
    list.modified = 0;
    list.statsDirty = 0;
    // Starts as true so that the false written by GetCell is visible.
    bool selected = true;
    list.GetCell(1, &selected);
    EXPECT_FALSE(selected);
    EXPECT_EQ(list.modified, 0);
    EXPECT_EQ(list.statsDirty, 0);
    // The flags are set by fetching the cell, before anything is written to it, so code that only
    // reads should use GetCell.
    list.GetCellForChange(1);
    EXPECT_EQ(list.modified, 1);
    EXPECT_EQ(list.statsDirty, 1);
}

TEST(ShapesCollections, SortedInsertOrders)
{
    CRowList rows;
    // Equal values are kept, both 10s here. Positions in this collection count from 0, whereas
    // cells in a shapes list count from 1.
    for (int32_t v : {30, 10, 20, 10, 40, -5})
        rows.Insert(v);
    std::vector<int32_t> got;
    for (int32_t i = 0; i < rows.GetCount(); ++i)
        got.push_back(rows[i]);
    EXPECT_EQ(got, (std::vector<int32_t>{-5, 10, 10, 20, 30, 40}));

    SORTEDCOLLECTION<int32_t> base;
    base.Insert(1); // an empty collection appends without comparing
    // The base collection has no order of its own, so the second element, the first that needs
    // comparing, throws.
    EXPECT_THROW(base.Insert(2), int32_t);
}

TEST(ShapesCollections, SymbolPositionsInReadingOrder)
{
    // The cells share one rectangle, so the order can come only from the row and the coordinates
    // in each item. A new cell has row 0, which is a real row; having no row has to be set as -1.
    CShapesInfo a(PixRect{0, 0, 1, 1}), b(PixRect{0, 0, 1, 1}), c(PixRect{0, 0, 1, 1}), d(PixRect{0, 0, 1, 1});
    a.row = 1;
    b.row = 0;
    c.row = 0;
    d.row = -1;
    CShapesInfo e(PixRect{0, 0, 1, 1});
    e.row = -1;
    struct Case
    {
        int32_t orientation;
        std::vector<SYMBOLPOSINFO> items;
        std::vector<CShapesInfo*> want;
    };
    // In the first case a comes last despite the smallest x, 5, because its row is 1; b and c
    // share row 0 and sort by 20 < 50. In the last case y ties at 10, so x decides.
    const Case cases[] = {
        // Rows first; within a row by x (orientation 1).
        {1, {{&a, 5, 5, 0}, {&b, 50, 9, 0}, {&c, 20, 1, 0}}, {&c, &b, &a}},
        // Within a row by y (orientation 0).
        {0, {{&b, 50, 9, 0}, {&c, 20, 1, 0}}, {&c, &b}},
        // Cells without a row: by y, then x (orientation 1) and by x, then y (orientation 0).
        {1, {{&d, 5, 30, 0}, {&e, 50, 10, 0}}, {&e, &d}},
        {0, {{&d, 5, 30, 0}, {&e, 50, 10, 0}}, {&d, &e}},
        {1, {{&d, 60, 10, 0}, {&e, 50, 10, 0}}, {&e, &d}},
    };
    for (const Case& cs : cases) {
        CSymbolPosList list(cs.orientation);
        for (const SYMBOLPOSINFO& item : cs.items)
            list.Insert(item);
        std::vector<CShapesInfo*> got;
        for (int32_t i = 0; i < list.GetCount(); ++i)
            got.push_back(list[i].cell);
        EXPECT_EQ(got, cs.want);
    }
}

TEST(ShapesCollections, ScaleDataComparators)
{
    // With a comparator and true, Append places each element in order, and positions count from 1.
    // Values rise, 8, 12.5, 30, while counts fall, 9, 3, 1.
    TArray<SScaleData> byValue(new CScaleDataComparator, true);
    TArray<SScaleData> byCount(new CScaleDataCountComparator, true);
    for (SScaleData d : {SScaleData{12.5, 3}, SScaleData{8, 9}, SScaleData{30, 1}}) {
        byValue.Append(d);
        byCount.Append(d);
    }
    EXPECT_DOUBLE_EQ(byValue[1].value, 8);
    EXPECT_DOUBLE_EQ(byValue[3].value, 30);
    EXPECT_EQ(byCount[1].count, 9);
    EXPECT_EQ(byCount[3].count, 1);
}

TEST(ShapesInfo, HitTestWithOutlandishBaseline)
{
    // Baselines read from files may hold anything; the test stays defined.
    for (double baseline : {1e300, -1e300, std::nan("")}) {
        // Converting a double beyond the int32_t range, or a NaN, straight to an integer is
        // undefined in C++. TruncatedCoordinate cuts toward zero and limits large values, so 3e10
        // gives INT32_MAX.
        CShapesInfo cell(PixRect{0, 0, 10, 10}, baseline);
        EXPECT_EQ(cell.HitTest(PixPoint{5, 5}, 8), kCellInside);
        EXPECT_EQ(cell.HitTest(PixPoint{50, 50}, 8), kCellOutside);
    }
    EXPECT_EQ(TruncatedCoordinate(-2.7), -2);
    EXPECT_EQ(TruncatedCoordinate(3e10), INT32_MAX);
}

TEST(ShapesInfo, HitTestAtTheEndsOfTheCoordinateRange)
{
    // Subtracting a tolerance from INT32_MIN or adding one to INT32_MAX overflows 32 bits, so the
    // hit test has to compute its limits without wrapping for these corners to be found.
    CShapesInfo cell(PixRect{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 5.0);
    EXPECT_EQ(cell.HitTest(PixPoint{0, 5}, -100), kCellBaseline);
    EXPECT_EQ(cell.HitTest(PixPoint{INT32_MIN, INT32_MIN}, 2), kCellTopLeft);
    EXPECT_EQ(cell.HitTest(PixPoint{INT32_MAX, INT32_MAX}, 2), kCellBottomRight);
}
