/*
 * Turns fontconfig's font list into a sorted vector of face records, one per file and index.
 * EnumInstalledFontFaces fills a record from a pattern inside the visitor, then works on the whole
 * vector: sort by file, drop repeats, count names, rename clashes, sort by name. That order
 * matters, since dropping repeats needs equal entries side by side and the counting must not see a
 * face twice.
 */
#include "platform/InstalledFontFaces.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/FontconfigList.h"
#include "platform/InstalledFonts.h"

namespace
{
// Copies the n-th value of a property, since the pattern owns the string it hands out. A missing
// value and an empty one both come back as an empty string, which ends the callers' loops.
std::string Text(FcPattern* font, const char* object, int n = 0)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(font, object, n, &value) != FcResultMatch || !value)
        return {};
    return reinterpret_cast<const char*>(value);
}

// fontconfig's weights to the 100..900 scale of the text metrics.
int32_t Weight(int fcWeight)
{
    static const int kFc[] = {FC_WEIGHT_THIN,   FC_WEIGHT_EXTRALIGHT, FC_WEIGHT_LIGHT,
                              FC_WEIGHT_REGULAR, FC_WEIGHT_MEDIUM,    FC_WEIGHT_DEMIBOLD,
                              FC_WEIGHT_BOLD,    FC_WEIGHT_EXTRABOLD, FC_WEIGHT_BLACK};
    // The nearest entry wins, and the lighter one on a tie, as the comparison is strict:
    // FC_WEIGHT_BOOK (75) lies 5 from regular (80), which is entry i = 3, giving 400.
    int32_t best = 400;
    int distance = 1 << 30;
    for (int i = 0; i < 9; ++i)
        if (std::abs(kFc[i] - fcWeight) < distance)
        {
            distance = std::abs(kFc[i] - fcWeight);
            best = 100 * (i + 1);
        }
    return best;
}
bool BeginsWithFamily(const std::string& name, const SInstalledFontFace& face)
{
    return name.compare(0, face.family.size(), face.family) == 0;
}

// The name of a face whose first full name another face shares and does not
// begin with its family: a full name of its own that does, else its family
// and style.
std::string DistinctName(const SInstalledFontFace& face)
{
    for (const std::string& name : face.fullNames)
        if (name != face.fullName && BeginsWithFamily(name, face))
            return name;
    const std::string named = face.style.empty() ? face.family : face.family + " " + face.style;
    return named.empty() ? face.fullName : named;
}
} // namespace

std::vector<SInstalledFontFace> EnumInstalledFontFaces()
{
    std::vector<SInstalledFontFace> faces;
    ForEachInstalledFont({FC_FAMILY, FC_STYLE, FC_FULLNAME, FC_FILE, FC_INDEX, FC_FONTFORMAT, FC_SCALABLE, FC_WEIGHT,
                          FC_SLANT},
                         [&](FcPattern* font) {
        SInstalledFontFace face;
        for (int n = 0;; ++n)
        {
            std::string name = Text(font, FC_FAMILY, n);
            if (name.empty())
                break;
            face.families.push_back(std::move(name));
        }
        // Later steps rely on a family name: front() needs one, and it keeps the fallback full
        // name from being empty, so fullName[0] below is a real character.
        if (face.families.empty())
            return;
        face.family = face.families.front();
        face.style = Text(font, FC_STYLE);
        for (int n = 0;; ++n)
        {
            std::string name = Text(font, FC_FULLNAME, n);
            if (name.empty())
                break;
            face.fullNames.push_back(std::move(name));
        }
        face.fullName = face.fullNames.empty() ? std::string() : face.fullNames.front();
        if (face.fullName.empty())
            face.fullName = face.style.empty() ? face.family : face.family + " " + face.style;
        face.file = Text(font, FC_FILE);
        // Leaves the index at its default of 0 when the pattern has none.
        FcPatternGetInteger(font, FC_INDEX, 0, &face.index);
        face.type = InstalledFontType(font);
        int value = FC_WEIGHT_REGULAR;
        if (FcPatternGetInteger(font, FC_WEIGHT, 0, &value) == FcResultMatch)
            face.weight = Weight(value);
        if (FcPatternGetInteger(font, FC_SLANT, 0, &value) == FcResultMatch)
            face.italic = value != FC_SLANT_ROMAN;
        if (face.file.empty() || face.fullName[0] == '@')
            return;
        faces.push_back(std::move(face));
    });
    // One entry per face of a file; faces whose first full names agree are
    // told apart by another of their names.
    std::sort(faces.begin(), faces.end(), [](const SInstalledFontFace& a, const SInstalledFontFace& b) {
        return a.file != b.file ? a.file < b.file : a.index < b.index;
    });
    faces.erase(std::unique(faces.begin(), faces.end(),
                            [](const SInstalledFontFace& a, const SInstalledFontFace& b) {
                                return a.file == b.file && a.index == b.index;
                            }),
                faces.end());
    // The counts are taken before renaming and stay fixed, so when two faces share a name,
    // renaming the first does not make the second look unique.
    std::map<std::string, int> shown;
    for (const SInstalledFontFace& face : faces)
        ++shown[face.fullName];
    for (SInstalledFontFace& face : faces)
        if (shown[face.fullName] > 1 && !BeginsWithFamily(face.fullName, face))
            face.fullName = DistinctName(face);
    // Stable, so faces that still share a name stay in order of file and index.
    std::stable_sort(faces.begin(), faces.end(), [](const SInstalledFontFace& a, const SInstalledFontFace& b) {
        return a.fullName < b.fullName;
    });
    return faces;
}
