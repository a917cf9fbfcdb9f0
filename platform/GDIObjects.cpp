// GDI objects: the handle registry, stock objects, pens, brushes, bitmaps,
// regions, system colours and metrics.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <unordered_map>

#include <QGuiApplication>
#include <QScreen>

#include "platform/GDI.h"

namespace {

// Keeps GDI objects in a process-wide registry and hands out their addresses as handles. A
// creation function builds a shared object, registers it and returns the raw pointer; later calls
// look that pointer up and hold a shared reference while they work. DeleteObject drops the
// registry's reference, so the object lives on while something else holds one. Stock objects and
// system colour brushes are made on first use and survive DeleteObject. Bitmap functions work on a
// 32-bit image and sync DIB sections with their bits, while regions wrap QRegion.
std::unordered_map<const void*, std::shared_ptr<GdiObject>>& Registry()
{
    // Allocated once and never freed, so lookups made while other static objects are being
    // destroyed still find a valid map.
    static auto* map = new std::unordered_map<const void*, std::shared_ptr<GdiObject>>();
    return *map;
}

constexpr int64_t kMaxPixels = int64_t(1) << 28; // 1 GiB of 32-bit pixels

bool SizeOk(int width, int height)
{
    // Multiplying in 64 bits matters: 65536 x 65536 would overflow an int and might pass the
    // limit.
    return width > 0 && height > 0 && int64_t(width) * height <= kMaxPixels;
}

// Builds a fresh object for a stock index, or null for an index with no object. GetStockObject
// marks, registers and caches the result, so this runs once for each index that succeeds.
std::shared_ptr<GdiObject> MakeStock(int index)
{
    auto brush = [](COLORREF c, UINT style = BS_SOLID) {
        auto b = std::make_shared<GdiBrush>();
        b->style = style;
        b->color = c;
        return std::shared_ptr<GdiObject>(b);
    };
    auto pen = [](COLORREF c, int style = PS_SOLID) {
        auto p = std::make_shared<GdiPen>();
        p->style = style;
        p->color = c;
        return std::shared_ptr<GdiObject>(p);
    };
    auto font = [](int height, const char* face, int pitch) {
        auto f = std::make_shared<GdiFont>();
        f->lf.lfHeight = height;
        f->lf.lfWeight = FW_NORMAL;
        f->lf.lfPitchAndFamily = uint8_t(pitch);
        std::strncpy(f->lf.lfFaceName, face, sizeof f->lf.lfFaceName - 1);
        return std::shared_ptr<GdiObject>(f);
    };
    switch (index) {
    case WHITE_BRUSH: return brush(RGB(255, 255, 255));
    case LTGRAY_BRUSH: return brush(RGB(192, 192, 192));
    case GRAY_BRUSH: return brush(RGB(128, 128, 128));
    case DKGRAY_BRUSH: return brush(RGB(64, 64, 64));
    case BLACK_BRUSH: return brush(RGB(0, 0, 0));
    case NULL_BRUSH: return brush(0, BS_NULL);
    case WHITE_PEN: return pen(RGB(255, 255, 255));
    case BLACK_PEN: return pen(0);
    case NULL_PEN: return pen(0, PS_NULL);
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT: return font(-13, "Monospace", FIXED_PITCH | FF_MODERN);
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT: return font(-13, "Sans Serif", VARIABLE_PITCH | FF_SWISS);
    case DEFAULT_GUI_FONT: return font(-11, "Sans Serif", VARIABLE_PITCH | FF_SWISS);
    case DEFAULT_PALETTE: return std::make_shared<GdiPalette>();
    default: return nullptr;
    }
}

// The position in the table is the system colour index, so entries must not be moved or removed.
// GetSysColorBrush has its own array of the same 31 slots, which must grow with this one.
const std::array<COLORREF, 31> kSysColors = {
    RGB(192, 192, 192), // scroll bar
    RGB(0, 128, 128),   // desktop
    RGB(0, 0, 128),     // active caption
    RGB(128, 128, 128), // inactive caption
    RGB(192, 192, 192), // menu
    RGB(255, 255, 255), // window
    RGB(0, 0, 0),       // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(255, 255, 255), // caption text
    RGB(192, 192, 192), // active border
    RGB(192, 192, 192), // inactive border
    RGB(128, 128, 128), // application workspace
    RGB(0, 0, 128),     // highlight
    RGB(255, 255, 255), // highlight text
    RGB(192, 192, 192), // button face
    RGB(128, 128, 128), // button shadow
    RGB(128, 128, 128), // grey text
    RGB(0, 0, 0),       // button text
    RGB(192, 192, 192), // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(0, 0, 0),       // 3D dark shadow
    RGB(223, 223, 223), // 3D light
    RGB(0, 0, 0),       // tooltip text
    RGB(255, 255, 225), // tooltip background
    RGB(192, 192, 192), // (unused)
    RGB(0, 0, 255),     // hot light
    RGB(16, 132, 208),  // gradient active caption
    RGB(181, 181, 181), // gradient inactive caption
    RGB(0, 0, 128),     // menu highlight
    RGB(192, 192, 192), // menu bar
};

} // namespace

// ---------------------------------------------------------------- registry

GdiBitmap::~GdiBitmap()
{
    // The image of a direct DIB section points into bits, so it is released before the buffer is
    // freed.
    image = QImage();
    delete[] bits;
}

// Guards the registry and the stock caches. It must be recursive: DeleteObject and GetStockObject
// hold it while they call GdiLookup or GdiRegister, which lock it again.
std::recursive_mutex& GdiMutex()
{
    static auto* m = new std::recursive_mutex();
    return *m;
}

// The handle is only compared as a key and not dereferenced, so null, unknown and deleted handles
// give null. The returned reference keeps the object alive even if another thread deletes the
// handle meanwhile.
std::shared_ptr<GdiObject> GdiLookup(const void* handle)
{
    if (!handle)
        return nullptr;
    std::lock_guard lock(GdiMutex());
    auto& reg = Registry();
    auto it = reg.find(handle);
    return it == reg.end() ? nullptr : it->second;
}

void GdiRegister(const std::shared_ptr<GdiObject>& object)
{
    std::lock_guard lock(GdiMutex());
    // The object's own address is the key, which is why creators can return get() as the handle.
    if (object)
        Registry()[object.get()] = object;
}

int GdiLiveObjectCount()
{
    std::lock_guard lock(GdiMutex());
    int n = 0;
    // Stock objects are left out, as programs do not have to delete them. Device contexts are
    // counted separately and added.
    for (auto& [h, o] : Registry())
        if (!o->stock)
            ++n;
    return n + GdiLiveDCCount();
}

// ---------------------------------------------------------------- stock objects

HGDIOBJ GetStockObject(int index)
{
    static std::array<std::shared_ptr<GdiObject>, 18> stock;
    if (index < 0 || index >= int(stock.size()))
        return nullptr;
    std::lock_guard lock(GdiMutex());
    // Filled on first request, so repeated calls return the same handle. A failed index stays
    // empty and returns null each time.
    if (!stock[size_t(index)]) {
        std::shared_ptr<GdiObject> o = MakeStock(index);
        if (!o)
            return nullptr;
        // Set before registration, so the object is never visible in the registry as one that
        // DeleteObject would remove.
        o->stock = true;
        GdiRegister(o);
        stock[size_t(index)] = o;
    }
    return stock[size_t(index)].get();
}

// The shared 1 x 1 black one-bit bitmap. CreateBitmap and CreateCompatibleBitmap return it when a
// side is zero, so callers can receive the same handle many times.
std::shared_ptr<GdiBitmap> GdiStockBitmap()
{
    static std::shared_ptr<GdiBitmap> bitmap = [] {
        auto b = std::make_shared<GdiBitmap>();
        b->image = QImage(1, 1, QImage::Format_RGB32);
        b->image.fill(0xFF000000);
        b->bitsPixel = 1;
        b->stock = true;
        GdiRegister(b);
        return b;
    }();
    return bitmap;
}

BOOL DeleteObject(HGDIOBJ object)
{
    std::lock_guard lock(GdiMutex());
    std::shared_ptr<GdiObject> o = GdiLookup(object);
    if (!o)
        return FALSE;
    // Stock objects stay registered, yet the call still reports success.
    if (!o->stock)
        Registry().erase(object); // contexts that still select it keep it alive
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ object)
{
    // Registered objects carry their own type. Device contexts are checked through GdiValidDC only
    // when the registry has no match.
    if (std::shared_ptr<GdiObject> o = GdiLookup(object))
        return o->kind;
    if (GdiDC* dc = GdiValidDC(static_cast<HDC>(object)))
        return dc->kind == GdiDC::Memory ? OBJ_MEMDC : OBJ_DC;
    return 0;
}

BOOL UnrealizeObject(HGDIOBJ object)
{
    // Nothing is reset here; the result only tells whether the handle is known.
    return GdiLookup(object) ? TRUE : FALSE;
}

static void FillBitmapRecord(const GdiBitmap& b, BITMAP& bm)
{
    bm.bmType = 0;
    bm.bmWidth = b.image.width();
    bm.bmHeight = b.image.height();
    bm.bmPlanes = 1;
    bm.bmBitsPixel = WORD(b.bitsPixel);
    // Sections report their real 4-byte aligned stride and their pixel pointer.
    if (b.dib) {
        bm.bmWidthBytes = b.stride;
        bm.bmBits = b.bits;
    } else {
        // Device bitmaps: rows padded to 16 bits.
        bm.bmWidthBytes = LONG(((int64_t(b.image.width()) * b.bitsPixel + 15) / 16) * 2);
        bm.bmBits = nullptr;
    }
}

// Copies an object's description into the caller's buffer and returns the bytes written. For pens,
// brushes and bitmaps a null buffer asks for the size needed, and a buffer too small for the
// record gives 0 with nothing written.
int GetObject(HANDLE object, int size, void* buffer)
{
    std::shared_ptr<GdiObject> o = GdiLookup(object);
    if (!o || size < 0)
        return 0;
    switch (o->kind) {
    case OBJ_PEN: {
        auto& p = static_cast<GdiPen&>(*o);
        if (!buffer)
            return int(sizeof(LOGPEN));
        if (size < int(sizeof(LOGPEN)))
            return 0;
        LOGPEN lp{};
        lp.lopnStyle = UINT(p.style);
        lp.lopnWidth = POINT{p.width, 0};
        lp.lopnColor = p.color;
        // The record is built locally and copied as bytes, so the caller's buffer needs no
        // particular alignment.
        std::memcpy(buffer, &lp, sizeof lp);
        return int(sizeof lp);
    }
    case OBJ_BRUSH: {
        auto& b = static_cast<GdiBrush&>(*o);
        if (!buffer)
            return int(sizeof(LOGBRUSH));
        if (size < int(sizeof(LOGBRUSH)))
            return 0;
        LOGBRUSH lb{};
        lb.lbStyle = b.style;
        lb.lbColor = b.color;
        lb.lbHatch = ULONG_PTR(b.hatch);
        std::memcpy(buffer, &lb, sizeof lb);
        return int(sizeof lb);
    }
    case OBJ_FONT: return GdiGetLogFont(static_cast<GdiFont&>(*o), size, buffer);
    case OBJ_BITMAP: {
        auto& b = static_cast<GdiBitmap&>(*o);
        // A DIB section's record; a buffer that ends after the header (the
        // 32-bit record's 84 bytes) gets the record up to there.
        constexpr int kHeaderEnd = int(offsetof(DIBSECTION, dsBmih) + sizeof(BITMAPINFOHEADER));
        // A section asked with a smaller buffer falls through to the plain BITMAP record, so
        // callers that know only BITMAP work with sections too.
        if (b.dib && (!buffer || size >= kHeaderEnd)) {
            if (!buffer)
                return int(sizeof(DIBSECTION));
            DIBSECTION ds{};
            FillBitmapRecord(b, ds.dsBm);
            ds.dsBmih = b.header;
            ds.dsBmih.biHeight = b.image.height(); // reported positive
            ds.dsBmih.biSizeImage = DWORD(b.bitsSize);
            // A larger buffer is filled only up to the size of the record; a smaller one gets the
            // leading part.
            const int n = std::min(size, int(sizeof ds));
            std::memcpy(buffer, &ds, size_t(n));
            return n;
        }
        if (!buffer)
            return int(sizeof(BITMAP));
        if (size < int(sizeof(BITMAP)))
            return 0;
        BITMAP bm{};
        FillBitmapRecord(b, bm);
        std::memcpy(buffer, &bm, sizeof bm);
        return int(sizeof bm);
    }
    default: return 0;
    }
}

int GetObjectA(HANDLE object, int size, void* buffer)
{
    return GetObject(object, size, buffer);
}

// ---------------------------------------------------------------- pens and brushes

HPEN CreatePen(int style, int width, COLORREF color)
{
    // Only the style bits are kept, so other flags in the argument are ignored. Styles after
    // PS_INSIDEFRAME are refused.
    int s = style & PS_STYLE_MASK;
    if (s > PS_INSIDEFRAME)
        return nullptr;
    auto p = std::make_shared<GdiPen>();
    p->style = s;
    // A negative width becomes 0 and a very large one 4096.
    p->width = std::clamp(width, 0, 4096);
    // The top byte is dropped, leaving a plain 0x00BBGGRR value.
    p->color = color & 0xFFFFFF;
    GdiRegister(p);
    return p.get();
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    return pen ? CreatePen(int(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor) : nullptr;
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto b = std::make_shared<GdiBrush>();
    b->color = color & 0xFFFFFF;
    GdiRegister(b);
    return b.get();
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    auto b = std::make_shared<GdiBrush>();
    b->style = BS_HATCHED;
    b->hatch = hatch;
    b->color = color & 0xFFFFFF;
    GdiRegister(b);
    return b.get();
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    auto bm = GdiLookupAs<GdiBitmap>(bitmap, OBJ_BITMAP);
    if (!bm)
        return nullptr;
    // The program may have drawn through the section's pointer, so the image is refreshed before
    // it is copied.
    if (bm->dib)
        GdiPullDib(*bm);
    auto b = std::make_shared<GdiBrush>();
    b->style = BS_PATTERN;
    // A deep copy: changing or deleting the bitmap afterwards does not alter the brush.
    b->pattern = bm->image.copy();
    b->monoPattern = bm->IsMono();
    GdiRegister(b);
    return b.get();
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    if (!brush)
        return nullptr;
    switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    // The result is the shared stock brush, not a new object.
    case BS_NULL: return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(int(brush->lbHatch), brush->lbColor);
    // For pattern brushes, lbHatch carries the bitmap handle instead of a hatch style.
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default: return nullptr;
    }
}

DWORD GetSysColor(int index)
{
    if (index < 0 || index >= int(kSysColors.size()))
        return 0;
    return kSysColors[size_t(index)];
}

// Creates each brush on first use and keeps it for good. As it is marked stock, DeleteObject
// leaves it registered and later calls can return the same handle.
HBRUSH GetSysColorBrush(int index)
{
    static std::array<std::shared_ptr<GdiBrush>, 31> brushes;
    if (index < 0 || index >= int(brushes.size()))
        return nullptr;
    std::lock_guard lock(GdiMutex());
    auto& b = brushes[size_t(index)];
    if (!b) {
        b = std::make_shared<GdiBrush>();
        b->color = kSysColors[size_t(index)];
        b->stock = true;
        GdiRegister(b);
    }
    return b.get();
}

BOOL SystemParametersInfo(UINT action, UINT param, void* value, UINT)
{
    // Held in memory for the whole process, starting as true. Being atomic, it can be read and set
    // from different threads without GdiMutex.
    static std::atomic<bool> dragFullWindows{true};
    switch (action) {
    case SPI_GETDRAGFULLWINDOWS:
        if (!value)
            return FALSE;
        *static_cast<BOOL*>(value) = dragFullWindows.load() ? TRUE : FALSE;
        return TRUE;
    case SPI_SETDRAGFULLWINDOWS:
        dragFullWindows.store(param != 0);
        return TRUE;
    default:
        return FALSE;
    }
}

int GetSystemMetrics(int index)
{
    auto screen = [](bool width) {
        // The primary screen is asked for only when a QGuiApplication exists. Without one, or
        // without a screen, the size is taken as 1024 x 768, so the metrics also work in console
        // runs.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            if (QScreen* s = QGuiApplication::primaryScreen())
                return width ? s->geometry().width() : s->geometry().height();
        return width ? 1024 : 768;
    };
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXVIRTUALSCREEN: return screen(true);
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN: return screen(false);
    // The screen height less 18, the same value as SM_CYCAPTION below; the two should change
    // together.
    case SM_CYFULLSCREEN: return screen(false) - 18;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYCAPTION: return 18;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return 19;
    case SM_SWAPBUTTON: return 0;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CYSMCAPTION: return 15;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK: return 13;
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS: return 1;
    default: return 0;
    }
}

// Computes number * numerator / denominator with a 64-bit product, rounding halves away from zero.
// MulDiv(7, 1, 2) gives (7 + 1) / 2 = 4 and MulDiv(-7, 1, 2) gives -4. A zero denominator or a
// result outside the int range gives -1, which is also a possible genuine result.
int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    int64_t p = int64_t(number) * numerator;
    int64_t half = std::abs(int64_t(denominator)) / 2;
    // Division in C++ truncates toward zero, so rounding is done on absolute values and the sign
    // is put back afterwards.
    int64_t r = (p >= 0) == (denominator > 0) ? (std::abs(p) + half) / std::abs(int64_t(denominator))
                                               : -((std::abs(p) + half) / std::abs(int64_t(denominator)));
    if (r > INT32_MAX || r < INT32_MIN)
        return -1;
    return int(r);
}

// ---------------------------------------------------------------- bitmaps

static std::shared_ptr<GdiBitmap> NewBitmap(int width, int height, int depth)
{
    if (!SizeOk(width, height))
        return nullptr;
    auto b = std::make_shared<GdiBitmap>();
    b->image = QImage(width, height, QImage::Format_RGB32);
    if (b->image.isNull())
        return nullptr;
    b->image.fill(depth == 1 ? 0xFF000000 : 0xFF000000);
    b->bitsPixel = depth;
    return b;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    if (planes != 1)
        return nullptr;
    // Checked before the depth, so an empty size gives the stock bitmap even with a depth that
    // would be refused. Negative sizes fail later in NewBitmap.
    if (width == 0 || height == 0)
        return GdiStockBitmap().get();
    int depth = int(bitsPerPixel);
    if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
        return nullptr;
    auto b = NewBitmap(width, height, depth);
    if (!b)
        return nullptr;
    // Registration has to come before SetBitmapBits, which finds the bitmap through its handle.
    GdiRegister(b);
    if (bits) {
        int64_t rowBytes = ((int64_t(width) * depth + 15) / 16) * 2;
        SetBitmapBits(b.get(), DWORD(std::min<int64_t>(rowBytes * height, 0xFFFFFFFF)), bits);
    }
    return b.get();
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    if (width == 0 || height == 0)
        return GdiStockBitmap().get();
    GdiDC* d = GdiValidDC(dc);
    int depth = 32;
    // One bit is used only when a memory context has a one-bit bitmap selected. Any other context,
    // including a null or invalid one, gives 32 bits.
    if (d && d->kind == GdiDC::Memory && d->s.bitmap && d->s.bitmap->IsMono())
        depth = 1;
    auto b = NewBitmap(width, height, depth);
    if (!b)
        return nullptr;
    GdiRegister(b);
    return b.get();
}

HBITMAP CreateDiscardableBitmap(HDC dc, int width, int height)
{
    return CreateCompatibleBitmap(dc, width, height);
}

HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage)
{
    if (!header)
        return nullptr;
    // INT32_MIN has no positive counterpart, so it is treated as height 0, which leads to the
    // stock bitmap.
    int height = header->biHeight == INT32_MIN ? 0 : std::abs(header->biHeight);
    // Without a context, a one-bit header gives a one-bit bitmap; otherwise the context decides
    // the depth, not the header.
    HBITMAP b = header->biBitCount == 1 && dc == nullptr
                    ? CreateBitmap(header->biWidth, height, 1, 1, nullptr)
                    : CreateCompatibleBitmap(dc, header->biWidth, height);
    // The handle is returned even if no rows could be set, so the result tells only that the
    // bitmap exists.
    if (b && (init & CBM_INIT) && bits && info)
        SetDIBits(dc, b, 0, UINT(height), bits, info, usage);
    return b;
}

// Device-bitmap bits: rows padded to 16 bits, 1-bit white = 1.
LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* out)
{
    auto b = GdiLookupAs<GdiBitmap>(bitmap, OBJ_BITMAP);
    if (!b || !out || size <= 0)
        return 0;
    if (b->dib)
        GdiPullDib(*b);
    const int w = b->image.width(), h = b->image.height(), depth = b->bitsPixel;
    const int64_t rowBytes = ((int64_t(w) * depth + 15) / 16) * 2;
    auto* dst = static_cast<uint8_t*>(out);
    int64_t done = 0;
    // Only whole rows are copied. With 4-byte rows and a size of 10, two rows are written and 8 is
    // returned.
    for (int y = 0; y < h && done + rowBytes <= size; ++y, done += rowBytes) {
        uint8_t* row = dst + done;
        // Padding bytes are zeroed, and the one-bit case relies on this because it only sets bits.
        std::memset(row, 0, size_t(rowBytes));
        const auto* src = reinterpret_cast<const uint32_t*>(b->image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            uint32_t p = src[x] & 0xFFFFFF;
            switch (depth) {
            case 1:
                // Any colour other than pure black counts as white.
                if (p)
                    row[x >> 3] |= uint8_t(0x80 >> (x & 7));
                break;
            // Weighted grey whose weights add up to 256, so white gives 255 * 256 >> 8 = 255.
            case 8: row[x] = uint8_t(((p >> 16) * 77 + ((p >> 8) & 0xFF) * 150 + (p & 0xFF) * 29) >> 8); break;
            case 24:
                row[x * 3] = uint8_t(p);
                row[x * 3 + 1] = uint8_t(p >> 8);
                row[x * 3 + 2] = uint8_t(p >> 16);
                break;
            case 32:
                row[x * 4] = uint8_t(p);
                row[x * 4 + 1] = uint8_t(p >> 8);
                row[x * 4 + 2] = uint8_t(p >> 16);
                row[x * 4 + 3] = 0;
                break;
            default: break;
            }
        }
    }
    return LONG(done);
}

LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* in)
{
    auto b = GdiLookupAs<GdiBitmap>(bitmap, OBJ_BITMAP);
    if (!b || !in)
        return 0;
    const int w = b->image.width(), h = b->image.height(), depth = b->bitsPixel;
    const int64_t rowBytes = ((int64_t(w) * depth + 15) / 16) * 2;
    const auto* src = static_cast<const uint8_t*>(in);
    int64_t done = 0;
    // Stops before a row that the input does not hold in full; the remaining rows keep their
    // pixels.
    for (int y = 0; y < h && done + rowBytes <= int64_t(size); ++y, done += rowBytes) {
        const uint8_t* row = src + done;
        auto* dst = reinterpret_cast<uint32_t*>(b->image.scanLine(y));
        for (int x = 0; x < w; ++x) {
            uint32_t p = 0;
            switch (depth) {
            case 1: p = (row[x >> 3] & (0x80 >> (x & 7))) ? 0xFFFFFF : 0; break;
            // Repeats the grey value in all three channels: 0x80 becomes 0x808080.
            case 8: p = uint32_t(row[x]) * 0x010101; break;
            case 24: p = row[x * 3] | (row[x * 3 + 1] << 8) | (uint32_t(row[x * 3 + 2]) << 16); break;
            case 32: p = row[x * 4] | (row[x * 4 + 1] << 8) | (uint32_t(row[x * 4 + 2]) << 16); break;
            default: break;
            }
            dst[x] = 0xFF000000 | p;
        }
    }
    // The image was changed, so a section's bits have to follow.
    if (b->dib)
        GdiPushDib(*b);
    return LONG(done);
}

// Copies a QImage into a new registered bitmap, which shares no pixels with the source. One-bit
// formats become one-bit bitmaps, and all others become 32 bits.
HBITMAP CreateBitmapFromImage(const QImage& image)
{
    if (image.isNull() || !SizeOk(image.width(), image.height()))
        return nullptr;
    const bool mono = image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
    auto b = std::make_shared<GdiBitmap>();
    b->bitsPixel = mono ? 1 : 32;
    if (mono) {
        b->image = QImage(image.width(), image.height(), QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* dst = reinterpret_cast<uint32_t*>(b->image.scanLine(y));
            // The pixel's colour is read through the image's colour table, so the result depends
            // on brightness and not on the stored bit.
            for (int x = 0; x < image.width(); ++x)
                dst[x] = (qGray(image.pixel(x, y)) >= 128) ? 0xFFFFFFFF : 0xFF000000;
        }
    } else {
        // Transparent pixels show white, as over a white page.
        QImage src = image.convertToFormat(QImage::Format_ARGB32);
        b->image = QImage(src.width(), src.height(), QImage::Format_RGB32);
        for (int y = 0; y < src.height(); ++y) {
            const auto* s = reinterpret_cast<const uint32_t*>(src.constScanLine(y));
            auto* d = reinterpret_cast<uint32_t*>(b->image.scanLine(y));
            for (int x = 0; x < src.width(); ++x) {
                uint32_t p = s[x], a = p >> 24;
                auto ch = [&](int shift) {
                    uint32_t c = (p >> shift) & 0xFF;
                    // Blends the channel over white, with 127 added for rounding. Black at alpha
                    // 128 gives (0 + 255 * 127 + 127) / 255 = 127; alpha 0 gives 255 whatever the
                    // colour, and alpha 255 keeps the colour.
                    return ((c * a + 255 * (255 - a) + 127) / 255) << shift;
                };
                d[x] = 0xFF000000 | ch(16) | ch(8) | ch(0);
            }
        }
    }
    if (b->image.isNull())
        return nullptr;
    GdiRegister(b);
    return b.get();
}

QImage ImageFromBitmap(HBITMAP bitmap)
{
    auto b = GdiLookupAs<GdiBitmap>(bitmap, OBJ_BITMAP);
    if (!b)
        return QImage();
    if (b->dib)
        GdiPullDib(*b);
    // The caller gets its own pixels, so later drawing on the bitmap does not show in the result.
    QImage out = b->image.copy();
    for (int y = 0; y < out.height(); ++y) {
        auto* p = reinterpret_cast<uint32_t*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            p[x] |= 0xFF000000;
    }
    return out;
}

// ---------------------------------------------------------------- regions

static int RegionKind(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

static HRGN NewRegion(const QRegion& r)
{
    auto g = std::make_shared<GdiRgn>();
    g->region = r;
    GdiRegister(g);
    return g.get();
}

// GDI rectangles exclude their right and bottom edges while QRect's corner points are included,
// hence the - 1: edges 0 and 10 become 0 to 9. Swapped edges are put in order first, and equal
// edges give an empty rectangle.
static QRect RectOf(int left, int top, int right, int bottom)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    return NewRegion(QRegion(RectOf(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rect)
{
    return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode)
{
    if (!points || count < 2)
        return nullptr;
    // The points are copied into Qt's type and passed on as a list with a single polygon; fillMode
    // is handed over as given.
    std::vector<QPoint> poly;
    poly.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        poly.emplace_back(points[i].x, points[i].y);
    return NewRegion(GdiPolygonRegion({poly}, fillMode));
}

// Stores the combination of a and b in dest, which must already exist. RGN_COPY ignores b, so it
// may be null there. An invalid handle or mode returns ERROR and leaves dest unchanged.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode)
{
    auto d = GdiLookupAs<GdiRgn>(dest, OBJ_REGION);
    auto ra = GdiLookupAs<GdiRgn>(a, OBJ_REGION);
    auto rb = GdiLookupAs<GdiRgn>(b, OBJ_REGION);
    if (!d || !ra || (mode != RGN_COPY && !rb))
        return ERROR;
    switch (mode) {
    // The result is complete before it is assigned, so dest may be the same region as a or b.
    case RGN_AND: d->region = ra->region.intersected(rb->region); break;
    case RGN_OR: d->region = ra->region.united(rb->region); break;
    case RGN_XOR: d->region = ra->region.xored(rb->region); break;
    case RGN_DIFF: d->region = ra->region.subtracted(rb->region); break;
    case RGN_COPY: d->region = ra->region; break;
    default: return ERROR;
    }
    return RegionKind(d->region);
}

BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom)
{
    auto r = GdiLookupAs<GdiRgn>(rgn, OBJ_REGION);
    if (!r)
        return FALSE;
    // Replaces the shape inside the existing object, so the handle stays the same.
    r->region = QRegion(RectOf(left, top, right, bottom));
    return TRUE;
}

int OffsetRgn(HRGN rgn, int dx, int dy)
{
    auto r = GdiLookupAs<GdiRgn>(rgn, OBJ_REGION);
    if (!r)
        return ERROR;
    // The shape is moved in place; the offset adds to earlier ones.
    r->region.translate(dx, dy);
    return RegionKind(r->region);
}

int GetRgnBox(HRGN rgn, RECT* rect)
{
    auto r = GdiLookupAs<GdiRgn>(rgn, OBJ_REGION);
    if (!r || !rect)
        return ERROR;
    // QRect's right and bottom are the last pixels inside, so 1 is added to return to GDI's
    // excluded edges. An empty region reports all zeros.
    QRect b = r->region.boundingRect();
    *rect = r->region.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1};
    return RegionKind(r->region);
}

BOOL PtInRegion(HRGN rgn, int x, int y)
{
    auto r = GdiLookupAs<GdiRgn>(rgn, OBJ_REGION);
    return r && r->region.contains(QPoint(x, y)) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN rgn, const RECT* rect)
{
    auto r = GdiLookupAs<GdiRgn>(rgn, OBJ_REGION);
    if (!r || !rect)
        return FALSE;
    QRect q = RectOf(rect->left, rect->top, rect->right, rect->bottom);
    // A rectangle with equal edges covers no pixels, so it is ruled out before the intersection is
    // tried. Swapped edges are accepted, because RectOf orders them.
    return rect->right != rect->left && rect->bottom != rect->top && r->region.intersects(q) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    auto ra = GdiLookupAs<GdiRgn>(a, OBJ_REGION);
    auto rb = GdiLookupAs<GdiRgn>(b, OBJ_REGION);
    // Compares the covered areas, so two different handles can be equal; an invalid handle gives
    // FALSE.
    return ra && rb && ra->region == rb->region ? TRUE : FALSE;
}
