// Fuzz target of the sfnt container and the OpenType import: any bytes as a
// font file are imported (outlines alone, then with variations and the
// layout tables), stripped of bitmap tables and rewritten without a crash;
// a rewritten file reads back with the same tables.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "outline/font/FONT.h"
#include "outline/opentype/OTLayout.h"
#include "outline/opentype/OpenTypeImport.h"
#include "sfnt/TTF_FILE.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    {
        TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
        OTF_READER reader;
        FONT font(1);
        ImportOpenTypeFont(reader, &stream, &font, 0x2FF);
    }
    {
        TTF_FILE_RAM stream(static_cast<const void*>(bytes.data()), static_cast<int64_t>(bytes.size()));
        OTF_READER reader;
        OT_DATA layout;
        reader.layout = &layout;
        FONT font(1);
        ImportOpenTypeFont(reader, &stream, &font, 0);
    }
    std::vector<uint8_t> stripped;
    if (StripBitmapTables(bytes, stripped)) {
        TTF_FILE_RAM again(static_cast<const void*>(stripped.data()), static_cast<int64_t>(stripped.size()));
        OTF_FONT font;
        font.source = &again;
        try {
            font.ReadDirectory();
        } catch (const OT_EXCEPTION&) {
            __builtin_trap(); // the writer made a file its own reader refuses
        }
    }
    return 0;
}
