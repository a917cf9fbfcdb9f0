#pragma once
// What code that measures, paints or hit-tests an outline looks through:
// which master to read (or a blend), the transform to device units, the
// visible area, and a box collecting the device area touched.
#include <cstdint>

#include "outline/engine/Geometry.h"
#include "outline/engine/MMWEIGHTS.h"
#include "outline/engine/TRANSFORM.h"

class CONTOUR;
class GLYPH;

struct MASTERVIEW
{
    int32_t master = 0;
    const MMWEIGHTS* weights = nullptr;
    const TRANSFORM* scaler = nullptr;
    int32_t flags = 0;
    int16_t option = 0;
    int16_t reserved = 0;
    uint16_t masterMask = 0;
    int32_t showBlend = 0;
    int16_t percent[2] = {100, 100};
    SRECT touched;
    LRECT visible;
    int32_t gridX = 0; // the grid steps points snap to (0: none)
    int32_t gridY = 0;

    // Display flags read here.
    static constexpr int32_t kShowMetrics = 0x800;
    // Whether a selected node also adds the points of the other shown
    // masters (an engine preference, off by default).
    static bool showOtherMasters;

    void Init(int32_t masterIndex, const MMWEIGHTS* w, int32_t viewFlags, const TRANSFORM* t, uint16_t mask,
              int16_t viewOption);

    // The selected master's point, or the blend for master -1 (out unchanged without weights).
    void GetPoint(const SPOINT* row, SPOINT& out) const;
    void GetLongPoint(const LPOINT* row, LPOINT& out) const;
    // For any negative master the blend by the weights, which must be present.
    SPOINT GetPointOrBlend(const SPOINT* row) const;

    int32_t MapX(int32_t x) const { return scaler != nullptr ? scaler->MapX(x) : x; }
    int32_t MapY(int32_t y) const { return scaler != nullptr ? scaler->MapY(y) : y; }
    uint32_t MapValue(uint32_t packed) const { return scaler != nullptr ? scaler->MapSPoint(packed) : packed; }
    LPOINT MapPoint(LPOINT p) const { return scaler != nullptr ? scaler->MapPoint(p) : p; }
    LRECT UnmapRect(const LRECT& device) const;
    // a = the mapped position, the result the mapped position + length (y for direction 1, x for 2).
    int32_t MapSpan(int32_t position, int32_t length, int32_t direction, int32_t& a) const;

    // The node's points for the view (at most 16), slanted and mapped; answers the count.
    int32_t GetNodePoints(const uint8_t* node, SPOINT* out, int32_t masters, double slant) const;
    int32_t GetNodeLongPoints(const uint8_t* node, LPOINT* out, int32_t masters, double slant) const;

    int32_t IsPointNear(uint32_t packed, LPOINT probe, int32_t tolerance) const;
    int32_t IsNear(int32_t coordinate, LPOINT probe, int32_t direction, int32_t tolerance) const;
    // 0 when the position is near, 1 when position + length is, else -1.
    int32_t HitSpan(int32_t position, int32_t length, int32_t coordinate, int32_t direction, int32_t tolerance) const;
    // Device coordinates where a slanted guide crosses the area's sides.
    void LineEnds(int32_t offset, int32_t slope, int32_t out[2], int32_t direction, const LRECT& area) const;

    void ResetTouchedBox() { touched.Reset(); }
    void AddScreenPoint(uint32_t packed) { touched.AddPoint(SPOINT::FromPacked(packed)); }
    void AddNodePoints(uint16_t header, const SPOINT* points);
    int32_t AddSpan(int32_t position, int32_t length, int32_t direction);
    void AddNode(const uint8_t* node, int32_t masters, double slant);
    void AddNodeRange(const CONTOUR& contour, int32_t first, int32_t last);
    // The area of the glyph's selected item (node, segment, guide, stem or
    // anchor); nothing for an item the glyph does not have.
    void AddSelection(const GLYPH& glyph);
};

// Adds node i of the contour to the view's touched box (nothing without a
// view or for an index outside the contour).
void TouchNode(MASTERVIEW* view, const CONTOUR& contour, int32_t i);

// 1 when the node's coordinate (y for direction 1, x for 2) equals the value
// of every tested master (master -1: all); 0 for an off-curve node.
int32_t NodeOnEdges(const uint8_t* node, const int16_t* values, int32_t direction, int32_t masters, int32_t master);
// The least |coordinate − value| over the tested masters; -1 for an off-curve node.
int32_t NodeDistanceToEdges(const uint8_t* node, const int16_t* values, int32_t direction, int32_t masters,
                            int32_t master);
// The bits of the glyph's metric lines near the probe (0 unless the view shows metrics).
int32_t HitMetrics(const GLYPH& glyph, const MASTERVIEW& view, int32_t tolerance, LPOINT probe, int32_t distinguish);

// The nearest of the candidates tried within the tolerance (distances in
// view units); the value stays as it was when none is.
struct NEAREST
{
    int32_t value;
    int64_t distance = INT64_MAX;

    void Try(int32_t candidate, int64_t d, int32_t tolerance)
    {
        if (d <= tolerance && d < distance) {
            value = candidate;
            distance = d;
        }
    }
};
