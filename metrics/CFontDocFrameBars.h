#pragma once
// The two splitter bars of the font window: the horizontal one between the
// upper panes and the chart view, the vertical one between the sample view
// and the glyph pane. Each tells its frame when it moved and toggles its
// panes on a double click.
#include "ui/windows/CSmartSplitterBar.h"

class CFontDocFrame;

class CClassFontDocHorizontalSplitterBar : public CSmartSplitterBar
{
public:
    // A visible glyph pane follows the sample view's new bottom, then the
    // frame checks whether the upper panes collapse.
    void OnBarMoved() override;

    CFontDocFrame* m_pOwner = nullptr;

protected:
    void OnLButtonDblClk(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()
};

class CClassFontDocVerticalSplitterBar : public CSmartSplitterBar
{
public:
    // The glyph pane takes the bar's new place, then the frame checks
    // whether the glyph pane hides.
    void OnBarMoved() override;

    CFontDocFrame* m_pOwner = nullptr;

protected:
    void OnLButtonDblClk(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()
};
