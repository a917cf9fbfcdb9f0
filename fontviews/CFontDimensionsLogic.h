#pragma once
// The size and resolution fields of the font-dimensions dialogs and how
// they follow each other: a point size and a vertical resolution give the
// pixel size; with Linked off the resolution follows the sizes instead; with
// Proportional the horizontal resolution follows the vertical one. Sizes
// are limited to 2048 pixels and points.
#include <cstdint>

struct SFontDimensionsValues
{
    static constexpr int32_t kLargestSize = 2048;

    int32_t pointSize = 12;
    int32_t pixelSize = 12;
    int32_t resolutionX = 72;
    int32_t resolutionY = 72;
    int32_t pixelSizeX = 12;
    int32_t linked = 1;
    int32_t proportional = 1;

    // Sets the resolutions and the point size and computes both pixel sizes.
    void Start(int32_t points, int32_t resX, int32_t resY);

    void PointSizeChanged();
    void PixelSizeChanged();
    void ResolutionXChanged();
    void ResolutionYChanged();
    void ProportionalClicked();

private:
    // Pixel size from the point size and the vertical resolution, at most
    // 2048 (the point size then follows).
    void PixelSizeFromPoints();
};
