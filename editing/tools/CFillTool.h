#pragma once
// The fill: at the release, the 4-connected region around the pixel under
// the pointer within the tolerance is painted with the drawing colour.
#include "editing/tools/CStEditTool.h"

constexpr int32_t kFillToolId = 3308;
constexpr int32_t kFillToolCursor = 171;

class CFillTool : public CStEditTool
{
public:
    explicit CFillTool(CEditableZoomView* editView, int32_t flags = 0);
    void DrawFeedback(int mode, CDrawCanvas* canvas) override;
    void OnButtonUp(uint16_t flags, const PixPoint& point) override;
};
