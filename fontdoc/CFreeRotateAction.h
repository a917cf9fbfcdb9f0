#pragma once
// Turns the glyphs by gRotateAngle degrees about the middle of each advance width, at the middle height of the font, on a canvas the size of the font.
#include <cstdint>

#include "fontdoc/CFontTransformAction.h"

class CFreeRotateAction : public CFontTransformCanvasAction
{
public:
    static constexpr int32_t kTitle = 50174; // "Rotate"
    CFreeRotateAction(bool detached, CBmpFont* font) : CFontTransformCanvasAction(detached, font, kTitle) {}
    bool RunDialog() override;
    bool EditsOutlines() override { return true; }
    int32_t ChangeGlyph(bool alreadyDone) override;
};
