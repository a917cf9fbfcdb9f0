#pragma once
// How colours are reduced to black and white: a level 0..100, a mode and a
// reference colour. Used by the Threshold commands, a font's mask threshold,
// mapped copies and shape separation.
#include <cstdint>

#include "pixmap/RGBAColor.h"


enum ThresholdMode : int32_t
{
    kThresholdLuminosity = 1, // "Luminosity": darkness at least t
    kThresholdOpacity = 2,    // "Opacity": alpha at least t
    kThresholdColor = 3,      // "Color": HSL distance from the colour below level / 100
    kThresholdHueBand = 5,    // hue in a band around level / 100
    kThresholdSaturationBand = 6
};

struct ThresholdSettings
{
    int32_t level = 50;
    int32_t mode = kThresholdLuminosity;
    uint8_t color[3] = {0, 0, 0}; // red, green, blue

    bool Differs(const ThresholdSettings& other) const
    {
        return level != other.level || mode != other.mode || color[0] != other.color[0] ||
               color[1] != other.color[1] || color[2] != other.color[2];
    }

    // The darkness or opacity limit of the level: 1 (level 0) to 255 (level 100).
    int32_t LimitValue() const;
};

// Maps each colour to ink or white: with valueForm the row receives 1 (ink) or 0,
// otherwise 0xFF000000 or 0x00FFFFFF (pixels that the "Color" mode leaves alone
// keep their colour).
void ThresholdRow(const ThresholdSettings& settings, uint32_t* colors, int32_t n, bool valueForm);
