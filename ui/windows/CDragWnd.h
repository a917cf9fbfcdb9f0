#pragma once
// The source side of the in-process drag protocol, shared by the custom
// painted views (CDragWnd) and the list controls (CDragListCtrl). A drag is
// synchronous: every protocol message is sent, and the pointers passed in
// lParam live only for the length of the call.
//
// The derived window drives the operations from its own handlers: BeginDrag
// on the gesture that starts a drag, DragMove on every mouse move while
// dragging, EndDrag on the button release, CancelDrag to abandon the drag and
// OnDragTimer on WM_TIMER kDragTimerId. Any window is a drop target by
// answering WM_DRAG_QUERY with DRAG_ACCEPT.
#include <cstdint>

#include "platform/CDC.h"
#include "platform/CWnd.h"
#include "ui/windows/UiMessages.h"

// Where the drag source meets the screen: the window under a point, the
// coordinate mapping, the mouse capture, the cursor. The default works on the
// windows' widgets; tests put their own windows in its place.
class CDragPlatform
{
public:
    virtual ~CDragPlatform() = default;
    // The deepest window of the program under the screen point, or null.
    virtual CWnd* WindowFromPoint(CPoint screen);
    virtual CPoint ClientToScreen(CWnd* window, CPoint client);
    virtual CPoint ScreenToClient(CWnd* window, CPoint screen);
    virtual CPoint GetCursorPos();
    virtual void SetCapture(CWnd* window);
    virtual void ReleaseCapture(CWnd* window);
    // Shows the cursor resource while the source has the capture.
    virtual void SetCursor(CWnd* window, int cursorId);

    // The platform in use (never null) and the one tests install (null: the default).
    static CDragPlatform& Get();
    static void Set(CDragPlatform* platform);
};

template <class TBase>
class TDragSource : public TBase
{
public:
    TDragSource()
    {
        m_acceptCursor = kCursorDragAccept;
        m_refuseCursor = kCursorDragRefuse;
    }

    // 1. Whether the cursor and feedback are renewed on every move.
    virtual int WantsContinuousFeedback() { return 0; }
    // 2. The accept or refuse cursor.
    virtual void SetDragCursor(int accepted) { ShowCursor(accepted ? m_acceptCursor : m_refuseCursor); }
    // 3. Called after each change of acceptance.
    virtual int OnDragFeedback(int accepted)
    {
        (void)accepted;
        return 0;
    }
    // 4. The band in which the drop feedback is drawn: the client rectangle.
    virtual void GetDropFeedbackRect(CRect* rect) { *rect = this->GetClientRect(); }
    // 5. A 2-pixel green frame at the feedback rectangle.
    virtual void ShowDropFeedback(int x, int y)
    {
        m_feedbackPoint = CPoint{x, y};
        if (!this->IsWindow())
            return;
        this->UpdateWindow();
        CRect r;
        GetDropFeedbackRect(&r);
        CClientDC dc(this);
        CBrush green(RGB(0, 0xFF, 0));
        dc.FrameRect(&r, &green);
        r.InflateRect(-1, -1);
        dc.FrameRect(&r, &green);
    }
    // 6. Repaints only the band of the frame.
    virtual void HideDropFeedback(int x, int y)
    {
        (void)x, (void)y;
        if (!this->IsWindow())
            return;
        this->UpdateWindow();
        CRect r;
        GetDropFeedbackRect(&r);
        this->InvalidateRect(&r, TRUE);
        r.InflateRect(-2, -2);
        this->ValidateRect(&r);
    }
    // 7. The kind of what a drag from this point would carry; 0: no drag.
    virtual int GetDragKind(int x, int y)
    {
        (void)x, (void)y;
        return 0;
    }
    // 8. The value sent with WM_DRAG_DROP.
    virtual int GetDragPayload() { return 0; }

    // 9. Starts a drag at the press point (client coordinates); the timer id,
    // 0 when no drag started.
    virtual int BeginDrag(int x, int y)
    {
        if (m_dragging)
            return m_dragging;
        m_dragKind = m_dragDisabled ? 0 : GetDragKind(x, y);
        if (m_dragKind == 0)
            return 0;
        m_dragging = 1;
        m_dragPoint = kNoDragPoint;
        m_pDragTarget = this;
        m_targetAccepts = this->SendMessage(WM_DRAG_QUERY, WPARAM(m_dragKind), SourceParam()) == DRAG_ACCEPT;
        if (m_targetAccepts)
            this->SendMessage(WM_DRAG_ENTER, 0, SourceParam());
        SetDragCursor(m_targetAccepts);
        OnDragFeedback(m_targetAccepts);
        CDragPlatform::Get().SetCapture(this);
        ShowDropFeedback(x, y);
        m_dragTimer = this->SetTimer(kDragTimerId, kDragTimerPeriod);
        return int(m_dragTimer);
    }

    // 10. Ends the drag; the answer of the drop (or of WM_DRAG_END when cancelled).
    virtual int EndDrag(int x, int y, int cancelled)
    {
        if (!m_dragging)
            return 0;
        // The drop goes where the button is let go, whatever motion came before.
        if (!cancelled && (x != m_dragPoint.x || y != m_dragPoint.y))
            DragMove(x, y);
        this->KillTimer(kDragTimerId);
        CDragPlatform& platform = CDragPlatform::Get();
        CPoint end{x, y};
        if (cancelled)
            end = platform.ScreenToClient(this, platform.GetCursorPos());
        HideDropFeedback(end.x, end.y);
        m_dragging = 0;
        platform.ReleaseCapture(this);
        if (!m_targetAccepts || !m_pDragTarget)
            return 0;
        CWnd* target = m_pDragTarget;
        CPoint p = platform.ScreenToClient(target, platform.ClientToScreen(this, end));
        target->SendMessage(WM_DRAG_LEAVE, 0, reinterpret_cast<LPARAM>(&p));
        const LRESULT ended = target->SendMessage(WM_DRAG_END, 0, SourceParam());
        if (cancelled)
            return int(ended);
        return int(target->SendMessage(WM_DRAG_DROP, WPARAM(m_dragKind), LPARAM(GetDragPayload())));
    }

    // 11. One step of the drag with the cursor at (x, y) (client coordinates).
    virtual int DragMove(int x, int y)
    {
        if (!m_dragging)
            return 0;
        m_dragPoint = CPoint{x, y};
        CDragPlatform& platform = CDragPlatform::Get();
        const CPoint screen = platform.ClientToScreen(this, CPoint{x, y});
        CWnd* window = platform.WindowFromPoint(screen);
        int accepts = 0;
        if (window)
            accepts = window->SendMessage(WM_DRAG_QUERY, WPARAM(m_dragKind), SourceParam()) == DRAG_ACCEPT;
        if (m_targetAccepts && m_pDragTarget && window != m_pDragTarget)
        {
            CPoint p = platform.ScreenToClient(m_pDragTarget, screen);
            m_pDragTarget->SendMessage(WM_DRAG_LEAVE, 0, reinterpret_cast<LPARAM>(&p));
        }
        if (accepts)
        {
            if (window == m_pDragTarget)
            {
                CPoint p = platform.ScreenToClient(window, screen);
                window->SendMessage(WM_DRAG_MOVE, 0, reinterpret_cast<LPARAM>(&p));
            }
            else
                window->SendMessage(WM_DRAG_ENTER, 0, SourceParam());
        }
        m_pDragTarget = window;
        if (accepts == m_targetAccepts && !WantsContinuousFeedback())
            return 0;
        SetDragCursor(accepts);
        const int answer = OnDragFeedback(accepts);
        m_targetAccepts = accepts;
        return answer;
    }

    // 12. Abandons the drag (Escape, loss of capture).
    virtual int CancelDrag() { return EndDrag(0, 0, 1); }

    // 13. A tick of the drag timer: the accepting target scrolls itself.
    virtual int OnDragTimer()
    {
        if (m_targetAccepts && m_pDragTarget)
            return int(m_pDragTarget->SendMessage(WM_DRAG_TICK, 0, 0));
        return 0;
    }

    bool IsDragging() const { return m_dragging != 0; }
    CWnd* GetDragTarget() const { return m_pDragTarget; }
    bool TargetAccepts() const { return m_targetAccepts != 0; }
    int GetDragKindValue() const { return m_dragKind; }
    void SetDragDisabled(bool disabled) { m_dragDisabled = disabled ? 1 : 0; }
    bool IsDragDisabled() const { return m_dragDisabled != 0; }
    CPoint GetFeedbackPoint() const { return m_feedbackPoint; }
    // The cursor resource last shown by the drag (0 before the first).
    int GetShownCursor() const { return m_shownCursor; }

protected:
    // lParam of the messages that carry the source object.
    LPARAM SourceParam() { return reinterpret_cast<LPARAM>(static_cast<CWnd*>(this)); }
    void ShowCursor(int cursorId)
    {
        m_shownCursor = cursorId;
        CDragPlatform::Get().SetCursor(this, cursorId);
    }

    int32_t m_dragDisabled = 0;
    int32_t m_dragging = 0;
    CWnd* m_pDragTarget = nullptr;
    int32_t m_targetAccepts = 0;
    CPoint m_feedbackPoint;
    // The client point of the last step of the drag (none before the first).
    static constexpr CPoint kNoDragPoint{INT32_MIN, INT32_MIN};
    CPoint m_dragPoint = kNoDragPoint;
    int32_t m_dragKind = 0;
    UINT m_dragTimer = 0;
    int m_acceptCursor = 0;
    int m_refuseCursor = 0;

private:
    int m_shownCursor = 0;
};

// The base of the custom-painted views that take part in drags.
class CDragWnd : public TDragSource<CWnd>
{
};

// The source object of a drag message (WM_DRAG_QUERY, WM_DRAG_ENTER, WM_DRAG_END).
inline CWnd* DragSourceFromParam(LPARAM lParam) { return reinterpret_cast<CWnd*>(lParam); }
