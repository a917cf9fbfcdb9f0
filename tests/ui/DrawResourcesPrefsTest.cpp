// What the cache and the canvas read of the application's engine preferences
// (kept apart from the drawing headers: both name the pen styles).
#include <gtest/gtest.h>

#include <cstring>

#include "app/SEnginePreferences.h"
#include "ui/canvas/CDrawCanvasPreferences.h"

TEST(DrawResourcesPrefs, ReadFromTheEngineRecord)
{
    SEnginePreferences mine;
    mine.colours[17] = 0x123456; // pen 9
    mine.colours[12] = 0x00FF00; // colour P
    mine.colours[9] = 0x010101;  // pen 34
    mine.guidePenStyle = 3;
    std::strcpy(mine.fonts[2].face, "Fixed");
    mine.fonts[8].tenthsOfPoint = 123;
    SEnginePreferences* saved = EnginePreferences();
    SetEnginePreferences(&mine);
    const SCanvasPreferences p = CanvasPreferences();
    SetEnginePreferences(saved);
    EXPECT_EQ(p.pen9, 0x123456u);
    EXPECT_EQ(p.colourP, 0x00FF00u);
    EXPECT_EQ(p.pen34, 0x010101u);
    EXPECT_EQ(p.penStyleA, 3);
    EXPECT_EQ(p.fonts[0].face, "Fixed");
    EXPECT_EQ(p.fonts[6].tenthsOfPoint, 123);
}
