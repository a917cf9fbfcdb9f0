// BDF reading and writing of a 60,000-glyph font made from unifont, beside
// FreeType loading every glyph of the same file and bdftopcf compiling it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CodePageArray.h"
#include "core/LHandleStream.h"
#include "formats/CBDFConverter.h"

namespace fs = std::filesystem;

namespace
{
// The unifont BDF, made once with pcf2bdf; empty when the tools or the font are missing.
const fs::path& UnifontBDF()
{
    // Runs at the first call only. The result is kept for the rest of the run, a failure included:
    // an empty path is never retried, and each benchmark that uses the file tests for it first.
    static fs::path path = [] {
        // Static, so that the code pages outlive this lambda; a plain local would be gone before
        // the first import.
        static CodePageArray pages;
        pages.AddBuiltInCodePages();
        pages.ResolveDefaults();
        pages.RecomputeScripts();
        const fs::path source = "/usr/share/fonts/X11/misc/unifont.pcf.gz";
        const fs::path out = fs::temp_directory_path() / "pm_bench_unifont.bdf";
        if (!fs::exists(source))
            return fs::path();
        // The && gives the command a failing status when either step fails, and the quotes keep a
        // temporary folder with spaces in one argument. The unpacked font stays beside the result
        // as pm_bench_unifont.bdf.pcf.
        const std::string cmd = "zcat '" + source.string() + "' > '" + out.string() + ".pcf' && pcf2bdf -o '" +
                                out.string() + "' '" + out.string() + ".pcf' 2>/dev/null";
        if (std::system(cmd.c_str()) != 0)
            return fs::path();
        return out;
    }();
    return path;
}

std::unique_ptr<CBmpFont> ReadUnifont()
{
    // ImportPath returns a bare pointer, which the unique_ptr takes over so that the font is freed
    // with it.
    CBDFConverter converter;
    return std::unique_ptr<CBmpFont>(converter.ImportPath(UnifontBDF()));
}

void BM_BDFRead(benchmark::State& state)
{
    if (UnifontBDF().empty())
    {
        state.SkipWithError("unifont or pcf2bdf missing");
        return;
    }
    const int64_t bytes = static_cast<int64_t>(fs::file_size(UnifontBDF()));
    int64_t glyphs = 0;
    for (auto _ : state)
    {
        // The font dies at the end of each pass, so the time covers freeing the glyphs as well as
        // reading them.
        std::unique_ptr<CBmpFont> font = ReadUnifont();
        glyphs = font ? font->GetGlyphCount() : 0;
        benchmark::DoNotOptimize(font.get());
    }
    state.SetBytesProcessed(bytes * state.iterations());
    state.counters["glyphs"] = static_cast<double>(glyphs);
}
BENCHMARK(BM_BDFRead)->Unit(benchmark::kMillisecond);

void BM_BDFWrite(benchmark::State& state)
{
    if (UnifontBDF().empty())
    {
        state.SkipWithError("unifont or pcf2bdf missing");
        return;
    }
    // Read once ahead of the loop, so that only the writing is timed.
    std::unique_ptr<CBmpFont> font = ReadUnifont();
    CBDFConverter converter;
    int64_t bytes = 0;
    for (auto _ : state)
    {
        // A fresh stream for each pass keeps the length that of one written font, not a running
        // sum.
        LHandleStream out;
        converter.WriteFont(out, *font, 0);
        bytes = out.GetLength();
    }
    state.SetBytesProcessed(bytes * state.iterations());
}
BENCHMARK(BM_BDFWrite)->Unit(benchmark::kMillisecond);

void BM_FreeTypeLoadEveryGlyph(benchmark::State& state)
{
    if (UnifontBDF().empty())
    {
        state.SkipWithError("unifont or pcf2bdf missing");
        return;
    }
    // The library is set up once, but the face is opened inside the loop, so that FreeType's
    // parsing of the file counts as ours does in BM_BDFRead.
    FT_Library lib = nullptr;
    FT_Init_FreeType(&lib);
    const int64_t bytes = static_cast<int64_t>(fs::file_size(UnifontBDF()));
    for (auto _ : state)
    {
        FT_Face face = nullptr;
        if (FT_New_Face(lib, UnifontBDF().c_str(), 0, &face))
        {
            // Leaves by break, not return, so that the library is still released below.
            state.SkipWithError("FreeType cannot open the file");
            break;
        }
        // Each load replaces the last glyph in the face's one slot, so memory does not grow with
        // the glyph count.
        for (FT_Long gi = 0; gi < face->num_glyphs; ++gi)
            FT_Load_Glyph(face, static_cast<FT_UInt>(gi), FT_LOAD_DEFAULT);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(lib);
    state.SetBytesProcessed(bytes * state.iterations());
}
BENCHMARK(BM_FreeTypeLoadEveryGlyph)->Unit(benchmark::kMillisecond);

void BM_BdftopcfProcess(benchmark::State& state)
{
    if (UnifontBDF().empty() || std::system("command -v bdftopcf >/dev/null 2>&1") != 0)
    {
        state.SkipWithError("bdftopcf, unifont or pcf2bdf missing");
        return;
    }
    const int64_t bytes = static_cast<int64_t>(fs::file_size(UnifontBDF()));
    const std::string cmd = "bdftopcf -o /dev/null '" + UnifontBDF().string() + "'";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0)
            state.SkipWithError("bdftopcf failed");
    state.SetBytesProcessed(bytes * state.iterations());
}
// The work happens in a child process, whose CPU time is not charged to this one; wall time is
// therefore what counts. It includes starting the shell and the tool.
BENCHMARK(BM_BdftopcfProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
