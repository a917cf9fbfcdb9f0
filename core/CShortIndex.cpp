/*
 * Keeps the same value and index pairs in two sorted arrays, the object itself ordered by value
 * and mShorts ordered by index, plus a bit set of the indexes in use. A lookup searches the array
 * sorted by the key it has. Adding, removing and renumbering must change both arrays, and the bit
 * set follows adding and removing. Array positions start at 1, so position 0 means not found, just
 * as index 0 means no index.
 */
#include "core/CShortIndex.h"

#include <cstring>

namespace {

// Items and keys arrive as untyped pointers; copying the bytes avoids relying on their alignment.
template <typename T>
T Load(const void* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Compares instead of subtracting, because a difference such as INT32_MIN minus 1 would not fit
// the int32_t result.
int32_t Order(int64_t a, int64_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

} // namespace

int32_t CShortIndex::SLongIdxComparator::Compare(const void* a, const void* b, uint32_t, uint32_t) const
{
    return Order(Load<SLongIdx>(a).value, Load<SLongIdx>(b).value);
}

int32_t CShortIndex::SLongIdxComparator::CompareToKey(const void* item, uint32_t, const void* key) const
{
    return Order(Load<SLongIdx>(item).value, Load<int32_t>(key));
}

int32_t CShortIndex::SShortIdxComparator::Compare(const void* a, const void* b, uint32_t, uint32_t) const
{
    return Order(Load<SShortIdx>(a).index, Load<SShortIdx>(b).index);
}

int32_t CShortIndex::SShortIdxComparator::CompareToKey(const void* item, uint32_t, const void* key) const
{
    return Order(Load<SShortIdx>(item).index, Load<uint16_t>(key));
}

CShortIndex::CShortIndex() : TArray<SLongIdx>(new SLongIdxComparator, true), mUsed(65536)
{
}

void CShortIndex::Reset(int32_t expectedCount)
{
    RemoveItems(GetCount(), 1);
    mShorts.RemoveItems(mShorts.GetCount(), 1);
    mUsed.ClearAll();
    mLastIndex = 0;
    if (expectedCount > 0) {
        Reserve(expectedCount);
        mShorts.Reserve(expectedCount);
    }
}

uint16_t CShortIndex::NextFreeShort()
{
    // This check also guarantees that the loop below ends: with fewer than 65535 pairs, some bit
    // from 1 to 65535 is clear.
    if (GetCount() >= kMaxValues)
        return 0;
    do {
        // The search goes on from the last index given and wraps from 65535 to 1, skipping 0.
        // After 1, 2 and 3 are given and 2 is freed, the next is 4, so a freed index rests until
        // the counter comes round.
        mLastIndex = static_cast<uint16_t>(mLastIndex == 65535 ? 1 : mLastIndex + 1);
    } while (mUsed.TestBit(mLastIndex));
    mUsed.SetBit(mLastIndex);
    return mLastIndex;
}

uint16_t CShortIndex::GetShort(int32_t value)
{
    if (const uint16_t found = FindShort(value))
        return found;
    const uint16_t index = NextFreeShort();
    if (index == 0)
        return 0;
    const SLongIdx byValue{value, index};
    const SShortIdx byIndex{index, value};
    Append(byValue);
    mShorts.Append(byIndex);
    return index;
}

uint16_t CShortIndex::FindShort(int32_t value) const
{
    const int32_t at = IndexOfKey(&value);
    return at ? ItemAt(at).index : 0;
}

int32_t CShortIndex::FindValue(uint16_t index) const
{
    const int32_t at = mShorts.IndexOfKey(&index);
    return at ? mShorts.ItemAt(at).value : -1;
}

uint16_t CShortIndex::RemoveValue(int32_t value)
{
    const int32_t at = IndexOfKey(&value);
    if (!at)
        return 0;
    const uint16_t index = ItemAt(at).index;
    RemoveItems(1, at);
    const int32_t shortAt = mShorts.IndexOfKey(&index);
    if (shortAt)
        mShorts.RemoveItems(1, shortAt);
    mUsed.ClearBit(index);
    return index;
}

void CShortIndex::ShiftValuesUp(int32_t from)
{
    // Adding as unsigned avoids signed overflow: INT32_MAX wraps to INT32_MIN, which then has to
    // move to the front of the value order.
    auto up = [](int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) + 1u); };
    for (int32_t i = 1; i <= GetCount(); ++i)
        if (ItemAt(i).value >= from)
            ItemAt(i).value = up(ItemAt(i).value);
    for (int32_t i = 1; i <= mShorts.GetCount(); ++i)
        if (mShorts.ItemAt(i).value >= from)
            mShorts.ItemAt(i).value = up(mShorts.ItemAt(i).value);
    // Only the value order can have changed; mShorts is sorted by index, and the indexes stay as
    // they were.
    ResortValues();
}

void CShortIndex::ShiftValuesDown(int32_t from)
{
    auto down = [](int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) - 1u); };
    // A value equal to from stays. With from 5, 6 becomes 5, so an entry for 5 must be removed
    // beforehand if values are to stay unique.
    for (int32_t i = 1; i <= GetCount(); ++i)
        if (ItemAt(i).value > from)
            ItemAt(i).value = down(ItemAt(i).value);
    for (int32_t i = 1; i <= mShorts.GetCount(); ++i)
        if (mShorts.ItemAt(i).value > from)
            mShorts.ItemAt(i).value = down(mShorts.ItemAt(i).value);
    ResortValues();
}

void CShortIndex::RemapValues(const int32_t* table, int32_t count)
{
    // Each entry is mapped once, from its old value: with the table {2, 0, 1}, 0 becomes 2 and is
    // not mapped again. Values outside the table are kept.
    for (int32_t i = 1; i <= GetCount(); ++i) {
        const int32_t v = ItemAt(i).value;
        if (v >= 0 && v < count)
            ItemAt(i).value = table[v];
    }
    for (int32_t i = 1; i <= mShorts.GetCount(); ++i) {
        const int32_t v = mShorts.ItemAt(i).value;
        if (v >= 0 && v < count)
            mShorts.ItemAt(i).value = table[v];
    }
    ResortValues();
    mShorts.Resort();
}
