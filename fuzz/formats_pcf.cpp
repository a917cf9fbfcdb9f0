// Fuzz target of the PCF reader: any input gives a font or none, never a crash.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "fuzz/formats_setup.h"
#include "core/LHandleStream.h"
#include "formats/CPCFConverter.h"
#include "formats/PCFFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpFormatsFuzzing();
    if (size > (1u << 20))
        return 0;
    SPCFFont pcf;
    std::string error;
    if (ParsePCF(data, size, pcf, error))
    {
        // Every image lies within its declared rows.
        for (const SPCFGlyphImage& img : pcf.images)
            if (!img.rows.empty() && img.rows.size() != static_cast<size_t>(img.rowBytes) * img.height)
                __builtin_trap();
    }
    LHandleStream in;
    int32_t n = static_cast<int32_t>(size);
    if (size)
        in.PutBytes(data, n);
    in.SetPosition(0);
    CPCFConverter converter;
    try
    {
        std::unique_ptr<CBmpFont> font(converter.ReadFont(in));
    }
    catch (...)
    {
    }
    return 0;
}
