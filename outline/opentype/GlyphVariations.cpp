// gvar: the glyph deltas of a TrueType variable font, evaluated at the
// locations the font's masters stand for, as an instance of the font at
// each location has its points.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"
#include "outline/opentype/OTItemVariations.h"
#include "outline/opentype/OpenTypeImport.h"
#include "outline/opentype/VariationTables.h"
#include "sfnt/TTF.h"
#include "sfnt/glyfTABLE.h"

namespace {

uint16_t Get16(const std::vector<uint8_t>& b, uint32_t at, uint32_t end)
{
    if (uint64_t{at} + 2 > end || uint64_t{at} + 2 > b.size())
        throw OT_EXCEPTION{kOTErrPastEnd};
    return uint16_t((b[at] << 8) | b[at + 1]);
}

uint8_t Get8(const std::vector<uint8_t>& b, uint32_t at, uint32_t end)
{
    if (at >= end || at >= b.size())
        throw OT_EXCEPTION{kOTErrPastEnd};
    return b[at];
}

uint32_t Get32(const std::vector<uint8_t>& b, uint32_t at, uint32_t end)
{
    return (uint32_t(Get16(b, at, end)) << 16) | Get16(b, at + 2, end);
}

// Packed deltas until count are known; runs of zeros, words or bytes.
std::vector<double> ReadPackedDeltas(const std::vector<uint8_t>& b, uint32_t& at, uint32_t end, size_t count)
{
    std::vector<double> out;
    out.reserve(count);
    while (out.size() < count) {
        const uint8_t control = Get8(b, at++, end);
        const uint32_t run = (control & 0x3F) + 1u;
        for (uint32_t i = 0; i < run && out.size() < count; ++i) {
            if (control & 0x80) {
                out.push_back(0.0);
            } else if (control & 0x40) {
                out.push_back(int16_t(Get16(b, at, end)));
                at += 2;
            } else {
                out.push_back(int8_t(Get8(b, at++, end)));
            }
        }
    }
    return out;
}

// One tuple variation of a glyph: its region (per axis start, peak, end)
// and its explicit deltas, by point.
struct TUPLE
{
    std::vector<double> peak, start, end;
    std::vector<double> x, y;
    std::vector<bool> touched;
    bool all = false;
};

// The rounding of instances: halves up.
double RoundHalfUp(double v) { return std::floor(v + 0.5); }

int16_t Clamp16(double v) { return int16_t(std::clamp(v, -32768.0, 32767.0)); }

// Deltas of the untouched points of one contour [first, last] of a
// coordinate, from the touched points around them: the nearer one's delta
// beyond both, else the straight interpolation between them.
void InterpolateUntouched(const std::vector<double>& orig, std::vector<double>& delta, const std::vector<bool>& touched,
                          size_t first, size_t last)
{
    std::vector<size_t> refs;
    for (size_t p = first; p <= last; ++p)
        if (touched[p])
            refs.push_back(p);
    if (refs.empty() || refs.size() == last - first + 1)
        return;
    const size_t n = last - first + 1;
    for (size_t r = 0; r < refs.size(); ++r) {
        const size_t a = refs[r], b = refs[(r + 1) % refs.size()];
        double x1 = orig[a], x2 = orig[b], d1 = delta[a], d2 = delta[b];
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(d1, d2);
        }
        const double scale = x1 == x2 ? 0.0 : (d2 - d1) / (x2 - x1);
        for (size_t p = first + (a - first + 1) % n; p != b; p = first + (p - first + 1) % n) {
            const double c = orig[p];
            if (x1 == x2)
                delta[p] = d1 == d2 ? d1 : 0.0;
            else
                delta[p] = c <= x1 ? d1 : c >= x2 ? d2 : d1 + (c - x1) * scale;
        }
    }
}

// Adds one tuple's deltas at a location to the glyph's sums, point by
// point (the four phantom points last): the explicit deltas scaled by the
// tuple's weight on each axis in turn (axes in tag order), its untouched
// points inferred. tx and ty are scratch.
void AddTupleDeltas(const TUPLE& t, const std::vector<size_t>& axisOrder, const std::vector<double>& location,
                    const std::vector<double>& ox, const std::vector<double>& oy, const std::vector<uint16_t>& ends,
                    std::vector<double>& dx, std::vector<double>& dy, std::vector<double>& tx, std::vector<double>& ty)
{
    const size_t total = ox.size();
    bool copied = false;
    for (size_t a : axisOrder) {
        if (a >= t.peak.size() || t.peak[a] == 0.0)
            continue;
        const double s = AxisScalar(t.start[a], t.peak[a], t.end[a], a < location.size() ? location[a] : 0.0);
        if (s == 0.0)
            return;
        if (s == 1.0)
            continue;
        if (!copied) {
            tx = t.x;
            ty = t.y;
            copied = true;
        }
        for (size_t p = 0; p < total; ++p) {
            tx[p] *= s;
            ty[p] *= s;
        }
    }
    if (!copied) {
        tx = t.x;
        ty = t.y;
    }
    if (!t.all) {
        size_t from = 0;
        for (uint16_t last : ends)
            if (last >= from && last < total) {
                InterpolateUntouched(ox, tx, t.touched, from, last);
                InterpolateUntouched(oy, ty, t.touched, from, last);
                from = size_t(last) + 1;
            }
    }
    for (size_t p = 0; p < total; ++p) {
        dx[p] += tx[p];
        dy[p] += ty[p];
    }
}

} // namespace

std::vector<uint16_t> ReadPackedPointNumbers(const std::vector<uint8_t>& bytes, uint32_t& at, uint32_t end, bool& all)
{
    std::vector<uint16_t> points;
    uint32_t count = Get8(bytes, at++, end);
    all = count == 0;
    if (all)
        return points;
    if (count & 0x80)
        count = ((count & 0x7F) << 8) | Get8(bytes, at++, end);
    uint32_t point = 0;
    while (points.size() < count) {
        const uint8_t control = Get8(bytes, at++, end);
        const uint32_t run = (control & 0x7F) + 1u;
        for (uint32_t i = 0; i < run && points.size() < count; ++i) {
            if (control & 0x80) {
                point += Get16(bytes, at, end);
                at += 2;
            } else {
                point += Get8(bytes, at++, end);
            }
            points.push_back(uint16_t(point));
        }
    }
    return points;
}

int32_t GVAR_TABLE::Read(TTF_FILE* stream)
{
    if (!owner)
        throw OT_EXCEPTION{kOTErrNoOwner};
    TTF_FILE* saved = owner->source;
    if (stream)
        owner->source = stream;
    const bool ok = owner->source && ReadTableBytes(*owner, *this, bytes);
    owner->source = saved;
    if (!ok)
        throw OT_EXCEPTION{owner->source || stream ? kOTErrPastEnd : kOTErrNoSource};
    const uint32_t end = uint32_t(bytes.size());
    version = Get32(bytes, 0, end);
    axisCount = Get16(bytes, 4, end);
    const uint16_t sharedCount = Get16(bytes, 6, end);
    const uint32_t sharedAt = Get32(bytes, 8, end);
    const uint16_t glyphCount = Get16(bytes, 12, end);
    const uint16_t flags = Get16(bytes, 14, end);
    const uint32_t dataAt = Get32(bytes, 16, end);
    glyphData.clear();
    for (uint32_t j = 0; j <= glyphCount; ++j) {
        const uint64_t o = (flags & 1) ? Get32(bytes, 20 + 4 * j, end) : uint64_t{Get16(bytes, 20 + 2 * j, end)} * 2;
        if (dataAt + o > end || (!glyphData.empty() && dataAt + o < glyphData.back()))
            throw OT_EXCEPTION{kOTErrPastEnd};
        glyphData.push_back(uint32_t(dataAt + o));
    }
    if (uint64_t{sharedAt} + 2ull * sharedCount * axisCount > end)
        throw OT_EXCEPTION{kOTErrPastEnd};
    sharedTuples.assign(sharedCount, std::vector<double>(axisCount));
    for (uint32_t t = 0; t < sharedCount; ++t)
        for (uint32_t a = 0; a < axisCount; ++a)
            sharedTuples[t][a] = F2Dot14(Get16(bytes, sharedAt + 2 * (t * axisCount + a), end));
    state = kStateParsed;
    return 0;
}

namespace {

// What ApplyToFont needs of one TrueType glyph: its points in font units
// (the outline's, or a composite's component offsets) with the four phantom
// points after them, its contour ends, and where each of the engine glyph's
// nodes comes from.
struct GLYPHPOINTS
{
    TTGLYPH* tg = nullptr;
    std::vector<double> ox, oy;
    std::vector<uint16_t> ends;
    size_t outlinePoints = 0;   // points of a simple glyph's outline
    size_t componentPoints = 0; // offsets of a composite kept as components
    // Node k of the glyph is point nodeOf[k], or the middle of the two
    // points of its pair when the contour had no on-curve point.
    std::vector<std::pair<int32_t, int32_t>> nodeOf;
    bool outline = false; // the glyph's nodes follow the points
    double leftSide = 0.0, rightSide = 0.0, top = 0.0, bottom = 0.0;
};

// Node k of an outline drawn from these points (contours from their first
// on-curve point) is point map[k], or the middle of the two points of its
// pair when the contour had no on-curve point; empty when the ends do not fit.
std::vector<std::pair<int32_t, int32_t>> NodeMap(const std::vector<TTPoint>& points, const std::vector<uint16_t>& ends)
{
    std::vector<std::pair<int32_t, int32_t>> nodeOf;
    size_t first = 0;
    for (uint16_t last : ends) {
        if (last < first || last >= points.size())
            return {};
        const size_t n = last - first + 1;
        size_t start = n;
        for (size_t k = 0; k < n && start == n; ++k)
            if (points[first + k].flags & kOnCurve)
                start = k;
        if (start == n) {
            nodeOf.push_back({int32_t(last), int32_t(first)});
            start = 0;
        }
        for (size_t k = 0; k < n; ++k) {
            const int32_t p = int32_t(first + (start + k) % n);
            nodeOf.push_back({p, p});
        }
        first = last + 1;
    }
    return nodeOf;
}

GLYPHPOINTS PointsOf(const TTF& ttf, int32_t j, const GLYPH& glyph)
{
    GLYPHPOINTS g;
    g.tg = ttf.GetGlyph(j);
    TTGLYPH* tg = g.tg;
    if (tg && !tg->IsResident() && !tg->IsLoaded() && tg->Load() != 0)
        g.tg = tg = nullptr;
    std::vector<TTPoint> points;
    if (tg && tg->GetKind() == kGlyphSimple) {
        tg->DecodeOutline();
        points = tg->GetPointArray();
        g.ends = tg->GetContourEnds();
    }
    if (tg && tg->GetKind() == kGlyphComposite)
        g.componentPoints = tg->GetComponentCount();
    g.outlinePoints = points.size();
    g.nodeOf = NodeMap(points, g.ends);
    g.outline = g.componentPoints == 0 && int32_t(g.nodeOf.size()) == glyph.count;
    for (const TTPoint& p : points) {
        g.ox.push_back(p.x);
        g.oy.push_back(p.y);
    }
    if (tg) {
        for (const TTComponent& c : tg->GetComponents()) {
            const bool offsets = (c.flags & kArgsAreXY) != 0;
            g.ox.push_back(offsets ? c.argument1 : 0);
            g.oy.push_back(offsets ? c.argument2 : 0);
        }
        // The phantom points: the origin and the advance on the baseline,
        // the vertical origin and advance on the y axis.
        g.leftSide = double(tg->xMin) - tg->leftSideBearing;
        g.rightSide = g.leftSide + tg->advanceWidth;
        if (tg->advanceHeight != 0) {
            g.top = double(tg->topSideBearing) + tg->yMax;
            g.bottom = g.top - tg->advanceHeight;
        }
    }
    g.ox.insert(g.ox.end(), {g.leftSide, g.rightSide, 0.0, 0.0});
    g.oy.insert(g.oy.end(), {0.0, 0.0, g.top, g.bottom});
    return g;
}

// One master's instance points of every glyph, in the font's units before
// any bearing moves them, rounded as an instance file holds them: a simple
// glyph's outline points, a composite's component offsets. A glyph without
// an entry keeps the points its table gives.
using INSTANCEPOINTS = std::vector<std::vector<std::array<double, 2>>>;

// A composite's outline at one master, its components' outlines placed as
// the sfnt library flattens the default (same points in the same order,
// contours of mirrored components reversed), each part at that master.
// The parts visited count down the budget, as the library's do.
class FLATTENER
{
public:
    FLATTENER(const TTF& ttf, const INSTANCEPOINTS& points, uint32_t& budget) : ttf(ttf), points(points), budget(budget)
    {
    }

    bool Flatten(int32_t j, std::vector<std::array<double, 2>>& out, std::vector<TTPoint>& flags,
                 std::vector<uint16_t>& ends, int depth = 0)
    {
        out.clear();
        flags.clear();
        ends.clear();
        if (depth > kMaxComponentDepth || budget == 0)
            return false;
        --budget;
        TTGLYPH* tg = ttf.GetGlyph(j);
        if (!tg || (!tg->IsResident() && !tg->IsLoaded() && tg->GetKind() != kGlyphEmpty && tg->Load() != 0))
            return false;
        const std::vector<std::array<double, 2>>* own =
            size_t(j) < points.size() && !points[size_t(j)].empty() ? &points[size_t(j)] : nullptr;
        if (tg->GetKind() == kGlyphSimple) {
            tg->DecodeOutline();
            flags = tg->GetPointArray();
            ends = tg->GetContourEnds();
            const bool varied = own && own->size() == flags.size();
            for (size_t p = 0; p < flags.size(); ++p)
                out.push_back(varied ? (*own)[p] : std::array<double, 2>{double(flags[p].x), double(flags[p].y)});
            return true;
        }
        if (tg->GetKind() != kGlyphComposite)
            return true;
        const std::vector<TTComponent>& parts = tg->GetComponents();
        std::vector<std::array<double, 2>> cp;
        std::vector<TTPoint> cf;
        std::vector<uint16_t> ce;
        for (size_t k = 0; k < parts.size(); ++k) {
            const TTComponent& c = parts[k];
            TTGLYPH* part = ttf.GetGlyph(c.glyphIndex);
            if (!part || part == tg || !Flatten(c.glyphIndex, cp, cf, ce, depth + 1))
                continue;
            for (auto& [x, y] : cp) {
                if (c.flags & kHaveScale) {
                    x *= c.scale / 16384.0;
                    y *= c.scale / 16384.0;
                }
                if (c.flags & (kHaveXYScale | kHaveTwoByTwo)) {
                    const double nx = x * (c.xscale / 16384.0) + y * (c.scale10 / 16384.0);
                    y = y * (c.yscale / 16384.0) + x * (c.scale01 / 16384.0);
                    x = nx;
                }
            }
            double ox = 0.0, oy = 0.0;
            if (c.flags & kArgsAreXY) {
                const bool varied = own && own->size() == parts.size();
                ox = varied ? (*own)[k][0] : c.argument1;
                oy = varied ? (*own)[k][1] : c.argument2;
            } else if ((c.argument1 || c.argument2) && !out.empty() && uint16_t(c.argument1) < out.size() &&
                       uint16_t(c.argument2) < cp.size()) {
                // The part's point on the composite's point.
                ox = out[uint16_t(c.argument1)][0] - cp[uint16_t(c.argument2)][0];
                oy = out[uint16_t(c.argument1)][1] - cp[uint16_t(c.argument2)][1];
            }
            for (auto& [x, y] : cp) {
                x += ox;
                y += oy;
            }
            if (c.flags & (kHaveScale | kHaveXYScale | kHaveTwoByTwo)) {
                const int32_t det = ((c.yscale * c.xscale) >> 14) - ((c.scale01 * c.scale10) >> 14);
                if (det & 0x8000) {
                    size_t from = 0;
                    for (uint16_t e : ce) {
                        if (e + 1u > cp.size() || e < from)
                            break;
                        std::reverse(cp.begin() + std::ptrdiff_t(from), cp.begin() + e + 1);
                        std::reverse(cf.begin() + std::ptrdiff_t(from), cf.begin() + e + 1);
                        from = e + 1u;
                    }
                }
            }
            if (out.size() + cp.size() > 0xFFFF)
                break;
            const uint16_t base = uint16_t(out.size());
            for (uint16_t e : ce)
                ends.push_back(uint16_t(e + base));
            out.insert(out.end(), cp.begin(), cp.end());
            flags.insert(flags.end(), cf.begin(), cf.end());
        }
        return true;
    }

private:
    const TTF& ttf;
    const INSTANCEPOINTS& points;
    uint32_t& budget;
};

// A composite the reader drew as one outline (nested, rotated or placed by
// points), not as its components.
bool DrawnAsOutline(const GLYPH* glyph, const TTGLYPH* tg)
{
    return glyph && tg && tg->GetKind() == kGlyphComposite && glyph->count > 0 &&
           !(glyph->components && glyph->components->size() == tg->GetComponentCount());
}

// The glyphs below gvar's count whose points the composites drawn as
// outlines are made of, those composites among them, each glyph once.
std::vector<bool> PartsOfOutlineComposites(const FONT& font, const TTF& ttf, int32_t glyphs)
{
    std::vector<bool> parts(size_t(std::max(glyphs, 0)), false);
    std::vector<int32_t> open;
    for (int32_t j = 0; j < glyphs; ++j) {
        TTGLYPH* tg = ttf.GetGlyph(j);
        if (tg && !tg->IsResident() && !tg->IsLoaded() && tg->GetKind() != kGlyphEmpty && tg->Load() != 0)
            continue;
        if (!parts[size_t(j)] && DrawnAsOutline(font.GetGlyph(j), tg)) {
            parts[size_t(j)] = true;
            open.push_back(j);
        }
        while (!open.empty()) {
            TTGLYPH* g = ttf.GetGlyph(open.back());
            open.pop_back();
            if (!g || (!g->IsResident() && !g->IsLoaded() && g->GetKind() != kGlyphEmpty && g->Load() != 0) ||
                g->GetKind() != kGlyphComposite)
                continue;
            for (const TTComponent& c : g->GetComponents())
                if (c.glyphIndex < parts.size() && !parts[c.glyphIndex]) {
                    parts[c.glyphIndex] = true;
                    open.push_back(c.glyphIndex);
                }
        }
    }
    return parts;
}

} // namespace

void GVAR_TABLE::ApplyToFont(FONT& font, const TTF& ttf, const std::vector<OT_VARIATION_AXIS>& axes,
                             const std::vector<std::vector<double>>& locations) const
{
    if (axisCount != axes.size())
        throw OT_EXCEPTION{kOTErrAxisCount};
    const int32_t masters = font.GetMasterCount();
    if (locations.size() != size_t(masters))
        throw OT_EXCEPTION{kOTErrAxisCount};
    // The axes in the order of their tags, as each tuple's weight is applied.
    std::vector<size_t> axisOrder(axes.size());
    for (size_t a = 0; a < axisOrder.size(); ++a)
        axisOrder[a] = a;
    std::stable_sort(axisOrder.begin(), axisOrder.end(), [&](size_t a, size_t b) { return axes[a].tag < axes[b].tag; });
    const int32_t glyphs = std::min<int32_t>(font.GetGlyphCount(), int32_t(glyphData.size()) - 1);
    // Each glyph's origin moves with its left phantom point: by how much
    // (rounded) at each master, for the composites placed by their parts.
    std::vector<std::vector<int32_t>> originShift(size_t(std::max(glyphs, 0)));
    // Each master's instance points, for the composites drawn as outlines,
    // and those composites with their left phantom point at each master.
    std::vector<INSTANCEPOINTS> instancePoints(static_cast<size_t>(masters));
    std::vector<std::pair<int32_t, std::vector<double>>> flattened;
    const std::vector<bool> parts = PartsOfOutlineComposites(font, ttf, glyphs);
    // Simple glyphs first: the composites kept as components need the
    // origins of their parts.
    for (const bool composites : {false, true}) {
        for (int32_t j = 0; j < glyphs; ++j) {
            GLYPH* glyph = font.GetGlyph(j);
            if (!glyph || glyph->masters != masters)
                continue;
            const GLYPHPOINTS g = PointsOf(ttf, j, *glyph);
            if (!g.tg || (g.componentPoints > 0) != composites)
                continue;
            const size_t total = g.ox.size();
            // Headers, then the serialised data: shared points, then per tuple.
            std::vector<TUPLE> tuples;
            // Each master's summed deltas, away from the default (where every
            // delta is 0 and the master keeps the glyph as the outline tables
            // give it). The tuples are added one by one as they are read.
            std::vector<bool> atDefault(size_t(masters), true);
            std::vector<std::vector<double>> sumX(static_cast<size_t>(masters)), sumY(static_cast<size_t>(masters));
            for (size_t m = 0; m < size_t(masters); ++m) {
                const std::vector<double>& location = locations[m];
                atDefault[m] = std::all_of(location.begin(), location.end(), [](double v) { return v == 0.0; });
                if (!atDefault[m]) {
                    sumX[m].assign(total, 0.0);
                    sumY[m].assign(total, 0.0);
                }
            }
            const uint32_t begin = glyphData[size_t(j)], end = glyphData[size_t(j) + 1];
            if (begin < end) {
                const uint16_t word = Get16(bytes, begin, end);
                const uint32_t dataAt = begin + Get16(bytes, begin + 2, end);
                uint32_t at = begin + 4;
                struct HEADER
                {
                    uint16_t size;
                    bool privatePoints;
                };
                std::vector<HEADER> headers;
                for (uint32_t k = 0; k < (word & 0x0FFFu); ++k) {
                    TUPLE t;
                    const uint16_t size = Get16(bytes, at, end);
                    const uint16_t index = Get16(bytes, at + 2, end);
                    at += 4;
                    if (index & 0x8000) {
                        for (uint32_t a = 0; a < axisCount; ++a, at += 2)
                            t.peak.push_back(F2Dot14(Get16(bytes, at, end)));
                    } else {
                        if ((index & 0x0FFF) >= sharedTuples.size())
                            throw OT_EXCEPTION{kOTErrPastEnd};
                        t.peak = sharedTuples[index & 0x0FFF];
                    }
                    if (index & 0x4000) {
                        for (std::vector<double>* v : {&t.start, &t.end})
                            for (uint32_t a = 0; a < axisCount; ++a, at += 2)
                                v->push_back(F2Dot14(Get16(bytes, at, end)));
                    } else {
                        // Without bounds a tuple spans from 0 to its peak.
                        for (double p : t.peak) {
                            t.start.push_back(std::min(0.0, p));
                            t.end.push_back(std::max(0.0, p));
                        }
                    }
                    headers.push_back({size, (index & 0x2000) != 0});
                    tuples.push_back(std::move(t));
                }
                at = dataAt;
                bool sharedAll = true;
                std::vector<uint16_t> shared;
                if (word & 0x8000)
                    shared = ReadPackedPointNumbers(bytes, at, end, sharedAll);
                std::vector<double> tx, ty;
                for (size_t k = 0; k < tuples.size(); ++k) {
                    TUPLE& t = tuples[k];
                    const uint32_t tupleEnd = uint32_t(std::min<uint64_t>(uint64_t{at} + headers[k].size, end));
                    uint32_t q = at;
                    t.all = sharedAll;
                    std::vector<uint16_t> own;
                    if (headers[k].privatePoints)
                        own = ReadPackedPointNumbers(bytes, q, tupleEnd, t.all);
                    const std::vector<uint16_t>& list = headers[k].privatePoints ? own : shared;
                    const size_t n = t.all ? total : list.size();
                    const std::vector<double> xs = ReadPackedDeltas(bytes, q, tupleEnd, n);
                    const std::vector<double> ys = ReadPackedDeltas(bytes, q, tupleEnd, n);
                    at = tupleEnd;
                    t.x.assign(total, 0.0);
                    t.y.assign(total, 0.0);
                    t.touched.assign(total, t.all);
                    for (size_t i = 0; i < n; ++i) {
                        const size_t p = t.all ? i : list[i];
                        if (p >= total)
                            continue;
                        t.x[p] = xs[i];
                        t.y[p] = ys[i];
                        t.touched[p] = true;
                    }
                    for (size_t m = 0; m < size_t(masters); ++m)
                        if (!atDefault[m])
                            AddTupleDeltas(t, axisOrder, locations[m], g.ox, g.oy, g.ends, sumX[m], sumY[m], tx, ty);
                    // Only the sums are kept.
                    std::vector<double>().swap(t.x);
                    std::vector<double>().swap(t.y);
                    std::vector<bool>().swap(t.touched);
                }
            }
            const size_t phantom = total - 4;
            if (!composites)
                originShift[size_t(j)].assign(size_t(masters), 0);
            std::vector<SPOINT> moved(g.outlinePoints);
            // A composite the reader drew as one outline (nested, rotated or
            // placed by points): drawn again at each master once every
            // glyph's points are known.
            const bool asOutline = composites && DrawnAsOutline(glyph, g.tg);
            if (asOutline)
                flattened.push_back({j, std::vector<double>(size_t(masters), 0.0)});
            for (int32_t m = 0; m < masters; ++m) {
                if (atDefault[size_t(m)])
                    continue;
                const std::vector<double>& dx = sumX[size_t(m)];
                const std::vector<double>& dy = sumY[size_t(m)];
                const double left = g.leftSide + dx[phantom], right = g.rightSide + dx[phantom + 1];
                INSTANCEPOINTS& points = instancePoints[size_t(m)];
                if (points.empty())
                    points.resize(size_t(glyphs));
                if (asOutline)
                    flattened.back().second[size_t(m)] = left;
                if (composites && parts[size_t(j)])
                    for (size_t k = 0; k < g.componentPoints; ++k)
                        points[size_t(j)].push_back({RoundHalfUp(g.ox[k] + dx[k]), RoundHalfUp(g.oy[k] + dy[k])});
                glyph->advances[m].x = Clamp16(std::max(0.0, RoundHalfUp(right - left)));
                if (g.tg->advanceHeight != 0) {
                    const double top = g.top + dy[phantom + 2], bottom = g.bottom + dy[phantom + 3];
                    glyph->advances[m].y =
                        Clamp16(RoundHalfUp(top) - std::max(0.0, RoundHalfUp(top - bottom)));
                }
                // The instance's points and left side bearing, rounded; the
                // outline stands at that bearing.
                double xMin = 0.0;
                for (size_t p = 0; p < g.outlinePoints; ++p) {
                    const double x = RoundHalfUp(g.ox[p] + dx[p]);
                    xMin = p == 0 ? x : std::min(xMin, x);
                    moved[p] = SPOINT::Make(Clamp16(x), Clamp16(RoundHalfUp(g.oy[p] + dy[p])));
                }
                const double shift = RoundHalfUp(xMin - left) - xMin;
                if (!composites && parts[size_t(j)])
                    for (size_t p = 0; p < g.outlinePoints; ++p)
                        points[size_t(j)].push_back({double(moved[p].x), double(moved[p].y)});
                if (!composites)
                    originShift[size_t(j)][size_t(m)] = int32_t(std::clamp(shift - (double(g.tg->leftSideBearing) - g.tg->xMin), -32768.0, 32767.0));
                if (g.outline) {
                    for (int32_t k = 0; k < glyph->count; ++k) {
                        const auto [a, b] = g.nodeOf[size_t(k)];
                        const SPOINT pa = moved[size_t(a)], pb = moved[size_t(b)];
                        const double ax = pa.x + shift, bx = pb.x + shift;
                        const SPOINT p = a == b ? SPOINT::Make(Clamp16(ax), pa.y)
                                                : SPOINT::Make(Clamp16(std::ceil((ax + bx) / 2.0 - 0.5)),
                                                               Clamp16(std::ceil((pa.y + pb.y) / 2.0 - 0.5)));
                        Node::SetPoint(glyph->GetNode(k), masters, 0, m, p);
                    }
                }
                // A composite kept as components: its points are their offsets,
                // and each part stands at its own origin.
                if (composites && glyph->components && glyph->components->size() == g.componentPoints) {
                    const std::vector<TTComponent>& parts = g.tg->GetComponents();
                    const double own = RoundHalfUp(-left) - (double(g.tg->leftSideBearing) - g.tg->xMin);
                    for (size_t k = 0; k < g.componentPoints; ++k) {
                        std::vector<COMPONENTMASTER>& offsets = (*glyph->components)[k].masters;
                        if (size_t(m) >= offsets.size() || offsets.empty())
                            continue;
                        const TTComponent& c = parts[k];
                        const TTGLYPH* source = ttf.GetGlyph(c.glyphIndex);
                        const double sx = offsets[0].sx;
                        const double partShift =
                            c.glyphIndex < originShift.size() && size_t(m) < originShift[c.glyphIndex].size()
                                ? originShift[c.glyphIndex][size_t(m)]
                                : 0.0;
                        const double x = RoundHalfUp(g.ox[k] + dx[k]);
                        const double bearing = (double(g.tg->leftSideBearing) - g.tg->xMin + own) -
                                               (source ? sx * (double(source->leftSideBearing) - source->xMin + partShift) : 0.0);
                        offsets[size_t(m)].dx = Clamp16(std::ceil(x + bearing - 0.5));
                        offsets[size_t(m)].dy = Clamp16(RoundHalfUp(g.oy[k] + dy[k]));
                    }
                }
            }
        }
    }
    // The composites drawn as outlines: their parts' points at each master,
    // placed as the default's are, standing at the master's bearing.
    const INSTANCEPOINTS none;
    for (const auto& [j, lefts] : flattened) {
        GLYPH* glyph = font.GetGlyph(j);
        std::vector<std::array<double, 2>> out;
        std::vector<TTPoint> flags;
        std::vector<uint16_t> ends;
        // One budget for the glyph at every master.
        uint32_t budget = kMaxComponentVisits;
        if (!FLATTENER(ttf, none, budget).Flatten(j, out, flags, ends))
            continue;
        const std::vector<std::pair<int32_t, int32_t>> nodeOf = NodeMap(flags, ends);
        if (int32_t(nodeOf.size()) != glyph->count)
            continue;
        const size_t count = out.size();
        for (int32_t m = 0; m < masters; ++m) {
            if (instancePoints[size_t(m)].empty() ||
                !FLATTENER(ttf, instancePoints[size_t(m)], budget).Flatten(j, out, flags, ends) || out.size() != count)
                continue;
            double xMin = 0.0;
            for (size_t p = 0; p < count; ++p)
                xMin = p == 0 ? out[p][0] : std::min(xMin, out[p][0]);
            xMin = RoundHalfUp(xMin);
            const double shift = RoundHalfUp(xMin - lefts[size_t(m)]) - xMin;
            const auto at = [&](int32_t p) {
                return std::array<double, 2>{std::ceil(out[size_t(p)][0] - 0.5) + shift, std::ceil(out[size_t(p)][1] - 0.5)};
            };
            for (int32_t k = 0; k < glyph->count; ++k) {
                const auto [a, b] = nodeOf[size_t(k)];
                const std::array<double, 2> pa = at(a), pb = at(b);
                const SPOINT p = a == b ? SPOINT::Make(Clamp16(pa[0]), Clamp16(pa[1]))
                                        : SPOINT::Make(Clamp16(std::ceil((pa[0] + pb[0]) / 2.0 - 0.5)),
                                                       Clamp16(std::ceil((pa[1] + pb[1]) / 2.0 - 0.5)));
                Node::SetPoint(glyph->GetNode(k), masters, 0, m, p);
            }
        }
    }
}
