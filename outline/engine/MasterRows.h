#pragma once
// Lists kept as rows of one item per master, and values between two masters.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "outline/engine/Geometry.h"

// a + round(t (b - a)), halves down, in 16 bits.
inline int16_t Between(int32_t a, int32_t b, double t) { return Wrap16(a + RoundNearestHalfDownToInt(t * (b - a))); }

// Rows of oldMasters items mapped to rows of n items: item(old row, new index).
template <typename Item, typename F>
std::vector<Item> MapRows(const std::vector<Item>& rows, int32_t oldMasters, int32_t n, F item)
{
    std::vector<Item> out;
    if (oldMasters < 1 || n < 1)
        return out;
    const auto m = static_cast<size_t>(oldMasters);
    out.reserve(rows.size() / m * static_cast<size_t>(n));
    for (size_t r = 0; r + m <= rows.size(); r += m)
        for (int32_t i = 0; i < n; ++i)
            out.push_back(item(&rows[r], i));
    return out;
}
