#pragma once
// Mirrors the glyphs top to bottom.
#include <cstdint>

#include "fontdoc/CFontTransformAction.h"

class CFlipVerticalAction : public CFontTransformAction
{
public:
    static constexpr int32_t kTitle = 50172; // "Flip Vertical"
    CFlipVerticalAction(bool detached, CBmpFont* font) : CFontTransformAction(detached, font, kTitle) {}
    int32_t ChangeGlyph(bool alreadyDone) override;
};
