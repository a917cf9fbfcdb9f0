// The outline glyph preview: the glyph filled upright or slanted by the
// font's italic angle, node markers, rubber-band zoom with its smallest band,
// a right click that cancels a drag or shows the whole glyph again.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "fontviews/CSampleWnd.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"

namespace
{
// A square from (100, 0) to (500, 400) with an advance of 600.
std::unique_ptr<GLYPH> SquareGlyph()
{
    COutlineContour square(1000.0);
    const SIntPoint pts[] = {{100, 0}, {500, 0}, {500, 400}, {100, 400}};
    square.AddSegment(kOutlineMove, &pts[0]);
    for (int i = 1; i < 4; ++i)
        square.AddSegment(kOutlineLine, &pts[i]);
    auto glyph = std::make_unique<GLYPH>();
    square.ToCONTOUR(glyph.get(), 1000.0, true);
    glyph->advances[0].x = 600;
    return glyph;
}

uint8_t At(const std::vector<uint8_t>& grey, int32_t x, int32_t y) { return grey[size_t(y) * 200 + size_t(x)]; }

class SampleWnd : public ::testing::Test
{
protected:
    std::unique_ptr<GLYPH> glyph = SquareGlyph();
    FONT font{0};
    CSampleWnd wnd;
};

TEST_F(SampleWnd, WithoutAGlyphOnlyTheBackgroundAndTheMouseDoesNothing)
{
    const std::vector<uint8_t> grey = wnd.Render(200, 200);
    EXPECT_EQ(236, At(grey, 100, 100));
    EXPECT_EQ(128, At(grey, 0, 50));
    wnd.OnLButtonDown(0, CPoint(10, 10));
    EXPECT_FALSE(wnd.IsDragging());
}

TEST_F(SampleWnd, UprightOrSlantedByTheItalicAngle)
{
    wnd.SetGlyph(glyph.get(), &font);
    const TRANSFORM& t = wnd.GetTransform();
    // The 600-unit box fits 200 pixels: the square's middle is ink.
    const int32_t midY = t.MapY(200);
    std::vector<uint8_t> grey = wnd.Render(200, 200);
    EXPECT_EQ(0, At(grey, t.MapX(300), midY));
    // Upright: just left of the left edge is white at every height.
    EXPECT_EQ(255, At(grey, t.MapX(100) - 3, t.MapY(380)));
    // A node marker sits on the corner (100, 400).
    EXPECT_EQ(96, At(grey, t.MapX(100) - 1, t.MapY(400) - 1));

    // Upright the left edge's top is ink just right of x = 100 units.
    EXPECT_EQ(0, At(grey, t.MapX(120), t.MapY(380)));
    font.info.italicAngle = 20.0;
    grey = wnd.Render(200, 200);
    EXPECT_NEAR(std::tan(20.0 * 0.017453292519943295), wnd.Slant(), 1e-12);
    // Slanted, the edge at 380 units high lies 380 · tan(20°) ≈ 138 units right.
    EXPECT_EQ(255, At(grey, t.MapX(120), t.MapY(380)));
    EXPECT_EQ(0, At(grey, t.MapX(260), t.MapY(380)));
    EXPECT_EQ(0, At(grey, t.MapX(120), t.MapY(20)));
    wnd.slanted = 0;
    std::vector<uint8_t> upright = wnd.Render(200, 200);
    wnd.slanted = 1;
    EXPECT_NE(upright, grey);
    font.info.italicAngle = 0.0;
    EXPECT_EQ(upright, wnd.Render(200, 200));
}

TEST_F(SampleWnd, RubberBandZoomsAndRightClickShowsTheWholeGlyph)
{
    wnd.SetGlyph(glyph.get(), &font);
    const TRANSFORM whole = wnd.GetTransform();
    // A band of 2 pixels leaves the zoom.
    wnd.OnLButtonDown(0, CPoint(50, 50));
    wnd.OnMouseMove(0, CPoint(52, 90));
    wnd.OnLButtonUp(0, CPoint(52, 90));
    EXPECT_DOUBLE_EQ(whole.sx, wnd.GetTransform().sx);
    // A right click during a drag cancels it.
    wnd.OnLButtonDown(0, CPoint(50, 50));
    wnd.OnMouseMove(0, CPoint(100, 100));
    wnd.OnRButtonDown(0, CPoint(100, 100));
    EXPECT_FALSE(wnd.IsDragging());
    wnd.OnLButtonUp(0, CPoint(100, 100));
    EXPECT_DOUBLE_EQ(whole.sx, wnd.GetTransform().sx);
    // A 50-pixel band fills the 200-pixel window: four times the scale.
    wnd.OnLButtonDown(0, CPoint(50, 50));
    wnd.OnMouseMove(0, CPoint(100, 100));
    wnd.OnLButtonUp(0, CPoint(100, 100));
    EXPECT_NEAR(4 * whole.sx, wnd.GetTransform().sx, 0.05 * whole.sx);
    // The right click shows the whole glyph again.
    wnd.OnRButtonDown(0, CPoint(10, 10));
    EXPECT_DOUBLE_EQ(whole.sx, wnd.GetTransform().sx);
    EXPECT_EQ(whole.dx, wnd.GetTransform().dx);
}
} // namespace
