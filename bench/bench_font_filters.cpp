// Gaussian blur over every glyph of a 60,000-glyph depth-8 font through the
// font window's filter action, beside ImageMagick blurring the same glyph
// images (laid out as one grid image with white between the cells so that
// no glyph bleeds into another) in the same run.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/ColorTableArray.h"
#include "fontdoc/ActionParameters.h"
#include "fontdoc/CFontFilterActions.h"

namespace
{
constexpr int32_t kGlyphs = 60000;
constexpr int32_t kSide = 16;         // glyph box
constexpr int32_t kCell = kSide + 8;  // grid cell: the box with a white frame wider than the kernel
constexpr int32_t kColumns = 250;
constexpr int32_t kRadiusTenths = 20; // 2.0 pixels: a 5 x 5 kernel

// Grey levels of glyph i at (x, y): a ring with a soft edge, varying per glyph.
uint8_t Level(int32_t i, int32_t x, int32_t y)
{
    const double cx = 7.5 + (i % 3) - 1, cy = 7.5 + (i / 3 % 3) - 1;
    const double d = std::hypot(x - cx, y - cy);
    const double ring = std::fabs(d - 4.5 - (i % 5) * 0.3);
    const int v = ring < 1.0 ? 255 : ring < 2.0 ? int(255 * (2.0 - ring)) : 0;
    return static_cast<uint8_t>(v);
}

std::unique_ptr<CBmpFont> MakeFont()
{
    auto font = std::make_unique<CBmpFont>();
    font->SetDepth(8);
    font->SetDefaultColorTable();
    for (int32_t i = 0; i < kGlyphs; ++i)
    {
        auto* g = new CGlyph(uint16_t(8));
        g->SetBBox(kSide, kSide, kSide - 3, 0);
        uint8_t* bits = g->GetBitmap();
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                bits[y * g->GetRowBytes() + x] = Level(i, x, y);
        font->AppendGlyph(g);
    }
    return font;
}

struct Grid
{
    std::filesystem::path dir, in, out;
    int32_t width = kColumns * kCell;
    int32_t height = (kGlyphs + kColumns - 1) / kColumns * kCell;
    ~Grid()
    {
        std::error_code ignored;
        if (!dir.empty())
            std::filesystem::remove_all(dir, ignored);
    }
};

// The same glyph images as one 8-bit grey raw image (white 255, ink 0).
const Grid& GridImage()
{
    static Grid grid;
    if (!grid.in.empty())
        return grid;
    grid.dir = std::filesystem::temp_directory_path() / ("pm_bench_font_filters_" + std::to_string(::getpid()));
    std::filesystem::create_directories(grid.dir);
    grid.in = grid.dir / "glyphs.gray";
    grid.out = grid.dir / "blurred.gray";
    std::vector<uint8_t> pixels(size_t(grid.width) * size_t(grid.height), 255);
    for (int32_t i = 0; i < kGlyphs; ++i)
    {
        const int32_t ox = (i % kColumns) * kCell + 4, oy = (i / kColumns) * kCell + 4;
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x)
                pixels[size_t(oy + y) * size_t(grid.width) + size_t(ox + x)] = uint8_t(255 - Level(i, x, y));
    }
    std::ofstream(grid.in, std::ios::binary).write(reinterpret_cast<const char*>(pixels.data()),
                                                    std::streamsize(pixels.size()));
    return grid;
}

// The code pages a font's naming record needs and the standard colour tables.
struct Tables
{
    Tables()
    {
        pages.AddBuiltInCodePages();
        pages.ResolveDefaults();
        if (tables.GetList(8).empty())
            tables.AddStandardTables();
    }
    CodePageArray pages;
    ColorTableArray tables;
};

void BM_FontGaussianBlurAllGlyphs(benchmark::State& state)
{
    static Tables tables;
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<CBmpFont> font = MakeFont();
        gGaussianRadius = kRadiusTenths;
        state.ResumeTiming();
        CGaussianBlurAction action(true, font.get());
        action.Run();
        benchmark::DoNotOptimize(font->GetGlyph(kGlyphs - 1)->GetBitmap());
    }
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}

// ImageMagick's Gaussian of the same reach: weights exp(-(x² + y²) / r²) are
// a sigma of r / sqrt(2); threads as ImageMagick chooses, or one.
void RunConvert(benchmark::State& state, bool oneThread)
{
    const Grid& grid = GridImage();
    const double sigma = kRadiusTenths * 0.1 / std::sqrt(2.0);
    const std::string command = std::string("/usr/bin/convert") + (oneThread ? " -limit thread 1" : "") +
                                " -size " + std::to_string(grid.width) + "x" + std::to_string(grid.height) +
                                " -depth 8 gray:'" + grid.in.string() + "' -gaussian-blur 2x" +
                                std::to_string(sigma) + " -depth 8 gray:'" + grid.out.string() + "'";
    for (auto _ : state)
    {
        const int status = std::system(command.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("ImageMagick's convert failed (package imagemagick)");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kGlyphs);
}

void BM_ImageMagickGaussianBlurSameGlyphs(benchmark::State& state) { RunConvert(state, false); }
void BM_ImageMagickGaussianBlurSameGlyphsOneThread(benchmark::State& state) { RunConvert(state, true); }

} // namespace

BENCHMARK(BM_FontGaussianBlurAllGlyphs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImageMagickGaussianBlurSameGlyphs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ImageMagickGaussianBlurSameGlyphsOneThread)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
