#pragma once
// The eraser: the brush lowering the alpha of what it covers, white where
// fully covered.
#include "editing/tools/CBrushTool.h"

constexpr int32_t kEraserToolId = 3307;

class CEraserTool : public CBrushTool
{
public:
    explicit CEraserTool(CEditableZoomView* editView, int32_t flags = 0);
    void StampSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t flags, bool skipFirst) override;
};
