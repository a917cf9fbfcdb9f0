/*
 * Refuses an image that is too wide for its depth or too large overall, telling the user why; a
 * true result means that no message was shown.
 */
#include "fontviews/ImageDimensionsCheck.h"

#include <cstdio>
#include <string>

#include "core/AppServices.h"
#include "pixmap/RGBAColor.h"

namespace
{
constexpr int64_t kLargestImageBytes = 20000000;

const char* ModeName(int32_t depth, bool gray)
{
    switch (depth)
    {
    case 2: return gray ? "Four Grays" : "Four Colors";
    case 4: return gray ? "16 Grays" : "16 Colors";
    case 8: return gray ? "256 Grays" : "256 Colors";
    case 16: return "Thousand Colors";
    case 32: return "Million Colors";
    // Covers depth 1 and other depths not listed; gray makes no difference here, nor at 16 and 32.
    default: return "Black/White";
    }
}
} // namespace

bool CheckImageDimensions(int32_t depth, uint32_t width, uint32_t height, bool gray)
{
    const int32_t limit = MaxPixmapWidthForDepth(depth);
    if (int64_t(width) > int64_t(limit))
    {
        char text[400];
        std::snprintf(text, sizeof text,
                      "The image width exceeded the limit for the selected color mode (for the %s image the width "
                      "limit is %d pixels). You should decrease the width of the image or change its color mode.",
                      ModeName(depth, gray), int(limit));
        ShowMessageBox(0, text, kStrCaption, kMbOk | kMbIconStop);
        return false;
    }
    // Multiplied in 64 bits, as 32 would overflow, and divided last. Exactly 20,000,000 bytes
    // still pass: 2500 by 2000 at depth 32.
    if (int64_t(width) * int64_t(height) * int64_t(depth) / 8 > kLargestImageBytes)
    {
        ShowMessageBox(0, "Overall size of the image is too big. Decrease width or height of the image.", kStrCaption,
                       kMbOk | kMbIconStop);
        return false;
    }
    return true;
}
