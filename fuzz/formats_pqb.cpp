// Fuzz target of the native binary font reader: any input gives a font or none, never a
// crash; a font that was read is written and read back.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "core/LHandleStream.h"
#include "formats/CPQBConverter.h"
#include "fuzz/formats_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpFormatsFuzzing();
    if (size > (1u << 20))
        return 0;
    LHandleStream in;
    int32_t n = static_cast<int32_t>(size);
    if (size)
        in.PutBytes(data, n);
    in.SetPosition(0);
    CPQBConverter converter;
    try
    {
        std::unique_ptr<CBmpFont> font(converter.ReadFont(in));
        if (!font)
            return 0;
        LHandleStream out;
        converter.WriteFont(out, *font, 0);
        out.SetPosition(0);
        std::unique_ptr<CBmpFont> again(converter.ReadFont(out));
        if (!again || again->GetGlyphCount() != font->GetGlyphCount())
            __builtin_trap();
    }
    catch (...)
    {
    }
    return 0;
}
