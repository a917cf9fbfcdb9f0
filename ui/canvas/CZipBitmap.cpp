/*
 * Keeps GDI bitmaps ready for repeated painting. The base class reads a bitmap's size on demand
 * and caches it, so code that swaps the bitmap has to zero the cache. The transparent variant
 * turns an image into a mask and a blackened picture once, then combines the two on each draw. The
 * background variant composes its picture once in a memory context that it keeps, and painting
 * only copies parts of it out. Both variants must take their bitmaps out of a context before the
 * bitmap is deleted or used in another context.
 */
#include "ui/canvas/CZipBitmap.h"

#include "ui/canvas/CDrawResources.h"

CZipBitmap::~CZipBitmap() = default;

// Fills both sizes at once. Without a bitmap they stay 0, so the next GetWidth or GetHeight tries
// again.
void CZipBitmap::ReadSize()
{
    BITMAP bm{};
    if (m_hObject && GetObjectA(m_hObject, int(sizeof bm), &bm)) {
        m_width = bm.bmWidth;
        m_height = bm.bmHeight;
    }
}

int32_t CZipBitmap::GetWidth()
{
    if (m_width == 0)
        ReadSize();
    return m_width;
}

int32_t CZipBitmap::GetHeight()
{
    if (m_height == 0)
        ReadSize();
    return m_height;
}

// ---------------------------------------------------------------- transparent

CZipTransBitmap::~CZipTransBitmap()
{
    if (m_mask)
        ::DeleteObject(m_mask);
    m_mask = nullptr;
}

BOOL CZipTransBitmap::Load(int32_t resource, COLORREF transparent)
{
    HBITMAP image = LoadProgramBitmap(resource);
    if (!image)
        return FALSE;
    return Prepare(image, transparent);
}

// Takes over the image: it is attached here and replaces the former one, whose mask is deleted
// too.
BOOL CZipTransBitmap::Prepare(HBITMAP image, COLORREF transparent)
{
    if (m_mask)
        ::DeleteObject(m_mask);
    m_mask = nullptr;
    DeleteObject();
    Attach(image);
    // Forces GetWidth and GetHeight to read the new image instead of returning the former one's
    // size.
    m_width = m_height = 0;
    const int32_t w = GetWidth(), h = GetHeight();
    m_mask = ::CreateBitmap(w, h, 1, 1, nullptr);
    if (!m_mask)
        return FALSE;
    HDC imageDC = CreateCompatibleDC(nullptr);
    HDC maskDC = CreateCompatibleDC(nullptr);
    HGDIOBJ oldImage = SelectObject(imageDC, image);
    HGDIOBJ oldMask = SelectObject(maskDC, m_mask);
    if (transparent == COLORREF(-1))
        transparent = GetPixel(imageDC, 0, 0);
    // Blitting colour to monochrome sets a 1 where a pixel equals the source's background colour,
    // so this must precede the mask blit.
    SetBkColor(imageDC, transparent);
    BitBlt(maskDC, 0, 0, w, h, imageDC, 0, 0, SRCCOPY);
    // Mask bits of 1 expand to the background colour set above, and that colour XORed with itself
    // is black. Bits of 0 expand to the black text colour and leave the other pixels unchanged.
    BitBlt(imageDC, 0, 0, w, h, maskDC, 0, 0, SRCINVERT);
    // A bitmap can be selected into only one context at a time, and Draw selects both of these
    // into its own.
    SelectObject(imageDC, oldImage);
    SelectObject(maskDC, oldMask);
    DeleteDC(imageDC);
    DeleteDC(maskDC);
    return TRUE;
}

void CZipTransBitmap::Draw(HDC dc, int32_t x, int32_t y)
{
    if (!m_hObject || !m_mask)
        return;
    const int32_t w = GetWidth(), h = GetHeight();
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(source, m_mask);
    // The mask keeps the destination where it is 1 and blackens it where it is 0, which relies on
    // dc having black text and a white background colour. The XOR below then adds the image to
    // black, and its black parts change nothing.
    BitBlt(dc, x, y, w, h, source, 0, 0, SRCAND);
    SelectObject(source, m_hObject);
    BitBlt(dc, x, y, w, h, source, 0, 0, SRCINVERT);
    SelectObject(source, old);
    DeleteDC(source);
}

// ---------------------------------------------------------------- background

CZipBackGroundBitmap::~CZipBackGroundBitmap() { Release(); }

void CZipBackGroundBitmap::Release()
{
    if (m_dc) {
        // Frees the object's own bitmap from the context, so that it can be deleted afterwards.
        if (m_previous)
            SelectObject(m_dc, m_previous);
        DeleteDC(m_dc);
    }
    m_dc = nullptr;
    m_previous = nullptr;
}

void CZipBackGroundBitmap::Build(const RECT& client, int32_t resource, uint32_t flags, int32_t thumbWidth,
                                 int32_t thumbHeight, COLORREF faceColour)
{
    // A second build replaces the first background.
    Release();
    DeleteObject();
    m_width = m_height = 0;

    const int32_t rw = client.right - client.left, rh = client.bottom - client.top;
    m_dc = CreateCompatibleDC(nullptr);
    if (!Attach(::CreateBitmap(rw, rh, 1, UINT(GetDeviceCaps(m_dc, BITSPIXEL)), nullptr)))
        return;
    m_previous = static_cast<HBITMAP>(SelectObject(m_dc, m_hObject));
    HBRUSH face = CreateSolidBrush(faceColour);
    ::FillRect(m_dc, &client, face);
    ::DeleteObject(face);
    if (resource == 0)
        return;

    HBITMAP channel = LoadProgramBitmap(resource);
    if (!channel)
        return;
    BITMAP bm{};
    GetObjectA(channel, int(sizeof bm), &bm);
    const int32_t cw = bm.bmWidth, ch = bm.bmHeight;
    const int32_t bw = GetWidth(), bh = GetHeight();
    HDC channelDC = CreateCompatibleDC(nullptr);
    HGDIOBJ oldChannel = SelectObject(channelDC, channel);

    // Flags 0x2 and 0x40 centre the channel across one axis and on the thumb's extent along the
    // other: thumbHeight 20 and ch 4 give y = 8. Flags 0x8 and 0x100 then override x or y with an
    // end margin.
    int32_t x = 0, y = 0;
    if (flags & 0x1) {
        x = (bw - cw) / 2;
        y = (bh - ch) / 2;
    } else if (flags & 0x2) {
        x = (bw - cw) / 2;
        y = (thumbHeight - ch) / 2;
    } else if (flags & 0x40) {
        x = (thumbWidth - cw) / 2;
        y = (bh - ch) / 2;
    }
    if (flags & 0x8)
        x = 13 - thumbWidth / 2;
    if (flags & 0x100)
        y = 13 - thumbHeight / 2;

    // With 0x8 the stretched channel keeps equal margins: rw 200 and thumbWidth 10 give x = 8 and
    // a width of 184.
    if (flags & 0x4)
        StretchBlt(m_dc, x, y, (flags & 0x8) ? rw - 2 * x : rw, ch, channelDC, 0, 0, cw, ch, SRCCOPY);
    else if (flags & 0x80)
        StretchBlt(m_dc, x, y, cw, (flags & 0x100) ? rh - 2 * y : rh, channelDC, 0, 0, cw, ch, SRCCOPY);
    else
        BitBlt(m_dc, x, y, cw, ch, channelDC, 0, 0, SRCCOPY);

    SelectObject(channelDC, oldChannel);
    DeleteDC(channelDC);
    ::DeleteObject(channel);
}

void CZipBackGroundBitmap::Draw(HDC dc, const RECT& r)
{
    if (m_dc)
        BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, m_dc, r.left, r.top, SRCCOPY);
}
