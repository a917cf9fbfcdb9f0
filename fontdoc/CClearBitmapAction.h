#pragma once
// Clear Bitmap: the selected glyphs drop their bitmaps; outlines and
// metrics stay.
#include <cstdint>

#include "fontdoc/CFontTransformAction.h"

class CClearBitmapAction : public CFontTransformAction
{
public:
    static constexpr int32_t kTitle = 50423; // "Clear Bitmap"
    CClearBitmapAction(bool detached, CBmpFont* font);

    int32_t ChangeGlyph(bool alreadyDone) override;
    void AfterGlyphChange() override { ReleaseWork(); }
};
