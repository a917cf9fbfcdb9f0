#pragma once
// The sample view's container: the header strip above the view, the view,
// and its bottom bar. Used by the font window (upper-left pane) and by the
// metrics window.
#include <functional>
#include <memory>

#include "metrics/CDlgFontSampleBottom.h"
#include "metrics/CFontSampleView.h"
#include "platform/CWnd.h"

constexpr int kSampleHeaderHeight = 15;

class CFontSampleViewMM : public CWnd
{
public:
    CFontSampleViewMM();
    ~CFontSampleViewMM() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    using CWnd::Create;

    // Places the header, the view and the bottom bar for a client size.
    void Layout(int width, int height);
    // Lays the sample view out again and repaints.
    void Refresh();

    CFontSampleView* GetView() { return &m_view; }
    CFSVHeader* GetHeader() { return &m_header; }
    CDlgFontSampleBottom* GetBottomBar() { return &m_bottom; }

    // Set by the font window.
    int m_fontWindow = 0;
    CWnd* m_pOwnerFrame = nullptr;
    bool m_glyphPaneHidden = false;
    // The owner frame's toggle of its glyph pane (or table), and its showing
    // of a hidden one from an x position on.
    std::function<void()> m_onTogglePane;
    std::function<void(int)> m_onShowPaneAt;
    // Whether the owner shows its glyph pane (or table).
    std::function<bool()> m_paneShown;
    // The strip at the bottom right that brings a hidden pane back (empty
    // while the pane is shown).
    CRect GetGripRect() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void PaintGrip();

    bool m_gripDragging = false;
    CFSVHeader m_header;
    CFontSampleView m_view;
    CDlgFontSampleBottom m_bottom;
};
