/*
 * Turns mouse, key, timer and colour well events into edits of one zoomed image, by way of the
 * current tool, the selection and the undo list. Input goes to the hot lines and the tool; a
 * resulting change sets the dirty flag, and OnDeferredUpdate later passes it to CommitImage, but
 * not while a drag is tracked. Attaching an image drops selection and undo records, picks a tool
 * if there is none and sends the colour to well and tool. Current colours, last tool and key lock
 * default are static and shared by the views, while each view keeps its own lock state. On
 * tear-down the tool must go before the image, and the image before the undo list.
 */
#include "editing/view/CEditableZoomView.h"

#include "app/KeyboardState.h"
#include "app/SAppOptions.h"
#include "core/CCmdUI.h"
#include "core/Errors.h"
#include "pixmap/CPixMapDIB.h"
#include "core/LBroadcaster.h"
#include "core/LStream.h"
#include "editing/tools/CBoxTool.h"
#include "editing/tools/CStEditTool.h"
#include "editing/tools/DrawingState.h"
#include "editing/tools/CSelectColorView.h"
#include "editing/zoom/CDlgViewBottom.h"
#include "editing/zoom/CZoomScroller.h"
#include "pixmap/CPixMap.h"
#include "platform/GDI.h"

#include <QKeyEvent>

// The tool a view selects when it gets an image and has no tool yet.
int32_t CEditableZoomView::s_lastToolId = kSelectToolId;
// One current colour for each pixel kind, indexed by PixelKindOf, so images of the same kind share
// a colour across views.
uint32_t CEditableZoomView::s_kindColors[kPixelKindCount] = {
    kOpaqueBlack, kOpaqueBlack, kOpaqueBlack, kOpaqueBlack, kOpaqueBlack, kOpaqueBlack,
    kOpaqueBlack, kOpaqueBlack, kOpaqueBlack, kOpaqueBlack, kOpaqueBlack};
bool CEditableZoomView::s_keysLocked = false;

namespace {

// The high bit of GetKeyState says the key is down; the low bit is only the toggle state and must
// be masked off.
bool KeyIsDown(int virtualKey) { return (GetKeyState(virtualKey) & 0x8000) != 0; }

uint16_t ModifierBitsFromKeyboard()
{
    uint16_t bits = 0;
    if (KeyIsDown(VK_CONTROL))
        bits |= kModCtrl;
    if (KeyIsDown(VK_SHIFT))
        bits |= kModShift;
    if (KeyIsDown(VK_MENU))
        bits |= kModAlt;
    return bits;
}

// Decides which broadcast messages ListenToMessage hands on as background commands. The two
// numbers between the ranges, 32966 and 32967, are left out.
bool IsBackgroundCommand(int32_t id)
{
    return (id >= 32959 && id <= 32965) || (id >= 32968 && id <= 32972) || id == 51501;
}

} // namespace

// The tool commands and the image commands of the actions are routed by
// OnCmdMsg; their update handlers are here.
BEGIN_MESSAGE_MAP(CEditableZoomView, CZoomView)
    ON_WM_KEYDOWN()
    ON_WM_TIMER()
    ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
    ON_COMMAND(kEditCmdUndo, OnUndo)
    ON_UPDATE_COMMAND_UI(kEditCmdUndo, OnUpdateUndo)
    ON_COMMAND(kEditCmdRedo, OnRedo)
    ON_UPDATE_COMMAND_UI(kEditCmdRedo, OnUpdateRedo)
    ON_COMMAND(kEditCmdPaste, Paste)
    ON_UPDATE_COMMAND_UI(kEditCmdPaste, OnUpdatePaste)
    ON_COMMAND(kEditCmdErase, Erase)
    ON_UPDATE_COMMAND_UI(kEditCmdErase, OnUpdateAlways)
    ON_COMMAND(kEditCmdCopy, Copy)
    ON_UPDATE_COMMAND_UI(kEditCmdCopy, OnUpdateImagePresent)
    ON_COMMAND(kEditCmdCut, Cut)
    ON_UPDATE_COMMAND_UI(kEditCmdCut, OnUpdateImagePresent)
    ON_COMMAND(kEditCmdSelectAll, SelectAll)
    ON_UPDATE_COMMAND_UI(kEditCmdSelectAll, OnUpdateSelectAll)
    ON_COMMAND(kEditCmdSelectInverse, SelectInverse)
    ON_UPDATE_COMMAND_UI(kEditCmdSelectInverse, OnUpdateSelectionCommand)
    ON_COMMAND(kEditCmdDeselect, SaveSelectionUndo)
    ON_UPDATE_COMMAND_UI(kEditCmdDeselect, OnUpdateSelectionCommand)
    ON_COMMAND(kEditCmdFillSelection, FillSelection)
    ON_UPDATE_COMMAND_UI(kEditCmdFillSelection, OnUpdateFillSelection)
    ON_COMMAND_RANGE(kEditCmdDrawTransparent, kEditCmdDrawOpaque, SetDrawModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kEditCmdDrawTransparent, kEditCmdDrawOpaque, OnUpdateDrawMode)
    ON_COMMAND_RANGE(kEditCmdCombineFirst, kEditCmdCombineLast, SetCombineModeCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kEditCmdCombineFirst, kEditCmdCombineLast, OnUpdateCombineMode)
    ON_UPDATE_COMMAND_UI_RANGE(1435, 1438, OnUpdateToolCommand)
    ON_UPDATE_COMMAND_UI_RANGE(3305, 3313, OnUpdateToolCommand)
    ON_UPDATE_COMMAND_UI(3348, OnUpdateToolCommand)
    ON_COMMAND(kEditCmdTablet, OnTablet)
    ON_COMMAND(kEditCmdTraceBitmap, TraceOutline)
    ON_COMMAND(kEditCmdTracePixels, TracePixels)
    ON_COMMAND(kEditCmdInvert, InvertImage)
    ON_UPDATE_COMMAND_UI_RANGE(kEditCmdImageFirst, kEditCmdImageLast, OnUpdateImageCommand)
    ON_COMMAND_RANGE(kEditCmdTransparencySmallGrid, kEditCmdTransparencySelectColor, OnBackgroundCommand)
    ON_UPDATE_COMMAND_UI_RANGE(kEditCmdTransparencySmallGrid, kEditCmdTransparencySelectColor,
                               OnUpdateBackgroundCommand)
    ON_COMMAND(kEditCmdTransparencyAsGrids, OnTransparencyAsGrids)
    ON_UPDATE_COMMAND_UI(kEditCmdTransparencyAsGrids, OnUpdateBackgroundCommand)
    ON_UPDATE_COMMAND_UI(kEditPaneMeterX, OnUpdateMeterPane)
    ON_UPDATE_COMMAND_UI(kEditPaneMeterY, OnUpdateMeterPane)
    ON_MESSAGE(WM_DRAG_QUERY, OnDragAccept)
    ON_MESSAGE(WM_DRAG_ENTER, OnDragEnter)
    ON_MESSAGE(WM_DRAG_INFO, OnDragGetData)
    ON_MESSAGE(WM_DRAG_DROP, OnDrop)
    ON_MESSAGE(WM_DRAG_END, OnDragEnd)
END_MESSAGE_MAP()

// ---------------------------------------------------------------- program-wide state

int CEditableZoomView::PixelKindOf(const CPixMap* image)
{
    if (!image)
        return 0;
    const int depth = image->Depth();
    int kind = 0;
    // Counts the doublings of the depth up to 5: depth 1 gives 0, 8 gives 3, 32 gives 5. Depth 24
    // lies between two powers and gives 4, the same as 16.
    while (kind < 5 && (1 << (kind + 1)) <= depth)
        ++kind;
    // Images of 2 to 8 bits with both tables get kinds of their own: 8 bits moves from 3 to 8. The
    // result stays within 0 to 8, which is why GetCurrentColor can index the array unchecked.
    if (depth >= 2 && depth <= 8 && image->ColorTable() && image->InverseColorTable())
        kind += 5;
    return kind;
}

uint32_t CEditableZoomView::GetKindColor(int kind)
{
    // Kinds given from outside are range checked; an unknown one reads as black, and SetKindColor
    // ignores it.
    return kind >= 0 && kind < kPixelKindCount ? s_kindColors[kind] : kOpaqueBlack;
}

void CEditableZoomView::SetKindColor(int kind, uint32_t color)
{
    if (kind >= 0 && kind < kPixelKindCount)
        s_kindColors[kind] = color;
}

void CEditableZoomView::ResetProgramState()
{
    s_lastToolId = kSelectToolId;
    for (uint32_t& c : s_kindColors)
        c = kOpaqueBlack;
    // Views that already exist keep their own lock state, because they copied this flag when they
    // were constructed.
    s_keysLocked = false;
}

// ---------------------------------------------------------------- construction

CEditableZoomView::CEditableZoomView() : m_hotLines(this)
{
    // Starting from the real key state keeps the first idle pass from seeing a modifier change
    // that did not happen.
    m_altWasDown = KeyIsDown(VK_MENU) ? 1 : 0;
    m_shiftWasDown = KeyIsDown(VK_SHIFT) ? 1 : 0;
    // The drawing state is loaded before GetCurrentDrawMode is asked for the mode below.
    LoadDrawingState();
    m_undoList = new UndoList(UndoLimits::ViewLevels());
    m_drawMode = GetCurrentDrawMode();
    m_keysLocked = s_keysLocked ? 1 : 0;
    if (const SAppOptions* options = SAppOptions::Current()) {
        m_transparencyKind = options->Mode;
        m_gridSize = options->TransparencySize;
        const uint32_t rgb = uint32_t(options->Background);
        // Red is the lowest byte: 0xFF8040 gives red 0x40, green 0x80 and blue 0xFF.
        // GetTransparencyColor puts them together in the same order.
        m_transparencyColor[0] = uint8_t(rgb & 0xFF);
        m_transparencyColor[1] = uint8_t((rgb >> 8) & 0xFF);
        m_transparencyColor[2] = uint8_t((rgb >> 16) & 0xFF);
        m_textLogFont = options->LastTextFont;
    }
    m_viewCursor = LoadViewCursor(kEditViewCursor);
    m_arrowCursor = ::LoadCursor(nullptr, IDC_ARROW);
    // Made after the options were read, since they may have replaced the font description.
    m_textFont = ::CreateFontIndirectA(&m_textLogFont);
}

CEditableZoomView::~CEditableZoomView()
{
    // A view torn down without OnDestroyView still frees its tool and list.
    delete m_currentTool;
    m_currentTool = nullptr;
    delete m_undoList;
    m_undoList = nullptr;
    // The font was created by this view, so the view deletes it.
    if (m_textFont)
        ::DeleteObject(m_textFont);
    m_textFont = nullptr;
    m_viewCursor = nullptr;
}

void CEditableZoomView::InitView()
{
    CZoomView::InitView();
    m_colorWell = GetColorWell();
    m_colorWellBroadcaster = ColorWellBroadcaster(m_colorWell);
    if (m_colorWellBroadcaster)
        m_colorWellBroadcaster->AttachListener(this);
    ReadBackgroundSettings();
    m_keyLockButton = GetKeyLockButton();
    // The button member has to be set by now, because SetKeyLockButtonImage compares it with the
    // panel's button before changing the picture.
    if (m_keyLockButton)
        SetKeyLockButtonImage(m_keysLocked ? kBitmapKeysLocked : kBitmapKeysUnlocked);
    // Forced, since the colour equals the stored one and would otherwise never reach the newly
    // found well.
    SetCurrentColor(GetCurrentColor(), true);
}

void CEditableZoomView::OnDestroyView()
{
    if (m_textTimerOn) {
        KillTimer(kEditTextTimer);
        m_textTimerOn = 0;
    }
    // The tool is cancelled while image and undo list still exist. ReleaseImage then commits a
    // pending change and clears the list, so the list is deleted only after it.
    ReleaseTool();
    ReleaseImage();
    delete m_undoList;
    m_undoList = nullptr;
    SaveDrawingState();
    // From here on a colour change in the well no longer calls this view.
    if (m_colorWellBroadcaster)
        m_colorWellBroadcaster->DetachListener(this);
    m_colorWellBroadcaster = nullptr;
    m_colorWell = nullptr;
}

// ---------------------------------------------------------------- hooks with defaults

void CEditableZoomView::ResetEditState()
{
    // A pending change is committed before selection and undo records go. While a drag is tracked
    // this call does nothing.
    OnDeferredUpdate();
    OnResetEditState();
    ResetSelection();
    if (m_undoList)
        m_undoList->Clear();
}

void CEditableZoomView::SetImageDirty(int dirty)
{
    m_imageDirty = dirty ? 1 : 0;
    // A drag's changes wait for its end, which starts the timer.
    if (m_imageDirty && !m_tracking)
        StartDeferredTimer();
}

// Reports the flag even during a drag, when OnDeferredUpdate would leave the change waiting.
int CEditableZoomView::HasDeferredUpdate() { return m_imageDirty; }

void CEditableZoomView::CommitImage() {}

void CEditableZoomView::ClearEditState()
{
    // Unlike ResetEditState, this neither commits a pending change nor calls OnResetEditState, and
    // it also ends tracking.
    ResetSelection();
    if (m_undoList)
        m_undoList->Clear();
    StopTracking();
}

bool CEditableZoomView::CanApplyImageAction(int) { return true; }
void CEditableZoomView::AdjustPastePosition(PixRect&, PixPoint&) {}
CStEditTool* CEditableZoomView::CreateCustomTool(int32_t) { return nullptr; }
void CEditableZoomView::OnBeforeCopy() {}
bool CEditableZoomView::IsPastePointFixed(const PixPoint&) { return false; }

// A view without a lock button counts as locked, so its plain keys go to the tool and not on to
// the view's own key handling.
bool CEditableZoomView::AreKeysLocked() { return m_keyLockButton ? m_keysLocked != 0 : true; }

// Answers false once the list has been deleted at tear-down.
bool CEditableZoomView::DropLastUndo(bool undoFirst) { return m_undoList ? m_undoList->DropLast(undoFirst) : false; }

bool CEditableZoomView::CanEditOutline() { return true; }
void CEditableZoomView::OnResetEditState() {}
void CEditableZoomView::OnImageAttached() {}

void CEditableZoomView::OnUpdateSelectAll(CCmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->Enable(true);
}

void CEditableZoomView::OnUpdateSelectionCommand(CCmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->Enable(HasSelection() != 0);
}

void CEditableZoomView::OnUpdateImagePresent(CCmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->Enable(m_image != nullptr);
}



// ---------------------------------------------------------------- links (empty until their parts exist;
// the selection's are in CEditViewSelectionView.cpp)

void CEditableZoomView::ReleaseTool()
{
    CStEditTool* tool = m_currentTool;
    if (!tool)
        return;
    tool->Cancel();
    // The tool's feedback is drawn only while it is the current tool.
    tool->Release();
    m_currentTool = nullptr;
}

int CEditableZoomView::ToolIsPressed() { return m_currentTool && m_currentTool->IsPressed() ? 1 : 0; }
int CEditableZoomView::ToolWantsSelectionUndo() { return m_currentTool && m_currentTool->WantsSelectionUndo() ? 1 : 0; }

void CEditableZoomView::ToolButtonDown(const PixPoint& pixel, uint16_t keyFlags)
{
    if (m_currentTool)
        m_currentTool->OnButtonDown(keyFlags, pixel);
}

void CEditableZoomView::ToolButtonUp(const PixPoint& pixel, uint16_t keyFlags)
{
    if (m_currentTool)
        m_currentTool->OnButtonUp(keyFlags, pixel);
}

void CEditableZoomView::ToolDoubleClick(const PixPoint& pixel, uint16_t keyFlags)
{
    if (m_currentTool)
        m_currentTool->OnDoubleClick(keyFlags, pixel);
}

int CEditableZoomView::ToolKeyDown(UINT key, UINT repeat, uint16_t keyFlags)
{
    // Zero tells OnKeyDown that the key was not used, which is also the answer when there is no
    // tool.
    return m_currentTool ? m_currentTool->OnKeyDown(key, repeat, keyFlags) : 0;
}

void CEditableZoomView::ToolColorChanged(uint32_t)
{
    if (m_currentTool)
        m_currentTool->OnColorChanged();
}

void CEditableZoomView::ToolActivate(int how)
{
    if (m_currentTool)
        m_currentTool->Activate(uint16_t(how));
}

void CEditableZoomView::ToolDeactivate()
{
    if (m_currentTool)
        m_currentTool->Deactivate();
}

int CEditableZoomView::ToolApplyCursor(int32_t, int32_t, uint16_t)
{
    // Zero lets SetViewCursor fall back to the base class's cursor.
    if (!m_currentTool)
        return 0;
    m_currentTool->ApplyCursor();
    return 1;
}

bool CEditableZoomView::ToolBoxSize(int32_t& width, int32_t& height)
{
    // The cast gives null both without a tool and for a tool that is not a box tool, so one test
    // covers both.
    const auto* box = dynamic_cast<const CBoxTool*>(m_currentTool);
    if (!box)
        return false;
    const PixRect r = box->GetFeedbackRect();
    width = r.right - r.left;
    height = r.bottom - r.top;
    return true;
}
LBroadcaster* CEditableZoomView::ColorWellBroadcaster(CColorWnd* well) { return well; }
// Without a well the current colour is returned, which makes a following unforced SetCurrentColor
// do nothing.
uint32_t CEditableZoomView::ColorWellColor() { return m_colorWell ? m_colorWell->GetColor() : GetCurrentColor(); }

void CEditableZoomView::ColorWellSetImage(CPixMap* image)
{
    if (m_colorWell)
        m_colorWell->SetImage(image);
}

void CEditableZoomView::ColorWellSetColor(uint32_t color)
{
    if (m_colorWell)
        m_colorWell->SetColor(color);
}

void CEditableZoomView::SetKeyLockButtonImage(int bitmapId)
{
    // The picture is changed only if the remembered button is the bottom panel's own; another
    // button is left alone.
    if (m_bottomPanel && m_keyLockButton == m_bottomPanel->GetKeyLockButton())
        m_bottomPanel->SetKeyLockImage(UINT(bitmapId));
}

void CEditableZoomView::ResetScrollerRulerMarkers()
{
    // Without a scroller the view keeps its own meter pointer, so that is what gets cleared.
    if (m_scroller)
        m_scroller->ResetRulerMarkers();
    else
        SetMeterPointer(NO_POINT);
}

// ---------------------------------------------------------------- colour

uint32_t CEditableZoomView::GetCurrentColor() const { return s_kindColors[PixelKindOf(m_image)]; }

void CEditableZoomView::SetCurrentColor(uint32_t color, bool force)
{
    // In a 1-bit image the colour is turned into a pixel value and back, so only a colour the
    // image can show is stored. This comes before the comparison below, which must see the snapped
    // colour.
    if (m_image && m_image->Depth() == 1) {
        RGBAColor snapped = kOpaqueBlack;
        m_image->ColorOfValue(snapped, m_image->PixelValueForColor(color));
        color = snapped;
    }
    if (!force && color == GetCurrentColor())
        return;
    // Stored before the well is told: if the well reports the same colour back, the unforced call
    // finds no change and stops there.
    s_kindColors[PixelKindOf(m_image)] = color;
    if (IsColorWellLinked())
        ColorWellSetColor(color);
    ToolColorChanged(color);
}

// ---------------------------------------------------------------- edit state

void CEditableZoomView::AddUndoOperation(UndoOperation* operation)
{
    if (!m_undoList) {
        // After the view's tear-down nothing can own it any more.
        delete operation;
        return;
    }
    m_undoList->Add(operation);
}

void CEditableZoomView::OnDeferredUpdate()
{
    if (m_imageDirty && !m_tracking) {
        // Cleared before the commit, so a change made during CommitImage sets the flag again and
        // is not lost.
        m_imageDirty = 0;
        CommitImage();
    }
}

PixPoint CEditableZoomView::OffsetByHalfZoom(const PixPoint& point) const
{
    const int32_t z = GetZoom();
    if (z <= 1)
        return point;
    // Moves a point from the corner of a zoomed pixel to its middle. At zoom 4 the point (8, 12)
    // becomes (10, 14); at zoom 5 the division rounds down and adds 2.
    return PixPoint{point.x + z / 2, point.y + z / 2};
}

void CEditableZoomView::StartTextTimer()
{
    if (!IsWindow())
        return;
    // Works as a single shot, because OnTimer kills the timer when it first fires.
    SetTimer(kEditTextTimer, kEditTextTimerPeriod);
    m_textTimerOn = 1;
}

// ---------------------------------------------------------------- image attachment

void CEditableZoomView::AfterImageAttached()
{
    m_imageDepth = static_cast<int16_t>(m_image ? m_image->Depth() : 0);
    // Selection and undo records belong to the image before, so neither may outlive the change of
    // image.
    ResetSelection();
    if (m_undoList)
        m_undoList->Clear();
    OnImageAttached();
    if (!m_currentTool)
        SelectTool(s_lastToolId);
    if (IsColorWellLinked())
        ColorWellSetImage(m_image);
    // Has to be forced. GetCurrentColor already reads the slot of the new image's pixel kind, so
    // the comparison would find them equal and neither well nor tool would hear of the new colour.
    SetCurrentColor(GetCurrentColor(), true);
}

void CEditableZoomView::CreateImage(int32_t width, int32_t height, int32_t originX, int32_t originY, int depth,
                                    PixColorTable* colorTable, int redraw)
{
    CZoomView::CreateImage(width, height, originX, originY, depth, colorTable, redraw);
    // A 1-bit image shows the well's own palette.
    if (depth == 1 && IsColorWellLinked())
        if (SAppOptions* options = SAppOptions::Current())
            options->Palette = 1;
    AfterImageAttached();
}

void CEditableZoomView::SetImage(CPixMap* image, int32_t originX, int32_t originY, int redraw, int owns)
{
    CZoomView::SetImage(image, originX, originY, redraw, owns);
    AfterImageAttached();
}

void CEditableZoomView::ReplaceImage(CPixMap* image)
{
    // In contrast to SetImage, selection and undo list are kept, and the new pixels count as a
    // change to be committed.
    CZoomView::ReplaceImage(image);
    m_imageDepth = static_cast<int16_t>(m_image ? m_image->Depth() : 0);
    SetImageDirty(1);
    if (IsColorWellLinked())
        ColorWellSetImage(m_image);
    SetCurrentColor(GetCurrentColor(), true);
}

int CEditableZoomView::NormalizeImageBounds(int reference)
{
    const int changed = CZoomView::NormalizeImageBounds(reference);
    // Marked only when the bounds really changed, so a call without effect causes no commit.
    if (changed)
        SetImageDirty(1);
    return changed;
}

void CEditableZoomView::ReleaseImage()
{
    if (m_image) {
        // The well lets go of the image and pending changes are committed while the image is still
        // attached; the base class releases it last.
        if (IsColorWellLinked())
            ColorWellSetImage(nullptr);
        ResetEditState();
    }
    CZoomView::ReleaseImage();
}

// ---------------------------------------------------------------- state stream

void CEditableZoomView::WriteState(LStream& stream)
{
    // One leading byte says which state follows: the selection's layer and mask, or the base
    // class's state when nothing is selected.
    const uint8_t selection = HasSelection() ? 1 : 0;
    stream.WriteBlock(&selection, 1);
    if (selection)
        WriteSelectionState(stream);
    else
        CZoomView::WriteState(stream);
}

void CEditableZoomView::ReadState(LStream& stream)
{
    uint8_t selection = 0;
    stream.ReadBlock(&selection, 1);
    // The two kinds of state cannot be exchanged. Whoever replays a record must first bring the
    // view back to having, or not having, a selection as it was when written.
    if ((selection != 0) != (HasSelection() != 0))
        ThrowAssert();
    if (selection)
        ReadSelectionState(stream);
    else
        CZoomView::ReadState(stream);
    // Committed at once, without setting the dirty flag or waiting for the deferred timer.
    CommitImage();
    InvalidateClient(1);
}

// ---------------------------------------------------------------- timers and idle

void CEditableZoomView::OnTimer(UINT id)
{
    if (id == kEditTextTimer) {
        KillTimer(kEditTextTimer);
        // The timer is marked off before the text is rendered, so a timer started during rendering
        // keeps its mark.
        m_textTimerOn = 0;
        RenderText(m_text, false);
        return;
    }
    // The drag tick has no other handler on the way to the window.
    if (id == kDragTimerId) {
        OnDragTimer();
        return;
    }
    CZoomView::OnTimer(id);
}

LRESULT CEditableZoomView::OnIdleUpdateCmdUI(WPARAM, LPARAM)
{
    // A selection made or dropped by any input or command starts or stops
    // the ants; a tracked drag keeps them still.
    if (GetCaptureView() != this)
        UpdateSelectionTimer();
    const int32_t alt = KeyIsDown(VK_MENU) ? 1 : 0;
    const int32_t shift = KeyIsDown(VK_SHIFT) ? 1 : 0;
    // The keyboard state is polled here, so a modifier pressed or let go without a key event in
    // this view still updates the pointer.
    if (alt != m_altWasDown || shift != m_shiftWasDown) {
        m_altWasDown = alt;
        m_shiftWasDown = shift;
        SyncPointerToModifiers();
    }
    if (IsWindow()) {
        CPoint cursor;
        ::GetCursorPos(&cursor);
        // Asking for the window under the cursor, not just comparing coordinates, also counts as
        // outside when another window covers the view.
        if (::WindowFromPoint(cursor) == GetSafeHwnd()) {
            m_pointerInside = 1;
        } else if (m_pointerInside && !IsPanKeyActive()) {
            // Done once on leaving, since the inside flag is cleared right after. While the pan
            // key is active the markers stay.
            ResetScrollerRulerMarkers();
            m_pointerInside = 0;
        }
    }
    return 0;
}

void CEditableZoomView::RefreshPointerFeedback()
{
    // With a scroller, position and keys come from it, otherwise from the values this view
    // remembered. At the end both places hold the same values.
    const PixPoint pointer = m_scroller ? m_scroller->GetPointer() : GetMeterPointer();
    const uint16_t keys = m_scroller ? m_scroller->GetKeyFlags() : m_pointerKeys;
    UpdatePointer(pointer, keys);
    SetMeterPointer(pointer);
    m_pointerKeys = keys;
    if (m_scroller)
        m_scroller->SetPointer(pointer, keys);
}

void CEditableZoomView::StartTimers()
{
    CZoomView::StartTimers();
    // The colour slots are shared, so another view may have changed this colour in the meantime;
    // the forced call brings well and tool up to date.
    SetCurrentColor(GetCurrentColor(), true);
    ToolActivate(0);
}

void CEditableZoomView::StopTimers()
{
    CZoomView::StopTimers();
    ToolDeactivate();
}

// ---------------------------------------------------------------- drawing

int CEditableZoomView::GetTransparencyStyle()
{
    // An image of less than 32 bits gets style 0 whatever kind is set; without an image the view's
    // own kind applies.
    if (m_image && m_image->Depth() < 32)
        return 0;
    return m_transparencyKind;
}

const uint32_t* CEditableZoomView::GetBackgroundPattern()
{
    const COLORREF colour = GetTransparencyColor();
    // The grid size is limited to 0 to 2 here, so an option value outside that range cannot reach
    // the pattern lookup.
    return GetTransparencyPattern(GetTransparencyStyle(), std::clamp<int32_t>(m_gridSize, 0, 2), GetRValue(colour),
                                  GetGValue(colour), GetBValue(colour));
}

COLORREF CEditableZoomView::GetTransparencyColor()
{
    // Below 32 bits the colour comes from the program options, or is white without them, and the
    // view's own colour is ignored.
    if (m_image && m_image->Depth() < 32) {
        const SAppOptions* options = SAppOptions::Current();
        return options ? COLORREF(uint32_t(options->Background) & 0xFFFFFF) : RGB(255, 255, 255);
    }
    return RGB(m_transparencyColor[0], m_transparencyColor[1], m_transparencyColor[2]);
}

void CEditableZoomView::DrawSelection(CDrawCanvas& canvas, const PixRect& imageRect, const CRect& viewRect)
{
    // The phase runs from 0 to 7 and then wraps (8 & 7 is 0), matching the 8 x 8 frame pattern. It
    // moves by one on each draw, so the ants advance only when the selection is redrawn.
    m_antsPhase = (m_antsPhase + 1) & 7;
    DrawSelectionFrame(canvas, imageRect, viewRect);
}

HBITMAP CEditableZoomView::DrawHotLines(CDrawCanvas& canvas, const CRect& clientRect, const CRect& viewRect,
                                        HBITMAP bitmap, int phase)
{
    // The bitmap serves only as a yes or no flag for the drawing and is returned unchanged.
    m_hotLines.Draw(canvas, clientRect, viewRect, bitmap != nullptr ? 1 : 0, phase);
    return bitmap;
}

void CEditableZoomView::SetDrawMode(int32_t mode)
{
    // The base class takes the new mode first, because recompositing the floating layer uses the
    // view's draw mode.
    CZoomView::SetDrawMode(mode);
    RedrawFloatingSelection();
}

int CEditableZoomView::HasSelection() { return SelectionHasPixels() ? 1 : 0; }

int CEditableZoomView::Measure(SColorReading& reading)
{
    // When the base class has no reading, only the current colour is filled in and zero is passed
    // on.
    if (CZoomView::Measure(reading) == 0) {
        reading.color = GetCurrentColor();
        return 0;
    }
    CHotLine* dragged = nullptr;
    if (CHotLinesGroup* group = m_hotLines.m_activeGroup)
        if (group->m_activeLine && group->m_activeLine->IsDragging())
            dragged = group->m_activeLine;
    // A dragged hot line comes first, then the box of a pressed tool, then the selection. The last
    // two return early, so width and height stay visible only for them.
    if (!dragged) {
        int32_t w = 0, h = 0;
        if (ToolIsPressed() && ToolBoxSize(w, h)) {
            reading.width = static_cast<int16_t>(w);
            reading.height = static_cast<int16_t>(h);
            return 1;
        }
        if (HasSelection()) {
            const PixRect r = GetSelectionBounds();
            reading.width = static_cast<int16_t>(r.right - r.left);
            reading.height = static_cast<int16_t>(r.bottom - r.top);
            return 1;
        }
    } else {
        int32_t out = 0;
        if (dragged->QueryLineFlag(out) != 0) {
            int32_t value = dragged->GetValue();
            // A line with flag 0 gives a row and is reported one lower: value 20 reads as row 19.
            // A line with a non-zero flag gives a column and keeps its value.
            if (out == 0)
                --value;
            if (out != 0) {
                reading.imageX = static_cast<int16_t>(value);
                reading.x = static_cast<int16_t>(ImageToRuler(value, true));
                // A line has a position along one axis only, so the other coordinate is hidden.
                reading.hideMask |= kReadingHideY;
            } else {
                reading.imageY = static_cast<int16_t>(value);
                reading.y = static_cast<int16_t>(ImageToRuler(value, false));
                reading.hideMask |= kReadingHideX;
            }
        }
    }
    reading.hideMask |= kReadingHideWidth | kReadingHideHeight;
    return 1;
}

// ---------------------------------------------------------------- mouse and keys

int CEditableZoomView::OnPreMouseDown(CPoint clientPoint, uint16_t keyFlags)
{
    return m_hotLines.BeginDrag(clientPoint, keyFlags);
}

int CEditableZoomView::OnPreMouseMove(CPoint clientPoint, uint16_t keyFlags)
{
    return m_hotLines.DragTo(clientPoint, keyFlags);
}

int CEditableZoomView::OnPreMouseUp(CPoint clientPoint, uint16_t keyFlags)
{
    return m_hotLines.EndDrag(clientPoint, keyFlags);
}

void CEditableZoomView::OnImageMouseDown(const PixPoint& point, uint16_t keyFlags, int doubleClick)
{
    if (!doubleClick) {
        // A second press during a tracked drag is ignored, so the tool does not get two button
        // downs for one button up.
        if (m_tracking)
            return;
        // Set even without an image, so that OnImageMouseUp still ends the capture.
        m_tracking = 1;
        BeginCapture(0);
    }
    if (!m_image)
        return;
    const PixPoint pixel = ViewToImageSize(point);
    if (doubleClick) {
        ToolDoubleClick(pixel, keyFlags);
        return;
    }
    // The old selection is recorded and dropped before the tool sees the press, so the tool starts
    // without one.
    if (ToolWantsSelectionUndo())
        SaveSelectionUndo();
    ToolButtonDown(pixel, keyFlags);
}

int CEditableZoomView::OnImageMouseUp(const PixPoint& point, uint16_t keyFlags)
{
    if (m_tracking) {
        // Cleared before the tool gets the button up, so a change it makes there can start the
        // deferred timer; during tracking SetImageDirty would hold it back.
        m_tracking = 0;
        if (m_image)
            ToolButtonUp(ViewToImageSize(point), keyFlags);
        EndCapture();
    }
    return 1;
}

void CEditableZoomView::OnViewMouseMove(UINT mouseFlags, CPoint clientPoint)
{
    // While panning, the base class handles the move alone; tool, hot lines and meter see nothing
    // of it.
    if (IsPanning()) {
        CZoomView::OnViewMouseMove(mouseFlags, clientPoint);
        return;
    }
    const uint16_t keys = ModifierKeysFromMouseFlags(mouseFlags);
    const PixPoint pointer = ClientToZoomed(ToPixPoint(clientPoint));
    // A non-zero answer means the hot lines used the move, so the tool's pointer is not updated.
    if (OnPreMouseMove(clientPoint, keys) == 0)
        UpdatePointer(pointer, keys);
    if (!IsPanKeyActive()) {
        SetMeterPointer(pointer);
        m_pointerKeys = keys;
        if (m_scroller)
            m_scroller->SetPointer(pointer, keys);
    }
    CZoomView::OnViewMouseMove(mouseFlags, clientPoint);
    // The cursor is set last because UpdatePointer may have switched to a temporary tool, whose
    // cursor should show.
    SViewCursorEvent event;
    event.modifiers = keys;
    SetViewCursor(clientPoint.x, clientPoint.y, event);
}

void CEditableZoomView::SetViewCursor(int32_t x, int32_t y, const SViewCursorEvent& event)
{
    // The order is the priority: a drag or pan keeps its cursor, then come the plain view cursor
    // without an image, a hot line, the tool and last the base class.
    if (IsDragging() || UpdatePanCursor())
        return;
    if (!m_image) {
        ::SetCursor(m_viewCursor);
        return;
    }
    if (m_hotLines.SetCursor(CPoint(x, y), event.modifiers))
        return;
    if (ToolApplyCursor(x, y, event.modifiers))
        return;
    CZoomView::SetViewCursor(x, y, event);
}

void CEditableZoomView::UpdatePointer(const PixPoint& point, uint16_t keyFlags)
{
    // A pressed tool is not exchanged for a temporary one, so a modifier pressed in the middle of
    // a stroke cannot take the stroke away from it.
    if (!ToolIsPressed() && UpdateTemporaryTool(keyFlags))
        return;
    CZoomView::UpdatePointer(point, keyFlags);
}

int CEditableZoomView::IsToolTracking() { return ToolIsPressed() ? 1 : 0; }

int CEditableZoomView::GetDragKind(int, int) { return GetDragKindField(); }

int CEditableZoomView::BeginDrag(int x, int y)
{
    // Auto-scrolling is stopped and its flag cleared before the base class starts the drag.
    KillTimer(kZoomAutoScrollTimer);
    m_autoScrollOn = 0;
    StartDeferredTimer();
    UpdateSelectionTimer();
    return CZoomView::BeginDrag(x, y);
}

void CEditableZoomView::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    const uint16_t keys = ModifierBitsFromKeyboard();
    // With the keys locked, a key of 32 or more without modifiers ends here, though the tool is
    // still offered it first. Key 65 (A) alone is swallowed; with Shift the modifier bits are not
    // zero and it goes on to the view.
    const bool swallow = key >= 32 && key != 127 && keys == 0 && AreKeysLocked();
    if (ToolKeyDown(key, repeat, keys) || swallow)
        return;
    if (OnViewKey(key, repeat, flags))
        return;
    CZoomView::OnKeyDown(key, repeat, flags);
}

LRESULT CEditableZoomView::OnDragEnd(WPARAM, LPARAM lParam)
{
    // The drop that follows asks this source for the dragged pixels.
    m_dragPartner = DragSourceFromParam(lParam);
    return 0;
}

bool CEditableZoomView::TakesKeyBeforeAccelerators(bool ctrlDown, uint32_t character)
{
    // Space and control characters, 32 and below, are left to the accelerators even when the keys
    // are unlocked.
    return !ctrlDown && character > 32 && !AreKeysLocked();
}

bool CEditableZoomView::TranslateEvent(QEvent* event)
{
    // Printable keys typed over an unlocked view are the view's: the
    // accelerators never see them, and the key press reaches OnKeyDown.
    // With Alt a letter is a system key (a menu's), as with Ctrl a command's.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys that produce no text give 0, which fails the test for printable characters and
        // leaves them to the accelerators.
        const uint32_t character = text.isEmpty() ? 0 : uint32_t(text.at(0).unicode());
        const bool command = (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0;
        if (TakesKeyBeforeAccelerators(command, character)) {
            // Accepting a ShortcutOverride makes Qt deliver the key as a normal key press instead
            // of running a shortcut.
            event->accept();
            return true;
        }
    }
    return CZoomView::TranslateEvent(event);
}

// ---------------------------------------------------------------- listening

void CEditableZoomView::ListenToMessage(int32_t message, void* parameter)
{
    StListeningStopper stopper(this);
    if (message == kMsgBroadcasterDied) {
        // Only the death of this view's own well counts. Both pointers are dropped, so
        // OnDestroyView will not detach from an object that is gone.
        if (parameter && parameter == m_colorWellBroadcaster) {
            m_colorWellBroadcaster = nullptr;
            m_colorWell = nullptr;
        }
    } else if (message == kMsgColorWellChanged) {
        // Not forced, so a report of the colour already in use ends without telling well and tool
        // again.
        SetCurrentColor(ColorWellColor(), false);
    } else if (IsBackgroundCommand(message)) {
        OnBackgroundCommand(UINT(message));
    } else if (message == kCmdLockKeyboard) {
        m_keysLocked = m_keysLocked ? 0 : 1;
        // The static copy gives views made later the same starting state; views already open do
        // not change.
        s_keysLocked = m_keysLocked != 0;
        SetKeyLockButtonImage(m_keysLocked ? kBitmapKeysLocked : kBitmapKeysUnlocked);
        // Takes the focus back to the view, so keys typed after using the lock go to it.
        if (IsWindow())
            SetFocus();
    }
    // The palette buttons have no panel link in this program.
}
