#pragma once
// The select-region tool: a polygon combined with the selection in the mode
// of the modifiers; a press on the selection moves it.
#include "editing/tools/CPolygonTool.h"
#include "editing/tools/CSelectionHelper.h"

constexpr int32_t kPolySelectToolId = 1437;
constexpr int32_t kPolySelectToolCursors[4] = {186, 187, 20036, 185};

class CPolySelectTool : public CSelectionHelper<CPolygonTool>
{
public:
    explicit CPolySelectTool(CEditableZoomView* editView, int32_t flags = 0);
    void PaintFeedback(CDrawCanvas& canvas) override;
    void UpdateForModifiers(uint16_t flags) override;
    bool HandlesModifiers() override;
    void OnButtonDown(uint16_t flags, const PixPoint& point) override;
    void OnButtonUp(uint16_t flags, const PixPoint& point) override;
    void OnDoubleClick(uint16_t flags, const PixPoint& point) override;
    void OnMouseMove(uint16_t flags, const PixPoint& point) override;
    void Cancel() override;
    bool IsPlainTool() override;
    int OnKeyDown(UINT key, UINT repeat, uint16_t flags) override;
    void ApplyPolygon(CContour& vertices, uint16_t flags) override;
};
