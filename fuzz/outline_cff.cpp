// Fuzz target of the CFF reader: any bytes as a "CFF " table read into a
// font without a crash, a hang or a read outside the table.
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
    return 0;
}
