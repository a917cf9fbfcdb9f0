#pragma once
// The installed font families, as fontconfig lists them (the role of the
// system's font-family enumeration).
#include <cstdint>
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
