/*
 * Stores items of differing sizes by keeping a data block and a table of 32-bit end offsets in
 * step; the size of item i is entry i minus entry i - 1. Sizes 3, 0 and 5 give the table 0, 3, 3,
 * 8. ResizeBy sets the room, the count, mUsedBytes and the last entry, while ShiftItems,
 * FillNewItems and WriteItemRaw place the bytes and the other entries. An address from ItemAddress
 * goes stale once the data block is resized or items before it change size.
 */
#include "core/LVariableArray.h"

#include "core/Errors.h"
#include "core/LComparator.h"
#include "core/MemoryHandle.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Offsets are 32-bit, so an item end beyond this could not be stored.
constexpr int64_t kMaxBytes = UINT32_MAX;

} // namespace

LVariableArray::LVariableArray(LComparator* comparator, bool keepSorted) : LArray(0u, comparator, keepSorted)
{
}

LVariableArray::LVariableArray(MemoryHandle* data, MemoryHandle* offsets, LComparator* comparator, bool isSorted,
                               bool keepSorted)
    : LArray(0u, data, comparator, isSorted, keepSorted)
{
    mOffsets = offsets;
    if (offsets) {
        // The table has one entry more than there are items: 16 bytes are 4 entries and so 3
        // items. An empty block would give -1, which the clamp turns into 0.
        const int64_t count = static_cast<int64_t>(offsets->size / 4) - 1;
        mCount = static_cast<int32_t>(std::clamp<int64_t>(count, 0, INT32_MAX));
        mOffsetsCapacity = mCount;
    }
    if (data)
        mUsedBytes = data->size;
}

LVariableArray::LVariableArray(const LVariableArray& other) : LArray(other)
{
    CopyOffsetsFrom(other);
}

LVariableArray& LVariableArray::operator=(const LVariableArray& other)
{
    Assign(other);
    return *this;
}

LVariableArray::~LVariableArray()
{
    FreeOffsets();
}

void LVariableArray::CopyOffsetsFrom(const LVariableArray& other)
{
    // The old pointer is dropped without being freed, so the caller must have freed it, as Assign
    // does, or have had none, as in the copy constructor.
    mOffsets = nullptr;
    mOffsetsCapacity = 0;
    if (other.mCount > 0 && other.mOffsets) {
        const uint32_t bytes = static_cast<uint32_t>(other.mCount + 1) * 4u;
        mOffsets = AllocMemoryHandle(bytes);
        std::memcpy(mOffsets->data, other.mOffsets->data, bytes);
        mOffsetsCapacity = other.mCount;
        if (!mData)
            mData = AllocMemoryHandle(0);
    }
}

void LVariableArray::Assign(const LVariableArray& other)
{
    if (IsLocked() || &other == this)
        return;
    LArray::Assign(other);
    FreeOffsets();
    CopyOffsetsFrom(other);
}

void LVariableArray::FreeOffsets()
{
    DisposeMemoryHandle(mOffsets);
    mOffsets = nullptr;
    mOffsetsCapacity = 0;
}

MemoryHandle* LVariableArray::GetCompactOffsets()
{
    // Asking for nothing extra sets the table to mCount + 1 entries. With no offsets block and no
    // items the answer is null, because SetBlockSize returns before making one.
    Reserve(0, 0);
    return mOffsets;
}

uint32_t* LVariableArray::Entries() const
{
    return mOffsets ? static_cast<uint32_t*>(mOffsets->data) : nullptr;
}

uint32_t LVariableArray::GetOffset(int32_t i) const
{
    return mOffsets ? Entries()[i] : 0;
}

void LVariableArray::SetEntry(int32_t i, uint32_t value)
{
    if (mOffsets)
        Entries()[i] = value;
}

uint32_t LVariableArray::GetItemSize(int32_t index) const
{
    if (!IsValidIndex(index))
        return 0;
    return GetItemSizeUnchecked(index);
}

uint32_t LVariableArray::GetItemSizeUnchecked(int32_t index) const
{
    // The index must lie in 1..mCount: 0 would read before the start of the table.
    return GetOffset(index) - GetOffset(index - 1);
}

void* LVariableArray::ItemAddress(int32_t index) const
{
    return DataBytes() + GetOffset(index - 1);
}

int32_t LVariableArray::SetItems(int32_t count, int32_t index, const void* item, uint32_t size)
{
    if (!IsValidIndex(index) || count <= 0 || !item || IsLocked())
        return 0;
    // The count is cut at the end of the array: 5 items from position 8 of 10 become 3. Removing
    // and inserting, rather than overwriting, allows for sizes that differ.
    count = std::min(count, mCount - index + 1);
    RemoveItems(count, index);
    return InsertItems(count, index, item, size);
}

void LVariableArray::Reserve(int32_t count, uint32_t bytes)
{
    const int64_t items = static_cast<int64_t>(mCount) + std::max(count, 0);
    const int64_t total = static_cast<int64_t>(mUsedBytes) + bytes;
    if (items > INT32_MAX || total > kMaxBytes)
        ThrowMemoryError();
    SetBlockSize(static_cast<int32_t>(items), static_cast<uint32_t>(total));
}

void LVariableArray::SetBlockSize(int32_t itemCount, uint32_t bytes)
{
    LArray::SetBlockSize(itemCount, bytes);
    if (itemCount == mOffsetsCapacity)
        return;
    const uint32_t offsetBytes = static_cast<uint32_t>((static_cast<uint64_t>(itemCount) + 1) * 4);
    if (mOffsets) {
        SetMemoryHandleSize(mOffsets, offsetBytes);
        // A table of capacity 0 may be an adopted block too short to hold entry 0, so the entry is
        // written once there is room for it.
        if (mOffsetsCapacity == 0)
            Entries()[0] = 0;
    } else {
        mOffsets = AllocMemoryHandle(offsetBytes);
        Entries()[0] = 0;
        if (!mData)
            mData = AllocMemoryHandle(0);
    }
    mOffsetsCapacity = itemCount;
}

void LVariableArray::ResizeBy(int32_t deltaCount, int64_t deltaBytes)
{
    const int64_t newCount = static_cast<int64_t>(mCount) + deltaCount;
    const int64_t newUsed = static_cast<int64_t>(mUsedBytes) + deltaBytes;
    const int64_t newCapacity = static_cast<int64_t>(mCapacity) + deltaBytes;
    if (newCount < 0 || newCount > INT32_MAX - 1 || newUsed < 0 || newUsed > kMaxBytes || newCapacity > kMaxBytes)
        ThrowMemoryError();
    // Spare item room is carried along: with count 5 and capacity 8, two more items give a
    // capacity of 10, but four more exceed 8 and give exactly 9.
    const int64_t itemCapacity = newCount > mOffsetsCapacity ? newCount : static_cast<int64_t>(mOffsetsCapacity) + deltaCount;
    SetBlockSize(static_cast<int32_t>(itemCapacity), static_cast<uint32_t>(std::max(newCapacity, newUsed)));
    mCount = static_cast<int32_t>(newCount);
    mUsedBytes = static_cast<uint32_t>(newUsed);
    SetEntry(mCount, mUsedBytes);
}

void LVariableArray::ShiftItems(int32_t first, int32_t last, int32_t deltaCount, int64_t deltaBytes)
{
    if (last < first)
        return;
    uint32_t* e = Entries();
    // The bytes move while the table still has the old offsets. For sizes 2, 3, 4 (table 0, 2, 5,
    // 9), ShiftItems(2, 3, 1, 6) moves 7 bytes from offset 2 to 8 and stores 5 and 9 as 11 and 15
    // in slots 3 and 4. Slot 2 is left for FillNewItems, which sets it to 8.
    const uint32_t start = e[first - 1];
    const uint32_t length = e[last] - start;
    if (length)
        std::memmove(DataBytes() + start + deltaBytes, DataBytes() + start, length);
    std::memmove(e + first + deltaCount, e + first, static_cast<size_t>(last - first + 1) * 4);
    for (int32_t i = first + deltaCount; i <= last + deltaCount; ++i)
        e[i] = static_cast<uint32_t>(e[i] + deltaBytes);
}

void LVariableArray::FillNewItems(int32_t count, int32_t first, const void* item, uint32_t size)
{
    uint32_t* e = Entries();
    for (int32_t i = first; i < first + count; ++i) {
        e[i] = e[i - 1] + size;
        if (size) {
            if (item)
                std::memcpy(DataBytes() + e[i - 1], item, size);
            else
                std::memset(DataBytes() + e[i - 1], 0, size);
        }
    }
}

void LVariableArray::WriteItemRaw(int32_t index, const void* item, uint32_t newSize)
{
    const uint32_t oldSize = GetItemSizeUnchecked(index);
    const int64_t d = static_cast<int64_t>(newSize) - oldSize;
    if (d != 0) {
        // Read before ResizeBy, which overwrites mUsedBytes and the last entry. Growing makes room
        // before the tail moves; shrinking moves the tail first so that none of it is cut off. The
        // entry loop stops short of mCount because ResizeBy sets that one. Table 0, 3, 7, 12 with
        // item 2 going from 4 to 6 bytes becomes 0, 3, 9, 14.
        const uint32_t end = GetOffset(index);
        const uint32_t tail = mUsedBytes - end;
        if (d > 0)
            ResizeBy(0, d);
        if (tail)
            std::memmove(DataBytes() + end + d, DataBytes() + end, tail);
        uint32_t* e = Entries();
        for (int32_t i = index; i < mCount; ++i)
            e[i] = static_cast<uint32_t>(e[i] + d);
        if (d < 0)
            ResizeBy(0, d);
    }
    if (newSize)
        std::memcpy(ItemAddress(index), item, newSize);
}

void LVariableArray::DuplicateItem(int32_t from, int32_t to)
{
    if (from == to)
        return;
    const uint32_t size = GetItemSizeUnchecked(from);
    // The copy is needed because WriteItemRaw may move the data block or shift the source item
    // before it reads from the pointer.
    std::vector<uint8_t> copy(size);
    if (size)
        std::memcpy(copy.data(), ItemAddress(from), size);
    WriteItemRaw(to, copy.data(), size);
}

void LVariableArray::SwapRaw(int32_t a, int32_t b, void*)
{
    if (a == b)
        return;
    const uint32_t sa = GetItemSizeUnchecked(a), sb = GetItemSizeUnchecked(b);
    std::vector<uint8_t> ca(sa), cb(sb);
    if (sa)
        std::memcpy(ca.data(), ItemAddress(a), sa);
    if (sb)
        std::memcpy(cb.data(), ItemAddress(b), sb);
    WriteItemRaw(a, cb.data(), sb);
    WriteItemRaw(b, ca.data(), sa);
}

void LVariableArray::MoveRaw(int32_t from, int32_t to, void*)
{
    const uint32_t size = GetItemSizeUnchecked(from);
    std::vector<uint8_t> saved(size);
    if (size)
        std::memcpy(saved.data(), ItemAddress(from), size);
    // Moving item 2 to 4 copies 3 into 2 and 4 into 3, then writes the saved item into 4.
    if (from < to) {
        for (int32_t i = from; i < to; ++i)
            DuplicateItem(i + 1, i);
    } else {
        for (int32_t i = from; i > to; --i)
            DuplicateItem(i - 1, i);
    }
    WriteItemRaw(to, saved.data(), size);
}

uint32_t LVariableArray::RangeBytes(int32_t first, int32_t last) const
{
    return GetOffset(last) - GetOffset(first - 1);
}

void LVariableArray::Sort()
{
    if (mIsSorted)
        return;
    if (mCount >= 2) {
        std::vector<uint8_t> scratch;
        int32_t gap = 1;
        // Shell sort gaps grow as 1, 4, 13, 40: 100 items start with 13, then use 4 and 1.
        while (gap < mCount / 9)
            gap = 3 * gap + 1;
        for (; gap > 0; gap /= 3) {
            for (int32_t i = gap + 1; i <= mCount; ++i) {
                const uint32_t size = GetItemSizeUnchecked(i);
                scratch.assign(static_cast<const uint8_t*>(ItemAddress(i)),
                               static_cast<const uint8_t*>(ItemAddress(i)) + size);
                int32_t j = i - gap;
                try {
                    while (j > 0 && mComparator->Compare(scratch.data(), ItemAddress(j), size, GetItemSizeUnchecked(j)) < 0) {
                        DuplicateItem(j, j + gap);
                        j -= gap;
                    }
                } catch (...) {
                    // When a comparison throws, slot j + gap holds a leftover duplicate or the
                    // item's old bytes. Writing the saved item there means none is lost, and
                    // mIsSorted stays false.
                    WriteItemRaw(j + gap, scratch.data(), size);
                    throw;
                }
                WriteItemRaw(j + gap, scratch.data(), size);
            }
        }
    }
    mIsSorted = true;
}
