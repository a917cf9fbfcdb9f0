#pragma once
// Computes side bearings from the glyph shapes, or sets custom ones.
#include <cstdint>

#include "fontdoc/CFontTransformAction.h"

class CFontMetricsGenerateAction : public CFontTransformAction
{
public:
    static constexpr int32_t kTitle = 50442; // "Generate Metrics";
    CFontMetricsGenerateAction(bool detached, CBmpFont* font) : CFontTransformAction(detached, font, kTitle) {}
    bool WantsProgress() override { return false; }
    bool RunDialog() override;
    int32_t ChangeGlyph(bool alreadyDone) override;
};
