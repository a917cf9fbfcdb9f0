// Operations of the shapes list on its cells: splitting, cutting along a
// drawn line, union, masks, fitting to the ink and the placement records.
#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <vector>

#include "core/Errors.h"
#include "imageimport/CShapesList.h"
#include "imageimport/separation/PlacementRecords.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapFiller.h"
#include "pixmap/CPixMapMaskFrame.h"

namespace {

// The bounds are in image coordinates, so masks made here combine with each other and with the
// cells' own masks without shifting.
std::unique_ptr<CPixMap> NewMask(const PixRect& bounds)
{
    auto mask = std::make_unique<CPixMap>(bounds, 1, nullptr, 0, nullptr, false);
    mask->SetAlphaFlags(true);
    return mask;
}

// Gives the piece the pixels of the cut line that touch it (in the eight
// directions) inside the cell's area, so that the pieces on both sides of
// a cut take back the line's pixels next to them.
void GrowPieceIntoCut(CPixMap& piece, const CPixMap& area, const CPixMap& cut)
{
    const PixRect b = piece.Bounds();
    // A line pixel that touches the piece lies at most one pixel outside its bounds, so the search
    // needs no more than the grown box, limited to the line and the cell.
    PixRect grown{b.left - 1, b.top - 1, b.right + 1, b.bottom + 1};
    PixRect reach;
    if (!IntersectPixRect(grown, cut.Bounds(), reach) || !IntersectPixRect(reach, area.Bounds(), reach))
        return;
    // The pixels are collected first and set afterwards. Setting them during the walk would let
    // each new pixel make its neighbour touch, and the piece would creep along the whole width of
    // the line.
    std::vector<PixPoint> taken;
    for (int32_t y = reach.top; y < reach.bottom; ++y)
        for (int32_t x = reach.left; x < reach.right; ++x) {
            if (!cut.GetPixel(x, y) || !area.GetPixel(x, y) || (piece.ContainsPoint(x, y) && piece.GetPixel(x, y)))
                continue;
            bool touches = false;
            for (int32_t dy = -1; dy <= 1 && !touches; ++dy)
                for (int32_t dx = -1; dx <= 1 && !touches; ++dx)
                    touches = piece.ContainsPoint(x + dx, y + dy) && piece.GetPixel(x + dx, y + dy) != 0;
            if (touches)
                taken.push_back(PixPoint{x, y});
        }
    if (taken.empty())
        return;
    // Collected pixels may lie just outside the piece, so the canvas has to grow before they are
    // set; the trim at the end removes the margin that stayed empty.
    const PixRect u = UnionPixRect(b, reach);
    if (!piece.ResizeCanvas(u.left, u.top, u.right, u.bottom, 0, 1))
        return;
    for (const PixPoint& p : taken)
        piece.SetPixel(p.x, p.y, 1);
    piece.TrimToContent(0);
}

} // namespace

// Takes the cell out of the list and puts two back: p is the upper or left part, q the lower or
// right one. Since both are appended, the index passed in no longer stands for either afterwards.
// An index outside the list changes nothing.
void CShapesList::SplitCell(int32_t index, bool alongRow, int32_t x, int32_t y, const CPixMap& image)
{
    if (index < 1 || index > GetCount())
        return;
    std::unique_ptr<CShapesInfo> p(TakeCell(index));
    if (!p)
        return;
    auto q = std::make_unique<CShapesInfo>(*p);
    if (alongRow) {
        p->bottom = y;
        q->top = y;
        q->baseline = std::trunc(p->baseline);
    } else {
        p->right = x;
        // The left part shrinks to the ink found in its new box, and keeps the box if there is
        // none. The right part is not fitted and starts exactly at x. A cell from 10 to 50 split
        // at 30, with ink from 10 to 28, gives widths of 18 and 20.
        PixRect ink = p->GetRect();
        if (image.GetContentBounds(ink, 0)) {
            p->left = ink.left;
            p->top = ink.top;
            p->right = ink.right;
            p->bottom = ink.bottom;
        }
        p->width = double(p->right) - p->left;
        q->left = x;
        q->width = double(q->right) - x;
    }
    for (CShapesInfo* cell : {p.get(), q.get()})
        if (cell->mask) {
            // Both parts still carry a mask for the undivided cell, so each is cropped to its own
            // box. A part whose crop leaves nothing loses its mask.
            cell->mask->CropTo(cell->GetRect());
            // The outline drawn for the old mask is stale.
            delete cell->maskFrame;
            cell->maskFrame = nullptr;
            if (cell->mask->IsEmpty())
                cell->DropMask();
        }
    AppendCell(p.get());
    p.release();
    AppendCell(q.get());
    q.release();
    // Row assignment waits until both parts are in the list, so that it covers them both.
    AssignRows(1);
}

void CShapesList::CutCells(const PixPoint* points, int32_t count, const CPixMap& image)
{
    if (!points || count < 2)
        return;
    // Starts inside out, so the first point replaces all four sides. The right and bottom sides
    // lie one past the last point: a line from (5, 9) to (20, 9) gives 5, 9, 21, 10, which is not
    // empty although the line is flat. The test for INT32_MAX keeps the + 1 from overflowing.
    PixRect b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int32_t i = 0; i < count; ++i) {
        b.left = std::min(b.left, points[i].x);
        b.top = std::min(b.top, points[i].y);
        b.right = std::max(b.right, points[i].x == INT32_MAX ? INT32_MAX : points[i].x + 1);
        b.bottom = std::max(b.bottom, points[i].y == INT32_MAX ? INT32_MAX : points[i].y + 1);
    }
    if (b.IsEmpty())
        return;
    std::unique_ptr<CPixMap> cut = NewMask(b);
    cut->DrawPolygon(points, count, 1, 1);
    CShapesList old(false);
    // All cells move to a temporary list and this one is filled again, from the last cell to the
    // first. Indexes and selection from before the call are void.
    old.TakeAllCells(*this);
    ClearSelection();
    while (old.GetCount() > 0) {
        std::unique_ptr<CShapesInfo> cell(old.TakeCell(old.GetCount()));
        PixRect r = cell->GetRect();
        PixRect common;
        // This compares boxes only. A cell that lies within the line's box but is missed by the
        // line itself goes through the cutting below and comes out as a single piece.
        if (r.IsEmpty() || !IntersectPixRect(r, b, common)) {
            AppendCell(cell.release());
            continue;
        }
        // The cut works on the cell's full rectangle and not on its ink, so separate parts of a
        // glyph that lie on one side of the line stay in one piece.
        std::unique_ptr<CPixMap> full = NewMask(r);
        full->AddInkRect(r);
        // Copied before the line is subtracted, because GrowPieceIntoCut needs to know which line
        // pixels belong to the cell.
        CPixMap area(*full, true);
        full->SubtractMask(*cut);
        std::vector<CPixMap*> pieces;
        if (!full->IsEmpty())
            SplitIntoShapes(*full, 1, 1, pieces);
        for (CPixMap* raw : pieces) {
            // SplitIntoShapes hands over raw pointers; each is owned from here and freed at the
            // end of its turn.
            std::unique_ptr<CPixMap> piece(raw);
            GrowPieceIntoCut(*piece, area, *cut);
            int32_t added = 0;
            if (cell->mask) {
                auto m = std::make_unique<CPixMap>(*cell->mask, true);
                // A masked cell passes on only the part of its mask inside the piece. When the
                // trim leaves nothing, no cell is made for that piece.
                m->IntersectMask(*piece);
                m->TrimToContent(1);
                if (!m->IsEmpty()) {
                    const PixRect mb = m->Bounds();
                    added = AddCell(mb, image, m.get());
                    // The list owns the mask only when a cell was added; on 0 the unique_ptr still
                    // frees it.
                    if (added)
                        m.release();
                }
            } else {
                added = AddCell(piece->Bounds(), image, nullptr);
            }
            // The answer of AddCell is the new cell's index, with 0 for none. Baseline and scale
            // come from the cell that was cut, as the new cell knows only its box and mask.
            if (added) {
                cells[added]->baseline = std::trunc(cell->baseline);
                cells[added]->scale = cell->scale;
            }
        }
    }
}

bool CShapesList::MoveBaselines(double value, int32_t index, bool relative, CCellView* view)
{
    if (IsEmpty())
        return false;
    const bool any = CountSelected() > 0;
    bool set = false;
    for (int32_t i = 1; i <= GetCount(); ++i) {
        // A selection takes precedence and the index is then ignored; without one, only the cell
        // at the index moves. An index that fits no cell leaves everything in place and the answer
        // is false.
        if (any ? !IsCellSelected(i) : i != index)
            continue;
        // Invalidated before and after the change, since the baseline has to vanish at its old
        // place and appear at the new one.
        InvalidateCell(i, view);
        cells[i]->SetBaseline(value, relative);
        InvalidateCell(i, view);
        set = true;
    }
    SetModified();
    return set;
}

int32_t CShapesList::FindCellHandleAt(const PixPoint& point, int32_t tolerance) const
{
    for (int32_t i = 1; i <= GetCount(); ++i) {
        if (!ActsOn(i))
            continue;
        const CShapesInfo& c = *cells[i];
        // The baseline counts as one pixel row, widened by the tolerance on both sides: 40.7 with
        // a tolerance of 2 is hit from row 38 to row 42. The 64-bit sums cannot overflow at
        // extreme coordinates. The first hit in list order wins, and 0 means none.
        const int64_t y = TruncatedCoordinate(c.baseline);
        if (point.x >= int64_t(c.left) - tolerance && point.x < int64_t(c.right) + tolerance &&
            point.y >= y - tolerance && point.y < y + 1 + tolerance)
            return i;
    }
    return 0;
}

// Covers the whole list, whatever is selected. The caller owns the new cell; an empty list gives
// null.
CShapesInfo* CShapesList::MakeUnionCell() const
{
    if (IsEmpty())
        return nullptr;
    PixRect box = cells[1]->GetRect();
    double baseline = cells[1]->baseline, scale = cells[1]->scale;
    std::unique_ptr<CPixMap> mask;
    for (int32_t i = 1; i <= GetCount(); ++i) {
        const CShapesInfo& c = *cells[i];
        box = PixRect{std::min(box.left, c.left), std::min(box.top, c.top), std::max(box.right, c.right),
                      std::max(box.bottom, c.bottom)};
        // Image rows count downwards, so the largest value is the lowest baseline.
        baseline = std::max(baseline, c.baseline);
        scale = std::max(scale, c.scale);
        if (c.HasMask()) {
            if (mask)
                mask->AddMask(*c.mask);
            else
                mask = std::make_unique<CPixMap>(*c.mask, true);
        }
    }
    // The mask is released only once the cell exists; if creating it throws, the mask is still
    // freed.
    auto* cell = new CShapesInfo(box, baseline, 0, scale, mask.get());
    mask.release();
    return cell;
}

int32_t CShapesList::FitCellsToContent(const CPixMap* image, CCellView* view)
{
    if (!image)
        ThrowNilPointer();
    for (int32_t i = 1; i <= GetCount(); ++i)
        if (ActsOn(i)) {
            // Fitting can change the box, so both the old and the new area are redrawn.
            InvalidateCell(i, view);
            cells[i]->FitToContent(*image);
            InvalidateCell(i, view);
        }
    SetModified();
    // The answer is the size of the list, not the number of cells that were fitted.
    return GetCount();
}

void CShapesList::DropCellMasks(CCellView* view)
{
    for (int32_t i = 1; i <= GetCount(); ++i)
        if (ActsOn(i) && cells[i]->DropMask())
            InvalidateCell(i, view);
    SetModified();
}

void CShapesList::MakeCellMasks(const CPixMap& image, CCellView* view)
{
    for (int32_t i = 1; i <= GetCount(); ++i)
        if (ActsOn(i) && cells[i]->MakeMask(image))
            InvalidateCell(i, view);
    SetModified();
}

std::vector<SPlacedCell> CShapesList::GetPlacementRecords(const CPixMap& image, bool all, int32_t startCode,
                                                          CShapesList& destination, double& meanScale,
                                                          int32_t orientation) const
{
    // The destination owns copies of the cells, so that the records' masks
    // live as long as it does (also the whole-image cell made here).
    Assert(!destination.IsBorrowed() && &destination != this);
    destination.Clear();
    if (IsEmpty()) {
        const PixRect bounds = image.Bounds();
        // An empty list stands for the whole image: one cell over its bounds, with the baseline
        // found there.
        auto* whole = new CShapesInfo(bounds, image.FindBaselineRow(bounds));
        destination.AppendCell(whole);
    } else {
        for (int32_t i = 1; i <= GetCount(); ++i)
            if (all || IsCellSelected(i))
                CopyCellTo(i, destination);
        destination.rows = rows;
        destination.threshold = threshold;
        destination.inverted = inverted;
        destination.defaultScale = defaultScale;
    }
    // Sorting comes before the records are made, because their indexes and codes follow the sorted
    // order.
    destination.SortCells(&image, orientation);
    // Taken over all cells of this list, even when only the selected ones are copied. It stands in
    // for a cell whose scale is 0.
    const double average = AverageHeightScale(false);
    std::vector<SPlacedCell> records;
    double sum = 0;
    for (int32_t i = 1; i <= destination.GetCount(); ++i) {
        const CShapesInfo& c = *destination.GetCell(i);
        SPlacedCell r;
        r.left = c.left;
        r.top = c.top;
        r.right = c.right;
        r.bottom = c.bottom;
        r.mask = c.mask;
        r.ascent = c.baseline - c.top;
        r.width = c.width;
        r.scale = c.scale != 0 ? c.scale : average;
        r.index = static_cast<int16_t>(std::min<int32_t>(i - 1, INT16_MAX));
        // Codes count up from the start code, so 65 gives 65, 66, 67; a start code of -1 gives
        // each record -1. The sum is formed in 64 bits and held at INT32_MAX.
        r.code = startCode == -1 ? -1 : static_cast<int32_t>(std::min<int64_t>(int64_t(startCode) + i - 1, INT32_MAX));
        sum += r.scale;
        records.push_back(r);
    }
    meanScale = records.empty() ? 0 : sum / double(records.size());
    return records;
}
