// Blits and raster operations: BitBlt, StretchBlt, PatBlt, rectangle and
// region fills, single pixels.
#include <algorithm>
#include <cstdlib>

#include "platform/GDI.h"

// Paints and copies pixels for the GDI drawing calls by combining brush, source and destination
// colours one pixel at a time. An entry point resolves its handles, has GdiBegin fill a GdiTarget
// with the image and its clip rectangles, turns logical coordinates into device ones, draws, and
// finishes with GdiEnd once pixels may have changed. Brush-only work goes through GdiPatFill;
// copies that need a source go through Blit, which BitBlt and StretchBlt share. Both split the
// 8-bit raster code into its pattern and source dependence and evaluate it with GdiRop3.
uint32_t GdiRop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d)
{
    switch (code) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    case 0xCC: return s & 0xFFFFFF;
    case 0xF0: return p & 0xFFFFFF;
    case 0x55: return ~d & 0xFFFFFF;
    case 0x33: return ~s & 0xFFFFFF;
    case 0x66: return (s ^ d) & 0xFFFFFF;
    case 0x88: return s & d & 0xFFFFFF;
    case 0xEE: return (s | d) & 0xFFFFFF;
    case 0x5A: return (p ^ d) & 0xFFFFFF;
    default: break;
    }
    // Bit i of the code is the result for one input combination: i holds pattern, source and
    // destination as bits 2, 1 and 0. ORing the selected terms evaluates 24 pixel bits at once.
    // Code 0xB8 has bits 3, 4, 5 and 7 set, so it gives d where s is 1 and p where s is 0.
    uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (code & (1u << i))
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r & 0xFFFFFF;
}

// Works like GdiRop3 with two inputs: mode minus 1 is a four-entry truth table indexed by pen (bit
// 1) and destination (bit 0). Mode 7 gives table 0110, an XOR; mode 13 gives 1100, the pen alone.
uint32_t GdiRop2(int mode, uint32_t pen, uint32_t d)
{
    const unsigned table = unsigned(mode - 1) & 0xF;
    uint32_t r = 0;
    for (int i = 0; i < 4; ++i)
        if (table & (1u << i))
            r |= ((i & 2) ? pen : ~pen) & ((i & 1) ? d : ~d);
    return r & 0xFFFFFF;
}

// Thresholds the channel sum at just over half of its maximum of 765, so grey 127 (sum 381) turns
// black and grey 128 (sum 384) turns white.
uint32_t GdiMonoOf(uint32_t rgb)
{
    const uint32_t sum = ((rgb >> 16) & 0xFF) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF);
    return sum >= 383 ? 0xFFFFFF : 0;
}

// Remainder that stays in 0 to m - 1 for negative a, where % would give a negative index: Mod(-3,
// 8) is 5. This keeps brush tiles continuous to the left of and above the brush origin. m must be
// positive.
static int Mod(int a, int m)
{
    int r = a % m;
    return r < 0 ? r + m : r;
}

// Finds the brush colour at a device pixel. A false result means the destination pixel must be
// left alone, and out is then not written; callers have to skip the pixel rather than paint a
// default.
bool GdiBrushPixel(const GdiDC& dc, const GdiBrush& brush, bool mono, int x, int y, uint32_t& out)
{
    auto finish = [&](uint32_t rgb) {
        out = mono ? GdiMonoOf(rgb) : rgb;
        return true;
    };
    switch (brush.style) {
    case BS_SOLID: return finish(GdiPixel(brush.color));
    case BS_HATCHED: {
        // The 8 by 8 hatch cell is anchored at the brush origin, not at the filled shape, so
        // neighbouring fills line up.
        const int px = Mod(x - dc.s.brushOrg.x(), 8), py = Mod(y - dc.s.brushOrg.y(), 8);
        bool on = false;
        switch (brush.hatch) {
        case HS_HORIZONTAL: on = py == 0; break;
        case HS_VERTICAL: on = px == 0; break;
        case HS_FDIAGONAL: on = px == py; break;
        case HS_BDIAGONAL: on = px + py == 7; break;
        case HS_CROSS: on = px == 0 || py == 0; break;
        case HS_DIAGCROSS: on = px == py || px + py == 7; break;
        default: break;
        }
        if (on)
            return finish(GdiPixel(brush.color));
        // Gaps between hatch lines take the background colour only in OPAQUE mode; otherwise the
        // destination shows through.
        if (dc.s.bkMode == OPAQUE)
            return finish(GdiPixel(dc.s.bk));
        return false;
    }
    case BS_PATTERN:
    case BS_DIBPATTERN: {
        if (brush.pattern.isNull())
            return false;
        const int px = Mod(x - dc.s.brushOrg.x(), brush.pattern.width());
        const int py = Mod(y - dc.s.brushOrg.y(), brush.pattern.height());
        uint32_t p = reinterpret_cast<const uint32_t*>(brush.pattern.constScanLine(py))[px] & 0xFFFFFF;
        // A monochrome pattern carries no colours of its own: zero pixels take the context's text
        // colour and the others its background, looked up at drawing time, so changing those
        // colours recolours the same brush.
        if (brush.monoPattern) {
            if (mono)
                return finish(p ? GdiMonoOf(GdiPixel(dc.s.bk)) : GdiMonoOf(GdiPixel(dc.s.text)));
            return finish(p ? GdiPixel(dc.s.bk) : GdiPixel(dc.s.text));
        }
        return finish(p);
    }
    default: return false;
    }
}

// The high nibble holds the results for pattern bit 1 and the low nibble those for 0; equal
// nibbles mean the pattern has no effect. 0xCC has equal nibbles, 0xF0 does not.
static bool UsesPattern(uint8_t rop)
{
    return ((rop >> 4) & 0xF) != (rop & 0xF);
}

// Shifting by 2 lines up the results for source bit 1 with those for source bit 0. For 0x5A both
// sides give 0x12, so no source is needed; for 0xCC they give 0x33 and 0.
static bool UsesSource(uint8_t rop)
{
    return ((rop >> 2) & 0x33) != (rop & 0x33);
}

// The truth table sits in bits 16 to 23 of the raster operation; SRCCOPY, 0x00CC0020, yields 0xCC.
static uint8_t RopCode(DWORD rop)
{
    return uint8_t((rop >> 16) & 0xFF);
}

// Fills a device rectangle, cut to each clip rectangle in turn. The source is passed as 0, so the
// code must be one that ignores it. The brush may be null when the code ignores the pattern too;
// if it needs one, a null brush paints nothing. Calling GdiEnd is left to the caller, so several
// fills can share one target.
void GdiPatFill(GdiDC* dc, GdiTarget& t, const QRect& device, const GdiBrush* brush, uint8_t rop)
{
    const bool pattern = UsesPattern(rop);
    // A solid brush has one colour everywhere.
    uint32_t solid = 0;
    // With no pattern or a solid brush the colour does not depend on position, so it is fetched
    // once at (0, 0) instead of for each pixel.
    const bool uniform = !pattern || (brush && brush->style == BS_SOLID && GdiBrushPixel(*dc, *brush, t.mono, 0, 0, solid));
    for (const QRect& c : t.clip) {
        QRect r = c & device;
        if (r.isEmpty())
            continue;
        if (uniform) {
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    t.Put(x, y, GdiRop3(rop, solid, 0, t.Get(x, y)));
            continue;
        }
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                uint32_t p = 0;
                if (pattern && (!brush || !GdiBrushPixel(*dc, *brush, t.mono, x, y, p)))
                    continue;
                t.Put(x, y, GdiRop3(rop, p, 0, t.Get(x, y)));
            }
    }
}

// Device rectangle from a logical origin and a size that may be negative.
static QRect DeviceRect(const GdiDC& dc, int x, int y, int width, int height)
{
    // A negative size extends back from the origin and leaves the origin's own column out: x 10
    // with width -4 covers 6 to 9. Blit has its own rule for this.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    if (width == 0 || height == 0)
        return QRect();
    // Only the origin is converted, because the mapping is a pure shift and sizes are the same in
    // both systems.
    QPoint d = GdiToDevice(dc, x, y);
    return QRect(d.x(), d.y(), width, height);
}

static QRect DeviceRectOf(const GdiDC& dc, const RECT& r)
{
    // Reversed edges make an empty rectangle here; they are not swapped, and DeviceRect therefore
    // never sees a negative size from this path.
    if (r.right <= r.left || r.bottom <= r.top)
        return QRect();
    return DeviceRect(dc, r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// A brush handle, or a system colour index + 1 given in its place.
static std::shared_ptr<GdiBrush> BrushOf(HBRUSH brush)
{
    // Win32 callers may pass a colour index plus 1 cast to a handle, so value 6 means index 5. The
    // returned shared pointer must be kept while the raw brush is in use.
    const auto v = reinterpret_cast<uintptr_t>(brush);
    if (v >= 1 && v <= 31)
        return GdiLookupAs<GdiBrush>(GetSysColorBrush(int(v - 1)), OBJ_BRUSH);
    return GdiLookupAs<GdiBrush>(brush, OBJ_BRUSH);
}

BOOL PatBlt(HDC h, int x, int y, int width, int height, DWORD rop)
{
    GdiDC* dc = GdiValidDC(h);
    GdiTarget t;
    if (!dc || !GdiBegin(dc, t))
        return FALSE;
    const uint8_t code = RopCode(rop);
    // GdiPatFill has no source pixels to offer, so codes that depend on one are refused before
    // anything is drawn.
    if (UsesSource(code))
        return FALSE;
    GdiPatFill(dc, t, DeviceRect(*dc, x, y, width, height), dc->s.brush.get(), code);
    GdiEnd(dc, t);
    return TRUE;
}

namespace {

// Reads source pixels converted for the destination's kind.
struct SourceReader
{
    const QImage* image = nullptr;
    bool mono = false;
    uint32_t srcBk = 0xFFFFFF; // source context background: colour to mono
    uint32_t dstText = 0, dstBk = 0xFFFFFF; // destination colours: mono to colour
    bool dstMono = false;
    // When both sides are of the same kind the pixel passes unchanged. Mono to colour maps zero to
    // the destination's text colour and the rest to its background; colour to mono makes pixels
    // equal to the source background white and others black. The coordinates must lie inside the
    // image, which Blit ensures.
    uint32_t Read(int x, int y) const
    {
        uint32_t p = reinterpret_cast<const uint32_t*>(image->constScanLine(y))[x] & 0xFFFFFF;
        if (mono && !dstMono)
            return p ? dstBk : dstText;
        if (!mono && dstMono)
            return p == srcBk ? 0xFFFFFF : 0;
        return p;
    }
};

} // namespace

static BOOL Blit(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                 int srcWidth, int srcHeight, DWORD rop)
{
    GdiDC* dc = GdiValidDC(dest);
    GdiTarget t;
    if (!dc || !GdiBegin(dc, t))
        return FALSE;
    const uint8_t code = RopCode(rop);
    // Codes that ignore the source are handled before src is looked at, so operations such as
    // BLACKNESS work with a null source context.
    if (!UsesSource(code)) {
        GdiPatFill(dc, t, DeviceRect(*dc, x, y, width, height), dc->s.brush.get(), code);
        GdiEnd(dc, t);
        return TRUE;
    }
    GdiDC* sdc = GdiValidDC(src);
    GdiTarget st;
    if (!sdc || !GdiBegin(sdc, st))
        return FALSE;
    // Besides having nothing to draw, a zero extent would make span divide by zero.
    if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0)
        return TRUE;
    // Only differing signs mirror; two negative extents cancel out.
    const bool mirrorX = (width < 0) != (srcWidth < 0);
    const bool mirrorY = (height < 0) != (srcHeight < 0);
    // A negative extent mirrors: the pixels run from the given edge
    // backwards, the edge included.
    auto mirrored = [](const GdiDC& c, int px, int py, int w, int h) {
        // The extra 1 keeps the given edge inside: px 10 with w -4 covers 7 to 10.
        if (w < 0)
            px += w + 1;
        if (h < 0)
            py += h + 1;
        QPoint d = GdiToDevice(c, px, py);
        return QRect(d.x(), d.y(), std::abs(w), std::abs(h));
    };
    QRect drect = mirrored(*dc, x, y, width, height);
    QRect srect = mirrored(*sdc, srcX, srcY, srcWidth, srcHeight);
    const int sw = srect.width(), sh = srect.height(), dw = drect.width(), dh = drect.height();

    SourceReader reader;
    // A blit within one image reads from a copy.
    QImage copy;
    // Source and destination may overlap, as in scrolling, and writing in place would overwrite
    // pixels that are still to be read. The copy is declared outside this block because the reader
    // points to it throughout the drawing loops.
    if (st.image == t.image || (st.bitmap && st.bitmap == t.bitmap)) {
        copy = st.image->copy();
        reader.image = &copy;
    } else {
        reader.image = st.image;
    }
    reader.mono = st.mono;
    reader.srcBk = GdiPixel(sdc->s.bk);
    reader.dstMono = t.mono;
    reader.dstText = GdiPixel(dc->s.text);
    reader.dstBk = GdiPixel(dc->s.bk);
    const QRect sbounds = reader.image->rect();

    // Source span of destination column i (or row): [lo, hi).
    auto span = [](int i, int d, int s, bool mirror, int& lo, int& hi) {
        int k = mirror ? d - 1 - i : i;
        // Equal sizes map one to one. Shrinking 5 pixels to 2 gives the spans [0, 2) and [2, 5),
        // never an empty one. Growing samples at pixel centres, so 2 pixels spread over 5 read 0,
        // 0, 1, 1, 1. The 64-bit products avoid overflow for large extents.
        if (s == d) {
            lo = k;
            hi = k + 1;
        } else if (s > d) {
            lo = int(int64_t(k) * s / d);
            hi = std::max(lo + 1, int(int64_t(k + 1) * s / d));
        } else {
            lo = int((int64_t(2 * k + 1) * s) / (2 * int64_t(d)));
            hi = lo + 1;
        }
    };
    const int mode = dc->s.stretchMode;
    // Merging matters only when an axis shrinks and the mode asks for it; other cases read the
    // first pixel of each span.
    const bool combine = (sw > dw || sh > dh) && (mode == BLACKONWHITE || mode == WHITEONBLACK);
    const bool pattern = UsesPattern(code);
    const GdiBrush* brush = dc->s.brush.get();
    bool changed = false;
    for (const QRect& c : t.clip) {
        QRect r = c & drect;
        if (r.isEmpty())
            continue;
        if (sw == dw && sh == dh && !mirrorX && !mirrorY && !pattern) {
            // One source pixel per destination pixel.
            const int ox = srect.left() - drect.left(), oy = srect.top() - drect.top();
            // The source bounds are moved into destination coordinates, so one intersection rules
            // out both clipped pixels and reads beyond the source.
            const QRect from = r.intersected(sbounds.translated(-ox, -oy));
            for (int dy = from.top(); dy <= from.bottom(); ++dy)
                for (int dx = from.left(); dx <= from.right(); ++dx)
                    t.Put(dx, dy, GdiRop3(code, 0, reader.Read(dx + ox, dy + oy), t.Get(dx, dy)));
            changed = changed || !from.isEmpty();
            continue;
        }
        for (int dy = r.top(); dy <= r.bottom(); ++dy) {
            int ylo, yhi;
            span(dy - drect.top(), dh, sh, mirrorY, ylo, yhi);
            for (int dx = r.left(); dx <= r.right(); ++dx) {
                int xlo, xhi;
                span(dx - drect.left(), dw, sw, mirrorX, xlo, xhi);
                uint32_t s = 0;
                bool any = false;
                if (!combine) {
                    xhi = xlo + 1;
                    // ylo and yhi carry over from column to column within a row, so the minimum is
                    // needed to keep a row that was clamped to nothing empty. With srect.top() at
                    // -3 and source row 0, the first column leaves ylo 3 and yhi 1; plain ylo + 1
                    // would make the next column read row 3.
                    yhi = std::min(yhi, ylo + 1);
                }
                // Only source pixels inside the source image count.
                ylo = std::max(ylo, -srect.top());
                yhi = int(std::min<int64_t>(yhi, int64_t(sbounds.height()) - srect.top()));
                xlo = std::max(xlo, -srect.left());
                xhi = int(std::min<int64_t>(xhi, int64_t(sbounds.width()) - srect.left()));
                for (int sy = ylo; sy < yhi; ++sy)
                    for (int sx = xlo; sx < xhi; ++sx) {
                        const int px = srect.left() + sx, py = srect.top() + sy;
                        if (!sbounds.contains(px, py))
                            continue;
                        uint32_t v = reader.Read(px, py);
                        if (!any)
                            s = v;
                        else
                            s = mode == BLACKONWHITE ? (s & v) : (s | v);
                        any = true;
                    }
                // No source pixel was available here, so the destination keeps its value.
                if (!any)
                    continue;
                uint32_t p = 0;
                if (pattern && (!brush || !GdiBrushPixel(*dc, *brush, t.mono, dx, dy, p)))
                    continue;
                t.Put(dx, dy, GdiRop3(code, p, s, t.Get(dx, dy)));
                changed = true;
            }
        }
    }
    // If no pixel was written, GdiEnd skips the write-back and the window notification.
    GdiEnd(dc, t, changed);
    return TRUE;
}

// Passing the same extents for both sides means no scaling, and their equal signs mean no
// mirroring.
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop)
{
    return Blit(dest, x, y, width, height, src, srcX, srcY, width, height, rop);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop)
{
    return Blit(dest, x, y, width, height, src, srcX, srcY, srcWidth, srcHeight, rop);
}

static int FillWith(HDC h, const QRect& device, const GdiBrush* brush, uint8_t rop)
{
    GdiDC* dc = GdiValidDC(h);
    GdiTarget t;
    if (!dc || !GdiBegin(dc, t))
        return 0;
    GdiPatFill(dc, t, device, brush, rop);
    GdiEnd(dc, t);
    return 1;
}

int FillRect(HDC h, const RECT* rect, HBRUSH brush)
{
    GdiDC* dc = GdiValidDC(h);
    auto b = BrushOf(brush);
    if (!dc || !rect || !b)
        return 0;
    // b stays in scope through the call and keeps the brush alive behind the raw pointer.
    return FillWith(h, DeviceRectOf(*dc, *rect), b.get(), RopCode(PATCOPY));
}

int FrameRect(HDC h, const RECT* rect, HBRUSH brush)
{
    GdiDC* dc = GdiValidDC(h);
    auto b = BrushOf(brush);
    GdiTarget t;
    if (!dc || !rect || !b || !GdiBegin(dc, t))
        return 0;
    QRect r = DeviceRectOf(*dc, *rect);
    if (r.isEmpty())
        return 1;
    const uint8_t rop = RopCode(PATCOPY);
    // QRect's right and bottom are the last pixels inside, so the strips lie within the rectangle.
    // The corners are painted twice, which does no harm because PATCOPY ignores the destination.
    GdiPatFill(dc, t, QRect(r.left(), r.top(), r.width(), 1), b.get(), rop);
    GdiPatFill(dc, t, QRect(r.left(), r.bottom(), r.width(), 1), b.get(), rop);
    GdiPatFill(dc, t, QRect(r.left(), r.top(), 1, r.height()), b.get(), rop);
    GdiPatFill(dc, t, QRect(r.right(), r.top(), 1, r.height()), b.get(), rop);
    GdiEnd(dc, t);
    return 1;
}

BOOL InvertRect(HDC h, const RECT* rect)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc || !rect)
        return FALSE;
    // DSTINVERT uses neither pattern nor source, so the null brush is never read.
    return FillWith(h, DeviceRectOf(*dc, *rect), nullptr, RopCode(DSTINVERT));
}

BOOL DrawFocusRect(HDC h, const RECT* rect)
{
    GdiDC* dc = GdiValidDC(h);
    GdiTarget t;
    if (!dc || !rect || !GdiBegin(dc, t))
        return FALSE;
    QRect r = DeviceRectOf(*dc, *rect);
    if (r.isEmpty())
        return TRUE;
    // Every other pixel of the frame, inverted: drawing it twice removes it.
    auto dot = [&](int x, int y) {
        // The parity comes from device coordinates, so the same rectangle hits the same dots on
        // the second call.
        if (((x + y) & 1) == 0 && t.Contains(x, y))
            t.Put(x, y, ~t.Get(x, y));
    };
    // Limits the loops to the image, however large the rectangle is.
    const QRect visit = r & t.image->rect();
    if (visit.isEmpty())
        return TRUE;
    for (int x = visit.left(); x <= visit.right(); ++x) {
        dot(x, r.top());
        // In a frame one pixel high both edges are the same row, and a second inversion would undo
        // the first. The column check below does the same for width.
        if (r.bottom() != r.top())
            dot(x, r.bottom());
    }
    // The top and bottom rows already covered the corners, so the sides run strictly between them.
    for (int y = std::max(r.top() + 1, visit.top()); y < std::min(r.bottom(), visit.bottom() + 1); ++y) {
        dot(r.left(), y);
        if (r.right() != r.left())
            dot(r.right(), y);
    }
    GdiEnd(dc, t);
    return TRUE;
}

// Applies the same shift as GdiToDevice. Regions to be filled are in logical coordinates, unlike
// clip regions, which are stored in device ones.
static QRegion DeviceRegion(const GdiDC& dc, const GdiRgn& rgn)
{
    return rgn.region.translated(dc.s.vpOrg - dc.s.winOrg);
}

static BOOL FillRegion(HDC h, HRGN rgn, const GdiBrush* brush, uint8_t rop)
{
    GdiDC* dc = GdiValidDC(h);
    auto r = GdiLookupAs<GdiRgn>(rgn, OBJ_REGION);
    GdiTarget t;
    if (!dc || !r || !GdiBegin(dc, t))
        return FALSE;
    // A QRegion's rectangles do not overlap, so inverting touches each pixel once.
    for (const QRect& q : DeviceRegion(*dc, *r))
        GdiPatFill(dc, t, q, brush, rop);
    GdiEnd(dc, t);
    return TRUE;
}

BOOL FillRgn(HDC h, HRGN rgn, HBRUSH brush)
{
    auto b = BrushOf(brush);
    return b ? FillRegion(h, rgn, b.get(), RopCode(PATCOPY)) : FALSE;
}

BOOL PaintRgn(HDC h, HRGN rgn)
{
    GdiDC* dc = GdiValidDC(h);
    return dc ? FillRegion(h, rgn, dc->s.brush.get(), RopCode(PATCOPY)) : FALSE;
}

BOOL InvertRgn(HDC h, HRGN rgn)
{
    return FillRegion(h, rgn, nullptr, RopCode(DSTINVERT));
}

BOOL FrameRgn(HDC h, HRGN rgn, HBRUSH brush, int width, int height)
{
    GdiDC* dc = GdiValidDC(h);
    auto r = GdiLookupAs<GdiRgn>(rgn, OBJ_REGION);
    auto b = BrushOf(brush);
    GdiTarget t;
    if (!dc || !r || !b || width < 0 || height < 0 || !GdiBegin(dc, t))
        return FALSE;
    // A pixel is interior if the region also covers the points width to its left and right and
    // height above and below. For a 10 by 10 square with width 2 and height 1 the interior is
    // columns 2 to 7 and rows 1 to 8, and the rest is the frame. With both at 0 nothing is
    // painted.
    const QRegion reg = DeviceRegion(*dc, *r);
    QRegion inner = reg;
    inner &= reg.translated(width, 0);
    inner &= reg.translated(-width, 0);
    inner &= reg.translated(0, height);
    inner &= reg.translated(0, -height);
    for (const QRect& q : reg.subtracted(inner))
        GdiPatFill(dc, t, q, b.get(), RopCode(PATCOPY));
    GdiEnd(dc, t);
    return TRUE;
}

BOOL DrawEdge(HDC h, RECT* rect, UINT edge, UINT flags)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc || !rect)
        return FALSE;
    RECT r = *rect;
    auto line = [&](int l, int t, int w, int hgt, int color) {
        RECT q{l, t, l + w, t + hgt};
        FillRect(h, &q, GetSysColorBrush(color));
    };
    // Outer then inner ring: (top-left colour, bottom-right colour).
    struct Ring
    {
        UINT raised, sunken;
        int raisedTL, raisedBR, sunkenTL, sunkenBR;
    };
    const Ring rings[2] = {
        {BDR_RAISEDOUTER, BDR_SUNKENOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT},
        {BDR_RAISEDINNER, BDR_SUNKENINNER, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT},
    };
    for (const Ring& ring : rings) {
        // A value of -1 marks a ring that was not asked for; it is skipped and takes no space. If
        // both the raised and sunken flags of a ring are set, raised wins.
        int tl = -1, br = -1;
        if (edge & ring.raised) {
            tl = ring.raisedTL;
            br = ring.raisedBR;
        } else if (edge & ring.sunken) {
            tl = ring.sunkenTL;
            br = ring.sunkenBR;
        }
        if (tl < 0)
            continue;
        if (flags & BF_FLAT) {
            tl = br = (&ring == &rings[0]) ? COLOR_BTNSHADOW : COLOR_BTNFACE;
        }
        // Tested after BF_FLAT so that mono overrides the flat colours.
        if (flags & BF_MONO)
            tl = br = COLOR_WINDOWFRAME;
        const int w = r.right - r.left, hgt = r.bottom - r.top;
        if (w <= 0 || hgt <= 0)
            break;
        if (flags & BF_TOP)
            line(r.left, r.top, w, 1, tl);
        if (flags & BF_LEFT)
            line(r.left, r.top, 1, hgt, tl);
        // Drawn after the top and left lines, so the bottom-right colour owns the shared corners.
        if (flags & BF_BOTTOM)
            line(r.left, r.bottom - 1, w, 1, br);
        if (flags & BF_RIGHT)
            line(r.right - 1, r.top, 1, hgt, br);
        // Shrinks only on sides that were drawn, and only after drawing, so the inner ring and the
        // middle fill begin right inside the lines.
        if (flags & BF_LEFT)
            ++r.left;
        if (flags & BF_TOP)
            ++r.top;
        if (flags & BF_RIGHT)
            --r.right;
        if (flags & BF_BOTTOM)
            --r.bottom;
    }
    if ((flags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top)
        FillRect(h, &r, GetSysColorBrush((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
    // The caller's rectangle changes only on request, and then receives the area left inside the
    // edges.
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF color)
{
    GdiDC* dc = GdiValidDC(h);
    GdiTarget t;
    if (!dc || !GdiBegin(dc, t))
        return CLR_INVALID;
    QPoint d = GdiToDevice(*dc, x, y);
    if (!t.Contains(d.x(), d.y()))
        return CLR_INVALID;
    uint32_t p = GdiPixel(color & 0xFFFFFF);
    // A mono target can hold only black or white, so the colour is reduced first, and the return
    // value is the colour actually stored rather than the one requested.
    if (t.mono)
        p = GdiMonoOf(p);
    t.Put(d.x(), d.y(), p);
    GdiEnd(dc, t);
    return GdiColor(p);
}

BOOL SetPixelV(HDC h, int x, int y, COLORREF color)
{
    return SetPixel(h, x, y, color) != CLR_INVALID ? TRUE : FALSE;
}

COLORREF GetPixel(HDC h, int x, int y)
{
    GdiDC* dc = GdiValidDC(h);
    GdiTarget t;
    if (!dc || !GdiBegin(dc, t))
        return CLR_INVALID;
    QPoint d = GdiToDevice(*dc, x, y);
    if (!t.Contains(d.x(), d.y()))
        return CLR_INVALID;
    // Reading changes nothing, so no GdiEnd is needed.
    return GdiColor(t.Get(d.x(), d.y()));
}
