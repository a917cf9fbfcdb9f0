#pragma once
// Orders zero-terminated texts byte by byte as unsigned values.
#include "core/LComparator.h"

class CStringComparator : public LComparator
{
public:
    // -1, 0 or 1; a text that ends first is the smaller. Sizes are ignored.
    int32_t Compare(const void* text1, const void* text2, uint32_t size1, uint32_t size2) const override;
    LComparator* Clone() const override { return new CStringComparator; }
};
