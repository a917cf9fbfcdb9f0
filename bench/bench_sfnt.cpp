// sfnt table library: reading and parsing every table of each DejaVu font and
// writing it back, beside FreeType opening the same face and loading every glyph.
#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"

#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// A file that cannot be opened gives an empty vector, not an error, since the stream iterators
// then meet their end at once.
std::vector<uint8_t> ReadFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Each pass builds a new reader and a new TTF over the same bytes, so nothing parsed in one pass
// helps the next.
void ReadAll(benchmark::State& state, const std::vector<uint8_t>* bytes)
{
    for (auto _ : state) {
        // Declared before the font, so it is destroyed after the font that holds its address.
        TTF_FILE_RAM in(static_cast<const void*>(bytes->data()), static_cast<int64_t>(bytes->size()));
        TTF font;
        font.SetInput(&in);
        font.ReadFont();
        if (font.GetError())
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(font.GetGlyphCount());
    }
    // Passes times file size, from which the library reports bytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes->size()));
}

void WriteBack(benchmark::State& state, const std::vector<uint8_t>* bytes)
{
    // The font is read once, ahead of the loop, so only writing is timed.
    TTF_FILE_RAM in(static_cast<const void*>(bytes->data()), static_cast<int64_t>(bytes->size()));
    TTF font;
    font.SetInput(&in);
    font.ReadFont();
    for (auto _ : state) {
        // A new output per pass, made with the input's length plus 65536. The font must be given
        // its address each time, because the former one is gone when its pass ends.
        TTF_FILE_RAM out(static_cast<int64_t>(bytes->size()) + 65536);
        font.SetOutput(&out);
        font.WriteFont();
        if (font.GetError())
            state.SkipWithError("write failed");
        benchmark::DoNotOptimize(out.Size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes->size()));
}

void FreeTypeLoadAll(benchmark::State& state, const std::vector<uint8_t>* bytes)
{
    // The library is set up outside the timed loop; opening and closing the face are inside it.
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) {
        state.SkipWithError("FreeType init failed");
        return;
    }
    for (auto _ : state) {
        FT_Face face;
        if (FT_New_Memory_Face(lib, bytes->data(), static_cast<FT_Long>(bytes->size()), 0, &face)) {
            state.SkipWithError("FreeType open failed");
            break;
        }
        // Unscaled loading works in font units, so no character size has to be set on the face
        // first.
        for (FT_Long g = 0; g < face->num_glyphs; ++g)
            FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE);
        // Frees the face in every pass, so that open faces do not pile up in the library.
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes->size()));
}

// The global instance registers the benchmarks during static initialisation. Each font's bytes sit
// behind a unique_ptr, so the raw pointers handed to the benchmarks stay valid when the fonts
// vector grows and moves its elements.
struct Registrar {
    std::vector<std::unique_ptr<std::vector<uint8_t>>> fonts;
    Registrar()
    {
        std::vector<std::filesystem::path> paths;
        std::error_code ec;
        // With the error code overload a missing folder gives an empty loop instead of an
        // exception, and no benchmark is registered.
        for (const auto& e : std::filesystem::directory_iterator("/usr/share/fonts/truetype/dejavu", ec))
            if (e.path().extension() == ".ttf")
                paths.push_back(e.path());
        // Directory order is unspecified; sorting keeps the benchmark order the same between runs.
        std::sort(paths.begin(), paths.end());
        for (const auto& p : paths) {
            fonts.push_back(std::make_unique<std::vector<uint8_t>>(ReadFile(p)));
            const std::vector<uint8_t>* bytes = fonts.back().get();
            std::string name = p.stem().string();
            benchmark::RegisterBenchmark(("SfntReadAll/" + name).c_str(), ReadAll, bytes)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("SfntWriteBack/" + name).c_str(), WriteBack, bytes)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("FreeTypeLoadAll/" + name).c_str(), FreeTypeLoadAll, bytes)
                ->Unit(benchmark::kMillisecond);
        }
    }
} gRegistrar;

} // namespace
