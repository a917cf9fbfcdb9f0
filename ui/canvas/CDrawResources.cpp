/*
 * Builds one shared set of GDI pens, brushes, bitmaps and fonts, and loads the program's pictures
 * and cursors by number. Both constructors go through Build, which appends handles in a fixed
 * order, so a handle's position in its list is the index that the getters take. A handle that
 * can't be made is still appended as null, which keeps the later indexes in place. The free
 * loading functions work without the cache, and Build itself uses them for its bitmaps and fonts.
 * InstallDrawResources must run before DrawResources gives a non-null pointer, and
 * DeleteDrawResources frees every handle in the lists.
 */
#include "ui/canvas/CDrawResources.h"

#include <QImage>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/CommandPictures.h"
#include "app/ProgramPictures.h"
#include "platform/CWnd.h"
#include "platform/LOGFONT.h"
#include "ui/canvas/CDrawCanvasPreferences.h"
#include "ui/canvas/CDrawResourcesBitmaps.h"

namespace {
CDrawResources* gDrawResources = nullptr;

template <typename T>
void InitList(DYNARRAY<T>& list)
{
    list.dimension = 1;
    list.Init(true); // null default item, 16 handles per growth step
}

// Asking At for the slot at the current count grows the list by one, so the handle lands at the
// end. A null handle takes up a slot too.
template <typename T>
void Append(DYNARRAY<T>& list, T handle)
{
    *list.At(list.count) = handle;
}

// The list is not const because a look-up past the end grows it. Negative indexes are turned away
// first, since At is meant to be given only real positions.
template <typename T>
T Lookup(DYNARRAY<T>& list, int32_t index)
{
    if (index < 0)
        return nullptr;
    return *list.At(index);
}

// The usual HSL model, each part 0..1.
void ToHsl(double r, double g, double b, double& h, double& s, double& l)
{
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    l = (mx + mn) / 2;
    // Greys leave here, before the divisions below: d would be 0, and for black mx + mn would be 0
    // as well.
    if (mx == mn) {
        h = s = 0;
        return;
    }
    const double d = mx - mn;
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    // Hue is counted in sixths of the colour circle, starting at red. Adding 6 when g < b keeps it
    // from going negative: r 1, g 0, b 0.5 gives -0.5 + 6 = 5.5, then 5.5 / 6 = 0.917.
    if (mx == r)
        h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    h /= 6;
}

// Gives one channel from its position t on the hue circle: it climbs from p to q over the first
// sixth, stays at q up to a half, falls back by two thirds and then rests at p. One wrap each way
// is enough, because callers shift a hue of 0 to 1 by at most a third.
double HueToChannel(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

void FromHsl(double h, double s, double l, double& r, double& g, double& b)
{
    if (s == 0) {
        r = g = b = l;
        return;
    }
    // q is the largest channel value and p the smallest; their mean is l, which is why p is 2 * l
    // - q.
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    r = HueToChannel(p, q, h + 1.0 / 3);
    g = HueToChannel(p, q, h);
    b = HueToChannel(p, q, h - 1.0 / 3);
}

// Measures the line height of a font by selecting it into dc for a moment. The earlier font is put
// back so that dc doesn't keep hold of this one. A null font or a failed measurement leaves the
// height at 0, and the floor of 8 then applies.
int32_t TextHeight(HDC dc, HFONT font)
{
    SIZE size{0, 0};
    if (font) {
        HGDIOBJ previous = SelectObject(dc, font);
        GetTextExtentPoint32A(dc, "HHH", 3, &size);
        if (previous)
            SelectObject(dc, previous);
    }
    return std::max<int32_t>(size.cy, 8);
}
} // namespace

CDrawResources* DrawResources() { return gDrawResources; }

void InstallDrawResources(HINSTANCE instance)
{
    if (!gDrawResources)
        gDrawResources = new CDrawResources(instance);
}

void DeleteDrawResources()
{
    // Deleting null does nothing, so a second call is harmless. Clearing the pointer lets
    // InstallDrawResources build a new cache, but handles and pointers taken from the old one are
    // dead by then.
    delete gDrawResources;
    gDrawResources = nullptr;
}

QImage LoadProgramImage(int32_t id)
{
    // The pictures drawn for the program keep their transparency; the canvas
    // bitmaps come as they are, the one-bit ones in two colours.
    QImage image = EmbeddedPicture(("bitmap-" + std::to_string(id)).c_str());
    // The embedded bitmaps are tried only if no drawn picture was found. The loop ends at the
    // first entry that decodes, so an entry with the right id but unreadable data doesn't stop a
    // later one with the same id.
    for (int i = 0; image.isNull() && i < kEmbeddedBitmapCount; ++i) {
        const SEmbeddedBitmap& e = kEmbeddedBitmaps[i];
        if (e.id != id)
            continue;
        image = QImage::fromData(e.png, int(e.size), "PNG");
        // Threshold dithering turns each pixel into one of the two colours by itself, without
        // scattering dots over the picture.
        if (e.monochrome && !image.isNull())
            image = image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    }
    ReportPictureLookup(EPictureKind::Picture, id, !image.isNull());
    return image;
}

HBITMAP LoadProgramBitmap(int32_t id)
{
    const QImage image = LoadProgramImage(id);
    return image.isNull() ? nullptr : CreateBitmapFromImage(image);
}

namespace
{
// The program's cursors that are pictures of its own, with their hot spots.
struct SCursorHotSpot
{
    int32_t id;
    int x, y;
};
constexpr SCursorHotSpot kCursorHotSpots[] = {
    {131, 9, 9},  // a column divider
    {132, 9, 9},  // the divider of a hidden column
    {422, 15, 15}, // the measuring line's end
};

// Cursors that are the system's own shapes.
struct SStandardCursor
{
    int32_t id;
    UINT shape;
};
const SStandardCursor kStandardCursors[] = {
    // Pointing at a pixel: the tools without a picture of their own (168),
    // the shapes (172 to 175), the text and the cells (183, 188), the
    // polygonal selection (185 to 187, 20036).
    {168, IDC_CROSS}, {172, IDC_CROSS}, {173, IDC_CROSS}, {174, IDC_CROSS}, {175, IDC_CROSS},
    {183, IDC_CROSS}, {188, IDC_CROSS}, {185, IDC_CROSS}, {186, IDC_CROSS}, {187, IDC_CROSS},
    {20036, IDC_CROSS},
    {177, IDC_SIZEALL}, {178, IDC_SIZEALL},                                   // moving the selection
    {284, IDC_HAND},                                                          // the hand that scrolls
    {189, IDC_SIZENS}, {190, IDC_SIZENS}, {191, IDC_SIZENS}, {192, IDC_SIZENS}, // horizontal hot lines
    {193, IDC_SIZEWE}, {194, IDC_SIZEWE}, {195, IDC_SIZEWE}, {196, IDC_SIZEWE}, // vertical hot lines
    {310, IDC_SIZEWE}, {5140, IDC_SIZENS},                                    // the splitter bars
};

// The order of the sources decides which one wins: a cursor already made under this id, then a
// tool picture, then a system shape, then a picture with a listed hot spot. An id in
// kStandardCursors therefore gets its system shape only when ToolCursorPicture has nothing for it.
HCURSOR MakeProgramCursor(int32_t id)
{
    // Made once, then shared under its id.
    if (HCURSOR made = ::LoadImageCursor(UINT(id), QImage(), 0, 0))
        return made;
    QImage image;
    int hotX = 0, hotY = 0;
    if (ToolCursorPicture(id, image, hotX, hotY))
        return ::LoadImageCursor(UINT(id), image, hotX, hotY);
    for (const SStandardCursor& s : kStandardCursors)
        if (s.id == id)
            return ::LoadCursor(nullptr, s.shape);
    const SCursorHotSpot* spot = nullptr;
    for (const SCursorHotSpot& s : kCursorHotSpots)
        if (s.id == id)
            spot = &s;
    // Without a hot spot there is no cursor, even if a picture exists under the number. A new
    // picture cursor needs its entry in kCursorHotSpots as well.
    if (!spot)
        return nullptr;
    image = EmbeddedPicture(("cursor-" + std::to_string(id)).c_str());
    if (image.isNull()) {
        // A canvas bitmap whose top-left colour is transparent.
        for (int i = 0; i < kEmbeddedBitmapCount && image.isNull(); ++i)
            if (kEmbeddedBitmaps[i].id == id)
                image = QImage::fromData(kEmbeddedBitmaps[i].png, int(kEmbeddedBitmaps[i].size), "PNG");
        if (image.isNull())
            return nullptr;
        // The loop below treats each row as 32-bit QRgb values, which holds only after this
        // conversion. The key is copied out before any pixel changes, as pixel (0, 0) is itself
        // cleared. Every pixel of that colour becomes transparent, also those enclosed by the
        // shape.
        image = image.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = image.pixel(0, 0);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                if (row[x] == key)
                    row[x] = 0;
        }
    }
    return ::LoadImageCursor(UINT(id), image, spot->x, spot->y);
}
} // namespace

HCURSOR LoadProgramCursor(int32_t id)
{
    HCURSOR cursor = MakeProgramCursor(id);
    ReportPictureLookup(EPictureKind::Cursor, id, cursor != nullptr);
    return cursor;
}

HFONT CreatePointFontHandle(const char* face, int32_t tenthsOfPoint)
{
    // As a point font of the class library: the height in pixels at the
    // screen's vertical resolution, as a character height.
    HDC screen = CreateCompatibleDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen)
        DeleteDC(screen);
    LOGFONTA lf;
    // There are 720 tenths of a point in an inch, so 90 tenths at 96 dpi give 90 * 96 / 720 = 12
    // and a height of -12. The minus sign asks GDI for character height rather than cell height.
    lf.lfHeight = -std::abs(MulDiv(tenthsOfPoint, dpi > 0 ? dpi : 96, 720));
    lf.SetFace(face ? face : "");
    return CreateFontIndirectA(&lf);
}

int32_t CDrawResources::TrueColourFlag(int32_t rasterCaps, int32_t numColours, int32_t bitsPixel)
{
    // The palette test has to come first: a palette display with 8 bits per pixel would otherwise
    // pass the test below and count as true colour.
    if ((rasterCaps & RC_PALETTE) && numColours <= 256)
        return 0;
    return bitsPixel > 1 ? 1 : 0;
}

COLORREF CDrawResources::SaturatedColour(COLORREF colour)
{
    double h, s, l;
    ToHsl(GetRValue(colour) / 255.0, GetGValue(colour) / 255.0, GetBValue(colour) / 255.0, h, s, l);
    // Fully saturated colours are returned untouched, which spares them the rounding of the trip
    // through HSL. Greys have s = 0 and stay grey, as 0 * 1.27 is 0.
    if (s >= 1)
        return colour;
    // RGB(140, 60, 60) has l = 100 / 255 and s = 80 / 200 = 0.4, raised to 0.508. The largest
    // channel becomes 100 * 1.508 = 150.8 and the smallest 200 - 150.8 = 49.2, so the result is
    // RGB(151, 49, 49). The cap at 1 comes into play from a saturation of about 0.79.
    s = std::min(s * 1.27, 1.0);
    double r, g, b;
    FromHsl(h, s, l, r, g, b);
    auto byte = [](double v) { return unsigned(std::clamp(std::lround(v * 255), 0L, 255L)); };
    return RGB(byte(r), byte(g), byte(b));
}

CDrawResources::CDrawResources(HINSTANCE) { Build(CanvasPreferences()); }

CDrawResources::CDrawResources(HINSTANCE, const SCanvasPreferences& prefs) { Build(prefs); }

// The order of the Append calls is the index table that callers rely on. Adding an entry anywhere
// but at the end of a list shifts all the indexes after it. System colours and preferences are
// read once here, so later changes to them don't reach an existing cache.
void CDrawResources::Build(const SCanvasPreferences& prefs)
{
    InitList(m_pens);
    InitList(m_bitmaps);
    InitList(m_brushes);
    InitList(m_fonts);

    // 8 x 8 checkerboard, rows padded to 16 bits.
    static const uint16_t kChecker[8] = {0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555};
    // Each row takes two bytes, of which an 8-pixel row uses only the first; the second is the
    // padding to 16 bits. Rows alternate between 10101010 and 01010101.
    uint8_t checkerBytes[16];
    for (int i = 0; i < 8; ++i) {
        checkerBytes[2 * i] = uint8_t(kChecker[i] >> 8);
        checkerBytes[2 * i + 1] = uint8_t(kChecker[i] & 0xFF);
    }
    HBITMAP checker = CreateBitmap(8, 8, 1, 1, checkerBytes);

    HDC dc = CreateCompatibleDC(nullptr);
    m_trueColour = TrueColourFlag(GetDeviceCaps(dc, RASTERCAPS), GetDeviceCaps(dc, NUMCOLORS), GetDeviceCaps(dc, BITSPIXEL));

    // Bitmaps.
    static const int32_t kBitmaps[17] = {0, 252, 250, 247, 258, 263, 254, 256, 260, 213, 341, 521, 400, 421, 523, 618, 612};
    for (int i = 0; i < 17; ++i) {
        // Slot 0 depends on the preference, so the 0 at the head of kBitmaps is only a placeholder
        // and is never loaded. Number 612 also fills slot 16 whatever the preference.
        const int32_t id = i == 0 ? (prefs.compactMarkers ? 612 : 122) : kBitmaps[i];
        Append(m_bitmaps, LoadProgramBitmap(id));
    }

    // Brushes.
    const COLORREF pen34 = prefs.pen34 & 0xFFFFFF;
    // COLORREF values are written as 0xBBGGRR, so 0xE0FFFF is a pale yellow and 0x0000FF, further
    // down, is red.
    Append(m_brushes, CreateSolidBrush(0xE0FFFF));
    Append(m_brushes, CreateSolidBrush(0xFFFF00));
    Append(m_brushes, CreateSolidBrush(0x80FFFF));
    Append(m_brushes, CreateSolidBrush(0x00C0C0));
    Append(m_brushes, checker ? CreatePatternBrush(checker) : nullptr);
    Append(m_brushes, CreateSolidBrush(0x0000FF));
    Append(m_brushes, CreateSolidBrush(0xFFFF00));
    Append(m_brushes, CreateSolidBrush(0x3F3F3F));
    // Needs m_trueColour from above, and must itself come before the hatch brush, which is drawn
    // in m_grey.
    m_greyLevel = m_trueColour ? 63 : 128;
    m_grey = RGB(m_greyLevel, m_greyLevel, m_greyLevel);
    m_lightGrey = 0xC0C0C0;
    Append(m_brushes, CreateHatchBrush(HS_FDIAGONAL, m_grey));
    Append(m_brushes, CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
    Append(m_brushes, CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW)));
    Append(m_brushes, CreateSolidBrush(0xC8C8C8));
    Append(m_brushes, CreateSolidBrush(pen34));

    // Pens.
    const COLORREF p = prefs.colourP & 0xFFFFFF;
    // The position in this array is the pen index, starting at 0. Pen 4 is the more saturated
    // variant of pen 5, and each has its own line style.
    const struct
    {
        int style;
        COLORREF colour;
    } pens[35] = {
        {PS_SOLID, 0x000000},
        {PS_SOLID, 0xC0C0C0},
        {PS_SOLID, 0x0000FF},
        {PS_DOT, 0x50AC50},
        {prefs.penStyleB, SaturatedColour(p)},
        {prefs.penStyleA, p},
        {PS_SOLID, 0xC0C0C0},
        {PS_SOLID, 0x808080},
        {PS_SOLID, 0xFFFFFF},
        {PS_DOT, prefs.pen9 & 0xFFFFFF},
        {PS_DASH, 0x00FF00},
        {PS_DOT, prefs.pen11 & 0xFFFFFF},
        {PS_SOLID, prefs.pen12 & 0xFFFFFF},
        {PS_SOLID, 0x8080FF},
        {PS_SOLID, 0xFF8080},
        {PS_SOLID, 0x00FF00},
        {PS_SOLID, 0xFFFF00},
        {PS_DOT, 0x808000},
        {PS_DOT, 0xFFFF00},
        {PS_SOLID, prefs.pen19 & 0xFFFFFF},
        {PS_SOLID, 0x808000},
        {PS_SOLID, 0xC0C000},
        {PS_SOLID, GetSysColor(COLOR_3DDKSHADOW)},
        {PS_SOLID, GetSysColor(COLOR_BTNFACE)},
        {PS_SOLID, GetSysColor(COLOR_BTNSHADOW)},
        {PS_SOLID, GetSysColor(COLOR_BTNHIGHLIGHT)},
        {PS_DOT, 0x000000},
        {PS_SOLID, prefs.pen27},
        {PS_SOLID, prefs.pen28},
        {PS_SOLID, prefs.pen29},
        {PS_SOLID, 0xD2D2D2},
        {PS_SOLID, prefs.pen31},
        {PS_SOLID, prefs.pen32},
        {PS_SOLID, 0xB0F0B0},
        {PS_SOLID, pen34},
    };
    // Width 0 gives a pen one pixel wide under any mapping, which also lets the dotted and dashed
    // styles show, as plain GDI pens wider than that are drawn solid.
    for (const auto& pen : pens)
        Append(m_pens, CreatePen(pen.style, 0, pen.colour));

    // Fonts: preference fonts 1 to 5, font 0 turned, font 7.
    auto pointFont = [&](int k) {
        const SCanvasPreferences::Font& f = prefs.fonts[size_t(k - 1)];
        return CreatePointFontHandle(f.face.c_str(), f.tenthsOfPoint);
    };
    HFONT font0 = pointFont(1);
    Append(m_fonts, font0);
    m_textHeight = TextHeight(dc, font0);
    HFONT font1 = pointFont(2);
    Append(m_fonts, font1);
    m_smallTextHeight = TextHeight(dc, font1);
    Append(m_fonts, pointFont(3));
    Append(m_fonts, pointFont(4));
    Append(m_fonts, pointFont(5));
    HFONT turned = nullptr;
    LOGFONTA lf;
    // Copies the description of font 0 and changes only its direction: 900 tenths of a degree is
    // 90 degrees, so text runs upwards. Both angles are set alike, as GDI's default graphics mode
    // expects. If font 0 is missing, turned stays null but is still appended, so that the last
    // font keeps index 6.
    if (font0 && GetObjectA(font0, int(LOGFONTA::kRecordSize), &lf)) {
        lf.lfEscapement = 900;
        lf.lfOrientation = 900;
        turned = CreateFontIndirectA(&lf);
    }
    Append(m_fonts, turned);
    Append(m_fonts, pointFont(7));

    // These counts record what Build made: 17 bitmaps, 35 pens, 13 brushes and 7 fonts. They don't
    // follow the lists, whose own count rises when a getter is asked for an index past the end.
    m_bitmapCount = m_bitmaps.count;
    m_penCount = m_pens.count;
    m_brushCount = m_brushes.count;
    m_fontCount = m_fonts.count;
    DeleteDC(dc);
    // The checkerboard bitmap served only to make brush 4 and is in none of the lists, so the
    // destructor would not free it.
    if (checker)
        DeleteObject(checker);
}

CDrawResources::~CDrawResources()
{
    // Runs to the list's own count, which can take in null slots added by look-ups as well as
    // handles that failed to be made; hence the null test. The cache owns these handles, so code
    // that gets one from a getter must not delete it.
    for (int32_t i = 0; i < m_pens.count; ++i)
        if (HPEN h = *m_pens.Slot(i))
            DeleteObject(h);
    for (int32_t i = 0; i < m_brushes.count; ++i)
        if (HBRUSH h = *m_brushes.Slot(i))
            DeleteObject(h);
    for (int32_t i = 0; i < m_bitmaps.count; ++i)
        if (HBITMAP h = *m_bitmaps.Slot(i))
            DeleteObject(h);
    for (int32_t i = 0; i < m_fonts.count; ++i)
        if (HFONT h = *m_fonts.Slot(i))
            DeleteObject(h);
    // The lists give up their storage only after the handles in them have been deleted, since the
    // loops above read the handles from there.
    m_pens.Free();
    m_brushes.Free();
    m_bitmaps.Free();
    m_fonts.Free();
}

HPEN CDrawResources::GetPen(int32_t index) { return Lookup(m_pens, index); }
HBRUSH CDrawResources::GetBrush(int32_t index) { return Lookup(m_brushes, index); }
HBITMAP CDrawResources::GetBitmap(int32_t index) { return Lookup(m_bitmaps, index); }
HFONT CDrawResources::GetFont(int32_t index) { return Lookup(m_fonts, index); }
