#pragma once
// The bit set of glyph numbers the font model takes and fills. It is the
// framework's BitSet; until that is part of the build a minimal one with the
// same operations stands in for it.
#include <cstdint>

#if __has_include("core/BitSet.h")
#include "core/BitSet.h"
#else
#include <vector>

class BitSet
{
public:
    explicit BitSet(int32_t size = 0) : mBits(static_cast<size_t>(size > 0 ? size : 0), 0) {}
    int32_t GetSize() const { return static_cast<int32_t>(mBits.size()); }
    void SetBit(int32_t i) { mBits[static_cast<size_t>(i)] = 1; }
    void ClearBit(int32_t i) { mBits[static_cast<size_t>(i)] = 0; }
    bool TestBit(int32_t i) const { return mBits[static_cast<size_t>(i)] != 0; }
    void ClearAll() { mBits.assign(mBits.size(), 0); }
    void Resize(int32_t size, bool) { mBits.resize(static_cast<size_t>(size > 0 ? size : 0), 0); }
    int32_t NextSetBit(int32_t position) const
    {
        for (int32_t i = position + 1; i >= 0 && i < GetSize(); ++i)
            if (mBits[static_cast<size_t>(i)])
                return i;
        return -1;
    }
    int32_t CountBits(bool set, int32_t end) const
    {
        int32_t n = 0;
        for (int32_t i = 0; i < GetSize() && i < end; ++i)
            n += (mBits[static_cast<size_t>(i)] != 0) == set;
        return n;
    }

private:
    std::vector<uint8_t> mBits;
};
#endif

// The number of positions of a set.
inline int32_t BitSetSize(const BitSet& set)
{
    return set.GetSize();
}
