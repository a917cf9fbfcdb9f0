#pragma once
// The outline preview of the Trace Options dialog and the export sample:
// one outline glyph fitted into the window with its own zoom, painted by the
// glyph painters; dragging with the left button moves it.
#include <cstdint>
#include <memory>
#include <string>

#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/MMWEIGHTS.h"
#include "outline/engine/TRANSFORM.h"
#include "platform/CWnd.h"
#include "ui/glyphpaint/GlyphPainter.h"

class CDrawCanvas;
class GLYPH;
struct GLYPHLIST;

class CDialog;

class CSampleGlyphWnd : public CWnd
{
public:
    static constexpr UINT kId = 1460;
    // View flags of a glyph of at most this many nodes, and of a larger one.
    static constexpr int32_t kNodeLimit = 100000;
    static constexpr int32_t kFlagsSmall = 2177; // nodes, image, metrics
    static constexpr int32_t kFlagsLarge = 256;  // filled only
    static constexpr int32_t kInset = 5;
    static constexpr double kLargestScale = 7.0;
    static constexpr double kSmallestScale = 0.005;
    static constexpr int32_t kFrameBrush = 7;

    CSampleGlyphWnd();

    // Creates the window over a dialog's placeholder control (null when the
    // dialog has none) and gives the dialog's zoom buttons their pictures
    // and tool tips.
    static std::unique_ptr<CSampleGlyphWnd> CreateOver(CDialog& dialog, UINT frameId, UINT zoomInId, UINT zoomOutId);

    // Shows the glyph (not owned; null shows the frame only); fits it when
    // a fit is due or the units per em changed, else repaints.
    void SetGlyph(GLYPH* glyph, int32_t unitsPerEm);
    // The glyphs components refer to (not owned; null for none).
    void SetGlyphList(const GLYPHLIST* glyphs) { m_glyphs = glyphs; }
    // Doubles or halves the scale about the point (the client centre when
    // none is given), within 0.005 to 7.
    void ZoomIn(const CPoint* point = nullptr);
    void ZoomOut(const CPoint* point = nullptr);
    // The glyph with its advance fitted into the client area less 5 pixels.
    void Fit();
    // The scale against the fitted one: "100%".
    std::string FormatScalePercent() const;

    const TRANSFORM& GetTransform() const { return m_transform; }
    int32_t GetViewFlags() const { return m_view.flags; }
    GLYPH* GetGlyph() const { return m_glyph; }
    int32_t GetUnitsPerEm() const { return m_unitsPerEm; }

    // Paints the window into a canvas with an offscreen buffer over the
    // client rectangle: the frame, then the glyph through the painters.
    void Paint(CDrawCanvas& canvas, const CRect& client);

    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

private:
    CRect ClientArea() const;
    void Repaint();

    GLYPH* m_glyph = nullptr;
    const GLYPHLIST* m_glyphs = nullptr;
    int32_t m_unitsPerEm = 1000;
    int32_t m_fitNeeded = 1;
    MMWEIGHTS m_weights;
    TRANSFORM m_transform;
    MASTERVIEW m_view;
    GlyphPainter m_painter;
    double m_fittedScale = 1.0;
    bool m_dragging = false;
    CPoint m_last;
    // The area fitted into when the window has none yet (tests, hidden windows).
    CRect m_fallbackArea{0, 0, 200, 200};
};
