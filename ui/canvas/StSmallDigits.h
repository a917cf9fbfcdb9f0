#pragma once
// Numbers in tiny bitmap digits, horizontal or turned for vertical rulers,
// drawn through a canvas. Two program-wide painters serve every caller.
#include <cstdint>

#include "platform/CDC.h"

class CDrawCanvas;

class StSmallDigits
{
public:
    // The horizontal strip: resource 348, 17 cells of 4 x 6 (0-9, '-', A-F).
    StSmallDigits();
    virtual ~StSmallDigits();
    StSmallDigits(const StSmallDigits&) = delete;
    StSmallDigits& operator=(const StSmallDigits&) = delete;

    // text: a length byte followed by the characters. Flags bit 0 ends the
    // text at x, bit 1 centres it on x.
    virtual void DrawDigits(const uint8_t* text, int32_t flags, DWORD rop, int32_t x, int32_t y);
    // The rectangle a text of that many characters would cover.
    virtual void GetTextRect(int32_t count, int32_t flags, int32_t x, int32_t y, RECT& out);
    // One cell of the strip, 1:1. Alignment: low four bits 1 right edge at
    // x, 2 centred; 0x10 bottom at y, 0x20 centred.
    void DrawCell(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t w, int32_t h, DWORD rop, int32_t alignment);

    CDrawCanvas* m_canvas = nullptr; // set by the caller before each drawing
    CBitmap m_strip;
    int32_t m_cellWidth = 4;
    int32_t m_cellHeight = 6;

protected:
    StSmallDigits(int32_t resource, int32_t cellWidth, int32_t cellHeight);
    // The strip cell of a character, -1 for characters without one.
    static int32_t CellOf(uint8_t c);
};

// The same 17 cells turned (resource 349, 6 wide and 4 high, stacked
// downwards); the text reads upwards from y.
class StVerticalSmallDigits : public StSmallDigits
{
public:
    StVerticalSmallDigits();
    ~StVerticalSmallDigits() override;
    void DrawDigits(const uint8_t* text, int32_t flags, DWORD rop, int32_t x, int32_t y) override;
    void GetTextRect(int32_t count, int32_t flags, int32_t x, int32_t y, RECT& out) override;
};

// Creates the two program-wide painters once; later calls do nothing.
void CreateSmallDigitPainters();
// The program-wide painters (null before they were created).
StSmallDigits* SmallDigitPainter(bool horizontal);
// Draws a number in a base from 2 to 16 with the horizontal painter (at
// y - 5) or the vertical one (at y).
void DrawSmallNumber(CDrawCanvas* canvas, int32_t x, int32_t y, int32_t value, int32_t base, int32_t horizontal,
                     int32_t flags, DWORD rop);
// '0'-'9', 'A'-'F' and 'a'-'f' give their values; every other character 0.
int32_t HexDigitValue(char c);
