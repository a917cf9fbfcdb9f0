#pragma once
// The geometry of the outline pixel-font export: every inked pixel of a
// bitmap glyph becomes a small closed outline shape (a square, circle, bar,
// diagonal band or cross), or in the luminance mode a square, triangle,
// pentagon or partial bar whose area follows the pixel's darkness. Font
// units, y upwards; the pixel in column x and upward row y covers
// (x*step, y*step) to ((x+1)*step, (y+1)*step).
#include <cstdint>

class CGlyph;
class CONTOUR;
class CPixMap;
class GLYPH;

// Primitive kinds, as the export dialog lists them (from 1).
enum : int32_t
{
    kPrimitiveSquares = 1,
    kPrimitiveCircles,
    kPrimitiveHorizontalLines,
    kPrimitiveVerticalLines,
    kPrimitiveSlashLines,
    kPrimitiveBackslashLines,
    kPrimitivePlusCrosses,
    kPrimitiveXCrosses,
    kPrimitiveSeparator,
    kPrimitiveLuminance,
};

// Appends one primitive of kinds 1 to 8 (nothing for others). Scales and
// width are percent; the angle is in radians.
void MakePixelPrimitive(int32_t kind, int32_t x, int32_t y, int32_t inset, double horizontalScale,
                        double verticalScale, int32_t step, double angle, double width, CONTOUR& contour);
void MakeLuminanceShape(int32_t x, int32_t y, int32_t inset, int32_t step, int32_t direction, int32_t darkness,
                        CONTOUR& contour);
// The edge direction of a 3 x 3 darkness neighbourhood (rows from the top):
// -2 to 6, 2 when flat.
int32_t EdgeDirection(const uint8_t darkness[3][3]);

// A new one-master glyph (the caller's) of the bitmap glyph's pixels: its
// advance is the glyph's advance times the step, its name and Unicode values
// are the glyph's. The work pixmap must be set up for the font's depth.
GLYPH* BuildPixelGlyph(CPixMap& work, CGlyph& glyph, int32_t kind, int32_t inset, int32_t horizontalScale,
                       int32_t verticalScale, int32_t step, double ratio, double rotation, double width,
                       int32_t overlap);
