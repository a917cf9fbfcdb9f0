#pragma once
// The polygon tool: the polygon gesture drawn as an outline, or filled and
// outlined (the Fill interior option, inverted by Ctrl at the press).
#include "editing/tools/CPolygonTool.h"

constexpr int32_t kPolyToolId = 3310;
constexpr int32_t kPolyToolCursor = 175;

class CPolyDrawTool : public CPolygonTool
{
public:
    explicit CPolyDrawTool(CEditableZoomView* editView, int32_t flags = 0);
    void ApplyPolygon(CContour& vertices, uint16_t flags) override;
};
