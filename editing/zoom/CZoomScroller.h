#pragma once
// CZoomScroller: the window a glyph or image frame puts in its client area.
// It hosts one zoom view with the four side panels around it, lays them
// out, owns the view's zoom code with the zoom commands and the zoom menu of
// the bottom panel, and keeps the two rulers in step with the view.
#include <cstdint>
#include <string>

#include "editing/zoom/CZoomViewGeometry.h"
#include "platform/CWnd.h"

class CCmdUI;
class CBevelButton;
class CRuler;
class CZoomView;
class CDlgViewTop;
class CDlgViewBottom;
class CDlgViewLeft;
class CDlgViewRight;

// Commands of the scroller (View menu) and of the bottom panel's buttons.
constexpr UINT ID_VIEW_RULERS = 32868;
constexpr UINT ID_VIEW_ZOOM_IN = 32869;
constexpr UINT ID_VIEW_ZOOM_OUT = 32870;
constexpr UINT ID_VIEW_FIT_TO_WINDOW = 32871;
constexpr UINT ID_VIEW_ACTUAL_PIXELS = 32872;
constexpr UINT IDC_BUTTON_ZOOM_IN = 1274;
constexpr UINT IDC_BUTTON_ZOOM_OUT = 1275;
// The zoom menu: "Fit to window", then one item per zoom code.
constexpr UINT ID_ZOOM_MENU_FIT = 51447;
constexpr UINT ID_ZOOM_MENU_FIRST_CODE = 51448;
constexpr UINT ID_ZOOM_MENU_LAST = 51478;
// The control id of the view window inside its scroller.
constexpr UINT AFX_IDW_PANE_FIRST = 0xE900;
// Dialog templates of the side panels.
constexpr UINT IDD_VIEW_BOTTOM = 345;
constexpr UINT IDD_VIEW_RIGHT = 338;
constexpr UINT IDD_VIEW_LEFT = 339;
constexpr UINT IDD_VIEW_TOP = 346;

// Zoom codes of the views and the limit of a zoomed image's extent.
constexpr int32_t kZoomMin = -10;
constexpr int32_t kZoomMax = 16;
constexpr int32_t kZoomedExtentLimit = 0x7000;

class CZoomScroller : public CWnd
{
public:
    CZoomScroller();
    ~CZoomScroller() override;

    // ---- virtual operations, in slot order ----
    // A command of the zoom menu (51447 fit, then the zoom codes).
    virtual void OnZoomMenuCommand(UINT id);
    virtual void RefitIfFitMode();
    // Stops the view's timers (the frame's window was deactivated).
    virtual void SuspendView();
    virtual void AttachRulers();
    virtual void RecalcLayout(UINT type, int width, int height);
    virtual void OnUpdateRulers(CCmdUI* cmdUI);
    virtual void RouteUpdateToView(CCmdUI* cmdUI);

    // Hosts the view: creates the panels, then the view's window over the
    // scroller; 0 on success, -1 when the view's window cannot be made.
    int AttachView(CZoomView* view, int rulersShown);

    // ---- zoom ----
    // The image point stays at its client position (or the view centre
    // stays put without one).
    void SetZoom(int32_t zoom, const PixPoint* imagePoint);
    void ZoomIn(const PixPoint* imagePoint);
    void ZoomOut(const PixPoint* imagePoint);
    void SetZoomAt(int32_t zoom, const PixPoint& imagePoint);
    int32_t ClampZoom(int32_t zoom) const;
    void ZoomToRect(const PixRect& imageRect);
    void FitToWindow();
    // A menu text ("50%", "2x") back to its zoom code.
    void SetZoomFromText(const std::string& text);
    std::string FormatZoom() const { return FormatZoomCode(m_zoom); }
    void ApplyZoom(const PixPoint* imagePoint, const CPoint* anchor);
    void RebuildZoomMenu();
    // The largest zoom code for an image of that size.
    static int32_t MaxZoomForImage(int32_t width, int32_t height);

    // ---- rulers and refresh ----
    void ResetRulerMarkers();
    void InvalidateRuler(bool horizontal);
    void InvalidateAll();
    int RulersVisible();
    void RefreshView();

    // ---- fields ----
    int32_t GetZoom() const { return m_zoom; }
    int32_t GetMaxZoom() const { return m_maxZoom; }
    int32_t GetMinZoom() const { return m_minZoom; }
    CZoomView* GetView() const { return m_view; }
    CRuler* GetHorzRuler() const { return m_horzRuler; }
    CRuler* GetVertRuler() const { return m_vertRuler; }
    CBevelButton* GetZoomButton() const { return m_zoomButton; }
    int GetRulersShown() const { return m_rulersShown; }
    CDlgViewTop* GetTopPanel() const { return m_topPanel; }
    CDlgViewBottom* GetBottomPanel() const { return m_bottomPanel; }
    CDlgViewLeft* GetLeftPanel() const { return m_leftPanel; }
    CDlgViewRight* GetRightPanel() const { return m_rightPanel; }
    // The pointer over the view (zoomed-image coordinates) and its modifier
    // bits, kept for the colour meter.
    PixPoint GetPointer() const { return m_pointer; }
    uint16_t GetKeyFlags() const { return static_cast<uint16_t>(m_keyFlags); }
    void SetPointer(const PixPoint& pointer, uint16_t keyFlags);
    // Whether the zoom button is in fit-to-window mode (its first item chosen).
    bool IsFitMode() const;

    // ---- message handlers ----
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    bool OnCmdMsg(UINT id, int code, CCmdUI* ui) override;
    int OnCreate(LPCREATESTRUCT createStruct);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnSize(UINT type, int cx, int cy);
    void OnSetFocus(CWnd* oldWnd);
    void OnDestroy();
    void OnRulers();
    void OnZoomIn();
    void OnZoomOut();
    void OnFitToWindow();
    void OnActualPixels();
    void OnUpdateAlwaysEnabled(CCmdUI* cmdUI);

    DECLARE_MESSAGE_MAP()

protected:
    // The zoom button's menu checks, text and colour for the current code.
    void UpdateZoomButton();
    void DeletePanels();
    void FocusView();

    PixPoint m_pointer = NO_POINT;
    CRuler* m_horzRuler = nullptr;
    CRuler* m_vertRuler = nullptr;
    CBevelButton* m_zoomButton = nullptr;
    int32_t m_zoom = 1;
    int32_t m_maxZoom = kZoomMax;
    int32_t m_minZoom = kZoomMin;
    int32_t m_keyFlags = 0;
    CZoomView* m_view = nullptr;
    int32_t m_rulersShown = 0;
    CDlgViewTop* m_topPanel = nullptr;
    CDlgViewBottom* m_bottomPanel = nullptr;
    CDlgViewLeft* m_leftPanel = nullptr;
    CDlgViewRight* m_rightPanel = nullptr;
};
