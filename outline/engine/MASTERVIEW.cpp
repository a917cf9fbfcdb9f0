/*
 * Turns outline coordinates into device coordinates for one master or a weighted blend, and uses
 * them for hit tests and for collecting the touched area. Points are read from a node, blended if
 * the master is negative, slanted and finally mapped by the scaler; without a scaler, outline and
 * device units are the same. Init must set the view up first, and the visible area must be set
 * before spans or guides are added, because their boxes reach across it. The Add methods only
 * enlarge the touched box, so it keeps growing until it is reset.
 */
#include "outline/engine/MASTERVIEW.h"

#include <algorithm>
#include <cstdlib>

#include "outline/engine/CONTOUR.h"
#include "outline/engine/CURVE.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHANCHORS.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTDATA.h"

bool MASTERVIEW::showOtherMasters = false;

namespace {

// The local point buffers have this size, and the node readers below clamp their count to it.
constexpr int32_t kMaxViewPoints = 16;

int32_t Coordinate(SPOINT p, int32_t direction) { return direction == 1 ? p.y : p.x; }

} // namespace

// The weights and the transform are kept as pointers, so both must outlive their use by the view.
// The grid steps are not changed here.
void MASTERVIEW::Init(int32_t masterIndex, const MMWEIGHTS* w, int32_t viewFlags, const TRANSFORM* t, uint16_t mask,
                      int16_t viewOption)
{
    master = masterIndex;
    weights = w;
    flags = viewFlags;
    scaler = t;
    masterMask = mask;
    option = viewOption;
    reserved = 0;
    showBlend = 0;
    percent[0] = percent[1] = 100;
    touched.Reset();
    visible.Reset();
}

// The master is not checked against the length of the row, so callers do that first, as RowPoint
// does.
void MASTERVIEW::GetPoint(const SPOINT* row, SPOINT& out) const
{
    if (master >= 0)
        out = row[master];
    else if (weights != nullptr)
        out = weights->BlendPoint(row);
}

void MASTERVIEW::GetLongPoint(const LPOINT* row, LPOINT& out) const
{
    if (master >= 0)
        out = row[master];
    else if (weights != nullptr)
        out = weights->BlendLongPoint(row);
}

// Unlike GetPoint this has a result in every case: a blend without weights falls back to the first
// master's point.
SPOINT MASTERVIEW::GetPointOrBlend(const SPOINT* row) const
{
    if (master >= 0)
        return row[master];
    return weights != nullptr ? weights->BlendPoint(row) : row[0];
}

LRECT MASTERVIEW::UnmapRect(const LRECT& device) const
{
    if (scaler == nullptr)
        return device;
    const LPOINT a = scaler->UnmapPoint(LPOINT{device.xMin, device.yMin});
    const LPOINT b = scaler->UnmapPoint(LPOINT{device.xMax, device.yMax});
    return LRECT::FromPoints(a, b);
}

// The far end is mapped as a position of its own, not as a length, because a transform may also
// shift. If mapping doubles and adds 10, position 5 and length 3 give 20 and 26.
int32_t MASTERVIEW::MapSpan(int32_t position, int32_t length, int32_t direction, int32_t& a) const
{
    if (direction == 1) {
        a = MapY(position);
        return MapY(position + length);
    }
    a = MapX(position);
    return MapX(position + length);
}

int32_t MASTERVIEW::GetNodePoints(const uint8_t* node, SPOINT* out, int32_t masters, double slant) const
{
    for (int32_t m = 0; m < masters && m < kMaxViewPoints; ++m)
        out[m] = SPOINT{};
    const int32_t n = std::min(Node::Points(node), kMaxViewPoints);
    // A master the node lacks, or a blend without weights, counts as no points, so callers must
    // test for 0 before using the output.
    if (master >= masters || (master < 0 && weights == nullptr))
        return 0;
    for (int32_t j = 0; j < n; ++j) {
        if (master >= 0)
            out[j] = Node::GetPoint(node, masters, j, master);
        else {
            // Gathers the same point j from each master, since BlendPoint mixes one row of
            // per-master values at a time.
            SPOINT row[MAXMASTERS];
            for (int32_t m = 0; m < masters && m < MAXMASTERS; ++m)
                row[m] = Node::GetPoint(node, masters, j, m);
            out[j] = weights->BlendPoint(row);
        }
        // The slant is applied in outline units, before mapping: slant 0.25 at y 100 moves x by
        // 25.
        if (slant != 0)
            out[j] = SPOINT::Make(out[j].x + RoundNearestHalfDownToInt(slant * out[j].y), out[j].y);
    }
    if (scaler != nullptr)
        scaler->MapSPoints(out, n);
    return n;
}

// Follows the same steps as GetNodePoints, but slants and maps each point as an LPOINT. The output
// is left untouched when the result is 0.
int32_t MASTERVIEW::GetNodeLongPoints(const uint8_t* node, LPOINT* out, int32_t masters, double slant) const
{
    if (master >= masters || (master < 0 && weights == nullptr))
        return 0;
    const int32_t n = std::min(Node::Points(node), kMaxViewPoints);
    for (int32_t j = 0; j < n; ++j) {
        SPOINT p;
        if (master >= 0)
            p = Node::GetPoint(node, masters, j, master);
        else {
            SPOINT row[MAXMASTERS];
            for (int32_t m = 0; m < masters && m < MAXMASTERS; ++m)
                row[m] = Node::GetPoint(node, masters, j, m);
            p = weights->BlendPoint(row);
        }
        LPOINT l{p.x, p.y};
        if (slant != 0)
            l.x += RoundNearestHalfDownToInt(slant * l.y);
        out[j] = MapPoint(l);
    }
    return n;
}

// The hit area is a square, not a circle: with tolerance 3, an offset of (3, 3) hits and (4, 0)
// misses. The differences are taken in 64 bits so they cannot overflow.
int32_t MASTERVIEW::IsPointNear(uint32_t packed, LPOINT probe, int32_t tolerance) const
{
    const SPOINT p = SPOINT::FromPacked(packed);
    const LPOINT d = MapPoint(LPOINT{p.x, p.y});
    return std::llabs(int64_t{d.x} - probe.x) <= tolerance && std::llabs(int64_t{d.y} - probe.y) <= tolerance ? 1 : 0;
}

// Compares a single axis, so a probe anywhere along the line counts as near.
int32_t MASTERVIEW::IsNear(int32_t coordinate, LPOINT probe, int32_t direction, int32_t tolerance) const
{
    const int64_t mapped = direction == 1 ? MapY(coordinate) : MapX(coordinate);
    const int64_t at = direction == 1 ? probe.y : probe.x;
    return std::llabs(mapped - at) <= tolerance ? 1 : 0;
}

int32_t MASTERVIEW::HitSpan(int32_t position, int32_t length, int32_t coordinate, int32_t direction,
                            int32_t tolerance) const
{
    int32_t a = 0;
    const int32_t b = MapSpan(position, length, direction, a);
    // The start is tested first, so it wins when both ends of a short span are within the
    // tolerance. The coordinate is already in device units.
    if (std::llabs(int64_t{a} - coordinate) <= tolerance)
        return 0;
    if (std::llabs(int64_t{b} - coordinate) <= tolerance)
        return 1;
    return -1;
}

// The slope is in ten-thousandths: 1000 over a run of 500 units gives 50. The area is in outline
// units, the results in device units; without a scaler the output is left unchanged.
void MASTERVIEW::LineEnds(int32_t offset, int32_t slope, int32_t out[2], int32_t direction, const LRECT& area) const
{
    if (scaler == nullptr)
        return;
    // Above scale 1, one outline unit covers more than one device unit, so rounding there would
    // make the line jump; the offset is then computed from mapped distances. The signs in that
    // branch take device y as growing downwards.
    const bool fine = scaler->sx > 1;
    if (direction == 1) {
        const int32_t ends[2] = {area.xMin, area.xMax};
        const int32_t y0 = MapY(offset), x0 = MapX(0);
        for (int32_t i = 0; i < 2; ++i)
            out[i] = fine ? y0 - RoundNearestHalfDownToInt((MapX(ends[i]) - x0) * 0.0001 * slope)
                          : MapY(offset + RoundNearestHalfDownToInt(ends[i] * slope * 0.0001));
    } else {
        const int32_t ends[2] = {area.yMin, area.yMax};
        const int32_t x0 = MapX(offset), y00 = MapY(0);
        for (int32_t i = 0; i < 2; ++i)
            out[i] = fine ? x0 + RoundNearestHalfDownToInt((y00 - MapY(ends[i])) * 0.0001 * slope)
                          : MapX(offset + RoundNearestHalfDownToInt(ends[i] * slope * 0.0001));
    }
}

void MASTERVIEW::AddNodePoints(uint16_t header, const SPOINT* points)
{
    // The low four bits of the header give the number of points, and a node counts as having at
    // least one. The array must hold that many, up to 15.
    const int32_t n = std::max<int32_t>(1, header & 0x0F);
    for (int32_t j = 0; j < n; ++j)
        touched.AddPoint(points[j]);
}

// Marks a band across the whole visible area by adding two opposite corners: for direction 1, the
// left edge at the mapped start and the right edge at the mapped end. Returns the mapped end.
int32_t MASTERVIEW::AddSpan(int32_t position, int32_t length, int32_t direction)
{
    int32_t a = 0;
    const int32_t b = MapSpan(position, length, direction, a);
    if (direction == 1) {
        touched.AddPoint(SPOINT::Make(Wrap16(visible.xMin), a));
        touched.AddPoint(SPOINT::Make(Wrap16(visible.xMax), b));
    } else {
        touched.AddPoint(SPOINT::Make(a, Wrap16(visible.yMin)));
        touched.AddPoint(SPOINT::Make(b, Wrap16(visible.yMax)));
    }
    return b;
}

void MASTERVIEW::AddNode(const uint8_t* node, int32_t masters, double slant)
{
    SPOINT pts[kMaxViewPoints];
    if (GetNodePoints(node, pts, masters, slant) > 0)
        AddNodePoints(Node::Header(node), pts);
    // The view's own master is replaced for each pass because GetNodePoints reads it, and must be
    // put back afterwards. The mask has one bit per master, hence the limit of 16.
    if (showOtherMasters && Node::IsSelected(node) && masters > 1) {
        const int32_t own = master;
        for (int32_t m = 0; m < masters && m < 16; ++m)
            if (m != own && (masterMask & (1u << m)) != 0) {
                master = m;
                if (GetNodePoints(node, pts, masters, slant) > 0)
                    AddNodePoints(Node::Header(node), pts);
            }
        master = own;
    }
    // The blend is added through the same temporary switch, to master -1. It is left out when the
    // view already shows the blend or the weights report a pure master.
    if (showBlend != 0 && weights != nullptr && master >= 0 && weights->IsPureMaster() == 0) {
        const int32_t own = master;
        master = -1;
        if (GetNodePoints(node, pts, masters, slant) > 0)
            AddNodePoints(Node::Header(node), pts);
        master = own;
    }
}

void MASTERVIEW::AddNodeRange(const CONTOUR& contour, int32_t first, int32_t last)
{
    // A range that runs past the end of the contour is split in two. In a contour with nodes 4 to
    // 9, the range 8 to 5 adds 4 to 5 through the inner call and then 8 to 9.
    if (last < first) {
        AddNodeRange(contour, contour.FindContourStart(last), last);
        last = contour.FindContourEnd(first);
    }
    for (int32_t i = first; i <= last; ++i)
        if (const uint8_t* n = contour.GetNode(i))
            AddNode(n, contour.masters, 0);
}

void TouchNode(MASTERVIEW* view, const CONTOUR& contour, int32_t i)
{
    if (view != nullptr && i >= 0 && i < contour.count)
        view->AddNode(contour.GetNode(i), contour.masters, 0);
}

// Fills out with a position and a width for each master, so it needs room for twice the number of
// masters. A negative second is accepted as having no second node; on 0 the output is untouched.
int32_t NODEPAIR::GetCoordinates(const CONTOUR* contour, int16_t* out, int32_t direction) const
{
    if (contour == nullptr || first < 0 || first >= contour->count || second >= contour->count)
        return 0;
    const uint8_t* a = contour->GetNode(first);
    const uint8_t* b = second >= 0 ? contour->GetNode(second) : nullptr;
    for (int32_t m = 0; m < contour->masters; ++m) {
        int32_t position = Coordinate(Node::GetPoint(a, contour->masters, 0, m), direction);
        int32_t width;
        // With a node at 100 and no second node, -2 gives position 100 and width -20, while other
        // negative values give 121 and -21, whose sum is again 100.
        if (b != nullptr)
            width = Coordinate(Node::GetPoint(b, contour->masters, 0, m), direction) - position;
        else if (second == -2)
            width = -20;
        else {
            width = -21;
            position += 21;
        }
        out[2 * m] = Wrap16(position);
        out[2 * m + 1] = Wrap16(width);
    }
    return 1;
}

int32_t NodeOnEdges(const uint8_t* node, const int16_t* values, int32_t direction, int32_t masters, int32_t master)
{
    if (node[0] == NODE_QCURVE)
        return 0;
    // Only the node's first point is compared, and one differing master is enough to reject it.
    for (int32_t m = 0; m < masters; ++m) {
        if (master >= 0 && m != master)
            continue;
        if (Coordinate(Node::GetPoint(node, masters, 0, m), direction) != values[m])
            return 0;
    }
    return 1;
}

int32_t NodeDistanceToEdges(const uint8_t* node, const int16_t* values, int32_t direction, int32_t masters,
                            int32_t master)
{
    if (node[0] == NODE_QCURVE)
        return -1;
    // Distances of 2 and 5 in two masters give 2. The starting value is also the answer when no
    // master is tested, and callers must sort out -1 before looking for a minimum.
    int32_t least = 100000;
    for (int32_t m = 0; m < masters; ++m) {
        if (master >= 0 && m != master)
            continue;
        least = std::min(least, std::abs(Coordinate(Node::GetPoint(node, masters, 0, m), direction) - values[m]));
    }
    return least;
}

int32_t HitMetrics(const GLYPH& glyph, const MASTERVIEW& view, int32_t tolerance, LPOINT probe, int32_t distinguish)
{
    // Advances are stored per master, so a blended view has no metric lines to hit.
    if ((view.flags & MASTERVIEW::kShowMetrics) == 0 || view.master < 0 || view.master >= glyph.masters)
        return 0;
    const GLYPHADVANCE advance = glyph.GetAdvance(view.master);
    const int32_t w = advance.x, h = advance.y, v = glyph.masterValues[view.master];
    auto nearX = [&](int32_t x) { return std::llabs(int64_t{view.MapX(x)} - probe.x) <= tolerance; };
    auto nearY = [&](int32_t y) { return std::llabs(int64_t{view.MapY(y)} - probe.y) <= tolerance; };
    int32_t bits = 0;
    if (nearX(w))
        bits |= 2;
    if (nearX(0))
        bits |= 1;
    // A zero height or master value would put its line on y 0, which is handled separately below.
    if (h != 0 && nearY(h))
        bits |= 8;
    if (v != 0 && nearY(v))
        bits |= 0x10;
    // With distinguish set, a line that coincides with y 0 reports its own bit: h 500 and v 0 give
    // 4 | 0x10 = 0x14. With distinguish 0 the result here is just 4.
    if (nearY(0)) {
        bits |= (h != 0 || distinguish == 0) ? 4 : 8;
        bits |= (v != 0 || distinguish == 0) ? 4 : 0x10;
    }
    return bits;
}

namespace {

// A row of per-master (a, b) items as points.
bool RowPoint(const MASTERVIEW& view, const std::vector<ITEM4A>& rows, int32_t stride, int32_t item, SPOINT& out)
{
    // Items lie one after another with one entry per master: item 2 with stride 4 uses entries 8
    // to 11 and needs at least 12. The stride must also fit the local row.
    if (item < 0 || stride < 1 || static_cast<size_t>(item + 1) * stride > rows.size() || stride > MAXMASTERS)
        return false;
    SPOINT row[MAXMASTERS];
    for (int32_t m = 0; m < stride; ++m) {
        const ITEM4A v = rows[static_cast<size_t>(item * stride + m)];
        row[m] = SPOINT{v.a, v.b};
    }
    if (view.master >= stride)
        return false;
    // The first master's value is the fallback, because GetPoint leaves out unchanged for a blend
    // without weights.
    out = row[0];
    view.GetPoint(row, out);
    return true;
}

} // namespace

// The selected kind decides how the item is found and how its device area is formed. An index that
// no longer fits the glyph adds nothing.
void MASTERVIEW::AddSelection(const GLYPH& glyph)
{
    const int32_t item = glyph.selectedItem;
    // Takes a centre that is already mapped, so the box keeps its size in device units at any
    // scale.
    auto addBox = [this](LPOINT c, int32_t r) {
        touched.AddPoint(SPOINT::Make(c.x - r, c.y - r));
        touched.AddPoint(SPOINT::Make(c.x + r, c.y + r));
    };
    switch (glyph.selectedKind) {
    case 1:
    case 17: {
        const uint8_t* node = glyph.GetNode(item);
        LPOINT pts[kMaxViewPoints];
        // The call within the condition fills pts, and its count then limits the selected point.
        if (node == nullptr || glyph.selectedPoint < 0 ||
            glyph.selectedPoint >= GetNodeLongPoints(node, pts, glyph.masters, 0))
            return;
        addBox(pts[glyph.selectedPoint], 8);
        return;
    }
    case 18: {
        // The segment ending at the node, at its middle.
        const uint8_t* node = glyph.GetNode(item);
        if (node == nullptr)
            return;
        LPOINT own[kMaxViewPoints], before[kMaxViewPoints], after[kMaxViewPoints];
        if (GetNodeLongPoints(node, own, glyph.masters, 0) == 0)
            return;
        const int32_t start = glyph.FindContourStart(item);
        // The first node of a contour is preceded by its last one, which closes the outline.
        const int32_t previous = item == start ? glyph.FindContourEnd(item) : item - 1;
        const uint8_t* prev = glyph.GetNode(previous);
        if (prev == nullptr || GetNodeLongPoints(prev, before, glyph.masters, 0) == 0)
            return;
        LPOINT mid = own[0];
        // A curve node stores its end point first, followed by the two control points.
        if (node[0] == NODE_CURVE) {
            mid = CURVE(before[0], own[1], own[2], own[0]).PointAtRounded(0.5);
        } else if (node[0] == NODE_QCURVE) {
            const int32_t end = glyph.FindContourEnd(item);
            const uint8_t* next = glyph.GetNode(item == end ? start : item + 1);
            if (next == nullptr || GetNodeLongPoints(next, after, glyph.masters, 0) == 0)
                return;
            // An off-curve node is itself the control point, and the segment ends at its
            // neighbours. If a neighbour is off-curve too, the end is the midpoint between them:
            // (0, 0) and (10, 20) give (5, 10).
            LPOINT a = before[0], b = after[0];
            if (prev[0] == NODE_QCURVE)
                a = ScalePointRounded(Add(a, own[0]), 0.5);
            if (next[0] == NODE_QCURVE)
                b = ScalePointRounded(Add(b, own[0]), 0.5);
            mid = Round(SHORTSPLINE(a, own[0], b).PointAt(0.5));
        } else {
            mid = Round(VECTOR{before[0], own[0]}.PointAt(0.5));
        }
        addBox(mid, 6);
        return;
    }
    case 2:
    case 3: {
        SPOINT guide;
        if (glyph.guides == nullptr ||
            !RowPoint(*this, glyph.selectedKind == 2 ? glyph.guides->horizontal : glyph.guides->vertical,
                      glyph.guides->masters, item, guide) ||
            scaler == nullptr)
            return;
        const int32_t direction = glyph.selectedKind == 2 ? 1 : 2;
        int32_t ends[2] = {0, 0};
        // The guide's x is its offset and its y the slope. LineEnds expects outline units, so the
        // visible area is unmapped first.
        LineEnds(guide.x, guide.y, ends, direction, UnmapRect(visible));
        if (direction == 1) {
            touched.AddPoint(SPOINT::Make(visible.xMin, ends[0]));
            touched.AddPoint(SPOINT::Make(visible.xMax, ends[1]));
        } else {
            touched.AddPoint(SPOINT::Make(ends[0], visible.yMin));
            touched.AddPoint(SPOINT::Make(ends[1], visible.yMax));
        }
        return;
    }
    case 4:
    case 5: {
        SPOINT stem;
        if (glyph.hints == nullptr ||
            !RowPoint(*this, glyph.selectedKind == 4 ? glyph.hints->horizontal : glyph.hints->vertical,
                      glyph.hints->masters, item, stem))
            return;
        // The stem's x is its position and its y the width, which is the form AddSpan takes.
        AddSpan(stem.x, stem.y, glyph.selectedKind == 4 ? 1 : 2);
        return;
    }
    case 19: {
        if (glyph.anchors == nullptr || item < 0 || item >= glyph.anchors->AnchorCount())
            return;
        const ANCHOR& a = glyph.anchors->anchors[static_cast<size_t>(item)];
        // The anchor's own x and y stand in when GetLongPoint has nothing to blend with.
        LPOINT p{a.x.value, a.y.value};
        if (master < MAXMASTERS)
            GetLongPoint(a.positions, p);
        // The box is laid out in outline units and mapped afterwards, so unlike the node boxes it
        // scales with the view.
        const LPOINT corners[2] = {{p.x - 5, p.y - 5}, {p.x + 80, p.y + 15}};
        for (LPOINT c : corners) {
            const LPOINT d = MapPoint(c);
            touched.AddPoint(SPOINT::Make(d.x, d.y));
        }
        return;
    }
    default:
        return; // node-pair stems (12, 13) are not kept by this engine's hint lists
    }
}
