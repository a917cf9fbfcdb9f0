#pragma once
// Gives each selected glyph an outline along the pixel edges of its bitmap.
#include <cstdint>

#include "fontdoc/CFontTransformAction.h"

class CFontDocument;

constexpr uint32_t kCmdTracePixels = 40515;

class CTracePixelsAction : public CFontTransformAction
{
public:
    static constexpr int32_t kTitle = 50424; // "Make Outline"
    CTracePixelsAction(bool detached, CBmpFont* font);
    int32_t ChangeGlyph(bool alreadyDone) override;

private:
    int32_t mPixelsX = 1;
    int32_t mPixelsY = 1;
};

// Trace Pixels of a font window: enabled for a font of 1 bit per pixel.
bool CanTracePixels(const CFontDocument& document);
void RunTracePixels(CFontDocument& document);
