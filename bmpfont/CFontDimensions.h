#pragma once
// A bitmap font's size, resolution and thirty font-wide metrics (named like
// the BDF properties), with the conversions between points, pixels, dots per
// inch and units of 1/1000 em.
#include <cstdint>

class CBmpFont;
class CPropertiesList;
class LStream;

class CFontDimensions
{
public:
    explicit CFontDimensions(CBmpFont* owner = nullptr);
    CFontDimensions(const CFontDimensions& other) = default;
    CFontDimensions& operator=(const CFontDimensions& other) = default;
    virtual ~CFontDimensions() = default;

    void Assign(const CFontDimensions& other) { *this = other; }

    void SetResolution(int16_t x, int16_t y);
    void SetPointSize(int16_t points, int16_t decipoints);
    void SetPixelSize(int16_t pixels, int16_t tenths);
    int16_t GetPixelSize(bool horizontal) const;
    int32_t FillSizeDefaults();
    void SetAscentDescent(int16_t ascent, int16_t descent, int16_t averageWidth);
    // box: width, height, x offset, y offset.
    void GetDefaultBoundingBox(int16_t box[4], bool apply);
    bool GetRescaleFactors(int16_t newPoints, int16_t newResX, int16_t newResY, double& sx, double& sy) const;
    void RescaleMetrics(double sx, double sy);
    int32_t PixelsToScalable(double pixels, bool horizontal) const;
    int32_t ScalableToPixels(int32_t units, bool horizontal) const;
    double ScalableToPixelsReal(int32_t units, bool horizontal) const;
    // These measure the owner font's glyphs; nothing happens without an owner.
    void MeasureAscentDescent();
    int32_t UpdateAverageWidth();
    void FillDefaults();
    int32_t ParseProperty(const char* name, const char* value);
    void WriteProperties(CPropertiesList& list) const;
    void Write(LStream& stream) const;
    void Read(LStream& stream);

    CBmpFont* owner = nullptr;
    int32_t pointSize = 0;
    int32_t FONT_ASCENT = 0;
    int32_t FONT_DESCENT = 0;
    int32_t X_HEIGHT = 0;
    int32_t CAP_HEIGHT = 0;
    int32_t LEADING = 0;
    int32_t AVERAGE_WIDTH = 0;
    int32_t MIN_SPACE = 0;
    int32_t NORM_SPACE = 0;
    int32_t MAX_SPACE = 0;
    int32_t END_SPACE = 0;
    int32_t AVG_CAPITAL_WIDTH = 0;
    int32_t AVG_LOWERCASE_WIDTH = 0;
    int32_t QUAD_WIDTH = 0;
    int32_t FIGURE_WIDTH = 0;
    int32_t SUPERSCRIPT_SIZE = 0;
    int32_t SUPERSCRIPT_X = 0;
    int32_t SUPERSCRIPT_Y = 0;
    int32_t SUBSCRIPT_SIZE = 0;
    int32_t SUBSCRIPT_X = 0;
    int32_t SUBSCRIPT_Y = 0;
    int32_t SMALL_CAP_SIZE = 0;
    int32_t STRIKEOUT_ASCENT = 0;
    int32_t STRIKEOUT_DESCENT = 0;
    int32_t UNDERLINE_POSITION = 0;
    int32_t UNDERLINE_THICKNESS = 0;
    uint32_t RESOLUTION_X = 72;
    uint32_t RESOLUTION_Y = 72;
    int32_t ITALIC_ANGLE = 0;
    uint32_t POINT_SIZE = 0;
    int32_t PIXEL_SIZE = 0;

    // Fills the zero metrics from the given measurements (FillDefaults
    // gives it the owner's); capHeight is used when CAP_HEIGHT is 0.
    struct Measures
    {
        int32_t capHeight = 0, spaceWidth = 0, capitalWidth = 0, lowercaseWidth = 0, figureWidth = 0;
    };
    void FillDefaultsFrom(const Measures& m);

private:
    int32_t Decipoints() const;
};

int32_t PointsToPixels(int32_t size, int32_t dpi, int32_t decipoints);
int32_t PixelsToPoints(int32_t pixels, int32_t dpi, int32_t decipoints);
int32_t ResolutionForSizes(int32_t pointSize, int32_t pixelSize);
