#pragma once
// The ellipse tool: the rectangle tool's box, drawn as an ellipse with a
// centre pixel.
#include "editing/tools/CRectDrawTool.h"

constexpr int32_t kEllipseToolId = 3312;
constexpr int32_t kEllipseToolCursor = 173;

class CEllipseDrawTool : public CRectDrawTool
{
public:
    explicit CEllipseDrawTool(CEditableZoomView* editView, int32_t flags = 0);
    void DrawBox(CDrawCanvas& canvas, PixRect rect) override;
    void ApplyRect(const PixRect& rect, uint16_t flags) override;
};
