#pragma once
// Mirrors the glyphs left to right.
#include <cstdint>

#include "fontdoc/CFontTransformAction.h"

class CFlipHorizontalAction : public CFontTransformAction
{
public:
    static constexpr int32_t kTitle = 50173; // "Flip Horizontal"
    CFlipHorizontalAction(bool detached, CBmpFont* font) : CFontTransformAction(detached, font, kTitle) {}
    int32_t ChangeGlyph(bool alreadyDone) override;
};
