#pragma once
// CImgImportView: the editable view of an imported image. Besides the pixel
// editing of the editable view it holds the cells into which the image is
// separated, shows them over the image, edits them with undo, and keeps the
// document's modified flag and title in step with its edits.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/BitSet.h"
#include "editing/view/CEditableZoomView.h"
#include "imageimport/CShapesList.h"
#include "pixmap/PixRect.h"

class CCmdUI;
class CFontDocument;
class CImgImportDocument;
class COutlineContour;
class CShapesInfo;

// Tool ids of the cell tools.
constexpr int32_t kScaleToolId = 3315;
constexpr int32_t kCellSelectToolId = 3361;
constexpr int32_t kCellKnifeToolId = 3365;

// Layer commands of the view.
constexpr UINT kCmdShowGrid = 32959;
constexpr UINT kCmdShowOutline = 32960;
constexpr UINT kCmdShowBaseline = 32963;
constexpr UINT kCmdShowCells = 32966;
constexpr UINT kCmdShowMasks = 32967;

// Image menu commands.
constexpr UINT kCmdSeparateShapes = 32974;
constexpr UINT kCmdPlaceIntoFont = 32975;
constexpr UINT kCmdMergeCells = 32976;
constexpr UINT kCmdCellFromSelection = 32977;
constexpr UINT kCmdSelectionFromCell = 32978;
constexpr UINT kCmdSaveSeparation = 32979;
constexpr UINT kCmdLoadSeparation = 32980;
constexpr UINT kCmdDetectBoxes = 32983;
constexpr UINT kCmdAutoBaselines = 32984;
constexpr UINT kCmdBaselinesToBottom = 32985;
constexpr UINT kCmdAlignTop = 32986;
constexpr UINT kCmdAlignAuto = 32989;
constexpr UINT kCmdUpdateMasks = 32990;
constexpr UINT kCmdRemoveMasks = 32991;
constexpr UINT kCmdImageSize = 32992;
constexpr UINT kCmdCanvasSize = 32993;
constexpr UINT kCmdColorMode = 32994;
constexpr UINT kCmdCropBySelection = 33050;
constexpr UINT kCmdResetCellScales = 1227;
constexpr UINT kCmdScaleFromToolOptions = 1292;

// Edit commands.
constexpr UINT kCmdEditClear = 57632;
constexpr UINT kCmdEditCopy = 57634;
constexpr UINT kCmdEditCut = 57635;
constexpr UINT kCmdEditPaste = 57637;
constexpr UINT kCmdEditSelectAll = 57642;
constexpr UINT kCmdSelectInverse = 3405;
constexpr UINT kCmdDeselect = 3407;

// The question asked before an operation drops the cells.
constexpr int kStrLoseCells = 50448;
constexpr const char* kTextLoseCells =
    "All separation information will be lost after applying this operation.\n\nDo you want to continue?";

// Context menus of the view.
constexpr UINT kMenuImageSelectionContext = 318;
constexpr UINT kMenuImageContext = 319;

// The query of a font window that took dropped cells: place them.
constexpr WPARAM kDragQueryPlaceCells = 1010;

// Key flags of a cell edit that keeps a copy of the old cell.
constexpr uint16_t kKeysCtrlAlt = 0x900;

// Asks for a separation-info file: to save (proposed name without its
// extension) or to open; an empty path when cancelled. Tests replace it.
using SeparationFileChooser = std::function<std::filesystem::path(bool save, const std::string& proposedName)>;
void SetSeparationFileChooser(SeparationFileChooser chooser);

// A message of the image window with the program's caption: the stop icon
// for an error, else the exclamation.
void ShowImageWindowMessage(const std::string& text, bool error);

class CImgImportView : public CEditableZoomView, public CCellView
{
public:
    CImgImportView();
    ~CImgImportView() override;

    // ---- what the shapes list asks of its view ----
    int32_t CellViewZoom() const override { return GetZoom(); }
    void InvalidateCellArea(const PixRect& imageRect) override { InvalidateImageRect(imageRect); }

    // ---- the document and the cells ----
    CImgImportDocument* GetDocument() const { return m_document; }
    void SetDocument(CImgImportDocument* document) { m_document = document; }
    CShapesList& GetShapesList() { return m_shapes; }
    const CShapesList& GetShapesList() const { return m_shapes; }
    bool HasCells() const { return !m_shapes.IsEmpty(); }

    // ---- layer switches ----
    bool GetShowCells() const { return m_showCells != 0; }
    bool GetShowBaselines() const { return m_showBaselines != 0; }
    bool GetShowMasks() const { return m_showMasks != 0; }
    bool GetShowOutline() const { return m_showOutline != 0; }

    // ---- hooks of the editable and zoom views ----
    void ReadBackgroundSettings() override;
    void OnUpdateBackgroundCommand(CCmdUI* cmdUI) override;
    int OnBackgroundCommand(UINT id) override;
    void SetImage(CPixMap* image, int32_t originX, int32_t originY, int redraw, int owns) override;
    // An imported image keeps its pixels when it is attached.
    void FillNewImage(const PixRect& bounds) override;
    int ShowsOutline() override;
    int SupportsOutline() override;
    void DrawAfterImage(CDrawCanvas& canvas, const CRect& clip, const CRect& viewRect,
                        const PixRect& imageRect) override;
    // The cells over the painted image: tint and frame (frames), corner
    // handles of the active cell, baselines with end handles, the outline of
    // each cell's mask in the "CellMask" colour (masks); while the selected
    // cells are dragged out (highlight) they show a green double frame.
    void DrawCells(CDrawCanvas& canvas, const CRect& clip, bool frames, bool baselines, bool masks, bool highlight);
    // The green double frame of every selected cell.
    void DrawSelectionFrames(CDrawCanvas& canvas);
    // The marker of the marked cell (none for 0): a grey square inverted
    // over the cell's centre.
    void DrawMarkedCell(CDrawCanvas& canvas);
    void SetMarkedCell(int32_t index);
    int32_t GetMarkedCell() const { return m_shapes.markedCell; }
    void GetOutlineColor(uint8_t rgb[3]) override;
    int GetOutlineStyle() override;
    void OnContextMenu(int32_t x, int32_t y) override;
    // The image's size changed (an image action of a non-zero kind): the
    // cells go and the rulers repaint.
    void RefreshOverlays() override;
    // The Scale tool's bar is kept in view when the view scrolls, zooms or resizes.
    void OnViewScrolled(int32_t dx, int32_t dy, int flags) override;
    void OnZoomChanged(int32_t zoom) override;
    void OnSize(UINT type, int cx, int cy);
    void SetImageDirty(int dirty) override;
    UndoOperation* MakeImageUndoOperation(int kind) override;
    CStEditTool* CreateCustomTool(int32_t id) override;
    bool OnToolHotKey(UINT key) override;
    void SelectAll() override;
    void SelectInverse() override;
    void Cut() override;
    void Copy() override;
    void Paste() override;
    void Erase() override;
    void OnUpdateSelectAll(CCmdUI* cmdUI) override;
    void OnUpdateSelectionCommand(CCmdUI* cmdUI) override;
    void OnUpdatePaste(CCmdUI* cmdUI) override;
    // EPS or AI data on the clipboard (and no pixels) pasted as a floating
    // selection at its proposed size; false when there was none to paste.
    bool PasteEPS();

    // ---- the view's own hooks ----
    // Marks the view (and, when setting, the document) modified.
    virtual void SetModified(bool modified);
    // The document's title changed: it is shown again.
    virtual void OnTitleChanged();
    // With ask and cells present, asks before the cells are lost; only Yes
    // answers true. Without cells (or without ask) true.
    virtual bool ConfirmLosingCells(bool ask);
    virtual void OnImageResized();
    // The cell commands.
    virtual void SetScaleFromToolOptions();
    virtual void OnUpdateAlwaysEnabled(CCmdUI* cmdUI);
    void OnUpdateImageCommandRange(CCmdUI* cmdUI);
    virtual void ResetCellScales();
    virtual void AutoBaselines();
    virtual void DetectBoundingBoxes();
    virtual void AlignBaselines(UINT id);
    virtual void BaselinesToCellBottom();
    // The common baseline of selected cells: type 0 the smallest, 1 the mean
    // (ceil(mean - 0.5)), 2 the largest, 3 the row found in the image over
    // the bounding box of the cells. No baselines: 0.
    static double AlignedBaseline(int type, const std::vector<double>& baselines, const CPixMap* image,
                                  const PixRect& box);

    // A cell tool (Cell Select, Cell Knife or Scale) is current.
    bool IsCellToolActive() const;

    // ---- cell operations (undo records pushed first when asked) ----
    void PushCellUndo(int32_t index);
    void PushCellsUndo();
    void PushCellsInfoUndo();
    void SetActiveCell(int32_t index);
    void UpdateActiveCell();
    // Answers the new cell's index (0 when none was made).
    int32_t AddCellFromRect(const PixRect& rect, bool undo, bool select);
    void SetCellRect(int32_t cell, uint16_t keyFlags, PixRect rect, bool resetMask, bool undo);
    void MoveSelectedCells(uint16_t keyFlags, int32_t dx, int32_t dy, bool resetMask, bool undo);
    void SetCellBaseline(int32_t cell, double y, bool undo);
    void MergeSelectedCells(bool undo);
    // Cuts the cells the open polyline crosses into their pieces.
    void CutCellsAlong(const std::vector<PixPoint>& line, bool undo);
    void DeleteSelectedCells(bool undo);
    void TakeSelectedCells(CShapesList& list);
    void CopySelectedCells(CShapesList& list) const;
    void SetScale(double scale, bool undo);
    // The tool options take the scale last given to the cells.
    void ShowCellScale();
    // Mode 0: the cell under the point alone; 1: toggles it; 2: deselects it.
    void SelectCellAt(const PixPoint& point, int32_t mode);
    // Mode 0: exactly the cells touching the region; 1: those whose state
    // differs from the snapshot; 2: the snapshot's cells that don't touch it.
    void SelectCellsInRegion(const PixRect& region, int32_t mode);
    // The snapshot the region modes compare with.
    void TakeSelectionSnapshot() { m_selectionSnapshot = m_shapes.selection; }
    // ---- cells moved and dragged out by the Cell Select tool ----
    void SetCellDrag(bool on) { m_cellDrag = on ? 1 : 0; }
    bool IsCellDragging() const { return m_cellDrag != 0; }
    void StartCellDrag(const PixPoint& start, int32_t hitCell)
    {
        m_cellDrag = 1;
        m_cellDragStart = start;
        m_dragHit = hitCell;
    }
    int32_t GetDragHitCell() const { return m_dragHit; }
    // Starts the drag of the selected cells (kind 1006) at a client point.
    void BeginCellsDrag(int32_t x, int32_t y);
    // The view is the source of a drag of cells.
    bool IsDraggingCells() const;
    void ShowDropFeedback(int x, int y) override;
    void HideDropFeedback(int x, int y) override;
    // The cell of the selection whose baseline is under the point, 0 when none.
    int32_t FindBaselineAt(const PixPoint& point) const;
    void MoveCellBaselines(double value, int32_t index, bool relative);

    // Refits the Scale tool's bar when that tool is current.
    void RefreshScaleTool();
    // Keeps the Scale tool's bar in view when that tool is current.
    void KeepScaleBarVisible();
    // The cell under an image point (last drawn first), 0 when none.
    int32_t FindCellAt(const PixPoint& point) const;

    // ---- commands ----
    void OnCellCommand(UINT id);
    // The cell tools' commands choose the tool.
    void OnCellToolCommand(UINT id);
    void OnLayerCommand(UINT id);
    void OnUpdateCellCommand(CCmdUI* cmdUI);
    void MakeCellFromSelection();
    // Separate Shapes: the dialog of the image's depth, then the separation
    // of the whole image into the cells (with undo).
    void SeparateShapes();
    // Place into Font: the cells (all, or the selected ones) become glyphs
    // of an open font or of a new one.
    void PlaceIntoFont();
    void SaveSeparationInfo();
    void LoadSeparationInfo();
    // The selected cells (their masks, else their rectangles) become the image selection.
    void MakeSelectionFromCells();
    // Image Size, Canvas Size and Color Mode.
    void RunImageCommand(UINT id);
    void CropBySelection();
    void RemoveCellMasks();
    void UpdateCellMasks();

    // A font window took dropped cells (query 1010, the chart as parameter):
    // they are placed from its drop cell on and selected there; other
    // queries go to the editable view. Answers the number placed.
    LRESULT OnCellDragInfo(WPARAM query, LPARAM parameter);
    // The selected cells (all when none is selected) become glyphs of the
    // font for the font-window cells from firstCell on, as one undo step.
    // Answers the number of cells placed.
    int32_t PlaceCellsIntoFont(CFontDocument& document, int32_t firstCell);

    // Invalidates the whole view.
    void InvalidateView() { InvalidateClient(0); }

    DECLARE_MESSAGE_MAP()

protected:
    // One cell's mask outline (its frame built on first use).
    void DrawCellMask(CDrawCanvas& canvas, const CRect& clip, CShapesInfo& cell, COLORREF colour);
    // The view rectangle of a cell's marker (empty for no cell).
    RECT MarkerRect(int32_t index);

    CShapesList m_shapes{false};
    CImgImportDocument* m_document = nullptr;
    int32_t m_cellDrag = 0;
    PixPoint m_cellDragStart{0, 0};
    int32_t m_showCells = 1;
    int32_t m_showBaselines = 0;
    int32_t m_showMasks = 1;
    int32_t m_showOutline = 0;
    int32_t m_dragHit = 0;
    BitSet m_selectionSnapshot{CShapesList::kSelectionBits};
};
