/*
 * Builds small contours by hand and checks the outline type through its exits and entrances: two
 * stream forms, engine nodes, cell fitting and array copies. Points are stored flat, so a test
 * reads results by index, and a curve takes three slots with its end point first and its two
 * controls after it. Expected values are worked out as literals or short sums, so a change in
 * rounding, byte layout or point order shows up as a failed comparison. The helpers in the unnamed
 * namespace make the input contours and expose raw stream bytes.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <cmath>
#include <vector>

#include "core/LHandleStream.h"
#include "outline/bridge/COutlineContour.h"
#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"

namespace {

// For segment types that carry one point. A curve makes AddSegment read three points from the
// pointer, so curves must be passed as an array and not through this helper.
void AddPoint(COutlineContour& c, int16_t type, int32_t x, int32_t y)
{
    SIntPoint p{x, y};
    c.AddSegment(type, &p);
}

// The corners keep a fixed order that tests index into: 0 is (x0, y0), 1 is (x1, y0), 2 is (x1,
// y1) and 3 is (x0, y1). No closing point is added, so the count is 4.
COutlineContour Square(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    COutlineContour c;
    AddPoint(c, kOutlineMove, x0, y0);
    AddPoint(c, kOutlineLine, x1, y0);
    AddPoint(c, kOutlineLine, x1, y1);
    AddPoint(c, kOutlineLine, x0, y1);
    return c;
}

// The stream is rewound before the read, because a write leaves it at its end, and again
// afterwards, so that the caller can read the same stream from the start.
std::vector<uint8_t> StreamBytes(LHandleStream& s)
{
    std::vector<uint8_t> b(static_cast<size_t>(s.GetLength()));
    s.SetPosition(0);
    s.ReadBlock(b.data(), static_cast<int32_t>(b.size()));
    s.SetPosition(0);
    return b;
}

} // namespace

TEST(COutlineContour, EmptyContourAndBounds)
{
    // With no points the bounds keep their starting values, left and top at the maximum and right
    // and bottom at -2147483647, and the result is false.
    COutlineContour c;
    EXPECT_EQ(c.GetUnitsPerEm(), 1000.0);
    PixRect r;
    EXPECT_FALSE(c.GetBounds(r));
    EXPECT_EQ(r.left, INT_MAX);
    EXPECT_EQ(r.top, INT_MAX);
    EXPECT_EQ(r.right, static_cast<int32_t>(0x80000001));
    EXPECT_EQ(r.bottom, static_cast<int32_t>(0x80000001));

    // Curve controls outside the end points do not count.
    AddPoint(c, kOutlineMove, 0, 0);
    // The end point (100, 0) comes first, then the controls. Counting the controls would widen the
    // box to -50..150 by 0..300.
    SIntPoint curve[3] = {{100, 0}, {-50, 300}, {150, 300}};
    c.AddSegment(kOutlineCurve, curve);
    ASSERT_TRUE(c.GetBounds(r));
    EXPECT_EQ(r, (PixRect{0, 0, 100, 0}));
    int32_t contours = 0, points = 0;
    EXPECT_TRUE(c.CountContours(contours, points));
    EXPECT_EQ(contours, 1);
    EXPECT_EQ(points, 4);
}

TEST(COutlineContour, StreamFormBytes)
{
    COutlineContour empty;
    LHandleStream s;
    empty.Write(s);
    // An empty contour still writes its 8-byte units per em and 4-byte count.
    EXPECT_EQ(s.GetLength(), 12);

    COutlineContour c = Square(-1, 2, 300, 70000);
    c.SetUnitsPerEm(2048);
    for (bool swap : {false, true}) {
        LHandleStream out;
        out.SetSwapBytes(swap);
        c.Write(out);
        std::vector<uint8_t> b = StreamBytes(out);
        // Each item takes 10 bytes: type, reserved byte, and x and y of four bytes each, so four
        // points add 40.
        ASSERT_EQ(b.size(), 12u + 40u);
        double upem = 0;
        std::memcpy(&upem, b.data(), 8); // raw double, never swapped
        EXPECT_EQ(upem, 2048.0);
        std::vector<uint8_t> count = swap ? std::vector<uint8_t>{0, 0, 0, 4} : std::vector<uint8_t>{4, 0, 0, 0};
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + 8, b.begin() + 12), count);
        // First item: type 0, reserved 0, x = -1, y = 2, little-endian whatever the flag.
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + 12, b.begin() + 22),
                  (std::vector<uint8_t>{0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}));
        COutlineContour back;
        // StreamBytes left the stream at position 0, and its swap flag is still the one used for
        // writing, which the count needs.
        back.Read(out);
        EXPECT_EQ(back.GetUnitsPerEm(), 2048.0);
        ASSERT_EQ(back.GetPointCount(), 4);
        EXPECT_EQ(back.Points()[2].y, 70000);
        EXPECT_EQ(back.Points()[3].type, kOutlineLine);
    }
}

TEST(COutlineContour, StreamReadRejectsCutRecordsWithoutChange)
{
    COutlineContour c = Square(0, 0, 10, 10);
    LHandleStream out;
    c.Write(out);
    std::vector<uint8_t> b = StreamBytes(out);
    // The full stream has 52 bytes. Setting byte 11, the high byte of the unswapped count, to 0x40
    // claims 0x40000004 items, and nine bytes leave only one byte of the count.
    struct { const char* what; std::vector<uint8_t> bytes; } cases[] = {
        {"items cut short", std::vector<uint8_t>(b.begin(), b.end() - 3)},
        {"count far beyond the data", [&] { auto v = b; v[11] = 0x40; return v; }()},
        {"no count", std::vector<uint8_t>(b.begin(), b.begin() + 9)},
    };
    for (auto& k : cases) {
        LHandleStream in;
        in.WriteBlock(k.bytes.data(), static_cast<int32_t>(k.bytes.size()));
        in.SetPosition(0);
        // This contour also has four points, but point 1 has x = 5 where the stream holds 10, so a
        // partly applied read would be noticed.
        COutlineContour target = Square(1, 1, 5, 5);
        bool threw = false;
        try {
            target.Read(in);
        } catch (int16_t e) {
            threw = true;
            EXPECT_EQ(e, kErrRead);
        }
        EXPECT_TRUE(threw) << k.what;
        EXPECT_EQ(target.GetPointCount(), 4) << k.what;
        EXPECT_EQ(target.Points()[1].x, 5) << k.what;
    }
}

TEST(COutlineContour, ByteStreamForm)
{
    COutlineContour c = Square(-5, 0, 2000, 1);
    c.SetUnitsPerEm(1000.123456);
    BYTESTREAM s;
    s.Allocate(16);
    // The 16 bytes allocated are only a start; the stream must be allowed to grow as the contour
    // is written.
    s.growable = 1;
    c.WriteToByteStream(s);
    BYTESTREAM in;
    in.Attach(s.start, s.Tell());
    COutlineContour back;
    ASSERT_TRUE(back.ReadFromByteStream(in));
    // 1000.123456 is rounded and not cut at the fourth decimal, which would give 1000.1234.
    EXPECT_DOUBLE_EQ(back.GetUnitsPerEm(), 1000.1235); // four decimals kept
    ASSERT_EQ(back.GetPointCount(), 4);
    EXPECT_EQ(back.Points()[1].x, 2000);
    EXPECT_EQ(back.Points()[0].x, -5);

    // A short stream gives zero items; an impossible count is refused.
    BYTESTREAM cut;
    cut.Attach(s.start, s.Tell() - 2);
    ASSERT_TRUE(back.ReadFromByteStream(cut));
    EXPECT_EQ(back.Points()[3].type, kOutlineLine);
    // The last y was written as 1, so the zero here comes from the missing bytes.
    EXPECT_EQ(back.Points()[3].y, 0);
    const uint8_t hostile[] = {255, 0x10, 0, 0, 0, 139};
    BYTESTREAM h;
    h.Attach(hostile, sizeof hostile);
    EXPECT_FALSE(back.ReadFromByteStream(h));
    // A refused count empties the contour, dropping the four points of the previous read, whereas
    // Read leaves its target as it was.
    EXPECT_EQ(back.GetPointCount(), 0);
}

// Doubling 1 about 0.5 gives 1.5, which becomes 1, and doubling 0 gives -0.5, which becomes -1, so
// halves go towards negative infinity. The slant row differs: -100 * sin(0.3) is about -29.55 and
// is expected as -29, cut towards zero.
TEST(COutlineContour, GeometryRoundsHalvesDown)
{
    struct Case
    {
        const char* what;
        void (*apply)(COutlineContour&);
        SIntPoint in, out;
    } cases[] = {
        {"scale (2, 2) about (0.5, 0.5)", [](COutlineContour& c) { c.Scale(2, 2, 0.5, 0.5); }, {1, 1}, {1, 1}},
        {"scale (2, 2) about (0.5, 0.5), origin", [](COutlineContour& c) { c.Scale(2, 2, 0.5, 0.5); }, {0, 0}, {-1, -1}},
        {"rotate pi/2", [](COutlineContour& c) { c.Rotate(M_PI / 2, 0, 0); }, {100, 0}, {0, -100}},
        {"slant 0.3 about 0", [](COutlineContour& c) { c.Slant(0.3, 0); },
         {0, 100}, {static_cast<int32_t>(-100 * std::sin(0.3)), 100}},
        {"slant keeps the base line", [](COutlineContour& c) { c.Slant(0.3, 7); }, {40, 7}, {40, 7}},
        {"offset", [](COutlineContour& c) { c.Offset(-3, 9); }, {1, 1}, {-2, 10}},
    };
    for (const Case& k : cases) {
        COutlineContour c;
        AddPoint(c, kOutlineMove, k.in.x, k.in.y);
        k.apply(c);
        EXPECT_EQ(c.Points()[0].x, k.out.x) << k.what;
        EXPECT_EQ(c.Points()[0].y, k.out.y) << k.what;
    }

    // An empty contour has no bounds to take a centre from, so both calls must leave it empty.
    COutlineContour empty;
    empty.FlipInBounds(true, true);
    empty.RotateInBounds(1.0);
    EXPECT_TRUE(empty.IsEmpty());
    COutlineContour sq = Square(0, 0, 10, 20);
    // A fifth point off the centre shows the mirroring: in the box 0..10, x = 3 goes to 0 + 10 - 3
    // = 7, while y stays.
    AddPoint(sq, kOutlineLine, 3, 5);
    sq.FlipInBounds(true, false);
    EXPECT_EQ(sq.Points()[4].x, 7);
    EXPECT_EQ(sq.Points()[4].y, 5);
}

TEST(COutlineContour, EngineNodeExchange)
{
    COutlineContour c;
    AddPoint(c, kOutlineMove, 0, 0);
    SIntPoint curve[3] = {{1000, 0}, {250, -501}, {750, 499}};
    c.AddSegment(kOutlineCurve, curve);
    AddPoint(c, kOutlineOffCurve, 500, 1000);
    CONTOUR target(1);
    c.ToCONTOUR(&target, 2048, true);
    // Five points become three nodes, since a curve node holds its end point and both controls;
    // index 0 of GetPoint is the end point.
    ASSERT_EQ(target.count, 3);
    EXPECT_EQ(target.GetNode(1)[0], NODE_CURVE);
    SPOINT p = Node::GetPoint(target.GetNode(1), 1, 0, 0);
    EXPECT_EQ(p.x, 2048);
    SPOINT c1 = Node::GetPoint(target.GetNode(1), 1, 1, 0);
    EXPECT_EQ(c1.x, 512);  // 250 * 2.048
    EXPECT_EQ(c1.y, -1026); // -501 * 2.048 = -1026.048
    SPOINT c2 = Node::GetPoint(target.GetNode(1), 1, 2, 0);
    EXPECT_EQ(c2.y, 1022); // 499 * 2.048 = 1021.952
    EXPECT_EQ(target.GetNode(2)[0], NODE_QCURVE);

    GLYPH g(1);
    g.AppendNodesFrom(&target, 0, 3);
    COutlineContour back;
    // The units per em given here match the nodes, so coordinates come back unscaled: 512 and not
    // the original 250.
    EXPECT_EQ(back.SetFromCONTOUR(&g, 2048.0), 0);
    EXPECT_EQ(back.GetUnitsPerEm(), 2048.0);
    ASSERT_EQ(back.GetPointCount(), 5);
    EXPECT_EQ(back.Points()[1].type, kOutlineCurve);
    EXPECT_EQ(back.Points()[2].x, 512);
    EXPECT_EQ(back.Points()[4].type, kOutlineOffCurve);

    // Units per em 0 give no scale onto the target: nothing is written.
    COutlineContour noScale(0.0);
    AddPoint(noScale, kOutlineMove, 5, 5);
    CONTOUR untouched(1);
    noScale.ToCONTOUR(&untouched, 1000, true);
    EXPECT_EQ(untouched.count, 0);

    GLYPH empty(1);
    COutlineContour none;
    none.SetFromCONTOUR(&empty, 500.0);
    EXPECT_EQ(none.GetPointCount(), 0);
    // Units per em are taken over even when the glyph has no nodes.
    EXPECT_EQ(none.GetUnitsPerEm(), 500.0);
}

TEST(COutlineContour, FitIntoRectKeepsWholeSubContoursInsideTheCell)
{
    // Units per em 100 at 10 pixels per em: 10 units a pixel. The cell
    // (0, 0, 2, 2) grown by a pixel spans -10..30, accepted -11..31.
    COutlineContour c = Square(-11, -11, 31, 31);
    COutlineContour out1 = Square(-12, 0, 10, 10);
    c.SetUnitsPerEm(100);
    out1.SetUnitsPerEm(100);
    c.Append(out1);
    COutlineContour* fit = c.FitIntoRect(10, PixRect{0, 0, 2, 2}, 20, 0, 0, true, 1000);
    ASSERT_NE(fit, nullptr);
    // The second square starts at -12, one unit beyond the accepted -11, so it is dropped whole
    // and not clipped.
    EXPECT_EQ(fit->GetPointCount(), 4);
    EXPECT_EQ(fit->GetUnitsPerEm(), 1000.0);
    // k = (10 / 20) / (100 / 1000) = 5; y flipped.
    EXPECT_EQ(fit->Points()[2].x, 155);
    EXPECT_EQ(fit->Points()[2].y, -155);
    delete fit;
    // This cell covers 500..520 units, far from both squares, so nothing is kept and the result is
    // null. A contour that is returned belongs to the caller.
    EXPECT_EQ(c.FitIntoRect(10, PixRect{50, 50, 52, 52}, 20, 0, 0, false, 1000), nullptr);
}

TEST(COutlinesArray, AssignMakesIndependentCopies)
{
    COutlinesArray a;
    for (int i = 0; i < 3; ++i)
        a.Append(new COutlineContour(Square(0, 0, i + 1, i + 1)));
    COutlinesArray b;
    // The element already in b must be replaced, so the count after Assign is 3 and not 4.
    b.Append(new COutlineContour());
    b.Assign(a);
    ASSERT_EQ(b.Count(), 3);
    EXPECT_NE(b[1], a[1]);
    a[1]->Offset(100, 0);
    // The second square ends at x = 2; a shared contour would show 102 after the offset.
    EXPECT_EQ(b[1]->Points()[1].x, 2);
}
