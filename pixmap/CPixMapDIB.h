#pragma once
// The 32-bit display bitmap: a top-down pixmap whose words are the screen's
// (bytes blue, green, red, alpha), ready to be blitted; the transparency
// patterns shown behind transparent pixels; and the rendering of a pixmap
// region (at a zoom, over a pattern) into such a bitmap.
#include <cstdint>

#include "pixmap/CPixMap.h"
#include "pixmap/PixRect.h"

// A transparency pattern: 256 colours, a 16 x 16 tile indexed by
// (y mod 16) x 16 + (x mod 16) in bounds coordinates.
constexpr int32_t kTransparencyPatternSize = 256;
// Display bitmaps are narrower: their rows stay below 0x8000 bytes.
constexpr int32_t kMaxDIBWidth = 8192;

// Kind 1: the checkerboard of index 0, 1 or 2 (squares of 2, 4 and 8 pixels,
// light grey at the top-left corner, then white); kind 0: a shared pattern of
// the opaque colour; any other kind (or index): null. The patterns live as
// long as the program.
const uint32_t* GetTransparencyPattern(int32_t kind, int32_t index, uint8_t red, uint8_t green, uint8_t blue);

// Where display bitmaps keep their pixels: the window system installs a
// maker of bitmaps it can blit (create answers a handle and the words of a
// top-down 32-bit bitmap of width x height, or null; destroy deletes one).
// Without a maker, or when it fails, a display bitmap owns plain memory.
struct SDIBSectionMaker
{
    void* (*create)(int32_t width, int32_t height, uint32_t** bits) = nullptr;
    void (*destroy)(void* section) = nullptr;
};
void SetDIBSectionMaker(const SDIBSectionMaker& maker);

// The bitmap's memory, made before the pixmap part that points at it.
struct SDIBBits
{
    explicit SDIBBits(const PixRect& bounds);
    ~SDIBBits();
    SDIBBits(const SDIBBits&) = delete;
    SDIBBits& operator=(const SDIBBits&) = delete;
    uint32_t* mBits = nullptr;
    // The window system's bitmap over mBits; null for plain memory.
    void* mSection = nullptr;
    void (*mDestroy)(void*) = nullptr;
};

class CPixMapDIB : private SDIBBits, public CPixMap
{
public:
    // Every pixel opaque white. Empty bounds: an empty pixmap; a width of
    // kMaxDIBWidth or more throws 'asrt'.
    explicit CPixMapDIB(const PixRect& bounds);
    ~CPixMapDIB() override;
    CPixMapDIB(const CPixMapDIB&) = delete;
    CPixMapDIB& operator=(const CPixMapDIB&) = delete;

    // The first word of the top row (width x height words follow).
    uint32_t* Bits() const { return mBits; }
    // The window system's bitmap that holds the pixels; null for plain memory.
    void* Section() const { return mSection; }
    // Hands the window system's bitmap to the caller, who deletes it; the
    // pixmap becomes empty. Null (and nothing changes) for plain memory.
    void* ReleaseSection();
    // Makes every pixel opaque: each channel becomes (c x a + p x (255 - a)) / 255
    // with p the pattern colour at the pixel, or the pixel is flattened over
    // white without a pattern.
    void FlattenOverPattern(const uint32_t* pattern);
};

// Renders rect of the pixmap (its origin at the rectangle's top-left corner)
// into the display bitmap at the zoom (1 actual size, n >= 2 enlarged,
// -n reduced), each colour composited over the pattern, or over what the
// bitmap holds without one. With a pattern and an extra rectangle the
// working rectangle is joined with it and every pixel outside the drawn part
// shows the pattern. Without a bitmap a new one over the working rectangle is
// made (the caller's). rect becomes the working rectangle. An empty rect
// returns the bitmap as given.
CPixMapDIB* RenderToDIB(const CPixMap& pixmap, const int32_t origin[2], int32_t zoom, PixRect& rect,
                        const uint32_t* pattern, const PixRect* extra, CPixMapDIB* dib);
