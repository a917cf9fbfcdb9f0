// Noise filters and colorize.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "pixmap/CPixMap.h"
#include "pixmap/ThresholdSettings.h"

namespace {

std::unique_ptr<CPixMap> White32(int w, int h)
{
    return std::make_unique<CPixMap>(PixRect{0, 0, w, h}, 32, nullptr, 0, nullptr, false);
}

} // namespace

TEST(Noise, SmartBlurLimits)
{
    auto small = White32(4, 10);
    small->SetPixel(1, 1, 0xFF000000);
    small->SmartBlur(200);
    EXPECT_EQ(small->GetPixel(1, 1), 0xFF000000u); // narrower than 5: nothing happens

    auto p = White32(5, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            p->SetPixel(x, y, (x + y) % 2 ? 0xFF204060 : 0xFFA0C0E0);
    auto copy = std::make_unique<CPixMap>(*p, true);
    p->SmartBlur(1); // only exactly equal colours are admitted
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(p->GetPixel(x, y), copy->GetPixel(x, y));
    // A large level admits every neighbour: the centre becomes the weighted mean.
    p->SmartBlur(2000);
    const int weights[5][5] = {{5, 8, 10, 8, 5}, {8, 20, 40, 20, 8}, {10, 40, 80, 40, 10}, {8, 20, 40, 20, 8},
                               {5, 8, 10, 8, 5}};
    double sum = 0;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            sum += weights[y][x] * double((copy->GetPixel(x, y) >> 16) & 255);
    const int expectedRed = int(std::ceil((sum + 444 / 2 - 1) * (1.0 / 444) - 0.5));
    EXPECT_EQ(int((p->GetPixel(2, 2) >> 16) & 255), expectedRed);
    EXPECT_EQ(p->GetPixel(2, 2) >> 24, 0xFFu);
}

TEST(Noise, MedianRemovesDotsKeepsLines)
{
    auto p = White32(9, 9);
    p->SetPixel(2, 2, 0xFF000000);
    for (int y = 0; y < 9; ++y)
        for (int x = 5; x < 8; ++x)
            p->SetPixel(x, y, 0xFF000000);
    p->MedianFilter(3);
    EXPECT_EQ(p->GetPixel(2, 2), kTransparentWhite);
    EXPECT_EQ(p->GetPixel(6, 4), 0xFF000000u);
    EXPECT_EQ(p->GetPixel(5, 4), 0xFF000000u);
}

TEST(Noise, EnhanceReplacesAnOutlier)
{
    auto p = White32(3, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            p->SetPixel(x, y, 0xFF808080);
    p->SetPixel(1, 1, 0xFF8C8080);
    // With limit 8 the count never blocks; the centre differs from the mean.
    p->SmartDeNoise(10, 8);
    EXPECT_EQ(p->GetPixel(1, 1), 0xFF808080u);
    auto one = White32(1, 1);
    one->SetPixel(0, 0, 0xFF123456);
    one->SmartDeNoise(10, 8);
    EXPECT_EQ(one->GetPixel(0, 0), 0xFF123456u);
}

TEST(Noise, ReduceNoiseKeepsRegionsOfTheArea)
{
    auto p = White32(30, 12);
    // A 9-pixel spot (3 x 3) and a 10-pixel spot (2 x 5), plus two diagonal pixels.
    for (int y = 1; y < 4; ++y)
        for (int x = 1; x < 4; ++x)
            p->SetPixel(x, y, 0xFF000000);
    for (int y = 1; y < 6; ++y)
        for (int x = 10; x < 12; ++x)
            p->SetPixel(x, y, 0xFF101010);
    p->SetPixel(20, 8, 0xFF000000);
    p->SetPixel(21, 9, 0xFF000000);
    p->SetPixel(25, 2, 0xFFF0F0F0); // lighter than the threshold
    ThresholdSettings t;
    p->ReduceNoise(t, 10);
    EXPECT_EQ(p->GetPixel(2, 2), kTransparentWhite);
    EXPECT_EQ(p->GetPixel(10, 1), 0xFF101010u);
    EXPECT_EQ(p->GetPixel(20, 8), kTransparentWhite);
    EXPECT_EQ(p->GetPixel(25, 2), kTransparentWhite);
    auto q = White32(5, 5);
    q->SetPixel(0, 0, 0xFF000000);
    q->SetPixel(1, 1, 0xFF000000);
    q->ReduceNoise(t, 2); // diagonal neighbours are two regions of one pixel
    EXPECT_EQ(q->GetPixel(0, 0), kTransparentWhite);
    q->SetPixel(3, 3, 0xFF000000);
    q->ReduceNoise(t, 1);
    EXPECT_EQ(q->GetPixel(3, 3), 0xFF000000u);
}

TEST(Colorize, AssignModesAndNoise)
{
    const uint8_t red[3] = {200, 10, 20}, ref[3] = {0, 0, 0};
    auto p = White32(3, 1);
    p->SetPixel(0, 0, 0xFF000000);
    p->SetPixel(1, 0, 0x80000000);
    p->Colorize(red, 0, 0, 1, ref); // luminosity: weight = darkness
    EXPECT_EQ(p->GetPixel(0, 0), 0xFFC80A14u);
    EXPECT_EQ(p->GetPixel(2, 0) >> 24, 0u);

    auto o = White32(2, 1);
    o->SetPixel(0, 0, 0x40FFFFFF);
    o->Colorize(red, 0, 0, 2, ref); // opacity keeps the alpha
    EXPECT_EQ(o->GetPixel(0, 0), 0x40C80A14u);

    auto t = White32(2, 1);
    t->SetPixel(0, 0, 0xFF00FF00);
    t->Colorize(red, 0, 0, 4, ref); // transparency: opaque stays, transparent takes the colour
    EXPECT_EQ(t->GetPixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(t->GetPixel(1, 0), 0xFFC80A14u);

    auto n = White32(64, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 64; ++x)
            n->SetPixel(x, y, 0xFF000000);
    SeedPixRandom(5);
    n->Colorize(red, 1, 30, 1, ref); // noise on red only
    bool varied = false;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 64; ++x) {
            const uint32_t v = n->GetPixel(x, y);
            const int r = int((v >> 16) & 255);
            EXPECT_GE(r, 170);
            EXPECT_LE(r, 230);
            EXPECT_EQ(v & 0xFFFF, 0x0A14u);
            varied |= r != 200;
        }
    EXPECT_TRUE(varied);
}

TEST(Colorize, PicturePlacement)
{
    const uint8_t ref[3] = {0, 0, 0};
    auto pic = White32(8, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            pic->SetPixel(x, y, 0xFF000000u | uint32_t(x * 16) << 16 | uint32_t(y * 16) << 8);
    auto p = White32(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            p->SetPixel(x, y, 0xFF000000);
    auto centred = std::make_unique<CPixMap>(*p, true);
    p->ColorizeWithImage(*pic, 2, 0, 1, ref); // top left
    EXPECT_EQ(p->GetPixel(3, 2), 0xFF302000u);
    centred->ColorizeWithImage(*pic, 6, 0, 1, ref); // centred: 4 pixels wider, so from column 2
    EXPECT_EQ(centred->GetPixel(0, 0), 0xFF200000u);
}

TEST(Noise, ChannelMedianKeepsWindowsInsideAndSkipsExtremes)
{
    auto p = White32(5, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            p->SetPixel(x, y, 0xFF000000u | uint32_t(10 * (y * 5 + x)) << 16);
    p->SetPixel(2, 2, 0xFFFFFFFF); // a bright speck
    p->ChannelMedianFilter(1.0);
    // Red around (2, 2): 60 70 80 110 130 160 170 180 255; the fifth is 130.
    EXPECT_EQ((p->GetPixel(2, 2) >> 16) & 255, 130u);
    // A corner uses the window shifted inside (rows and columns 0..2): the fifth of
    // 0 10 20 50 60 70 100 110 255 is 60.
    EXPECT_EQ((p->GetPixel(0, 0) >> 16) & 255, 60u);
    // Green is 0 everywhere but at the speck: the median is the minimum and no
    // value lies above it except the speck's, which replaces it.
    EXPECT_EQ((p->GetPixel(1, 1) >> 8) & 255, 255u);
    auto small = White32(2, 2);
    small->SetPixel(0, 0, 0xFF000000);
    small->ChannelMedianFilter(1.0); // narrower than the window: nothing happens
    EXPECT_EQ(small->GetPixel(0, 0), 0xFF000000u);
}
