// Filtered scaling: the worked examples, each kernel against weights computed
// here from the kernel formulas, and the guard for empty supports.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "pixmap/CGenericFilter.h"
#include "pixmap/CPixMap.h"
#include "pixmap/TSmartScale.h"

namespace {

// Builds a one-row pixmap with its origin at 0, so a pixel's x is its index in the vector.
std::unique_ptr<CPixMap> Row32(const std::vector<uint32_t>& colors)
{
    auto p = std::make_unique<CPixMap>(PixRect{0, 0, int32_t(colors.size()), 1}, 32, nullptr, 0, nullptr, false);
    for (size_t i = 0; i < colors.size(); ++i)
        p->SetPixel(int32_t(i), 0, colors[i]);
    return p;
}

// Here y counts from the top of the bounds, not from coordinate 0, so pixmaps placed elsewhere can
// be read too.
std::vector<uint32_t> RowOf(const CPixMap& p, int32_t y = 0)
{
    std::vector<uint32_t> out;
    for (int32_t x = p.Bounds().left; x < p.Bounds().right; ++x)
        out.push_back(p.GetPixel(x, p.Bounds().top + y));
    return out;
}

// Channel 0 is the top byte, alpha; 1 to 3 are red, green and blue.
uint8_t Ch(uint32_t c, int i) { return uint8_t(c >> (24 - 8 * i)); }

// Expected row from the contribution rules, written independently of the scaler.
std::vector<uint32_t> ExpectedRow(const std::vector<uint32_t>& src, int32_t out,
                                  const std::function<double(double)>& kernel, double radius)
{
    int32_t in = int32_t(src.size());
    if (in == out)
        return src; // an unchanged size is copied
    double scale = double(out) / in;
    // When shrinking, the kernel is stretched over more source pixels: halving with radius 1 gives
    // R = 2 and u = 0.5. When enlarging it keeps its size in source pixels.
    double R = scale < 1 ? radius / scale : radius, u = scale < 1 ? scale : 1;
    std::vector<uint32_t> result;
    for (int32_t j = 0; j < out; ++j) {
        // Centres have no half-pixel shift: output 0 lies exactly on source 0, and the last output
        // may lie beyond the last source pixel.
        double c = j / scale;
        // The support is clipped to the row. Dividing by the sum of the remaining weights then
        // keeps edge pixels at full strength.
        int32_t first = std::max(0, int32_t(std::ceil(c - R))), last = std::min(in - 1, int32_t(std::floor(c + R)));
        std::vector<double> w;
        double sum = 0;
        for (int32_t k = first; k <= last; ++k) {
            w.push_back(u * kernel(u * (c - k)));
            sum += w.back();
        }
        uint32_t pixel = 0;
        for (int ch = 0; ch < 4; ++ch) {
            double v = 0;
            for (int32_t k = first; k <= last; ++k)
                v += (sum > 0 ? w[size_t(k - first)] / sum : 1.0 / (last - first + 1)) * Ch(src[size_t(k)], ch);
            // Rounds to nearest with halves going down: 127.5 becomes 127, and 127.6 becomes 128.
            double r = std::ceil(v - 0.5);
            r = std::min(255.0, std::max(0.0, r));
            pixel |= uint32_t(r) << (24 - 8 * ch);
        }
        result.push_back(pixel);
    }
    return result;
}

} // namespace

TEST(ScaleTest, BoxDoublingAndBilinearHalving)
{
    auto src = Row32({0xFF000000, 0xFF808080});
    CPixMap dst(PixRect{0, 0, 4, 1}, 32, nullptr, 0, nullptr, false);
    // The centres are 0, 0.5, 1 and 1.5 with radius 0.5. Output 1 touches both sources at its rim
    // and averages them to 0x40; output 3 reaches only the second source.
    src->ScaleInto(dst, 1, 0);
    EXPECT_EQ(RowOf(dst), (std::vector<uint32_t>{0xFF000000, 0xFF404040, 0xFF808080, 0xFF808080}));

    std::vector<uint32_t> s = {0xFF000000, 0xFF303030, 0xFF606060, 0xFF909090, 0xFFC0C0C0, 0xFFF0F0F0};
    auto wide = Row32(s);
    CPixMap half(PixRect{0, 0, 3, 1}, 32, nullptr, 0, nullptr, false);
    // With R = 2, source pixels at distance 0, 1 and 2 weigh 1, 0.5 and 0. Output 0 has no left
    // neighbour, so its weights add up to 1.5 instead of 2, hence the thirds.
    wide->ScaleInto(half, 2, 0);
    auto out = RowOf(half);
    // output 0 = (2 s0 + s1) / 3; output j = s(2j-1)/4 + s(2j)/2 + s(2j+1)/4
    EXPECT_EQ(out[0] & 0xFF, uint32_t(std::ceil((2 * 0 + 0x30) / 3.0 - 0.5)));
    EXPECT_EQ(out[1] & 0xFF, uint32_t(0x30 / 4.0 + 0x60 / 2.0 + 0x90 / 4.0));
    EXPECT_EQ(out[2] & 0xFF, uint32_t(0x90 / 4.0 + 0xC0 / 2.0 + 0xF0 / 4.0));
    EXPECT_EQ(out[2] >> 24, 0xFFu);
}

TEST(ScaleTest, EveryKernelMatchesItsFormula)
{
    const double pi = 3.14159265358979323846;
    struct K { int method; double radius; std::function<double(double)> w; };
    const int p = 30;
    // Sharpness 30 widens the radii to 0.65, 1.3, 3.9 and 0.65. The formulas need no unit area,
    // since the weights are divided by their sum.
    double rBox = 0.5 + 0.005 * p, rBil = 1 + 0.01 * p, rGau = 3 + 0.03 * p, rHam = 0.5 + 0.005 * p;
    const K kernels[] = {
        {1, rBox, [=](double x) { return std::fabs(x) <= rBox ? 1.0 : 0.0; }},
        {2, rBil, [=](double x) { return std::fabs(x) < rBil ? rBil - std::fabs(x) : 0.0; }},
        {3, rGau, [=](double x) { return std::fabs(x) <= rGau ? std::exp(-x * x / 2) : 0.0; }},
        {4, rHam, [=](double x) {
             if (std::fabs(x) > rHam)
                 return 0.0;
             // At x = 0 the quotient would be 0 / 0, so its limit 1 is used.
             double sinc = x == 0 ? 1.0 : std::sin(pi * x) / (pi * x);
             return (0.54 + 0.46 * std::cos(2 * pi * x)) * sinc;
         }},
        {5, rHam, [=](double x) {
             if (std::fabs(x) > rHam)
                 return 0.0;
             // This window is stretched to the radius and falls to 0.42 - 0.5 + 0.08 = 0 at its
             // rim. The Hamming cosine above keeps a period of 1 whatever the radius.
             return 0.42 + 0.5 * std::cos(2 * pi * x / (2 * rHam)) + 0.08 * std::cos(4 * pi * x / (2 * rHam));
         }},
    };
    std::vector<uint32_t> src = {0xFF102030, 0x80FFFFFF, 0xFF000000, 0x00FFFFFF, 0xFFE01000, 0x40404040, 0xFF00FF00};
    auto s = Row32(src);
    // Seven source pixels go to 3 (shrinking), 7 (copying), 11 and 17 (enlarging). A difference of
    // 1 per channel is allowed for rounding.
    for (const K& k : kernels)
        for (int32_t out : {3, 7, 11, 17}) {
            CPixMap d(PixRect{0, 0, out, 1}, 32, nullptr, 0, nullptr, false);
            s->ScaleInto(d, int16_t(k.method), p);
            auto expected = ExpectedRow(src, out, k.w, k.radius);
            auto got = RowOf(d);
            for (int32_t j = 0; j < out; ++j)
                for (int ch = 0; ch < 4; ++ch)
                    ASSERT_NEAR(Ch(got[size_t(j)], ch), Ch(expected[size_t(j)], ch), 1)
                        << "method " << k.method << " out " << out << " pixel " << j;
        }
}

TEST(ScaleTest, UnchangedSizesCopyAndOneDirectionStaysUnfiltered)
{
    CPixMap s(PixRect{0, 0, 3, 2}, 32, nullptr, 0, nullptr, false);
    const uint32_t v[6] = {0xFF112233, 0x80445566, 0x00FFFFFF, 0xFF000000, 0x12345678, 0xFFABCDEF};
    for (int i = 0; i < 6; ++i)
        s.SetPixel(i % 3, i / 3, v[i]);
    for (int method = 0; method <= 5; ++method) {
        // The destination has the same size but another origin, so pixels must be matched relative
        // to the bounds. Neither the method nor the sharpness of -40 may alter a copy.
        CPixMap d(PixRect{5, 5, 8, 7}, 32, nullptr, 0, nullptr, false);
        s.ScaleInto(d, int16_t(method), -40);
        for (int i = 0; i < 6; ++i)
            ASSERT_EQ(d.GetPixel(5 + i % 3, 5 + i / 3), v[i]) << method;
    }
    // Width unchanged, height doubled with the Gaussian kernel: each column filtered alone.
    CPixMap tall(PixRect{0, 0, 3, 4}, 32, nullptr, 0, nullptr, false);
    s.ScaleInto(tall, 3, 0);
    for (int32_t x = 0; x < 3; ++x) {
        // A column is two pixels, v[x] above v[3 + x], and follows the same rules as a row of two
        // enlarged to four.
        auto expected = ExpectedRow({v[x], v[3 + x]}, 4, [](double t) { return std::fabs(t) <= 3 ? std::exp(-t * t / 2) : 0.0; }, 3);
        for (int32_t y = 0; y < 4; ++y)
            for (int ch = 0; ch < 4; ++ch)
                ASSERT_NEAR(Ch(tall.GetPixel(x, y), ch), Ch(expected[size_t(y)], ch), 1);
    }
}

TEST(ScaleTest, NearestAndScaleByBounds)
{
    auto s = Row32({0xFF000001, 0xFF000002});
    CPixMap d(PixRect{0, 0, 3, 1}, 32, nullptr, 0, nullptr, false);
    // The centres are 0, 0.67 and 1.33, and the expected sources are 0, 0 and 1: the position is
    // cut down, not rounded.
    s->ScaleInto(d, 0, 0);
    EXPECT_EQ(RowOf(d), (std::vector<uint32_t>{0xFF000001, 0xFF000001, 0xFF000002}));
    s->ScaleInto(d, 9, 0); // out of range: nearest too
    EXPECT_EQ(RowOf(d), (std::vector<uint32_t>{0xFF000001, 0xFF000001, 0xFF000002}));

    CPixMap b(PixRect{-3, -10, 5, 0}, 1, nullptr, 0, nullptr, false);
    b.SetPixel(0, -5, 1);
    EXPECT_TRUE(b.ScaleBy(2, 2, 1, 0));
    // The edges themselves are multiplied, so the pixmap scales about coordinate 0 and its top
    // left corner moves from (-3, -10) to (-6, -20).
    EXPECT_EQ(b.Bounds(), (PixRect{-6, -20, 10, 0}));
    CPixMap same(PixRect{0, 0, 2, 2}, 8, nullptr, 0, nullptr, false);
    same.ScaleBy(1, 1, 2, 0);
    EXPECT_EQ(same.Bounds(), (PixRect{0, 0, 2, 2}));
    // A factor too large for the canvas leaves the pixmap as it was.
    CPixMap big(PixRect{0, 0, 100, 100}, 32, nullptr, 0, nullptr, false);
    // This would be 10000 by 10000 pixels, 400 million bytes at 32 bits.
    EXPECT_FALSE(big.ScaleBy(100, 100, 2, 0));
    EXPECT_EQ(big.Bounds(), (PixRect{0, 0, 100, 100}));
}

TEST(ScaleTest, TransparencyAveragesAsStored)
{
    auto s = Row32({0x00FFFFFF, 0xFF000000});
    CPixMap d(PixRect{0, 0, 4, 1}, 32, nullptr, 0, nullptr, false);
    // Output 1 lies midway between the pixels. Colour is not weighted by alpha, so the invisible
    // white counts in full.
    s->ScaleInto(d, 1, 0);
    EXPECT_EQ(d.GetPixel(1, 0), 0x7F7F7F7Fu); // alpha 127.5 and white 127.5 both round down
}

TEST(ScaleTest, EmptySupportsTakeTheNearestPixel)
{
    // Radius 0 (box at sharpness -100) and enlarging beyond twice with radius 0.5:
    // no output pixel may come out as transparent black.
    auto s = Row32({0xFFFF0000, 0xFF00FF00, 0xFF0000FF});
    for (int method : {1, 2, 4, 5})
        for (int sharpness : {-100, -60, 0}) {
            CPixMap d(PixRect{0, 0, 13, 1}, 32, nullptr, 0, nullptr, false);
            // Even at sharpness 0 the box can miss: the last centre is 12 * 3 / 13 = 2.77, which
            // is 0.77 from the last source pixel. The sources are opaque, so an alpha below 255
            // would betray a missed pixel.
            s->ScaleInto(d, int16_t(method), int16_t(sharpness));
            for (uint32_t c : RowOf(d))
                ASSERT_EQ(c >> 24, 0xFFu) << method << " " << sharpness;
        }
    CPixMap d(PixRect{0, 0, 7, 1}, 32, nullptr, 0, nullptr, false);
    // Here positions are rounded, unlike method 0: 0.86 takes source 1. The last, 2.57, would
    // round to 3 and is held at pixel 2.
    s->ScaleInto(d, 1, -100);
    // centres j * 3 / 7: 0, 0.43, 0.86, 1.29, 1.71, 2.14, 2.57 -> nearest source pixel
    EXPECT_EQ(RowOf(d), (std::vector<uint32_t>{0xFFFF0000, 0xFFFF0000, 0xFF00FF00, 0xFF00FF00, 0xFF0000FF,
                                              0xFF0000FF, 0xFF0000FF}));
}

TEST(ScaleTest, IndexedDestinationsTakeNearestEntries)
{
    auto s = Row32({0xFF000000, 0x00FFFFFF});
    CPixMap d(PixRect{0, 0, 4, 1}, 1, nullptr, 0, nullptr, false);
    // The outer outputs each draw on one source: centre 0 gives opaque black, entry 1, and centre
    // 1.5 gives transparent white, entry 0.
    s->ScaleInto(d, 2, 0);
    EXPECT_EQ(d.GetPixel(0, 0), 1u);
    EXPECT_EQ(d.GetPixel(3, 0), 0u);
}

TEST(ScaleTest, ScaleRectIntoMapsTheSourceRectangle)
{
    CPixMap src(PixRect{0, 0, 4, 4}, 32, nullptr, 0, nullptr, false);
    // The low byte records where a pixel came from: 0x21 is row 2, column 1.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            src.SetPixel(x, y, 0xFF000000u + uint32_t(16 * y + x));
    // Twice as large: destination (2, 2, 6, 6) shows source (1, 1, 3, 3).
    CPixMap d(PixRect{0, 0, 8, 8}, 32, nullptr, 0, nullptr, false);
    // Destination coordinates are divided by the factor: 3 / 2 is cut to 1 and 5 / 2 to 2. Pixels
    // outside the rectangle keep their transparent white.
    src.ScaleRectInto(d, 2, 2, 6, 6, 2, 2, 0, 0);
    EXPECT_EQ(d.GetPixel(2, 2), 0xFF000011u);
    EXPECT_EQ(d.GetPixel(3, 3), 0xFF000011u);
    EXPECT_EQ(d.GetPixel(5, 5), 0xFF000022u);
    EXPECT_EQ(d.GetPixel(1, 1), 0x00FFFFFFu);
    EXPECT_EQ(d.GetPixel(6, 6), 0x00FFFFFFu);
    // Half as large: the requested area is filled with the background first.
    CPixMap h(PixRect{0, 0, 4, 4}, 32, nullptr, 0, nullptr, false);
    // Opaque green can be told apart from the white of a fresh pixmap. It has to be set before the
    // call that fills with it.
    h.fBackColor = 0xFF00FF00;
    // The halved source covers 2 x 2 pixels of the 3 x 3 requested. (2, 2) would need source row
    // 4, which does not exist, so it shows the fill; (3, 3) was not requested and stays untouched.
    src.ScaleRectInto(h, 0, 0, 3, 3, 0.5, 0.5, 0, 0);
    EXPECT_EQ(h.GetPixel(0, 0), 0xFF000000u);
    EXPECT_EQ(h.GetPixel(1, 1), 0xFF000022u);
    EXPECT_EQ(h.GetPixel(2, 2), 0xFF00FF00u);
    EXPECT_EQ(h.GetPixel(3, 3), 0x00FFFFFFu);
}
