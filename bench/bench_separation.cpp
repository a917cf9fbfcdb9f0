// Separating a scan-like page into glyph cells: a 4,000 x 4,000 1-bit page of
// text in DejaVu Sans with specks of noise, separated by Autosplit (the
// areas method with merging, rows and baselines) and by the profile
// methods, beside the bare connected-area pass that Autosplit starts with.
// The counter "s/MP" is the time per megapixel.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "imageimport/CShapesList.h"
#include "imageimport/separation/SeparationRun.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapFiller.h"

namespace {

constexpr int32_t kSide = 4000;
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Lines of text at 28 pixels per em, 40 pixels apart, with a speck of one
// to three pixels square every 2,000 pixels on average.
std::unique_ptr<CPixMap> MakePage()
{
    auto page = std::make_unique<CPixMap>(PixRect{0, 0, kSide, kSide}, 1, nullptr, 0, nullptr, false);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) || FT_New_Face(library, kFont, 0, &face)) {
        std::fprintf(stderr, "cannot open %s (package fonts-dejavu-core)\n", kFont);
        std::exit(1);
    }
    FT_Set_Pixel_Sizes(face, 0, 28);
    const std::string text = "The quick brown fox jumps over the lazy dog; Pack my box with five dozen liquor jugs! ";
    size_t k = 0;
    for (int32_t baseline = 40; baseline + 12 < kSide; baseline += 40) {
        int32_t x = 20;
        while (x < kSide - 40) {
            const char c = text[k++ % text.size()];
            if (FT_Load_Char(face, static_cast<FT_ULong>(static_cast<unsigned char>(c)),
                             FT_LOAD_RENDER | FT_LOAD_TARGET_MONO))
                continue;
            const FT_GlyphSlot g = face->glyph;
            const FT_Bitmap& b = g->bitmap;
            for (unsigned row = 0; row < b.rows; ++row)
                for (unsigned col = 0; col < b.width; ++col)
                    if (b.buffer[row * static_cast<unsigned>(b.pitch) + col / 8] & (0x80 >> (col % 8)))
                        page->SetPixelClipped(x + g->bitmap_left + int32_t(col), baseline - g->bitmap_top + int32_t(row),
                                              1);
            x += static_cast<int32_t>(g->advance.x >> 6);
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    std::mt19937 random(12345);
    std::uniform_int_distribution<int32_t> position(0, kSide - 4), size(1, 3);
    for (int32_t i = 0; i < kSide / 2000 * kSide; ++i) {
        const int32_t x = position(random), y = position(random), s = size(random);
        for (int32_t dy = 0; dy < s; ++dy)
            page->FillRowSpan(x, x + s - 1, y + dy, 1);
    }
    return page;
}

const CPixMap& Page()
{
    static std::unique_ptr<CPixMap> page = MakePage();
    return *page;
}

void SetCounters(benchmark::State& state, int64_t cells)
{
    const double megapixels = double(kSide) * kSide / 1e6;
    state.counters["s/MP"] = benchmark::Counter(
        megapixels, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["cells"] = double(cells);
}

void BM_Separate(benchmark::State& state)
{
    const CPixMap& page = Page();
    AutosplitOptions options;
    options.method = static_cast<int32_t>(state.range(0));
    int64_t cells = 0;
    for (auto _ : state) {
        CShapesList list(false);
        RunSeparation(page, options, list);
        cells = list.GetCount();
        benchmark::DoNotOptimize(cells);
    }
    SetCounters(state, cells);
}
BENCHMARK(BM_Separate)
    ->ArgName("method")
    ->Arg(kSeparateBookSmart)
    ->Arg(kSeparateBookSimple)
    ->Arg(kSeparateTableWithoutBorders)
    ->Unit(benchmark::kMillisecond);

// The reference: the connected areas alone, no spot removal, merging, rows or baselines.
void BM_ConnectedAreasOnly(benchmark::State& state)
{
    const CPixMap& page = Page();
    int64_t areas = 0;
    for (auto _ : state) {
        std::vector<CPixMap*> shapes;
        SplitIntoShapes(page, 16, 1, shapes);
        areas = static_cast<int64_t>(shapes.size());
        for (CPixMap* shape : shapes)
            delete shape;
    }
    SetCounters(state, areas);
}
BENCHMARK(BM_ConnectedAreasOnly)->Unit(benchmark::kMillisecond);

} // namespace
