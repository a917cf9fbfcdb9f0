#pragma once
// Paste Metrics: each glyph takes the left side bearing and widths of the
// first copied record of its name, or else of one of its Unicode values.
#include <cstdint>

#include "fontdoc/CFontTransformAction.h"

class CFontMetricsPasteAction : public CFontTransformAction
{
public:
    static constexpr int32_t kTitle = 50444; // "Paste Metrics"
    CFontMetricsPasteAction(bool detached, CBmpFont* font) : CFontTransformAction(detached, font, kTitle) {}
    bool WantsProgress() override { return false; }
    int32_t ChangeGlyph(bool alreadyDone) override;
};
