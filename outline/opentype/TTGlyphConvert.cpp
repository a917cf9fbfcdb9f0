#include "outline/opentype/TTGlyphConvert.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__x86_64__) && (defined(__clang__) || defined(__GNUC__))
#include <immintrin.h>
#define PM_TT_PACK_VECTORS 1
#endif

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

// Bytes past the last node that the packing may write (the next node's, or
// slack): two for PutNodeWord, four for points packed in pairs, eight in fours.
constexpr size_t kNodeWordSlack = 8;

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

// The points from p to end as line (on-curve) and quadratic (off-curve)
// nodes, x moved by shift; the end of what was written.
uint8_t* PutShiftedRun(uint8_t* at, const TTPoint* p, const TTPoint* end, int32_t shift)
{
    for (; p != end; ++p) {
        TTPoint moved;
        moved.x = static_cast<int16_t>(p->x + shift);
        moved.y = p->y;
        at = PutNodeWord(at, IsOn(*p) ? NODE_LINE : NODE_QCURVE, moved);
    }
    return at;
}

#ifdef PM_TT_PACK_VECTORS
static_assert(sizeof(TTPoint) == 8 && offsetof(TTPoint, flags) == 0 && offsetof(TTPoint, x) == 4 &&
                  offsetof(TTPoint, y) == 6 && kOnCurve == 1 && NODE_LINE == 0x01 && NODE_QCURVE == 0x41,
              "the paired packing reads points and writes nodes in these forms");

// Two points packed: from their 16 bytes, each flags word becomes its
// node's kind (0x41 for an off-curve point, 0x01 for an on-curve one) and
// a zero flags byte, x is moved by the shift held in words 2 and 6 (wrapping
// as int16 does), and the 12 bytes of the two nodes are gathered to the
// front of one 16-byte store.
__attribute__((target("ssse3"))) inline void PutPointPair(uint8_t* out, const TTPoint* two, __m128i xShift)
{
    const __m128i onBit = _mm_set_epi32(0, 1, 0, 1);
    const __m128i offKind = _mm_set_epi32(0, NODE_QCURVE, 0, NODE_QCURVE);
    const __m128i pointBytes = _mm_set_epi32(-1, 0, -1, 0);
    const __m128i gather = _mm_setr_epi8(0, -1, 4, 5, 6, 7, 8, -1, 12, 13, 14, 15, -1, -1, -1, -1);
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(two));
    const __m128i kinds = _mm_xor_si128(_mm_slli_epi32(_mm_and_si128(v, onBit), 6), offKind);
    const __m128i moved = _mm_and_si128(_mm_add_epi16(v, xShift), pointBytes);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(_mm_or_si128(moved, kinds), gather));
}

// PutShiftedRun two points at a time.
__attribute__((target("ssse3"))) uint8_t* PutShiftedRunPaired(uint8_t* at, const TTPoint* p, const TTPoint* end,
                                                               int32_t shift)
{
    const auto s = static_cast<int16_t>(shift);
    const __m128i xShift = _mm_set_epi16(0, s, 0, 0, 0, s, 0, 0);
    for (; end - p >= 4; p += 4, at += 4 * kOneMasterNodeBytes) {
        PutPointPair(at, p, xShift);
        PutPointPair(at + 2 * kOneMasterNodeBytes, p + 2, xShift);
    }
    if (end - p >= 2) {
        PutPointPair(at, p, xShift);
        p += 2;
        at += 2 * kOneMasterNodeBytes;
    }
    return PutShiftedRun(at, p, end, shift);
}

// Four points packed as PutPointPair packs two, in each half of one
// register, the two halves' 12 bytes then joined: 24 bytes of one 32-byte store.
__attribute__((target("avx2"))) inline void PutPointQuad(uint8_t* out, const TTPoint* four, __m256i xShift)
{
    const __m256i onBit = _mm256_set_epi32(0, 1, 0, 1, 0, 1, 0, 1);
    const __m256i offKind = _mm256_set_epi32(0, NODE_QCURVE, 0, NODE_QCURVE, 0, NODE_QCURVE, 0, NODE_QCURVE);
    const __m256i pointBytes = _mm256_set_epi32(-1, 0, -1, 0, -1, 0, -1, 0);
    const __m256i gather = _mm256_setr_epi8(0, -1, 4, 5, 6, 7, 8, -1, 12, 13, 14, 15, -1, -1, -1, -1, //
                                            0, -1, 4, 5, 6, 7, 8, -1, 12, 13, 14, 15, -1, -1, -1, -1);
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(four));
    const __m256i kinds = _mm256_xor_si256(_mm256_slli_epi32(_mm256_and_si256(v, onBit), 6), offKind);
    const __m256i moved = _mm256_and_si256(_mm256_add_epi16(v, xShift), pointBytes);
    const __m256i halves = _mm256_shuffle_epi8(_mm256_or_si256(moved, kinds), gather);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permutevar8x32_epi32(halves, join));
}

// PutShiftedRun eight points at a time, the rest in pairs.
__attribute__((target("avx2"))) uint8_t* PutShiftedRunQuads(uint8_t* at, const TTPoint* p, const TTPoint* end,
                                                             int32_t shift)
{
    const auto s = static_cast<int16_t>(shift);
    const __m256i xShift = _mm256_set_epi16(0, s, 0, 0, 0, s, 0, 0, 0, s, 0, 0, 0, s, 0, 0);
    for (; end - p >= 8; p += 8, at += 8 * kOneMasterNodeBytes) {
        PutPointQuad(at, p, xShift);
        PutPointQuad(at + 4 * kOneMasterNodeBytes, p + 4, xShift);
    }
    return PutShiftedRunPaired(at, p, end, shift);
}

// The widest packing the processor has: 2 in fours, 1 in pairs, 0 one by one.
const int kPacking = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? 2 : __builtin_cpu_supports("ssse3") ? 1 : 0;
}();
#endif

uint8_t* PutShiftedPoints(uint8_t* at, const TTPoint* p, const TTPoint* end, int32_t shift)
{
#ifdef PM_TT_PACK_VECTORS
    if (kPacking == 2)
        return PutShiftedRunQuads(at, p, end, shift);
    if (kPacking == 1)
        return PutShiftedRunPaired(at, p, end, shift);
#endif
    return PutShiftedRun(at, p, end, shift);
}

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
    bool startsOn = true; // every contour starts at an on-curve point
    for (const uint16_t last : ends)
    {
        if (last < first || last >= raw.size())
            return false;
        const auto begin = raw.begin() + static_cast<std::ptrdiff_t>(first);
        const auto end = raw.begin() + static_cast<std::ptrdiff_t>(last) + 1;
        nodes += (last + 1 - first) + (std::find_if(begin, end, IsOn) == end ? 1 : 0);
        startsOn = startsOn && IsOn(*begin);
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
    if (sameUnits && startsOn) {
        // Each point is one node, in order: the whole outline at once, then
        // each contour's first node made its move.
        PutShiftedPoints(at, raw.data(), raw.data() + nodes, tg.leftSideBearing - tg.xMin);
        first = 0;
        for (const uint16_t last : ends) {
            at[first * kOneMasterNodeBytes] = NODE_MOVE;
            first = last + 1;
        }
    } else if (sameUnits)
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
