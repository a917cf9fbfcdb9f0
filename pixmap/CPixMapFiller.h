#pragma once
// Finds and fills 4-connected regions of a pixmap: the fill tool, the magic
// wand, shape separation and spot removal. Marks hold one byte per pixel:
// 0 not a candidate, 1..127 a candidate (127 a full match), bit 7 taken into
// the current region.
#include <cstdint>
#include <vector>

#include "pixmap/PixRect.h"

class CPixMap;

struct FillSegment
{
    int32_t row;
    int32_t first;
    int32_t last;
    int32_t step; // +1 or -1: the row at row + step is to be explored
};

class CPixMapFiller
{
public:
    CPixMapFiller(const CPixMap& pixmap, bool lookForWhite);
    virtual ~CPixMapFiller() = default;

    void ClearMarks();
    void MarkByColor(uint32_t seedValue, int16_t tolerance);
    bool FindNextSeed(int32_t& x, int32_t& y) const;
    // Takes the 4-connected free pixels around (x, y) (pixmap-relative).
    void Fill(int32_t x, int32_t y);
    bool NextRegion(int32_t& x, int32_t& y);
    void ClearRegionMarks();
    void FillFromPoint(PixPoint point, int16_t tolerance);
    void RegionBounds(PixRect& out) const;
    void PaintRegion(CPixMap& target, uint32_t value) const;
    void EraseRegion(CPixMap& target) const;
    bool RegionToPixMap(CPixMap& target, bool merge, bool keep) const;

    int32_t RegionCount() const { return m_regionCount; }
    const PixRect& RegionRect() const { return m_regionRect; } // pixmap-relative
    uint8_t Mark(int32_t x, int32_t y) const { return m_marks[static_cast<size_t>(y) * m_width + x]; }
    // The deepest the segment stack went during the last fill.
    size_t StackHighWater() const { return m_highWater; }

private:
    bool IsFree(int32_t x, int32_t y) const
    {
        const uint8_t m = m_marks[static_cast<size_t>(y) * m_width + x];
        return m != 0 && (m & 0x80) == 0;
    }
    void Take(int32_t x, int32_t y);
    void Push(int32_t row, int32_t first, int32_t last, int32_t step);

    const CPixMap& m_pixmap;
    PixRect m_bounds;
    bool m_marksValid = false;
    int32_t m_width, m_height;
    std::vector<uint8_t> m_marks;
    std::vector<uint32_t> m_row;
    int32_t m_regionCount = 0;
    PixRect m_regionRect;
    bool m_lookForWhite;
    std::vector<FillSegment> m_stack; // grows as needed: no segment is ever dropped
    size_t m_highWater = 0;
};

// Shape separation into a vector (the sink form is CPixMap::SplitIntoShapes):
// appends one new pixmap per region of at least minimum pixels; answers the
// vector's size afterwards. The caller deletes the pixmaps.
int SplitIntoShapes(const CPixMap& pixmap, uint32_t minimum, int depth, std::vector<CPixMap*>& out);
