// The soft brush: coverage of single stamps for size, hardness, h-factor and
// rotation, the spacing of stamps across the segments of one stroke, the
// screen blend of overlapping stamps, clipping, and the preview tip.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/Errors.h"
#include "editing/tools/CDrawBrush.h"
#include "pixmap/CAlphaChannel.h"

namespace {

// Bounds that start at (0, 0) make mask positions equal image points. The tests count on a new
// mask reading 0 wherever nothing was stamped.
std::unique_ptr<CAlphaChannel> NewMask(int32_t w = 40, int32_t h = 40)
{
    return std::make_unique<CAlphaChannel>(PixRect{0, 0, w, h}, 0, nullptr, false, false);
}

// RowPointer takes the image y as it is, while x must be made relative to the left edge of the
// bounds. Nothing is range checked, so the point must lie inside them.
uint8_t At(const CPixMap& m, int32_t x, int32_t y) { return m.RowPointer(y)[x - m.Bounds().left]; }

CDrawBrush MakeBrush(int32_t size, int32_t hardness, int32_t hFactor = 100, int32_t rotation = 0)
{
    return CDrawBrush(BRUSHPARAMS{size, hardness, hFactor, rotation});
}

// One stamp at an image point.
PixRect StampAt(CDrawBrush& brush, CPixMap& mask, int32_t x, int32_t y, int32_t opacity = 255, uint8_t hard = 0)
{
    PixRect changed;
    // A fresh counter of 0 is a stamping position, and the false passed below counts the start
    // point. The zero-length segment therefore gives exactly one stamp on each call.
    int32_t counter = 0;
    brush.Stroke(changed, PixPoint{x, y}, PixPoint{x, y}, mask, opacity, false, counter, hard);
    return changed;
}

// Flattens the mask row by row, so two masks with equal bounds can be compared in one expectation.
std::vector<uint8_t> Pixels(const CPixMap& m)
{
    std::vector<uint8_t> out;
    for (int32_t y = m.Bounds().top; y < m.Bounds().bottom; ++y)
        for (int32_t x = m.Bounds().left; x < m.Bounds().right; ++x)
            out.push_back(At(m, x, y));
    return out;
}

class BrushStampTest : public ::testing::Test
{
protected:
    // The tablet state is shared by all brushes, so it is reset before each test to keep leftover
    // pressure from changing stamp sizes.
    void SetUp() override { CDrawBrush::Tablet() = CDrawBrush::STabletState{}; }
};

} // namespace

TEST_F(BrushStampTest, HardBrushPaintsAFullDiskUpToTheRim)
{
    // Size 5: radius 2.5; every pixel within it gets full coverage.
    CDrawBrush brush = MakeBrush(5, 100);
    auto mask = NewMask();
    const PixRect changed = StampAt(brush, *mask, 10, 10);
    // The right and bottom edges are exclusive: columns 8 to 12 are painted, so right is 13.
    EXPECT_EQ(changed, (PixRect{8, 8, 13, 13}));
    for (int32_t y = 5; y < 16; ++y)
        for (int32_t x = 5; x < 16; ++x) {
            const int32_t d2 = (x - 10) * (x - 10) + (y - 10) * (y - 10);
            // The squared radius is 6.25 and d2 is whole, so 6 is the limit. Offset (2, 1) gives 5
            // and is painted; (2, 2) gives 8 and is not.
            EXPECT_EQ(At(*mask, x, y), d2 <= 6 ? 255 : 0) << x << "," << y;
        }
}

TEST_F(BrushStampTest, HardEdgeIgnoresHardness)
{
    CDrawBrush brush = MakeBrush(5, 0);
    auto mask = NewMask();
    // The last argument, 1, asks for the hard edge. Offset (2, 1) then gets the full opacity of
    // 200, although hardness 0 would otherwise fade it.
    StampAt(brush, *mask, 10, 10, 200, 1);
    EXPECT_EQ(At(*mask, 10, 10), 200);
    EXPECT_EQ(At(*mask, 12, 11), 200);
    EXPECT_EQ(At(*mask, 12, 12), 0);
}

// Coverage is 255 x (1 - r) / (1 - hf), held at 255 inside the core and rounded down. With
// hardness 50 and dx 3, r is 0.75, which gives 127.5 and so 127.
TEST_F(BrushStampTest, SoftnessFallsOffLinearly)
{
    struct Case
    {
        int32_t hardness, dx;
        uint8_t expected;
    };
    // Size 8: radius 4; r = dx / 4.
    const Case cases[] = {
        {0, 0, 255},   // the centre
        {0, 1, 191},   // 255 x 0.75 = 191.25
        {0, 2, 127},   // 255 x 0.5
        {0, 3, 63},    // 255 x 0.25
        {0, 4, 0},     // the rim
        {50, 1, 255},  // inside the hard core
        {50, 2, 255},  // r = hf: 255 x 0.5 / 0.5
        {50, 3, 127},  // 255 x 0.25 / 0.5
        {100, 4, 255}, // full up to the rim
    };
    for (const Case& c : cases) {
        CDrawBrush brush = MakeBrush(8, c.hardness);
        auto mask = NewMask();
        StampAt(brush, *mask, 10, 10);
        EXPECT_EQ(At(*mask, 10 + c.dx, 10), c.expected) << "hardness " << c.hardness << " dx " << c.dx;
        EXPECT_EQ(At(*mask, 10, 10 - c.dx), c.expected) << "hardness " << c.hardness << " dy " << -c.dx;
    }
}

TEST_F(BrushStampTest, ZeroHFactorStampsOnePixelHigh)
{
    CDrawBrush brush = MakeBrush(8, 50, 0);
    auto mask = NewMask();
    const PixRect changed = StampAt(brush, *mask, 10, 10);
    // The radius is 4, but a pixel at dx 4 lies on the rim with coverage 0 and is left out of the
    // changed rectangle. Columns 7 to 13 remain, in one row.
    EXPECT_EQ(changed, (PixRect{7, 10, 14, 11}));
    EXPECT_EQ(At(*mask, 10, 9), 0);
    EXPECT_EQ(At(*mask, 10, 11), 0);
    EXPECT_EQ(At(*mask, 13, 10), 127);
}

TEST_F(BrushStampTest, HFactorSquashesAndRotationTurnsTheEllipse)
{
    // Width 12, height 6.
    CDrawBrush flat = MakeBrush(12, 100, 50);
    auto a = NewMask();
    StampAt(flat, *a, 20, 20);
    // The half axes are 6 and 3, so dx 5 and dy 2 fall inside the ellipse and dy 4 falls outside.
    EXPECT_EQ(At(*a, 25, 20), 255);
    EXPECT_EQ(At(*a, 20, 22), 255);
    EXPECT_EQ(At(*a, 20, 24), 0);

    // Turned by 90 degrees: the same pixels mirrored about the diagonal.
    CDrawBrush upright = MakeBrush(12, 100, 50, 90);
    auto b = NewMask();
    StampAt(upright, *b, 20, 20);
    int differing = 0;
    // Both stamps are centred on (20, 20), so swapping the x and y offsets mirrors one onto the
    // other. The loop reaches 10 pixels each way, well past the half width of 6.
    for (int32_t y = 10; y < 31; ++y)
        for (int32_t x = 10; x < 31; ++x)
            differing += At(*a, x, y) != At(*b, 20 + (y - 20), 20 + (x - 20));
    EXPECT_EQ(differing, 0);

    // Turned by 45 degrees: along one diagonal, not the other.
    CDrawBrush diagonal = MakeBrush(12, 100, 50, 45);
    auto c = NewMask();
    StampAt(diagonal, *c, 20, 20);
    // Offset (3, 3) lies 4.24 along the long half axis of 6, so it is inside. Offset (3, -3) lies
    // 4.24 along the short one of 3, so it is outside.
    EXPECT_EQ(At(*c, 23, 23), 255);
    EXPECT_EQ(At(*c, 23, 17), 0);
    EXPECT_EQ(At(*c, 26, 20), 0);
}

TEST_F(BrushStampTest, SpacingRunsOnAcrossSegments)
{
    // Size 16: min radius 8, stride ceil(3.2 - 0.5) = 3.
    CDrawBrush brush = MakeBrush(16, 0);
    auto stroke = NewMask();
    int32_t counter = 0;
    PixRect changed;
    brush.Stroke(changed, PixPoint{10, 20}, PixPoint{11, 20}, *stroke, 255, false, counter, 0);
    // Passing true skips the start point, which the segment before has already counted. Without
    // that, the joints would count twice and shift the later stamps.
    brush.Stroke(changed, PixPoint{11, 20}, PixPoint{12, 20}, *stroke, 255, true, counter, 0);
    brush.Stroke(changed, PixPoint{12, 20}, PixPoint{13, 20}, *stroke, 255, true, counter, 0);
    brush.Stroke(changed, PixPoint{13, 20}, PixPoint{17, 20}, *stroke, 255, true, counter, 0);
    // The first segment counts x = 10 and 11, the next two add one point each, and the last adds
    // 14 to 17: 2 + 1 + 1 + 4 = 8.
    EXPECT_EQ(counter, 8);

    // Stamps on counter values 0, 3 and 6: x = 10, 13 and 16.
    auto expected = NewMask();
    for (int32_t x : {10, 13, 16})
        StampAt(brush, *expected, x, 20);
    EXPECT_EQ(Pixels(*stroke), Pixels(*expected));

    // One segment with one counter gives the same.
    auto single = NewMask();
    // The counter must start again at 0. Carried on from 8, it would reach its next multiple of 3
    // at x = 11 instead of stamping at x = 10.
    counter = 0;
    brush.Stroke(changed, PixPoint{10, 20}, PixPoint{17, 20}, *single, 255, false, counter, 0);
    EXPECT_EQ(Pixels(*single), Pixels(*expected));
}

TEST_F(BrushStampTest, ZeroLengthSegmentStampsOnceOrNotAtAll)
{
    CDrawBrush brush = MakeBrush(3, 100);
    auto mask = NewMask();
    PixRect changed;
    int32_t counter = 0;
    // The only point of this segment is its start, which true skips, so neither the counter, the
    // rectangle nor the mask changes.
    brush.Stroke(changed, PixPoint{5, 5}, PixPoint{5, 5}, *mask, 255, true, counter, 0);
    EXPECT_EQ(counter, 0);
    EXPECT_TRUE(changed.IsEmpty());
    EXPECT_EQ(At(*mask, 5, 5), 0);
    brush.Stroke(changed, PixPoint{5, 5}, PixPoint{5, 5}, *mask, 255, false, counter, 0);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(At(*mask, 5, 5), 255);
}

TEST_F(BrushStampTest, OverlappingStampsBlendTowardsFullCoverage)
{
    CDrawBrush brush = MakeBrush(3, 100);
    auto mask = NewMask();
    StampAt(brush, *mask, 5, 5, 128);
    EXPECT_EQ(At(*mask, 5, 5), 128);
    StampAt(brush, *mask, 5, 5, 128);
    // The second stamp covers its share of what is still open: 128 + 127 x 128 / 255 gives 191
    // after rounding down.
    EXPECT_EQ(At(*mask, 5, 5), (128 * 255 + 127 * 128) / 255);
    // A weaker stamp never lowers coverage.
    StampAt(brush, *mask, 5, 5, 10);
    EXPECT_GE(At(*mask, 5, 5), (128 * 255 + 127 * 128) / 255);
}

TEST_F(BrushStampTest, StampsAreClippedToTheMask)
{
    CDrawBrush brush = MakeBrush(9, 100);
    auto mask = std::make_unique<CAlphaChannel>(PixRect{10, 10, 20, 20}, 0, nullptr, false, false);
    // Radius 4.5 around (10, 10) reaches from 6 to 14 on both axes. The mask starts at 10, so only
    // 10 to 14 is left, reported in image coordinates.
    EXPECT_EQ(StampAt(brush, *mask, 10, 10), (PixRect{10, 10, 15, 15}));
    EXPECT_EQ(At(*mask, 10, 10), 255);
    EXPECT_TRUE(StampAt(brush, *mask, 100, -50).IsEmpty());
    // Nonsense sizes paint nothing and do not fail.
    for (int32_t size : {0, -7, INT32_MAX, INT32_MIN}) {
        // The same extreme value goes in as size and as h-factor, so both calculations meet it.
        CDrawBrush odd = MakeBrush(size, 50, size);
        auto m = NewMask();
        StampAt(odd, *m, 5, 5);
    }
}

TEST_F(BrushStampTest, TabletPressureShrinksTheBrushAndIsKept)
{
    // The pressure has to be in place before the stroke, which takes it over into the brush.
    CDrawBrush::Tablet() = CDrawBrush::STabletState{true, true, 51};
    CDrawBrush brush = MakeBrush(20, 100);
    auto mask = NewMask();
    StampAt(brush, *mask, 20, 20, 255, 1);
    EXPECT_EQ(brush.GetPressure(), 51);
    // Diameter 20 x 51 / 255 = 4 when pressure drives the diameter.
    if (CDrawBrush::PressureDrivesDiameter()) {
        // A diameter of 4 means radius 2: dx 2 is still on the rim and painted, dx 3 is not.
        EXPECT_EQ(At(*mask, 22, 20), 255);
        EXPECT_EQ(At(*mask, 23, 20), 0);
    }
    // The BrushTipTest cases further down do not use the fixture, so the shared state is put back
    // here as well.
    CDrawBrush::Tablet() = CDrawBrush::STabletState{};
}

TEST(BrushTipTest, TipIsTrimmedAndCentred)
{
    // The caller owns the returned tip, so each test hands it straight to a unique_ptr.
    std::unique_ptr<CAlphaChannel> tip(CreateBrushTip(10, 100, 100, 0, 255));
    ASSERT_FALSE(tip->IsEmpty());
    EXPECT_EQ(tip->Bounds().left, 0);
    EXPECT_EQ(tip->Bounds().top, 0);
    const int32_t w = tip->Width(), h = tip->Height();
    EXPECT_EQ(w, h);
    EXPECT_LT(w, 14); // the square of side 14, trimmed
    EXPECT_EQ(At(*tip, w / 2, h / 2), 255);
    // Every edge has a non-zero pixel; the tip is symmetric.
    bool top = false, bottom = false, left = false, right = false;
    // One index serves rows and columns alike because the tip of a round brush is square.
    for (int32_t i = 0; i < w; ++i) {
        top |= At(*tip, i, 0) != 0;
        bottom |= At(*tip, i, h - 1) != 0;
        left |= At(*tip, 0, i) != 0;
        right |= At(*tip, w - 1, i) != 0;
    }
    EXPECT_TRUE(top && bottom && left && right);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            EXPECT_EQ(At(*tip, x, y), At(*tip, y, x));
}

TEST(BrushTipTest, FlatTipKeepsAOnePixelLine)
{
    std::unique_ptr<CAlphaChannel> tip(CreateBrushTip(10, 100, 0, 0, 255));
    ASSERT_FALSE(tip->IsEmpty());
    EXPECT_EQ(tip->Height(), 1);
    EXPECT_GE(tip->Width(), 9);
    std::unique_ptr<CAlphaChannel> standing(CreateBrushTip(10, 100, 0, 90, 255));
    // Turning the flat tip by 90 degrees stands the line upright, so the single pixel is now its
    // width.
    EXPECT_EQ(standing->Width(), 1);
}

TEST(BrushTipTest, SoftTipFadesAndOpacityScales)
{
    std::unique_ptr<CAlphaChannel> tip(CreateBrushTip(20, 0, 100, 0, 100));
    const int32_t c = tip->Width() / 2;
    EXPECT_EQ(At(*tip, c, c), 100);
    EXPECT_LT(At(*tip, 0, c), 50);
    // Trimming removes empty columns, so even the faint outermost one must still hold some
    // coverage.
    EXPECT_GT(At(*tip, 0, c), 0);
}

TEST(BrushTipTest, NonsenseSizes)
{
    std::unique_ptr<CAlphaChannel> none(CreateBrushTip(0, 50, 100, 0, 255));
    // A size of 0 or below yields an empty channel object, not a null pointer.
    EXPECT_TRUE(none->IsEmpty());
    std::unique_ptr<CAlphaChannel> negative(CreateBrushTip(-40, 50, 100, 0, 255));
    EXPECT_TRUE(negative->IsEmpty());
    // The failure is thrown as a plain int32_t, so a handler for std::exception would not catch
    // it.
    EXPECT_THROW(CreateBrushTip(INT32_MAX, 50, 100, 0, 255), int32_t);
}
