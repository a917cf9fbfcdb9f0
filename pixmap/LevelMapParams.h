#pragma once
// The parameter record of CPixMap::MakeLevelMap.
#include <cstdint>

enum LevelMapMode : int32_t
{
    kLevelByDarkness = 1,      // any mode other than 2 and 3
    kLevelByColor = 2,         // Hunter Lab difference from the colour
    kLevelByDominantColor = 3, // difference from the image's dominant colour
};

struct LevelMapParams
{
    int32_t mode = kLevelByDarkness;
    int32_t bits = 0;                // level step 2^bits
    uint8_t color[3] = {0, 0, 0};    // red, green, blue
};
