/*
 * Declares a font transform action that supplies its own title, dialog and per-glyph change.
 */
#pragma once
// Emboldens the glyphs by gBoldShift pixels.
#include <cstdint>

#include "fontdoc/CFontTransformAction.h"

class CBoldAction : public CFontTransformAction
{
public:
    static constexpr int32_t kTitle = 50161; // "Make bold"
    CBoldAction(bool detached, CBmpFont* font) : CFontTransformAction(detached, font, kTitle) {}
    bool RunDialog() override;
    // ChangeGlyph can alter outlines too, when gApplyToOutlineLayer is set.
    bool EditsOutlines() override { return true; }
    int32_t ChangeGlyph(bool alreadyDone) override;
};
