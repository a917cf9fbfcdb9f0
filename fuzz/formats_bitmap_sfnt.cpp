// Fuzz target of the bitmap sfnt reader and writer: any input gives strikes
// or none, never a crash; strikes that were read can be written again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "formats/CTTFConverter.h"
#include "fuzz/formats_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpFormatsFuzzing();
    if (size > (1u << 18))
        return 0;
    STTFamily family;
    try
    {
        if (CTTFConverter::ReadFamilyBytes(data, size, family) != 0)
            return 0;
    }
    catch (...)
    {
        return 0;
    }
    std::vector<CBmpFont*> strikes;
    for (auto& f : family.fonts)
        if (f->GetGlyphCount() <= 512)
            strikes.push_back(f.get());
    if (strikes.empty() || strikes.size() > 4)
        return 0;
    std::vector<uint8_t> bytes = CTTFConverter::BuildFamilyBytes(strikes, nullptr, family.naming, family.style);
    if (!bytes.empty())
    {
        STTFamily again;
        if (CTTFConverter::ReadFamilyBytes(bytes.data(), bytes.size(), again) != 0)
            __builtin_trap();
    }
    return 0;
}
