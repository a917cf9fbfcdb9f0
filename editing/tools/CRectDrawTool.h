#pragma once
// The rectangle tool: a dragged box drawn as a one-pixel frame or filled
// (the Fill interior option, inverted by Ctrl). Alt centres the box on the
// press point; Shift makes it square.
#include "editing/tools/CBoxTool.h"

constexpr int32_t kRectToolId = 3311;
constexpr int32_t kRectToolCursor = 172;

class CRectDrawTool : public CBoxTool
{
public:
    explicit CRectDrawTool(CEditableZoomView* editView, int32_t flags = 0);
    void DrawBox(CDrawCanvas& canvas, PixRect rect) override;
    void MakeRect(PixRect& out, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t flags) override;
    void ApplyRect(const PixRect& rect, uint16_t flags) override;

protected:
    // The box feedback as a rectangle or an ellipse, with a centre cross.
    void DrawBoxAs(CDrawCanvas& canvas, const PixRect& rect, bool ellipse);
    // The rect normalised; 1 when the shape is to be only an outline.
    static PixRect Normalised(const PixRect& rect);
    static int OutlineOnly(uint16_t flags);
};
