// Fuzz target of the FNT reader: any input gives a font or none, never a
// crash; a font read is written again and read back.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "formats/CWinFontResource.h"
#include "fuzz/formats_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpFormatsFuzzing();
    if (size > (1u << 20))
        return 0;
    SWinResReader in(data, size);
    CWinFontResource resource(in, 0, static_cast<uint32_t>(size));
    std::unique_ptr<CBmpFont> font = ReadFntResource(resource, nullptr);
    if (!font)
        return 0;
    try
    {
        std::vector<uint8_t> out;
        BuildFntResource(*font)->Write(out);
        SWinResReader again(out.data(), out.size());
        CWinFontResource back(again, 0, static_cast<uint32_t>(out.size()));
        if (!back.IsValid())
            __builtin_trap();
    }
    catch (int32_t)
    {
        // Fonts without an encoded code, or too large for the format, are refused.
    }
    return 0;
}
