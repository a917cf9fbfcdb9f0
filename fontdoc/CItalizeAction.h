#pragma once
// Slants the glyphs by gSlantAngle degrees.
#include <cstdint>

#include "fontdoc/CFontTransformAction.h"

class CItalizeAction : public CFontTransformAction
{
public:
    static constexpr int32_t kTitle = 50160; // "Slant"
    // The largest angle the action accepts, in degrees either way.
    static constexpr double kMaxAngle = 45.0;
    CItalizeAction(bool detached, CBmpFont* font) : CFontTransformAction(detached, font, kTitle) {}
    // False also for an angle beyond kMaxAngle.
    bool RunDialog() override;
    bool EditsOutlines() override { return true; }
    int32_t ChangeGlyph(bool alreadyDone) override;
};
