#pragma once
// One separated cell of an image: a rectangle in image pixels with an
// optional 1-bit mask of the glyph, a baseline, an advance width, a size
// measure and the text row it belongs to.
#include <cstdint>

#include "pixmap/PixRect.h"

class CPixMap;
class CPixMapMaskFrame;
class LStream;

// Parts of a cell that HitTest names.
enum ECellPart : int32_t
{
    kCellOutside = 0,
    kCellInside = 1,
    kCellTopLeft = 2,
    kCellTopRight = 3,
    kCellBottomLeft = 4,
    kCellBottomRight = 5,
    kCellBaseline = 6,
    kCellLeftEdge = 7,
    kCellTopEdge = 8,
    kCellRightEdge = 9,
    kCellBottomEdge = 10,
};

class CShapesInfo
{
public:
    // A baseline of 0 means the bottom; a width of 0 or less the rectangle's
    // width (right - left + 1); a scale of 0 or less |baseline - top|. The
    // cell takes the mask.
    CShapesInfo(const PixRect& rect, double baseline = 0, double width = 0, double scale = 0,
                CPixMap* mask = nullptr);
    // Copies the rectangle, metrics and row; the mask is deep-copied when it
    // holds pixels; no mask frame.
    CShapesInfo(const CShapesInfo& other);
    CShapesInfo& operator=(const CShapesInfo&) = delete;
    ~CShapesInfo();

    void Assign(const CShapesInfo& other);
    // Deletes the mask and its frame; answers whether there was a mask.
    bool DropMask();
    // Moves the baseline with the cell when both the top and the bottom
    // change; answers the new width.
    double SetBounds(const PixRect& rect);
    void Offset(int32_t dx, int32_t dy);
    void SetBaseline(double value, bool relative);
    // Takes the union box, the other's mask added to this one, the larger baseline.
    void Merge(const CShapesInfo& other);
    // Shrinks the rectangle to the ink of the image inside it.
    void FitToContent(const CPixMap& image);
    // Makes the mask from the image's pixels inside the cell; 0 when there is no ink.
    int32_t MakeMask(const CPixMap& image);
    // The part of the cell under a point in image pixels at a zoom code (never 0).
    int32_t HitTest(PixPoint point, int32_t zoom) const;

    // The cell record of the separation-info stream, and the short record
    // (row and the three fixed-point numbers) of the settings stream.
    void Write(LStream& stream) const;
    void Read(LStream& stream);
    void WriteInfo(LStream& stream) const;
    void ReadInfo(LStream& stream);

    PixRect GetRect() const { return PixRect{left, top, right, bottom}; }
    bool HasMask() const;

    double baseline = 0;
    double width = 0;
    double scale = 0;
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    CPixMap* mask = nullptr;               // owned
    CPixMapMaskFrame* maskFrame = nullptr; // owned
    int32_t row = 0;
};

// The tolerance of a cell hit test, in image pixels, at a zoom code.
int32_t CellHitTolerance(int32_t zoom);
// A coordinate truncated toward zero and held within the 32-bit range (NaN gives 0).
int32_t TruncatedCoordinate(double value);
