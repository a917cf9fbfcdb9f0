#pragma once
// The installed font faces, as fontconfig lists them (the role of the
// system's enumeration of every face of every family).
#include <cstdint>
#include <string>
#include <vector>

struct SInstalledFontFace
{
    int32_t type = 0;             // RASTER_FONTTYPE, DEVICE_FONTTYPE or TRUETYPE_FONTTYPE
    std::string fullName;         // the name the face is listed by
    std::vector<std::string> fullNames; // every full name the face gives
    std::string family;           // the first family name
    std::vector<std::string> families; // every family name the face gives
    std::string style;
    std::string file;
    int32_t index = 0; // of the face in its file
    int32_t weight = 400;
    bool italic = false;
};

// Every installed face, each face of a file once, by its first full name
// (or family and style); a face whose first full name another shares is
// listed, unless that name begins with its family, by a name of its own (a
// full name beginning with its family, else its family and style). Faces whose names begin with an
// at sign are left out. In order of the names.
std::vector<SInstalledFontFace> EnumInstalledFontFaces();
