#pragma once
// Size/Resolution: the whole font rescaled to another point size or
// resolution, with one undo record of the font.
#include <cstdint>
#include <string>

#include "fontdoc/CFontAction.h"

class CChangePPMAction : public CFontAction
{
public:
    static constexpr int32_t kTitle = 50426; // "Change Size/Resolution"
    // The largest point size, pixel size and resolution the font's 16-bit
    // dimensions hold.
    static constexpr int32_t kLargest = 32767;

    CChangePPMAction(bool detached, CBmpFont* font);

    bool RunDialog() override;
    bool ConfirmWholeFont() override { return true; }
    bool Prepare() override { return true; }
    // The preview: the sample glyph rescaled by the values.
    void ProcessSample(CGlyph* glyph) override;
    void ProcessAllGlyphs() override;
    void BeginUndo() override;
    void EndUndo() override {}
    bool VisitsEveryCell() override { return false; }

    // The dialog's values: the new point size and resolutions.
    int32_t pointSize = 0;
    int32_t resolutionX = 0;
    int32_t resolutionY = 0;

    // Pixel size of the values (0 without a resolution).
    int32_t PixelSize() const;
    // Empty when the values can be taken, else the reason.
    std::string CheckValues() const;
};
