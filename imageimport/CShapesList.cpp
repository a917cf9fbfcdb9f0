/*
 * Keeps the ordered cells of a separated picture, together with the selection bits and cursor
 * indexes that refer to them by position. Cells are numbered from 1 while selection bits start at
 * 0, so cell i is bit i - 1. The borrowed flags of the lists involved decide whether a pointer is
 * passed on or a new cell is made. RemoveCells only unlinks cells and shifts the selection and the
 * active index to match; deleting is left to its callers. Appending or removing cells also marks
 * the statistics as stale.
 */
#include "imageimport/CShapesList.h"

#include <algorithm>
#include <climits>
#include <new>

#include "core/Errors.h"
#include "pixmap/CPixMap.h"

// The first colour byte lands in the lowest byte: {0x12, 0x34, 0x56} gives 0x00563412.
// SetThresholdColorRef undoes exactly this packing and ignores the top byte.
uint32_t ThresholdColorRef(const SThresholdSettings& settings)
{
    return uint32_t(settings.color[0]) | (uint32_t(settings.color[1]) << 8) | (uint32_t(settings.color[2]) << 16);
}

void SetThresholdColorRef(SThresholdSettings& settings, uint32_t colorRef)
{
    settings.color[0] = static_cast<uint8_t>(colorRef & 0xFF);
    settings.color[1] = static_cast<uint8_t>((colorRef >> 8) & 0xFF);
    settings.color[2] = static_cast<uint8_t>((colorRef >> 16) & 0xFF);
}

CShapesList::CShapesList(bool isBorrowed) : borrowed(isBorrowed ? 1 : 0) {}

CShapesList::CShapesList(const CShapesList& source, bool isBorrowed) : borrowed(isBorrowed ? 1 : 0)
{
    defaultScale = source.defaultScale;
    threshold = source.threshold;
    inverted = source.inverted;
    // The borrowed flag is already set here, and CopyCellTo reads it to choose between sharing the
    // source's pointer and copying the cell.
    for (int32_t i = 1; i <= source.GetCount(); ++i)
        source.CopyCellTo(i, *this);
    selection = source.selection;
    rows = source.rows;
    markedCell = 0;
    activeCell = 0;
    commonScale = 0;
    statsDirty = 1;
    // AppendCell set this for each cell copied above, so it is reset last to let the new list
    // start unmodified.
    modified = 0;
}

CShapesList::~CShapesList()
{
    Clear();
}

void CShapesList::Assign(const CShapesList& source)
{
    // Without this test Clear would drop the very cells that are about to be copied.
    if (&source == this)
        return;
    Clear();
    for (int32_t i = 1; i <= source.GetCount(); ++i)
        source.CopyCellTo(i, *this);
    selection = source.selection;
    source.rows.CopyExactlyTo(rows);
    defaultScale = source.defaultScale;
    threshold = source.threshold;
    inverted = source.inverted;
    activeCell = source.activeCell;
    SetModified();
}

void CShapesList::CopyCellsTo(CShapesList& destination, bool all) const
{
    Assert(destination.IsBorrowed() && &destination != this);
    destination.Clear();
    for (int32_t i = 1; i <= GetCount(); ++i)
        if (all || IsCellSelected(i))
            destination.AppendCell(GetCell(i));
    destination.rows = rows;
    destination.threshold = threshold;
    destination.inverted = inverted;
    destination.defaultScale = defaultScale;
}

void CShapesList::Clear()
{
    if (!borrowed)
        for (int32_t i = 1; i <= GetCount(); ++i)
            delete cells[i];
    if (GetCount() > 0)
        cells.RemoveItems(GetCount(), 1);
    selection.ClearAll();
    rows.RemoveAll();
    markedCell = 0;
    activeCell = 0;
    SetModified();
}

CShapesInfo* CShapesList::GetCell(int32_t index, bool* selected) const
{
    if (selected)
        *selected = IsCellSelected(index);
    return cells[index];
}

CShapesInfo* CShapesList::GetCellForChange(int32_t index)
{
    // The caller changes the cell through the returned pointer, which the list cannot observe, so
    // it counts as modified beforehand.
    SetModified();
    return cells[index];
}

void CShapesList::AppendPointer(CShapesInfo* cell)
{
    cells.Append(cell);
}

int32_t CShapesList::AppendCell(CShapesInfo* cell)
{
    AppendPointer(cell);
    SetModified();
    return GetCount();
}

int32_t CShapesList::AddCell(const PixRect& rect, const CPixMap& image, CPixMap* mask)
{
    PixRect r = rect;
    r.Normalize();
    PixRect clipped;
    if (!IntersectPixRect(r, image.Bounds(), clipped))
        return 0;
    return AppendCell(new CShapesInfo(clipped, 0, 0, 0, mask));
}

void CShapesList::RemoveCells(int32_t count, int32_t first)
{
    const int32_t total = GetCount();
    if (count <= 0 || first < 1 || first > total)
        return;
    // Trims the count to the cells that exist: with 5 cells, 9 from cell 4 on becomes 2.
    count = std::min(count, total - first + 1);
    if (count == total && first == 1) {
        selection.ClearAll();
        markedCell = 0;
        activeCell = 0;
    } else {
        // Positions in the bit set are the 0-based cell indexes.
        for (int32_t i = first; i + count <= total; ++i) {
            // With 5 cells, removing 2 from cell 2 on copies bit 3 to bit 1 and bit 4 to bit 2.
            // Going upward reads each bit before it is overwritten.
            if (selection.TestBit(i + count - 1))
                selection.SetBit(i - 1);
            else
                selection.ClearBit(i - 1);
        }
        const int32_t newCount = total - count;
        selection.ClearRange(newCount, newCount + count);
        // The index follows its cell: removing cells 2 and 3 turns 5 into 3, while 2 or 3 becomes
        // 0, meaning no active cell.
        if (activeCell >= first)
            activeCell = activeCell < first + count ? 0 : std::max(0, activeCell - count);
    }
    cells.RemoveItems(count, first);
    markedCell = 0;
    SetModified();
}

CShapesInfo* CShapesList::TakeCell(int32_t index)
{
    CShapesInfo* cell = cells[index];
    // The original belongs to another list, so the caller gets a copy. An owning list gives up the
    // pointer itself, which RemoveCells leaves undeleted.
    if (borrowed)
        cell = new (std::nothrow) CShapesInfo(*cell);
    RemoveCells(1, index);
    return cell;
}

void CShapesList::CopyCellTo(int32_t index, CShapesList& destination) const
{
    CShapesInfo* cell = cells[index];
    destination.AppendCell(destination.borrowed ? cell : new CShapesInfo(*cell));
}

void CShapesList::MoveCellTo(int32_t index, CShapesList& destination)
{
    CShapesInfo* cell = cells[index];
    if (!borrowed) {
        // A borrowed destination would not delete the cell and this list would have dropped it, so
        // the cell stays where it is.
        if (destination.borrowed)
            return;
        destination.AppendCell(cell);
    } else {
        destination.AppendCell(destination.borrowed ? cell : new CShapesInfo(*cell));
    }
    RemoveCells(1, index);
}

void CShapesList::TakeAllCells(CShapesList& source)
{
    if (&source == this)
        return;
    // An owning list cannot hand its cells to a borrowed one: nobody would own them.
    if (borrowed && !source.borrowed)
        return;
    if (!borrowed)
        for (int32_t i = 1; i <= GetCount(); ++i)
            delete cells[i];
    if (GetCount() > 0)
        cells.RemoveItems(GetCount(), 1);
    for (int32_t i = 1; i <= source.GetCount(); ++i) {
        CShapesInfo* cell = source.cells[i];
        // With equal ownership the pointer simply changes lists. Otherwise this list owns and the
        // source borrows, as the reverse was turned away above, so a copy is needed.
        AppendPointer(borrowed == source.borrowed ? cell : new CShapesInfo(*cell));
    }
    if (source.GetCount() > 0)
        source.cells.RemoveItems(source.GetCount(), 1);
    source.markedCell = 0;
    source.activeCell = 0;
    source.SetModified();
    SetModified();
}

void CShapesList::MergeTwoCells(int32_t a, int32_t b)
{
    if (a == b)
        return;
    // Both pointers are fetched before RemoveCells shifts the indexes, and the absorbed cell is
    // deleted only after Merge has read it and the list has dropped it.
    CShapesInfo* target = cells[a + 1];
    CShapesInfo* other = cells[b + 1];
    target->Merge(*other);
    RemoveCells(1, b + 1);
    if (!borrowed)
        delete other;
}

void CShapesList::SetCellSelected(int32_t index, bool selected)
{
    if (index < 1 || index > kSelectionBits)
        return;
    if (selected)
        selection.SetBit(index - 1);
    else
        selection.ClearBit(index - 1);
}

bool CShapesList::IsCellSelected(int32_t index) const
{
    return index >= 1 && index <= kSelectionBits && selection.TestBit(index - 1);
}

int32_t CShapesList::SelectCell(int32_t index, bool selected, CCellView* view)
{
    if (index < 1 || index > kSelectionBits || IsCellSelected(index) == selected)
        return 0;
    SetCellSelected(index, selected);
    // A bit may be set beyond the last cell, where there is nothing to repaint.
    if (view && index <= GetCount())
        InvalidateCell(index, view);
    if (selected)
        anchorCell = index;
    statsDirty = 1;
    return 1;
}

bool CShapesList::ClearSelection()
{
    const int32_t n = std::min(GetCount(), kSelectionBits);
    // Taken before the bits are cleared, and only over bits that belong to cells, so stray bits
    // past the count do not affect the answer.
    const bool any = n > 0 && !selection.IsEmpty(n);
    selection.ClearAll();
    statsDirty = 1;
    return any;
}

void CShapesList::InvertSelection()
{
    const int32_t n = std::min(GetCount(), kSelectionBits);
    for (int32_t i = 1; i <= n; ++i)
        SetCellSelected(i, !IsCellSelected(i));
    statsDirty = 1;
}

int32_t CShapesList::CountSelected() const
{
    const int32_t n = std::min(GetCount(), kSelectionBits);
    return n > 0 ? selection.CountBits(true, n) : 0;
}

void CShapesList::InvalidateCell(int32_t index, CCellView* view) const
{
    if (!view || index < 1 || index > GetCount())
        return;
    const CShapesInfo* cell = cells[index];
    PixRect r = cell->GetRect();
    r.Normalize();
    // Room for the corner handles, the inclusive right and bottom edges and
    // the baseline, computed in 64 bits and held to the 32-bit range.
    const int64_t grow = CellHitTolerance(view->CellViewZoom()) + 1;
    const int64_t base = TruncatedCoordinate(cell->baseline);
    auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    // The baseline's own pixel row is included: with top 10, bottom 30, baseline 35 and grow 4 the
    // area runs from 6 to 40. A baseline above the top extends the area upward instead.
    r = PixRect{clamp(int64_t(r.left) - grow), clamp(std::min<int64_t>(r.top, base) - grow),
                clamp(int64_t(r.right) + grow), clamp(std::max<int64_t>(r.bottom, base + 1) + grow)};
    view->InvalidateCellArea(r);
}
