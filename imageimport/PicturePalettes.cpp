/*
 * Keeps to the rule that index 0 of a picture's palette is white. MoveWhiteToIndexZero reorders
 * the palette and answers the index that changed places with 0; SwapPixelValues makes the matching
 * exchange in the pixels, without which they would show the wrong colours. The table functions
 * supply palettes by depth and fall back to a computed grey ramp.
 */
#include "imageimport/PicturePalettes.h"

#include <algorithm>
#include <utility>

#include "pixmap/CPixMap.h"
#include "pixmap/ColorTableMaking.h"

namespace {

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;

// The alpha byte is masked off, so any opacity of white counts.
bool IsWhite(uint32_t colour)
{
    return (colour & 0x00FFFFFFu) == 0x00FFFFFFu;
}

} // namespace

int32_t MoveWhiteToIndexZero(std::vector<uint32_t>& colours, size_t capacity)
{
    // An empty palette gets its white entry whatever the capacity is.
    if (colours.empty()) {
        colours.push_back(kOpaqueWhite);
        return 0;
    }
    if (IsWhite(colours[0]))
        return 0;
    size_t white = 0;
    // Stopping at 1 keeps the unsigned counter from wrapping, and leaves 0 free to mean "not
    // found". For black, red, white, blue the search ends at 2; the palette becomes white, red,
    // black, blue and the answer is 2.
    for (size_t i = colours.size() - 1; i >= 1; --i)
        if (IsWhite(colours[i])) {
            white = i;
            break;
        }
    if (white == 0) {
        if (colours.size() >= capacity)
            return -1;
        colours.push_back(kOpaqueWhite);
        white = colours.size() - 1;
    }
    std::swap(colours[0], colours[white]);
    return static_cast<int32_t>(white);
}

void SwapPixelValues(CPixMap& pixmap, uint32_t index, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Clipping to the bounds lets callers pass a larger rectangle; one that lies outside gives
    // empty loops.
    const PixRect& b = pixmap.Bounds();
    left = std::max(left, b.left);
    top = std::max(top, b.top);
    right = std::min(right, b.right);
    bottom = std::min(bottom, b.bottom);
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) {
            // The value is read once and tested against both, so a pixel just changed is not
            // changed back.
            const uint32_t v = pixmap.GetPixel(x, y);
            if (v == 0)
                pixmap.SetPixel(x, y, index);
            else if (v == index)
                pixmap.SetPixel(x, y, 0);
        }
}

PixColorTable* GrayTableForDepth(int depth)
{
    if (depth <= 1 || depth > 8)
        return nullptr;
    if (PixColorTable* standard = GetStandardColorTable(depth, 1))
        return standard;
    const int n = 1 << depth;
    std::vector<uint32_t> colours(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The ramp falls from white to black. Depth 2 has 4 entries, with levels 255, 170, 85 and
        // 0.
        const uint32_t level = 255u - static_cast<uint32_t>(i * 255 / (n - 1));
        colours[static_cast<size_t>(i)] = 0xFF000000u | (level << 16) | (level << 8) | level;
    }
    return FindOrMakeColorTable(colours.data(), static_cast<int16_t>(n), static_cast<int16_t>(depth));
}

PixColorTable* ColorTableForDepth(int depth)
{
    if (depth <= 1 || depth > 8)
        return nullptr;
    if (PixColorTable* standard = GetStandardColorTable(depth, 0))
        return standard;
    return GrayTableForDepth(depth);
}
