// Device-independent bitmaps: DIB sections and the conversions between
// DIB rows (1, 4, 8, 16, 24 and 32 bits, either row order) and bitmaps.
#include <algorithm>
#include <cstring>

#include "platform/GDI.h"

namespace {

// Converts pixels between packed DIB rows and the 32-bit QImage held by a GdiBitmap. A caller's
// header is first turned into a DibLayout, and the row and pixel helpers then work from that
// layout, passing colours as 0x00RRGGBB. A DIB section has two copies of its pixels, the
// program-visible bits and the image, so GdiPullDib must run before the image is read and
// GdiPushDib after it is changed. Top-down 32-bit sections are the exception: their image lies
// directly on the bits, and both calls return at once.
struct DibLayout
{
    int width = 0;
    int height = 0; // rows, positive
    bool topDown = false;
    int bpp = 0;
    // Bytes from one row to the next, a multiple of 4. It is 64 bits wide so that row offsets are
    // multiplied without int overflow.
    int64_t stride = 0;
    // For 1, 4 and 8 bits this must hold the full 2, 16 or 256 entries before pixels are read,
    // because ReadPixel indexes it directly.
    std::vector<RGBQUAD> colors;
    uint32_t masks[3] = {0, 0, 0}; // 16 and 32 bits with bit fields
    bool fields = false;
};

int CountBits(uint32_t m)
{
    int n = 0;
    // Each pass clears the lowest set bit, so the loop runs once per set bit: 0x7C00 takes 5
    // passes.
    for (; m; m &= m - 1)
        ++n;
    return n;
}

int Shift(uint32_t m)
{
    int s = 0;
    // A zero mask has no lowest set bit, and the loop below would never end on it.
    if (!m)
        return 0;
    while (!(m & 1)) {
        m >>= 1;
        ++s;
    }
    return s;
}

// Checks the header of a DIB; colour tables are read when withColors.
bool ParseDib(const BITMAPINFO* info, DibLayout& out, bool withColors)
{
    if (!info)
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // INT32_MIN is tested before std::abs because its absolute value does not fit in an int. A
    // negative height is valid and marks a top-down DIB; the limit of 0x40000 applies to either
    // side.
    if (h.biSize < 40 || h.biWidth <= 0 || h.biWidth > 0x40000 || h.biHeight == 0 ||
        h.biHeight == INT32_MIN || std::abs(h.biHeight) > 0x40000 || h.biPlanes != 1)
        return false;
    // The layout is filled while checking goes on, so after a false return it may be partly set
    // and must not be used.
    out.width = h.biWidth;
    out.height = std::abs(h.biHeight);
    out.topDown = h.biHeight < 0;
    out.bpp = h.biBitCount;
    if (out.bpp != 1 && out.bpp != 4 && out.bpp != 8 && out.bpp != 16 && out.bpp != 24 && out.bpp != 32)
        return false;
    if (int64_t(out.width) * out.height > (int64_t(1) << 28))
        return false;
    // Rows are rounded up to whole 32-bit units. Ten pixels at 24 bits are 240 bits, (240 + 31) /
    // 32 = 8 units, so 32 bytes.
    out.stride = ((int64_t(out.width) * out.bpp + 31) / 32) * 4;
    const auto* tail = reinterpret_cast<const uint8_t*>(info) + h.biSize;
    if (h.biCompression == BI_BITFIELDS) {
        if (out.bpp != 16 && out.bpp != 32)
            return false;
        std::memcpy(out.masks, tail, sizeof out.masks);
        out.fields = true;
    } else if (h.biCompression != BI_RGB) {
        return false;
    } else if (out.bpp == 16) {
        out.masks[0] = 0x7C00;
        out.masks[1] = 0x03E0;
        out.masks[2] = 0x001F;
        out.fields = true;
    }
    if (out.bpp <= 8 && withColors) {
        // A table shorter than the depth allows is padded with black, so that any index found in
        // the pixels is valid. With 8 bits and biClrUsed of 20, 20 entries are read and 236 added;
        // a larger biClrUsed is cut to the full size.
        const uint32_t full = 1u << out.bpp;
        uint32_t n = h.biClrUsed ? std::min<uint32_t>(h.biClrUsed, full) : full;
        out.colors.resize(n);
        std::memcpy(out.colors.data(), tail, n * sizeof(RGBQUAD));
        out.colors.resize(full, RGBQUAD{0, 0, 0, 0});
    }
    return true;
}

// Finds image row y, counted from the top, in the DIB's memory. Bottom-up DIBs store the last row
// first, so with a height of 4, row 0 lies 3 strides in.
const uint8_t* RowOf(const DibLayout& l, const uint8_t* bits, int y)
{
    return bits + (l.topDown ? y : l.height - 1 - y) * l.stride;
}

uint8_t* RowOf(const DibLayout& l, uint8_t* bits, int y)
{
    return bits + (l.topDown ? y : l.height - 1 - y) * l.stride;
}

// Widens one masked channel to 8 bits so that its full value becomes 255. A 5-bit 31 gives 0xF8,
// then 0xF8 | 0x07 = 0xFF; a 5-bit 16 gives 0x80 | 0x04 = 0x84. Channels wider than 8 bits lose
// their low bits instead.
uint32_t Expand(uint32_t v, uint32_t mask)
{
    if (!mask)
        return 0;
    const int bits = CountBits(mask);
    uint32_t c = (v & mask) >> Shift(mask);
    if (bits >= 8)
        return c >> (bits - 8);
    // Replicate the high bits into the low ones.
    uint32_t r = c << (8 - bits);
    for (int have = bits; have < 8; have += bits)
        r |= r >> bits;
    return r & 0xFF;
}

// Returns pixel x of a row as 0x00RRGGBB with the top byte zero; callers that need an opaque pixel
// add it themselves. Depths up to 8 go through the colour table, the rest are assembled byte by
// byte from little-endian data.
uint32_t ReadPixel(const DibLayout& l, const uint8_t* row, int x)
{
    auto table = [&](unsigned i) {
        const RGBQUAD& q = l.colors[i];
        return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
    };
    switch (l.bpp) {
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it right by 7 - 2 = 5.
    case 1: return table((row[x >> 3] >> (7 - (x & 7))) & 1);
    // Even x takes the high half of the byte, odd x the low half.
    case 4: return table((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
    case 8: return table(row[x]);
    case 16: {
        uint32_t v = row[x * 2] | (uint32_t(row[x * 2 + 1]) << 8);
        return (Expand(v, l.masks[0]) << 16) | (Expand(v, l.masks[1]) << 8) | Expand(v, l.masks[2]);
    }
    case 24: return row[x * 3] | (uint32_t(row[x * 3 + 1]) << 8) | (uint32_t(row[x * 3 + 2]) << 16);
    case 32: {
        uint32_t v = row[x * 4] | (uint32_t(row[x * 4 + 1]) << 8) | (uint32_t(row[x * 4 + 2]) << 16) |
                     (uint32_t(row[x * 4 + 3]) << 24);
        if (!l.fields)
            return v & 0xFFFFFF;
        return (Expand(v, l.masks[0]) << 16) | (Expand(v, l.masks[1]) << 8) | Expand(v, l.masks[2]);
    }
    default: return 0;
    }
}

// Picks the table entry with the smallest squared distance. On a tie the lowest index wins, so a
// colour that appears twice maps to its first entry; an empty table gives 0.
unsigned Nearest(const DibLayout& l, uint32_t rgb)
{
    const int r = int((rgb >> 16) & 0xFF), g = int((rgb >> 8) & 0xFF), b = int(rgb & 0xFF);
    unsigned best = 0;
    int bestD = INT32_MAX;
    for (unsigned i = 0; i < l.colors.size(); ++i) {
        const RGBQUAD& q = l.colors[i];
        int d = (r - q.rgbRed) * (r - q.rgbRed) + (g - q.rgbGreen) * (g - q.rgbGreen) +
                (b - q.rgbBlue) * (b - q.rgbBlue);
        if (d < bestD) {
            bestD = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return best;
}

// The reverse of Expand: 0xFF in the mask 0x7C00 becomes 0xFF >> 3 = 31, then 31 << 10 = 0x7C00.
// For channels of up to 8 bits, packing an expanded value gives back the original, so a pull
// followed by a push keeps it.
uint32_t Pack(uint32_t c8, uint32_t mask)
{
    if (!mask)
        return 0;
    const int bits = CountBits(mask);
    uint32_t c = bits >= 8 ? c8 << (bits - 8) : c8 >> (8 - bits);
    return (c << Shift(mask)) & mask;
}

// Stores one 0x00RRGGBB pixel in the layout's depth. For 32 bits without masks, keepX leaves the
// fourth byte as it was, which GdiPushDib uses to preserve what the program stored there;
// GetDIBits passes false to get zero.
void WritePixel(const DibLayout& l, uint8_t* row, int x, uint32_t rgb, bool keepX)
{
    switch (l.bpp) {
    case 1: {
        uint8_t bit = uint8_t(0x80 >> (x & 7));
        // Only this pixel's bit changes, since the byte is shared with seven neighbours. Nearest
        // returns 0 or 1 here because the table has two entries.
        row[x >> 3] = Nearest(l, rgb) ? (row[x >> 3] | bit) : (row[x >> 3] & ~bit);
        break;
    }
    case 4: {
        unsigned i = Nearest(l, rgb);
        row[x >> 1] = (x & 1) ? uint8_t((row[x >> 1] & 0xF0) | i) : uint8_t((row[x >> 1] & 0x0F) | (i << 4));
        break;
    }
    case 8: row[x] = uint8_t(Nearest(l, rgb)); break;
    case 16: {
        uint32_t v = Pack((rgb >> 16) & 0xFF, l.masks[0]) | Pack((rgb >> 8) & 0xFF, l.masks[1]) |
                     Pack(rgb & 0xFF, l.masks[2]);
        row[x * 2] = uint8_t(v);
        row[x * 2 + 1] = uint8_t(v >> 8);
        break;
    }
    case 24:
        row[x * 3] = uint8_t(rgb);
        row[x * 3 + 1] = uint8_t(rgb >> 8);
        row[x * 3 + 2] = uint8_t(rgb >> 16);
        break;
    case 32:
        if (l.fields) {
            uint32_t v = Pack((rgb >> 16) & 0xFF, l.masks[0]) | Pack((rgb >> 8) & 0xFF, l.masks[1]) |
                         Pack(rgb & 0xFF, l.masks[2]);
            for (int i = 0; i < 4; ++i)
                row[x * 4 + i] = uint8_t(v >> (8 * i));
        } else {
            row[x * 4] = uint8_t(rgb);
            row[x * 4 + 1] = uint8_t(rgb >> 8);
            row[x * 4 + 2] = uint8_t(rgb >> 16);
            if (!keepX)
                row[x * 4 + 3] = 0;
        }
        break;
    default: break;
    }
}

// The colour table GetDIBits reports for a depth.
std::vector<RGBQUAD> StandardColors(int bpp)
{
    std::vector<RGBQUAD> t;
    auto add = [&](int r, int g, int b) { t.push_back(RGBQUAD{BYTE(b), BYTE(g), BYTE(r), 0}); };
    if (bpp == 1) {
        add(0, 0, 0);
        add(255, 255, 255);
    } else if (bpp == 4 || bpp == 8) {
        static const int vga[16][3] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                                       {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                                       {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                                       {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
        for (auto& c : vga)
            add(c[0], c[1], c[2]);
        if (bpp == 8) {
            for (int r = 0; r < 6; ++r)
                for (int g = 0; g < 6; ++g)
                    for (int b = 0; b < 6; ++b)
                        add(r * 51, g * 51, b * 51);
            // The 16 base colours and the 6 x 6 x 6 cube fill 232 entries, so 24 greys remain,
            // from 8 up to 8 + 23 * 10 = 238.
            for (int i = 0; t.size() < 256; ++i)
                add(8 + i * 10, 8 + i * 10, 8 + i * 10);
        }
    }
    return t;
}

// Rebuilds the layout of a DIB section from its stored fields. The 5-5-5 masks can be fixed here
// because CreateDIBSection accepts BI_RGB only, where 16 bits means that format.
DibLayout SectionLayout(const GdiBitmap& b)
{
    DibLayout l;
    l.width = b.image.width();
    l.height = b.image.height();
    l.topDown = b.topDown;
    l.bpp = b.header.biBitCount;
    l.stride = b.stride;
    l.colors = b.colors;
    if (l.bpp == 16) {
        l.masks[0] = 0x7C00;
        l.masks[1] = 0x03E0;
        l.masks[2] = 0x001F;
        l.fields = true;
    }
    return l;
}

} // namespace

// Refreshes the image from the section's bits, which the program may have written through its
// pointer at any time. Device bitmaps and direct sections have nothing to copy.
void GdiPullDib(GdiBitmap& b)
{
    if (!b.dib || b.direct || !b.bits)
        return;
    const DibLayout l = SectionLayout(b);
    for (int y = 0; y < l.height; ++y) {
        const uint8_t* row = RowOf(l, static_cast<const uint8_t*>(b.bits), y);
        auto* dst = reinterpret_cast<uint32_t*>(b.image.scanLine(y));
        for (int x = 0; x < l.width; ++x)
            dst[x] = 0xFF000000 | ReadPixel(l, row, x);
    }
}

// Writes the whole image back to the bits. Pixels that were stale in the image would overwrite
// newer ones, so a partial change needs GdiPullDib first.
void GdiPushDib(GdiBitmap& b)
{
    if (!b.dib || b.direct || !b.bits)
        return;
    const DibLayout l = SectionLayout(b);
    for (int y = 0; y < l.height; ++y) {
        uint8_t* row = RowOf(l, b.bits, y);
        const auto* src = reinterpret_cast<const uint32_t*>(b.image.constScanLine(y));
        for (int x = 0; x < l.width; ++x)
            WritePixel(l, row, x, src[x] & 0xFFFFFF, true);
    }
}

BITMAPINFO TopDownInfo32(int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = 40;
    info.bmiHeader.biWidth = width;
    // The negative height asks for a top-down DIB; with 32 bits, CreateDIBSection then puts the
    // image straight on the bits.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD)
{
    // Cleared before any check, so the caller sees null on every failure.
    if (bits)
        *bits = nullptr;
    DibLayout l;
    if (section || usage != DIB_RGB_COLORS || !ParseDib(info, l, true) ||
        info->bmiHeader.biCompression != BI_RGB)
        return nullptr;
    auto b = std::make_shared<GdiBitmap>();
    b->dib = true;
    b->bitsPixel = l.bpp;
    b->topDown = l.topDown;
    b->stride = int(l.stride);
    b->bitsSize = size_t(l.stride * l.height);
    // The buffer starts zeroed and belongs to the GdiBitmap, whose destructor frees it. The
    // pointer handed to the caller lives only as long as that object.
    b->bits = new (std::nothrow) uint8_t[b->bitsSize]();
    if (!b->bits)
        return nullptr;
    b->header = info->bmiHeader;
    b->header.biSize = 40;
    b->header.biSizeImage = DWORD(b->bitsSize);
    b->colors = l.colors;
    // This layout matches Format_RGB32 row for row, so the image can use the buffer itself and no
    // pull or push is needed.
    if (l.bpp == 32 && l.topDown) {
        b->direct = true;
        b->image = QImage(b->bits, l.width, l.height, int(l.stride), QImage::Format_RGB32);
    } else {
        b->image = QImage(l.width, l.height, QImage::Format_RGB32);
        if (b->image.isNull())
            return nullptr;
        GdiPullDib(*b);
    }
    // The registry's reference is what keeps the bitmap alive once the local pointer is gone.
    GdiRegister(b);
    if (bits)
        *bits = b->bits;
    return b.get();
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT usage)
{
    auto b = GdiLookupAs<GdiBitmap>(bitmap, OBJ_BITMAP);
    if (!b || !info || usage != DIB_RGB_COLORS || info->bmiHeader.biSize < 40)
        return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    const int bw = b->image.width(), bh = b->image.height();
    if (h.biBitCount == 0) {
        // Only the bitmap's format is asked for.
        h.biWidth = bw;
        h.biHeight = bh;
        h.biPlanes = 1;
        h.biBitCount = WORD(b->bitsPixel == 1 ? 1 : (b->dib ? b->bitsPixel : 32));
        h.biCompression = BI_RGB;
        h.biSizeImage = DWORD(((int64_t(bw) * h.biBitCount + 31) / 32) * 4 * bh);
        h.biClrUsed = 0;
        h.biClrImportant = 0;
        return 1;
    }
    DibLayout l;
    if (!ParseDib(info, l, false))
        return 0;
    // The table returned must be the one WritePixel matches against, or the indices would mean
    // other colours. A section of the same depth supplies its own; otherwise the standard table is
    // used.
    if (l.bpp <= 8) {
        l.colors = (b->dib && b->bitsPixel == l.bpp) ? b->colors : StandardColors(l.bpp);
        if (!b->dib && b->IsMono() && l.bpp == 1)
            l.colors = StandardColors(1);
        RGBQUAD* table = info->bmiColors;
        for (size_t i = 0; i < l.colors.size(); ++i)
            table[i] = l.colors[i];
        h.biClrUsed = 0;
    }
    h.biSizeImage = DWORD(l.stride * l.height);
    // Without a buffer the call still fills in the colour table and biSizeImage, and returns the
    // row count of the caller's header.
    if (!bits)
        return l.height;
    if (b->dib)
        GdiPullDib(*b);
    // Scan lines count from the bottom of a bottom-up DIB, from the top of a
    // top-down one; row y of the DIB image shows row y of the bitmap.
    int copied = 0;
    auto* out = static_cast<uint8_t*>(bits);
    for (UINT i = 0; i < lines; ++i) {
        const int64_t scan = int64_t(start) + i;
        if (scan >= l.height)
            break;
        const int y = l.topDown ? int(scan) : l.height - 1 - int(scan);
        uint8_t* row = out + int64_t(i) * l.stride;
        // Clearing first gives zero to the padding and to whatever the bitmap does not cover, when
        // the header describes a larger picture than the bitmap. Such rows still count as copied.
        std::memset(row, 0, size_t(l.stride));
        if (y < bh) {
            const auto* src = reinterpret_cast<const uint32_t*>(b->image.constScanLine(y));
            for (int x = 0; x < std::min(l.width, bw); ++x)
                WritePixel(l, row, x, src[x] & 0xFFFFFF, false);
        }
        ++copied;
    }
    return copied;
}

// Rows of a DIB given as scan lines start.. of lines rows: image row of
// scan line s.
static bool ScanToRow(const DibLayout& l, int64_t scan, int& y)
{
    // On false, y is left unset, so callers must stop or skip.
    if (scan < 0 || scan >= l.height)
        return false;
    y = l.topDown ? int(scan) : l.height - 1 - int(scan);
    return true;
}

int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    auto b = GdiLookupAs<GdiBitmap>(bitmap, OBJ_BITMAP);
    DibLayout l;
    if (!b || !bits || usage != DIB_RGB_COLORS || !ParseDib(info, l, true))
        return 0;
    const int bw = b->image.width(), bh = b->image.height();
    // GdiPushDib below rewrites the entire section, so rows this call does not touch must be
    // current in the image first.
    if (b->dib)
        GdiPullDib(*b);
    const auto* in = static_cast<const uint8_t*>(bits);
    int copied = 0;
    for (UINT i = 0; i < lines; ++i) {
        int y;
        if (!ScanToRow(l, int64_t(start) + i, y))
            break;
        const uint8_t* row = in + int64_t(i) * l.stride;
        if (y < bh) {
            auto* dst = reinterpret_cast<uint32_t*>(b->image.scanLine(y));
            for (int x = 0; x < std::min(l.width, bw); ++x) {
                uint32_t p = ReadPixel(l, row, x);
                if (b->IsMono())
                    p = GdiMonoOf(p);
                // A section keeps the top byte its pixel already had; a device bitmap's pixels are
                // made opaque.
                dst[x] = (b->dib ? (dst[x] & 0xFF000000) : 0xFF000000) | p;
            }
        }
        ++copied;
    }
    if (b->dib)
        GdiPushDib(*b);
    return copied;
}

int SetDIBitsToDevice(HDC h, int x, int y, DWORD width, DWORD height, int srcX, int srcY,
                      UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    GdiDC* dc = GdiValidDC(h);
    DibLayout l;
    GdiTarget t;
    if (!dc || !bits || usage != DIB_RGB_COLORS || !ParseDib(info, l, true) || !GdiBegin(dc, t))
        return 0;
    if (width > 0x40000 || height > 0x40000)
        return 0;
    const auto* in = static_cast<const uint8_t*>(bits);
    // The given rows hold scan lines startScan .. startScan + lines - 1.
    // Source point (srcX, srcY) counts from the DIB's bottom-left corner for
    // bottom-up DIBs and from its top-left corner for top-down ones.
    const QPoint d = GdiToDevice(*dc, x, y);
    // The bounding box of the clip rectangles limits both loops. With clip rows 50 to 99, a
    // destination y of 40 and a height of 100, j runs from 10 to 59. An empty clip list gives no
    // passes.
    QRect reach;
    for (const QRect& c : t.clip)
        reach |= c;
    const int jFrom = std::max(0, reach.top() - d.y()), jTo = std::min(int(height), reach.bottom() + 1 - d.y());
    const int iFrom = std::max(0, reach.left() - d.x()), iTo = std::min(int(width), reach.right() + 1 - d.x());
    int drawn = 0;
    for (int j = jFrom; j < jTo; ++j) {
        int64_t scan;
        if (l.topDown)
            scan = int64_t(srcY) + j;
        else
            scan = int64_t(srcY) + int(height) - 1 - j;
        if (scan < startScan || scan >= int64_t(startScan) + lines || scan >= l.height)
            continue;
        // The buffer begins at scan line startScan, not at the DIB's first line.
        const uint8_t* row = in + (scan - startScan) * l.stride;
        const int dy = d.y() + j;
        for (int i = iFrom; i < iTo; ++i) {
            const int sx = srcX + i;
            if (sx < 0 || sx >= l.width)
                continue;
            const int dx = d.x() + i;
            // The box may span gaps between clip rectangles, so each pixel is still tested.
            if (!t.Contains(dx, dy))
                continue;
            uint32_t p = ReadPixel(l, row, sx);
            t.Put(dx, dy, t.mono ? GdiMonoOf(p) : p);
        }
        ++drawn;
    }
    GdiEnd(dc, t);
    return int(std::min<UINT>(lines, UINT(l.height)));
}

int StretchDIBits(HDC h, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                  int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    DibLayout l;
    if (!GdiValidDC(h) || !bits || usage != DIB_RGB_COLORS || !ParseDib(info, l, true))
        return 0;
    // Through a temporary DIB section and a memory context.
    BITMAPINFO* copy = nullptr;
    std::vector<uint8_t> infoBytes(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD) + 12);
    copy = reinterpret_cast<BITMAPINFO*>(infoBytes.data());
    copy->bmiHeader = info->bmiHeader;
    copy->bmiHeader.biSize = 40;
    // Top-down 32-bit is the direct layout, so pixels written to the image below are the section's
    // bits and need no push.
    copy->bmiHeader.biHeight = -l.height;
    copy->bmiHeader.biBitCount = 32;
    copy->bmiHeader.biCompression = BI_RGB;
    copy->bmiHeader.biClrUsed = 0;
    void* dst = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, copy, DIB_RGB_COLORS, &dst, nullptr, 0);
    if (!section)
        return 0;
    auto b = GdiLookupAs<GdiBitmap>(section, OBJ_BITMAP);
    for (int yy = 0; yy < l.height; ++yy) {
        const uint8_t* row = RowOf(l, static_cast<const uint8_t*>(bits), yy);
        auto* out = reinterpret_cast<uint32_t*>(b->image.scanLine(yy));
        for (int xx = 0; xx < l.width; ++xx)
            out[xx] = ReadPixel(l, row, xx);
    }
    HDC mem = CreateCompatibleDC(h);
    HGDIOBJ old = SelectObject(mem, section);
    // Source y counts from the bottom of a bottom-up DIB.
    int sy = l.topDown ? srcY : l.height - srcY - srcHeight;
    BOOL ok = StretchBlt(h, x, y, width, height, mem, srcX, sy, srcWidth, srcHeight, rop);
    // The section is deselected before the context and the section are deleted.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(section);
    return ok ? std::abs(srcHeight) : 0;
}
