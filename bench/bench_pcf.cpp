// PCF reading: every xfonts-base font, decompressed once in memory, read into
// bitmap fonts, beside FreeType opening the same fonts and loading every glyph.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CodePageArray.h"
#include "formats/CPCFConverter.h"
#include "formats/PCFFile.h"

namespace
{

// Measures how fast PCF fonts held in memory are read, with three benchmarks over one shared set
// of bytes. Fonts() gunzips the installed .pcf.gz files on its first call and keeps them for the
// process, so neither disk nor zlib work falls in a timed loop. One benchmark stops at the parsed
// tables, one goes on to build a CBmpFont, and one has FreeType load the glyphs. Rates are per
// decompressed byte, through TotalBytes().
std::vector<uint8_t> Gunzip(const std::filesystem::path& p)
{
    std::vector<uint8_t> out;
    gzFile f = gzopen(p.c_str(), "rb");
    if (!f)
        return out;
    uint8_t buffer[65536];
    int n;
    // gzread gives 0 at the end and a negative number on error; both stop the loop, and what was
    // read so far is kept.
    while ((n = gzread(f, buffer, sizeof buffer)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    gzclose(f);
    return out;
}

const std::vector<std::vector<uint8_t>>& Fonts()
{
    static const std::vector<std::vector<uint8_t>> fonts = [] {
        std::vector<std::filesystem::path> paths;
        std::error_code ec;
        // With the error code, a missing directory gives an empty range instead of an exception,
        // so the benchmarks can report the missing fonts themselves.
        for (const auto& e : std::filesystem::directory_iterator("/usr/share/fonts/X11/misc", ec))
            if (e.path().filename().string().ends_with(".pcf.gz"))
                paths.push_back(e.path());
        // Directory order is unspecified; sorting fixes the order in which the fonts are read.
        std::sort(paths.begin(), paths.end());
        std::vector<std::vector<uint8_t>> all;
        for (const auto& p : paths)
            all.push_back(Gunzip(p));
        return all;
    }();
    return fonts;
}

int64_t TotalBytes()
{
    int64_t n = 0;
    for (const auto& f : Fonts())
        n += static_cast<int64_t>(f.size());
    return n;
}

void SetUpCodePages()
{
    // The static makes the three steps run on the first call only, and the object stays allocated
    // for the life of the process.
    static CodePageArray* pages = [] {
        auto* p = new CodePageArray();
        p->AddBuiltInCodePages();
        p->ResolveDefaults();
        p->RecomputeScripts();
        return p;
    }();
    (void)pages;
}

void BM_PCFTables(benchmark::State& state)
{
    const auto& fonts = Fonts();
    if (fonts.empty())
        state.SkipWithError("xfonts-base missing");
    for (auto _ : state)
        for (const auto& bytes : fonts)
        {
            SPCFFont pcf;
            std::string error;
            if (!ParsePCF(bytes.data(), bytes.size(), pcf, error))
                state.SkipWithError(error.c_str());
            benchmark::DoNotOptimize(pcf.metrics.size());
        }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TotalBytes());
}

void BM_PCFToBitmapFonts(benchmark::State& state)
{
    SetUpCodePages();
    const auto& fonts = Fonts();
    if (fonts.empty())
        state.SkipWithError("xfonts-base missing");
    for (auto _ : state)
        for (const auto& bytes : fonts)
        {
            // Parse gets a copy, so the bytes shared through Fonts() stay as they are whatever it
            // does with its buffer. The copying is part of the measured time.
            std::vector<uint8_t> file = bytes;
            CPCFTables pcf;
            std::string error;
            if (!pcf.Parse(file.data(), file.size(), error))
                state.SkipWithError(error.c_str());
            std::unique_ptr<CBmpFont> font(BuildFontFromPCF(pcf));
            benchmark::DoNotOptimize(font->GetGlyphCount());
        }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TotalBytes());
}

void BM_FreeTypeLoadEveryGlyph(benchmark::State& state)
{
    const auto& fonts = Fonts();
    if (fonts.empty())
        state.SkipWithError("xfonts-base missing");
    FT_Library library;
    FT_Init_FreeType(&library);
    for (auto _ : state)
        for (const auto& bytes : fonts)
        {
            FT_Face face;
            // FreeType does not copy a memory font, so the bytes must outlive the face; those in
            // Fonts() do. A nonzero result means failure.
            if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face))
            {
                state.SkipWithError("FreeType cannot open a font");
                break;
            }
            for (FT_Long g = 0; g < face->num_glyphs; ++g)
                FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_DEFAULT);
            FT_Done_Face(face);
        }
    FT_Done_FreeType(library);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * TotalBytes());
}

} // namespace

BENCHMARK(BM_PCFTables)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PCFToBitmapFonts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreeTypeLoadEveryGlyph)->Unit(benchmark::kMillisecond);
