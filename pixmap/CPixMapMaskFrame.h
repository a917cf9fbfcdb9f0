#pragma once
// The outline of a 1-bit mask as merged boundary edges: horizontal edges run
// between pixel rows y - 1 and y, vertical ones between columns x - 1 and x,
// with per-line indexes to the first edge of each line. Drawn by the editing
// views as the selection border and kept by selection undo records.
#include <cstdint>
#include <vector>

class CPixMap;
class LStream;

struct MaskFrameEdge
{
    int16_t fixed; // row of a horizontal edge, column of a vertical one
    int16_t start;
    int16_t end; // start < end in a built frame
    bool operator==(const MaskFrameEdge&) const = default;
};

// By fixed coordinate, then by start.
int CompareEdges(const MaskFrameEdge& a, const MaskFrameEdge& b);
// The first set bit after position a (from 0 when a < 0) below n, or -1.
int32_t NextSetBit(const uint8_t* row, int32_t n, int32_t a);

class CPixMapMaskFrame
{
public:
    CPixMapMaskFrame() = default;
    virtual ~CPixMapMaskFrame() { FreeBuffers(); }

    void FreeBuffers();
    // Builds the frame of a mask (depths up to 8; non-zero values are set).
    // Answers the vertical edge count (0 for a mask without ink).
    int32_t Build(const CPixMap& mask);
    // With null outputs, the raw edge count (two per run of ink); otherwise the
    // merged edges and their count, with index[line] = first edge on the line or -1.
    int32_t BuildEdges(const CPixMap& mask, std::vector<MaskFrameEdge>* edges, std::vector<int32_t>* index,
                       bool horizontal) const;

    int16_t WriteToStream(LStream& stream) const;
    // Throws kErrRead or kErrHeaderMismatch (int16_t) for a short or inconsistent form.
    void ReadFromStream(LStream& stream);
    void Offset(int32_t dx, int32_t dy);

    const std::vector<MaskFrameEdge>& Vertical() const { return m_vertical; }
    const std::vector<MaskFrameEdge>& Horizontal() const { return m_horizontal; }
    const std::vector<int32_t>& ColumnIndex() const { return m_columnIndex; }
    const std::vector<int32_t>& RowIndex() const { return m_rowIndex; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }

private:
    std::vector<MaskFrameEdge> m_vertical;
    std::vector<MaskFrameEdge> m_horizontal;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<int32_t> m_columnIndex;
    std::vector<int32_t> m_rowIndex;
};

// The scaling of an image length by a zoom (n x n device pixels per pixel for
// n > 1, one per -n for n < 0) and its inverse.
int32_t ZoomScale(int32_t v, int16_t zoom);
int32_t ZoomUnscale(int32_t v, int16_t zoom);
