#pragma once
// CDlgViewRight: the panel at the right of a zoom view; its vertical scroll
// bar fills it and reports to the view.
#include "editing/zoom/CDlgViewPanel.h"
#include "platform/CScrollBar.h"

constexpr UINT IDC_VIEW_VSCROLL = 1271;

class CDlgViewRight : public CDlgViewPanel
{
public:
    CDlgViewRight();
    ~CDlgViewRight() override;

    bool OnInitDialog() override;
    CScrollBar* GetScrollBar() { return m_vertScrollBar.IsWindow() ? &m_vertScrollBar : nullptr; }

    void OnSize(UINT type, int cx, int cy);
    void OnVScroll(UINT sbCode, UINT pos, CScrollBar* scrollBar);

    DECLARE_MESSAGE_MAP()

protected:
    CScrollBar m_vertScrollBar;
};
