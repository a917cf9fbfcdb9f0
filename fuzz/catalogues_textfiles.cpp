// The catalogue text readers (name tables, registries, encodings, code pages,
// ranges, vendors, palettes) over one hostile file.
#include "bmpfont/CEncodingArray.h"
#include "bmpfont/CNameTable.h"
#include "bmpfont/CUnicodeRangeArray.h"
#include "bmpfont/CVendorsList.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/ColorTableArray.h"
#include "outline/font/CODEPAGE.h"
#include "outline/font/ENCODING.h"
#include "outline/font/NAMETABLE.h"
#include "outline/font/UNICODERANGE.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    auto path = std::filesystem::temp_directory_path() / ("pm_fuzz_catalogues_" + std::to_string(::getpid()));
    std::ofstream(path, std::ios::binary) << bytes;
    // Each reader also gets the file under its own keyword.
    for (const char* keyword : {"", "%%KEROVIA NAMETABLE\n", "%%KEROVIA GCGID REGISTRY\n",
                                "%%KEROVIA UNICODE RANGES\n", "%%KEROVIA ENCODING: 1; x\n",
                                "%%KEROVIA CODEPAGE: 1; x\n", "%%KEROVIA PALETTE x\n"})
    {
        std::ofstream(path, std::ios::binary) << keyword << bytes;
        NAMETABLE names;
        names.ReadFile(path);
        char buf[64];
        names.GlyphNameFor(buf, 0x41);
        ENCODING enc;
        enc.ReadFile(path);
        LoadUnicodeRanges(path);
        CODEPAGE page;
        page.ReadFile(path);
        CNameTable table;
        table.LoadNameTable(path);
        table.LoadGcgidRegistry(path);
        table.GetGlyphName(0x41);
        CVendorsList vendors;
        vendors.Load(path);
        CUnicodeRangeArray ranges;
        ranges.Load(path);
        ranges.FindContaining(0x41, true);
        CColorTable colours;
        colours.ReadFile(path);
        CodePageArray pages;
        pages.ReadCharmapFile(path);
        CEncodingArray encodings;
        encodings.LoadEncodingFile(path);
        encodings.LoadAll();
    }
    std::filesystem::remove(path);
    return 0;
}
