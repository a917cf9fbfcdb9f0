#pragma once
// Sets, increases or decreases the left and right side bearings.
#include <cstdint>

#include "fontdoc/CFontTransformAction.h"

class CFontSidebearingsAdjustAction : public CFontTransformAction
{
public:
    static constexpr int32_t kTitle = 50441; // "Adjust Metrics";
    CFontSidebearingsAdjustAction(bool detached, CBmpFont* font) : CFontTransformAction(detached, font, kTitle) {}
    bool WantsProgress() override { return false; }
    bool RunDialog() override;
    int32_t ChangeGlyph(bool alreadyDone) override;
};
