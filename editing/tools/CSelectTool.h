#pragma once
// The select tool: a dragged rectangle is combined with the selection in the
// mode of the modifiers; a plain click drops the floating selection; a press
// on the selection moves it.
#include "editing/tools/CDualModeTool.h"
#include "editing/tools/CSelectionHelper.h"

constexpr int32_t kSelectToolCursors[4] = {179, 181, 20037, 183};

// The cursor of a selection tool for a combine mode: modes 1, 2 and 4 take
// the first three, any other the fourth.
int32_t SelectionToolCursor(const int32_t (&cursors)[4], int32_t mode);

class CSelectTool : public CSelectionHelper<CDualModeTool>
{
public:
    explicit CSelectTool(CEditableZoomView* editView, int32_t flags = 0);
    void PaintFeedback(CDrawCanvas& canvas) override;
    void UpdateForModifiers(uint16_t flags) override;
    bool HandlesModifiers() override;
    void OnButtonDown(uint16_t flags, const PixPoint& point) override;
    void OnButtonUp(uint16_t flags, const PixPoint& point) override;
    void OnMouseMove(uint16_t flags, const PixPoint& point) override;
    void Cancel() override;
    bool IsPlainTool() override;
    int OnKeyDown(UINT key, UINT repeat, uint16_t flags) override;
    void MakeRect(PixRect& out, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t flags) override;
    void ApplyRect(const PixRect& rect, uint16_t flags) override;
    void OnClick(const PixPoint& point, uint16_t flags) override;
};
