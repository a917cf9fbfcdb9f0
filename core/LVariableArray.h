#pragma once
// An LArray whose items each have their own byte size: the items lie back to
// back in the data block and a second block holds their end offsets.
#include "core/LArray.h"

class LVariableArray : public LArray
{
public:
    explicit LVariableArray(LComparator* comparator = nullptr, bool keepSorted = false);
    // Adopts both blocks; the offsets block holds count + 1 32-bit entries.
    LVariableArray(MemoryHandle* data, MemoryHandle* offsets, LComparator* comparator, bool isSorted, bool keepSorted);
    LVariableArray(const LVariableArray& other);
    LVariableArray& operator=(const LVariableArray& other);
    ~LVariableArray() override;

    // A locked target is left unchanged.
    void Assign(const LVariableArray& other);

    uint32_t GetItemSize(int32_t index) const override;
    uint32_t GetItemSizeUnchecked(int32_t index) const override;
    int32_t SetItems(int32_t count, int32_t index, const void* item, uint32_t size = 0) override;
    void* ItemAddress(int32_t index) const override;
    void Reserve(int32_t count, uint32_t bytes = 0) override;
    void Sort() override;

    void FreeOffsets();
    // Trims both blocks to what is in use and answers the offsets handle (still owned).
    MemoryHandle* GetCompactOffsets();
    MemoryHandle* GetOffsetsHandle() const { return mOffsets; }
    int32_t GetOffsetsCapacity() const { return mOffsetsCapacity; }
    // Entry i: the end of item i (entry 0 is 0).
    uint32_t GetOffset(int32_t i) const;

protected:
    void WriteItemRaw(int32_t index, const void* item, uint32_t size) override;
    void SetBlockSize(int32_t itemCount, uint32_t bytes) override;
    void ResizeBy(int32_t deltaCount, int64_t deltaBytes) override;
    void ShiftItems(int32_t first, int32_t last, int32_t deltaCount, int64_t deltaBytes) override;
    void FillNewItems(int32_t count, int32_t first, const void* item, uint32_t size) override;
    void SwapRaw(int32_t a, int32_t b, void* scratch) override;
    void MoveRaw(int32_t from, int32_t to, void* scratch) override;
    void DuplicateItem(int32_t from, int32_t to) override;
    uint32_t RangeBytes(int32_t first, int32_t last) const override;

private:
    uint32_t* Entries() const;
    void SetEntry(int32_t i, uint32_t value);
    void CopyOffsetsFrom(const LVariableArray& other);

    MemoryHandle* mOffsets = nullptr;
    int32_t mOffsetsCapacity = 0;
};
