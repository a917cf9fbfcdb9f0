/*
 * Reduces a row of 32-bit colours to ink and white in place, judging by alpha, darkness, distance
 * from a reference colour, or a hue or saturation band. ThresholdRow works out its limits from the
 * settings once, before the pixel loops; in colour mode ColorModeInk then decides pixel by pixel.
 * Alpha and darkness share the limit from LimitValue.
 */
#include "pixmap/ThresholdSettings.h"

#include <cmath>

#include "core/Rounding.h"


// Level 10 gives 25.4, rounded to 25, plus 1 = 26. The added 1 keeps an alpha or darkness of 0
// white even at level 0.
int32_t ThresholdSettings::LimitValue() const
{
    return RoundHalfDownToInt(level * 254 * 0.01) + 1;
}

namespace {

bool ColorModeInk(RGBAColor pixel, double refH, double refS, double refL, double e)
{
    double h, sat, l;
    pixel.ToHSL(h, sat, l, true);
    double f;
    // A grey reference has no usable hue, so lightness alone decides. A grey pixel against a
    // coloured reference gets distance 1, which stays white up to level 100 because the final test
    // is strict.
    if (refS == 0)
        f = std::fabs(refL - l);
    else if (sat == 0)
        f = 1;
    else {
        double dh = std::fabs(h - refH);
        double wrapped = h + 1 - refH;
        double hd = dh < wrapped ? dh : wrapped;
        double ds = std::fabs(sat - refS);
        // Stays within 0..1 when both distances do: ds 0.2 and hd 0.5 give 0.2 + 0.5 * 0.8 = 0.6.
        f = ds + hd * (1 - ds);
    }
    return f < e;
}

} // namespace

void ThresholdRow(const ThresholdSettings& settings, uint32_t* colors, int32_t n, bool valueForm)
{
    const uint32_t ink = valueForm ? 1u : kOpaqueBlack;
    const uint32_t white = valueForm ? 0u : kTransparentWhite;
    const int32_t t = settings.LimitValue();
    switch (settings.mode) {
    case kThresholdOpacity:
        for (int32_t i = 0; i < n; ++i)
            colors[i] = RGBAColor(colors[i]).Alpha() >= t ? ink : white;
        break;
    case kThresholdColor: {
        RGBAColor ref(RGBAColor::Make(255, settings.color[0], settings.color[1], settings.color[2]));
        double refH, refS, refL;
        ref.ToHSL(refH, refS, refL, true);
        const double e = settings.level * 0.01;
        for (int32_t i = 0; i < n; ++i) {
            RGBAColor c(colors[i]);
            if (c.Alpha() == 0) {
                if (valueForm)
                    colors[i] = 0;
                continue;
            }
            colors[i] = ColorModeInk(c, refH, refS, refL, e) ? ink : white;
        }
        break;
    }
    case kThresholdHueBand:
    case kThresholdSaturationBand: {
        const double lo = settings.level * 0.01 - 0.05;
        const double hi = settings.level * 0.01 + 0.05;
        for (int32_t i = 0; i < n; ++i) {
            double h, s, l;
            RGBAColor(colors[i]).ToHSL(h, s, l, true);
            double x = settings.mode == kThresholdHueBand ? h : s;
            if (valueForm)
                colors[i] = (x < lo || x >= hi) ? 1u : 0u;
            else
                colors[i] = (lo < x && x < hi) ? kOpaqueBlack : kTransparentWhite;
        }
        break;
    }
    default:
        for (int32_t i = 0; i < n; ++i)
            colors[i] = ColorDarkness(RGBAColor(colors[i])) >= t ? ink : white;
        break;
    }
}
