#pragma once
// The brush: strokes of the current brush composited through a coverage mask
// in the drawing colour. Shift-press after a stroke stamps a straight line
// from the previous release; the bracket keys change the brush size.
#include "editing/tools/CStEditTool.h"

class CAlphaChannel;
class CBufferedCanvasTarget;

constexpr int32_t kBrushToolId = 3306;
constexpr int32_t kBrushToolCursor = 384;

class CBrushTool : public CStEditTool
{
public:
    explicit CBrushTool(CEditableZoomView* editView, int32_t flags = 0);
    ~CBrushTool() override;

    void PaintFeedback(CDrawCanvas& canvas) override;
    bool ShowsHoverFeedback() override;
    void OnButtonDown(uint16_t flags, const PixPoint& point) override;
    void OnButtonUp(uint16_t flags, const PixPoint& point) override;
    void OnMouseMove(uint16_t flags, const PixPoint& point) override;
    void Cancel() override;
    int OnKeyDown(UINT key, UINT repeat, uint16_t flags) override;

    // ---- operations added ----
    virtual void StampSegment(int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint16_t flags, bool skipFirst);
    virtual void BeginStroke();
    virtual void EndStroke();

protected:
    // Brush opacity of a stamp: the pen pressure when the tablet drives
    // transparency, else 255.
    static int32_t StampOpacity();
    // Strokes the current brush into the mask; the changed mask rectangle.
    PixRect StrokeMask(int32_t x0, int32_t y0, int32_t x1, int32_t y1, bool skipFirst);

    CAlphaChannel* m_mask = nullptr;
    CBufferedCanvasTarget* m_target = nullptr;
    int32_t m_chainLine = 0;
    int32_t m_noPreviousStroke = 1;
    int32_t m_stampCounter = 0;
};
