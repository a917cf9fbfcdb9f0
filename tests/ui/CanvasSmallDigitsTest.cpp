// Small digits, legends and the slider's bitmaps drawn through a canvas,
// checked cell by cell against the strips they come from.
#include <gtest/gtest.h>

#include <QImage>

#include "tests/common/WindowTestSupport.h"
#include "tests/ui/FilledMemoryDC.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/canvas/CZipBitmap.h"
#include "ui/canvas/StSmallDigits.h"
#include "ui/canvas/StSmallLegend.h"

namespace {

using Target = FilledMemoryDC;

// The pixels of a strip bitmap, as colour values.
struct Strip
{
    QImage image;
    explicit Strip(int id)
    {
        HBITMAP b = LoadProgramBitmap(id);
        image = ImageFromBitmap(b);
        DeleteObject(b);
    }
    COLORREF At(int x, int y) const
    {
        const QRgb p = image.pixel(x, y);
        // QRgb and COLORREF hold red and blue in opposite byte order, so the channels are repacked
        // here to compare directly with Target::At.
        return RGB(qRed(p), qGreen(p), qBlue(p));
    }
};

// The w x h block at (x, y) of the target equals the strip's block at (sx, sy).
::testing::AssertionResult SameBlock(const Target& t, int x, int y, const Strip& s, int sx, int sy, int w, int h)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (t.At(x + i, y + j) != s.At(sx + i, sy + j))
                return ::testing::AssertionFailure() << "differs at " << x + i << "," << y + j;
    return ::testing::AssertionSuccess();
}

// White stands for untouched, so this proves something only on a target that was filled with
// 0xFFFFFF.
bool Blank(const Target& t, int x, int y, int w, int h)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (t.At(x + i, y + j) != 0xFFFFFF)
                return false;
    return true;
}

class CanvasSmallDigits : public ::testing::Test
{
protected:
    void SetUp() override { TestApp(); }
};

// Each character is looked up as a cell of the strip: digits 0 to 9 are cells 0 to 9, the minus
// sign is cell 10 and A to F follow. A cell starts 4 pixels after the one before, so F, cell 16,
// is read from x = 64.
TEST_F(CanvasSmallDigits, NumbersInEveryBase)
{
    const Strip strip(348);
    struct Case
    {
        // The last value is the smallest int32_t, whose magnitude 2147483648 has no positive
        // int32_t. Its nine cells are the minus sign, an 8 and seven zeros.
        int32_t value, base;
        std::vector<int> cells;
    } cases[] = {
        {255, 16, {16, 16}},    // "FF": A to F are cells 11 to 16
        {-10, 10, {10, 1, 0}},  // "-10"
        {0, 10, {0}},           // "0"
        {5, 2, {1, 0, 1}},      // "101"
        {-2147483647 - 1, 16, {10, 8, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Target t(80, 20, 0xFFFFFF);
        CDrawCanvas canvas;
        canvas.AttachDC(t.dc);
        DrawSmallNumber(&canvas, 10, 12, c.value, c.base, 1, 0, SRCCOPY);
        // Drawn at y - 5, 5 pixels per character.
        for (size_t i = 0; i < c.cells.size(); ++i)
            EXPECT_TRUE(SameBlock(t, 10 + 5 * int(i), 7, strip, c.cells[i] * 4, 0, 4, 6)) << c.value << " " << i;
        EXPECT_TRUE(Blank(t, 10 + 5 * int(c.cells.size()), 7, 5, 6)) << c.value;
        EXPECT_TRUE(Blank(t, 0, 0, 10, 20));
    }
}

// Bases 1 and 17 lie one step outside 2 and 16, the lowest and highest that NumbersInEveryBase
// draws. Both calls share one target, which has to stay white.
TEST_F(CanvasSmallDigits, BadBasesDrawNothing)
{
    Target t(40, 20, 0xFFFFFF);
    CDrawCanvas canvas;
    canvas.AttachDC(t.dc);
    DrawSmallNumber(&canvas, 10, 12, 7, 1, 1, 0, SRCCOPY);
    DrawSmallNumber(&canvas, 10, 12, 7, 17, 1, 0, SRCCOPY);
    EXPECT_TRUE(Blank(t, 0, 0, 40, 20));
}

TEST_F(CanvasSmallDigits, CentredAndRightAlignedText)
{
    const Strip strip(348);
    Target t(140, 20, 0xFFFFFF);
    CDrawCanvas canvas;
    canvas.AttachDC(t.dc);
    CreateSmallDigitPainters();
    StSmallDigits* p = SmallDigitPainter(true);
    RECT r;
    // Mode 2 centres on x: three characters of 5 pixels are 15 wide, and 100 - 15 / 2 gives 93 in
    // whole numbers.
    p->GetTextRect(3, 2, 100, 4, r);
    EXPECT_EQ(r.left, 93);
    EXPECT_EQ(r.right - r.left, 15);
    EXPECT_EQ(r.bottom - r.top, 6);
    p->m_canvas = &canvas;
    // The first byte is the character count, so the text needs no terminating zero.
    const uint8_t text[] = {3, '1', 'A', '-'};
    p->DrawDigits(text, 2, SRCCOPY, 100, 4);
    EXPECT_TRUE(SameBlock(t, 93, 4, strip, 4, 0, 4, 6));
    EXPECT_TRUE(SameBlock(t, 98, 4, strip, 44, 0, 4, 6));
    EXPECT_TRUE(SameBlock(t, 103, 4, strip, 40, 0, 4, 6));
    EXPECT_TRUE(Blank(t, 85, 4, 8, 6));
    p->GetTextRect(2, 1, 50, 4, r); // right-aligned: ends at x
    EXPECT_EQ(r.left, 40);
    const uint8_t two[] = {2, '1', 'A'};
    p->DrawDigits(two, 1, SRCCOPY, 50, 12);
    EXPECT_TRUE(SameBlock(t, 40, 12, strip, 4, 0, 4, 6));
    // The painter was pointed at a canvas on this test's stack, so the pointer is cleared before
    // that canvas goes away.
    p->m_canvas = nullptr;
    p->DrawDigits(text, 0, SRCCOPY, 0, 0); // no canvas: nothing
    EXPECT_TRUE(Blank(t, 0, 0, 10, 6));
}

// In strip 349 the cells are 6 wide, 4 high and stacked, so digit n starts at y = 4n. Successive
// characters move up by 5: from y = 40 the first lands at 35 and the second at 30.
TEST_F(CanvasSmallDigits, VerticalDigitsReadUpwards)
{
    const Strip strip(349);
    Target t(30, 60, 0xFFFFFF);
    CDrawCanvas canvas;
    canvas.AttachDC(t.dc);
    DrawSmallNumber(&canvas, 10, 40, 12, 10, 0, 0, SRCCOPY);
    EXPECT_TRUE(SameBlock(t, 10, 35, strip, 0, 4, 6, 4)); // '1' just above y
    EXPECT_TRUE(SameBlock(t, 10, 30, strip, 0, 8, 6, 4)); // '2' above it
    EXPECT_TRUE(Blank(t, 10, 40, 6, 10));
    RECT r;
    SmallDigitPainter(false)->GetTextRect(2, 1, 10, 40, r);
    // Mode 1 puts the bottom two characters of 5 pixels below y, 40 + 10; mode 2 goes down by half
    // of that, to 45.
    EXPECT_EQ(r.bottom, 50);
    EXPECT_EQ(r.top, 38);
    EXPECT_EQ(r.right - r.left, 6);
    SmallDigitPainter(false)->GetTextRect(2, 2, 10, 40, r);
    EXPECT_EQ(r.bottom, 45);
}

TEST_F(CanvasSmallDigits, LegendCellsAreCentredAndClipped)
{
    const Strip strip(347);
    StSmallLegend legend(9, 347);
    EXPECT_EQ(legend.m_cellWidth, 9);
    EXPECT_EQ(legend.m_bitmapHeight, 63);
    RECT r;
    legend.GetRectAt(10, 10, r);
    EXPECT_EQ(r.left, 6);
    EXPECT_EQ(r.top, 6);
    EXPECT_EQ(r.right, 15); // covers up to 14 inclusive
    EXPECT_EQ(r.bottom, 15);
    Target t(30, 30, 0xFFFFFF);
    CDrawCanvas canvas;
    canvas.AttachDC(t.dc);
    // This update rectangle misses the cell, which covers 6 to 14, so nothing is drawn. The next
    // one shares just the pixel (14, 14) with it, and that is enough for the whole cell to be
    // drawn, not the overlap alone.
    EXPECT_EQ(legend.Draw(&canvas, RECT{20, 20, 30, 30}, 2, 10, 10, SRCCOPY), 0);
    EXPECT_TRUE(Blank(t, 0, 0, 30, 30));
    EXPECT_EQ(legend.Draw(&canvas, RECT{14, 14, 30, 30}, 2, 10, 10, SRCCOPY), 1);
    EXPECT_TRUE(SameBlock(t, 6, 6, strip, 0, 18, 9, 9));

    // The third argument gives the cell width, which otherwise equals the first, as with the 9
    // above.
    StSmallLegend narrow(8, 340, 3);
    EXPECT_EQ(narrow.m_cellWidth, 3);
    EXPECT_EQ(narrow.m_bitmapHeight, 16);
}

// Unknown characters give 0, the same as '0', so a caller cannot tell the two apart by the result.
// '/' and ':' sit just outside the digits in ASCII; 0xC1 is 'A' with the high bit set and is
// negative where char is signed.
TEST(CanvasHexDigits, Values)
{
    const struct
    {
        char c;
        int32_t v;
    } cases[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15},
                 {'g', 0}, {'/', 0}, {':', 0}, {'G', 0}, {char(0xC1), 0}, {char(0x80), 0}};
    for (const auto& c : cases)
        EXPECT_EQ(HexDigitValue(c.c), c.v) << int(c.c);
}

TEST_F(CanvasSmallDigits, TransparentBitmapUsesTheCornerColour)
{
    QImage img(6, 6, QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    for (int y = 2; y < 4; ++y)
        for (int x = 2; x < 4; ++x)
            img.setPixel(x, y, qRgb(0, 0, 255));
    // The top right corner differs from the other three, so taking the key colour from there would
    // make red transparent and leave magenta visible.
    img.setPixel(5, 0, qRgb(255, 0, 0));
    CZipTransBitmap thumb;
    ASSERT_TRUE(thumb.Prepare(CreateBitmapFromImage(img), COLORREF(-1)));
    EXPECT_EQ(thumb.GetWidth(), 6);
    EXPECT_EQ(thumb.GetHeight(), 6);
    Target t(10, 10, 0x00FF00);
    thumb.Draw(t.dc, 2, 2);
    EXPECT_EQ(t.At(2, 2), 0x00FF00u); // magenta shows through
    EXPECT_EQ(t.At(7, 7), 0x00FF00u);
    EXPECT_EQ(t.At(4, 4), 0xFF0000u); // blue stays
    EXPECT_EQ(t.At(7, 2), 0x0000FFu); // red stays
    EXPECT_EQ(t.At(0, 0), 0x00FF00u);
}

// The first pixel is not the given colour, so it must survive; under the corner rule it would be
// the one to vanish.
TEST_F(CanvasSmallDigits, TransparentBitmapWithAGivenColour)
{
    QImage img(4, 1, QImage::Format_RGB32);
    img.setPixel(0, 0, qRgb(10, 20, 30));
    img.setPixel(1, 0, qRgb(255, 255, 255));
    img.setPixel(2, 0, qRgb(255, 255, 255));
    img.setPixel(3, 0, qRgb(0, 0, 0));
    CZipTransBitmap b;
    ASSERT_TRUE(b.Prepare(CreateBitmapFromImage(img), 0xFFFFFF));
    Target t(4, 1, 0x0000FF);
    b.Draw(t.dc, 0, 0);
    EXPECT_EQ(t.At(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(t.At(1, 0), 0x0000FFu);
    EXPECT_EQ(t.At(2, 0), 0x0000FFu);
    EXPECT_EQ(t.At(3, 0), 0u);
}

TEST_F(CanvasSmallDigits, SliderBackground)
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE) & 0xFFFFFF;
    const Strip channel(421); // 13 x 13 framed cross
    {
        CZipBackGroundBitmap bg;
        bg.Build(RECT{0, 0, 40, 30}, 0, 0, 10, 10);
        EXPECT_EQ(bg.GetWidth(), 40);
        Target t(40, 30, 0x0000FF);
        // Draw paints the part inside the rectangle, whose right and bottom are exclusive: (9, 9)
        // is covered and (10, 10) keeps the red.
        bg.Draw(t.dc, RECT{5, 5, 10, 10});
        EXPECT_EQ(t.At(5, 5), face);
        EXPECT_EQ(t.At(9, 9), face);
        EXPECT_EQ(t.At(10, 10), 0x0000FFu);
    }
    {
        CZipBackGroundBitmap bg;
        bg.Build(RECT{0, 0, 40, 30}, 421, 0x1, 10, 10); // centred: (13, 8)
        Target t(40, 30, 0x0000FF);
        bg.Draw(t.dc, RECT{0, 0, 40, 30});
        EXPECT_TRUE(SameBlock(t, 13, 8, channel, 0, 0, 13, 13));
        EXPECT_EQ(t.At(12, 8), face);
        EXPECT_EQ(t.At(26, 8), face);
    }
    {
        CZipBackGroundBitmap bg;
        bg.Build(RECT{0, 0, 60, 30}, 421, 0x4 | 0x8 | 0x2, 10, 20); // stretched between x = 8 and 52
        Target t(60, 30, 0x0000FF);
        bg.Draw(t.dc, RECT{0, 0, 60, 30});
        // y = (20 - 13) / 2 = 3; the frame's top row runs the whole width.
        EXPECT_EQ(t.At(8, 3), 0u);
        EXPECT_EQ(t.At(51, 3), 0u);
        EXPECT_EQ(t.At(52, 3), face);
        EXPECT_EQ(t.At(7, 3), face);
        EXPECT_EQ(t.At(30, 2), face);
    }
}

} // namespace
