#pragma once
// Engine preferences read by the interactive outline edits; the program's
// preferences copy their values in.
#include <cstdint>

#include "outline/engine/Geometry.h"

struct EDITSETTINGS
{
    // A curve's handles are shown when it and the node before it are selected.
    static bool showSelectedCurveHandles;
    // Ends this close (in units) to a contour's start snap onto it.
    static int32_t snapDistance;
    // Snapping to a point list moves x and y each to the nearest list coordinate.
    static bool separateSnapAxes;
    // Where a duplicated selection goes.
    static SPOINT duplicateOffset;
    // Drags move points freely (off: points within 1 unit, or 2 with the
    // drag option 0x100, of an anchor count as on it).
    static bool freeDrag;
    // Segment drags keep both handles' directions (the drag option 2 inverts it).
    static bool segmentDragKeepsDirections;
    // Projected handle drags turn the opposite handle along.
    static bool alignOppositeHandle;
};
