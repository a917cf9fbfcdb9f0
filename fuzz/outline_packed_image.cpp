// Packed 1-bit images of the outline engine: read, then a pack and unpack
// round trip of the image that came out.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/IMAGE.h"
#include "outline/engine/PACKEDIMAGE.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    BYTESTREAM in;
    in.Attach(data, static_cast<int32_t>(size));
    IMAGE img;
    try {
        if (img.Read(in) != 1 || img.data == nullptr)
            return 0;
        int32_t l, t, r, b;
        img.GetContentBounds(l, t, r, b);
        PACKEDIMAGE packed(img);
        IMAGE back;
        packed.Unpack(back);
        if (back.size != img.size || (img.size > 0 && std::memcmp(back.data, img.data, static_cast<size_t>(img.size)) != 0))
            std::abort();
    } catch (int32_t) {
    }
    return 0;
}
