#pragma once
// Follows the exact pixel edges of a 1-bit bitmap (rows from the top, most
// significant bit leftmost, set bits are shape pixels) and emits every outline
// as a closed staircase of corner points.
#include <cstdint>

class COutlineContour;

// One edge on the pixel-corner lattice; used only inside the tracer.
struct SPixelEdge
{
    int16_t line = 0; // y of a horizontal edge, x of a vertical one
    int16_t from = 0;
    int16_t to = 0;   // -1 once used
    int16_t alt = -1; // a second edge from the same start, -1 when none
};

// Largest width or height the 16-bit edge records can carry.
constexpr int32_t kMaxTraceExtent = 32766;

// Index of the first set bit after p in the row (p = -1 starts at 0), or -1.
int32_t FindNextSetBit(int32_t p, const uint8_t* row, int32_t width);
bool CompareEdgeStarts(const SPixelEdge& a, const SPixelEdge& b);

class CPixelTracer
{
public:
    CPixelTracer(const uint8_t* data, int32_t width, int32_t height, int32_t rowBytes)
        : fData(data), fWidth(width), fHeight(height), fRowBytes(rowBytes)
    {
    }
    virtual ~CPixelTracer() = default;
    virtual void MoveTo(int32_t x, int32_t y) = 0;
    virtual void LineTo(int32_t x, int32_t y) = 0;
    virtual void Reserve(int32_t n) = 0;

    // Emits every outline; a lattice point (x, y) becomes
    // (round(sx * (x + ox)), round(sy * (y + oy))). A bitmap the records
    // cannot carry (no data, too few row bytes, an extent over
    // kMaxTraceExtent) emits nothing.
    void Trace(double sx, double sy, int16_t ox, int16_t oy);

protected:
    int32_t CollectEdges(SPixelEdge* edges, bool horizontal) const;
    void JoinEdges(SPixelEdge* h, int32_t hCount, SPixelEdge* v, int32_t vCount, double sx, double sy, int16_t ox,
                   int16_t oy);

    const uint8_t* fData;
    int32_t fWidth;
    int32_t fHeight;
    int32_t fRowBytes;
};

// Appends the outlines to a contour as move and line items.
class COCPixelTracer : public CPixelTracer
{
public:
    COCPixelTracer(COutlineContour* target, const uint8_t* data, int32_t width, int32_t height, int32_t rowBytes)
        : CPixelTracer(data, width, height, rowBytes), fTarget(target)
    {
    }
    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void Reserve(int32_t n) override;

private:
    COutlineContour* fTarget;
};
