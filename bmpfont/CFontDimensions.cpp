/*
 * Converts between a font's point size, pixel size and resolution, and keeps its font-wide metrics
 * scaled, defaulted and stored. The whole-point size and its tenths are separate fields, and the
 * em conversions prefer the tenths. The size setters compute from the vertical resolution already
 * stored, so a new resolution has to be set before the size. In the filling methods a zero metric
 * means "not set" and other values are kept. Property lines reach the members through a name
 * table, while the binary form relies on field order alone.
 */
#include "bmpfont/CFontDimensions.h"

#include "bmpfont/CPropertiesList.h"
#include "core/LStream.h"
#include "core/Rounding.h"

#include <cstring>

namespace
{
// Divisors of zero (a record without resolution or size) give 0, not a
// division by zero or an undefined conversion.
int32_t R(double x)
{
    // The test is negated so that NaN, which fails both comparisons, also ends up as 0.
    if (!(x >= -2147483648.0 && x <= 2147483647.0))
        return 0;
    return RoundHalfDownToInt(x);
}

// Keeps the low 16 bits and extends their sign, so a computed size wraps as a 16-bit field would:
// 40000 becomes -25536.
int32_t As16(int32_t v) { return static_cast<int16_t>(static_cast<uint16_t>(v & 0xFFFF)); }


// Read and write order of the property lines.
int32_t* MemberOf(CFontDimensions& d, const char* name)
{
    struct Entry
    {
        const char* name;
        // The getters return void* because the table mixes int32_t and uint32_t members. MemberOf
        // hands them all out as int32_t*, which C++ allows for the signed and unsigned forms of
        // one type.
        void* (*get)(CFontDimensions&);
    };
// The property name is made from the member's own identifier, so renaming a member also changes
// the property it reads and writes.
#define PM_DIM(field) \
    { #field, [](CFontDimensions& x) -> void* { return &x.field; } }
    static const Entry kEntries[] = {
        PM_DIM(PIXEL_SIZE), PM_DIM(POINT_SIZE), PM_DIM(FONT_ASCENT), PM_DIM(FONT_DESCENT),
        PM_DIM(RESOLUTION_X), PM_DIM(RESOLUTION_Y), PM_DIM(AVERAGE_WIDTH), PM_DIM(QUAD_WIDTH),
        PM_DIM(MIN_SPACE), PM_DIM(NORM_SPACE), PM_DIM(MAX_SPACE), PM_DIM(END_SPACE),
        PM_DIM(SUPERSCRIPT_X), PM_DIM(SUPERSCRIPT_Y), PM_DIM(SUBSCRIPT_X), PM_DIM(SUBSCRIPT_Y),
        PM_DIM(UNDERLINE_POSITION), PM_DIM(UNDERLINE_THICKNESS), PM_DIM(STRIKEOUT_ASCENT),
        PM_DIM(STRIKEOUT_DESCENT), PM_DIM(ITALIC_ANGLE), PM_DIM(X_HEIGHT), PM_DIM(AVG_CAPITAL_WIDTH),
        PM_DIM(AVG_LOWERCASE_WIDTH), PM_DIM(CAP_HEIGHT), PM_DIM(SUPERSCRIPT_SIZE), PM_DIM(FIGURE_WIDTH),
        PM_DIM(SUBSCRIPT_SIZE), PM_DIM(SMALL_CAP_SIZE), PM_DIM(LEADING),
    };
#undef PM_DIM
    // The match is exact and case-sensitive. The name must not be null, since strcmp reads it.
    for (const auto& e : kEntries)
        if (std::strcmp(e.name, name) == 0)
            return static_cast<int32_t*>(e.get(d));
    return nullptr;
}

// Each name here must also be in kEntries, because WriteProperties dereferences the result of
// MemberOf without testing it.
const char* const kWriteOrder[] = {
    "PIXEL_SIZE", "POINT_SIZE", "FONT_ASCENT", "FONT_DESCENT", "RESOLUTION_X", "RESOLUTION_Y",
    "AVERAGE_WIDTH", "QUAD_WIDTH", "MIN_SPACE", "NORM_SPACE", "MAX_SPACE", "END_SPACE",
    "SUPERSCRIPT_X", "SUPERSCRIPT_Y", "SUBSCRIPT_X", "SUBSCRIPT_Y", "UNDERLINE_POSITION",
    "UNDERLINE_THICKNESS", "STRIKEOUT_ASCENT", "STRIKEOUT_DESCENT", "ITALIC_ANGLE", "X_HEIGHT",
    "AVG_CAPITAL_WIDTH", "AVG_LOWERCASE_WIDTH", "CAP_HEIGHT", "SUPERSCRIPT_SIZE", "FIGURE_WIDTH",
    "SUBSCRIPT_SIZE", "SMALL_CAP_SIZE", "LEADING"};
} // namespace

CFontDimensions::CFontDimensions(CBmpFont* o) : owner(o) {}

int32_t CFontDimensions::Decipoints() const
{
    // The tenths win when positive, so 10.5 points stay 105. With POINT_SIZE 0, a pointSize of 12
    // gives 120.
    return static_cast<int32_t>(POINT_SIZE) > 0 ? static_cast<int32_t>(POINT_SIZE) : pointSize * 10;
}

// -1 leaves an axis as it is, and a y of 0 copies x, so (96, 0) sets 96 x 96. When x is -1, y must
// be positive to count. Sizes already computed are not updated.
void CFontDimensions::SetResolution(int16_t x, int16_t y)
{
    if (x != -1)
    {
        RESOLUTION_X = static_cast<uint32_t>(static_cast<int32_t>(x));
        if (y != -1)
            RESOLUTION_Y = static_cast<uint32_t>(static_cast<int32_t>(y != 0 ? y : x));
    }
    else if (y > 0)
        RESOLUTION_Y = static_cast<uint32_t>(static_cast<int32_t>(y));
}

// Decipoints of -1 keep POINT_SIZE and 0 derives it from the points. At 96 dpi, (12, 0) gives
// POINT_SIZE 120 and 96 * 12 / 72 = 16 pixels. The pixel size follows the whole points even when
// decipoints are given.
void CFontDimensions::SetPointSize(int16_t points, int16_t decipoints)
{
    pointSize = points;
    if (decipoints != -1)
        POINT_SIZE = static_cast<uint32_t>(decipoints != 0 ? static_cast<int32_t>(decipoints) : points * 10);
    PIXEL_SIZE = As16(R(static_cast<double>(RESOLUTION_Y) * points * (1.0 / 72)));
}

// Works back from pixels to points: 16 pixels at 96 dpi are 12 points. Without a vertical
// resolution the point size becomes 0.
void CFontDimensions::SetPixelSize(int16_t pixels, int16_t tenths)
{
    PIXEL_SIZE = pixels;
    double res = static_cast<double>(RESOLUTION_Y);
    pointSize = res > 0 ? R(pixels * 72.0 / res) : 0;
    if (tenths == -1)
        return;
    // A tenths value of 0 derives decipoints from the pixels (16 * 720 / 96 = 120). Otherwise it
    // is the pixel size in tenths, so 165 gives 165 * 72 / 96 = 123.75, stored as 124.
    int32_t v = res > 0 ? (tenths == 0 ? R(pixels * 720.0 / res) : R(tenths * 72.0 / res)) : 0;
    POINT_SIZE = static_cast<uint32_t>(v);
}

// A stored PIXEL_SIZE is returned for both axes. The direction only matters when the size has to
// be computed from pointSize and the resolution of that axis.
int16_t CFontDimensions::GetPixelSize(bool horizontal) const
{
    if (PIXEL_SIZE > 0)
        return static_cast<int16_t>(PIXEL_SIZE);
    double res = static_cast<double>(horizontal ? RESOLUTION_X : RESOLUTION_Y);
    return static_cast<int16_t>(As16(R(res * pointSize * (1.0 / 72))));
}

int32_t CFontDimensions::FillSizeDefaults()
{
    // Decipoints are ten times the whole points (the size in pixels gives them
    // when no point size is set); points x 720 / dpi would mix the units.
    if (POINT_SIZE == 0)
    {
        if (pointSize > 0)
            POINT_SIZE = static_cast<uint32_t>(pointSize * 10);
        else if (PIXEL_SIZE > 0 && RESOLUTION_Y)
            POINT_SIZE = static_cast<uint32_t>(R(PIXEL_SIZE * 720.0 / RESOLUTION_Y));
    }
    // Comes after the decipoints are filled because it derives from them: pointSize 10 at 72 dpi
    // first gives 100, then 72 * 100 / 720 = 10 pixels. With no size set at all the result stays
    // 0.
    if (PIXEL_SIZE == 0)
        PIXEL_SIZE = As16(R(static_cast<double>(RESOLUTION_Y) * POINT_SIZE * (1.0 / 720)));
    return PIXEL_SIZE;
}

void CFontDimensions::SetAscentDescent(int16_t ascent, int16_t descent, int16_t averageWidth)
{
    FONT_ASCENT = ascent;
    // Only unset heights are guessed: an ascent of 14 gives cap height 14 and x-height 10. Ascent
    // and descent themselves are overwritten, and a negative average width keeps the old one.
    if (CAP_HEIGHT == 0)
        CAP_HEIGHT = ascent;
    if (X_HEIGHT == 0)
        X_HEIGHT = ascent * 5 / 7;
    FONT_DESCENT = descent;
    if (averageWidth >= 0)
        AVERAGE_WIDTH = averageWidth;
}

// Puts seven tenths of the height above the baseline and the remainder below. A height of 16 gives
// ascent 11 and y offset -5; taking the descent as the remainder keeps their sum equal to the
// height despite the truncation.
void CFontDimensions::GetDefaultBoundingBox(int16_t box[4], bool apply)
{
    int16_t width = GetPixelSize(true);
    int16_t height = GetPixelSize(false);
    int32_t ascent = static_cast<int32_t>(static_cast<uint16_t>(height)) * 7 / 10;
    box[0] = width;
    box[1] = height;
    box[2] = 0;
    box[3] = static_cast<int16_t>(-(height - ascent));
    if (apply)
    {
        FONT_ASCENT = ascent;
        FONT_DESCENT = height - ascent;
    }
}

// The factors are the new size in pixels over the old, unrounded: going from 12 to 24 points at
// the same resolution gives 2.0 on both axes. False means either that nothing changes or that a
// factor is not positive, as when the old size is 0; sx and sy are set in both cases.
bool CFontDimensions::GetRescaleFactors(int16_t newPoints, int16_t newResX, int16_t newResY, double& sx,
                                        double& sy) const
{
    double ox = static_cast<double>(RESOLUTION_X) * pointSize * (1.0 / 72);
    double oy = static_cast<double>(RESOLUTION_Y) * pointSize * (1.0 / 72);
    sx = ox != 0 ? (newResX * static_cast<double>(newPoints) * (1.0 / 72)) / ox : 0.0;
    sy = oy != 0 ? (newResY * static_cast<double>(newPoints) * (1.0 / 72)) / oy : 0.0;
    if (sx == 1.0 && sy == 1.0)
        return false;
    return sx > 0 && sy > 0;
}

// Widths and x offsets follow sx, heights and y offsets sy. Point size, pixel size, resolution and
// italic angle are not touched, so the caller has to set those itself. Each result is rounded, so
// repeated rescaling adds up rounding errors.
void CFontDimensions::RescaleMetrics(double sx, double sy)
{
    for (int32_t* m : {&AVERAGE_WIDTH, &MIN_SPACE, &NORM_SPACE, &MAX_SPACE, &END_SPACE, &AVG_CAPITAL_WIDTH,
                       &AVG_LOWERCASE_WIDTH, &QUAD_WIDTH, &FIGURE_WIDTH, &SUPERSCRIPT_X, &SUBSCRIPT_X})
        *m = R(*m * sx);
    for (int32_t* m : {&FONT_ASCENT, &FONT_DESCENT, &X_HEIGHT, &CAP_HEIGHT, &LEADING, &SUPERSCRIPT_SIZE,
                       &SUPERSCRIPT_Y, &SUBSCRIPT_SIZE, &SUBSCRIPT_Y, &SMALL_CAP_SIZE, &STRIKEOUT_ASCENT,
                       &STRIKEOUT_DESCENT, &UNDERLINE_POSITION, &UNDERLINE_THICKNESS})
        *m = R(*m * sy);
}

// The em is decipoints * res / 720 pixels, and a unit is a thousandth of it. At 12 points and 96
// dpi the em is 16 pixels, so 8 pixels give 8 * 720000 / (120 * 96) = 500 units. Without a size or
// resolution the result is 0.
int32_t CFontDimensions::PixelsToScalable(double pixels, bool horizontal) const
{
    double d = Decipoints();
    double res = static_cast<double>(horizontal ? RESOLUTION_X : RESOLUTION_Y);
    if (d * res == 0)
        return 0;
    return R(pixels * 720000.0 / (d * res));
}

int32_t CFontDimensions::ScalableToPixels(int32_t units, bool horizontal) const
{
    return R(ScalableToPixelsReal(units, horizontal));
}

double CFontDimensions::ScalableToPixelsReal(int32_t units, bool horizontal) const
{
    double res = static_cast<double>(horizontal ? RESOLUTION_X : RESOLUTION_Y);
    return units * res * Decipoints() * (1.0 / 720000);
}

void CFontDimensions::FillDefaultsFrom(const Measures& m)
{
    // The measured cap height only serves the calculations below; CAP_HEIGHT itself stays 0.
    int32_t c = CAP_HEIGHT != 0 ? CAP_HEIGHT : m.capHeight;
    // The normal space must be settled first, since the other three derive from it: 4 gives
    // minimum 3, maximum 6 and end space 4.
    if (NORM_SPACE == 0)
        NORM_SPACE = m.spaceWidth;
    if (MIN_SPACE == 0)
        MIN_SPACE = R(0.75 * NORM_SPACE);
    if (MAX_SPACE == 0)
        MAX_SPACE = R(1.5 * NORM_SPACE);
    if (END_SPACE == 0)
        END_SPACE = NORM_SPACE;
    if (AVG_CAPITAL_WIDTH == 0)
        AVG_CAPITAL_WIDTH = m.capitalWidth;
    if (AVG_LOWERCASE_WIDTH == 0)
        AVG_LOWERCASE_WIDTH = m.lowercaseWidth;
    if (FIGURE_WIDTH == 0)
        FIGURE_WIDTH = m.figureWidth;
    for (int32_t* v : {&SUPERSCRIPT_Y, &SUPERSCRIPT_X, &SUBSCRIPT_X, &SUBSCRIPT_Y})
        if (*v == 0)
            *v = R(0.4 * c);
    if (SUPERSCRIPT_SIZE == 0)
        SUPERSCRIPT_SIZE = R(0.6 * PIXEL_SIZE);
    if (SUBSCRIPT_SIZE == 0)
        SUBSCRIPT_SIZE = R(0.6 * PIXEL_SIZE);
    // Small capitals reach a third of the way from x-height to cap height. With heights 9 and 12
    // that is 10, and 10 / 12 of 16 pixels rounds to 13. The test on c avoids dividing by zero.
    if (SMALL_CAP_SIZE == 0 && c != 0)
    {
        int32_t x = X_HEIGHT;
        SMALL_CAP_SIZE = R((x + (c - x) / 3) / static_cast<double>(c) * PIXEL_SIZE);
    }
    if (UNDERLINE_POSITION == 0)
        UNDERLINE_POSITION = FONT_DESCENT / 2;
}

// Returns 1 when the name is one of the metrics and 0 otherwise. Setting POINT_SIZE this way does
// not change pointSize.
int32_t CFontDimensions::ParseProperty(const char* name, const char* value)
{
    if (!name)
        return 0;
    int32_t* m = MemberOf(*this, name);
    if (!m)
        return 0;
    *m = ParseIntValue(value);
    return 1;
}

void CFontDimensions::WriteProperties(CPropertiesList& list) const
{
    // MemberOf needs a writable object, but the values are only read here.
    CFontDimensions& self = const_cast<CFontDimensions&>(*this);
    for (const char* name : kWriteOrder)
    {
        // BDF fonts for X need ascent and descent, so these two get the opposite flag from the
        // other metrics.
        bool always = std::strcmp(name, "FONT_ASCENT") == 0 || std::strcmp(name, "FONT_DESCENT") == 0;
        WriteIntProperty(list, name, *MemberOf(self, name), !always);
    }
}

// The record has no field names or tags, so its order is the format. Any change here must be made
// in Read as well.
void CFontDimensions::Write(LStream& stream) const
{
    stream.WriteInt32(pointSize);
    CFontDimensions& self = const_cast<CFontDimensions&>(*this);
    for (int32_t* m : {&self.FONT_ASCENT, &self.FONT_DESCENT, &self.X_HEIGHT, &self.CAP_HEIGHT, &self.LEADING,
                       &self.AVERAGE_WIDTH, &self.MIN_SPACE, &self.NORM_SPACE, &self.MAX_SPACE, &self.END_SPACE,
                       &self.AVG_CAPITAL_WIDTH, &self.AVG_LOWERCASE_WIDTH, &self.QUAD_WIDTH, &self.FIGURE_WIDTH,
                       &self.SUPERSCRIPT_SIZE, &self.SUPERSCRIPT_X, &self.SUPERSCRIPT_Y, &self.SUBSCRIPT_SIZE,
                       &self.SUBSCRIPT_X, &self.SUBSCRIPT_Y, &self.SMALL_CAP_SIZE, &self.STRIKEOUT_ASCENT,
                       &self.STRIKEOUT_DESCENT, &self.UNDERLINE_POSITION, &self.UNDERLINE_THICKNESS})
        stream.WriteInt32(*m);
    stream.WriteUInt32(RESOLUTION_X);
    stream.WriteUInt32(RESOLUTION_Y);
    stream.WriteInt32(ITALIC_ANGLE);
    stream.WriteUInt32(POINT_SIZE);
    stream.WriteInt32(PIXEL_SIZE);
}

// Takes the fields in exactly the order of Write. The owner is not part of the record and stays as
// it was.
void CFontDimensions::Read(LStream& stream)
{
    stream.ReadInt32(pointSize);
    for (int32_t* m : {&FONT_ASCENT, &FONT_DESCENT, &X_HEIGHT, &CAP_HEIGHT, &LEADING, &AVERAGE_WIDTH, &MIN_SPACE,
                       &NORM_SPACE, &MAX_SPACE, &END_SPACE, &AVG_CAPITAL_WIDTH, &AVG_LOWERCASE_WIDTH, &QUAD_WIDTH,
                       &FIGURE_WIDTH, &SUPERSCRIPT_SIZE, &SUPERSCRIPT_X, &SUPERSCRIPT_Y, &SUBSCRIPT_SIZE,
                       &SUBSCRIPT_X, &SUBSCRIPT_Y, &SMALL_CAP_SIZE, &STRIKEOUT_ASCENT, &STRIKEOUT_DESCENT,
                       &UNDERLINE_POSITION, &UNDERLINE_THICKNESS})
        stream.ReadInt32(*m);
    stream.ReadUInt32(RESOLUTION_X);
    stream.ReadUInt32(RESOLUTION_Y);
    stream.ReadInt32(ITALIC_ANGLE);
    stream.ReadUInt32(POINT_SIZE);
    stream.ReadInt32(PIXEL_SIZE);
}

int32_t PointsToPixels(int32_t size, int32_t dpi, int32_t decipoints)
{
    // Multiplying as unsigned makes a large product wrap instead of being undefined signed
    // overflow. With the decipoints flag, 120 at 96 dpi gives 11520 / 720 = 16 pixels.
    int32_t product = static_cast<int32_t>(static_cast<uint32_t>(size) * static_cast<uint32_t>(dpi));
    return R(product / (decipoints ? 720.0 : 72.0));
}

int32_t PixelsToPoints(int32_t pixels, int32_t dpi, int32_t decipoints)
{
    if (dpi == 0)
        return 0;
    // 16 pixels at 96 dpi give 12 points, or 120 with the decipoints flag.
    return R((decipoints ? 720.0 : 72.0) * pixels / dpi);
}

int32_t ResolutionForSizes(int32_t pointSize, int32_t pixelSize)
{
    if (pointSize == 0)
        return 0;
    // The product is 64-bit so that it cannot overflow, and the quotient is truncated: 13 pixels
    // at 10 points give 93, not 94.
    return static_cast<int32_t>(static_cast<int64_t>(pixelSize) * 72 / pointSize);
}
