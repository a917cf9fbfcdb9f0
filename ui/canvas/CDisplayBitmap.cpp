/*
 * Creates a 32-bit DIB section and wraps its memory in a pixmap, so drawing into the pixmap
 * changes the bitmap that BlitTo copies out. Both exist or neither does, and Release or the
 * destructor ends the pair, the pixmap going first because it points into the section's bits.
 */
#include "ui/canvas/CDisplayBitmap.h"

#include <algorithm>

CDisplayBitmap::CDisplayBitmap(const RECT& rect, uint32_t fill) : m_rect(rect)
{
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0 || int64_t(w) * 4 > kRowBytesMask)
        return;
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = w;
    // A negative height puts the top row first in memory.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_section = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m_section || !bits) {
        if (m_section)
            DeleteObject(m_section);
        m_section = nullptr;
        return;
    }
    const uint16_t rowBytes = static_cast<uint16_t>(w * 4);
    // Rows of 4-byte pixels need no padding, so one run covers the bitmap.
    std::fill_n(static_cast<uint32_t*>(bits), size_t(w) * size_t(h), fill);
    m_pixmap = std::make_unique<CPixMap>(PixRect{rect.left, rect.top, rect.right, rect.bottom}, 32, nullptr, rowBytes,
                                         bits, false);
}

CDisplayBitmap::~CDisplayBitmap()
{
    m_pixmap.reset();
    if (m_section)
        DeleteObject(m_section);
}

void CDisplayBitmap::BlitTo(HDC dc) const
{
    if (!m_section)
        return;
    HDC memory = ::CreateCompatibleDC(dc);
    // The old bitmap goes back afterwards, so the section is not left selected.
    HGDIOBJ old = ::SelectObject(memory, m_section);
    ::BitBlt(dc, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, memory, 0, 0,
             SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

HBITMAP CDisplayBitmap::Release()
{
    m_pixmap.reset();
    HBITMAP section = m_section;
    // Clearing the handle keeps the destructor from deleting the caller's bitmap.
    m_section = nullptr;
    return section;
}
