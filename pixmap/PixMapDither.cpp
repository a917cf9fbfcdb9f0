/*
 * Copies pixels into a destination with few colours while spreading each pixel's colour error over
 * its neighbours. Every source row is read, flattened over white, corrected by the errors
 * collected so far and written as destination values. Two error rows trade places after each line,
 * so rows must be handled from top to bottom.
 */
#include "pixmap/PixMapDither.h"

#include <algorithm>
#include <vector>

#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapRowBuffer.h"

// Row by row from the left: each pixel takes the nearest colour the
// destination has, and its error goes 7/16 right, 3/16 down-left, 5/16 down
// and 1/16 down-right.
void CopyDitheredPixels(const CPixMap& S, CPixMap& D)
{
    // Error diffusion is pointless when the destination is not indexed or shares the source's
    // colour model.
    if (D.IsEmpty() || D.Depth() > 8 || D.IsAlphaChannel() || S.HasSameColorModel(D)) {
        D.CopyPixelsFrom(S, 0, 0);
        return;
    }
    const int32_t w = D.Width();
    CPixMapRowBuffer buf(S, w, false);
    const bool sGray = !S.IsAlphaChannel() && S.Depth() >= 2 && S.Depth() <= 8 && S.HasGrayColorTable();
    // Errors of the current and the next row per channel, one pixel of room at each end.
    std::vector<int32_t> now(size_t(w + 2) * 3, 0), next(size_t(w + 2) * 3, 0);
    std::vector<uint32_t> values(size_t(std::max(w, 0)));
    for (int32_t y = 0; y < D.Height(); ++y) {
        buf.ReadRow(D.Bounds().left - S.Bounds().left, y + D.Bounds().top - S.Bounds().top);
        buf.FlattenOverColor(RGBAColor(0xFFFFFFFFu), S.Depth() == 1 || sGray);
        // After the swap this row still holds errors already used, so it must be cleared before
        // new ones are added.
        std::fill(next.begin(), next.end(), 0);
        const uint32_t* in = buf.Values();
        for (int32_t x = 0; x < w; ++x) {
            const RGBAColor c(in[x]);
            // Pixel x owns slot x + 1, so the first and last pixels can pass errors sideways
            // without a bounds test.
            int32_t* e = &now[size_t(x + 1) * 3];
            // Errors are stored in sixteenths and divided only here. What the clamp cuts off is
            // dropped, not passed on.
            const int32_t want[3] = {std::clamp(c.Red() + e[0] / 16, 0, 255), std::clamp(c.Green() + e[1] / 16, 0, 255),
                                     std::clamp(c.Blue() + e[2] / 16, 0, 255)};
            const uint32_t v = D.PixelValueForColor(RGBAColor::Make(255, uint32_t(want[0]), uint32_t(want[1]),
                                                                     uint32_t(want[2])));
            RGBAColor got;
            D.ColorOfValue(got, v);
            values[size_t(x)] = v;
            const int32_t have[3] = {got.Red(), got.Green(), got.Blue()};
            for (int k = 0; k < 3; ++k) {
                // An error of 32 adds 224, 96, 160 and 32, which later count as 14, 6, 10 and 2:
                // again 32 in all.
                const int32_t err = want[k] - have[k];
                now[size_t(x + 2) * 3 + size_t(k)] += err * 7;
                next[size_t(x) * 3 + size_t(k)] += err * 3;
                next[size_t(x + 1) * 3 + size_t(k)] += err * 5;
                next[size_t(x + 2) * 3 + size_t(k)] += err;
            }
        }
        D.WriteRowValues(0, y, w, values.data());
        now.swap(next);
    }
}

