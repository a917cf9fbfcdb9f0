// Subpixel colour rendering: every run of three pixels becomes one stripe colour.
#include <vector>

#include "pixmap/CPixMap.h"

// Squeezes each row to a third of its width: the nonzero pixels of a triple set bits 4, 2 and 1
// from left to right, the colour of that pattern lands in column k, and the columns after the last
// triple become 0.
void CPixMap::ToSubpixelColors(int order)
{
    if (IsEmpty())
        return;
    int32_t w = Width();
    std::vector<uint32_t> row(static_cast<size_t>(w));
    for (int32_t y = 0; y < Height(); ++y) {
        ReadRowWithDefault(0, y, w, row.data(), 0);
        std::vector<uint32_t> out(static_cast<size_t>(w), 0);
        // With w = 7, k runs 0 to 2 and the last triple has only column 6, so its pattern is 0 or
        // 4.
        for (int32_t k = 0; 3 * k < w; ++k) {
            uint8_t pattern = 0;
            for (int i = 0; i < 3; ++i) {
                int32_t c = 3 * k + i;
                if (c < w && row[size_t(c)] != 0)
                    pattern |= static_cast<uint8_t>(4 >> i);
            }
            out[size_t(k)] = PixelValueForColor(RGBAColor::FromSubpixelPattern(order, pattern));
        }
        WriteRowValues(0, y, w, out.data());
    }
}
