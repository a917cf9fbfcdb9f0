// Every glyph outline of DejaVu Sans (TrueType) and of the CFF fixture read
// through the OpenType import, beside FreeType loading every outline of the
// same files unscaled in the same run.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "outline/font/FONT.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"

namespace fs = std::filesystem;

namespace
{
// The benchmark argument is an index into this array: 0 picks the TrueType font, 1 the CFF one.
// The second path is built from the source directory macro, so it does not depend on the working
// directory.
const fs::path kFonts[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    fs::path(PM_BENCH_SOURCE_DIR) / "tests" / "data" / "outline" / "opentype" / "NimbusSans-Regular-cff.otf",
};

// A file that cannot be opened gives an empty vector, not an exception.
std::vector<uint8_t> ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void BM_OpenTypeImportOutlines(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = ReadAll(kFonts[state.range(0)]);
    if (bytes.empty())
    {
        state.SkipWithError("font missing");
        return;
    }
    for (auto _ : state)
    {
        // Stream, reader and font are new in each iteration, so every pass imports from scratch,
        // while the file was read from disk before timing began.
        TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
        OTF_READER reader;
        FONT font(1);
        if (ImportOpenTypeFont(reader, &stream, &font, 0) != 0)
            state.SkipWithError("import failed");
        benchmark::DoNotOptimize(font.glyphs.data());
    }
    state.SetLabel(kFonts[state.range(0)].filename().string());
}
BENCHMARK(BM_OpenTypeImportOutlines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_FreeTypeLoadOutlines(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = ReadAll(kFonts[state.range(0)]);
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    for (auto _ : state)
    {
        FT_Face face = nullptr;
        // FreeType does not copy the buffer, so bytes has to outlive the face.
        if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0)
        {
            state.SkipWithError("FreeType refused the font");
            break;
        }
        for (FT_Long g = 0; g < face->num_glyphs; ++g)
        {
            // Unscaled loading gives coordinates in font units, so no size has to be set on the
            // face first. Each load replaces the outline in the face's single glyph slot.
            FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE);
            benchmark::DoNotOptimize(face->glyph->outline.n_points);
        }
        // Closing the face here makes opening and closing part of each timed pass; only the
        // library set-up stays outside.
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    state.SetLabel(kFonts[state.range(0)].filename().string());
}
BENCHMARK(BM_FreeTypeLoadOutlines)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace
