#pragma once
// A preview of one outline glyph of an outline font: its hints and metric
// lines, the glyph filled and slanted by the font's italic angle with its
// nodes marked (or the outlines of its masters), zoomed with a rubber band
// (left button) and shown whole again with the right button. Painted by the
// glyph painters.
#include <cstdint>

#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/MMWEIGHTS.h"
#include "outline/engine/TRANSFORM.h"
#include "platform/CWnd.h"
#include "platform/GDI.h"

class CDrawCanvas;
class FONT;
class GLYPH;

class CSampleWnd : public CWnd
{
public:
    static constexpr int32_t kViewFlags = 0x40010101; // nodes, filled, hints, no hint labels
    // The markers-only pass over the filled glyph: no stroke, no components, nodes.
    static constexpr int32_t kMarkerFlags = static_cast<int32_t>(0x80000401u);
    static constexpr int32_t kSmallestBand = 3;
    static constexpr COLORREF kHintPenColour = 0x00B4DCB4; // RGB(180, 220, 180)

    CSampleWnd();
    ~CSampleWnd() override;

    // The glyph and its font stay the owner's; null shows the background only.
    void SetGlyph(GLYPH* glyph, FONT* font);
    // The glyph's box with its advance, centred in the client area.
    void FitGlyph();
    // Invalidates the whole client area.
    void Refresh();

    int32_t filled = 1;
    int32_t raisedFrame = 0;
    int32_t slanted = 1;
    int32_t alternativeMarkers = 0;

    const TRANSFORM& GetTransform() const { return m_transform; }
    MASTERVIEW& View() { return m_view; }
    bool IsDragging() const { return m_dragging != 0; }
    const CRect& DragRect() const { return m_band; }
    // The slant of the glyph: tan of the font's italic angle when slanted.
    double Slant() const;

    // Paints the window into a canvas with an offscreen buffer over the
    // client rectangle (everything but the copy to the screen).
    void Paint(CDrawCanvas& canvas, const CRect& client);

    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

protected:
    // Drawn on top of the glyph at the end of each paint; nothing here.
    virtual void DrawOverlay(CDrawCanvas& canvas, const CRect& client);

private:
    CRect ClientArea() const;
    // The rubber band as a focus rectangle on the window (a second call erases it).
    void DrawDragFrame();

    GLYPH* m_glyph = nullptr;
    FONT* m_font = nullptr;
    HPEN m_pen = nullptr;
    MMWEIGHTS m_weights;
    TRANSFORM m_transform;
    MASTERVIEW m_view;
    int32_t m_dragging = 0;
    CRect m_band{0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};
    CPoint m_anchor;
    CPoint m_current;
    CRect m_fallbackArea{0, 0, 200, 200};
};
