#pragma once
// CPixMapView: the before-and-after preview of the action dialogs. A simple
// zoom window holding a source image and the action's result; it shows the
// result, and the source while the mouse button or Ctrl is held. It shows
// two pixmaps the dialog owns (picture mode) or renders a pair of glyphs of a
// font into two pixmaps of its own with the glyph's baseline and side lines
// (glyph-pair mode).
#include <cstdint>
#include <string>

#include "editing/zoom/CZoomWnd.h"

class QObject;
class CBmpFont;
class CGlyph;
class CPixMap;

// The command the view sends its notify window when the user lets go of the
// image after moving it (picture mode).
constexpr UINT kPixMapViewMovedCommand = 1036;
class CPixMapView : public CZoomWnd
{
public:
    using CWnd::Create;
    CPixMapView();
    ~CPixMapView() override;

    // Created as a visible child over a dialog placeholder; the parent
    // becomes the notify window.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    void GetImageBounds(CRect& rect) override;
    void DrawTile(CDC* dc, const CRect& imageRect) override;
    void DrawOverlay(CDC* dc, const CRect& innerRect, int num, int den, int scrollX, int scrollY) override;

    // The program's modifier bits (0x1000 Ctrl, 0x800 Alt).
    virtual void OnModifiersChanged(uint16_t modifiers);
    virtual void Refresh(int flag = 0);
    virtual void AdjustCursor(uint16_t modifiers);
    virtual void SetPixMaps(CPixMap* source, CPixMap* result);
    virtual void SetGlyphPair(CBmpFont* font, const CGlyph* source, const CGlyph* result);

    // The dialogs' names of the two modes.
    void SetImages(CPixMap* source, CPixMap* result) { SetPixMaps(source, result); }
    void SetGlyphs(CBmpFont* font, const CGlyph* source, const CGlyph* result) { SetGlyphPair(font, source, result); }

    // The backdrop of transparent pixels of 32-bit images: a 16 x 16
    // pattern of colours (0x00RRGGBB), copied; null for the standard checker.
    void SetPaintData(const uint32_t* pattern);

    void SetZoom(int32_t zoom);
    void ZoomBy(int32_t steps);
    int32_t GetZoom() const { return m_zoom; }
    std::string FormatZoom() const;
    void SetZoomAt(int32_t zoom, CPoint imagePoint, BOOL redraw);
    void ZoomToFit(const CRect& imageRect, BOOL redraw);
    void ScrollToPoint(int32_t x, int32_t y, const CPoint* anchor, BOOL redraw);
    void RememberCentre();
    void ScrollToRemembered();
    void SetShowSource(int32_t show);
    // The part of the image the view shows, in the shown pixmap's coordinates.
    void OffsetToImage(CRect& rect);

    void SetNotifyWindow(CWnd* window) { m_notify = window; }
    // Set when source and result must not be compared: the result is always
    // shown and the view scales between the two.
    void SetResultOnly(int32_t resultOnly) { m_resultOnly = resultOnly ? 1 : 0; }
    void SetCellMetrics(int32_t cellHeight, int32_t baseline)
    {
        m_cellHeight = cellHeight;
        m_baseline = baseline;
    }

    bool IsShowingSource() const { return m_showSource != 0; }
    bool IsGlyphPair() const { return m_glyphPair != 0; }
    bool IsResultOnly() const { return m_resultOnly != 0; }
    // Whether the view follows the Ctrl key (from its first drawing on).
    bool IsFollowingCtrl() const { return m_ctrlWatch != nullptr; }
    // Shows the source while Ctrl is down, the result when it is up (not
    // while the mouse button holds the source, nor in result-only mode).
    void FollowCtrl(bool ctrlDown);
    CPixMap* GetSource() const { return m_source; }
    CPixMap* GetResult() const { return m_result; }
    // The image shown now (null without one).
    CPixMap* ShownImage() const;
    double ScaleX() const { return m_scaleX; }
    double ScaleY() const { return m_scaleY; }
    CPoint RememberedCentre() const { return CPoint(m_centreX, m_centreY); }

    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnDestroy();

protected:
    void DeleteOwned();
    // The pixmap whose bounds' top-left corner maps view coordinates to pixels.
    const CPixMap* OffsetImage() const;

    // Hears the program's key presses and releases and its activation
    // changes: the view follows Ctrl without a clock.
    QObject* m_ctrlWatch = nullptr;
    CWnd* m_notify = nullptr;
    uint8_t m_buttonHeld = 0;
    int32_t m_glyphPair = 0;
    CPixMap* m_source = nullptr;
    CPixMap* m_result = nullptr;
    int32_t m_cellHeight = 0;
    int32_t m_baseline = 0;
    int32_t m_firstFit = 1;
    int32_t m_switchX = 0;
    int32_t m_switchY = 0;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    uint32_t m_pattern[256] = {};
    int32_t m_hasPattern = 0;
    int32_t m_zoom = 1;
    int32_t m_centreX = 0;
    int32_t m_centreY = 0;
    int32_t m_minZoom = -10;
    int32_t m_maxZoom = 16;
    CBmpFont* m_font = nullptr;
    int32_t m_showSource = 0;
    int32_t m_resultOnly = 0;
    CPoint m_resultOrigin;
    CPoint m_sourceOrigin;
    CPoint m_resultMetricsCentre;
    CPoint m_sourceMetricsCentre;
    int32_t m_resultAdvanceEnd = 0;
    int32_t m_sourceAdvanceEnd = 0;
    CRect m_sourceMetrics;
    CRect m_resultMetrics;

    DECLARE_MESSAGE_MAP()
};
