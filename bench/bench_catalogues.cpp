// Start-up loading of every catalogue from the repository's data folder.
#include "bmpfont/CEncodingArray.h"
#include "bmpfont/CNameTable.h"
#include "bmpfont/CPaletteArray.h"
#include "bmpfont/CUnicodeRangeArray.h"
#include "bmpfont/CVendorsList.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/ColorTableArray.h"
#include "outline/files/TemplateFont.h"
#include "outline/font/ENCODINGFILES.h"
#include "outline/font/FindDataFile.h"
#include "outline/font/NAMETABLE.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

namespace
{
// The repository's data folder, found from this file (or PM_DATA_DIR).
std::filesystem::path DataFolder()
{
    if (const char* env = std::getenv("PM_DATA_DIR"))
        return env;
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "data";
}
const std::filesystem::path kData = DataFolder();

void LoadEverything()
{
    SetDataFolders({kData});
    CPaletteArray palettes;
    palettes.LoadPalettes("Palettes/*");
    ColorTableArray colours;
    colours.LoadFolder(kData);
    TemplateStore store;
    TemplatePreferences prefs;
    LoadTemplateFont(kData, prefs, nullptr, store);
    NAMETABLE outlineNames;
    GlobalNameTable = &outlineNames;
    outlineNames.Load("STANDARD.NAM");
    CNameTable names;
    std::filesystem::path p;
    FindDataFile(p, "mapping", "STANDARD.NAM");
    names.LoadNameTable(p);
    FindDataFile(p, "mapping", "GCGID Registry.dat");
    names.LoadGcgidRegistry(p);
    CVendorsList vendors;
    vendors.Load(kData / "data" / "vendor.dat");
    CodePageArray pages;
    LoadCodePages(pages, GetDataFolders(), false);
    CUnicodeRangeArray ranges;
    if (FindDataFile(p, "data", "uranges.dat"))
        ranges.Load(p);
    ENCODINGFILES files;
    files.ScanFolders(kData);
    CEncodingArray encodings;
    encodings.LoadFiles(files);
    encodings.LoadAll();
    benchmark::DoNotOptimize(pages.GetCount() + encodings.GetCount() + ranges.GetCount() + vendors.GetCount() +
                             names.GetCount() + static_cast<int32_t>(store.cells.size()));
    GlobalNameTable = nullptr;
}
} // namespace

static void BM_LoadAllCatalogues(benchmark::State& state)
{
    for (auto _ : state)
        LoadEverything();
}
BENCHMARK(BM_LoadAllCatalogues)->Unit(benchmark::kMillisecond);
