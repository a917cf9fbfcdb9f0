// Smooth tracing of whole pixel fonts with the default tracer settings: the
// X core fonts 6x13, 9x15 and 10x20 (read by FreeType, not by our readers),
// every glyph traced, rasterised again at its own size and compared with its
// bitmap; every traced contour checked for self-crossings by Shapely.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/CRasterizer.h"
#include "outline/bridge/STracingOptions.h"
#include "pixmap/CPixMap.h"
#include "tests/common/RunCommand.h"

namespace {

// The most pixels a traced glyph may differ by from its bitmap.
constexpr int32_t kMostDifferingPixels = 4;

// The ppm is the font's own pixel height and is used for tracing as well as rendering, so one
// source pixel maps to one rendered pixel.
struct FontCase
{
    const char* file;
    int32_t ppm;
};

struct GlyphResult
{
    std::string font;
    uint32_t index = 0;
    int32_t ink = 0;
    int32_t differing = 0;
};

// A missing pixmap and positions outside the bounds both read as blank. This lets a source be
// compared with no rendering at all, or with one of another size.
uint32_t InkAt(const CPixMap* pix, int32_t x, int32_t y)
{
    if (pix == nullptr)
        return 0;
    const PixRect& b = pix->Bounds();
    if (x < b.left || x >= b.right || y < b.top || y >= b.bottom)
        return 0;
    return pix->GetPixel(x, y) != 0 ? 1 : 0;
}

// The loaded glyph's bitmap as a 1-bit pixmap, y down from the baseline.
std::unique_ptr<CPixMap> SlotBitmap(FT_GlyphSlot slot)
{
    const FT_Bitmap& bm = slot->bitmap;
    // Null stands for a glyph without a usable 1-bit bitmap. The whole-font test skips such
    // glyphs, while the preset test treats them as a failure.
    if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_MONO)
        return nullptr;
    const int32_t left = slot->bitmap_left, top = -slot->bitmap_top;
    const PixRect bounds{left, top, left + static_cast<int32_t>(bm.width), top + static_cast<int32_t>(bm.rows)};
    auto pix = std::make_unique<CPixMap>(bounds, 1, nullptr, 0, nullptr, false);
    // Rows are copied one at a time because FreeType's pitch and the pixmap's row bytes can
    // differ. Only the bytes holding pixels are taken: a width of 9 copies (9 + 7) / 8 = 2.
    for (int32_t y = 0; y < static_cast<int32_t>(bm.rows); ++y)
        std::memcpy(pix->Data() + y * pix->RowBytes(), bm.buffer + y * bm.pitch, (bm.width + 7) / 8);
    return pix;
}

// Counts the pixels set in just one of the two pixmaps, over the union of their bounds, so that
// ink rendered outside the source's box counts as well. The ink result is reset here and counts
// the source's pixels only; with no traced pixmap the return value equals it.
int32_t Differing(const CPixMap& source, const CPixMap* traced, int32_t& ink)
{
    PixRect r = source.Bounds();
    if (traced != nullptr) {
        const PixRect& t = traced->Bounds();
        r = PixRect{std::min(r.left, t.left), std::min(r.top, t.top), std::max(r.right, t.right),
                    std::max(r.bottom, t.bottom)};
    }
    int32_t differing = 0;
    ink = 0;
    for (int32_t y = r.top; y < r.bottom; ++y)
        for (int32_t x = r.left; x < r.right; ++x) {
            const uint32_t a = InkAt(&source, x, y);
            ink += static_cast<int32_t>(a);
            differing += a != InkAt(traced, x, y) ? 1 : 0;
        }
    return differing;
}

// The contours as polylines, curves cut into 16 chords: one line per
// contour, "<font> <glyph> x y x y ...".
void WriteContours(std::ostream& out, const std::string& font, uint32_t index, const COutlineContour& c)
{
    const std::vector<SOutlinePoint>& pts = c.Points();
    std::vector<std::pair<double, double>> ring;
    // Writes out the collected ring and empties it for the next contour. Rings of fewer than three
    // points enclose nothing and are dropped.
    auto flush = [&] {
        if (ring.size() >= 3) {
            out << font << ' ' << index;
            for (const auto& [x, y] : ring)
                out << ' ' << x << ' ' << y;
            out << '\n';
        }
        ring.clear();
    };
    for (size_t i = 0; i < pts.size(); ++i) {
        const SOutlinePoint& p = pts[i];
        if (p.type == kOutlineMove) {
            flush();
            ring.emplace_back(p.x, p.y);
        } else if (p.type == kOutlineCurve && i + 2 < pts.size() && !ring.empty()) {
            // A curve takes three items: its end point first, then its two control points. It
            // starts where the ring ends at this moment, so that point has to be read before any
            // chord is added.
            const auto [ax, ay] = ring.back();
            const SOutlinePoint &c1 = pts[i + 1], &c2 = pts[i + 2];
            // k starts at 1 because the start point is already in the ring; at k = 16, t is 1 and
            // the formula gives the end point itself.
            for (int k = 1; k <= 16; ++k) {
                const double t = k / 16.0, u = 1 - t;
                ring.emplace_back(u * u * u * ax + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p.x,
                                  u * u * u * ay + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p.y);
            }
            // Skips the two control points; the loop's own step passes the end point.
            i += 2;
        } else {
            ring.emplace_back(p.x, p.y);
        }
    }
    // The last contour has no following move to write it out.
    flush();
}

} // namespace

// Each glyph takes two paths: its rendering is compared with the bitmap at once, and its contour
// is added to a text file that one Python run checks after all fonts are done. The pixel results
// are gathered first and judged later, so the worst glyphs are printed even when the limit is
// exceeded.
TEST(TracePixelFonts, EveryGlyphOfThreeXFontsTracesBackToItsPixels)
{
    const FontCase fonts[] = {{"6x13.pcf.gz", 13}, {"9x15.pcf.gz", 15}, {"10x20.pcf.gz", 20}};
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's file.
    const std::filesystem::path contours =
        std::filesystem::temp_directory_path() / ("pm_trace_contours_" + std::to_string(::getpid()) + ".txt");
    std::ofstream out(contours);
    // The default of six digits would round 1234.5678 to 1234.57, enough to shift chord points and
    // blur the check for touching edges.
    out.precision(10);
    std::vector<GlyphResult> results;
    int64_t curves = 0;
    const STracingOptions defaults; // the "Normal" preset
    for (const FontCase& f : fonts) {
        const std::string path = std::string("/usr/share/fonts/X11/misc/") + f.file;
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0) << path << " (package xfonts-base)";
        ASSERT_GT(face->num_fixed_sizes, 0);
        // These are bitmap fonts with fixed sizes, so a size is selected by index; the check above
        // makes sure that index 0 exists.
        ASSERT_EQ(FT_Select_Size(face, 0), 0);
        int32_t traced = 0;
        for (FT_Long i = 0; i < face->num_glyphs; ++i) {
            if (FT_Load_Glyph(face, static_cast<FT_UInt>(i), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0)
                continue;
            std::unique_ptr<CPixMap> source = SlotBitmap(face->glyph);
            if (!source)
                continue;
            int32_t ink = 0;
            // Called only for the ink count, with nothing to compare against; glyphs that are all
            // blank have no contour to trace.
            Differing(*source, nullptr, ink);
            if (ink == 0)
                continue;
            COutlineContour outline;
            // With 1000 units per em a pixel of the 13-pixel font is about 76.9 units wide. The
            // same ppm in the Render call below undoes that scale.
            ASSERT_TRUE(outline.TraceSmooth(*source, f.ppm, f.ppm, 1000.0, defaults, true));
            CBlackWhiteRasterizer mono;
            std::unique_ptr<CPixMap> back(outline.Render(f.ppm, f.ppm, 0, &mono, true, 0));
            const std::vector<SOutlinePoint>& points = outline.Points();
            for (size_t k = 0; k < points.size(); ++k)
                if (points[k].type == kOutlineCurve) {
                    ++curves;
                    k += 2; // its control items
                }
            GlyphResult r{f.file, static_cast<uint32_t>(i), 0, 0};
            r.differing = Differing(*source, back.get(), r.ink);
            results.push_back(r);
            WriteContours(out, f.file, r.index, outline);
            ++traced;
        }
        // Glyphs that fail to load or have no ink are skipped silently above, so this keeps a font
        // that mostly fails from passing.
        EXPECT_GT(traced, 200) << f.file;
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    // Closing writes out the buffered lines; Python would otherwise read a file that may lack its
    // end.
    out.close();

    // The worst glyph comes first, which the printed list and the check on front() rely on. The
    // stable sort keeps equal glyphs in font and index order.
    std::stable_sort(results.begin(), results.end(),
                     [](const GlyphResult& a, const GlyphResult& b) { return a.differing > b.differing; });
    int64_t ink = 0, differing = 0;
    for (const GlyphResult& r : results) {
        ink += r.ink;
        differing += r.differing;
    }
    // The ink total is raised to at least 1 because this line runs before the check for empty
    // results and would otherwise divide by zero.
    std::printf("%zu glyphs traced into %lld curves, %lld of %lld ink pixels differ (%.2f %%)\nworst glyphs:\n  font          glyph  ink  "
                "differing\n",
                results.size(), static_cast<long long>(curves), static_cast<long long>(differing), static_cast<long long>(ink),
                100.0 * static_cast<double>(differing) / static_cast<double>(std::max<int64_t>(ink, 1)));
    for (size_t k = 0; k < results.size() && k < 12; ++k)
        std::printf("  %-13s %5u %4d %5d\n", results[k].font.c_str(), results[k].index, results[k].ink,
                    results[k].differing);
    // Has to stop the test here, since front() below is undefined on an empty list.
    ASSERT_FALSE(results.empty());
    // Smooth: most glyphs are drawn with curves, not as pixel staircases.
    EXPECT_GT(curves, static_cast<int64_t>(results.size()) * 3);
    EXPECT_LE(results.front().differing, kMostDifferingPixels)
        << results.front().font << " glyph " << results.front().index;

    // Shapely: no contour crosses or touches itself.
    const std::string script = "import sys\n"
                               "from shapely.geometry import LinearRing\n"
                               "bad = []\n"
                               "for line in open(sys.argv[1]):\n"
                               "    f = line.split()\n"
                               "    v = list(map(float, f[2:]))\n"
                               "    ring = LinearRing(list(zip(v[0::2], v[1::2])))\n"
                               "    if not ring.is_simple:\n"
                               "        bad.append(f[0] + ' ' + f[1])\n"
                               "print(len(bad), 'crossing contours', ' '.join(bad[:20]))\n"
                               "sys.exit(1 if bad else 0)\n";
    const std::filesystem::path scriptPath = contours.string() + ".py";
    // The unnamed stream is destroyed at the end of this statement, so the script is complete on
    // disk before Python starts.
    std::ofstream(scriptPath) << script;
    std::string output;
    // The script exits with 1 when it finds a bad ring. Error output is merged in, so a failed
    // Shapely import shows up in the message too.
    const int status = pmtest::RunCommand("/usr/bin/python3 '" + scriptPath.string() + "' '" + contours.string() + "' 2>&1", &output);
    std::printf("%s", output.c_str());
    // A plain expectation lets the test go on and remove both files after a failure.
    EXPECT_EQ(status, 0) << output;
    std::filesystem::remove(scriptPath);
    std::filesystem::remove(contours);
}

// The five presets of the Trace Options dialog (tolerance, straighten angle,
// curve fit) on the printable ASCII of 9x15: the looser the preset, the more
// a glyph may differ from its pixels, within the bounds below.
TEST(TracePixelFonts, EveryPresetStaysCloseToThePixels)
{
    // The last value limits the differing pixels of any single glyph, not their sum over the
    // preset's characters.
    struct Preset
    {
        const char* name;
        int32_t tolerance, straighten;
        float curveFit;
        int32_t mostDiffering;
    } presets[] = {{"very tight", 1, 0, 0.0f, 2},
                   {"tight", 1, 5, 0.5f, 2},
                   {"normal", 1, 3, 1.0f, 2},
                   {"loose", 2, 5, 2.0f, 6},
                   {"very loose", 4, 10, 5.0f, 14}};
    FT_Library library = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library, "/usr/share/fonts/X11/misc/9x15.pcf.gz", 0, &face), 0);
    ASSERT_EQ(FT_Select_Size(face, 0), 0);
    for (const Preset& p : presets) {
        // Starts from the defaults for each preset, so options other than the three set here keep
        // their usual values.
        STracingOptions options;
        options.tolerance = p.tolerance;
        options.straightenAngle = p.straighten;
        options.curveFit = p.curveFit;
        int32_t worst = 0;
        char worstChar = 0;
        int64_t differing = 0, ink = 0;
        // The range covers the 94 visible ASCII characters and leaves out the space.
        for (char c = '!'; c <= '~'; ++c) {
            ASSERT_EQ(FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO), 0);
            std::unique_ptr<CPixMap> source = SlotBitmap(face->glyph);
            ASSERT_NE(source, nullptr) << c;
            COutlineContour outline;
            ASSERT_TRUE(outline.TraceSmooth(*source, 15, 15, 1000.0, options, true));
            CBlackWhiteRasterizer mono;
            std::unique_ptr<CPixMap> back(outline.Render(15, 15, 0, &mono, true, 0));
            int32_t glyphInk = 0;
            // The ink count is reset on each call, so it goes into a local variable and is added
            // to the total afterwards.
            const int32_t d = Differing(*source, back.get(), glyphInk);
            differing += d;
            ink += glyphInk;
            // Only a larger difference replaces the worst, so the first of several equally bad
            // characters is reported. If no glyph differs, worstChar stays 0 and is printed as a
            // blank.
            if (d > worst) {
                worst = d;
                worstChar = c;
            }
        }
        std::printf("%-10s: %lld of %lld ink pixels differ, at most %d in a glyph ('%c')\n", p.name,
                    static_cast<long long>(differing), static_cast<long long>(ink), worst, worstChar ? worstChar : ' ');
        EXPECT_LE(worst, p.mostDiffering) << p.name << ": '" << worstChar << "'";
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
