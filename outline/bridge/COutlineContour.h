#pragma once
// The outline kept with a bitmap glyph: a flat list of points (move, line,
// cubic segment, quadratic off-curve point) in its own integer units, a
// units-per-em scale and one cached grey rendering of itself.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <streambuf>
#include <vector>

#include "pixmap/PixRect.h"

class CPixMap;
class CONTOUR;
class GLYPH;
class LStream;
class CRasterizer;
struct STracingOptions;
struct ThresholdSettings;
struct BYTESTREAM;
struct FT_Outline_;

// Point types of the list.
constexpr uint8_t kOutlineMove = 0;
constexpr uint8_t kOutlineLine = 1;
constexpr uint8_t kOutlineCurve = 2;    // end point, then two control items
constexpr uint8_t kOutlineOffCurve = 3; // quadratic control point

// One item of the point list; 10 bytes in both stored forms.
struct SOutlinePoint
{
    uint8_t type = 0;
    uint8_t reserved = 0;
    int32_t x = 0;
    int32_t y = 0;
};

// The point transform used when segments are read: shear, then scales.
struct SContourTransform
{
    double xScale = 1.0;
    double yScale = 1.0;
    double shear = 0.0;
};

struct SIntPoint
{
    int32_t x = 0;
    int32_t y = 0;
};

SIntPoint TransformPoint(const SContourTransform& t, int32_t x, int32_t y);

// Point functions of TransformPoints: (x, y, parameter pair, centre pair).
using ContourPointFunction = SIntPoint (*)(int32_t x, int32_t y, double p0, double p1, double c0, double c1);
SIntPoint ScalePointAbout(int32_t x, int32_t y, double sx, double sy, double cx, double cy);
SIntPoint ShearPoint(int32_t x, int32_t y, double p0, double p1, double cx, double cy);
SIntPoint OffsetPoint(int32_t x, int32_t y, double dx, double dy, double, double);
SIntPoint RotatePointAbout(int32_t x, int32_t y, double s, double c, double cx, double cy);

// The largest bitmap the smooth tracer takes: its coordinates are 16-bit.
constexpr int32_t kMaxSmoothTraceExtent = 32000;
constexpr int64_t kMaxSmoothTracePixels = int64_t(1) << 28;

// A 1-bit rendering of COutlineContour::RenderOneBit, and the storage kept
// between renderings of many contours.
class COneBitRendering
{
public:
    COneBitRendering();
    ~COneBitRendering();
    COneBitRendering(const COneBitRendering&) = delete;
    COneBitRendering& operator=(const COneBitRendering&) = delete;

    // Rows from the top, most significant bit leftmost; the top-left pixel
    // is at (left, top) in the pixmap's coordinates (y down).
    const uint8_t* Bits() const { return fBits.data(); }
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;

private:
    friend class COutlineContour;
    struct Storage;
    std::unique_ptr<Storage> fStorage;
    std::vector<uint8_t> fBits;
};

class COutlineContour
{
public:
    COutlineContour() = default;
    explicit COutlineContour(double unitsPerEm) : fUnitsPerEm(unitsPerEm) {}
    COutlineContour(const COutlineContour& other);
    // Takes the other's points; the other is left empty.
    COutlineContour(COutlineContour&& other) noexcept;
    COutlineContour& operator=(const COutlineContour&) = delete;
    virtual ~COutlineContour();

    void Assign(const COutlineContour& other);
    void Clear();
    void SetUnitsPerEm(double unitsPerEm);
    double GetUnitsPerEm() const { return fUnitsPerEm; }
    void Reserve(int32_t n);
    void ReleaseRendered() { DropCache(); }

    int32_t GetPointCount() const { return static_cast<int32_t>(fPoints.size()); }
    bool IsEmpty() const { return fPoints.empty(); }
    const std::vector<SOutlinePoint>& Points() const { return fPoints; }

    // Appends one item of the type, or for a curve three items (end, control 1, control 2).
    void AddSegment(int16_t type, const SIntPoint* points);
    // Appends the other's items when both units per em are exactly equal.
    void Append(const COutlineContour& other);
    // Appends n items as they are.
    void AppendPoints(const SOutlinePoint* items, size_t n);
    // Reads the segment at an index through the transform; answers the next index.
    int32_t GetSegment(int32_t index, int16_t& type, SIntPoint points[3], const SContourTransform& t) const;
    bool CountContours(int32_t& contours, int32_t& points) const;
    // Bounds of the segment points (curve controls skipped), right and bottom
    // inclusive; false and (INT_MAX, INT_MAX, 0x80000001, 0x80000001) when empty.
    bool GetBounds(PixRect& rect) const;
    double MeanYNearBaseline(double ppem) const;

    // Stream form: units per em as a raw double, the count (swapped with the
    // stream), then 10 bytes per item. Read throws the stream's read error
    // and changes nothing when the record is cut or malformed.
    void Write(LStream& stream) const;
    void Read(LStream& stream);
    // Byte-stream form: count, units per em x 10000, then type byte, x, y per item.
    void WriteToByteStream(BYTESTREAM& stream) const;
    // False (and an empty contour) for a count the data cannot hold.
    bool ReadFromByteStream(BYTESTREAM& stream);

    void TransformPoints(ContourPointFunction f, double p0, double p1, double c0, double c1);
    void Scale(double sx, double sy, double cx, double cy);
    void Slant(double angle, int32_t baseY);
    void Offset(int32_t dx, int32_t dy);
    void Rotate(double angle, double cx, double cy);
    void Flip(bool flipX, bool flipY, double cx, double cy);
    void FlipInBounds(bool flipX, bool flipY);
    void RotateInBounds(double angle);

    void ToCONTOUR(CONTOUR* target, double targetUnitsPerEm, bool clearFirst) const;
    // Empties the contour, sets its units per em and appends the painted
    // paths of an EPS file (file point p becomes round(p x units per em));
    // a file that fails leaves it empty. Null: stops after emptying.
    void ReadEPS(std::streambuf* file, int32_t unitsPerEm);
    // The contour as EPS text; null when it is empty or the writer fails.
    std::unique_ptr<std::stringstream> WriteEPS() const;
    int32_t SetFromCONTOUR(const GLYPH* glyph, double unitsPerEm);
    void AppendCONTOUR(const CONTOUR* contour, double unitsPerEm);
    COutlineContour* FitIntoRect(double sourcePpem, PixRect cell, double targetPpem, double ox, double oy, bool flipY,
                                 double targetUnitsPerEm) const;

    // Pixel-edge tracing of a 1-bit pixmap: pixel corner (x, y) lands at
    // (round(upm/px * (x + left)), round(+-upm/py * (y + top))), y up when
    // flipY. Other depths, and pixmaps wider or taller than 32766 pixels or
    // with bounds outside 16 bits, leave the contour empty.
    void TraceFromPixMap(const CPixMap& pixmap, int32_t px, int32_t py, double unitsPerEm, bool flipY);
    // Maps a pixmap of any depth to one bit through the threshold, then
    // traces its pixel edges.
    void TraceFromMappedPixMap(const CPixMap& pixmap, int32_t px, int32_t py, double unitsPerEm,
                               const ThresholdSettings& threshold, bool flipY);
    // Replaces the contour by smooth outlines fitted to a pixmap of any depth
    // (mapped to one bit by the options' threshold). Never throws. False when
    // the trace could not run (a pixmap beyond kMaxSmoothTraceExtent pixels
    // across or kMaxSmoothTracePixels in all, or out of memory): the contour
    // is then empty and the caller keeps what it had.
    bool TraceSmooth(const CPixMap& pixmap, int32_t px, int32_t py, double unitsPerEm, const STracingOptions& options,
                     bool flipY);
    // Unites the pixel outlines of a 1-bit pixmap, moved back by (ox, oy)
    // pixels, with a non-empty contour (non-zero rule, outer contours
    // counter-clockwise); an empty contour stays empty. False, with the
    // contour unchanged, when the outlines lie beyond 16-bit coordinates or
    // the overlap remover fails.
    bool MergePixMap(const CPixMap& pixmap, int32_t ox, int32_t oy, int32_t px, int32_t py, bool flipY);

    // Rendering through the rasterisers.
    bool BuildRasterOutline(const SContourTransform& t, FT_Outline_& outline, PixRect& bounds, int32_t grow) const;
    CPixMap* Render(double xs, double ys, double shear, CRasterizer* rasterizer, bool yUp, int32_t grow) const;
    // What Render(xs, ys, 0, black-and-white rasteriser, true, 0) makes,
    // without the pixmap: the bits of the box the scan converter fills (the
    // rest of that pixmap is blank). False where Render answers null.
    bool RenderOneBit(double xs, double ys, COneBitRendering& out) const;
    CPixMap* GetRendered(int32_t ppem, int32_t intensity);

private:
    void DropCache();
    void AppendNodes(const CONTOUR* contour);
    // The counts of the outline record, false when it cannot hold the contour.
    bool RasterOutlineCounts(int32_t& contours, int32_t& points) const;
    // Fills the record, whose arrays have room for the counts, and widens the
    // bounds by its points (26.6).
    void FillRasterOutline(const SContourTransform& t, FT_Outline_& outline, PixRect& bounds) const;
    // Grows the bounds, turns them to pixels and moves the points to their corner.
    void PlaceRasterOutline(const SContourTransform& t, FT_Outline_& outline, PixRect& bounds, int32_t grow) const;

    std::vector<SOutlinePoint> fPoints;
    CPixMap* fRendered = nullptr;
    int32_t fRenderedSize = 0;
    double fUnitsPerEm = 1000.0;
};

// An owning list of contours.
class COutlinesArray
{
public:
    COutlinesArray() = default;
    COutlinesArray(const COutlinesArray& other) { AppendCopies(other); }
    COutlinesArray& operator=(const COutlinesArray&) = delete;
    ~COutlinesArray() { DeleteAll(); }

    void DeleteAll();
    void AppendCopies(const COutlinesArray& other);
    void Assign(const COutlinesArray& other);
    void Append(COutlineContour* contour) { fItems.push_back(contour); }
    int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
    COutlineContour* operator[](int32_t i) const { return fItems[static_cast<size_t>(i)]; }

private:
    std::vector<COutlineContour*> fItems;
};

// Replaces the engine contour by its union with the traced outlines (each a
// contour of its own); answers the overlap remover's code (0 = done).
int32_t MergeWithPolygon(CONTOUR* contour, const CONTOUR& traced);

// Frees the three arrays of an outline record built by BuildRasterOutline.
void FreeRasterOutline(FT_Outline_& outline);
