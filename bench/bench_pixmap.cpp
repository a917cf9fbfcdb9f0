// Raster library throughput: blits and depth conversion, scaling per kernel,
// anti-aliased lines and zoom rendering, each beside a plain loop doing the
// simplest form of the same work. Rates are in megapixels per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "pixmap/CPixMap.h"
#include "pixmap/PixMapZoom.h"

namespace {

// Measures CPixMap blits, depth conversions, scaling and lines, and the zoom functions, with
// hand-written loops over plain vectors for comparison. Image() makes the pixmaps from a fixed
// seed, with GreyTable() or ColourTable() as palette for the 8-bit ones. Each benchmark sets up
// its pixels before the timed loop and then hands Rate() the pixel count of one pass. Destinations
// are not reset between passes, so a blend or a line lands on what the pass before it left.
PixColorTable* GreyTable()
{
    static PixColorTable* t = [] {
        PixColorTable* g = NewColorTable(256);
        // The ramp runs backwards: entry 0 is white and entry 255 is black.
        for (int i = 0; i < 256; ++i)
            SetColorTableEntryRGB(g, i, uint8_t(255 - i), uint8_t(255 - i), uint8_t(255 - i));
        return g;
    }();
    return t;
}

PixColorTable* ColourTable()
{
    static PixColorTable* t = [] {
        PixColorTable* c = NewColorTable(256);
        // The fixed seed gives the same 256 colours on every run, so the work of matching against
        // them stays comparable.
        std::mt19937 g(1);
        for (int i = 0; i < 256; ++i)
            SetColorTableEntryRGB(c, i, uint8_t(g()), uint8_t(g()), uint8_t(g()));
        return c;
    }();
    return t;
}

// Fills a new pixmap with noise. The seed is the same on each call, so two images of equal size
// and depth hold the same pixels.
std::unique_ptr<CPixMap> Image(int32_t w, int32_t h, int depth, PixColorTable* table)
{
    auto p = std::make_unique<CPixMap>(PixRect{0, 0, w, h}, depth, table, 0, nullptr, false);
    std::mt19937 g(7);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t v = g();
            // At depth 32 alpha is forced to 255. Depth 16 keeps 15 bits, and lower depths keep
            // just their own: 0xFF at depth 8, 1 at depth 1. Testing for 32 first also keeps the
            // shift by depth below the width of the integer.
            p->SetPixel(x, y, depth == 32 ? (v | 0xFF000000u) : v & (depth == 16 ? 0x7FFF : (1u << depth) - 1));
        }
    return p;
}

// Call this after the timed loop, when the iteration count is final. kIsRate divides the total by
// the elapsed time; a 1000 x 1000 pass adds 1 megapixel to that total.
void Rate(benchmark::State& state, double pixelsPerIteration)
{
    state.counters["MP/s"] =
        benchmark::Counter(pixelsPerIteration * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

constexpr int32_t kSide = 1000;

// ---- blits ----

void BM_Blit32Copy(benchmark::State& state)
{
    auto s = Image(kSide, kSide, 32, nullptr), d = Image(kSide, kSide, 32, nullptr);
    for (auto _ : state) {
        d->BlitRect(*s, PixPoint{0, 0}, d->Bounds(), nullptr, kTransferCopy);
        benchmark::DoNotOptimize(d->Data());
    }
    Rate(state, double(kSide) * kSide);
}

void BM_Baseline32CopyLoop(benchmark::State& state)
{
    std::vector<uint32_t> s(size_t(kSide) * kSide, 0xFF123456), d(s.size());
    for (auto _ : state) {
        for (size_t i = 0; i < s.size(); ++i)
            d[i] = s[i];
        benchmark::DoNotOptimize(d.data());
    }
    Rate(state, double(kSide) * kSide);
}

void BM_Blit32AlphaBlend(benchmark::State& state)
{
    auto s = Image(kSide, kSide, 32, nullptr), d = Image(kSide, kSide, 32, nullptr);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            s->SetPixel(x, y, (s->GetPixel(x, y) & 0x00FFFFFF) | 0x80000000u);
    for (auto _ : state) {
        d->BlitRect(*s, PixPoint{0, 0}, d->Bounds(), nullptr, kTransferAlphaBlend);
        benchmark::DoNotOptimize(d->Data());
    }
    Rate(state, double(kSide) * kSide);
}

void BM_BaselineBlendLoop(benchmark::State& state)
{
    std::vector<uint32_t> s(size_t(kSide) * kSide, 0x80123456), d(s.size(), 0xFF654321);
    for (auto _ : state) {
        for (size_t i = 0; i < s.size(); ++i) {
            uint32_t a = s[i] >> 24, r = 0;
            // Blends the three colour bytes and leaves alpha to the line after the loop. In the
            // first pass the low byte gives (86 * 128 + 33 * 127) / 255 = 59, rounded down.
            for (int sh = 0; sh < 24; sh += 8)
                r |= (((s[i] >> sh & 0xFF) * a + (d[i] >> sh & 0xFF) * (255 - a)) / 255) << sh;
            d[i] = r | 0xFF000000u;
        }
        benchmark::DoNotOptimize(d.data());
    }
    Rate(state, double(kSide) * kSide);
}

void BM_Blit1Masked(benchmark::State& state)
{
    auto s = Image(kSide, kSide, 1, nullptr), d = Image(kSide, kSide, 1, nullptr), m = Image(kSide, kSide, 1, nullptr);
    for (auto _ : state) {
        d->BlitRect(*s, PixPoint{0, 0}, d->Bounds(), m.get(), kTransferOr);
        benchmark::DoNotOptimize(d->Data());
    }
    Rate(state, double(kSide) * kSide);
}

// ---- depth conversion ----

void BM_Convert8GreyTo32(benchmark::State& state)
{
    auto s = Image(kSide, kSide, 8, GreyTable());
    auto d = Image(kSide, kSide, 32, nullptr);
    for (auto _ : state) {
        d->CopyConvertedFrom(*s, RGBAColor(kTransparentWhite));
        benchmark::DoNotOptimize(d->Data());
    }
    Rate(state, double(kSide) * kSide);
}

void BM_BaselineGreyTableLoop(benchmark::State& state)
{
    std::vector<uint8_t> s(size_t(kSide) * kSide, 77);
    std::vector<uint32_t> d(s.size());
    for (auto _ : state) {
        for (size_t i = 0; i < s.size(); ++i)
            d[i] = s[i] ? uint32_t(s[i]) << 24 : 0x00FFFFFF;
        benchmark::DoNotOptimize(d.data());
    }
    Rate(state, double(kSide) * kSide);
}

void BM_Convert32To8Colour(benchmark::State& state)
{
    auto s = Image(kSide, kSide, 32, nullptr);
    auto d = Image(kSide, kSide, 8, ColourTable());
    for (auto _ : state) {
        d->CopyConvertedFrom(*s, RGBAColor(kTransparentWhite));
        benchmark::DoNotOptimize(d->Data());
    }
    Rate(state, double(kSide) * kSide);
}

void BM_Convert32To1(benchmark::State& state)
{
    auto s = Image(kSide, kSide, 32, nullptr);
    auto d = Image(kSide, kSide, 1, nullptr);
    for (auto _ : state) {
        d->CopyConvertedFrom(*s, RGBAColor(kTransparentWhite));
        benchmark::DoNotOptimize(d->Data());
    }
    Rate(state, double(kSide) * kSide);
}

void BM_BaselineThresholdLoop(benchmark::State& state)
{
    std::vector<uint32_t> s(size_t(kSide) * kSide, 0xFF808080);
    // One bit per pixel: 1,000,000 pixels fill exactly 125,000 bytes, with no row padding.
    std::vector<uint8_t> d(s.size() / 8);
    for (auto _ : state) {
        for (size_t i = 0; i < s.size(); ++i) {
            uint32_t c = s[i];
            // A weighted brightness from integer divisions. The grey 0x80 used here gives 32 + 64
            // + 16 = 112, below 150, so each pixel counts as dark and sets its bit. The leftmost
            // pixel is the high bit of its byte.
            bool dark = ((c >> 16 & 0xFF) / 4 + (c >> 8 & 0xFF) / 2 + (c & 0xFF) / 8) < 150;
            if (dark)
                d[i >> 3] |= uint8_t(0x80 >> (i & 7));
            else
                d[i >> 3] &= uint8_t(~(0x80 >> (i & 7)));
        }
        benchmark::DoNotOptimize(d.data());
    }
    Rate(state, double(kSide) * kSide);
}

// ---- scaling ----

void BM_ScaleBy(benchmark::State& state)
{
    int method = int(state.range(0));
    auto s = Image(500, 500, 32, nullptr);
    for (auto _ : state) {
        // Each pass scales its own copy, so it starts again from the 500 x 500 image. The copy
        // counts towards the time, unlike in BM_ScaleInto.
        CPixMap work(*s, true);
        work.ScaleBy(1.5, 1.5, method, 0);
        benchmark::DoNotOptimize(work.Data());
    }
    // Counts destination pixels: 500 * 1.5 = 750 on a side.
    Rate(state, 750.0 * 750.0);
}

// The resampler alone, into a destination made once.
void BM_ScaleInto(benchmark::State& state)
{
    int method = int(state.range(0));
    auto s = Image(500, 500, 32, nullptr);
    CPixMap d(PixRect{0, 0, 750, 750}, 32, nullptr, 0, nullptr, false);
    for (auto _ : state) {
        s->ScaleInto(d, int16_t(method), 0);
        benchmark::DoNotOptimize(d.Data());
    }
    Rate(state, 750.0 * 750.0);
}

void BM_BaselineNearestLoop(benchmark::State& state)
{
    std::vector<uint32_t> s(500 * 500, 0xFF102030), d(750 * 750);
    for (auto _ : state) {
        for (int y = 0; y < 750; ++y)
            for (int x = 0; x < 750; ++x)
                d[size_t(y) * 750 + x] = s[size_t(y * 2 / 3) * 500 + size_t(x * 2 / 3)];
        benchmark::DoNotOptimize(d.data());
    }
    Rate(state, 750.0 * 750.0);
}

// ---- lines ----

void BM_AntialiasedLines(benchmark::State& state)
{
    auto d = Image(kSide, kSide, 32, nullptr);
    double pixels = 0;
    for (auto _ : state) {
        // Reset on each pass, so that after the loop it holds the pixels of one pass, which is
        // what Rate() expects.
        pixels = 0;
        // Draws 100 lines from (0, k) to (999, 999 - k). None is steeper than 45 degrees, so each
        // crosses 1000 columns and is counted as 1000 pixels, however many the smoothing touches.
        for (int32_t k = 0; k < kSide; k += 10) {
            d->DrawAntialiasedLine(0, k, kSide - 1, kSide - 1 - k, RGBAColor(0x80000000));
            pixels += kSide;
        }
        benchmark::DoNotOptimize(d->Data());
    }
    Rate(state, pixels);
}

void BM_BaselineLineLoop(benchmark::State& state)
{
    std::vector<uint32_t> d(size_t(kSide) * kSide);
    double pixels = 0;
    for (auto _ : state) {
        pixels = 0;
        for (int32_t k = 0; k < kSide; k += 10) {
            for (int32_t x = 0; x < kSide; ++x) {
                // Same end points as BM_AntialiasedLines. For k = 990 and x = 999 the offset is
                // 999 - 1980 = -981, so y is 9, which is 999 - 990.
                int32_t y = k + int32_t(int64_t(kSide - 1 - 2 * k) * x / (kSide - 1));
                d[size_t(y) * kSide + size_t(x)] = 0xFF000000;
            }
            pixels += kSide;
        }
        benchmark::DoNotOptimize(d.data());
    }
    Rate(state, pixels);
}

// ---- zoom rendering of a 2000 x 2000 image into a 2000 x 2000 view ----

void BM_Zoom(benchmark::State& state)
{
    int32_t zoom = int32_t(state.range(0));
    // Static because the library may call this function several times while it settles the
    // iteration count; the 4 million pixels are then made once per process.
    static auto source = Image(2000, 2000, 32, nullptr);
    CPixMap view(PixRect{0, 0, 2000, 2000}, 32, nullptr, 0, nullptr, false);
    const int32_t origin[2] = {0, 0};
    std::vector<uint32_t> pattern(256, 0xFFC0C0C0);
    for (auto _ : state) {
        ZoomCompositeIntoDIB(*source, view, origin, zoom, PixRect{0, 0, 2000, 2000}, PixRect{0, 0, 2000, 2000},
                             pattern.data());
        benchmark::DoNotOptimize(view.Data());
    }
    Rate(state, 2000.0 * 2000.0);
}

void BM_ZoomCopy(benchmark::State& state)
{
    int32_t zoom = int32_t(state.range(0));
    static auto source = Image(2000, 2000, 32, nullptr);
    CPixMap view(PixRect{0, 0, 2000, 2000}, 32, nullptr, 0, nullptr, false);
    const int32_t origin[2] = {0, 0};
    for (auto _ : state) {
        ZoomPixMapInto(*source, view, origin, zoom, PixRect{0, 0, 2000, 2000});
        benchmark::DoNotOptimize(view.Data());
    }
    Rate(state, 2000.0 * 2000.0);
}

void BM_BaselineZoomLoop(benchmark::State& state)
{
    int32_t n = int32_t(state.range(0));
    std::vector<uint32_t> s(2000 * 2000, 0xFF102030), d(2000 * 2000);
    for (auto _ : state) {
        for (int32_t y = 0; y < 2000; ++y)
            for (int32_t x = 0; x < 2000; ++x)
                d[size_t(y) * 2000 + size_t(x)] = s[size_t(y / n) * 2000 + size_t(x / n)];
        benchmark::DoNotOptimize(d.data());
    }
    Rate(state, 2000.0 * 2000.0);
}

void BM_ZoomReduce(benchmark::State& state)
{
    int32_t n = int32_t(state.range(0));
    static auto source = Image(2000, 2000, 32, nullptr);
    // The view shrinks with the factor: 250 pixels a side for 8 and 125 for 16, both exact
    // divisions of 2000.
    CPixMap view(PixRect{0, 0, 2000 / n, 2000 / n}, 32, nullptr, 0, nullptr, false);
    const int32_t origin[2] = {0, 0};
    for (auto _ : state) {
        // The factor is passed as a negative zoom, where BM_ZoomCopy passes a positive one.
        ZoomPixMapInto(*source, view, origin, -n, view.Bounds());
        benchmark::DoNotOptimize(view.Data());
    }
    Rate(state, 2000.0 * 2000.0); // source pixels read
}

} // namespace

BENCHMARK(BM_Blit32Copy);
BENCHMARK(BM_Baseline32CopyLoop);
BENCHMARK(BM_Blit32AlphaBlend);
BENCHMARK(BM_BaselineBlendLoop);
BENCHMARK(BM_Blit1Masked);
BENCHMARK(BM_Convert8GreyTo32);
BENCHMARK(BM_BaselineGreyTableLoop);
BENCHMARK(BM_Convert32To8Colour);
BENCHMARK(BM_Convert32To1);
BENCHMARK(BM_BaselineThresholdLoop);
// Runs once for each method from 0 to 5; the name labels the argument in the report. BM_ScaleInto
// takes the same range, so the two can be compared method by method.
BENCHMARK(BM_ScaleBy)->DenseRange(0, 5)->ArgName("method");
BENCHMARK(BM_ScaleInto)->DenseRange(0, 5)->ArgName("method");
BENCHMARK(BM_BaselineNearestLoop);
BENCHMARK(BM_AntialiasedLines);
BENCHMARK(BM_BaselineLineLoop);
BENCHMARK(BM_Zoom)->Arg(8)->Arg(16)->ArgName("zoom");
BENCHMARK(BM_ZoomCopy)->Arg(8)->Arg(16)->ArgName("zoom");
BENCHMARK(BM_BaselineZoomLoop)->Arg(8)->Arg(16)->ArgName("zoom");
BENCHMARK(BM_ZoomReduce)->Arg(8)->Arg(16)->ArgName("factor");
