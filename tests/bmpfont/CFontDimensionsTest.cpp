/*
 * Checks the size and metric arithmetic of CFontDimensions: conversions between points, tenths of
 * points and pixels, defaults, rescaling, and the property and stream forms. Most tests set the
 * resolution first, then a size, and read the public fields, since one setter updates several of
 * them. pointSize holds whole points, POINT_SIZE tenths of a point and PIXEL_SIZE pixels, tied
 * together by 72 points to the inch. Exact halves are expected to round down, which many of the
 * chosen numbers probe.
 */
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CPropertiesList.h"

#include <gtest/gtest.h>

TEST(FontDimensionConversions, Table)
{
    // The last argument selects tenths of a point: 12 x 96 / 72 = 16 and 120 x 96 / 720 = 16. 15 x
    // 12 / 72 = 2.5 goes down to 2. The resolution is cut, not rounded: 10 x 72 / 7 = 102.8 gives
    // 102. A zero divisor gives 0.
    struct Case
    {
        const char* what;
        int32_t got, want;
    } cases[] = {
        {"PointsToPixels(12, 96, false)", PointsToPixels(12, 96, 0), 16},
        {"PointsToPixels(120, 96, true)", PointsToPixels(120, 96, 1), 16},
        {"PointsToPixels(15, 12, false) halves go down", PointsToPixels(15, 12, 0), 2},
        {"PixelsToPoints(16, 96, false)", PixelsToPoints(16, 96, 0), 12},
        {"PixelsToPoints(16, 96, true)", PixelsToPoints(16, 96, 1), 120},
        {"ResolutionForSizes(12, 16)", ResolutionForSizes(12, 16), 96},
        {"ResolutionForSizes(7, 10) truncates", ResolutionForSizes(7, 10), 102},
        {"ResolutionForSizes(0, 10) guarded", ResolutionForSizes(0, 10), 0},
        {"PixelsToPoints(16, 0, false) guarded", PixelsToPoints(16, 0, 0), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(CFontDimensions, Construction)
{
    CFontDimensions d;
    EXPECT_EQ(d.RESOLUTION_X, 72u);
    EXPECT_EQ(d.RESOLUTION_Y, 72u);
    EXPECT_EQ(d.PIXEL_SIZE, 0);
    EXPECT_EQ(d.owner, nullptr);
}

TEST(CFontDimensions, SizesAtResolution96)
{
    // A second argument of 0 derives the tenths, -1 leaves them alone, and a positive one supplies
    // them. 15 pixels are 11.25 points, so 11 and 112 (from 112.5). With 165 tenths of a pixel,
    // 123.75 rounds to 124. A given 125 doesn't alter the pixels, which still follow from 12 whole
    // points.
    struct Case
    {
        const char* what;
        void (*apply)(CFontDimensions&);
        int32_t points, decipoints, pixels;
    } cases[] = {
        {"point size (12, 0)", [](CFontDimensions& d) { d.SetPointSize(12, 0); }, 12, 120, 16},
        {"pixel size (16, 0)", [](CFontDimensions& d) { d.SetPixelSize(16, 0); }, 12, 120, 16},
        {"pixel size (15, 0)", [](CFontDimensions& d) { d.SetPixelSize(15, 0); }, 11, 112, 15},
        {"point size (12, -1) keeps POINT_SIZE", [](CFontDimensions& d) { d.SetPointSize(12, -1); }, 12, 77, 16},
        {"point size (12, 125)", [](CFontDimensions& d) { d.SetPointSize(12, 125); }, 12, 125, 16},
        {"pixel size (16, 165) in tenths", [](CFontDimensions& d) { d.SetPixelSize(16, 165); }, 12, 124, 16},
    };
    for (const auto& c : cases)
    {
        CFontDimensions d;
        d.SetResolution(96, 0);
        // A marker value that none of the conversions yields, so the -1 case can show that the
        // field was left untouched.
        d.POINT_SIZE = 77;
        c.apply(d);
        EXPECT_EQ(d.pointSize, c.points) << c.what;
        EXPECT_EQ(static_cast<int32_t>(d.POINT_SIZE), c.decipoints) << c.what;
        EXPECT_EQ(d.PIXEL_SIZE, c.pixels) << c.what;
    }
}

TEST(CFontDimensions, SetResolution)
{
    // For y, 0 means the same as x and -1 means keep. With {-1, 0} x keeps its default 72 and y
    // then copies that 72, so x has to be settled first.
    struct Case
    {
        int16_t x, y;
        uint32_t rx, ry;
    } cases[] = {{96, 0, 96, 96}, {96, -1, 96, 72}, {-1, 0, 72, 72}, {-1, 120, 72, 120}, {96, 120, 96, 120}};
    for (const auto& c : cases)
    {
        CFontDimensions d;
        d.SetResolution(c.x, c.y);
        EXPECT_EQ(d.RESOLUTION_X, c.rx) << c.x << "," << c.y;
        EXPECT_EQ(d.RESOLUTION_Y, c.ry) << c.x << "," << c.y;
    }
}

TEST(CFontDimensions, AscentDescentAndBox)
{
    CFontDimensions d;
    // The width of -1 leaves AVERAGE_WIDTH at 0, whereas the 80 passed below is stored.
    d.SetAscentDescent(14, 4, -1);
    EXPECT_EQ(d.CAP_HEIGHT, 14);
    EXPECT_EQ(d.X_HEIGHT, 10);
    EXPECT_EQ(d.AVERAGE_WIDTH, 0);
    CFontDimensions e;
    e.SetAscentDescent(13, 3, 80);
    EXPECT_EQ(e.X_HEIGHT, 9);
    EXPECT_EQ(e.AVERAGE_WIDTH, 80);

    CFontDimensions b;
    b.PIXEL_SIZE = 16;
    int16_t box[4];
    // The four values are width, height, x offset and y offset. With false the box is filled in
    // but the font's own ascent stays 0; with true ascent and descent are stored too, and 11 + 5
    // makes up the 16 pixels.
    b.GetDefaultBoundingBox(box, false);
    EXPECT_EQ(box[0], 16);
    EXPECT_EQ(box[1], 16);
    EXPECT_EQ(box[2], 0);
    EXPECT_EQ(box[3], -5);
    EXPECT_EQ(b.FONT_ASCENT, 0);
    b.GetDefaultBoundingBox(box, true);
    EXPECT_EQ(b.FONT_ASCENT, 11);
    EXPECT_EQ(b.FONT_DESCENT, 5);
}

TEST(CFontDimensions, ScalableUnits)
{
    // Either size field is enough on its own. 12 points at 96 dpi are 16 pixels per em, so 8
    // pixels are half an em, 500 thousandths, and the way back gives 8 again.
    for (bool fromPointSize : {false, true})
    {
        CFontDimensions d;
        d.SetResolution(96, 0);
        if (fromPointSize)
            d.pointSize = 12;
        else
            d.POINT_SIZE = 120;
        EXPECT_EQ(d.PixelsToScalable(8.0, false), 500);
        EXPECT_EQ(d.ScalableToPixels(500, false), 8);
        EXPECT_DOUBLE_EQ(d.ScalableToPixelsReal(500, false), 8.0);
    }
    CFontDimensions zero;
    EXPECT_EQ(zero.PixelsToScalable(8.0, true), 0); // no size: no division by zero
}

TEST(CFontDimensions, RescaleFactors)
{
    CFontDimensions d;
    d.SetResolution(96, 0);
    d.SetPointSize(12, 0);
    double sx = 0, sy = 0;
    // The result says whether anything needs scaling: an unchanged size gives false with factors
    // of 1, and 24 points over 12 give true with 2.
    EXPECT_FALSE(d.GetRescaleFactors(12, 96, 96, sx, sy));
    EXPECT_EQ(sx, 1.0);
    EXPECT_EQ(sy, 1.0);
    EXPECT_TRUE(d.GetRescaleFactors(24, 96, 96, sx, sy));
    EXPECT_EQ(sx, 2.0);
    EXPECT_EQ(sy, 2.0);
    // A target size of 0 also returns false but sets the factor to 0, so a caller must look at the
    // result before using the factors.
    EXPECT_FALSE(d.GetRescaleFactors(0, 96, 96, sx, sy));
    EXPECT_EQ(sx, 0.0);
    d.NORM_SPACE = 5;
    d.FONT_ASCENT = 5;
    // The first factor applies to horizontal measures and the second to vertical ones; the point
    // size is not scaled along with them.
    d.RescaleMetrics(1.5, 0.5);
    EXPECT_EQ(d.NORM_SPACE, 7);  // R(7.5) = 7
    EXPECT_EQ(d.FONT_ASCENT, 2); // R(2.5) = 2
    EXPECT_EQ(d.pointSize, 12);
}

TEST(CFontDimensions, DefaultsFromMeasures)
{
    CFontDimensions d;
    d.NORM_SPACE = 5;
    d.CAP_HEIGHT = 12;
    d.X_HEIGHT = 9;
    d.PIXEL_SIZE = 16;
    d.FONT_DESCENT = 5;
    // The argument is empty, so the expected values come from the five fields set above, and
    // QUAD_WIDTH stays 0.
    d.FillDefaultsFrom({});
    EXPECT_EQ(d.MIN_SPACE, 4);
    EXPECT_EQ(d.MAX_SPACE, 7);
    EXPECT_EQ(d.END_SPACE, 5);
    EXPECT_EQ(d.SUPERSCRIPT_X, 5);
    EXPECT_EQ(d.SUBSCRIPT_Y, 5);
    EXPECT_EQ(d.SUPERSCRIPT_SIZE, 10);
    EXPECT_EQ(d.SUBSCRIPT_SIZE, 10);
    EXPECT_EQ(d.SMALL_CAP_SIZE, 13);
    EXPECT_EQ(d.UNDERLINE_POSITION, 2);
    EXPECT_EQ(d.QUAD_WIDTH, 0);
}

TEST(CFontDimensions, PropertyTextRoundTrip)
{
    CFontDimensions d;
    // The result is 1 for a name that belongs to this class and 0 otherwise. Names are
    // case-sensitive, and a null value is accepted and read as 0.
    EXPECT_EQ(d.ParseProperty("X_HEIGHT", "9"), 1);
    EXPECT_EQ(d.X_HEIGHT, 9);
    EXPECT_EQ(d.ParseProperty("x_height", "9"), 0);
    EXPECT_EQ(d.ParseProperty("FAMILY_NAME", "9"), 0);
    EXPECT_EQ(d.ParseProperty("RESOLUTION_Y", "96"), 1);
    EXPECT_EQ(d.RESOLUTION_Y, 96u);
    EXPECT_EQ(d.ParseProperty("LEADING", nullptr), 1);
    EXPECT_EQ(d.LEADING, 0);

    CFontDimensions only;
    // The resolutions default to 72, so they are cleared to keep them out of the list.
    only.RESOLUTION_X = only.RESOLUTION_Y = 0;
    CPropertiesList list;
    only.WriteProperties(list);
    EXPECT_EQ(list.GetCount(), 2); // FONT_ASCENT and FONT_DESCENT, even when 0
}

#include "core/LHandleStream.h"

TEST(CFontDimensions, StreamFormInBothByteOrders)
{
    CFontDimensions d;
    d.SetResolution(96, 120);
    d.SetPointSize(12, 0);
    d.FONT_DESCENT = -3;
    d.LEADING = 2;
    d.UNDERLINE_THICKNESS = 7;
    d.ITALIC_ANGLE = -1200;
    for (bool swap : {false, true})
    {
        // Written and read back through the same stream, so the swap setting applies to both
        // directions.
        LHandleStream s;
        s.SetSwapBytes(swap);
        d.Write(s);
        // 31 values of four bytes, 124 in all; a field added to the stream form changes this
        // length.
        EXPECT_EQ(s.GetLength(), 31 * 4);
        s.SetPosition(0);
        int32_t first;
        s.ReadInt32(first);
        EXPECT_EQ(first, 12); // the point size leads
        s.SetPosition(0);
        CFontDimensions r;
        r.Read(s);
        EXPECT_EQ(r.pointSize, 12);
        EXPECT_EQ(r.FONT_DESCENT, -3);
        EXPECT_EQ(r.LEADING, 2);
        EXPECT_EQ(r.UNDERLINE_THICKNESS, 7);
        EXPECT_EQ(r.RESOLUTION_X, 96u);
        EXPECT_EQ(r.RESOLUTION_Y, 120u);
        EXPECT_EQ(r.ITALIC_ANGLE, -1200);
        EXPECT_EQ(r.POINT_SIZE, 120u);
        EXPECT_EQ(r.PIXEL_SIZE, d.PIXEL_SIZE);
    }
    LHandleStream shortStream;
    // Four of the 124 bytes: Read must throw when the stream ends early instead of leaving a
    // half-filled object unnoticed.
    shortStream.WriteInt32(12);
    shortStream.SetPosition(0);
    CFontDimensions r;
    EXPECT_ANY_THROW(r.Read(shortStream));
}

TEST(CFontDimensions, SizeDefaults)
{
    // Tenths that are already set win over whole points: 125 x 96 / 720 = 16.67 gives 17 pixels,
    // where 12 points would give 16. With nothing set, everything stays 0.
    struct Case
    {
        int32_t points, pixels;
        uint32_t decipoints;
        uint32_t wantDecipoints;
        int32_t wantPixels;
    } cases[] = {
        {12, 0, 0, 120, 16},   // from the whole points
        {0, 16, 0, 120, 16},   // from the pixel size
        {12, 0, 125, 125, 17}, // decipoints already set
        {0, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        CFontDimensions d;
        d.SetResolution(96, 0);
        d.pointSize = c.points;
        d.PIXEL_SIZE = c.pixels;
        d.POINT_SIZE = c.decipoints;
        // The call returns the pixel size and fills POINT_SIZE as a side effect, so it has to come
        // before the next check.
        EXPECT_EQ(d.FillSizeDefaults(), c.wantPixels) << c.points << " " << c.pixels;
        EXPECT_EQ(d.POINT_SIZE, c.wantDecipoints) << c.points << " " << c.pixels;
    }
}
