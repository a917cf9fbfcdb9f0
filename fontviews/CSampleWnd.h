#pragma once
// A preview of one outline glyph of an outline font: the glyph filled and
// slanted by the font's italic angle, its nodes marked, zoomed with a
// rubber band (left button) and shown whole again with the right button.
#include <cstdint>
#include <vector>

#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/MMWEIGHTS.h"
#include "outline/engine/TRANSFORM.h"
#include "platform/CWnd.h"

class FONT;
class GLYPH;

class CSampleWnd : public CWnd
{
public:
    static constexpr int32_t kViewFlags = 0x40010101; // nodes, filled, hints, no hint labels
    static constexpr int32_t kViewNodes = 0x00000001;
    static constexpr int32_t kSmallestBand = 3;

    CSampleWnd();

    // The glyph and its font stay the owner's; null shows the background only.
    void SetGlyph(GLYPH* glyph, FONT* font);
    void FitGlyph();

    int32_t filled = 1;
    int32_t raisedFrame = 0;
    int32_t slanted = 1;
    int32_t alternativeMarkers = 0;

    const TRANSFORM& GetTransform() const { return m_transform; }
    bool IsDragging() const { return m_dragging != 0; }
    // The slant of the glyph: tan of the font's italic angle when slanted.
    double Slant() const;

    // Grey levels (255 white) of the window over a client area.
    std::vector<uint8_t> Render(int32_t width, int32_t height) const;

    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnRButtonDown(UINT flags, CPoint point);

    DECLARE_MESSAGE_MAP()

protected:
    // Drawn on top of the glyph at the end of each paint; nothing here.
    virtual void DrawOverlay(std::vector<uint8_t>& grey, int32_t width, int32_t height) const;

private:
    CRect ClientArea() const;
    void Repaint();

    GLYPH* m_glyph = nullptr;
    FONT* m_font = nullptr;
    MMWEIGHTS m_weights;
    TRANSFORM m_transform;
    MASTERVIEW m_view;
    int32_t m_dragging = 0;
    CRect m_band{0x7FFFFFFF, 0x7FFFFFFF, -0x7FFFFFFF, -0x7FFFFFFF};
    CPoint m_anchor;
    CPoint m_current;
    CRect m_fallbackArea{0, 0, 200, 200};
};
