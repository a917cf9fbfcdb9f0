#pragma once
// Names each glyph after its first Unicode value: the standard name, or a
// prefix and the value in hexadecimal. No two glyphs end up with one name.
#include <cstdint>

#include "fontdoc/CFontInfoAction.h"

class CMakeNamesFromUnicode : public CFontInfoAction
{
public:
    CMakeNamesFromUnicode(bool detached, CBmpFont* font) : CFontInfoAction(detached, font) {}
    bool RunDialog() override;
    void BeginGlyphs() override { BeginUniqueNames(); }
    int32_t ChangeGlyph(bool alreadyDone) override;
};
