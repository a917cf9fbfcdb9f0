#include "fontdoc/CMakeNamesFromUnicode.h"

#include <cstdio>

#include "bmpfont/CGlyph.h"
#include "bmpfont/GlyphNames.h"
#include "fontdoc/GlyphInfoParameters.h"

bool CMakeNamesFromUnicode::RunDialog() { return RunNamedDialog("CMakeNamesFromUnicodeDialog"); }

int32_t CMakeNamesFromUnicode::ChangeGlyph(bool alreadyDone)
{
    if (alreadyDone)
        return 0;
    const SUnicodeList& values = mCurrentGlyph->GetUnicodes();
    // A glyph without a value keeps its name: a name made of "no value"
    // would be the same for every such glyph.
    if (values.GetCount() == 0)
        return 0;
    const uint16_t value = values.values[0];
    std::string name;
    if (gNamesSource == 1)
    {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%.4X", value);
        name = gNamesPrefix + hex;
    }
    else
        name = StandardGlyphName(value);
    GiveUniqueName(name);
    return 1;
}
