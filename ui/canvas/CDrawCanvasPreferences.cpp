/*
 * Gathers the drawing settings into one record by value, joining the program-wide switches with
 * colours, pen styles and fonts from the engine preferences. Default preferences stand in when
 * there are none, and later changes to either source do not reach a record already returned.
 */
#include "ui/canvas/CDrawCanvasPreferences.h"

#include <cstring>

#include "app/SEnginePreferences.h"

SCanvasPreferences& CanvasSwitches()
{
    static SCanvasPreferences switches;
    return switches;
}

SCanvasPreferences CanvasPreferences()
{
    SCanvasPreferences p;
    const SCanvasPreferences& s = CanvasSwitches();
    p.smoothOutlines = s.smoothOutlines;
    p.outlineOpacity = s.outlineOpacity;
    p.arrowLength = s.arrowLength;
    p.compactMarkers = s.compactMarkers;

    SEnginePreferences defaults;
    const SEnginePreferences* e = EnginePreferences();
    if (!e)
        e = &defaults;
    p.penStyleA = e->guidePenStyle;
    p.penStyleB = e->auxPenStyle;
    // Colour n of the record is colours[n - 1].
    const auto& c = e->colours;
    p.pen19 = c[1];
    p.pen27 = c[7];
    p.pen28 = c[8];
    p.pen34 = c[9];
    p.pen12 = c[11];
    p.colourP = c[12];
    p.pen29 = c[13];
    p.pen31 = c[14];
    p.pen32 = c[15];
    p.pen9 = c[17];
    p.pen11 = c[18];
    // Interface fonts 1 to 7 are entries 3 to 9 of the record's nine.
    for (size_t i = 0; i < p.fonts.size(); ++i) {
        const SEngineFont& f = e->fonts[i + 2];
        // The face may fill its whole array without a terminating zero, so the length is bounded
        // by the array size.
        p.fonts[i].face.assign(f.face, strnlen(f.face, sizeof f.face));
        p.fonts[i].tenthsOfPoint = f.tenthsOfPoint;
    }
    return p;
}
