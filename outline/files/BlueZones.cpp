/*
 * Rebuilds the alignment zones of a font's TrueType information from the first master's Type 1
 * blue values. Both lists are emptied first, so a font without masters ends with none; the
 * BlueValues pairs then go in before the OtherBlues pairs, and each name takes its number from the
 * current length of its list.
 */
#include "outline/files/BlueZones.h"

#include <cstdio>

#include "outline/font/FONT.h"

void BuildZonesFromBlues(FONT* font)
{
    if (font == nullptr)
        return;
    TTINFO& tt = font->tt;
    tt.topZones.clear();
    tt.bottomZones.clear();
    if (font->masterValues.empty())
        return;
    const MASTERVALUES& v = font->masterValues[0];
    auto zone = [](int16_t position, int32_t width, const char* pattern, size_t number) {
        ZONE z;
        z.position = position;
        z.width = static_cast<int16_t>(width);
        char name[64] = {};
        std::snprintf(name, sizeof name, pattern, static_cast<int>(number));
        z.name = name;
        return z;
    };
    // Halving the count drops an unpaired last value: 7 values give 3 pairs.
    const int32_t blues = ClampedCount(font->info.blueCounts[MASTERVALUES::kBlueValues], MASTERVALUES::kBlueValues) / 2;
    for (int32_t i = 0; i < blues; ++i) {
        const int32_t bottom = v.Value(MASTERVALUES::kBlueValues, 2 * i);
        const int32_t top = v.Value(MASTERVALUES::kBlueValues, 2 * i + 1);
        // A bottom zone sits at its upper edge: the pair -15, 0 gives position 0 and width 15.
        if (i == 0)
            tt.bottomZones.push_back(zone(static_cast<int16_t>(top), top - bottom, "b: %d", tt.bottomZones.size()));
        else
            tt.topZones.push_back(zone(static_cast<int16_t>(bottom), top - bottom, "t: %d", tt.topZones.size()));
    }
    const int32_t others = ClampedCount(font->info.blueCounts[MASTERVALUES::kOtherBlues], MASTERVALUES::kOtherBlues) / 2;
    for (int32_t i = 0; i < others; ++i) {
        const int32_t bottom = v.Value(MASTERVALUES::kOtherBlues, 2 * i);
        const int32_t top = v.Value(MASTERVALUES::kOtherBlues, 2 * i + 1);
        tt.bottomZones.push_back(zone(static_cast<int16_t>(top), top - bottom, "b: %d", tt.bottomZones.size()));
    }
}
