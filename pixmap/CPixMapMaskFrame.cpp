/*
 * Traces the outline of the ink in a mask of up to 8 bits per pixel and keeps it as two sorted
 * lists of straight edges. BuildEdges scans each row for runs of ink, lays two opposed edges per
 * run on the grid lines, lets those that meet cancel out and merges the rest. Build calls it once
 * to count and twice to fill. The lists, their line indexes and the size belong together, and
 * FreeBuffers resets them before a build or a read. WriteToStream and ReadFromStream share one
 * field order, so neither can change alone.
 */
#include "pixmap/CPixMapMaskFrame.h"

#include <algorithm>

#include "core/Errors.h"
#include "core/LStream.h"
#include "pixmap/CPixMap.h"

int CompareEdges(const MaskFrameEdge& a, const MaskFrameEdge& b)
{
    if (a.fixed != b.fixed)
        return a.fixed < b.fixed ? -1 : 1;
    if (a.start != b.start)
        return a.start < b.start ? -1 : 1;
    // Edges with equal fixed and start compare as equal whatever their end. BuildEdges depends on
    // the first key, which brings all edges of one line together.
    return 0;
}

int32_t NextSetBit(const uint8_t* row, int32_t n, int32_t a)
{
    // Bits count from the high end of each byte: i = 9 tests 0x40 in row[1]. Passing the last
    // answer back in as a walks through the set bits.
    for (int32_t i = a < 0 ? 0 : a + 1; i < n; ++i)
        if (row[i >> 3] & (0x80 >> (i & 7)))
            return i;
    return -1;
}

int32_t ZoomScale(int32_t v, int16_t zoom)
{
    // A zoom of 0 counts as 1, which also keeps it out of the divisions.
    if (zoom == 1 || zoom == 0)
        return v;
    // For a negative zoom the minus sign undoes that of the quotient, and the result is cut
    // towards zero: 7 at zoom -2 gives -(7 / -2) = 3.
    return zoom > 1 ? v * zoom : -(v / zoom);
}

int32_t ZoomUnscale(int32_t v, int16_t zoom)
{
    if (zoom == 1 || zoom == 0)
        return v;
    // Not an exact inverse where ZoomScale has cut: 7 at zoom -2 becomes 3 and comes back as 6.
    return zoom > 1 ? v / zoom : -(v * zoom);
}

void CPixMapMaskFrame::FreeBuffers()
{
    m_vertical.clear();
    m_horizontal.clear();
    m_columnIndex.clear();
    m_rowIndex.clear();
    m_width = m_height = 0;
}

int32_t CPixMapMaskFrame::BuildEdges(const CPixMap& mask, std::vector<MaskFrameEdge>* edges,
                                     std::vector<int32_t>* index, bool horizontal) const
{
    const int32_t W = mask.Width(), H = mask.Height();
    // The size limit keeps b + 1 and j + 1 within int16_t. This early return leaves edges and
    // index as they were.
    if (mask.IsEmpty() || mask.Depth() > 8 || W > 0x7FFE || H > 0x7FFE)
        return 0;
    std::vector<uint8_t> row(static_cast<size_t>(W));
    std::vector<MaskFrameEdge> raw;
    int32_t rawCount = 0;
    for (int32_t j = 0; j < H; ++j) {
        mask.ReadIndexRow(0, j, W, row.data());
        for (int32_t c = 0; c < W;) {
            if (!row[static_cast<size_t>(c)]) {
                ++c;
                continue;
            }
            int32_t b = c;
            while (b + 1 < W && row[static_cast<size_t>(b + 1)])
                ++b;
            rawCount += 2;
            if (edges) {
                if (horizontal) {
                    // The top edge runs forwards and the bottom edge backwards, so the bottom of
                    // one row and the top of the next meet on the same line with opposite signs.
                    raw.push_back({int16_t(j), int16_t(c), int16_t(b + 1)});
                    raw.push_back({int16_t(j + 1), int16_t(b + 1), int16_t(c)});
                } else {
                    // Vertical edges start out one pixel long and are joined below: a column of
                    // ink in rows 0 to 2 ends as one edge from 0 to 3.
                    raw.push_back({int16_t(c), int16_t(j + 1), int16_t(j)});
                    raw.push_back({int16_t(b + 1), int16_t(j), int16_t(j + 1)});
                }
            }
            c = b + 1;
        }
    }
    if (!edges)
        return rawCount;
    std::stable_sort(raw.begin(), raw.end(),
                     [](const MaskFrameEdge& a, const MaskFrameEdge& b) { return CompareEdges(a, b) < 0; });
    const int32_t L = horizontal ? W : H;
    const int32_t lines = (horizontal ? H : W) + 1;
    edges->clear();
    if (index)
        index->assign(static_cast<size_t>(lines), -1);
    std::vector<int8_t> counter(static_cast<size_t>(L) + 1);
    for (size_t g = 0; g < raw.size();) {
        const int16_t k = raw[g].fixed;
        std::fill(counter.begin(), counter.end(), int8_t(0));
        size_t e = g;
        for (; e < raw.size() && raw[e].fixed == k; ++e) {
            const int32_t s = raw[e].start, t = raw[e].end;
            const int8_t d = s < t ? 1 : -1;
            for (int32_t p = std::min(s, t); p < std::max(s, t); ++p)
                if (counter[static_cast<size_t>(p)] != d)
                    counter[static_cast<size_t>(p)] = static_cast<int8_t>(counter[static_cast<size_t>(p)] + d);
        }
        bool first = true;
        for (int32_t p = 0; p < L;) {
            if (counter[static_cast<size_t>(p)] == 0) {
                ++p;
                continue;
            }
            int32_t q = p;
            while (q < L && counter[static_cast<size_t>(q)] != 0)
                ++q;
            // A line whose edges all cancel never gets here and keeps its -1.
            if (first && index && k >= 0 && k < lines)
                (*index)[static_cast<size_t>(k)] = static_cast<int32_t>(edges->size());
            first = false;
            edges->push_back({k, int16_t(p), int16_t(q)});
            p = q;
        }
        g = e;
    }
    return static_cast<int32_t>(edges->size());
}

int32_t CPixMapMaskFrame::Build(const CPixMap& mask)
{
    FreeBuffers();
    // Counting first means that a mask without ink, or one BuildEdges refuses, leaves the frame
    // cleared with size 0.
    if (BuildEdges(mask, nullptr, nullptr, true) == 0)
        return 0;
    m_width = mask.Width();
    m_height = mask.Height();
    BuildEdges(mask, &m_horizontal, &m_rowIndex, true);
    BuildEdges(mask, &m_vertical, &m_columnIndex, false);
    return static_cast<int32_t>(m_vertical.size());
}

namespace {

void PutEdges(LStream& s, const std::vector<MaskFrameEdge>& edges)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(edges.size() * 6);
    for (const MaskFrameEdge& e : edges)
        for (int16_t v : {e.fixed, e.start, e.end}) {
            // Low byte first, six bytes per edge, which GetEdges mirrors: 258 is stored as 2, 1.
            bytes.push_back(static_cast<uint8_t>(v));
            bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8));
        }
    if (!bytes.empty())
        s.WriteBlock(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void PutIndex(LStream& s, const std::vector<int32_t>& index, int32_t count)
{
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < count; ++i) {
        // Entries past the end of index go out as -1. An empty frame has no index vectors, yet
        // still writes one entry for each, as ReadFromStream expects.
        const uint32_t v = static_cast<uint32_t>(i < static_cast<int32_t>(index.size()) ? index[size_t(i)] : -1);
        for (int b = 0; b < 4; ++b)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * b)));
    }
    s.WriteBlock(bytes.data(), static_cast<int32_t>(bytes.size()));
}

int32_t ReadCount(LStream& s, int64_t itemBytes)
{
    int32_t n = 0;
    s.ReadInt32(n);
    if (n < 0)
        throw static_cast<int16_t>(kErrHeaderMismatch);
    // Checked before a buffer of this size is allocated, and in 64 bits because n * itemBytes can
    // pass the 32-bit range.
    if (int64_t(n) * itemBytes > s.GetRemaining())
        ThrowReadError();
    return n;
}

void GetEdges(LStream& s, std::vector<MaskFrameEdge>& edges, int32_t n)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(n) * 6);
    if (n)
        s.ReadBlock(bytes.data(), n * 6);
    edges.resize(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* p = bytes.data() + 6 * i;
        edges[size_t(i)] = {int16_t(p[0] | (p[1] << 8)), int16_t(p[2] | (p[3] << 8)), int16_t(p[4] | (p[5] << 8))};
    }
}

void GetIndex(LStream& s, std::vector<int32_t>& index, int32_t count, int32_t edgeCount)
{
    if (int64_t(count) * 4 > s.GetRemaining())
        ThrowReadError();
    std::vector<uint8_t> bytes(static_cast<size_t>(count) * 4);
    s.ReadBlock(bytes.data(), count * 4);
    index.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes.data() + 4 * i;
        const int32_t v = static_cast<int32_t>(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
                                               (uint32_t(p[3]) << 24));
        // Either -1 for a line without edges or a position in the edge list read earlier; with no
        // edges, only -1 passes.
        if (v < -1 || v >= edgeCount)
            throw static_cast<int16_t>(kErrHeaderMismatch);
        index[size_t(i)] = v;
    }
}

} // namespace

int16_t CPixMapMaskFrame::WriteToStream(LStream& stream) const
{
    const int16_t before = stream.GetWriteError();
    stream.WriteInt32(static_cast<int32_t>(m_vertical.size()));
    PutEdges(stream, m_vertical);
    stream.WriteInt32(static_cast<int32_t>(m_horizontal.size()));
    PutEdges(stream, m_horizontal);
    // The size has to precede the indexes, because the reader derives their lengths from it.
    stream.WriteInt32(m_width);
    stream.WriteInt32(m_height);
    PutIndex(stream, m_columnIndex, m_width + 1);
    PutIndex(stream, m_rowIndex, m_height + 1);
    const int16_t err = stream.GetWriteError();
    // An error that was already set before the call and has not changed is answered as 0.
    return err != before ? err : 0;
}

void CPixMapMaskFrame::ReadFromStream(LStream& stream)
{
    // From here on the old frame is gone, even when a later check throws.
    FreeBuffers();
    const int32_t v = ReadCount(stream, 6);
    GetEdges(stream, m_vertical, v);
    const int32_t h = ReadCount(stream, 6);
    GetEdges(stream, m_horizontal, h);
    int32_t w = 0, ht = 0;
    stream.ReadInt32(w);
    stream.ReadInt32(ht);
    if (w < 0 || ht < 0 || w >= 0x7FFF || ht >= 0x7FFF)
        throw static_cast<int16_t>(kErrHeaderMismatch);
    m_width = w;
    m_height = ht;
    GetIndex(stream, m_columnIndex, w + 1, v);
    GetIndex(stream, m_rowIndex, ht + 1, h);
}

// Moves the edges only; size and indexes stay. After Offset(0, 5), m_rowIndex[2] leads to an edge
// whose fixed is 7. The moved coordinates must fit int16_t.
void CPixMapMaskFrame::Offset(int32_t dx, int32_t dy)
{
    for (MaskFrameEdge& e : m_horizontal) {
        e.fixed = static_cast<int16_t>(e.fixed + dy);
        e.start = static_cast<int16_t>(e.start + dx);
        e.end = static_cast<int16_t>(e.end + dx);
    }
    for (MaskFrameEdge& e : m_vertical) {
        e.fixed = static_cast<int16_t>(e.fixed + dx);
        e.start = static_cast<int16_t>(e.start + dy);
        e.end = static_cast<int16_t>(e.end + dy);
    }
}
