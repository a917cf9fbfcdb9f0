#pragma once
// The small tool frames the floating panels live in: they size themselves
// around the hosted panel, hide instead of closing, and snap to the main
// window's edges and to other panel frames while dragged.
#include <vector>

#include "platform/CDialog.h"
#include "platform/CFrameWnd.h"

constexpr UINT kMsgProgressState = 2050;
constexpr UINT kMsgFrameQuery = 2078;
constexpr UINT kMsgPanelClosed = 2080;
constexpr WPARAM kQueryBringToTop = 3;
constexpr WPARAM kQueryPanelCount = 1008;
constexpr WPARAM kQueryPanelFrame = 1009;

class CMiniFrameBase : public CMiniFrameWnd
{
public:
    void OnMoving(UINT side, CRect* rect);
    // The snapping of a proposed rectangle r (main-window client coordinates)
    // against the free MDI area a, the client rectangle c and the visible
    // other panel frames, tested from the last to the first.
    static CRect SnapRect(CRect r, const CRect& a, const CRect& c, const std::vector<CRect>& others);
    // Where the main frame's answers put the free area and client rectangle
    // (screen coordinates); the main frame installs them.
    DECLARE_MESSAGE_MAP()
};

class CTTFrame : public CMiniFrameBase
{
public:
    CTTFrame();
    ~CTTFrame() override;

    UINT m_panelTemplateId = 0;
    UINT m_panelId = 0;
    bool m_resizable = false;
    int m_marginLeft = 0, m_marginTop = 0, m_marginRight = 0, m_marginBottom = 0;
    CTTFrame** m_ownerVariable = nullptr;
    int m_fixedHeight = 0, m_fixedWidth = 0;
    int m_frameHeight = 0, m_frameWidth = 0;
    CDialog* m_panel = nullptr;
    int m_minTrackHeight = -1, m_maxTrackHeight = -1, m_minTrackWidth = -1, m_maxTrackWidth = -1;

    // Applies the resizable flag and the track limits to the window.
    void ApplyTrackLimits();

    LRESULT OnCreateFrame(WPARAM, LPARAM);
    void OnClose();
    void OnSize(UINT type, int cx, int cy);
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnActivate(UINT state);
    LRESULT OnProgressState(WPARAM state, LPARAM window);

    DECLARE_MESSAGE_MAP()
};
