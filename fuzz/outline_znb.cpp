// Fuzz target of the ZNB record framing: any bytes are probed without a
// crash, a hang or a read past the end.
#include <cstddef>
#include <cstdint>

#include "outline/files/ZNBReader.h"
#include "sfnt/TTF_FILE.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TTF_FILE_RAM ram(static_cast<const void*>(data), static_cast<int64_t>(size));
    ZNBReader reader(&ram);
    (void)reader.CountGlyphs();
    char name[64];
    (void)reader.ReadFontName(name, sizeof name);
    if (reader.CheckHeader()) {
        uint16_t key = 0;
        uint32_t length = 0;
        while (reader.ReadRecordHeader(key, length) && key != 2)
            if (!reader.SkipRecord(length))
                break;
    }
    (void)reader.CheckOldHeader();
    return 0;
}
