#pragma once
// Rectangles and points of the raster library: half-open (left and top
// inclusive), y growing downward.
#include <algorithm>
#include <cstdint>


struct PixPoint
{
    int32_t x = 0;
    int32_t y = 0;
};

struct PixRect
{
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    // Spans wider than 32 bits wrap (through unsigned arithmetic) rather than overflow.
    int32_t Width() const { return static_cast<int32_t>(static_cast<uint32_t>(right) - static_cast<uint32_t>(left)); }
    int32_t Height() const { return static_cast<int32_t>(static_cast<uint32_t>(bottom) - static_cast<uint32_t>(top)); }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const PixRect&) const = default;

    // Puts left <= right and top <= bottom.
    void Normalize()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
};

// Intersection of two rectangles; false (and an empty result) when they do not meet.
inline bool IntersectPixRect(const PixRect& a, const PixRect& b, PixRect& out)
{
    out.left = std::max(a.left, b.left);
    out.top = std::max(a.top, b.top);
    out.right = std::min(a.right, b.right);
    out.bottom = std::min(a.bottom, b.bottom);
    if (out.IsEmpty()) {
        out = PixRect{};
        return false;
    }
    return true;
}

// Smallest rectangle holding both; an empty rectangle adds nothing.
inline PixRect UnionPixRect(const PixRect& a, const PixRect& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return PixRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                   std::max(a.bottom, b.bottom)};
}
