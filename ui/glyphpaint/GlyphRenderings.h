#pragma once
// Offered renderings of engine glyphs: a 1-bit rendering through the
// drawing context, a flattened point list, a 1-bit rendering through the
// monochrome scan converter, the bitmap layer made from the outline; the
// spacing and kerning of outline glyphs from their row profiles; and digit
// outlines read from an installed font.
#include <cstdint>
#include <string>
#include <vector>

#include "outline/engine/Geometry.h"
#include "platform/GDI.h"

class CDrawCanvas;

class CONTOUR_ITERATOR;
class GLYPH;
struct GLYPHLIST;
struct MASTERVIEW;
struct MMWEIGHTS;

// An item of a flattened outline: kind 17 move, 1 on-curve point, 2 quadratic control.
struct FLATITEM
{
    int16_t x = 0;
    int16_t y = 0;
    int16_t kind = 0;
};

// A 1-bit rendering: rows of rowBytes (even), a clear bit is ink.
struct MonoRendering
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    LRECT bounds; // the device box rendered (inclusive)
    std::vector<uint8_t> bits;
};

// Eight-level quantisation of a coverage 0..255.
int32_t GreyLevel8(int32_t value);

// The glyph's outline for the view (glyph units, no slant); cubic curves
// flattened into at most 30 steps each.
void FlattenOutline(const MASTERVIEW& view, const GLYPH& glyph, std::vector<FLATITEM>& list);

// The glyph drawn in black on white on a monochrome bitmap of its view box
// (grown by a pixel right and down), or of fixedWidth x fixedHeight from
// the box's top-left when both are positive. Answers the byte count (0 for
// a glyph without outline or components).
int32_t RenderMono(const MASTERVIEW& view, const GLYPH& glyph, MonoRendering& out, int32_t fixedWidth,
                   int32_t fixedHeight, const GLYPHLIST* glyphs, double slant);

// Glyph `index` of the list at scale 1 (masters blended equally, or by the
// weights) through the monochrome scan converter: rows of
// ((width + 15) >> 3) & ~1 bytes, a clear bit is ink. Empty for no outline.
MonoRendering RenderMonoRaster(const GLYPHLIST& glyphs, int32_t index, const MMWEIGHTS* weights);

// The glyph's bitmap layer rendered from its outline at numerator /
// denominator, its box the glyph's bounds.
void ImageFromOutline(GLYPH& glyph, int32_t numerator, const GLYPHLIST* glyphs, int32_t denominator);

// An eight-level grey rendering as three bit planes (bit 0 of a pixel's
// level in the first plane), rows from the bottom up, of the same layout as
// RenderMonoRaster's, the planes inverted (all bits set for an outline
// without points). A glyph with only a bitmap layer is sampled from it.
struct GreyPlanes
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    LRECT bounds; // the box rendered, glyph units (inclusive)
    std::vector<uint8_t> planes[3];
};
GreyPlanes RenderGreyPlanes(const GLYPHLIST& glyphs, int32_t index, const MMWEIGHTS* weights);
// The level of a coverage in the grey planes before they are inverted: 0
// full ink (237 and up) to 7 none (below 19).
int32_t GreyPlaneLevel(int32_t coverage);

// Replaces the preview of glyph `index` of the list: the old picture freed,
// the size kept, then the grey planes when bit 0x800 of the preview options
// is set, else the 1-bit rendering of RenderMonoRaster (rows from the top).
void UpdateGlyphPreview(int32_t size, const GLYPHLIST& glyphs, int32_t index, const MMWEIGHTS* weights);

// Set-up and release of the grey scan converter's shared state, as start-up
// and exit do it; a rendering after the release sets it up again.
void InitGreyRaster();
void DoneGreyRaster();

// The glyph drawn anti-aliased in black on a white bitmap compatible with the
// screen over its view box (grown by a pixel on every side); bounds receives
// the box. Null for nothing to draw. The caller deletes the bitmap.
HBITMAP RenderSmoothBitmap(const MASTERVIEW& view, const GLYPH& glyph, LRECT& bounds, const GLYPHLIST* glyphs,
                           double slant);
// A size x size 32-bit thumbnail of glyph `index` fitted with its advance,
// anti-aliased in black, tinted by the glyph's colour mark (hue from its low
// byte) when it has one, its blue bytes 128 when shaded, with a frame (top
// and left 192 grey, right and bottom 160 grey). The caller deletes it.
HBITMAP RenderThumbnail(const GLYPHLIST& glyphs, int32_t index, int32_t shaded, int32_t size,
                        const MMWEIGHTS* weights);
// The glyph with its advance fitted into a 32 x 32 cell, 1 bit.
MonoRendering RenderCell32(const GLYPH& glyph, const GLYPHLIST* glyphs);

// One character of a font file's face drawn at the pen position with
// sub-pixel colour fringes (saturation in percent) into the canvas pixel
// buffer, or blended grey on the device without one; the pen position
// advances by the character's advance. False when the character cannot be read.
bool DrawSystemGlyph(CDrawCanvas& canvas, POINT& pen, uint32_t character, int32_t saturation,
                     const std::string& fontFile, int32_t faceIndex, int32_t emPixels);

// Left and right profile strings of the glyph at half scale over the rows
// start / 2 .. end / 2.
void ProfileStrings(const GLYPH& glyph, int32_t master, const MMWEIGHTS* weights, std::string& left,
                    std::string& right, int32_t step, int32_t divisor, const GLYPHLIST* glyphs, int32_t end,
                    int32_t start);

struct AUTOSPACEPARAMS
{
    int32_t leftBase = 0;
    int32_t rightBase = 0;
    double threshold = 0;
    double factor = 0;
};
// New side bearings and advance of one master; 1 when the glyph changed.
int32_t AutoSpaceOutline(GLYPH& glyph, const AUTOSPACEPARAMS& parameters, int32_t master, const GLYPHLIST* glyphs);

struct AUTOKERNPARAMS
{
    int32_t base = 0;
    double threshold = 0;
    int32_t allowPositive = 0;
    int32_t minimum = 0;
};
// The kerning of glyph to glyph `other` of the list, kept as its keyed
// value for that index; 1 when it was stored.
int32_t AutoKernOutline(GLYPH& glyph, int32_t other, const AUTOKERNPARAMS& parameters, int32_t master,
                        const GLYPHLIST& glyphs);

// One character of a font file's face as curves sent to the receiver, at
// an em of emPixels, moved by (dx, dy); answers the advance (-1 when the
// character cannot be read).
int32_t ImportSystemGlyph(CONTOUR_ITERATOR& receiver, const std::string& fontFile, int32_t faceIndex,
                          int32_t emPixels, uint32_t character, int32_t dx, int32_t dy);
// The glyphs of "0" to "9" from the installed font fontconfig gives for
// "Arial", at an em of 500; false (digits null) when none can be read.
bool BuildDigitGlyphs(GLYPH* digits[10]);
// The same from the face of a font file.
bool BuildDigitGlyphsFromFile(GLYPH* digits[10], const std::string& fontFile, int32_t faceIndex);
// The outline of a number set from the digit glyphs, 200 units up; the
// caller owns it.
GLYPH* NumberOutline(GLYPH* const digits[10], uint32_t number);
void FreeDigitGlyphs(GLYPH* digits[10]);
