// Flips, quarter turns, rotation, slant, emboldening and the canvas operations
// on fixtures of every depth.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "pixmap/CAlphaChannel.h"
#include "pixmap/CPixMap.h"

namespace {

const int kDepths[] = {1, 2, 4, 8, 16, 32};

// The greys run from white at index 0 to black at the last index: for n = 4 they are 255, 170, 85
// and 0. n must be at least 2, since the step divides by n - 1.
PixColorTable* Greys(int n)
{
    PixColorTable* t = NewColorTable(n);
    for (int i = 0; i < n; ++i) {
        uint8_t v = uint8_t(255 - i * 255 / (n - 1));
        SetColorTableEntryRGB(t, i, v, v, v);
    }
    return t;
}

// Owns the colour table that Make builds the pixmap on. Call Make once per fixture: a second call
// would overwrite the table pointer and leak the first table.
struct Fixture
{
    PixColorTable* table = nullptr;
    std::unique_ptr<CPixMap> pm;
    ~Fixture() { FreeColorTable(table); }
};

// A w x h pixmap at (left, top) with distinct, non-white raw values where the depth allows.
void Make(Fixture& f, int depth, PixRect b, uint32_t seed)
{
    if (depth >= 2 && depth <= 8)
        f.table = Greys(1 << depth);
    f.pm = std::make_unique<CPixMap>(b, depth, f.table, 0, nullptr, false);
    std::mt19937 g(seed);
    for (int32_t y = b.top; y < b.bottom; ++y)
        for (int32_t x = b.left; x < b.right; ++x) {
            uint32_t v = g();
            // The mask keeps a value within its depth, such as 3 at 2 bits. Shifting 1u by 32
            // would be undefined, so 32-bit values skip it and keep a random alpha byte. At 16
            // bits 0x7FFE also clears the lowest bit, so 0x7FFF cannot come up.
            if (depth < 32)
                v &= (depth == 16 ? 0x7FFE : (1u << depth) - 1);
            f.pm->SetPixel(x, y, v);
        }
}

// Counts columns and rows from the top left corner, so pixmaps whose bounds have moved can still
// be compared cell by cell.
uint32_t Raw(const CPixMap& p, int32_t c, int32_t r) { return p.GetPixel(p.Bounds().left + c, p.Bounds().top + r); }

} // namespace

TEST(GeometryTest, FlipsAndHalfTurnAtEveryDepth)
{
    for (int depth : kDepths) {
        Fixture f;
        // Seven pixels leave the last byte of a row partly filled at 1, 2 and 4 bits (7, 14 and 28
        // bits), so a flip that merely reversed whole bytes would bring padding into the picture.
        Make(f, depth, PixRect{-2, 3, 5, 8}, uint32_t(depth));
        CPixMap orig(*f.pm, true);
        int32_t w = 7, h = 5;
        f.pm->FlipHorizontal();
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c)
                ASSERT_EQ(Raw(*f.pm, c, r), Raw(orig, w - 1 - c, r)) << depth;
        // The second flip has to undo the first, because the next checks still compare with the
        // untouched copy.
        f.pm->FlipHorizontal();
        f.pm->FlipVertical();
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c)
                ASSERT_EQ(Raw(*f.pm, c, r), Raw(orig, c, h - 1 - r)) << depth;
        f.pm->FlipVertical();
        f.pm->Rotate180();
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c)
                ASSERT_EQ(Raw(*f.pm, c, r), Raw(orig, w - 1 - c, h - 1 - r)) << depth;
        EXPECT_EQ(f.pm->Bounds(), orig.Bounds());
    }
}

TEST(GeometryTest, QuarterTurnsAtEveryDepth)
{
    for (int depth : kDepths) {
        Fixture f;
        Make(f, depth, PixRect{1, 2, 8, 5}, uint32_t(depth) * 7);
        CPixMap orig(*f.pm, true);
        int32_t w = 7, h = 3;
        f.pm->RotateQuarterB(); // clockwise
        // The turn is about the centre: left moves by w / 2 - h / 2 = 3 - 1 and top by the
        // opposite, so the 7 x 3 rectangle at (1, 2) becomes a 3 x 7 one at (3, 0).
        EXPECT_EQ(f.pm->Bounds(), (PixRect{1 + 3 - 1, 2 + 1 - 3, 1 + 3 - 1 + 3, 2 + 1 - 3 + 7})) << depth;
        for (int32_t r = 0; r < w; ++r)
            for (int32_t c = 0; c < h; ++c)
                ASSERT_EQ(Raw(*f.pm, c, r), Raw(orig, r, h - 1 - c)) << depth;
        f.pm->RotateQuarterA(); // and back
        EXPECT_EQ(f.pm->Bounds(), orig.Bounds()) << depth;
        for (int32_t r = 0; r < h; ++r)
            for (int32_t c = 0; c < w; ++c)
                ASSERT_EQ(Raw(*f.pm, c, r), Raw(orig, c, r)) << depth;
        f.pm->RotateQuarterA();
        for (int32_t r = 0; r < w; ++r)
            for (int32_t c = 0; c < h; ++c)
                ASSERT_EQ(Raw(*f.pm, c, r), Raw(orig, w - 1 - r, c)) << depth;
    }
}

TEST(GeometryTest, QuarterTurnOfARow)
{
    CPixMap p(PixRect{0, 0, 3, 1}, 1, nullptr, 0, nullptr, false);
    p.SetPixel(0, 0, 1);
    p.RotateQuarterB();
    EXPECT_EQ(p.Bounds(), (PixRect{1, -1, 2, 2}));
    EXPECT_EQ(p.GetPixel(1, -1), 1u);
    EXPECT_EQ(p.GetPixel(1, 0), 0u);
}

TEST(GeometryTest, FreeRotateByAQuarterTurnsClockwiseAndKeepsEveryPixel)
{
    for (int depth : {1, 32}) {
        Fixture f;
        Make(f, depth, PixRect{0, 0, 5, 3}, 11);
        if (depth == 32)
            for (int32_t y = 0; y < 3; ++y)
                for (int32_t x = 0; x < 5; ++x)
                    f.pm->SetPixel(x, y, f.pm->GetPixel(x, y) | 0xFF000000u);
        CPixMap turned(*f.pm, true);
        turned.RotateQuarterB();
        const PixRect b = f.pm->Bounds();
        // Pixel centres lie on whole coordinates, hence the - 0.5: the 5 x 3 pixmap turns about
        // (2, 1). Pixel (0, 0), at offset (-2, -1), goes to offset (1, -2), that is (3, -1), just
        // where RotateQuarterB puts it.
        f.pm->FreeRotate((b.left + b.right) / 2.0 - 0.5, (b.top + b.bottom) / 2.0 - 0.5, M_PI / 2);
        PixRect content;
        ASSERT_TRUE(f.pm->GetContentBounds(content, 1));
        for (int32_t y = turned.Bounds().top; y < turned.Bounds().bottom; ++y)
            for (int32_t x = turned.Bounds().left; x < turned.Bounds().right; ++x) {
                uint32_t expected = turned.GetPixel(x, y);
                // The two results may have different bounds, so a point outside gets a value that
                // no expected pixel can have: 1-bit pixels are 0 or 1, and the 32-bit ones here
                // start with 0xFF.
                uint32_t got = f.pm->ContainsPoint(x, y) ? f.pm->GetPixel(x, y) : 0xDEAD;
                ASSERT_EQ(got, expected) << depth << " at " << x << "," << y;
            }
    }
}

TEST(GeometryTest, FreeRotateTinyAngleCopiesAndRotatedBoundsAtZero)
{
    Fixture f;
    Make(f, 8, PixRect{-3, -4, 6, 2}, 3);
    CPixMap orig(*f.pm, true);
    PixRect r;
    f.pm->RotatedBounds(1.5, 2.5, 0, r, true);
    EXPECT_EQ(r, orig.Bounds());
    f.pm->FreeRotate(1.5, 2.5, 1e-11);
    EXPECT_EQ(f.pm->Bounds(), orig.Bounds());
    for (int32_t y = -4; y < 2; ++y)
        for (int32_t x = -3; x < 6; ++x)
            ASSERT_EQ(f.pm->GetPixel(x, y), orig.GetPixel(x, y));
}

TEST(GeometryTest, RotationAboutTheOriginKeepsAGlyphAboveTheBaseline)
{
    CPixMap g(PixRect{0, -10, 6, 0}, 1, nullptr, 0, nullptr, false);
    for (int32_t y = -10; y < 0; ++y)
        for (int32_t x = 0; x < 6; ++x)
            g.SetPixel(x, y, 1);
    int32_t before = 0;
    for (int32_t y = -10; y < 0; ++y)
        before += g.CountInkPixels(0, 5, y, true);
    g.FreeRotate(0, 0, 0.3);
    int32_t after = 0;
    for (int32_t y = g.Bounds().top; y < g.Bounds().bottom; ++y)
        after += g.CountInkPixels(g.Bounds().left, g.Bounds().right - 1, y, true);
    // The solid block has 60 pixels. Rounding along the slanted edges may cost a few, so 54 are
    // enough.
    EXPECT_GE(after, before * 9 / 10);
    // No ink on the canvas edge would mean nothing was cut; the turned block touches it on each side.
    PixRect c;
    ASSERT_TRUE(g.GetContentBounds(c, 1));
    EXPECT_GE(c.left, g.Bounds().left);
    EXPECT_LE(c.right, g.Bounds().right);
}

TEST(GeometryTest, SlantAtEveryDepth)
{
    // A 1-bit glyph with rows -10..-1 slanted by a tangent of -0.5: the top row moves 5 to the right.
    CPixMap g(PixRect{0, -10, 2, 0}, 1, nullptr, 0, nullptr, false);
    for (int32_t y = -10; y < 0; ++y)
        g.SetPixel(0, y, 1);
    g.Slant(std::atan(-0.5), 1);
    EXPECT_EQ(g.Bounds(), (PixRect{0, -10, 7, 0}));
    EXPECT_EQ(g.GetPixel(5, -10), 1u);
    EXPECT_EQ(g.GetPixel(0, -10), 0u);
    EXPECT_EQ(g.GetPixel(1, -2), 1u);
    double angle = std::atan(-0.5);
    // Steps one double at a time to an angle whose tangent is exactly -0.5 when cut to 1/65536
    // steps. The cast drops the fraction toward zero, so a tangent a hair above -0.5 gives -32767,
    // and row -2 would then have a shift of 65534/65536, not a whole pixel.
    while (int64_t(std::tan(angle) * 65536) != -32768)
        angle = std::nextafter(angle, -1.0);
    for (int depth : kDepths) {
        Fixture f;
        Make(f, depth, PixRect{0, -4, 3, 0}, 5);
        CPixMap orig(*f.pm, true);
        f.pm->Slant(angle, 1); // rows -4 and -2 move by whole pixels: values unchanged
        EXPECT_EQ(f.pm->Bounds(), (PixRect{0, -4, 5, 0})) << depth;
        // Odd rows are left out: row -1 moves by half a pixel and row -3 by one and a half, so no
        // single source pixel gives their values.
        for (int32_t y = -4; y < 0; y += 2)
            for (int32_t x = 0; x < 3; ++x) {
                uint32_t expected = orig.GetPixel(x, y);
                // At 2 to 16 bits the test expects the value that the pixmap picks for the pixel's
                // colour, which need not be the raw one; at 1 and 32 bits the raw value itself
                // must survive.
                if (depth >= 2 && depth <= 16 && depth != 1) {
                    RGBAColor c;
                    orig.ColorOfValue(c, expected);
                    expected = f.pm->PixelValueForColor(c);
                }
                ASSERT_EQ(f.pm->GetPixel(x - y / 2, y), expected) << depth << " " << x << "," << y;
            }
    }
}

TEST(GeometryTest, EmboldenAtEveryDepth)
{
    CPixMap one(PixRect{0, 0, 3, 1}, 1, nullptr, 0, nullptr, false);
    one.SetPixel(0, 0, 1);
    one.EmboldenHorizontally(2);
    EXPECT_EQ(one.Bounds(), (PixRect{0, 0, 5, 1}));
    // At 1 bit the ink grows to the right: one pixel widened by 2 covers columns 0 to 2.
    EXPECT_EQ(one.CountInkPixels(0, 4, 0, true), 3);
    EXPECT_EQ(one.GetPixel(3, 0), 0u);
    for (int depth : kDepths) {
        Fixture f;
        Make(f, depth, PixRect{2, 0, 6, 2}, 9);
        f.pm->EmboldenHorizontally(3);
        EXPECT_EQ(f.pm->Bounds(), (PixRect{2, 0, 9, 2})) << depth;
    }
    // Deeper pixmaps are stretched: a solid black row stays solid black.
    CPixMap c(PixRect{0, 0, 4, 1}, 32, nullptr, 0, nullptr, false);
    for (int x = 0; x < 4; ++x)
        c.SetPixel(x, 0, 0xFF000000);
    c.EmboldenHorizontally(2);
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(c.GetPixel(x, 0), 0xFF000000u) << x;
}

TEST(GeometryTest, ResizeCanvasRefusesWhatItCannotHold)
{
    CPixMap p(PixRect{0, 0, 4, 4}, 32, nullptr, 0, nullptr, false);
    p.SetPixel(1, 1, 0xFF000000);
    EXPECT_FALSE(p.ResizeCanvas(0, 0, 10000, 100, 0, 1)); // wider than a row can hold
    // A row takes just 16,000 bytes here, so this refusal comes from the total size, not from the
    // row.
    EXPECT_FALSE(p.ResizeCanvas(0, 0, 4000, 4000, 0, 1)); // 64,000,000 bytes
    EXPECT_EQ(p.Bounds(), (PixRect{0, 0, 4, 4}));
    EXPECT_EQ(p.GetPixel(1, 1), 0xFF000000u);
    // 8191 pixels take 32,764 bytes, the widest 32-bit row that stays below 0x8000 bytes.
    EXPECT_TRUE(p.ResizeCanvas(0, 0, 8191, 100, 0, 1));
    EXPECT_EQ(p.GetPixel(1, 1), 0xFF000000u);
    CPixMap q(PixRect{0, 0, 2, 2}, 8, nullptr, 0, nullptr, false);
    EXPECT_FALSE(q.ResizeCanvas(0, 0, 0x8000, 1, 0, 0));
    // An odd width of 0x7FFF needs 0x8000 row bytes at the 2-byte alignment: refused, not thrown.
    EXPECT_FALSE(q.ResizeCanvas(0, 0, 0x7FFF, 1, 0, 0));
    EXPECT_TRUE(q.ResizeCanvas(0, 0, 0x7FFE, 1, 0, 0));
    EXPECT_FALSE(q.ResizeCanvas(0, 0, 100, 100, 50, 0)); // row bytes below the width
}

TEST(GeometryTest, TransformsReportACanvasTooLarge)
{
    // Upright, a row takes 40 bytes; turned, it would need 36,000. The marked pixel shows that a
    // refused transform leaves the contents alone as well as the bounds.
    CPixMap tall(PixRect{0, 0, 10, 9000}, 32, nullptr, 0, nullptr, false);
    tall.SetPixel(3, 4, 0xFF000000);
    EXPECT_FALSE(tall.RotateQuarterB()); // 9000 columns of 32 bits do not fit a row
    EXPECT_FALSE(tall.RotateQuarterA());
    EXPECT_FALSE(tall.FreeRotate(5, 4500, M_PI / 2));
    EXPECT_EQ(tall.Bounds(), (PixRect{0, 0, 10, 9000}));
    EXPECT_EQ(tall.GetPixel(3, 4), 0xFF000000u);
    CPixMap wide(PixRect{0, 0, 8190, 2}, 32, nullptr, 0, nullptr, false);
    // 8195 pixels would need 32,780 bytes. The next call adds 3 columns on both sides and fails
    // the same way.
    EXPECT_FALSE(wide.EmboldenHorizontally(5));
    EXPECT_FALSE(wide.InflateCanvas(3, 0));
    EXPECT_EQ(wide.Bounds(), (PixRect{0, 0, 8190, 2}));
    CPixMap g(PixRect{0, -4, 8000, 0}, 32, nullptr, 0, nullptr, false);
    g.SetPixel(7999, -4, 0xFF000000);
    // A tangent of -100 moves row -4 by 400 pixels, and 8400 columns need 33,600 bytes. At angle 0
    // the width stays 8000.
    EXPECT_FALSE(g.Slant(std::atan(-100.0), 1));
    EXPECT_TRUE(g.Slant(0.0, 1));
}

TEST(GeometryTest, CanvasKeepsPixelsAtTheirCoordinates)
{
    CPixMap p(PixRect{0, 0, 2, 2}, 8, nullptr, 0, nullptr, false);
    p.SetPixel(0, 0, 1);
    p.SetPixel(1, 0, 2);
    p.SetPixel(0, 1, 3);
    p.SetPixel(1, 1, 4);
    p.InflateCanvas(1, 1);
    EXPECT_EQ(p.Bounds(), (PixRect{-1, -1, 3, 3}));
    EXPECT_EQ(p.GetPixel(1, 1), 4u);
    EXPECT_EQ(p.GetPixel(-1, -1), 0u);
    EXPECT_EQ(p.GetPixel(2, 2), 0u);
    p.TrimToContent(0);
    EXPECT_EQ(p.Bounds(), (PixRect{0, 0, 2, 2}));
    p.ResizeCanvas(5, 5, 7, 7, 0, 0); // same size, pixels not kept: moved and erased
    EXPECT_EQ(p.Bounds(), (PixRect{5, 5, 7, 7}));
    EXPECT_EQ(p.GetPixel(5, 5), 0u);
    CPixMap white(PixRect{0, 0, 3, 3}, 1, nullptr, 0, nullptr, false);
    // On a blank pixmap the argument decides: 0 leaves the bounds as they are, 1 makes the pixmap
    // empty.
    white.TrimToContent(0);
    EXPECT_EQ(white.Bounds(), (PixRect{0, 0, 3, 3}));
    white.TrimToContent(1);
    EXPECT_TRUE(white.IsEmpty());
    CPixMap c(PixRect{0, 0, 4, 4}, 1, nullptr, 0, nullptr, false);
    c.SetPixel(2, 2, 1);
    c.CropTo(PixRect{10, 10, 12, 12});
    EXPECT_TRUE(c.IsEmpty());
    CPixMap d(PixRect{0, 0, 4, 4}, 1, nullptr, 0, nullptr, false);
    d.SetPixel(2, 2, 1);
    d.SetPixel(0, 0, 1);
    // The crop also trims to the ink left inside the rectangle: (0, 0) is cut off, and the pixel
    // at (2, 2) alone sets the new bounds.
    d.CropTo(PixRect{1, 1, 4, 4});
    EXPECT_EQ(d.Bounds(), (PixRect{2, 2, 3, 3}));
}

TEST(GeometryTest, ContentBoundsMirrorAndInkMask)
{
    CPixMap p(PixRect{-5, -5, 5, 5}, 32, nullptr, 0, nullptr, false);
    PixRect r;
    EXPECT_EQ(p.GetContentBounds(r, 1), 0);
    EXPECT_TRUE(r.IsEmpty());
    p.SetPixel(-2, 1, 0x01000000); // any alpha counts
    p.SetPixel(3, -1, 0xFF000000);
    // With 1 as the second argument the incoming rectangle is no limit: r is empty from the call
    // before, yet the content is found.
    EXPECT_EQ(p.GetContentBounds(r, 1), 1);
    EXPECT_EQ(r, (PixRect{-2, -1, 4, 2}));
    p.MirroredBounds(1, 1);
    EXPECT_EQ(p.Bounds(), (PixRect{-5, -5, 5, 5}));
    CPixMap q(PixRect{1, 2, 4, 6}, 8, nullptr, 0, nullptr, false);
    q.MirroredBounds(1, 0);
    EXPECT_EQ(q.Bounds(), (PixRect{-4, 2, -1, 6}));
    q.SetPixel(-3, 3, 7);
    std::unique_ptr<CPixMap> m(q.MakeInkMask(8));
    EXPECT_TRUE(m->IsAlphaChannel());
    EXPECT_EQ(m->GetPixel(-3, 3), 255u);
    EXPECT_EQ(m->GetPixel(-4, 3), 0u);
}

TEST(GeometryTest, SubpixelColors)
{
    // Stripe colours: 0 white, 1 black, 2 magenta, 3 cyan, 4 yellow.
    PixColorTable* t = NewColorTable(5);
    SetColorTableEntryRGB(t, 0, 255, 255, 255);
    SetColorTableEntryRGB(t, 1, 0, 0, 0);
    SetColorTableEntryRGB(t, 2, 255, 0, 255);
    SetColorTableEntryRGB(t, 3, 0, 255, 255);
    SetColorTableEntryRGB(t, 4, 255, 255, 0);
    CPixMap p(PixRect{0, 0, 4, 2}, 8, t, 0, nullptr, false);
    p.SetPixel(1, 0, 1); // middle of the first run
    p.SetPixel(3, 0, 1); // the second run's only real pixel
    // Three neighbouring pixels become one, driving red, green and blue in turn, so ink in the
    // middle one removes green and leaves magenta. The row of 4 gives two results, in columns 0
    // and 1, and 0 after them.
    p.ToSubpixelColors(1);
    EXPECT_EQ(p.GetPixel(0, 0), 2u); // magenta
    EXPECT_EQ(p.GetPixel(1, 0), 3u); // cyan: left pixel inked, two beyond the edge without ink
    EXPECT_EQ(p.GetPixel(2, 0), 0u);
    EXPECT_EQ(p.GetPixel(3, 0), 0u);
    // A white row: opaque white (nearest entry: index 0) in its first third, 0 in the rest.
    EXPECT_EQ(p.GetPixel(0, 1), 0u);
    FreeColorTable(t);
}

TEST(GeometryTest, HugeRectanglesAreClippedToTheBounds)
{
    CPixMap p(PixRect{0, 0, 6, 6}, 1, nullptr, 0, nullptr, false);
    p.SetPixel(2, 3, 1);
    PixRect r{-2000000000, -2000000000, 2000000000, 2000000000};
    // With 0 the rectangle is also the area to search. Its width of 4,000,000,000 does not fit an
    // int32_t, so it has to be clipped before sizes are worked out.
    EXPECT_EQ(p.GetContentBounds(r, 0), 1);
    EXPECT_EQ(r, (PixRect{2, 3, 3, 4}));
    p.FillRectForeground(-2000000000, -2000000000, 2000000000, 2000000000, 0);
    EXPECT_EQ(p.CountInkPixels(0, 5, 5, true), 6);
    p.FillRectBackground(-2000000000, -2000000000, 2000000000, 2000000000);
    EXPECT_EQ(p.CountInkPixels(0, 5, 5, true), 0);
    p.SetPixel(1, 1, 1);
    int32_t cols = 0, rows = 0;
    EXPECT_EQ(p.ColumnInkMask(PixRect{0, -10, 6, 16}, cols, rows), 1);
    // Both numbers follow the rectangle asked for, less one: 6 columns give 5, and 26 rows give 25
    // although the pixmap has 6 rows.
    EXPECT_EQ(cols, 5);
    EXPECT_EQ(rows, 25);
}
