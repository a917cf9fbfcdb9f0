#pragma once
// Arrays of glyph numbers and glyph references that carry glyph sets between
// the font, its document, views and converters. Indexes are 0-based.
#include <cstddef>
#include <cstdint>
#include <vector>

class BitSet;
class CGlyphData;

// A glyph reference: the glyph and the position, in its Unicode list, of the
// value through which it was found (0 when found by name). {-1, 0} is none.
struct GlyphIndexEx
{
    int32_t glyph = -1;
    uint16_t slot = 0;
    bool operator==(const GlyphIndexEx&) const = default;
};

struct GlyphIndexExBack
{
    int32_t glyph = -1;
    uint16_t slot = 0;
    int32_t back = -1;
};

// The common part: a growable array with a growth step of 10.
template <class T>
class GlyphArrayBase
{
public:
    GlyphArrayBase() = default;
    virtual ~GlyphArrayBase() = default;

    int32_t GetCount() const { return static_cast<int32_t>(mItems.size()); }
    bool IsEmpty() const { return mItems.empty(); }
    T& operator[](int32_t i) { return mItems[static_cast<size_t>(i)]; }
    const T& operator[](int32_t i) const { return mItems[static_cast<size_t>(i)]; }
    void Add(const T& item) { mItems.push_back(item); }
    void Reserve(int32_t n)
    {
        if (n > 0)
            mItems.reserve(static_cast<size_t>(n));
    }
    void RemoveAll() { mItems.clear(); }
    void RemoveAt(int32_t i, int32_t n = 1)
    {
        mItems.erase(mItems.begin() + i, mItems.begin() + i + n);
    }
    void InsertAt(int32_t i, const T& item) { mItems.insert(mItems.begin() + i, item); }
    T* Data() { return mItems.data(); }
    const T* Data() const { return mItems.data(); }

protected:
    std::vector<T> mItems;
};

class GlyphIndexesArray : public GlyphArrayBase<int32_t>
{
public:
    GlyphIndexesArray() = default;
    // Every set position of the bit set, ascending.
    explicit GlyphIndexesArray(const BitSet& set);
    // The run first, first + 1, ..., first + count - 1.
    GlyphIndexesArray(int32_t first, int32_t count);
    GlyphIndexesArray(const int32_t* values, int32_t count);

    void Sort(bool descending = false);
    void SortUnique();
    int32_t GetAt(int32_t i) const { return (i >= 0 && i < GetCount()) ? mItems[static_cast<size_t>(i)] : 0; }
};

class GlyphIndexesArrayEx : public GlyphArrayBase<GlyphIndexEx>
{
};

class GlyphIndexesBackArray : public GlyphArrayBase<GlyphIndexExBack>
{
public:
    void Reset(int32_t n);
    int32_t Append(const GlyphIndexEx& reference, int32_t back);
    void Sort();
    // The back position of an item with this reference, -1 when none.
    int32_t Lookup(const GlyphIndexEx& reference);

private:
    bool mSorted = false;
};

// Owned copies of glyph names and Unicode values, sorted by name.
class CSortedGlyphDataArray
{
public:
    CSortedGlyphDataArray() = default;
    CSortedGlyphDataArray(const CSortedGlyphDataArray&) = delete;
    CSortedGlyphDataArray& operator=(const CSortedGlyphDataArray&) = delete;
    virtual ~CSortedGlyphDataArray();

    bool Find(const CGlyphData& data, int32_t& position) const;
    int32_t Merge(const CGlyphData& data);
    int32_t GetCount() const { return static_cast<int32_t>(mItems.size()); }
    const CGlyphData* GetAt(int32_t i) const { return mItems[static_cast<size_t>(i)]; }

private:
    std::vector<CGlyphData*> mItems;
};
