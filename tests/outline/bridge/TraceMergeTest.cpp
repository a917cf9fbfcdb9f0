#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/CRasterizer.h"
#include "pixmap/CPixMap.h"

namespace {

using PixelSet = std::set<std::pair<int, int>>;

std::unique_ptr<CPixMap> Mask(const PixelSet& pixels, const PixRect& bounds)
{
    const int32_t w = bounds.right - bounds.left;
    const int32_t h = bounds.bottom - bounds.top;
    const uint16_t rowBytes = static_cast<uint16_t>(((w + 15) / 16) * 2);
    std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * h);
    for (auto [x, y] : pixels) {
        const int32_t c = x - bounds.left, r = y - bounds.top;
        bits[r * rowBytes + c / 8] |= static_cast<uint8_t>(0x80 >> (c % 8));
    }
    return std::make_unique<CPixMap>(bounds, 1, nullptr, rowBytes, bits.data(), true);
}

// The pixels (y down) the black-and-white rasteriser fills for the contour at 10 pixels per em.
PixelSet Rendered(const COutlineContour& c, bool yUp)
{
    CBlackWhiteRasterizer mono;
    std::unique_ptr<CPixMap> pix(c.Render(10, 10, 0, &mono, yUp, 0));
    PixelSet result;
    if (pix == nullptr)
        return result;
    const PixRect& b = pix->Bounds();
    for (int32_t y = b.top; y < b.bottom; ++y)
        for (int32_t x = b.left; x < b.right; ++x)
            if (pix->GetPixel(x, y) != 0)
                result.insert({x, y});
    return result;
}

PixelSet Rect(int x0, int y0, int x1, int y1)
{
    PixelSet s;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            s.insert({x, y});
    return s;
}

PixelSet Union(PixelSet a, const PixelSet& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// A 1000-unit square on the baseline, y up, wound clockwise or counter-clockwise.
COutlineContour Square(bool clockwise)
{
    COutlineContour c(1000);
    const std::vector<SIntPoint> cw = {{0, 0}, {0, 1000}, {1000, 1000}, {1000, 0}, {0, 0}};
    for (size_t i = 0; i < cw.size(); ++i) {
        SIntPoint p = clockwise ? cw[i] : cw[cw.size() - 1 - i];
        c.AddSegment(i == 0 ? kOutlineMove : kOutlineLine, &p);
    }
    return c;
}

} // namespace

TEST(TraceMerge, AddsMaskPixelsToTheOutline)
{
    const PixelSet square = Rect(0, -10, 10, 0);
    struct Case
    {
        const char* name;
        PixelSet mask;
        PixRect bounds;
        int32_t ox, oy;
        PixelSet added; // where the mask's pixels land
    };
    const Case cases[] = {
        {"apart", {{12, -3}, {13, -3}, {13, -2}}, {12, -3, 14, -1}, 0, 0, {{12, -3}, {13, -3}, {13, -2}}},
        {"overlapping the edge", Rect(8, -2, 12, 0), {8, -2, 12, 0}, 0, 0, Rect(8, -2, 12, 0)},
        {"inside", Rect(2, -8, 5, -3), {2, -8, 5, -3}, 0, 0, {}},
        {"moved back by the offset", {{15, 0}}, {15, 0, 16, 1}, 5, 3, {{10, -3}}},
        {"below the baseline", Rect(0, 0, 3, 2), {0, 0, 3, 2}, 0, 0, Rect(0, 0, 3, 2)},
    };
    for (bool clockwise : {true, false}) {
        for (const Case& k : cases) {
            COutlineContour c = Square(clockwise);
            ASSERT_EQ(Rendered(c, true), square);
            c.MergePixMap(*Mask(k.mask, k.bounds), k.ox, k.oy, 10, 10, true);
            EXPECT_EQ(Rendered(c, true), Union(square, k.added)) << k.name << (clockwise ? " cw" : " ccw");
        }
    }
}

TEST(TraceMerge, YDownContourAndHoles)
{
    // A y-down square (pixel coordinates 0..10 down to 0..10) with a ring
    // mask: the ring's hole stays open where the square does not cover it.
    COutlineContour c(1000);
    const std::vector<SIntPoint> pts = {{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}};
    for (size_t i = 0; i < pts.size(); ++i)
        c.AddSegment(i == 0 ? kOutlineMove : kOutlineLine, &pts[i]);
    PixelSet ring = Rect(12, 2, 15, 5);
    ring.erase({13, 3});
    c.MergePixMap(*Mask(ring, {12, 2, 15, 5}), 0, 0, 10, 10, false);
    EXPECT_EQ(Rendered(c, false), Union(Rect(0, 0, 10, 10), ring));
}

TEST(TraceMerge, EmptyContourStaysEmpty)
{
    COutlineContour c(1000);
    c.MergePixMap(*Mask(Rect(0, 0, 2, 2), {0, 0, 2, 2}), 0, 0, 10, 10, true);
    EXPECT_TRUE(c.IsEmpty());

    // A mask without pixels, or of another depth, changes nothing.
    COutlineContour s = Square(true);
    s.MergePixMap(*Mask({}, {0, 0, 4, 4}), 0, 0, 10, 10, true);
    EXPECT_EQ(s.GetPointCount(), 5);
    std::vector<uint8_t> grey(4, 0xFF);
    CPixMap eight(PixRect{0, 0, 2, 2}, 8, nullptr, 2, grey.data(), true);
    s.MergePixMap(eight, 0, 0, 10, 10, true);
    EXPECT_EQ(s.GetPointCount(), 5);
}

namespace {

// Contours and twice the signed area of a line-only outline.
std::pair<int, int64_t> ContoursAndArea(const COutlineContour& c)
{
    int contours = 0;
    int64_t twice = 0;
    const auto& pts = c.Points();
    size_t first = 0;
    for (size_t i = 0; i <= pts.size(); ++i) {
        if (i == pts.size() || (pts[i].type == kOutlineMove && i > first)) {
            for (size_t k = first; k < i; ++k) {
                const SOutlinePoint& a = pts[k];
                const SOutlinePoint& b = pts[k + 1 < i ? k + 1 : first];
                twice += int64_t{a.x} * b.y - int64_t{b.x} * a.y;
            }
            ++contours;
            first = i;
        }
    }
    return {pts.empty() ? 0 : contours, twice};
}

} // namespace

TEST(TraceMerge, UnitesIntoOutlinesThatDoNotOverlap)
{
    // Pixels are 100 units; the square covers pixels (0..9, -10..-1), y up.
    struct Case
    {
        const char* name;
        PixelSet mask;
        PixRect bounds;
        int contours;      // after the merge
        int64_t addedArea; // area the pixels add, in square units
    };
    PixelSet ring = Rect(8, -4, 13, 1);
    ring.erase({11, -2});
    const Case cases[] = {
        // Sticking out over the right edge: one outline, not two overlapping ones.
        {"across the edge", Rect(8, -2, 12, 0), {8, -2, 12, 0}, 1, 2 * 2 * 10000},
        // Two separate blobs apart from the square: three outlines, and no
        // area from lines joining them.
        {"two blobs apart", Union(Rect(12, -3, 14, -1), Rect(16, -8, 17, -5)), {12, -8, 17, -1}, 3, 7 * 10000},
        // A ring across the edge keeps its hole outside the square.
        {"ring across the edge", ring, {8, -4, 13, 1}, 2, (static_cast<int64_t>(ring.size()) - 2 * 4) * 10000},
        {"inside", Rect(2, -8, 5, -3), {2, -8, 5, -3}, 1, 0},
    };
    for (bool clockwise : {true, false}) {
        for (const Case& k : cases) {
            COutlineContour c = Square(clockwise);
            ASSERT_TRUE(c.MergePixMap(*Mask(k.mask, k.bounds), 0, 0, 10, 10, true)) << k.name;
            const auto [contours, twice] = ContoursAndArea(c);
            EXPECT_EQ(contours, k.contours) << k.name;
            // Outer outlines run counter-clockwise, holes clockwise.
            EXPECT_EQ(twice, 2 * (1000000 + k.addedArea)) << k.name;
            EXPECT_EQ(Rendered(c, true), Union(Rect(0, -10, 10, 0), k.mask)) << k.name;
        }
    }
}

TEST(TraceMerge, OutlineBeyondSixteenBitsIsNotMerged)
{
    COutlineContour c(1000);
    const std::vector<SIntPoint> pts = {{0, 0}, {40000, 0}, {40000, 1000}, {0, 1000}};
    for (size_t i = 0; i < pts.size(); ++i)
        c.AddSegment(i == 0 ? kOutlineMove : kOutlineLine, &pts[i]);
    EXPECT_FALSE(c.MergePixMap(*Mask(Rect(0, 0, 2, 2), {0, 0, 2, 2}), 0, 0, 10, 10, true));
    EXPECT_EQ(c.GetPointCount(), 4);
    EXPECT_EQ(c.Points()[1].x, 40000);
}
