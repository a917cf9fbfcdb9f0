// Outline side: rendering font glyph contours through the rasterisers, the
// engine byte stream's number encoding and image packing.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <vector>

#include "outline/bridge/COutlineContour.h"
#include "outline/bridge/CRasterizer.h"
#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/IMAGE.h"
#include "outline/engine/PACKEDIMAGE.h"
#include "pixmap/CPixMap.h"

namespace {

// Contours of DejaVu Sans glyphs 'A' to 'z', built from FreeType's unscaled
// outlines (contours rotated to start at an on-curve point).
std::vector<COutlineContour> FontContours()
{
    std::vector<COutlineContour> out;
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&lib) != 0)
        return out;
    // When the font cannot be opened, the library is still released below and the result is empty.
    if (FT_New_Face(lib, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face) == 0) {
        // The range covers 58 code points, 65 to 122, including the six punctuation characters
        // between 'Z' and 'a'.
        for (char32_t ch = U'A'; ch <= U'z'; ++ch) {
            if (FT_Load_Char(face, ch, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
                continue;
            const FT_Outline& o = face->glyph->outline;
            COutlineContour c(face->units_per_EM);
            int start = 0;
            for (int k = 0; k < o.n_contours; ++k) {
                // FreeType stores the index of each contour's last point. With ends 3 and 7, the
                // second contour has start = 4 and n = 4.
                int end = o.contours[k], n = end - start + 1, first = 0;
                while (first < n && FT_CURVE_TAG(o.tags[start + first]) != FT_CURVE_TAG_ON)
                    ++first;
                // A contour with no on-curve point is dropped. The start must still move on, or
                // the next contour would begin with this one's points.
                if (first == n) {
                    start = end + 1;
                    continue;
                }
                for (int i = 0; i < n; ++i) {
                    // Walks the contour as a ring from its first on-curve point: start = 4, n = 4,
                    // first = 1 visits 5, 6, 7, 4.
                    int j = start + (first + i) % n;
                    SIntPoint p{static_cast<int32_t>(o.points[j].x), static_cast<int32_t>(o.points[j].y)};
                    // The point at i = 0 is on the curve by the search above, so it can open the
                    // contour. Off-curve points are passed on singly, even when several follow
                    // each other.
                    int16_t type = i == 0 ? kOutlineMove
                                          : (FT_CURVE_TAG(o.tags[j]) == FT_CURVE_TAG_ON ? kOutlineLine : kOutlineOffCurve);
                    c.AddSegment(type, &p);
                }
                start = end + 1;
            }
            out.push_back(c);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    return out;
}

void BM_RenderGrey(benchmark::State& state)
{
    // Built once before timing, so the loop measures rendering alone, with one rasteriser reused
    // for all glyphs.
    std::vector<COutlineContour> contours = FontContours();
    CGraysRasterizer grey;
    for (auto _ : state)
        for (const COutlineContour& c : contours) {
            // The caller owns the returned pixmap, so freeing it is part of the measured time.
            std::unique_ptr<CPixMap> p(c.Render(static_cast<double>(state.range(0)), static_cast<double>(state.range(0)), 0, &grey, true, 0));
            benchmark::DoNotOptimize(p.get());
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(contours.size()));
}
BENCHMARK(BM_RenderGrey)->Arg(16)->Arg(64)->Arg(256);

void BM_RenderMono(benchmark::State& state)
{
    std::vector<COutlineContour> contours = FontContours();
    CBlackWhiteRasterizer mono;
    for (auto _ : state)
        for (const COutlineContour& c : contours) {
            std::unique_ptr<CPixMap> p(c.Render(static_cast<double>(state.range(0)), static_cast<double>(state.range(0)), 0, &mono, true, 0));
            benchmark::DoNotOptimize(p.get());
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(contours.size()));
}
BENCHMARK(BM_RenderMono)->Arg(16)->Arg(64);

void BM_ByteStreamNumbers(benchmark::State& state)
{
    for (auto _ : state) {
        BYTESTREAM s;
        s.Allocate(2048);
        // 10000 numbers cannot fit in the 2048 bytes allocated, even at one byte each, so the
        // stream must be able to grow.
        s.growable = 1;
        // Writes -35000 to 34993 in steps of 7, which mixes signs and magnitudes.
        for (int32_t v = -5000; v < 5000; ++v)
            s.PutInt(v * 7);
        BYTESTREAM in;
        in.Attach(s.start, s.Tell());
        int64_t sum = 0;
        // Reads back exactly as many numbers as were written. Their sum is 7 * -5000 = -35000.
        for (int32_t i = 0; i < 10000; ++i)
            sum += in.GetInt();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ByteStreamNumbers);

void BM_PackImage(benchmark::State& state)
{
    IMAGE img;
    img.Allocate(512, 512);
    img.Fill(1);
    // Every third row gets a span of 0 on the background of 1, with arguments that shift by row: 0
    // and 400 at y = 0, 150 and 300 at y = 300. The rows between stay uniform, so the packer meets
    // both kinds.
    for (int32_t y = 0; y < 512; y += 3)
        img.FillSpan(y / 2, y, 400 - y / 3, 0);
    for (auto _ : state) {
        PACKEDIMAGE p(img);
        IMAGE back;
        p.Unpack(back);
        benchmark::DoNotOptimize(back.data);
    }
    // One pack and one unpack together count as a single img.size, so the rate is for the round
    // trip.
    state.SetBytesProcessed(state.iterations() * img.size);
}
BENCHMARK(BM_PackImage);

} // namespace
