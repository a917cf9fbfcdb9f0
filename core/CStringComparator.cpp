/*
 * Walks both texts to the first differing byte; read as unsigned, byte 0xE9 sorts after 'z' rather
 * than before it.
 */
#include "core/CStringComparator.h"

int32_t CStringComparator::Compare(const void* text1, const void* text2, uint32_t, uint32_t) const
{
    const auto* a = static_cast<const unsigned char*>(text1);
    const auto* b = static_cast<const unsigned char*>(text2);
    for (;; ++a, ++b) {
        if (*a != *b)
            return *a < *b ? -1 : 1;
        if (*a == 0)
            return 0;
    }
}
