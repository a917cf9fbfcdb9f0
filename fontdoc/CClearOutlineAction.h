#pragma once
// Clear Outline: the selected glyphs drop their outlines; bitmaps stay.
#include <cstdint>

#include "fontdoc/CFontTransformAction.h"

class CClearOutlineAction : public CFontTransformAction
{
public:
    static constexpr int32_t kTitle = 50422; // "Clear Outline"
    CClearOutlineAction(bool detached, CBmpFont* font);

    bool EditsOutlines() override { return true; }
    int32_t ChangeGlyph(bool alreadyDone) override;
    // The bitmap is not touched, so it is not trimmed either.
    void AfterGlyphChange() override { ReleaseWork(); }
};
