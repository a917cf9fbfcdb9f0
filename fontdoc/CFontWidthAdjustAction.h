#pragma once
// Sets, increases or decreases the advance widths, aligning the bitmaps.
#include <cstdint>

#include "fontdoc/CFontTransformAction.h"

class CFontWidthAdjustAction : public CFontTransformAction
{
public:
    static constexpr int32_t kTitle = 50441; // "Adjust Metrics";
    CFontWidthAdjustAction(bool detached, CBmpFont* font) : CFontTransformAction(detached, font, kTitle) {}
    bool WantsProgress() override { return false; }
    bool RunDialog() override;
    int32_t ChangeGlyph(bool alreadyDone) override;
};
