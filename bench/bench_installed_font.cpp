// Bitmap fonts from outlines beside FreeType in the same run: every glyph of
// DejaVu Sans made into a bitmap font at 16 pixels through the installed-font
// import (FreeType renders, then the font is built; with each glyph's outline
// kept, as the dialog's default asks, TrueType outlines read from the font's
// tables, and without) and through the held
// outline font (our TrueType reader and rasterisers), against FreeType alone
// loading and rendering every glyph at the same size. Each benchmark prints
// "vs_freetype": its time over FreeType's in the same process. The heap keeps
// freed memory as the program's start sets it (PM_DEFAULT_HEAP=1 measures
// with the C library's own policy).
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/OutlineImportSetUp.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "formats/InstalledFontReader.h"
#include "formats/OutlineFontServices.h"
#include "outline/bridge/COutlineFont.h"

namespace
{
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kPixels = 16;


// FreeType loading and rendering every glyph, in monochrome, at the size.
double FreeTypeSeconds()
{
    const double start = CpuSeconds();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, kDejaVu, 0, &face) == 0)
    {
        FT_Set_Pixel_Sizes(face, 0, kPixels);
        for (FT_Long g = 0; g < face->num_glyphs; ++g)
            if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0)
                benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        FT_Done_Face(face);
    }
    if (library)
        FT_Done_FreeType(library);
    return CpuSeconds() - start;
}

void Report(benchmark::State& state, double ours, double theirs)
{
    state.counters["vs_freetype"] = theirs > 0 ? ours / theirs : 0;
}

void BM_FreeTypeRenderDejaVu16(benchmark::State& state)
{
    for (auto _ : state)
        FreeTypeSeconds();
}

// What the outline layer would ask of FreeType on its own: every glyph loaded
// unhinted at an em of 1000 pixels (state.range(0) 0), or unscaled (1),
// beside FreeType's rendering at 16 pixels. The import reads TrueType glyphs
// from the tables instead, with FreeType's arithmetic.
void BM_FreeTypeOutlineLoadDejaVu(benchmark::State& state)
{
    const FT_Int32 flags = state.range(0) ? FT_LOAD_NO_SCALE : (FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    double ours = 0, theirs = 0;
    for (auto _ : state)
    {
        const double start = CpuSeconds();
        FT_Library library = nullptr;
        FT_Face face = nullptr;
        if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, kDejaVu, 0, &face) == 0)
        {
            FT_Set_Pixel_Sizes(face, 0, 1000);
            for (FT_Long g = 0; g < face->num_glyphs; ++g)
                if (FT_Load_Glyph(face, FT_UInt(g), flags) == 0)
                    benchmark::DoNotOptimize(face->glyph->outline.points);
            FT_Done_Face(face);
        }
        if (library)
            FT_Done_FreeType(library);
        ours += CpuSeconds() - start;
        state.PauseTiming();
        theirs += FreeTypeSeconds();
        state.ResumeTiming();
    }
    Report(state, ours, theirs);
}

// state.range(0): 1 when each glyph keeps its outline.
void BM_InstalledFontImportDejaVu16(benchmark::State& state)
{
    SetUpOutlineImports();
    InstalledFontEntry entry;
    entry.type = 4;
    entry.file = kDejaVu;
    double ours = 0, theirs = 0, reading = 0;
    for (auto _ : state)
    {
        InstalledFontSettings settings;
        settings.sizes = {12};
        settings.outlines = state.range(0) != 0;
        settings.resolutionX = settings.resolutionY = 96;
        const double start = CpuSeconds();
        std::unique_ptr<InstalledFontData> data = ReadInstalledFont(entry, settings);
        reading += CpuSeconds() - start;
        // As the dialog builds: the font takes the outlines.
        std::vector<std::unique_ptr<CBmpFont>> fonts = BuildInstalledFonts(*data, settings);
        benchmark::DoNotOptimize(fonts.data());
        ours += CpuSeconds() - start;
        state.PauseTiming();
        theirs += FreeTypeSeconds();
        state.ResumeTiming();
    }
    Report(state, ours, theirs);
    // The share of the reading (FreeType's loads) and of the building.
    state.counters["read_vs_freetype"] = theirs > 0 ? reading / theirs : 0;
    state.counters["build_vs_freetype"] = theirs > 0 ? (ours - reading) / theirs : 0;
}

void BM_HeldOutlineFontDejaVu16(benchmark::State& state)
{
    SetUpOutlineImports();
    COutlineFont outline(std::filesystem::path(kDejaVu), COutlineFont::kKindSfnt);
    double ours = 0, theirs = 0;
    for (auto _ : state)
    {
        const double start = CpuSeconds();
        CBmpFont font;
        font.GetDimensions().SetPixelSize(kPixels, 0);
        outline.LoadGlyphOutlines(&font, true, nullptr);
        benchmark::DoNotOptimize(font.GetGlyphCount());
        ours += CpuSeconds() - start;
        state.PauseTiming();
        theirs += FreeTypeSeconds();
        state.ResumeTiming();
    }
    Report(state, ours, theirs);
}

// The held path's two steps apart: reading every glyph's outline (no
// rendering), and rendering the outlines of a font read once.
void BM_HeldOutlineReadDejaVu(benchmark::State& state)
{
    SetUpOutlineImports();
    COutlineFont outline(std::filesystem::path(kDejaVu), COutlineFont::kKindSfnt);
    for (auto _ : state)
    {
        CBmpFont font;
        font.GetDimensions().SetPixelSize(kPixels, 0);
        outline.LoadGlyphOutlines(&font, false, nullptr);
        benchmark::DoNotOptimize(font.GetGlyphCount());
    }
}

void BM_HeldOutlineRenderDejaVu16(benchmark::State& state)
{
    SetUpOutlineImports();
    COutlineFont outline(std::filesystem::path(kDejaVu), COutlineFont::kKindSfnt);
    CBmpFont read;
    read.GetDimensions().SetPixelSize(kPixels, 0);
    outline.LoadGlyphOutlines(&read, false, nullptr);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto font = std::make_unique<CBmpFont>(read);
        state.ResumeTiming();
        RenderGlyphOutlines(*font, 0);
        benchmark::DoNotOptimize(font->GetGlyphCount());
        state.PauseTiming();
        font.reset();
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK(BM_FreeTypeRenderDejaVu16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeTypeOutlineLoadDejaVu)->ArgName("unscaled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InstalledFontImportDejaVu16)->ArgName("outlines")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeldOutlineFontDejaVu16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeldOutlineReadDejaVu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeldOutlineRenderDejaVu16)->Unit(benchmark::kMillisecond);
