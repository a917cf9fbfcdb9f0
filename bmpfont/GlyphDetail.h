#pragma once
// Small helpers that the glyph's source files share.

#include <cstdint>
#include <cstdlib>

#include "core/Errors.h"

namespace glyph_detail {

inline bool ValidDepth(uint32_t depth)
{
    return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16 || depth == 32;
}

inline uint8_t* AllocBytes(uint32_t n)
{
    void* p = std::malloc(n ? n : 1);
    if (!p)
        ThrowMemoryError();
    return static_cast<uint8_t*>(p);
}

inline int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace glyph_detail
