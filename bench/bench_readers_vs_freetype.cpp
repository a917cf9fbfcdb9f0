// Our readers beside FreeType in the same run: unifont BDF and PCF read,
// unifont BDF read and written, and every PCF font of xfonts-base read, each
// against FreeType opening the same files and loading and rendering every glyph;
// likewise Windows font sets (.fon). Each
// benchmark prints "vs_freetype": the median of its iterations over the
// median of FreeType's loads, five before and five after them, in the same
// process (both in process CPU time, the same statistic on both sides, so
// that a burst of load on a shared machine weighs on neither); 1.0 or less is
// the goal.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CodePageArray.h"
#include "core/LStream.h"
#include "core/ProcessHeap.h"
#include "formats/CBDFConverter.h"
#include "formats/CFONConverter.h"
#include "formats/CPCFConverter.h"

namespace fs = std::filesystem;

namespace
{
// Process CPU time: steadier than wall time on a shared machine.
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The program's set-up: its heap policy and its code pages.
void SetUpCodePages()
{
    static CodePageArray* pages = [] {
        // PM_DEFAULT_HEAP=1 measures with the C library's own heap policy.
        if (!std::getenv("PM_DEFAULT_HEAP"))
            KeepFreedMemoryForReuse();
        auto* p = new CodePageArray();
        p->AddBuiltInCodePages();
        p->ResolveDefaults();
        p->RecomputeScripts();
        return p;
    }();
    (void)pages;
}

// Decompressed copies of the files, made once in the temporary folder.
fs::path Unpacked(const fs::path& gz, const std::string& name)
{
    const fs::path out = fs::temp_directory_path() / ("pm_bench_ft_" + name);
    if (!fs::exists(out) &&
        std::system(("zcat '" + gz.string() + "' > '" + out.string() + "' 2>/dev/null").c_str()) != 0)
        return fs::path();
    return out;
}

const fs::path& UnifontPCF()
{
    static const fs::path p = Unpacked("/usr/share/fonts/X11/misc/unifont.pcf.gz", "unifont.pcf");
    return p;
}

const fs::path& UnifontBDF()
{
    static const fs::path p = [] {
        const fs::path out = fs::temp_directory_path() / "pm_bench_ft_unifont.bdf";
        if (UnifontPCF().empty())
            return fs::path();
        if (!fs::exists(out) &&
            std::system(("pcf2bdf -o '" + out.string() + "' '" + UnifontPCF().string() + "' 2>/dev/null").c_str()) != 0)
            return fs::path();
        return out;
    }();
    return p;
}

const std::vector<fs::path>& MiscPCFs()
{
    static const std::vector<fs::path> files = [] {
        std::vector<fs::path> gz;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator("/usr/share/fonts/X11/misc", ec))
        {
            const std::string name = e.path().filename().string();
            if (name.ends_with(".pcf.gz") && !name.starts_with("unifont"))
                gz.push_back(e.path());
        }
        std::sort(gz.begin(), gz.end());
        std::vector<fs::path> out;
        for (const fs::path& p : gz)
        {
            fs::path u = Unpacked(p, p.stem().string());
            if (!u.empty())
                out.push_back(u);
        }
        return out;
    }();
    return files;
}

// Windows font sets. No Windows system is at hand: the committed sets, and
// sets written by our FON writer from 8-bit xfonts-base fonts (50 files).
const std::vector<fs::path>& FonFiles()
{
    static const std::vector<fs::path> files = [] {
        std::vector<fs::path> out;
        const fs::path corpus = fs::path(PM_BENCH_SOURCE_DIR) / "fuzz" / "corpus" / "fontdoc_family_files";
        for (const char* name : {"ff-5x7.fon", "4x6-ISO8859-1.fon", "6x13B-ISO8859-1.fon"})
            if (fs::exists(corpus / name))
                out.push_back(corpus / name);
        const fs::path dir = fs::temp_directory_path() / "pm_bench_ft_fon";
        fs::create_directories(dir);
        for (const fs::path& pcf : MiscPCFs())
        {
            if (out.size() >= 50)
                break;
            const fs::path fon = dir / (pcf.stem().string() + ".fon");
            if (!fs::exists(fon))
            {
                CPCFConverter reader;
                std::unique_ptr<CBmpFont> font(reader.ImportPath(pcf));
                if (!font || font->GetGlyphCount() > 256)
                    continue;
                CFONConverter writer;
                SFonMember member;
                member.name = pcf.stem().string();
                member.font = font.get();
                member.naming = &font->GetNaming();
                member.style = &font->GetStyle();
                if (writer.WriteFonts(fon, member.name, {member}) != 0)
                    continue;
            }
            out.push_back(fon);
        }
        return out;
    }();
    return files;
}

double Median(std::vector<double> runs)
{
    if (runs.empty())
        return 0;
    std::sort(runs.begin(), runs.end());
    const size_t half = runs.size() / 2;
    return runs.size() % 2 ? runs[half] : (runs[half - 1] + runs[half]) / 2;
}

// FreeType opening each file and loading every glyph, five times: the
// seconds of each run are added to `runs`.
void FreeTypeRuns(const std::vector<fs::path>& files, std::vector<double>& runs)
{
    FT_Library library;
    FT_Init_FreeType(&library);
    for (int r = 0; r < 5; ++r)
    {
        const double start = CpuSeconds();
        for (const fs::path& f : files)
        {
            // Every face of the file (a font set holds several).
            for (FT_Long index = 0, faces = 1; index < faces; ++index)
            {
                FT_Face face;
                if (FT_New_Face(library, f.c_str(), index, &face))
                    break;
                faces = face->num_faces;
                for (FT_Long g = 0; g < face->num_glyphs; ++g)
                    FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_RENDER);
                FT_Done_Face(face);
            }
        }
        runs.push_back(CpuSeconds() - start);
    }
    FT_Done_FreeType(library);
}

// Runs the work under the benchmark and reports its ratio to FreeType's time.
void VersusFreeType(benchmark::State& state, const std::vector<fs::path>& files, const std::function<void()>& work)
{
    if (files.empty() || files.front().empty())
    {
        state.SkipWithError("the fonts or the X font tools are missing");
        return;
    }
    SetUpCodePages();
    std::vector<double> freetypeRuns, ourRuns;
    FreeTypeRuns(files, freetypeRuns);
    for (auto _ : state)
    {
        const double start = CpuSeconds();
        work();
        ourRuns.push_back(CpuSeconds() - start);
    }
    FreeTypeRuns(files, freetypeRuns);
    const double freetype = Median(freetypeRuns);
    state.counters["freetype_ms"] = freetype * 1000;
    state.counters["ours_ms"] = Median(ourRuns) * 1000;
    state.counters["vs_freetype"] = freetype > 0 ? Median(ourRuns) / freetype : 0;
}

template <class Converter>
void ReadAll(const std::vector<fs::path>& files)
{
    for (const fs::path& f : files)
    {
        Converter converter;
        std::unique_ptr<CBmpFont> font(converter.ImportPath(f));
        benchmark::DoNotOptimize(font.get());
    }
}

void BM_UnifontBDFRead(benchmark::State& state)
{
    VersusFreeType(state, {UnifontBDF()}, [] { ReadAll<CBDFConverter>({UnifontBDF()}); });
}

void BM_UnifontPCFRead(benchmark::State& state)
{
    VersusFreeType(state, {UnifontPCF()}, [] { ReadAll<CPCFConverter>({UnifontPCF()}); });
}

void BM_UnifontBDFReadAndWrite(benchmark::State& state)
{
    const fs::path out = fs::temp_directory_path() / "pm_bench_ft_written.bdf";
    VersusFreeType(state, {UnifontBDF()}, [&out] {
        CBDFConverter converter;
        std::unique_ptr<CBmpFont> font(converter.ImportPath(UnifontBDF()));
        if (font)
            converter.ExportFont(out, *font);
    });
}

void BM_XfontsBasePCFRead(benchmark::State& state)
{
    VersusFreeType(state, MiscPCFs(), [] { ReadAll<CPCFConverter>(MiscPCFs()); });
}

void BM_WindowsFontSetsRead(benchmark::State& state)
{
    SetUpCodePages();
    VersusFreeType(state, FonFiles(), [] {
        for (const fs::path& f : FonFiles())
        {
            CFONConverter converter;
            std::string name;
            std::vector<SFonFont> fonts;
            converter.ReadFonts(f, name, fonts);
            benchmark::DoNotOptimize(fonts.data());
        }
    });
}

} // namespace

BENCHMARK(BM_UnifontBDFRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnifontPCFRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnifontBDFReadAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XfontsBasePCFRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowsFontSetsRead)->Unit(benchmark::kMillisecond);
