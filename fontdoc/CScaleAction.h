#pragma once
// Scales the glyphs by gScaleWidth and gScaleHeight percent with gScaleMethod.
#include <cstdint>

#include "fontdoc/CFontTransformAction.h"

class CScaleAction : public CFontTransformAction
{
public:
    static constexpr int32_t kTitle = 50159; // "Scale"
    CScaleAction(bool detached, CBmpFont* font) : CFontTransformAction(detached, font, kTitle) {}
    // False also when the dialog leaves both scales at 100 %.
    bool RunDialog() override;
    bool EditsOutlines() override { return true; }
    int32_t ChangeGlyph(bool alreadyDone) override;
};
