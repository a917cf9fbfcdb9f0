#pragma once
// The framework's growable array of fixed-size items in one memory block.
// Indexes count from 1; 0 means none; kLastIndex stands for the last item.
#include <cstdint>

struct MemoryHandle;
class LComparator;
class LArrayIterator;

class LArray
{
public:
    static constexpr int32_t kLastIndex = 0x7FFFFFFF;

    // Item size 4, the shared 32-bit integer comparator, sorted, not keeping sorted.
    LArray();
    // A null comparator takes the shared default (integer order for 4-byte
    // items, byte order otherwise), unowned; a given comparator is owned.
    LArray(uint32_t itemSize, LComparator* comparator, bool keepSorted);
    LArray(int32_t reserveCount, uint32_t itemSize, LComparator* comparator, bool keepSorted);
    // Adopts an existing handle as the data block.
    LArray(uint32_t itemSize, MemoryHandle* data, LComparator* comparator, bool isSorted, bool keepSorted);
    LArray(const LArray& other);
    LArray& operator=(const LArray& other);
    virtual ~LArray();

    // Copies the other array unless this one is locked or is the other.
    void Assign(const LArray& other);

    virtual uint32_t GetItemSize(int32_t index) const;
    virtual uint32_t GetItemSizeUnchecked(int32_t index) const;
    virtual bool CopyItemOutSized(int32_t index, void* buffer, uint32_t& size) const;
    virtual bool CopyItemOut(int32_t index, void* buffer) const;
    virtual int32_t IndexOf(const void* item, uint32_t size = 0) const;
    virtual int32_t Append(const void* item, uint32_t size = 0);
    virtual int32_t InsertItems(int32_t count, int32_t index, const void* item, uint32_t size = 0);
    virtual void RemoveItems(int32_t count, int32_t index);
    virtual bool PopLastSized(void* buffer, uint32_t& size);
    virtual bool PopLast(void* buffer);
    virtual int32_t SetItems(int32_t count, int32_t index, const void* item, uint32_t size = 0);
    virtual void SwapItems(int32_t a, int32_t b);
    virtual void MoveItem(int32_t from, int32_t to);
    virtual void RemoveItem(const void* item, uint32_t size = 0);
    virtual void* ItemAddress(int32_t index) const;
    // Capacity for exactly `count` more items (and `bytes` more bytes for
    // variable-size items) than are in use; Reserve(0) trims the block.
    virtual void Reserve(int32_t count, uint32_t bytes = 0);
    virtual void Sort();
    virtual int32_t IndexOfKey(const void* key) const;
    virtual int32_t InsertPosition(const void* item, uint32_t size = 0) const;
    virtual int32_t InsertPositionForKey(const void* key) const;

    int32_t GetCount() const { return mCount; }
    uint32_t GetItemSizeField() const { return mItemSize; }
    uint32_t GetUsedBytes() const { return mUsedBytes; }
    uint32_t GetCapacity() const { return mCapacity; }
    MemoryHandle* GetDataHandle() const { return mData; }
    LComparator* GetComparator() const { return mComparator; }
    bool OwnsComparator() const { return mOwnsComparator; }
    bool IsSorted() const { return mIsSorted; }
    bool GetKeepSorted() const { return mKeepSorted; }

    void Lock() { ++mLockCount; }
    void Unlock() { --mLockCount; }
    bool IsLocked() const { return mLockCount != 0; }
    int32_t GetLockCount() const { return mLockCount; }

    // Replaces kLastIndex by the count, then answers 1 <= index <= count.
    bool IsValidIndex(int32_t& index) const;
    void SetKeepSorted(bool keepSorted);
    // A null comparator is refused.
    void SetComparator(LComparator* comparator, bool owns);

    int32_t LinearIndexOf(const void* item, uint32_t size) const;
    int32_t BinaryIndexOf(const void* item, uint32_t size) const;
    int32_t LinearIndexOfKey(const void* key) const;
    int32_t BinaryIndexOfKey(const void* key) const;

    void AttachIterator(LArrayIterator* iterator);
    void DetachIterator(LArrayIterator* iterator);
    void NotifyInserted(int32_t count, int32_t index);
    void NotifyRemoved(int32_t count, int32_t index);

    // Trims the capacity to the used bytes and answers the data handle (still owned).
    MemoryHandle* GetCompactData();

protected:
    virtual void ReadItemRaw(int32_t index, void* buffer) const;
    virtual void WriteItemRaw(int32_t index, const void* item, uint32_t size);
    virtual void SetBlockSize(int32_t itemCount, uint32_t bytes);
    virtual void ResizeBy(int32_t deltaCount, int64_t deltaBytes);
    virtual void ShiftItems(int32_t first, int32_t last, int32_t deltaCount, int64_t deltaBytes);
    virtual void FillNewItems(int32_t count, int32_t first, const void* item, uint32_t size);
    virtual void SwapRaw(int32_t a, int32_t b, void* scratch);
    virtual void MoveRaw(int32_t from, int32_t to, void* scratch);
    virtual void DuplicateItem(int32_t from, int32_t to);
    virtual uint32_t RangeBytes(int32_t first, int32_t last) const;

    void Init(uint32_t itemSize, LComparator* comparator, bool isSorted, bool keepSorted);
    void CopyFrom(const LArray& other, bool releaseFirst);
    void FreeStorage();
    uint8_t* DataBytes() const;

    // Scoped increment of the lock count that survives a throwing comparator.
    class SearchLock
    {
    public:
        explicit SearchLock(const LArray& a) : mArray(a) { ++mArray.mLockCount; }
        ~SearchLock() { --mArray.mLockCount; }
        SearchLock(const SearchLock&) = delete;
        SearchLock& operator=(const SearchLock&) = delete;

    private:
        const LArray& mArray;
    };

    uint32_t mItemSize = 4;
    int32_t mCount = 0;
    uint32_t mUsedBytes = 0;
    uint32_t mCapacity = 0;
    MemoryHandle* mData = nullptr;
    mutable int32_t mLockCount = 0;
    LArrayIterator* mIterators = nullptr;
    LComparator* mComparator = nullptr;
    bool mOwnsComparator = false;
    bool mIsSorted = true;
    bool mKeepSorted = false;
};
