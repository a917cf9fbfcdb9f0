// Our readers beside FreeType in the same run: unifont BDF and PCF read,
// unifont BDF read and written, every PCF font of xfonts-base read, and the
// Chinese, Japanese and Korean PCF fonts of Debian's X font packages, each
// against FreeType opening the same files and loading and rendering every glyph;
// likewise Windows font sets (.fon). Each
// benchmark prints "vs_freetype": the median of its iterations over the
// median of FreeType's loads, five before and five after them, in the same
// process (both in process CPU time, the same statistic on both sides, so
// that a burst of load on a shared machine weighs on neither); 1.0 or less is
// the goal. The cold runs do each open in a fresh process, the program's
// start-up done, as a user's first open; the fresh-process runs open every
// file in a process of its own, ours beside FreeType's.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/BenchClock.h"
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
// Files our readers failed to read: a failed read is no measure of speed.
int gReadFailures = 0;

// Pages the process has touched for the first time so far (minor faults):
// on a fresh process nearly all the cost of memory a reader fills.
long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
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
    std::error_code ec;
    if (fs::exists(out) && fs::file_size(out, ec) > 0)
        return out;
    // An empty result (an installed file of no bytes) is no font to measure.
    if (std::system(("zcat '" + gz.string() + "' > '" + out.string() + "' 2>/dev/null").c_str()) != 0 ||
        fs::file_size(out, ec) == 0)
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

// The Asian set: every PCF font of the Debian packages of Chinese, Japanese
// and Korean X fonts that are installed (large two-byte fonts). Which
// packages were found and how many fonts each gave is printed once.
const std::vector<fs::path>& AsianPCFs()
{
    static const std::vector<fs::path> files = [] {
        static const char* const kPackages[] = {
            "xfonts-intl-chinese", "xfonts-intl-chinese-big", "xfonts-intl-japanese", "xfonts-intl-japanese-big",
            "xfonts-intl-asian",   "xfonts-wqy",              "xfonts-efont-unicode", "xfonts-shinonome",
            "xfonts-baekmuk"};
        std::vector<fs::path> out;
        std::string found, missing;
        for (const char* package : kPackages)
        {
            std::vector<fs::path> gz, plain;
            if (FILE* list = popen(("dpkg-query -L " + std::string(package) + " 2>/dev/null").c_str(), "r"))
            {
                char line[4096];
                while (std::fgets(line, sizeof line, list))
                {
                    std::string name(line);
                    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
                        name.pop_back();
                    if (!fs::is_regular_file(name))
                        continue;
                    if (name.ends_with(".pcf.gz"))
                        gz.push_back(name);
                    else if (name.ends_with(".pcf"))
                        plain.push_back(name);
                }
                pclose(list);
            }
            std::sort(gz.begin(), gz.end());
            std::sort(plain.begin(), plain.end());
            for (const fs::path& p : plain)
                out.push_back(p);
            size_t n = plain.size();
            for (const fs::path& p : gz)
            {
                fs::path u = Unpacked(p, std::string(package) + "_" + p.stem().string());
                if (!u.empty())
                {
                    out.push_back(u);
                    ++n;
                }
            }
            std::string& list = n ? found : missing;
            list += (list.empty() ? "" : ", ") + std::string(package) + (n ? " (" + std::to_string(n) + ")" : "");
        }
        std::fprintf(stderr, "Asian PCF set: %zu fonts of %s; not installed: %s\n", out.size(), found.c_str(),
                     missing.empty() ? "none" : missing.c_str());
        return out;
    }();
    return files;
}

// Windows font sets. No Windows system is at hand: the committed sets, and
// sets written by our FON writer from 8-bit xfonts-base fonts (50 files).
const std::vector<fs::path>& FonFiles()
{
    static const std::vector<fs::path> files = [] {
        SetUpCodePages(); // the PCF reader and the FON writer need the code pages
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

// FreeType opening each file (every face of a font set) and loading every glyph.
void FreeTypeLoadAll(const std::vector<fs::path>& files)
{
    FT_Library library;
    FT_Init_FreeType(&library);
    for (const fs::path& f : files)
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
    FT_Done_FreeType(library);
}

// The same five times: the seconds of each run are added to `runs`.
void FreeTypeRuns(const std::vector<fs::path>& files, std::vector<double>& runs)
{
    for (int r = 0; r < 5; ++r)
    {
        const double start = CpuSeconds();
        FreeTypeLoadAll(files);
        runs.push_back(CpuSeconds() - start);
    }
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
    if (gReadFailures)
    {
        state.SkipWithError("our reader failed on a file");
        return;
    }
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
        if (!font)
        {
            std::fprintf(stderr, "our reader failed on %s\n", f.c_str());
            ++gReadFailures;
        }
        benchmark::DoNotOptimize(font.get());
    }
}

void ReadFonSets(const std::vector<fs::path>& files)
{
    for (const fs::path& f : files)
    {
        CFONConverter converter;
        std::string name;
        std::vector<SFonFont> fonts;
        if (converter.ReadFonts(f, name, fonts) != 0 || fonts.empty())
            ++gReadFailures;
        benchmark::DoNotOptimize(fonts.data());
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

void BM_AsianPCFRead(benchmark::State& state)
{
    VersusFreeType(state, AsianPCFs(), [] { ReadAll<CPCFConverter>(AsianPCFs()); });
}

void BM_WindowsFontSetsRead(benchmark::State& state)
{
    SetUpCodePages();
    VersusFreeType(state, FonFiles(), [] { ReadFonSets(FonFiles()); });
}

// ---- cold runs: each open in a fresh process, as a user's first open

// The cases of a cold run: the files and our reading of them.
struct SColdCase
{
    const char* name;
    const std::vector<fs::path>& (*files)();
    void (*ours)(const std::vector<fs::path>&);
};

const std::vector<fs::path>& UnifontPCFList()
{
    static const std::vector<fs::path> l{UnifontPCF()};
    return l;
}

const std::vector<fs::path>& UnifontBDFList()
{
    static const std::vector<fs::path> l{UnifontBDF()};
    return l;
}

const SColdCase kColdCases[] = {
    {"unifont.pcf", UnifontPCFList, ReadAll<CPCFConverter>},
    {"unifont.bdf", UnifontBDFList, ReadAll<CBDFConverter>},
    {"X11 misc PCF", MiscPCFs, ReadAll<CPCFConverter>},
    {"Asian PCF", AsianPCFs, ReadAll<CPCFConverter>},
    {"50 .fon", FonFiles, ReadFonSets},
};

// In the child: PM_BENCH_COLD names the case and the side ("3:ours" or
// "3:freetype"); the CPU seconds of the one open and the pages it touched
// first go to PM_BENCH_COLD_OUT.
void ColdChild(benchmark::State& state)
{
    const std::string what = std::getenv("PM_BENCH_COLD");
    const size_t colon = what.find(':');
    const size_t index = std::stoul(what.substr(0, colon));
    const bool ours = what.substr(colon + 1) == "ours";
    const SColdCase& c = kColdCases[index];
    const std::vector<fs::path>& files = c.files();
    if (ours)
        SetUpCodePages(); // the program's start, before the user opens a font
    const long faults = MinorFaults();
    const double start = CpuSeconds();
    if (ours)
        c.ours(files);
    else
        FreeTypeLoadAll(files);
    const double seconds = CpuSeconds() - start;
    if (gReadFailures)
        std::_Exit(1);
    if (FILE* out = std::fopen(std::getenv("PM_BENCH_COLD_OUT"), "w"))
    {
        std::fprintf(out, "%.9f %ld\n", seconds, MinorFaults() - faults);
        std::fclose(out);
    }
    std::_Exit(0);
    for (auto _ : state)
    {
    }
}

[[maybe_unused]] const int gColdChild = std::getenv("PM_BENCH_COLD") ? (benchmark::RegisterBenchmark("ColdChild", ColdChild), 0) : 0;

// The CPU seconds of one cold open (-1 when it failed) and its page faults.
double ColdRun(size_t index, bool ours, double& faults)
{
    const fs::path out = fs::temp_directory_path() / ("pm_bench_cold_" + std::to_string(getpid()));
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    const std::string cmd = "PM_BENCH_COLD=" + std::to_string(index) + (ours ? ":ours" : ":freetype") +
                            " PM_BENCH_COLD_OUT='" + out.string() + "' '" + exe +
                            "' --benchmark_filter=ColdChild > /dev/null 2>&1";
    fs::remove(out);
    if (std::system(cmd.c_str()) != 0)
        return -1;
    double seconds = -1;
    if (FILE* in = std::fopen(out.c_str(), "r"))
    {
        if (std::fscanf(in, "%lf %lf", &seconds, &faults) != 2)
            seconds = -1;
        std::fclose(in);
    }
    fs::remove(out);
    return seconds;
}

// Each iteration: our open and FreeType's, each in a fresh process.
void BM_Cold(benchmark::State& state)
{
    const size_t index = static_cast<size_t>(state.range(0));
    const SColdCase& c = kColdCases[index];
    state.SetLabel(c.name);
    const std::vector<fs::path>& files = c.files(); // unpacked before the children start
    if (files.empty() || files.front().empty())
    {
        state.SkipWithError("the fonts or the X font tools are missing");
        return;
    }
    std::vector<double> ourRuns, freetypeRuns, ourFaults, freetypeFaults;
    for (auto _ : state)
    {
        double of = 0, ff = 0;
        const double o = ColdRun(index, true, of);
        const double f = ColdRun(index, false, ff);
        if (o < 0 || f < 0)
        {
            state.SkipWithError("a cold run failed");
            return;
        }
        ourRuns.push_back(o);
        freetypeRuns.push_back(f);
        ourFaults.push_back(of);
        freetypeFaults.push_back(ff);
    }
    const double freetype = Median(freetypeRuns);
    state.counters["freetype_ms"] = freetype * 1000;
    state.counters["ours_ms"] = Median(ourRuns) * 1000;
    state.counters["vs_freetype"] = freetype > 0 ? Median(ourRuns) / freetype : 0;
    state.counters["ours_faults"] = Median(ourFaults);
    state.counters["freetype_faults"] = Median(freetypeFaults);
}

// ---- each file in a fresh process of its own

// The files of a fresh-process run.
struct SFreshCase
{
    const char* name;
    const std::vector<fs::path>& (*files)();
};

const SFreshCase kFreshCases[] = {
    {"50 .fon", FonFiles},
    {"X11 misc PCF", MiscPCFs},
    {"unifont.pcf", UnifontPCFList},
};

// What one child took: its whole processor time (start, set-up, reading and
// exit) and the seconds it printed for its set-up and its reading.
struct SChildTimes
{
    double process = 0, setUp = 0, read = 0;
};

// Runs the program on the file in a process of its own; false when it failed.
bool RunChild(const fs::path& program, const fs::path& file, SChildTimes& times)
{
    int out[2];
    if (pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string programText = program.string(), fileText = file.string();
    char* argv[] = {const_cast<char*>(programText.c_str()), const_cast<char*>(fileText.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, programText.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0)
    {
        close(out[0]);
        return false;
    }
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    times.process = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    return std::sscanf(text.c_str(), "%lf %lf", &times.setUp, &times.read) == 2;
}

// Each iteration opens every file of the case twice, each time in a fresh
// process: once with our reader (bench_open_font_file: the program's
// start-up, then the converter that recognises the file) and once with
// FreeType (bench_freetype_open_file: FT_Init_FreeType, then every face
// opened and every glyph loaded and rendered), one beside the other.
// "vs_freetype": our reading over FreeType's, each as its process measured
// it after its set-up (medians of the iterations' sums); "process_vs_freetype":
// the same of the whole processes' processor time, set-up, start and exit
// included; "setup_ms": our start-up's part, per file.
void BM_FreshProcessPerFile(benchmark::State& state)
{
    const SFreshCase& c = kFreshCases[state.range(0)];
    state.SetLabel(c.name);
    const std::vector<fs::path>& files = c.files();
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path ours = folder / "bench_open_font_file", theirs = folder / "bench_freetype_open_file";
    if (files.empty() || files.front().empty() || !fs::exists(ours) || !fs::exists(theirs))
    {
        state.SkipWithError("the fonts, the X font tools or the reader programs are missing");
        return;
    }
    std::vector<double> ourReads, theirReads, ourProcesses, theirProcesses, setUps;
    for (auto _ : state)
    {
        SChildTimes sum[2];
        for (const fs::path& f : files)
            for (int side = 0; side < 2; ++side)
            {
                SChildTimes t;
                if (!RunChild(side == 0 ? ours : theirs, f, t))
                {
                    state.SkipWithError(("a reader failed on " + f.string()).c_str());
                    return;
                }
                sum[side].process += t.process;
                sum[side].setUp += t.setUp;
                sum[side].read += t.read;
            }
        ourReads.push_back(sum[0].read);
        theirReads.push_back(sum[1].read);
        ourProcesses.push_back(sum[0].process);
        theirProcesses.push_back(sum[1].process);
        setUps.push_back(sum[0].setUp / static_cast<double>(files.size()));
    }
    const double read = Median(theirReads), process = Median(theirProcesses);
    state.counters["files"] = static_cast<double>(files.size());
    state.counters["ours_ms"] = Median(ourReads) * 1000;
    state.counters["freetype_ms"] = read * 1000;
    state.counters["vs_freetype"] = read > 0 ? Median(ourReads) / read : 0;
    state.counters["process_vs_freetype"] = process > 0 ? Median(ourProcesses) / process : 0;
    state.counters["setup_ms"] = Median(setUps) * 1000;
}

} // namespace

BENCHMARK(BM_UnifontBDFRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnifontPCFRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnifontBDFReadAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XfontsBasePCFRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AsianPCFRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowsFontSetsRead)->Unit(benchmark::kMillisecond);
// The same opens, each in a fresh process (the first open of a started program).
BENCHMARK(BM_Cold)->DenseRange(0, 4)->Iterations(7)->Unit(benchmark::kMillisecond)->UseRealTime();
// Every file in a fresh process of its own, beside FreeType's.
BENCHMARK(BM_FreshProcessPerFile)->DenseRange(0, 2)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
