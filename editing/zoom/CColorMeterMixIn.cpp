/*
 * Turns raw pixel values into colours and supplies the empty reading for meters without content.
 * GetPixelColor checks the bounds and leaves the decoding by depth to PixelToColor.
 */
#include "editing/zoom/CColorMeterMixIn.h"

void SetEmptyReading(SColorReading& reading)
{
    reading.color = kOpaqueBlack;
    reading.hideMask = kReadingHideAll;
    reading.hasAlpha = 0;
    reading.showsRGB = 0;
}

int CColorMeterMixIn::Measure(SColorReading& reading)
{
    SetEmptyReading(reading);
    return 0;
}

RGBAColor PixelToColor(const CPixMap& pixmap, uint32_t value)
{
    // Tested first, so alpha values bypass both the white test and the colour table.
    if (pixmap.IsAlphaChannel())
        return RGBAColor(value);
    if (value == kTransparentWhite)
        return RGBAColor(kTransparentWhite);
    switch (pixmap.Depth()) {
    case 1:
        return RGBAColor(value != 0 ? kOpaqueBlack : kTransparentWhite);
    case 2:
    case 4:
    case 8: {
        const PixColorTable* table = pixmap.ColorTable();
        // Only the low bits form the index: at depth 4, 0x1F & 0xF gives entry 15.
        uint32_t index = value & ((1u << pixmap.Depth()) - 1);
        if (index == 0 || table == nullptr)
            return RGBAColor(kTransparentWhite);
        // An index past the table has no colour of its own: black, as the
        // table readers of the library answer.
        if (index > table->count)
            return RGBAColor(kOpaqueBlack);
        return RGBAColor(table->EntryColor(static_cast<int>(index)));
    }
    case 16:
        return Rgb555ToColor(static_cast<uint16_t>(value));
    default:
        return RGBAColor(value);
    }
}

RGBAColor GetPixelColor(const CPixMap& pixmap, int32_t x, int32_t y)
{
    // The substitute 0xFFFFFF meets the white test before the depth switch, so an outside point is
    // transparent white at every non-alpha depth.
    if (pixmap.Data() == nullptr || !pixmap.ContainsPoint(x, y))
        return PixelToColor(pixmap, pixmap.IsAlphaChannel() ? 0u : 0xFFFFFFu);
    return PixelToColor(pixmap, pixmap.GetPixel(x, y));
}
