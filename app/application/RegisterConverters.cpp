#include "app/application/CPixmarque.h"
#include "formats/FormatRegistration.h"
#include "lumiglyph/CLMGConverter.h"

// The font converters go in their fixed order (the formats library keeps the
// list); the image converters follow as they arrive: PNG, JPEG, GIF, TIFF,
// EPS, the two WKD forms, PICT. A converter that cannot be made is skipped
// (AddStorage ignores null).
void RegisterConverters(CStorageManager& fonts, CStorageManager& images)
{
    RegisterFontConverters(fonts, new CLMGConverter);
    (void)images;
}
