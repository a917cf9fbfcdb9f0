// Our side of the fresh-process reading benchmark: one font file opened as
// the program opens a file, in a process of its own. The start-up's part
// first (the catalogues of the data folder and the font converters), then
// the converter that recognises the file reads it: every font of a font
// set, or the one font of a font file. Prints the processor seconds of the
// start-up's part and of the reading. Exit status 0 when it was read.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/SFontModelCatalogues.h"
#include "core/CStorageManager.h"
#include "core/KeptFileBytes.h"
#include "formats/CFONConverter.h"
#include "formats/CFontFileConverter.h"
#include "formats/FormatRegistration.h"

namespace
{
double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

bool Read(CStorageManager& fonts, const std::filesystem::path& path)
{
    // As the program opens a file: the reader reads the bytes the converters probed.
    StKeepFileBytes keep;
    CDocumentStorage* reader = fonts.FindStorageForFile(path);
    if (auto* set = dynamic_cast<CFONConverter*>(reader))
    {
        std::string name;
        std::vector<SFonFont> read;
        return set->ReadFonts(path, name, read) == 0 && !read.empty();
    }
    if (auto* file = dynamic_cast<CFontFileConverter*>(reader))
        return std::unique_ptr<CBmpFont>(file->ImportPath(path)) != nullptr;
    return false;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const double start = CpuSeconds();
    const std::filesystem::path data = PM_BENCH_DATA_DIR;
    SDataFolders folders{{}, {}, {}, data, data};
    SCatalogueOptions options;
    SFontModelCatalogues catalogues;
    catalogues.Load(folders, options);
    CStorageManager fonts;
    RegisterFontConverters(fonts);
    const double setUp = CpuSeconds();
    const bool read = Read(fonts, argv[1]);
    const double end = CpuSeconds();
    std::printf("%.9f %.9f\n", setUp - start, end - setUp);
    return read ? 0 : 1;
}
