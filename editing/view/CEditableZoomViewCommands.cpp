// The command side of the editable view: the tool factory and its temporary
// tools, the image commands, undo and redo, draw and combine modes, the
// brush size and the display of transparent pixels.
#include "editing/view/CEditableZoomView.h"

#include <cstdio>
#include <memory>
#include <new>


#include "app/AppShell.h"
#include "app/CTTFrame.h"
#include "app/KeyboardState.h"
#include "app/SAppOptions.h"
#include "core/CCmdUI.h"
#include "core/Errors.h"
#include "editing/actions/CImageAction.h"
#include "editing/actions/CImageActions.h"
#include "editing/actions/CImageUndoOperations.h"
#include "editing/tools/CBrushTool.h"
#include "editing/tools/CDlgToolOptions.h"
#include "editing/tools/CDrawBrush.h"
#include "editing/tools/CEllipseDrawTool.h"
#include "editing/tools/CEraserTool.h"
#include "editing/tools/CFillTool.h"
#include "editing/tools/CLineDrawTool.h"
#include "editing/tools/CPenTool.h"
#include "editing/tools/CPolyDrawTool.h"
#include "editing/tools/CPolySelectTool.h"
#include "editing/tools/CRectDrawTool.h"
#include "editing/tools/CSelectTool.h"
#include "editing/tools/CTextTool.h"
#include "editing/tools/CThermometerTool.h"
#include "editing/tools/CWandTool.h"
#include "editing/tools/CZoomTool.h"
#include "editing/tools/DrawingState.h"
#include "editing/tools/PanelLinks.h"
#include "editing/view/CCanvasTarget.h"
#include "editing/view/CEZVFullImageTarget.h"
#include "editing/view/CWacomSetupDialog.h"
#include "pixmap/CPixMap.h"
#include "platform/ColorDialog.h"

namespace {

// The ids here are also the command ids tested by IsToolCommand and the case labels of
// MakeTableTool, where they stand as plain numbers. Changing one means changing all three places.
constexpr int32_t kZoomTool = 1435;
constexpr int32_t kSelectTool = 1436;
constexpr int32_t kPolySelectTool = 1437;
constexpr int32_t kEyeDropperTool = 3348;

bool DefaultColorChooser(CWnd* owner, COLORREF& color)
{
    return RunColorDialog(owner ? owner->GetSafeHwnd() : nullptr, color);
}

// Shared by all views and never null: it starts as the default and SetColorChooser swaps null for
// that default, so OnBackgroundCommand calls it without a test.
CEditableZoomView::ColorChooserFn s_colorChooser = &DefaultColorChooser;

// The tool ids of the view's command entries (the metrics tool is the glyph view's).
bool IsToolCommand(UINT id)
{
    // Each id accepted here has a case in MakeTableTool, so a tool chosen by command does not
    // depend on CreateCustomTool. Keep the two in step when adding a tool.
    return (id >= 1435 && id <= 1438) || (id >= 3305 && id <= 3313) || id == UINT(kEyeDropperTool);
}

// The image commands that run an action of the catalogue on the view.
bool IsActionCommand(UINT id)
{
    // The three ids left out have their own methods, TraceOutline, TracePixels and InvertImage,
    // which set up their targets differently. OnCmdMsg hands them to the base class.
    return id >= kEditCmdImageFirst && id <= kEditCmdImageLast && id != kEditCmdTraceBitmap &&
           id != kEditCmdTracePixels && id != kEditCmdInvert;
}

// Image commands enabled only for images of more than one bit.
bool NeedsDeepImage(UINT id)
{
    // 40520 and 40521 lie between the two ranges, so for them the later branches of
    // OnUpdateImageCommand decide.
    return (id >= 40517 && id <= 40519) || (id >= 40522 && id <= 40525);
}

// The caller owns the new tool. Null means the id is not in this table, which is SelectTool's cue
// to try CreateCustomTool.
CStEditTool* MakeTableTool(CEditableZoomView* view, int32_t id)
{
    switch (id) {
    case 1435: return new CZoomTool(view);
    case 1436: return new CSelectTool(view);
    case 1437: return new CPolySelectTool(view);
    case 1438: return new CWandTool(view);
    case 3305: return new CPenTool(view);
    case 3306: return new CBrushTool(view);
    case 3307: return new CEraserTool(view);
    case 3308: return new CFillTool(view);
    case 3309: return new CLineDrawTool(view);
    case 3310: return new CPolyDrawTool(view);
    case 3311: return new CRectDrawTool(view);
    case 3312: return new CEllipseDrawTool(view);
    case 3313: return new CTextTool(view);
    case 3348: return new CThermometerTool(view);
    default: return nullptr;
    }
}

// The main frame's tool options panel shows the options of the tool.
void ShowToolOptions(int32_t toolId)
{
    IAppShell* app = IAppShell::Get();
    if (!app)
        return;
    CTTFrame* panelFrame = app->PanelFrame(IAppShell::kToolOptions);
    if (!panelFrame)
        return;
    // The cast gives null for a missing panel as well as for one of another class, and both are
    // left alone.
    if (auto* panel = dynamic_cast<CDlgToolOptions*>(panelFrame->m_panel))
        panel->SetTool(toolId);
}

// The high bit of GetKeyState tells that the key is down; the low bit is only the toggle state and
// must be masked off. Either source is enough to count as pressed.
bool SpaceIsDown(bool spaceFlag) { return spaceFlag || (GetKeyState(VK_SPACE) & 0x8000) != 0; }

} // namespace

// ---------------------------------------------------------------- routing

bool CEditableZoomView::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    // State updates for these ids must not run them, so they go to the base class along with all
    // foreign commands.
    if (code != CN_UPDATE_COMMAND_UI && (IsToolCommand(id) || IsActionCommand(id))) {
        // A probe is answered before the dispatch below, so asking about a command does not switch
        // tools or edit the image.
        if (code == CN_PROBE)
            return true;
        if (IsToolCommand(id)) {
            SelectTool(int32_t(id));
            return true;
        }
        return OnImageCommand(id);
    }
    return CZoomView::OnCmdMsg(id, code, ui);
}

// ---------------------------------------------------------------- tools

void CEditableZoomView::SelectTool(int32_t id)
{
    // Stored before the early return and for every caller, so tools held temporarily through
    // UpdateTemporaryTool are recorded here too.
    s_lastToolId = id;
    if (m_currentTool) {
        if (m_currentTool->GetToolId() == id)
            return;
        ReleaseTool();
    }
    CStEditTool* tool = nullptr;
    try {
        // Three sources are tried in turn: the fixed table, the view's own CreateCustomTool, then
        // a pen. An id that neither of the first two knows therefore still ends with a working
        // tool.
        tool = MakeTableTool(this, id);
        if (!tool)
            tool = CreateCustomTool(id);
        if (!tool)
            tool = new CPenTool(this);
    } catch (const std::bad_alloc&) {
        // Running out of memory is turned into a null tool, so it is reported through
        // ThrowNilPointer below. Other exceptions pass straight to the caller.
        tool = nullptr;
    }
    if (!tool)
        ThrowNilPointer();
    // Only a tool without an id takes the requested one. The id must not stay 0, because
    // UpdateTemporaryTool reads 0 as no tool and the menu check compares ids.
    if (tool->GetToolId() == 0)
        tool->SetToolId(id);
    m_currentTool = tool;
    m_currentTool->Activate(0);
    ShowToolOptions(m_currentTool->GetToolId());
}

// Switches tools while modifier keys are held and back when they are released. m_savedToolId is
// the state: 0 means the current tool is the chosen one, anything else is the tool to return to.
// True means that the current or the saved tool was set. Example: with pen 3305, Ctrl saves 3305
// and selects 1436; on release 3305 is selected and the saved id returns to 0.
bool CEditableZoomView::UpdateTemporaryTool(uint16_t keyFlags)
{
    // PasteImage sets this flag instead of switching at once. It is cleared even when no tool is
    // configured, so each request is looked at once.
    if (m_toolAfterPastePending) {
        m_toolAfterPastePending = 0;
        const int32_t pasteTool = GetToolAfterPaste();
        if (pasteTool != 0) {
            // While a temporary tool is held, only the tool to return to is replaced; the held one
            // stays until the keys change.
            if (m_savedToolId != 0)
                m_savedToolId = pasteTool;
            else
                SelectTool(pasteTool);
            return true;
        }
    }
    const bool space = SpaceIsDown(s_spaceDown);
    const bool ctrl = (keyFlags & kModCtrl) != 0;
    const bool alt = (keyFlags & kModAlt) != 0;
    // Space with Ctrl or Alt asks for zoom, and space alone for nothing. Without space Ctrl is
    // tested first, so Ctrl+Alt gives the selection tool, not the eyedropper.
    int32_t wanted = 0;
    if (space)
        wanted = ctrl || alt ? kZoomTool : 0;
    else if (ctrl)
        wanted = kSelectTool;
    else if (alt)
        wanted = kEyeDropperTool;
    const int32_t current = m_currentTool ? m_currentTool->GetToolId() : 0;

    if (m_savedToolId == 0) {
        if (wanted == 0)
            return false;
        // With no tool to go back to, the wanted one simply becomes the current tool and nothing
        // is saved.
        if (!m_currentTool) {
            SelectTool(wanted);
            return true;
        }
        // A tool that uses Ctrl or Alt itself keeps them. The space combinations still reach the
        // zoom tool.
        if (!space && m_currentTool->HandlesModifiers())
            return false;
        if (current == wanted)
            return false;
        m_savedToolId = current;
        SelectTool(wanted);
        return true;
    }
    if (wanted == 0) {
        SelectTool(m_savedToolId);
        m_savedToolId = 0;
        return true;
    }
    if (wanted == m_savedToolId || wanted == current)
        return false;
    // Moving from one temporary tool to another leaves m_savedToolId alone. With pen 3305 saved
    // and Ctrl held, adding space goes from 1436 to 1435, and release still returns to 3305.
    SelectTool(wanted);
    return true;
}

// 0 means that the tool stays as it is, which is also the answer without options. PasteBitmap acts
// on the result at once, UpdateTemporaryTool later.
int32_t CEditableZoomView::GetToolAfterPaste()
{
    const SAppOptions* options = SAppOptions::Current();
    switch (options ? options->Tool : 0) {
    case 1: return kSelectTool;
    case 2: return kPolySelectTool;
    case 3: return kEditMetricsToolId;
    default: return 0;
    }
}

bool CEditableZoomView::OnToolHotKey(UINT key)
{
    // Only the low byte counts and it is compared exactly, so upper and lower case differ. The
    // first matching table entry wins.
    const char letter = char(key & 0xFF);
    for (const SEditToolEntry& entry : kEditToolTable)
        if (entry.key == letter) {
            SelectTool(entry.id);
            return true;
        }
    return false;
}

// This update handler also changes state: for three of the tools it writes the hardness of the
// current brush, so it is more than a query of the menu.
void CEditableZoomView::OnUpdateToolCommand(CCmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    const int32_t id = int32_t(cmdUI->m_nID);
    cmdUI->SetCheck(m_currentTool && m_currentTool->GetToolId() == id ? 1 : 0);
    cmdUI->Enable(true);
    // Brushes on a 1-bit image paint hard.
    if ((id == 3306 || id == 3307 || id == 3309) && m_image && m_image->Depth() == 1)
        CurrentDrawBrush().SetHardness(100);
}

void CEditableZoomView::ChangeBrushSize(int32_t delta)
{
    // The brush is a reference to the current one, not a copy. The size must be set before the
    // panel is told and the view is redrawn, so that both work with the new value.
    CDrawBrush& brush = CurrentDrawBrush();
    brush.SetSize(NextBrushSize(brush.GetSize(), delta));
    NotifyBrushesPanel();
    InvalidateClient(0);
}

// ---------------------------------------------------------------- image commands

bool CEditableZoomView::HasDeepImage() const { return m_image && m_image->Depth() > 1; }

// The result tells whether the id belongs here, not whether anything was changed: without an
// image, or when no action is made, the command still counts as handled.
bool CEditableZoomView::OnImageCommand(UINT id)
{
    if (!IsActionCommand(id))
        return false;
    if (!m_image)
        return true;
    // Declared outside the if so that it outlives the action, which is built on it and destroyed
    // first.
    CEZVFullImageTarget target(this, false);
    if (std::unique_ptr<CImageAction> action = MakeImageAction(id, target))
        action->Execute();
    return true;
}

void CEditableZoomView::TraceOutline()
{
    if (!m_image)
        return;
    // The action is made directly because OnImageCommand turns this id away. The target is also
    // built with true here, where the ordinary image commands pass false.
    CEZVFullImageTarget target(this, true);
    if (std::unique_ptr<CImageAction> action = MakeImageAction(kEditCmdTraceBitmap, target))
        action->Execute();
}

void CEditableZoomView::TracePixels()
{
    if (!m_image)
        return;
    CEZVFullImageTarget target(this, true);
    if (std::unique_ptr<CImageAction> action = MakeImageAction(kEditCmdTracePixels, target))
        action->Execute();
}

void CEditableZoomView::InvertImage()
{
    if (!m_image)
        return;
    // No action object is involved, so this method has to call Finish itself after the change.
    CCanvasTarget target(this);
    target.Invert();
    target.Finish();
}

void CEditableZoomView::FillSelection()
{
    if (!m_image || !HasSelection())
        return;
    CCanvasTarget target(this);
    CPixMap* pixmap = target.GetPixMap();
    if (!pixmap)
        return;
    const CPixMap& mask = m_selection.GetMask();
    pixmap->FillUnderMask(&mask, 0);
    // Only the rectangle of the mask is reported as changed, and this has to come before Finish
    // closes the edit.
    target.MarkChanged(mask.Bounds());
    target.Finish();
}

void CEditableZoomView::OnUpdateImageCommand(CCmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    const UINT id = cmdUI->m_nID;
    const bool outline = SupportsOutline() != 0 && CanEditOutline();
    // Nothing to work on, or a parameter dialog that is not installed: grey.
    bool enabled = m_image != nullptr && ImageActionDialogAvailable(id);
    // The first matching branch decides, and an id that matches none stays enabled. The empty
    // branch keeps a grey command grey and also keeps a null m_image away from the Depth() call at
    // the end.
    if (!enabled)
        ;
    else if (NeedsDeepImage(id))
        enabled = HasDeepImage();
    else if (id == kEditCmdRasterize || id == kEditCmdFillContour)
        enabled = outline && HasOutline() != 0;
    else if (id == kEditCmdClearOutline)
        enabled = !HasSelection() && outline && HasOutline() != 0;
    else if (id == kEditCmdTraceBitmap)
        enabled = outline;
    else if (id == kEditCmdTracePixels)
        enabled = outline && m_image->Depth() == 1;
    cmdUI->Enable(enabled);
}

void CEditableZoomView::OnUpdateTraceOutline(CCmdUI* cmdUI) { OnUpdateImageCommand(cmdUI); }
void CEditableZoomView::OnUpdateTracePixels(CCmdUI* cmdUI) { OnUpdateImageCommand(cmdUI); }

void CEditableZoomView::OnUpdateAlways(CCmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->Enable(true);
}

void CEditableZoomView::OnUpdateFillSelection(CCmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->Enable(HasSelection() != 0);
}

// ---------------------------------------------------------------- undo, modes

void CEditableZoomView::OnUndo()
{
    // The image is marked dirty only if a step was really undone. Undoing counts as a change too,
    // as redoing does below.
    if (m_undoList && m_undoList->UndoOrReport())
        SetImageDirty(1);
}

void CEditableZoomView::OnRedo()
{
    if (m_undoList && m_undoList->Redo())
        SetImageDirty(1);
}

void CEditableZoomView::OnTablet()
{
    CWacomSetupDialog dialog(this);
    dialog.DoModal();
}

void CEditableZoomView::OnUpdateUndo(CCmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->Enable(m_undoList && m_undoList->CanUndo());
}

void CEditableZoomView::OnUpdateRedo(CCmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->Enable(m_undoList && m_undoList->CanRedo());
}

void CEditableZoomView::SetDrawModeCommand(UINT id)
{
    const int32_t mode = id == kEditCmdDrawTransparent ? 1 : 0;
    // Read before SetDrawMode, since the undo operation needs the old value. Choosing the mode
    // already in force adds no undo step.
    const int32_t previous = m_drawMode;
    SetDrawMode(mode);
    if (previous != mode)
        AddUndoOperation(new CSetDrawModeOperation(this, previous));
}

void CEditableZoomView::SetCombineModeCommand(UINT id)
{
    // The order must match the command ids, which are used as an index: kEditCmdCombineFirst + 2
    // gives kCombineSubtract. OnUpdateCombineMode holds the same table, so change both together.
    static constexpr int32_t kModes[] = {kCombineReplace, kCombineAdd, kCombineSubtract, kCombineIntersect};
    if (id < kEditCmdCombineFirst || id > kEditCmdCombineLast)
        return;
    const int32_t mode = kModes[id - kEditCmdCombineFirst];
    m_combineMode = mode;
    m_defaultCombineMode = mode;
}

void CEditableZoomView::OnUpdateDrawMode(CCmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    cmdUI->Enable(true);
    cmdUI->SetRadio(m_drawMode == (cmdUI->m_nID == kEditCmdDrawTransparent ? 1 : 0));
}

void CEditableZoomView::OnUpdateCombineMode(CCmdUI* cmdUI)
{
    static constexpr int32_t kModes[] = {kCombineReplace, kCombineAdd, kCombineSubtract, kCombineIntersect};
    if (!cmdUI)
        return;
    cmdUI->Enable(true);
    const UINT id = cmdUI->m_nID;
    // The range test must come first: the ids are unsigned, so one below the first would wrap to a
    // huge index.
    cmdUI->SetRadio(id >= kEditCmdCombineFirst && id <= kEditCmdCombineLast &&
                    m_combineMode == kModes[id - kEditCmdCombineFirst]);
}

// ---------------------------------------------------------------- status panes

void CEditableZoomView::OnUpdateMeterPane(CCmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    SColorReading reading;
    // The qualified name runs the base class measurement even if the method is overridden. A
    // result of 0 leaves the pane grey.
    if (!m_image || CZoomView::Measure(reading) == 0) {
        cmdUI->Enable(false);
        return;
    }
    // Ample room: the label takes 3 characters, the longest 32-bit number 11, and the terminator
    // 1, so 15 in all.
    char text[32];
    if (cmdUI->m_nID == kEditPaneMeterX)
        std::snprintf(text, sizeof text, "X: %i", int(reading.x));
    else
        std::snprintf(text, sizeof text, "Y: %i", int(reading.y));
    cmdUI->Enable(true);
    cmdUI->SetText(text);
}

// ---------------------------------------------------------------- transparency display

void CEditableZoomView::SetColorChooser(ColorChooserFn chooser)
{
    s_colorChooser = chooser ? chooser : &DefaultColorChooser;
}

void CEditableZoomView::ReadBackgroundSettings()
{
    // Without options the view keeps the values it already has.
    const SAppOptions* options = SAppOptions::Current();
    if (!options)
        return;
    m_showGrid = options->ShowGrid ? 1 : 0;
    m_transparencyKind = options->Mode;
    m_gridSize = options->TransparencySize;
    // Red is in the lowest byte, as in a COLORREF: 0xFF8040 gives red 64, green 128, blue 255.
    const uint32_t rgb = uint32_t(options->Background);
    m_transparencyColor[0] = uint8_t(rgb & 0xFF);
    m_transparencyColor[1] = uint8_t((rgb >> 8) & 0xFF);
    m_transparencyColor[2] = uint8_t((rgb >> 16) & 0xFF);
}

// Each change goes to the view and, when present, to the options, from which
// ReadBackgroundSettings can load it again. The result is 1 on every path, even for an unknown id;
// only a real change reaches the repaint at the end.
int CEditableZoomView::OnBackgroundCommand(UINT id)
{
    SAppOptions* options = SAppOptions::Current();
    switch (id) {
    case kEditCmdTransparencySmallGrid:
    case kEditCmdTransparencyMediumGrid:
    case kEditCmdTransparencyLargeGrid:
        m_transparencyKind = 1;
        // Relies on the three grid ids being consecutive, giving sizes 0, 1 and 2. The check in
        // OnUpdateBackgroundCommand uses the same subtraction.
        m_gridSize = int32_t(id - kEditCmdTransparencySmallGrid);
        if (options) {
            options->Mode = 1;
            options->TransparencySize = m_gridSize;
        }
        break;
    case kEditCmdTransparencyAsColor:
        m_transparencyKind = 0;
        if (options)
            options->Mode = 0;
        break;
    case kEditCmdTransparencySelectColor: {
        COLORREF color = RGB(m_transparencyColor[0], m_transparencyColor[1], m_transparencyColor[2]);
        // A false result leaves before any field or option is touched, so cancelling keeps the old
        // colour and display kind.
        if (!s_colorChooser(this, color))
            return 1;
        m_transparencyColor[0] = GetRValue(color);
        m_transparencyColor[1] = GetGValue(color);
        m_transparencyColor[2] = GetBValue(color);
        // Picking a colour also turns the grid off, otherwise the new colour would not be the kind
        // of background in force.
        m_transparencyKind = 0;
        if (options) {
            options->Background = int32_t(color & 0xFFFFFF);
            options->Mode = 0;
        }
        break;
    }
    case kEditCmdTransparencyAsGrids:
        m_transparencyKind = 1;
        if (options)
            options->Mode = 1;
        break;
    default:
        return 1;
    }
    InvalidateClient(0);
    return 1;
}

void CEditableZoomView::OnUpdateBackgroundCommand(CCmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    const UINT id = cmdUI->m_nID;
    // Stricter than HasDeepImage, which accepts anything above 1 bit: the grid entries need
    // exactly 32.
    const bool deep = m_image && m_image->Depth() == 32;
    switch (id) {
    case kEditCmdTransparencySmallGrid:
    case kEditCmdTransparencyMediumGrid:
    case kEditCmdTransparencyLargeGrid:
        cmdUI->SetCheck(m_transparencyKind == 1 && m_gridSize == int32_t(id - kEditCmdTransparencySmallGrid) ? 1 : 0);
        cmdUI->Enable(deep);
        break;
    case kEditCmdTransparencyAsColor:
        // An image of any other depth shows as plain colour whatever kind is stored. With kind 1
        // and 8 bits this entry is checked and the grid one is not, yet the stored kind stays 1
        // for the next 32-bit image.
        cmdUI->SetCheck(m_transparencyKind == 0 || !deep ? 1 : 0);
        cmdUI->Enable(m_image != nullptr);
        break;
    case kEditCmdTransparencySelectColor:
        cmdUI->Enable(m_image != nullptr);
        break;
    case kEditCmdTransparencyAsGrids:
        cmdUI->SetCheck(m_transparencyKind == 1 && deep ? 1 : 0);
        cmdUI->Enable(deep);
        break;
    default:
        break;
    }
}
