// Start-up loading of every catalogue of the font model from the
// repository's data folder (as a fresh install has it).
#include "bmpfont/SFontModelCatalogues.h"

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
} // namespace

static void BM_LoadAllCatalogues(benchmark::State& state)
{
    SDataFolders folders{"/nonexistent/shared-user", "/nonexistent/app-user", "/nonexistent/shared-machine",
                         DataFolder(), {}};
    for (auto _ : state)
    {
        SCatalogueOptions options;
        SFontModelCatalogues c;
        c.Load(folders, options);
        c.LoadDeferred();
        benchmark::DoNotOptimize(c.codePages.GetCount() + c.encodings.GetCount() + c.names.GetCount());
    }
}
BENCHMARK(BM_LoadAllCatalogues)->Unit(benchmark::kMillisecond);
