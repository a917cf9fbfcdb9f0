#pragma once
// The closed polygon of the user interface (polygon selections, lassos, the
// polygon tools) in integer client or image coordinates, with its bounding
// rectangle and area cached.
#include <cstdint>

#include "core/ARRAY.h"
#include "platform/PlatformTypes.h"

class CContour
{
public:
    CContour();
    CContour(const CContour& other);
    CContour& operator=(const CContour& other);
    virtual ~CContour() = default;

    // Forgets the points and both caches (the storage stays).
    virtual void Empty();
    // Moves every point, and the cached bounds unless they are empty.
    virtual void Offset(int32_t dx, int32_t dy);

    // Smallest rectangle holding every point, right and bottom exclusive.
    // Computed once: points written after the first call do not refresh it.
    CRect GetBounds();
    // 1 when p lies inside or on the border, else 0.
    int Contains(CPoint p);
    // Smallest distance from p to any edge (0 with no points).
    int32_t DistanceTo(CPoint p) const;
    // Half the signed shoelace sum; a result of 0 is recomputed every time.
    int32_t GetArea();

    CRect m_bounds;
    int32_t m_area = 0;
    // The last point connects back to the first; callers grow the array and
    // write the points directly.
    ARRAY<CPoint> m_points;
};

// Distance from p to the segment a-b, in whole pixels (truncated).
int32_t DistanceToSegment(CPoint a, CPoint b, CPoint p);
