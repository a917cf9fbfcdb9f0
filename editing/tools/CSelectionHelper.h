#pragma once
// Moving the selection with any editing tool: a press on the selection moves
// it instead of starting the tool's own gesture, Shift keeps the move on one
// axis, leaving the window drags the selection's pixels into another window
// (drag kind 1007), and the release records one undo operation for the net
// move. T is CStEditTool or one of its gesture bases.
//
// The subclass calls BeginSelectionMove from its press, OnSelectionMouseMove
// from its move, EndSelectionMove from its release and CancelSelectionMove
// from its cancel; a true answer ends its own handling.
#include <cstdlib>

#include "editing/actions/CImageUndoOperations.h"
#include "editing/tools/CStEditTool.h"
#include "editing/view/CEditableZoomView.h"
#include "platform/CFrameWnd.h"
#include "ui/windows/CDragWnd.h"

// Drag kind of the selection's pixels.
constexpr int32_t kSelectionDragKind = 1007;
// Cursors of the selection move: inside the selection, constrained.
constexpr int32_t kSelectionMoveCursor = 178;
constexpr int32_t kSelectionMoveAxisCursor = 177;
// Client pixels the pointer must travel before a press becomes a move.
constexpr int32_t kSelectionMoveDeadZone = 3;

template <typename T>
class CSelectionHelper : public T
{
public:
    CSelectionHelper(CEditableZoomView* editView, int32_t flags) : T(editView, flags) {}

    bool IsMovingSelection() const { return m_moving != 0; }
    bool HasMovedSelection() const { return m_moved != 0; }
    PixPoint GetMoveStart() const { return m_moveStart; }
    PixPoint GetMoveLast() const { return m_moveLast; }

protected:
    // A press on the selection (neither Shift nor Alt held) starts a move.
    bool BeginSelectionMove(uint16_t flags, const PixPoint& point)
    {
        m_moving = 0;
        CEditableZoomView* view = this->m_editView;
        if (!view || (flags & (kToolShift | kToolAlt)) != 0 || view->HitTestSelection(point) == 0)
            return false;
        m_draggedOut = 0;
        m_moved = 0;
        this->CStEditTool::OnButtonDown(flags, point);
        m_moving = 1;
        return true;
    }

    bool OnSelectionMouseMove(uint16_t flags, const PixPoint& point)
    {
        CEditableZoomView* view = this->m_editView;
        if (!view)
            return false;
        const CPoint p = view->GetLastMousePoint();
        const bool overView = WindowUnder(p) == view;

        // 1. A drag out runs: it follows the pointer until it comes back.
        if (view->IsDragging()) {
            if (!overView) {
                view->DragMove(p.x, p.y);
                return true;
            }
            view->EndDrag(p.x, p.y, 1);
            m_moved = 1;
            m_draggedOut = 0;
            ActivateViewFrame();
            view->BeginCapture(1);
            m_moveLast = m_moveStart;
        }

        // 2. Hovering: the move cursor over the selection.
        if (!this->m_pressed) {
            this->m_currentPoint = point;
            this->m_currentFlags = flags;
            this->UpdateForModifiers(flags);
            this->ApplyCursor();
            if ((flags & (kToolShift | kToolAlt)) != 0)
                this->UpdateForModifiers(flags);
            else if (view->HitTestSelection(point) == 2)
                this->SetToolCursor(kSelectionMoveCursor, false);
            else
                this->UpdateForModifiers(flags);
            this->ApplyCursor();
            return true;
        }

        // 3. Pressed.
        if (!m_moving)
            return false;
        this->CStEditTool::OnMouseMove(flags, point);
        this->SetToolCursor((flags & kToolShift) ? kSelectionMoveAxisCursor : kSelectionMoveCursor, false);
        this->ApplyCursor();
        if (m_moved) {
            if (overView) {
                SelectionMoveStep(this->m_currentPoint, flags);
                return true;
            }
            RevertSelectionMove();
            m_moved = 0;
            m_draggedOut = 1;
        }
        if (m_draggedOut) {
            m_draggedOut = 0;
            view->SetDragKindField(kSelectionDragKind);
            for (int i = 0; i < 3; ++i)
                view->SetDragData(i, nullptr);
            view->BeginDrag(p.x, p.y);
            view->BeginCapture(0);
        } else if (std::abs(p.x - this->m_pressViewPosition.x) >= kSelectionMoveDeadZone ||
                   std::abs(p.y - this->m_pressViewPosition.y) >= kSelectionMoveDeadZone) {
            m_moved = 1;
            m_moveStart = m_moveLast = this->m_downPoint;
        }
        return true;
    }

    // Moves the selection to target (kept on one axis with Shift) without an
    // undo record and shows it at once.
    void SelectionMoveStep(PixPoint target, uint16_t flags)
    {
        if (flags & kToolShift) {
            if (std::abs(int64_t(target.y) - m_moveStart.y) < std::abs(int64_t(target.x) - m_moveStart.x))
                target.y = m_moveStart.y;
            else
                target.x = m_moveStart.x;
        }
        const int32_t dx = target.x - m_moveLast.x, dy = target.y - m_moveLast.y;
        if (dx == 0 && dy == 0)
            return;
        m_moveLast = target;
        CEditableZoomView* view = this->m_editView;
        view->MoveSelection(dx, dy, true);
        if (view->IsWindow())
            view->UpdateWindow();
    }

    bool EndSelectionMove(uint16_t flags, const PixPoint& point)
    {
        CEditableZoomView* view = this->m_editView;
        if (view && view->IsDragging()) {
            const CPoint p = view->GetLastMousePoint();
            view->EndDrag(p.x, p.y, 0);
            view->EndCapture();
            this->Cancel();
            return true;
        }
        if (!m_moving)
            return false;
        this->CStEditTool::OnButtonUp(flags, point);
        if (m_moved)
            CommitSelectionMove();
        else if ((this->m_downFlags & kToolCtrl) && view)
            view->SaveSelectionUndo();
        m_moving = 0;
        return true;
    }

    bool CancelSelectionMove()
    {
        if (!m_moving)
            return false;
        if (m_moved && !m_draggedOut)
            RevertSelectionMove();
        this->SetCurrentFlags(uint16_t(this->m_currentFlags));
        if (this->m_editView)
            this->m_editView->EndCapture();
        this->TrackTo(NO_POINT, 0);
        this->m_pressed = 0;
        m_moving = 0;
        return true;
    }

    // One undo record for the net move.
    void CommitSelectionMove()
    {
        CEditableZoomView* view = this->m_editView;
        if (!view)
            return;
        view->AddUndoOperation(
            new CSelectionDragOperation(view, m_moveLast.x - m_moveStart.x, m_moveLast.y - m_moveStart.y));
        view->SetImageDirty(1);
    }

    void RevertSelectionMove()
    {
        if (this->m_editView)
            this->m_editView->MoveSelection(m_moveStart.x - m_moveLast.x, m_moveStart.y - m_moveLast.y, true);
    }

    // The arrow keys nudge the selection (as the base tool's keys, without
    // Escape).
    int SelectionKeyDown(UINT key, UINT repeat, uint16_t flags)
    {
        if (key == 27)
            return 0;
        return this->CStEditTool::OnKeyDown(key, repeat, flags);
    }

    PixPoint m_moveStart;
    PixPoint m_moveLast;
    int32_t m_moved = 0;
    int32_t m_draggedOut = 0;
    int32_t m_moving = 0;

private:
    // The window under a client point of the view.
    CWnd* WindowUnder(const CPoint& client)
    {
        CDragPlatform& platform = CDragPlatform::Get();
        return platform.WindowFromPoint(platform.ClientToScreen(this->m_editView, client));
    }

    void ActivateViewFrame()
    {
        CWnd* frame = this->m_editView->GetOwnerFrame();
        if (auto* child = dynamic_cast<CMDIChildWnd*>(frame))
            child->MDIActivate();
        else if (frame && frame->IsWindow())
            frame->BringWindowToTop();
    }
};
