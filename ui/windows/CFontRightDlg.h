#pragma once
// The thin bar right of the font window's cell chart: it holds the chart's
// vertical scroll bar and passes its scroll messages to the font view.
#include "platform/CDialog.h"
#include "platform/CScrollBar.h"

class CFontRightDlg : public CDialog
{
public:
    enum : UINT
    {
        IDD = 27426,
        IDC_SCROLLBAR = 1271,
    };
    // Size of the bar's template in dialog units.
    static constexpr int kWidthDU = 12;
    static constexpr int kHeightDU = 194;

    explicit CFontRightDlg(CWnd* parent = nullptr);
    ~CFontRightDlg() override;

    // The scroll bar of the template becomes m_scrollBar.
    bool OnInitDialog() override;

    CScrollBar m_scrollBar;

protected:
    void OnSize(UINT type, int cx, int cy);
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnLButtonUp(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()
};
