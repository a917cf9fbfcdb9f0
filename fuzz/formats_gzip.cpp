// Fuzz target of the compressed-font unpacker: any input unpacks within the
// limit or is refused, never a crash or an unbounded allocation.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/CompressedFontFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> out;
    std::string error;
    constexpr size_t kLimit = size_t{4} << 20;
    const bool ok = UnpackGzipData(data, size, out, error, kLimit);
    if (out.size() > kLimit || (!ok && (!out.empty() || error.empty())))
        __builtin_trap();
    return 0;
}
