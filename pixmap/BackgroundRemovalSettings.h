#pragma once
// The Remove Background settings: the level-map record, then the inverse flag
// and the two cuts.
#include <cstdint>

#include "pixmap/LevelMapParams.h"

struct BackgroundRemovalSettings : LevelMapParams
{
    uint8_t inverse = 0; // mode 1: dark pixels lose their opacity instead
    int32_t lowCut = 64;
    int32_t highCut = 64;

    BackgroundRemovalSettings() { mode = kLevelByDarkness; }
};
