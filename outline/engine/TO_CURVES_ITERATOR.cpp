/*
 * Fits cubics to each run of quadratic pieces and replays them to the receiver, while lines and
 * cubics pass straight through. A run opens at the first QuadTo, gathers its points in fitter, and
 * closes at an end flag or in CloseContour, when the nodes collected in own are walked into the
 * receiver.
 */
#include "outline/engine/TO_CURVES_ITERATOR.h"

#include <cstdlib>

#include "outline/engine/TO_SPLINES_ITERATOR.h"

TO_CURVES_ITERATOR::TO_CURVES_ITERATOR(CONTOUR_ITERATOR* r, const CONTOUR* source) : receiver(r)
{
    if (source != nullptr) {
        mapSize = source->count + 2;
        map = static_cast<int32_t*>(std::malloc(static_cast<size_t>(mapSize) * sizeof(int32_t)));
        if (map == nullptr)
            mapSize = 0; // converts without mapping
        for (int32_t i = 0; i < mapSize; ++i)
            map[i] = -1;
    }
}

TO_CURVES_ITERATOR::~TO_CURVES_ITERATOR() { std::free(map); }

void TO_CURVES_ITERATOR::MapStep()
{
    if (map == nullptr)
        return;
    if (mapCount < mapSize)
        map[mapCount] = mapCount > 0 && mapCount - 1 < mapSize ? map[mapCount - 1] + 1 : 0;
    ++mapCount;
}

void TO_CURVES_ITERATOR::MoveTo(LPOINT p, int32_t mark)
{
    receiver->MoveTo(p, mark);
    contourStart = p;
    MapStep();
}

void TO_CURVES_ITERATOR::QuadTo(const SHORTSPLINE& s, int32_t endFlag)
{
    if (fitting == 0) {
        fitting = 1;
        own.Free();
        own.count = 0;
        writer.Attach(&own);
        runStart = mapCount;
        // Spline coordinates come doubled, so halving restores the outline's units.
        fitter.Start(DivInt(s.start, 2), 0);
    }
    fitter.AddPoint(DivInt(s.control, 2), 0);
    ++mapCount;
    if (endFlag != 0) {
        ++mapCount;
        FinishRun(DivInt(s.end, 2));
    }
}

void TO_CURVES_ITERATOR::FinishRun(LPOINT p)
{
    // The fitter needs its last point before own.count is read below. If the node before the run
    // maps to 4, b is 5, and with three nodes in own the end maps to 5 + 3 - 2 = 6.
    fitter.AddPoint(p, 1);
    if (map != nullptr) {
        const int32_t b = runStart > 0 && runStart - 1 < mapSize ? map[runStart - 1] + 1 : 0;
        for (int32_t i = runStart; i <= mapCount - 2 && i < mapSize; ++i)
            if (i >= 0)
                map[i] = -1;
        if (mapCount - 1 >= 0 && mapCount - 1 < mapSize)
            map[mapCount - 1] = b + (own.count - 2);
    }
    own.Walk(receiver, 0, 1, 0);
    fitting = 0;
}

void TO_CURVES_ITERATOR::CurveTo(const CURVE& c)
{
    receiver->CurveTo(c);
    MapStep();
}

void TO_CURVES_ITERATOR::LineTo(LPOINT p)
{
    receiver->LineTo(p);
    MapStep();
}

void TO_CURVES_ITERATOR::CloseContour()
{
    // A run still open here had no end flag, so it ends at the contour's start point.
    if (fitting != 0)
        FinishRun(contourStart);
    receiver->CloseContour();
}

void TO_CURVES_ITERATOR::End()
{
    receiver->End();
    FinishNodeMap(map, mapSize, mapCount);
}
