// AFM reading of large kerning sections: the time per pair stays flat as the
// pairs grow to a million, whether they come in one section of distinct
// pairs or in one section each, all for one left character (the shape that
// made the reader quadratic); and writing such a record back.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "outline/files/AfmFile.h"
#include "outline/font/METRICSFILE.h"

namespace fs = std::filesystem;

namespace
{

constexpr int kCharacters = 1000;

enum class Shape
{
    kDistinct, // one section, pair i is (i mod 1000, i / 1000)
    kSections, // a section per pair, every pair on the same left character
};

// The file of a shape and a pair count, written once per run.
const fs::path& File(Shape shape, int64_t pairs)
{
    static std::map<std::pair<Shape, int64_t>, fs::path> files;
    fs::path& path = files[{shape, pairs}];
    if (!path.empty())
        return path;
    path = fs::temp_directory_path() / ("pm_bench_afm_" + std::to_string(static_cast<int>(shape)) + "_" +
                                        std::to_string(pairs) + ".afm");
    std::ofstream out(path, std::ios::binary);
    std::string text = "StartFontMetrics 2.0\r\nStartCharMetrics " + std::to_string(kCharacters) + "\r\n";
    for (int i = 0; i < kCharacters; ++i)
        text += "C -1 ; WX 500 ; N g" + std::to_string(i) + " ; B 0 0 500 700 ;\r\n";
    text += "EndCharMetrics\r\nStartKernData\r\n";
    if (shape == Shape::kDistinct)
        text += "StartKernPairs " + std::to_string(pairs) + "\r\n";
    out << text;
    for (int64_t i = 0; i < pairs; ++i) {
        text.clear();
        if (shape == Shape::kDistinct) {
            text = "KPX g" + std::to_string(i % kCharacters) + " g" + std::to_string(i / kCharacters) + " -" +
                   std::to_string(i % 97 + 1) + "\r\n";
        } else {
            // Distinct right-hand sides while they last, then repeats.
            text = "StartKernPairs 1\r\nKPX g0 g" + std::to_string(i % kCharacters) + " " +
                   std::to_string(i % 89 + 1) + ".5\r\nEndKernPairs\r\n";
        }
        out << text;
    }
    if (shape == Shape::kDistinct)
        out << "EndKernPairs\r\n";
    out << "EndKernData\r\nEndFontMetrics\r\n";
    return path;
}

void Read(benchmark::State& state, Shape shape)
{
    const int64_t pairs = state.range(0);
    const fs::path& path = File(shape, pairs);
    const int64_t bytes = static_cast<int64_t>(fs::file_size(path));
    size_t kept = 0;
    for (auto _ : state) {
        METRICSFILE m;
        std::string message;
        if (ReadAFM(m, path, &message) != 0) {
            state.SkipWithError(message.c_str());
            return;
        }
        kept = 0;
        for (const CHARMETRIC& c : m.characters)
            kept += c.kerning.size();
        benchmark::DoNotOptimize(kept);
    }
    state.SetComplexityN(pairs);
    state.SetBytesProcessed(bytes * state.iterations());
    state.SetItemsProcessed(pairs * state.iterations());
    state.counters["pairs kept"] = static_cast<double>(kept);
}

void BM_AfmDistinctPairs(benchmark::State& state) { Read(state, Shape::kDistinct); }
BENCHMARK(BM_AfmDistinctPairs)
    ->RangeMultiplier(4)
    ->Range(1 << 12, 1 << 18)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

void BM_AfmOneSectionPerPair(benchmark::State& state) { Read(state, Shape::kSections); }
BENCHMARK(BM_AfmOneSectionPerPair)
    ->RangeMultiplier(4)
    ->Range(1 << 12, 1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// Writing back what the distinct-pairs file reads to.
void BM_AfmWrite(benchmark::State& state)
{
    const int64_t pairs = state.range(0);
    METRICSFILE m;
    std::string message;
    if (ReadAFM(m, File(Shape::kDistinct, pairs), &message) != 0) {
        state.SkipWithError(message.c_str());
        return;
    }
    const fs::path out = fs::temp_directory_path() / "pm_bench_afm_written.afm";
    // The writer sorts the record's characters: the same work on every pass.
    for (auto _ : state) {
        if (WriteAFM(m, out, 0) != 0) {
            state.SkipWithError("the AFM file could not be written");
            return;
        }
    }
    state.SetComplexityN(pairs);
    state.SetBytesProcessed(static_cast<int64_t>(fs::file_size(out)) * state.iterations());
    state.SetItemsProcessed(pairs * state.iterations());
    fs::remove(out);
}
BENCHMARK(BM_AfmWrite)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

} // namespace
