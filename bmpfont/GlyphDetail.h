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

} // namespace glyph_detail
