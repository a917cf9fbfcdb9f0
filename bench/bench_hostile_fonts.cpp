// Hostile outline fonts through the two imports a user runs on them: Open
// Installed (FreeType's loads, at the dialog's default sizes, glyph outlines
// kept) and a bitmap font made of the held outline font (rendered), each
// beside the same import of DejaVu Sans. Each must stay within seconds
// however its composites or subroutines multiply: a lattice of composites
// over an empty glyph (16^7 paths), 2,000 glyphs each one component of a
// glyph of 30,000 points, 65,000 each one component of a glyph of 8,000
// points (made by tools/make_hostile_files.py when the benchmark starts),
// and CFF and Type 1 glyphs of 30,000 points each from a few bytes of
// subroutine calls. And the faces of
// a collection whose faces all share one large face.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "bench/OutlineImportSetUp.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "formats/CTTFConverter.h"
#include "formats/CompositeLimits.h"
#include "formats/CompressedFontFile.h"
#include "formats/InstalledFontReader.h"
#include "formats/TrueTypeEmOutlines.h"
#include "outline/bridge/COutlineFont.h"
#include "outline/opentype/FontCollection.h"

namespace fs = std::filesystem;

namespace
{

// The fonts, by benchmark argument; the largest made into a folder of its own.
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
    const fs::path hostile = fs::path(PM_BENCH_SOURCE_DIR) / "tests" / "data" / "hostile";
    switch (which)
    {
    case 0: return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    case 1: return hostile / "lattice-empty.ttf";
    case 2: return hostile / "components-2k.ttf";
    case 3: return made.empty() ? fs::path() : made / "components-65k.ttf";
    case 4:
        return "/usr/share/fonts/opentype/unifont/unifont.otf";
    case 5:
        return hostile / "subrs-points.otf";
    default:
        return hostile / "subrs-points.pfa";
    }
}

void BM_OpenInstalledHostile(benchmark::State& state)
{
    SetUpOutlineImports();
    InstalledFontEntry entry;
    entry.type = 4;
    entry.file = Font(state.range(0));
    if (!fs::exists(entry.file))
    {
        state.SkipWithError("the font was not made");
        return;
    }
    for (auto _ : state)
    {
        InstalledFontSettings settings;
        settings.sizes = {9, 12, 18};
        std::unique_ptr<InstalledFontData> data = ReadInstalledFont(entry, settings);
        if (!data)
        {
            state.SkipWithError("the font was not read");
            return;
        }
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

// 0 DejaVu Sans, 1 the lattice over an empty glyph, 2 and 3 the glyphs of
// one component, 4 a large real font (GNU Unifont: 57,000 glyphs, 3.9
// million points), 5 and 6 the CFF and Type 1 glyphs of 30,000 points drawn
// through subroutines.
BENCHMARK(BM_OpenInstalledHostile)->ArgName("font")->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeldOutlineHostile)->ArgName("font")->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanOutlinesDejaVu)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CollectionOfOneFace)->Unit(benchmark::kMillisecond);
