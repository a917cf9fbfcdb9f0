#pragma once
// The interactive drag of a glyph: what GLYPH::BeginDrag recorded of the
// dragged node, part and segment parameter on top of the drag record that
// moves the points.
#include <cstdint>

#include "outline/engine/NODEDRAG.h"

class GLYPH;

struct DRAGSTATE : NODEDRAG
{
    GLYPH* glyph = nullptr;
    uint16_t header = 0; // the dragged node's header at the start
    int32_t part = 0;    // 0 the point or segment, 1 and 2 a cubic's handles
    double parameter = 1.0;
    int32_t options = 0;
    int32_t segmentEnd = -1; // -1 none, 0 the start end, 1 the end, 2 both handles

    // Applies the drag for the pointer position p (glyph units); out
    // receives the position used.
    void Move(SPOINT& out, MASTERVIEW* view, SPOINT p) { Apply(out, view, p); }
};
