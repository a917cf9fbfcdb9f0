// Lines, shapes, mix modes and paths: the exact pixels of one-pixel pens
// and the coverage of filled shapes.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/CDC.h"
#include "platform/GDI.h"

namespace {

// Draws lines, shapes, paths and regions on small white canvases and compares the pixels with
// pictures written as text. Canvas owns the context and bitmap, and its Picture turns the surface
// into rows of characters that Rows builds in the same form for the expected side. Count and
// single GetPixel calls serve where a full picture is not needed. Tests select pens and brushes
// into the canvas, draw, then put the old objects back before deleting their own, since the canvas
// destructor removes just its bitmap and context.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

struct Canvas
{
    HDC dc;
    HBITMAP bitmap;
    // The context's first bitmap, needed by the destructor to release ours before deleting it.
    HGDIOBJ old;
    int w, h;
    Canvas(int width, int height) : w(width), h(height)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(w, h, 1, 32, nullptr);
        old = SelectObject(dc, bitmap);
        PatBlt(dc, 0, 0, w, h, WHITENESS);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Rows of '#' (black), '.' (white) and '?' (other), device pixels.
    std::string Picture() const
    {
        POINT org;
        GetViewportOrgEx(dc, &org);
        std::string s;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                // GetPixel adds the viewport origin, so it is subtracted here first. The picture
                // therefore shows the whole surface even while a test has the origin shifted; a
                // pixel outside the clip reads as CLR_INVALID and shows as '?'.
                COLORREF c = GetPixel(dc, x - org.x, y - org.y);
                s += c == kBlack ? '#' : c == kWhite ? '.' : '?';
            }
            s += '\n';
        }
        return s;
    }
    // Reads logical coordinates, unlike Picture, so it counts the whole surface when the viewport
    // origin is (0, 0).
    int Count(COLORREF c) const
    {
        int n = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                n += GetPixel(dc, x, y) == c;
        return n;
    }
};

// Ends each row with a newline, the last one too, to match what Picture produces character for
// character.
std::string Rows(std::initializer_list<const char*> rows)
{
    std::string s;
    for (const char* r : rows)
        s += std::string(r) + "\n";
    return s;
}

} // namespace

// A line covers its start point and stops before its end point.
TEST(GdiShapes, LineToExcludesTheEndPoint)
{
    struct Case
    {
        POINT a, b;
        std::string want;
    };
    // The line to (4, 2) advances four columns and two rows, so each row gets two pixels and the
    // end point is left out. When start and end are the same, nothing is painted.
    const Case cases[] = {
        {{0, 0}, {4, 0}, Rows({"####.", ".....", ".....", ".....", "....."})},
        {{4, 4}, {0, 4}, Rows({".....", ".....", ".....", ".....", ".####"})},
        {{1, 0}, {1, 3}, Rows({".#...", ".#...", ".#...", ".....", "....."})},
        {{0, 0}, {4, 4}, Rows({"#....", ".#...", "..#..", "...#.", "....."})},
        {{4, 0}, {0, 4}, Rows({"....#", "...#.", "..#..", ".#...", "....."})},
        {{0, 0}, {4, 2}, Rows({"##...", "..##.", ".....", ".....", "....."})},
        {{2, 2}, {2, 2}, Rows({".....", ".....", ".....", ".....", "....."})},
    };
    for (const Case& c : cases) {
        Canvas cv(5, 5);
        MoveToEx(cv.dc, c.a.x, c.a.y, nullptr);
        LineTo(cv.dc, c.b.x, c.b.y);
        EXPECT_EQ(cv.Picture(), c.want) << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
        POINT p;
        // The current position moves to the end point even though that pixel was not painted, so a
        // following LineTo starts there and fills it.
        GetCurrentPositionEx(cv.dc, &p);
        EXPECT_EQ(p.x, c.b.x);
        EXPECT_EQ(p.y, c.b.y);
    }
}

// Polyline corners are drawn once, so XOR leaves no gaps; XOR twice
// restores the picture.
TEST(GdiShapes, XorPenTwiceRestores)
{
    Canvas cv(6, 6);
    SetPixel(cv.dc, 2, 2, RGB(10, 20, 30));
    SetROP2(cv.dc, R2_XORPEN);
    HPEN pen = CreatePen(PS_SOLID, 1, kWhite);
    HGDIOBJ old = SelectObject(cv.dc, pen);
    const POINT pts[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    Polyline(cv.dc, pts, 4);
    // The three segments paint four pixels each. A corner is skipped as the end of one segment and
    // painted as the start of the next, and the last point (0, 4) stays white. XOR with white
    // turns white into black.
    EXPECT_EQ(cv.Picture(), Rows({"#####.", "....#.", "..?.#.", "....#.", ".####.", "......"}));
    Polyline(cv.dc, pts, 4);
    // All 36 pixels are white again except the coloured one at (2, 2), which the line does not
    // cross.
    EXPECT_EQ(cv.Count(kWhite), 35);
    EXPECT_EQ(GetPixel(cv.dc, 2, 2), RGB(10, 20, 30));
    // R2_NOT inverts the destination and ignores the pen colour. The line to x = 6 stops at column
    // 5, so the six pixels of the row turn black.
    SetROP2(cv.dc, R2_NOT);
    MoveToEx(cv.dc, 0, 5, nullptr);
    LineTo(cv.dc, 6, 5);
    EXPECT_EQ(cv.Count(kBlack), 6);
    SelectObject(cv.dc, old);
    DeleteObject(pen);
}

TEST(GdiShapes, MixModesFollowTheirTables)
{
    // Pen 0x0F0F0F over destination 0x330033 (per channel).
    const uint8_t pen = 0x0F, dst = 0x33;
    struct Case
    {
        int mode;
        uint8_t want;
    };
    const Case cases[] = {
        {R2_COPYPEN, pen},          {R2_NOT, uint8_t(~dst)},          {R2_XORPEN, uint8_t(pen ^ dst)},
        {R2_NOTXORPEN, uint8_t(~(pen ^ dst))}, {R2_MASKPEN, uint8_t(pen & dst)}, {R2_MERGEPEN, uint8_t(pen | dst)},
        {R2_BLACK, 0},              {R2_WHITE, 0xFF},                 {R2_NOP, dst},
        {R2_NOTCOPYPEN, uint8_t(~pen)},
    };
    for (const Case& c : cases) {
        Canvas cv(3, 1);
        PatBlt(cv.dc, 0, 0, 3, 1, BLACKNESS);
        SetPixel(cv.dc, 0, 0, RGB(dst, dst, dst));
        // Width 0 means a pen one pixel wide. The line from 0 to 1 paints just pixel 0.
        HPEN p = CreatePen(PS_SOLID, 0, RGB(pen, pen, pen));
        HGDIOBJ old = SelectObject(cv.dc, p);
        SetROP2(cv.dc, c.mode);
        MoveToEx(cv.dc, 0, 0, nullptr);
        LineTo(cv.dc, 1, 0);
        EXPECT_EQ(GetPixel(cv.dc, 0, 0), RGB(c.want, c.want, c.want)) << c.mode;
        SelectObject(cv.dc, old);
        DeleteObject(p);
    }
}

// Rectangle: right and bottom exclusive; the pen frames the outermost
// pixels and the brush fills inside. Without a pen the fill is one pixel
// smaller.
TEST(GdiShapes, RectangleCoverage)
{
    Canvas cv(6, 5);
    SelectObject(cv.dc, GetStockObject(NULL_BRUSH));
    // Covers columns 1 to 4 and rows 1 to 3. With the null brush the inside keeps the white of the
    // canvas.
    Rectangle(cv.dc, 1, 1, 5, 4);
    EXPECT_EQ(cv.Picture(), Rows({"......", ".####.", ".#..#.", ".####.", "......"}));

    Canvas filled(6, 5);
    HBRUSH grey = CreateSolidBrush(RGB(9, 9, 9));
    HGDIOBJ oldBrush = SelectObject(filled.dc, grey);
    Rectangle(filled.dc, 1, 1, 5, 4);
    EXPECT_EQ(filled.Picture(), Rows({"......", ".####.", ".#??#.", ".####.", "......"}));
    HGDIOBJ oldPen = SelectObject(filled.dc, GetStockObject(NULL_PEN));
    PatBlt(filled.dc, 0, 0, 6, 5, WHITENESS);
    Rectangle(filled.dc, 1, 1, 5, 4);
    // Without the pen the fill covers columns 1 to 3 and rows 1 to 2, losing the last column and
    // row that the frame occupied before.
    EXPECT_EQ(filled.Picture(), Rows({"......", ".???..", ".???..", "......", "......"}));
    SelectObject(filled.dc, oldPen);
    SelectObject(filled.dc, oldBrush);
    DeleteObject(grey);
}

TEST(GdiShapes, EllipseCoverage)
{
    Canvas cv(12, 10);
    HBRUSH grey = CreateSolidBrush(RGB(9, 9, 9));
    HGDIOBJ old = SelectObject(cv.dc, grey);
    Ellipse(cv.dc, 1, 1, 11, 9);
    // Inside the bounding rectangle only; each side touched at its middle;
    // corners left alone; the inside filled with the brush.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            if (x < 1 || x >= 11 || y < 1 || y >= 9) {
                EXPECT_EQ(GetPixel(cv.dc, x, y), kWhite) << x << "," << y;
            }
    // The bounds 1..11 by 1..9 enclose 10 by 8 pixels, so the outline touches columns 1 and 10 and
    // rows 1 and 8 near the middle of the sides.
    EXPECT_EQ(GetPixel(cv.dc, 1, 4), kBlack);
    EXPECT_EQ(GetPixel(cv.dc, 10, 4), kBlack);
    EXPECT_EQ(GetPixel(cv.dc, 5, 1), kBlack);
    EXPECT_EQ(GetPixel(cv.dc, 5, 8), kBlack);
    EXPECT_EQ(GetPixel(cv.dc, 1, 1), kWhite);
    EXPECT_EQ(GetPixel(cv.dc, 10, 8), kWhite);
    EXPECT_EQ(GetPixel(cv.dc, 5, 4), RGB(9, 9, 9));
    // The outline is closed: every row between top and bottom has exactly
    // two outline runs and brush between them.
    for (int y = 2; y < 8; ++y) {
        std::string row;
        for (int x = 0; x < 12; ++x)
            row += GetPixel(cv.dc, x, y) == kBlack ? '#' : GetPixel(cv.dc, x, y) == kWhite ? '.' : 'o';
        // A brush pixel must exist, with outline to the left of the first one and to the right of
        // the last one. A gap in the outline at either side would break one of the comparisons.
        EXPECT_NE(row.find('o'), std::string::npos) << row;
        EXPECT_LT(row.find('#'), row.find('o')) << row;
        EXPECT_GT(row.rfind('#'), row.rfind('o')) << row;
    }
    SelectObject(cv.dc, old);
    DeleteObject(grey);
}

TEST(GdiShapes, DottedPenAndBackgroundMode)
{
    Canvas cv(12, 1);
    HPEN dot = CreatePen(PS_DOT, 1, kBlack);
    HGDIOBJ old = SelectObject(cv.dc, dot);
    SetBkMode(cv.dc, TRANSPARENT);
    MoveToEx(cv.dc, 0, 0, nullptr);
    LineTo(cv.dc, 12, 0);
    // Dots are three pixels on and three off, starting with the first pixel of the line. The
    // transparent gaps keep the white below.
    EXPECT_EQ(cv.Picture(), "###...###...\n");
    SetBkMode(cv.dc, OPAQUE);
    SetBkColor(cv.dc, RGB(9, 9, 9));
    // The previous LineTo left the position at x = 12, so it is moved back. In opaque mode the
    // gaps are painted in the background colour.
    MoveToEx(cv.dc, 0, 0, nullptr);
    LineTo(cv.dc, 12, 0);
    EXPECT_EQ(cv.Picture(), "###???###???\n");
    SelectObject(cv.dc, old);
    DeleteObject(dot);
    // A null pen draws nothing.
    Canvas none(4, 1);
    SelectObject(none.dc, GetStockObject(NULL_PEN));
    MoveToEx(none.dc, 0, 0, nullptr);
    LineTo(none.dc, 4, 0);
    EXPECT_EQ(none.Count(kWhite), 4);
}

TEST(GdiShapes, PolygonFillsAndOutlinesItsVertices)
{
    Canvas cv(6, 6);
    const POINT square[4] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}};
    HBRUSH grey = CreateSolidBrush(RGB(9, 9, 9));
    HGDIOBJ oldBrush = SelectObject(cv.dc, grey);
    // The polygon joins the last vertex to the first by itself. The outline passes through the
    // vertices, so it reaches column and row 4.
    Polygon(cv.dc, square, 4);
    EXPECT_EQ(cv.Picture(), Rows({"......", ".####.", ".#??#.", ".#??#.", ".####.", "......"}));
    HGDIOBJ oldPen = SelectObject(cv.dc, GetStockObject(NULL_PEN));
    PatBlt(cv.dc, 0, 0, 6, 6, WHITENESS);
    Polygon(cv.dc, square, 4);
    // The fill alone covers 1 to 3 in both directions; column and row 4 belonged to the outline.
    EXPECT_EQ(cv.Picture(), Rows({"......", ".???..", ".???..", ".???..", "......", "......"}));
    SelectObject(cv.dc, oldPen);
    SelectObject(cv.dc, oldBrush);
    DeleteObject(grey);
}

TEST(GdiShapes, PathsStrokeAndFill)
{
    Canvas cv(6, 6);
    BeginPath(cv.dc);
    MoveToEx(cv.dc, 1, 1, nullptr);
    LineTo(cv.dc, 4, 1);
    LineTo(cv.dc, 4, 4);
    LineTo(cv.dc, 1, 4);
    // Adds the left side from (1, 4) up to (1, 1), which no LineTo has recorded. Without it the
    // stroke would stay open there.
    CloseFigure(cv.dc);
    EndPath(cv.dc);
    EXPECT_EQ(cv.Count(kWhite), 36); // nothing drawn while recording
    EXPECT_TRUE(StrokePath(cv.dc));
    EXPECT_EQ(cv.Picture(), Rows({"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"}));
    EXPECT_FALSE(StrokePath(cv.dc)); // the path is used up

    Canvas fill(6, 6);
    HGDIOBJ old = SelectObject(fill.dc, GetStockObject(BLACK_BRUSH));
    BeginPath(fill.dc);
    Rectangle(fill.dc, 1, 1, 5, 5);
    EndPath(fill.dc);
    EXPECT_TRUE(FillPath(fill.dc));
    // The recorded rectangle gives a 3 by 3 area, columns and rows 1 to 3, as a rectangle drawn
    // without a pen would. FillPath adds no outline, so (4, 4) stays white.
    EXPECT_EQ(fill.Count(kBlack), 9);
    EXPECT_EQ(GetPixel(fill.dc, 1, 1), kBlack);
    EXPECT_EQ(GetPixel(fill.dc, 4, 4), kWhite);
    SelectObject(fill.dc, old);
}

TEST(GdiShapes, ViewportOriginMovesShapes)
{
    Canvas cv(5, 3);
    SetViewportOrgEx(cv.dc, -10, -20, nullptr);
    MoveToEx(cv.dc, 11, 21, nullptr);
    // Logical 11 to 14 is device 1 to 4 on row 1, and the excluded end leaves columns 1 to 3.
    LineTo(cv.dc, 14, 21);
    SetViewportOrgEx(cv.dc, 0, 0, nullptr);
    EXPECT_EQ(cv.Picture(), Rows({".....", ".###.", "....."}));
    // A clip rectangle stops drawing outside it.
    IntersectClipRect(cv.dc, 0, 0, 2, 3);
    MoveToEx(cv.dc, 0, 2, nullptr);
    LineTo(cv.dc, 5, 2);
    SelectClipRgn(cv.dc, nullptr);
    EXPECT_EQ(cv.Picture(), Rows({".....", ".###.", "##..."}));
}

TEST(GdiShapes, RegionsFillFrameAndClip)
{
    Canvas cv(6, 6);
    HRGN a = CreateRectRgn(0, 0, 4, 4);
    HRGN b = CreateRectRgn(2, 2, 6, 6);
    // CombineRgn writes into an existing region, so an empty one is made to receive the result. It
    // is overwritten again by the OR below.
    HRGN both = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(both, a, b, RGN_AND), SIMPLEREGION);
    RECT box;
    GetRgnBox(both, &box);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.right, 4);
    // Two squares overlapping at a corner do not form one rectangle, hence COMPLEXREGION. Point
    // (5, 0) lies in the bounding box but in neither square.
    EXPECT_EQ(CombineRgn(both, a, b, RGN_OR), COMPLEXREGION);
    EXPECT_TRUE(PtInRegion(both, 5, 5));
    EXPECT_FALSE(PtInRegion(both, 5, 0));
    FrameRgn(cv.dc, a, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), 1, 1);
    // A one-pixel frame on a 4 by 4 square has 16 - 4 = 12 pixels; the inner 2 by 2 stays white.
    EXPECT_EQ(cv.Count(kBlack), 12);
    SelectClipRgn(cv.dc, b);
    PatBlt(cv.dc, 0, 0, 6, 6, BLACKNESS);
    SelectClipRgn(cv.dc, nullptr);
    // The black fill was limited to region b, so (1, 1), inside the frame of a but outside b, is
    // still white.
    EXPECT_EQ(GetPixel(cv.dc, 1, 1), kWhite);
    EXPECT_EQ(GetPixel(cv.dc, 5, 5), kBlack);
    const POINT tri[3] = {{0, 0}, {4, 0}, {0, 4}};
    HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
    EXPECT_TRUE(PtInRegion(t, 0, 0));
    EXPECT_TRUE(PtInRegion(t, 3, 0));
    // The slanted side runs along x + y = 4, and (3, 3) is well beyond it.
    EXPECT_FALSE(PtInRegion(t, 3, 3));
    for (HRGN r : {a, b, both, t})
        DeleteObject(r);
}

// Coordinates far outside the surface cost no more than the surface.
TEST(GdiShapes, HugeCoordinatesStayBounded)
{
    Canvas cv(8, 8);
    // The full span from -big to big is 2,000,000,000, which still fits a 32-bit int. Code that
    // multiplies such values needs a wider type.
    const int big = 1000000000;
    HGDIOBJ old = SelectObject(cv.dc, GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(Ellipse(cv.dc, -big, -big, big, big));
    EXPECT_TRUE(Rectangle(cv.dc, -big, -big, big, big));
    EXPECT_TRUE(RoundRect(cv.dc, -big, -big, big, big, big, big));
    MoveToEx(cv.dc, -big, 3, nullptr);
    EXPECT_TRUE(LineTo(cv.dc, big, 3));
    const POINT tri[3] = {{-big, -big}, {big, 0}, {0, big}};
    EXPECT_TRUE(Polygon(cv.dc, tri, 3));
    RECT r{-big, -big, big, big};
    EXPECT_TRUE(DrawFocusRect(cv.dc, &r));
    HPEN wide = CreatePen(PS_SOLID, 100000, RGB(1, 1, 1));
    SelectObject(cv.dc, wide);
    MoveToEx(cv.dc, 0, 0, nullptr);
    EXPECT_TRUE(LineTo(cv.dc, big, big));
    // The stock pen replaces the wide one before that is deleted, so the context does not go on
    // holding it.
    SelectObject(cv.dc, GetStockObject(BLACK_PEN));
    DeleteObject(wide);
    Canvas src(4, 4);
    // The source size reaches far past the 4 by 4 bitmap, and the call must still report success.
    EXPECT_TRUE(StretchBlt(cv.dc, 0, 0, 8, 8, src.dc, 0, 0, big, big, SRCCOPY));
    SelectObject(cv.dc, old);
}

// A wide pen covers its width around the line and mixes each pixel once.
TEST(GdiShapes, WidePenCoversItsWidthOnce)
{
    Canvas cv(12, 11);
    HPEN pen = CreatePen(PS_SOLID, 3, kWhite);
    HGDIOBJ old = SelectObject(cv.dc, pen);
    // XOR makes double painting visible: a pixel covered twice within one line would turn white
    // again and fail the check below.
    SetROP2(cv.dc, R2_XORPEN);
    MoveToEx(cv.dc, 3, 5, nullptr);
    LineTo(cv.dc, 8, 5);
    // A width of 3 around y = 5 covers rows 4 to 6.
    for (int y = 0; y < 11; ++y)
        EXPECT_EQ(GetPixel(cv.dc, 5, y), (y >= 4 && y <= 6) ? kBlack : kWhite) << y;
    EXPECT_EQ(GetPixel(cv.dc, 8, 5), kBlack); // both ends included
    EXPECT_EQ(GetPixel(cv.dc, 10, 5), kWhite);
    MoveToEx(cv.dc, 3, 5, nullptr);
    LineTo(cv.dc, 8, 5);
    // The second identical line undoes the first, so the 132 pixels are white. This holds if both
    // passes cover the same pixels, round ends included.
    EXPECT_EQ(cv.Count(kWhite), 12 * 11);
    SelectObject(cv.dc, old);
    DeleteObject(pen);
}
