// Reads hostile Lumiglyph files into fonts.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "fuzz/formats_setup.h"
#include "lumiglyph/LumiglyphFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpFormatsFuzzing();
    SLumiglyphHeader header;
    std::vector<std::unique_ptr<CBmpFont>> fonts;
    std::string error;
    LooksLikeLumiglyph(data, size);
    if (ReadLumiglyph(data, size, header, fonts, error)) {
        std::vector<const CBmpFont*> list;
        for (const auto& f : fonts)
            list.push_back(f.get());
        WriteLumiglyph(list, header);
    }
    return 0;
}
