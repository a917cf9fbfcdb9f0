#pragma once
// Comparison strategies of the growable arrays.
#include <cstdint>


// Byte-wise comparison of items; the base of every array comparator.
class LComparator
{
public:
    LComparator() = default;
    LComparator(const LComparator&) = default;
    LComparator& operator=(const LComparator&) = default;
    // Clears the shared pointer when this is the shared default instance.
    virtual ~LComparator();

    // The first unequal byte over the shorter length decides (difference of the
    // bytes as unsigned values); when all are equal, size1 - size2.
    virtual int32_t Compare(const void* item1, const void* item2, uint32_t size1, uint32_t size2) const;
    virtual bool IsEqualTo(const void* item1, const void* item2, uint32_t size1, uint32_t size2) const;
    // No key comparison in the base: answers 1.
    virtual int32_t CompareToKey(const void* item, uint32_t size, const void* key) const;
    virtual bool IsEqualToKey(const void* item, uint32_t size, const void* key) const;
    virtual LComparator* Clone() const;

    // One shared instance, created on first use, never owned by an array.
    static LComparator* GetDefault();

private:
    static LComparator* sDefault;
};

// Items are 32-bit signed integers.
class LLongComparator : public LComparator
{
public:
    ~LLongComparator() override;

    // -1, 0 or 1 by the signed order of the two values (never a wrapped difference).
    int32_t Compare(const void* item1, const void* item2, uint32_t size1, uint32_t size2) const override;
    bool IsEqualTo(const void* item1, const void* item2, uint32_t size1, uint32_t size2) const override;
    LComparator* Clone() const override;

    static LLongComparator* GetDefault();

private:
    static LLongComparator* sDefault;
};
