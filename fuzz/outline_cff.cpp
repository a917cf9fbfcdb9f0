// Fuzz target of the CFF reader: any bytes as a "CFF " or "CFF2" table read
// into a font without a crash, a hang or a read outside the table; CFF2 also
// into a font of two masters, whose blends use the variation store.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "outline/font/FONT.h"
#include "outline/opentype/CFF_READER.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 18))
        return 0;
    // A copy of its own size, so that a read past the end is seen.
    std::vector<uint8_t> table(data, data + size);
    FONT font(1);
    ReadCFFFont(table.data(), static_cast<uint32_t>(table.size()), &font);
    if (size > 0 && data[0] == 2) {
        FONT varied(1);
        varied.AddAxis("wght");
        const CFF_MASTER_LOCATIONS locations = {{0.0}, {1.0}};
        ReadCFFFont(table.data(), static_cast<uint32_t>(table.size()), &varied, &locations);
    }
    return 0;
}
