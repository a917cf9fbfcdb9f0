/*
 * Fills, sorts and searches the arrays that carry glyph numbers, glyph references and named glyph
 * data. The reference array sorts itself lazily: adding through Append marks it unsorted, and the
 * next Lookup sorts before its binary search. The name array instead stays sorted at all times,
 * since Merge inserts at the position that Find reports.
 */
#include "bmpfont/GlyphIndexesArray.h"

#include <algorithm>
#include <cstring>

#include "bmpfont/CGlyphData.h"
#include "core/BitSet.h"

GlyphIndexesArray::GlyphIndexesArray(const BitSet& set)
{
    BitSet& s = const_cast<BitSet&>(set);
    Reserve(s.CountBits(true, 0x7FFFFFFF));
    // Starting at -1 lets position 0 be found; a negative result ends the scan.
    for (int32_t i = s.NextSetBit(-1); i >= 0; i = s.NextSetBit(i))
        Add(i);
}

GlyphIndexesArray::GlyphIndexesArray(int32_t first, int32_t count)
{
    // A count of zero or less reserves nothing and skips the loop, which leaves the array empty.
    Reserve(count);
    for (int32_t i = 0; i < count; ++i)
        Add(first + i);
}

GlyphIndexesArray::GlyphIndexesArray(const int32_t* values, int32_t count)
{
    if (values && count > 0)
        mItems.assign(values, values + count);
}

void GlyphIndexesArray::Sort(bool descending)
{
    if (descending)
        std::sort(mItems.begin(), mItems.end(), std::greater<int32_t>());
    else
        std::sort(mItems.begin(), mItems.end());
}

void GlyphIndexesArray::SortUnique()
{
    std::sort(mItems.begin(), mItems.end());
    // std::unique drops only neighbouring duplicates, so the sort must come first: 5, 2, 5 becomes
    // 2, 5.
    mItems.erase(std::unique(mItems.begin(), mItems.end()), mItems.end());
}

namespace
{
// Larger glyph numbers first; equal numbers by signed slot, larger first.
bool BackBefore(const GlyphIndexExBack& a, const GlyphIndexExBack& b)
{
    if (a.glyph != b.glyph)
        return a.glyph > b.glyph;
    // Slot 0xFFFF reads as -1 here and so comes after slot 0.
    return static_cast<int16_t>(a.slot) > static_cast<int16_t>(b.slot);
}
} // namespace

void GlyphIndexesBackArray::Reset(int32_t n)
{
    mItems.clear();
    Reserve(n);
    mSorted = false;
}

int32_t GlyphIndexesBackArray::Append(const GlyphIndexEx& reference, int32_t back)
{
    mItems.push_back({reference.glyph, reference.slot, back});
    mSorted = false;
    return GetCount();
}

void GlyphIndexesBackArray::Sort()
{
    // The stable sort keeps equal references in the order they were appended, so Lookup returns
    // the back value of the earliest one.
    std::stable_sort(mItems.begin(), mItems.end(), BackBefore);
    mSorted = true;
}

int32_t GlyphIndexesBackArray::Lookup(const GlyphIndexEx& reference)
{
    if (!mSorted)
        Sort();
    GlyphIndexExBack key{reference.glyph, reference.slot, 0};
    auto it = std::lower_bound(mItems.begin(), mItems.end(), key, BackBefore);
    if (it != mItems.end() && it->glyph == reference.glyph && it->slot == reference.slot)
        return it->back;
    return -1;
}

namespace
{
int CompareNames(const CGlyphData* a, const char* name)
{
    const char* an = a->GetRawName();
    return std::strcmp(an ? an : "", name ? name : "");
}
} // namespace

CSortedGlyphDataArray::~CSortedGlyphDataArray()
{
    for (CGlyphData* d : mItems)
        delete d;
}

// On a hit, position is the matching item; on a miss, it is where the name must be inserted to
// keep the order. A null name compares as an empty one.
bool CSortedGlyphDataArray::Find(const CGlyphData& data, int32_t& position) const
{
    const char* name = data.GetRawName();
    int32_t lo = 0, hi = GetCount();
    while (lo < hi)
    {
        int32_t mid = (lo + hi) / 2;
        int c = CompareNames(mItems[static_cast<size_t>(mid)], name);
        if (c == 0)
        {
            position = mid;
            return true;
        }
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    position = lo;
    return false;
}

int32_t CSortedGlyphDataArray::Merge(const CGlyphData& data)
{
    int32_t pos = 0;
    if (Find(data, pos))
    {
        mItems[static_cast<size_t>(pos)]->MergeUnicodes(data);
        return pos;
    }
    // The array owns this copy and deletes it in its destructor. Inserting shifts later items, so
    // positions returned earlier may no longer hold.
    mItems.insert(mItems.begin() + pos, new CGlyphData(data));
    return pos;
}
