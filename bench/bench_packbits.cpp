// PackBits packing and unpacking throughput, ours beside libtiff's codec on
// the same bytes. Bytes/s are those of the unpacked data.
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "core/LHandleStream.h"
#include "pixmap/LDataPacker.h"

namespace {

// Times PackBits coding of one 1024 x 256 buffer of 8-bit pixels, through LDataPacker on an
// LHandleStream and through libtiff. MakeImage gives both sides the same bytes from a fixed seed,
// and the benchmark argument picks the kind. libtiff works through callbacks on a MemFile, so no
// disk access enters the figures. Its timings also take in creating or opening the TIFF around the
// strip.
constexpr uint32_t kWidth = 1024;
constexpr uint32_t kHeight = 256;

// 0: glyph-like rows (long runs with short detail), 1: noise.
std::vector<uint8_t> MakeImage(int kind)
{
    std::mt19937 rng(7);
    std::vector<uint8_t> b(size_t(kWidth) * kHeight);
    // Kind 0 is a checkerboard of cells 40 bytes wide and 30 rows high. Odd cells are solid 0xFF;
    // even ones are zero except for about one random byte in 16. Byte 40 of row 0 gives (1 + 0) %
    // 2 = 1, so 0xFF; in row 30 it gives (1 + 1) % 2 = 0.
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = kind == 0 ? uint8_t(((i % kWidth) / 40 + (i / kWidth) / 30) % 2 ? 0xFF : (rng() % 16 == 0 ? rng() : 0))
                         : uint8_t(rng());
    return b;
}

// A TIFF file in memory, for libtiff's client I/O.
struct MemFile {
    std::vector<uint8_t> data;
    toff_t pos = 0;
};

tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n)
{
    auto* f = static_cast<MemFile*>(h);
    // A position at or past the end gives 0, so the unsigned subtraction cannot wrap.
    tmsize_t avail = f->pos < f->data.size() ? tmsize_t(f->data.size() - f->pos) : 0;
    n = std::min(n, avail);
    std::memcpy(buf, f->data.data() + f->pos, size_t(n));
    f->pos += toff_t(n);
    return n;
}

tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t n)
{
    auto* f = static_cast<MemFile*>(h);
    // Grows only when the write passes the end, so libtiff can seek back and patch earlier bytes
    // without cutting the file short.
    if (f->pos + toff_t(n) > f->data.size())
        f->data.resize(size_t(f->pos + toff_t(n)));
    std::memcpy(f->data.data() + f->pos, buf, size_t(n));
    f->pos += toff_t(n);
    return n;
}

toff_t MemSeek(thandle_t h, toff_t off, int whence)
{
    auto* f = static_cast<MemFile*>(h);
    if (whence == SEEK_SET)
        f->pos = off;
    else if (whence == SEEK_CUR)
        f->pos += off;
    else
        f->pos = f->data.size() + off;
    return f->pos;
}

// The MemFile belongs to the caller and its bytes outlast TIFFClose, which lets BM_UnpackLibtiff
// reopen them on each pass.
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<MemFile*>(h)->data.size(); }
// Returning 0 tells libtiff there is no mapping, so it reads through MemRead.
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}

TIFF* OpenMem(MemFile& f, const char* mode)
{
    f.pos = 0;
    return TIFFClientOpen("mem", mode, &f, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap);
}

void WriteTiff(MemFile& f, const std::vector<uint8_t>& pixels)
{
    f.data.clear();
    TIFF* t = OpenMem(f, "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    // One strip holds all 256 rows, so a single call on strip 0 codes the whole image.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kHeight);
    TIFFWriteEncodedStrip(t, 0, const_cast<uint8_t*>(pixels.data()), tmsize_t(pixels.size()));
    TIFFClose(t);
}

void BM_PackOurs(benchmark::State& state)
{
    const auto pixels = MakeImage(int(state.range(0)));
    LHandleStream s;
    for (auto _ : state) {
        // Rewinds so that each pass writes over the last one's output instead of appending to it.
        s.SetPosition(0);
        LDataPacker().PackToStream(pixels.data(), int32_t(pixels.size()), s);
        benchmark::DoNotOptimize(s.GetPosition());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}

void BM_UnpackOurs(benchmark::State& state)
{
    const auto pixels = MakeImage(int(state.range(0)));
    LHandleStream s;
    LDataPacker().PackToStream(pixels.data(), int32_t(pixels.size()), s);
    std::vector<uint8_t> out(pixels.size());
    for (auto _ : state) {
        s.SetPosition(0);
        LDataPacker().UnpackFromStream(s, out.data(), int32_t(out.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}

void BM_PackLibtiff(benchmark::State& state)
{
    const auto pixels = MakeImage(int(state.range(0)));
    MemFile f;
    for (auto _ : state) {
        WriteTiff(f, pixels);
        benchmark::DoNotOptimize(f.data.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}

void BM_UnpackLibtiff(benchmark::State& state)
{
    const auto pixels = MakeImage(int(state.range(0)));
    MemFile f;
    WriteTiff(f, pixels);
    std::vector<uint8_t> out(pixels.size());
    for (auto _ : state) {
        TIFF* t = OpenMem(f, "r");
        TIFFReadEncodedStrip(t, 0, out.data(), tmsize_t(out.size()));
        TIFFClose(t);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(pixels.size()));
}

} // namespace

BENCHMARK(BM_PackOurs)->Arg(0)->Arg(1);
BENCHMARK(BM_PackLibtiff)->Arg(0)->Arg(1);
BENCHMARK(BM_UnpackOurs)->Arg(0)->Arg(1);
BENCHMARK(BM_UnpackLibtiff)->Arg(0)->Arg(1);
