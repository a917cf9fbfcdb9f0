// Colour quantisation, colour-table making, level maps, background removal and
// the dominant colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <memory>
#include <vector>

#include "pixmap/BackgroundRemovalSettings.h"
#include "pixmap/CNeuralQuantizator.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapBackgroundRemover.h"
#include "pixmap/ColorTableMaking.h"

namespace {

using TablePtr = std::unique_ptr<PixColorTable, void (*)(PixColorTable*)>;
// Ties the table to FreeColorTable, so it is released even when an ASSERT leaves the test early.
TablePtr Own(PixColorTable* t) { return TablePtr(t, FreeColorTable); }

// Drops the top byte, so checks made through this helper compare red, green and blue and say
// nothing about an entry's alpha.
uint32_t Rgb(const PixColorTable* t, int i) { return t->EntryColor(i) & 0xFFFFFFu; }

// A linear congruential generator: the state advances modulo 2^32 in the caller's variable, so a
// fixed seed repeats the same pixels on every run. The low bits of such a state have short
// periods, so eight are shifted away and 24 remain.
uint32_t Next(uint32_t& s)
{
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

} // namespace

TEST(Quantise, FewColoursAreKeptExactlyInHueOrder)
{
    CPixMap p(PixRect{0, 0, 6, 1}, 32, nullptr, 0, nullptr, false);
    // Pure red's hue is 255 on this scale, blue 170, green 85; greys come last.
    const uint32_t colours[6] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808080, 0xFFFF0000, 0xFF0000FF};
    // Red and blue occur twice, so the six pixels hold four distinct colours and must fill exactly
    // four entries after the background.
    for (int x = 0; x < 6; ++x)
        p.SetPixel(x, 0, colours[x]);
    CNeuralQuantizator q(6);
    q.LearnFromPixMap(p, RGBAColor(kTransparentWhite));
    TablePtr t = Own(q.BuildColorTable(8, 2, RGBAColor(kTransparentWhite)));
    ASSERT_EQ(ColorTableCount(t.get()), 8);
    EXPECT_EQ(Rgb(t.get(), 0), 0xFFFFFFu);
    EXPECT_EQ(Rgb(t.get(), 1), 0xFF0000u);
    EXPECT_EQ(Rgb(t.get(), 2), 0x0000FFu);
    EXPECT_EQ(Rgb(t.get(), 3), 0x00FF00u);
    EXPECT_EQ(Rgb(t.get(), 4), 0x808080u);
    // Background and four colours take five of the eight entries; the three left over must be
    // black.
    for (int i = 5; i < 8; ++i)
        EXPECT_EQ(Rgb(t.get(), i), 0u);
}

TEST(Quantise, OneBitImageGivesBackgroundThenBlack)
{
    CPixMap p(PixRect{0, 0, 9, 3}, 1, nullptr, 0, nullptr, false);
    // One set pixel among 27. Clear pixels show the white background, so white belongs in entry 0
    // and must not turn up again in entry 1.
    p.SetPixel(4, 1, 1);
    CNeuralQuantizator q(27);
    q.LearnFromPixMap(p, RGBAColor(kTransparentWhite));
    TablePtr t = Own(q.BuildColorTable(4, 1, RGBAColor(kTransparentWhite)));
    EXPECT_EQ(Rgb(t.get(), 0), 0xFFFFFFu);
    EXPECT_EQ(Rgb(t.get(), 1), 0u);
}

TEST(Quantise, LearningBufferIsBoundedByTheCapacity)
{
    // A caller that passes a capacity below the pixels it feeds: the samples
    // stop at the capacity instead of running past the buffer.
    CPixMap p(PixRect{0, 0, 50, 50}, 32, nullptr, 0, nullptr, false);
    uint32_t s = 1;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x)
            p.SetPixel(x, y, 0xFF000000u | (Next(s) & 0xFFFFFF));
    // The capacity counts pixels and a sample takes three bytes, so 1000 bounds the buffer at 3000
    // bytes. The image has 2500 pixels and is offered twice.
    CNeuralQuantizator q(1000);
    q.LearnFromPixMap(p, RGBAColor(kTransparentWhite));
    q.LearnFromPixMap(p, RGBAColor(kTransparentWhite));
    EXPECT_TRUE(q.Overflowed());
    EXPECT_EQ(q.SampleBytes(), 3000);
    // Overflowing does not spoil the samples already kept: a full table can still be built from
    // them.
    TablePtr t = Own(q.BuildColorTable(256, 3, RGBAColor(kTransparentWhite)));
    EXPECT_EQ(ColorTableCount(t.get()), 256);
}

TEST(Quantise, ShortBufferIsRepeatedAndManyColoursAreReduced)
{
    CNeuralQuantizator q(100);
    uint32_t s = 7;
    // The samples fill the capacity exactly, so the hundredth must still be accepted.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(q.AddSample(Next(s) & 0xFFFFFF));
    EXPECT_EQ(q.SampleBytes(), 300);
    // Building the table changes the buffer: the 300 bytes are repeated up to kMinBytes. That is
    // why the size is read both before and after this call.
    TablePtr t = Own(q.BuildColorTable(16, 3, RGBAColor(kTransparentWhite)));
    EXPECT_EQ(q.SampleBytes(), CNeuralQuantizator::kMinBytes);
    ASSERT_EQ(ColorTableCount(t.get()), 16);
    EXPECT_EQ(Rgb(t.get(), 0), 0xFFFFFFu);
}

TEST(Quantise, NetworkPaletteFitsTheImage)
{
    // A smooth colour field with noise, far more colours than entries: every
    // pixel must find a close entry in the 256-entry table.
    CPixMap p(PixRect{0, 0, 96, 96}, 32, nullptr, 0, nullptr, false);
    uint32_t s = 3;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            // Three ramps that each span 0 to 255: along x, along y and along the diagonal, where
            // x + y reaches 190.
            const int ch[3] = {x * 255 / 95, y * 255 / 95, (x + y) * 255 / 190};
            uint32_t v = 0xFF000000u;
            // The noise is -4 to 4. The cast to int comes before the subtraction because Next is
            // unsigned and would wrap below zero; the clamp keeps a channel from spilling into its
            // neighbour.
            for (int k = 0; k < 3; ++k)
                v |= uint32_t(std::clamp(ch[k] + int(Next(s) % 9) - 4, 0, 255)) << (16 - 8 * k);
            p.SetPixel(x, y, v);
        }
    CNeuralQuantizator q(96 * 96);
    q.LearnFromPixMap(p, RGBAColor(kTransparentWhite));
    TablePtr t = Own(q.BuildColorTable(256, 3, RGBAColor(kTransparentWhite)));
    int64_t total = 0;
    int worst = 0;
    for (int y = 0; y < 96; ++y)
        for (int x = 0; x < 96; ++x) {
            const uint32_t c = p.GetPixel(x, y) & 0xFFFFFF;
            int best = 1 << 30;
            // Starts at 1 because entry 0 is the requested background, not a colour learned from
            // the image.
            for (int i = 1; i < 256; ++i) {
                const uint32_t e = Rgb(t.get(), i);
                // The distance is the sum of the three channel differences, 0 to 765, so the mean
                // limit of 25 allows about 8 per channel. The limit on the worst pixel catches a
                // small region left without an entry, which the mean would hide.
                int d = 0;
                for (int k = 0; k < 3; ++k)
                    d += std::abs(int((e >> (8 * k)) & 255) - int((c >> (8 * k)) & 255));
                best = std::min(best, d);
            }
            total += best;
            worst = std::max(worst, best);
        }
    const double mean = double(total) / (96 * 96);
    EXPECT_LT(mean, 25.0);
    EXPECT_LT(worst, 90);
}

TEST(Quantise, MergeAndHue)
{
    // The closest pair merges into its average; the background never merges.
    std::vector<uint32_t> v = {0xFFFFFF, 0xFFFFFE, 0x100000, 0x000000};
    // 0xFFFFFF and 0xFFFFFE are closest, but the first is the background, so that pair is passed
    // over. 0x100000 and 0x000000 merge instead, into 0x080000.
    NeuralPalette::MergeDown(v, 3, 0xFFFFFF);
    EXPECT_EQ(v.size(), 3u);
    EXPECT_NE(std::find(v.begin(), v.end(), 0xFFFFFFu), v.end());
    EXPECT_NE(std::find(v.begin(), v.end(), 0x080000u), v.end());
    EXPECT_EQ(NeuralPalette::Hue255(0xFF0000), 255);
    // Hue runs round a circle of 255 with red at the top end: 255 - 128 / 6 = 233.67, cut to 233.
    // Greys have no hue and get -255, which sorts them after all colours.
    EXPECT_EQ(NeuralPalette::Hue255(0xFF0080), 233);
    EXPECT_EQ(NeuralPalette::Hue255(0x00FF00), 85);
    EXPECT_EQ(NeuralPalette::Hue255(0x0000FF), 170);
    EXPECT_EQ(NeuralPalette::Hue255(0x777777), -255);
}

TEST(ColorTables, FindOrMakeAndClampedEntries)
{
    std::vector<uint32_t> greys(4);
    for (int i = 0; i < 4; ++i) {
        // Gives 255, 170, 85 and 0. The channels are equal, so the low byte can serve for all
        // three when the table is filled.
        const uint32_t g = 255 - i * 85;
        greys[size_t(i)] = 0xFF000000u | (g << 16) | (g << 8) | g;
    }
    PixColorTable* standard = NewColorTable(4);
    for (int i = 0; i < 4; ++i)
        SetColorTableEntryRGB(standard, i, uint8_t(greys[size_t(i)]), uint8_t(greys[size_t(i)]),
                              uint8_t(greys[size_t(i)]));
    // The standard table is shared state, so the current one is kept here and put back at the end.
    PixColorTable* previous = GetStandardColorTable(2, 1);
    SetStandardColorTable(standard, 2, 1);
    EXPECT_EQ(FindOrMakeColorTable(greys.data(), 4, 2), standard);
    // Changes one bit of blue in the third grey, enough for the standard table to stop matching.
    greys[2] ^= 1;
    PixColorTable* made = FindOrMakeColorTable(greys.data(), 4, 2);
    EXPECT_NE(made, standard);
    EXPECT_EQ(FindOrMakeColorTable(greys.data(), 4, 2), made); // shared, not made again
    // Four colours do not fit a 1-bit table, and 16-bit pixels hold colours directly, so neither
    // call yields a table.
    EXPECT_EQ(FindOrMakeColorTable(greys.data(), 4, 1), nullptr);
    EXPECT_EQ(FindOrMakeColorTable(greys.data(), 4, 16), nullptr);
    // The slot must be restored before the free, or it would keep pointing at a released table.
    SetStandardColorTable(previous, 2, 1);
    FreeColorTable(standard);

    TablePtr t = Own(NewColorTable(256));
    const uint8_t rgb[3] = {1, 2, 3};
    // The return value is the index actually written: -1 becomes 0 and 300 becomes 255.
    EXPECT_EQ(SetColorTableEntryClamped(t.get(), -1, rgb), 0);
    EXPECT_EQ(SetColorTableEntryClamped(t.get(), 300, rgb), 255);
    EXPECT_EQ(t->EntryColor(255), 0xFF010203u);
}

TEST(LevelMap, UniformImageSkipsStretchAndDarknessLevels)
{
    CPixMap p(PixRect{0, 0, 10, 10}, 32, nullptr, 0, nullptr, false);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            p.SetPixel(x, y, 0xFF404040);
    LevelMapParams params;
    params.bits = 4;
    // With a null buffer MakeLevelMap allocates the array and the caller owns it; later calls pass
    // the same array to be refilled.
    std::unique_ptr<uint8_t[]> m(p.MakeLevelMap(params, nullptr, 0, 0, 0));
    EXPECT_EQ(m[0], 255 - 0x40); // darkness, neither stretched nor stepped
    // Half black, half white: the stretch maps them to 255 and 0.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            p.SetPixel(x, y, 0xFF000000);
    for (int y = 5; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            p.SetPixel(x, y, 0xFFFFFFFF);
    p.SetPixel(0, 9, 0x00000000); // transparent: with alpha weighting it gives 0
    p.MakeLevelMap(params, m.get(), 0, 0, 1);
    EXPECT_EQ(m[0], 255);
    EXPECT_EQ(m[55], 0);
    // Index 90 is row 9, column 0, the transparent pixel. Its colour is black, which without alpha
    // weighting would give 255 like m[0].
    EXPECT_EQ(m[90], 0);
}

TEST(LevelMap, ColourModeIsNearestZero)
{
    CPixMap p(PixRect{0, 0, 8, 8}, 32, nullptr, 0, nullptr, false);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            p.SetPixel(x, y, x < 4 ? 0xFFFF0000 : 0xFF0000FF);
    LevelMapParams params;
    params.mode = kLevelByColor;
    params.color[0] = 255;
    std::unique_ptr<uint8_t[]> m(p.MakeLevelMap(params, nullptr, 0, 0, 0));
    EXPECT_EQ(m[0], 0);
    EXPECT_EQ(m[7], 255);
    // The dominant-colour mode finds the colour of most pixels by itself.
    for (int y = 0; y < 8; ++y)
        p.SetPixel(3, y, 0xFF0000FF);
    // With column 3 recoloured, blue covers 40 of the 64 pixels. params.color still says red, so a
    // zero at the blue end shows that the colour was found from the image.
    params.mode = kLevelByDominantColor;
    p.MakeLevelMap(params, m.get(), 0, 0, 0);
    EXPECT_EQ(m[7], 0);
    EXPECT_EQ(m[0], 255);
}

TEST(BackgroundRemoval, LuminosityCutsAndCache)
{
    CPixMap p(PixRect{0, 0, 4, 2}, 32, nullptr, 0, nullptr, false);
    for (int x = 0; x < 4; ++x) {
        p.SetPixel(x, 0, 0xFFFFFFFF);
        p.SetPixel(x, 1, 0xFF000000);
    }
    CPixMap original(p, true);
    BackgroundRemovalSettings s;
    {
        // RemoveBackground rewrites the alpha of its pixmap, so the cases start from separate
        // copies.
        CPixMap q(original, true);
        q.RemoveBackground(s, nullptr);
        EXPECT_EQ(q.GetPixel(0, 0) >> 24, 0u);
        EXPECT_EQ(q.GetPixel(0, 1) >> 24, 255u);
    }
    {
        s.inverse = 1;
        CPixMap q(original, true);
        q.RemoveBackground(s, nullptr);
        EXPECT_EQ(q.GetPixel(0, 0) >> 24, 255u);
        EXPECT_EQ(q.GetPixel(0, 1) >> 24, 0u);
        s.inverse = 0;
    }
    {
        // Cuts summing to 255 or more leave the levels as computed.
        s.lowCut = 200;
        s.highCut = 100;
        // The remover holds the level map between calls, so it must outlive both copies that use
        // it.
        CPixMapBackgroundRemover remover(original);
        CPixMap q(original, true);
        q.RemoveBackground(s, &remover);
        EXPECT_EQ(q.GetPixel(0, 0) >> 24, 0u);
        EXPECT_EQ(q.GetPixel(0, 1) >> 24, 255u);
        // Only the cuts change: the level map is reused.
        s.lowCut = 10;
        s.highCut = 10;
        CPixMap r(original, true);
        r.RemoveBackground(s, &remover);
        EXPECT_EQ(remover.Computations(), 1);
        // The number of bits shapes the level map itself, unlike the cuts applied afterwards, so
        // this change forces a second computation.
        s.bits = 3;
        r.RemoveBackground(s, &remover);
        EXPECT_EQ(remover.Computations(), 2);
    }
}

TEST(BackgroundRemoval, DominantColour)
{
    CPixMap p(PixRect{0, 0, 10, 10}, 32, nullptr, 0, nullptr, false);
    uint8_t r, g, b;
    // Nothing has been drawn yet, and a fresh 32-bit pixmap holds transparent white, so white is
    // the answer.
    p.DominantColor(r, g, b);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(g, 255);
    EXPECT_EQ(b, 255);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            p.SetPixel(x, y, 0xFF000000);
    // 60 of 100 pixels are black. The single red one must not tint the result, as an average
    // would.
    p.SetPixel(0, 9, 0xFFFF0000);
    p.DominantColor(r, g, b);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(g, 0);
    EXPECT_EQ(b, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            p.SetPixel(x, y, 0xFFE01010);
    p.DominantColor(r, g, b);
    // The source red is 224 against 16 for the others. A ratio is tested, so the result need not
    // equal the pixel colour exactly; 2 * g is computed as int and cannot wrap.
    EXPECT_GT(r, 2 * g);
    EXPECT_GT(r, 2 * b);
}
