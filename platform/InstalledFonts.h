#pragma once
// The installed font families, as fontconfig lists them (the role of the
// system's font-family enumeration).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Font types of an enumerated family.
constexpr int32_t RASTER_FONTTYPE = 0x0001;
constexpr int32_t DEVICE_FONTTYPE = 0x0002;
constexpr int32_t TRUETYPE_FONTTYPE = 0x0004;

struct SInstalledFontFamily
{
    std::string name;
    // TRUETYPE_FONTTYPE for TrueType and CFF outlines, DEVICE_FONTTYPE for
    // other scalable fonts, RASTER_FONTTYPE for bitmap fonts.
    int32_t type = RASTER_FONTTYPE;
};

// Every family name of every installed font (a font with several names
// gives each), sorted by name, each once.
std::vector<SInstalledFontFamily> EnumInstalledFontFamilies();

// Whether the toolkit's font engine may load an installed face (its file and
// index in it): the application hands in the limits its own import of
// installed fonts keeps, which the toolkit's engine does not.
using InstalledFaceCheck = std::function<bool(const std::string& file, int32_t index)>;
void SetInstalledFaceCheck(InstalledFaceCheck check);
// Whether every installed face of the family passes the check: true without
// a check and for a name no installed face gives. Answers are kept for the
// fontconfig configuration asked.
bool FamilyPassesFaceCheck(const std::string& family);
// The installed family the toolkit may draw a family name (or a generic
// name: "sans-serif", "monospace") in: the name itself when installed faces
// give it and all pass; for a name no face gives, the first family that
// passes of those fontconfig would take in its place; else empty (a family
// that fails, or nothing found).
std::string DrawableFamily(const std::string& name);
