// The template-font readers: the compressed template file and the BDF reader.
#include "bmpfont/ColorTableArray.h"
#include "core/LHandleStream.h"
#include "outline/files/BDFFONT.h"
#include "outline/files/CStCompression.h"
#include "outline/files/STemplateFont.h"

#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    STemplateFont t;
    t.ReadBytes(data, size);
    int32_t code = 0;
    // The view covers raw input with no terminating zero, so the reader must keep to its length.
    auto font = ReadBDFFont(std::string_view(reinterpret_cast<const char*>(data), size), code);
    if (font)
        for (const auto& g : font->glyphs)
            g->GetUnicode();
    std::vector<uint8_t> out(4096);
    size_t n = out.size();
    CRLECompression::Unpack(data, size, out.data(), n);
    LHandleStream s;
    s.WriteBlock(data, static_cast<int32_t>(size));
    // Writing leaves the position at the end; reading has to start from the front.
    s.SetPosition(0);
    // Only the colour table may reject input by throwing; an exception from the readers above ends
    // the run as a failure.
    try
    {
        CColorTable c;
        c.Read(s);
    }
    catch (...)
    {
    }
    return 0;
}
