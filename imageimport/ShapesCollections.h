#pragma once
// The sorted collections and small records used beside the shapes list.
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/ARRAY.h"
#include "core/LComparator.h"
#include "core/TArray.h"

class CShapesInfo;

// Flat pairs of first image row and end row of each text row.
class CRowList : public SORTEDCOLLECTION<int32_t>
{
public:
    CRowList() : SORTEDCOLLECTION<int32_t>(0, 10) {}
    int32_t Compare(const int32_t& a, const int32_t& b) const override { return (a > b) - (a < b); }
    int32_t GetPairCount() const { return GetCount() / 2; }

    // A copy that keeps the capacity and step too (the streams show them),
    // so that an undone list writes the same bytes as before.
    void CopyExactlyTo(CRowList& other) const
    {
        if (&other == this)
            return;
        int32_t* block = mCapacity > 0 ? Reallocate(nullptr, mCapacity) : nullptr;
        if (mCount > 0)
            std::memcpy(block, mElements, static_cast<size_t>(mCount) * sizeof(int32_t));
        other.FreeBlock();
        other.mElements = block;
        other.mCapacity = mCapacity;
        other.mCount = mCount;
        other.mStep = mStep;
    }
    void Swap(CRowList& other) noexcept
    {
        std::swap(mElements, other.mElements);
        std::swap(mCount, other.mCount);
        std::swap(mCapacity, other.mCapacity);
        std::swap(mStep, other.mStep);
    }
};

struct SYMBOLPOSINFO
{
    CShapesInfo* cell = nullptr;
    int32_t centerX = 0;
    int32_t centerY = 0;
    int32_t selected = 0;
};

// Cells in reading order: by row, then across the row (orientation 1 rows
// run horizontally, 0 they run vertically).
class CSymbolPosList : public SORTEDCOLLECTION<SYMBOLPOSINFO>
{
public:
    explicit CSymbolPosList(int32_t orientation) : SORTEDCOLLECTION<SYMBOLPOSINFO>(0, 10), mOrientation(orientation)
    {
    }
    int32_t Compare(const SYMBOLPOSINFO& a, const SYMBOLPOSINFO& b) const override;
    int32_t GetOrientation() const { return mOrientation; }

private:
    int32_t mOrientation;
};

struct SScaleData
{
    double value = 0;
    int32_t count = 0;
};

// By value, ascending.
class CScaleDataComparator : public LComparator
{
public:
    int32_t Compare(const void* a, const void* b, uint32_t, uint32_t) const override;
    bool IsEqualTo(const void* a, const void* b, uint32_t sa, uint32_t sb) const override
    {
        return Compare(a, b, sa, sb) == 0;
    }
    LComparator* Clone() const override { return new CScaleDataComparator(*this); }
};

// By count, descending.
class CScaleDataCountComparator : public LComparator
{
public:
    int32_t Compare(const void* a, const void* b, uint32_t, uint32_t) const override;
    bool IsEqualTo(const void* a, const void* b, uint32_t sa, uint32_t sb) const override
    {
        return Compare(a, b, sa, sb) == 0;
    }
    LComparator* Clone() const override { return new CScaleDataCountComparator(*this); }
};

// Two 0-based cell indexes.
struct INTERSECTINGCELLPAIR
{
    int32_t a = 0;
    int32_t b = 0;
};
