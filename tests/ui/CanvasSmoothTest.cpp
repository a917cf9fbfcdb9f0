// Pixel arithmetic of the canvas's smooth drawing, checked against values
// worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "ui/canvas/CDrawCanvasCurve.h"
#include "ui/canvas/CDrawCanvasSmooth.h"

namespace {

// A white buffer of w x h pixels at the given origin.
struct Buffer
{
    // The view points into these bytes, so a Buffer must not be copied: the copy's view would
    // still write into the original's bytes.
    std::vector<uint8_t> bytes;
    SCanvasPixels view;
    Buffer(int32_t w, int32_t h, int32_t ox = 0, int32_t oy = 0) : bytes(size_t(w) * h * 4, 0xFF)
    {
        for (size_t i = 3; i < bytes.size(); i += 4)
            bytes[i] = 0x5A; // the fourth byte is never touched
        view = SCanvasPixels{bytes.data(), ox, oy, w, h};
    }
    // Blue, green, red of a device pixel.
    std::array<int, 3> At(int32_t x, int32_t y) const
    {
        const uint8_t* p = &bytes[(size_t(y - view.originY) * view.width + (x - view.originX)) * 4];
        return {p[0], p[1], p[2]};
    }
    int Grey(int32_t x, int32_t y) const { return At(x, y)[0]; }
    bool FourthBytesUntouched() const
    {
        for (size_t i = 3; i < bytes.size(); i += 4)
            if (bytes[i] != 0x5A)
                return false;
        return true;
    }
};

TEST(CanvasSmooth, BufferBlendOfRedAtHalfAlphaOnWhite)
{
    Buffer b(2, 2);
    // Blue and green fall from 255 by 255 x 128 / 255 = 128 to 127, while red is already at its
    // full value and stays there.
    b.view.Blend(1, 1, 128, 0x0000FF);
    EXPECT_EQ(b.At(1, 1), (std::array<int, 3>{127, 127, 255}));
    EXPECT_EQ(b.At(0, 0), (std::array<int, 3>{255, 255, 255}));
    EXPECT_TRUE(b.FourthBytesUntouched());
}

// The buffer covers x 10 to 11 and y 20 to 21. Four points lie one pixel past each edge, and (0,
// 0) would be a hit if the origin were ignored.
TEST(CanvasSmooth, BufferBlendSkipsPixelsOutsideTheBuffer)
{
    Buffer b(2, 2, 10, 20);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{9, 20}, {12, 20}, {10, 19}, {10, 22}, {0, 0}})
        b.view.Blend(x, y, 255, 0);
    for (int y = 20; y < 22; ++y)
        for (int x = 10; x < 12; ++x)
            EXPECT_EQ(b.Grey(x, y), 255);
    b.view.Blend(11, 21, 255, 0);
    EXPECT_EQ(b.Grey(11, 21), 0);
}

TEST(CanvasSmooth, DeviceBlendModesAndMix)
{
    // The result tells how a pixel is written: 0 skips it, 1 stores the colour as it is, 3 blends
    // with an assumed white and 2 has to read the device first. An opacity of 50 % needs that read
    // even at full alpha.
    EXPECT_EQ(SDeviceBlend::Mode(0, 100), 0);
    EXPECT_EQ(SDeviceBlend::Mode(255, 0), 0);
    EXPECT_EQ(SDeviceBlend::Mode(255, 100), 1);
    EXPECT_EQ(SDeviceBlend::Mode(128, 100), 3); // white assumed, no read
    EXPECT_EQ(SDeviceBlend::Mode(255, 50), 2);
    EXPECT_EQ(SDeviceBlend::Mode(128, 50), 2);
    // White at alpha 255 and 50 % over black.
    EXPECT_EQ(SDeviceBlend::Mix(0xFFFFFF, 0x000000, 255, 50), 0x7F7F7Fu);
    // Black at alpha 128, 100 %, over white: e = 128, (255 x 127) / 255.
    EXPECT_EQ(SDeviceBlend::Mix(0x000000, 0xFFFFFF, 128, 100), 0x7F7F7Fu);
    // e keeps only its low byte: 255 x 101 / 100 = 257 -> 1.
    EXPECT_EQ(SDeviceBlend::Mix(0xFFFFFF, 0x000000, 255, 101), 0x010101u);
}

TEST(CanvasSmooth, SubpixelPlotSpreadsOverFourPixels)
{
    Buffer b(6, 6);
    // (2.5, 1.25) pixels at factor 16.
    PlotSubpixelInto(b.view, 2 * 16 + 8, 16 + 4, 255, 0x000000, 16, false);
    // The weights are cut to whole numbers: 255 x 0.5 x 0.75 gives 95 for the two upper pixels and
    // 255 x 0.5 x 0.25 gives 31 for the two lower ones.
    EXPECT_EQ(b.Grey(2, 1), 255 - 95);
    EXPECT_EQ(b.Grey(3, 1), 255 - 95);
    EXPECT_EQ(b.Grey(2, 2), 255 - 31);
    EXPECT_EQ(b.Grey(3, 2), 255 - 31);
    EXPECT_EQ(b.Grey(1, 1), 255);
    EXPECT_EQ(b.Grey(4, 1), 255);
}

TEST(CanvasSmooth, SubpixelCrossSplat)
{
    Buffer b(6, 6);
    // The point falls exactly on pixel (2, 1), which takes the full 255. Its four direct
    // neighbours take half, 127, and so drop from 255 to 128; the diagonal ones get nothing.
    PlotSubpixelInto(b.view, 32, 16, 255, 0x000000, 16, true);
    EXPECT_EQ(b.Grey(2, 1), 0);
    EXPECT_EQ(b.Grey(1, 1), 128);
    EXPECT_EQ(b.Grey(3, 1), 128);
    EXPECT_EQ(b.Grey(2, 0), 128);
    EXPECT_EQ(b.Grey(2, 2), 128);
    EXPECT_EQ(b.Grey(3, 2), 255);
}

TEST(CanvasSmooth, SubpixelPlotIgnoresPointsBeforeTheOriginAndFactorZero)
{
    Buffer b(4, 4, 2, 2);
    PlotSubpixelInto(b.view, 1, 40, 255, 0, 16, false); // x below origin x
    PlotSubpixelInto(b.view, 40, 1, 255, 0, 16, false); // y below origin y
    // At factor 16 the point (40, 40) is pixel 2.5, inside the buffer, so the blank result here is
    // due to the factor alone. A zero factor has to be caught before any division by it.
    PlotSubpixelInto(b.view, 40, 40, 255, 0, 0x100, false); // factor's low byte 0
    for (int y = 2; y < 6; ++y)
        for (int x = 2; x < 6; ++x)
            EXPECT_EQ(b.Grey(x, y), 255);
}

// Points left of and above 0 (a scrolled view) land in the pixels that hold
// them, with the same weights as anywhere else.
TEST(CanvasSmooth, SubpixelPlotAtNegativePositions)
{
    Buffer b(8, 8, -4, -4);
    // (-1.5, -0.75) pixels at factor 16.
    PlotSubpixelInto(b.view, -24, -12, 255, 0x000000, 16, false);
    // Positions are rounded down, not towards zero: -24 / 16 is pixel -2 plus a half and -12 / 16
    // is pixel -1 plus a quarter. Rounding towards zero would shift the spot to start at (-1, 0).
    EXPECT_EQ(b.Grey(-2, -1), 255 - 95);
    EXPECT_EQ(b.Grey(-1, -1), 255 - 95);
    EXPECT_EQ(b.Grey(-2, 0), 255 - 31);
    EXPECT_EQ(b.Grey(-1, 0), 255 - 31);
    EXPECT_EQ(b.Grey(-3, -1), 255);
    EXPECT_EQ(b.Grey(0, -1), 255);
    EXPECT_EQ(b.Grey(-2, -2), 255);

    // Half a pixel left of a buffer that starts at 0: its right half is inside.
    Buffer c(4, 4);
    PlotSubpixelInto(c.view, -8, 0, 255, 0x000000, 16, false);
    EXPECT_EQ(c.Grey(0, 0), 255 - 127);
    EXPECT_EQ(c.Grey(1, 0), 255);

    // The cross splat too.
    Buffer d(8, 8, -4, -4);
    PlotSubpixelInto(d.view, -32, -16, 255, 0x000000, 16, true);
    EXPECT_EQ(d.Grey(-2, -1), 0);
    EXPECT_EQ(d.Grey(-3, -1), 128);
    EXPECT_EQ(d.Grey(-1, -1), 128);
    EXPECT_EQ(d.Grey(-2, -2), 128);
    EXPECT_EQ(d.Grey(-2, 0), 128);
}

using Plots = std::map<std::pair<int, int>, int>;

// The map keeps the last intensity of a pixel and sorts by position, so the order of plotting and
// repeated plots do not show in these results.
Plots Wu(int x0, int y0, int x1, int y1)
{
    Plots p;
    WuLine(x0, y0, x1, y1, [&](int x, int y, int i) { p[{x, y}] = i; });
    return p;
}

TEST(CanvasSmooth, WuLineCases)
{
    // Intensity -1 is reported for the line ends and all along horizontal, vertical and diagonal
    // lines, where no pixel has to be shared between two rows or columns.
    EXPECT_EQ(Wu(0, 0, 3, 0), (Plots{{{0, 0}, -1}, {{1, 0}, -1}, {{2, 0}, -1}, {{3, 0}, -1}}));
    EXPECT_EQ(Wu(0, 3, 0, 0), (Plots{{{0, 0}, -1}, {{0, 1}, -1}, {{0, 2}, -1}, {{0, 3}, -1}}));
    EXPECT_EQ(Wu(2, 0, 0, 2), (Plots{{{2, 0}, -1}, {{1, 1}, -1}, {{0, 2}, -1}}));
    // At slope 1/2 the exact line is at y = 0.5 in column 1, so rows 0 and 1 share 255 as 127 and
    // 128. In column 2 it meets row 1 exactly, and row 2 is still plotted, with 0.
    EXPECT_EQ(Wu(0, 0, 4, 2), (Plots{{{0, 0}, -1},
                                     {{1, 0}, 127},
                                     {{1, 1}, 128},
                                     {{2, 1}, 255},
                                     {{2, 2}, 0},
                                     {{3, 1}, 127},
                                     {{3, 2}, 128},
                                     {{4, 2}, -1}}));
    // Steep, leftwards, given bottom-up: swapped to run downwards.
    EXPECT_EQ(Wu(0, 4, 2, 0), (Plots{{{2, 0}, -1},
                                     {{2, 1}, 127},
                                     {{1, 1}, 128},
                                     {{1, 2}, 255},
                                     {{0, 2}, 0},
                                     {{1, 3}, 127},
                                     {{0, 3}, 128},
                                     {{0, 4}, -1}}));
    EXPECT_EQ(Wu(5, 5, 5, 5), (Plots{{{5, 5}, -1}}));
}

TEST(CanvasSmooth, SubpixelLineSteps)
{
    std::vector<std::array<int, 3>> p;
    auto rec = [&](int x, int y, int a) { p.push_back({x, y, a}); };
    SubpixelLine(2, 2, 2, 2, 16, rec);
    EXPECT_EQ(p, (std::vector<std::array<int, 3>>{{32, 32, 255}}));
    p.clear();
    // In subpixels the line runs to (48, 16) and advances one pixel, 16 units, a step. y grows by
    // 5.33 and is rounded: 5, 11, 16. The start is not plotted, and the end comes once more with
    // alpha 0. The list keeps order and repeats, unlike the map of the Wu cases.
    SubpixelLine(0, 0, 3, 1, 16, rec);
    EXPECT_EQ(p, (std::vector<std::array<int, 3>>{{16, 5, 255}, {32, 11, 255}, {48, 16, 255}, {48, 16, 0}}));
    p.clear();
    SubpixelLine(1, 3, 0, 0, 4, rec); // steep, upwards
    // y0 = 12, y1 = 0, m = 0: rows 12, 8, 4; slope 1/3.
    EXPECT_EQ(p, (std::vector<std::array<int, 3>>{{4, 12, 255}, {3, 8, 255}, {1, 4, 255}, {0, 0, 160}}));
}

TEST(CanvasSmooth, CurvePiecePlotterShortPolygons)
{
    std::vector<std::pair<int, int>> p;
    auto rec = [&](int x, int y) { p.push_back({x, y}); };
    // Control polygon of 20 units at factor 16: only the end point.
    PlotSmoothCurvePiece(CanvasCurve({0, 0}, {5, 0}, {10, 0}, {20, 0}), 16, rec);
    EXPECT_EQ(p, (std::vector<std::pair<int, int>>{{20, 0}}));
    p.clear();
    // Shorter than one unit of 16: nothing.
    PlotSmoothCurvePiece(CanvasCurve({0, 0}, {5, 0}, {10, 0}, {15, 0}), 16, rec);
    EXPECT_TRUE(p.empty());
}

TEST(CanvasSmooth, CurvePiecePlotterPlacesAboutOnePointPerPixel)
{
    std::vector<std::pair<int, int>> p;
    PlotSmoothCurvePiece(CanvasCurve({0, 0}, {160, 0}, {320, 0}, {480, 0}), 16,
                         [&](int x, int y) { p.push_back({x, y}); });
    // 480 units at factor 16 are 30 pixels, so 25 to 35 points is a tolerance around one per
    // pixel. The largest gap allowed below, 17, is one pixel plus one unit for rounding.
    ASSERT_GE(p.size(), 25u);
    ASSERT_LE(p.size(), 35u);
    EXPECT_EQ(p.back(), (std::pair<int, int>{480, 0}));
    int last = 0;
    for (auto [x, y] : p) {
        EXPECT_EQ(y, 0);
        EXPECT_GE(x - last, 0);
        EXPECT_LE(x - last, 17);
        last = x;
    }
}

TEST(CanvasCurve, PointAtAndSubCurve)
{
    const CanvasCurve c({0, 0}, {30, 90}, {60, 90}, {90, 0});
    EXPECT_DOUBLE_EQ(c.PointAt(0.5).x, 45);
    EXPECT_DOUBLE_EQ(c.PointAt(0.5).y, 67.5);
    const CanvasCurve whole = c.SubCurve(0, 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(whole.p[i].x, c.p[i].x);
        EXPECT_EQ(whole.p[i].y, c.p[i].y);
    }
    const CanvasCurve dot = c.SubCurve(0.5, 0.5);
    for (const LPOINT& q : dot.p) {
        EXPECT_EQ(q.x, 45);
        EXPECT_EQ(q.y, 67); // 67.5 rounds down at halves
    }
    // The first half: de Casteljau gives (0,0) (15,45) (30,67.5) (45,67.5).
    const CanvasCurve left = c.SubCurve(0, 0.5);
    EXPECT_EQ(left.p[1].x, 15);
    EXPECT_EQ(left.p[1].y, 45);
    EXPECT_EQ(left.p[2].x, 30);
    EXPECT_EQ(left.p[3].x, 45);
}

TEST(CanvasCurve, MonotonePieces)
{
    std::vector<std::pair<double, double>> pieces;
    auto rec = [&](double a, double b) { pieces.push_back({a, b}); };
    // The mask picks the axes, 1 for x and 3 for both. x runs evenly from 0 to 90 and does not
    // turn; y peaks at t = 0.5, which splits the curve in two there.
    CanvasCurve({0, 0}, {30, 90}, {60, 90}, {90, 0}).ForEachMonotonePiece(rec, 3);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_DOUBLE_EQ(pieces[0].first, 0);
    EXPECT_NEAR(pieces[0].second, 0.5, 1e-12);
    EXPECT_DOUBLE_EQ(pieces[1].second, 1);
    pieces.clear();
    CanvasCurve({0, 0}, {30, 90}, {60, 90}, {90, 0}).ForEachMonotonePiece(rec, 1); // x only
    EXPECT_EQ(pieces, (std::vector<std::pair<double, double>>{{0, 1}}));
    pieces.clear();
    CanvasCurve({0, 0}, {0, 0}, {0, 0}, {0, 0}).ForEachMonotonePiece(rec, 3);
    EXPECT_EQ(pieces, (std::vector<std::pair<double, double>>{{0, 1}}));
}

TEST(CanvasCurve, FlattenMergesCollinearPointsAndEndsExactly)
{
    LPOINT pts[kCanvasFlattenMax];
    // Flatten returns the number of points written and leaves out the start, so a straight curve
    // comes down to its end point and a curve that stays in one place gives 0.
    EXPECT_EQ(CanvasCurve({0, 0}, {10, 0}, {20, 0}, {30, 0}).Flatten(pts, 30), 1);
    EXPECT_EQ(pts[0].x, 30);
    EXPECT_EQ(CanvasCurve({4, 4}, {4, 4}, {4, 4}, {4, 4}).Flatten(pts, 30), 0);
    EXPECT_EQ(CanvasCurve({4, 4}, {4, 4}, {4, 4}, {5, 4}).Flatten(pts, 30), 1);
    EXPECT_EQ(pts[0].x, 5);
}

TEST(CanvasCurve, FlattenFollowsTheCurve)
{
    const CanvasCurve c({0, 0}, {0, 55}, {45, 100}, {100, 100});
    LPOINT pts[kCanvasFlattenMax];
    const int32_t n = c.Flatten(pts, 30);
    ASSERT_GE(n, 4);
    ASSERT_LE(n, 30);
    EXPECT_EQ(pts[n - 1].x, 100);
    EXPECT_EQ(pts[n - 1].y, 100);
    for (int32_t i = 0; i < n; ++i) {
        double best = 1e9;
        // Each point is compared with 1001 samples of the curve, and the nearest has to be within
        // one pixel. This bounds the points themselves, not the chords between them.
        for (int k = 0; k <= 1000; ++k) {
            const DPOINT q = c.PointAt(k / 1000.0);
            best = std::min(best, std::hypot(q.x - pts[i].x, q.y - pts[i].y));
        }
        EXPECT_LE(best, 1.0) << i;
    }
    // A quadratic is flattened as its cubic.
    const CanvasQuadCurve q{{0, 0}, {30, 0}, {30, 30}};
    const CanvasCurve cubic = q.ToCubic();
    // Raising the degree puts the inner points two thirds of the way from each end to the middle
    // control point: 0 + 2/3 x 30 = 20 and 30 - 2/3 x 30 = 10.
    EXPECT_EQ(cubic.p[1].x, 20);
    EXPECT_EQ(cubic.p[2].y, 10);
    LPOINT qp[kCanvasFlattenMax];
    const int32_t qn = q.Flatten(qp, 30);
    ASSERT_EQ(qn, cubic.Flatten(pts, 30));
    for (int32_t i = 0; i < qn; ++i)
        EXPECT_TRUE(Equals(qp[i], pts[i]));
}

} // namespace
