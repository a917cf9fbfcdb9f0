// Fuzz target of the 'kern' reader: any bytes as a kern table, walked for a
// plain and for a variation font, converted into pair lookups and moved into
// the glyphs of a small font.
#include "outline/opentype/AATKerning.h"
#include "outline_layout_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    FONT font(1);
    AddFuzzGlyphs(font);
    for (int32_t variation = 0; variation < 2; ++variation) {
        OT_DATA layout;
        AATKerningReader reader;
        reader.Init(data, uint32_t(size));
        try {
            reader.ConvertKerningToGPOS(&font, &layout, variation, nullptr);
        } catch (const OT_EXCEPTION&) {
        }
        for (int32_t g = -1; g < 10; ++g)
            reader.GetValue(g, 9 - g, variation);
        layout.TransferKerning(&font, &reader, nullptr);
    }
    return 0;
}
