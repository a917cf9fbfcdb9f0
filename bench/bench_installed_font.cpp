// Bitmap fonts from outlines beside FreeType in the same run: Open Installed
// of a TrueType (DejaVu Sans), a CFF and a Type 1 face (Nimbus Sans) and the
// CID-keyed CFF of a CJK collection (Noto Sans CJK) at 16 pixels, as the
// dialog reads and builds them, with each glyph's outline kept and without,
// against FreeType alone loading and rendering every glyph at the same size
// (with the outlines also against FreeType loading every outline at the em
// first); and DejaVu Sans through the held outline font (our TrueType reader
// and rasterisers). Each benchmark prints "vs_freetype": its time over
// FreeType's in the same process. The heap keeps freed memory as the
// program's start sets it (PM_DEFAULT_HEAP=1 measures with the C library's
// own policy).
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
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

// FreeType loading every glyph of the face at the size and rendering it in
// monochrome; with `outlines`, first loading every glyph unhinted at an em
// of 1000 pixels, as the import's outlines are.
double FreeTypeFaceSeconds(const char* file, bool outlines)
{
    const double start = CpuSeconds();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) == 0 && FT_New_Face(library, file, 0, &face) == 0)
    {
        if (outlines)
        {
            FT_Set_Pixel_Sizes(face, 0, 1000);
            for (FT_Long g = 0; g < face->num_glyphs; ++g)
                if (FT_Load_Glyph(face, FT_UInt(g), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
                    benchmark::DoNotOptimize(face->glyph->outline.points);
        }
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

// FreeType loading and rendering every glyph of DejaVu Sans, in monochrome, at the size.
double FreeTypeSeconds() { return FreeTypeFaceSeconds(kDejaVu, false); }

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

// The faces Open Installed is measured on: a TrueType, a CFF, the CID-keyed
// CFF of a CJK collection (its first face) and a Type 1 font.
struct SInstalledFace
{
    const char* name;
    const char* file;
};
const SInstalledFace kFaces[] = {
    {"DejaVu Sans (TrueType)", kDejaVu},
    {"Nimbus Sans (CFF)", "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf"},
    {"Noto Sans CJK (CID-keyed CFF)", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"},
    {"Nimbus Sans (Type 1)", "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1"},
};

// Open Installed of a face at 12 points and 96 dpi (16 pixels), as the
// dialog reads and builds it, state.range(0) naming the face and
// state.range(1) 1 when each glyph keeps its outline. Beside each run,
// FreeType rendering every glyph at the size ("vs_freetype", the medians'
// ratio) and, with outlines, FreeType also loading every outline at the em
// ("vs_freetype_same_work").
void BM_OpenInstalled(benchmark::State& state)
{
    SetUpOutlineImports();
    const SInstalledFace& face = kFaces[state.range(0)];
    const bool outlines = state.range(1) != 0;
    state.SetLabel(std::string(face.name) + (outlines ? ", outlines kept" : ", no outlines"));
    if (!std::filesystem::exists(face.file))
    {
        state.SkipWithError("the font is not installed");
        return;
    }
    InstalledFontEntry entry;
    entry.type = 4;
    entry.file = face.file;
    std::vector<double> ours, rendering, sameWork;
    for (auto _ : state)
    {
        InstalledFontSettings settings;
        settings.sizes = {12};
        settings.outlines = outlines;
        settings.resolutionX = settings.resolutionY = 96;
        const double start = CpuSeconds();
        std::unique_ptr<InstalledFontData> data = ReadInstalledFont(entry, settings);
        if (!data)
        {
            state.SkipWithError("the font was not read");
            return;
        }
        // As the dialog builds: the font takes the outlines.
        std::vector<std::unique_ptr<CBmpFont>> fonts = BuildInstalledFonts(*data, settings);
        benchmark::DoNotOptimize(fonts.data());
        ours.push_back(CpuSeconds() - start);
        state.PauseTiming();
        data.reset();
        fonts.clear();
        rendering.push_back(FreeTypeFaceSeconds(face.file, false));
        if (outlines)
            sameWork.push_back(FreeTypeFaceSeconds(face.file, true));
        state.ResumeTiming();
    }
    const double freetype = Median(rendering);
    state.counters["ours_ms"] = Median(ours) * 1000;
    state.counters["freetype_ms"] = freetype * 1000;
    state.counters["vs_freetype"] = freetype > 0 ? Median(ours) / freetype : 0;
    if (outlines && Median(sameWork) > 0)
        state.counters["vs_freetype_same_work"] = Median(ours) / Median(sameWork);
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
BENCHMARK(BM_OpenInstalled)
    ->ArgNames({"face", "outlines"})
    ->ArgsProduct({{0, 1, 2, 3}, {1, 0}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeldOutlineFontDejaVu16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeldOutlineReadDejaVu)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeldOutlineRenderDejaVu16)->Unit(benchmark::kMillisecond);
