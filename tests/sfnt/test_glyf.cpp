// Glyph outlines: flag encoding, coordinates, composites and their flattening.
#include "SfntTestUtil.h"
#include "TableIO.h"

#include "sfnt/glyfTABLE.h"
#include "sfnt/headTABLE.h"

#include <gtest/gtest.h>

using namespace sfnttest;

namespace {

// Checks how glyph records become bytes and points again, using small glyphs built by hand so that
// single flag bytes, coordinates and error codes can be predicted. WriteGlyph and ReadGlyph form a
// round trip through memory streams, and FlagsAt finds the flag bytes in the result. The tests on
// flattening place their glyphs in a TTF, because a composite names its parts by glyph index and
// needs the font to find them; that index follows the order of the AddGlyph calls, starting at 0.
std::vector<uint8_t> WriteGlyph(TTGLYPH& g)
{
    TTF_FILE_RAM out(64);
    g.WriteTo(&out);
    return std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.Size());
}

// In a font the loca table supplies dataLength. A glyph standing alone must be given it before
// ReadFrom, or the reader would not know where the record ends.
std::unique_ptr<TTGLYPH> ReadGlyph(const std::vector<uint8_t>& bytes, TTF_FILE_RAM& in)
{
    auto g = std::make_unique<TTGLYPH>();
    g->dataLength = static_cast<uint32_t>(bytes.size());
    g->ReadFrom(&in);
    return g;
}

// Offset of the first flag byte of a simple glyph.
size_t FlagsAt(const std::vector<uint8_t>& b)
{
    // Ten header bytes hold the contour count and the bounds; then come 2 bytes for each contour
    // end, a 2-byte instruction length and the instructions. One contour without instructions puts
    // the flags at 12 + 2 + 0 = 14.
    size_t contours = BE16(b, 0);
    size_t insn = BE16(b, 10 + 2 * contours);
    return 12 + 2 * contours + insn;
}

} // namespace

TEST(SfntGlyf, RepeatedFlagsAndDeltaSizes)
{
    TTGLYPH g;
    // three equal flags, then a 300-unit step right and a 255-unit step left
    TTPoint pts[5] = {{1, 10, 10}, {1, 20, 20}, {1, 30, 30}, {1, 330, 30}, {1, 75, 30}};
    g.AddContour(pts, 5);
    g.ComputeBounds();
    auto b = WriteGlyph(g);
    // Records are padded to 4 bytes. Here 14 bytes lead up to the flags, then come 4 flag bytes, 6
    // bytes of x and 3 of y: 27, padded to 28.
    EXPECT_EQ(b.size() % 4, 0u);
    size_t f = FlagsAt(b);
    // The first three points each step by +10 in x and y. Together with a short bit, the "same"
    // bit means that the byte is positive.
    EXPECT_EQ(b[f], kOnCurve | kXShort | kYShort | kXSame | kYSame | kRepeat);
    // Counts the further points that share the flag: one plus 2 repeats covers three points.
    EXPECT_EQ(b[f + 1], 2);
    // Without the short bit, "same" means a step of 0 that takes no bytes. A step of 300 is beyond
    // the 255 a single byte can hold, so x needs a word.
    EXPECT_EQ(b[f + 2], kOnCurve | kYSame);           // 16-bit x, y unchanged
    // 75 - 330 = -255, the largest step a byte can hold; the sign lies in the cleared kXSame bit.
    EXPECT_EQ(b[f + 3], kOnCurve | kXShort | kYSame); // short x, negative
    TTF_FILE_RAM in(static_cast<const void*>(b.data()), static_cast<int64_t>(b.size()));
    auto back = ReadGlyph(b, in);
    ASSERT_EQ(back->GetError(), 0);
    ASSERT_EQ(back->GetPointArray().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(back->GetPointArray()[static_cast<size_t>(i)].x, pts[i].x);
        EXPECT_EQ(back->GetPointArray()[static_cast<size_t>(i)].y, pts[i].y);
    }
    EXPECT_EQ(back->xMin, 10);
    EXPECT_EQ(back->xMax, 330);
}

TEST(SfntGlyf, LongRunsOfEqualFlagsAreSplitAt255Repeats)
{
    TTGLYPH g;
    std::vector<TTPoint> pts(600, TTPoint{1, 0, 0});
    g.AddContour(pts.data(), 600);
    auto b = WriteGlyph(g);
    size_t f = FlagsAt(b);
    uint8_t flag = kOnCurve | kXSame | kYSame;
    // One flag with 255 repeats covers 256 points, so 600 splits into 256 + 256 + 88, and the last
    // run needs 87 repeats.
    std::vector<uint8_t> expected = {static_cast<uint8_t>(flag | kRepeat), 255, static_cast<uint8_t>(flag | kRepeat),
                                     255, static_cast<uint8_t>(flag | kRepeat), 87};
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(f), b.begin() + static_cast<std::ptrdiff_t>(f) + 6),
              expected);
    TTF_FILE_RAM in(static_cast<const void*>(b.data()), static_cast<int64_t>(b.size()));
    auto back = ReadGlyph(b, in);
    EXPECT_EQ(back->GetError(), 0);
    EXPECT_EQ(back->GetPointCount(), 600);
}

TEST(SfntGlyf, ContourlessGlyphWithInstructionsIsSimple)
{
    // With a contour count of 0 there are no contour ends, so the instruction length of 2 directly
    // follows the ten header bytes.
    std::vector<uint8_t> b = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0xB0, 0x01};
    TTF_FILE_RAM in(static_cast<const void*>(b.data()), static_cast<int64_t>(b.size()));
    auto g = ReadGlyph(b, in);
    EXPECT_EQ(g->GetError(), 0);
    EXPECT_EQ(g->GetKind(), kGlyphSimple);
    EXPECT_EQ(g->GetPointCount(), 0);
    EXPECT_EQ(g->GetInstructions(), (std::vector<uint8_t>{0xB0, 0x01}));
}

TEST(SfntGlyf, HostileGlyphsAreRefused)
{
    // The expected codes also fix the order of the checks. The first record stops after its
    // header, yet its bounds (xMin 10, xMax 5) are what is reported. The third lacks its flags as
    // well, but the ends 3 and 1 are refused first. In the fourth, a contour count of -1 marks a
    // composite whose data stops before the component's arguments. The last has no contour ends,
    // and still 0x3E81 is refused as out of range.
    struct Case {
        std::vector<uint8_t> bytes;
        int32_t error;
    } cases[] = {
        {{0, 1, 0, 10, 0, 0, 0, 5, 0, 5}, kTTErrRange},            // xMax below xMin
        {{0, 1, 0, 0, 0, 0, 0, 5, 0, 5, 0, 3, 0, 0}, kTTErrShortRead}, // flags missing
        {{0, 2, 0, 0, 0, 0, 0, 5, 0, 5, 0, 3, 0, 1, 0, 0}, kTTErrRange}, // contour ends going back
        {{0xFF, 0xFF, 0, 0, 0, 0, 0, 5, 0, 5, 0, 0x20, 0, 1}, kTTErrShortRead}, // components cut short
        {{0x3E, 0x81, 0, 0, 0, 0, 0, 5, 0, 5}, kTTErrRange},       // 16,001 contours
    };
    for (auto& c : cases) {
        TTF_FILE_RAM in(static_cast<const void*>(c.bytes.data()), static_cast<int64_t>(c.bytes.size()));
        auto g = ReadGlyph(c.bytes, in);
        EXPECT_EQ(g->GetError(), c.error);
    }
}

TEST(SfntGlyf, CoordinatesDecodeToTheGlyphsLastByte)
{
    // Two points: x 256 (word) then +5 (byte); y -2 then +3 (words), the
    // last coordinate ending with the glyph's last byte.
    const std::vector<uint8_t> b = {0, 1, 0, 0, 0xFF, 0xFE, 1, 5, 0, 1, 0, 1, 0, 0,
                                    kOnCurve, kOnCurve | kXShort | kXSame, 0x01, 0x00, 5, 0xFF, 0xFE, 0x00, 0x03};
    TTSimpleOutline out;
    // Arrays reused from an earlier glyph hold nothing of it afterwards.
    out.points.assign(7, TTPoint{kRepeat, 99, 99});
    ASSERT_EQ(DecodeSimpleGlyph(b.data(), b.size(), 1, out), kTTErrNone);
    ASSERT_EQ(out.points.size(), 2u);
    EXPECT_EQ(out.points[0].x, 256);
    EXPECT_EQ(out.points[1].x, 261);
    EXPECT_EQ(out.points[0].y, -2);
    // Coordinates are stored as steps from the previous point, so -2 + 3 gives 1, just as 256 + 5
    // gives 261 in x.
    EXPECT_EQ(out.points[1].y, 1);
    EXPECT_EQ(out.points[1].flags, uint32_t{kOnCurve | kXShort | kXSame});
    EXPECT_EQ(out.contourEnds, (std::vector<uint16_t>{1}));
    // One byte less: the last coordinate is not there.
    EXPECT_EQ(DecodeSimpleGlyph(b.data(), b.size() - 1, 1, out), kTTErrShortRead);
    // The loaded glyph reads the same points.
    TTF_FILE_RAM in(static_cast<const void*>(b.data()), static_cast<int64_t>(b.size()));
    auto g = ReadGlyph(b, in);
    ASSERT_EQ(g->GetError(), 0);
    ASSERT_EQ(g->GetPointArray().size(), 2u);
    EXPECT_EQ(g->GetPointArray()[1].x, 261);
    EXPECT_EQ(g->GetPointArray()[1].y, 1);
}

TEST(SfntGlyf, CompositeKeepsTransformAndOffsetFlags)
{
    TTGLYPH g(kGlyphComposite, 0, 0, 0, 0);
    TTComponent a;
    a.flags = kArgsAreXY | kHaveTwoByTwo | kScaledOffset | kUseMyMetrics | kMoreComponents | 0x8000;
    a.glyphIndex = 3;
    a.argument1 = 5;
    a.argument2 = -7;
    // Scales are 2.14 fixed point: 0x4000 is 1.0, 0x2000 is 0.5 and 0x1000 is 0.25. The four
    // entries all differ, so a mix-up of their order would show.
    a.xscale = 0x4000;
    a.scale01 = 0x1000;
    a.scale10 = -0x1000;
    a.yscale = 0x2000;
    TTComponent b;
    b.flags = kArgsAreXY | kUnscaledOffset;
    b.glyphIndex = 4;
    b.argument1 = 300; // does not fit a byte: written as words
    b.argument2 = 1;
    g.AddComponent(a);
    g.AddComponent(b);
    auto bytes = WriteGlyph(g);
    TTF_FILE_RAM in(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    auto back = ReadGlyph(bytes, in);
    ASSERT_EQ(back->GetError(), 0);
    ASSERT_EQ(back->GetComponents().size(), 2u);
    const TTComponent& x = back->GetComponents()[0];
    const TTComponent& y = back->GetComponents()[1];
    // Bit 0x8000 does not survive the round trip. kArgsAreWords is absent because 5 and -7 both
    // fit a signed byte.
    EXPECT_EQ(x.flags, static_cast<uint32_t>(kArgsAreXY | kHaveTwoByTwo | kScaledOffset | kUseMyMetrics | kMoreComponents));
    EXPECT_EQ(x.scale01, 0x1000);
    EXPECT_EQ(x.scale10, -0x1000);
    EXPECT_EQ(x.yscale, 0x2000);
    EXPECT_EQ(x.argument2, -7);
    EXPECT_TRUE(y.flags & kUnscaledOffset);
    // The flag was not set on b; the writer added it on account of the 300.
    EXPECT_TRUE(y.flags & kArgsAreWords);
    EXPECT_EQ(y.argument1, 300);
}

TEST(SfntGlyf, FlatteningTransformsReversesAndSurvivesCycles)
{
    TTF font;
    TTGLYPH* base = font.AddGlyph("base", TTGlyphValues{});
    TTPoint tri[3] = {{1, 0, 0}, {1, 100, 0}, {1, 0, 50}};
    base->AddContour(tri, 3);
    TTGLYPH* mirror = font.AddGlyph("mirror", TTGlyphValues{});
    TTComponent m;
    m.flags = kArgsAreXY | kHaveXYScale;
    m.glyphIndex = 0;
    m.argument1 = 10;
    m.argument2 = 20;
    m.xscale = static_cast<int16_t>(-0x4000);
    m.yscale = 0x4000;
    mirror->AddComponent(m);
    std::vector<TTPoint> pts;
    std::vector<uint16_t> ends;
    ASSERT_TRUE(mirror->FlattenOutline(pts, ends));
    // A scale of -1.0 in x turns each point into (10 - x, 20 + y), giving (10, 20), (-90, 20) and
    // (10, 70). Mirroring flips the direction in which a contour runs, and reversing the points
    // restores it.
    ASSERT_EQ(pts.size(), 3u);
    // x mirrored and shifted, order reversed
    EXPECT_EQ(pts[0].x, 10);
    EXPECT_EQ(pts[0].y, 70);
    EXPECT_EQ(pts[1].x, -90);
    EXPECT_EQ(pts[1].y, 20);
    EXPECT_EQ(pts[2].x, 10);
    EXPECT_EQ(pts[2].y, 20);
    // two composites that refer to each other
    TTGLYPH* c1 = font.AddGlyph("c1", TTGlyphValues{});
    TTGLYPH* c2 = font.AddGlyph("c2", TTGlyphValues{});
    TTComponent r;
    r.flags = kArgsAreXY;
    // The glyphs are base 0, mirror 1, c1 2 and c2 3, so c1 refers to c2 and c2 back to c1.
    r.glyphIndex = 3;
    c1->AddComponent(r);
    r.glyphIndex = 2;
    c2->AddComponent(r);
    // Both vectors still hold the mirrored triangle, so the empty result also shows that old
    // contents are dropped.
    c1->FlattenOutline(pts, ends);
    EXPECT_TRUE(pts.empty());
    EXPECT_LE(font.GetGlyf()->GetComponentDepth(2), static_cast<uint32_t>(kMaxComponentDepth + 2));
    c1->ComputeBounds();
    EXPECT_EQ(c1->xMax, 0);
}

TEST(SfntGlyf, ScaleRoundsHalvesAwayFromZero)
{
    uint16_t keep = TTGLYPH::TargetUnitsPerEm;
    // This member is static and applies to all glyphs, which is why the old value is put back at
    // the end.
    TTGLYPH::TargetUnitsPerEm = 1000;
    EXPECT_EQ(TTGLYPH::Scale(1024, 2048), 500);
    // -1 * 1000 / 2048 is about -0.49 and becomes 0; rounding down would give -1.
    EXPECT_EQ(TTGLYPH::Scale(-1, 2048), 0);
    EXPECT_EQ(TTGLYPH::Scale(-1024, 2048), -500);
    EXPECT_EQ(TTGLYPH::Scale(77, 1000), 77);
    TTGLYPH g;
    TTPoint p[2] = {{1, 1024, 2048}, {0, 0, 0}};
    g.AddContour(p, 2);
    g.unitsPerEm = 2048;
    g.ComputeBounds();
    g.leftSideBearing = 0;
    TTPoint out[2];
    EXPECT_EQ(g.GetPoints(out, 2), 2);
    EXPECT_EQ(out[0].x, 500);
    EXPECT_EQ(out[0].y, 1000);
    EXPECT_EQ(out[1].flags & 0xFF, 0u);
    // There are two points and room for one: the result is 0, not a partial count.
    EXPECT_EQ(g.GetPoints(out, 1), 0);
    TTGLYPH::TargetUnitsPerEm = keep;
}

TEST(SfntGlyf, WideDeepCompositesStayBounded)
{
    // 30 levels of 30 references each would be 30^30 resolutions without a bound
    TTF font;
    TTGLYPH* leaf = font.AddGlyph("leaf", TTGlyphValues{});
    TTPoint p[1] = {{1, 1, 1}};
    leaf->AddContour(p, 1);
    for (int level = 1; level <= 30; ++level) {
        TTGLYPH* g = font.AddGlyph("c", TTGlyphValues{});
        for (int k = 0; k < 30; ++k) {
            TTComponent c;
            c.flags = kArgsAreXY;
            // The leaf is glyph 0, so a composite's level equals its own index and its references
            // go to the glyph just before it.
            c.glyphIndex = static_cast<uint16_t>(level - 1);
            g->AddComponent(c);
        }
    }
    TTGLYPH* top = font.GetGlyph(30);
    std::vector<TTPoint> pts;
    std::vector<uint16_t> ends;
    top->FlattenOutline(pts, ends);
    // Contour ends are 16-bit point indices, which limits how large a flattened outline can get.
    EXPECT_LE(pts.size(), 0xFFFFu);
    top->ComputeBounds();
    EXPECT_LE(font.GetGlyf()->GetPointCount(30), kMaxComponentVisits);
    // Thirty levels of composites plus the leaf make 31.
    EXPECT_LE(font.GetGlyf()->GetComponentDepth(30), 31u);
    // No result is checked; the call just has to return for a font this deeply nested.
    font.GetMaxp()->UpdateLimits();
}
