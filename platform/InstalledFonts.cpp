/*
 * Walks fontconfig's installed fonts and answers which families exist and which may be used for
 * drawing. ForEachInstalledFont is the one path to the list; the enumeration and the face check
 * pass it a visitor. The check and the answers derived from it live in one state behind a mutex:
 * SetInstalledFaceCheck replaces the check and empties both caches, while DrawableFamily asks
 * PassesLocked about the name itself and then, if no face gives it, about the substitutes from
 * SortedFamilies.
 */
#include "platform/InstalledFonts.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/FontconfigList.h"

// The patterns carry just the listed objects and are destroyed with their set after the loop, so a
// visitor must list what it reads and copy what it keeps. When fontconfig cannot start or the
// query cannot be built, nothing is visited.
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

// The font must have been listed with FC_FONTFORMAT and FC_SCALABLE; when both are absent the
// answer falls through to RASTER_FONTTYPE.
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
            // A new entry starts at 0, below the three types, and the larger type wins: a bitmap
            // face (1) followed by a TrueType face (4) leaves 4.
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
    // Held while the check runs; the mutex is not recursive, so a check must not call back into
    // the functions that take it.
    std::mutex lock;
    InstalledFaceCheck check;
    // Per configuration and family: whether it passes, and the family it is
    // drawn in.
    std::map<std::pair<FcConfig*, std::string>, bool> answers;
    std::map<std::pair<FcConfig*, std::string>, std::string> drawnIn;
};

SFaceCheck& FaceCheck()
{
    static SFaceCheck state;
    return state;
}

// Whether every installed face of the family passes (true for a family no
// face gives); `installed` tells whether one does.
bool PassesLocked(SFaceCheck& state, const std::string& family, bool* installed = nullptr)
{
    const auto key = std::make_pair(FcConfigGetCurrent(), family);
    const auto known = state.answers.find(key);
    // A kept answer does not say whether the family is installed, so a caller asking that still
    // gets the listing, with the check itself skipped.
    if (known != state.answers.end() && !installed)
        return known->second;
    const bool checked = known != state.answers.end();
    bool passes = checked ? known->second : true;
    bool listed = false;
    ForEachInstalledFont({FC_FILE, FC_INDEX}, [&](FcPattern* font) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file)
            return;
        listed = true;
        // The first failure settles the family; later faces are listed without being checked.
        if (checked || !passes || !state.check)
            return;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        passes = state.check(reinterpret_cast<const char*>(file), index);
    }, family.c_str());
    state.answers[key] = passes;
    if (installed)
        *installed = listed;
    return passes;
}

// The families fontconfig would draw the name in, best first, each once.
std::vector<std::string> SortedFamilies(const std::string& name)
{
    std::vector<std::string> families;
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return families;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result))
    {
        for (int i = 0; i < fonts->nfont; ++i)
        {
            FcChar8* family = nullptr;
            if (FcPatternGetString(fonts->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch || !family)
                continue;
            const std::string text = reinterpret_cast<const char*>(family);
            if (std::find(families.begin(), families.end(), text) == families.end())
                families.push_back(text);
        }
        FcFontSetDestroy(fonts);
    }
    FcPatternDestroy(pattern);
    return families;
}
} // namespace

void SetInstalledFaceCheck(InstalledFaceCheck check)
{
    SFaceCheck& state = FaceCheck();
    std::lock_guard<std::mutex> hold(state.lock);
    state.check = std::move(check);
    // Answers given by the previous check do not hold for the new one.
    state.answers.clear();
    state.drawnIn.clear();
}

bool FamilyPassesFaceCheck(const std::string& family)
{
    SFaceCheck& state = FaceCheck();
    std::lock_guard<std::mutex> hold(state.lock);
    if (!state.check || family.empty() || !FcInit())
        return true;
    return PassesLocked(state, family);
}

std::string DrawableFamily(const std::string& name)
{
    SFaceCheck& state = FaceCheck();
    std::lock_guard<std::mutex> hold(state.lock);
    if (name.empty() || !FcInit())
        return {};
    const auto key = std::make_pair(FcConfigGetCurrent(), name);
    if (const auto it = state.drawnIn.find(key); it != state.drawnIn.end())
        return it->second;
    std::string drawn;
    bool installed = false;
    // PassesLocked returns true for a family no face gives, so installed is tested too; the call
    // must come first, as it sets the flag. An installed family that fails takes neither branch
    // and gives an empty name.
    if (PassesLocked(state, name, &installed) && installed)
        drawn = name;
    else if (!installed)
    {
        // The families fontconfig puts in its place, the first that passes;
        // a few at most, each costs a check of its faces.
        constexpr size_t kMostTried = 16;
        const std::vector<std::string> sorted = SortedFamilies(name);
        for (size_t i = 0; i < sorted.size() && i < kMostTried && drawn.empty(); ++i)
            if (PassesLocked(state, sorted[i]))
                drawn = sorted[i];
    }
    // Empty results are kept as well, so a failed search is not repeated.
    state.drawnIn.emplace(key, drawn);
    return drawn;
}
