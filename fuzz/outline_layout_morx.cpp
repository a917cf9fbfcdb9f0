// Fuzz target of the metamorphosis reader: any bytes as a 'morx' and as a
// 'mort' table, converted into lookups over a small font and written as
// feature-file text.
#include <sstream>

#include "outline_layout_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    FONT font(1);
    AddFuzzGlyphs(font);
    for (int32_t origin = 0; origin < 2; ++origin) {
        OT_DATA layout;
        layout.ConvertMorphTable(&font, data, int32_t(size), origin, 0x30010);
        layout.NameClasses();
        layout.WriteFeatureFile(true);
        std::ostringstream text;
        layout.WriteWholeFeatureFile(text, 0);
    }
    return 0;
}
