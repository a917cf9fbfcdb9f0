#pragma once
// Bitmaps of the slider control: a bitmap with its size cached, one drawn
// transparently through a mask, and a prepared background kept selected in
// its own memory context.
#include <cstdint>

#include "platform/CDC.h"

class CZipBitmap : public CBitmap
{
public:
    ~CZipBitmap() override;
    // Read from the bitmap the first time they are asked while 0.
    int32_t GetWidth();
    int32_t GetHeight();

    int32_t m_width = 0;
    int32_t m_height = 0;

protected:
    void ReadSize();
};

class CZipTransBitmap : public CZipBitmap
{
public:
    ~CZipTransBitmap() override;
    // Loads the image and makes its mask: pixels of the transparent colour
    // (-1: the top-left pixel's) become 1 in the mask and black in the image.
    BOOL Load(int32_t resource, COLORREF transparent);
    // Prepares an image already held (for pictures that are not resources).
    BOOL Prepare(HBITMAP image, COLORREF transparent);
    // Mask with SRCAND, then the image with SRCINVERT, at (x, y).
    void Draw(HDC dc, int32_t x, int32_t y);

    HBITMAP m_mask = nullptr;
};

class CZipBackGroundBitmap : public CZipBitmap
{
public:
    ~CZipBackGroundBitmap() override;
    // A face-coloured background of the client rectangle's size with the
    // channel bitmap (resource, 0 for none) placed by the flags; the face is
    // the button face unless the caller names the colour of its window.
    void Build(const RECT& client, int32_t resource, uint32_t flags, int32_t thumbWidth, int32_t thumbHeight,
               COLORREF face = GetSysColor(COLOR_BTNFACE));
    // Copies that rectangle of the background to the same place of dc.
    void Draw(HDC dc, const RECT& r);

    HDC m_dc = nullptr;
    HBITMAP m_previous = nullptr;

private:
    void Release();
};
