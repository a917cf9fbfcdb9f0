// Reads the input as a font stream; a font that reads must write, read back
// and write again to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "core/LHandleStream.h"
#include "formats_setup.h"

namespace
{
std::vector<uint8_t> Written(const CBmpFont& font)
{
    LHandleStream s;
    font.Write(s);
    MemoryHandle* h = s.GetDataHandle();
    return h ? std::vector<uint8_t>(h->Bytes(), h->Bytes() + s.GetLength()) : std::vector<uint8_t>();
}

LHandleStream* StreamOver(const uint8_t* data, size_t size)
{
    auto* s = new LHandleStream;
    if (size)
    {
        int32_t n = static_cast<int32_t>(size);
        s->PutBytes(data, n);
        s->SetPosition(0);
    }
    return s;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpFormatsFuzzing();
    if (size > (1u << 24))
        return 0;
    for (bool swap : {false, true})
    {
        std::unique_ptr<LHandleStream> s(StreamOver(data, size));
        s->SetSwapBytes(swap);
        std::unique_ptr<CBmpFont> font;
        try
        {
            font = std::make_unique<CBmpFont>(*s);
        }
        catch (int16_t)
        {
            continue;
        }
        catch (int32_t)
        {
            continue;
        }
        // Exercise the lookups and measures on what was read.
        font->GetGlyphs().GetBounds();
        font->GetGlyphs().FindByUnicode(0x41);
        CPropertiesList props;
        font->WriteProperties(props);
        std::vector<uint8_t> first = Written(*font);
        std::unique_ptr<LHandleStream> again(StreamOver(first.data(), first.size()));
        CBmpFont back(*again);
        if (Written(back) != first)
            std::abort();
    }
    return 0;
}
