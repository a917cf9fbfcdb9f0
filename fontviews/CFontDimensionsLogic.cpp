/*
 * Recomputes the dependent size and resolution fields after one of them was edited. The caller
 * stores the new value first and then calls the matching method. Linked decides whether an edited
 * size moves the other size or the vertical resolution.
 */
#include "fontviews/CFontDimensionsLogic.h"

#include <algorithm>

#include "bmpfont/CFontDimensions.h"

void SFontDimensionsValues::Start(int32_t points, int32_t resX, int32_t resY)
{
    pointSize = points;
    resolutionX = resX;
    resolutionY = resY;
    proportional = resX == resY ? 1 : 0;
    pixelSizeX = PointsToPixels(pointSize, resolutionX, 0);
    pixelSize = PointsToPixels(pointSize, resolutionY, 0);
}

void SFontDimensionsValues::PixelSizeFromPoints()
{
    pixelSize = PointsToPixels(pointSize, resolutionY, 0);
    // At the cap the point size is worked back from 2048 pixels, so this helper can change
    // pointSize too.
    if (pixelSize > kLargestSize)
    {
        pixelSize = kLargestSize;
        // No resolution: no point size can be worked out; it stays.
        if (resolutionY > 0)
            pointSize = PixelsToPoints(kLargestSize, resolutionY, 0);
    }
}

void SFontDimensionsValues::PointSizeChanged()
{
    pointSize = std::min(pointSize, kLargestSize);
    if (linked)
    {
        // This goes first because it may lower pointSize, from which the horizontal pixel size is
        // then computed.
        PixelSizeFromPoints();
        pixelSizeX = PointsToPixels(pointSize, resolutionX, 0);
        return;
    }
    // A point size of 0 gives no resolution; the resolution stays.
    if (pointSize > 0)
        resolutionY = ResolutionForSizes(pointSize, pixelSize);
    if (proportional)
    {
        resolutionX = resolutionY;
        pixelSizeX = PointsToPixels(pointSize, resolutionX, 0);
    }
}

void SFontDimensionsValues::PixelSizeChanged()
{
    pixelSize = std::min(pixelSize, kLargestSize);
    if (linked)
    {
        if (resolutionY > 0)
            pointSize = PixelsToPoints(pixelSize, resolutionY, 0);
        return;
    }
    // Unlinked, both sizes stand as typed and the vertical resolution is what gives way. A point
    // size of 0 leaves it alone.
    if (pointSize > 0)
        resolutionY = ResolutionForSizes(pointSize, pixelSize);
    if (proportional)
    {
        resolutionX = resolutionY;
        pixelSizeX = PointsToPixels(pointSize, resolutionX, 0);
    }
}

void SFontDimensionsValues::ResolutionXChanged()
{
    pixelSizeX = PointsToPixels(pointSize, resolutionX, 0);
    if (!proportional)
        return;
    resolutionY = resolutionX;
    PixelSizeFromPoints();
}

void SFontDimensionsValues::ResolutionYChanged()
{
    PixelSizeFromPoints();
    if (!proportional)
        return;
    resolutionX = resolutionY;
    pixelSizeX = PointsToPixels(pointSize, resolutionX, 0);
}

void SFontDimensionsValues::ProportionalClicked()
{
    // Ticking the box makes the horizontal resolution the common one; clearing it changes nothing.
    if (proportional && resolutionX != resolutionY)
    {
        resolutionY = resolutionX;
        PixelSizeFromPoints();
    }
}
