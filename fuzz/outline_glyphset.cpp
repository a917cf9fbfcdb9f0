// A plain glyph set stream from hostile bytes; what reads is written again
// and read once more.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHSET.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    GLYPHSET set;
    int32_t values[3] = {};
    int32_t count = 0, masters = 0;
    ReadPlainHeader(data, static_cast<int32_t>(size), count, masters, values);
    if (!set.ReadPlain(data, static_cast<int32_t>(size), values))
        return 0;
    const std::vector<uint8_t> again = set.WritePlain(values);
    GLYPHSET back;
    back.ReadPlain(again.data(), static_cast<int32_t>(again.size()), values);
    return 0;
}
