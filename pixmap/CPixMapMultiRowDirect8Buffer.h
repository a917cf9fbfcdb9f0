#pragma once
// A window of consecutive rows of a 1 to 8-bit pixmap as raw byte values; the
// raw convolution runs on it.
#include <cstdint>
#include <vector>

class CPixMap;


class CPixMapMultiRowDirect8Buffer
{
public:
    CPixMapMultiRowDirect8Buffer(const CPixMap& pixmap, int32_t left, int32_t top, int32_t width, int32_t rows);
    virtual ~CPixMapMultiRowDirect8Buffer() = default;

    void LoadRow(int32_t i);
    void Advance();
    // One output row of width - rows values, limited to 0 .. the maximum value.
    void ApplyKernel(uint8_t* out, const int16_t* kernel, int32_t scale) const;

private:
    const CPixMap& m_pixmap;
    std::vector<uint8_t> m_values;
    int32_t m_left, m_top, m_width, m_rows;
    uint32_t m_maxValue;
};
