/*
 * Runs a named dialog, then passes the global shift values to CGlyph::Offset for the current
 * glyph; what Offset returns decides whether the glyph counts as changed.
 */
#pragma once
// Moves the glyphs by gShiftX, gShiftY pixels (Shift).
#include <cstdint>

#include "fontdoc/CFontTransformAction.h"

class CFontMetricsAction : public CFontTransformAction
{
public:
    static constexpr int32_t kTitle = 50196; // "Processing...";
    CFontMetricsAction(bool detached, CBmpFont* font) : CFontTransformAction(detached, font, kTitle) {}
    bool WantsProgress() override { return false; }
    bool RunDialog() override;
    bool EditsOutlines() override { return true; }
    int32_t ChangeGlyph(bool alreadyDone) override;
};
