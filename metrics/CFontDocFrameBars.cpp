/*
 * Turns moves and double clicks of the font window's two bars into pane changes. A move first
 * adjusts the glyph pane, unless the frame's layout guard is set, then runs the frame's visibility
 * check; a double click toggles panes through the frame. A bar without an owner does nothing.
 */
#include "metrics/CFontDocFrameBars.h"

#include <algorithm>

#include "editing/zoom/CZoomScroller.h"
#include "metrics/CFontSampleViewMM.h"
#include "metrics/CFontDocFrame.h"

BEGIN_MESSAGE_MAP(CClassFontDocHorizontalSplitterBar, CSmartSplitterBar)
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CClassFontDocVerticalSplitterBar, CSmartSplitterBar)
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

namespace {

// Yields the parent coordinates MoveWindow takes; a window without a parent keeps its screen
// coordinates.
CRect InParent(CWnd* wnd)
{
    CRect r = wnd->GetWindowRect();
    if (CWnd* parent = wnd->GetParent())
        parent->ScreenToClient(&r);
    return r;
}

} // namespace

void CClassFontDocHorizontalSplitterBar::OnBarMoved()
{
    CFontDocFrame* owner = m_pOwner;
    if (!owner)
        return;
    if (!owner->IsLayoutGuardSet() && !owner->IsGlyphPaneHidden()) {
        CFontSampleViewMM* sample = owner->GetSampleView();
        CZoomScroller* glyph = owner->GetGlyphScroller();
        if (sample && glyph && sample->IsWindow() && glyph->IsWindow()) {
            const CRect s = InParent(sample);
            const CRect g = InParent(glyph);
            // Only the height changes: a sample bottom of 300 over a glyph top of 0 gives 300, and
            // a bottom above the top gives 0.
            glyph->MoveWindow(g.left, g.top, g.Width(), std::max(0, int(s.bottom - g.top)));
            glyph->Invalidate(TRUE);
            owner->GetVerticalBar().SetPanes(sample, glyph);
        }
    }
    owner->UpdatePaneVisibility();
}

void CClassFontDocHorizontalSplitterBar::OnLButtonDblClk(UINT, CPoint)
{
    if (m_pOwner)
        m_pOwner->ToggleTopPanes();
}

void CClassFontDocVerticalSplitterBar::OnBarMoved()
{
    CFontDocFrame* owner = m_pOwner;
    if (!owner)
        return;
    if (!owner->IsLayoutGuardSet())
        owner->TakeGlyphPaneWidthFromBar();
    owner->UpdatePaneVisibility();
}

void CClassFontDocVerticalSplitterBar::OnLButtonDblClk(UINT, CPoint)
{
    if (m_pOwner)
        m_pOwner->ToggleGlyphPane();
}
