// Reading every glyph's outline of real outline fonts beside FreeType in the
// same run: TrueType (DejaVu and Liberation), CFF (the URW base35 OpenType
// fonts) and Type 1 (the URW base35 Type 1 fonts), each from memory; a mix
// of Noto TrueType, TeX Gyre OpenType and Latin Modern Type 1 fonts; and the
// CID-keyed CFF of Noto Sans CJK (the first face of its collection).
//
// FreeType's side opens each font, loads every glyph unscaled
// (FT_LOAD_NO_SCALE) and decomposes its outline (FT_Outline_Decompose).
// Ours, per kind:
//   - outlines: the glyph outlines read into the engine's form, the glyphs
//     of a FONT (TrueType: the sfnt tables read and every glyph converted;
//     CFF: the table directory and the CFF table read into glyphs);
//   - import: the whole OpenType import of a user's open (names, metrics,
//     cmap, kerning and the outlines), or, for Type 1, the whole font read.
// Each prints "vs_freetype": the median of our iterations over the median of
// FreeType's runs, one before them and one after each, both in process CPU
// time.
// The heap keeps freed memory as the program's start sets it
// (PM_DEFAULT_HEAP=1 measures with the C library's own policy).
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "core/ProcessHeap.h"
#include "outline/engine/GLYPH.h"
#include "outline/files/TYPE1PARSER.h"
#include "outline/font/FONT.h"
#include "outline/opentype/CFF_READER.h"
#include "outline/opentype/OTF_FONT.h"
#include "outline/opentype/OpenTypeImport.h"
#include "outline/opentype/TTReaderOptions.h"
#include "sfnt/TTF.h"
#include "sfnt/TTF_FILE.h"
#include "sfnt/glyfTABLE.h"
#include "sfnt/headTABLE.h"

namespace fs = std::filesystem;

namespace
{
using Bytes = std::vector<uint8_t>;
using FontSet = std::vector<Bytes>;

Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The files of a folder with the extension, in name order; empty when one is missing.
FontSet Folder(const fs::path& dir, const std::string& extension)
{
    std::vector<fs::path> paths;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().extension() == extension)
            paths.push_back(e.path());
    std::sort(paths.begin(), paths.end());
    FontSet fonts;
    for (const fs::path& p : paths)
        fonts.push_back(ReadAll(p));
    return fonts;
}

FontSet Files(const std::vector<std::string>& paths)
{
    FontSet out;
    for (const std::string& p : paths)
        out.push_back(ReadAll(p));
    return out;
}

const FontSet& TrueTypeFonts()
{
    static const FontSet fonts = [] {
        FontSet out;
        for (const char* path : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                 "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                                 "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
                                 "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                                 "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"})
            out.push_back(ReadAll(path));
        return out;
    }();
    return fonts;
}

const FontSet& CffFonts()
{
    static const FontSet fonts = Folder("/usr/share/fonts/opentype/urw-base35", ".otf");
    return fonts;
}

const FontSet& Type1Fonts()
{
    static const FontSet fonts = Folder("/usr/share/fonts/type1/urw-base35", ".t1");
    return fonts;
}

const std::string kNoto = "/usr/share/fonts/truetype/noto/";
const std::string kGyre = "/usr/share/texmf/fonts/opentype/public/tex-gyre/";
const std::string kLatinModern = "/usr/share/texmf/fonts/type1/public/lm/";

const FontSet& MixNotoFonts()
{
    static const FontSet fonts =
        Files({kNoto + "NotoSans-Regular.ttf", kNoto + "NotoSerif-Bold.ttf", kNoto + "NotoSansArabic-Regular.ttf",
               kNoto + "NotoSansDevanagari-Regular.ttf", kNoto + "NotoSansThai-Regular.ttf",
               kNoto + "NotoSansHebrew-Regular.ttf", kNoto + "NotoSansSymbols-Regular.ttf",
               kNoto + "NotoSansMath-Regular.ttf"});
    return fonts;
}

const FontSet& MixGyreFonts()
{
    static const FontSet fonts =
        Files({kGyre + "texgyretermes-regular.otf", kGyre + "texgyretermes-bolditalic.otf",
               kGyre + "texgyreheros-regular.otf", kGyre + "texgyreheroscn-bold.otf",
               kGyre + "texgyrepagella-regular.otf", kGyre + "texgyreschola-italic.otf",
               kGyre + "texgyrebonum-bold.otf", kGyre + "texgyrecursor-regular.otf"});
    return fonts;
}

const FontSet& MixType1Fonts()
{
    static const FontSet fonts =
        Files({kLatinModern + "lmr10.pfb", kLatinModern + "lmr17.pfb", kLatinModern + "lmbx12.pfb",
               kLatinModern + "lmri10.pfb", kLatinModern + "lmss10.pfb", kLatinModern + "lmtt10.pfb",
               kLatinModern + "lmcsc10.pfb", kLatinModern + "lmmi10.pfb"});
    return fonts;
}

const FontSet& MixFonts()
{
    static const FontSet fonts = [] {
        FontSet out;
        for (const FontSet* set : {&MixNotoFonts(), &MixGyreFonts(), &MixType1Fonts()})
            out.insert(out.end(), set->begin(), set->end());
        return out;
    }();
    return fonts;
}

const FontSet& CjkFonts()
{
    static const FontSet fonts = Files({"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"});
    return fonts;
}

bool Complete(const FontSet& fonts)
{
    return !fonts.empty() && std::none_of(fonts.begin(), fonts.end(), [](const Bytes& b) { return b.empty(); });
}

// FreeType opening each font, loading every glyph unscaled and decomposing
// its outline. The number of glyphs it could not load goes to `failures`.
void FreeTypeLoadAll(FT_Library library, const FontSet& fonts, int64_t& failures)
{
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector*, void* u) { return ++*static_cast<int64_t*>(u), 0; };
    funcs.line_to = [](const FT_Vector*, void* u) { return ++*static_cast<int64_t*>(u), 0; };
    funcs.conic_to = [](const FT_Vector*, const FT_Vector*, void* u) { return ++*static_cast<int64_t*>(u), 0; };
    funcs.cubic_to = [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void* u) {
        return ++*static_cast<int64_t*>(u), 0;
    };
    int64_t calls = 0;
    for (const Bytes& bytes : fonts)
    {
        FT_Face face = nullptr;
        if (FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face) != 0)
        {
            ++failures;
            continue;
        }
        for (FT_Long g = 0; g < face->num_glyphs; ++g)
            if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE) != 0 ||
                FT_Outline_Decompose(&face->glyph->outline, &funcs, &calls) != 0)
                ++failures;
        FT_Done_Face(face);
    }
    benchmark::DoNotOptimize(calls);
}

// Runs our work under the benchmark and reports its ratio to FreeType's time.
// Our work answers false when a font failed.
void VersusFreeType(benchmark::State& state, const FontSet& fonts, const std::function<bool(const Bytes&)>& ours)
{
    if (!Complete(fonts))
    {
        state.SkipWithError("the fonts are missing");
        return;
    }
    static const bool heapSet = std::getenv("PM_DEFAULT_HEAP") || KeepFreedMemoryForReuse();
    (void)heapSet;
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
    {
        state.SkipWithError("FreeType failed");
        return;
    }
    int64_t freetypeFailures = 0;
    std::vector<double> freetypeRuns, ourRuns;
    const auto freetypeOnce = [&] {
        const double start = CpuSeconds();
        FreeTypeLoadAll(library, fonts, freetypeFailures);
        freetypeRuns.push_back(CpuSeconds() - start);
    };
    freetypeOnce();
    bool failed = false;
    for (auto _ : state)
    {
        const double start = CpuSeconds();
        for (const Bytes& bytes : fonts)
            failed = !ours(bytes) || failed;
        ourRuns.push_back(CpuSeconds() - start);
        // FreeType's run beside each of ours, so that a change of load on a
        // shared machine weighs on both.
        state.PauseTiming();
        freetypeOnce();
        state.ResumeTiming();
    }
    FT_Done_FreeType(library);
    if (failed || freetypeFailures != 0)
    {
        state.SkipWithError(failed ? "our reader failed on a font" : "FreeType failed on a glyph");
        return;
    }
    const double freetype = Median(freetypeRuns);
    state.counters["fonts"] = static_cast<double>(fonts.size());
    state.counters["freetype_ms"] = freetype * 1000;
    state.counters["ours_ms"] = Median(ourRuns) * 1000;
    state.counters["vs_freetype"] = freetype > 0 ? Median(ourRuns) / freetype : 0;
}

// The whole OpenType import of one font, as a user's open without outline changes.
bool ImportOpenType(const Bytes& bytes)
{
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    OTF_READER reader;
    auto font = std::make_unique<FONT>(1);
    const bool ok = ImportOpenTypeFont(reader, &stream, font.get(), 0) == 0 && font->GetGlyphCount() > 0;
    benchmark::DoNotOptimize(font->glyphs.data());
    return ok;
}

// The sfnt tables of a TrueType font read and every glyph converted, in the
// font's own units, into the glyphs of a FONT.
bool ReadTrueTypeOutlines(const Bytes& bytes)
{
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    TTF ttf(kTTLazyGlyphs); // as the import reads them: each outline when it is converted
    try
    {
        ttf.SetInput(&stream);
        ttf.ReadFont();
    }
    catch (...)
    {
        return false;
    }
    const headTABLE* head = ttf.GetHead();
    if (!head)
        return false;
    const uint16_t saved = TTGLYPH::TargetUnitsPerEm;
    TTGLYPH::TargetUnitsPerEm = head->unitsPerEm;
    auto font = std::make_unique<FONT>(1);
    const int32_t count = ttf.GetGlyphCount();
    font->glyphs.reserve(static_cast<size_t>(count));
    int32_t converted = 0;
    for (int32_t g = 0; g < count; ++g)
    {
        std::unique_ptr<GLYPH> glyph = ConvertTrueTypeGlyphWith(ttf, ttf.GetGlyph(g), 1.0, 0);
        converted += glyph != nullptr;
        font->glyphs.push_back(glyph.release());
    }
    TTGLYPH::TargetUnitsPerEm = saved;
    benchmark::DoNotOptimize(font->glyphs.data());
    return converted == count;
}

// The table directory and the CFF table of a font read into the glyphs of a FONT.
bool ReadCffOutlines(const Bytes& bytes)
{
    TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
    OTF_READER reader;
    reader.source = &stream;
    // A collection: its first face.
    if (bytes.size() >= 16 && std::memcmp(bytes.data(), "ttcf", 4) == 0)
        reader.fontOffset = int32_t(uint32_t(bytes[12]) << 24 | uint32_t(bytes[13]) << 16 |
                                    uint32_t(bytes[14]) << 8 | bytes[15]);
    try
    {
        reader.ReadDirectory();
    }
    catch (...)
    {
        return false;
    }
    const OTF_TABLE* cff = reader.GetTable(Tag4("CFF "));
    Bytes table;
    if (!cff || !ReadTableBytes(reader, *cff, table))
        return false;
    auto font = std::make_unique<FONT>(1);
    const bool ok = ReadCFFFont(table.data(), static_cast<uint32_t>(table.size()), font.get()) == 0 &&
                    font->GetGlyphCount() > 0;
    benchmark::DoNotOptimize(font->glyphs.data());
    return ok;
}

bool ReadType1(const Bytes& bytes)
{
    TYPE1PARSER parser(bytes.data(), bytes.size());
    FONT* font = nullptr;
    const bool ok = parser.ReadType1Font(font, nullptr, 0) == 1 && font && font->GetGlyphCount() > 0;
    delete font;
    return ok;
}

// Any of the three kinds, told by its first bytes.
bool ReadAnyOutlines(const Bytes& bytes)
{
    if (bytes.size() >= 2 && ((bytes[0] == 0x80 && bytes[1] == 1) || (bytes[0] == '%' && bytes[1] == '!')))
        return ReadType1(bytes);
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OTTO", 4) == 0)
        return ReadCffOutlines(bytes);
    return ReadTrueTypeOutlines(bytes);
}

void BM_TrueTypeOutlines(benchmark::State& state) { VersusFreeType(state, TrueTypeFonts(), ReadTrueTypeOutlines); }
void BM_TrueTypeImport(benchmark::State& state) { VersusFreeType(state, TrueTypeFonts(), ImportOpenType); }
void BM_CffOutlines(benchmark::State& state) { VersusFreeType(state, CffFonts(), ReadCffOutlines); }
void BM_CffImport(benchmark::State& state) { VersusFreeType(state, CffFonts(), ImportOpenType); }
void BM_Type1Read(benchmark::State& state) { VersusFreeType(state, Type1Fonts(), ReadType1); }
void BM_MixOutlines(benchmark::State& state) { VersusFreeType(state, MixFonts(), ReadAnyOutlines); }
void BM_MixNotoOutlines(benchmark::State& state) { VersusFreeType(state, MixNotoFonts(), ReadTrueTypeOutlines); }
void BM_MixGyreOutlines(benchmark::State& state) { VersusFreeType(state, MixGyreFonts(), ReadCffOutlines); }
void BM_MixType1Read(benchmark::State& state) { VersusFreeType(state, MixType1Fonts(), ReadType1); }
void BM_MixImport(benchmark::State& state)
{
    VersusFreeType(state, MixFonts(), [](const Bytes& b) {
        return b.size() >= 2 && (b[0] == 0x80 || b[0] == '%') ? ReadType1(b) : ImportOpenType(b);
    });
}
void BM_CjkCffOutlines(benchmark::State& state) { VersusFreeType(state, CjkFonts(), ReadCffOutlines); }
} // namespace

BENCHMARK(BM_TrueTypeOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrueTypeImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CffOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CffImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Type1Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixNotoOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixGyreOutlines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixType1Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixImport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CjkCffOutlines)->Unit(benchmark::kMillisecond);
