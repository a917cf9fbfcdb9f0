/*
 * Looks up a value's template picture and widens its rows from three bytes to four, and computes
 * padded row sizes for bitmaps.
 */
#include "bmpfont/CFontTemplate.h"

#include "outline/files/TemplateFont.h"
#include "pixmap/CPixMap.h"

const uint8_t* CFontTemplate::GetGlyphBitmap(int32_t value)
{
    created_ = true;
    std::array<uint8_t, kSize * kRowBytes> buffer{};
    if (value == -1 || value == 0xFFFF)
        return nullptr;
    const TemplateStore& store = store_ ? *store_ : GlobalTemplateStore();
    const TEMPLATECELL* cell = store.Find(value);
    if (!cell)
        return nullptr;
    // Row 2 moves from cell offset 6 to buffer offset 8; the fourth byte keeps its initial 0.
    for (int32_t row = 0; row < kSize; ++row)
        for (int32_t b = 0; b < 3; ++b)
            buffer[static_cast<size_t>(row * kRowBytes + b)] = (*cell)[static_cast<size_t>(row * 3 + b)];
    bits_ = buffer;
    return bits_.data();
}

int32_t RowBytesForBits(int32_t bits, int32_t code)
{
    // In 64 bits, adding the padding cannot overflow.
    int64_t b = bits;
    switch (code)
    {
    // Codes 0 to 4 round up to 1, 2, 4, 8 or 16 bytes: 33 bits take 5, 6, 8, 8 or 16.
    case 0: return static_cast<int32_t>((b + 7) / 8);
    case 1: return static_cast<int32_t>((b + 15) / 8 / 2 * 2);
    case 2: return static_cast<int32_t>((b + 31) / 8 / 4 * 4);
    case 3: return static_cast<int32_t>((b + 63) / 8 / 8 * 8);
    case 4: return static_cast<int32_t>((b + 127) / 8 / 16 * 16);
    default: return 0;
    }
}

int32_t RowBytesForBits(int32_t bits) { return RowBytesForBits(bits, GetRowAlignmentCode()); }
