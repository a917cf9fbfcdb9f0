// The Type 1 reader beside FreeType in the same run: all 35 URW base35 Type 1
// fonts read from memory into outline fonts (every glyph's outline and
// hints), against FreeType opening the same bytes and loading every glyph's
// outline unscaled and unhinted.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "outline/font/FONT.h"
#include "outline/files/TYPE1PARSER.h"

namespace
{

// The fonts are read on the first call and kept, so both benchmarks work on the same bytes and
// neither times the disk once its loop runs.
const std::vector<std::vector<uint8_t>>& UrwFonts()
{
    static const std::vector<std::vector<uint8_t>> fonts = [] {
        std::vector<std::filesystem::path> paths;
        std::error_code ec;
        // A missing folder leaves the list empty through the error code, which both benchmarks
        // check before they start.
        for (const auto& e : std::filesystem::directory_iterator("/usr/share/fonts/type1/urw-base35", ec))
            if (e.path().extension() == ".t1")
                paths.push_back(e.path());
        std::sort(paths.begin(), paths.end());
        std::vector<std::vector<uint8_t>> out;
        for (const auto& p : paths) {
            std::ifstream in(p, std::ios::binary);
            out.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        return out;
    }();
    return fonts;
}

void BM_Type1ReadAllUrwFonts(benchmark::State& state)
{
    const auto& fonts = UrwFonts();
    if (fonts.empty()) {
        state.SkipWithError("fonts-urw-base35 is not installed");
        return;
    }
    int64_t glyphs = 0;
    for (auto _ : state) {
        for (const auto& bytes : fonts) {
            TYPE1PARSER parser(bytes.data(), bytes.size());
            // Starts as null so that a font the parser did not deliver can be told apart: it adds
            // no glyphs, and deleting null does nothing.
            FONT* font = nullptr;
            parser.ReadType1Font(font, nullptr, 2);
            if (font != nullptr)
                glyphs += font->GetGlyphCount();
            // The font belongs to this loop, and its destruction is part of the measured time.
            delete font;
        }
    }
    // The count covers all passes; kIsRate divides it by the elapsed time, giving glyphs per
    // second.
    state.counters["glyphs"] = benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Type1ReadAllUrwFonts)->Unit(benchmark::kMillisecond);

void BM_FreeTypeLoadAllUrwOutlines(benchmark::State& state)
{
    const auto& fonts = UrwFonts();
    FT_Library library = nullptr;
    // The empty check comes first, so FreeType is not initialised when there is nothing to read,
    // and the early return leaves nothing to release.
    if (fonts.empty() || FT_Init_FreeType(&library) != 0) {
        state.SkipWithError("fonts-urw-base35 or FreeType missing");
        return;
    }
    int64_t glyphs = 0;
    for (auto _ : state) {
        for (const auto& bytes : fonts) {
            FT_Face face = nullptr;
            // A font FreeType cannot open is passed over without failing the benchmark, and adds
            // nothing to the glyph count.
            if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0)
                continue;
            for (FT_Long g = 0; g < face->num_glyphs; ++g)
                if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0)
                    benchmark::DoNotOptimize(face->glyph->outline.n_points);
            // Counts every glyph of the face, also one whose load failed, so the rate rests on
            // glyphs tried.
            glyphs += face->num_glyphs;
            FT_Done_Face(face);
        }
    }
    FT_Done_FreeType(library);
    state.counters["glyphs"] = benchmark::Counter(static_cast<double>(glyphs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FreeTypeLoadAllUrwOutlines)->Unit(benchmark::kMillisecond);

} // namespace
