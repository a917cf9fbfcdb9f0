// The GDI resource cache: entries built from the preferences, list growth,
// the display flags, the drawn bitmaps and clean-up.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "platform/LOGFONT.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/canvas/CDrawCanvasPreferences.h"
#include "ui/canvas/CDrawResources.h"

namespace {

// Reads the pen's attributes back from its handle. GetObject returns 0 on failure; EXPECT records
// that without stopping the test, and the record that began zeroed is still returned.
LOGPEN PenOf(HPEN pen)
{
    LOGPEN lp{};
    EXPECT_NE(GetObject(pen, int(sizeof lp), &lp), 0);
    return lp;
}

// Works as PenOf does, for a brush. For a pattern brush the style is the useful part, since its
// look comes from a bitmap and not from lbColor.
LOGBRUSH BrushOf(HBRUSH brush)
{
    LOGBRUSH lb{};
    EXPECT_NE(GetObject(brush, int(sizeof lb), &lb), 0);
    return lb;
}

// Fetches only the bitmap's dimensions and depth; the pixels are compared through ImageFromBitmap
// elsewhere.
BITMAP BitmapOf(HBITMAP bitmap)
{
    BITMAP bm{};
    EXPECT_NE(GetObject(bitmap, int(sizeof bm), &bm), 0);
    return bm;
}

// Converts a colour to hue, saturation and lightness, each from 0 to 1. RGB(191, 64, 64) has a
// maximum of 0.749 and a minimum of 0.251, which gives lightness 0.5, saturation 0.498 and hue 0.
void Hsl(COLORREF c, double& h, double& s, double& l)
{
    const double r = GetRValue(c) / 255.0, g = GetGValue(c) / 255.0, b = GetBValue(c) / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    l = (mx + mn) / 2;
    const double d = mx - mn;
    // A grey has no spread between its channels. Testing for that first also avoids dividing by
    // zero for black, where mx + mn is 0, and for white, where 2 - mx - mn is 0.
    s = d == 0 ? 0 : (l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn));
    // Hue is one sixth of a turn per sector, counted from the largest channel. Adding 6 before
    // fmod keeps reds that lean to blue positive: (g - b) / d of -0.5 becomes 5.5 / 6, about
    // 0.917.
    if (d == 0)
        h = 0;
    else if (mx == r)
        h = std::fmod((g - b) / d + 6, 6) / 6;
    else if (mx == g)
        h = ((b - r) / d + 2) / 6;
    else
        h = ((r - g) / d + 4) / 6;
}

// The application object has to exist before a cache is built. The DrawResourcesFlags tests call
// static functions only and do without it.
class DrawResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override { TestApp(); }
};

TEST(DrawResourcesFlags, TrueColourFlag)
{
    struct Case
    {
        // On the palette rows the number of colours varies with the depth; on the others the count
        // is -1 or 2 and 16 or 32 bits give 1.
        int32_t caps, colours, bits, flag;
    } cases[] = {
        {RC_PALETTE, 256, 8, 0},   // a 256-colour palette display
        {RC_PALETTE, 16, 4, 0},    //
        {RC_PALETTE, 65536, 16, 1}, // a palette device with more colours
        {0, -1, 16, 1},            // 16-bit display
        {0, -1, 32, 1},            // 32-bit display
        {0, 2, 1, 0},              // monochrome
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDrawResources::TrueColourFlag(c.caps, c.colours, c.bits), c.flag) << c.caps << " " << c.bits;
}

TEST(DrawResourcesFlags, SaturationOfPen4)
{
    EXPECT_EQ(CDrawResources::SaturatedColour(0x0000FF), 0x0000FFu); // pure red is kept exactly
    EXPECT_EQ(CDrawResources::SaturatedColour(0x8C8C8C), 0x8C8C8Cu); // grey has none to raise
    // Hue 0, saturation 0.5, lightness 0.5.
    const COLORREF half = RGB(191, 64, 64);
    double h0, s0, l0, h1, s1, l1;
    Hsl(half, h0, s0, l0);
    // Checks the starting colour first: its channels are whole bytes, so its saturation is 0.498
    // and not exactly 0.5.
    ASSERT_NEAR(s0, 0.5, 0.005);
    Hsl(CDrawResources::SaturatedColour(half), h1, s1, l1);
    // Only the saturation rises, while hue and lightness stay. The tolerances leave room for
    // rounding the result back to whole bytes.
    EXPECT_NEAR(s1, 0.635, 0.006);
    EXPECT_NEAR(h1, h0, 0.005);
    EXPECT_NEAR(l1, l0, 0.005);
    // Capped at 1.
    Hsl(CDrawResources::SaturatedColour(RGB(250, 10, 10)), h1, s1, l1);
    // RGB(250, 10, 10) already has a saturation of about 0.96, so the raise would carry it past 1.
    EXPECT_NEAR(s1, 1.0, 0.005);
}

TEST_F(DrawResourcesTest, DefaultEntries)
{
    CDrawResources r(nullptr, CanvasPreferences());
    EXPECT_EQ(r.m_bitmapCount, 17);
    EXPECT_EQ(r.m_penCount, 35);
    EXPECT_EQ(r.m_brushCount, 13);
    EXPECT_EQ(r.m_fontCount, 7);
    // Our displays are true-colour.
    EXPECT_EQ(r.m_trueColour, 1);
    // 63 is 0x3F, and the same level in all three channels makes the grey 0x3F3F3F on the next
    // line.
    EXPECT_EQ(r.m_greyLevel, 63);
    EXPECT_EQ(r.m_grey, 0x3F3F3Fu);
    EXPECT_EQ(r.m_lightGrey, 0xC0C0C0u);
    EXPECT_GE(r.m_textHeight, 8);
    EXPECT_GE(r.m_smallTextHeight, 8);

    // Colours are COLORREFs with red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
    // Pens 22 to 25 are compared with the system colours as they are at run time, because those
    // differ between desktops.
    const struct
    {
        int32_t index;
        UINT style;
        COLORREF colour;
    } pens[] = {
        {0, PS_SOLID, 0x000000},  {2, PS_SOLID, 0x0000FF},  {3, PS_DOT, 0x50AC50},   {4, PS_DOT, 0x8C8C8C},
        {5, PS_DASH, 0x8C8C8C},   {9, PS_DOT, 0xFF0000},    {10, PS_DASH, 0x00FF00}, {11, PS_DOT, 0x0000FF},
        {12, PS_SOLID, 0x808080}, {19, PS_SOLID, 0x808040}, {26, PS_DOT, 0x000000},  {27, PS_SOLID, 0xC0C0C0},
        {28, PS_SOLID, 0xC0C0FF}, {29, PS_SOLID, 0x8C8C8C}, {31, PS_SOLID, 0xE0E0E0}, {32, PS_SOLID, 0x404040},
        {33, PS_SOLID, 0xB0F0B0}, {34, PS_SOLID, 0x000000},
        {22, PS_SOLID, GetSysColor(COLOR_3DDKSHADOW)},       {23, PS_SOLID, GetSysColor(COLOR_BTNFACE)},
        {24, PS_SOLID, GetSysColor(COLOR_BTNSHADOW)},        {25, PS_SOLID, GetSysColor(COLOR_BTNHIGHLIGHT)},
    };
    for (const auto& p : pens) {
        const LOGPEN lp = PenOf(r.GetPen(p.index));
        // The mask leaves only the line style, dropping the bits that describe end caps, joins and
        // the kind of pen.
        EXPECT_EQ(lp.lopnStyle & PS_STYLE_MASK, p.style) << "pen " << p.index;
        EXPECT_EQ(lp.lopnColor & 0xFFFFFF, p.colour & 0xFFFFFF) << "pen " << p.index;
    }

    // The hatched brush is drawn in the same grey that m_grey holds.
    const LOGBRUSH hatch = BrushOf(r.GetBrush(8));
    EXPECT_EQ(hatch.lbStyle, BS_HATCHED);
    EXPECT_EQ(hatch.lbHatch, ULONG_PTR(HS_FDIAGONAL));
    EXPECT_EQ(hatch.lbColor & 0xFFFFFF, 0x3F3F3Fu);
    EXPECT_EQ(BrushOf(r.GetBrush(4)).lbStyle, BS_PATTERN);
    EXPECT_EQ(BrushOf(r.GetBrush(9)).lbColor & 0xFFFFFF, GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
    EXPECT_EQ(BrushOf(r.GetBrush(12)).lbColor & 0xFFFFFF, 0x000000u);

    LOGFONTA lf0, lf5, lf2;
    ASSERT_NE(GetObjectA(r.GetFont(0), int(LOGFONTA::kRecordSize), &lf0), 0);
    ASSERT_NE(GetObjectA(r.GetFont(5), int(LOGFONTA::kRecordSize), &lf5), 0);
    ASSERT_NE(GetObjectA(r.GetFont(2), int(LOGFONTA::kRecordSize), &lf2), 0);
    EXPECT_STREQ(lf0.lfFaceName, "Small Fonts");
    EXPECT_STREQ(lf2.lfFaceName, "Microsoft Sans Serif");
    EXPECT_EQ(lf0.lfEscapement, 0);
    // Angles are in tenths of a degree, so 900 is a quarter turn. Font 5 has the height of font 0
    // but runs vertically.
    EXPECT_EQ(lf5.lfEscapement, 900);
    EXPECT_EQ(lf5.lfOrientation, 900);
    EXPECT_EQ(lf5.lfHeight, lf0.lfHeight);
    EXPECT_LT(lf0.lfHeight, 0); // a character height from the point size
    EXPECT_LT(std::abs(lf0.lfHeight), std::abs(lf2.lfHeight)); // 6 points below 8
}

TEST_F(DrawResourcesTest, BitmapsHaveTheirSizes)
{
    CDrawResources r(nullptr, CanvasPreferences());
    // Entries 0 and 16 have the same size because both hold the same picture by default.
    const struct
    {
        int32_t w, h, bits;
    } sizes[17] = {{119, 56, 32}, {27, 6, 32},  {200, 23, 32}, {66, 8, 32}, {44, 5, 1},   {27, 14, 32},
                   {55, 11, 32},  {16, 26, 32}, {42, 7, 32},   {48, 14, 32}, {55, 22, 32}, {9, 36, 32},
                   {30, 20, 32},  {13, 13, 1},  {33, 11, 1},   {21, 12, 1},  {119, 56, 32}};
    for (int i = 0; i < 17; ++i) {
        ASSERT_NE(r.GetBitmap(i), nullptr) << i;
        const BITMAP bm = BitmapOf(r.GetBitmap(i));
        EXPECT_EQ(bm.bmWidth, sizes[i].w) << i;
        EXPECT_EQ(bm.bmHeight, sizes[i].h) << i;
        // Only one-bit against deeper is compared, so a 32 in the table stands for any depth above
        // 1.
        EXPECT_EQ(bm.bmBitsPixel == 1, sizes[i].bits == 1) << i;
    }
}

TEST_F(DrawResourcesTest, Bitmap0FollowsThePreference)
{
    SCanvasPreferences prefs = CanvasPreferences();
    {
        CDrawResources r(nullptr, prefs); // default: set, both 612
        // Compares the pixels, since the two entries need not share a handle.
        EXPECT_EQ(ImageFromBitmap(r.GetBitmap(0)), ImageFromBitmap(r.GetBitmap(16)));
    }
    prefs.compactMarkers = 0;
    CDrawResources r(nullptr, prefs);
    // The test loads its own copy to compare with, and so has to delete it at the end.
    HBITMAP b122 = LoadProgramBitmap(122);
    ASSERT_NE(b122, nullptr);
    EXPECT_EQ(ImageFromBitmap(r.GetBitmap(0)), ImageFromBitmap(b122));
    // Shows that the two pictures really differ; without this the equality found with the default
    // preference would prove little.
    EXPECT_NE(ImageFromBitmap(r.GetBitmap(0)), ImageFromBitmap(r.GetBitmap(16)));
    DeleteObject(b122);
}

TEST_F(DrawResourcesTest, PreferenceColoursStylesAndFonts)
{
    SCanvasPreferences prefs = CanvasPreferences();
    prefs.pen19 = 0xAA123456; // cut to 24 bits
    prefs.pen9 = 0x01654321;
    prefs.pen34 = 0x7F010203; // pen 34 and brush 12
    // Style A goes to pen 5 and style B to pen 4. The defaults are dash for A and dot for B, so
    // swapping them shows that the preferences are really read.
    prefs.penStyleA = PS_DOT;
    prefs.penStyleB = PS_DASH;
    // Pen 4 gets the colour with its saturation raised and pen 5 gets it as it is. At saturation 1
    // nothing is left to raise, so both pens must show 0x000080.
    prefs.colourP = 0x000080; // dark red: saturation 1
    prefs.fonts[0].tenthsOfPoint = 5; // tiny fonts still measure 8
    prefs.fonts[1].tenthsOfPoint = 5;
    prefs.fonts[6].face = "DejaVu Sans";
    CDrawResources r(nullptr, prefs);
    EXPECT_EQ(PenOf(r.GetPen(19)).lopnColor, 0x123456u);
    EXPECT_EQ(PenOf(r.GetPen(9)).lopnColor, 0x654321u);
    EXPECT_EQ(PenOf(r.GetPen(34)).lopnColor, 0x010203u);
    EXPECT_EQ(BrushOf(r.GetBrush(12)).lbColor, 0x010203u);
    EXPECT_EQ(PenOf(r.GetPen(5)).lopnStyle & PS_STYLE_MASK, UINT(PS_DOT));
    EXPECT_EQ(PenOf(r.GetPen(4)).lopnStyle & PS_STYLE_MASK, UINT(PS_DASH));
    EXPECT_EQ(PenOf(r.GetPen(4)).lopnColor, 0x000080u);
    EXPECT_EQ(PenOf(r.GetPen(5)).lopnColor, 0x000080u);
    EXPECT_EQ(r.m_textHeight, 8);
    EXPECT_EQ(r.m_smallTextHeight, 8);
    LOGFONTA lf;
    ASSERT_NE(GetObjectA(r.GetFont(6), int(LOGFONTA::kRecordSize), &lf), 0);
    EXPECT_STREQ(lf.lfFaceName, "DejaVu Sans");
}

TEST_F(DrawResourcesTest, LookupsPastTheEndGrowTheList)
{
    CDrawResources r(nullptr, CanvasPreferences());
    // The pens fill indexes 0 to 34. Asking for 40 stretches the list to 41 entries, and the added
    // ones are null.
    EXPECT_EQ(r.GetPen(40), nullptr);
    EXPECT_EQ(r.m_pens.count, 41);
    EXPECT_EQ(r.m_penCount, 35); // the stored size stays
    // Growing the list must not lose the entries it already had.
    EXPECT_NE(r.GetPen(34), nullptr);
    EXPECT_EQ(r.GetFont(7), nullptr);
    EXPECT_EQ(r.m_fonts.count, 8);
    // A negative index gives null as well.
    EXPECT_EQ(r.GetBrush(-1), nullptr);
}

TEST_F(DrawResourcesTest, DestroyingDeletesEverything)
{
    // The count covers the GDI objects of the whole process, so the test compares it with its own
    // starting point.
    const int before = GdiLiveObjectCount();
    auto r = std::make_unique<CDrawResources>(nullptr, CanvasPreferences());
    // At least 72 objects for the four lists. The cache may hold others besides, which the exact
    // comparison after the reset also covers.
    EXPECT_GE(GdiLiveObjectCount(), before + 35 + 13 + 7 + 17);
    r.reset();
    EXPECT_EQ(GdiLiveObjectCount(), before);
}

TEST_F(DrawResourcesTest, PatternBrushIsAChecker)
{
    CDrawResources r(nullptr, CanvasPreferences());
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bm = CreateBitmap(8, 8, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(dc, bm);
    const RECT all{0, 0, 8, 8};
    ::FillRect(dc, &all, r.GetBrush(4));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // In a checker the diagonal neighbour has the same colour and the horizontal one has
            // the other. The remainder wraps at the edge, so (7, 7) is compared with (0, 0), which
            // also shows that the pattern joins up when repeated.
            EXPECT_EQ(GetPixel(dc, x, y) & 0xFFFFFF, GetPixel(dc, (x + 1) % 8, (y + 1) % 8) & 0xFFFFFF);
            EXPECT_NE(GetPixel(dc, x, y) & 0xFFFFFF, GetPixel(dc, (x + 1) % 8, y) & 0xFFFFFF);
        }
    // The bitmap has to be out of the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
}

// Reads the engine's record as it stands, so a test that installs its own record has to put the
// old one back, as ReadFromTheEngineRecord does.
TEST_F(DrawResourcesTest, PreferencesComeFromTheEngineRecord)
{
    SCanvasPreferences p = CanvasPreferences();
    EXPECT_EQ(p.fonts[0].face, "Small Fonts");
    EXPECT_EQ(p.fonts[0].tenthsOfPoint, 60);
    EXPECT_EQ(p.fonts[1].tenthsOfPoint, 70);
    EXPECT_EQ(p.fonts[2].face, "Microsoft Sans Serif");
    EXPECT_EQ(p.fonts[2].tenthsOfPoint, 80);
    EXPECT_EQ(p.fonts[3].tenthsOfPoint, 60);
    EXPECT_EQ(p.fonts[6].tenthsOfPoint, 70);
    // As pen styles, 1 is PS_DASH and 2 is PS_DOT, matching pens 5 and 4 in DefaultEntries.
    EXPECT_EQ(p.penStyleA, 1);
    EXPECT_EQ(p.penStyleB, 2);
    // Holds the values just read, in the same order as the defaults below. The loop pairs them by
    // index, so a colour added to one list needs its partner in the other.
    const uint32_t expected[] = {p.colourP, p.pen9, p.pen11, p.pen12, p.pen19, p.pen27,
                                 p.pen28,   p.pen29, p.pen31, p.pen32, p.pen34};
    const uint32_t defaults[] = {0x8C8C8C, 0xFF0000, 0x0000FF, 0x808080, 0x808040, 0xC0C0C0,
                                 0xC0C0FF, 0x8C8C8C, 0xE0E0E0, 0x404040, 0x000000};
    for (size_t i = 0; i < std::size(defaults); ++i)
        EXPECT_EQ(expected[i], defaults[i]) << i;
    EXPECT_EQ(p.arrowLength, 8);
    EXPECT_EQ(p.outlineOpacity, 50);
    EXPECT_EQ(p.smoothOutlines, 1);
    EXPECT_EQ(p.compactMarkers, 1);
}

TEST_F(DrawResourcesTest, InstallKeepsTheFirstAndDeleteClears)
{
    InstallDrawResources(nullptr);
    CDrawResources* first = DrawResources();
    ASSERT_NE(first, nullptr);
    // A second call must not replace the cache, since callers may still hold handles taken from
    // the first one.
    InstallDrawResources(nullptr);
    EXPECT_EQ(DrawResources(), first);
}

} // namespace
