#include "platform/InstalledFonts.h"

#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/FontconfigList.h"

void ForEachInstalledFont(std::initializer_list<const char*> objects, const std::function<void(FcPattern*)>& visit,
                          const char* family)
{
    if (!FcInit())
        return;
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* set = FcObjectSetCreate();
    bool built = pattern && set;
    if (built && family)
        built = FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    for (const char* object : objects)
        built = built && FcObjectSetAdd(set, object);
    FcFontSet* fonts = built ? FcFontList(nullptr, pattern, set) : nullptr;
    for (int i = 0; fonts && i < fonts->nfont; ++i)
        visit(fonts->fonts[i]);
    if (fonts)
        FcFontSetDestroy(fonts);
    if (set)
        FcObjectSetDestroy(set);
    if (pattern)
        FcPatternDestroy(pattern);
}

int32_t InstalledFontType(FcPattern* font)
{
    FcChar8* format = nullptr;
    FcBool scalable = FcFalse;
    if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) == FcResultMatch && format &&
        (std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0 ||
         std::strcmp(reinterpret_cast<const char*>(format), "CFF") == 0))
        return TRUETYPE_FONTTYPE;
    if (FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable)
        return DEVICE_FONTTYPE;
    return RASTER_FONTTYPE;
}

std::vector<SInstalledFontFamily> EnumInstalledFontFamilies()
{
    std::map<std::string, int32_t> families;
    ForEachInstalledFont({FC_FAMILY, FC_FONTFORMAT, FC_SCALABLE}, [&](FcPattern* font) {
        const int32_t type = InstalledFontType(font);
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &family) == FcResultMatch; ++n)
        {
            int32_t& known = families[reinterpret_cast<const char*>(family)];
            // A family with any TrueType face counts as TrueType.
            if (known < type)
                known = type;
        }
    });
    std::vector<SInstalledFontFamily> out;
    out.reserve(families.size());
    for (const auto& [name, type] : families)
        out.push_back({name, type});
    return out;
}

namespace
{
struct SFaceCheck
{
    std::mutex lock;
    InstalledFaceCheck check;
    std::map<std::pair<FcConfig*, std::string>, bool> answers;
};

SFaceCheck& FaceCheck()
{
    static SFaceCheck state;
    return state;
}
} // namespace

void SetInstalledFaceCheck(InstalledFaceCheck check)
{
    SFaceCheck& state = FaceCheck();
    std::lock_guard<std::mutex> hold(state.lock);
    state.check = std::move(check);
    state.answers.clear();
}

bool FamilyPassesFaceCheck(const std::string& family)
{
    SFaceCheck& state = FaceCheck();
    std::lock_guard<std::mutex> hold(state.lock);
    if (!state.check || family.empty() || !FcInit())
        return true;
    const auto key = std::make_pair(FcConfigGetCurrent(), family);
    if (const auto it = state.answers.find(key); it != state.answers.end())
        return it->second;
    bool passes = true;
    ForEachInstalledFont({FC_FILE, FC_INDEX}, [&](FcPattern* font) {
        FcChar8* file = nullptr;
        int index = 0;
        if (!passes || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file)
            return;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        passes = state.check(reinterpret_cast<const char*>(file), index);
    }, family.c_str());
    state.answers.emplace(key, passes);
    return passes;
}
