#pragma once
// A small window of colours around a pixel (the outline builder reads 3 x 3).
#include <cstdint>
#include <vector>

#include "pixmap/RGBAColor.h"

class CPixMap;


class CPixMapMatrix
{
public:
    CPixMapMatrix(int32_t columns, int32_t rows);
    virtual ~CPixMapMatrix() = default;

    // Reads the window centred on (x, y) (pixmap-relative; transparent white
    // outside) and answers the address of the centre colour.
    const RGBAColor* LoadWindow(const CPixMap& pixmap, int32_t x, int32_t y);
    const RGBAColor* Centre() const;

private:
    int32_t m_columns, m_rows;
    std::vector<RGBAColor> m_window;
};
