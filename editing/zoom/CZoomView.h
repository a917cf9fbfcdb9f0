#pragma once
// CZoomView: the window that shows one raster image magnified or reduced,
// scrolled in its client area, with an optional outline, a pixel grid and
// the feedback of registered view tools. It converts between window and
// image coordinates, scrolls and pans, routes the mouse and the keyboard to
// virtual hooks and paints in a fixed sequence. The editable view fills the
// hooks.
#include <cstdint>

#include "core/CCmdUI.h"
#include "editing/zoom/CColorMeterMixIn.h"
#include "editing/zoom/CZoomViewGeometry.h"
#include "outline/bridge/COutlineContour.h"
#include "platform/GDI.h"
#include "ui/windows/CDragWnd.h"

class CPixMap;
class LStream;
class CDrawCanvas;
class CViewTool;
class CZoomScroller;
class CRuler;
class CColorWnd;
class CBevelButton;
class CScrollBar;
class CDlgViewTop;
class CDlgViewBottom;
class CDlgViewLeft;
class CDlgViewRight;

// Timers of the zoom view.
constexpr UINT kZoomAutoScrollTimer = 181;
constexpr UINT kZoomSelectionTimer = 182;
constexpr UINT kZoomDeferredTimer = 183;
constexpr UINT kZoomAutoScrollPeriod = 50;
constexpr UINT kZoomSelectionPeriod = 100;

// Cursor resources of the view.
constexpr int kZoomViewCursor = 188;
constexpr int kZoomHandCursor = 284;

// Kind bits of a registered tool meet the view's mask to enable it.
constexpr int kMaxViewTools = 32;

// The record that WM_SETCURSOR hands to SetViewCursor.
struct SViewCursorEvent
{
    uint16_t modifiers = 0;
};

class CZoomView : public CDragWnd, public CColorMeterMixIn
{
public:
    CZoomView();
    ~CZoomView() override;

    // ---- virtual operations, in slot order ----
    virtual int ScrollBy(int32_t dx, int32_t dy, int apply);
    virtual CRuler* GetHorzRuler();
    virtual CRuler* GetVertRuler();
    virtual CWnd* GetKeyLockButton();
    virtual CColorWnd* GetColorWell();
    virtual CBevelButton* GetZoomButton();
    virtual void RefreshPointerFeedback();
    virtual void OnViewScrolled(int32_t dx, int32_t dy, int flags);
    virtual void OnZoomChanged(int32_t zoom);
    virtual void RefreshOverlays();
    virtual void SetViewCursor(int32_t x, int32_t y, const SViewCursorEvent& event);
    virtual int OnViewKey(UINT key, UINT repeat, UINT flags);
    virtual void SetDrawMode(int32_t mode);
    virtual void ReadBackgroundSettings();
    virtual void OnUpdateBackgroundCommand(CCmdUI* cmdUI);
    virtual int OnBackgroundCommand(UINT id);
    virtual void UpdatePointer(const PixPoint& point, uint16_t keyFlags);
    virtual void ReloadImage();
    virtual void CreateImage(int32_t width, int32_t height, int32_t originX, int32_t originY, int depth,
                             PixColorTable* colorTable, int redraw);
    virtual void SetImage(CPixMap* image, int32_t originX, int32_t originY, int redraw, int owns);
    virtual void ResizeImage(const PixRect& bounds, int32_t originX, int32_t originY, uint16_t rowBytes,
                             int keepPixels);
    virtual void ReplaceImage(CPixMap* image);
    virtual int NormalizeImageBounds(int reference);
    virtual void ReleaseImage();
    virtual void SetZoomedSize(int32_t width, int32_t height, int redraw);
    virtual void FillNewImage(const PixRect& bounds);
    virtual void OnDeferredUpdate();
    // Whether a change waits for OnDeferredUpdate: the deferred timer runs
    // only while one does.
    virtual int HasDeferredUpdate();
    virtual int ShowsOutline();
    virtual int SupportsOutline();
    virtual int ShowsHotLines();
    virtual int HasOutline();
    virtual COutlineContour* GetOutline();
    virtual void ClearOutline();
    virtual void SetOutline(const COutlineContour* contour, int32_t pixelsPerEm);
    virtual double GetOutlineUnitsPerEm();
    virtual int32_t GetOutlinePixelsPerEm();
    virtual int GetTransparencyStyle();
    // The 16 x 16 pattern shown behind transparent pixels; null: white.
    virtual const uint32_t* GetBackgroundPattern();
    virtual int IsToolTracking();
    virtual int OnPreMouseDown(CPoint clientPoint, uint16_t keyFlags);
    virtual int OnPreMouseMove(CPoint clientPoint, uint16_t keyFlags);
    virtual int OnPreMouseUp(CPoint clientPoint, uint16_t keyFlags);
    virtual void OnImageMouseDown(const PixPoint& point, uint16_t keyFlags, int doubleClick);
    virtual int OnImageMouseUp(const PixPoint& point, uint16_t keyFlags);
    virtual void OnViewMouseMove(UINT mouseFlags, CPoint clientPoint);
    virtual void OnImageChanged();
    virtual void OffsetOrigin(int32_t dx, int32_t dy);
    virtual int IsYAxisUp();
    virtual int KeepsOriginOnNormalize();
    virtual void WriteState(LStream& stream);
    virtual void ReadState(LStream& stream);
    virtual void DrawView(CDrawCanvas& canvas);
    virtual void InitView();
    virtual void StartTimers();
    virtual void StopTimers();
    virtual HBITMAP DrawGrid(CDrawCanvas& canvas, const CRect& clip, const CRect& viewRect, const PixRect& imageRect,
                             HBITMAP bitmap);
    virtual HBITMAP DrawImageOverlay(CDrawCanvas& canvas, const CRect& clip, const CRect& viewRect,
                                     const PixRect& imageRect, HBITMAP bitmap);
    virtual void DrawAfterImage(CDrawCanvas& canvas, const CRect& clip, const CRect& viewRect,
                                const PixRect& imageRect);
    virtual HBITMAP DrawOutline(CDrawCanvas& canvas, const CRect& clip, HBITMAP bitmap);
    virtual void DrawSelection(CDrawCanvas& canvas, const PixRect& imageRect, const CRect& viewRect);
    virtual HBITMAP DrawHotLines(CDrawCanvas& canvas, const CRect& clientRect, const CRect& viewRect, HBITMAP bitmap,
                                 int phase);
    virtual int HasSelection();
    virtual void GetOutlineColor(uint8_t rgb[3]);
    virtual int GetOutlineStyle();
    virtual void OnTimer(UINT id);
    virtual void RedrawSelection();
    virtual void OnContextMenu(int32_t x, int32_t y);
    virtual void GetScrollBars(CScrollBar*& vertical, CScrollBar*& horizontal);
    virtual int OnScrollCode(UINT codes, int32_t position, int apply);
    virtual void UpdateScrollBars();

    // ---- the zoom code (kept by the scroller, which passes it on here) ----
    int32_t GetZoom() const { return m_geometry.zoom; }
    void SetZoomCode(int32_t zoom) { m_geometry.zoom = zoom == 0 || zoom == -1 ? 1 : zoom; }

    // ---- coordinate conversions ----
    int32_t ViewToImageLength(int32_t v) const { return m_geometry.ViewToImageLength(v); }
    int32_t ImageToViewLength(int32_t i) const { return m_geometry.ImageToViewLength(i); }
    double ImageToViewLengthF(double i) const { return ::ImageToViewLengthF(i, m_geometry.zoom); }
    PixPoint ViewToImageSize(const PixPoint& p) const { return m_geometry.ViewToImageSize(p); }
    PixPoint ImageToViewSize(const PixPoint& p) const { return m_geometry.ImageToViewSize(p); }
    PixPoint ViewToImagePoint(const PixPoint& client) const { return m_geometry.ViewToImagePoint(client); }
    PixPoint ImageToViewPoint(const PixPoint& image) const { return m_geometry.ImageToViewPoint(image); }
    PixPoint ClientToZoomed(const PixPoint& client) const { return m_geometry.ClientToZoomed(client); }
    CRect ImageToViewRect(const PixRect& image) const;
    int ViewRectToImageRect(const CRect& viewRect, PixRect& imageRect, CRect& outViewRect) const;
    int GetVisibleImageRect(PixRect& imageRect, CRect& outViewRect) const;
    int32_t ImageToRuler(int32_t value, bool horizontal);
    int32_t RulerToImage(int32_t value, bool horizontal);

    // ---- image and layout ----
    void SetRulerOrigin(int32_t x, int32_t y);
    void RecenterImage(int32_t width, int32_t height);
    void RefreshImage();
    void RefreshLayout();
    int InvalidateImageRect(const PixRect& imageRect);
    void InvalidateClient(int erase);
    void ScrollToImagePoint(const PixPoint& imagePoint, const CPoint* anchor);
    void StopTracking();
    void UpdateScrollBarsNow();
    void StartDeferredTimer();
    // The marching ants step only while a selection shows: starts or stops
    // the selection timer to match.
    void UpdateSelectionTimer();
    void StartAutoScroll();
    void AutoScrollStep();

    // ---- mouse, keyboard and capture ----
    // Registers a tool once (moved to the end when already there); false when
    // the list is full.
    bool AddViewTool(CViewTool* tool);
    void RemoveViewTool(CViewTool* tool);
    int GetViewToolCount() const { return m_viewToolCount; }
    CViewTool* GetViewTool(int index) const { return m_viewTools[index]; }
    bool IsViewToolEnabled(const CViewTool* tool) const;
    int WantsHiddenCursor();
    int IsPanKeyActive();
    void BeginCapture(int force);
    void EndCapture();
    int UpdatePanCursor();
    void SyncPointerToModifiers();
    int Measure(SColorReading& reading) override;
    BOOL HandleMouseWheel(UINT flags, short delta, CPoint point);
    // Paints through the paint sequence (not through the virtual slot).
    void PaintView(CDrawCanvas& canvas);

    // The view that tracks the mouse with capture (null when none).
    static CZoomView* GetCaptureView() { return s_captureView; }
    // The draw mode written by the last SetDrawMode (0 opaque, 1 transparent).
    static int32_t GetCurrentDrawMode() { return s_currentDrawMode; }
    static void SetCurrentDrawMode(int32_t mode) { s_currentDrawMode = mode; }
    // Holds the hand-scroll key down as if the space key were pressed.
    static void SetSpaceKeyDown(bool down) { s_spaceDown = down; }

    // ---- fields the owners and derived views reach ----
    CPixMap* GetImage() const { return m_image; }
    bool OwnsImage() const { return m_ownsImage != 0; }
    CZoomScroller* GetScroller() const { return m_scroller; }
    void SetScroller(CZoomScroller* scroller) { m_scroller = scroller; }
    // Takes the side panels whose windows exist from the scroller (done
    // when the view's window is created).
    void CopyPanelsFromScroller();
    CDlgViewTop* GetTopPanel() const { return m_topPanel; }
    CDlgViewBottom* GetBottomPanel() const { return m_bottomPanel; }
    CDlgViewLeft* GetLeftPanel() const { return m_leftPanel; }
    CDlgViewRight* GetRightPanel() const { return m_rightPanel; }
    CWnd* GetOwnerFrame() const { return m_ownerFrame; }
    void SetOwnerFrame(CWnd* frame) { m_ownerFrame = frame; }
    int32_t GetDragKindField() const { return m_dragKind; }
    void SetDragKindField(int32_t kind) { m_dragKind = kind; }
    bool GetShowGrid() const { return m_showGrid != 0; }
    void SetShowGrid(bool show) { m_showGrid = show ? 1 : 0; }
    int32_t GetDrawMode() const { return m_drawMode; }
    PixPoint GetRulerOrigin() const { return m_geometry.rulerOrigin; }
    const PixRect& GetImageBoundsCopy() const { return m_imageBounds; }
    PixPoint GetScrollPos() const { return m_geometry.scrollPos; }
    PixPoint GetImageOffset() const { return m_geometry.imageOffset; }
    PixPoint GetZoomedSize() const { return m_geometry.zoomedSize; }
    PixPoint GetClientSize() const { return m_geometry.clientSize; }
    CPoint GetLastMousePoint() const { return m_lastMousePoint; }
    void SetLastMousePoint(CPoint p) { m_lastMousePoint = p; }
    int32_t GetViewToolMask() const { return m_viewToolMask; }
    void SetViewToolMask(int32_t mask) { m_viewToolMask = mask; }
    bool IsPainted() const { return m_painted != 0; }
    bool IsButtonDown() const { return m_buttonDown != 0; }
    bool IsPanning() const { return m_panning != 0; }
    bool IsAutoScrollOn() const { return m_autoScrollOn != 0; }
    bool IsSelectionTimerOn() const { return m_selectionTimerOn != 0; }
    bool IsDeferredTimerOn() const { return m_deferredTimerOn != 0; }
    // The pointer (zoomed-image coordinates) the colour meter measures; kept
    // by the scroller and by the editable view.
    PixPoint GetMeterPointer() const { return m_meterPointer; }
    void SetMeterPointer(const PixPoint& p) { m_meterPointer = p; }

    // ---- message handlers ----
    int OnCreate(LPCREATESTRUCT createStruct);
    // The commands of the zoom menu go to the scroller.
    void OnZoomMenuCommand(UINT id);
    BOOL OnEraseBkgnd(CDC* dc);
    void OnHScroll(UINT sbCode, UINT pos, CScrollBar* scrollBar);
    void OnVScroll(UINT sbCode, UINT pos, CScrollBar* scrollBar);
    void OnSize(UINT type, int cx, int cy);
    void OnLButtonDblClk(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);
    void OnContextMenu(CWnd* window, CPoint screenPoint);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    void OnSysKeyDown(UINT key, UINT repeat, UINT flags);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);
    // Keys sync the pointer first; mouse messages leave their point.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DECLARE_MESSAGE_MAP()

protected:
    // The tracking timers: started with the capture and the hand scroll.
    void StartTrackingTimers();
    void EndTrackingTimers();
    // Paints the sequence.
    void PaintSequence(CDrawCanvas& canvas);
    // Renders the image part into a new 32-bit DIB section of viewRect's size
    // (transparent pixels over the pattern, or over what dc shows).
    HBITMAP RenderImageToDIB(HDC dc, const PixRect& imageRect, const CRect& viewRect);
    // The pixel grid drawn straight on the canvas's context.
    void DrawGridLines(CDrawCanvas& canvas, const CRect& viewRect, bool buffered);
    bool CursorOverThisView(CPoint* clientPoint = nullptr);
    // The scroller rebuilds its zoom menu for the image (nothing without one).
    void RebuildScrollerZoomMenu();

    CZoomViewGeometry m_geometry;
    COutlineContour m_outline;
    int32_t m_outlinePixelsPerEm = 1;
    CWnd* m_ownerFrame = nullptr;
    int32_t m_dragKind = 0;
    CZoomScroller* m_scroller = nullptr;
    CPixMap* m_image = nullptr;
    CPoint m_lastMousePoint;
    CDlgViewTop* m_topPanel = nullptr;
    CDlgViewBottom* m_bottomPanel = nullptr;
    CDlgViewLeft* m_leftPanel = nullptr;
    CDlgViewRight* m_rightPanel = nullptr;
    int32_t m_showGrid = 0;
    int32_t m_drawMode = 0;
    CViewTool* m_viewTools[kMaxViewTools] = {};
    int16_t m_viewToolCount = 0;
    int32_t m_painted = 0;
    PixRect m_imageBounds;
    int32_t m_autoScrollOn = 0;
    CRect m_autoScrollRect;
    int32_t m_selectionTimerOn = 0;
    int32_t m_deferredTimerOn = 0;
    int32_t m_ownsImage = 0;
    int32_t m_viewToolMask = -1;
    int32_t m_buttonDown = 0;
    int32_t m_panning = 0;
    CPoint m_panAnchor;
    HCURSOR m_handCursor = nullptr;
    PixPoint m_meterPointer = NO_POINT;

    static CZoomView* s_captureView;
    static int32_t s_currentDrawMode;
    static bool s_spaceDown;
};

// A cursor resource of the views; the cross where the program has none.
HCURSOR LoadViewCursor(int id);

inline PixRect ToPixRect(const RECT& r) { return PixRect{r.left, r.top, r.right, r.bottom}; }
inline CRect ToCRect(const PixRect& r) { return CRect(r.left, r.top, r.right, r.bottom); }
inline PixPoint ToPixPoint(const POINT& p) { return PixPoint{p.x, p.y}; }
inline CPoint ToCPoint(const PixPoint& p) { return CPoint(p.x, p.y); }
