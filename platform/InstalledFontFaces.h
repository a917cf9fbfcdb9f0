#pragma once
// The installed font faces, as fontconfig lists them (the role of the
// system's enumeration of every face of every family).
#include <cstdint>
#include <string>
#include <vector>

struct SInstalledFontFace
{
    int32_t type = 0;             // RASTER_FONTTYPE, DEVICE_FONTTYPE or TRUETYPE_FONTTYPE
    std::string fullName;         // the face's full name, or family and style
    std::string family;           // the first family name
    std::vector<std::string> families; // every family name the face gives
    std::string style;
    std::string file;
    int32_t index = 0; // of the face in its file
    int32_t weight = 400;
    bool italic = false;
};

// Every installed face, each full name once (the first in file order), those
// whose names begin with an at sign left out; in no particular order.
std::vector<SInstalledFontFace> EnumInstalledFontFaces();
