#pragma once
// The line tool: the dragged segment stamped with the current brush at full
// opacity.
#include "editing/tools/CLineTool.h"

constexpr int32_t kLineToolId = 3309;
constexpr int32_t kLineToolCursor = 174;

class CLineDrawTool : public CLineTool
{
public:
    explicit CLineDrawTool(CEditableZoomView* editView, int32_t flags = 0);
    void ApplyLine(const PixPoint& from, const PixPoint& to, uint16_t flags) override;
};
