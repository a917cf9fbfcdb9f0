// gvar: the glyph deltas of a TrueType variable font, evaluated at the
// corners of the design space that the font's masters stand for.
#include <algorithm>
#include <cmath>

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

struct TUPLE
{
    std::vector<double> peak, start, end;
    bool intermediate = false;
    bool privatePoints = false;
    uint16_t size = 0;
};

// The tuple's weight at a location of normalised coordinates. Without
// intermediate bounds a tuple spans from 0 to its peak.
double Scalar(const TUPLE& t, const std::vector<double>& location)
{
    double scalar = 1.0;
    for (size_t i = 0; i < t.peak.size() && i < location.size() && scalar != 0.0; ++i) {
        const double peak = t.peak[i];
        const double start = t.intermediate ? t.start[i] : std::min(0.0, peak);
        const double end = t.intermediate ? t.end[i] : std::max(0.0, peak);
        scalar *= AxisScalar(start, peak, end, location[i]);
    }
    return scalar;
}

// Deltas of the untouched points of one contour [first, last], per coordinate,
// from the touched points around them.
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
        const double c1 = orig[a], c2 = orig[b], d1 = delta[a], d2 = delta[b];
        for (size_t p = first + (a - first + 1) % n; p != b; p = first + (p - first + 1) % n) {
            const double c = orig[p];
            double d;
            if (c1 == c2) {
                d = d1 == d2 ? d1 : 0.0;
            } else {
                const double lo = std::min(c1, c2), hi = std::max(c1, c2);
                const double dlo = c1 < c2 ? d1 : d2, dhi = c1 < c2 ? d2 : d1;
                d = c <= lo ? dlo : c >= hi ? dhi : dlo + (c - lo) * (dhi - dlo) / (hi - lo);
            }
            delta[p] = d;
        }
    }
}

int16_t Clamp16(double v) { return int16_t(std::clamp<long>(std::lround(v), -32768, 32767)); }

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

void GVAR_TABLE::ApplyToFont(FONT& font, const TTF& ttf, const std::vector<OT_VARIATION_AXIS>& axes) const
{
    const int32_t fontAxes = font.axes.axisCount;
    if (axisCount != fontAxes || size_t(fontAxes) > axes.size())
        throw OT_EXCEPTION{kOTErrAxisCount};
    const int32_t masters = font.GetMasterCount();
    const std::vector<std::vector<double>> corners = MasterCorners(axes, fontAxes, masters);
    const int32_t glyphs = std::min<int32_t>(font.GetGlyphCount(), int32_t(glyphData.size()) - 1);
    for (int32_t j = 0; j < glyphs; ++j) {
        GLYPH* glyph = font.GetGlyph(j);
        const uint32_t begin = glyphData[size_t(j)], end = glyphData[size_t(j) + 1];
        if (!glyph || glyph->masters != masters || begin == end)
            continue;
        // The TrueType points in order, and where each sits among the glyph's nodes.
        TTGLYPH* tg = ttf.GetGlyph(j);
        if (tg && !tg->IsResident() && !tg->IsLoaded() && tg->Load() != 0)
            tg = nullptr;
        std::vector<TTPoint> points;
        std::vector<uint16_t> ends;
        // A composite's points are its components' offsets.
        const size_t componentPoints = tg && tg->GetKind() == kGlyphComposite ? tg->GetComponentCount() : 0;
        if (tg && tg->GetKind() == kGlyphSimple) {
            // In font units, as the deltas are.
            tg->DecodeOutline();
            points = tg->GetPointArray();
            ends = tg->GetContourEnds();
        }
        // Node k of the glyph is point nodeOf[k], or the middle of the two
        // points of its pair when the contour had no on-curve point.
        std::vector<std::pair<int32_t, int32_t>> nodeOf;
        size_t first = 0;
        for (uint16_t last : ends) {
            if (last < first || last >= points.size()) {
                nodeOf.clear();
                break;
            }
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
        const bool outline = componentPoints == 0 && int32_t(nodeOf.size()) == glyph->count;
        const size_t total = points.size() + componentPoints + 4;
        std::vector<double> ox(total, 0.0), oy(total, 0.0);
        for (size_t p = 0; p < points.size(); ++p) {
            ox[p] = points[p].x;
            oy[p] = points[p].y;
        }
        // Headers, then the serialised data: shared points, then per tuple.
        const uint16_t word = Get16(bytes, begin, end);
        const uint32_t dataAt = begin + Get16(bytes, begin + 2, end);
        uint32_t at = begin + 4;
        std::vector<TUPLE> tuples(word & 0x0FFF);
        for (TUPLE& t : tuples) {
            t.size = Get16(bytes, at, end);
            const uint16_t index = Get16(bytes, at + 2, end);
            at += 4;
            t.intermediate = (index & 0x4000) != 0;
            t.privatePoints = (index & 0x2000) != 0;
            if (index & 0x8000) {
                for (int32_t a = 0; a < fontAxes; ++a, at += 2)
                    t.peak.push_back(F2Dot14(Get16(bytes, at, end)));
            } else {
                if ((index & 0x0FFF) >= sharedTuples.size())
                    throw OT_EXCEPTION{kOTErrPastEnd};
                t.peak = sharedTuples[index & 0x0FFF];
            }
            if (t.intermediate)
                for (std::vector<double>* v : {&t.start, &t.end})
                    for (int32_t a = 0; a < fontAxes; ++a, at += 2)
                        v->push_back(F2Dot14(Get16(bytes, at, end)));
        }
        at = dataAt;
        bool sharedAll = true;
        std::vector<uint16_t> shared;
        if (word & 0x8000)
            shared = ReadPackedPointNumbers(bytes, at, end, sharedAll);
        // Summed deltas per master and point.
        std::vector<std::vector<double>> dx(size_t(masters), std::vector<double>(total, 0.0)), dy = dx;
        for (const TUPLE& t : tuples) {
            const uint32_t tupleEnd = uint32_t(std::min<uint64_t>(uint64_t{at} + t.size, end));
            uint32_t q = at;
            bool all = sharedAll;
            std::vector<uint16_t> own;
            if (t.privatePoints)
                own = ReadPackedPointNumbers(bytes, q, tupleEnd, all);
            const std::vector<uint16_t>& list = t.privatePoints ? own : shared;
            const size_t n = all ? total : list.size();
            const std::vector<double> xs = ReadPackedDeltas(bytes, q, tupleEnd, n);
            const std::vector<double> ys = ReadPackedDeltas(bytes, q, tupleEnd, n);
            at = tupleEnd;
            std::vector<double> tx(total, 0.0), ty(total, 0.0);
            std::vector<bool> touched(total, all);
            for (size_t k = 0; k < n; ++k) {
                const size_t p = all ? k : list[k];
                if (p >= total)
                    continue;
                tx[p] = xs[k];
                ty[p] = ys[k];
                touched[p] = true;
            }
            if (!all) {
                size_t from = 0;
                for (uint16_t last : ends)
                    if (last >= from && last < points.size()) {
                        InterpolateUntouched(ox, tx, touched, from, last);
                        InterpolateUntouched(oy, ty, touched, from, last);
                        from = size_t(last) + 1;
                    }
            }
            for (int32_t m = 0; m < masters; ++m) {
                const double s = Scalar(t, corners[size_t(m)]);
                if (s == 0.0)
                    continue;
                for (size_t p = 0; p < total; ++p) {
                    dx[size_t(m)][p] += s * tx[p];
                    dy[size_t(m)][p] += s * ty[p];
                }
            }
        }
        // Master 0's own values are the base of every master.
        const GLYPHADVANCE base = glyph->advances[0];
        std::vector<SPOINT> basePoints;
        if (outline)
            for (int32_t k = 0; k < glyph->count; ++k)
                basePoints.push_back(Node::GetPoint(glyph->GetNode(k), masters, 0, 0));
        const size_t phantom = points.size() + componentPoints;
        // A composite kept as components: its points are their offsets.
        std::vector<COMPONENTMASTER> baseOffsets;
        if (componentPoints > 0 && glyph->components && glyph->components->size() == componentPoints)
            for (const COMPONENT& c : *glyph->components)
                baseOffsets.push_back(c.masters.empty() ? COMPONENTMASTER{} : c.masters[0]);
        for (int32_t m = 0; m < masters; ++m) {
            const auto& mx = dx[size_t(m)];
            const auto& my = dy[size_t(m)];
            glyph->advances[m].x = Clamp16(base.x + mx[phantom + 1] - mx[phantom]);
            // The origin is the first phantom point: the outline moves against it.
            for (size_t k = 0; k < basePoints.size(); ++k) {
                const auto [a, b] = nodeOf[k];
                const double x = basePoints[k].x + (mx[size_t(a)] + mx[size_t(b)]) / 2 - mx[phantom];
                const double y = basePoints[k].y + (my[size_t(a)] + my[size_t(b)]) / 2;
                Node::SetPoint(glyph->GetNode(int32_t(k)), masters, 0, m, SPOINT::Make(Clamp16(x), Clamp16(y)));
            }
            for (size_t k = 0; k < baseOffsets.size(); ++k) {
                std::vector<COMPONENTMASTER>& offsets = (*glyph->components)[k].masters;
                if (size_t(m) >= offsets.size())
                    continue;
                offsets[size_t(m)].dx = Clamp16(baseOffsets[k].dx + mx[k] - mx[phantom]);
                offsets[size_t(m)].dy = Clamp16(baseOffsets[k].dy + my[k]);
            }
        }
    }
}
