#pragma once
// Turns the glyphs by a quarter or half turn (90: counter-clockwise, -90: clockwise, 180).
#include <cstdint>

#include "fontdoc/CFontTransformAction.h"

class CRotateAction : public CFontTransformAction
{
public:
    static constexpr int32_t kTitle = 50174; // "Rotate"
    CRotateAction(bool detached, CBmpFont* font, int32_t angle)
        : CFontTransformAction(detached, font, kTitle), mAngle(angle)
    {
    }
    int32_t ChangeGlyph(bool alreadyDone) override;
    int32_t GetAngle() const { return mAngle; }

private:
    int32_t mAngle;
};
