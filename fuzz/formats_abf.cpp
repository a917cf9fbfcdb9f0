// Fuzz target of the binary screen font reader: any input gives a font or
// none, never a crash.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "fuzz/formats_setup.h"
#include "core/LHandleStream.h"
#include "formats/CABFConverter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpFormatsFuzzing();
    if (size > (1u << 20))
        return 0;
    LHandleStream in;
    int32_t n = static_cast<int32_t>(size);
    if (size)
        in.PutBytes(data, n);
    CABFConverter converter;
    try
    {
        in.SetPosition(0);
        converter.IdentifyStream(in);
        in.SetPosition(0);
        std::unique_ptr<CBmpFont> font(converter.ReadFont(in));
    }
    catch (...)
    {
    }
    return 0;
}
