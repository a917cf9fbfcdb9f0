#pragma once
// The interactive drag of a glyph: the drag record GLYPH::BeginDrag set up
// for the dragged point, handle or segment.
#include <cstdint>

#include "outline/engine/NODEDRAG.h"

struct DRAGSTATE : NODEDRAG
{
    // Applies the drag for the pointer position p (glyph units); out
    // receives the position used.
    void Move(SPOINT& out, MASTERVIEW* view, SPOINT p) { Apply(out, view, p); }
};
