#pragma once
// The eye dropper: the drawing colour follows the pixel under the pointer
// while the button is down (white outside the image).
#include "editing/tools/CStEditTool.h"

constexpr int32_t kThermometerToolId = 3348;
constexpr int32_t kThermometerToolCursor = 161;

class CThermometerTool : public CStEditTool
{
public:
    explicit CThermometerTool(CEditableZoomView* editView, int32_t flags = 0);
    void DrawFeedback(int mode, CDrawCanvas* canvas) override;
    void OnButtonDown(uint16_t flags, const PixPoint& point) override;
    void OnButtonUp(uint16_t flags, const PixPoint& point) override;
    void OnMouseMove(uint16_t flags, const PixPoint& point) override;

protected:
    void Pick(const PixPoint& point);
};
