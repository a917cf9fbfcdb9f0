#pragma once
// Numbers the glyphs' Unicode values from a start value, one per cell.
#include <cstdint>

#include "fontdoc/CFontInfoAction.h"

class CAssignUnicodeAction : public CFontInfoAction
{
public:
    CAssignUnicodeAction(bool detached, CBmpFont* font) : CFontInfoAction(detached, font) {}
    bool RunDialog() override;
    void BeginGlyphs() override;
    int32_t ChangeGlyph(bool alreadyDone) override;

private:
    uint32_t mNextCode = 0;
};
