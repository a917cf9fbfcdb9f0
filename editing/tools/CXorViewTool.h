#pragma once
// A view tool whose feedback is drawn with the XOR raster operation, so that
// drawing it a second time erases it. Its feedback state changes only in
// MoveTo, between the erase and the redraw.
#include "editing/zoom/CZoomViewTool.h"

class CXorViewTool : public CViewTool
{
public:
    CXorViewTool(CZoomView* view, int32_t kindBits) : CViewTool(view, kindBits) {}

    // Erases the old feedback, sets the point, draws the new feedback.
    void MoveTo(const PixPoint& point, uint16_t flags) override;
    // 14. Whether MoveTo redraws even when SetPoint changed nothing.
    virtual bool RedrawAfterMove();

    // Erases the feedback, leaves the view's list and deletes the tool (made
    // with new).
    void Release();
};
