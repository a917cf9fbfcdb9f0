#include "outline/opentype/TTGlyphConvert.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/Rounding.h"
#include "outline/engine/GLYPH.h"
#include "sfnt/glyfTABLE.h"

namespace
{
// Largest point count of a glyph outline that is converted.
constexpr size_t kMaxOutlinePoints = 32767;

// A node of one point of one master: kind, flags, x, y.
constexpr size_t kOneMasterNodeBytes = 6;

// Appends one node of one master: kind, no flags, the point.
uint8_t* PutNode(uint8_t* at, uint8_t kind, const TTPoint& p)
{
    const auto x = static_cast<uint16_t>(p.x), y = static_cast<uint16_t>(p.y);
    at[0] = kind;
    at[1] = 0;
    at[2] = static_cast<uint8_t>(x & 0xFF);
    at[3] = static_cast<uint8_t>(x >> 8);
    at[4] = static_cast<uint8_t>(y & 0xFF);
    at[5] = static_cast<uint8_t>(y >> 8);
    return at + kOneMasterNodeBytes;
}

// Bytes past a node that PutNodeWord may write (the next node's, or slack).
constexpr size_t kNodeWordSlack = 2;

// As PutNode, in one 8-byte word on a little-endian machine: the two bytes
// past the node are written too.
uint8_t* PutNodeWord(uint8_t* at, uint8_t kind, const TTPoint& p)
{
    if constexpr (std::endian::native != std::endian::little)
        return PutNode(at, kind, p);
    const uint64_t word = uint64_t{kind} | uint64_t{static_cast<uint16_t>(p.x)} << 16 |
                          uint64_t{static_cast<uint16_t>(p.y)} << 32;
    std::memcpy(at, &word, sizeof word);
    return at + kOneMasterNodeBytes;
}

bool IsOn(const TTPoint& p) { return (p.flags & kOnCurve) != 0; }

template <typename Place>
uint8_t* PutContours(uint8_t* at, const TTGLYPH& tg, const std::vector<TTPoint>& raw,
                     const std::vector<uint16_t>& ends, const Place& place);

// The contours of raw (unscaled, ends[c] the last point of contour c) into
// the glyph's nodes: each contour starts with a move to its first on-curve
// point, or, without one, to the middle of its last and first points; the
// rest follow as lines and quadratic off-curve points. All nodes are packed
// into one block sized beforehand. False on a bad contour end or a
// contour too large for the glyph.
bool AppendTrueTypeContours(GLYPH& glyph, const TTGLYPH& tg, const std::vector<TTPoint>& raw,
                            const std::vector<uint16_t>& ends)
{
    // Node count: every point, and one inserted start per contour without an
    // on-curve point.
    size_t nodes = 0;
    size_t first = 0;
    for (const uint16_t last : ends)
    {
        if (last < first || last >= raw.size())
            return false;
        const auto begin = raw.begin() + static_cast<std::ptrdiff_t>(first);
        const auto end = raw.begin() + static_cast<std::ptrdiff_t>(last) + 1;
        nodes += (last + 1 - first) + (std::find_if(begin, end, IsOn) == end ? 1 : 0);
        first = last + 1;
    }
    const size_t bytes = nodes * kOneMasterNodeBytes;
    if (nodes == 0)
        return glyph.error == 0;
    if (bytes > static_cast<size_t>(kContourMaxBytes))
        return false;
    // One block per thread, kept from glyph to glyph (it only grows), with
    // room for the whole word the last node is written with.
    thread_local std::vector<uint8_t> block;
    if (block.size() < bytes + kNodeWordSlack)
        block.resize(bytes + kNodeWordSlack);
    uint8_t* at = block.data();
    // Font units taken as they are need only the shift to the left side bearing.
    const bool sameUnits = tg.unitsPerEm == 0 || tg.unitsPerEm == TTGLYPH::TargetUnitsPerEm;
    if (sameUnits)
        at = PutContours(at, tg, raw, ends, [shift = tg.leftSideBearing - tg.xMin](const TTPoint& p) {
            TTPoint moved;
            moved.x = static_cast<int16_t>(p.x + shift);
            moved.y = p.y;
            return moved;
        });
    else
        at = PutContours(at, tg, raw, ends, [&tg](const TTPoint& p) { return tg.ScalePoint(p); });
    return glyph.AppendNodes(block.data(), static_cast<int32_t>(bytes), static_cast<int32_t>(nodes),
                             static_cast<int32_t>(bytes - kOneMasterNodeBytes)) &&
           glyph.error == 0;
}

// The nodes of the contours from `at` on, each point placed by `place`;
// the end of what was written.
template <typename Place>
uint8_t* PutContours(uint8_t* at, const TTGLYPH& tg, const std::vector<TTPoint>& raw,
                     const std::vector<uint16_t>& ends, const Place& place)
{
    const auto put = [&](uint8_t kind, const TTPoint& p) { at = PutNodeWord(at, kind, place(p)); };
    size_t first = 0;
    for (const uint16_t last : ends)
    {
        const auto begin = raw.begin() + static_cast<std::ptrdiff_t>(first);
        const auto end = raw.begin() + static_cast<std::ptrdiff_t>(last) + 1;
        first = last + 1;
        const auto firstOn = std::find_if(begin, end, IsOn);
        if (firstOn == end)
        {
            // No on-curve point: one goes between the last and the first.
            const TTPoint a = tg.ScalePoint(end[-1]), b = tg.ScalePoint(*begin);
            TTPoint mid;
            // Halves go down, as every rounding here does.
            mid.x = static_cast<int16_t>(RoundHalfDownToInt((a.x + b.x) / 2.0));
            mid.y = static_cast<int16_t>(RoundHalfDownToInt((a.y + b.y) / 2.0));
            at = PutNode(at, NODE_MOVE, mid);
            for (auto p = begin; p != end; ++p)
                put(NODE_QCURVE, *p);
            continue;
        }
        // From the first on-curve point round to the one before it.
        put(NODE_MOVE, *firstOn);
        for (auto p = firstOn + 1; p != end; ++p)
            put(IsOn(*p) ? NODE_LINE : NODE_QCURVE, *p);
        for (auto p = begin; p != firstOn; ++p)
            put(IsOn(*p) ? NODE_LINE : NODE_QCURVE, *p);
    }
    return at;
}

} // namespace

std::unique_ptr<GLYPH> ConvertTrueTypeGlyph(TTGLYPH* tg, double scale)
{
    if (!tg)
        return nullptr;
    const bool wasResident = tg->IsResident();
    // A simple glyph left in its file is decoded into arrays kept per
    // thread, without loading it.
    thread_local TTSimpleOutline simple;
    const bool inFile = !wasResident && !tg->IsLoaded();
    const bool direct = inFile && tg->GetKind() == kGlyphSimple;
    if (direct && tg->ReadSimpleOutline(simple) != kTTErrNone)
        return nullptr;
    if (inFile && !direct && tg->Load() != 0)
        return nullptr;
    auto glyph = std::make_unique<GLYPH>(1);
    glyph->advances[0].x = static_cast<int16_t>(std::clamp(RoundHalfDownToInt(tg->advanceWidth * scale), -32768, 32767));
    if (tg->advanceHeight != 0)
    {
        // The vertical advance's end below the glyph's top.
        const double top = static_cast<double>(tg->yMax) + tg->topSideBearing;
        glyph->advances[0].y = static_cast<int16_t>(
            std::clamp(RoundHalfDownToInt((top - tg->advanceHeight) * scale), -32768, 32767));
    }
    bool ok = true;
    if (tg->GetKind() != kGlyphEmpty)
    {
        // A simple glyph's own arrays are read in place; a composite is
        // flattened into arrays of our own, as the sfnt glyph keeps its
        // components, whose offsets the glyph deltas address.
        thread_local std::vector<TTPoint> flatPoints;
        thread_local std::vector<uint16_t> flatEnds;
        const std::vector<TTPoint>* raw = direct ? &simple.points : &tg->GetPointArray();
        const std::vector<uint16_t>* ends = direct ? &simple.contourEnds : &tg->GetContourEnds();
        if (tg->GetKind() != kGlyphSimple)
        {
            if (!tg->FlattenOutline(flatPoints, flatEnds))
                ok = false; // an unresolved composite
            raw = &flatPoints;
            ends = &flatEnds;
        }
        if (ok && raw->size() > kMaxOutlinePoints)
            ok = false;
        else if (ok && !raw->empty())
            ok = AppendTrueTypeContours(*glyph, *tg, *raw, *ends);
    }
    if (!wasResident && !tg->IsResident())
        tg->FreeOutline();
    if (!ok)
        return nullptr;
    return glyph;
}
