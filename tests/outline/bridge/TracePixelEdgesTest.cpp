/*
 * Checks how 1-bit bitmaps become outlines along their pixel edges, first from the tracer's raw
 * calls and then through the contour class. Small bitmaps drawn as text rows go through a
 * recording subclass of the tracer, whose points are compared literally. The other tests trace a
 * pixmap into a contour, then look at its points or render it with the black-and-white rasteriser
 * and compare pixels. The text-row helper builds most of the inputs, random bitmaps and unpacked
 * FreeType glyphs included, so each of these depends on its bit packing and on the bounds it sets.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/CPixelTracer.h"
#include "outline/bridge/CRasterizer.h"
#include "pixmap/CPixMap.h"

namespace {

// A 1-bit pixmap at the bounds from rows of '#' (set) and '.' (clear).
std::unique_ptr<CPixMap> Bitmap(const std::vector<std::string>& rows, int32_t left = 0, int32_t top = 0)
{
    const int32_t w = rows.empty() ? 0 : static_cast<int32_t>(rows[0].size());
    const int32_t h = static_cast<int32_t>(rows.size());
    // Rows are padded to whole 16-bit words: a width of 9 gives (9 + 15) / 16 = 1 word, so 2
    // bytes, and a width of 17 gives 4 bytes.
    const uint16_t rowBytes = static_cast<uint16_t>(((w + 15) / 16) * 2);
    std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * h);
    // The leftmost pixel is the highest bit of its byte, so x = 9 sets 0x80 >> 1 = 0x40 in the
    // second byte. The width was taken from the first row, so no row may be shorter than that one.
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            if (rows[y][x] == '#')
                bits[y * rowBytes + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return std::make_unique<CPixMap>(PixRect{left, top, left + w, top + h}, 1, nullptr, rowBytes, bits.data(),
                                     true);
}

// Records the tracer's calls as text: "M x,y" "L x,y" ... one outline per string.
class RecordingTracer : public CPixelTracer
{
public:
    using CPixelTracer::CPixelTracer;
    // A move starts a new string and lines are appended to the last one, so the tracer has to call
    // MoveTo before its first LineTo; back() on an empty list would be undefined.
    void MoveTo(int32_t x, int32_t y) override { outlines.push_back(Point(x, y)); }
    void LineTo(int32_t x, int32_t y) override { outlines.back() += " " + Point(x, y); }
    void Reserve(int32_t n) override { reserved.push_back(n); }
    static std::string Point(int32_t x, int32_t y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }
    std::vector<std::string> outlines;
    std::vector<int32_t> reserved;
};

// Traces at one unit per pixel with no offset, so the recorded points are pixel corners counted
// from the top left. When asked for, the list of Reserve calls replaces what the caller's vector
// held before.
std::vector<std::string> TraceRows(const std::vector<std::string>& rows, std::vector<int32_t>* reserved = nullptr)
{
    std::unique_ptr<CPixMap> pix = Bitmap(rows);
    RecordingTracer t(pix->Data(), pix->Width(), pix->Height(), pix->RowBytes());
    t.Trace(1, 1, 0, 0);
    if (reserved != nullptr)
        *reserved = t.reserved;
    return t.outlines;
}

// Each outline as a list of points, split at the moves.
std::vector<std::vector<SIntPoint>> Outlines(const COutlineContour& c)
{
    std::vector<std::vector<SIntPoint>> result;
    for (const SOutlinePoint& p : c.Points()) {
        // The first point has to be a move, otherwise there is no list for back() to add to. The
        // closing point is kept, so a traced rectangle gives five entries.
        if (p.type == kOutlineMove)
            result.emplace_back();
        result.back().push_back(SIntPoint{p.x, p.y});
    }
    return result;
}

// Pixel (x, y) of a pixmap in its own coordinates, 0 outside.
uint32_t PixelAt(const CPixMap* pix, int32_t x, int32_t y)
{
    // The bounds are tested before GetPixel, which lets callers scan a margin around a glyph. The
    // pixmap itself must not be null.
    const PixRect& b = pix->Bounds();
    if (x < b.left || x >= b.right || y < b.top || y >= b.bottom)
        return 0;
    return pix->GetPixel(x, y) != 0 ? 1u : 0u;
}

} // namespace

TEST(TracePixelEdges, ExactOutlinesOfSmallBitmaps)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> rows;
        std::vector<std::string> outlines;
    };
    // With y down, outer outlines run clockwise on screen and holes the other way, as the ring's
    // second outline shows by going left from (2,1). Straight runs are merged into one edge.
    // Pixels that touch only at a corner share one outline that passes the corner twice, such as
    // (1,1) in the diagonal case.
    const Case cases[] = {
        {"single pixel", {"#"}, {"(0,0) (1,0) (1,1) (0,1) (0,0)"}},
        {"two pixels share an edge", {"##"}, {"(0,0) (2,0) (2,1) (0,1) (0,0)"}},
        {"column", {"#", "#", "#"}, {"(0,0) (1,0) (1,3) (0,3) (0,0)"}},
        {"ring with a hole",
         {"###", "#.#", "###"},
         {"(0,0) (3,0) (3,3) (0,3) (0,0)", "(2,1) (1,1) (1,2) (2,2) (2,1)"}},
        {"diagonal touch", {"#.", ".#"}, {"(0,0) (1,0) (1,1) (2,1) (2,2) (1,2) (1,1) (0,1) (0,0)"}},
        {"pixel touching two others at its corners",
         {".#.", "#.#"},
         {"(1,0) (2,0) (2,1) (3,1) (3,2) (2,2) (2,1) (1,1) (1,2) (0,2) (0,1) (1,1) (1,0)"}},
        {"L shape", {"#.", "##"}, {"(0,0) (1,0) (1,1) (2,1) (2,2) (0,2) (0,0)"}},
        {"two separate shapes", {"#.#"}, {"(0,0) (1,0) (1,1) (0,1) (0,0)", "(2,0) (3,0) (3,1) (2,1) (2,0)"}},
        {"pixels past the first byte", {".........#"}, {"(9,0) (10,0) (10,1) (9,1) (9,0)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TraceRows(c.rows), c.outlines) << c.name;
}

TEST(TracePixelEdges, EmptyBitmapReservesNothing)
{
    std::vector<int32_t> reserved;
    EXPECT_TRUE(TraceRows({"....", "...."}, &reserved).empty());
    EXPECT_TRUE(reserved.empty());
    TraceRows({"#"}, &reserved);
    // One pixel leads to a single Reserve call with 4, although the closed outline then records
    // five points.
    EXPECT_EQ(reserved, std::vector<int32_t>{4});
}

TEST(TracePixelEdges, PlacesPixmapBoundsInFontUnits)
{
    std::unique_ptr<CPixMap> pix = Bitmap({"#"}, 10, 20);
    COutlineContour c;
    c.TraceFromPixMap(*pix, 10, 10, 1000, true);
    EXPECT_EQ(c.GetUnitsPerEm(), 1000);
    auto o = Outlines(c);
    ASSERT_EQ(o.size(), 1u);
    // At 10 pixels and 1000 units per em a pixel is 100 units wide. The pixel at (10, 20)
    // therefore starts at x = 1000, and the flip puts its top edge at -2000 and its bottom edge at
    // -2100.
    const std::vector<std::pair<int, int>> want = {{1000, -2000}, {1100, -2000}, {1100, -2100}, {1000, -2100},
                                                   {1000, -2000}};
    ASSERT_EQ(o[0].size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(o[0][i].x, want[i].first) << i;
        EXPECT_EQ(o[0][i].y, want[i].second) << i;
    }
    EXPECT_EQ(c.Points()[0].type, kOutlineMove);
    EXPECT_EQ(c.Points()[4].type, kOutlineLine);

    // Without the flip the y axis stays downward; scales round half down.
    c.TraceFromPixMap(*pix, 3, 3, 1000, false);
    // A pixel is now 1000 / 3 units: 10 becomes 3333.33 and rounds to 3333, 20 becomes 6666.67 and
    // rounds to 6667, and 21 is exactly 7000. Finding one outline also shows that the second trace
    // replaced the first.
    o = Outlines(c);
    ASSERT_EQ(o.size(), 1u);
    EXPECT_EQ(o[0][0].x, 3333);
    EXPECT_EQ(o[0][0].y, 6667);
    EXPECT_EQ(o[0][2].x, 3667);
    EXPECT_EQ(o[0][2].y, 7000);
}

TEST(TracePixelEdges, RefusesWhatItCannotTrace)
{
    COutlineContour c;
    std::unique_ptr<CPixMap> one = Bitmap({"#"});
    // The contour is filled first, so that finding it empty later proves a refused trace clears
    // old points instead of leaving them.
    c.TraceFromPixMap(*one, 10, 10, 1000, false);
    ASSERT_FALSE(c.IsEmpty());

    // Another depth, an empty pixmap, a zero size: an empty contour.
    std::vector<uint8_t> grey(4, 0xFF);
    CPixMap eight(PixRect{0, 0, 2, 2}, 8, nullptr, 2, grey.data(), true);
    c.TraceFromPixMap(eight, 10, 10, 500, false);
    EXPECT_TRUE(c.IsEmpty());
    // The units per em are taken over even when the bitmap is refused.
    EXPECT_EQ(c.GetUnitsPerEm(), 500);
    // Filled again, so that the empty result below comes from the empty pixmap and is not left
    // over from the 8-bit one.
    c.TraceFromPixMap(*one, 10, 10, 1000, false);
    CPixMap none;
    c.TraceFromPixMap(none, 10, 10, 1000, false);
    EXPECT_TRUE(c.IsEmpty());
    c.TraceFromPixMap(*one, 0, 10, 1000, false);
    EXPECT_TRUE(c.IsEmpty());

    // Wider than the 16-bit edge records, or placed outside 16 bits.
    std::vector<std::string> wide = {std::string(40000, '#')};
    c.TraceFromPixMap(*Bitmap(wide), 10, 10, 1000, false);
    EXPECT_TRUE(c.IsEmpty());
    c.TraceFromPixMap(*Bitmap({"#"}, 70000, 0), 10, 10, 1000, false);
    EXPECT_TRUE(c.IsEmpty());
    // The widest allowed row still traces.
    std::vector<std::string> widest = {std::string(32766, '#')};
    // 32766 is one less than the largest signed 16-bit value. One unit per pixel keeps the
    // coordinates equally small, and the row comes out as one rectangle of four corners and a
    // closing point.
    c.TraceFromPixMap(*Bitmap(widest), 1, 1, 1, false);
    EXPECT_EQ(c.GetPointCount(), 5);

    // A tracer whose row bytes cannot hold the width emits nothing.
    uint8_t byte = 0xFF;
    // Nine pixels need two bytes but a row has one, so tracing it would read past the single byte.
    RecordingTracer t(&byte, 9, 1, 1);
    t.Trace(1, 1, 0, 0);
    EXPECT_TRUE(t.outlines.empty());
}

// Random bitmaps: every outline is a closed, alternating staircase, the
// signed areas add up to the pixel count, and the black-and-white
// rasteriser fills exactly the source pixels back.
TEST(TracePixelEdges, RandomBitmapsRenderBackExactly)
{
    // The fixed seed repeats the same 150 bitmaps on each run, so a failing round can be
    // reproduced.
    std::mt19937 rng(1234);
    CBlackWhiteRasterizer mono;
    for (int round = 0; round < 150; ++round) {
        const int w = 1 + static_cast<int>(rng() % 19);
        const int h = 1 + static_cast<int>(rng() % 9);
        // Between 30 and 79 percent of the pixels are set, a mix that produces holes and corner
        // contacts as well as plain shapes.
        const unsigned density = 30 + rng() % 50;
        std::vector<std::string> rows(h, std::string(w, '.'));
        int64_t count = 0;
        for (auto& r : rows)
            for (char& ch : r)
                if (rng() % 100 < density) {
                    ch = '#';
                    ++count;
                }
        // The offset puts part of the bitmap at negative x, so coordinates on both sides of zero
        // are traced.
        std::unique_ptr<CPixMap> src = Bitmap(rows, -3, 2);
        COutlineContour c;
        c.TraceFromPixMap(*src, 1, 1, 1, false);
        int64_t area2 = 0;
        std::string picture;
        for (const auto& r : rows)
            picture += r + "\n";
        SCOPED_TRACE(picture);
        for (const auto& o : Outlines(c)) {
            ASSERT_GE(o.size(), 5u);
            EXPECT_EQ(o.front().x, o.back().x);
            EXPECT_EQ(o.front().y, o.back().y);
            for (size_t i = 0; i + 1 < o.size(); ++i) {
                const bool horizontal = o[i].y == o[i + 1].y;
                const bool vertical = o[i].x == o[i + 1].x;
                // Exactly one of the two must hold: a step of zero length would make both true and
                // a diagonal one neither.
                EXPECT_NE(horizontal, vertical) << "round " << round;
                // Even steps are horizontal and odd ones vertical, so two steps in a row cannot
                // continue the same straight line.
                EXPECT_EQ(horizontal, i % 2 == 0) << "round " << round;
                // Shoelace sum for twice the area. A single pixel at the origin adds 0 + 1 + 1 + 0
                // = 2, and holes run the other way and subtract, so the total is twice the number
                // of set pixels.
                area2 += int64_t{o[i].x} * o[i + 1].y - int64_t{o[i + 1].x} * o[i].y;
            }
        }
        EXPECT_EQ(area2, 2 * count) << "round " << round;

        // Render at 10 pixels per em for 10 units per em: one unit, one pixel.
        COutlineContour scaled;
        scaled.TraceFromPixMap(*src, 10, 10, 10, false);
        std::unique_ptr<CPixMap> back(scaled.Render(10, 10, 0, &mono, false, 0));
        // A bitmap without set pixels renders to no pixmap at all, and the comparison below would
        // dereference it.
        if (count == 0) {
            EXPECT_EQ(back, nullptr);
            continue;
        }
        ASSERT_NE(back, nullptr);
        // The scan goes one column past each side and two rows below the source, so stray pixels
        // there are noticed too.
        for (int y = 0; y < h + 2; ++y)
            for (int x = -1; x <= w; ++x)
                EXPECT_EQ(PixelAt(back.get(), x - 3, y + 2), PixelAt(src.get(), x - 3, y + 2))
                    << "round " << round << " at " << x << "," << y;
    }
}

// Glyphs of a real font rendered by FreeType trace to outlines that our
// rasteriser turns back into the same pixels.
TEST(TracePixelEdges, FreeTypeGlyphsRoundTrip)
{
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face = nullptr;
    // A missing font fails the test instead of skipping it. The library is released first because
    // GTEST_FAIL returns from the function.
    if (FT_New_Face(lib, path, 0, &face) != 0) {
        FT_Done_FreeType(lib);
        GTEST_FAIL() << "no " << path;
    }
    CBlackWhiteRasterizer mono;
    const int ppem = 23;
    FT_Set_Pixel_Sizes(face, 0, ppem);
    for (const char* s = "AgQ%@&80ji"; *s != 0; ++s) {
        ASSERT_EQ(FT_Load_Char(face, static_cast<FT_ULong>(*s), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
        const FT_Bitmap& bm = face->glyph->bitmap;
        ASSERT_EQ(bm.pixel_mode, FT_PIXEL_MODE_MONO);
        const int32_t left = face->glyph->bitmap_left;
        // FreeType measures bitmap_top upwards from the baseline while pixmaps count y downwards:
        // a glyph reaching 17 pixels up starts at row -17.
        const int32_t top = -face->glyph->bitmap_top;
        std::vector<std::string> rows(bm.rows, std::string(bm.width, '.'));
        for (unsigned y = 0; y < bm.rows; ++y)
            for (unsigned x = 0; x < bm.width; ++x)
                if ((bm.buffer[y * bm.pitch + x / 8] >> (7 - x % 8)) & 1)
                    rows[y][x] = '#';
        std::unique_ptr<CPixMap> src = Bitmap(rows, left, top);
        COutlineContour c;
        // One pixel is 2048 / 23, about 89.04 units, so corners are rounded to whole units here.
        // The comparison shows that this rounding moves no pixel.
        c.TraceFromPixMap(*src, ppem, ppem, 2048, true);
        ASSERT_FALSE(c.IsEmpty()) << *s;
        std::unique_ptr<CPixMap> back(c.Render(ppem, ppem, 0, &mono, true, 0));
        ASSERT_NE(back, nullptr);
        int diffs = 0;
        for (int32_t y = top - 2; y < top + static_cast<int32_t>(bm.rows) + 2; ++y)
            for (int32_t x = left - 2; x < left + static_cast<int32_t>(bm.width) + 2; ++x)
                diffs += PixelAt(back.get(), x, y) != PixelAt(src.get(), x, y);
        EXPECT_EQ(diffs, 0) << "glyph " << *s;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
