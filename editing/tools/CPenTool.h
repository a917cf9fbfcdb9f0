#pragma once
// The pencil: one-pixel strokes of the drawing colour, or of white when the
// stroke starts on a pixel of the drawing colour. Shift-press after a stroke
// draws a straight line from the previous release.
#include "editing/tools/CStEditTool.h"

class CBufferedCanvasTarget;

constexpr int32_t kPenToolId = 3305;
constexpr int32_t kPenToolCursor = 158;

class CPenTool : public CStEditTool
{
public:
    explicit CPenTool(CEditableZoomView* editView, int32_t flags = 0);
    ~CPenTool() override;

    void DrawFeedback(int mode, CDrawCanvas* canvas) override;
    void OnButtonDown(uint16_t flags, const PixPoint& point) override;
    void OnButtonUp(uint16_t flags, const PixPoint& point) override;
    void OnMouseMove(uint16_t flags, const PixPoint& point) override;
    void Cancel() override;

    uint32_t GetDrawValue() const { return uint32_t(m_drawValue); }

protected:
    int32_t m_drawValue = 0;
    int32_t m_chainLine = 0;
    int32_t m_noPreviousStroke = 1;
    CBufferedCanvasTarget* m_target = nullptr;
};
