/*
 * Moves pixels between pixmaps and GDI. Most drawing goes through a temporary display bitmap: it
 * is created over a rectangle, filled by rendering or copying, made opaque where needed, and
 * blitted to the target. Installing the section maker comes before the creation of such a bitmap,
 * so that GDI can select its pixels directly. Pixmap bounds double as device coordinates, so
 * offsets into a display bitmap are differences from its top-left corner. The two conversions at
 * the end turn a pixmap into a device bitmap and back.
 */
#include "ui/canvas/PixMapDisplay.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "ui/canvas/CDrawCanvas.h"

namespace
{

// Allocation callback for display bitmaps. It returns the section as an untyped handle and its
// pixel memory through bits; on failure both are null, and a section that came without pixel
// memory is deleted first.
void* CreateSection(int32_t width, int32_t height, uint32_t** bits)
{
    const BITMAPINFO info = TopDownInfo32(width, height);
    void* raw = nullptr;
    HBITMAP section = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &raw, nullptr, 0);
    if (section && !raw) {
        ::DeleteObject(section);
        section = nullptr;
    }
    *bits = static_cast<uint32_t*>(raw);
    return section;
}

void DestroySection(void* section) { ::DeleteObject(static_cast<HBITMAP>(section)); }

// The section maker has to be installed before the constructor runs, or the bitmap could end up in
// plain memory, which DrawThroughDIB cannot use.
std::unique_ptr<CPixMapDIB> NewDIB(const PixRect& bounds)
{
    InstallDisplaySections();
    return std::make_unique<CPixMapDIB>(bounds);
}

// Copies width x height pixels of the display bitmap, from its pixel
// (sx, sy), onto dc at (x, y).
void BlitPart(const CPixMapDIB& dib, HDC dc, int32_t x, int32_t y, int32_t width, int32_t height, int32_t sx,
              int32_t sy)
{
    if (dib.IsEmpty() || width <= 0 || height <= 0)
        return;
    // A section can be selected into a memory context and blitted. Pixels in plain memory have no
    // GDI handle and are sent with SetDIBitsToDevice instead.
    if (HBITMAP section = DIBSectionOf(dib)) {
        HDC memory = ::CreateCompatibleDC(dc);
        HGDIOBJ old = ::SelectObject(memory, section);
        ::BitBlt(dc, x, y, width, height, memory, sx, sy, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
        return;
    }
    const BITMAPINFO info = TopDownInfo32(dib.Width(), dib.Height());
    ::SetDIBitsToDevice(dc, x, y, DWORD(width), DWORD(height), sx, sy, 0, UINT(dib.Height()), dib.Bits(), &info,
                        DIB_RGB_COLORS);
}

// What dc shows under rect goes into the display bitmap at the same place.
void TakeBackground(CPixMapDIB& dib, HDC dc, const PixRect& rect)
{
    // Without a context or a section the display bitmap is left as it is.
    HBITMAP section = DIBSectionOf(dib);
    if (!dc || !section)
        return;
    const PixRect& b = dib.Bounds();
    PixRect r;
    // Only the part inside the bitmap's bounds is read. With bounds starting at 100 and rect at
    // 110, the copy lands in column 10 of the section.
    if (!IntersectPixRect(rect, b, r))
        return;
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, section);
    ::BitBlt(memory, r.left - b.left, r.top - b.top, r.Width(), r.Height(), dc, r.left, r.top, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
}

} // namespace

void InstallDisplaySections()
{
    // The initialiser of a local static runs once, even when several threads arrive together, so
    // the maker is set a single time.
    static const bool installed = [] {
        SetDIBSectionMaker(SDIBSectionMaker{&CreateSection, &DestroySection});
        return true;
    }();
    (void)installed;
}

HBITMAP DIBSectionOf(const CPixMapDIB& dib) { return static_cast<HBITMAP>(dib.Section()); }

HBITMAP ReleaseDIBSection(CPixMapDIB& dib) { return static_cast<HBITMAP>(dib.ReleaseSection()); }

void BlitDIB(const CPixMapDIB& dib, HDC dc)
{
    const PixRect& b = dib.Bounds();
    BlitPart(dib, dc, b.left, b.top, b.Width(), b.Height(), 0, 0);
}

CPixMapDIB* RenderToDIB(const CPixMap& pixmap, const int32_t origin[2], HDC dc, int32_t zoom, PixRect& rect,
                        const uint32_t* pattern, const PixRect* extra, CPixMapDIB* dib)
{
    if (rect.IsEmpty())
        return dib;
    // Owns a newly made bitmap while rendering can still throw. It stays empty when the caller
    // passed one in, so a caller's bitmap is never deleted here.
    std::unique_ptr<CPixMapDIB> made;
    if (!dib) {
        // For example, rect spanning 0 to 10 and extra spanning 5 to 20 horizontally give a bitmap
        // spanning 0 to 20. Without a pattern, extra does not enlarge it.
        PixRect work = rect;
        if (pattern && extra && !extra->IsEmpty())
            work = PixRect{std::min(rect.left, extra->left), std::min(rect.top, extra->top),
                           std::max(rect.right, extra->right), std::max(rect.bottom, extra->bottom)};
        made = NewDIB(work);
        dib = made.get();
    }
    // The background must be in the bitmap before rendering, because the pixmap's colours are
    // composited over it.
    if (!pattern)
        TakeBackground(*dib, dc, rect);
    ::RenderToDIB(pixmap, origin, zoom, rect, pattern, extra, dib);
    // Rendering succeeded, so ownership passes to the caller through the returned pointer. This
    // does nothing when no bitmap was made.
    made.release();
    return dib;
}

void DrawOnDC(const CPixMap& pixmap, const int32_t origin[2], HDC dc, int32_t zoom, const PixRect& rect,
              const uint32_t* pattern, const PixRect* extra)
{
    // RenderToDIB changes the rectangle it is given, so it works on a copy. The blit below uses
    // the changed copy and therefore also covers the area added by extra.
    PixRect work = rect;
    if (work.IsEmpty())
        return;
    // Passing no bitmap makes RenderToDIB create one, which this pointer deletes after the blit.
    std::unique_ptr<CPixMapDIB> dib(RenderToDIB(pixmap, origin, dc, zoom, work, pattern, extra, nullptr));
    if (dib)
        BlitPart(*dib, dc, work.left, work.top, work.Width(), work.Height(), work.left - dib->Bounds().left,
                 work.top - dib->Bounds().top);
}

void DrawOnCDC(const CPixMap& pixmap, const int32_t origin[2], CDrawCanvas& canvas, int32_t zoom, const PixRect& rect,
               const uint32_t* pattern, const PixRect* extra)
{
    DrawOnDC(pixmap, origin, canvas.m_dc, zoom, rect, pattern, extra);
}

void DrawThroughDIB(const CPixMap& pixmap, CDrawCanvas& canvas, const RECT& destination, DWORD rop,
                    const uint32_t* pattern)
{
    const int32_t w = destination.right - destination.left, h = destination.bottom - destination.top;
    if (w <= 0 || h <= 0 || pixmap.IsEmpty())
        return;
    std::unique_ptr<CPixMapDIB> dib = NewDIB(pixmap.Bounds());
    HBITMAP section = DIBSectionOf(*dib);
    // The canvas draws from a bitmap handle, so there is nothing to hand it without a section.
    if (!section)
        return;
    // The copy has to come first, since flattening works on the pixels already in the bitmap.
    dib->CopyPixelsFrom(pixmap, 0, 0);
    dib->FlattenOverPattern(pattern);
    if (w == dib->Width() && h == dib->Height())
        canvas.BlitBitmap(section, destination.left, destination.top, w, h, 0, 0, rop);
    else
        canvas.StretchBitmap(section, destination.left, destination.top, w, h, 0, 0, dib->Width(), dib->Height(),
                             rop);
}

void DrawOnCDCThroughDIB(const CPixMap& pixmap, HDC dc, const PixRect& source, bool flatten,
                         const RECT* destination, const uint32_t* pattern)
{
    if (source.IsEmpty())
        return;
    std::unique_ptr<CPixMapDIB> dib = NewDIB(source);
    // The bitmap's bounds equal the source rectangle, so the pixels keep their coordinates and are
    // copied 1:1.
    dib->BlitRect(pixmap, PixPoint{source.left, source.top}, source, nullptr, kTransferCopy);
    if (flatten)
        dib->FlattenOverPattern(pattern);
    // The destination is not a scaling target: its corner places the copy and its size says how
    // many pixels are taken, so a smaller one cuts the picture off.
    const RECT to = destination ? *destination : RECT{source.left, source.top, source.right, source.bottom};
    BlitPart(*dib, dc, to.left, to.top, to.right - to.left, to.bottom - to.top, 0, 0);
}

// The caller receives the bitmap deselected from any context and has to delete it.
HBITMAP CreatePixMapBitmap(const CPixMap& pixmap)
{
    if (pixmap.IsEmpty())
        return nullptr;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    // Made compatible with the screen, not with the memory context: a new memory context holds a
    // 1-bit bitmap, and a bitmap compatible with it would be monochrome.
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, pixmap.Width(), pixmap.Height());
    if (bitmap) {
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        // An exception must not skip the release of the contexts below. The handler deselects the
        // bitmap before deleting it, and the function then returns null.
        try {
            const RECT to{0, 0, pixmap.Width(), pixmap.Height()};
            DrawOnCDCThroughDIB(pixmap, memory, pixmap.Bounds(), true, &to, nullptr);
        } catch (...) {
            ::SelectObject(memory, old);
            ::DeleteObject(bitmap);
            bitmap = nullptr;
        }
        // The handler has already restored the old bitmap when drawing failed.
        if (bitmap)
            ::SelectObject(memory, old);
    }
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return bitmap;
}

CPixMap* NewPixMapFromBitmap(HBITMAP bitmap, bool force32, bool makeOpaque)
{
    BITMAP info{};
    if (!bitmap || ::GetObjectA(bitmap, int(sizeof info), &info) == 0 || info.bmWidth <= 0 || info.bmHeight <= 0)
        return nullptr;
    const int32_t w = info.bmWidth, h = info.bmHeight;
    // Either flag asks for a 32-bit result, so a 1-bit bitmap keeps its depth only when both are
    // off.
    const bool mono = !force32 && !makeOpaque && info.bmPlanes == 1 && info.bmBitsPixel == 1;
    try {
        // The factors are widened before multiplying: 70000 x 70000 pixels would overflow a 32-bit
        // product.
        std::vector<uint32_t> rows(size_t(w) * size_t(h));
        BITMAPINFO request = TopDownInfo32(w, h);
        HDC memory = ::CreateCompatibleDC(nullptr);
        // GetDIBits converts whatever depth the bitmap has to 32 bits, so 1-bit and colour bitmaps
        // share this path. The bitmap must not be selected into a context during the call.
        const int read = ::GetDIBits(memory, bitmap, 0, UINT(h), rows.data(), &request, DIB_RGB_COLORS);
        ::DeleteDC(memory);
        // The call returns the number of rows read; a partial read counts as failure.
        if (read != h)
            return nullptr;
        auto pixmap = std::make_unique<CPixMap>(PixRect{0, 0, w, h}, 32, nullptr, 0, nullptr, false);
        for (int32_t y = 0; y < h; ++y)
            pixmap->WriteRowRGB(0, y, w, rows.data() + size_t(y) * size_t(w));
        // The device gives no alpha (0 everywhere).
        if (makeOpaque || mono)
            pixmap->MakeOpaque(false);
        if (!mono)
            return pixmap.release();
        // The 1-bit pixmap is filled from the 32-bit one, which is then discarded. In both cases
        // the caller owns the returned pixmap.
        auto bits = std::make_unique<CPixMap>(PixRect{0, 0, w, h}, 1, nullptr, 0, nullptr, false);
        bits->CopyPixelsFrom(*pixmap, 0, 0);
        return bits.release();
    } catch (...) {
        // Running out of memory, like any other exception here, is reported as null.
        return nullptr;
    }
}
