// Fuzz target of the ZNB readers: any bytes are probed and read as a ZNB
// file and as the older kind without a crash, a hang or a read past the
// end; a font read whole writes out again.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "outline/files/ZNBReader.h"
#include "outline/files/ZNBWriter.h"
#include "outline/font/FONT.h"
#include "sfnt/TTF_FILE.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TTF_FILE_RAM ram(static_cast<const void*>(data), static_cast<int64_t>(size));
    {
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
    }
    {
        TTF_FILE_RAM in(static_cast<const void*>(data), static_cast<int64_t>(size));
        ZNBReader reader(&in);
        FONT* font = nullptr;
        FONT* second = nullptr;
        const int32_t ok = reader.ReadFont(font, &second, 0);
        std::unique_ptr<FONT> owned(font), ownedSecond(second);
        if (ok == 1) {
            TTF_FILE_RAM out(int64_t{4096});
            ZNBWriter writer(&out);
            (void)writer.WriteFont(font, second);
        }
    }
    {
        TTF_FILE_RAM in(static_cast<const void*>(data), static_cast<int64_t>(size));
        ZNBReader reader(&in);
        FONT* font = nullptr;
        (void)reader.ReadOldFont(font, 0);
        delete font;
    }
    return 0;
}
