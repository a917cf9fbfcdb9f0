#pragma once
// A window of consecutive rows of a pixmap read as colours and split into
// alpha, red, green and blue byte planes; the colour convolutions run on it.
#include <cstdint>
#include <vector>

class CPixMap;


class CPixMapMultiRowSeparatedBuffer
{
public:
    // left, top: pixmap-relative position of the window (may be negative).
    CPixMapMultiRowSeparatedBuffer(const CPixMap& pixmap, int32_t left, int32_t top, int32_t width, int32_t rows);
    virtual ~CPixMapMultiRowSeparatedBuffer() = default;

    void LoadRow(int32_t i);
    // Moves the window down one row.
    void Advance();
    // One output row of width - rows colours (see the convolution rules).
    void ApplyKernel(uint32_t* out, const int16_t* kernel, int32_t scale) const;

    int32_t Top() const { return m_top; }

private:
    const CPixMap& m_pixmap;
    std::vector<uint32_t> m_row;
    int32_t m_left, m_top, m_width, m_rows;
    std::vector<uint8_t> m_alpha, m_red, m_green, m_blue;
};
