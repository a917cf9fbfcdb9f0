/*
 * Checks the outline tracer by a round trip: FreeType renders a DejaVu character to a 1-bit
 * pixmap, the pixmap is traced into an outline, the outline is rasterised at the same size, and
 * the two bitmaps are compared pixel by pixel. Smooth tracing may lose a small share of the ink,
 * while pixel tracing must lose nothing. A last test feeds solid bars to the smooth tracer to
 * probe its size limits. Source and result share one coordinate system, y down with the baseline
 * at 0, so the comparison needs no alignment.
 */
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <memory>
#include <string>

#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/CRasterizer.h"
#include "outline/bridge/STracingOptions.h"
#include "pixmap/CPixMap.h"

namespace {

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* kGlyphs = "AaBbCcDdEeGgHhKkMmNnOoQqRrSsVvWwXxYyZz0123456789&@%$?!{}()/";

struct Face
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    Face()
    {
        // The face is opened only once the library is up; after either failure it stays null,
        // which the tests report as missing fonts.
        if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, kDejaVu, 0, &face) != 0)
            face = nullptr;
    }
    ~Face()
    {
        // The face goes before the library, because FT_Done_FreeType also destroys the faces still
        // open in it.
        if (face != nullptr)
            FT_Done_Face(face);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
};

// FreeType's mono rendering of a character as a 1-bit pixmap in y-down
// pixel coordinates (the baseline at y = 0).
std::unique_ptr<CPixMap> RenderMono(FT_Face face, char c)
{
    // The step through unsigned char keeps a character above 127 from being sign-extended into a
    // huge character code.
    if (FT_Load_Char(face, static_cast<FT_ULong>(static_cast<unsigned char>(c)),
                     FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING) != 0)
        return nullptr;
    const FT_Bitmap& bm = face->glyph->bitmap;
    if (bm.width == 0 || bm.rows == 0)
        return nullptr;
    // FreeType measures bitmap_top upwards from the baseline, so it is negated: 47 rows with
    // bitmap_top 47 span y from -47 to 0.
    const int32_t left = face->glyph->bitmap_left, top = -face->glyph->bitmap_top;
    PixRect bounds{left, top, left + static_cast<int32_t>(bm.width), top + static_cast<int32_t>(bm.rows)};
    auto pix = std::make_unique<CPixMap>(bounds, 1, nullptr, 0, nullptr, false);
    // Rows are copied one at a time since the two bitmaps may pad them differently; a row 10
    // pixels wide takes (10 + 7) / 8 = 2 bytes.
    for (int32_t y = 0; y < static_cast<int32_t>(bm.rows); ++y)
        std::memcpy(pix->Data() + y * pix->RowBytes(), bm.buffer + y * bm.pitch, (bm.width + 7) / 8);
    return pix;
}

uint32_t At(const CPixMap* pix, int32_t x, int32_t y)
{
    const PixRect& b = pix->Bounds();
    if (pix == nullptr || x < b.left || x >= b.right || y < b.top || y >= b.bottom)
        return 0;
    return pix->GetPixel(x, y) != 0 ? 1 : 0;
}

struct Difference
{
    int32_t ink = 0;
    int32_t differing = 0;
};

Difference Compare(const CPixMap& source, const CPixMap* traced)
{
    Difference d;
    PixRect r = source.Bounds();
    if (traced != nullptr) {
        const PixRect& t = traced->Bounds();
        // The union of both boxes is scanned, so ink the trace put outside the source's box counts
        // as differing too.
        r = PixRect{std::min(r.left, t.left), std::min(r.top, t.top), std::max(r.right, t.right),
                    std::max(r.bottom, t.bottom)};
    }
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) {
            const uint32_t a = At(&source, x, y), b = traced ? At(traced, x, y) : 0;
            // Only source pixels count as ink, so stray pixels in the result raise the difference
            // but not the total it is measured against.
            d.ink += static_cast<int32_t>(a);
            d.differing += a != b ? 1 : 0;
        }
    return d;
}

} // namespace

// DejaVu Sans glyphs rendered by FreeType at 64 pixels, traced into smooth
// outlines and rendered again at 64 pixels: at most 3 % of the ink differs
// (about 0.5 % does), and no glyph loses more than 5 %.
TEST(TraceSmooth, DejaVuGlyphsSurviveTheRoundTrip)
{
    Face f;
    ASSERT_NE(f.face, nullptr) << "DejaVu fonts missing";
    ASSERT_EQ(FT_Set_Pixel_Sizes(f.face, 0, 64), 0);
    // The "Very tight" preset: tolerance 1, straighten angle 1, curve fit 0.
    STracingOptions options;
    options.straightenAngle = 1;
    options.curveFit = 0.0f;
    options.preset = 0;
    int64_t ink = 0, differing = 0;
    for (const char* c = kGlyphs; *c; ++c) {
        SCOPED_TRACE(std::string(1, *c));
        std::unique_ptr<CPixMap> source = RenderMono(f.face, *c);
        ASSERT_NE(source, nullptr);
        COutlineContour traced;
        traced.TraceSmooth(*source, 64, 64, 1000.0, options, true);
        ASSERT_FALSE(traced.IsEmpty());
        bool curves = false;
        for (const SOutlinePoint& p : traced.Points())
            curves = curves || p.type == kOutlineCurve;
        // Only the listed characters may come back without a single curve; an O made of straight
        // lines alone fails here.
        EXPECT_TRUE(curves || std::strchr("EHKMNVWXZ147!", *c) != nullptr);
        CBlackWhiteRasterizer mono;
        std::unique_ptr<CPixMap> back(traced.Render(64, 64, 0, &mono, true, 0));
        // With 1000 pixels of ink, up to 50 may differ in one glyph, while the sum over the whole
        // set allows 30 per 1000.
        const Difference d = Compare(*source, back.get());
        // Thin diagonals (K, X, /) lose a little more than the rest.
        EXPECT_LE(d.differing * 100, d.ink * 5) << d.differing << " of " << d.ink;
        ink += d.ink;
        differing += d.differing;
    }
    RecordProperty("differing_per_mille", static_cast<int>(differing * 1000 / std::max<int64_t>(ink, 1)));
    EXPECT_LE(differing * 100, ink * 3);
}

// Trace Pixels then rasterise gives back exactly the pixels.
TEST(TraceSmooth, PixelTraceOfDejaVuGlyphsIsPixelExact)
{
    Face f;
    ASSERT_NE(f.face, nullptr) << "DejaVu fonts missing";
    ASSERT_EQ(FT_Set_Pixel_Sizes(f.face, 0, 64), 0);
    for (const char* c = kGlyphs; *c; ++c) {
        SCOPED_TRACE(std::string(1, *c));
        std::unique_ptr<CPixMap> source = RenderMono(f.face, *c);
        ASSERT_NE(source, nullptr);
        COutlineContour traced;
        traced.TraceFromPixMap(*source, 64, 64, 1000.0, true);
        CBlackWhiteRasterizer mono;
        std::unique_ptr<CPixMap> back(traced.Render(64, 64, 0, &mono, true, 0));
        EXPECT_EQ(Compare(*source, back.get()).differing, 0);
    }
}

// Bitmaps past the tenths-of-a-pixel range trace in coarser units; beyond the
// tracer's range the trace says it did not run.
TEST(TraceSmooth, LargeBitmapsTraceAndTooLargeOnesSaySo)
{
    struct Case
    {
        int32_t width, height;
        bool traced;
    };
    // 3276 pixels are 32760 tenths, just inside the 16-bit limit of 32767, while 5000 would be
    // 50000. The size 32001 is tried along each axis, so both width and height must be checked.
    for (const Case& c : {Case{3276, 2, true}, Case{5000, 3, true}, Case{32001, 2, false}, Case{2, 32001, false}}) {
        CPixMap bar(PixRect{0, 0, c.width, c.height}, 1, nullptr, 0, nullptr, false);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                bar.SetPixel(x, y, 1);
        COutlineContour traced;
        STracingOptions options;
        EXPECT_EQ(traced.TraceSmooth(bar, 64, 64, 1000.0, options, true), c.traced) << c.width << "x" << c.height;
        EXPECT_EQ(!traced.IsEmpty(), c.traced) << c.width << "x" << c.height;
        if (c.traced) {
            // The bar's far end lands where its pixels end.
            int32_t right = INT32_MIN;
            for (const SOutlinePoint& p : traced.Points())
                right = std::max(right, p.x);
            // At 64 pixels and 1000 units per em a pixel is 15.625 units, which is also the
            // tolerance: 5000 pixels should end near 78125.
            EXPECT_NEAR(right, c.width * 1000.0 / 64, 1000.0 / 64) << c.width;
        }
    }
}
