#pragma once
// A box tool whose press becomes a rectangle drag only once the pointer has
// moved by a pixel; a press released where it began is a click (OnClick).
#include "editing/tools/CBoxTool.h"

class CDualModeTool : public CBoxTool
{
public:
    CDualModeTool(CEditableZoomView* editView, int32_t flags) : CBoxTool(editView, flags) {}

    void PaintFeedback(CDrawCanvas& canvas) override;
    void OnButtonDown(uint16_t flags, const PixPoint& point) override;
    void OnButtonUp(uint16_t flags, const PixPoint& point) override;
    void OnMouseMove(uint16_t flags, const PixPoint& point) override;
    void Cancel() override;

    // ---- operations added, in slot order ----
    virtual void BeginBoxDrag();                                  // 50
    virtual void EndBoxDrag(uint16_t flags, const PixPoint& point); // 51
    virtual void CancelBoxDrag();                                 // 52
    virtual void PaintBoxDrag(CDrawCanvas& canvas);               // 53
    virtual void BoxDragStep(uint16_t flags, const PixPoint& point); // 54
    virtual void StoreCurrentFlags(uint16_t flags);               // 55
    virtual void OnClick(const PixPoint& point, uint16_t flags);  // 56

    bool IsDragging() const { return m_dragging != 0; }
    PixPoint GetPressPoint() const { return m_pressPoint; }

protected:
    PixPoint m_pressPoint;
    int32_t m_dragging = 0;
};
