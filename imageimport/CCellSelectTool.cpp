/*
 * Turns mouse gestures on the image window into cell edits made through the view. Moves without a
 * button find the part of the active cell under the pointer, and the next press uses it to choose
 * between a baseline drag, a move of selected cells, a resize and the rubber band of the base
 * class. m_moveState (1 baselines, 2 cells) and m_resize hold that choice until EndGesture clears
 * them. m_undoPushed and m_changed follow the gesture's undo record, so that a gesture without
 * effect can drop it.
 */
#include "imageimport/CCellSelectTool.h"

#include <algorithm>
#include <cstdlib>

#include "imageimport/CImgImportView.h"
#include "imageimport/CShapesInfo.h"
#include "imageimport/CShapesList.h"
#include "platform/CFrameWnd.h"
#include "ui/windows/CDragWnd.h"

namespace {

constexpr int32_t kCellSelectCursor = 183;
constexpr int32_t kCursorInside = 20026;
constexpr int32_t kCursorInsideCopy = 20027;
constexpr int32_t kCursorRemove = 20028;
constexpr int32_t kCursorNewCell = 188;
constexpr int32_t kCursorCornerFalling = 20032; // top-left, bottom-right
constexpr int32_t kCursorCornerRising = 20031;  // top-right, bottom-left
constexpr int32_t kCursorBaseline = 20024;
constexpr int32_t kCursorBaselineAbsolute = 20038;
constexpr int32_t kCursorEdgeHorizontal = 369;
constexpr int32_t kCursorEdgeVertical = 1097;

bool CtrlAndAlt(uint16_t flags) { return (flags & kToolCtrl) && (flags & kToolAlt); }

int32_t CursorOfPart(int32_t part, uint16_t flags)
{
    switch (part) {
    case kCellInside: return CtrlAndAlt(flags) ? kCursorInsideCopy : kCursorInside;
    case kCellTopLeft:
    case kCellBottomRight: return kCursorCornerFalling;
    case kCellTopRight:
    case kCellBottomLeft: return kCursorCornerRising;
    case kCellBaseline: return kCursorBaseline;
    case kCellLeftEdge:
    case kCellRightEdge: return kCursorEdgeHorizontal;
    case kCellTopEdge:
    case kCellBottomEdge: return kCursorEdgeVertical;
    default: return 0;
    }
}

// The rectangle at the press moved by (dx, dy) on the sides the part names.
PixRect ResizedRect(PixRect r, int32_t part, int32_t dx, int32_t dy)
{
    // Inside sets all four sides, which moves the rectangle at its size; a corner sets two and an
    // edge one. With left 10, top 10, right 50, bottom 40, dragging the top-left corner by (5, -3)
    // gives 15, 7, 50, 40.
    const bool left = part == kCellInside || part == kCellTopLeft || part == kCellBottomLeft || part == kCellLeftEdge;
    const bool right =
        part == kCellInside || part == kCellTopRight || part == kCellBottomRight || part == kCellRightEdge;
    const bool top = part == kCellInside || part == kCellTopLeft || part == kCellTopRight || part == kCellTopEdge;
    const bool bottom =
        part == kCellInside || part == kCellBottomLeft || part == kCellBottomRight || part == kCellBottomEdge;
    if (left)
        r.left += dx;
    if (right)
        r.right += dx;
    if (top)
        r.top += dy;
    if (bottom)
        r.bottom += dy;
    return r;
}

} // namespace

CCellSelectTool::CCellSelectTool(CImgImportView* view, int32_t toolId) : CBoxTool(view, 0), m_cellView(view)
{
    SetToolId(toolId);
    SetToolCursor(kCellSelectCursor, true);
    if (m_cellView && toolId == kCellSelectToolId)
        m_cellView->UpdateActiveCell();
}

CCellSelectTool::~CCellSelectTool()
{
    // Cell numbers start at 1, so 0 leaves no cell active once the tool is gone.
    if (m_cellView)
        m_cellView->SetActiveCell(0);
}

int32_t CCellSelectTool::SelectionModeFromFlags(uint16_t flags)
{
    // Both keys together are tested first, otherwise Ctrl+Alt would count as Ctrl or Alt alone.
    // Shift then wins over a single other key: Shift+Ctrl toggles and makes no new cell.
    if (CtrlAndAlt(flags))
        return 0;
    if (flags & kToolShift)
        return 1;
    if (flags & kToolCtrl)
        return 3;
    if (flags & kToolAlt)
        return 2;
    return 0;
}

void CCellSelectTool::SelectInRect(const PixRect& rect, int32_t mode)
{
    // A mode of 3 would become 2, a removal, which is why ApplyRect handles new cells without
    // coming here.
    mode = std::clamp(mode, 0, 2);
    // From (10, 10) to (11, 11) is still a click; to (12, 11) it is a band.
    if (rect.right - rect.left > 1 || rect.bottom - rect.top > 1)
        m_cellView->SelectCellsInRegion(rect, mode);
    else
        m_cellView->SelectCellAt(PixPoint{rect.left, rect.top}, mode);
}

// True for the first edit of a gesture, and once more after a drag to another window has reset
// m_undoPushed. Callers pass the result to the view along with the edit.
bool CCellSelectTool::FirstChange()
{
    const bool first = m_undoPushed == 0;
    m_undoPushed = 1;
    m_changed = 1;
    return first;
}

void CCellSelectTool::EndGesture()
{
    // m_undoPushed and m_changed are left as they are: the next press resets them, and Cancel
    // clears the first itself.
    TrackTo(NO_POINT, 0);
    m_pressed = 0;
    m_resize = 0;
    m_moveState = 0;
    m_baselineCell = 0;
    m_saved.reset();
    ClearRect();
    if (m_cellView)
        m_cellView->EndCapture();
}

bool CCellSelectTool::PointerOutsideView() const
{
    if (!m_cellView || !m_cellView->IsWindow())
        return false;
    CDragPlatform& platform = CDragPlatform::Get();
    CWnd* under = platform.WindowFromPoint(platform.ClientToScreen(m_cellView, m_cellView->GetLastMousePoint()));
    // Windows are compared, not rectangles: another window lying over the view counts as outside,
    // while a point over no window at all does not.
    return under && under != m_cellView;
}

void CCellSelectTool::OnButtonDown(uint16_t flags, const PixPoint& point)
{
    if (m_pressed || !m_cellView)
        return;
    m_cellView->SetCellDrag(false);
    m_changed = 0;
    m_undoPushed = 0;
    CShapesList& shapes = m_cellView->GetShapesList();
    // m_hitPart comes from the last move without a button, not from this press. Corners and edges
    // skip this block and start a resize below.
    if (m_hitPart == kCellOutside || m_hitPart == kCellInside || m_hitPart == kCellBaseline) {
        m_press = m_previous = point;
        int32_t baselineCell = 0;
        // Baselines are tried before cells, so a visible baseline takes the press even where it
        // crosses a selected cell.
        if (m_cellView->GetShowBaselines() && (baselineCell = m_cellView->FindBaselineAt(point)) > 0) {
            CStEditTool::OnButtonDown(flags, point);
            // The record is kept only when the baselines move.
            m_cellView->PushCellsInfoUndo();
            m_undoPushed = 1;
            m_moveState = 1;
            m_baselineCell = baselineCell;
            // With Ctrl the baselines jump to the pointer's y at once, so the press alone is
            // already a change. Without it nothing moves until the pointer does.
            if (flags & kToolCtrl) {
                m_cellView->MoveCellBaselines(point.y, baselineCell, false);
                m_changed = 1;
            }
            UpdateCursor();
            return;
        }
        const int32_t mode = SelectionModeFromFlags(flags);
        CBoxTool::OnButtonDown(flags, point);
        // The band just started keeps running, and ApplyRect makes the new cell from it.
        if (mode > 2)
            return;
        const int32_t hit = m_cellView->FindCellAt(point);
        // Only a cell that is already selected can be moved. A press on any other cell goes on as
        // a click or band, with the selection snapshot taken below.
        if (hit > 0 && shapes.IsCellSelected(hit) && mode == 0) {
            m_cellView->StartCellDrag(point, hit);
            // This copy is what OnMouseMove restores when the cells are dragged out of the view.
            m_saved = std::make_unique<CShapesList>(false);
            m_saved->Assign(shapes);
            if (ShowsActiveCell()) {
                ClearRect();
                m_moveState = 2;
                m_lastMove = point;
                m_undoPushed = 0;
            } else {
                Cancel();
            }
            return;
        }
        m_cellView->TakeSelectionSnapshot();
        return;
    }
    // A handle of the active cell.
    const int32_t active = shapes.activeCell;
    if (active < 1 || active > shapes.GetCount())
        return;
    CStEditTool::OnButtonDown(flags, point);
    m_resize = 1;
    // Each later step resizes this starting rectangle by the whole travel from the press, so steps
    // do not build on one another.
    m_resizeRect = shapes.GetCell(active)->GetRect();
    m_press = point;
}

void CCellSelectTool::MoveDragged(const PixPoint& point)
{
    // Each step moves the cells by the pointer's travel since the last one.
    const int32_t dx = point.x - m_lastMove.x, dy = point.y - m_lastMove.y;
    // The dead zone holds only until the first change. A travel of 3 pixels both ways does nothing
    // and leaves m_lastMove in place, so slow steps add up; at 4 in either direction the cells
    // move by the full 4, and from then on single pixels count.
    if ((dx == 0 && dy == 0) ||
        (!m_undoPushed && std::abs(dx) <= kCellMoveDeadZone && std::abs(dy) <= kCellMoveDeadZone))
        return;
    const bool first = FirstChange();
    m_cellView->MoveSelectedCells(uint16_t(m_currentFlags), dx, dy, true, first);
    m_lastMove = point;
}

void CCellSelectTool::OnMouseMove(uint16_t flags, const PixPoint& point)
{
    if (!m_cellView)
        return;
    CShapesList& shapes = m_cellView->GetShapesList();
    if (!m_pressed) {
        CBoxTool::OnMouseMove(flags, point);
        m_hitPart = kCellOutside;
        const int32_t active = shapes.activeCell;
        if (ShowsActiveCell() && active >= 1 && active <= shapes.GetCount())
            m_hitPart = shapes.GetCell(active)->HitTest(point, m_cellView->GetZoom());
        // Ctrl without Alt puts the handles out of reach, so that a press over the active cell can
        // start a new cell or a baseline jump and not a resize.
        if ((flags & kToolCtrl) && !CtrlAndAlt(flags) && m_hitPart != kCellOutside)
            m_hitPart = kCellInside;
        UpdateCursor();
        return;
    }
    m_currentPoint = point;
    m_currentFlags = flags;
    const CPoint client = m_cellView->GetLastMousePoint();

    // Cells dragged out of the view go to the window under the pointer.
    if (m_cellView->IsDragging()) {
        if (PointerOutsideView()) {
            m_cellView->DragMove(client.x, client.y);
            return;
        }
        // Back over the view, the window drag ends and an ordinary move restarts from this point.
        // The earlier undo record was dropped when the drag began, so m_undoPushed returns to 0
        // and the next real move opens a new one. The last argument is 1 here and in Cancel; a
        // drop on release passes 0.
        m_cellView->EndDrag(client.x, client.y, 1);
        m_moveState = 2;
        m_undoPushed = 0;
        m_lastMove = point;
        m_cellView->StartCellDrag(point, m_cellView->GetDragHitCell());
        if (auto* child = dynamic_cast<CMDIChildWnd*>(m_cellView->GetOwnerFrame()))
            child->MDIActivate();
        m_cellView->BeginCapture(1);
        return;
    }
    // Only a move of cells can turn into a drag between windows; a resize or baseline drag that
    // leaves the view carries on as before.
    if (m_cellView->IsCellDragging() && m_moveState == 2 && PointerOutsideView()) {
        // m_saved is kept until EndGesture, since the cells may come back to the view and leave it
        // again.
        if (m_saved)
            shapes.Assign(*m_saved);
        // The cells are back as they were: the moves so far leave no record.
        if (m_undoPushed)
            m_cellView->DropLastUndo(false);
        m_undoPushed = 0;
        m_cellView->InvalidateView();
        m_cellView->SetCellDrag(false);
        m_cellView->BeginCellsDrag(client.x, client.y);
        return;
    }

    if (m_resize) {
        const int32_t active = shapes.activeCell;
        if (active < 1 || active > shapes.GetCount() || (point.x == m_previous.x && point.y == m_previous.y))
            return;
        m_previous = point;
        if (m_hitPart == kCellBaseline) {
            m_cellView->SetCellBaseline(active, point.y, FirstChange());
        } else {
            const PixRect r = ResizedRect(m_resizeRect, m_hitPart, point.x - m_press.x, point.y - m_press.y);
            m_cellView->SetCellRect(active, flags, r, true, FirstChange());
        }
        return;
    }
    switch (m_moveState) {
    case 1:
        // Going from y 40 to y 43 passes the position 43 with Ctrl, and the distance 3 without.
        // m_previous is updated either way, so pressing or releasing Ctrl midway does not add old
        // travel to the next step.
        if (flags & kToolCtrl) {
            m_cellView->MoveCellBaselines(point.y, m_baselineCell, false);
            m_changed = 1;
        } else if (point.y != m_previous.y) {
            m_cellView->MoveCellBaselines(point.y - m_previous.y, m_baselineCell, true);
            m_changed = 1;
        }
        m_previous = point;
        UpdateCursor();
        return;
    case 2: MoveDragged(point); return;
    default: CBoxTool::OnMouseMove(flags, point); return;
    }
}

void CCellSelectTool::OnButtonUp(uint16_t flags, const PixPoint& point)
{
    if (!m_cellView)
        return;
    if (m_cellView->IsDragging()) {
        // The cells were put back when the drag began, and its record dropped.
        const CPoint client = m_cellView->GetLastMousePoint();
        // The client point is read and the tool put back to rest before the drop is carried out.
        EndGesture();
        m_cellView->EndDrag(client.x, client.y, 0);
        return;
    }
    m_cellView->SetCellDrag(false);
    if (!m_pressed)
        return;
    if (m_resize || m_moveState != 0) {
        if (m_changed) {
            m_cellView->SetModified(true);
            m_cellView->RefreshScaleTool();
        } else if (m_undoPushed) {
            // A press on a baseline that moved nothing.
            m_cellView->DropLastUndo(false);
        }
        m_upPoint = point;
        EndGesture();
        UpdateCursor();
        return;
    }
    CBoxTool::OnButtonUp(flags, point);
}

void CCellSelectTool::ApplyRect(const PixRect& rect, uint16_t flags)
{
    const int32_t mode = SelectionModeFromFlags(flags);
    if (mode <= 2) {
        SelectInRect(rect, mode);
        if (ShowsActiveCell())
            m_cellView->UpdateActiveCell();
    } else if (rect.right - rect.left > 1 && rect.bottom - rect.top > 1) {
        // A new cell needs more than one pixel in both directions, while a selection band needs it
        // in just one: a Ctrl drag of 5 by 1 makes nothing.
        m_cellView->AddCellFromRect(rect, true, true);
        m_cellView->UpdateActiveCell();
    }
    ClearRect();
}

void CCellSelectTool::OnDoubleClick(uint16_t flags, const PixPoint& point)
{
    if (!m_cellView)
        return;
    // A press still open is finished first, so that its selection is applied or its unused undo
    // record dropped before cells are merged or placed.
    if (m_pressed)
        OnButtonUp(flags, point);
    if (m_cellView->GetShapesList().CountSelected() == 0)
        return;
    if (flags & kToolCtrl)
        m_cellView->MergeSelectedCells(true);
    else
        m_cellView->PlaceIntoFont();
}

void CCellSelectTool::Cancel()
{
    if (!m_cellView)
        return;
    if (m_cellView->IsDragging()) {
        const CPoint client = m_cellView->GetLastMousePoint();
        m_cellView->EndDrag(client.x, client.y, 1);
    }
    // Both values are taken before EndGesture clears m_pressed. A record from a baseline press
    // that moved nothing is dropped without undoing; after a change the edit is taken back as
    // well. Cells dragged out to another window are already restored and have no record here.
    const bool pushed = m_pressed && m_undoPushed;
    const bool undo = pushed && m_changed;
    m_cellView->SetCellDrag(false);
    EndGesture();
    m_undoPushed = 0;
    if (pushed) {
        m_cellView->DropLastUndo(undo);
        m_cellView->InvalidateView();
    }
}

void CCellSelectTool::UpdateCursor()
{
    int32_t cursor = 0;
    // While the button is down, the cursor goes by the keys held at the press. Baseline drags read
    // the current keys, because Ctrl switches their mode midway.
    const uint16_t flags = uint16_t(m_pressed ? m_downFlags : m_currentFlags);
    if (m_pressed && m_moveState == 1)
        cursor = (m_currentFlags & kToolCtrl) ? kCursorBaselineAbsolute : kCursorBaseline;
    else if (m_pressed && (m_resize || m_moveState == 2))
        cursor = CursorOfPart(m_resize ? m_hitPart : kCellInside, flags);
    else if (m_hitPart != kCellOutside)
        cursor = CursorOfPart(m_hitPart, flags);
    else if (m_cellView && m_cellView->GetShowBaselines() && m_cellView->FindBaselineAt(m_currentPoint) > 0)
        cursor = (flags & kToolCtrl) ? kCursorBaselineAbsolute : kCursorBaseline;
    else {
        // Indexed by selection mode. The clamp matters because SelectionModeFromFlags is virtual
        // and an override could return a value outside 0 to 3.
        static constexpr int32_t kByMode[] = {kCursorInside, kCursorInsideCopy, kCursorRemove, kCursorNewCell};
        cursor = kByMode[std::clamp(SelectionModeFromFlags(flags), 0, 3)];
    }
    SetToolCursor(cursor, true);
}

void CCellSelectTool::ApplyCursor() { CBoxTool::ApplyCursor(); }
