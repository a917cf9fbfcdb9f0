#pragma once
// A memory device context on a 32-bit bitmap filled with one colour, for
// tests that check drawn pixels.
#include "platform/GDI.h"

struct FilledMemoryDC
{
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
    FilledMemoryDC(int w, int h, COLORREF fill)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(w, h, 1, 32, nullptr);
        previous = SelectObject(dc, bitmap);
        HBRUSH brush = CreateSolidBrush(fill);
        const RECT r{0, 0, w, h};
        ::FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    ~FilledMemoryDC()
    {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    FilledMemoryDC(const FilledMemoryDC&) = delete;
    FilledMemoryDC& operator=(const FilledMemoryDC&) = delete;
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y) & 0xFFFFFF; }
};
