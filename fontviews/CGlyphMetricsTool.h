#pragma once
// The Metrics tool of the glyph views: while it is current the metric lines
// can be grabbed and dragged anywhere along their band.
#include "editing/tools/CStEditTool.h"

class CGlyphView;

constexpr int32_t kGlyphMetricsToolId = 3347;
// "Drag the mouse to change the glyph/font metrics"
constexpr int32_t kGlyphMetricsToolHint = 50193;

class CGlyphMetricsTool : public CStEditTool
{
public:
    CGlyphMetricsTool(CGlyphView* view, int32_t flags);
    ~CGlyphMetricsTool() override;

    // The lines set the cursor.
    void ApplyCursor() override {}
    int32_t GetStatusTextId() override { return kGlyphMetricsToolHint; }
    int32_t GetHintId() const { return kGlyphMetricsToolHint; }

private:
    CGlyphView* m_glyphView;
};
