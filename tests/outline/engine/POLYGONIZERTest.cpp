// The polygonizer: its polygons of every DejaVu Sans glyph, filled, match
// FreeType's rendering of the glyph's own outline except where FreeType
// strays from the exact outline; contour shapes, clipping and the nearest
// contour.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/POLYGONIZER.h"
#include "outline/engine/TRANSFORM.h"
#include "tests/outline/engine/OutlineTestSupport.h"

using namespace outlinetest;

namespace {

// How far (in units) a centre may lie from the exact outline and still come
// out differently: the flattened points are rounded to whole units, and the
// cubic of a quadratic has its controls truncated to whole units.
constexpr double kFlatteningError = 1.5;

// Mono pixels of an outline in 26.6 units, in a fixed window.
std::vector<uint8_t> Mono(FT_Library lib, FT_Outline& outline, int32_t w, int32_t h, int32_t ox, int32_t oy)
{
    FT_Outline_Translate(&outline, ox * 64, oy * 64);
    FT_Bitmap bitmap{};
    bitmap.rows = static_cast<unsigned>(h);
    bitmap.width = static_cast<unsigned>(w);
    bitmap.pitch = (w + 7) / 8;
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    bitmap.num_grays = 2;
    std::vector<uint8_t> pixels(static_cast<size_t>(bitmap.pitch) * h);
    bitmap.buffer = pixels.data();
    FT_Outline_Get_Bitmap(lib, &outline, &bitmap);
    FT_Outline_Translate(&outline, -ox * 64, -oy * 64);
    return pixels;
}

// Pixel centres (in the outline's 26.6 units) where two mono bitmaps differ.
std::vector<DPOINT> Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int32_t w, int32_t h,
                              int32_t ox, int32_t oy)
{
    std::vector<DPOINT> out;
    const int32_t pitch = (w + 7) / 8;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y * pitch + x / 8);
            if (((a[i] ^ b[i]) & (0x80 >> (x % 8))) != 0)
                out.push_back(DPOINT{(x - ox) * 64.0 + 32, (h - 1 - y - oy) * 64.0 + 32});
        }
    return out;
}

// A FreeType outline (on, conic and cubic points) flattened very finely, in doubles.
std::vector<std::vector<DPOINT>> FineOutline(const FT_Outline& o)
{
    std::vector<std::vector<DPOINT>> rings;
    int first = 0;
    for (int k = 0; k < o.n_contours; ++k) {
        const int last = o.contours[k];
        const int n = last - first + 1;
        struct Item
        {
            DPOINT p;
            int tag;
        };
        auto at = [&](int i) {
            const FT_Vector& v = o.points[first + (i % n)];
            return Item{DPOINT{double(v.x), double(v.y)}, FT_CURVE_TAG(o.tags[first + (i % n)])};
        };
        int s = 0;
        while (s < n && at(s).tag != FT_CURVE_TAG_ON)
            ++s;
        // The points after the start, ending with the start again.
        std::vector<Item> seq;
        DPOINT cur;
        if (s < n) {
            cur = at(s).p;
            for (int i = 1; i <= n; ++i)
                seq.push_back(at(s + i));
        } else {
            cur = DPOINT{(at(n - 1).p.x + at(0).p.x) / 2, (at(n - 1).p.y + at(0).p.y) / 2};
            for (int i = 0; i < n; ++i)
                seq.push_back(at(i));
            seq.push_back(Item{cur, FT_CURVE_TAG_ON});
        }
        std::vector<DPOINT> ring{cur};
        const int steps = 256;
        for (size_t i = 0; i < seq.size();) {
            if (seq[i].tag == FT_CURVE_TAG_ON) {
                cur = seq[i].p;
                ring.push_back(cur);
                ++i;
            } else if (seq[i].tag == FT_CURVE_TAG_CONIC) {
                const DPOINT c = seq[i].p;
                const bool nextConic = seq[i + 1].tag == FT_CURVE_TAG_CONIC;
                const DPOINT e = nextConic ? DPOINT{(c.x + seq[i + 1].p.x) / 2, (c.y + seq[i + 1].p.y) / 2} : seq[i + 1].p;
                for (int q = 1; q <= steps; ++q) {
                    const double t = double(q) / steps, u = 1 - t;
                    ring.push_back(DPOINT{u * u * cur.x + 2 * u * t * c.x + t * t * e.x, u * u * cur.y + 2 * u * t * c.y + t * t * e.y});
                }
                cur = e;
                i += nextConic ? 1 : 2;
            } else {
                const DPOINT c1 = seq[i].p, c2 = seq[i + 1].p, e = seq[i + 2].p;
                for (int q = 1; q <= steps; ++q) {
                    const double t = double(q) / steps, u = 1 - t;
                    ring.push_back(DPOINT{u * u * u * cur.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * e.x,
                                          u * u * u * cur.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * e.y});
                }
                cur = e;
                i += 3;
            }
        }
        rings.push_back(ring);
        first = last + 1;
    }
    return rings;
}

double DistanceToOutline(const std::vector<std::vector<DPOINT>>& rings, DPOINT p)
{
    double best = 1e18;
    for (const auto& r : rings)
        for (size_t i = 0; i < r.size(); ++i) {
            const DPOINT a = r[i], b = r[(i + 1) % r.size()];
            const double ux = b.x - a.x, uy = b.y - a.y, o = ux * ux + uy * uy;
            double t = o > 0 ? ((p.x - a.x) * ux + (p.y - a.y) * uy) / o : 0;
            t = std::clamp(t, 0.0, 1.0);
            const double dx = p.x - (a.x + t * ux), dy = p.y - (a.y + t * uy);
            best = std::min(best, dx * dx + dy * dy);
        }
    return std::sqrt(best);
}

void AddSquare(CONTOUR& c, int x, int y, int s)
{
    AppendPoint(c, NODE_MOVE, x, y);
    AppendPoint(c, NODE_LINE, x + s, y);
    AppendPoint(c, NODE_LINE, x + s, y + s);
    AppendPoint(c, NODE_LINE, x, y + s);
}

} // namespace

TEST(Polygonizer, FillEqualsFreeTypeOnEveryDejaVuGlyph)
{
    FT_Library lib = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(lib, DejaVuSansPath().c_str(), 0, &face), 0);
    // 2048 units an em at 32 pixels: one unit is exactly 1/64 pixel, so the
    // polygon points and FreeType's scaled points are the same numbers.
    ASSERT_EQ(face->units_per_EM, 2048);
    FT_Set_Pixel_Sizes(face, 32, 32);
    const auto glyphs = LoadTrueTypeOutlines(DejaVuSansPath());
    MASTERVIEW view;
    view.Init(0, nullptr, 0, nullptr, 0xFFFF, 0);
    int32_t compared = 0, differingGlyphs = 0, differingPixels = 0, freeTypeStrays = 0;
    double worst = 0;
    for (int16_t mode : {int16_t{0}, POLYGONIZER::kAdaptive}) {
        for (size_t g = 0; g < glyphs.size(); ++g) {
            if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
                face->glyph->outline.n_points == 0)
                continue;
            POLYGONIZER poly(glyphs[g].get(), &view, nullptr, nullptr, 0.0, mode);
            std::vector<LPOINT> pts;
            std::vector<int32_t> sizes;
            const int32_t r = poly.Run(pts, sizes);
            ASSERT_GT(r, 0) << g;
            if (sizes.empty())
                sizes.push_back(r);
            FT_Outline poly64{};
            FT_Outline_New(lib, static_cast<FT_UInt>(pts.size()), static_cast<FT_Int>(sizes.size()), &poly64);
            for (size_t i = 0; i < pts.size(); ++i) {
                poly64.points[i].x = pts[i].x;
                poly64.points[i].y = pts[i].y;
                poly64.tags[i] = FT_CURVE_TAG_ON;
            }
            // Plain centre sampling on both: drop-out control would add
            // pixels beside thin strokes that depend on each side's flattening.
            face->glyph->outline.flags |= FT_OUTLINE_IGNORE_DROPOUTS;
            poly64.flags = face->glyph->outline.flags | FT_OUTLINE_OWNER; // the owner flag frees the arrays
            int32_t end = -1;
            for (size_t k = 0; k < sizes.size(); ++k) {
                end += sizes[k];
                poly64.contours[k] = static_cast<short>(end);
            }
            // The glyph's box in pixels, with a margin.
            FT_BBox box;
            FT_Outline_Get_CBox(&face->glyph->outline, &box);
            const int32_t ox = -static_cast<int32_t>(box.xMin >> 6) + 2, oy = -static_cast<int32_t>(box.yMin >> 6) + 2;
            const int32_t w = static_cast<int32_t>((box.xMax - box.xMin) >> 6) + 5;
            const int32_t h = static_cast<int32_t>((box.yMax - box.yMin) >> 6) + 5;
            const auto theirs = Mono(lib, face->glyph->outline, w, h, ox, oy);
            const auto ours = Mono(lib, poly64, w, h, ox, oy);
            FT_Outline_Done(lib, &poly64);
            ++compared;
            // Where the two fills differ, the exact outline decides: FreeType's
            // mono rasteriser flattens curves itself and strays up to about a
            // tenth of a pixel, so a pixel may differ where ours is right; ours
            // may be wrong only for a centre within the flattening's error of
            // the exact outline.
            const auto diff = Differing(theirs, ours, w, h, ox, oy);
            differingPixels += static_cast<int32_t>(diff.size());
            if (!diff.empty()) {
                const auto fine = FineOutline(face->glyph->outline);
                const int32_t pitch = (w + 7) / 8;
                for (DPOINT c : diff) {
                    int wn = 0;
                    for (const auto& r : fine)
                        for (size_t i = 0; i < r.size(); ++i) {
                            const DPOINT a = r[i], b = r[(i + 1) % r.size()];
                            if ((a.y <= c.y) != (b.y <= c.y) && a.x + (c.y - a.y) * (b.x - a.x) / (b.y - a.y) > c.x)
                                wn += b.y > a.y ? 1 : -1;
                        }
                    const int px = static_cast<int>(c.x / 64 - 0.5) + ox;
                    const int py = h - 1 - (static_cast<int>(c.y / 64 - 0.5) + oy);
                    const bool mine = (ours[static_cast<size_t>(py * pitch + px / 8)] & (0x80 >> (px % 8))) != 0;
                    if (mine == (wn != 0)) {
                        ++freeTypeStrays;
                        continue;
                    }
                    const double d = DistanceToOutline(fine, c);
                    worst = std::max(worst, d);
                    if (d > kFlatteningError) {
                        ++differingGlyphs;
                        ADD_FAILURE() << "glyph " << g << (mode != 0 ? " (adaptive)" : "") << ": the pixel at "
                                      << c.x / 64 << ", " << c.y / 64 << " lies " << d / 64 << " pixel from the outline";
                        break;
                    }
                }
            }
        }
    }
    EXPECT_GT(compared, 10000);
    EXPECT_EQ(differingGlyphs, 0);
    ::testing::Test::RecordProperty("differing_pixels", differingPixels);
    ::testing::Test::RecordProperty("freetype_strays", freeTypeStrays);
    ::testing::Test::RecordProperty("farthest_in_units", std::to_string(worst));
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

TEST(Polygonizer, ContourShapes)
{
    MASTERVIEW view;
    view.Init(0, nullptr, 0, nullptr, 0xFFFF, 0);
    std::vector<LPOINT> pts;
    std::vector<int32_t> sizes;
    {
        CONTOUR c(1);
        AddSquare(c, 0, 0, 10);
        POLYGONIZER p(&c, &view, nullptr, nullptr, 0.0, 0);
        EXPECT_EQ(p.Run(pts, sizes), 5); // the start repeated at the end
        EXPECT_TRUE(sizes.empty());
        EXPECT_EQ(pts.back().x, 0);
        AddSquare(c, 20, 0, 10);
        POLYGONIZER q(&c, &view, nullptr, nullptr, 0.0, 0);
        EXPECT_EQ(q.Run(pts, sizes), 2);
        EXPECT_EQ(sizes, (std::vector<int32_t>{5, 5}));
    }
    {
        // A lone move node: dropped, or kept as one point.
        CONTOUR c(1);
        AddSquare(c, 0, 0, 10);
        AppendPoint(c, NODE_MOVE, 50, 50);
        POLYGONIZER p(&c, &view, nullptr, nullptr, 0.0, 0);
        EXPECT_EQ(p.Run(pts, sizes), 5);
        int32_t total = 0;
        POLYGONIZER q(&c, &view, nullptr, &total, 0.0, POLYGONIZER::kKeepSinglePoints);
        EXPECT_EQ(q.Run(pts, sizes), 2);
        EXPECT_EQ(sizes, (std::vector<int32_t>{5, 1}));
        EXPECT_EQ(total, 6);
    }
    {
        // A curve outside the clip rectangle gives only its end point.
        CONTOUR c(1);
        AppendPoint(c, NODE_MOVE, 0, 0);
        NODEBUF n;
        const SPOINT cp[3] = {SPOINT::Make(1000, 0), SPOINT::Make(300, 800), SPOINT::Make(700, 800)};
        n.Set(1, NODE_CURVE, cp);
        c.AppendNode(n.bytes);
        const LRECT inside{-10, -10, 2000, 2000}, away{5000, 5000, 6000, 6000};
        POLYGONIZER p(&c, &view, &inside, nullptr, 0.0, 0);
        const int32_t all = p.Run(pts, sizes);
        POLYGONIZER q(&c, &view, &away, nullptr, 0.0, 0);
        EXPECT_EQ(q.Run(pts, sizes), 3); // start, end, start again
        EXPECT_GT(all, 10);
    }
    {
        // Three off-curve points between A and B: three quadratics through
        // the rounded midpoints.
        CONTOUR c(1);
        AppendPoint(c, NODE_MOVE, 0, 0);
        AppendPoint(c, NODE_QCURVE, 0, 100);
        AppendPoint(c, NODE_QCURVE, 101, 100);
        AppendPoint(c, NODE_QCURVE, 201, 0);
        AppendPoint(c, NODE_LINE, 201, -100);
        POLYGONIZER p(&c, &view, nullptr, nullptr, 0.0, 0);
        ASSERT_GT(p.Run(pts, sizes), 0);
        auto has = [&pts](int x, int y) {
            for (LPOINT q : pts)
                if (q.x == x && q.y == y)
                    return true;
            return false;
        };
        EXPECT_TRUE(has(50, 100));  // (0 + 101) / 2 = 50.5, halves down
        EXPECT_TRUE(has(151, 50));  // (101 + 201) / 2, (100 + 0) / 2
        EXPECT_TRUE(has(201, -100));
    }
}

TEST(Polygonizer, NearestContour)
{
    MASTERVIEW view;
    view.Init(0, nullptr, 0, nullptr, 0xFFFF, 0);
    CONTOUR c(1);
    AddSquare(c, 0, 0, 100);
    EXPECT_EQ(FindNearestContour(c, view, LPOINT{1000, 1000}), 0); // one contour: no measuring
    AddSquare(c, 200, 0, 100);
    AppendPoint(c, NODE_MOVE, 150, 300);
    EXPECT_EQ(FindNearestContour(c, view, LPOINT{105, 50}), 0);
    EXPECT_EQ(FindNearestContour(c, view, LPOINT{190, 50}), 1);
    EXPECT_EQ(FindNearestContour(c, view, LPOINT{150, 290}), 2);
    // Nothing within sqrt(32000) units.
    EXPECT_EQ(FindNearestContour(c, view, LPOINT{150, 1000}), -1);
    CONTOUR empty(1);
    EXPECT_EQ(FindNearestContour(empty, view, LPOINT{0, 0}), -1);
}
