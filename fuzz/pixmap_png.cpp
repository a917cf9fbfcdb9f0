// Fuzz target of the PNG reader: any input must give a status, never a crash;
// an image that reads must write and read back.
#include <cstddef>
#include <cstdint>

#include "core/LHandleStream.h"
#include "pixmap/CPixMap.h"
#include "pixmap/PixMapPNG.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    LHandleStream in;
    int32_t n = static_cast<int32_t>(size);
    if (size)
        in.PutBytes(data, n);
    in.SetPosition(0);
    CPixMap p;
    if (ReadPixMapFromPNG(in, p) != 0)
        return 0;
    LHandleStream out;
    if (WritePixMapAsPNG(p, out) != 0)
        __builtin_trap();
    out.SetPosition(0);
    CPixMap back;
    if (ReadPixMapFromPNG(out, back) != 0 || back.Width() != p.Width() || back.Height() != p.Height())
        __builtin_trap();
    return 0;
}
