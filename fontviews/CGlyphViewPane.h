#pragma once
// CGlyphViewPane: a small child window that previews one glyph of a font
// (not editable), with an optional marker line the user may drag. Dialogs
// place it over a placeholder and tell it the glyph; the marker reports its
// value to the parent with kMsgMarkerMoved.
#include <cstdint>

#include "platform/CWnd.h"
#include "platform/GDI.h"
#include "ui/windows/CFontSubView.h"

class CBmpFont;
class CGlyph;

// Posted to the pane's parent when the marker moved; lParam = the value.
constexpr UINT kMsgMarkerMoved = 0x4EA;

class CGlyphViewPane : public CWnd, public CFontSubView
{
public:
    // Cursors over the marker (horizontal / vertical, Ctrl: reset).
    static constexpr int kCursorHorizontal = 192;
    static constexpr int kCursorVertical = 196;
    static constexpr int kCursorResetHorizontal = 191;
    static constexpr int kCursorResetVertical = 194;
    // The largest reduction used for glyphs that do not fit.
    static constexpr int32_t kSmallZoomLimit = 3;
    // Pixels on each side of the marker that still hit it.
    static constexpr int32_t kMarkerSlop = 2;

    CGlyphViewPane();
    ~CGlyphViewPane() override;

    // Shows a glyph; with a document its font replaces the given one.
    void SetGlyph(int32_t glyph, int32_t code, CBmpFont* font);
    void SetMarker(int32_t value, int32_t defaultValue, int32_t horizontal);
    void ClearMarker();

    // The zoom code (n >= 2 multiplies, -n divides, 1 as is) at which a
    // cell of the given size fits a rectangle; reductions stop at -limit.
    static int16_t FitZoom(int32_t cellWidth, int32_t cellHeight, int32_t width, int32_t height, int32_t limit);
    // Glyph pixels to pane pixels and back, by a zoom code.
    static int32_t ScaleToView(int32_t value, int16_t zoom);
    static int32_t ScaleToGlyph(int32_t distance, int16_t zoom);

    // ---- virtual operations ----
    virtual void OnPaint();
    virtual void OnPaneHook();
    virtual void BeginMarkerDrag(CPoint point);
    virtual void EndMarkerDrag(CPoint point);
    virtual void MarkerDrag(CPoint point);
    virtual int SetMarkerCursor(CPoint point);

    // CFontSubView
    void OnGlyphsRenumbered(const GlyphIndexesArray& table) override;
    void OnGlyphChanged(int32_t glyph, int32_t code) override;
    void OnGlyphInserted(int32_t glyph) override;
    void OnGlyphDeleted(int32_t glyph) override;
    void OnGlyphsDeleted(const GlyphIndexesArray& list) override;
    void OnDepthChanged() override;
    void OnFontClosing() override;
    bool GetSelectedCells(BitSet& set) override;
    GlyphIndexEx GetCurrentEntry() override;

    // Messages.
    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message);

    // State.
    CBmpFont* GetFont() const { return m_font; }
    int32_t GetGlyph() const { return m_glyph; }
    uint16_t GetCode() const { return m_code; }
    int32_t GetMarkerValue() const { return m_markerValue; }
    int32_t GetMarkerDefault() const { return m_markerDefault; }
    bool IsMarkerHorizontal() const { return m_markerHorizontal != 0; }
    bool IsMarkerEnabled() const { return m_markerEnabled != 0; }
    bool IsDraggingMarker() const { return m_dragState != 0; }
    CPoint GetDrawingOrigin() const { return CPoint(m_originX, m_originY); }
    int16_t GetZoom() const { return m_zoom; }
    // Where the last paint put the glyph origin, and at which zoom.
    void SetDrawingGeometry(int32_t x, int32_t y, int16_t zoom);
    // The marker's position along its axis, in client pixels.
    int32_t MarkerPosition() const;
    // Whether the point lies on the marker (within the slop).
    bool HitsMarker(CPoint point) const;

    DECLARE_MESSAGE_MAP()

protected:
    // The document's font again (when there is a document).
    void LoadCursors();
    void RefreshFont();
    void Repaint();
    // The marker's one-pixel band inside the client area.
    void InvalidateMarker();
    void NotifyParent();
    bool IsCtrlDown() const;
    void DrawGlyph(HDC dc, const CGlyph& glyph, COLORREF back);

    CBmpFont* m_font = nullptr;
    int32_t m_markerValue = 0;
    int32_t m_markerDefault = 0;
    int32_t m_markerHorizontal = 0;
    int32_t m_markerEnabled = 0;
    int16_t m_dragState = 0;
    // The client point of the press or of the last move of the marker drag.
    CPoint m_dragPoint;
    int32_t m_glyph = -1;
    uint16_t m_code = 0;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    int16_t m_zoom = 1;
    HCURSOR m_arrowCursor = nullptr;
    HCURSOR m_cursors[4] = {};
    UINT m_mouseFlags = 0;
};
