// The font stream, depth conversion and lookups of a large 1-bit font: the
// glyphs of GNU Unifont's hex file when it is installed, else synthetic ones.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CNameTable.h"
#include "bmpfont/CodePageArray.h"
#include "core/LHandleStream.h"
#include "pixmap/CPixMap.h"

namespace
{
// With synthetic glyphs alone, the codes run from 0x3000 to 0x3000 + 59,999 = 0x11A5F. The 53,247
// below 0xFFFF get a Unicode value and the rest only a name.
constexpr int32_t kGlyphs = 60000;

int Hex(char c)
{
    // Clearing bit 0x20 turns a lower-case letter into its capital, so 'f' and 'F' both give 15.
    // The character must be a hex digit; nothing here checks it.
    return c <= '9' ? c - '0' : (c & ~0x20) - 'A' + 10;
}

// One glyph from a hex-file line "XXXX:bits" (16 rows of 1 or 2 bytes).
CGlyph* GlyphFromHex(uint32_t code, const std::string& bits)
{
    // 16 rows of 4 digits make 64 for a 16-pixel glyph; any other length is taken as 8 pixels
    // wide, 2 digits a row.
    uint16_t width = bits.size() == 64 ? 16 : 8;
    // The rows are always 2 bytes apart, so an 8-pixel glyph leaves the second byte of each row
    // zero.
    std::vector<uint8_t> rows(32, 0);
    size_t bytesPerRow = width / 8;
    for (size_t r = 0; r < 16; ++r)
        for (size_t b = 0; b < bytesPerRow; ++b)
        {
            // Two digits make a byte: in a 16-pixel glyph, row 5, byte 1 starts at digit (5 * 2 +
            // 1) * 2 = 22 and lands in rows[11].
            size_t at = (r * bytesPerRow + b) * 2;
            // A line that is too short leaves its remaining rows blank.
            if (at + 1 < bits.size())
                rows[r * 2 + b] = static_cast<uint8_t>(Hex(bits[at]) * 16 + Hex(bits[at + 1]));
        }
    auto* g = new CGlyph(SGlyphBox{static_cast<int16_t>(width), 16, 0, -2}, 1, 2, rows.data(), 32, 0);
    char name[16];
    // Codes above 0xFFFF print with more than four digits; even eight of them fit, with "uni" and
    // the end mark, in 12 of the 16 characters.
    std::snprintf(name, sizeof name, "uni%04X", code);
    g->SetName(name);
    if (code < 0xFFFF)
        g->AddUnicode(code);
    // The first width is in thousandths of the 16-pixel height: 8 pixels give 500 and 16 give
    // 1000.
    g->SetWidths(static_cast<int16_t>(width * 1000 / 16), static_cast<int16_t>(width));
    return g;
}

struct Catalogues
{
    Catalogues()
    {
        pages.AddBuiltInCodePages();
        pages.ResolveDefaults();
        // Found from this source file: two folders up is the repository's root, so the benchmark
        // can be started from any folder when __FILE__ is an absolute path.
        names.LoadNameTable(std::filesystem::path(__FILE__).parent_path().parent_path() / "data/mapping/STANDARD.NAM");
    }
    CodePageArray pages;
    CNameTable names;
};

CBmpFont& BigFont()
{
    // Declared ahead of the font, so the catalogues exist while it is built and are destroyed
    // after it.
    static Catalogues catalogues;
    static std::unique_ptr<CBmpFont> font = [] {
        auto f = std::make_unique<CBmpFont>();
        f->SetDepth(1);
        std::ifstream in("/usr/share/unifont/unifont.hex");
        std::string line;
        // When the file is missing the first getline fails and the loop ends with no glyphs; the
        // loop below then makes all of them.
        while (f->GetGlyphCount() < kGlyphs && std::getline(in, line))
        {
            size_t colon = line.find(':');
            if (colon == std::string::npos)
                continue;
            f->AppendGlyph(GlyphFromHex(static_cast<uint32_t>(std::stoul(line.substr(0, colon), nullptr, 16)),
                                        line.substr(colon + 1)));
        }
        // Without the hex file: synthetic glyphs of the same shape.
        for (uint32_t code = 0x3000; f->GetGlyphCount() < kGlyphs; ++code)
        {
            // 32 digits give the 8-pixel shape. The digits step by 3 and start according to the
            // code: 0x3000 begins 0, 3, 6, 9, C, F, 2.
            std::string bits(32, '0');
            for (size_t k = 0; k < bits.size(); ++k)
                bits[k] = "0123456789ABCDEF"[(code * 7 + k * 3) & 15];
            f->AppendGlyph(GlyphFromHex(code, bits));
        }
        return f;
    }();
    return *font;
}

std::vector<uint8_t> StreamOf(const CBmpFont& font)
{
    LHandleStream s;
    font.Write(s);
    return std::vector<uint8_t>(s.GetDataHandle()->Bytes(), s.GetDataHandle()->Bytes() + s.GetLength());
}
} // namespace

static void BM_WriteFontStream(benchmark::State& state)
{
    CBmpFont& font = BigFont();
    for (auto _ : state)
    {
        LHandleStream s;
        font.Write(s);
        benchmark::DoNotOptimize(s.GetLength());
    }
    state.SetItemsProcessed(state.iterations() * font.GetGlyphCount());
}
BENCHMARK(BM_WriteFontStream)->Unit(benchmark::kMillisecond);

static void BM_ReadFontStream(benchmark::State& state)
{
    // The bytes are made once outside the loop; filling the stream from them is part of each timed
    // pass.
    std::vector<uint8_t> bytes = StreamOf(BigFont());
    for (auto _ : state)
    {
        LHandleStream s;
        int32_t n = static_cast<int32_t>(bytes.size());
        s.PutBytes(bytes.data(), n);
        // Writing leaves the position at the end, so the stream is rewound before the font reads
        // it.
        s.SetPosition(0);
        CBmpFont font(s);
        benchmark::DoNotOptimize(font.GetGlyphCount());
    }
    state.SetItemsProcessed(state.iterations() * BigFont().GetGlyphCount());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_ReadFontStream)->Unit(benchmark::kMillisecond);

static void BM_ChangeDepth1To8(benchmark::State& state)
{
    CBmpFont& source = BigFont();
    for (auto _ : state)
    {
        // The conversion changes the font in place, so each pass needs a new 1-bit copy, made with
        // the clock stopped. The copy is freed with the clock running.
        state.PauseTiming();
        CBmpFont copy(source);
        state.ResumeTiming();
        copy.ChangeColorMode(8, 1, nullptr, false, 0x00FFFFFF);
        benchmark::DoNotOptimize(copy.GetGlyph(0)->GetBitmapSize());
    }
    state.SetItemsProcessed(state.iterations() * source.GetGlyphCount());
}
// Three passes are fixed here; a count chosen by the library would repeat the untimed copy as
// often.
BENCHMARK(BM_ChangeDepth1To8)->Unit(benchmark::kMillisecond)->Iterations(3);

static void BM_UnicodeLookup(benchmark::State& state)
{
    CBmpFont& font = BigFont();
    uint16_t u = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(font.FindByUnicode(u));
        // 7919 shares no factor with 0xFFFF, so the walk visits all values from 0 to 0xFFFE before
        // one repeats, in an order that jumps about the table.
        u = static_cast<uint16_t>((u + 7919) % 0xFFFF);
    }
}
BENCHMARK(BM_UnicodeLookup);

static void BM_UnicodeIndexRebuild(benchmark::State& state)
{
    CBmpFont& font = BigFont();
    for (auto _ : state)
    {
        // Drops the index so that the lookup after it pays for building it again; without this
        // only the first pass would.
        font.GetGlyphs().GetUnicodeIndex().Invalidate();
        benchmark::DoNotOptimize(font.FindByUnicode(0x41));
    }
}
BENCHMARK(BM_UnicodeIndexRebuild)->Unit(benchmark::kMillisecond);

static void BM_NameLookup(benchmark::State& state)
{
    CBmpFont& font = BigFont();
    int32_t i = 0;
    for (auto _ : state)
    {
        const CGlyph* g = font.GetGlyph(i);
        benchmark::DoNotOptimize(font.GetGlyphs().FindByName(g->GetRawName()));
        // 4099 shares no factor with 60,000, so every glyph's name is looked up once before any
        // comes round again.
        i = (i + 4099) % font.GetGlyphCount();
    }
}
BENCHMARK(BM_NameLookup)->Unit(benchmark::kMicrosecond);

static void BM_NameTableLookup(benchmark::State& state)
{
    CBmpFont& font = BigFont();
    // The glyphs are all named "uni" and a number, so none carries the name asked for here.
    for (auto _ : state)
        benchmark::DoNotOptimize(font.GetGlyphByName("Aacute", true));
}
BENCHMARK(BM_NameTableLookup)->Unit(benchmark::kMicrosecond);
