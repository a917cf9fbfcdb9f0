// Filters, fill, quantisation and PNG on large images, each beside a plain
// reference: a plain-loop box blur, median and 3 x 3 convolution on a colour
// buffer, a plain scan-line fill, and libpng called directly.
#include <benchmark/benchmark.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "core/LHandleStream.h"
#include "pixmap/CNeuralQuantizator.h"
#include "pixmap/CPixMap.h"
#include "pixmap/PixMapPNG.h"

namespace {

// 16 million pixels, or 64 MB at 4 bytes each: a full image is far larger than usual processor
// caches.
constexpr int32_t kSide = 4000;

uint32_t Next(uint32_t& s)
{
    // The product wraps modulo 2^32, as unsigned arithmetic does. The low bits of such a generator
    // repeat after short periods, so the caller gets only the upper 24.
    s = s * 1664525u + 1013904223u;
    return s >> 8;
}

// A photo-like 32-bit image: smooth gradients with noise and some flat areas.
const std::vector<uint32_t>& SourceColours(int32_t side)
{
    // Holds one size at a time. Asking for another side refills the same vector, so a reference
    // returned earlier then shows the new image; do not change sizes while holding one.
    static std::vector<uint32_t> colours;
    static int32_t made = 0;
    if (made != side) {
        colours.resize(size_t(side) * side);
        // The fixed seed makes the same image each time it is built, so runs can be compared.
        uint32_t s = 1;
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x) {
                // Red grows from left to right and green from top to bottom, from 0 to 3999 * 255
                // / 4000 = 254; the product stays near a million, far inside 32 bits.
                const uint32_t r = uint32_t(x * 255 / side), g = uint32_t(y * 255 / side);
                // A chequerboard of 64-pixel squares: flat blue of 200 in one kind, noise from 0
                // to 63 in the other.
                const uint32_t b = ((x / 64 + y / 64) % 2) ? 200 : uint32_t(Next(s) & 63);
                colours[size_t(y) * side + x] = 0xFF000000u | r << 16 | g << 8 | b;
            }
        made = side;
    }
    return colours;
}

std::unique_ptr<CPixMap> MakeImage(int32_t side)
{
    auto p = std::make_unique<CPixMap>(PixRect{0, 0, side, side}, 32, nullptr, 0, nullptr, false);
    p->WriteRowsRGB(0, 0, side, side, SourceColours(side).data());
    return p;
}

void BM_GaussianBlur(benchmark::State& state)
{
    for (auto _ : state) {
        // The filter works on the image in place, so each pass starts from a fresh one, built with
        // the clock stopped; otherwise later passes would blur a blurred image.
        state.PauseTiming();
        auto p = MakeImage(kSide);
        state.ResumeTiming();
        p->GaussianBlur(2.0); // 5 x 5 kernel
        benchmark::DoNotOptimize(p->Data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

// Reference: a plain 5 x 5 box blur over a colour buffer, channel by channel.
void BM_ReferenceBoxBlur(benchmark::State& state)
{
    const std::vector<uint32_t>& src = SourceColours(kSide);
    // The source is only read and the result goes here, so unlike the benchmark above no pass has
    // to rebuild its input.
    std::vector<uint32_t> dst(src.size());
    for (auto _ : state) {
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                uint32_t sum[4] = {0, 0, 0, 0}, n = 0;
                // The window is cut off at the borders and n counts what is left: 25 pixels
                // inside, 9 in a corner. Dividing by n keeps the borders from darkening.
                for (int32_t j = std::max(0, y - 2); j <= std::min(kSide - 1, y + 2); ++j)
                    for (int32_t i = std::max(0, x - 2); i <= std::min(kSide - 1, x + 2); ++i) {
                        const uint32_t c = src[size_t(j) * kSide + i];
                        for (int k = 0; k < 4; ++k)
                            sum[k] += (c >> (8 * k)) & 255;
                        ++n;
                    }
                uint32_t v = 0;
                // All four channels go through the same average; the alpha stays 255, since every
                // source pixel is opaque.
                for (int k = 0; k < 4; ++k)
                    v |= (sum[k] / n) << (8 * k);
                dst[size_t(y) * kSide + x] = v;
            }
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

void BM_Sharpen(benchmark::State& state)
{
    for (auto _ : state) {
        // Sharpening also changes the image in place, so the input is renewed off the clock.
        state.PauseTiming();
        auto p = MakeImage(kSide);
        state.ResumeTiming();
        p->Sharpen(50);
        benchmark::DoNotOptimize(p->Data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

// Reference: a plain 3 x 3 integer convolution with the same kernel.
void BM_ReferenceSharpen(benchmark::State& state)
{
    const std::vector<uint32_t>& src = SourceColours(kSide);
    std::vector<uint32_t> dst(src.size());
    // The weights add up to 65 - 4 * 7 - 4 * 1 = 33, which the sum is divided by, so flat areas
    // keep their colour.
    const int k[9] = {-1, -7, -1, -7, 65, -7, -1, -7, -1};
    for (auto _ : state) {
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                int sum[4] = {0, 0, 0, 0}, wsum = 0;
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i) {
                        const int32_t yy = y + j, xx = x + i;
                        // Neighbours outside the image add neither colour nor weight: the weights
                        // then total 42 on an edge and 50 in a corner, and flat areas still come
                        // out unchanged.
                        if (yy < 0 || yy >= kSide || xx < 0 || xx >= kSide)
                            continue;
                        const int w = k[(j + 1) * 3 + i + 1];
                        const uint32_t c = src[size_t(yy) * kSide + xx];
                        for (int q = 0; q < 4; ++q)
                            sum[q] += w * int((c >> (8 * q)) & 255);
                        wsum += w;
                    }
                uint32_t v = 0;
                // The clamp comes before the shift, or a value out of range would spill into the
                // other channels. A white pixel among black ones gives 65 * 255 / 33 = 502, stored
                // as 255.
                for (int q = 0; q < 4; ++q)
                    v |= uint32_t(std::clamp(wsum > 1 ? sum[q] / wsum : sum[q], 0, 255)) << (8 * q);
                dst[size_t(y) * kSide + x] = v;
            }
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

void BM_Median3(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto p = MakeImage(kSide);
        state.ResumeTiming();
        p->MedianFilter(3);
        benchmark::DoNotOptimize(p->Data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

// Reference: a plain 3 x 3 median by luminance with nth_element.
void BM_ReferenceMedian3(benchmark::State& state)
{
    const std::vector<uint32_t>& src = SourceColours(kSide);
    std::vector<uint32_t> dst(src.size());
    for (auto _ : state) {
        for (int32_t y = 0; y < kSide; ++y)
            for (int32_t x = 0; x < kSide; ++x) {
                // Pairs compare by luminance first and by colour on a tie, so the pixel chosen
                // does not depend on the order of the window.
                std::pair<uint32_t, uint32_t> v[9];
                int n = 0;
                for (int j = -1; j <= 1; ++j)
                    for (int i = -1; i <= 1; ++i) {
                        // Border pixels are repeated instead of skipped, so there are always nine
                        // samples and index 4 is the median; in a corner the corner pixel counts
                        // four times.
                        const int32_t yy = std::clamp(y + j, 0, kSide - 1), xx = std::clamp(x + i, 0, kSide - 1);
                        const uint32_t c = src[size_t(yy) * kSide + xx];
                        // The weights add up to 255 and the result is not scaled back, as only the
                        // order matters; the largest value is 255 * 255 = 65,025.
                        const uint32_t lum = ((c >> 16) & 255) * 77 + ((c >> 8) & 255) * 150 + (c & 255) * 28;
                        v[n++] = {lum, c};
                    }
                // Only the fifth smallest has to be in its place, which takes less work than a
                // full sort.
                std::nth_element(v, v + 4, v + 9);
                dst[size_t(y) * kSide + x] = v[4].second;
            }
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

// A white image with a black grid every 97 pixels, each grid line with a gap,
// so that the white region is the whole image less the grid.
std::unique_ptr<CPixMap> FillImage()
{
    auto p = std::make_unique<CPixMap>(PixRect{0, 0, kSide, kSide}, 32, nullptr, 0, nullptr, false);
    // The gaps are one pixel wide, where the other coordinate is 50 modulo 97. They join the
    // 96-pixel cells, so a fill from one cell has to squeeze through them to reach the rest.
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            if ((x % 97 == 0 || y % 97 == 0) && (x % 97 != 50 && y % 97 != 50))
                p->SetPixel(x, y, 0xFF000000);
    return p;
}

void BM_FloodFill(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto p = FillImage();
        p->fForeColor = RGBAColor(0xFFFF0000);
        state.ResumeTiming();
        PixRect r;
        // The start, 2001, is 61 modulo 97, so it lies in a white cell, neither on a grid line nor
        // level with a gap. A start on the grid would fill black pixels instead.
        p->FloodFill(PixPoint{kSide / 2 + 1, kSide / 2 + 1}, 0, r);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

// Reference: a plain stack-based 4-connected fill on the colour buffer.
void BM_ReferenceFloodFill(benchmark::State& state)
{
    auto p = FillImage();
    std::vector<uint32_t> base(size_t(kSide) * kSide);
    p->ReadRows(0, 0, kSide, kSide, base.data());
    for (auto _ : state) {
        state.PauseTiming();
        // A filled image has no white region left to fill, so each pass takes a new copy, made off
        // the clock.
        std::vector<uint32_t> img(base);
        state.ResumeTiming();
        // The two colours must differ: a painted pixel is told from an unpainted one by its colour
        // alone, and with equal colours the loop would not end.
        const uint32_t from = img[size_t(kSide / 2 + 1) * kSide + kSide / 2 + 1], to = 0xFFFF0000;
        std::vector<std::pair<int32_t, int32_t>> stack{{kSide / 2 + 1, kSide / 2 + 1}};
        while (!stack.empty()) {
            auto [x, y] = stack.back();
            stack.pop_back();
            // Widens the seed to its whole run of matching pixels, l being the first and r one
            // past the last. If another seed has already painted the run, r stays at x and nothing
            // is painted.
            int32_t l = x;
            while (l > 0 && img[size_t(y) * kSide + l - 1] == from)
                --l;
            int32_t r = x;
            while (r < kSide && img[size_t(y) * kSide + r] == from)
                ++r;
            for (int32_t i = l; i < r; ++i) {
                img[size_t(y) * kSide + i] = to;
                // Looks at the rows above and below and pushes one seed for each matching run,
                // where it begins or where l first meets it, not one for each pixel. This keeps
                // the stack small.
                for (int32_t ny : {y - 1, y + 1})
                    if (ny >= 0 && ny < kSide && img[size_t(ny) * kSide + i] == from &&
                        (i == l || img[size_t(ny) * kSide + i - 1] != from))
                        stack.push_back({i, ny});
            }
        }
        benchmark::DoNotOptimize(img.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}

void BM_Quantise256(benchmark::State& state)
{
    // A smaller side than the other benchmarks use, so the shared colours are refilled here and
    // again by the next one to ask for kSide.
    auto p = MakeImage(2000);
    for (auto _ : state) {
        // A new object for each pass, so that learning starts afresh; its argument is the pixel
        // count of the image above.
        CNeuralQuantizator q(2000 * 2000);
        q.LearnFromPixMap(*p, RGBAColor(kTransparentWhite));
        PixColorTable* t = q.BuildColorTable(256, 3, RGBAColor(kTransparentWhite));
        benchmark::DoNotOptimize(t);
        // The table belongs to the caller and is released in each pass.
        FreeColorTable(t);
    }
    state.SetItemsProcessed(state.iterations() * 2000 * 2000);
}

std::vector<uint8_t> EncodeWithUs(const CPixMap& p)
{
    LHandleStream s;
    WritePixMapAsPNG(p, s);
    std::vector<uint8_t> out(size_t(s.GetLength()));
    // Writing leaves the position at the end; without the rewind the read would find nothing.
    s.SetPosition(0);
    int32_t n = int32_t(out.size());
    s.GetBytes(out.data(), n);
    return out;
}

void BM_PngEncode(benchmark::State& state)
{
    auto p = MakeImage(kSide);
    for (auto _ : state) {
        LHandleStream s;
        if (WritePixMapAsPNG(*p, s) != 0)
            state.SkipWithError("write failed");
        benchmark::DoNotOptimize(s.GetLength());
    }
    // Counts the raw pixels, 64,000,000 bytes a pass, and not the compressed size, so the rates of
    // all four PNG benchmarks compare.
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
}

void WriteToVector(png_structp png, png_bytep data, size_t n)
{
    // The pointer is the one given to png_set_write_fn, the output vector of the current pass.
    auto* v = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    v->insert(v->end(), data, data + n);
}

// Given explicitly because with a null flush function libpng falls back to its own, which treats
// the pointer as a C FILE.
void FlushNothing(png_structp) {}

// Reference: libpng called directly on the same BGRA rows.
void BM_ReferenceLibpngEncode(benchmark::State& state)
{
    auto p = MakeImage(kSide);
    for (auto _ : state) {
        std::vector<uint8_t> out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // libpng reports an error by jumping back to this point, so it has to be set before the
        // calls below that may fail.
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            state.SkipWithError("libpng failed");
            break;
        }
        png_set_write_fn(png, &out, WriteToVector, FlushNothing);
        png_set_IHDR(png, info, kSide, kSide, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // The rows hold blue first, while PNG stores red first. The swap is requested after the
        // header is written and before the first row.
        png_set_bgr(png);
        // Without interlacing a single pass over the rows, top to bottom, completes the image.
        for (int32_t y = 0; y < kSide; ++y)
            png_write_row(png, p->RowPointer(y));
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
}

void BM_PngDecode(benchmark::State& state)
{
    // Encoded once before the loop; the libpng benchmark below decodes bytes made in the same way.
    const std::vector<uint8_t> bytes = EncodeWithUs(*MakeImage(kSide));
    for (auto _ : state) {
        LHandleStream s;
        int32_t n = int32_t(bytes.size());
        s.PutBytes(bytes.data(), n);
        s.SetPosition(0);
        CPixMap p;
        if (ReadPixMapFromPNG(s, p) != 0)
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(p.Data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
}

// Stands in for a file while libpng reads: it borrows the bytes, which must outlive it, and pos is
// the offset of the next unread one.
struct ReadCursor
{
    const std::vector<uint8_t>* bytes;
    size_t pos;
};

void ReadFromVector(png_structp png, png_bytep data, size_t n)
{
    auto* c = static_cast<ReadCursor*>(png_get_io_ptr(png));
    // png_error does not return but jumps to the setjmp point, so the copy below is not reached
    // when too few bytes are left.
    if (c->pos + n > c->bytes->size())
        png_error(png, "short");
    std::memcpy(data, c->bytes->data() + c->pos, n);
    c->pos += n;
}

void BM_ReferenceLibpngDecode(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = EncodeWithUs(*MakeImage(kSide));
    std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
    // libpng writes a whole row at each pointer, 4000 * 4 = 16,000 bytes for 8-bit RGBA. The
    // pointers lead into the pixels buffer, which must not be resized while they are in use.
    std::vector<png_bytep> rows(kSide);
    for (int32_t y = 0; y < kSide; ++y)
        rows[size_t(y)] = pixels.data() + size_t(y) * kSide * 4;
    for (auto _ : state) {
        // Starts again at offset 0 in each pass, while the pixel buffer is reused; this loop
        // therefore times no allocation of the image.
        ReadCursor cursor{&bytes, 0};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_read_struct(&png, &info, nullptr);
            state.SkipWithError("libpng failed");
            break;
        }
        png_set_read_fn(png, &cursor, ReadFromVector);
        png_read_info(png, info);
        png_set_bgr(png);
        // Makes the swap requested above take effect; it has to come after the request and before
        // the rows are read.
        png_read_update_info(png, info);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide * 4);
}

} // namespace

// Each filter is registered just before its plain reference, and the library runs them in this
// order by default, so the two results stand side by side.
BENCHMARK(BM_GaussianBlur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceBoxBlur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sharpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceSharpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Median3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceMedian3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceFloodFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Quantise256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceLibpngEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceLibpngDecode)->Unit(benchmark::kMillisecond);
