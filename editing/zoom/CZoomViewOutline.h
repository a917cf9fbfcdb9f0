#pragma once
// Drawing an outline contour over a zoom view: the drawer interface that the
// contour walker feeds, the drawer that paints anti-aliased on a canvas, and
// the walker that sends a contour's segments, scaled and clipped, to a drawer.
#include <cstdint>

#include "platform/GDI.h"

class CDrawCanvas;
class COutlineContour;

class COutlineDrawer
{
public:
    COutlineDrawer(int32_t originX, int32_t originY);

    // Coordinates with the origin already added.
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    virtual void LineTo(int32_t x, int32_t y) = 0;
    virtual void QuadTo(int32_t cx, int32_t cy, int32_t x, int32_t y) = 0;
    virtual void CurveTo(int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x, int32_t y) = 0;

    // Drawer coordinates (before the origin is added).
    void MoveLineTo(int32_t x, int32_t y);
    void MoveToOffset(int32_t x, int32_t y);
    void QuadToOffset(int32_t cx, int32_t cy, int32_t x, int32_t y);
    void CurveToOffset(int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x, int32_t y);
    // The clip from a rectangle in canvas coordinates.
    void SetClipRect(const RECT& rect);
    bool IsRectVisible(int32_t left, int32_t top, int32_t right, int32_t bottom) const;

    int32_t m_showNodes = 0;
    RECT m_clip{-32767, -32767, 32767, 32767};
    int32_t m_originX = 0, m_originY = 0;
    int32_t m_curX = 32767, m_curY = 32767;

protected:
    ~COutlineDrawer() = default;
};

class CDirectDrawer : public COutlineDrawer
{
public:
    CDirectDrawer(int32_t originX, int32_t originY, CDrawCanvas* canvas);

    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void QuadTo(int32_t cx, int32_t cy, int32_t x, int32_t y) override;
    void CurveTo(int32_t c1x, int32_t c1y, int32_t c2x, int32_t c2y, int32_t x, int32_t y) override;
    void DrawNodeMark(int32_t x, int32_t y);

    void SetColor(COLORREF colour);
    COLORREF GetColor() const;
    // Node marks of half-size 2 instead of 1.
    void SetLargeMarks(bool large) { m_largeMarks = large; }

    CDrawCanvas* m_canvas = nullptr;
    uint8_t m_color[3] = {0, 0, 0}; // red, green, blue
    int32_t m_penX = 0, m_penY = 0;

private:
    bool m_largeMarks = false;
};

// Sends every contour of the outline, scaled (and sheared) and clipped to a
// rectangle in canvas coordinates, to the drawer as a closed figure.
void DrawContourScaled(const COutlineContour& contour, const RECT& clip, double sx, double sy, double shear,
                       COutlineDrawer& drawer);
