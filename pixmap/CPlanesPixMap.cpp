/*
 * Converts between 8-bit greys and a stack of bit planes, where bit k of a pixel's level lies in
 * plane k and the planes follow each other in one buffer. The constructor fixes the grey step and
 * the level map, which the two conversions then use in opposite directions. The buffer is either
 * owned or borrowed, and only an owned one is deleted.
 */
#include "pixmap/CPlanesPixMap.h"

#include <algorithm>
#include <cstring>

#include "core/Errors.h"

CPlanesPixMap::CPlanesPixMap(int width, int height, int rowBytes, int planes, void* data, int copy, int copyToo)
    : m_width(std::max(width, 0)), m_height(std::max(height, 0)), m_rowBytes(std::max(rowBytes, 0)),
      m_planes(std::clamp(planes, 1, 8))
{
    if (int64_t(m_width) > int64_t(m_rowBytes) * 8)
        ThrowAssert();
    // With 3 planes, top is 7 and the step 255 / 7 = 36. Levels count down from 255, so level 1 is
    // 255 - 6 * 36 = 39; level 0 would come out as 3 and is therefore forced to 0.
    const int top = (1 << m_planes) - 1;
    m_step = 255 / top;
    m_levelMap.resize(static_cast<size_t>(top) + 1);
    for (int level = 0; level <= top; ++level)
        m_levelMap[static_cast<size_t>(level)] =
            level == 0 ? 0 : static_cast<uint8_t>(std::clamp(255 - (top - level) * m_step, 0, 255));
    if (data)
        SetPlanes(data, copy || copyToo);
    else {
        const size_t bytes = static_cast<size_t>(m_planes) * m_height * m_rowBytes;
        m_data = new uint8_t[std::max<size_t>(bytes, 1)]();
        m_owns = true;
    }
}

CPlanesPixMap::~CPlanesPixMap() { FreeOwned(); }

void CPlanesPixMap::FreeOwned()
{
    if (m_owns)
        delete[] m_data;
    m_data = nullptr;
    m_owns = false;
}

void CPlanesPixMap::SetPlanes(void* data, int copy)
{
    // The old buffer goes before the new data is read, so data must not point into a buffer this
    // object owns.
    FreeOwned();
    const size_t bytes = static_cast<size_t>(m_planes) * m_height * m_rowBytes;
    if (copy) {
        // At least one byte is allocated, so an image without pixels still has a non-null buffer.
        m_data = new uint8_t[std::max<size_t>(bytes, 1)]();
        if (data)
            std::memcpy(m_data, data, bytes);
        m_owns = true;
    } else {
        m_data = static_cast<uint8_t*>(data);
        m_owns = false;
    }
}

void CPlanesPixMap::FromGrey8(int width, int rows, int stride, const uint8_t* values, int invert)
{
    if (!m_data || !values)
        return;
    width = std::min(width, m_width);
    rows = std::min(rows, m_height);
    const int top = (1 << m_planes) - 1;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x) {
            int v = values[static_cast<size_t>(y) * stride + x];
            if (invert)
                v = 255 - v;
            // Half a step is added to round to the nearest level. With 5 planes, 255 gives (4 +
            // 255) / 8 = 32, which the minimum holds at 31.
            const int level = std::min(top, (m_step / 2 + v) / m_step);
            // Bits are set but not cleared, so the levels merge with what the planes already hold;
            // exact levels need cleared planes.
            for (int k = 0; k < m_planes; ++k)
                if (level & (1 << k))
                    m_data[(static_cast<size_t>(k) * m_height + y) * m_rowBytes + x / 8] |=
                        static_cast<uint8_t>(0x80 >> (x % 8));
        }
}

void CPlanesPixMap::ToGrey8(int stride, uint8_t* out) const
{
    if (!m_data || !out)
        return;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            int level = 0;
            for (int k = 0; k < m_planes; ++k)
                if (m_data[(static_cast<size_t>(k) * m_height + y) * m_rowBytes + x / 8] & (0x80 >> (x % 8)))
                    level |= 1 << k;
            out[static_cast<size_t>(y) * stride + x] = m_levelMap[static_cast<size_t>(level)];
        }
}
