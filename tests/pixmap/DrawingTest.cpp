// Lines, polygons, ellipses, rectangles, masks, ink counts, spans and sampling.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pixmap/CAlphaChannel.h"
#include "pixmap/CPixMap.h"
#include "pixmap/PixMapGeometry.h"
#include "tests/common/OnePixelLines.h"

namespace {

// The 1-bit picture as text rows, '#' for set pixels.
std::vector<std::string> Picture(const CPixMap& p)
{
    // Row 0 of the result is Bounds().top, not y = 0, and the loops stop before bottom and right
    // because the bounds are half-open.
    std::vector<std::string> rows;
    for (int32_t y = p.Bounds().top; y < p.Bounds().bottom; ++y) {
        std::string r;
        for (int32_t x = p.Bounds().left; x < p.Bounds().right; ++x)
            r += p.GetPixel(x, y) ? '#' : '.';
        rows.push_back(r);
    }
    return rows;
}

// Records every pixel the 32-bit pixmap changed, with its coverage of opaque black over white.
std::vector<std::vector<int>> Coverage(const CPixMap& p)
{
    std::vector<std::vector<int>> out;
    for (int32_t y = p.Bounds().top; y < p.Bounds().bottom; ++y) {
        std::vector<int> r;
        for (int32_t x = p.Bounds().left; x < p.Bounds().right; ++x) {
            // The coverage is the alpha byte alone, so 0x64000000 gives 100. Colour bits take no
            // part: two pictures with equal alpha but different colours compare as equal.
            uint32_t v = p.GetPixel(x, y);
            r.push_back(v == 0x00FFFFFF ? 0 : int(v >> 24));
        }
        out.push_back(r);
    }
    return out;
}

} // namespace

TEST(DrawingTest, BresenhamLineBothWays)
{
    CPixMap p(PixRect{0, 0, 6, 3}, 1, nullptr, 0, nullptr, false);
    // With dx = 5 and dy = 2 the error term starts at 2 x 2 - 5 = -1 and then runs 3, -3, 1, -5,
    // -1. The row advances on the steps that find it above 0, the second and the fourth, which
    // gives two pixels in each row.
    p.DrawLine(0, 0, 5, 2, 1, 1);
    EXPECT_EQ(Picture(p), (std::vector<std::string>{"##....", "..##..", "....##"}));
    CPixMap q(PixRect{0, 0, 6, 3}, 1, nullptr, 0, nullptr, false);
    q.DrawLine(5, 2, 0, 0, 1, 1);
    EXPECT_EQ(Picture(q), (std::vector<std::string>{"##....", "..##..", "....##"}));
    CPixMap v(PixRect{0, 0, 3, 7}, 1, nullptr, 0, nullptr, false);
    // A steep line steps by rows instead: dx = 2, dy = 6 starts the error at -2, and the column
    // moves on entering rows 2 and 5.
    v.DrawLine(0, 0, 2, 6, 1, 1);
    EXPECT_EQ(Picture(v), (std::vector<std::string>{"#..", "#..", ".#.", ".#.", ".#.", "..#", "..#"}));
    // Clipped at the bounds without harm.
    CPixMap c(PixRect{0, 0, 4, 4}, 8, nullptr, 0, nullptr, false);
    // This line is at row 1 when it reaches column 2 and gets to row 3 only at column 8, so the
    // pixel checked below can come from the vertical line alone, whose ends lie 100000 rows away.
    c.DrawLine(-10, -3, 20, 7, 9, 1);
    c.DrawLine(2, -100000, 2, 100000, 9, 1);
    EXPECT_EQ(c.GetPixel(2, 3), 9u);
}

namespace {

// The pixels a pixmap holds that are not 0 (1 and 8 bits) or not
// transparent white (32 bits).
onepixel::Pixels Drawn(const CPixMap& p)
{
    // Only positions are collected, not values, so one expected pixel set serves every depth and
    // also the alpha channels.
    onepixel::Pixels drawn;
    for (int32_t y = p.Bounds().top; y < p.Bounds().bottom; ++y)
        for (int32_t x = p.Bounds().left; x < p.Bounds().right; ++x)
            if (const uint32_t v = p.GetPixel(x, y); p.Depth() == 32 ? v != 0x00FFFFFFu : v != 0)
                drawn.insert({x, y});
    return drawn;
}

std::unique_ptr<CPixMap> BlankPixMap(int depth)
{
    auto p = std::make_unique<CPixMap>(PixRect{0, 0, 10, 10}, depth, nullptr, 0, nullptr, false);
    if (depth == 32)
        p->FillRectBackground(0, 0, 10, 10);
    return p;
}

} // namespace

// Every one-pixel line in every direction, drawn from either end, covers the
// pixels of the rule: plain lines of every depth, and the edges of polygons.
// Anti-aliased lines cover the same pixels from either end with the same
// coverage, and the rule's pixels at full coverage on rows, columns and
// diagonals.
TEST(DrawingTest, OnePixelLinesAreTheSameFromEitherEnd)
{
    for (const onepixel::SLine& line : onepixel::Lines()) {
        for (const bool reversed : {false, true}) {
            SCOPED_TRACE(std::string(line.name) + (reversed ? " reversed" : ""));
            // The expected pixels stay the same for both directions; only the end points passed to
            // the drawing calls trade places.
            const onepixel::Pixel from = reversed ? line.b : line.a, to = reversed ? line.a : line.b;
            for (const int depth : {1, 8, 32}) {
                const auto p = BlankPixMap(depth);
                p->DrawLine(from.first, from.second, to.first, to.second, 1, depth == 32 ? 0 : 1);
                EXPECT_EQ(onepixel::Text(Drawn(*p)), onepixel::Text(line.pixels)) << depth << " bits";
            }
            const PixPoint ends[2] = {{from.first, from.second}, {to.first, to.second}};
            // With open 0 the polygon also draws its closing line, here from the second point back
            // to the first. That line runs the other way over the same pixels, so any dependence
            // on direction would add extra ones.
            for (const int open : {0, 1}) {
                const auto p = BlankPixMap(1);
                p->DrawPolygon(ends, 2, 1, open);
                EXPECT_EQ(onepixel::Text(Drawn(*p)), onepixel::Text(line.pixels)) << "polygon, open " << open;
            }
            const auto filled = BlankPixMap(1);
            // A polygon of two points encloses no area, so whatever appears must come from its
            // edge.
            filled->FillPolygon(ends, 2, 0, 1);
            EXPECT_EQ(onepixel::Text(Drawn(*filled)), onepixel::Text(line.pixels)) << "filled polygon";

            const auto smooth = BlankPixMap(32), back = BlankPixMap(32);
            // The same segment is drawn from opposite ends, and the comparison covers the coverage
            // of every pixel, not just which pixels were touched.
            smooth->DrawAntialiasedLine(from.first, from.second, to.first, to.second, RGBAColor(0xFF000000));
            back->DrawAntialiasedLine(to.first, to.second, from.first, from.second, RGBAColor(0xFF000000));
            EXPECT_EQ(Coverage(*smooth), Coverage(*back));
            CAlphaChannel mask(PixRect{0, 0, 10, 10}, 0, nullptr, false, false);
            mask.DrawLine(from.first, from.second, to.first, to.second, 255, 1);
            // Other slopes split their coverage between two neighbouring pixels, so the set of
            // touched pixels is larger than the rule's and can't be compared with it.
            if (onepixel::IsStraight(line)) {
                EXPECT_EQ(onepixel::Text(Drawn(*smooth)), onepixel::Text(line.pixels)) << "anti-aliased";
                EXPECT_EQ(onepixel::Text(Drawn(mask)), onepixel::Text(line.pixels)) << "alpha channel";
                for (const onepixel::Pixel& px : line.pixels)
                    EXPECT_EQ(mask.GetPixel(px.first, px.second), 255u);
            }
        }
    }
}

// Span arguments are the two ends, both inclusive and in either order, then the row or column,
// then the value. Ends outside the bounds are cut off.
TEST(DrawingTest, SpansClipAndNormalise)
{
    CPixMap p(PixRect{0, 0, 20, 2}, 1, nullptr, 0, nullptr, false);
    // The ends 5 and 2 are put in order first, so columns 2 to 5 are set, four pixels.
    p.FillRowSpan(5, 2, 0, 1);
    EXPECT_EQ(Picture(p)[0], "..####..............");
    // Columns -4 to 17 are cut to 0 to 17, which leaves 18 set pixels and the last two clear.
    p.FillRowSpan(-4, 17, 1, 1);
    EXPECT_EQ(Picture(p)[1], "##################..");
    p.FillRowSpan(3, 12, 1, 0);
    EXPECT_EQ(Picture(p)[1], "###..........#####..");
    CPixMap q(PixRect{0, 0, 1, 5}, 4, nullptr, 0, nullptr, false);
    // Rows 1 to 7 are cut to 1 to 4, so row 0 stays 0. The value 99 does not fit into 4 bits and
    // is limited to 15; keeping only its low bits would give 3.
    q.FillColumnSpan(7, 1, 0, 99);
    EXPECT_EQ(q.GetPixel(0, 0), 0u);
    EXPECT_EQ(q.GetPixel(0, 4), 15u);
    CPixMap b(PixRect{0, 0, 3, 1}, 32, nullptr, 0, nullptr, false);
    // Half-opaque black over the blank white gives 255 - 128 = 127 = 0x7F in the colour bytes, and
    // the result is opaque. Column 2 lies past the inclusive end 1 and keeps transparent white.
    b.BlendRowSpan(0, 1, 0, RGBAColor(0x80000000), true);
    EXPECT_EQ(b.GetPixel(0, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(b.GetPixel(2, 0), 0x00FFFFFFu);
}

TEST(DrawingTest, AntialiasedLines)
{
    CPixMap d(PixRect{0, 0, 4, 4}, 32, nullptr, 0, nullptr, false);
    // A diagonal passes through pixel centres, so nothing is shared with neighbours and pixels
    // beside it must stay untouched.
    d.DrawAntialiasedLine(0, 0, 3, 3, RGBAColor(0xFF000000));
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(d.GetPixel(x, y), x == y ? 0xFF000000u : 0x00FFFFFFu);
    CPixMap a(PixRect{0, 0, 5, 3}, 32, nullptr, 0, nullptr, false);
    // One row over four columns gives a 16-bit step of 1 x 65536 / 4 = 16384. After one step the
    // lower pixel gets 16384 >> 8 = 64 and the upper one the remaining 191.
    a.DrawAntialiasedLine(0, 0, 4, 1, RGBAColor(0xFF000000));
    auto cov = Coverage(a);
    EXPECT_EQ(cov[0][0], 255);
    EXPECT_EQ(cov[1][4], 255);
    // The two pixels of a column share 255 between them. Row 2 is added in so that stray coverage
    // below the line would also spoil the sum.
    for (int x = 1; x <= 3; ++x) {
        int sum = cov[0][size_t(x)] + cov[1][size_t(x)] + cov[2][size_t(x)];
        EXPECT_EQ(sum, 255) << x;
    }
    // f = 16384: coverages 64, 128, 192 below.
    EXPECT_EQ(cov[1][1], 64);
    EXPECT_EQ(cov[1][2], 128);
    EXPECT_EQ(cov[1][3], 192);
    // Into an alpha channel the coverage becomes the level.
    CAlphaChannel al(PixRect{0, 0, 5, 2}, 0, nullptr, false, false);
    // Column 2 is the halfway point: 32768 >> 8 = 128 goes to the lower row and 255 - 128 = 127 to
    // the upper.
    al.DrawAntialiasedLine(0, 0, 4, 1, RGBAColor(0xFF000000));
    EXPECT_EQ(al.GetPixel(2, 0), 127u);
    EXPECT_EQ(al.GetPixel(2, 1), 128u);
}

// The three calls treat the border differently: the scan fill leaves out the right and bottom
// edges, FillPolygon includes them, and DrawPolygon draws edges only.
TEST(DrawingTest, TriangleFillAndOutline)
{
    CPixMap p(PixRect{0, 0, 6, 6}, 1, nullptr, 0, nullptr, false);
    const PixPoint tri[3] = {{0, 0}, {4, 0}, {0, 4}};
    const int counts[1] = {3};
    // Row 0 runs from x = 0 to 4 and sets columns 0 to 3; row 4 is empty. Polygons that share an
    // edge therefore don't paint it twice.
    EXPECT_TRUE(p.ScanFillPolygons(tri, counts, 1, 1, 1));
    EXPECT_EQ(Picture(p), (std::vector<std::string>{"####..", "###...", "##....", "#.....", "......", "......"}));
    CPixMap q(PixRect{0, 0, 6, 6}, 1, nullptr, 0, nullptr, false);
    // Compared with the scan fill above, the slanted edge is added: the pixels with x + y = 4,
    // from (4, 0) down to (0, 4).
    q.FillPolygon(tri, 3, 1, 1);
    EXPECT_EQ(Picture(q), (std::vector<std::string>{"#####.", "####..", "###...", "##....", "#.....", "......"}));
    CPixMap o(PixRect{0, 0, 6, 6}, 1, nullptr, 0, nullptr, false);
    // Two edges are drawn, the top and the slant. The left side would be the closing line, so
    // column 0 is set only at the corners in rows 0 and 4.
    o.DrawPolygon(tri, 3, 1, 1); // open: no closing line
    EXPECT_EQ(Picture(o), (std::vector<std::string>{"#####.", "...#..", "..#...", ".#....", "#.....", "......"}));
}

TEST(DrawingTest, StarEvenOddAndWinding)
{
    // The points visit every second corner, so the outline crosses itself and goes around the
    // centre twice. Even-odd counts 2 as outside and leaves a hole; the winding rule sees a number
    // other than 0 and fills. The arm at (10, 3) is wound once, which both rules fill.
    const PixPoint star[5] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
    const int counts[1] = {5};
    CPixMap eo(PixRect{0, 0, 21, 21}, 1, nullptr, 0, nullptr, false);
    CPixMap nz(PixRect{0, 0, 21, 21}, 1, nullptr, 0, nullptr, false);
    eo.ScanFillPolygons(star, counts, 1, 1, 1);
    nz.ScanFillPolygons(star, counts, 1, 0, 1);
    EXPECT_EQ(eo.GetPixel(10, 10), 0u);
    EXPECT_EQ(nz.GetPixel(10, 10), 1u);
    EXPECT_EQ(eo.GetPixel(10, 3), 1u); // a point of the star: filled in both
    EXPECT_EQ(nz.GetPixel(10, 3), 1u);
    // Nothing for fewer than two points.
    const PixPoint one[1] = {{1, 1}};
    const int c1[1] = {1};
    CPixMap e(PixRect{0, 0, 3, 3}, 1, nullptr, 0, nullptr, false);
    EXPECT_TRUE(e.ScanFillPolygons(one, c1, 1, 1, 1));
    EXPECT_EQ(e.CountInkPixels(0, 2, 1, true), 0);
}

TEST(DrawingTest, Rectangles)
{
    CPixMap p(PixRect{0, 0, 8, 9}, 1, nullptr, 0, nullptr, false);
    // Right and bottom are exclusive: this is column 2, rows 3 to 7, five pixels. The count over
    // the whole pixmap and the count in that column are both 5, so nothing was painted elsewhere.
    p.FillRectForeground(2, 3, 3, 8, 0);
    int32_t n = 0;
    for (int32_t y = 0; y < 9; ++y)
        n += p.CountInkPixels(0, 7, y, true);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(p.CountInkPixelsInColumn(3, 7, 2, true), 5);
    CPixMap q(PixRect{0, 0, 8, 5}, 1, nullptr, 0, nullptr, false);
    q.FillRectForeground(2, 3, 7, 4, 0);
    EXPECT_EQ(Picture(q)[3], "..#####.");
    CPixMap o(PixRect{0, 0, 5, 4}, 1, nullptr, 0, nullptr, false);
    // With 1 as the last argument only the frame is drawn, and it stays inside the exclusive
    // edges: the last column is 4 and the last row 3.
    o.FillRectForeground(0, 0, 5, 4, 1);
    EXPECT_EQ(Picture(o), (std::vector<std::string>{"#####", "#...#", "#...#", "#####"}));
    CPixMap bg(PixRect{0, 0, 3, 2}, 32, nullptr, 0, nullptr, false);
    // The fill reads the pixmap's current background colour, so the colour has to be set before
    // the call.
    bg.fBackColor = 0xFF123456;
    bg.FillRectBackground(0, 0, 3, 2);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 3; ++x)
            EXPECT_EQ(bg.GetPixel(x, y), 0xFF123456u);
}

TEST(DrawingTest, Ellipses)
{
    CPixMap none(PixRect{0, 0, 12, 3}, 32, nullptr, 0, nullptr, false);
    // The box has a width but no height, and an ellipse without area must draw nothing.
    none.DrawEllipse(0, 0, 10, 0, 1);
    EXPECT_EQ(none.CountInkPixels(0, 11, 0, true), 0);
    // A 6 x 4 outline, from the sample positions of the algorithm: rx = 3, ry = 2.
    CAlphaChannel e(PixRect{0, 0, 8, 6}, 0, nullptr, false, false);
    // The expected levels are rebuilt below, not stored. The box gives the centre (3, 2), and each
    // sample is mirrored around it into up to four pixels.
    e.DrawEllipse(0, 0, 6, 4, 1);
    std::vector<std::vector<int>> expected(6, std::vector<int>(8, 0));
    auto plot = [&](int dx, int dy, int cov) {
        // The set drops duplicates, and the branches for the axes list two points, not four. A
        // pixel blended twice for one sample would end up with too high a level.
        std::set<std::pair<int, int>> pts;
        if (dy == 0)
            pts = {{3 + dx, 2}, {3 - dx, 2}};
        else if (dx == 0)
            pts = {{3, 2 - dy}, {3, 2 + dy}};
        else
            pts = {{3 - dx, 2 - dy}, {3 + dx, 2 - dy}, {3 - dx, 2 + dy}, {3 + dx, 2 + dy}};
        for (auto [x, y] : pts)
            if (x >= 0 && x < 8 && y >= 0 && y < 6) {
                int& v = expected[size_t(y)][size_t(x)];
                // Samples from the two loops can meet in one pixel, and there they are blended,
                // not added. At dx 2, dy 1 the column loop gives 129 and the row loop 102: (102 x
                // 255 + 153 x 129) / 255 = 179 after truncation.
                v = std::min(255, (cov * 255 + (255 - cov) * v) / 255);
            }
    };
    for (int i = 0; i < 3; ++i) {
        // This is the height of the curve in column i, in 1/256 pixel, rounded to the nearest. For
        // i = 1 it is 483 = 256 + 227, so the pixel at distance 2 gets 227 and the one at distance
        // 1 gets 255 - 227 = 28.
        int f = int(std::ceil(2 * std::sqrt(1 - i * i / 9.0) * 256 - 0.5));
        plot(i, (f >> 8) + 1, f & 255);
        plot(i, f >> 8, 255 - (f & 255));
    }
    // Near the left and right ends the curve is too steep for one sample per column, so there it
    // is sampled per row with the radii exchanged.
    for (int i = 0; i < 2; ++i) {
        int g = int(std::ceil(3 * std::sqrt(1 - i * i / 4.0) * 256 - 0.5));
        plot((g >> 8) + 1, i, g & 255);
        plot(g >> 8, i, 255 - (g & 255));
    }
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 8; ++x)
            EXPECT_EQ(int(e.GetPixel(x, y)), expected[size_t(y)][size_t(x)]) << x << "," << y;
    // Filled: the centre row is solid.
    CPixMap f(PixRect{0, 0, 12, 8}, 32, nullptr, 0, nullptr, false);
    // The last argument 0 fills the shape. Its centre is (5, 3), and columns 2 to 8 stay clear of
    // the soft ends of that row.
    f.DrawEllipse(0, 0, 10, 6, 0);
    for (int32_t x = 2; x <= 8; ++x)
        EXPECT_EQ(f.GetPixel(x, 3), 0xFF000000u) << x;
}

TEST(DrawingTest, PaintingAndErasingThroughMasks)
{
    CPixMap p(PixRect{0, 0, 3, 1}, 32, nullptr, 0, nullptr, false);
    for (int x = 0; x < 3; ++x)
        p.SetPixel(x, 0, 0xFF102030);
    // The mask is one pixel narrower than the pixmap, so column 2 lies outside it and must not
    // change.
    CAlphaChannel m(PixRect{0, 0, 2, 1}, 0, nullptr, false, false);
    m.SetPixel(0, 0, 100);
    m.SetPixel(1, 0, 255);
    // Erasing lowers alpha by the mask level and keeps the colour: 255 - 100 = 155 = 0x9B. At
    // level 255 nothing is left, and the pixel becomes transparent white, not a transparent form
    // of its old colour.
    p.EraseUnderMask(&m, 0);
    EXPECT_EQ(p.GetPixel(0, 0), 0x9B102030u);
    EXPECT_EQ(p.GetPixel(1, 0), 0x00FFFFFFu);
    EXPECT_EQ(p.GetPixel(2, 0), 0xFF102030u);
    CPixMap w(PixRect{0, 0, 2, 1}, 32, nullptr, 0, nullptr, false);
    // On a blank pixmap the mask level becomes the alpha of the black that is laid down: 100 =
    // 0x64. The white below does not mix into the colour.
    w.FillUnderMask(&m, 0);
    EXPECT_EQ(w.GetPixel(1, 0), 0xFF000000u);
    EXPECT_EQ(w.GetPixel(0, 0), 0x64000000u);
    // A null mask erases at full strength, so the opaque black pixel from the previous step is
    // gone.
    w.EraseUnderMask(nullptr, 0);
    EXPECT_EQ(w.GetPixel(1, 0), 0x00FFFFFFu);

    CPixMap one(PixRect{0, 0, 2, 1}, 1, nullptr, 0, nullptr, false);
    CPixMap src(PixRect{0, 0, 2, 1}, 1, nullptr, 0, nullptr, false);
    src.SetPixel(1, 0, 1);
    CAlphaChannel half(PixRect{0, 0, 2, 1}, 0, nullptr, false, false);
    // Each pixel has just one of the two inputs: pixel 0 has mask level 128 and a clear source,
    // pixel 1 a set source and mask level 0. Either one is enough to set the 1-bit result.
    half.SetPixel(0, 0, 128);
    one.CompositeMasked(src, half, one.Bounds());
    EXPECT_EQ(one.GetPixel(0, 0), 1u);
    EXPECT_EQ(one.GetPixel(1, 0), 1u);
}

TEST(DrawingTest, InkCountsBaselineAndColumnMask)
{
    CPixMap p(PixRect{0, 0, 4, 1}, 32, nullptr, 0, nullptr, false);
    // At 32 bits ink is decided by alpha, not by colour: white with alpha 1 counts. Row 1 lies
    // outside the bounds and counts as 0 instead of failing.
    p.SetPixel(1, 0, 0x01FFFFFF);
    EXPECT_EQ(p.CountInkPixels(0, 3, 0, true), 1);
    EXPECT_EQ(p.CountInkPixels(0, 3, 1, true), 0);

    CPixMap g(PixRect{0, 10, 8, 18}, 1, nullptr, 0, nullptr, false);
    const int counts[8] = {0, 0, 5, 5, 5, 5, 0, 0};
    // Empty rows have to be skipped. A width of 0 would give the span 0 to -1, whose ends are put
    // in order, and column 0 would be painted.
    for (int i = 0; i < 8; ++i)
        if (counts[i])
            g.FillRowSpan(0, counts[i] - 1, 10 + i, 1);
    // The ink fills rows 12 to 15, and the result is the row just below it. The first rectangle
    // ends inside the ink, so the answer is its own bottom, 13; the second sees the end of the ink
    // and gives 16.
    EXPECT_EQ(g.FindBaselineRow(PixRect{0, 10, 8, 13}), 13);
    EXPECT_EQ(g.FindBaselineRow(PixRect{0, 10, 8, 18}), 16);

    CPixMap c(PixRect{0, 0, 4, 3}, 1, nullptr, 0, nullptr, false);
    c.SetPixel(1, 0, 1);
    c.SetPixel(2, 2, 1);
    // The counts start at -1, a value no count can have, so an output that is never written shows
    // up. Columns 0 and 3 and row 1 have no ink.
    int32_t blankCols = -1, blankRows = -1;
    EXPECT_EQ(c.ColumnInkMask(PixRect{0, 0, 4, 3}, blankCols, blankRows), 2);
    EXPECT_EQ(blankCols, 2);
    EXPECT_EQ(blankRows, 1);
}

TEST(DrawingTest, SamplingPlacementAndKernels)
{
    CPixMap p(PixRect{0, 0, 4, 4}, 32, nullptr, 0, nullptr, false);
    p.SetPixel(2, 3, 0xFF123456);
    // Positions are 16.16 fixed point. A whole coordinate falls exactly on a pixel and must return
    // it unchanged.
    EXPECT_EQ(p.SampleColorBilinear(2 << 16, 3 << 16).value, 0xFF123456u);
    p.SetPixel(0, 0, 0xFF000000);
    // Halfway between opaque black and transparent white, each of the four bytes is the mean of 0
    // and 255, rounded up to 0x80. Alpha is averaged like the colours and does not weight them.
    EXPECT_EQ(p.SampleColorBilinear(1 << 15, 0).value, 0x80808080u);
    CPixMap v(PixRect{0, 0, 2, 1}, 8, nullptr, 0, nullptr, false);
    v.SetPixel(0, 0, 100);
    EXPECT_EQ(v.SampleValueBilinear(1 << 15, 0), 50u);
    EXPECT_EQ(v.SampleValueBilinear(5 << 16, 0), 0u);

    PixRect r{0, 0, 10, 10};
    // The rectangle is both input and output. Mode 6 centres it: the 5 spare pixels are halved to
    // 2, so it starts at 102.
    PlaceRect(PixRect{100, 100, 115, 115}, r, 6);
    EXPECT_EQ(r, (PixRect{102, 102, 112, 112}));
    // The position left by the previous call has no effect, only the 10 x 10 size does. Mode 10
    // moves it to the lower right corner, 15 - 10 = 5.
    PlaceRect(PixRect{0, 0, 15, 15}, r, 10);
    EXPECT_EQ(r, (PixRect{5, 5, 15, 15}));
    // Mode 1 takes over the whole frame and so changes the size, which is why it comes last.
    PlaceRect(PixRect{0, 0, 15, 15}, r, 1);
    EXPECT_EQ(r, (PixRect{0, 0, 15, 15}));
    // Both widths are odd, so the kernel has a centre pixel: 5 = 2 x 2 + 1 with 1.2 rounded up,
    // and 7 = 2 x 3 + 1.
    EXPECT_EQ(GaussianKernelWidth(1.2, 0), 5);
    EXPECT_EQ(GaussianKernelWidth2D(3, 0), 7);
    // With radius 0 the width has to come from the second argument. Only its shape is fixed here:
    // odd and at least 3.
    int w = GaussianKernelWidth(0, 1.0);
    EXPECT_EQ(w % 2, 1);
    EXPECT_GE(w, 3);
}

namespace {

// The line walks step by step from the first end point, as plainly as they are defined.
// The rule's walk, started from the upper end point (the left one of a row).
void ReferenceBresenham(CPixMap& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t v)
{
    // Ties are settled in favour of staying on the row, so the starting end matters. From (0, 0)
    // to (2, 1) the middle pixel is (1, 0), but walked from the other end it would be (1, 1). A
    // fixed starting end makes both directions agree.
    if (y1 < y0 || (y1 == y0 && x1 < x0)) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    int32_t dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    int32_t sx = x1 < x0 ? -1 : 1, sy = y1 < y0 ? -1 : 1;
    int32_t x = x0, y = y0;
    // Pixels outside the bounds are dropped one by one, so the walk needs no clipping arithmetic
    // of its own. That makes it slow but independent of the clipping it is compared with.
    p.SetPixelClipped(x, y, v);
    if (dx < dy) {
        int32_t e = 2 * dx - dy;
        for (int32_t i = 0; i < dy; ++i) {
            if (e <= 0)
                e += 2 * dx;
            else {
                e += 2 * (dx - dy);
                x += sx;
            }
            y += sy;
            p.SetPixelClipped(x, y, v);
        }
    } else {
        // An exact diagonal also comes here: with dx = dy the error starts at dx and gains 0 on
        // each step, so it stays positive and both coordinates move. A single point has dx = 0 and
        // skips the loop.
        int32_t e = 2 * dy - dx;
        for (int32_t i = 0; i < dx; ++i) {
            if (e <= 0)
                e += 2 * dy;
            else {
                e += 2 * (dy - dx);
                y += sy;
            }
            x += sx;
            p.SetPixelClipped(x, y, v);
        }
    }
}

void ReferenceAntialiased(CPixMap& p, int32_t x1, int32_t y1, int32_t x2, int32_t y2, RGBAColor k)
{
    // Rows keep their direction, which does no harm because they get full coverage throughout.
    if (y2 < y1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    p.BlendPixel(x1, y1, 255, k);
    int32_t ix = std::abs(x2 - x1), sx = x2 < x1 ? -1 : 1, n = y2 - y1, x = x1, y = y1;
    // Rows, columns and diagonals need no shared coverage. The diagonal also has to leave here
    // because its step would be 65536, which the 16-bit mask below turns into 0.
    if (n == 0 || ix == 0 || ix == n) {
        for (int32_t i = 0; i < std::max(ix, n); ++i) {
            x += ix ? sx : 0;
            y += n ? 1 : 0;
            p.BlendPixel(x, y, 255, k);
        }
        return;
    }
    uint32_t a = 0;
    if (ix > n) {
        if (ix != 1) {
            // This is the slope as a 16-bit fraction. The callers keep the end points at most 89
            // apart, so the product with 65536 fits into 32 bits.
            uint32_t f = uint32_t(n * 65536 / ix) & 0xFFFF;
            for (int32_t i = 0; i < ix - 1; ++i) {
                x += sx;
                uint32_t a2 = (a + f) & 0xFFFF;
                // A sum that did not grow has wrapped, which means the line has crossed into the
                // next row. From (0, 0) to (3, 2) the step is 43690: the first sum is 43690, the
                // second 87380 - 65536 = 21844, so y moves on at column 2.
                if (a2 <= a)
                    ++y;
                p.BlendPixel(x, y, uint8_t(255 - (a2 >> 8)), k);
                p.BlendPixel(x, y + 1, uint8_t(a2 >> 8), k);
                a = a2;
            }
        }
        // The loop stops one step short, so the end point gets full coverage instead of a share
        // rounded from the accumulated fraction.
        if (x != x2 || y != y2)
            p.BlendPixel(x2, y2, 255, k);
    } else {
        if (n != 1) {
            // The steep case exchanges the axes: each row is split between column x and its
            // neighbour in the direction of travel, x + sx.
            uint32_t f = uint32_t(ix * 65536 / n) & 0xFFFF;
            for (int32_t i = 0; i < n - 1; ++i) {
                ++y;
                uint32_t a2 = (a + f) & 0xFFFF;
                if (a2 <= a)
                    x += sx;
                p.BlendPixel(x, y, uint8_t(255 - (a2 >> 8)), k);
                p.BlendPixel(x + sx, y, uint8_t(a2 >> 8), k);
                a = a2;
            }
        }
        p.BlendPixel(x2, y2, 255, k);
    }
}

} // namespace

// The library may jump straight to the part of a line inside the bounds; the reference functions
// walk all of it. Both must agree on the error term at the point of entry, or the pixels inside
// shift.
TEST(DrawingTest, ClippedLineWalksMatchFullWalks)
{
    // The fixed seed repeats the same 3000 lines on each run, so a reported failure can be
    // reproduced.
    std::mt19937 g(77);
    for (int t = 0; t < 3000; ++t) {
        int32_t c[4];
        // End points range from -40 to 49, while the bounds start between 0 and 9 and are 1 to 12
        // pixels wide and high. Many lines therefore enter, leave or miss the pixmap.
        for (int32_t& v : c)
            v = int32_t(g() % 90) - 40;
        PixRect b{int32_t(g() % 10), int32_t(g() % 10), 0, 0};
        b.right = b.left + 1 + int32_t(g() % 12);
        b.bottom = b.top + 1 + int32_t(g() % 12);
        CPixMap got(b, 1, nullptr, 0, nullptr, false), want(b, 1, nullptr, 0, nullptr, false);
        got.DrawLine(c[0], c[1], c[2], c[3], 1, 1);
        ReferenceBresenham(want, c[0], c[1], c[2], c[3], 1);
        ASSERT_EQ(Picture(got), Picture(want)) << c[0] << "," << c[1] << " " << c[2] << "," << c[3];
        CPixMap agot(b, 32, nullptr, 0, nullptr, false), awant(b, 32, nullptr, 0, nullptr, false);
        agot.DrawAntialiasedLine(c[0], c[1], c[2], c[3], RGBAColor(0xFF000000));
        ReferenceAntialiased(awant, c[0], c[1], c[2], c[3], RGBAColor(0xFF000000));
        ASSERT_EQ(Coverage(agot), Coverage(awant)) << c[0] << "," << c[1] << " " << c[2] << "," << c[3];
    }
}

TEST(DrawingTest, FarAwayLinesAndReversedEllipsesFinishQuickly)
{
    CPixMap p(PixRect{0, 0, 8, 8}, 32, nullptr, 0, nullptr, false);
    // The ends are 4000000000 apart, more than int32_t can hold, and a walk over every pixel would
    // take billions of steps. For these two lines it is enough that the calls return.
    p.DrawAntialiasedLine(-2000000000, 3, 2000000000, 5, RGBAColor(0xFF000000));
    p.DrawAntialiasedLine(4, -2000000000, 5, 2000000000, RGBAColor(0xFF000000));
    CPixMap q(PixRect{0, 0, 8, 8}, 1, nullptr, 0, nullptr, false);
    // Columns 0 to 7 lie at the middle of the line, where y is halfway between 3 and 5, so row 4
    // is filled from side to side.
    q.DrawLine(-2000000000, 3, 2000000000, 5, 1, 1);
    q.DrawLine(3, -2000000000, 6, 2000000000, 1, 1);
    EXPECT_EQ(q.CountInkPixels(0, 7, 4, true), 8); // the long shallow line crosses row 4 here
    CPixMap e(PixRect{0, 0, 12, 8}, 32, nullptr, 0, nullptr, false), f(PixRect{0, 0, 12, 8}, 32, nullptr, 0, nullptr, false);
    e.DrawEllipse(0, 0, 10, 6, 1);
    f.DrawEllipse(10, 6, 0, 0, 1); // reversed corners: the same ellipse
    EXPECT_EQ(Coverage(e), Coverage(f));
    CPixMap big(PixRect{0, 0, 8, 8}, 32, nullptr, 0, nullptr, false);
    // Only the return of the call matters here: the work must depend on the visible rows, not on
    // the 4000000000 rows of the shape.
    big.DrawEllipse(-2000000000, -2000000000, 2000000000, 2000000000, 0);
}

TEST(DrawingTest, PolygonRowsOutsideTheBoundsAreSkippedExactly)
{
    std::mt19937 g(31);
    // This pixmap holds every row the random points can reach, -100000 to 99999, so no polygon is
    // cut at its top or bottom. It has the same columns as the small one, which leaves the skipped
    // rows as the only difference.
    CPixMap tall(PixRect{0, -100000, 24, 100000}, 1, nullptr, 0, nullptr, false);
    for (int t = 0; t < 60; ++t) {
        PixPoint pts[7];
        int n = 3 + int(g() % 5);
        for (int i = 0; i < n; ++i) {
            // Points lie between -18 and 41, past both sides of the 24 columns. About a third get
            // a far-off row, so long edges enter the small pixmap from many rows away.
            pts[i].x = int32_t(g() % 60) - 18;
            pts[i].y = (g() % 3 == 0) ? int32_t(g() % 200000) - 100000 : int32_t(g() % 40) - 8;
        }
        const int counts[1] = {n};
        for (int evenOdd = 0; evenOdd < 2; ++evenOdd) {
            CPixMap small(PixRect{0, 0, 24, 24}, 1, nullptr, 0, nullptr, false);
            // The tall pixmap is reused because of its size, so the previous polygon has to be
            // cleared first; the small one is new each time.
            tall.EraseToWhite();
            small.ScanFillPolygons(pts, counts, 1, evenOdd, 1);
            tall.ScanFillPolygons(pts, counts, 1, evenOdd, 1);
            for (int32_t y = 0; y < 24; ++y)
                for (int32_t x = 0; x < 24; ++x)
                    ASSERT_EQ(small.GetPixel(x, y), tall.GetPixel(x, y)) << t << " " << x << "," << y;
        }
    }
    CPixMap p(PixRect{0, 0, 8, 8}, 1, nullptr, 0, nullptr, false);
    const PixPoint far[3] = {{-2000000000, -2000000000}, {2000000000, 0}, {0, 2000000000}};
    p.FillPolygon(far, 3, 1, 1); // finishes quickly
}
