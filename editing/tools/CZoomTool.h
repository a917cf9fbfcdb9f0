#pragma once
// The zoom tool: a click zooms in one step at the pixel (out with Alt, at
// once), a dragged rectangle is fitted into the view.
#include "editing/tools/CBoxTool.h"

constexpr int32_t kZoomToolId = 1435;
constexpr int32_t kZoomToolCursor = 151;
constexpr int32_t kZoomOutToolCursor = 148;

class CZoomTool : public CBoxTool
{
public:
    explicit CZoomTool(CEditableZoomView* editView, int32_t flags = 0);
    void UpdateForModifiers(uint16_t flags) override;
    bool HandlesModifiers() override;
    void OnButtonDown(uint16_t flags, const PixPoint& point) override;
    void OnDoubleClick(uint16_t flags, const PixPoint& point) override;
    void DrawBox(CDrawCanvas& canvas, PixRect rect) override;
    void ApplyRect(const PixRect& rect, uint16_t flags) override;
};
