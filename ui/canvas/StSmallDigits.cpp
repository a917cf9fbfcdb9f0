/*
 * Turns a number into a length-prefixed text and draws it character by character from a bitmap
 * strip. DrawSmallNumber builds the text, picks one of two shared painters, sets its canvas and
 * calls its virtual DrawDigits. That method maps characters to strip cells and passes each one to
 * DrawCell, which blits it. The horizontal and vertical painters share the cell order and the
 * 5-pixel advance, but differ in strip layout and direction.
 */
#include "ui/canvas/StSmallDigits.h"

#include <algorithm>
#include <utility>

#include "core/TextUtilities.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"

namespace {
// Alive until the program ends: never destroyed, so that no bitmap is
// deleted after the graphics layer itself is gone.
StSmallDigits* gHorizontal = nullptr;
StSmallDigits* gVertical = nullptr;
} // namespace

StSmallDigits::StSmallDigits() : StSmallDigits(348, 4, 6) {}

StSmallDigits::StSmallDigits(int32_t resource, int32_t cellWidth, int32_t cellHeight)
    : m_cellWidth(cellWidth), m_cellHeight(cellHeight)
{
    // If the resource fails to load, the strip holds no bitmap and DrawCell draws nothing.
    m_strip.Attach(LoadProgramBitmap(resource));
}

StSmallDigits::~StSmallDigits() = default;

int32_t StSmallDigits::CellOf(uint8_t c)
{
    if (c == '-')
        return 10;
    if (c >= '0' && c <= '9')
        return c - '0';
    // Letters follow the minus sign in cell 10: 'A' is 65 - 54 = 11 and 'F' is 16. Lower-case
    // letters have no cell.
    if (c >= 'A' && c <= 'F')
        return c - 54;
    return -1;
}

void StSmallDigits::DrawDigits(const uint8_t* text, int32_t flags, DWORD rop, int32_t x, int32_t y)
{
    if (!text || !m_canvas)
        return;
    const int32_t n = text[0];
    // Each character advances 5 pixels, a 4-pixel cell and a gap of 1. Three characters at x = 100
    // start at 85 with bit 0 and at 93 with bit 1.
    const int32_t x0 = ((flags & 1) ? x - 5 * n : x) + ((flags & 2) ? -((5 * n) >> 1) : 0);
    for (int32_t i = 0; i < n; ++i) {
        const int32_t cell = CellOf(text[1 + i]);
        // A character without a cell leaves a blank of one advance.
        if (cell >= 0)
            DrawCell(x0 + 5 * i, y, cell * 4, 0, 4, 6, rop, 0);
    }
}

void StSmallDigits::GetTextRect(int32_t count, int32_t flags, int32_t x, int32_t y, RECT& out)
{
    if (flags & 1)
        x -= 5 * count;
    // Dividing by -2 truncates towards zero, so three characters move by -7, the same as in
    // DrawDigits.
    if (flags & 2)
        x += (5 * count) / -2;
    out = RECT{x, y, x + count * (m_cellWidth + 1), y + m_cellHeight};
}

void StSmallDigits::DrawCell(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h, DWORD rop,
                             int32_t alignment)
{
    if (!m_canvas || !m_strip.m_hObject)
        return;
    // The low and high halves of alignment act separately, so one value can shift x and y
    // together.
    switch (alignment & 0x0F) {
    case 1: x -= w; break;
    case 2: x += (-w) / 2; break;
    default: break;
    }
    switch (alignment & 0xF0) {
    case 0x10: y -= h; break;
    case 0x20: y += (-h) / 2; break;
    default: break;
    }
    m_canvas->StretchBitmap(static_cast<HBITMAP>(m_strip.m_hObject), x, y, w, h, sx, sy, w, h, rop);
}

StVerticalSmallDigits::StVerticalSmallDigits() : StSmallDigits(349, 6, 4) {}

StVerticalSmallDigits::~StVerticalSmallDigits() = default;

void StVerticalSmallDigits::DrawDigits(const uint8_t* text, int32_t flags, DWORD rop, int32_t x, int32_t y)
{
    if (!text || !m_canvas)
        return;
    const int32_t n = text[0];
    // The text grows upwards, so y moves down to make it end at y or centre on it. Unlike in the
    // horizontal painter, bit 0 takes precedence over bit 1.
    if (flags & 1)
        y += 5 * n;
    else if (flags & 2)
        y += (5 * n) >> 1;
    for (int32_t i = 0; i < n; ++i) {
        const int32_t cell = CellOf(text[1 + i]);
        if (cell >= 0)
            DrawCell(x, y - 5 * i - 5, 0, cell * 4, 6, 4, rop, 0);
    }
}

void StVerticalSmallDigits::GetTextRect(int32_t count, int32_t flags, int32_t x, int32_t y, RECT& out)
{
    if (flags & 1)
        y += 5 * count;
    else if (flags & 2)
        y += 5 * count / 2;
    out = RECT{x, y - 6 * count, x + m_cellWidth, y};
}

void CreateSmallDigitPainters()
{
    if (!gHorizontal)
        gHorizontal = new StSmallDigits;
    if (!gVertical)
        gVertical = new StVerticalSmallDigits;
}

StSmallDigits* SmallDigitPainter(bool horizontal) { return horizontal ? gHorizontal : gVertical; }

void DrawSmallNumber(CDrawCanvas* canvas, int32_t x, int32_t y, int32_t value, int32_t base, int32_t horizontal,
                     int32_t flags, DWORD rop)
{
    if (base < 2 || base > 16)
        return;
    static const char kDigits[] = "0123456789ABCDEF";
    // The longest case fits: INT32_MIN in base 2 takes 32 digits, a sign and the length byte, 34
    // in all.
    uint8_t text[40];
    int32_t n = 0;
    int64_t v = value;
    // Digits come out lowest first, and the loop runs once even for 0. A negative value stays
    // negative and each remainder's sign is dropped: -26 in base 16 gives "A1", then '-', reversed
    // below to "-1A".
    do {
        const int64_t d = v % base;
        text[1 + n++] = uint8_t(kDigits[d < 0 ? -d : d]);
        v /= base;
    } while (v != 0);
    if (value < 0)
        text[1 + n++] = '-';
    for (int32_t i = 0; i < n / 2; ++i)
        std::swap(text[1 + i], text[n - i]);
    text[0] = uint8_t(n);
    CreateSmallDigitPainters();
    StSmallDigits* painter = SmallDigitPainter(horizontal != 0);
    // The painters are shared, so the canvas has to be set before each drawing; a null one draws
    // nothing.
    painter->m_canvas = canvas;
    painter->DrawDigits(text, flags, rop, x, horizontal ? y - 5 : y);
}

int32_t HexDigitValue(char c) { return std::max(0, HexDigit(c)); }
