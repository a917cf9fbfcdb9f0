/*
 * Keeps items of one size back to back in a single memory handle, reached by 1-based index, and
 * searches and sorts them through a comparator. Insertion enlarges the block, shifts the tail up
 * and fills the gap; removal shifts the tail down and then shrinks the block, and both tell the
 * attached iterators last. mIsSorted says whether the order holds now and picks binary or linear
 * search, while mKeepSorted makes insertions choose their own place. A nonzero lock count makes
 * Assign, Append, InsertItems and RemoveItems do nothing.
 */
#include "core/LArray.h"

#include "core/Errors.h"
#include "core/LArrayIterator.h"
#include "core/LComparator.h"
#include "core/MemoryHandle.h"

#include <algorithm>
#include <cstring>

namespace {

// Byte counts are stored as uint32_t, so totals are worked out in 64 bits and checked against this
// limit before they are narrowed.
constexpr int64_t kMaxBytes = UINT32_MAX;

// Checks a size argument of a fixed-size array: 0 means the item size.
uint32_t EffectiveSize(uint32_t itemSize, uint32_t size)
{
    // An item size of 0 fixes nothing, so the caller's size passes through unchecked.
    if (itemSize == 0)
        return size;
    if (size != 0 && size != itemSize)
        ThrowAssert();
    return itemSize;
}

} // namespace

LArray::LArray()
{
    Init(4, nullptr, true, false);
}

LArray::LArray(uint32_t itemSize, LComparator* comparator, bool keepSorted)
{
    Init(itemSize, comparator, true, keepSorted);
}

LArray::LArray(int32_t reserveCount, uint32_t itemSize, LComparator* comparator, bool keepSorted)
{
    Init(itemSize, comparator, true, keepSorted);
    if (reserveCount > 0) {
        // Only capacity is set aside and mCount stays 0: reserving 10 items of 8 bytes gives a
        // block of 80 bytes and no items.
        const int64_t bytes = static_cast<int64_t>(reserveCount) * itemSize;
        if (bytes > kMaxBytes)
            ThrowMemoryError();
        SetBlockSize(reserveCount, static_cast<uint32_t>(bytes));
    }
}

LArray::LArray(uint32_t itemSize, MemoryHandle* data, LComparator* comparator, bool isSorted, bool keepSorted)
{
    Init(itemSize, comparator, isSorted, keepSorted);
    mData = data;
    if (data) {
        mCapacity = data->size;
        // Only whole items count: a 10-byte handle with 4-byte items gives 2 items, 8 used bytes
        // and a capacity of 10. The array owns the handle from here on and disposes of it in
        // FreeStorage.
        mCount = itemSize ? static_cast<int32_t>(std::min<uint32_t>(data->size / itemSize, INT32_MAX)) : 0;
        mUsedBytes = static_cast<uint32_t>(static_cast<uint64_t>(mCount) * itemSize);
    }
}

LArray::LArray(const LArray& other)
{
    CopyFrom(other, false);
}

LArray& LArray::operator=(const LArray& other)
{
    Assign(other);
    return *this;
}

LArray::~LArray()
{
    FreeStorage();
}

void LArray::Init(uint32_t itemSize, LComparator* comparator, bool isSorted, bool keepSorted)
{
    mItemSize = itemSize;
    mCount = 0;
    mUsedBytes = 0;
    mCapacity = 0;
    mData = nullptr;
    mLockCount = 0;
    mIterators = nullptr;
    if (comparator) {
        mComparator = comparator;
        mOwnsComparator = true;
    } else {
        mComparator = itemSize == 4 ? static_cast<LComparator*>(LLongComparator::GetDefault()) : LComparator::GetDefault();
        mOwnsComparator = false;
    }
    mIsSorted = isSorted;
    mKeepSorted = keepSorted;
}

void LArray::Assign(const LArray& other)
{
    if (IsLocked() || &other == this)
        return;
    CopyFrom(other, true);
}

// Builds the new block and comparator before touching this array, so a throw while allocating or
// cloning leaves the old contents in place. The copy is trimmed, its capacity being the other's
// used bytes, and it starts unlocked and without iterators. An unowned comparator is shared, an
// owned one cloned.
void LArray::CopyFrom(const LArray& other, bool releaseFirst)
{
    MemoryHandle* data = nullptr;
    if (other.mUsedBytes) {
        data = AllocMemoryHandle(other.mUsedBytes);
        std::memcpy(data->data, other.DataBytes(), other.mUsedBytes);
    }
    LComparator* comparator = other.mComparator;
    bool owns = false;
    if (other.mOwnsComparator) {
        try {
            comparator = other.mComparator->Clone();
            owns = true;
        } catch (...) {
            DisposeMemoryHandle(data);
            throw;
        }
    }
    if (releaseFirst)
        FreeStorage();
    mItemSize = other.mItemSize;
    mCount = other.mCount;
    mUsedBytes = other.mUsedBytes;
    mCapacity = other.mUsedBytes;
    mData = data;
    mComparator = comparator;
    mOwnsComparator = owns;
    mIsSorted = other.mIsSorted;
    mKeepSorted = other.mKeepSorted;
    mLockCount = 0;
    mIterators = nullptr;
}

void LArray::FreeStorage()
{
    if (mOwnsComparator)
        delete mComparator;
    mComparator = nullptr;
    mOwnsComparator = false;
    DisposeMemoryHandle(mData);
    mData = nullptr;
    mCount = 0;
    mUsedBytes = 0;
    mCapacity = 0;
    // Iterators may outlive the array, so each is marked and will not reach back into it. The next
    // pointer is read first because MarkArrayGone clears it. Assign passes here too, so it also
    // cuts off the iterators of the old contents.
    for (LArrayIterator* it = mIterators; it;) {
        LArrayIterator* next = it->mNextIterator;
        it->MarkArrayGone();
        it = next;
    }
    mIterators = nullptr;
}

uint8_t* LArray::DataBytes() const
{
    return mData ? mData->Bytes() : nullptr;
}

uint32_t LArray::GetItemSize(int32_t) const
{
    return mItemSize;
}

uint32_t LArray::GetItemSizeUnchecked(int32_t) const
{
    return mItemSize;
}

// Changes the caller's variable when it holds kLastIndex. In an empty array that becomes 0, which
// is then refused.
bool LArray::IsValidIndex(int32_t& index) const
{
    if (index == kLastIndex)
        index = mCount;
    return index >= 1 && index <= mCount;
}

// On entry size is the room in the buffer, on return the bytes copied. A 16-byte item with size 8
// is cut to its first 8 bytes and still answers true.
bool LArray::CopyItemOutSized(int32_t index, void* buffer, uint32_t& size) const
{
    if (!IsValidIndex(index)) {
        size = 0;
        return false;
    }
    const uint32_t itemSize = GetItemSizeUnchecked(index);
    const uint32_t n = std::min(size, itemSize);
    if (n)
        std::memcpy(buffer, ItemAddress(index), n);
    size = n;
    return true;
}

bool LArray::CopyItemOut(int32_t index, void* buffer) const
{
    if (!IsValidIndex(index))
        return false;
    ReadItemRaw(index, buffer);
    return true;
}

void LArray::ReadItemRaw(int32_t index, void* buffer) const
{
    const uint32_t size = GetItemSizeUnchecked(index);
    if (size == 4)
        std::memcpy(buffer, ItemAddress(index), 4);
    else if (size)
        std::memcpy(buffer, ItemAddress(index), size);
}

void LArray::WriteItemRaw(int32_t index, const void* item, uint32_t)
{
    if (mItemSize == 4)
        std::memcpy(ItemAddress(index), item, 4);
    else if (mItemSize)
        std::memcpy(ItemAddress(index), item, mItemSize);
}

// Does no range check, so callers validate the index first. Item 3 of 8-byte items lies at offset
// 16. The address holds only until the block is resized or items shift.
void* LArray::ItemAddress(int32_t index) const
{
    return DataBytes() + static_cast<uint64_t>(index - 1) * mItemSize;
}

int32_t LArray::IndexOf(const void* item, uint32_t size) const
{
    if (mCount == 0)
        return 0;
    if (size == 0)
        size = mItemSize;
    // With duplicates the two searches can answer differently: in 10, 20, 20, 20, 30 the linear
    // one finds 20 at index 2, while the binary one hits index 3 first.
    return mIsSorted ? BinaryIndexOf(item, size) : LinearIndexOf(item, size);
}

int32_t LArray::IndexOfKey(const void* key) const
{
    if (mCount == 0)
        return 0;
    return mIsSorted ? BinaryIndexOfKey(key) : LinearIndexOfKey(key);
}

int32_t LArray::LinearIndexOf(const void* item, uint32_t size) const
{
    // While the comparator runs the array counts as locked, so an insertion or removal made from
    // inside it is refused and the item addresses passed to it stay valid.
    SearchLock lock(*this);
    for (int32_t i = 1; i <= mCount; ++i)
        if (mComparator->IsEqualTo(item, ItemAddress(i), size, GetItemSizeUnchecked(i)))
            return i;
    return 0;
}

int32_t LArray::LinearIndexOfKey(const void* key) const
{
    SearchLock lock(*this);
    for (int32_t i = 1; i <= mCount; ++i)
        if (mComparator->IsEqualToKey(ItemAddress(i), GetItemSizeUnchecked(i), key))
            return i;
    return 0;
}

int32_t LArray::BinaryIndexOf(const void* item, uint32_t size) const
{
    SearchLock lock(*this);
    int32_t lo = 1, hi = mCount;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        // The stored item is the first argument, so a positive result means it sorts after the
        // wanted one and the search goes on in the lower half.
        const int32_t r = mComparator->Compare(ItemAddress(mid), item, GetItemSizeUnchecked(mid), size);
        if (r == 0)
            return mid;
        if (r > 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return 0;
}

int32_t LArray::BinaryIndexOfKey(const void* key) const
{
    SearchLock lock(*this);
    int32_t lo = 1, hi = mCount;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t r = mComparator->CompareToKey(ItemAddress(mid), GetItemSizeUnchecked(mid), key);
        if (r == 0)
            return mid;
        if (r > 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return 0;
}

// Gives the index at which the item keeps the order, or kLastIndex when there is no order to keep
// or no item, which InsertItems turns into appending. An equal item yields its own index, so the
// new one lands in front of it.
int32_t LArray::InsertPosition(const void* item, uint32_t size) const
{
    if (!mIsSorted || !item)
        return kLastIndex;
    if (mCount == 0)
        return 1;
    if (size == 0)
        size = mItemSize;
    SearchLock lock(*this);
    int32_t lo = 1, hi = mCount, mid = 1, r = 0;
    while (lo <= hi) {
        mid = lo + (hi - lo) / 2;
        r = mComparator->Compare(ItemAddress(mid), item, GetItemSizeUnchecked(mid), size);
        if (r == 0)
            break;
        if (r > 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    // The last probe lies next to the gap. In 10, 20, 30, the value 25 probes index 2 (smaller)
    // and then 3 (greater) and gets 3; the value 35 ends on 3 as smaller and gets 4.
    return r < 0 ? mid + 1 : mid;
}

int32_t LArray::InsertPositionForKey(const void* key) const
{
    if (!mIsSorted || !key)
        return kLastIndex;
    if (mCount == 0)
        return 1;
    SearchLock lock(*this);
    int32_t lo = 1, hi = mCount, mid = 1, r = 0;
    while (lo <= hi) {
        mid = lo + (hi - lo) / 2;
        r = mComparator->CompareToKey(ItemAddress(mid), GetItemSizeUnchecked(mid), key);
        if (r == 0)
            break;
        if (r > 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return r < 0 ? mid + 1 : mid;
}

int32_t LArray::Append(const void* item, uint32_t size)
{
    if (mKeepSorted)
        return InsertItems(1, 0, item, size);
    if (IsLocked())
        return 0;
    size = EffectiveSize(mItemSize, size);
    ResizeBy(1, size);
    // The new last item is not compared with its neighbour, so the order can no longer be relied
    // on and later searches are linear until Sort runs.
    mIsSorted = false;
    if (item) {
        WriteItemRaw(mCount, item, size);
    } else {
        // A missing item appends zero bytes rather than leaving them undefined.
        FillNewItems(1, mCount, nullptr, size);
    }
    NotifyInserted(1, mCount);
    return mCount;
}

// Inserts count copies of the one item and answers the index of the first, or 0 when nothing was
// inserted.
int32_t LArray::InsertItems(int32_t count, int32_t index, const void* item, uint32_t size)
{
    if (count <= 0 || IsLocked())
        return 0;
    if (mKeepSorted && !item)
        return 0;
    size = EffectiveSize(mItemSize, size);
    if (mKeepSorted) {
        // The array can be unsorted here despite mKeepSorted, for instance when it adopted an
        // unsorted block, and the binary search in InsertPosition needs the order.
        if (!mIsSorted)
            Sort();
        index = InsertPosition(item, size);
    }
    // The unsigned comparison sends negative indexes, kLastIndex and anything past the end to the
    // position after the last item; 0 means the front.
    if (static_cast<uint32_t>(index) > static_cast<uint32_t>(mCount))
        index = mCount + 1;
    else if (index == 0)
        index = 1;
    const int32_t oldCount = mCount;
    const int64_t bytes = static_cast<int64_t>(count) * size;
    if (bytes > kMaxBytes)
        ThrowMemoryError();
    ResizeBy(count, bytes);
    // The block must already be larger, since the tail moves into the new space. Inserting 2 items
    // at index 2 of 3 moves items 2 and 3 to 4 and 5.
    if (index <= oldCount && oldCount > 0)
        ShiftItems(index, oldCount, count, bytes);
    mIsSorted = mKeepSorted;
    FillNewItems(count, index, item, size);
    NotifyInserted(count, index);
    return index;
}

void LArray::RemoveItems(int32_t count, int32_t index)
{
    if (IsLocked() || count <= 0)
        return;
    if (!IsValidIndex(index))
        return;
    // The run is cut at the end of the array: 10 items from index 4 of 5 become 2.
    if (count > mCount - index + 1)
        count = mCount - index + 1;
    const int32_t oldCount = mCount;
    const uint32_t bytes = RangeBytes(index, index + count - 1);
    // The tail moves down before ResizeBy cuts the end off the block; the other way round its
    // bytes would be lost. Removal leaves the remaining items in order, so mIsSorted is kept.
    if (index + count <= oldCount)
        ShiftItems(index + count, oldCount, -count, -static_cast<int64_t>(bytes));
    ResizeBy(-count, -static_cast<int64_t>(bytes));
    NotifyRemoved(count, index);
}

bool LArray::PopLastSized(void* buffer, uint32_t& size)
{
    // The lock is checked before copying because RemoveItems would silently do nothing, and the
    // item would be handed out yet stay in the array.
    if (mCount == 0 || IsLocked()) {
        size = 0;
        return false;
    }
    CopyItemOutSized(mCount, buffer, size);
    RemoveItems(1, mCount);
    return true;
}

bool LArray::PopLast(void* buffer)
{
    if (mCount == 0 || IsLocked())
        return false;
    CopyItemOut(mCount, buffer);
    RemoveItems(1, mCount);
    return true;
}

int32_t LArray::SetItems(int32_t count, int32_t index, const void* item, uint32_t size)
{
    if (index == kLastIndex)
        index = mCount;
    if (index <= 0 || index > mCount || count <= 0 || !item)
        return 0;
    size = EffectiveSize(mItemSize, size);
    // Overwriting never changes the number of items.
    count = std::min(count, mCount - index + 1);
    if (mKeepSorted) {
        if (IsLocked())
            return 0;
        // New values may belong elsewhere in the order, so the old items are removed and the new
        // ones inserted by comparison. The answered index can therefore differ from the one asked
        // for, and iterators see a removal and an insertion.
        RemoveItems(count, index);
        return InsertItems(count, index, item, size);
    }
    for (int32_t i = index; i < index + count; ++i)
        WriteItemRaw(i, item, size);
    mIsSorted = false;
    return index;
}

void LArray::SwapItems(int32_t a, int32_t b)
{
    if (mKeepSorted)
        return;
    if (!IsValidIndex(a) || !IsValidIndex(b))
        return;
    // The scratch buffer holds one item and is at least one byte, even when the item size is 0.
    StMemoryBuffer scratch(std::max<uint32_t>(mItemSize, 1), true, false);
    SwapRaw(a, b, scratch.Get());
    mIsSorted = false;
}

void LArray::MoveItem(int32_t from, int32_t to)
{
    if (mKeepSorted)
        return;
    if (!IsValidIndex(from) || !IsValidIndex(to) || from == to)
        return;
    StMemoryBuffer scratch(std::max<uint32_t>(mItemSize, 1), true, false);
    MoveRaw(from, to, scratch.Get());
    mIsSorted = false;
}

void LArray::RemoveItem(const void* item, uint32_t size)
{
    const int32_t index = IndexOf(item, size);
    if (index)
        RemoveItems(1, index);
}

void LArray::Reserve(int32_t count, uint32_t)
{
    // Counts from the items in use and not from the capacity, so the block can shrink as well as
    // grow. A negative count is taken as 0.
    const int64_t items = static_cast<int64_t>(mCount) + std::max(count, 0);
    const int64_t bytes = items * mItemSize;
    if (items > INT32_MAX || bytes > kMaxBytes)
        ThrowMemoryError();
    SetBlockSize(static_cast<int32_t>(items), static_cast<uint32_t>(bytes));
}

// Shell sort in place, with a scratch buffer for the item being inserted. Equal items may change
// their relative order.
void LArray::Sort()
{
    if (mIsSorted)
        return;
    if (mCount >= 2) {
        const uint32_t size = mItemSize;
        StMemoryBuffer scratch(std::max<uint32_t>(size, 1), true, false);
        void* s = scratch.Get();
        // Gaps follow 1, 4, 13, 40 and so on: 100 items start at 13, the first gap not below 100 /
        // 9 = 11, and the division by 3 then gives 4, 1 and finally 0, which ends the loop.
        int32_t gap = 1;
        while (gap < mCount / 9)
            gap = 3 * gap + 1;
        for (; gap > 0; gap /= 3) {
            for (int32_t i = gap + 1; i <= mCount; ++i) {
                ReadItemRaw(i, s);
                int32_t j = i - gap;
                try {
                    while (j > 0 && mComparator->Compare(s, ItemAddress(j), size, size) < 0) {
                        std::memcpy(ItemAddress(j + gap), ItemAddress(j), size);
                        j -= gap;
                    }
                } catch (...) {
                    // When the comparator throws, slot j + gap holds a leftover duplicate and the
                    // lifted item exists only in the scratch buffer. Writing it back keeps every
                    // item present, and mIsSorted stays false.
                    WriteItemRaw(j + gap, s, size);
                    throw;
                }
                WriteItemRaw(j + gap, s, size);
            }
        }
    }
    mIsSorted = true;
}

void LArray::SetKeepSorted(bool keepSorted)
{
    mKeepSorted = keepSorted;
    if (keepSorted)
        Sort();
}

void LArray::SetComparator(LComparator* comparator, bool owns)
{
    if (!comparator)
        return;
    // Setting the current comparator again must not delete it, as the same pointer is stored just
    // below.
    if (mOwnsComparator && mComparator != comparator)
        delete mComparator;
    mComparator = comparator;
    mOwnsComparator = owns;
    // The old order means nothing to the new comparator; with fewer than two items any order
    // holds.
    if (mCount > 1)
        mIsSorted = false;
    if (mKeepSorted)
        Sort();
}

void LArray::SetBlockSize(int32_t, uint32_t bytes)
{
    // A capacity of 0 without a handle needs no block, so an empty array can stay without one.
    if (mCapacity == bytes && (mData || bytes == 0))
        return;
    if (mData)
        SetMemoryHandleSize(mData, bytes);
    else
        mData = AllocMemoryHandle(bytes);
    // Set last, so a throw while allocating leaves the recorded capacity as it was.
    mCapacity = bytes;
}

// Changes block, count and used bytes together; the item contents are left to ShiftItems and
// FillNewItems. The count changes only after the block has been resized, so a throw leaves it as
// it was.
void LArray::ResizeBy(int32_t deltaCount, int64_t)
{
    const int64_t newCount = static_cast<int64_t>(mCount) + deltaCount;
    const int64_t newUsed = newCount * mItemSize;
    if (newCount < 0 || newCount > INT32_MAX || newUsed > kMaxBytes)
        ThrowMemoryError();
    if (newUsed > mCapacity) {
        const int64_t added = newUsed - mUsedBytes;
        // Grows by at least the current capacity, so repeated appends seldom resize: with 16 bytes
        // full, one more 4-byte item makes 32. A large addition grows by its own size instead.
        const int64_t newCapacity = std::min<int64_t>(mCapacity + std::max<int64_t>(mCapacity, added), kMaxBytes);
        try {
            SetBlockSize(static_cast<int32_t>(newCount), static_cast<uint32_t>(newCapacity));
        } catch (int32_t) {
            // If the generous size cannot be had, exactly the needed bytes are tried; a second
            // failure goes to the caller.
            SetBlockSize(static_cast<int32_t>(newCount), static_cast<uint32_t>(newUsed));
        }
    } else if (deltaCount < 0) {
        // Shrinks by just the removed bytes and keeps the slack: 16 used of 32, less one 4-byte
        // item, leaves 12 used of 28.
        const int64_t removed = static_cast<int64_t>(mUsedBytes) - newUsed;
        SetBlockSize(static_cast<int32_t>(newCount), static_cast<uint32_t>(mCapacity - removed));
    }
    mCount = static_cast<int32_t>(newCount);
    mUsedBytes = static_cast<uint32_t>(newUsed);
}

void LArray::ShiftItems(int32_t first, int32_t last, int32_t deltaCount, int64_t)
{
    if (last < first)
        return;
    uint8_t* base = DataBytes();
    const uint64_t from = static_cast<uint64_t>(first - 1) * mItemSize;
    const uint64_t to = static_cast<uint64_t>(static_cast<int64_t>(first - 1) + deltaCount) * mItemSize;
    // Source and target usually overlap, which memmove allows and memcpy does not.
    std::memmove(base + to, base + from, static_cast<uint64_t>(last - first + 1) * mItemSize);
}

void LArray::FillNewItems(int32_t count, int32_t first, const void* item, uint32_t size)
{
    for (int32_t i = first; i < first + count; ++i) {
        if (item)
            WriteItemRaw(i, item, size);
        else if (mItemSize)
            std::memset(ItemAddress(i), 0, mItemSize);
    }
}

void LArray::SwapRaw(int32_t a, int32_t b, void* scratch)
{
    if (a == b)
        return;
    std::memcpy(scratch, ItemAddress(a), mItemSize);
    std::memcpy(ItemAddress(a), ItemAddress(b), mItemSize);
    std::memcpy(ItemAddress(b), scratch, mItemSize);
}

// Lifts the item out, closes its gap by shifting the items between, and puts it down at to. In A B
// C D, moving 2 to 4 shifts C and D down and gives A C D B; moving 4 to 2 gives A D B C.
void LArray::MoveRaw(int32_t from, int32_t to, void* scratch)
{
    std::memcpy(scratch, ItemAddress(from), mItemSize);
    if (from < to)
        ShiftItems(from + 1, to, -1, -static_cast<int64_t>(mItemSize));
    else
        ShiftItems(to, from - 1, 1, mItemSize);
    std::memcpy(ItemAddress(to), scratch, mItemSize);
}

void LArray::DuplicateItem(int32_t from, int32_t to)
{
    if (from != to)
        std::memcpy(ItemAddress(to), ItemAddress(from), mItemSize);
}

uint32_t LArray::RangeBytes(int32_t first, int32_t last) const
{
    return static_cast<uint32_t>(static_cast<uint64_t>(last - first + 1) * mItemSize);
}

MemoryHandle* LArray::GetCompactData()
{
    Reserve(0);
    return mData;
}

void LArray::AttachIterator(LArrayIterator* iterator)
{
    iterator->mNextIterator = mIterators;
    mIterators = iterator;
}

void LArray::DetachIterator(LArrayIterator* iterator)
{
    // Walks the links themselves and not the iterators, so unlinking the head needs no separate
    // case. An iterator that is not in the list is left alone.
    for (LArrayIterator** p = &mIterators; *p; p = &(*p)->mNextIterator) {
        if (*p == iterator) {
            *p = iterator->mNextIterator;
            iterator->mNextIterator = nullptr;
            return;
        }
    }
}

// Called after the count has changed, since the iterators compare their positions with the new
// count.
void LArray::NotifyInserted(int32_t count, int32_t index)
{
    for (LArrayIterator* it = mIterators; it; it = it->mNextIterator)
        it->ItemsInserted(count, index);
}

void LArray::NotifyRemoved(int32_t count, int32_t index)
{
    for (LArrayIterator* it = mIterators; it; it = it->mNextIterator)
        it->ItemsRemoved(count, index);
}
