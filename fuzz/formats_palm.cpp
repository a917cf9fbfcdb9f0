// Fuzz target of the Palm OS font database reader: the input is read as a
// database and as a single font record; a font that reads is stored again.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "fuzz/formats_setup.h"
#include "formats/CNFNTPalmMultiConverter.h"

namespace
{
void ReadRecord(const uint8_t* data, size_t size, CNFNTPalmMultiConverter& converter)
{
    CBmpFont font;
    try
    {
        ReadNfntRecord(font, data, size, 12, &converter);
        if (font.GetGlyphCount() > 0)
            BuildNfntRecord(font);
    }
    catch (...)
    {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpFormatsFuzzing();
    // A database of a few small fonts shows every path; bigger ones only take longer.
    if (size > (1u << 16))
        return 0;
    CNFNTPalmMultiConverter converter;
    std::string name;
    std::vector<std::pair<const uint8_t*, size_t>> records;
    if (SplitPalmDatabase(data, size, name, records))
        for (const auto& [bytes, length] : records)
        {
            if (length && (bytes < data || bytes + length > data + size))
                __builtin_trap();
            ReadRecord(bytes, length, converter);
        }
    ReadRecord(data, size, converter);
    return 0;
}
