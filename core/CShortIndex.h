#pragma once
// A two-way map between 32-bit values and 16-bit indexes from 1 to 65535
// that gives each value a stable index.
#include "core/BitSet.h"
#include "core/LComparator.h"
#include "core/TArray.h"

#include <cstdint>

namespace short_index_detail {
struct SLongIdx
{
    int32_t value;
    uint16_t index;
};
struct SShortIdx
{
    uint16_t index;
    int32_t value;
};
} // namespace short_index_detail

class CShortIndex : public TArray<short_index_detail::SLongIdx>
{
public:
    using SLongIdx = short_index_detail::SLongIdx;
    using SShortIdx = short_index_detail::SShortIdx;

    // Orders records by value (signed); the key is an int32_t value.
    class SLongIdxComparator : public LComparator
    {
    public:
        int32_t Compare(const void* a, const void* b, uint32_t, uint32_t) const override;
        int32_t CompareToKey(const void* item, uint32_t, const void* key) const override;
        LComparator* Clone() const override { return new SLongIdxComparator; }
    };
    // Orders records by index (unsigned); the key is a uint16_t index.
    class SShortIdxComparator : public LComparator
    {
    public:
        int32_t Compare(const void* a, const void* b, uint32_t, uint32_t) const override;
        int32_t CompareToKey(const void* item, uint32_t, const void* key) const override;
        LComparator* Clone() const override { return new SShortIdxComparator; }
    };

    static constexpr int32_t kMaxValues = 65535;

    CShortIndex();

    void Reset(int32_t expectedCount);
    // The index of a value; a new value gets the next free index. Answers 0
    // when all 65535 indexes are in use.
    uint16_t GetShort(int32_t value);
    // 0 when the value is not in the map.
    uint16_t FindShort(int32_t value) const;
    // -1 when the index is not in use.
    int32_t FindValue(uint16_t index) const;
    // Answers the freed index, 0 when the value was not in the map.
    uint16_t RemoveValue(int32_t value);
    // Every value >= from grows by 1.
    void ShiftValuesUp(int32_t from);
    // Every value > from shrinks by 1.
    void ShiftValuesDown(int32_t from);
    // Every value v with 0 <= v < count becomes table[v].
    void RemapValues(const int32_t* table, int32_t count);

    int32_t GetValueCount() const { return GetCount(); }

private:
    class ShortArray : public TArray<SShortIdx>
    {
    public:
        ShortArray() : TArray<SShortIdx>(new SShortIdxComparator, true) {}
        void Resort()
        {
            mIsSorted = false;
            Sort();
        }
    };

    uint16_t NextFreeShort();
    void ResortValues()
    {
        mIsSorted = false;
        Sort();
    }

    ShortArray mShorts;
    BitSet mUsed;
    uint16_t mLastIndex = 0;
};
