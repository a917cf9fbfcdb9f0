#pragma once
// The colour meter interface: a window that the colour info panel can ask
// for the colour, position and size under the mouse pointer; and the
// conversion of a pixel value of any depth to its colour.
#include <cstdint>

#include "pixmap/CPixMap.h"
#include "pixmap/RGBAColor.h"

// Bits of the hide mask of a reading.
constexpr int32_t kReadingHideX = 0x1;
constexpr int32_t kReadingHideY = 0x2;
constexpr int32_t kReadingHideWidth = 0x4;
constexpr int32_t kReadingHideHeight = 0x8;
constexpr int32_t kReadingHideAll = -1;

// Nine 32-bit words, in this order.
struct SColorReading
{
    uint32_t leading[2] = {0, 0};           // zero; passed through
    uint32_t color = kOpaqueBlack;          // RGBAColor of the point
    int32_t hideMask = kReadingHideAll;     // bit 0 x, 1 y, 2 width, 3 height
    int16_t imageX = 0, imageY = 0;         // pixel in image coordinates
    int16_t x = 0, y = 0;                   // position shown to the user
    int16_t width = 0, height = 0;          // dragged rectangle or selection
    int32_t hasAlpha = 0;                   // show alpha (else darkness)
    int32_t showsRGB = 0;                   // show red, green and blue
};

// The reading of a meter that has nothing to measure.
void SetEmptyReading(SColorReading& reading);

class CColorMeterMixIn
{
public:
    virtual ~CColorMeterMixIn() = default;
    // Fills the reading for the point under the pointer; nonzero when it
    // holds a colour of the window's content. The default has no content.
    virtual int Measure(SColorReading& reading);
};

// The colour of a pixel value of the pixmap's depth: the value itself for an
// alpha pixmap; 0xFFFFFF is transparent white; 1 bit: nonzero opaque black;
// 2 to 8 bits: index 0 transparent white, else the table entry, opaque;
// 16 bits: 5-5-5; 32 bits: the value itself.
RGBAColor PixelToColor(const CPixMap& pixmap, uint32_t value);
// The colour of the pixel at (x, y); outside the bounds that of the white
// value (0 for an alpha pixmap).
RGBAColor GetPixelColor(const CPixMap& pixmap, int32_t x, int32_t y);
