#pragma once
// The result of separating an image into glyph cells: the cells in order, the
// text rows, the cell selection, the view's cursor indexes, the scale figures
// and the threshold settings of the separation. An owning list deletes the
// cells it drops; a borrowed list only holds pointers to another list's cells.
#include <cstdint>

#include "core/BitSet.h"
#include "core/TArray.h"
#include "imageimport/CShapesInfo.h"
#include "imageimport/ShapesCollections.h"
#include "pixmap/PixRect.h"
#include "pixmap/ThresholdSettings.h"

class CPixMap;
class CZoomView;

// The threshold record of a separation (level, mode, colour).
using SThresholdSettings = ThresholdSettings;
// The colour as a 0x00BBGGRR value and back.
uint32_t ThresholdColorRef(const SThresholdSettings& settings);
void SetThresholdColorRef(SThresholdSettings& settings, uint32_t colorRef);

class CShapesList
{
public:
    static constexpr int32_t kSelectionBits = 65536;

    explicit CShapesList(bool borrowed = false);
    CShapesList(const CShapesList& source, bool borrowed);
    CShapesList(const CShapesList&) = delete;
    CShapesList& operator=(const CShapesList&) = delete;
    virtual ~CShapesList();

    void Assign(const CShapesList& source);
    // The destination must be borrowed.
    void CopyCellsTo(CShapesList& destination, bool all) const;
    void Clear();

    int32_t GetCount() const { return cells.GetCount(); }
    bool IsBorrowed() const { return borrowed != 0; }
    bool IsEmpty() const { return cells.GetCount() == 0; }

    // Indexes run from 1 to the count and are not checked.
    CShapesInfo* GetCell(int32_t index, bool* selected = nullptr) const;
    CShapesInfo* GetCellForChange(int32_t index);
    int32_t AppendCell(CShapesInfo* cell);
    // A cell over the rectangle clipped to the image, taking the mask; answers
    // its index, or 0 (mask not taken) when the rectangle misses the image.
    int32_t AddCell(const PixRect& rect, const CPixMap& image, CPixMap* mask = nullptr);
    // Removes count cells from first on without deleting them.
    void RemoveCells(int32_t count, int32_t first);
    // Removes the cell and gives the caller one it owns (a copy from a
    // borrowed list; null when the copy cannot be made).
    CShapesInfo* TakeCell(int32_t index);
    void CopyCellTo(int32_t index, CShapesList& destination) const;
    void MoveCellTo(int32_t index, CShapesList& destination);
    void TakeAllCells(CShapesList& source);
    // 0-based indexes: cell a absorbs cell b, which goes.
    void MergeTwoCells(int32_t a, int32_t b);

    // Selection; indexes outside the bit set are ignored.
    void SetCellSelected(int32_t index, bool selected);
    bool IsCellSelected(int32_t index) const;
    int32_t SelectCell(int32_t index, bool selected, CZoomView* view = nullptr);
    bool ClearSelection();
    void InvertSelection();
    int32_t CountSelected() const;
    // Repaints the cell's area in the view.
    void InvalidateCell(int32_t index, CZoomView* view) const;

    void SetModified() { modified = 1; statsDirty = 1; }

    int32_t modified = 0;
    int32_t borrowed = 0;
    TArray<CShapesInfo*> cells;
    CRowList rows;
    BitSet selection{kSelectionBits};
    int32_t markedCell = 0;
    int32_t activeCell = 0;
    int32_t anchorCell = 0;
    double defaultScale = 100.0;
    double commonScale = 0;
    int32_t statsDirty = 1;
    SThresholdSettings threshold;
    int32_t inverted = 0;

private:
    void AppendPointer(CShapesInfo* cell);
};
