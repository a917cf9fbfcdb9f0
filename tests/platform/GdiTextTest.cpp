// Text through the system's fonts, window contexts over a window's back
// buffer, and the class wrappers.
#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/LOGFONT.h"
#include "platform/CDC.h"
#include "platform/CWnd.h"
#include "platform/GDI.h"
#include "platform/InstalledFonts.h"
#include "tests/common/RunCommand.h"

namespace {

// Checks the GDI layer by drawing into memory bitmaps and window back buffers, then reading pixels
// or measurements back. Text cases mostly select a font from MakeFont into a Surface and judge the
// result by the box InkOf finds around the drawn pixels. Window cases create a CPaintedWnd, draw
// through a context on it and inspect the QImage from GetSurface. The fixture provides the
// application before a test body touches fonts or widgets. A font or bitmap has to leave its
// context before it is deleted, which is why the tests select the earlier or a stock object first.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// An application for the test's duration when none runs yet; removed again
// so that the other tests of the program make their own.
class GuiTest : public ::testing::Test
{
protected:
    // With an application already running, m_app stays null and TearDown deletes nothing of
    // another owner's.
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            // QApplication keeps a reference to argc and the argv pointer, so they are static and
            // outlive this call.
            static int argc = 1;
            static char arg0[] = "test_platform";
            static char* argv[] = {arg0, nullptr};
            m_app = new QApplication(argc, argv);
        }
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }
    QApplication* m_app = nullptr;
};

// Box of the drawn pixels, with all four edges inclusive. The starting values let the first pixel
// set every edge through min and max; without ink, left stays greater than right, so check count
// before trusting the edges.
struct Ink
{
    int count = 0, left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
};

// Everything that differs from the background counts as ink, an opaque text cell included. Keep w
// and h within the bitmap: GDI answers CLR_INVALID for a pixel it cannot read, and that would
// count too.
Ink InkOf(HDC dc, int w, int h, COLORREF background = kWhite)
{
    Ink ink;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (GetPixel(dc, x, y) != background) {
                ++ink.count;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
                ink.top = std::min(ink.top, y);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

struct Surface
{
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    Surface(int w, int h, int bits = 32)
    {
        dc.CreateCompatibleDC(nullptr);
        // A depth of 1 gives a monochrome bitmap.
        bitmap.CreateBitmap(w, h, 1, UINT(bits), nullptr);
        old = dc.SelectObject(&bitmap);
        // A bitmap created without bits has no defined content; white is also the background InkOf
        // assumes by default.
        dc.PatBlt(0, 0, w, h, WHITENESS);
    }
    // Runs before the members are destroyed, so the bitmap is out of the context when its own
    // destructor deletes it.
    ~Surface() { dc.SelectObject(old); }
};

// The caller owns the handle and must delete it or attach it to a CFont. Escapement counts tenths
// of a degree.
HFONT MakeFont(int height, BYTE quality = DEFAULT_QUALITY, int escapement = 0)
{
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    lf.lfQuality = quality;
    lf.lfEscapement = escapement;
    lf.lfOrientation = escapement;
    lf.SetFace("DejaVu Sans");
    return CreateFontIndirectA(&lf);
}

} // namespace

using GdiText = GuiTest;

TEST_F(GdiText, CentredTextLeavesInkInsideItsRectangle)
{
    Surface s(80, 24);
    CFont font;
    // Attach hands the handle to the wrapper, whose destructor deletes it, so no DeleteObject
    // follows.
    font.Attach(MakeFont(-12));
    s.dc.SelectObject(&font);
    s.dc.SetBkMode(TRANSPARENT);
    CRect r(10, 2, 70, 22);
    s.dc.DrawText("HHH", &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    Ink ink = InkOf(s.dc, 80, 24);
    ASSERT_GT(ink.count, 0);
    // The rectangle's right and bottom edges are exclusive, hence LT there and GE at the left and
    // top.
    EXPECT_GE(ink.left, 10);
    EXPECT_LT(ink.right, 70);
    EXPECT_GE(ink.top, 2);
    EXPECT_LT(ink.bottom, 22);
    // Centred: the ink's middle near the rectangle's middle.
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 40.0, 3.0);
    // The middle is (2 + 22) / 2 = 12. The tolerance is wider than across because the whole cell
    // is centred, and capitals leave the descent below them empty.
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 12.0, 4.0);
    // Antialiasing is off: only text and background colours appear.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 80; ++x) {
            COLORREF c = GetPixel(s.dc, x, y);
            ASSERT_TRUE(c == kWhite || c == kBlack) << x << "," << y;
        }
    // The font is declared after the surface and so destroyed first; the context must not still
    // hold it then.
    s.dc.SelectStockObject(SYSTEM_FONT);
}

TEST_F(GdiText, CalcRectMeasuresWithoutDrawing)
{
    Surface s(100, 60);
    HFONT f = MakeFont(-14);
    HGDIOBJ old = SelectObject(s.dc, f);
    SIZE ext{};
    ASSERT_TRUE(GetTextExtentPoint32A(s.dc, "Width", 5, &ext));
    EXPECT_GT(ext.cx, 10);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(s.dc, &tm));
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmHeight, ext.cy);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 14); // a negative height is the character height
    RECT r{5, 5, 5, 5};
    // DT_CALCRECT keeps left and top and moves right and bottom, so from (5, 5) the right edge
    // becomes 5 + ext.cx. The length -1 means the string ends at its null.
    EXPECT_EQ(DrawTextA(s.dc, "Width", -1, &r, DT_CALCRECT | DT_SINGLELINE), tm.tmHeight);
    EXPECT_EQ(r.right - r.left, ext.cx);
    EXPECT_EQ(r.bottom - r.top, tm.tmHeight);
    EXPECT_EQ(InkOf(s.dc, 100, 60).count, 0);
    // Word breaks wrap into lines of the rectangle's width.
    RECT narrow{0, 0, ext.cx + 2, 0};
    // The width holds one word and two spare pixels, so the second word has to move to a second
    // line.
    DrawTextA(s.dc, "Width Width", -1, &narrow, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(narrow.bottom, 2 * tm.tmHeight);
    // A prefix character is not measured unless DT_NOPREFIX.
    RECT a{0, 0, 0, 0}, b{0, 0, 0, 0};
    DrawTextA(s.dc, "&Width", -1, &a, DT_CALCRECT | DT_SINGLELINE);
    DrawTextA(s.dc, "&Width", -1, &b, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // The ampersand is taken as a prefix, which leaves the same five characters that ext measured.
    EXPECT_EQ(a.right, ext.cx);
    EXPECT_GT(b.right, ext.cx);
    // A positive height is the cell height.
    HFONT cell = MakeFont(20);
    SelectObject(s.dc, cell);
    GetTextMetricsA(s.dc, &tm);
    EXPECT_NEAR(tm.tmHeight, 20, 1);
    // The second font already replaced the first in the context; with the old one back, both can
    // be deleted.
    SelectObject(s.dc, old);
    DeleteObject(f);
    DeleteObject(cell);
}

TEST_F(GdiText, TextIsClippedAndUsesTheBackgroundMode)
{
    Surface s(60, 20);
    HFONT f = MakeFont(-16);
    SelectObject(s.dc, f);
    SetBkColor(s.dc, RGB(0, 0, 255));
    SetBkMode(s.dc, OPAQUE);
    // Eight capitals need far more than 12 pixels, so unclipped text would reach the columns
    // checked below.
    RECT r{0, 0, 12, 20};
    DrawTextA(s.dc, "MMMMMMMM", -1, &r, DT_LEFT | DT_SINGLELINE | DT_END_ELLIPSIS);
    for (int y = 0; y < 20; ++y)
        for (int x = 12; x < 60; ++x)
            ASSERT_EQ(GetPixel(s.dc, x, y), kWhite) << x << "," << y;
    // Column 11 is the last one inside, since the right edge 12 is exclusive.
    EXPECT_EQ(GetPixel(s.dc, 11, 1), RGB(0, 0, 255)); // the opaque cell
    // TextOut at a baseline: ink above the reference point.
    PatBlt(s.dc, 0, 0, 60, 20, WHITENESS);
    SetBkMode(s.dc, TRANSPARENT);
    // The y passed to TextOut now names the baseline instead of the cell's top. H has no
    // descender, so no ink may fall below row 15.
    SetTextAlign(s.dc, TA_BASELINE);
    TextOutA(s.dc, 2, 15, "HH", 2);
    Ink ink = InkOf(s.dc, 60, 20);
    ASSERT_GT(ink.count, 0);
    EXPECT_LE(ink.bottom, 15);
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(f);
}

TEST_F(GdiText, QualityAskedForSmoothingAndTurnedText)
{
    Surface s(60, 60);
    HFONT smooth = MakeFont(-20, ANTIALIASED_QUALITY);
    SelectObject(s.dc, smooth);
    SetBkMode(s.dc, TRANSPARENT);
    TextOutA(s.dc, 2, 2, "Oo", 2);
    int grey = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) {
            COLORREF c = GetPixel(s.dc, x, y);
            // Adds 1 for a pixel that is neither pure colour, which only a smoothed glyph edge
            // produces here.
            grey += c != kWhite && c != kBlack;
        }
    EXPECT_GT(grey, 0);
    // Escapement 900: the text runs upwards from the reference point.
    PatBlt(s.dc, 0, 0, 60, 60, WHITENESS);
    // 900 tenths are 90 degrees counterclockwise, so a row of letters makes a box taller than it
    // is wide.
    HFONT turned = MakeFont(-12, DEFAULT_QUALITY, 900);
    SelectObject(s.dc, turned);
    TextOutA(s.dc, 5, 55, "HHHHH", 5);
    Ink ink = InkOf(s.dc, 60, 60);
    ASSERT_GT(ink.count, 0);
    EXPECT_GT(ink.bottom - ink.top, ink.right - ink.left);
    // The reference point is at y 55; one pixel of overshoot is allowed.
    EXPECT_LE(ink.bottom, 56);
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(smooth);
    DeleteObject(turned);
}

// Black text on a white monochrome bitmap, then blitted into colour.
TEST_F(GdiText, TextOnAMonochromeBitmap)
{
    Surface mono(40, 20, 1);
    CFont font;
    // The size is in tenths of a point: 100 is 10 points, and 10 * 96 / 72 = 13.3 rounds to 13,
    // negative for a character height.
    font.CreatePointFont(100, "DejaVu Sans");
    LOGFONTA lf;
    font.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -13); // 10 points at 96 pixels per inch
    mono.dc.SelectObject(&font);
    mono.dc.SetTextColor(kBlack);
    mono.dc.SetBkMode(TRANSPARENT);
    mono.dc.TextOut(1, 1, std::string("Ag"));
    Ink ink = InkOf(mono.dc, 40, 20);
    EXPECT_GT(ink.count, 0);
    Surface colour(40, 20);
    // A blit from monochrome to colour paints 0 bits in the destination's text colour and 1 bits
    // in its background colour. Black ink therefore turns red, white stays white, and the ink
    // counts must agree.
    colour.dc.SetTextColor(RGB(255, 0, 0));
    colour.dc.SetBkColor(kWhite);
    colour.dc.BitBlt(0, 0, 40, 20, &mono.dc, 0, 0, SRCCOPY);
    Ink red = InkOf(colour.dc, 40, 20);
    EXPECT_EQ(red.count, ink.count);
    // The lambda finds the topmost inked row of the leftmost inked column, so the pixel read is
    // certain to belong to a glyph.
    EXPECT_EQ(GetPixel(colour.dc, red.left, [&] {
                  for (int y = 0; y < 20; ++y)
                      if (GetPixel(colour.dc, red.left, y) != kWhite)
                          return y;
                  return 0;
              }()),
              RGB(255, 0, 0));
    mono.dc.SelectStockObject(SYSTEM_FONT);
}

// ---------------------------------------------------------------- window contexts

namespace {

class CPaintedWnd : public CWnd
{
public:
    int paints = 0;
    CRect lastPaint;
    // Not virtual: the message map below is what routes WM_PAINT here.
    void OnPaint()
    {
        // The constructor begins the paint and fills m_ps; the destructor ends it.
        CPaintDC dc(this);
        ++paints;
        lastPaint = dc.m_ps.rcPaint;
        CBrush green(RGB(0, 255, 0));
        // Larger than the test windows, so clipping to the window decides what turns green.
        CRect all(0, 0, 1000, 1000);
        dc.FillRect(&all, &green);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPaintedWnd, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

} // namespace

using GdiWindow = GuiTest;

TEST_F(GdiWindow, ClientContextDrawsOnTheBackBuffer)
{
    CPaintedWnd w;
    ASSERT_TRUE(w.Create(nullptr, "gdi", 0, CRect(0, 0, 30, 20), nullptr, 0));
    {
        // The inner block releases the context before the surface is read.
        CClientDC dc(&w);
        EXPECT_EQ(dc.GetWindow(), &w);
        EXPECT_EQ(WindowFromDC(dc), w.GetSafeHwnd());
        // R2_NOT inverts what is there whatever the pen's colour, so black pixels afterwards also
        // show that the back buffer began white.
        dc.SetROP2(R2_NOT);
        dc.MoveTo(0, 5);
        // LineTo leaves out its end point: columns 0 to 9 change and column 10 stays white.
        dc.LineTo(10, 5);
    }
    QImage& surface = w.GetSurface();
    ASSERT_GE(surface.width(), 10);
    EXPECT_EQ(surface.pixel(0, 5) & 0xFFFFFF, 0u);
    EXPECT_EQ(surface.pixel(9, 5) & 0xFFFFFF, 0u);
    EXPECT_EQ(surface.pixel(10, 5) & 0xFFFFFF, 0xFFFFFFu);
    // Inverting must leave the alpha byte opaque.
    EXPECT_EQ(surface.pixel(0, 5) >> 24, 0xFFu);
    EXPECT_EQ(GdiLiveObjectCount() >= 0, true);
}

TEST_F(GdiWindow, PaintContextCoversThePaintRectangle)
{
    CPaintedWnd w;
    ASSERT_TRUE(w.Create(nullptr, "gdi", 0, CRect(0, 0, 30, 20), nullptr, 0));
    // A paint message sent outside a paint covers the whole client area.
    w.SendMessage(WM_PAINT);
    EXPECT_EQ(w.paints, 1);
    EXPECT_EQ(w.lastPaint, CRect(0, 0, w.GetSurface().width(), w.GetSurface().height()));
    EXPECT_EQ(w.GetSurface().pixel(3, 3) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(GdiWindow, WrappersSelectAndRestore)
{
    Surface s(8, 8);
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    CPen* old = s.dc.SelectObject(&pen);
    ASSERT_NE(old, nullptr);
    // A new context starts with the stock black pen, and SelectObject returns the object it
    // replaces.
    EXPECT_EQ(old->m_hObject, GetStockObject(BLACK_PEN));
    EXPECT_EQ(s.dc.GetCurrentPen()->m_hObject, pen.m_hObject);
    s.dc.MoveTo(0, 0);
    s.dc.LineTo(8, 0);
    EXPECT_EQ(s.dc.GetPixel(7, 0), RGB(255, 0, 0));
    s.dc.SelectObject(old);
    LOGPEN lp{};
    EXPECT_EQ(pen.GetLogPen(&lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnColor, RGB(255, 0, 0));
    // FillSolidRect leaves the background colour changed.
    s.dc.FillSolidRect(2, 2, 3, 3, RGB(1, 2, 3));
    // The fill covers 2 to 4 both ways, as 2 + 3 = 5 is exclusive.
    EXPECT_EQ(s.dc.GetPixel(4, 4), RGB(1, 2, 3));
    EXPECT_EQ(s.dc.GetPixel(5, 5), kWhite);
    EXPECT_EQ(s.dc.GetBkColor(), RGB(1, 2, 3));
    // The first colour takes the top and left edges, the second the bottom and right. The second
    // also wins the shared corners (7, 0) and (0, 7), so the left edge ends at row 6.
    s.dc.Draw3dRect(0, 0, 8, 8, RGB(9, 9, 9), RGB(7, 7, 7));
    EXPECT_EQ(s.dc.GetPixel(0, 0), RGB(9, 9, 9));
    EXPECT_EQ(s.dc.GetPixel(7, 7), RGB(7, 7, 7));
    EXPECT_EQ(s.dc.GetPixel(7, 0), RGB(7, 7, 7));
    EXPECT_EQ(s.dc.GetPixel(0, 6), RGB(9, 9, 9));
    EXPECT_EQ(s.dc.GetPixel(0, 7), RGB(7, 7, 7));
    // A wrapper from a handle does not own it.
    HDC raw = CreateCompatibleDC(nullptr);
    CDC* temp = CDC::FromHandle(raw);
    EXPECT_EQ(temp->GetSafeHdc(), raw);
    // Deleting succeeds because the handle still belongs to the test; temp must not be used
    // afterwards.
    EXPECT_TRUE(DeleteDC(raw));
}

// The offscreen paint of a view: a memory bitmap over the update
// rectangle from an even origin, drawn in window coordinates through the
// viewport origin, read back as a top-down 32-bit buffer, changed there and
// copied to the window.
TEST_F(GdiWindow, OffscreenPaintThroughAPixelBuffer)
{
    CPaintedWnd w;
    ASSERT_TRUE(w.Create(nullptr, "gdi", 0, CRect(0, 0, 40, 40), nullptr, 0));
    HWND hwnd = w.GetSafeHwnd();
    HDC target = GetDC(hwnd);
    // The bitmap covers window columns 4 to 20 and rows 6 to 30.
    const int ox = 4, oy = 6, width = 17, height = 25;
    HBITMAP off = CreateBitmap(width, height, UINT(GetDeviceCaps(target, PLANES)),
                               UINT(GetDeviceCaps(target, BITSPIXEL)), nullptr);
    HDC mem = CreateCompatibleDC(target);
    HGDIOBJ oldBitmap = SelectObject(mem, off);
    // Saved after the bitmap was selected, so RestoreDC undoes the clip and the origin but leaves
    // the bitmap in the context.
    const int saved = SaveDC(mem);
    PatBlt(mem, 0, 0, width, height, WHITENESS);
    // Set while the origin is still zero, so these are bitmap coordinates. After the origin moves,
    // the same numbers would clip a shifted area.
    IntersectClipRect(mem, 0, 0, width, height);
    // Window point (x, y) now lands on bitmap pixel (x - 4, y - 6), so the rectangle at (10, 10)
    // fills bitmap pixels (6, 4) to (7, 5).
    SetViewportOrgEx(mem, -ox, -oy, nullptr);
    RECT r{10, 10, 12, 12};
    FillRect(mem, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SetViewportOrgEx(mem, 0, 0, nullptr);

    std::vector<uint8_t> infoBytes(sizeof(BITMAPINFO), 0);
    auto* info = reinterpret_cast<BITMAPINFO*>(infoBytes.data());
    info->bmiHeader.biSize = 40;
    info->bmiHeader.biWidth = width;
    // A negative height asks for top-down rows. At 32 bits they need no padding, so pixel (x, y)
    // starts at byte (y * width + x) * 4.
    info->bmiHeader.biHeight = -height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 32;
    // Without a buffer the call only completes the header; biSizeImage then sizes the buffer for
    // the second call, which returns the number of rows copied.
    ASSERT_NE(GetDIBits(mem, off, 0, UINT(height), nullptr, info, DIB_RGB_COLORS), 0);
    std::vector<uint8_t> buffer(info->bmiHeader.biSizeImage);
    ASSERT_EQ(GetDIBits(mem, off, 0, UINT(height), buffer.data(), info, DIB_RGB_COLORS), height);
    // Window pixel (10, 10) is buffer pixel (6, 4); make (12, 10) red.
    EXPECT_EQ(buffer[(4 * width + 6) * 4], 0);
    EXPECT_EQ(buffer[(4 * width + 8) * 4], 255);
    // Byte (4 * 17 + 8) * 4 = 304. The bytes run blue, green, red, so 255 in the third makes red.
    uint8_t* px = &buffer[(4 * width + 8) * 4];
    px[0] = 0;
    px[1] = 0;
    px[2] = 255;
    // Buffer pixel (8, 4) goes to window pixel (8 + 4, 4 + 6) = (12, 10).
    EXPECT_EQ(SetDIBitsToDevice(target, ox, oy, DWORD(width), DWORD(height), 0, 0, 0, UINT(height),
                                buffer.data(), info, DIB_RGB_COLORS),
              height);
    RestoreDC(mem, saved);
    // The bitmap must leave the context before it is deleted.
    SelectObject(mem, oldBitmap);
    DeleteObject(off);
    DeleteDC(mem);
    ReleaseDC(hwnd, target);
    const QImage& s = w.GetSurface();
    EXPECT_EQ(s.pixel(10, 10) & 0xFFFFFF, 0u);
    EXPECT_EQ(s.pixel(11, 11) & 0xFFFFFF, 0u);
    // QImage keeps red in the high colour byte, unlike COLORREF. Only the buffer held this red, so
    // it proves the window was painted from there.
    EXPECT_EQ(s.pixel(12, 10) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(s.pixel(13, 10) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(GdiWindow, ContextOfAGoneWindowDrawsNothing)
{
    auto* w = new CPaintedWnd;
    ASSERT_TRUE(w->Create(nullptr, "gdi", 0, CRect(0, 0, 10, 10), nullptr, 0));
    HWND hwnd = w->GetSafeHwnd();
    HDC dc = GetDC(hwnd);
    w->DestroyWindow();
    delete w;
    // No event loop runs here, so objects waiting for deleteLater are destroyed now, before the
    // context is tried.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(PatBlt(dc, 0, 0, 5, 5, BLACKNESS));
    EXPECT_EQ(GetPixel(dc, 1, 1), CLR_INVALID);
    EXPECT_EQ(WindowFromDC(dc), nullptr);
    // The handle outlives its window and can still be given back.
    EXPECT_EQ(ReleaseDC(hwnd, dc), 1);
}

// Text in a family whose installed faces the application's check refuses
// is drawn in the toolkit's own font; the check is asked of every face
// fc-list lists for a family it lets through, once.
TEST_F(GdiText, AFamilyWhoseFacesAreRefusedIsDrawnInTheToolkitsFont)
{
    std::set<std::pair<std::string, int32_t>> asked;
    // The set hides repeated questions, so their number is counted apart.
    int asks = 0;
    SetInstalledFaceCheck([&](const std::string& file, int32_t index) {
        asked.emplace(file, index);
        ++asks;
        return file.find("Serif") == std::string::npos;
    });
    // The check refers to the locals above. Declared after them, this is destroyed first and
    // removes the check even when an ASSERT leaves the test early.
    struct Restore
    {
        ~Restore() { SetInstalledFaceCheck(nullptr); }
    } restore;
    const auto drawnIn = [](const char* family) {
        LOGFONTA lf;
        lf.lfHeight = -16;
        lf.SetFace(family);
        HFONT font = CreateFontIndirectA(&lf);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        char face[64] = {};
        // Asks the context for the face really in use, which may differ from the family requested.
        GetTextFaceA(dc, sizeof face, face);
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(font);
        return std::string(face);
    };
    EXPECT_NE(drawnIn("DejaVu Serif"), "DejaVu Serif");
    // Drops the questions about the serif family, so only those for the next one are compared.
    asked.clear();
    asks = 0;
    EXPECT_EQ(drawnIn("DejaVu Sans Mono"), "DejaVu Sans Mono");
    EXPECT_EQ(drawnIn("DejaVu Sans Mono"), "DejaVu Sans Mono");
    std::set<std::pair<std::string, int32_t>> listed;
    // The index comes first, so splitting at the first space keeps a path with spaces whole.
    std::istringstream lines(pmtest::CommandOutput("fc-list --format '%{index} %{file}\\n' ':family=DejaVu Sans Mono'"));
    for (std::string line; std::getline(lines, line);)
        if (const size_t space = line.find(' '); space != std::string::npos)
            listed.emplace(line.substr(space + 1), std::stoi(line.substr(0, space)));
    ASSERT_FALSE(listed.empty()) << "fonts-dejavu-core is not installed";
    EXPECT_EQ(asked, listed);
    // Two fonts of the family were made, yet the count equals one question for each listed face.
    EXPECT_EQ(asks, int(listed.size())) << "the answer is kept";
}
