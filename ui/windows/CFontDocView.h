#pragma once
// The lower pane of the font window: a plain child window that owns and
// arranges the font view (the cell chart), the bottom bar and the right bar.
// While the frame has collapsed the upper panes it shows the restore grip, a
// 6-pixel band above the right bar that the user double-clicks or drags down
// to bring them back.
#include <functional>

#include "platform/CDC.h"
#include "platform/CWnd.h"

class CFontBottomDlg;
class CFontRightDlg;
class CFontViewLink;

// What the chart view asks of the frame it lives in (its parent window).
class CFontDocViewOwner
{
public:
    virtual ~CFontDocViewOwner() = default;
    // Collapses visible upper panes, restores collapsed ones.
    virtual void ToggleTopPanes() = 0;
    // Restores collapsed upper panes with their bottom edge at y (frame
    // client coordinates); values below 5 are ignored.
    virtual void ShowTopPanes(int y) = 0;
    // The cursor of the frame's horizontal splitter bar.
    virtual HCURSOR GetSplitterCursor() = 0;
};

class CFontDocView : public CWnd
{
public:
    static constexpr int kGripHeight = 6;
    static constexpr UINT IDC_FONTVIEW = 59648;
    static constexpr UINT ID_DO_NOTHING = 32945;
    // The status bar panes the font view fills.
    static constexpr UINT ID_INDICATOR_FIRST = 22022;
    static constexpr UINT ID_INDICATOR_SECOND = 22023;
    static constexpr UINT ID_INDICATOR_THIRD = 22036;

    // Makes the font view a chart view hosts (owned by the chart view from
    // then on). The default makes the plain font view of this library.
    using FontViewMaker = std::function<CFontViewLink*()>;
    static void SetFontViewMaker(FontViewMaker maker);

    CFontDocView();
    ~CFontDocView() override;

    // The font view re-lays out, and it and this window repaint.
    void Refresh();
    // The window's own map first, then the font view's.
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;
    virtual void PaintGrip(CDC* dc);
    // Passes an update request to the font view.
    virtual void UpdateCommandForView(CCmdUI* ui);

    // Set by the frame while the upper panes are collapsed; the bars are
    // placed again.
    void SetGripShown(bool shown);
    bool IsGripShown() const { return m_bGripShown != 0; }
    bool IsDraggingGrip() const { return m_bDraggingGrip != 0; }
    CRect GetGripRect() const { return m_rcGrip; }
    // Ends a pending grip drag at a client point (also reported by the right bar).
    void EndGripDrag(CPoint point);

    CFontViewLink* GetFontView() const { return m_pFontView; }
    CFontBottomDlg* GetBottomBar() const { return m_pBottomBar; }
    CFontRightDlg* GetRightBar() const { return m_pRightBar; }

    int m_bGripShown = 0;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnLButtonDblClk(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnDestroy();
    LRESULT OnGetWindowKind(WPARAM, LPARAM);
    void OnDoNothing() {}
    void OnUpdateIndicator(CCmdUI* ui);

private:
    // The grip band over the right bar's column.
    CRect ComputeGripRect() const;
    bool OnGrip(CPoint point) const;
    CFontDocViewOwner* Owner() const;
    // The ghost bar at a client y, erasing the last one when asked.
    void DrawGhost(int y, bool eraseLast);
    void EraseGhost();
    void PlaceChildren(int cx, int cy);
    void DeleteChildren();

    CRect m_rcGrip;
    int m_bDraggingGrip = 0;
    CFontBottomDlg* m_pBottomBar = nullptr;
    CFontRightDlg* m_pRightBar = nullptr;
    CFontViewLink* m_pFontView = nullptr;
    CRect m_rcLastGhost; // parent client coordinates

    DECLARE_MESSAGE_MAP()
};
