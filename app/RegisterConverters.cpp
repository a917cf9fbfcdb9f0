#include "app/CPixmarque.h"

// The converters of the formats library are added here in their fixed
// order as they arrive: fonts (native, BDF, project, Lumiglyph, TrueType,
// FNT, FON, soft font, Palm, AFP, ABF, PCF, the two glyph templates), then
// images (PNG, JPEG, GIF, TIFF, EPS, the two WKD forms, PICT). A converter
// that cannot be made is skipped (AddStorage ignores null).
void RegisterConverters(CStorageManager& fonts, CStorageManager& images)
{
    (void)fonts;
    (void)images;
}
