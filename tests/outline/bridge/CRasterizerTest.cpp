#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/CRasterizer.h"
#include "outline/bridge/RasterWork.h"
#include "pixmap/CPixMap.h"

namespace {

const char* kFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void AddPoint(COutlineContour& c, int16_t type, int32_t x, int32_t y)
{
    SIntPoint p{x, y};
    c.AddSegment(type, &p);
}

// Builds a contour from an unscaled FreeType outline: every contour starts
// at an on-curve point (a made-up midpoint when it has none).
COutlineContour FromFreeType(const FT_Outline& o, double upem)
{
    COutlineContour c(upem);
    int start = 0;
    for (int k = 0; k < o.n_contours; ++k) {
        int end = o.contours[k];
        int n = end - start + 1;
        auto tag = [&](int i) { return FT_CURVE_TAG(o.tags[start + (i % n)]); };
        auto pt = [&](int i) { return o.points[start + (i % n)]; };
        int first = -1;
        for (int i = 0; i < n && first < 0; ++i)
            if (tag(i) == FT_CURVE_TAG_ON)
                first = i;
        int i = 0;
        if (first < 0) {
            FT_Vector a = pt(0), b = pt(1);
            AddPoint(c, kOutlineMove, static_cast<int32_t>((a.x + b.x) / 2), static_cast<int32_t>((a.y + b.y) / 2));
            for (int j = 1; j <= n; ++j)
                AddPoint(c, kOutlineOffCurve, static_cast<int32_t>(pt(j).x), static_cast<int32_t>(pt(j).y));
        } else {
            AddPoint(c, kOutlineMove, static_cast<int32_t>(pt(first).x), static_cast<int32_t>(pt(first).y));
            for (i = 1; i < n; ++i) {
                int j = first + i;
                FT_Vector p = pt(j);
                if (tag(j) == FT_CURVE_TAG_ON) {
                    AddPoint(c, kOutlineLine, static_cast<int32_t>(p.x), static_cast<int32_t>(p.y));
                } else if (tag(j) == FT_CURVE_TAG_CONIC) {
                    AddPoint(c, kOutlineOffCurve, static_cast<int32_t>(p.x), static_cast<int32_t>(p.y));
                } else {
                    FT_Vector c2 = pt(j + 1), e = pt(j + 2);
                    SIntPoint seg[3] = {{static_cast<int32_t>(e.x), static_cast<int32_t>(e.y)},
                                        {static_cast<int32_t>(p.x), static_cast<int32_t>(p.y)},
                                        {static_cast<int32_t>(c2.x), static_cast<int32_t>(c2.y)}};
                    c.AddSegment(kOutlineCurve, seg);
                    i += 2;
                }
            }
        }
        start = end + 1;
    }
    return c;
}

struct FreeTypeFace
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    FreeTypeFace()
    {
        if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, kFontPath, 0, &face) != 0)
            face = nullptr;
    }
    ~FreeTypeFace()
    {
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

// The value of a pixel in y-down pixel coordinates, 0 outside.
uint32_t Ours(const CPixMap* pix, int x, int y)
{
    const PixRect& b = pix->Bounds();
    if (x < b.left || x >= b.right || y < b.top || y >= b.bottom)
        return 0;
    return pix->GetPixel(x, y);
}

uint32_t Theirs(const FT_GlyphSlot slot, int x, int y)
{
    const FT_Bitmap& bm = slot->bitmap;
    int col = x - slot->bitmap_left, row = y + slot->bitmap_top;
    if (col < 0 || row < 0 || col >= static_cast<int>(bm.width) || row >= static_cast<int>(bm.rows))
        return 0;
    const uint8_t* line = bm.buffer + row * bm.pitch;
    if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
        return (line[col / 8] >> (7 - col % 8)) & 1;
    return line[col];
}

} // namespace

TEST(CRasterizer, SquareBoundsAndCoverage)
{
    COutlineContour c;
    AddPoint(c, kOutlineMove, 0, 0);
    AddPoint(c, kOutlineLine, 0, 1000);
    AddPoint(c, kOutlineLine, 1000, 1000);
    AddPoint(c, kOutlineLine, 1000, 0);
    CBlackWhiteRasterizer mono;
    std::unique_ptr<CPixMap> bw(c.Render(10, 10, 0, &mono, true, 0));
    ASSERT_NE(bw, nullptr);
    EXPECT_EQ(bw->Depth(), 1);
    EXPECT_EQ(bw->Bounds(), (PixRect{0, -13, 13, 0}));
    int ink = 0;
    for (int y = -13; y < 0; ++y)
        for (int x = 0; x < 13; ++x) {
            bool inside = x < 10 && y >= -10;
            EXPECT_EQ(bw->GetPixel(x, y), inside ? 1u : 0u) << x << "," << y;
            ink += bw->GetPixel(x, y) != 0;
        }
    EXPECT_EQ(ink, 100);

    CGraysRasterizer half(50);
    std::unique_ptr<CPixMap> grey(c.Render(10, 10, 0, &half, true, 0));
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->Depth(), 8);
    uint32_t most = 0;
    for (int y = -13; y < 0; ++y)
        for (int x = 0; x < 13; ++x)
            most = std::max(most, grey->GetPixel(x, y));
    EXPECT_EQ(most, 127u);

    // Grow 100 at 10 pixels per em widens the bounds by one pixel a side.
    std::unique_ptr<CPixMap> grown(c.Render(10, 10, 0, &mono, true, 100));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->Bounds(), (PixRect{-1, -14, 14, 1}));
    EXPECT_EQ(grown->GetPixel(0, -1), 1u);
    EXPECT_EQ(grown->GetPixel(-1, -1), 0u);

    // Y-down contours stand upright at their y-down position.
    std::unique_ptr<CPixMap> down(c.Render(10, 10, 0, &mono, false, 0));
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->GetPixel(0, 0), 1u);
    EXPECT_EQ(down->GetPixel(9, 9), 1u);
    EXPECT_EQ(down->GetPixel(0, -1), 0u);
}

TEST(CRasterizer, EmptyAndUnrenderableContoursGiveNull)
{
    CGraysRasterizer grey;
    CBlackWhiteRasterizer mono;
    COutlineContour empty;
    EXPECT_EQ(empty.Render(12, 12, 0, &grey, true, 0), nullptr);
    EXPECT_EQ(empty.Render(12, 12, 0, &mono, true, 0), nullptr);
    COutlineContour noMove;
    AddPoint(noMove, kOutlineLine, 0, 0);
    AddPoint(noMove, kOutlineLine, 100, 100);
    EXPECT_EQ(noMove.Render(12, 12, 0, &mono, true, 0), nullptr);
    COutlineContour huge;
    AddPoint(huge, kOutlineMove, 0, 0);
    AddPoint(huge, kOutlineLine, 2000000000, 0);
    AddPoint(huge, kOutlineLine, 2000000000, 2000000000);
    EXPECT_EQ(huge.Render(1000, 1000, 0, &grey, true, 0), nullptr);
    COutlineContour noScale(0.0); // units per em 0, as a stored record may bring
    AddPoint(noScale, kOutlineMove, 0, 0);
    AddPoint(noScale, kOutlineLine, 100, 100);
    AddPoint(noScale, kOutlineLine, 100, 0);
    EXPECT_EQ(noScale.Render(12, 12, 0, &grey, true, 0), nullptr);
    EXPECT_EQ(noScale.GetRendered(12, 50), nullptr);
}

TEST(CRasterizer, RenderedCacheFollowsSizeAndChanges)
{
    COutlineContour c;
    AddPoint(c, kOutlineMove, 0, 0);
    AddPoint(c, kOutlineLine, 500, 1000);
    AddPoint(c, kOutlineLine, 1000, 0);
    CPixMap* a = c.GetRendered(12, 50);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(c.GetRendered(12, 100), a); // the intensity is not part of the key
    CPixMap* b = c.GetRendered(13, 50);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Bounds().right, (13 * 64 + 127) / 64 + 2);
    c.Offset(10, 0);
    CPixMap* d = c.GetRendered(13, 50);
    ASSERT_NE(d, nullptr);
}

// The rasterisers are FreeType's: a DejaVu Sans glyph converted into a
// contour must give exactly FreeType's own rendering of the glyph at sizes
// where the scale is exact (2048 units per em).
TEST(CRasterizer, MatchesFreeTypeRenderingOfFontGlyphs)
{
    FreeTypeFace ft;
    if (ft.face == nullptr)
        GTEST_FAIL() << "no " << kFontPath;
    ASSERT_EQ(ft.face->units_per_EM, 2048);
    const char32_t chars[] = {U'a', U'g', U'S', U'@', U'O', U'&', U'8', U'ß', U'€', U'ж'};
    CGraysRasterizer grey;
    CBlackWhiteRasterizer mono;
    int compared = 0;
    for (int ppem : {32, 64, 96}) {
        for (char32_t ch : chars) {
            FT_UInt gid = FT_Get_Char_Index(ft.face, ch);
            ASSERT_NE(gid, 0u);
            ASSERT_EQ(FT_Load_Glyph(ft.face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
            COutlineContour contour = FromFreeType(ft.face->glyph->outline, 2048);
            ASSERT_EQ(FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(ppem)), 0);
            for (bool aa : {true, false}) {
                ASSERT_EQ(FT_Load_Glyph(ft.face, gid, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
                ASSERT_EQ(FT_Render_Glyph(ft.face->glyph, aa ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO), 0);
                std::unique_ptr<CPixMap> pix(contour.Render(ppem, ppem, 0, aa ? static_cast<CRasterizer*>(&grey) : &mono, true, 0));
                ASSERT_NE(pix, nullptr);
                const PixRect& b = pix->Bounds();
                const FT_GlyphSlot slot = ft.face->glyph;
                int x0 = std::min<int>(b.left, slot->bitmap_left), y0 = std::min<int>(b.top, -slot->bitmap_top);
                int x1 = std::max<int>(b.right, slot->bitmap_left + static_cast<int>(slot->bitmap.width));
                int y1 = std::max<int>(b.bottom, -slot->bitmap_top + static_cast<int>(slot->bitmap.rows));
                int diffs = 0, ink = 0;
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) {
                        uint32_t o = Ours(pix.get(), x, y), t = Theirs(slot, x, y);
                        diffs += o != t;
                        ink += t != 0;
                    }
                EXPECT_EQ(diffs, 0) << "U+" << std::hex << static_cast<uint32_t>(ch) << std::dec << " at " << ppem
                                    << (aa ? " grey" : " mono");
                EXPECT_GT(ink, 0);
                ++compared;
            }
        }
    }
    EXPECT_EQ(compared, 60);

    // The comparison sees a quarter-pixel shift of the outline.
    FT_UInt gid = FT_Get_Char_Index(ft.face, U'a');
    ASSERT_EQ(FT_Load_Glyph(ft.face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
    COutlineContour shifted = FromFreeType(ft.face->glyph->outline, 2048);
    shifted.Offset(16, 0);
    ASSERT_EQ(FT_Set_Pixel_Sizes(ft.face, 0, 32), 0);
    ASSERT_EQ(FT_Load_Glyph(ft.face, gid, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
    ASSERT_EQ(FT_Render_Glyph(ft.face->glyph, FT_RENDER_MODE_NORMAL), 0);
    std::unique_ptr<CPixMap> pix(shifted.Render(32, 32, 0, &grey, true, 0));
    ASSERT_NE(pix, nullptr);
    int diffs = 0;
    for (int y = pix->Bounds().top; y < pix->Bounds().bottom; ++y)
        for (int x = pix->Bounds().left; x < pix->Bounds().right; ++x)
            diffs += Ours(pix.get(), x, y) != Theirs(ft.face->glyph, x, y);
    EXPECT_GT(diffs, 20);
}

namespace {

// The pixel of a 1-bit rendering in y-down pixel coordinates, 0 outside.
uint32_t OneBit(const COneBitRendering& r, int x, int y)
{
    const int col = x - r.left, row = y - r.top;
    if (col < 0 || row < 0 || col >= r.width || row >= r.height)
        return 0;
    return (r.Bits()[row * r.rowBytes + col / 8] >> (7 - col % 8)) & 1;
}

} // namespace

// The 1-bit rendering without a pixmap gives FreeType's monochrome rendering
// where the scale is exact, and the black-and-white rasteriser's pixmap at
// the small sizes bitmap fonts are made at (finer scan conversion there), for
// contours one after another in the same storage.
TEST(CRasterizer, OneBitRenderingMatchesFreeTypeAndThePixmap)
{
    FreeTypeFace ft;
    if (ft.face == nullptr)
        GTEST_FAIL() << "no " << kFontPath;
    const char32_t chars[] = {U'a', U'g', U'S', U'@', U'O', U'&', U'8', U'ß', U'€', U'ж', U'.', U'-', U'|'};
    CBlackWhiteRasterizer mono;
    COneBitRendering bits;
    int compared = 0;
    for (int ppem : {7, 9, 12, 16, 23, 32, 64, 96}) {
        const bool exact = ppem % 32 == 0;
        for (char32_t ch : chars) {
            FT_UInt gid = FT_Get_Char_Index(ft.face, ch);
            ASSERT_NE(gid, 0u);
            ASSERT_EQ(FT_Load_Glyph(ft.face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
            const COutlineContour contour = FromFreeType(ft.face->glyph->outline, 2048);
            ASSERT_TRUE(contour.RenderOneBit(ppem, ppem, bits));
            std::unique_ptr<CPixMap> pix(contour.Render(ppem, ppem, 0, &mono, true, 0));
            ASSERT_NE(pix, nullptr);
            int x0 = pix->Bounds().left, y0 = pix->Bounds().top, x1 = pix->Bounds().right, y1 = pix->Bounds().bottom;
            // The box lies inside the pixmap.
            EXPECT_TRUE(bits.left >= x0 && bits.top >= y0 && bits.left + bits.width <= x1 &&
                        bits.top + bits.height <= y1);
            FT_GlyphSlot slot = ft.face->glyph;
            if (exact) {
                ASSERT_EQ(FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(ppem)), 0);
                ASSERT_EQ(FT_Load_Glyph(ft.face, gid, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
                ASSERT_EQ(FT_Render_Glyph(slot, FT_RENDER_MODE_MONO), 0);
                x0 = std::min<int>(x0, slot->bitmap_left);
                y0 = std::min<int>(y0, -slot->bitmap_top);
                x1 = std::max<int>(x1, slot->bitmap_left + static_cast<int>(slot->bitmap.width));
                y1 = std::max<int>(y1, -slot->bitmap_top + static_cast<int>(slot->bitmap.rows));
            }
            int againstPixmap = 0, againstFreeType = 0, ink = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const uint32_t o = OneBit(bits, x, y);
                    againstPixmap += o != Ours(pix.get(), x, y);
                    if (exact)
                        againstFreeType += o != Theirs(slot, x, y);
                    ink += o != 0;
                }
            EXPECT_EQ(againstPixmap, 0) << "U+" << std::hex << static_cast<uint32_t>(ch) << std::dec << " at " << ppem;
            EXPECT_EQ(againstFreeType, 0) << "U+" << std::hex << static_cast<uint32_t>(ch) << std::dec << " at " << ppem;
            // (The period falls between pixel centres at 7 pixels.)
            if (ppem > 7) {
                EXPECT_GT(ink, 0) << "U+" << std::hex << static_cast<uint32_t>(ch) << std::dec << " at " << ppem;
            }
            ++compared;
        }
    }
    EXPECT_EQ(compared, 8 * 13);
}

// Where Render answers null the 1-bit rendering fails; a cubic curve and a
// sliver thinner than a pixel agree with the pixmap.
TEST(CRasterizer, OneBitRenderingRefusesWhatRenderRefuses)
{
    COneBitRendering bits;
    COutlineContour empty;
    EXPECT_FALSE(empty.RenderOneBit(12, 12, bits));
    COutlineContour noMove;
    AddPoint(noMove, kOutlineLine, 0, 0);
    AddPoint(noMove, kOutlineLine, 100, 100);
    EXPECT_FALSE(noMove.RenderOneBit(12, 12, bits));
    COutlineContour huge;
    AddPoint(huge, kOutlineMove, 0, 0);
    AddPoint(huge, kOutlineLine, 2000000000, 0);
    AddPoint(huge, kOutlineLine, 2000000000, 2000000000);
    EXPECT_FALSE(huge.RenderOneBit(1000, 1000, bits));
    COutlineContour noScale(0.0);
    AddPoint(noScale, kOutlineMove, 0, 0);
    AddPoint(noScale, kOutlineLine, 100, 100);
    AddPoint(noScale, kOutlineLine, 100, 0);
    EXPECT_FALSE(noScale.RenderOneBit(12, 12, bits));

    CBlackWhiteRasterizer mono;
    COutlineContour cubic;
    AddPoint(cubic, kOutlineMove, 0, 0);
    AddPoint(cubic, kOutlineLine, 0, 700);
    AddPoint(cubic, kOutlineLine, 600, 700);
    SIntPoint curve[3] = {{600, 0}, {900, 500}, {800, 100}};
    cubic.AddSegment(kOutlineCurve, curve);
    COutlineContour sliver;
    AddPoint(sliver, kOutlineMove, 100, 100);
    AddPoint(sliver, kOutlineLine, 101, 900);
    AddPoint(sliver, kOutlineLine, 102, 100);
    for (const COutlineContour* c : {&cubic, &sliver})
        for (int ppem : {5, 12, 40}) {
            ASSERT_TRUE(c->RenderOneBit(ppem, ppem, bits));
            std::unique_ptr<CPixMap> pix(c->Render(ppem, ppem, 0, &mono, true, 0));
            ASSERT_NE(pix, nullptr);
            int diffs = 0, ink = 0;
            for (int y = pix->Bounds().top; y < pix->Bounds().bottom; ++y)
                for (int x = pix->Bounds().left; x < pix->Bounds().right; ++x) {
                    diffs += OneBit(bits, x, y) != Ours(pix.get(), x, y);
                    ink += Ours(pix.get(), x, y) != 0;
                }
            EXPECT_EQ(diffs, 0) << ppem;
            EXPECT_GT(ink, 0) << ppem;
        }
}

namespace {

// A hundred bars 40 units wide and 32 em-heights tall at 1000 units per em,
// every other one leaning the other way so that they cross (`crossing`), or
// all upright side by side: few points, every row crowded with edges.
COutlineContour Bars(bool crossing)
{
    COutlineContour c(1000.0);
    for (int32_t i = 0; i < 100; ++i) {
        const int32_t x = i * 300, low = i % 2 == 0 || !crossing ? -16000 : 16000;
        const int32_t far = crossing ? 30000 - x : x;
        AddPoint(c, kOutlineMove, x, low);
        AddPoint(c, kOutlineLine, far, -low);
        AddPoint(c, kOutlineLine, far + 40, -low);
        AddPoint(c, kOutlineLine, x + 40, low);
    }
    return c;
}

COutlineContour Rectangle()
{
    COutlineContour c(1000.0);
    AddPoint(c, kOutlineMove, 100, 0);
    AddPoint(c, kOutlineLine, 400, 0);
    AddPoint(c, kOutlineLine, 400, 600);
    AddPoint(c, kOutlineLine, 100, 600);
    return c;
}

} // namespace

// The work of a picture, known before it is drawn: a plain glyph's points
// for each of its rows; rows crowded with edges far more, in black and
// white with edges that cross, in greys with any.
TEST(RasterWork, CountsWhatCrowdedRowsCostTheRasterisers)
{
    std::vector<int64_t> rows;
    // The outlines as the rasterisers get them: 26.6, 16 pixels an em.
    const auto work = [&](const COutlineContour& contour, bool grey) {
        FT_Outline outline;
        PixRect bounds{INT_MAX, INT_MAX, static_cast<int32_t>(0x80000001), static_cast<int32_t>(0x80000001)};
        EXPECT_TRUE(contour.BuildRasterOutline({16.0 * 64 / 1000, 16.0 * 64 / 1000, 0}, outline, bounds, 0));
        FT_BBox box;
        FT_Outline_Get_CBox(&outline, &box);
        const int64_t top = (box.yMax + 63) >> 6, height = top - (box.yMin >> 6);
        const int64_t width = ((box.xMax + 63) >> 6) - (box.xMin >> 6);
        const uint64_t cost = RasterWork(outline, 64, top, height, width, grey, rows);
        const uint64_t passes = static_cast<uint64_t>(outline.n_points) * static_cast<uint64_t>(height);
        FreeRasterOutline(outline);
        return static_cast<double>(cost) / static_cast<double>(passes);
    };
    for (const bool grey : {false, true}) {
        SCOPED_TRACE(grey ? "greys" : "black and white");
        EXPECT_LT(work(Rectangle(), grey), 3.0);
        EXPECT_GT(work(Bars(true), grey), 30.0);
    }
    // Upright bars side by side stay sorted: only greys pay for them.
    EXPECT_GT(work(Bars(false), true), 30.0);
    EXPECT_GT(PictureWorkLimit(512), 32767U * 511);
    // A picture of more than 65,536 rows is past every limit, uncounted.
    FT_Vector points[] = {{0, 0}, {0, 64 * 70000}, {64, 0}};
    short ends[] = {2};
    char tags[] = {1, 1, 1};
    FT_Outline tall{};
    tall.n_points = 3;
    tall.n_contours = 1;
    tall.points = points;
    tall.tags = tags;
    tall.contours = ends;
    for (const bool grey : {false, true})
        EXPECT_EQ(RasterWork(tall, 64, 70000, 70000, 1, grey, rows), UINT64_MAX);
    EXPECT_TRUE(rows.size() < 70000);
}

// Each picture is drawn within its own limit, and a run of drawings within
// the budget of the work it is charged to; what is refused is counted.
TEST(RasterWork, BoundsEachPictureAndEachRun)
{
    CGraysRasterizer grays;
    CBlackWhiteRasterizer blackAndWhite;
    // In greys at 64 pixels, crossing bars would cost FreeType seconds.
    EXPECT_EQ(std::unique_ptr<CPixMap>(Bars(true).Render(64, 64, 0, &grays, true, 0)), nullptr);
    EXPECT_NE(std::unique_ptr<CPixMap>(Rectangle().Render(64, 64, 0, &grays, true, 0)), nullptr);

    CRasterWork run(FontDrawingBudget(400, 16));
    const StRasterWork charged(run);
    int32_t drawn = 0;
    for (int i = 0; i < 40; ++i)
        drawn += std::unique_ptr<CPixMap>(Bars(true).Render(16, 16, 0, &blackAndWhite, true, 0)) ? 1 : 0;
    EXPECT_LT(drawn, 4);
    EXPECT_EQ(run.Refused(), 40 - drawn);
    // A plain glyph still fits in what is left.
    EXPECT_NE(std::unique_ptr<CPixMap>(Rectangle().Render(16, 16, 0, &blackAndWhite, true, 0)), nullptr);
}
