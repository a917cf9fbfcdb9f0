/*
 * Stores an outline as nodes of varying size packed back to back in one byte buffer, each node a
 * two-byte header followed by its points for the masters. Single nodes are reached through an
 * index of halved byte offsets, which GetNode builds on demand and which edits then update or
 * rebuild. The cached lastNode points into the buffer, so code that moves or shortens the buffer
 * must shift or clear it. Growth reports failure through the error field, and appending and
 * inserting refuse to work until Init clears it. Node pointers obtained earlier must not be used
 * after a call that grows, trims or shifts the buffer.
 */
#include "outline/engine/CONTOUR.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/Errors.h"
#include "outline/engine/BYTESTREAM.h"


namespace Node {

SPOINT GetPoint(const uint8_t* n, int32_t masters, int32_t j, int32_t m)
{
    // A node has the points its kind says (an empty node none); asked for
    // another, it gives the origin rather than the bytes after it, which
    // may lie past the end of the buffer.
    if (j < 0 || j >= Points(n))
        return SPOINT{0, 0};
    const uint8_t* p = PointAddress(n, masters, j, m);
    // Coordinates are stored low byte first and put together bytewise, so neither alignment nor
    // the host's byte order matters: bytes FE FF give 0xFFFE, which is −2.
    return SPOINT{static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))),
                  static_cast<int16_t>(static_cast<uint16_t>(p[2] | (p[3] << 8)))};
}

// Unlike GetPoint this does not check j, so the caller must keep j below the node's point count
// and m below masters, or the write lands outside the node.
void SetPoint(uint8_t* n, int32_t masters, int32_t j, int32_t m, SPOINT pt)
{
    uint8_t* p = PointAddress(n, masters, j, m);
    uint16_t x = static_cast<uint16_t>(pt.x), y = static_cast<uint16_t>(pt.y);
    p[0] = static_cast<uint8_t>(x & 0xFF);
    p[1] = static_cast<uint8_t>(x >> 8);
    p[2] = static_cast<uint8_t>(y & 0xFF);
    p[3] = static_cast<uint8_t>(y >> 8);
}

// The points must agree in every master; a pair that meets in one master but not in another counts
// as different.
int32_t SamePoint0(const uint8_t* a, const uint8_t* b, int32_t masters)
{
    if (Points(a) == 0 || Points(b) == 0)
        return 0; // a node without points has no point 0
    for (int32_t m = 0; m < masters; ++m)
        if (!GetPoint(a, masters, 0, m).Equals(GetPoint(b, masters, 0, m)))
            return 0;
    return 1;
}

// The caller provides room for as many points as the node has; for a master out of range the
// output is left untouched.
void ExtractMaster(const uint8_t* n, int32_t masters, int32_t m, SPOINT* out)
{
    if (m < 0 || m >= masters)
        return;
    for (int32_t j = 0; j < Points(n); ++j)
        out[j] = GetPoint(n, masters, j, m);
}

// Results are rounded back to whole coordinates, so scaling by 0.5 and then by 2 need not restore
// the node. The master is not checked here.
void ScaleMaster(uint8_t* n, int32_t masters, int32_t m, double fx, double fy)
{
    for (int32_t j = 0; j < Points(n); ++j) {
        SPOINT p = GetPoint(n, masters, j, m);
        SetPoint(n, masters, j, m, SPOINT::Make(RoundNearestHalfDownToInt(p.x * fx), RoundNearestHalfDownToInt(p.y * fy)));
    }
}

void OffsetMaster(uint8_t* n, int32_t masters, int32_t m, uint32_t packedOffset)
{
    SPOINT d = SPOINT::FromPacked(packedOffset);
    for (int32_t j = 0; j < Points(n); ++j) {
        SPOINT p = GetPoint(n, masters, j, m);
        SetPoint(n, masters, j, m, p.Add(d));
    }
}

void CopyMasterToAll(uint8_t* n, int32_t masters, int32_t m)
{
    for (int32_t j = 0; j < Points(n); ++j) {
        // The point is read before the loop, so overwriting master m with its own value on the way
        // does no harm.
        SPOINT p = GetPoint(n, masters, j, m);
        for (int32_t k = 0; k < masters; ++k)
            SetPoint(n, masters, j, k, p);
    }
}

void SetPointAllMasters(uint8_t* n, int32_t masters, int32_t j, SPOINT p)
{
    for (int32_t k = 0; k < masters; ++k)
        SetPoint(n, masters, j, k, p);
}

} // namespace Node

void NODEBUF::Set(int32_t masters, uint16_t header, const SPOINT* points)
{
    // The low four bits of the header give the points per master: 3 points in 2 masters make 6
    // points, or 24 bytes, which must fit in kRoom.
    int32_t n = (header & 0x0F) * masters;
    Assert(masters >= 1 && 4 * n <= kRoom);
    // Clears the room of three points, so that a node of that size set without a points array has
    // its points at the origin.
    std::memset(bytes + 2, 0, 12);
    Node::SetHeader(bytes, header);
    if (points != nullptr)
        for (int32_t i = 0; i < n; ++i)
            Node::SetPoint(bytes, 1, i, 0, points[i]);
}

// Each old master m fills new masters m and m + masters: with 2 masters, master 0 goes to 0 and 2,
// and master 1 goes to 1 and 3.
void NODEBUF::DoubleMasters(const uint8_t* node, int32_t masters)
{
    int32_t pts = Node::Points(node);
    Assert(masters >= 1 && 4 * pts * masters * 2 <= kRoom);
    Node::SetHeader(bytes, Node::Header(node));
    for (int32_t j = 0; j < pts; ++j)
        for (int32_t m = 0; m < masters; ++m) {
            SPOINT p = Node::GetPoint(node, masters, j, m);
            Node::SetPoint(bytes, masters * 2, j, m, p);
            Node::SetPoint(bytes, masters * 2, j, m + masters, p);
        }
}

CONTOUR::CONTOUR(const CONTOUR* source)
{
    // Init has to run first, because Copy begins by freeing the current buffer and needs the
    // fields to hold defined values.
    Init(1);
    if (source != nullptr)
        Copy(*source);
}

// A contour whose buffer was handed over by TakeBuffer no longer owns it and must leave it alone
// here.
CONTOUR::~CONTOUR()
{
    if (ownsBuffer) {
        index.clear();
        std::free(buffer);
        buffer = nullptr;
    }
}

// Drops the buffer pointer without freeing it, so a contour that still owns a block must be freed
// first. The growth step follows the master count: 2 masters give 2 * 32 + 8 = 72 bytes.
void CONTOUR::Init(int32_t masterCount)
{
    masters = masterCount < 1 ? 1 : masterCount;
    count = used = capacity = error = indexValid = 0;
    buffer = nullptr;
    lastNode = nullptr;
    ownsBuffer = 1;
    growStep = masters * 32 + 8;
    index.clear();
}

void CONTOUR::FreeIndex()
{
    index.clear();
    // clear alone would keep the vector's memory, so the request to shrink follows it.
    index.shrink_to_fit();
    indexValid = 0;
}

// The master count, the growth step and the error stay as they were, so a contour that has failed
// still refuses appends after Free.
void CONTOUR::Free()
{
    FreeIndex();
    if (ownsBuffer)
        std::free(buffer);
    buffer = nullptr;
    lastNode = nullptr;
    used = capacity = count = 0;
}

// Makes room for n more bytes after used. The result is 1 only when an existing block was
// reallocated, and 0 covers both success without that and failure, so callers check error and
// capacity instead.
int32_t CONTOUR::Grow(int32_t n)
{
    if (n <= 0)
        return 0;
    if (static_cast<int64_t>(used) + n > kContourMaxBytes) {
        // Beyond the reach of the node index: refused as a failed growth.
        error = kContourNoMemory;
        return 0;
    }
    if (static_cast<int64_t>(capacity) >= static_cast<int64_t>(used) + n)
        return 0;
    // Growing by at least a step keeps small appends from reallocating each time: with capacity
    // 72, used 70, n 10 and a step of 72, the new capacity is 144.
    int64_t newCap = static_cast<int64_t>(capacity) + std::max(n, growStep);
    // realloc may move the block, which would leave this pointer dangling.
    lastNode = nullptr;
    bool had = buffer != nullptr;
    uint8_t* block = static_cast<uint8_t*>(std::realloc(buffer, static_cast<size_t>(newCap)));
    if (block == nullptr) {
        // The old block is lost to the contour, as its owner frees and
        // re-initialises it after the error.
        std::free(buffer);
        buffer = nullptr;
        error = kContourNoMemory;
        return 0;
    }
    buffer = block;
    capacity = static_cast<int32_t>(newCap);
    return had ? 1 : 0;
}

int32_t CONTOUR::Reserve(int32_t nodes)
{
    if (nodes <= 0)
        return 0;
    // A node takes at least its two header bytes, so half the byte limit bounds the number of
    // index entries.
    if (indexValid)
        index.reserve(static_cast<size_t>(std::min(nodes, kContourMaxBytes / 2)));
    // Allows 14 bytes per node and master: two for a header and twelve for three points. Ten nodes
    // in 2 masters reserve 280 bytes, a little more than needed because the header is not repeated
    // per master. The 64-bit product cannot overflow before it is clamped.
    int64_t bytes = static_cast<int64_t>(nodes) * masters * 14;
    if (bytes > kContourMaxBytes)
        bytes = kContourMaxBytes;
    return ReserveBytes(static_cast<int32_t>(bytes));
}

// Gives back spare capacity, exactly down to used or, when stepped, to a multiple of the growth
// step. An empty contour loses its buffer altogether, while its index is left to the caller.
void CONTOUR::Trim(int32_t stepped)
{
    if (count > 0 && buffer != nullptr) {
        int32_t newCap = capacity;
        if (stepped) {
            // Nothing is released until more than a step is spare, so alternating edits do not
            // reallocate each time. With a step of 40, used 90 and capacity 200, the block shrinks
            // to 120.
            if (capacity - used > growStep)
                newCap = (used + growStep - 1) / growStep * growStep;
        } else if (used < capacity) {
            newCap = used;
        }
        if (newCap != capacity && newCap > 0) {
            uint8_t* block = static_cast<uint8_t*>(std::realloc(buffer, static_cast<size_t>(newCap)));
            // When shrinking fails, the old block is still valid and stays in use.
            if (block != nullptr) {
                buffer = block;
                capacity = newCap;
            }
        }
        lastNode = nullptr;
        return;
    }
    if (ownsBuffer)
        std::free(buffer);
    buffer = nullptr;
    capacity = used = count = 0;
    lastNode = nullptr;
}

// The first node, and the last while lastNode is known, are found without the index, so plain
// appending does not force one to be built. Other positions build it if necessary; an index
// outside the contour gives null.
uint8_t* CONTOUR::GetNode(int32_t i)
{
    if (i == 0)
        return count > 0 ? buffer : nullptr;
    if (buffer == nullptr || i < 0 || i >= count)
        return nullptr;
    if (i == count - 1 && lastNode != nullptr)
        return lastNode;
    if (!indexValid)
        BuildIndex();
    if (!indexValid || static_cast<size_t>(i) >= index.size())
        return nullptr;
    return buffer + 2 * static_cast<int32_t>(index[static_cast<size_t>(i)]);
}

// Walks the nodes once, since each node's size is what tells where the next one starts. Returns
// the number indexed, or 0 when there is nothing to index or the walk runs past the data.
int32_t CONTOUR::BuildIndex()
{
    if (count <= 0 || buffer == nullptr)
        return 0;
    index.assign(static_cast<size_t>(count), 0);
    int32_t off = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (off >= used || off > kContourMaxBytes - 2) {
            // A buffer that does not hold the nodes it counts is not indexed.
            index.clear();
            indexValid = 0;
            return 0;
        }
        // Halving the offset doubles the reach of a 16-bit entry and loses nothing as long as node
        // sizes are even, which a two-byte header and four bytes per point ensure. Byte offset 90
        // is kept as 45.
        index[static_cast<size_t>(i)] = static_cast<uint16_t>(off / 2);
        off += Node::Size(buffer + off, masters);
    }
    indexValid = 1;
    return count;
}

// Copies the node to the end and returns its new address, or null when an earlier error is set or
// the room cannot be had. The node must be laid out for this contour's master count.
uint8_t* CONTOUR::AppendNode(const uint8_t* node)
{
    if (node == nullptr || error != 0)
        return nullptr;
    int32_t sz = Node::Size(node, masters);
    // The node may lie inside this buffer: keep its offset across the growth.
    bool inside = buffer != nullptr && node >= buffer && node < buffer + used;
    int64_t nodeOff = inside ? node - buffer : 0;
    Grow(sz);
    if (error != 0 || static_cast<int64_t>(used) + sz > capacity)
        return nullptr;
    if (inside)
        node = buffer + nodeOff;
    uint8_t* dst = buffer + used;
    std::memmove(dst, node, static_cast<size_t>(sz));
    if (indexValid)
        index.push_back(static_cast<uint16_t>(used / 2));
    ++count;
    used += sz;
    lastNode = dst;
    return dst;
}

// Takes a whole run in one copy. The caller guarantees that the bytes hold exactly n nodes of this
// master count and lie outside this contour's buffer, because Grow may move that buffer before the
// copy.
bool CONTOUR::AppendNodes(const uint8_t* nodes, int32_t bytes, int32_t n, int32_t lastOffset)
{
    if (nodes == nullptr || bytes <= 0 || n <= 0 || error != 0)
        return false;
    Grow(bytes);
    if (error != 0 || static_cast<int64_t>(used) + bytes > capacity)
        return false;
    uint8_t* dst = buffer + used;
    std::memcpy(dst, nodes, static_cast<size_t>(bytes));
    // The nodes are walked to extend the index, or to find the last of them
    // when the caller does not say where it starts.
    const bool known = !indexValid && lastOffset >= 0 && lastOffset < bytes;
    uint8_t* last = known ? dst + lastOffset : dst;
    for (int32_t offset = 0, k = 0; !known && k < n && offset < bytes; ++k) {
        last = dst + offset;
        if (indexValid)
            index.push_back(static_cast<uint16_t>((used + offset) / 2));
        offset += Node::Size(last, masters);
    }
    count += n;
    used += bytes;
    lastNode = last;
    return true;
}

// Positions at or past the end append, and negative ones insert at the front.
uint8_t* CONTOUR::InsertNode(const uint8_t* node, int32_t i)
{
    if (i >= count)
        return AppendNode(node);
    if (node == nullptr || error != 0)
        return nullptr;
    if (i < 0)
        i = 0;
    int32_t sz = Node::Size(node, masters);
    // The node may lie in this very buffer, which Grow can move and the shift below overwrites, so
    // it is copied out first: onto the stack when it fits, otherwise into a vector.
    uint8_t copy[2 + NODEBUF::kRoom + 64];
    std::vector<uint8_t> big;
    const uint8_t* src = node;
    if (sz <= static_cast<int32_t>(sizeof copy)) {
        std::memcpy(copy, node, static_cast<size_t>(sz));
        src = copy;
    } else {
        big.assign(node, node + sz);
        src = big.data();
    }
    uint8_t* at = GetNode(i);
    if (at == nullptr)
        return nullptr;
    int64_t off = at - buffer;
    Grow(sz);
    if (error != 0 || static_cast<int64_t>(used) + sz > capacity)
        return nullptr;
    at = buffer + off;
    std::memmove(at + sz, at, static_cast<size_t>(used - off));
    std::memcpy(at, src, static_cast<size_t>(sz));
    ++count;
    used += sz;
    // The insertion is always in front of the last node, so that node moves up by the inserted
    // size. If Grow reallocated, the pointer is already null.
    if (lastNode != nullptr)
        lastNode += sz;
    if (indexValid) {
        // The new node takes over the offset of the one it displaces, and the entries after it
        // move up. Inserting 6 bytes at position 1 turns entries 0, 3, 6 into 0, 3, 6, 9.
        index.insert(index.begin() + i, static_cast<uint16_t>(off / 2));
        for (size_t k = static_cast<size_t>(i) + 1; k < index.size(); ++k)
            index[k] = static_cast<uint16_t>(index[k] + sz / 2);
    }
    return at;
}

// Closes the gap and gives back spare capacity by the same rule as a stepped Trim. An index
// without a node is ignored and sets no error.
void CONTOUR::RemoveNode(int32_t i)
{
    uint8_t* at = GetNode(i);
    if (at == nullptr || i < 0 || i >= count)
        return;
    int32_t sz = Node::Size(at, masters);
    int64_t off = at - buffer;
    std::memmove(at, at + sz, static_cast<size_t>(used - off - sz));
    --count;
    used -= sz;
    // count is already reduced, so equality means the last node itself went and its predecessor's
    // address is not known. Otherwise the last node has slid down by the removed size.
    if (i == count)
        lastNode = nullptr;
    else if (lastNode != nullptr)
        lastNode -= sz;
    if (indexValid) {
        index.erase(index.begin() + i);
        for (size_t k = static_cast<size_t>(i); k < index.size(); ++k)
            index[k] = static_cast<uint16_t>(index[k] - sz / 2);
    }
    if (count > 0) {
        if (capacity - used > growStep) {
            int32_t newCap = (used + growStep - 1) / growStep * growStep;
            uint8_t* block = static_cast<uint8_t*>(std::realloc(buffer, static_cast<size_t>(newCap)));
            if (block != nullptr) {
                buffer = block;
                capacity = newCap;
            }
            lastNode = nullptr;
        }
    } else {
        // Without nodes the block is released; a valid index has just become empty and stays in
        // step with later appends.
        if (ownsBuffer)
            std::free(buffer);
        buffer = nullptr;
        used = capacity = count = 0;
        lastNode = nullptr;
    }
}

// Only the counters and the index change; the bytes stay allocated for the next append.
void CONTOUR::RemoveLastNode()
{
    if (count <= 0)
        return;
    uint8_t* last = GetNode(count - 1);
    if (last == nullptr)
        return;
    used -= Node::Size(last, masters);
    --count;
    lastNode = nullptr;
    if (indexValid && !index.empty())
        index.pop_back();
}

// Copies the run from the first node's start to the last node's end as one block. Both contours
// must have the same master count, since it determines the node layout.
void CONTOUR::AppendNodesFrom(const CONTOUR* other, int32_t first, int32_t n)
{
    if (n <= 0 || other == nullptr)
        return;
    if (other->masters != masters) {
        error = kContourMasters;
        return;
    }
    if (n == 1) {
        const uint8_t* node = other->GetNode(first);
        if (node == nullptr) {
            error = kContourNoNode;
            return;
        }
        AppendNode(node);
        return;
    }
    // The range is cut at the end of the source: from 10 nodes, first 8 and n 5 give last index 9,
    // so two nodes are copied.
    int32_t lastSrc = std::min(other->count - 1, first + n - 1);
    // An empty contour receives its first node singly, because the check below requires an
    // existing last node.
    if (count == 0) {
        const uint8_t* node = other->GetNode(first);
        if (node == nullptr) {
            error = kContourNoNode;
            return;
        }
        if (AppendNode(node) == nullptr)
            return;
        ++first;
        if (first > lastSrc)
            return;
    }
    const uint8_t* a = other->GetNode(first);
    const uint8_t* b = other->GetNode(lastSrc);
    if (GetNode(count - 1) == nullptr || a == nullptr || b == nullptr || first > lastSrc) {
        error = kContourNoNode;
        return;
    }
    if (error != 0)
        return;
    // Kept as an offset because Grow may move the source buffer when both contours are the same.
    int64_t aOff = a - other->buffer;
    int64_t bytes = (b - a) + Node::Size(b, masters);
    Grow(static_cast<int32_t>(bytes));
    if (error != 0 || used + bytes > capacity)
        return;
    // The source may be this very contour.
    const uint8_t* src = other->buffer + aOff;
    std::memmove(buffer + used, src, static_cast<size_t>(bytes));
    used += static_cast<int32_t>(bytes);
    count += lastSrc - first + 1;
    lastNode = nullptr;
    if (indexValid)
        BuildIndex();
}

void CONTOUR::InsertNodesFrom(const CONTOUR* other, int32_t position, int32_t first, int32_t n)
{
    if (n <= 0 || other == nullptr)
        return;
    if (other->masters != masters) {
        error = kContourMasters;
        return;
    }
    if (count == 0 || position >= count) {
        AppendNodesFrom(other, first, n);
        return;
    }
    if (error != 0)
        return;
    int32_t lastSrc = std::min(other->count, first + n) - 1;
    const uint8_t* a = other->GetNode(first);
    const uint8_t* b = other->GetNode(lastSrc);
    uint8_t* at = GetNode(position < 0 ? 0 : position);
    if (a == nullptr || b == nullptr || at == nullptr || first > lastSrc) {
        error = kContourNoNode;
        return;
    }
    int64_t bytes = (b - a) + Node::Size(b, masters);
    // The run is copied out before the buffer grows and its tail shifts, as it may come from this
    // contour and would otherwise be overwritten or left behind.
    std::vector<uint8_t> block(a, a + bytes);
    int64_t off = at - buffer;
    Grow(static_cast<int32_t>(bytes));
    if (error != 0 || used + bytes > capacity)
        return;
    at = buffer + off;
    std::memmove(at + bytes, at, static_cast<size_t>(used - off));
    std::memcpy(at, block.data(), static_cast<size_t>(bytes));
    used += static_cast<int32_t>(bytes);
    count += lastSrc - first + 1;
    lastNode = nullptr;
    // The inserted nodes have varying sizes, so the offsets are recomputed by a walk rather than
    // adjusted.
    if (indexValid)
        BuildIndex();
}

// Removes a run with a single move and cuts the range at the end of the contour. For n above 1 a
// bad range sets kContourNoNode, while a single node goes through RemoveNode, which ignores it.
void CONTOUR::RemoveNodes(int32_t first, int32_t n)
{
    if (buffer == nullptr || n <= 0)
        return;
    if (n == 1) {
        RemoveNode(first);
        return;
    }
    int32_t lastIdx = std::min(count, first + n) - 1;
    uint8_t* a = GetNode(first);
    uint8_t* b = GetNode(lastIdx);
    if (a == nullptr || b == nullptr || first < 0 || first > lastIdx) {
        error = kContourNoNode;
        return;
    }
    if (error != 0)
        return;
    int64_t aOff = a - buffer;
    int64_t bytes = (b - a) + Node::Size(b, masters);
    std::memmove(a, a + bytes, static_cast<size_t>(used - aOff - bytes));
    used -= static_cast<int32_t>(bytes);
    count -= lastIdx - first + 1;
    lastNode = nullptr;
    // The old entries still describe the removed nodes, so a contour that had an index gets a new
    // one, or none when no nodes are left.
    bool rebuild = indexValid != 0;
    Trim(1);
    if (rebuild && count > 0)
        BuildIndex();
    else if (count == 0)
        FreeIndex();
}

void CONTOUR::Copy(const CONTOUR& other)
{
    // Freeing first would destroy the source if a contour were copied to itself.
    if (&other == this)
        return;
    Free();
    masters = other.masters;
    growStep = masters * 32 + 8;
    // Only the used bytes are copied, not the spare capacity, and the index is left to be built
    // when GetNode needs it.
    if (other.used > 0 && other.buffer != nullptr) {
        Grow(other.used);
        if (error != 0 || buffer == nullptr)
            return;
        std::memcpy(buffer, other.buffer, static_cast<size_t>(other.used));
        used = other.used;
        count = other.count;
    }
}

// Moves ownership without copying nodes. The other contour keeps its pointer and counts but no
// longer frees the block, so it may read the nodes only until this contour reallocates or frees
// them. A null argument just empties this contour.
void CONTOUR::TakeBuffer(CONTOUR* other)
{
    if (other == nullptr) {
        Free();
        return;
    }
    if (other == this)
        return;
    bool wasValid = indexValid != 0;
    other->FreeIndex();
    other->ownsBuffer = 0;
    Free();
    buffer = other->buffer;
    used = other->used;
    capacity = other->capacity;
    count = other->count;
    masters = other->masters;
    growStep = masters * 32 + 8;
    ownsBuffer = 1;
    lastNode = nullptr;
    if (wasValid)
        BuildIndex();
}

// Searches backwards from i, with i itself included, for the move node that opens the contour;
// without one the result is 0.
int32_t CONTOUR::FindContourStart(int32_t i) const
{
    for (int32_t k = std::min(i, count - 1); k >= 0; --k) {
        const uint8_t* n = GetNode(k);
        if (n != nullptr && n[0] == NODE_MOVE)
            return k;
    }
    return 0;
}

// The search starts after i, so a move node at i belongs to the contour it opens. With 9 nodes and
// moves at 0 and 4, node 2 gives 3 and node 4 gives 8.
int32_t CONTOUR::FindContourEnd(int32_t i) const
{
    for (int32_t k = std::max(i, 0) + 1; k < count; ++k) {
        const uint8_t* n = GetNode(k);
        if (n != nullptr && n[0] == NODE_MOVE)
            return k - 1;
    }
    return count - 1;
}

int32_t CONTOUR::InDifferentContours(int32_t i, int32_t j) const
{
    return FindContourEnd(i) != FindContourEnd(j) ? 1 : 0;
}

// Rewrites points in place through f. A negative master means all masters, a negative or too large
// last means the final node, and a master beyond the count does nothing. Node sizes do not change,
// so the index and lastNode remain valid.
template <typename F>
void CONTOUR::ForPoints(int32_t master, int32_t first, int32_t last, F f)
{
    if (buffer == nullptr || count == 0)
        return;
    if (last < 0 || last >= count)
        last = count - 1;
    if (first < 0)
        first = 0;
    int32_t m0 = master < 0 ? 0 : master, m1 = master < 0 ? masters - 1 : master;
    if (m1 >= masters)
        return;
    uint8_t* n = GetNode(first);
    for (int32_t i = first; i <= last && n != nullptr; ++i) {
        for (int32_t j = 0; j < Node::Points(n); ++j)
            for (int32_t m = m0; m <= m1; ++m)
                Node::SetPoint(n, masters, j, m, f(Node::GetPoint(n, masters, j, m)));
        n = Node::Next(n, masters);
    }
}

void CONTOUR::OffsetNodes(int32_t master, SPOINT offset, int32_t first, int32_t last)
{
    ForPoints(master, first, last, [offset](SPOINT p) { return p.Add(offset); });
}

void CONTOUR::ScaleNodes(int32_t master, double factor, int32_t first, int32_t last)
{
    ScaleNodesXY(master, factor, factor, first, last);
}

void CONTOUR::ScaleNodesXY(int32_t master, double fx, double fy, int32_t first, int32_t last)
{
    ForPoints(master, first, last, [fx, fy](SPOINT p) {
        return SPOINT::Make(RoundNearestHalfDownToInt(p.x * fx), RoundNearestHalfDownToInt(p.y * fy));
    });
}

void CONTOUR::CopyMasterToAll(int32_t master)
{
    if (master < 0 || master >= masters)
        return;
    uint8_t* n = GetNode(0);
    for (int32_t i = 0; i < count && n != nullptr; ++i, n = Node::Next(n, masters))
        Node::CopyMasterToAll(n, masters, master);
}

// map[m] names the old master whose points master m takes, so the array needs an entry per master;
// {1, 0} swaps two masters. An entry out of range leaves that master unchanged.
void CONTOUR::ReorderMasters(const int32_t* map)
{
    if (map == nullptr)
        return;
    std::vector<SPOINT> old(static_cast<size_t>(masters));
    uint8_t* n = GetNode(0);
    for (int32_t i = 0; i < count && n != nullptr; ++i, n = Node::Next(n, masters))
        for (int32_t j = 0; j < Node::Points(n); ++j) {
            // All old values are saved before the first write, since in a swap master 0 is
            // overwritten before master 1 has taken its value.
            for (int32_t m = 0; m < masters; ++m)
                old[static_cast<size_t>(m)] = Node::GetPoint(n, masters, j, m);
            for (int32_t m = 0; m < masters; ++m)
                if (map[m] >= 0 && map[m] < masters)
                    Node::SetPoint(n, masters, j, m, old[static_cast<size_t>(map[m])]);
        }
}

// Takes in every point stored in the nodes, so it bounds those points and not the path drawn
// between them. A bad master or an empty contour gives the default rectangle.
SRECT CONTOUR::GetBounds(int32_t master) const
{
    SRECT r;
    if (master < 0 || master >= masters)
        return r;
    const uint8_t* n = GetNode(0);
    for (int32_t i = 0; i < count && n != nullptr; ++i) {
        for (int32_t j = 0; j < Node::Points(n); ++j)
            r.AddPoint(Node::GetPoint(n, masters, j, master));
        n = n + Node::Size(n, masters);
    }
    return r;
}

int32_t CONTOUR::CountContours() const
{
    int32_t c = 0;
    const uint8_t* n = GetNode(0);
    for (int32_t i = 0; i < count && n != nullptr; ++i, n += Node::Size(n, masters))
        if (n[0] == NODE_MOVE)
            ++c;
    return c;
}

// Counts each node after the move, and the move itself only when the contour's last node does not
// return to it. A move to (0, 0) with lines to (10, 0), (10, 10) and (0, 0) counts 3, and without
// the final line also 3.
int32_t CONTOUR::CountPoints() const
{
    int32_t c = 0;
    const uint8_t* n = GetNode(0);
    const uint8_t* start = nullptr;
    const uint8_t* prev = nullptr;
    auto closeContour = [&]() {
        if (start != nullptr && prev != nullptr && !Node::SamePoint0(start, prev, masters))
            ++c;
    };
    for (int32_t i = 0; i < count && n != nullptr; ++i, n += Node::Size(n, masters)) {
        if (n[0] == NODE_MOVE) {
            closeContour();
            start = n;
        } else {
            ++c;
        }
        prev = n;
    }
    // No move node follows the last contour, so its start is settled here.
    closeContour();
    return c;
}

// Only the first header byte of each node is compared, not the coordinates; two empty contours
// with equal master counts match.
int32_t CONTOUR::IsSameStructure(const CONTOUR& other) const
{
    if (other.count != count || other.masters != masters)
        return 0;
    const uint8_t* a = GetNode(0);
    const uint8_t* b = other.GetNode(0);
    for (int32_t i = 0; i < count; ++i) {
        if (a == nullptr || b == nullptr || a[0] != b[0])
            return 0;
        a += Node::Size(a, masters);
        b += Node::Size(b, masters);
    }
    return 1;
}

int32_t CONTOUR::IsEqual(const CONTOUR& other, int32_t ma, int32_t mb) const
{
    if (other.count != count)
        return 0;
    // A negative ma or mb compares all masters and then requires equal master counts. Otherwise
    // master ma here is compared with master mb of the other contour, which may have a different
    // number of masters.
    bool all = ma < 0 || mb < 0;
    if (all && other.masters != masters)
        return 0;
    if (!all && (ma >= masters || mb >= other.masters))
        return 0;
    const uint8_t* a = GetNode(0);
    const uint8_t* b = other.GetNode(0);
    for (int32_t i = 0; i < count; ++i) {
        if (a == nullptr || b == nullptr || a[0] != b[0])
            return 0;
        for (int32_t j = 0; j < Node::Points(a); ++j) {
            if (all) {
                for (int32_t m = 0; m < masters; ++m)
                    if (!Node::GetPoint(a, masters, j, m).Equals(Node::GetPoint(b, masters, j, m)))
                        return 0;
            } else if (!Node::GetPoint(a, masters, j, ma).Equals(Node::GetPoint(b, other.masters, j, mb))) {
                return 0;
            }
        }
        // The two walks advance by their own strides, because node size depends on each contour's
        // master count.
        a += Node::Size(a, masters);
        b += Node::Size(b, other.masters);
    }
    return 1;
}

int32_t CONTOUR::HasKind(uint8_t kind) const
{
    const uint8_t* n = GetNode(0);
    for (int32_t i = 0; i < count && n != nullptr; ++i, n += Node::Size(n, masters))
        if (n[0] == kind)
            return 1;
    return 0;
}

// The mark is looked for on move nodes only, where it stands for the whole contour.
int32_t CONTOUR::HasMarkedContour() const
{
    const uint8_t* n = GetNode(0);
    for (int32_t i = 0; i < count && n != nullptr; ++i, n += Node::Size(n, masters))
        if (n[0] == NODE_MOVE && (Node::Header(n) & kContourMark))
            return 1;
    return 0;
}

// The caller owns the returned contour, which is empty when nothing is marked. The state read at a
// move node holds until the next one, so nodes ahead of the first move are left out.
CONTOUR* CONTOUR::ExtractMarked() const
{
    CONTOUR* out = new CONTOUR(masters);
    const uint8_t* n = GetNode(0);
    bool marked = false;
    for (int32_t i = 0; i < count && n != nullptr; ++i, n += Node::Size(n, masters)) {
        if (n[0] == NODE_MOVE)
            marked = (Node::Header(n) & kContourMark) != 0;
        if (marked)
            out->AppendNode(n);
    }
    return out;
}

void CONTOUR::SelectAll()
{
    uint8_t* n = GetNode(0);
    for (int32_t i = 0; i < count && n != nullptr; ++i, n = Node::Next(n, masters))
        Node::Select(n);
}

void CONTOUR::DeselectAll()
{
    uint8_t* n = GetNode(0);
    for (int32_t i = 0; i < count && n != nullptr; ++i, n = Node::Next(n, masters))
        Node::Deselect(n);
}

void CONTOUR::ToggleSelection()
{
    uint8_t* n = GetNode(0);
    for (int32_t i = 0; i < count && n != nullptr; ++i, n = Node::Next(n, masters))
        Node::ToggleSelection(n);
}

int32_t CONTOUR::HasSelected() const
{
    const uint8_t* n = GetNode(0);
    for (int32_t i = 0; i < count && n != nullptr; ++i, n += Node::Size(n, masters))
        if (Node::IsSelected(n))
            return 1;
    return 0;
}

int32_t CONTOUR::HasUnselected() const
{
    const uint8_t* n = GetNode(0);
    for (int32_t i = 0; i < count && n != nullptr; ++i, n += Node::Size(n, masters))
        if (!Node::IsSelected(n))
            return 1;
    return 0;
}

int32_t CONTOUR::ContourHasSelected(int32_t i) const
{
    if (i < 0 || i >= count)
        return 0;
    int32_t s = FindContourStart(i), e = FindContourEnd(i);
    for (int32_t k = s; k <= e; ++k) {
        const uint8_t* n = GetNode(k);
        if (n != nullptr && Node::IsSelected(n))
            return 1;
    }
    return 0;
}

// When last is given it ends up with the index of the last selected node, and it is not written if
// none is selected.
int32_t CONTOUR::CountSelected(int32_t* last) const
{
    int32_t c = 0;
    const uint8_t* n = GetNode(0);
    for (int32_t i = 0; i < count && n != nullptr; ++i, n += Node::Size(n, masters))
        if (Node::IsSelected(n)) {
            ++c;
            if (last != nullptr)
                *last = i;
        }
    return c;
}

int32_t CONTOUR::IsPartSelected(int32_t i, int32_t pair, double u) const
{
    const uint8_t* n = GetNode(i);
    if (n == nullptr || i < 0 || i >= count)
        return 0;
    // At u = 1 the question is about the node itself, and with pair also about the node before it,
    // without wrapping around to the contour's end.
    if (u == 1.0) {
        if (!pair)
            return Node::IsSelected(n) ? 1 : 0;
        const uint8_t* p = i > 0 ? GetNode(i - 1) : nullptr;
        return p != nullptr && Node::IsSelected(n) && Node::IsSelected(p) ? 1 : 0;
    }
    if (!Node::IsSelected(n))
        return 0;
    // For other u both ends of the segment must be selected. A move node's segment is the closing
    // one, so for a first contour of nodes 0 to 3, node 0 is paired with node 3.
    int32_t prev = n[0] == NODE_MOVE ? FindContourEnd(i) : i - 1;
    const uint8_t* p = GetNode(prev);
    return p != nullptr && Node::IsSelected(p) ? 1 : 0;
}

// Packs the flags into 32-bit words, node i in bit i % 32 of word i / 32, so 40 nodes need two
// words. Returns 0 when the stream cannot hold them.
int32_t CONTOUR::WriteSelection(BYTESTREAM& stream) const
{
    auto hasRoom = [&stream]() { return stream.growable || stream.Tell() < stream.size; };
    uint32_t mask = 0;
    const uint8_t* n = GetNode(0);
    for (int32_t i = 0; i < count && n != nullptr; ++i, n += Node::Size(n, masters)) {
        if (Node::IsSelected(n))
            mask |= 1u << (i % 32);
        if (i % 32 == 31 || i == count - 1) {
            // PutInt silently drops a number on a full fixed stream, so the room has to be checked
            // before each word.
            if (!hasRoom())
                return 0;
            stream.PutInt(static_cast<int32_t>(mask));
            mask = 0;
        }
    }
    // A last word that fits only in part leaves the position past the size, which is reported as
    // failure.
    return stream.Tell() <= stream.size ? 1 : 0;
}

void CONTOUR::ReadSelection(BYTESTREAM& stream)
{
    // Clearing first means that nodes not covered by a short stream end up deselected.
    DeselectAll();
    // Rounds up to whole words: 40 nodes give 71 / 32 = 2.
    int32_t words = (count + 31) / 32;
    for (int32_t w = 0; w < words && stream.Remaining() > 0; ++w) {
        uint32_t mask = static_cast<uint32_t>(stream.GetInt());
        for (int32_t j = 0; j < 32; ++j) {
            int32_t i = w * 32 + j;
            // The last word may have bits beyond the final node, and these are ignored.
            if (i < count && (mask & (1u << j))) {
                uint8_t* n = GetNode(i);
                if (n != nullptr)
                    Node::Select(n);
            }
        }
    }
}
