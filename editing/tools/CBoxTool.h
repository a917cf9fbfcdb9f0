#pragma once
// Press, drag and release describe a rectangle of image pixels, shown as an
// XOR rubber band while dragging; the result goes to ApplyRect.
#include "editing/tools/CStEditTool.h"

class CDrawCanvas;

class CBoxTool : public CStEditTool
{
public:
    CBoxTool(CEditableZoomView* editView, int32_t flags) : CStEditTool(editView, flags) {}

    void PaintFeedback(CDrawCanvas& canvas) override;
    void OnButtonDown(uint16_t flags, const PixPoint& point) override;
    void OnButtonUp(uint16_t flags, const PixPoint& point) override;
    void OnMouseMove(uint16_t flags, const PixPoint& point) override;

    // ---- operations added, in slot order ----
    // Draws a rectangle of image pixels (nothing when it is empty).
    virtual void DrawBox(CDrawCanvas& canvas, PixRect rect);                                          // 46
    // The rectangle of two corner pixels, both included.
    virtual void MakeRect(PixRect& out, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t flags); // 47
    virtual void ClearRect();                                                                          // 48
    virtual void ApplyRect(const PixRect& rect, uint16_t flags);                                       // 49

    const PixRect& GetStartRect() const { return m_startRect; }
    const PixRect& GetResultRect() const { return m_resultRect; }
    const PixRect& GetFeedbackRect() const { return m_feedbackRect; }

protected:
    PixRect MakeRectOf(const PixPoint& a, const PixPoint& b, uint16_t flags)
    {
        PixRect r;
        MakeRect(r, a.x, a.y, b.x, b.y, flags);
        return r;
    }

    PixRect m_startRect;
    PixRect m_resultRect;
    PixRect m_feedbackRect;
};
