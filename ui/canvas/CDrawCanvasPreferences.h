#pragma once
// What the canvas and the resource cache read of the engine preferences,
// gathered in one plain record (kept apart from the preferences header so
// that drawing code need not include it).
#include <array>
#include <cstdint>
#include <string>

struct SCanvasPreferences
{
    struct Font
    {
        std::string face;
        int32_t tenthsOfPoint = 0;
    };

    int32_t smoothOutlines = 1; // outline segments drawn anti-aliased
    int32_t outlineOpacity = 50; // percent
    int32_t arrowLength = 8;     // closing arrows given a negative length
    int32_t compactMarkers = 1;  // cache bitmap 0 is 612 when set, else 122
    int32_t penStyleA = 1;       // dashed: pen 5
    int32_t penStyleB = 2;       // dotted: pen 4
    uint32_t colourP = 0x8C8C8C; // pens 4 and 5
    uint32_t pen9 = 0xFF0000;
    uint32_t pen11 = 0x0000FF;
    uint32_t pen12 = 0x808080;
    uint32_t pen19 = 0x808040;
    uint32_t pen27 = 0xC0C0C0;
    uint32_t pen28 = 0xC0C0FF;
    uint32_t pen29 = 0x8C8C8C;
    uint32_t pen31 = 0xE0E0E0;
    uint32_t pen32 = 0x404040;
    uint32_t pen34 = 0x000000; // also brush 12
    // The seven interface fonts 1 to 7 (index 0 is font 1).
    std::array<Font, 7> fonts{};
};

// The values from the program-wide engine preferences (their defaults when
// there are none). The four switches at the top, which the preferences
// record does not hold, come from CanvasSwitches().
SCanvasPreferences CanvasPreferences();

// The drawing switches kept for the whole program: smoothOutlines,
// outlineOpacity, arrowLength and compactMarkers (the other fields unused).
SCanvasPreferences& CanvasSwitches();
