#pragma once
// The row profile of a 1-bit glyph bitmap: per row the gap before the first
// ink pixel, the gap after the last one and the ink count. Rows are 16-bit
// aligned with the most significant bit leftmost; a clear bit is ink.
#include <cstdint>

struct SRowProfile
{
    int16_t rightMargin = 0;
    int16_t leftMargin = 0;
    int16_t ink = 0;
};

struct GlyphRowProfile
{
    int16_t left = 32767;
    int16_t top = 32767;
    int16_t right = -32767;
    int16_t bottom = -32767;
    const uint8_t* data = nullptr;
    SRowProfile* rows = nullptr; // bottom - top + 1 entries

    GlyphRowProfile() = default;
    // Built over a bitmap and its inclusive corners, rows allocated.
    GlyphRowProfile(const uint8_t* bits, int16_t l, int16_t t, int16_t r, int16_t b);
    GlyphRowProfile(const GlyphRowProfile&) = delete;
    GlyphRowProfile& operator=(const GlyphRowProfile&) = delete;
    ~GlyphRowProfile() { FreeRows(); }

    void Reset();
    // Corners packed as x in the low half and y in the high half.
    void Init(const uint8_t* bits, uint32_t leftTop, uint32_t rightBottom);
    void AnalyzeRow(int32_t r);
    void AnalyzeRows();
    int32_t Area() const;
    double SumLeftMargins() const;
    double SumRightMargins() const;
    int32_t SumInk() const;
    double InkDensity() const;
    int32_t ClampLeftMargins(int32_t offset) { return ClampMargins(offset, true); }
    int32_t ClampRightMargins(int32_t offset) { return ClampMargins(offset, false); }
    // The margins of groups of step rows as characters ('!' + mean margin /
    // divisor); bufferSize bounds what is written, terminator included.
    int32_t LeftProfileString(char* buffer, int32_t step, int32_t divisor, int32_t end, int32_t start,
                              int32_t bufferSize) const
    {
        return ProfileString(buffer, step, divisor, end, start, bufferSize, true);
    }
    int32_t RightProfileString(char* buffer, int32_t step, int32_t divisor, int32_t end, int32_t start,
                               int32_t bufferSize) const
    {
        return ProfileString(buffer, step, divisor, end, start, bufferSize, false);
    }
    void FreeRows();

    int32_t Width() const { return right - left + 1; }
    int32_t H() const { return bottom - top; }
    int32_t RowBytes() const { return ((right - left + 16) / 16) * 2; }

private:
    int32_t ClampMargins(int32_t offset, bool leftSide);
    int32_t ProfileString(char* buffer, int32_t step, int32_t divisor, int32_t end, int32_t start, int32_t bufferSize,
                          bool leftSide) const;
};
