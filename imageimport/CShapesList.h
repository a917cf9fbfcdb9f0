#pragma once
// The result of separating an image into glyph cells: the cells in order, the
// text rows, the cell selection, the view's cursor indexes, the scale figures
// and the threshold settings of the separation. An owning list deletes the
// cells it drops; a borrowed list only holds pointers to another list's cells.
#include <cstdint>
#include <vector>

#include "core/BitSet.h"
#include "core/TArray.h"
#include "imageimport/CShapesInfo.h"
#include "imageimport/ShapesCollections.h"
#include "imageimport/separation/CCellView.h"
#include "imageimport/separation/PlacementRecords.h"
#include "pixmap/PixRect.h"
#include "pixmap/ThresholdSettings.h"

class COutlineContour;
class CPixMap;
class LStream;
struct AutosplitOptions;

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
    int32_t SelectCell(int32_t index, bool selected, CCellView* view = nullptr);
    bool ClearSelection();
    void InvertSelection();
    int32_t CountSelected() const;
    // Repaints the cell's area in the view.
    void InvalidateCell(int32_t index, CCellView* view) const;

    void SetModified() { modified = 1; statsDirty = 1; }

    // ---- text rows and reading order ----
    // A 1-bit mask over the rectangle with every cell's rectangle (shrunk by
    // one on each side when larger than 1 x 1) filled; the caller owns it.
    CPixMap* MakeCellsMask(const PixRect& rect) const;
    // The typical cell height, or 0 when there is none.
    int32_t AverageCellHeight() const;
    // Orientation 1: rows of text across the image; 0: columns read downward,
    // measured on a mask whose x and y are exchanged.
    void DetectRows(const CPixMap& mask, int32_t orientation);
    void AssignRows(int32_t orientation);
    // Detects the rows on the cells' mask when an image is given, then puts
    // the cells into reading order, keeping their selection.
    void SortCells(const CPixMap* image, int32_t orientation);

    // ---- finishing, baselines and scale ----
    // Merges pieces (areas method), orders the cells, sets baselines (when
    // the separator left them open) and a common scale.
    void FinishSeparation(const CPixMap& mask, bool areasMethod, int32_t separatorResult,
                          const AutosplitOptions& options);
    // Merges overlapping and stacked cells until no pair is left to merge.
    void MergeCells(const CPixMap& image, const AutosplitOptions& options);
    // Merges the pairs (0-based indexes) in order, each later pair following
    // the indexes the earlier merges changed; answers whether any merged.
    bool MergeCellPairs(std::vector<INTERSECTINGCELLPAIR>& pairs);
    void DetectRowBaseline(int32_t rowIndex, int32_t firstRow, int32_t endRow, bool selectedOnly,
                           const CPixMap& image);
    void DetectBaselines(const CPixMap& image);
    void ResetBaselines();
    // Reduces the image to a mask with the list's threshold, then orders the
    // cells and detects their baselines on it.
    void RedetectBaselines(const CPixMap& image);
    // Refines each row's baseline from the image's outline (in units of
    // outlineScale pixels per em): the mean height of the outline points
    // within a pixel of the row's baseline, once fitted to the row's box.
    void CreateGlobalBaselines(const COutlineContour& outline, double outlineScale);
    double AverageHeightScale(bool selectedOnly) const;
    void SetScale(double value);
    double CommonScale();
    void ResetScales();

    // ---- cell editing ----
    void SplitCell(int32_t index, bool alongRow, int32_t x, int32_t y, const CPixMap& image);
    // Cuts the cells that the open polyline crosses into their pieces.
    void CutCells(const PixPoint* points, int32_t count, const CPixMap& image);
    // A new cell (owned by the caller) covering every cell; null without cells.
    CShapesInfo* MakeUnionCell() const;
    int32_t FitCellsToContent(const CPixMap* image, CCellView* view);
    void DropCellMasks(CCellView* view);
    void MakeCellMasks(const CPixMap& image, CCellView* view);
    // The baselines of the selected cells (without a selection, of cell
    // index) become value, or move by it when relative; answers whether a
    // baseline was set.
    bool MoveBaselines(double value, int32_t index, bool relative, CCellView* view);
    // The first cell of the selection (all cells without one) whose baseline
    // lies within the tolerance of the point over the cell's width; 0 when none.
    int32_t FindCellHandleAt(const PixPoint& point, int32_t tolerance) const;
    // Whether the operations on the selection act on cell i.
    bool ActsOn(int32_t index) const;
    // Fills the destination, an owning list, with copies of the cells to
    // place (the selected ones, or all; without cells one over the whole
    // image) in reading order and answers one record per cell, whose masks
    // belong to the destination.
    std::vector<SPlacedCell> GetPlacementRecords(const CPixMap& image, bool all, int32_t startCode,
                                                 CShapesList& destination, double& meanScale,
                                                 int32_t orientation = 1) const;

    // ---- streams ----
    // The separation-info stream: the list with every cell, its mask and the rows.
    void Write(LStream& stream) const;
    void Read(LStream& stream);
    // The separation-settings stream: settings and per-cell numbers only.
    void WriteInfo(LStream& stream) const;
    void ReadInfo(LStream& stream);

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
