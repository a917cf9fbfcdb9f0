// Zoom codes, coordinate conversions, scroll limits and grid lines of the
// zoom view, as tables.
#include <gtest/gtest.h>

#include "editing/zoom/CZoomViewGeometry.h"

// A zoom code of n >= 1 means n view pixels per image pixel, and -n means n image pixels per view
// pixel. Hence 7 view pixels are 7 / 4 = 1 image pixel at zoom 4, but 7 * 3 = 21 at zoom -3.
// Divisions cut toward zero, so -7 at zoom 4 gives -1 and not -2.
TEST(ZoomGeometry, LengthConversions)
{
    struct Case
    {
        int32_t zoom, view, image, imageToView;
    } cases[] = {
        // zoom, view length, its image length, the view length of `view` taken as image length
        {1, 7, 7, 7},     {1, -5, -5, -5},  {4, 7, 1, 28},   {4, 3, 0, 12},   {4, -7, -1, -28},
        {-3, 7, 21, 2},   {-3, -7, -21, -2}, {-2, 5, 10, 2}, {16, 31, 1, 496}, {-10, 9, 90, 0},
        {2, 1, 0, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ViewToImageLength(c.view, c.zoom), c.image) << c.zoom << " " << c.view;
        EXPECT_EQ(ImageToViewLength(c.view, c.zoom), c.imageToView) << c.zoom << " " << c.view;
    }
    EXPECT_EQ(ImageToViewLength(3, 4), 12);
    EXPECT_EQ(ImageToViewLength(7, -3), 2);
    // The floating-point form keeps the fraction that the integer form cuts off: 7 at zoom -3 is 7
    // / 3 here and 2 above.
    EXPECT_DOUBLE_EQ(ImageToViewLengthF(7, -3), 7.0 / 3.0);
    EXPECT_DOUBLE_EQ(ImageToViewLengthF(7, 4), 28.0);
    EXPECT_DOUBLE_EQ(ImageToViewLengthF(7, 1), 7.0);
}

// Reduced zooms are shown as a percentage cut to a whole number: 100 / 6 gives 16% and 100 / 8
// gives 12%. Code 1 is written as 100%, not as 1x.
TEST(ZoomGeometry, ZoomTexts)
{
    struct Case
    {
        int32_t zoom;
        const char* text;
    } cases[] = {{1, "100%"}, {2, "2x"}, {16, "16x"}, {-2, "50%"}, {-3, "33%"}, {-6, "16%"},
                 {-7, "14%"}, {-8, "12%"}, {-9, "11%"}, {-10, "10%"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatZoomCode(c.zoom), c.text);
}

// The zoomed position is client + scroll - offset, and the image point follows from it by the
// length conversion. With zoom -3, scroll 3 and offset (0, 5), client (4, 5) becomes (7, 0) and
// then image (21, 0).
TEST(ZoomGeometry, PointsWithScrollAndOffset)
{
    struct Case
    {
        int32_t zoom;
        PixPoint scroll, offset, client, zoomed, image;
    } cases[] = {
        {1, {0, 0}, {0, 0}, {5, 6}, {5, 6}, {5, 6}},
        {1, {10, 20}, {0, 0}, {5, 6}, {15, 26}, {15, 26}},
        {4, {0, 0}, {30, 10}, {30, 10}, {0, 0}, {0, 0}},
        {4, {0, 0}, {30, 10}, {37, 21}, {7, 11}, {1, 2}},
        {4, {8, 12}, {0, 0}, {1, 2}, {9, 14}, {2, 3}},
        {-3, {3, 0}, {0, 5}, {4, 5}, {7, 0}, {21, 0}},
        {8, {0, 0}, {0, 0}, {-1, 0}, {-1, 0}, {0, 0}}, // truncation toward zero
    };
    for (const auto& c : cases) {
        CZoomViewGeometry g;
        g.zoom = c.zoom;
        g.scrollPos = c.scroll;
        g.imageOffset = c.offset;
        PixPoint z = g.ClientToZoomed(c.client);
        EXPECT_EQ(z.x, c.zoomed.x);
        EXPECT_EQ(z.y, c.zoomed.y);
        PixPoint i = g.ViewToImagePoint(c.client);
        EXPECT_EQ(i.x, c.image.x);
        EXPECT_EQ(i.y, c.image.y);
        // Back to the client: the top-left corner of the pixel's block.
        if (c.zoom >= 1 && c.client.x >= 0) {
            // The client point must lie within the block of zoom view pixels that starts at
            // back.x. Client -1 is kept out because truncation puts it on pixel 0, whose block
            // does not contain it, and reduced zooms because a pixel there has no block of its
            // own.
            PixPoint back = g.ImageToViewPoint(i);
            EXPECT_LE(back.x, c.client.x);
            EXPECT_GT(back.x + c.zoom, c.client.x);
        }
    }
}

TEST(ZoomGeometry, ImageToViewRoundTripEveryZoom)
{
    for (int32_t zoom = -10; zoom <= 16; ++zoom) {
        // 0 and -1 are not zoom steps: the codes go from -2 straight to 1.
        if (zoom == 0 || zoom == -1)
            continue;
        CZoomViewGeometry g;
        g.zoom = zoom;
        // When enlarged, the scroll position is a multiple of the zoom, as the scroll functions
        // leave it.
        g.scrollPos = {zoom >= 2 ? 3 * zoom : 7, 0};
        g.imageOffset = {0, 11};
        // In a reduced view several image pixels share one view pixel, so only multiples of the
        // reduction survive the round trip. At -3, 6 goes to 2 and back to 6, but 7 would also
        // come back as 6.
        int32_t step = zoom <= -2 ? -zoom : 1;
        for (int32_t x = 0; x < 60; x += step) {
            PixPoint client = g.ImageToViewPoint({x, x});
            PixPoint back = g.ViewToImagePoint(client);
            EXPECT_EQ(back.x, x) << "zoom " << zoom;
            EXPECT_EQ(back.y, x) << "zoom " << zoom;
        }
    }
}

// The right and bottom edges are divided and then moved one pixel out when enlarged: 9 / 4 = 2
// becomes 3, and so does 8 / 4 = 2. The result is clipped to the bounds and converted back, giving
// a view rectangle of whole blocks, here 4 to 12. At -3 no pixel is added: 7 gives exactly 21.
TEST(ZoomGeometry, ViewRectToImageRect)
{
    struct Case
    {
        int32_t zoom;
        PixPoint scroll, offset;
        PixRect view, bounds;
        bool found;
        PixRect image, outView;
    } cases[] = {
        // Rounded out to whole pixels: a corner on a multiple still gains a pixel.
        {4, {0, 0}, {0, 0}, {5, 5, 9, 9}, {0, 0, 100, 100}, true, {1, 1, 3, 3}, {4, 4, 12, 12}},
        {4, {0, 0}, {0, 0}, {4, 4, 8, 8}, {0, 0, 100, 100}, true, {1, 1, 3, 3}, {4, 4, 12, 12}},
        {4, {0, 0}, {0, 0}, {5, 5, 9, 9}, {0, 0, 2, 2}, true, {1, 1, 2, 2}, {4, 4, 8, 8}},
        {4, {0, 0}, {30, 10}, {0, 0, 100, 60}, {0, 0, 10, 10}, true, {0, 0, 10, 10}, {30, 10, 70, 50}},
        {4, {8, 0}, {0, 0}, {0, 0, 8, 8}, {0, 0, 10, 10}, true, {2, 0, 5, 3}, {0, 0, 12, 12}},
        {1, {0, 0}, {0, 0}, {2, 3, 7, 9}, {0, 0, 5, 5}, true, {2, 3, 5, 5}, {2, 3, 5, 5}},
        {-3, {0, 0}, {0, 0}, {0, 0, 7, 7}, {0, 0, 100, 100}, true, {0, 0, 21, 21}, {0, 0, 7, 7}},
        {4, {0, 0}, {30, 10}, {0, 0, 20, 9}, {0, 0, 10, 10}, false, {0, 0, 0, 0}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        CZoomViewGeometry g;
        g.zoom = c.zoom;
        g.scrollPos = c.scroll;
        g.imageOffset = c.offset;
        // The nines show that a miss also overwrites the image rectangle, with zeros. The view
        // rectangle is compared only after a hit.
        PixRect image{9, 9, 9, 9}, out{};
        EXPECT_EQ(g.ViewRectToImageRect(c.view, c.bounds, image, out), c.found);
        EXPECT_EQ(image, c.image);
        if (c.found) {
            EXPECT_EQ(out, c.outView);
        }
    }
}

// Ruler values are distances from the origin, with true for the horizontal axis and false for the
// vertical one. With the y axis up, a row becomes origin - 1 - row: for origin 10, row 9 gives 0,
// row 10 gives -1 and row 0 gives 9.
TEST(ZoomGeometry, RulerCoordinates)
{
    CZoomViewGeometry g;
    g.rulerOrigin = {3, 10};
    EXPECT_EQ(g.ImageToRuler(5, true), 2);
    EXPECT_EQ(g.ImageToRuler(5, false), -5);
    EXPECT_EQ(g.RulerToImage(2, true), 5);
    EXPECT_EQ(g.RulerToImage(-5, false), 5);
    g.yAxisUp = true;
    EXPECT_EQ(g.ImageToRuler(9, false), 0);  // the row just above the origin is 0
    EXPECT_EQ(g.ImageToRuler(10, false), -1);
    EXPECT_EQ(g.ImageToRuler(0, false), 9);
    // The range crosses zero and the origin on both sides, so the two conversions must stay exact
    // inverses for negative values as well.
    for (int32_t v = -20; v < 20; ++v) {
        EXPECT_EQ(g.RulerToImage(g.ImageToRuler(v, false), false), v);
        EXPECT_EQ(g.RulerToImage(g.ImageToRuler(v, true), true), v);
    }
}

TEST(ZoomGeometry, CentringAndScrollLimits)
{
    // A 10 x 10 image at zoom 4 in a 100 x 60 client area.
    CZoomViewGeometry g;
    g.zoom = 4;
    // The client size is set before the zoomed size, which then works out the offset from both:
    // (100 - 40) / 2 = 30 across and (60 - 40) / 2 = 10 down.
    g.Recenter(100, 60);
    g.SetZoomedSize(ImageToViewLength(10, 4), ImageToViewLength(10, 4));
    EXPECT_EQ(g.zoomedSize.x, 40);
    EXPECT_EQ(g.imageOffset.x, 30);
    EXPECT_EQ(g.imageOffset.y, 10);
    EXPECT_EQ(g.MaxScroll(0), 0);
    SScrollBarAxis h = g.UpdateScrollAxis(0), v = g.UpdateScrollAxis(1);
    EXPECT_FALSE(h.enabled);
    EXPECT_FALSE(v.enabled);
    EXPECT_EQ(h.position, 0);
    PixPoint image = g.ClientToZoomed({30, 10});
    EXPECT_EQ(image.x, 0);
    EXPECT_EQ(image.y, 0);

    // Wider than the client: limits are multiples of the zoom.
    g.Recenter(102, 60);
    g.SetZoomedSize(400, 40);
    EXPECT_EQ(g.imageOffset.x, 0);
    // The plain limit would be 400 - 102 = 298, which is no multiple of 4. Adding the client
    // width's remainder, 102 % 4 = 2, makes it 300, so the end of the image can be reached in
    // whole zoomed pixels.
    EXPECT_EQ(g.MaxScroll(0), 2 + 400 - 102);
    EXPECT_EQ(g.MaxScroll(0) % 4, 0);
    // The second argument is a distance from the current position. The sum is rounded down to a
    // multiple of the zoom and held between 0 and the maximum, so 5 gives 4 and 3 gives 0.
    EXPECT_EQ(g.ScrollTarget(0, 5), 4);
    EXPECT_EQ(g.ScrollTarget(0, 3), 0);
    EXPECT_EQ(g.ScrollTarget(0, -100), 0);
    EXPECT_EQ(g.ScrollTarget(0, 100000), 300);
    // The distance is 64 bits wide, so a sum beyond the 32-bit range is clamped and does not wrap
    // to a negative position.
    EXPECT_EQ(g.ScrollTarget(0, int64_t(0x7FFFFFFF) + 5), 300);
    h = g.UpdateScrollAxis(0);
    EXPECT_TRUE(h.enabled);
    EXPECT_EQ(h.range, 400);
    EXPECT_EQ(h.page, 102);

    // A scroll position left beyond a smaller new size is brought back.
    g.scrollPos = {298, 0};
    // The new limit is 2 + 200 - 102 = 100, so 298 is pulled back to it. Below, 7 lies within the
    // limits but is still rounded down to 4.
    g.SetZoomedSize(200, 40);
    EXPECT_EQ(g.scrollPos.x, 100);
    g.scrollPos = {7, 0};
    g.SetZoomedSize(400, 40);
    EXPECT_EQ(g.scrollPos.x, 4);
}

// ScrollCodeTarget returns the raw target, neither clamped nor rounded: the thumb's 77 stays 77
// and the bottom is the largest 32-bit value. A line is one zoomed pixel, 4, and a page is the
// client width 50 rounded down to 48, so 100 goes to 52 or 148. Codes that do not move, including
// the final thumb position, return the current position.
TEST(ZoomGeometry, ScrollCodes)
{
    CZoomViewGeometry g;
    g.zoom = 4;
    g.Recenter(50, 30);
    g.SetZoomedSize(400, 400);
    struct Case
    {
        uint32_t code;
        int32_t current, thumb;
        int64_t target;
    } cases[] = {
        {kScrollLineUp, 8, 0, 4},     {kScrollLineDown, 8, 0, 12},  {kScrollPageUp, 100, 0, 52},
        {kScrollPageDown, 100, 0, 148}, {kScrollThumbTrack, 8, 77, 77}, {kScrollTop, 40, 0, 0},
        {kScrollBottom, 40, 0, 0x7FFFFFFF}, {kScrollThumbPosition, 40, 9, 40}, {kScrollEndScroll, 40, 9, 40},
        {kScrollNone, 40, 9, 40},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.ScrollCodeTarget(0, c.code, c.current, c.thumb), c.target) << c.code;
    // Bottom ends on the maximum, a multiple of the zoom.
    g.scrollPos = {40, 0};
    // ScrollTarget expects a distance, so the current position 40 is subtracted from the absolute
    // target first.
    int32_t bottom = g.ScrollTarget(0, g.ScrollCodeTarget(0, kScrollBottom, 40, 0) - 40);
    EXPECT_EQ(bottom, g.MaxScroll(0));
    EXPECT_EQ(bottom % 4, 0);
    // Vertical page: 30 rounded down to 28.
    EXPECT_EQ(g.ScrollCodeTarget(1, kScrollPageDown, 0, 0), 28);
}

TEST(ZoomGeometry, ScrollToImagePoint)
{
    CZoomViewGeometry g;
    g.zoom = 4;
    g.Recenter(100, 60);
    g.SetZoomedSize(400, 40);
    // Without an anchor the point goes to the middle of the client: 50 * 4 = 200, less half of
    // 100. The resulting 150 is no multiple of 4, so the caller must not take the target for a
    // rounded scroll position.
    PixPoint t = g.ScrollTargetForImagePoint({50, 5}, nullptr);
    EXPECT_EQ(t.x, 200 - 50);
    EXPECT_EQ(t.y, (40 - 60) / 2); // smaller than the client: centred
    PixPoint anchor{10, 0};
    // The anchor is the client position where the point should appear. 1 * 4 - 10 is negative and
    // becomes 0, while 99 * 4 - 10 = 386 below is cut to the limit of 300.
    t = g.ScrollTargetForImagePoint({1, 0}, &anchor);
    EXPECT_EQ(t.x, 0);
    t = g.ScrollTargetForImagePoint({99, 0}, &anchor);
    EXPECT_EQ(t.x, 300);
}

TEST(ZoomGeometry, GridLines)
{
    // GridZoom 5: drawn from zoom 5 up, never reduced.
    for (int32_t zoom : {-3, -2, 1, 2, 4})
        EXPECT_TRUE(ComputeGridLines({0, 0, 40, 40}, zoom, 5).rows.empty()) << zoom;
    // A negative grid zoom never lets a reduced view in.
    EXPECT_TRUE(ComputeGridLines({0, 0, 40, 40}, -2, -4).rows.empty());
    // Lines start at the rectangle's own left and top and repeat every 8 view pixels. The far
    // edges, 42 and 36, are excluded, so there is no line on them.
    SGridLines g = ComputeGridLines({10, 20, 42, 36}, 8, 5);
    EXPECT_EQ(g.rows, (std::vector<int32_t>{20, 28}));
    EXPECT_EQ(g.columns, (std::vector<int32_t>{10, 18, 26, 34}));
    // A rectangle without width has no rows either, although its height would hold two.
    EXPECT_TRUE(ComputeGridLines({10, 20, 10, 36}, 8, 5).rows.empty());
}

TEST(ZoomGeometry, DeferredIntervalAndHelpers)
{
    EXPECT_EQ(DeferredUpdateInterval(0, 0), 50u);
    EXPECT_EQ(DeferredUpdateInterval(16, 9), 250u);
    EXPECT_EQ(DeferredUpdateInterval(10, 3), 208u);
    EXPECT_EQ(DeferredUpdateInterval(3000, 10), 2788u);
    EXPECT_EQ(DeferredUpdateInterval(4000, 10), 3000u);
    // The corners may come in either order. The result takes the smaller and larger coordinates
    // and adds no pixel at the far edge.
    EXPECT_EQ(MakeNormalizedRect({5, 1}, {2, 7}), (PixRect{2, 1, 5, 7}));
    EXPECT_TRUE(IsNoPoint(NO_POINT));
    // The distance is signed and measured to the nearer edge: 5 - 20 = -15 before the range, 90 -
    // 80 = 10 after it, and 0 inside.
    EXPECT_EQ(AutoScrollDistance(5, 20, 80), -15);
    EXPECT_EQ(AutoScrollDistance(50, 20, 80), 0);
    EXPECT_EQ(AutoScrollDistance(90, 20, 80), 10);
    // Panning moves by whole zoomed pixels, so 13 becomes 12 at zoom 4 and stays 13 at zoom 1.
    EXPECT_EQ(PanRound(13, 4), 12);
    EXPECT_EQ(PanRound(13, 1), 13);
}
