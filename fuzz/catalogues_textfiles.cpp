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
    // The first byte picks the keyword line the file starts with (none, or
    // one reader's own); the rest is the file. Texts longer than any
    // catalogue line block add nothing but time.
    static const char* const kKeywords[] = {"", "%%KEROVIA NAMETABLE\n", "%%KEROVIA GCGID REGISTRY\n",
                                            "%%KEROVIA UNICODE RANGES\n", "%%KEROVIA ENCODING: 1; x\n",
                                            "%%KEROVIA CODEPAGE: 1; x\n", "%%KEROVIA PALETTE x\n"};
    if (size < 1 || size > (1u << 16))
        return 0;
    const char* keyword = kKeywords[data[0] % (sizeof kKeywords / sizeof kKeywords[0])];
    static const struct STempFile
    {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("pm_fuzz_catalogues_" + std::to_string(::getpid()));
        ~STempFile()
        {
            std::error_code ec;
            std::filesystem::remove(path, ec);
        }
    } file;
    const std::filesystem::path& path = file.path;
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << keyword << std::string(reinterpret_cast<const char*>(data + 1), size - 1);
    // The name table clears itself on each read; made once, it saves its
    // 64K-entry index per run.
    static NAMETABLE names;
    names.ReadFile(path);
    char buf[64];
    names.GlyphNameFor(buf, 0x41);
    ENCODING enc;
    enc.ReadFile(path);
    LoadUnicodeRanges(path);
    CODEPAGE page;
    page.ReadFile(path);
    // The same for the application's name table and its 64K-entry index.
    static CNameTable table;
    table.Clear();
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
    return 0;
}
