/*
 * Tests a cache that spares drawing an outline again when the same shape was drawn at another
 * place. Find compares the outline and, on a miss, holds on to it; the Add that follows stores the
 * picture for that held outline. On a hit the caller gets the stored bytes and an origin shifted
 * by the distance in whole pixels. The last test covers LikelyRepeatedGlyphs, which marks the
 * glyphs of a face that are likely to recur.
 */
#include "formats/RenderedOutlineCache.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstdint>
#include <filesystem>
#include <vector>

namespace
{
// A two-contour outline (a square with a triangle inside), movable.
struct Shape
{
    // Coordinates are in 26.6 fixed point, 64 units to a pixel; points 0 to 3 are the square and 4
    // to 6 the triangle, as ends says.
    std::vector<FT_Vector> points{{70, 10}, {700, 10}, {700, 650}, {70, 650}, {200, 100}, {500, 100}, {350, 400}};
    std::vector<char> tags = std::vector<char>(7, FT_CURVE_TAG_ON);
    std::vector<short> ends{3, 6};
    int flags = FT_OUTLINE_HIGH_PRECISION;

    Shape Moved(long dx, long dy) const
    {
        Shape s = *this;
        for (FT_Vector& p : s.points)
            p.x += dx, p.y += dy;
        return s;
    }
    // The FT_Outline borrows the vectors of this Shape: the Shape must outlive it, and moving the
    // outline changes the Shape's points.
    FT_Outline Outline()
    {
        FT_Outline o{};
        o.n_points = static_cast<short>(points.size());
        o.n_contours = static_cast<short>(ends.size());
        o.points = points.data();
        o.tags = tags.data();
        o.contours = ends.data();
        o.flags = flags;
        return o;
    }
};

InstalledGlyphBitmap Picture(const uint8_t* bytes)
{
    InstalledGlyphBitmap p;
    p.metrics.blackBoxX = 11;
    p.metrics.blackBoxY = 10;
    p.metrics.originX = 1;
    p.metrics.originY = 11;
    p.bytes = {bytes, 40};
    return p;
}
} // namespace

TEST(RenderedOutlineCache, AShapeMovedByWholePixelsTakesThePictureMovedAndNothingElseDoes)
{
    static const uint8_t bytes[40] = {1, 2, 3};
    Shape base;
    RenderedOutlineCache cache(4);
    FT_Outline outline = base.Outline();
    InstalledGlyphBitmap got;
    ASSERT_FALSE(cache.Find(outline, got));
    cache.Add(Picture(bytes));

    Shape moved = base.Moved(3 * 64, -2 * 64);
    outline = moved.Outline();
    got = InstalledGlyphBitmap{};
    got.metrics.cellIncX = 9;
    ASSERT_TRUE(cache.Find(outline, got));
    EXPECT_EQ(got.bytes.data(), bytes);
    EXPECT_EQ(got.bytes.size(), 40u);
    EXPECT_EQ(got.metrics.blackBoxX, 11);
    EXPECT_EQ(got.metrics.blackBoxY, 10);
    // Moved by +3 and -2 pixels: 1 + 3 = 4 and 11 - 2 = 9.
    EXPECT_EQ(got.metrics.originX, 4);
    EXPECT_EQ(got.metrics.originY, 9);
    EXPECT_EQ(got.metrics.cellIncX, 9); // the advance is the caller's

    struct Case
    {
        const char* what;
        Shape shape;
    };
    // Each case differs from the stored shape in one respect; 32 units are half a pixel, for which
    // the stored picture would be wrong.
    std::vector<Case> misses{{"a fraction of a pixel", base.Moved(32, 0)},
                             {"one point", base},
                             {"a tag", base},
                             {"the contour ends", base},
                             {"the flags", base},
                             {"far away", base.Moved(long(9000) * 64, 0)}};
    misses[1].shape.points[5].x += 1;
    misses[2].shape.tags[4] = FT_CURVE_TAG_CONIC;
    misses[3].shape.ends = {2, 6};
    misses[4].shape.flags |= FT_OUTLINE_EVEN_ODD_FILL;
    for (Case& c : misses)
    {
        SCOPED_TRACE(c.what);
        outline = c.shape.Outline();
        EXPECT_FALSE(cache.Find(outline, got));
    }
}

TEST(RenderedOutlineCache, OnlyTheLastFindIsKeptAndAfterRenderingMovedIt)
{
    static const uint8_t first[40] = {}, second[40] = {};
    Shape a, b = a;
    // One whole pixel on a single point makes a different shape, not a move.
    b.points[6].y += 64;
    RenderedOutlineCache cache(1);
    InstalledGlyphBitmap got;
    FT_Outline oa = a.Outline(), ob = b.Outline();
    ASSERT_FALSE(cache.Find(oa, got));
    // The second miss replaces oa as the outline that the next Add belongs to.
    ASSERT_FALSE(cache.Find(ob, got));
    // Rendering moved b into its picture's place: it is kept as it was found.
    FT_Outline_Translate(&ob, -64, 5 * 64);
    cache.Add(Picture(second));
    cache.Add(Picture(first)); // nothing held any more
    // ob works on the points of b, so the move is undone before b is copied into c.
    FT_Outline_Translate(&ob, 64, -5 * 64);

    EXPECT_FALSE(cache.Find(oa, got));
    Shape c = b.Moved(128, 0);
    FT_Outline oc = c.Outline();
    ASSERT_TRUE(cache.Find(oc, got));
    EXPECT_EQ(got.bytes.data(), second);
    // 128 units are 2 pixels, so 1 + 2 = 3.
    EXPECT_EQ(got.metrics.originX, 3);
    // The table grows past its first size.
    for (int i = 0; i < 200; ++i)
    {
        Shape s = a;
        s.points[2].x += 64 * (i + 1);
        FT_Outline o = s.Outline();
        ASSERT_FALSE(cache.Find(o, got));
        cache.Add(Picture(first));
    }
    ASSERT_TRUE(cache.Find(oc, got));
    Shape again = a;
    // The same shape as in the loop round with i = 76, then moved by 10 pixels each way.
    again.points[2].x += 64 * 77;
    Shape moved = again.Moved(-640, 640);
    FT_Outline o = moved.Outline();
    EXPECT_TRUE(cache.Find(o, got));
}

TEST(RenderedOutlineCache, RepeatedGlyphsAreGuessedFromTrueTypeDescriptionsOnly)
{
    const std::filesystem::path dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::filesystem::path cff = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
    // Missing fonts fail the test instead of skipping it.
    ASSERT_TRUE(std::filesystem::exists(dejaVu));
    ASSERT_TRUE(std::filesystem::exists(cff));
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, dejaVu.c_str(), 0, &face), 0);
    const std::vector<uint8_t> repeated = LikelyRepeatedGlyphs(face);
    ASSERT_EQ(repeated.size(), static_cast<size_t>(face->num_glyphs));
    // Latin, Greek and Cyrillic capital A share one description; the euro
    // sign is drawn once.
    for (FT_ULong code : {0x41ul, 0x391ul, 0x410ul})
        EXPECT_TRUE(repeated[FT_Get_Char_Index(face, code)]) << code;
    EXPECT_FALSE(repeated[FT_Get_Char_Index(face, 0x20AC)]);
    EXPECT_FALSE(repeated[0]);
    FT_Done_Face(face);
    ASSERT_EQ(FT_New_Face(library, cff.c_str(), 0, &face), 0);
    // A CFF font has no TrueType glyph descriptions to compare, so the result is empty, not a list
    // of zeros.
    EXPECT_TRUE(LikelyRepeatedGlyphs(face).empty());
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
