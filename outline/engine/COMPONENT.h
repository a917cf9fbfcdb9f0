#pragma once
// A composite glyph's reference to another glyph of the font, with an offset
// and x and y scales per master, and the glyph list that references resolve in.
#include <cstdint>
#include <vector>

#include "core/DYNARRAY.h"

class GLYPH;

struct COMPONENTMASTER
{
    int16_t dx = 0;
    int16_t dy = 0;
    double sx = 1.0;
    double sy = 1.0;
};

// The glyphs that component indexes name: a view of the font's glyph array.
struct GLYPHLIST
{
    GLYPH* const* items = nullptr;
    int32_t count = 0;

    GLYPHLIST() = default;
    GLYPHLIST(GLYPH* const* p, int32_t n) : items(p), count(n < 0 ? 0 : n) {}
    explicit GLYPHLIST(const std::vector<GLYPH*>& v) : items(v.data()), count(static_cast<int32_t>(v.size())) {}
    explicit GLYPHLIST(const DYNARRAY<GLYPH*>& a) : items(a.data), count(a.count) {}

    // The glyph at an index, null outside the list.
    GLYPH* At(int32_t i) const { return i >= 0 && i < count ? items[i] : nullptr; }
};

// Nested references are followed at most this deep.
constexpr int32_t kMaxComponentNesting = 32;

struct COMPONENT
{
    int32_t glyph = -1;
    std::vector<COMPONENTMASTER> masters; // one entry per master of the owning glyph

    void Reset(int32_t masterCount = 1);
    // The referenced glyph's outline (its own components resolved, nested
    // ones too) placed by this component's offsets and scales; stem hints
    // moved alike. Null for an index outside the list, a glyph of another
    // masters count, or a reference that leads back into a glyph being
    // resolved (cycle), which also sets *cycle when given.
    GLYPH* MakeOutline(const GLYPHLIST& glyphs, int32_t masterCount, bool* cycle = nullptr) const;
    // Masters m ... 2m - 1 become copies of masters 0 ... m - 1.
    void DuplicateMasters(int32_t m);
    // New master i is the blend of old masters pairs[i][0] and pairs[i][1]
    // at t (offsets rounded, scales not).
    void Interpolate(int32_t n, const int32_t (*pairs)[2], double t);
    // Master j takes the old values of master order[j].
    void ReorderMasters(const int32_t* order, int32_t n);
};
