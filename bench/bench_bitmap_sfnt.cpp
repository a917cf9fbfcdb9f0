// Bitmap sfnt: a family of five strikes of a 3,000-glyph font written into
// one file and read back, beside FreeType loading every glyph of every strike
// of the same file.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CStyleInfo.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/SFontNamingInfo.h"
#include "formats/CTTFConverter.h"

namespace
{
// Glyph i gets the code 0x4E00 + i, so the last one is 0x4E00 + 2999 = 0x59B7, well inside 16
// bits.
constexpr int kGlyphs = 3000;
// The item counts below multiply by a literal 5, the number of entries here; a size added or
// removed must change them too.
constexpr int kSizes[] = {10, 12, 14, 16, 20};

void SetUpCodePages()
{
    // Made once and never deleted, so the code pages stay valid until the program ends, whatever
    // the order in which other statics are destroyed.
    static CodePageArray* pages = [] {
        auto* p = new CodePageArray();
        p->AddBuiltInCodePages();
        p->ResolveDefaults();
        p->RecomputeScripts();
        return p;
    }();
    (void)pages;
}

std::unique_ptr<CBmpFont> MakeStrike(int ppem)
{
    auto f = std::make_unique<CBmpFont>();
    f->GetDimensions().SetResolution(96, 0);
    f->GetDimensions().SetPixelSize(static_cast<int16_t>(ppem), 0);
    // The descent is what the rounded ascent leaves, so the two add up to ppem exactly: for 14 the
    // ascent is 56 / 5 = 11 and the descent 3.
    f->GetDimensions().FONT_ASCENT = ppem * 4 / 5;
    f->GetDimensions().FONT_DESCENT = ppem - ppem * 4 / 5;
    for (int i = 0; i < kGlyphs; ++i)
    {
        SGlyphBox box;
        // Three widths and three offsets take turns, so neighbouring glyphs differ in their boxes:
        // at 10 ppem the widths are 5, 6 and 7.
        box.width = static_cast<int16_t>(ppem / 2 + i % 3);
        box.height = static_cast<int16_t>(ppem - 2);
        box.yOffset = static_cast<int16_t>(-(i % 3));
        // Rows are padded to whole 16-bit words: a width of 5 gives 20 / 16 * 2 = 2 bytes. The
        // widest box here, 20 / 2 + 2 = 12 pixels, also fits in 2.
        const int rowBytes = (box.width + 15) / 16 * 2;
        std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * box.height);
        // A fixed pattern shifted by the glyph's index: the bitmaps are the same on every run, yet
        // neighbours do not share one.
        for (size_t k = 0; k < bits.size(); ++k)
            bits[k] = static_cast<uint8_t>((k * 37 + static_cast<size_t>(i)) & 0xFF);
        auto* g = new CGlyph(box, 1, static_cast<uint16_t>(rowBytes), bits.data(), static_cast<uint32_t>(bits.size()), 0);
        g->AddUnicode(static_cast<uint16_t>(0x4E00 + i));
        g->SetAdvance(*f, box.width + 1);
        f->AppendGlyph(g);
    }
    return f;
}

// The fonts own the strikes, and the second vector holds bare pointers to the same objects in the
// same order, the form BuildFamilyBytes takes. Moving the struct keeps those pointers good,
// because the fonts themselves stay where they are on the heap.
struct SFamily
{
    std::vector<std::unique_ptr<CBmpFont>> fonts;
    std::vector<CBmpFont*> strikes;
    SFontNamingInfo naming;
    CStyleInfo style;
    std::vector<uint8_t> file;
};

SFamily& Family()
{
    static SFamily family = [] {
        // The code pages have to be in place before the first font is made.
        SetUpCodePages();
        SFamily f;
        f.naming.Reset();
        f.naming.FAMILY_NAME = "Bench";
        for (int s : kSizes)
        {
            f.fonts.push_back(MakeStrike(s));
            f.strikes.push_back(f.fonts.back().get());
        }
        // Written once; the read-only and FreeType benchmarks both read these bytes, so they
        // measure the same file.
        f.file = CTTFConverter::BuildFamilyBytes(f.strikes, nullptr, f.naming, f.style);
        return f;
    }();
    return family;
}

void BM_BitmapSfntWriteAndRead(benchmark::State& state)
{
    SFamily& family = Family();
    // After SkipWithError the loop below runs no pass, so an empty family is reported and not
    // timed.
    if (family.file.empty())
        state.SkipWithError("the family could not be written");
    for (auto _ : state)
    {
        std::vector<uint8_t> bytes = CTTFConverter::BuildFamilyBytes(family.strikes, nullptr, family.naming, family.style);
        STTFamily read;
        CTTFConverter::ReadFamilyBytes(bytes.data(), bytes.size(), read);
        benchmark::DoNotOptimize(read.fonts.size());
    }
    // One pass counts 3000 * 5 = 15,000 glyphs, here and in the two benchmarks below, so the three
    // rates compare directly.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kGlyphs * 5);
}
BENCHMARK(BM_BitmapSfntWriteAndRead)->Unit(benchmark::kMillisecond);

void BM_BitmapSfntReadOnly(benchmark::State& state)
{
    SFamily& family = Family();
    for (auto _ : state)
    {
        STTFamily read;
        CTTFConverter::ReadFamilyBytes(family.file.data(), family.file.size(), read);
        benchmark::DoNotOptimize(read.fonts.size());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kGlyphs * 5);
}
BENCHMARK(BM_BitmapSfntReadOnly)->Unit(benchmark::kMillisecond);

void BM_FreeTypeLoadsEveryStrike(benchmark::State& state)
{
    SFamily& family = Family();
    FT_Library library = nullptr;
    FT_Init_FreeType(&library);
    for (auto _ : state)
    {
        FT_Face face = nullptr;
        // FreeType reads from this memory without copying it, so the bytes must outlive the face;
        // the static family sees to that.
        if (FT_New_Memory_Face(library, family.file.data(), static_cast<FT_Long>(family.file.size()), 0, &face))
        {
            state.SkipWithError("FreeType cannot open the family");
            break;
        }
        for (int s = 0; s < face->num_fixed_sizes; ++s)
        {
            // Glyph loads use the strike selected last, so the selection comes before the inner
            // loop.
            FT_Select_Size(face, s);
            for (FT_Long g = 0; g < face->num_glyphs; ++g)
                FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_RENDER);
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kGlyphs * 5);
}
BENCHMARK(BM_FreeTypeLoadsEveryStrike)->Unit(benchmark::kMillisecond);
} // namespace
