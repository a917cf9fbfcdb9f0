// Overlap removal over every glyph of DejaVu Sans Bold (each glyph walked
// into the remover, its overlaps removed and the result written into a new
// contour), beside FontForge's removeOverlap of the same font as a whole
// process, with that process's start-up and font loading measured alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#define PM_SOURCE_DIR PM_BENCH_SOURCE_DIR
#include "outline/engine/OVERLAP.h"
#include "outline/engine/SIMPLE_ITERATOR.h"
#include "tests/outline/engine/OutlineTestSupport.h"

namespace {

using namespace outlinetest;

const char* kBoldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

const std::vector<std::unique_ptr<CONTOUR>>& Glyphs()
{
    static const auto glyphs = LoadTrueTypeOutlines(kBoldPath);
    return glyphs;
}

void BM_RemoveOverlapsDejaVuSansBold(benchmark::State& state)
{
    const auto& glyphs = Glyphs();
    if (glyphs.empty())
        state.SkipWithError("no glyphs");
    int64_t failures = 0;
    for (auto _ : state) {
        for (const auto& g : glyphs) {
            OVERLAP o;
            g->Walk(&o, 0, 0, 0);
            failures += o.RemoveOverlaps(OVERLAP_ORIENT) != 0;
            CONTOUR result(1);
            SIMPLE_ITERATOR writer(&result);
            o.kept.Walk(&writer);
            benchmark::DoNotOptimize(result.count);
        }
    }
    if (failures != 0)
        state.SkipWithError("the remover failed on a glyph");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(glyphs.size()));
}
BENCHMARK(BM_RemoveOverlapsDejaVuSansBold)->Unit(benchmark::kMillisecond);

std::string FontForgeCommand(bool remove)
{
    return std::string(kPython) + " -c \"import fontforge\nf = fontforge.open('" + kBoldPath + "')\n" +
           (remove ? "f.selection.all()\nf.removeOverlap()\n" : "") + "\" 2>/dev/null";
}

// FontForge's removeOverlap over the whole font, a whole process.
void BM_FontForgeRemoveOverlapWholeProcess(benchmark::State& state)
{
    const std::string command = FontForgeCommand(true);
    for (auto _ : state)
        if (RunCommand(command, nullptr) != 0)
            state.SkipWithError("fontforge failed");
}
BENCHMARK(BM_FontForgeRemoveOverlapWholeProcess)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same process that only starts and opens the font.
void BM_FontForgeOpenOnly(benchmark::State& state)
{
    const std::string command = FontForgeCommand(false);
    for (auto _ : state)
        if (RunCommand(command, nullptr) != 0)
            state.SkipWithError("fontforge failed");
}
BENCHMARK(BM_FontForgeOpenOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
