// Device contexts over images: raster operations, colour conversions of
// monochrome bitmaps, pattern brushes, saved states, viewport origin and
// clipping, DIBs and DIB sections.
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/CDC.h"
#include "platform/GDI.h"

namespace {

// Draws tiny pictures through the GDI functions and reads them back, comparing pixels, bytes or
// return values with results worked out in the test. A test usually builds MemDC objects, which
// pair a context with a bitmap it has selected, then sets pixels, runs an operation and checks the
// outcome with At or GetPixel. The truth-table test takes its cases from kRops and its answers
// from Expected. The DIB tests start from a header made by MakeInfo and pass it, with the colour
// table behind it, to the functions that take a BITMAPINFO. Selected objects go back before their
// replacements are deleted, because a context shares them with the test.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A memory context with a 32-bit bitmap of the given size, filled white.
struct MemDC
{
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    // The bitmap the new context came with. It has to be selected again before the destructor
    // deletes the test's own bitmap.
    HGDIOBJ old = nullptr;
    MemDC(int w, int h, int bits = 32)
    {
        dc = CreateCompatibleDC(nullptr);
        // Any depth other than 32 gives a monochrome bitmap, so a test asking for 24 would get 1
        // bit. No initial bits are passed, so the contents are unspecified until the white fill
        // below.
        bitmap = bits == 32 ? CreateBitmap(w, h, 1, 32, nullptr) : CreateBitmap(w, h, 1, 1, nullptr);
        old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, w, h, WHITENESS);
    }
    ~MemDC()
    {
        // The order matters: reselecting the old bitmap takes ours out of the context, so it is no
        // longer in use when it is deleted, and the context goes last.
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Takes device coordinates whatever the viewport origin is. GetPixel adds the origin to what
    // it is given, so subtracting it first cancels out: with origin (2, 0), device x = 5 is asked
    // for as logical x = 3.
    COLORREF At(int x, int y) const
    {
        POINT org;
        GetViewportOrgEx(dc, &org);
        // Pixels are read in device coordinates.
        return GetPixel(dc, x - org.x, y - org.y);
    }
};

// A 32-bit 8x8 bitmap whose columns follow bits of a byte (1 = white).
HBITMAP ColumnPattern(uint8_t bits)
{
    // The caller owns the returned bitmap and must delete it. A pattern brush made from it is a
    // separate object with its own handle to delete.
    HBITMAP b = CreateBitmap(8, 8, 1, 32, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, b);
    // Column x takes bit x, counted from the low end, and the eight rows are alike. For 0xF0,
    // columns 0 to 3 are black and 4 to 7 are white.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            SetPixel(dc, x, y, (bits >> x) & 1 ? kWhite : kBlack);
    // Takes the bitmap out of the temporary context, so the caller receives one that is not
    // selected anywhere.
    SelectObject(dc, old);
    DeleteDC(dc);
    return b;
}

// Pairs an operation code with the name Expected looks it up by. The code drives the blit and the
// name drives the answer, so a mismatched pair makes the test fail.
struct RopCase
{
    const char* name;
    DWORD rop;
};

// A new entry also needs a branch in Expected, otherwise that function reports a failure for the
// unknown name. An operation that is to run without a source must be added to the PatBlt condition
// in the test as well.
const RopCase kRops[] = {
    {"SRCCOPY", SRCCOPY},       {"SRCPAINT", SRCPAINT},     {"SRCAND", SRCAND},
    {"SRCINVERT", SRCINVERT},   {"SRCERASE", SRCERASE},     {"NOTSRCCOPY", NOTSRCCOPY},
    {"NOTSRCERASE", NOTSRCERASE}, {"MERGECOPY", MERGECOPY}, {"MERGEPAINT", MERGEPAINT},
    {"PATCOPY", PATCOPY},       {"PATPAINT", PATPAINT},     {"PATINVERT", PATINVERT},
    {"DSTINVERT", DSTINVERT},   {"BLACKNESS", BLACKNESS},   {"WHITENESS", WHITENESS},
    {"DSPDxax", DSPDxax},       {"PSDPxax", PSDPxax},
};

// Boolean definitions of the named operations, independent of their codes.
bool Expected(const char* name, bool p, bool s, bool d)
{
    // Copying into a std::string makes the comparisons below compare characters; comparing two
    // const char pointers would compare addresses.
    std::string n = name;
    if (n == "SRCCOPY") return s;
    if (n == "SRCPAINT") return s || d;
    if (n == "SRCAND") return s && d;
    if (n == "SRCINVERT") return s != d;
    if (n == "SRCERASE") return s && !d;
    if (n == "NOTSRCCOPY") return !s;
    if (n == "NOTSRCERASE") return !(s || d);
    if (n == "MERGECOPY") return p && s;
    if (n == "MERGEPAINT") return !s || d;
    if (n == "PATCOPY") return p;
    if (n == "PATPAINT") return p || !s || d;
    if (n == "PATINVERT") return p != d;
    if (n == "DSTINVERT") return !d;
    if (n == "BLACKNESS") return false;
    if (n == "WHITENESS") return true;
    // The source bit chooses between the other two: S = 1 gives P and S = 0 gives D. With P = 1, S
    // = 1, D = 0 the inner part is true, and true != false is true, which is P.
    if (n == "DSPDxax") return ((d != p) && s) != d; // D ^ (S & (P ^ D))
    // The mirror of the case above: S = 1 gives D and S = 0 gives P. With P = 1, S = 1, D = 0 the
    // inner part is true, and true != true is false, which is D.
    if (n == "PSDPxax") return ((d != p) && s) != p; // P ^ (S & (D ^ P))
    // Marks the test as failed without leaving the function, so a value must still be returned
    // afterwards.
    ADD_FAILURE() << name;
    return false;
}

} // namespace

// Every raster operation over the full table of pattern, source and
// destination bits: pixel i of an 8-pixel row has P = bit 2, S = bit 1,
// D = bit 0 of i.
TEST(GdiRaster, EveryRasterOperationFollowsItsTruthTable)
{
    for (const RopCase& c : kRops) {
        // Both images are made afresh for each operation, because the blit overwrites the
        // destination bits that the next case needs as input.
        MemDC dst(8, 1), src(8, 1);
        // 0xF0 makes pattern columns 4 to 7 white, which is bit 2 of the column number. Together
        // with the pixels set below, the eight columns hold the eight combinations of P, S and D.
        HBITMAP pat = ColumnPattern(0xF0);
        HBRUSH brush = CreatePatternBrush(pat);
        for (int i = 0; i < 8; ++i) {
            // Column 5 is binary 101, so it gets a white destination, a black source and, from the
            // brush, a white pattern.
            SetPixel(dst.dc, i, 0, (i & 1) ? kWhite : kBlack);
            SetPixel(src.dc, i, 0, (i & 2) ? kWhite : kBlack);
        }
        HGDIOBJ oldBrush = SelectObject(dst.dc, brush);
        // These five operations do not read a source, so they can go through PatBlt, which takes
        // none. The others run through BitBlt, which supplies the source and still uses the brush
        // selected in the destination.
        if (c.rop == PATCOPY || c.rop == PATINVERT || c.rop == DSTINVERT || c.rop == BLACKNESS ||
            c.rop == WHITENESS)
            ASSERT_TRUE(PatBlt(dst.dc, 0, 0, 8, 1, c.rop)) << c.name;
        else
            ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 8, 1, src.dc, 0, 0, c.rop)) << c.name;
        for (int i = 0; i < 8; ++i) {
            // The masked values are 0 or a nonzero number, and the conversion to bool turns them
            // into clean bits. For SRCAND, column 3 has S and D set and must be white, while
            // column 5 lacks S and must be black.
            bool want = Expected(c.name, i & 4, i & 2, i & 1);
            EXPECT_EQ(dst.At(i, 0), want ? kWhite : kBlack) << c.name << " P" << ((i >> 2) & 1) << " S"
                                                            << ((i >> 1) & 1) << " D" << (i & 1);
        }
        // The brush leaves the context before it is deleted, and the pattern bitmap is deleted
        // separately because the brush did not take it over.
        SelectObject(dst.dc, oldBrush);
        DeleteObject(brush);
        DeleteObject(pat);
    }
}

// The operations work on every bit of each colour channel.
TEST(GdiRaster, RasterOperationsAreBitwiseOnColourChannels)
{
    MemDC dst(1, 1), src(1, 1);
    SetPixel(dst.dc, 0, 0, RGB(0x12, 0x34, 0x56));
    SetPixel(src.dc, 0, 0, RGB(0x65, 0x43, 0x21));
    // The three channels all come out as 0x77, for example 0x12 ^ 0x65. Mixed bit patterns are
    // used because pure black and white could not reveal an operation that treats a channel as
    // simply on or off.
    BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(dst.At(0, 0), RGB(0x12 ^ 0x65, 0x34 ^ 0x43, 0x56 ^ 0x21));
    // Works on the result of the previous blit, not on the first colour: 0x77 & 0x65 is 0x65, and
    // the other channels likewise fall back to the source's 0x43 and 0x21.
    BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, SRCAND);
    EXPECT_EQ(dst.At(0, 0), RGB((0x12 ^ 0x65) & 0x65, (0x34 ^ 0x43) & 0x43, (0x56 ^ 0x21) & 0x21));
    PatBlt(dst.dc, 0, 0, 1, 1, DSTINVERT);
    // Inverting gives 0x9A, 0xBC and 0xDE. The operator ~ works on int and sets the high bits too,
    // so & 0xFF brings each value back to a byte.
    EXPECT_EQ(dst.At(0, 0), RGB(~((0x12 ^ 0x65) & 0x65) & 0xFF, ~((0x34 ^ 0x43) & 0x43) & 0xFF,
                                ~((0x56 ^ 0x21) & 0x21) & 0xFF));
}

// Monochrome to colour: 0 bits take the destination's text colour, 1 bits
// its background colour. Colour to monochrome: the source's background
// colour becomes 1 (white), everything else 0.
TEST(GdiRaster, MonochromeBlitsUseTextAndBackgroundColours)
{
    MemDC mono(2, 1, 1), colour(2, 1);
    SetPixel(mono.dc, 0, 0, kBlack);
    SetPixel(mono.dc, 1, 0, kWhite);
    // The colours are set on the colour context because it is the destination here. The mono
    // context's own text and background colours play no part in this direction.
    SetTextColor(colour.dc, RGB(10, 20, 30));
    SetBkColor(colour.dc, RGB(200, 100, 50));
    BitBlt(colour.dc, 0, 0, 2, 1, mono.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(colour.At(0, 0), RGB(10, 20, 30));
    EXPECT_EQ(colour.At(1, 0), RGB(200, 100, 50));

    SetPixel(colour.dc, 0, 0, RGB(1, 2, 3));
    SetPixel(colour.dc, 1, 0, RGB(4, 5, 6));
    // In the other direction the background colour is read from the source, which is again the
    // colour context. Pixel (4, 5, 6) matches it and becomes white; (1, 2, 3) does not and becomes
    // black.
    SetBkColor(colour.dc, RGB(4, 5, 6));
    BitBlt(mono.dc, 0, 0, 2, 1, colour.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(mono.At(0, 0), kBlack);
    EXPECT_EQ(mono.At(1, 0), kWhite);
}

// The transparent-blit idiom: a mask made from a colour image, the image's
// transparent pixels turned black through the mask, then SRCAND of the
// mask and SRCINVERT of the image.
TEST(GdiRaster, MaskAndInvertMakeATransparentBlit)
{
    const COLORREF key = RGB(255, 0, 255), ink = RGB(0, 128, 0), back = RGB(30, 60, 90);
    MemDC image(2, 1), mask(2, 1, 1), screen(2, 1);
    SetPixel(image.dc, 0, 0, key);
    SetPixel(image.dc, 1, 0, ink);
    // Naming the key colour as background makes the conversion below mark key pixels with 1. This
    // must happen before the image is altered, since its key pixels are about to turn black.
    SetBkColor(image.dc, key);
    BitBlt(mask.dc, 0, 0, 2, 1, image.dc, 0, 0, SRCCOPY);
    EXPECT_EQ(mask.At(0, 0), kWhite);
    EXPECT_EQ(mask.At(1, 0), kBlack);
    // With these colours a mask bit of 1 becomes black and 0 becomes white. The SRCAND then clears
    // the key pixel and leaves the ink pixel as it was, because ANDing with white changes nothing.
    SetTextColor(image.dc, kWhite);
    SetBkColor(image.dc, kBlack);
    BitBlt(image.dc, 0, 0, 2, 1, mask.dc, 0, 0, SRCAND);
    EXPECT_EQ(image.At(0, 0), kBlack);
    EXPECT_EQ(image.At(1, 0), ink);

    PatBlt(screen.dc, 0, 0, 2, 1, WHITENESS);
    SetPixel(screen.dc, 0, 0, back);
    SetPixel(screen.dc, 1, 0, back);
    // The opposite colours from the step on the image: a mask bit of 1 is now white and keeps the
    // screen pixel, while 0 is black and clears the place where the ink will go.
    SetTextColor(screen.dc, kBlack);
    SetBkColor(screen.dc, kWhite);
    BitBlt(screen.dc, 0, 0, 2, 1, mask.dc, 0, 0, SRCAND);
    // One side of each XOR is black by now, so the XOR acts as a plain combination: back ^ 0 is
    // back, and 0 ^ ink is ink.
    BitBlt(screen.dc, 0, 0, 2, 1, image.dc, 0, 0, SRCINVERT);
    EXPECT_EQ(screen.At(0, 0), back);
    EXPECT_EQ(screen.At(1, 0), ink);
}

// An 8x8 monochrome checkerboard pattern brush (rows 0xAA, 0x55) tiles
// from the brush origin with text colour for 0 bits and background colour
// for 1 bits; PATINVERT twice restores the destination.
TEST(GdiRaster, MonochromePatternBrushTilesWithContextColours)
{
    const uint16_t rows[8] = {0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555};
    uint8_t bits[16];
    for (int i = 0; i < 8; ++i) {
        // Rows of a monochrome bitmap are padded to 16 bits, so an 8-pixel row takes two bytes.
        // The first holds the pixels, leftmost in the high bit, and the second is padding.
        bits[2 * i] = uint8_t(rows[i] >> 8);
        bits[2 * i + 1] = uint8_t(rows[i]);
    }
    HBITMAP checker = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH brush = CreatePatternBrush(checker);
    DeleteObject(checker); // the brush keeps its own copy
    // Ten pixels a side is wider than the 8-pixel pattern, so columns and rows 8 and 9 check that
    // the tile repeats.
    MemDC dc(10, 10);
    SetTextColor(dc.dc, RGB(255, 0, 0));
    SetBkColor(dc.dc, RGB(0, 0, 255));
    HGDIOBJ old = SelectObject(dc.dc, brush);
    PatBlt(dc.dc, 0, 0, 10, 10, PATCOPY);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Row 0 is 0xAA: bit 7 (x = 0) set.
            bool one = ((x + y) % 2) == 0;
            ASSERT_EQ(dc.At(x, y), one ? RGB(0, 0, 255) : RGB(255, 0, 0)) << x << "," << y;
        }
    // Moving the origin right by one puts pattern column 0 at x = 1. Pixel x = 0 then takes column
    // 7 of 0xAA, a 0 bit, which is drawn in the red text colour.
    SetBrushOrgEx(dc.dc, 1, 0, nullptr);
    PatBlt(dc.dc, 0, 0, 10, 10, PATCOPY);
    EXPECT_EQ(dc.At(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(dc.At(1, 0), RGB(0, 0, 255));

    SetPixel(dc.dc, 3, 3, RGB(7, 8, 9));
    // Pixel (3, 3) lies on pattern column 2 of row 3, a 0 bit in 0x55, so it is XORed with red:
    // (7, 8, 9) becomes (248, 8, 9). The second pass XORs the same red and brings it back.
    PatBlt(dc.dc, 0, 0, 10, 10, PATINVERT);
    EXPECT_NE(dc.At(3, 3), RGB(7, 8, 9));
    PatBlt(dc.dc, 0, 0, 10, 10, PATINVERT);
    EXPECT_EQ(dc.At(3, 3), RGB(7, 8, 9));
    SelectObject(dc.dc, old);
    DeleteObject(brush);
}

TEST(GdiRaster, StretchBltDoublesAndMirrors)
{
    MemDC src(2, 2), dst(4, 4);
    // The red channel numbers the source pixels from 1 to 4, so a misplaced pixel shows at once
    // which source it came from.
    SetPixel(src.dc, 0, 0, RGB(1, 0, 0));
    SetPixel(src.dc, 1, 0, RGB(2, 0, 0));
    SetPixel(src.dc, 0, 1, RGB(3, 0, 0));
    SetPixel(src.dc, 1, 1, RGB(4, 0, 0));
    StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, 0, 0, 2, 2, SRCCOPY);
    const int want[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(GetRValue(dst.At(x, y)), want[y][x]) << x << "," << y;
    // A negative destination width mirrors.
    StretchBlt(dst.dc, 1, 0, -2, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
    // The destination starts at x = 1 and runs left over x = 0, so source pixel 0 lands at x = 1
    // and source pixel 1 at x = 0.
    EXPECT_EQ(GetRValue(dst.At(0, 0)), 2);
    EXPECT_EQ(GetRValue(dst.At(1, 0)), 1);
}

TEST(GdiRaster, ViewportOriginAndClipRectangle)
{
    MemDC dc(10, 10);
    SetViewportOrgEx(dc.dc, -4, -6, nullptr);
    // Logical (5, 7) is device (1, 1).
    PatBlt(dc.dc, 5, 7, 2, 2, BLACKNESS);
    // GetPixel takes logical coordinates like the drawing calls, so the same (5, 7) finds the
    // block while the origin is still shifted. After the reset the block is read at its device
    // position.
    EXPECT_EQ(GetPixel(dc.dc, 5, 7), kBlack);
    SetViewportOrgEx(dc.dc, 0, 0, nullptr);
    EXPECT_EQ(GetPixel(dc.dc, 1, 1), kBlack);
    EXPECT_EQ(GetPixel(dc.dc, 2, 2), kBlack);
    EXPECT_EQ(GetPixel(dc.dc, 3, 3), kWhite);

    // The clip rectangle is given in logical coordinates and kept in
    // device ones.
    PatBlt(dc.dc, 0, 0, 10, 10, WHITENESS);
    SetViewportOrgEx(dc.dc, 2, 0, nullptr);
    // With origin 2 the logical columns 0 to 2 are device columns 2 to 4. Resetting the origin
    // afterwards must not move the clip, which the fill below then checks.
    EXPECT_EQ(IntersectClipRect(dc.dc, 0, 0, 3, 3), SIMPLEREGION);
    SetViewportOrgEx(dc.dc, 0, 0, nullptr);
    PatBlt(dc.dc, 0, 0, 10, 10, BLACKNESS);
    // Row 8 is below the clip, whose rows end before 3, so GetPixel must answer CLR_INVALID even
    // though the bitmap has that pixel.
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(GetPixel(dc.dc, x, 8) == CLR_INVALID, true);
    // The clip has to go before the next check, since pixels outside it could not be read. A null
    // region removes clipping altogether.
    SelectClipRgn(dc.dc, nullptr);
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(GetPixel(dc.dc, x, 1), (x >= 2 && x < 5) ? kBlack : kWhite) << x;
    RECT box;
    // Starts from no clip again, so the box is exactly this rectangle. Its right edge is
    // exclusive, which makes 5 the first column outside.
    IntersectClipRect(dc.dc, 2, 0, 5, 3);
    EXPECT_EQ(GetClipBox(dc.dc, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 5);
    RECT inside{3, 1, 4, 2}, outside{6, 6, 8, 8};
    EXPECT_TRUE(RectVisible(dc.dc, &inside));
    EXPECT_FALSE(RectVisible(dc.dc, &outside));
}

TEST(GdiRaster, SaveAndRestoreStates)
{
    MemDC dc(4, 4);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ first = SelectObject(dc.dc, red);
    SetTextColor(dc.dc, RGB(1, 1, 1));
    // SaveDC numbers the states of a context from 1. The number is kept so that a later call can
    // return to this state directly, past the ones saved after it.
    const int id = SaveDC(dc.dc);
    EXPECT_EQ(id, 1);
    SelectObject(dc.dc, GetStockObject(BLACK_BRUSH));
    SetTextColor(dc.dc, RGB(2, 2, 2));
    SetViewportOrgEx(dc.dc, 3, 3, nullptr);
    IntersectClipRect(dc.dc, 0, 0, 1, 1);
    EXPECT_EQ(SaveDC(dc.dc), 2);
    SetTextColor(dc.dc, RGB(3, 3, 3));
    // -1 means the most recently saved state, here number 2, which was saved while the text colour
    // was (2, 2, 2). Restoring also removes it from the stack.
    EXPECT_TRUE(RestoreDC(dc.dc, -1));
    EXPECT_EQ(GetTextColor(dc.dc), RGB(2, 2, 2));
    // Brings back the brush, text colour, origin and clip from before the second group of changes.
    EXPECT_TRUE(RestoreDC(dc.dc, id));
    EXPECT_EQ(GetTextColor(dc.dc), RGB(1, 1, 1));
    EXPECT_EQ(GetCurrentObject(dc.dc, OBJ_BRUSH), red);
    POINT org;
    GetViewportOrgEx(dc.dc, &org);
    EXPECT_EQ(org.x, 0);
    PatBlt(dc.dc, 0, 0, 4, 4, PATCOPY);
    EXPECT_EQ(GetPixel(dc.dc, 3, 3), RGB(255, 0, 0)); // clip gone too
    // Both saved states are used up, so a relative step back finds nothing, and 5 is beyond the
    // saved levels. Either call must fail.
    EXPECT_FALSE(RestoreDC(dc.dc, -1));
    EXPECT_FALSE(RestoreDC(dc.dc, 5));
    SelectObject(dc.dc, first);
    DeleteObject(red);
}

TEST(GdiRaster, ObjectsDeletedWhileSelectedStayUsable)
{
    // Taken before the context exists. The inner scope makes the MemDC destructor run before the
    // second count, so a forgotten object shows as a difference.
    const int before = GdiLiveObjectCount();
    {
        MemDC dc(2, 2);
        HBRUSH b = CreateSolidBrush(RGB(0, 255, 0));
        HGDIOBJ old = SelectObject(dc.dc, b);
        EXPECT_TRUE(DeleteObject(b));
        EXPECT_FALSE(DeleteObject(b)); // the handle is gone
        // The handle is already refused, but the context still holds the brush and draws with it
        // until another one is selected.
        PatBlt(dc.dc, 0, 0, 2, 2, PATCOPY);
        EXPECT_EQ(GetPixel(dc.dc, 1, 1), RGB(0, 255, 0));
        SelectObject(dc.dc, old);
    }
    EXPECT_EQ(GdiLiveObjectCount(), before);
    // Deleting a stock object reports success without removing it, so the next line can still find
    // out its type.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH))); // stock objects stay
    EXPECT_NE(GetObjectType(GetStockObject(WHITE_BRUSH)), 0u);
    EXPECT_EQ(SelectObject(nullptr, GetStockObject(WHITE_BRUSH)), nullptr);
    int garbage = 0;
    // The address of a plain int is not a context. SelectObject has to recognise that and return
    // null, as it does for a null context.
    EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(&garbage), GetStockObject(WHITE_BRUSH)), nullptr);
}

TEST(GdiRaster, FillFrameAndInvertRectangles)
{
    MemDC dc(6, 6);
    RECT r{1, 1, 5, 4};
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    FrameRect(dc.dc, &r, black);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // Right and bottom are exclusive, so the rectangle {1, 1, 5, 4} covers columns 1 to 4
            // and rows 1 to 3. The border test therefore uses 4 and 3 as its last column and row.
            bool inRect = x >= 1 && x < 5 && y >= 1 && y < 4;
            bool border = inRect && (x == 1 || x == 4 || y == 1 || y == 3);
            EXPECT_EQ(GetPixel(dc.dc, x, y), border ? kBlack : kWhite) << x << "," << y;
        }
    // Swaps black and white within the same area: the frame turns white and the inside black,
    // while (5, 2), just past the right edge, stays white.
    InvertRect(dc.dc, &r);
    EXPECT_EQ(GetPixel(dc.dc, 1, 1), kWhite);
    EXPECT_EQ(GetPixel(dc.dc, 2, 2), kBlack);
    EXPECT_EQ(GetPixel(dc.dc, 5, 2), kWhite);
    // A system colour index + 1 in place of a brush.
    FillRect(dc.dc, &r, reinterpret_cast<HBRUSH>(uintptr_t(COLOR_BTNFACE + 1)));
    // (4, 3) is the last pixel inside and (5, 4) lies diagonally beyond it, so the pair checks
    // both exclusive edges.
    EXPECT_EQ(GetPixel(dc.dc, 4, 3), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetPixel(dc.dc, 5, 4), kWhite);
    // A focus rectangle drawn twice leaves nothing.
    PatBlt(dc.dc, 0, 0, 6, 6, WHITENESS);
    RECT f{0, 0, 6, 6};
    // The outline is dotted, with (0, 0) inverted and its neighbour (1, 0) left alone. Because it
    // inverts pixels, the same call repeated removes it.
    DrawFocusRect(dc.dc, &f);
    EXPECT_EQ(GetPixel(dc.dc, 0, 0), kBlack);
    EXPECT_EQ(GetPixel(dc.dc, 1, 0), kWhite);
    EXPECT_EQ(GetPixel(dc.dc, 3, 3), kWhite);
    DrawFocusRect(dc.dc, &f);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(GetPixel(dc.dc, x, y), kWhite);
}

TEST(GdiRaster, CompatibleBitmapOfAMonochromeContextIsMonochrome)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP b = CreateCompatibleBitmap(dc, 4, 4); // the default 1x1 bitmap is monochrome
    BITMAP bm{};
    ASSERT_EQ(GetObject(b, sizeof bm, &bm), int(sizeof bm));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    EXPECT_EQ(bm.bmWidth, 4);
    // Four pixels at 1 bit need half a byte, but rows are padded to 16 bits, hence 2 bytes.
    EXPECT_EQ(bm.bmWidthBytes, 2);
    HBITMAP colour = CreateBitmap(3, 2, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, colour);
    // The same call now gives 32 bits, because the depth follows the bitmap selected in the
    // context and not the context itself.
    HBITMAP c2 = CreateCompatibleBitmap(dc, 4, 4);
    GetObject(c2, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
    EXPECT_EQ(GetDeviceCaps(dc, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
    SelectObject(dc, old);
    DeleteObject(c2);
    DeleteObject(colour);
    DeleteObject(b);
    DeleteDC(dc);
}

// ---------------------------------------------------------------- DIBs

namespace {

struct Info
{
    BITMAPINFOHEADER h{};
    // Room for the largest table, 256 entries at 8 bits. It must stay directly behind the header,
    // since get() presents the two members as one BITMAPINFO and callees look for the colours
    // there.
    RGBQUAD colors[256]{};
    BITMAPINFO* get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

// Builds an uncompressed header with a zeroed colour table. A positive height means the bottom row
// comes first in memory, a negative one the top row; depths up to 8 need the caller to fill the
// colours.
Info MakeInfo(int w, int h, int bpp)
{
    Info i;
    i.h.biSize = 40;
    i.h.biWidth = w;
    i.h.biHeight = h;
    i.h.biPlanes = 1;
    i.h.biBitCount = WORD(bpp);
    i.h.biCompression = BI_RGB;
    return i;
}

} // namespace

// Writes a known 3x2 picture with SetDIBits from each depth and row order,
// reads it back with GetDIBits in 32 bits top-down.
TEST(GdiDib, RowOrderAndDepths)
{
    const COLORREF picture[2][3] = {{RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)},
                                    {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0)}};
    for (int bpp : {1, 4, 8, 24, 32})
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(::testing::Message() << bpp << (topDown ? " top-down" : " bottom-up"));
            Info info = MakeInfo(3, topDown ? -2 : 2, bpp);
            // Colour table: black, white, red, green, blue.
            const RGBQUAD table[5] = {{0, 0, 0, 0}, {255, 255, 255, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}};
            // RGBQUAD stores blue, green, red and a reserved byte, so {0, 0, 255, 0} is red. The
            // lambda below returns positions in this table and must be kept in step with it.
            std::memcpy(info.colors, table, sizeof table);
            auto index = [](COLORREF c) {
                return c == RGB(0, 0, 0) ? 0 : c == RGB(255, 255, 255) ? 1 : c == RGB(255, 0, 0) ? 2 : c == RGB(0, 255, 0) ? 3 : 4;
            };
            // DIB rows are padded to 4 bytes. Three pixels at 24 bits are 72 bits, which round up
            // to 96, or 12 bytes; at 1 bit they still take 4.
            const int stride = ((3 * bpp + 31) / 32) * 4;
            std::vector<uint8_t> bits(size_t(stride * 2), 0);
            for (int y = 0; y < 2; ++y) {
                // In bottom-up order picture row 0 goes to the last row in memory, 1 - 0 = 1.
                uint8_t* row = bits.data() + (topDown ? y : 1 - y) * stride;
                for (int x = 0; x < 3; ++x) {
                    COLORREF c = picture[y][x];
                    if (bpp == 1 && index(c) > 1)
                        c = RGB(0, 0, 0); // only two colours
                    switch (bpp) {
                    // The leftmost pixel sits in the highest bit: white at x = 1 sets 0x40. The |=
                    // relies on the buffer having been zeroed.
                    case 1: row[0] |= uint8_t((index(c) & 1) << (7 - x)); break;
                    // Even pixels use the high half of the byte and odd ones the low half, so red
                    // (2) followed by green (3) gives 0x23.
                    case 4: row[x / 2] |= uint8_t(index(c) << ((x & 1) ? 0 : 4)); break;
                    case 8: row[x] = uint8_t(index(c)); break;
                    case 24:
                    case 32:
                        row[x * (bpp / 8)] = GetBValue(c);
                        row[x * (bpp / 8) + 1] = GetGValue(c);
                        row[x * (bpp / 8) + 2] = GetRValue(c);
                        break;
                    }
                }
            }
            HBITMAP b = CreateBitmap(3, 2, 1, 32, nullptr);
            ASSERT_EQ(SetDIBits(nullptr, b, 0, 2, bits.data(), info.get(), DIB_RGB_COLORS), 2);
            Info out = MakeInfo(3, -2, 32);
            uint32_t px[6] = {};
            ASSERT_EQ(GetDIBits(nullptr, b, 0, 2, px, out.get(), DIB_RGB_COLORS), 2);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x) {
                    COLORREF c = picture[y][x];
                    if (bpp == 1 && index(c) > 1)
                        c = RGB(0, 0, 0);
                    // The bytes blue, green, red, unused read as one little-endian word
                    // 0x00RRGGBB. COLORREF has red in the low byte, so the channels are swapped
                    // here, and the comparison masks off the fourth byte.
                    uint32_t want = (uint32_t(GetRValue(c)) << 16) | (GetGValue(c) << 8) | GetBValue(c);
                    EXPECT_EQ(px[y * 3 + x] & 0xFFFFFF, want) << x << "," << y;
                }
            // And back out in the same depth and order: the same bytes.
            Info back = MakeInfo(3, topDown ? -2 : 2, bpp);
            std::memcpy(back.colors, table, sizeof table);
            back.h.biClrUsed = 0;
            // Prefilled with a value other than zero so that bytes GetDIBits fails to write show
            // up in the comparison.
            std::vector<uint8_t> again(bits.size(), 0xCC);
            if (bpp > 8) {
                ASSERT_EQ(GetDIBits(nullptr, b, 0, 2, again.data(), back.get(), DIB_RGB_COLORS), 2);
                // Compares pixel bytes and leaves out row padding: at 24 bits that is 9 of the 12
                // bytes. At 32 bits the fourth byte of a pixel is included and must come back as
                // 0.
                for (int y = 0; y < 2; ++y)
                    EXPECT_EQ(0, std::memcmp(again.data() + y * stride, bits.data() + y * stride, size_t(3 * bpp / 8)));
            }
            DeleteObject(b);
        }
}

TEST(GdiDib, SizeQueryFillsTheImageSize)
{
    HBITMAP b = CreateBitmap(5, 3, 1, 32, nullptr);
    Info info = MakeInfo(5, -3, 32);
    // Passing no buffer asks for information instead of pixels. The size is 5 pixels * 4 bytes * 3
    // rows = 60, positive although the height is negative.
    ASSERT_NE(GetDIBits(nullptr, b, 0, 3, nullptr, info.get(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(info.h.biSizeImage, 60u);
    Info ask{};
    // With a bit count of 0 the call fills in the bitmap's own format, and the height comes back
    // positive.
    ask.h.biSize = 40;
    ASSERT_NE(GetDIBits(nullptr, b, 0, 3, nullptr, ask.get(), DIB_RGB_COLORS), 0);
    EXPECT_EQ(ask.h.biWidth, 5);
    EXPECT_EQ(ask.h.biHeight, 3);
    EXPECT_EQ(ask.h.biBitCount, 32);
    DeleteObject(b);
}

TEST(GdiDib, BadHeadersAreRefused)
{
    HBITMAP b = CreateBitmap(2, 2, 1, 32, nullptr);
    uint32_t px[4] = {};
    for (auto change : std::vector<void (*)(Info&)>{
             [](Info& i) { i.h.biBitCount = 7; },
             [](Info& i) { i.h.biWidth = -2; },
             [](Info& i) { i.h.biHeight = 0; },
             [](Info& i) { i.h.biHeight = INT32_MIN; },
             [](Info& i) { i.h.biSize = 12; },
             [](Info& i) { i.h.biCompression = 1; },
             [](Info& i) { i.h.biWidth = 0x7FFFFFFF; }}) {
        // Each change is applied to a fresh valid header, so one field at a time is responsible
        // for the refusal.
        Info info = MakeInfo(2, 2, 32);
        change(info);
        EXPECT_EQ(SetDIBits(nullptr, b, 0, 2, px, info.get(), DIB_RGB_COLORS), 0);
        EXPECT_EQ(CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, nullptr, nullptr, 0), nullptr);
    }
    DeleteObject(b);
}

// Drawing on a context shows in a DIB section's bits and writing the bits
// shows in the next drawing, for a direct and a converted layout.
TEST(GdiDib, SectionSharesItsBits)
{
    for (int height : {-4, 4}) {
        for (int bpp : {32, 24, 8}) {
            SCOPED_TRACE(::testing::Message() << bpp << " bits, height " << height);
            Info info = MakeInfo(4, height, bpp);
            if (bpp == 8) {
                // Indexes 0, 1 and 2 are black, white and red. The checks on raw bytes below look
                // for these numbers.
                info.colors[0] = RGBQUAD{0, 0, 0, 0};
                info.colors[1] = RGBQUAD{255, 255, 255, 0};
                info.colors[2] = RGBQUAD{0, 0, 255, 0};
            }
            void* bits = nullptr;
            // The section owns the memory that bits points to, so the pointer is valid until
            // DeleteObject(s) and must not be freed separately.
            HBITMAP s = CreateDIBSection(nullptr, info.get(), DIB_RGB_COLORS, &bits, nullptr, 0);
            ASSERT_NE(s, nullptr);
            ASSERT_NE(bits, nullptr);
            DIBSECTION ds{};
            ASSERT_EQ(GetObject(s, sizeof ds, &ds), int(sizeof ds));
            EXPECT_EQ(ds.dsBm.bmBits, bits);
            EXPECT_EQ(ds.dsBmih.biHeight, 4); // reported positive
            EXPECT_EQ(ds.dsBmih.biBitCount, bpp);
            // A buffer of the 32-bit record's size still gets the header.
            DIBSECTION part{};
            EXPECT_EQ(GetObject(s, 84, &part), 84);
            EXPECT_EQ(part.dsBmih.biWidth, 4);
            EXPECT_EQ(part.dsBm.bmBits, bits);
            // The row length comes from the section because it includes padding: 4 pixels take 16
            // bytes at 32 bits, 12 at 24 and 4 at 8.
            const int stride = ds.dsBm.bmWidthBytes;
            HDC dc = CreateCompatibleDC(nullptr);
            HGDIOBJ old = SelectObject(dc, s);
            PatBlt(dc, 0, 0, 4, 4, WHITENESS);
            SetPixel(dc, 1, 0, RGB(255, 0, 0)); // top row, second pixel
            // The top row is first in memory for a negative height. For a positive one it is the
            // last of four, 3 * stride bytes in.
            const uint8_t* top = static_cast<uint8_t*>(bits) + (height < 0 ? 0 : 3 * stride);
            if (bpp == 8) {
                EXPECT_EQ(top[1], 2);
                EXPECT_EQ(top[0], 1);
            } else {
                // Pixel 1 starts bpp / 8 bytes in and is stored blue, green, red, so at 24 bits
                // its red is top[5].
                EXPECT_EQ(top[bpp / 8 + 2], 255); // red
                EXPECT_EQ(top[bpp / 8 + 0], 0);
                EXPECT_EQ(top[0], 255);
            }
            // Bits written by hand appear in drawing: copy the top row down.
            uint8_t* bottom = static_cast<uint8_t*>(bits) + (height < 0 ? 3 * stride : 0);
            std::memcpy(bottom, top, size_t(stride));
            // Row 3 now holds a copy of row 0, so the red pixel appears at (1, 3) without a
            // drawing call having put it there.
            EXPECT_EQ(GetPixel(dc, 1, 3), RGB(255, 0, 0));
            EXPECT_EQ(GetPixel(dc, 2, 3), RGB(255, 255, 255));
            SelectObject(dc, old);
            DeleteDC(dc);
            DeleteObject(s);
        }
    }
}

TEST(GdiDib, SetDIBitsToDeviceDrawsAtTheOrigin)
{
    MemDC dc(6, 6);
    Info info = MakeInfo(2, -2, 32);
    // Pixels are 0x00RRGGBB words: red and green in the first row, blue and black in the second.
    const uint32_t px[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0x00000000};
    EXPECT_EQ(SetDIBitsToDevice(dc.dc, 3, 1, 2, 2, 0, 0, 0, 2, px, info.get(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(GetPixel(dc.dc, 3, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc.dc, 4, 1), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc.dc, 3, 2), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc.dc, 4, 2), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc.dc, 5, 1), kWhite);
    // Bottom-up: the first row in memory is the bottom one.
    Info up = MakeInfo(2, 2, 32);
    SetDIBitsToDevice(dc.dc, 0, 3, 2, 2, 0, 0, 0, 2, px, up.get(), DIB_RGB_COLORS);
    // The same words with a positive height put red and green in the lower row, y = 4, and blue
    // above them at y = 3.
    EXPECT_EQ(GetPixel(dc.dc, 0, 4), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc.dc, 0, 3), RGB(0, 0, 255));
}

TEST(GdiDib, ImagesBridgeToBitmaps)
{
    QImage img(2, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgb(10, 20, 30));
    img.setPixel(1, 0, qRgba(0, 0, 0, 0)); // transparent shows white
    HBITMAP b = CreateBitmapFromImage(img);
    ASSERT_NE(b, nullptr);
    QImage back = ImageFromBitmap(b);
    EXPECT_EQ(back.pixel(0, 0), qRgb(10, 20, 30));
    EXPECT_EQ(back.pixel(1, 0), qRgb(255, 255, 255));
    DeleteObject(b);
    QImage mono(3, 1, QImage::Format_Mono);
    mono.setColor(0, qRgb(0, 0, 0));
    mono.setColor(1, qRgb(255, 255, 255));
    mono.setPixel(0, 0, 1);
    mono.setPixel(1, 0, 0);
    mono.setPixel(2, 0, 1);
    HBITMAP m = CreateBitmapFromImage(mono);
    BITMAP bm{};
    GetObject(m, sizeof bm, &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    uint8_t raw[2] = {};
    // Bits 1, 0, 1 from the left followed by zeros make 1010 0000, or 0xA0. Two bytes are read
    // because the row is padded to 16 bits.
    EXPECT_EQ(GetBitmapBits(m, 2, raw), 2);
    EXPECT_EQ(raw[0], 0xA0);
    DeleteObject(m);
}

// StretchDIBits: a bottom-up DIB's source y counts from its bottom row.
TEST(GdiDib, StretchDIBitsScalesFromTheBottomLeft)
{
    MemDC dc(4, 4);
    Info info = MakeInfo(2, 2, 32);
    // Memory order: bottom row first.
    const uint32_t px[4] = {0x00000001, 0x00000002, 0x00000003, 0x00000004};
    // The result counts source rows, 1, not the 2 destination rows they are stretched over. Row 2
    // of the context lies outside the destination and stays white.
    EXPECT_EQ(StretchDIBits(dc.dc, 0, 0, 4, 2, 0, 0, 2, 1, px, info.get(), DIB_RGB_COLORS, SRCCOPY), 1);
    // Source row y = 0 is the bottom row: pixels 1 and 2, doubled.
    EXPECT_EQ(GetPixel(dc.dc, 0, 0), RGB(0, 0, 1));
    EXPECT_EQ(GetPixel(dc.dc, 1, 1), RGB(0, 0, 1));
    EXPECT_EQ(GetPixel(dc.dc, 2, 0), RGB(0, 0, 2));
    EXPECT_EQ(GetPixel(dc.dc, 3, 1), RGB(0, 0, 2));
    EXPECT_EQ(GetPixel(dc.dc, 0, 2), kWhite);
}

TEST(GdiRaster, SunkenEdgeUsesTheSystemColours)
{
    MemDC dc(6, 6);
    RECT r{0, 0, 6, 6};
    EXPECT_TRUE(DrawEdge(dc.dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST));
    // The edge is two pixels thick and BF_ADJUST moves the rectangle in by that much on each side,
    // from 0..6 to 2..4. The outer ring is checked at (0, 0) and (5, 5), the inner one at (1, 1)
    // and (4, 4).
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.bottom, 4);
    EXPECT_EQ(dc.At(0, 0), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(dc.At(5, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(dc.At(1, 1), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(dc.At(4, 4), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(dc.At(2, 2), kWhite);
}

// Objects and contexts may be made and deleted on several threads at once,
// each thread drawing on its own context.
TEST(GdiRaster, ThreadsMakeTheirOwnObjects)
{
    const int before = GdiLiveObjectCount();
    std::vector<std::thread> threads;
    // Threads add to a shared atomic count, and the main thread checks it once at the end. It is
    // captured by reference, which works because the threads are joined before it goes out of
    // scope.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 200; ++i) {
                MemDC dc(4, 4);
                // The colour depends on both thread and round, so a brush mixed up between threads
                // would give a pixel that does not match.
                HBRUSH b = CreateSolidBrush(RGB(t, i & 0xFF, 0));
                HGDIOBJ old = SelectObject(dc.dc, b);
                PatBlt(dc.dc, 0, 0, 4, 4, PATCOPY);
                if (GetPixel(dc.dc, 3, 3) != RGB(t, i & 0xFF, 0))
                    ++wrong;
                SelectObject(dc.dc, old);
                DeleteObject(b);
            }
        });
    // Joining first means the objects of the four threads are released before the live count is
    // compared.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(GdiLiveObjectCount(), before);
}
