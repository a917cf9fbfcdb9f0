// Outline engine: walking and flattening every glyph of DejaVu Sans beside
// FreeType's own outline walk, and cubic-to-quadratic conversion of URW
// base35 curves beside fontTools' cu2qu (a whole Python process, with the
// bare start-up of that process measured alone).
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Defined ahead of the includes so that the test support header already sees it.
#define PM_SOURCE_DIR PM_BENCH_SOURCE_DIR
#include "core/DYNARRAY.h"
#include "outline/engine/RENDER_ITERATOR.h"
#include "outline/engine/TO_BSPLINE.h"
#include "tests/outline/engine/OutlineTestSupport.h"

namespace {

using namespace outlinetest;

// Loaded on the first call and then shared by both walking benchmarks. They call this before their
// loops, so loading is not timed.
const std::vector<std::unique_ptr<CONTOUR>>& Glyphs()
{
    static const auto glyphs = LoadTrueTypeOutlines(DejaVuSansPath());
    return glyphs;
}

// Does nearly nothing per callback, which leaves the cost of the walk itself. Moves, lines and
// curves are counted; Begin, CloseContour and End are not.
struct Counter : CONTOUR_ITERATOR
{
    int64_t calls = 0;
    void Begin() override {}
    void MoveTo(LPOINT, int32_t) override { ++calls; }
    void QuadTo(const SHORTSPLINE&, int32_t) override { ++calls; }
    void CurveTo(const CURVE&) override { ++calls; }
    void LineSegment(const VECTOR&) override { ++calls; }
    void LineTo(LPOINT) override { ++calls; }
    void CloseContour() override {}
    void End() override {}
};

void BM_WalkDejaVuSans(benchmark::State& state)
{
    const auto& glyphs = Glyphs();
    for (auto _ : state) {
        Counter counter;
        for (const auto& g : glyphs)
            g->Walk(&counter, 0, 0, 0);
        benchmark::DoNotOptimize(counter.calls);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(glyphs.size()));
}
BENCHMARK(BM_WalkDejaVuSans);

void BM_WalkAndFlattenDejaVuSans(benchmark::State& state)
{
    const auto& glyphs = Glyphs();
    DYNARRAY<LPOINT> points;
    points.Init(true);
    for (auto _ : state) {
        int64_t total = 0;
        for (const auto& g : glyphs) {
            // Only the count is reset, so the storage grown for earlier glyphs is used again. The
            // count must be added to the total before the next glyph clears it.
            points.count = 0;
            RENDER_ITERATOR render(&points);
            g->Walk(&render, 0, 0, 0);
            total += points.count;
        }
        benchmark::DoNotOptimize(total);
    }
    points.Free();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(glyphs.size()));
}
BENCHMARK(BM_WalkAndFlattenDejaVuSans);

// The peer: FreeType decomposing the same outlines (already loaded) into
// move, line and conic calls.
void BM_FreeTypeDecomposeDejaVuSans(benchmark::State& state)
{
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    FT_Face face = nullptr;
    if (FT_New_Face(library, DejaVuSansPath().c_str(), 0, &face) != 0) {
        state.SkipWithError("DejaVu Sans missing");
        return;
    }
    // The face has one glyph slot, which the next load overwrites, so each outline is copied out
    // to be decomposed later without loading in the timed loop.
    std::vector<FT_Outline> outlines;
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
        FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING);
        FT_Outline copy;
        // FT_Outline_Copy needs a target with the same numbers of points and contours, so the copy
        // is created from the source's own counts.
        FT_Outline_New(library, face->glyph->outline.n_points, face->glyph->outline.n_contours, &copy);
        FT_Outline_Copy(&face->glyph->outline, &copy);
        outlines.push_back(copy);
    }
    // Zeroing the structure also sets shift and delta to 0, so coordinates reach the callbacks
    // unchanged.
    FT_Outline_Funcs funcs{};
    // The user pointer is the address of calls in the loop below. Returning 0 lets the
    // decomposition continue; any other value would stop it.
    funcs.move_to = [](const FT_Vector*, void* u) { ++*static_cast<int64_t*>(u); return 0; };
    funcs.line_to = [](const FT_Vector*, void* u) { ++*static_cast<int64_t*>(u); return 0; };
    funcs.conic_to = [](const FT_Vector*, const FT_Vector*, void* u) { ++*static_cast<int64_t*>(u); return 0; };
    funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void* u) {
        ++*static_cast<int64_t*>(u);
        return 0;
    };
    for (auto _ : state) {
        int64_t calls = 0;
        for (FT_Outline& o : outlines)
            FT_Outline_Decompose(&o, &funcs, &calls);
        benchmark::DoNotOptimize(calls);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(outlines.size()));
    // The outlines were allocated through this library, so they are released before it is shut
    // down.
    for (FT_Outline& o : outlines)
        FT_Outline_Done(library, &o);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeDecomposeDejaVuSans);

std::filesystem::path UrwFixture() { return SourceDir() / "tests" / "data" / "outline" / "urw_cubics.txt"; }

// The first line of the fixture is read and discarded. Each later line gives eight integers, taken
// in pairs as the four points of one cubic: 0 0 10 20 30 20 40 0 becomes (0,0), (10,20), (30,20),
// (40,0).
std::vector<CURVE> UrwCubics()
{
    std::vector<CURVE> curves;
    std::ifstream in(UrwFixture());
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream s(line);
        int32_t v[8];
        for (int32_t& x : v)
            s >> x;
        curves.emplace_back(LPOINT{v[0], v[1]}, LPOINT{v[2], v[3]}, LPOINT{v[4], v[5]}, LPOINT{v[6], v[7]});
    }
    return curves;
}

// Counts the points that the converter emits and stores none, so no output container adds to the
// time.
struct Sink : TO_BSPLINE
{
    int64_t points = 0;
    void AddPoint(LPOINT, int32_t) override { ++points; }
};

void BM_CubicToQuadraticUrw(benchmark::State& state)
{
    const std::vector<CURVE> curves = UrwCubics();
    for (auto _ : state) {
        Sink sink;
        // Each curve gets its own Start, because the fixture holds separate curves and not one
        // joined contour.
        for (const CURVE& c : curves) {
            sink.Start(c);
            sink.CurveTo(c);
        }
        benchmark::DoNotOptimize(sink.points);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(curves.size()));
}
BENCHMARK(BM_CubicToQuadraticUrw);

// The same curves through fontTools' cu2qu at error 1.0, a whole process.
void BM_Cu2quUrwWholeProcess(benchmark::State& state)
{
    // The script takes the fixture path as its argument, skips lines starting with '#' and uses
    // the first eight numbers of each line, the same curves that UrwCubics builds. It adds up the
    // lengths of the returned point lists, so every result is used.
    const std::string command = std::string(kPython) +
                                " -c \"import sys\nfrom fontTools.cu2qu import curve_to_quadratic\n"
                                "n = 0\nfor line in open(sys.argv[1]):\n    if line[0] == '#': continue\n"
                                "    v = [int(x) for x in line.split()[:8]]\n"
                                "    n += len(curve_to_quadratic([(v[0], v[1]), (v[2], v[3]), (v[4], v[5]), (v[6], v[7])], 1.0))\n"
                                "print(n)\" '" +
                                UrwFixture().string() + "'";
    for (auto _ : state) {
        std::string out;
        if (RunCommand(command, &out) != 0)
            state.SkipWithError("cu2qu failed");
    }
}
// Each iteration launches an interpreter, so the count is fixed at three instead of being chosen
// by the library.
BENCHMARK(BM_Cu2quUrwWholeProcess)->Unit(benchmark::kMillisecond)->Iterations(3);

// Python start-up with fontTools' cu2qu imported and nothing converted.
void BM_Cu2quStartupOnly(benchmark::State& state)
{
    // Subtracting this time from the whole-process time leaves the conversion plus the reading and
    // parsing of the fixture, which the C++ side does before its timed loop.
    const std::string command = std::string(kPython) + " -c \"from fontTools.cu2qu import curve_to_quadratic\"";
    for (auto _ : state) {
        if (RunCommand(command, nullptr) != 0)
            state.SkipWithError("python failed");
    }
}
BENCHMARK(BM_Cu2quStartupOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
