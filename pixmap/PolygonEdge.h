#pragma once
// Edge record of the scan-line polygon fill.
#include <cstdint>

#include "pixmap/PixRect.h"

struct PolygonEdge
{
    PolygonEdge* next = nullptr;
    int64_t remaining = 0; // rows left
    int64_t x = 0;
    int32_t top = 0;
    int64_t error = 0;
    int64_t remainder = 0; // |dx| mod dy
    int64_t dy = 0;        // 64 bits: the rows between two 32-bit points
    int64_t step = 0;      // |dx| / dy with the sign of dx
    int32_t xSign = 1;
    int32_t winding = 1;
};

// Adds the edge a-b to the list (sorted by top row, then x); horizontal edges
// are skipped. Answers the next free edge record.
PolygonEdge* AddPolygonEdge(PixPoint a, PixPoint b, PolygonEdge* freeEdge, PolygonEdge* list);
