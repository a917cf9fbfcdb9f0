/*
 * Lets the user cut an image into cells and edit them, on top of the pixel editing of the base
 * view. Commands arrive through the message map and end in methods that usually record undo state,
 * change m_shapes, repaint, refit the scale bar and mark the document modified, in that order. The
 * undo record copies the state when it is made, so it has to come before the change. Cell indexes
 * start at 1, and 0 means no cell. Edit commands such as Select All or Delete act on cells while a
 * cell tool is active and on pixels otherwise. Cells describe one particular image, so a new image
 * or a new size empties the list.
 */
#include "imageimport/CImgImportView.h"

#include <algorithm>
#include <memory>

#include <QPoint>

#include "app/AppShell.h"
#include "app/StringTable.h"
#include "core/AppServices.h"
#include "core/CCmdUI.h"
#include "core/Rounding.h"
#include "editing/actions/CImageActions.h"
#include "editing/tools/CStEditTool.h"
#include "editing/view/CEZVFullImageTarget.h"
#include "editing/view/CImageReplaceTarget.h"
#include "editing/tools/CToolOptions.h"
#include "editing/zoom/CZoomScroller.h"
#include "imageimport/CCellKnifeTool.h"
#include "imageimport/CCellSelectTool.h"
#include "imageimport/CImgImportDocument.h"
#include "imageimport/CImgImportUndoOperations.h"
#include "imageimport/CScaleTool.h"
#include "imageimport/CShapesInfo.h"
#include "imageimport/separation/SeparationRun.h"
#include "pixmap/CPixMap.h"
#include "platform/CContextMenuManager.h"
#include "platform/CToolBarKit.h"
#include "ui/canvas/CDrawCanvas.h"

namespace {

IAppShell* App() { return IAppShell::Get(); }

// Edges are half-open, so rectangles that merely share an edge do not touch: with one ending at 10
// and the next starting at 10, the test 10 < 10 fails.
bool RectsTouch(const PixRect& a, const PixRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Puts the edges in order, since a rectangle dragged up or to the left arrives reversed: left 30,
// right 10 becomes left 10, right 30.
PixRect Normalized(PixRect r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

// The target of Image Size and Canvas Size: the whole image, with a floating
// selection committed first.
class CImgResizeTarget : public CEZVFullImageTarget
{
public:
    explicit CImgResizeTarget(CEditableZoomView* view) : CEZVFullImageTarget(view, true) {}
    void BeginAction(int kind) override
    {
        if (m_view)
            m_view->SaveSelectionUndo();
        CEZVFullImageTarget::BeginAction(kind);
    }
};


} // namespace

// A range entry sends each id between its two ends to one handler, so the order of the command ids
// matters. An id in a cell range without a case of its own is ignored by OnCellCommand and
// disabled by OnUpdateCellCommand.
BEGIN_MESSAGE_MAP(CImgImportView, CEditableZoomView)
    ON_WM_SIZE()
    ON_COMMAND_RANGE(kCmdShowGrid, kCmdShowOutline, OnLayerCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdShowGrid, kCmdShowOutline, OnUpdateBackgroundCommand)
    ON_COMMAND_RANGE(kCmdShowBaseline, kCmdShowBaseline, OnLayerCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdShowBaseline, kCmdShowBaseline, OnUpdateBackgroundCommand)
    ON_COMMAND_RANGE(kCmdShowCells, kCmdShowMasks, OnLayerCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdShowCells, kCmdShowMasks, OnUpdateBackgroundCommand)
    ON_COMMAND(kCmdEditSelectAll, SelectAll)
    ON_UPDATE_COMMAND_UI(kCmdEditSelectAll, OnUpdateSelectAll)
    ON_COMMAND(kCmdSelectInverse, SelectInverse)
    ON_UPDATE_COMMAND_UI(kCmdSelectInverse, OnUpdateSelectionCommand)
    ON_COMMAND(kCmdEditCopy, Copy)
    ON_UPDATE_COMMAND_UI(kCmdEditCopy, OnUpdateCellCommand)
    ON_COMMAND(kCmdEditCut, Cut)
    ON_UPDATE_COMMAND_UI(kCmdEditCut, OnUpdateCellCommand)
    ON_COMMAND(kCmdEditClear, Erase)
    ON_COMMAND(kCmdEditPaste, Paste)
    ON_UPDATE_COMMAND_UI(kCmdEditPaste, OnUpdatePaste)
    ON_COMMAND_RANGE(kCmdDeselect, kCmdDeselect, OnCellCommand)
    ON_UPDATE_COMMAND_UI(kCmdDeselect, OnUpdateSelectionCommand)
    ON_COMMAND_RANGE(kCmdSeparateShapes, kCmdPlaceIntoFont, OnCellCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdSeparateShapes, kCmdPlaceIntoFont, OnUpdateCellCommand)
    ON_COMMAND_RANGE(kCmdSaveSeparation, kCmdLoadSeparation, OnCellCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdSaveSeparation, kCmdLoadSeparation, OnUpdateCellCommand)
    ON_COMMAND_RANGE(kCmdMergeCells, kCmdSelectionFromCell, OnCellCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdMergeCells, kCmdSelectionFromCell, OnUpdateCellCommand)
    ON_COMMAND_RANGE(kCmdDetectBoxes, kCmdRemoveMasks, OnCellCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdDetectBoxes, kCmdRemoveMasks, OnUpdateCellCommand)
    ON_COMMAND_RANGE(kCmdImageSize, kCmdColorMode, RunImageCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kCmdImageSize, kCmdColorMode, OnUpdateImageCommandRange)
    ON_COMMAND_RANGE(kCmdCropBySelection, kCmdCropBySelection, OnCellCommand)
    ON_UPDATE_COMMAND_UI(kCmdCropBySelection, OnUpdateCellCommand)
    ON_COMMAND_RANGE(kCmdResetCellScales, kCmdResetCellScales, OnCellCommand)
    ON_UPDATE_COMMAND_UI(kCmdResetCellScales, OnUpdateCellCommand)
    ON_COMMAND_RANGE(kCmdScaleFromToolOptions, kCmdScaleFromToolOptions, OnCellCommand)
    ON_UPDATE_COMMAND_UI(kCmdScaleFromToolOptions, OnUpdateAlwaysEnabled)
    ON_MESSAGE(WM_DRAG_INFO, OnCellDragInfo)
    ON_COMMAND_RANGE(kCellSelectToolId, kCellSelectToolId, OnCellToolCommand)
    ON_COMMAND_RANGE(kScaleToolId, kScaleToolId, OnCellToolCommand)
    ON_UPDATE_COMMAND_UI(kScaleToolId, OnUpdateToolCommand)
    ON_COMMAND_RANGE(kCellKnifeToolId, kCellKnifeToolId, OnCellToolCommand)
    ON_UPDATE_COMMAND_UI(kCellSelectToolId, OnUpdateToolCommand)
    ON_UPDATE_COMMAND_UI(kCellKnifeToolId, OnUpdateToolCommand)
END_MESSAGE_MAP()

CImgImportView::CImgImportView() = default;

CImgImportView::~CImgImportView()
{
    // The document holds a plain pointer to this view. Clearing it keeps the document from calling
    // into a destroyed view.
    if (m_document)
        m_document->SetView(nullptr);
}

// ---------------------------------------------------------------- layers

void CImgImportView::ReadBackgroundSettings()
{
    CEditableZoomView::ReadBackgroundSettings();
    if (IAppShell* app = App()) {
        // The layer flags are reduced to 0 or 1, because they are later toggled, shown as check
        // marks and written to the profile as they stand.
        const SAppOptions& o = app->Options();
        SetShowGrid(o.ShowGrid != 0);
        m_showOutline = o.EditorShowOutline ? 1 : 0;
        m_showBaselines = o.GlyphBaseline ? 1 : 0;
        m_showCells = o.ShowCells ? 1 : 0;
        m_showMasks = o.ShowMask ? 1 : 0;
    }
}

void CImgImportView::OnUpdateBackgroundCommand(CCmdUI* cmdUI)
{
    int check = -1;
    switch (cmdUI->m_nID) {
    case kCmdShowGrid: check = GetShowGrid() ? 1 : 0; break;
    case kCmdShowOutline: check = m_showOutline; break;
    case kCmdShowBaseline: check = m_showBaselines; break;
    case kCmdShowCells: check = m_showCells; break;
    case kCmdShowMasks: check = m_showMasks; break;
    // Other ids are left wholly to the base class; the return keeps the lines below from
    // overriding its decision.
    default: CEditableZoomView::OnUpdateBackgroundCommand(cmdUI); return;
    }
    cmdUI->Enable(true);
    cmdUI->SetCheck(check ? 1 : 0);
}

// Flips one layer flag, keeps it for this run and the next, and repaints. Returns 1 for the ids
// handled here and the base class's answer for the rest.
int CImgImportView::OnBackgroundCommand(UINT id)
{
    IAppShell* app = App();
    // Writes the value both to the running options, through the reference, and to the profile.
    // Without an application the toggle still works for this view but is not remembered.
    auto store = [app](const char* section, const char* key, int32_t& option, int32_t value) {
        if (!app)
            return;
        option = value;
        app->ProfileApp().WriteProfileInt(section, key, value);
    };
    // Gives the reference parameter something to bind to when there are no options; store returns
    // before writing to it in that case.
    int32_t dummy = 0;
    SAppOptions* o = app ? &app->Options() : nullptr;
    switch (id) {
    case kCmdShowGrid:
        SetShowGrid(!GetShowGrid());
        store("Editor", "ShowGrid", o ? o->ShowGrid : dummy, GetShowGrid() ? 1 : 0);
        break;
    case kCmdShowOutline:
        m_showOutline = !m_showOutline;
        store("Editor", "ShowOutline", o ? o->EditorShowOutline : dummy, m_showOutline);
        break;
    case kCmdShowBaseline:
        m_showBaselines = !m_showBaselines;
        store("Editor", "GlyphBaseline", o ? o->GlyphBaseline : dummy, m_showBaselines);
        break;
    case kCmdShowCells:
        m_showCells = !m_showCells;
        store("ImageImport", "ShowCells", o ? o->ShowCells : dummy, m_showCells);
        break;
    case kCmdShowMasks:
        m_showMasks = !m_showMasks;
        store("ImageImport", "ShowMask", o ? o->ShowMask : dummy, m_showMasks);
        break;
    default: return CEditableZoomView::OnBackgroundCommand(id);
    }
    InvalidateView();
    return 1;
}

// ---------------------------------------------------------------- image hooks

void CImgImportView::SetImage(CPixMap* image, int32_t originX, int32_t originY, int redraw, int owns)
{
    CEditableZoomView::SetImage(image, originX, originY, redraw, owns);
    // The cells belong to the image just replaced, so they go with it. This makes no undo record;
    // a caller that wants them back must record them beforehand.
    m_shapes.Clear();
}

void CImgImportView::FillNewImage(const PixRect&) {}

int CImgImportView::ShowsOutline() { return m_showOutline; }

int CImgImportView::SupportsOutline() { return 1; }

void CImgImportView::DrawAfterImage(CDrawCanvas& canvas, const CRect& clip, const CRect& viewRect,
                                    const PixRect& imageRect)
{
    CEditableZoomView::DrawAfterImage(canvas, clip, viewRect, imageRect);
    // Later calls paint over earlier ones: the base overlays, then the cells, the marked cell and
    // finally the scale bar, which is drawn only while the scale tool is current.
    DrawCells(canvas, clip, m_showCells != 0, m_showBaselines != 0, m_showMasks != 0, IsDraggingCells());
    DrawMarkedCell(canvas);
    if (auto* scale = dynamic_cast<CScaleTool*>(GetCurrentTool()))
        scale->DrawBar(canvas);
}

void CImgImportView::GetOutlineColor(uint8_t rgb[3])
{
    // The option keeps red in the lowest byte. The fallback 0x0000AF thus gives red 175, green 0
    // and blue 0, a dark red rather than a blue.
    const uint32_t c = App() ? uint32_t(App()->Options().Contour) : 0x0000AFu;
    rgb[0] = uint8_t(c & 0xFF);
    rgb[1] = uint8_t((c >> 8) & 0xFF);
    rgb[2] = uint8_t((c >> 16) & 0xFF);
}

int CImgImportView::GetOutlineStyle() { return App() ? App()->Options().OutlineStyle : 0; }

namespace {
// The image window's context menus: with a selection and without one.
const MENUITEMDEF kImageSelectionContextMenu[] = {
    {0, 0, "Selection"},
    {1, 57635, "Cu&t"},
    {1, 57634, "&Copy"},
    {1, 57637, "&Paste"},
    {1, 57632, "&Delete"},
    {1, 0, nullptr},
    {1, 3405, "Select In&verse"},
    {1, 3407, "Deselect"},
    {1, 3409, "&Fill Selection"},
    {1, 0, nullptr},
    {1, 32977, "Ma&ke Cell from Selection"},
    {1, 32990, "&Update With Selection"},
    {1, 33050, "Crop b&y Selection"},
    {-1, 0, nullptr},
};
const MENUITEMDEF kImageContextMenu[] = {
    {0, 0, "Image"},
    {1, 57637, "&Paste"},
    {1, 57642, "Select &All"},
    {1, 0, nullptr},
    {1, 32974, "&Separate Shapes..."},
    {1, 32975, "&Place into Font..."},
    {1, 32976, "&Merge Cells"},
    {1, 32978, "M&ake Selection from Cell"},
    {1, 32991, "&Remove"},
    {1, 0, nullptr},
    {1, 32983, "&Detect Bounding Boxes"},
    {1, 32984, "&Auto-Baselines"},
    {1, 0, nullptr},
    {1, 32992, "&Image Size..."},
    {1, 32993, "Canvas Si&ze..."},
    {1, 32994, "&Color Mode..."},
    {-1, 0, nullptr},
};
} // namespace

void CImgImportView::OnContextMenu(int32_t x, int32_t y)
{
    CContextMenuManager::RegisterMenuResource(kMenuImageSelectionContext, kImageSelectionContextMenu);
    CContextMenuManager::RegisterMenuResource(kMenuImageContext, kImageContextMenu);
    IAppShell* app = App();
    CMDIFrameWnd* main = app ? app->MainFrame() : nullptr;
    if (!main || !app->ToolBarKit())
        return;
    // The point comes in relative to this window, while the popup is placed in screen coordinates.
    CPoint p{x, y};
    ClientToScreen(&p);
    const UINT menu = HasSelection() ? kMenuImageSelectionContext : kMenuImageContext;
    CFrameWnd* frame = GetParentFrame();
    app->ToolBarKit()->ContextMenus().ShowPopupMenu(menu, QPoint(p.x, p.y), frame ? frame : main);
}

// This goes through the resize handling, so a call empties the cell list as well as redrawing the
// rulers.
void CImgImportView::RefreshOverlays() { OnImageResized(); }

// Cell rectangles are in image coordinates and no longer fit once the size has changed, so the
// cells are dropped. No undo record is made here; CropBySelection, for one, records the image and
// cells before it gets to this point.
void CImgImportView::OnImageResized()
{
    if (!m_shapes.IsEmpty())
        m_shapes.Clear();
    if (CZoomScroller* scroller = GetScroller()) {
        scroller->InvalidateRuler(true);
        scroller->InvalidateRuler(false);
    }
}

void CImgImportView::SetImageDirty(int dirty)
{
    CEditableZoomView::SetImageDirty(dirty);
    // Only the change to dirty is passed on. A clean image does not make the document clean, since
    // the cells may have changed too.
    if (dirty)
        SetModified(true);
}

CEditableZoomView::UndoOperation* CImgImportView::MakeImageUndoOperation(int kind)
{
    // A nonzero kind records the cells along with the image, so that undoing the change brings
    // back both. Kind 0 leaves the cells out and uses the base record.
    if (kind != 0)
        return new CImgImportFullImageOperation(this);
    return CEditableZoomView::MakeImageUndoOperation(kind);
}

CStEditTool* CImgImportView::CreateCustomTool(int32_t id)
{
    switch (id) {
    case kCellSelectToolId: return new CCellSelectTool(this, id);
    case kScaleToolId: return new CScaleTool(this);
    case kCellKnifeToolId:
        // The knife starts without selected cells. ClearSelection reports whether there was
        // anything to clear, which saves a needless repaint.
        if (m_shapes.ClearSelection())
            InvalidateView();
        return new CCellKnifeTool(this);
    default: return nullptr;
    }
}

void CImgImportView::OnCellToolCommand(UINT id)
{
    if (GetImage())
        SelectTool(int32_t(id));
}

// ---------------------------------------------------------------- cell drags

void CImgImportView::BeginCellsDrag(int32_t x, int32_t y)
{
    // A chart marks as many cells as are dragged: offset 0, cells 1 to n.
    SetDragKindField(kCellsDragKind);
    // The drag slots are pointers, but here they carry plain numbers that must not be
    // dereferenced. They are filled before BeginDrag starts the drag. With 3 cells selected the
    // last slot holds 3; with none it holds 1, so the count is never zero.
    SetDragData(0, nullptr);
    SetDragData(1, reinterpret_cast<void*>(intptr_t(1)));
    SetDragData(2, reinterpret_cast<void*>(intptr_t(std::max(1, m_shapes.CountSelected()))));
    BeginDrag(x, y);
}

bool CImgImportView::IsDraggingCells() const { return IsDragging() && GetDragKindValue() == kCellsDragKind; }

// Only asks for a repaint of the selected cells. The look comes from DrawAfterImage, which tells
// DrawCells whether cells are being dragged, and so hiding the feedback can run the very same
// code.
void CImgImportView::ShowDropFeedback(int, int)
{
    for (int32_t i = 1; i <= m_shapes.GetCount(); ++i)
        if (m_shapes.IsCellSelected(i))
            m_shapes.InvalidateCell(i, this);
}

void CImgImportView::HideDropFeedback(int x, int y) { ShowDropFeedback(x, y); }

int32_t CImgImportView::FindBaselineAt(const PixPoint& point) const
{
    return m_shapes.FindCellHandleAt(point, CellHitTolerance(GetZoom()));
}

void CImgImportView::MoveCellBaselines(double value, int32_t index, bool relative)
{
    m_shapes.MoveBaselines(value, index, relative, this);
}

bool CImgImportView::OnToolHotKey(UINT) { return false; }

// ---------------------------------------------------------------- modified and title

void CImgImportView::SetModified(bool modified)
{
    // A false value is ignored: the view can mark its document modified but cannot mark it
    // unmodified.
    if (modified && m_document)
        m_document->SetModified(true);
}

void CImgImportView::OnTitleChanged()
{
    if (m_document)
        m_document->UpdateTitle();
    InvalidateView();
}

void ShowImageWindowMessage(const std::string& text, bool error)
{
    ShowMessageBox(0, text, kStrCaption, kMbOk | (error ? kMbIconStop : kMbIconExclamation));
}

// Returns true when the caller may go on: asking was not wanted, there are no cells to lose, or
// the user said yes. It removes nothing itself.
bool CImgImportView::ConfirmLosingCells(bool ask)
{
    if (!ask || m_shapes.IsEmpty())
        return true;
    std::string text = LoadAppStringOrEmpty(kStrLoseCells);
    // The built-in wording is used when the string table has no entry.
    if (text.empty())
        text = kTextLoseCells;
    return AnsweredYes(ShowMessageBox(0, text, kStrCaption, kMbYesNo | kMbIconExclamation));
}

// ---------------------------------------------------------------- cell operations

bool CImgImportView::IsCellToolActive() const
{
    // This test decides whether the edit commands and their menu states concern cells or pixels.
    // Having no tool counts as id 0 and gives false.
    const CStEditTool* tool = GetCurrentTool();
    const int32_t id = tool ? tool->GetToolId() : 0;
    return id == kCellSelectToolId || id == kCellKnifeToolId || id == kScaleToolId;
}

// Enough for a change that stays within one existing cell. It finds its cell by index, so it
// cannot bring back a removed cell.
void CImgImportView::PushCellUndo(int32_t index) { AddUndoOperation(new CShapeOperation(this, index)); }

// Needed whenever cells are added, removed, or changed in their bounds or masks in numbers, since
// it keeps complete cells.
void CImgImportView::PushCellsUndo() { AddUndoOperation(new CShapesOperation(this)); }

// The light record: settings, rows, and the baseline, width, scale and row of each cell. Bounds
// and masks are not in it, so a change to those needs one of the other two.
void CImgImportView::PushCellsInfoUndo() { AddUndoOperation(new CShapesInfoOperation(this)); }

void CImgImportView::SetActiveCell(int32_t index)
{
    const int32_t old = m_shapes.activeCell;
    // The new index is set before either cell is invalidated, and both are, so the old mark
    // disappears as the new one shows. An index outside the list, such as 0, leaves no cell
    // marked.
    m_shapes.activeCell = index;
    if (old >= 1 && old <= m_shapes.GetCount())
        m_shapes.InvalidateCell(old, this);
    if (index >= 1 && index <= m_shapes.GetCount())
        m_shapes.InvalidateCell(index, this);
}

void CImgImportView::UpdateActiveCell()
{
    int32_t only = 0, count = 0;
    // The scan stops at the second selected cell, because a cell becomes active only when it is
    // the sole one selected. Selecting cell 4 alone gives 4; selecting 4 and 7 gives 0.
    for (int32_t i = 1; i <= m_shapes.GetCount() && count < 2; ++i)
        if (m_shapes.IsCellSelected(i)) {
            only = i;
            ++count;
        }
    SetActiveCell(count == 1 ? only : 0);
}

// Returns the index of the new cell. Without an image it returns 0 before any undo record is made.
int32_t CImgImportView::AddCellFromRect(const PixRect& rect, bool undo, bool select)
{
    if (!GetImage())
        return 0;
    if (undo)
        PushCellsUndo();
    const int32_t index = m_shapes.AddCell(rect, *GetImage(), nullptr);
    if (index > 0)
        m_shapes.InvalidateCell(index, this);
    if (select) {
        CEditableZoomView::SaveSelectionUndo();
        if (index > 0)
            m_shapes.SelectCell(index, true, this);
    }
    RefreshScaleTool();
    SetModified(true);
    return index;
}

// Changes the bounds of one cell. An index outside the list is ignored.
void CImgImportView::SetCellRect(int32_t cell, uint16_t keyFlags, PixRect rect, bool resetMask, bool undo)
{
    if (cell < 1 || cell > m_shapes.GetCount())
        return;
    // Both keys must be down to leave a copy behind. The copy is appended and keeps the old bounds
    // while the indexed cell takes the new ones, so the caller's index stays right. The keys count
    // only together with undo, so follow-up calls without undo move the cell without adding more
    // copies. Adding a cell also calls for the whole-list record instead of the single-cell one.
    if ((keyFlags & kKeysCtrlAlt) == kKeysCtrlAlt && undo) {
        PushCellsUndo();
        m_shapes.AppendCell(new CShapesInfo(*m_shapes.GetCell(cell)));
    } else if (undo) {
        PushCellUndo(cell);
    }
    CShapesInfo* info = m_shapes.GetCellForChange(cell);
    // The cell is invalidated at its old place here and at its new place below; leaving out either
    // would leave stale pixels on screen.
    m_shapes.InvalidateCell(cell, this);
    if (resetMask)
        info->DropMask();
    info->SetBounds(Normalized(rect));
    m_shapes.InvalidateCell(cell, this);
}

void CImgImportView::MoveSelectedCells(uint16_t keyFlags, int32_t dx, int32_t dy, bool resetMask, bool undo)
{
    if (undo)
        PushCellsUndo();
    // The count is taken before copies are appended. With 5 cells of which 2 are selected, the
    // copies become 6 and 7 while the loops end at 5, so the originals move and the copies stay
    // where they were.
    const int32_t count = m_shapes.GetCount();
    if ((keyFlags & kKeysCtrlAlt) == kKeysCtrlAlt && undo)
        for (int32_t i = 1; i <= count; ++i)
            if (m_shapes.IsCellSelected(i))
                m_shapes.AppendCell(new CShapesInfo(*m_shapes.GetCell(i)));
    for (int32_t i = 1; i <= count; ++i) {
        if (!m_shapes.IsCellSelected(i))
            continue;
        CShapesInfo* info = m_shapes.GetCellForChange(i);
        m_shapes.InvalidateCell(i, this);
        if (resetMask)
            info->DropMask();
        PixRect r = info->GetRect();
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
        info->SetBounds(Normalized(r));
        m_shapes.InvalidateCell(i, this);
    }
}

void CImgImportView::SetCellBaseline(int32_t cell, double y, bool undo)
{
    if (cell < 1 || cell > m_shapes.GetCount())
        return;
    if (undo)
        PushCellUndo(cell);
    m_shapes.InvalidateCell(cell, this);
    m_shapes.GetCellForChange(cell)->SetBaseline(y, false);
    m_shapes.InvalidateCell(cell, this);
}

void CImgImportView::MergeSelectedCells(bool undo)
{
    // The record has to come before TakeSelectedCells, which removes the cells from the list.
    if (undo)
        PushCellsUndo();
    CShapesList taken(false);
    TakeSelectedCells(taken);
    // MakeUnionCell can return null, and then no cell is added. Otherwise the union cell goes into
    // the list as a new, selected cell.
    if (CShapesInfo* merged = taken.MakeUnionCell()) {
        const int32_t index = m_shapes.AppendCell(merged);
        // No view is passed, as the full repaint below covers the cell anyway.
        m_shapes.SelectCell(index, true, nullptr);
    }
    // Rows are worked out again after the merge, because the cells they were based on have
    // changed.
    m_shapes.AssignRows(1);
    InvalidateView();
    RefreshScaleTool();
    SetModified(true);
}

void CImgImportView::DeleteSelectedCells(bool undo)
{
    if (undo)
        PushCellsUndo();
    {
        // The selected cells move to a local list that ends with this block, so they are out of
        // m_shapes before the repaint.
        CShapesList taken(false);
        TakeSelectedCells(taken);
    }
    InvalidateView();
    RefreshScaleTool();
    SetModified(true);
}

void CImgImportView::TakeSelectedCells(CShapesList& list)
{
    // Runs from the last cell down, because removing a cell shifts those after it. Going up with 2
    // and 3 selected, removing 2 would turn 3 into 2 and the loop would step past it.
    for (int32_t i = m_shapes.GetCount(); i >= 1; --i)
        if (m_shapes.IsCellSelected(i))
            m_shapes.MoveCellTo(i, list);
    CEditableZoomView::SaveSelectionUndo();
    RefreshScaleTool();
    SetModified(true);
}

// Leaves the cells and the selection in this view untouched, unlike TakeSelectedCells, so it needs
// no undo record.
void CImgImportView::CopySelectedCells(CShapesList& list) const
{
    for (int32_t i = 1; i <= m_shapes.GetCount(); ++i)
        if (m_shapes.IsCellSelected(i))
            m_shapes.CopyCellTo(i, list);
}

void CImgImportView::SetScale(double scale, bool undo)
{
    if (undo)
        PushCellsInfoUndo();
    m_shapes.SetScale(scale);
    ShowCellScale();
    SetModified(true);
}

void CImgImportView::ShowCellScale()
{
    // The tool options show the scale the cells were given.
    if (GetToolScale() != gCurrentCellScale)
        SetToolScale(gCurrentCellScale);
}

// Searches from the last cell back, so where cells overlap the one with the higher index wins.
// Right and bottom edges are outside: a cell from 10 to 20 contains 10 but not 20. Returns 0 when
// no cell is hit.
int32_t CImgImportView::FindCellAt(const PixPoint& point) const
{
    for (int32_t i = m_shapes.GetCount(); i >= 1; --i) {
        const PixRect r = m_shapes.GetCell(i)->GetRect();
        if (point.x >= r.left && point.x < r.right && point.y >= r.top && point.y < r.bottom)
            return i;
    }
    return 0;
}

void CImgImportView::SelectCellAt(const PixPoint& point, int32_t mode)
{
    const int32_t hit = FindCellAt(point);
    // Mode 0 selects the hit cell alone, or clears the selection on a miss; mode 1 toggles the hit
    // cell; mode 2 deselects it. In modes 1 and 2 a miss leaves the selection as it was.
    switch (mode) {
    case 0:
        if (hit == 0) {
            if (m_shapes.ClearSelection())
                InvalidateView();
        } else {
            for (int32_t i = 1; i <= m_shapes.GetCount(); ++i)
                m_shapes.SelectCell(i, i == hit, this);
        }
        break;
    case 1:
        if (hit)
            m_shapes.SelectCell(hit, !m_shapes.IsCellSelected(hit), this);
        break;
    case 2:
        if (hit)
            m_shapes.SelectCell(hit, false, this);
        break;
    default: break;
    }
    RefreshScaleTool();
}

void CImgImportView::SelectCellsInRegion(const PixRect& region, int32_t mode)
{
    bool changed = false;
    const PixRect r = Normalized(region);
    for (int32_t i = 1; i <= m_shapes.GetCount(); ++i) {
        const bool inside = RectsTouch(m_shapes.GetCell(i)->GetRect(), r);
        // The snapshot holds the selection the region is combined with, and it must be set before
        // this call. Its bits count from 0, so cell i is bit i - 1.
        const bool before = m_selectionSnapshot.TestBit(i - 1);
        bool select = inside;
        // Combining with the snapshot instead of the current state lets the region change between
        // calls. In mode 1 a cell selected before is deselected once the region touches it and
        // selected again when the region leaves it; toggling the current state would flip it on
        // each call. Mode 2 takes touched cells out of the snapshot, and mode 0 selects just what
        // the region touches.
        if (mode == 1)
            select = inside != before;
        else if (mode == 2)
            select = before && !inside;
        if (m_shapes.SelectCell(i, select, this))
            changed = true;
    }
    if (changed)
        RefreshScaleTool();
}

// Fits the scale bar to the present cells, length first and then position. It does nothing under
// another tool, so cell operations can call it without checking.
void CImgImportView::RefreshScaleTool()
{
    if (auto* scale = dynamic_cast<CScaleTool*>(GetCurrentTool())) {
        scale->FitBarLength();
        scale->PlaceBar();
    }
}

// Called after the base class has handled a scroll, zoom or size change, so that the bar is
// checked against the new visible area.
void CImgImportView::KeepScaleBarVisible()
{
    if (auto* scale = dynamic_cast<CScaleTool*>(GetCurrentTool()))
        scale->KeepBarVisible();
}

void CImgImportView::OnViewScrolled(int32_t dx, int32_t dy, int flags)
{
    CEditableZoomView::OnViewScrolled(dx, dy, flags);
    KeepScaleBarVisible();
}

void CImgImportView::OnZoomChanged(int32_t zoom)
{
    CEditableZoomView::OnZoomChanged(zoom);
    KeepScaleBarVisible();
}

void CImgImportView::OnSize(UINT type, int cx, int cy)
{
    CEditableZoomView::OnSize(type, cx, cy);
    KeepScaleBarVisible();
}

// ---------------------------------------------------------------- cell commands

void CImgImportView::SetScaleFromToolOptions()
{
    double scale = GetToolScale();
    // Written as a negated test so that a value that is not a number also becomes 0, along with
    // negative ones.
    if (!(scale > 0))
        scale = 0;
    // The upper limit is three image heights: with an image 200 pixels high, 900 becomes 600.
    if (const CPixMap* image = GetImage())
        scale = std::min(scale, 3.0 * image->Height());
    m_shapes.SetScale(scale);
    RefreshScaleTool();
    SetModified(true);
}

void CImgImportView::OnUpdateAlwaysEnabled(CCmdUI* cmdUI) { cmdUI->Enable(true); }

void CImgImportView::ResetCellScales()
{
    PushCellsUndo();
    m_shapes.ResetScales();
    ShowCellScale();
    InvalidateView();
    RefreshScaleTool();
    SetModified(true);
}

void CImgImportView::AutoBaselines()
{
    if (!GetImage())
        return;
    PushCellsInfoUndo();
    m_shapes.RedetectBaselines(*GetImage());
    InvalidateView();
    RefreshScaleTool();
    SetModified(true);
}

void CImgImportView::DetectBoundingBoxes()
{
    if (!GetImage())
        return;
    // Fitting changes the bounds of cells, which the light values record does not hold, so the
    // whole list is recorded.
    PushCellsUndo();
    m_shapes.FitCellsToContent(GetImage(), this);
    RefreshScaleTool();
    SetModified(true);
}

void CImgImportView::AlignBaselines(UINT id)
{
    // The distance from kCmdAlignTop is the kind of alignment: 0 top-most, 1 mean, 2 bottom-most,
    // 3 found in the image. This needs the four command ids to be consecutive. Kind 3 cannot run
    // without an image.
    const int type = static_cast<int>(id) - static_cast<int>(kCmdAlignTop);
    if (type < 0 || type > 3 || (type == 3 && !GetImage()))
        return;
    // The selected cells (all cells without a selection) take the top-most,
    // mean or bottom-most baseline among them, or the one found in the image
    // under them.
    std::vector<double> values;
    PixRect box{};
    for (int32_t i = 1; i <= m_shapes.GetCount(); ++i)
        if (m_shapes.ActsOn(i)) {
            const CShapesInfo* cell = m_shapes.GetCell(i);
            // The first cell sets the box and later ones extend it. Starting from the zeroed box
            // would pull the union towards the image origin. The test works because the baseline
            // is pushed only after it.
            box = values.empty() ? cell->GetRect() : UnionPixRect(box, cell->GetRect());
            values.push_back(cell->baseline);
        }
    // Leaving here keeps an empty step out of the undo history.
    if (values.empty())
        return;
    PushCellsInfoUndo();
    // The target is fixed from the old baselines before any cell is changed, so each cell gets the
    // same value.
    const double target = AlignedBaseline(type, values, GetImage(), box);
    for (int32_t i = 1; i <= m_shapes.GetCount(); ++i)
        if (m_shapes.ActsOn(i)) {
            m_shapes.InvalidateCell(i, this);
            m_shapes.GetCellForChange(i)->SetBaseline(target, false);
            m_shapes.InvalidateCell(i, this);
        }
    m_shapes.SetModified();
    RefreshScaleTool();
    SetModified(true);
}

// Rows grow downwards, so the top-most baseline is the smallest. For 10, 20 and 25, type 0 gives
// 10 and type 2 gives 25, while type 1 gives 55 / 3 = 18.33, rounded to 18. Other types search the
// image rows in the box, or take the first baseline when there is no image.
double CImgImportView::AlignedBaseline(int type, const std::vector<double>& baselines, const CPixMap* image,
                                       const PixRect& box)
{
    if (baselines.empty())
        return 0;
    switch (type) {
    case 0: return *std::min_element(baselines.begin(), baselines.end());
    case 2: return *std::max_element(baselines.begin(), baselines.end());
    case 1: {
        double sum = 0;
        for (double b : baselines)
            sum += b;
        return RoundHalfDown(sum / static_cast<double>(baselines.size()));
    }
    default: return image ? image->FindBaselineRow(box) : baselines.front();
    }
}

void CImgImportView::BaselinesToCellBottom()
{
    PushCellsInfoUndo();
    m_shapes.ResetBaselines();
    InvalidateView();
    SetModified(true);
}

void CImgImportView::MakeCellFromSelection()
{
    if (!HasSelection() || !GetImage())
        return;
    // Bounds and mask are copied out first, because SaveSelectionUndo then deals with the
    // selection they come from.
    const PixRect bounds = GetSelection().GetBounds();
    auto* mask = new CPixMap(GetSelection().GetMask(), true);
    CEditableZoomView::SaveSelectionUndo();
    PushCellsUndo();
    const int32_t index = m_shapes.AddCell(bounds, *GetImage(), mask);
    // A positive index means that the cell was added and has taken over the mask. Otherwise the
    // mask still belongs to this method and is deleted here.
    if (index > 0)
        m_shapes.InvalidateCell(index, this);
    else
        delete mask;
    SetModified(true);
}

// Joins the selected cells into one pixel selection. A cell with a mask adds its mask, one without
// adds its full rectangle. If nothing remains, the present selection is left alone.
void CImgImportView::MakeSelectionFromCells()
{
    if (!GetImage())
        return;
    CPixMap mask;
    mask.SetAlphaFlags(true);
    bool any = false;
    for (int32_t i = 1; i <= m_shapes.GetCount(); ++i) {
        if (!m_shapes.IsCellSelected(i))
            continue;
        const CShapesInfo* cell = m_shapes.GetCell(i);
        CPixMap part;
        part.SetAlphaFlags(true);
        if (cell->HasMask())
            part.Assign(*cell->mask);
        else
            part.SetMaskRect(cell->GetRect());
        if (part.IsEmpty())
            continue;
        // The first part is assigned, as the joined mask is still empty; further parts are added
        // to it.
        if (!any)
            mask.Assign(part);
        else
            mask.AddMask(part);
        any = true;
    }
    if (!any || mask.IsEmpty())
        return;
    SelectMask(mask, kCombineReplace);
}

void CImgImportView::RunImageCommand(UINT id)
{
    if (!GetImage())
        return;
    CEditableZoomView::SaveSelectionUndo();
    if (id == kCmdColorMode) {
        // The action works through a pointer to the target, so the target is declared first and
        // outlives it.
        CImageReplaceTarget target(this);
        CImageChangeColorAction action(&target);
        action.Execute();
        return;
    }
    CImgResizeTarget target(this);
    if (id == kCmdImageSize) {
        CImageSizeAction action(&target);
        action.Execute();
    } else if (id == kCmdCanvasSize) {
        CCanvasSizeAction action(&target);
        action.Execute();
    }
}

// Enabled with an image and the command's parameter dialog installed.
void CImgImportView::OnUpdateImageCommandRange(CCmdUI* cmdUI)
{
    cmdUI->Enable(GetImage() != nullptr && ImageActionDialogAvailable(cmdUI->m_nID));
}

void CImgImportView::CropBySelection()
{
    CPixMap* image = GetImage();
    // The question comes last in the chain, so the user is asked about losing cells only when
    // there is an image and a selection to crop to.
    if (!image || !HasSelection() || !ConfirmLosingCells(true))
        return;
    // The bounds are read before SaveSelectionUndo deals with the selection, and the undo record
    // is made while the image and cells are still whole.
    const PixRect bounds = GetSelection().GetBounds();
    CEditableZoomView::SaveSelectionUndo();
    AddUndoOperation(new CImgImportFullImageOperation(this));
    {
        // ResizeCanvas alters the image in place, so the pixels are taken from a copy. The blit
        // uses the same left and top on both sides, which keeps each pixel at its coordinates.
        CPixMap copy(*image, true);
        if (!image->ResizeCanvas(bounds.left, bounds.top, bounds.right, bounds.bottom, 0, 1))
            return;
        image->BlitRect(copy, PixPoint{bounds.left, bounds.top}, bounds, nullptr, 0);
    }
    NormalizeImageBounds(1);
    // Empties the cell list, as the user agreed to above; the undo record already holds the cells.
    OnImageResized();
    InvalidateView();
    SetModified(true);
}

void CImgImportView::RemoveCellMasks()
{
    // Masks are missing from the light values record, so removing them needs the whole list
    // recorded.
    PushCellsUndo();
    m_shapes.DropCellMasks(this);
    SetModified(true);
}

void CImgImportView::UpdateCellMasks()
{
    if (!HasSelection())
        return;
    // The new masks come from the floating pixels of the selection. Without them the method leaves
    // before recording anything.
    CPixMap* floating = GetSelection().GetFloating();
    if (!floating)
        return;
    PushCellsUndo();
    m_shapes.MakeCellMasks(*floating, this);
    SetModified(true);
}

void CImgImportView::OnCellCommand(UINT id)
{
    switch (id) {
    case kCmdDeselect:
        // Deselect follows the active tool: with a cell tool it clears the cell selection,
        // otherwise it ends the pixel selection.
        if (IsCellToolActive()) {
            if (m_shapes.ClearSelection()) {
                InvalidateView();
                RefreshScaleTool();
            }
        } else {
            CEditableZoomView::SaveSelectionUndo();
        }
        break;
    case kCmdSeparateShapes: SeparateShapes(); break;
    case kCmdPlaceIntoFont: PlaceIntoFont(); break;
    case kCmdSaveSeparation: SaveSeparationInfo(); break;
    case kCmdLoadSeparation: LoadSeparationInfo(); break;
    case kCmdMergeCells: MergeSelectedCells(true); break;
    case kCmdCellFromSelection: MakeCellFromSelection(); break;
    case kCmdSelectionFromCell: MakeSelectionFromCells(); break;
    case kCmdDetectBoxes: DetectBoundingBoxes(); break;
    case kCmdAutoBaselines: AutoBaselines(); break;
    case kCmdBaselinesToBottom: BaselinesToCellBottom(); break;
    // The three ids starting at kCmdAlignTop and kCmdAlignAuto share one method, which works out
    // the kind from the id itself.
    case kCmdAlignTop:
    case kCmdAlignTop + 1:
    case kCmdAlignTop + 2:
    case kCmdAlignAuto: AlignBaselines(id); break;
    case kCmdUpdateMasks: UpdateCellMasks(); break;
    case kCmdRemoveMasks: RemoveCellMasks(); break;
    case kCmdCropBySelection: CropBySelection(); break;
    case kCmdResetCellScales: ResetCellScales(); break;
    case kCmdScaleFromToolOptions: SetScaleFromToolOptions(); break;
    default: break;
    }
}

void CImgImportView::OnLayerCommand(UINT id) { OnBackgroundCommand(id); }

void CImgImportView::OnUpdateCellCommand(CCmdUI* cmdUI)
{
    const bool cells = !m_shapes.IsEmpty();
    // Commands fall into groups by what they need: selected cells, any cells, an image, or a pixel
    // selection. These three values are worked out once for all the cases below.
    const bool selected = cells && m_shapes.CountSelected() > 0;
    const bool image = GetImage() != nullptr;
    switch (cmdUI->m_nID) {
    case kCmdMergeCells:
    case kCmdSelectionFromCell: cmdUI->Enable(selected); break;
    // Without a selection the alignment acts on every cell.
    case kCmdAlignTop:
    case kCmdAlignTop + 1:
    case kCmdAlignTop + 2:
    // The automatic alignment also needs an image, matching the check in AlignBaselines.
    case kCmdAlignAuto: cmdUI->Enable(cells && (cmdUI->m_nID != kCmdAlignAuto || image)); break;
    case kCmdCellFromSelection: cmdUI->Enable(HasSelection() != 0); break;
    case kCmdSeparateShapes:
    case kCmdLoadSeparation: cmdUI->Enable(image); break;
    case kCmdPlaceIntoFont:
    case kCmdSaveSeparation: cmdUI->Enable(cells); break;
    case kCmdDetectBoxes:
    case kCmdAutoBaselines:
    case kCmdBaselinesToBottom:
    case kCmdRemoveMasks:
    case kCmdResetCellScales: cmdUI->Enable(cells); break;
    case kCmdUpdateMasks: cmdUI->Enable(HasSelection() && cells); break;
    case kCmdEditCopy:
    case kCmdEditCut:
    case kCmdCropBySelection:
        // These commands depend on the tool. With a cell tool they need an image and selected
        // cells; otherwise cropping needs a pixel selection, and for Copy and Cut the base class
        // decides.
        if (IsCellToolActive())
            cmdUI->Enable(image && selected);
        else if (cmdUI->m_nID == kCmdCropBySelection)
            cmdUI->Enable(image && HasSelection());
        else
            CEditableZoomView::OnUpdateSelectionCommand(cmdUI);
        break;
    default: cmdUI->Enable(false); break;
    }
}

// ---------------------------------------------------------------- edit commands

void CImgImportView::SelectAll()
{
    if (!IsCellToolActive()) {
        CEditableZoomView::SelectAll();
        return;
    }
    // Cells are marked without a repaint for each, since the whole view is redrawn once after the
    // loop.
    for (int32_t i = 1; i <= m_shapes.GetCount(); ++i)
        m_shapes.SetCellSelected(i, true);
    InvalidateView();
    RefreshScaleTool();
}

void CImgImportView::SelectInverse()
{
    if (!IsCellToolActive()) {
        CEditableZoomView::SelectInverse();
        return;
    }
    // With a cell tool, selected and unselected cells trade places and the pixel selection is not
    // involved.
    m_shapes.InvertSelection();
    InvalidateView();
    RefreshScaleTool();
}

void CImgImportView::Erase()
{
    if (!IsCellToolActive()) {
        CEditableZoomView::Erase();
        return;
    }
    // With a cell tool, Delete removes the selected cells with an undo record; the image pixels
    // stay.
    DeleteSelectedCells(true);
}


void CImgImportView::OnUpdateSelectAll(CCmdUI* cmdUI)
{
    // Follows the same split as SelectAll, so the command is enabled for cells exactly when there
    // are some to select.
    if (IsCellToolActive())
        cmdUI->Enable(!m_shapes.IsEmpty());
    else
        CEditableZoomView::OnUpdateSelectAll(cmdUI);
}

void CImgImportView::OnUpdateSelectionCommand(CCmdUI* cmdUI)
{
    // Serves both Select Inverse and Deselect. With a cell tool each of them therefore needs at
    // least one selected cell.
    if (IsCellToolActive())
        cmdUI->Enable(m_shapes.CountSelected() > 0);
    else
        CEditableZoomView::OnUpdateSelectionCommand(cmdUI);
}
