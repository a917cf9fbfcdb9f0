// Device contexts: memory contexts, selection, saved states, coordinates
// and clipping.
#include <algorithm>
#include <unordered_set>

#include "platform/GDI.h"

// Creates, tracks and frees device contexts, and keeps the state that drawing calls consult. An
// HDC is the GdiDC pointer itself, accepted only while it is in the shared set of live contexts
// guarded by GdiMutex. Selected objects, attributes, origins and the clip live in one GdiDCState,
// which lets SaveDC and RestoreDC copy it whole. Drawing code brackets its work with GdiBegin,
// which resolves image and clip, and GdiEnd, which publishes the changes.
QImage* GdiWindowSurface(GdiDC& dc);
void GdiWindowChanged(GdiDC& dc, const QRect& device);

namespace {

std::unordered_set<GdiDC*>& Contexts()
{
    // Allocated once and never freed, so it can still be used while static objects are being
    // destroyed at exit.
    static auto* set = new std::unordered_set<GdiDC*>();
    return *set;
}

void InitState(GdiDCState& s)
{
    s.pen = GdiLookupAs<GdiPen>(GetStockObject(BLACK_PEN), OBJ_PEN);
    s.brush = GdiLookupAs<GdiBrush>(GetStockObject(WHITE_BRUSH), OBJ_BRUSH);
    s.font = GdiLookupAs<GdiFont>(GetStockObject(SYSTEM_FONT), OBJ_FONT);
}

// A single white pixel stands for the screen, shared by the screen contexts; the clip confines
// their drawing to it.
QImage& ScreenImage()
{
    static QImage* image = [] {
        auto* i = new QImage(1, 1, QImage::Format_RGB32);
        i->fill(0xFFFFFFFF);
        return i;
    }();
    return *image;
}

// Takes exclusive right and bottom edges, in either order, and builds QRect's inclusive form: x
// edges 10 and 4 become columns 4 to 9. Equal edges give an empty rectangle.
QRect RectOf(int left, int top, int right, int bottom)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// The device rectangle of the context's surface.
QRect Bounds(GdiDC& dc)
{
    if (dc.kind == GdiDC::Memory)
        return dc.s.bitmap ? dc.s.bitmap->image.rect() : QRect();
    if (dc.kind == GdiDC::Window) {
        QImage* s = GdiWindowSurface(dc);
        return s ? s->rect() : QRect();
    }
    return ScreenImage().rect();
}

// Classifies the selected clip, or the whole surface when none is set. The system clip is not
// considered here; GetClipBox includes it.
int ClipKind(GdiDC& dc)
{
    QRegion r = dc.s.clipped ? dc.s.clip : QRegion(Bounds(dc));
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

} // namespace

int GdiLiveDCCount()
{
    std::lock_guard lock(GdiMutex());
    return int(Contexts().size());
}

GdiDC* GdiValidDC(HDC dc)
{
    if (!dc)
        return nullptr;
    std::lock_guard lock(GdiMutex());
    // The pointer is only compared with the set, not followed, so a stale handle is rejected
    // without touching freed memory. The lock ends on return, so callers must not let the context
    // be deleted while they use the result.
    return Contexts().count(dc) ? dc : nullptr;
}

QPoint GdiToDevice(const GdiDC& dc, int x, int y)
{
    // The mapping is a shift with no scaling. With a window origin of 10 and a viewport origin of
    // 3, logical 15 becomes device 8.
    return QPoint(x - dc.s.winOrg.x() + dc.s.vpOrg.x(), y - dc.s.winOrg.y() + dc.s.vpOrg.y());
}

// Resolves where a context draws and which pixels it may touch. The target borrows raw pointers,
// so the bitmap or surface must stay in place until drawing ends. An empty clip still counts as
// success; it just leaves nothing to paint.
bool GdiBegin(GdiDC* dc, GdiTarget& t)
{
    if (!dc)
        return false;
    t = GdiTarget();
    if (dc->kind == GdiDC::Memory) {
        GdiBitmap* b = dc->s.bitmap.get();
        if (!b || b->image.isNull())
            return false;
        // A DIB that is not direct is refreshed before it is read or drawn on; GdiEnd is the
        // counterpart that pushes the result back.
        if (b->dib && !b->direct)
            GdiPullDib(*b);
        t.image = &b->image;
        t.bitmap = b;
        t.mono = b->IsMono();
        t.keepX = b->dib;
    } else if (dc->kind == GdiDC::Window) {
        t.image = GdiWindowSurface(*dc);
        if (!t.image || t.image->isNull())
            return false;
    } else {
        t.image = &ScreenImage();
    }
    // bits() detaches a shared QImage, which can move its pixels, so the address is taken only
    // once the image is settled.
    t.bits = t.image->bits();
    t.stride = t.image->bytesPerLine();
    // Starting from the image rectangle guarantees that the clip rectangles lie inside it, so
    // loops over them need no further bounds check.
    QRegion clip(t.image->rect());
    if (dc->hasSysClip)
        clip &= dc->sysClip;
    if (dc->s.clipped)
        clip &= dc->s.clip;
    t.clip.assign(clip.begin(), clip.end());
    return true;
}

// Publishes what was drawn between GdiBegin and here. Pass changed as false when no pixel was
// written, to avoid a needless push or window update.
void GdiEnd(GdiDC* dc, GdiTarget& t, bool changed)
{
    if (!changed || !dc)
        return;
    if (t.bitmap && t.bitmap->dib && !t.bitmap->direct)
        GdiPushDib(*t.bitmap);
    if (dc->kind == GdiDC::Window && !t.clip.empty()) {
        // The bounding box of the whole clip is reported, not the pixels drawn, so the notified
        // area may be larger than the change.
        QRect all;
        for (const QRect& r : t.clip)
            all |= r;
        GdiWindowChanged(*dc, all);
    }
}

QImage* GdiTargetImage(HDC h)
{
    GdiDC* dc = GdiValidDC(h);
    GdiTarget t;
    if (!dc || !GdiBegin(dc, t))
        return nullptr;
    return t.image;
}

HDC GdiWindowDC(HWND wnd, bool paint, const QRect& paintRect)
{
    auto* dc = new GdiDC();
    dc->kind = wnd ? GdiDC::Window : GdiDC::Screen;
    dc->wnd = wnd;
    dc->paint = paint;
    // The paint limit is kept outside the saved state, so neither SelectClipRgn nor RestoreDC can
    // widen drawing beyond it.
    if (paint) {
        dc->hasSysClip = true;
        dc->sysClip = paintRect;
    }
    InitState(dc->s);
    std::lock_guard lock(GdiMutex());
    Contexts().insert(dc);
    return dc;
}

HDC CreateCompatibleDC(HDC)
{
    auto* dc = new GdiDC();
    dc->kind = GdiDC::Memory;
    InitState(dc->s);
    // Starting with the stock bitmap gives the first SelectObject an old bitmap to return, which
    // callers select back when they finish.
    dc->s.bitmap = GdiStockBitmap();
    std::lock_guard lock(GdiMutex());
    Contexts().insert(dc);
    return dc;
}

BOOL DeleteDC(HDC h)
{
    // GdiValidDC locks the same mutex again below, so GdiMutex must be recursive. Holding it
    // throughout stops another thread from deleting the context between check and erase.
    std::lock_guard lock(GdiMutex());
    GdiDC* dc = GdiValidDC(h);
    if (!dc)
        return FALSE;
    Contexts().erase(dc);
    delete dc;
    return TRUE;
}

// Replaces the object of the matching kind and returns the previous one as a handle. The context
// shares ownership of what is selected, but the returned handle is a raw pointer and no longer
// kept alive by this selection.
HGDIOBJ SelectObject(HDC h, HGDIOBJ object)
{
    GdiDC* dc = GdiValidDC(h);
    std::shared_ptr<GdiObject> o = GdiLookup(object);
    if (!dc || !o)
        return nullptr;
    switch (o->kind) {
    case OBJ_PEN: {
        HGDIOBJ old = dc->s.pen.get();
        dc->s.pen = std::static_pointer_cast<GdiPen>(o);
        return old;
    }
    case OBJ_BRUSH: {
        HGDIOBJ old = dc->s.brush.get();
        dc->s.brush = std::static_pointer_cast<GdiBrush>(o);
        return old;
    }
    case OBJ_FONT: {
        HGDIOBJ old = dc->s.font.get();
        dc->s.font = std::static_pointer_cast<GdiFont>(o);
        return old;
    }
    case OBJ_BITMAP: {
        // Window and screen contexts draw on surfaces of their own, so only memory contexts accept
        // a bitmap.
        if (dc->kind != GdiDC::Memory)
            return nullptr;
        HGDIOBJ old = dc->s.bitmap.get();
        dc->s.bitmap = std::static_pointer_cast<GdiBitmap>(o);
        // A new bitmap drops the clipping of the old one.
        dc->s.clipped = false;
        dc->s.clip = QRegion();
        return old;
    }
    case OBJ_REGION: {
        // A region is copied into the clip rather than held, so there is no old object to return;
        // the result is the region kind cast to a handle.
        int kind = SelectClipRgn(h, static_cast<HRGN>(object));
        return reinterpret_cast<HGDIOBJ>(intptr_t(kind));
    }
    default: return nullptr;
    }
}

HGDIOBJ GetCurrentObject(HDC h, UINT kind)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc)
        return nullptr;
    switch (kind) {
    case OBJ_PEN: return dc->s.pen.get();
    case OBJ_BRUSH: return dc->s.brush.get();
    case OBJ_FONT: return dc->s.font.get();
    case OBJ_BITMAP: return dc->kind == GdiDC::Memory ? dc->s.bitmap.get() : nullptr;
    default: return nullptr;
    }
}

int SaveDC(HDC h)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc)
        return 0;
    // Copies the whole state, including shared ownership of the selected objects, so they survive
    // while the level is saved. The result is the 1-based level that RestoreDC accepts.
    dc->saved.push_back(dc->s);
    return int(dc->saved.size());
}

BOOL RestoreDC(HDC h, int saved)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc)
        return FALSE;
    const int count = int(dc->saved.size());
    // Negative values count back from the newest level: with 3 saved, -1 is level 3, -3 is level
    // 1, and -4 gives 0 and fails.
    int level = saved < 0 ? count + 1 + saved : saved;
    if (saved == 0 || level < 1 || level > count)
        return FALSE;
    // The state is copied out before the resize destroys it. The restored level and those above it
    // are discarded, so a level can be restored only once.
    dc->s = dc->saved[size_t(level - 1)];
    dc->saved.resize(size_t(level - 1));
    return TRUE;
}

int GetDeviceCaps(HDC, int index)
{
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Converts pixels to millimetres at 96 dpi, as 25.4 / 96 equals 254 / 960; 1920 pixels give
    // 508. It has to agree with the LOGPIXELSX and LOGPIXELSY answers.
    case HORZSIZE: return GetSystemMetrics(SM_CXSCREEN) * 254 / 960;
    case VERTSIZE: return GetSystemMetrics(SM_CYSCREEN) * 254 / 960;
    case HORZRES: return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES: return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS: return -1;
    case NUMFONTS: return 0;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case SIZEPALETTE:
    case NUMRESERVED: return 0;
    case COLORRES: return 24;
    default: return 0;
    }
}

// ---------------------------------------------------------------- attributes

namespace
{
// One attribute of a context's state: the setter answers the old value, or
// the failure value for a bad context or a value out of range.
template <class T>
T SetAttribute(HDC h, T GdiDCState::*field, T value, bool valid, T failure)
{
    // The type T is deduced from field, value and failure together, so these must match exactly;
    // that is why callers cast their arguments.
    GdiDC* dc = GdiValidDC(h);
    if (!dc || !valid)
        return failure;
    T old = dc->s.*field;
    dc->s.*field = value;
    return old;
}

template <class T>
T GetAttribute(HDC h, T GdiDCState::*field, T failure)
{
    GdiDC* dc = GdiValidDC(h);
    return dc ? dc->s.*field : failure;
}
} // namespace

COLORREF SetTextColor(HDC h, COLORREF color)
{
    // Dropping the top byte means a colour stored here can never equal CLR_INVALID, so the
    // returned old colour is not mistaken for a failure.
    return SetAttribute(h, &GdiDCState::text, COLORREF(color & 0xFFFFFF), true, CLR_INVALID);
}
COLORREF GetTextColor(HDC h) { return GetAttribute(h, &GdiDCState::text, CLR_INVALID); }
COLORREF SetBkColor(HDC h, COLORREF color)
{
    return SetAttribute(h, &GdiDCState::bk, COLORREF(color & 0xFFFFFF), true, CLR_INVALID);
}
COLORREF GetBkColor(HDC h) { return GetAttribute(h, &GdiDCState::bk, CLR_INVALID); }

int SetBkMode(HDC h, int mode)
{
    // Modes outside the accepted set leave the state unchanged. 0 is free to signal failure
    // because neither valid mode has that value.
    return SetAttribute(h, &GdiDCState::bkMode, mode, mode == TRANSPARENT || mode == OPAQUE, 0);
}
int GetBkMode(HDC h) { return GetAttribute(h, &GdiDCState::bkMode, 0); }
int SetROP2(HDC h, int mode) { return SetAttribute(h, &GdiDCState::rop2, mode, mode >= R2_BLACK && mode <= R2_WHITE, 0); }
int GetROP2(HDC h) { return GetAttribute(h, &GdiDCState::rop2, 0); }
int SetPolyFillMode(HDC h, int mode)
{
    return SetAttribute(h, &GdiDCState::polyFill, mode, mode == ALTERNATE || mode == WINDING, 0);
}
int GetPolyFillMode(HDC h) { return GetAttribute(h, &GdiDCState::polyFill, 0); }
int SetStretchBltMode(HDC h, int mode)
{
    return SetAttribute(h, &GdiDCState::stretchMode, mode, mode >= BLACKONWHITE && mode <= HALFTONE, 0);
}
int GetStretchBltMode(HDC h) { return GetAttribute(h, &GdiDCState::stretchMode, 0); }
UINT SetTextAlign(HDC h, UINT align) { return SetAttribute(h, &GdiDCState::textAlign, align, true, UINT(0xFFFFFFFF)); }
UINT GetTextAlign(HDC h) { return GetAttribute(h, &GdiDCState::textAlign, UINT(0xFFFFFFFF)); }

// Shared by the origin setters; field selects the origin, and add moves it instead of replacing
// it.
static BOOL SetPoint(HDC h, QPoint GdiDCState::*field, int x, int y, POINT* previous, bool add)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc)
        return FALSE;
    QPoint& p = dc->s.*field;
    // p refers to the live origin, so the old value has to be copied out before the assignment.
    if (previous)
        *previous = POINT{p.x(), p.y()};
    p = add ? p + QPoint(x, y) : QPoint(x, y);
    return TRUE;
}

static BOOL GetPoint(HDC h, QPoint GdiDCState::*field, POINT* out)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc || !out)
        return FALSE;
    const QPoint& p = dc->s.*field;
    *out = POINT{p.x(), p.y()};
    return TRUE;
}

BOOL SetBrushOrgEx(HDC h, int x, int y, POINT* previous)
{
    return SetPoint(h, &GdiDCState::brushOrg, x, y, previous, false);
}
BOOL GetBrushOrgEx(HDC h, POINT* origin)
{
    return GetPoint(h, &GdiDCState::brushOrg, origin);
}
BOOL SetViewportOrgEx(HDC h, int x, int y, POINT* previous)
{
    return SetPoint(h, &GdiDCState::vpOrg, x, y, previous, false);
}
BOOL GetViewportOrgEx(HDC h, POINT* origin)
{
    return GetPoint(h, &GdiDCState::vpOrg, origin);
}
BOOL OffsetViewportOrgEx(HDC h, int dx, int dy, POINT* previous)
{
    return SetPoint(h, &GdiDCState::vpOrg, dx, dy, previous, true);
}
BOOL SetWindowOrgEx(HDC h, int x, int y, POINT* previous)
{
    return SetPoint(h, &GdiDCState::winOrg, x, y, previous, false);
}
BOOL GetWindowOrgEx(HDC h, POINT* origin)
{
    return GetPoint(h, &GdiDCState::winOrg, origin);
}

BOOL LPtoDP(HDC h, POINT* points, int count)
{
    GdiDC* dc = GdiValidDC(h);
    // A null array is accepted when count is zero or less, since the loop then does not run.
    if (!dc || (!points && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        QPoint d = GdiToDevice(*dc, points[i].x, points[i].y);
        points[i] = POINT{d.x(), d.y()};
    }
    return TRUE;
}

BOOL DPtoLP(HDC h, POINT* points, int count)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc || (!points && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        // Exact inverse of GdiToDevice: with a viewport origin of 3 and a window origin of 10,
        // device 8 returns to 15.
        points[i].x = points[i].x - dc->s.vpOrg.x() + dc->s.winOrg.x();
        points[i].y = points[i].y - dc->s.vpOrg.y() + dc->s.winOrg.y();
    }
    return TRUE;
}

// ---------------------------------------------------------------- clipping

static QRect DeviceRect(const GdiDC& dc, int left, int top, int right, int bottom)
{
    QPoint a = GdiToDevice(dc, left, top), b = GdiToDevice(dc, right, bottom);
    // Reversed or equal edges mean an empty rectangle, so RectOf never gets to swap here.
    // Intersecting with it then hides everything, while excluding it removes nothing.
    if (a.x() >= b.x() || a.y() >= b.y())
        return QRect();
    return RectOf(a.x(), a.y(), b.x(), b.y());
}

int IntersectClipRect(HDC h, int left, int top, int right, int bottom)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc)
        return ERROR;
    // Without a clip, the surface bounds serve as the starting region. The result is kept in
    // device coordinates, so later origin changes do not move it.
    QRegion base = dc->s.clipped ? dc->s.clip : QRegion(Bounds(*dc));
    dc->s.clip = base.intersected(DeviceRect(*dc, left, top, right, bottom));
    // The flag separates an empty clip, which blocks drawing, from having no clip at all.
    dc->s.clipped = true;
    return ClipKind(*dc);
}

int ExcludeClipRect(HDC h, int left, int top, int right, int bottom)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc)
        return ERROR;
    QRegion base = dc->s.clipped ? dc->s.clip : QRegion(Bounds(*dc));
    dc->s.clip = base.subtracted(DeviceRect(*dc, left, top, right, bottom));
    dc->s.clipped = true;
    return ClipKind(*dc);
}

int ExtSelectClipRgn(HDC h, HRGN rgn, int mode)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc)
        return ERROR;
    auto r = GdiLookupAs<GdiRgn>(rgn, OBJ_REGION);
    // A handle that does not resolve, null included, removes the clip under RGN_COPY; the other
    // modes need a region and leave the state alone.
    if (!r) {
        if (mode != RGN_COPY)
            return ERROR;
        dc->s.clipped = false;
        dc->s.clip = QRegion();
        return ClipKind(*dc);
    }
    QRegion base = dc->s.clipped ? dc->s.clip : QRegion(Bounds(*dc));
    switch (mode) {
    // The region is used as device coordinates, without the origin shift that FillRgn applies.
    case RGN_AND: dc->s.clip = base.intersected(r->region); break;
    case RGN_OR: dc->s.clip = base.united(r->region); break;
    case RGN_XOR: dc->s.clip = base.xored(r->region); break;
    case RGN_DIFF: dc->s.clip = base.subtracted(r->region); break;
    case RGN_COPY: dc->s.clip = r->region; break;
    // Leaves before clipped is set, so an unknown mode changes nothing.
    default: return ERROR;
    }
    dc->s.clipped = true;
    return ClipKind(*dc);
}

int SelectClipRgn(HDC h, HRGN rgn)
{
    return ExtSelectClipRgn(h, rgn, RGN_COPY);
}

int GetClipBox(HDC h, RECT* rect)
{
    GdiDC* dc = GdiValidDC(h);
    if (!dc || !rect)
        return ERROR;
    QRegion r(Bounds(*dc));
    if (dc->hasSysClip)
        r &= dc->sysClip;
    if (dc->s.clipped)
        r &= dc->s.clip;
    QRect b = r.boundingRect();
    if (r.isEmpty()) {
        *rect = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    // Adds 1 because QRect's right and bottom are inclusive while RECT's are exclusive. The
    // corners are then converted back, since callers expect logical coordinates.
    POINT p[2] = {{b.left(), b.top()}, {b.right() + 1, b.bottom() + 1}};
    DPtoLP(h, p, 2);
    *rect = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

BOOL RectVisible(HDC h, const RECT* rect)
{
    GdiDC* dc = GdiValidDC(h);
    GdiTarget t;
    if (!dc || !rect || !GdiBegin(dc, t))
        return FALSE;
    // Corners in any order.
    QPoint a = GdiToDevice(*dc, rect->left, rect->top), b = GdiToDevice(*dc, rect->right, rect->bottom);
    QRect q = RectOf(a.x(), a.y(), b.x(), b.y());
    // A rectangle without width or height covers no pixel, so it is never visible.
    if (a.x() == b.x() || a.y() == b.y())
        return FALSE;
    for (const QRect& c : t.clip)
        if (c.intersects(q))
            return TRUE;
    return FALSE;
}

BOOL PtVisible(HDC h, int x, int y)
{
    GdiDC* dc = GdiValidDC(h);
    GdiTarget t;
    if (!dc || !GdiBegin(dc, t))
        return FALSE;
    QPoint d = GdiToDevice(*dc, x, y);
    // Tests against the target that drawing would use, so the paint limit and the selected clip
    // both count.
    return t.Contains(d.x(), d.y()) ? TRUE : FALSE;
}
