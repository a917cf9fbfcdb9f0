#pragma once
// Press, drag and release describe a segment of image pixels, constrained
// to 0, 45 and 90 degrees with Shift; while no button is down a circle of
// the brush size follows the pointer. The result goes to ApplyLine.
#include "editing/tools/CStEditTool.h"

class CDrawCanvas;

// tan 22.5 degrees: the limit between a horizontal (vertical) and a diagonal
// direction.
constexpr double kConstrainSlope = 0.4142135623731;

class CLineTool : public CStEditTool
{
public:
    CLineTool(CEditableZoomView* editView, int32_t flags) : CStEditTool(editView, flags) {}

    bool ShowsHoverFeedback() override;
    void PaintFeedback(CDrawCanvas& canvas) override;
    void OnButtonDown(uint16_t flags, const PixPoint& point) override;
    void OnButtonUp(uint16_t flags, const PixPoint& point) override;
    void OnMouseMove(uint16_t flags, const PixPoint& point) override;
    void Cancel() override;
    // The bracket keys make the brush smaller or larger.
    int OnKeyDown(UINT key, UINT repeat, uint16_t flags) override;

    // ---- operations added, in slot order ----
    virtual void DrawSegment(CDrawCanvas& canvas);                                                   // 46
    virtual void ConstrainPoint(PixPoint& out, const PixPoint& from, const PixPoint& to, uint16_t flags); // 47
    virtual void ApplyLine(const PixPoint& from, const PixPoint& to, uint16_t flags);                // 48

    PixPoint GetEndPoint() const { return m_endPoint; }

protected:
    PixPoint Constrained(const PixPoint& from, const PixPoint& to, uint16_t flags)
    {
        PixPoint out;
        ConstrainPoint(out, from, to, flags);
        return out;
    }
    // An image pixel's centre in client pixels.
    CPoint PixelCentre(const PixPoint& image) const;

    PixPoint m_endPoint{0, 0};
};
