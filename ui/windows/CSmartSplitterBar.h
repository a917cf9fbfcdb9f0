#pragma once
// A 6-pixel bar between two sibling panes (upper and lower when horizontal,
// left and right when vertical). Dragging it with the left button shows an
// inverted ghost bar; on release the bar moves, the panes are resized to meet
// it and OnBarMoved tells the owner.
#include "platform/CWnd.h"

class CDC;

class CSmartSplitterBar : public CWnd
{
public:
    using CWnd::Create;
    static constexpr int kBarSize = 6;

    CSmartSplitterBar();
    ~CSmartSplitterBar() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Attaches the panes, places the bar between them and resizes them.
    void SetPanes(CWnd* before, CWnd* after);
    // Resizes both panes to meet the bar, repaints them, calls OnBarMoved.
    void ApplyPosition();
    // Called after every re-placement of the panes.
    virtual void OnBarMoved() {}

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    // Set by the owner before or after creation.
    CSmartSplitterBar* m_pJointPartner = nullptr; // a bar of the other orientation that meets this one
    CWnd* m_pWndToRepaint = nullptr;              // invalidated after each move by the user
    HCURSOR m_hVertCursor = nullptr;
    HCURSOR m_hHorzCursor = nullptr;
    CRect m_rcPress;     // the bar's window rectangle when the button went down (screen)
    CRect m_rcLastGhost; // where the ghost was drawn last (parent client coordinates)
    CRect m_rcGhost;
    int m_bTracking = 0;
    CWnd* m_pPaneBefore = nullptr; // upper or left
    CWnd* m_pPaneAfter = nullptr;  // lower or right
    // Range of the bar's top (horizontal) or left (vertical) edge, in parent
    // client coordinates.
    int m_nLowerLimit = 0;
    int m_nUpperLimit = 0;
    int m_bHorizontal = 1;
    int m_nMarginBefore = 0;
    int m_nMarginAfter = 0;

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);

private:
    // The rectangle of a window in its parent's client coordinates.
    CRect ParentClientRect(CWnd* wnd) const;
    // Draws the ghost with its moving edge at the pointer (client point of
    // this bar), erasing the last ghost when asked.
    void DrawGhost(CPoint point, bool eraseLast);

    DECLARE_MESSAGE_MAP()
};

// Inverts a rectangle through the halftone checker: the ghost of a dragged
// bar, drawn and erased the same way.
void InvertGhost(CDC& dc, const CRect& r);
