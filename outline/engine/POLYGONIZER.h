#pragma once
// Turns one master of an outline, seen through a view, into plain polygons
// for filling: lines as points, cubics flattened, quadratic runs converted to
// cubics and flattened, curves that cannot be seen cut to their end point.
#include <cstdint>
#include <vector>

#include "outline/engine/CURVE.h"
#include "outline/engine/Geometry.h"

class CONTOUR;
class GLYPH;
struct MASTERVIEW;

// Decides from a curve's control box whether it is flattened (non-zero).
using CurveFilter = int32_t (*)(const LRECT& box, void* argument);

class POLYGONIZER
{
public:
    // Flags.
    static constexpr int16_t kSkipMarked = 0x0001;   // contours with the contour mark (open ones)
    static constexpr int16_t kSkipUnmarked = 0x0002; // contours without it
    static constexpr int16_t kKeepSinglePoints = 0x4000;
    // Flattens by the controls' distance from the chord (half a unit), not
    // by the midpoint test, which passes S-shaped curves unsplit.
    static constexpr int16_t kAdaptive = 0x8000;
    // Whether the two skip flags are honoured (an engine preference, on by default).
    static bool honourContourMarks;

    static constexpr int32_t kMaxContours = 2047;
    static constexpr int32_t kGrowPoints = 2048;

    POLYGONIZER(const CONTOUR* outline, const MASTERVIEW* view, const LRECT* clip, int32_t* totalOut, double slant,
                int16_t flags, CurveFilter filter = nullptr, void* filterArgument = nullptr);

    // With several contours their number (sizes filled); with one its point
    // count (sizes empty); -1 for a missing or empty outline or when no
    // point was made.
    int32_t Run(std::vector<LPOINT>& points, std::vector<int32_t>& sizes);

    int32_t AddPoint(int32_t x, int32_t y);
    int32_t AddPacked(uint32_t packed);
    static void AddPointCallback(int32_t x, int32_t y, void* polygonizer);
    void AddCurve(const CURVE& c);
    void AddQuadratic(LPOINT p0, LPOINT q, LPOINT p2);

private:
    const CONTOUR* outline;
    const MASTERVIEW* view;
    const LRECT* clip;
    int32_t* totalOut;
    double slant;
    int16_t flags;
    CurveFilter filter;
    void* filterArgument;
    int32_t contourPoints = 0;
    std::vector<LPOINT> pts;
    std::vector<int32_t> sizes;

    // Halves until both controls lie within half a unit of the chord.
    void AddAdaptive(DPOINT p0, DPOINT p1, DPOINT p2, DPOINT p3, int32_t depth);
    void FinishContour(bool pending, LPOINT control, LPOINT runStart, LPOINT start, bool marked);
};

// Index of the contour whose polygon passes nearest the point (squared
// distance below 32000), -1 for none.
int32_t FindNearestContour(const CONTOUR& outline, const MASTERVIEW& view, LPOINT point);
