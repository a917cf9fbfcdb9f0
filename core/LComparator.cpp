#include "core/LComparator.h"

#include <cstring>

LComparator* LComparator::sDefault = nullptr;
LLongComparator* LLongComparator::sDefault = nullptr;

LComparator::~LComparator()
{
    if (sDefault == this)
        sDefault = nullptr;
}

int32_t LComparator::Compare(const void* item1, const void* item2, uint32_t size1, uint32_t size2) const
{
    const uint32_t n = size1 < size2 ? size1 : size2;
    const auto* a = static_cast<const unsigned char*>(item1);
    const auto* b = static_cast<const unsigned char*>(item2);
    for (uint32_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return static_cast<int32_t>(a[i]) - static_cast<int32_t>(b[i]);
    // Sizes are far below 2^31 in practice; compare instead of subtracting anyway.
    if (size1 == size2)
        return 0;
    const int64_t d = static_cast<int64_t>(size1) - static_cast<int64_t>(size2);
    if (d > INT32_MAX)
        return INT32_MAX;
    if (d < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(d);
}

bool LComparator::IsEqualTo(const void* item1, const void* item2, uint32_t size1, uint32_t size2) const
{
    return Compare(item1, item2, size1, size2) == 0;
}

int32_t LComparator::CompareToKey(const void*, uint32_t, const void*) const
{
    return 1;
}

bool LComparator::IsEqualToKey(const void* item, uint32_t size, const void* key) const
{
    return CompareToKey(item, size, key) == 0;
}

LComparator* LComparator::Clone() const
{
    return new LComparator;
}

LComparator* LComparator::GetDefault()
{
    if (!sDefault)
        sDefault = new LComparator;
    return sDefault;
}

LLongComparator::~LLongComparator()
{
    if (sDefault == this)
        sDefault = nullptr;
}

static int32_t LoadInt32(const void* p)
{
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

int32_t LLongComparator::Compare(const void* item1, const void* item2, uint32_t, uint32_t) const
{
    const int32_t a = LoadInt32(item1);
    const int32_t b = LoadInt32(item2);
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool LLongComparator::IsEqualTo(const void* item1, const void* item2, uint32_t, uint32_t) const
{
    return LoadInt32(item1) == LoadInt32(item2);
}

LComparator* LLongComparator::Clone() const
{
    return new LLongComparator;
}

LLongComparator* LLongComparator::GetDefault()
{
    if (!sDefault)
        sDefault = new LLongComparator;
    return sDefault;
}
