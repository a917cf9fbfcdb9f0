// Unpacks hostile chunk streams with both packers, and checks that packing the
// input and unpacking it again gives the input back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/LHandleStream.h"
#include "pixmap/LDataPacker.h"
#include "pixmap/LImageDataPacker.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > 1 << 20)
        return 0;
    // Two header bytes: the wanted size (in 64-byte steps) and the depth.
    const int32_t want = int32_t(data[0]) * 64 + 1;
    const int16_t depths[] = {1, 8, 16, 32};
    const int16_t depth = depths[data[1] & 3];
    const bool swap = data[1] & 4;
    const uint8_t* body = data + 2;
    const int32_t bodySize = static_cast<int32_t>(size - 2);

    {
        LHandleStream s;
        s.WriteBlock(body, bodySize);
        s.SetPosition(0);
        s.SetSwapBytes(swap);
        std::vector<uint8_t> out(static_cast<size_t>(want));
        try {
            LImageDataPacker(depth).UnpackFromStream(s, out.data(), want);
        } catch (int16_t) {
        } catch (int32_t) {
        }
        volatile uint8_t sink = 0;
        for (uint8_t b : out)
            sink = sink ^ b; // every byte must be set (MSan/valgrind would see it)
    }
    {
        // Raw decoding is bounded by both the input and the output.
        std::vector<uint8_t> out(static_cast<size_t>(want));
        uint8_t* o = out.data();
        int32_t got = LDataPacker::Unpack(body, bodySize, o, want);
        if (got < 0 || got > want || o != out.data() + got)
            std::abort();
    }
    {
        LHandleStream s;
        s.SetSwapBytes(swap);
        LImageDataPacker(depth).PackToStream(body, bodySize, s);
        s.SetPosition(0);
        std::vector<uint8_t> back(static_cast<size_t>(bodySize));
        LImageDataPacker(depth).UnpackFromStream(s, back.data(), bodySize);
        const int32_t planes = depth <= 8 ? 1 : depth == 16 ? 2 : 4;
        const int32_t whole = bodySize / planes * planes;
        if (std::memcmp(back.data(), body, size_t(whole)) != 0)
            std::abort();
    }
    return 0;
}
