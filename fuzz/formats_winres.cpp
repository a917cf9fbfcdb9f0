// Fuzz target of the NE/PE resource readers and the font-set reader: any
// input gives a table or none and every resource loads or is refused.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/CFONConverter.h"
#include "formats/CWinResTable.h"
#include "fuzz/formats_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpFormatsFuzzing();
    if (size > (1u << 20))
        return 0;
    CWinResTable table(data, size);
    if (table.IsValid())
        for (const SWinResource& type : table.GetTypes())
            for (int32_t i = 0; i < static_cast<int32_t>(type.entries.size()) && i < 64; ++i)
                table.LoadResource(type.type, i);
    CFONConverter converter;
    std::string project;
    std::vector<SFonFont> fonts;
    converter.ReadFontsFromMemory(data, size, project, fonts);
    return 0;
}
