#include "platform/InstalledFonts.h"

#include <fontconfig/fontconfig.h>

#include <cstring>
#include <map>

std::vector<SInstalledFontFamily> EnumInstalledFontFamilies()
{
    std::map<std::string, int32_t> families;
    if (!FcInit())
        return {};
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_SCALABLE, nullptr);
    FcFontSet* set = pattern && objects ? FcFontList(nullptr, pattern, objects) : nullptr;
    for (int i = 0; set && i < set->nfont; ++i)
    {
        FcPattern* font = set->fonts[i];
        FcChar8* format = nullptr;
        FcBool scalable = FcFalse;
        int32_t type = RASTER_FONTTYPE;
        if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch && format &&
            (std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0 ||
             std::strcmp(reinterpret_cast<const char*>(format), "CFF") == 0))
            type = TRUETYPE_FONTTYPE;
        else if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable)
            type = DEVICE_FONTTYPE;
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &family) == FcResultMatch; ++n)
        {
            int32_t& known = families[reinterpret_cast<const char*>(family)];
            // A family with any TrueType face counts as TrueType.
            if (known < type)
                known = type;
        }
    }
    if (set)
        FcFontSetDestroy(set);
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    std::vector<SInstalledFontFamily> out;
    out.reserve(families.size());
    for (const auto& [name, type] : families)
        out.push_back({name, type});
    return out;
}
