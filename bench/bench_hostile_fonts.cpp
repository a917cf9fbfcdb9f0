// Every hostile outline font of the hostile-file test through the imports a
// user runs on it: Open Installed as the dialog runs it (the face's preview
// drawn at the dialog's default sizes, then the import at those sizes, glyph
// outlines kept), in black and white and in greys; a bitmap font made of the
// held outline font (rendered); and the outline library's own reader. Each
// beside the same of DejaVu Sans and of a large real font (GNU Unifont:
// 57,000 glyphs, 3.9 million points).
// Each must stay within seconds however its composites, subroutines, points
// or pictures multiply: lattices of composites (16^7 paths), glyphs of one
// component of a glyph of 30,000 points (2,000 of them; 65,000 of 8,000
// points, made by tools/make_hostile_files.py when the benchmark starts), CFF
// and Type 1 glyphs of 30,000 points from a few bytes of subroutine calls,
// glyphs reaching hundreds of em-heights or crowding their rows with edges,
// and damaged tables. And the faces of a collection whose faces all share
// one large face.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/OutlineImportSetUp.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "formats/CTTFConverter.h"
#include "formats/CompositeLimits.h"
#include "formats/CompressedFontFile.h"
#include "formats/InstalledFontReader.h"
#include "formats/InstalledFontSample.h"
#include "formats/TrueTypeEmOutlines.h"
#include "outline/bridge/COutlineFont.h"
#include "outline/files/TYPE1PARSER.h"
#include "outline/font/FONT.h"
#include "outline/opentype/FontCollection.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"
#include "tests/common/HostileOutlineFonts.h"

namespace fs = std::filesystem;

namespace
{

// The fonts, by benchmark argument: two real fonts, then every hostile
// outline font of the hostile-file test.
struct SRealFont
{
    const char* path;
    bool cffOrType1; // read through the outline library
};
constexpr SRealFont kRealFonts[] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", false},
    {"/usr/share/fonts/opentype/unifont/unifont.otf", true},
};
constexpr int64_t kRealFontCount = static_cast<int64_t>(std::size(kRealFonts));

fs::path Font(int64_t which)
{
    static const fs::path made = [] {
        const fs::path folder = fs::temp_directory_path() / "pm_bench_hostile";
        fs::create_directories(folder);
        const fs::path script = fs::path(PM_BENCH_SOURCE_DIR) / "tools" / "make_hostile_files.py";
        const std::string command =
            "/usr/bin/python3 '" + script.string() + "' --large '" + folder.string() + "' >/dev/null";
        return std::system(command.c_str()) == 0 ? folder : fs::path();
    }();
    if (which < kRealFontCount)
        return kRealFonts[which].path;
    const pmtest::SHostileOutlineFont& font = pmtest::kHostileOutlineFonts[static_cast<size_t>(which - kRealFontCount)];
    if (font.where == pmtest::EHostileFontWhere::kMade && made.empty())
        return {};
    return pmtest::HostileFontPath(PM_BENCH_SOURCE_DIR, font, made);
}

// Whether the font is read through the outline library (CFF and Type 1).
bool CffOrType1(int64_t which)
{
    return which < kRealFontCount ? kRealFonts[which].cffOrType1
                                  : pmtest::kHostileOutlineFonts[static_cast<size_t>(which - kRealFontCount)].cffOrType1;
}

constexpr int64_t kFontCount = kRealFontCount + static_cast<int64_t>(pmtest::kHostileOutlineFontCount);

// The dialog's default sizes, in points at 72 dpi, and its preview of them:
// its sample text at the screen's pixels (96 dpi), at most 24 rows tall.
const std::vector<int32_t> kSizes = {9, 12, 18};
constexpr const char* kSampleText = "ABCabc123";
constexpr int32_t kPreviewMaxPixels = 24;
constexpr int32_t kPreviewWidth = 400;

// Arguments: the font, and 0 black and white or 1 greys.
void BM_OpenInstalledHostile(benchmark::State& state)
{
    SetUpOutlineImports();
    InstalledFontEntry entry;
    entry.type = 4;
    entry.file = Font(state.range(0));
    const bool greys = state.range(1) != 0;
    if (!fs::exists(entry.file))
    {
        state.SkipWithError("the font was not made");
        return;
    }
    state.SetLabel(entry.file.filename().string());
    for (auto _ : state)
    {
        // The preview, as the dialog paints it when the face is chosen: a
        // sample refused stops it.
        CInstalledFontSampler sampler(entry.file, 0);
        SInstalledSample sample;
        for (const int32_t size : kSizes)
            if (!sampler.Render(kSampleText, std::min(size * 96 / 72, kPreviewMaxPixels), greys, kPreviewWidth,
                                sample))
                break;
        benchmark::DoNotOptimize(sample.coverage.data());
        InstalledFontSettings settings;
        settings.sizes = kSizes;
        if (greys)
        {
            settings.colorMode = 2;
            settings.depth = settings.readDepth = 8;
        }
        std::unique_ptr<InstalledFontData> data = ReadInstalledFont(entry, settings);
        if (!data)
            continue; // refused, as the dialog refuses it
        std::vector<std::unique_ptr<CBmpFont>> fonts = BuildInstalledFonts(*data, settings);
        benchmark::DoNotOptimize(fonts.data());
    }
}

void BM_HeldOutlineHostile(benchmark::State& state)
{
    SetUpOutlineImports();
    const fs::path file = Font(state.range(0));
    if (!fs::exists(file))
    {
        state.SkipWithError("the font was not made");
        return;
    }
    state.SetLabel(file.filename().string());
    COutlineFont outline(file,
                         file.extension() == ".pfa" ? COutlineFont::kKindType1 : COutlineFont::kKindSfnt);
    for (auto _ : state)
    {
        CBmpFont font;
        font.GetDimensions().SetPixelSize(16, 0);
        outline.LoadGlyphOutlines(&font, true, nullptr);
        benchmark::DoNotOptimize(font.GetGlyphCount());
    }
}
// The outline library's own reader of the font, which the program reads CFF
// and Type 1 outlines through (TrueType outlines it reads itself): Type 1
// programs through the Type 1 parser, CFF through the OpenType import, each
// within the outline budget of its size.
void BM_OutlineLibraryHostile(benchmark::State& state)
{
    const fs::path file = Font(state.range(0));
    if (!fs::exists(file))
    {
        state.SkipWithError("the font was not made");
        return;
    }
    state.SetLabel(file.filename().string());
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    for (auto _ : state)
    {
        int32_t glyphs = 0;
        if (file.extension() == ".pfa")
        {
            TYPE1PARSER parser(file);
            FONT* font = nullptr;
            if (parser.ReadType1Font(font, nullptr, 2) == 1 && font)
                glyphs = font->GetGlyphCount();
            delete font;
        }
        else
        {
            TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
            OTF_READER reader;
            FONT font(1);
            if (ImportOpenTypeFont(reader, &stream, &font, 0x2FF) == 0)
                glyphs = font.GetGlyphCount();
        }
        benchmark::DoNotOptimize(glyphs);
    }
}

// What the import of a font's outlines adds for them: the glyph records
// walked once, before FreeType loads any glyph (DejaVu Sans).
void BM_PlanOutlinesDejaVu(benchmark::State& state)
{
    std::vector<uint8_t> glyf, loca;
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, Font(0).c_str(), 0, &face) != 0 ||
        !LoadSfntTable(face, TTAG_glyf, 0, glyf) || !LoadSfntTable(face, TTAG_loca, 0, loca))
    {
        state.SkipWithError("DejaVu Sans was not read");
        return;
    }
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    const auto count = static_cast<uint32_t>(face->num_glyphs);
    for (auto _ : state)
    {
        std::vector<uint8_t> copy = glyf;
        const CGlyfBytes glyphs(std::move(copy), loca, head->Index_To_Loc_Format != 0, count);
        const COutlineAccount account(MeasureGlyphFlattening(glyphs));
        benchmark::DoNotOptimize(account.Count(EOutlineLeftOut::kCut));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

// The faces of a 36 KB .ttc.gz whose 256 faces all point at one face of
// 4 MB, read as File > Open reads a collection's faces, as many as its bound
// lets it read (of the bytes the faces hold together).
void BM_CollectionOfOneFace(benchmark::State& state)
{
    SetUpOutlineImports();
    std::string error;
    const fs::path file = fs::path(PM_BENCH_SOURCE_DIR) / "tests" / "data" / "hostile" / "faces-256.ttc.gz";
    const std::shared_ptr<const std::vector<uint8_t>> read = ReadFontFileBytes(file, error, size_t(1) << 30);
    if (!read)
    {
        state.SkipWithError("the collection was not read");
        return;
    }
    const std::vector<uint8_t>& bytes = *read;
    for (auto _ : state)
    {
        uint64_t held = 0;
        int faces = 0;
        for (int32_t face = 0; face < 256; ++face)
        {
            std::vector<uint8_t> one;
            if (!ExtractCollectionFace(bytes, face, one) || held + one.size() > (uint64_t(256) << 20))
                break;
            held += one.size();
            STTFamily family;
            faces += CTTFConverter::ReadFamilyBytes(one.data(), one.size(), family) == 0;
        }
        state.counters["faces"] = faces;
    }
}
} // namespace

BENCHMARK(BM_OpenInstalledHostile)
    ->ArgNames({"font", "greys"})
    ->ArgsProduct({benchmark::CreateDenseRange(0, kFontCount - 1, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeldOutlineHostile)->ArgName("font")->DenseRange(0, kFontCount - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineLibraryHostile)
    ->ArgName("font")
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (int64_t font = 0; font < kFontCount; ++font)
            if (CffOrType1(font))
                b->Arg(font);
    })
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanOutlinesDejaVu)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollectionOfOneFace)->Unit(benchmark::kMillisecond);
