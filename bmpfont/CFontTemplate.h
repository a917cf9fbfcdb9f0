#pragma once
// The faint glyph pictures of empty font-chart cells: the template record of
// a Unicode value as a 24 x 24 one-bit bitmap.
#include <array>
#include <cstdint>

struct TemplateStore;

class CFontTemplate
{
public:
    static constexpr int32_t kSize = 24;
    static constexpr int32_t kRowBytes = 4;

    explicit CFontTemplate(const TemplateStore* store = nullptr) : store_(store) {}
    virtual ~CFontTemplate() = default;

    // The picture of a value as 24 rows of 4 bytes (a clear bit is ink, the
    // fourth byte of each row 0), or null when the value has none (the
    // previous picture then stays). The next call overwrites it.
    const uint8_t* GetGlyphBitmap(int32_t value);

private:
    const TemplateStore* store_;
    std::array<uint8_t, kSize * kRowBytes> bits_{};
    bool created_ = false;
};

// Bytes per bitmap row for a row of bits under the global row alignment.
int32_t RowBytesForBits(int32_t bits);
int32_t RowBytesForBits(int32_t bits, int32_t alignmentCode);
