// Fuzz target of the metamorphosis reader: any bytes as a 'morx' and as a
// 'mort' table, converted into lookups over a small font (partial ligatures
// reported or not) and written as feature-file and VOLT project text.
#include <sstream>

#include "outline_layout_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    FONT font(1);
    AddFuzzGlyphs(font);
    for (int32_t origin = 0; origin < 2; ++origin)
        for (uint32_t options : {0x30010u, 0x10010u}) {
            OT_DATA layout;
            layout.ConvertMorphTable(&font, data, int32_t(size), origin, options);
            layout.NameClasses();
            layout.NameSubstituteGlyphs(&font);
            layout.WriteFeatureFile(true);
            std::ostringstream text;
            layout.WriteWholeFeatureFile(text, 0);
            layout.WriteVoltProject(text, &font);
        }
    return 0;
}
