/*
 * Rewrites a walk so that its cubics reach the receiver as quadratic pieces, and appends converted
 * points to contours with one or more masters. CurveTo runs each cubic through a fresh
 * TO_SPLINES_HELPER, whose AddPoint turns on-curve and off-curve points into LineTo and QuadTo
 * calls. Given a source contour, the iterator also maps source nodes to output numbers, and End
 * fills the last entries.
 */
#include "outline/engine/TO_SPLINES_ITERATOR.h"

#include <cstdlib>

#include "outline/engine/CONTOUR.h"

namespace {

void AppendSame(CONTOUR* target, LPOINT p, int32_t onCurve)
{
    if (target == nullptr || target->masters < 1 || target->masters * 4 > NODEBUF::kRoom)
        return;
    SPOINT row[NODEBUF::kRoom / 4];
    for (int32_t m = 0; m < target->masters; ++m)
        row[m] = SPOINT::Make(p.x, p.y);
    NODEBUF node;
    node.Set(target->masters, onCurve ? NODE_LINE : NODE_QCURVE, row);
    target->AppendNode(node.bytes);
}

} // namespace

void TO_SPLINES_HELPER::StartCurve(const CURVE& c)
{
    firstPoint = 1;
    pending = 0;
    last = c.start;
    AddPoint(c.start, 1);
    firstPoint = 0;
    counter = 1;
}

// An off-curve point waits in spline until the next point tells where its piece ends. Coordinates
// go out doubled, so the midpoint of two controls is their plain sum. From (0,0) with controls
// (0,30) and (50,80), the first piece goes out as (0,0), (0,60), (50,110) with flag 0, its joint
// being (25,55).
void TO_SPLINES_HELPER::AddPoint(LPOINT p, int32_t onCurve)
{
    if (pending != 0) {
        if (onCurve != 0) {
            spline.end = MulInt(p, 2);
            spline.control = MulInt(spline.control, 2);
            receiver->QuadTo(spline, 1);
            ++counter;
            pending = 0;
            previous = p;
        } else {
            const LPOINT end = Add(spline.control, p);
            spline.end = end;
            spline.control = MulInt(spline.control, 2);
            receiver->QuadTo(spline, 0);
            ++counter;
            spline.start = end;
            spline.control = p;
            previous = end;
        }
        return;
    }
    if (onCurve != 0) {
        // The first point after StartCurve is the curve's own start, so it is remembered but not
        // sent as a line.
        if (firstPoint == 0) {
            receiver->LineTo(p);
            ++counter;
        }
        firstPoint = 0;
        previous = p;
        return;
    }
    spline.start = MulInt(previous, 2);
    spline.control = p;
    pending = 1;
    previous = p;
}

void CURVE_TO_BSPLINE::AddPoint(LPOINT p, int32_t onCurve) { AppendSame(target, p, onCurve); }

void TO_BSPLINE_MM::AddPoint(LPOINT p, int32_t onCurve) { AppendSame(target, p, onCurve); }

void TO_BSPLINE_MM::AddPoints(const LPOINT* points, int32_t onCurve, int32_t count)
{
    if (target == nullptr || target->masters < 1 || target->masters * 4 > NODEBUF::kRoom)
        return;
    SPOINT row[NODEBUF::kRoom / 4];
    for (int32_t m = 0; m < target->masters; ++m) {
        // Masters beyond count repeat the last given point, so count must be at least 1.
        const LPOINT p = points[m < count ? m : count - 1];
        row[m] = SPOINT::Make(p.x, p.y);
    }
    NODEBUF node;
    node.Set(target->masters, onCurve ? NODE_LINE : NODE_QCURVE, row);
    target->AppendNode(node.bytes);
}

void FinishNodeMap(int32_t* map, int32_t size, int32_t& count)
{
    if (map == nullptr)
        return;
    auto set = [&](int32_t i, int32_t v) {
        if (i >= 0 && i < size)
            map[i] = v;
    };
    if (count > 0) {
        // The index is clamped because a walk may take more steps than the map holds. With three
        // entries ending in 7, entries 3 and 4 become 8 and 9; the constructors reserve two extra
        // slots for them.
        const int32_t last = map[count - 1 < size ? count - 1 : size - 1];
        set(count, last + 1);
        set(count + 1, last + 2);
        count += 2;
    } else {
        set(0, 0);
        set(1, 1);
    }
}

TO_SPLINES_ITERATOR::TO_SPLINES_ITERATOR(CONTOUR_ITERATOR* r, const CONTOUR* source) : receiver(r)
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

TO_SPLINES_ITERATOR::~TO_SPLINES_ITERATOR() { std::free(map); }

void TO_SPLINES_ITERATOR::MapStep()
{
    if (map != nullptr) {
        SetEntry(mapCount, outputCount);
        ++mapCount;
    }
    ++outputCount;
}

void TO_SPLINES_ITERATOR::Begin()
{
    receiver->Begin();
    outputCount = 0;
    lastKind = 0x11;
}

void TO_SPLINES_ITERATOR::MoveTo(LPOINT p, int32_t mark)
{
    receiver->MoveTo(p, mark);
    startPoint = currentPoint = p;
    contourMark = static_cast<int16_t>(mark);
    lastKind = 0x11;
    moveEntry = outputCount;
    MapStep();
}

void TO_SPLINES_ITERATOR::QuadTo(const SHORTSPLINE& s, int32_t endFlag)
{
    receiver->QuadTo(s, endFlag);
    currentPoint = DivInt(s.end, 2);
    // 0x41 marks a piece ending on an implied midpoint, which CloseContour does not take for a
    // closing node.
    lastKind = endFlag != 0 ? 0x01 : 0x41;
    MapStep();
}

void TO_SPLINES_ITERATOR::LineTo(LPOINT p)
{
    receiver->LineTo(p);
    currentPoint = p;
    lastKind = 0x01;
    MapStep();
}

void TO_SPLINES_ITERATOR::CurveTo(const CURVE& c)
{
    TO_SPLINES_HELPER helper(receiver);
    helper.StartCurve(c);
    helper.CurveTo(c);
    currentPoint = c.end;
    lastKind = 0x01;
    if (map != nullptr) {
        // For a single run of two quadratics counter reaches 3, two controls and an end node: with
        // outputCount 5 the cubic's end maps to 5 + 3 - 1 = 7.
        SetEntry(mapCount, outputCount + helper.counter - 1);
        ++mapCount;
    }
    outputCount += helper.counter;
}

void TO_SPLINES_ITERATOR::CloseContour()
{
    receiver->CloseContour();
    // A last node lying on the start point shares the start's number, and its own number is given
    // back. With the move at 0 and the last node at 4, the entry becomes 0 and the next contour
    // starts at 4.
    if (map != nullptr && lastKind == 0x01 && Equals(currentPoint, startPoint) &&
        (static_cast<uint16_t>(contourMark) & kContourMark) == 0) {
        --outputCount;
        if (mapCount > 0)
            SetEntry(mapCount - 1, moveEntry);
    }
}

void TO_SPLINES_ITERATOR::End()
{
    receiver->End();
    FinishNodeMap(map, mapSize, mapCount);
}
