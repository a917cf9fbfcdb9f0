// Fuzz target of the HP soft font reader: escapes, the font header and the
// character blocks; a font that comes out is written and read again.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "core/LHandleStream.h"
#include "formats/CSFPConverter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    LHandleStream in;
    int32_t n = static_cast<int32_t>(size);
    if (n)
        in.PutBytes(data, n);
    in.SetPosition(0);
    CSFPConverter converter;
    std::unique_ptr<CBmpFont> font;
    try
    {
        converter.IdentifyStream(in);
        font.reset(converter.ReadFont(in));
    }
    catch (...)
    {
        return 0;
    }
    if (!font || font->GetGlyphCount() == 0)
        return 0;
    try
    {
        LHandleStream out;
        converter.WriteFont(out, *font, 0);
        out.SetPosition(0);
        std::unique_ptr<CBmpFont> again(converter.ReadFont(out));
    }
    catch (...)
    {
    }
    return 0;
}
