// The dithered copy into indexed pixmaps: a grey ramp keeps its mean
// brightness in every band where a plain copy rounds each pixel to the
// nearest colour; into a pixmap of the same model the copy is exact.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "pixmap/CPixMap.h"
#include "pixmap/PixMapDither.h"

namespace {

constexpr int32_t kWidth = 256, kHeight = 32, kBand = 16;

// A 32-bit opaque ramp from black (left) to white (right).
void FillRamp(CPixMap& ramp)
{
    std::vector<uint32_t> row(kWidth);
    for (int32_t x = 0; x < kWidth; ++x)
        row[size_t(x)] = RGBAColor::Make(255, uint32_t(x), uint32_t(x), uint32_t(x));
    for (int32_t y = 0; y < kHeight; ++y)
        ramp.WriteRowRGB(0, y, kWidth, row.data());
}

// The mean green level of a band of columns.
double BandMean(const CPixMap& p, int32_t first, int32_t width)
{
    double sum = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = first; x < first + width; ++x)
            sum += p.GetPixelColor(x, y).Green();
    return sum / (kHeight * width);
}

struct Target
{
    const char* name;
    int depth;
    int levels; // grey levels of the table (0: black and white without table)
};

class Dither : public ::testing::TestWithParam<Target>
{
};

TEST_P(Dither, KeepsTheMeanOfEveryBandWhereThePlainCopyRounds)
{
    const Target t = GetParam();
    PixColorTable* table = nullptr;
    if (t.levels > 0) {
        table = NewColorTable(t.levels);
        for (int i = 0; i < t.levels; ++i) {
            const uint8_t v = uint8_t(255 - i * 255 / (t.levels - 1));
            SetColorTableEntryRGB(table, i, v, v, v);
        }
    }
    const PixRect r{0, 0, kWidth, kHeight};
    CPixMap ramp(r, 32, nullptr, 0, nullptr, false);
    FillRamp(ramp);
    CPixMap dithered(r, t.depth, table, 0, nullptr, false);
    CPixMap plain(r, t.depth, table, 0, nullptr, false);
    CopyDitheredPixels(ramp, dithered);
    ramp.CopyPixelsTo(plain);
    double worstDithered = 0, worstPlain = 0;
    for (int32_t band = 0; band < kWidth; band += kBand)
        worstDithered = std::max(worstDithered, std::fabs(BandMean(dithered, band, kBand) - (band + (kBand - 1) / 2.0)));
    for (int32_t x = 0; x < kWidth; ++x)
        worstPlain = std::max(worstPlain, std::fabs(BandMean(plain, x, 1) - x));
    // Error diffusion keeps each band's mean to within a few levels; the
    // nearest-colour copy leaves columns up to half a step between table
    // levels away from their grey.
    EXPECT_LT(worstDithered, 6.0) << t.name;
    EXPECT_GT(worstPlain, 0.45 * 255.0 / ((1 << t.depth) - 1)) << t.name;
    // Both copies hold only the table's colours.
    for (int32_t x = 0; x < kWidth; ++x)
        EXPECT_LT(dithered.GetPixel(x, kHeight / 2), 1u << t.depth) << t.name;
    FreeColorTable(table);
}

INSTANTIATE_TEST_SUITE_P(Targets, Dither,
                         ::testing::Values(Target{"black and white", 1, 0}, Target{"four greys", 2, 4},
                                           Target{"sixteen greys", 4, 16}),
                         [](const auto& info) { return std::to_string(info.param.depth) + "bit"; });

TEST(Dither, SameModelCopiesAsItIsAndThePlainCopyCuts)
{
    const PixRect r{0, 0, kWidth, kHeight};
    CPixMap ramp(r, 32, nullptr, 0, nullptr, false);
    FillRamp(ramp);
    CPixMap same(r, 32, nullptr, 0, nullptr, false);
    CopyDitheredPixels(ramp, same);
    for (int32_t x = 0; x < kWidth; ++x)
        EXPECT_EQ(same.GetPixel(x, 3), ramp.GetPixel(x, 3));
    // A plain copy into one bit is a straight cut: every column one colour.
    CPixMap bw(r, 1, nullptr, 0, nullptr, false);
    ramp.CopyPixelsTo(bw);
    for (int32_t x = 0; x < kWidth; ++x)
        for (int32_t y = 1; y < kHeight; ++y)
            ASSERT_EQ(bw.GetPixel(x, y), bw.GetPixel(x, 0)) << x;
}

} // namespace
