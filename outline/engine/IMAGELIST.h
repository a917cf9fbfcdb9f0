#pragma once
// Positioned 1-bit images of a glyph: each an owned IMAGE with an
// identifier and four 16-bit values.
#include <cstdint>
#include <memory>
#include <vector>

#include "outline/engine/IMAGE.h"

struct BYTESTREAM;

struct IMAGEITEM
{
    int16_t identifier = -1;
    int16_t value1 = 0;
    int16_t value2 = 0;
    std::unique_ptr<IMAGE> image;
    int16_t value3 = 0;
    int16_t value4 = 0;
};

class IMAGELIST
{
public:
    std::vector<IMAGEITEM> items;

    IMAGELIST() = default;
    IMAGELIST(const IMAGELIST&) = delete;
    IMAGELIST& operator=(const IMAGELIST&) = delete;

    int32_t Count() const { return static_cast<int32_t>(items.size()); }
    void Clear() { items.clear(); }
    int32_t Find(int16_t identifier) const;
    // Deep copies of the other list's images with their identifiers and
    // values 1 and 2 (values 3 and 4 start at 0).
    void CopyFrom(const IMAGELIST* other);
    void Write(BYTESTREAM& stream) const;
    // Replaces the list; false (and an empty list) for a count or an image
    // the data cannot hold.
    bool Read(BYTESTREAM& stream);
};
