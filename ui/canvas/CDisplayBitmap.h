#pragma once
// A 32-bit top-down display bitmap over a rectangle of a device context: its
// pixels are a pixmap in the rectangle's coordinates that the pixmap library
// draws into, and the bitmap is blitted onto the context once.
#include <cstdint>
#include <memory>

#include "pixmap/CPixMap.h"
#include "platform/GDI.h"

class CDisplayBitmap
{
public:
    // Every pixel fill (an RGBAColor word). No pixmap when the rectangle is
    // empty, 8,192 or more pixels wide, or the section cannot be made.
    CDisplayBitmap(const RECT& rect, uint32_t fill);
    ~CDisplayBitmap();
    CDisplayBitmap(const CDisplayBitmap&) = delete;
    CDisplayBitmap& operator=(const CDisplayBitmap&) = delete;

    CPixMap* PixMap() const { return m_pixmap.get(); }
    // Copies the pixels onto the context at the rectangle (SRCCOPY).
    void BlitTo(HDC dc) const;
    // Hands the section to the caller (who deletes it); the pixmap goes.
    HBITMAP Release();

private:
    RECT m_rect{};
    HBITMAP m_section = nullptr;
    std::unique_ptr<CPixMap> m_pixmap;
};
