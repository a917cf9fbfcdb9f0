#pragma once
// Helpers shared by the pixmap's implementation files.
#include <cstdint>
#include <cstring>
#include <memory>

#include "pixmap/CPixMap.h"

namespace pixmap_internal {

inline uint32_t GetRaw(const uint8_t* row, int32_t c, int depth)
{
    switch (depth) {
    case 1: return (row[c >> 3] >> (7 - (c & 7))) & 1u;
    case 2: return (row[c >> 2] >> (6 - 2 * (c & 3))) & 3u;
    case 4: return (row[c >> 1] >> ((c & 1) ? 0 : 4)) & 15u;
    case 8: return row[c];
    case 16: {
        uint16_t v;
        std::memcpy(&v, row + 2 * c, 2);
        return v;
    }
    case 32: {
        uint32_t v;
        std::memcpy(&v, row + 4 * size_t(c), 4);
        return v;
    }
    default: return 0;
    }
}

// Stores an already limited raw value.
inline void PutRaw(uint8_t* row, int32_t c, int depth, uint32_t v)
{
    switch (depth) {
    case 1: {
        uint8_t bit = static_cast<uint8_t>(0x80 >> (c & 7));
        if (v)
            row[c >> 3] |= bit;
        else
            row[c >> 3] &= static_cast<uint8_t>(~bit);
        break;
    }
    case 2: {
        int sh = 6 - 2 * (c & 3);
        row[c >> 2] = static_cast<uint8_t>((row[c >> 2] & ~(3 << sh)) | ((v & 3) << sh));
        break;
    }
    case 4: {
        int sh = (c & 1) ? 0 : 4;
        row[c >> 1] = static_cast<uint8_t>((row[c >> 1] & ~(15 << sh)) | ((v & 15) << sh));
        break;
    }
    case 8: row[c] = static_cast<uint8_t>(v); break;
    case 16: {
        uint16_t w = static_cast<uint16_t>(v);
        std::memcpy(row + 2 * c, &w, 2);
        break;
    }
    case 32: std::memcpy(row + 4 * size_t(c), &v, 4); break;
    default: break;
    }
}

// The raw value limited as the row writers limit it.
inline uint32_t LimitValue(uint32_t v, int depth)
{
    switch (depth) {
    case 1: return v ? 1u : 0u;
    case 2: return v > 3 ? 3u : v;
    case 4: return v > 15 ? 15u : v;
    case 8: return v > 255 ? 255u : v;
    case 16: return v & 0xFFFFu;
    default: return v;
    }
}

// Colour of an indexed value; indexes beyond the table's room read as ink.
inline uint32_t IndexColor(const PixColorTable* table, uint32_t index)
{
    if (index == 0 || table == nullptr)
        return kTransparentWhite;
    if (index > table->count)
        return kOpaqueBlack;
    return table->EntryColor(int(index));
}

// A copy with the pixels, the alpha flags and the colour-table record itself.
std::unique_ptr<CPixMap> ClonePixels(const CPixMap& src);

} // namespace pixmap_internal
