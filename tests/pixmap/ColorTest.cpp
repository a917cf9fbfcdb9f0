// Colour values: compositing, conversions, blend modes, colour tables and
// the whole-value operators.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "pixmap/CInvColorTable.h"
#include "pixmap/CPixMap.h"
#include "pixmap/RGBAColor.h"
#include "tests/pixmap/ColorConversionTable.h"

namespace {

// Works on a copy of the bottom colour, since Over composites in place, so a test can pass two
// 0xAARRGGBB words and compare the returned word.
RGBAColor Over(uint32_t bottom, uint32_t top)
{
    RGBAColor c(bottom);
    c.Over(RGBAColor(top));
    return c;
}

} // namespace

TEST(ColorTest, OverFollowsTheFourCases)
{
    struct Case { uint32_t bottom, top, expected; };
    // The partial-bottom row works out by integer division to alpha 48896 / 255 = 191 and 255 *
    // 32640 / 48896 = 170 per channel, so 0xBFAAAAAA. The result must be divided by the combined
    // alpha; without that, the channels would come out too dark.
    const Case cases[] = {
        {0xFF0000FF, 0x80FF0000, 0xFF80007F}, // red 128, blue 127, opaque
        {0x00123456, 0x40ABCDEF, 0x40ABCDEF}, // transparent bottom: the top itself
        {0x00FFFFFF, 0x01000000, 0x01000000},
        {0x12345678, 0x00FFFFFF, 0x12345678}, // transparent top: nothing
        {0x12345678, 0xFF010203, 0xFF010203}, // opaque top replaces
        // partial bottom: d = 128 * 255 = 32640, e = 127 * 128 = 16256
        {0x80000000, 0x80FFFFFF, RGBAColor::Make((32640 + 16256) / 255, 255 * 32640 / 48896, 255 * 32640 / 48896,
                                                 255 * 32640 / 48896)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Over(c.bottom, c.top).value, c.expected) << std::hex << c.bottom << " " << c.top;
}

// Coverage and opacity both run from 0 to 255 and multiply the top's alpha before compositing: 0
// leaves the bottom as it is, and 255 composites the top at its own alpha.
TEST(ColorTest, CoverageAndOpacityScaleTheTopsAlpha)
{
    RGBAColor c(0xFFFFFFFF);
    c.OverWithCoverage(RGBAColor(0xFF000000), 0);
    EXPECT_EQ(c.value, 0xFFFFFFFFu);
    c.OverWithCoverage(RGBAColor(0xFF000000), 255);
    EXPECT_EQ(c.value, 0xFF000000u);
    c = 0xFFFFFFFF;
    c.OverWithCoverage(RGBAColor(0xFF000000), 128); // t = 128
    EXPECT_EQ(c.value, 0xFF7F7F7Fu);
    c = 0x00FFFFFF;
    // Over a transparent bottom no mixing takes place: alpha is 255 * 100 / 255 = 100 (0x64), and
    // the colour is the top's alone, with nothing of the hidden white.
    c.OverWithCoverage(RGBAColor(0xFF102030), 100);
    EXPECT_EQ(c.value, 0x64102030u);

    RGBAColor d;
    d.SetOverWithOpacity(RGBAColor(0xFF00FF00), RGBAColor(0xFFFF0000), 0);
    EXPECT_EQ(d.value, 0xFF00FF00u);
    d.SetOverWithOpacity(RGBAColor(0xFF00FF00), RGBAColor(0xFFFF0000), 255);
    EXPECT_EQ(d.value, 0xFFFF0000u);
    // Opacity 51 gives alpha 255 * 51 / 255 = 51 (0x33). The opaque red left in d by the previous
    // call must not show, because the result depends on the arguments only.
    d.SetOverWithOpacity(RGBAColor(0x00000000), RGBAColor(0xFFFF0000), 51);
    EXPECT_EQ(d.value, 0x33FF0000u);
}

TEST(ColorTest, DarknessInkAnd555)
{
    // Darkness is judged as if the colour lay on white, so a fully transparent word counts as
    // white and gives 0 although its colour bits are black.
    EXPECT_EQ(ColorDarkness(RGBAColor(0x00000000)), 0);
    EXPECT_EQ(ColorDarkness(RGBAColor(0xFF000000)), 255);
    EXPECT_EQ(ColorDarkness(RGBAColor(0xFF808080)), 127);
    // Red has a weight of 77 out of 255 in the brightness, which makes pure red's darkness 255 -
    // 77 = 178.
    EXPECT_EQ(ColorDarkness(RGBAColor(0xFFFF0000)), 255 - 255 * 77 / 255);
    EXPECT_TRUE(IsDarkColor(RGBAColor(0xFF000000)));
    EXPECT_FALSE(IsDarkColor(RGBAColor(0x00000000)));
    EXPECT_FALSE(IsDarkColor(RGBAColor(0xFFFFFFFF)));
    EXPECT_TRUE(IsDarkColor(RGBAColor(0xFF404040)));  // 16 + 32 + 8 = 56
    EXPECT_TRUE(IsDarkColor(RGBAColor(0xFFFF00FF)));  // 63 + 0 + 31 = 94
    EXPECT_EQ(RGBAColor(0x00123456).ToRGB555(), 0x7FFF);
    EXPECT_EQ(RGBAColor(0xFFFFFFFF).ToRGB555(), 0x7FFF);
    // White comes back as transparent white, not opaque white, while the other values tried here
    // come back opaque. A round trip through 555 therefore does not keep white's alpha.
    EXPECT_EQ(Rgb555ToColor(0x7FFF).value, 0x00FFFFFFu);
    // The top bit is not part of any channel, so 0xFFFF has to read the same as 0x7FFF.
    EXPECT_EQ(Rgb555ToColor(0xFFFF).value, 0x00FFFFFFu);
    EXPECT_EQ(Rgb555ToColor(0x0000).value, 0xFF000000u);
    EXPECT_EQ(Rgb555ToColor(0x7C00).value, 0xFFFF0000u); // 31 * 8 + 7
    EXPECT_EQ(RGBAColor(0xFF102030).ToRGB555(), (0x10 / 8) * 1024 + (0x20 / 8) * 32 + 0x30 / 8);
}

TEST(ColorTest, IsDarkColorThreshold)
{
    // R'/4 + G'/2 + B'/8 < 150 over white
    EXPECT_TRUE(IsDarkColor(RGBAColor(0xFFFF00FF)) == (255 / 4 + 0 / 2 + 255 / 8 < 150));
    // Yellow sums to 63 + 127 + 0 = 190, above the limit of 150; green has the largest weight in
    // the sum.
    EXPECT_FALSE(IsDarkColor(RGBAColor(0xFFFFFF00)));
}

TEST(ColorTest, HslAgreesWithColorsys)
{
    // The expected values come from the shared conversion table, which the Hunter Lab test also
    // walks. A negative hue there marks a grey, which has no hue.
    for (const ColorConversionCase& c : kColorConversionCases) {
        RGBAColor col(RGBAColor::Make(255, uint32_t(c.r), uint32_t(c.g), uint32_t(c.b)));
        double h, s, l;
        col.ToHSL(h, s, l, false);
        EXPECT_NEAR(l, c.l, 1e-9) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(s, c.s, 1e-9) << c.r << "," << c.g << "," << c.b;
        // A grey must report exactly -1, so this is an equality check and not a tolerance. The
        // same -1 is then passed to SetFromHSL, which must still rebuild the grey.
        if (c.h < 0)
            EXPECT_EQ(h, -1.0);
        else
            EXPECT_NEAR(h, c.h, 1e-9) << c.r << "," << c.g << "," << c.b;
        RGBAColor back;
        back.SetFromHSL(h, s, l, 0x7F);
        // Channels are rounded to whole bytes on the way back, hence the tolerance of one level.
        // Alpha takes no part in the conversion and must be exactly the value passed in.
        EXPECT_NEAR(back.Red(), c.r, 1) << c.r << "," << c.g << "," << c.b;
        EXPECT_NEAR(back.Green(), c.g, 1);
        EXPECT_NEAR(back.Blue(), c.b, 1);
        EXPECT_EQ(back.Alpha(), 0x7F);
    }
}

TEST(ColorTest, HslOverWhiteAndAdjust)
{
    double h, s, l;
    RGBAColor(0x00000000).ToHSL(h, s, l, true); // transparent: white
    EXPECT_EQ(h, -1.0);
    EXPECT_NEAR(l, 1.0, 1e-9);
    RGBAColor c(0xFFFF0000);
    // An argument of 100 is neutral for each of the three settings. Hue is an offset around that
    // point, so 0 turns it by half a circle, while saturation 0 removes the colour entirely.
    c.AdjustHSL(100, 100, 100);
    EXPECT_EQ(c.value, 0xFFFF0000u);
    c.AdjustHSL(0, 100, 100); // half a turn: cyan
    EXPECT_EQ(c.value, 0xFF00FFFFu);
    c = 0x80FF0000;
    // Pure red has lightness 0.5, so without saturation each channel becomes 127.5 rounded up to
    // 128 (0x80).
    c.AdjustHSL(100, 0, 100); // no saturation: grey, alpha kept
    EXPECT_EQ(c.value, 0x80808080u);
}

TEST(ColorTest, HunterLabAgreesWithTheFormula)
{
    for (const ColorConversionCase& c : kColorConversionCases) {
        double L, a, b;
        ColorToHunterLab(uint8_t(c.r), uint8_t(c.g), uint8_t(c.b), L, a, b);
        EXPECT_NEAR(L, c.L, 1e-9);
        EXPECT_NEAR(a, c.a, 1e-9);
        EXPECT_NEAR(b, c.bb, 1e-9);
    }
    EXPECT_EQ(RGBAColor(0xFF123456).LabDifference(0, 0, 0) >= 0, true);
    double L, a, b;
    ColorToHunterLab(0x12, 0x34, 0x56, L, a, b);
    // The reference is computed from the same channels, so the distance must be exactly 0, without
    // a tolerance.
    EXPECT_EQ(RGBAColor(0xFF123456).LabDifference(L, a, b), 0);
    // L, a and b now hold white's values and serve as the reference for both checks below.
    ColorToHunterLab(255, 255, 255, L, a, b);
    // dL = 0 - 55, da = 0 - (-5), db = 0 - 5: 3075 * 255 * 0.0000434... = 34
    EXPECT_EQ(RGBAColor(0xFF000000).LabDifference(L, a, b), 34);
    EXPECT_EQ(RGBAColor(0x00000000).LabDifference(L, a, b), 0); // transparent: white
}

TEST(ColorTest, BlendModes)
{
    const uint32_t white = 0xFFFFFFFF, black = 0xFF000000;
    // Modes 9 and 10 keep the lighter and the darker colour respectively; white and black make the
    // choice plain.
    EXPECT_EQ(BlendColors(9, RGBAColor(white), RGBAColor(black), 255).value, white);
    EXPECT_EQ(BlendColors(10, RGBAColor(white), RGBAColor(black), 255).value, black);
    // With both colours fully transparent the result still carries the top's colour bits, not the
    // bottom's.
    EXPECT_EQ(BlendColors(1, RGBAColor(0x00000000), RGBAColor(0x00FFFFFF), 255).value, 0x00FFFFFFu);
    struct Case { int mode; uint32_t bottom, top, expected; };
    // Modes 7 and 8 must clamp instead of wrapping: 0x10 - 0x80 gives 0 in mode 8. Mode 11 is the
    // absolute difference, so 0x10 against 0x30 gives 0x20 either way round. Modes 15, 16 and 17
    // each take a single channel, red, green or blue, from the top.
    const Case cases[] = {
        {3, 0xFF808080, 0xFF808080, 0xFF404040},  // 128 * 128 / 255 = 64
        {4, 0xFF808080, 0xFF404040, 0xFF5F5F5F},  // 128 * 191 / 255 = 95
        {7, 0xFF808080, 0xFF909090, 0xFFFFFFFF},
        {8, 0xFF808080, 0xFF101010, 0xFF707070},
        {8, 0xFF101010, 0xFF808080, 0xFF000000},
        {11, 0xFF102030, 0xFF302010, 0xFF200020},
        {15, 0xFF102030, 0xFFAABBCC, 0xFFAA2030},
        {16, 0xFF102030, 0xFFAABBCC, 0xFF10BB30},
        {17, 0xFF102030, 0xFFAABBCC, 0xFF1020CC},
        {18, 0xFF102030, 0xFFAABBCC, 0x80102030 & 0xFFFFFFFF},
        {2, 0xFFFF0000, 0x800000FF, 0xFFFF0000},  // behind: the opaque bottom wins
    };
    for (const Case& c : cases) {
        // Mode 18 takes no colour from the top, so it is run at opacity 128 to show the effect on
        // alpha: the bottom's colour stays and its alpha becomes 0x80.
        uint8_t opacity = c.mode == 18 ? 128 : 255;
        EXPECT_EQ(BlendColors(c.mode, RGBAColor(c.bottom), RGBAColor(c.top), opacity).value, c.expected)
            << "mode " << c.mode;
    }
    // Soft light picks dodge for a dark top, burn for a light one.
    EXPECT_EQ(BlendColors(5, RGBAColor(0xFF404040), RGBAColor(0xFF202020), 255).value,
              BlendColors(7, RGBAColor(0xFF404040), RGBAColor(0xFF202020), 255).value);
    // Both sides go through BlendColors, so the check ties mode 6 to mode 3 for a light top
    // without fixing a value of its own.
    EXPECT_EQ(BlendColors(6, RGBAColor(0xFF404040), RGBAColor(0xFFE0E0E0), 255).value,
              BlendColors(3, RGBAColor(0xFF404040), RGBAColor(0xFFE0E0E0), 255).value);
    // Luminosity takes the top's lightness onto the bottom's hue.
    RGBAColor lum = BlendColors(14, RGBAColor(0xFFFF0000), RGBAColor(0xFF000000), 255);
    // At lightness 0 every hue is black, so nothing of the bottom's red may remain.
    EXPECT_EQ(lum.value, 0xFF000000u);
}

TEST(ColorTest, InvertBrightnessContrastAndGrayToInk)
{
    RGBAColor c(0x00123456);
    // A transparent colour counts as white, so its inverse is opaque black whatever its colour
    // bits were.
    c.Invert();
    EXPECT_EQ(c.value, 0xFF000000u);
    c = 0xFF123456;
    c.Invert();
    EXPECT_EQ(c.value, 0xFFEDCBA9u);
    c = 0x80123456;
    // A partial alpha is inverted together with the channels, 255 - 128 = 127 (0x7F), whereas the
    // opaque colour above keeps its full alpha.
    c.Invert();
    EXPECT_EQ(c.value, 0x7FEDCBA9u);

    c = 0xFF102030;
    c.AdjustBrightnessContrast(0, 10, 0); // + 25
    EXPECT_EQ(c.value, 0xFF293949u);
    c = 0xFFF0F0F0;
    // Full brightness saturates the channels at 255 instead of wrapping, and the third argument, a
    // percentage, takes half of the alpha away.
    c.AdjustBrightnessContrast(0, 100, 50);
    EXPECT_EQ(c.value, 0x80FFFFFFu);
    c = 0xFF90707F;
    c.AdjustBrightnessContrast(-100, 0, 0); // every channel to 128
    EXPECT_EQ(c.value, 0xFF808080u);
    c = 0xFF90707F;
    // Full contrast pushes channels away from the middle: 0x90 lies above 128 and goes to 255,
    // while 0x70 and 0x7F lie below it and go to 0.
    c.AdjustBrightnessContrast(100, 0, 0); // k = 1: channels saturate
    EXPECT_EQ(c.value, 0xFFFF0000u);

    c = 0x80FFFFFF;
    c.GrayToInk();
    EXPECT_EQ(c.value, 0x00FFFFFFu);
    c = 0xFF404040;
    // Grey becomes black ink whose alpha is the missing brightness: 255 - 64 = 191 (0xBF). White
    // needs no ink and ends as transparent white.
    c.GrayToInk();
    EXPECT_EQ(c.value, 0xBF000000u);
}

TEST(ColorTest, WholeValueOperators)
{
    RGBAColor c(10u << 24);
    // When the alpha runs out the whole word becomes transparent white, so the black colour bits
    // are not kept. One step more alpha, 11 - 10 = 1, is still visible.
    c.Fade(10);
    EXPECT_EQ(c.value, 0x00FFFFFFu);
    c = 11u << 24;
    c.Fade(10);
    EXPECT_EQ(c.Alpha(), 1);
    c = 1;
    c.SubtractSaturated(1);
    EXPECT_EQ(c.value, 0u);
    c = 0x80FF0000;
    EXPECT_EQ(c.ToRGBAValue(), 0xFF000080u);
    c.RotateToRGBA();
    c.RotateFromRGBA();
    EXPECT_EQ(c.value, 0x80FF0000u);
    c.SetWithOpacity(RGBAColor(0x80123456), 255);
    EXPECT_EQ(c.value, 0x80123456u);
    // Opacity scales the alpha only: 128 * 128 / 255 = 64 (0x40).
    c.SetWithOpacity(RGBAColor(0x80123456), 128);
    EXPECT_EQ(c.value, 0x40123456u);
    c = 0xFF000001;
    // The addition is on the whole 32-bit word and wraps, so adding 0xFFFFFFFF is the same as
    // subtracting 1.
    c.Add(0xFFFFFFFF);
    EXPECT_EQ(c.value, 0xFF000000u);
    c = 0xFF800000;
    // The receiver acts as the mask: its red level, 128, decides how much alpha is removed, and
    // the colour comes from the argument.
    c.SetErased(RGBAColor(0xFF112233)); // 255 - 255 * 128 / 255
    EXPECT_EQ(c.value, 0x7F112233u);
    c = 0xFF123456;
    c.SetKeyAlpha(RGBAColor(0x00123456));
    EXPECT_EQ(c.value, 0x00123456u);
    uint32_t values[2] = {0x80FF0000, 0x01020304};
    ColorsToRGBA(values, 2);
    EXPECT_EQ(values[0], 0xFF000080u);
    // The second word is checked only after both conversions, which shows that the pair restores
    // the array in place.
    ColorsFromRGBA(values, 2);
    EXPECT_EQ(values[1], 0x01020304u);
}

TEST(ColorTest, SubpixelPatterns)
{
    // The three bits stand for the stripes of a pixel, and a set bit darkens its stripe. No bits
    // is white and all bits black in each order; only partly covered pixels depend on the order.
    for (int order = 1; order <= 6; ++order) {
        EXPECT_EQ(RGBAColor::FromSubpixelPattern(order, 0).value, 0xFFFFFFFFu);
        EXPECT_EQ(RGBAColor::FromSubpixelPattern(order, 7).value, 0xFF000000u);
    }
    EXPECT_EQ(RGBAColor::FromSubpixelPattern(1, 4).value, 0xFF00FFFFu); // cyan
    EXPECT_EQ(RGBAColor::FromSubpixelPattern(1, 1).value, 0xFFFFFF00u); // yellow
    EXPECT_EQ(RGBAColor::FromSubpixelPattern(1, 2).value, 0xFFFF00FFu); // magenta
    EXPECT_EQ(RGBAColor::FromSubpixelPattern(5, 4).value, 0xFFFFFF00u); // BGR: left stripe blue
}

TEST(ColorTest, ColorTableRecords)
{
    PixColorTable* t = NewColorTable(3);
    EXPECT_EQ(t->flags, 0x0300);
    EXPECT_EQ(ColorTableCount(t), 3);
    SetColorTableEntryRGB(t, 0, 255, 255, 255);
    SetColorTableEntryRGB(t, 1, 10, 20, 30);
    SetColorTableEntryRGB(t, 2, 0, 0, 0);
    // Storage must reach one entry past the count, since index 3 of a three-entry table is written
    // here and read back below.
    SetColorTableEntryRGB(t, 3, 1, 2, 3); // one past the last: written
    SetColorTableEntryRGB(t, 4, 9, 9, 9); // beyond: ignored
    uint8_t r, g, b;
    ColorTableEntryAt(t, 3, r, g, b);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(b, 3);
    PixColorTable* u = NewColorTable(3);
    // Only the three counted entries are copied. The tables must still compare equal, so the extra
    // entry at index 3 takes no part in the comparison.
    for (int i = 0; i < 3; ++i) {
        ColorTableEntryAt(t, i, r, g, b);
        SetColorTableEntryRGB(u, i, r, g, b);
    }
    EXPECT_EQ(CompareColorTables(t, u), 0);
    EXPECT_EQ(CompareColorTables(t, t), 0);
    EXPECT_EQ(CompareColorTables(nullptr, u), 1);
    EXPECT_EQ(CompareColorTables(u, nullptr), -1);
    // One blue level less makes u the smaller table, and swapping the arguments must flip the
    // sign.
    SetColorTableEntryRGB(u, 1, 10, 20, 29);
    EXPECT_EQ(CompareColorTables(t, u), 1);
    EXPECT_EQ(CompareColorTables(u, t), -1);
    const uint32_t colors[3] = {0xFFFFFFFF, 0xFF0A141E, 0xFF000000};
    EXPECT_EQ(CompareColorTableWithColors(t, colors, 3), 0);
    // The first two colours match, so the result comes from the counts: three entries rank above
    // two.
    EXPECT_EQ(CompareColorTableWithColors(t, colors, 2), 1);
    EXPECT_EQ(CompareColorTableWithColors(u, colors, 3), -1);
    FreeColorTable(t);
    FreeColorTable(u);
    FreeColorTable(nullptr);
}

TEST(ColorTest, StandardTableSlotsAndWidthLimits)
{
    PixColorTable* t = NewColorTable(16);
    SetStandardColorTable(t, 4, 1);
    // Depth 3 finds the table stored for depth 4, so depths in between share a slot. The second
    // argument selects a separate set, and depth 16 has no slot.
    EXPECT_EQ(GetStandardColorTable(3, 1), t);
    EXPECT_EQ(GetStandardColorTable(4, 0), nullptr);
    EXPECT_EQ(GetStandardColorTable(16, 0), nullptr);
    EXPECT_EQ(GetStandardColorTable(16, 1), nullptr);
    // The slot is global and would outlive this test, so it is emptied before the table is freed;
    // otherwise a later lookup would return a dangling pointer.
    SetStandardColorTable(nullptr, 4, 1);
    FreeColorTable(t);
    int32_t rem = -1;
    EXPECT_EQ(MaxPixmapWidthForDepth(8, &rem), 0x7FFF);
    EXPECT_EQ(rem, 0);
    // The limit is 0x7FFF bytes per row: 32767 / 2 = 16383 with 1 left over, and 32767 / 4 = 8191
    // with 3 left over.
    EXPECT_EQ(MaxPixmapWidthForDepth(16, &rem), 16383);
    EXPECT_EQ(rem, 1);
    EXPECT_EQ(MaxPixmapWidthForDepth(32, &rem), 8191);
    EXPECT_EQ(rem, 3);
}

TEST(ColorTest, RandomBelowStaysInRangeAndIsSeedable)
{
    SeedPixRandom(7);
    std::vector<int32_t> first;
    for (int i = 0; i < 100; ++i) {
        int32_t v = RandomBelow(10);
        EXPECT_GE(v, 0);
        // The bound itself is accepted, so callers must not use the result as an index into an
        // array of that many elements.
        EXPECT_LE(v, 10);
        first.push_back(v);
    }
    // Seeding again restarts the sequence. Any other draw from the generator between the seed and
    // the loop would shift the values and break the comparison.
    SeedPixRandom(7);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(RandomBelow(10), first[size_t(i)]);
}
