/*
 * Shows one of two images, a source and a result, in a zoomable window and switches to the source
 * while Ctrl or the left button is held. The images come from SetPixMaps, which borrows them, or
 * from SetGlyphPair, which renders two glyphs into images the view owns. The zoom is one number, a
 * factor when positive and a divisor when negative, and scrolling to an image point ends in
 * ScrollToPoint. Key changes arrive through an application-wide event filter that calls
 * FollowCtrl.
 */
#include "editing/zoom/CPixMapView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/KeyboardState.h"
#include "app/SAppOptions.h"
#include "bmpfont/CBmpFont.h"
#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "pixmap/CPixMapDIB.h"
#include "pixmap/CPixMap.h"
#include "platform/CDC.h"
#include "platform/GDI.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/canvas/PixMapDisplay.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>

namespace {

constexpr COLORREF kMetricsDefault = 0x8C8C8C;
constexpr COLORREF kMetricsOdd = 0x808080;

int32_t Nearest(double v) { return static_cast<int32_t>(std::ceil(v - 0.5)); }

// The two settings count as a pair: if either is set, both are taken, so a 0 beside a set value is
// used as 0.
void FitPercents(int32_t& ascender, int32_t& descender)
{
    ascender = 85;
    descender = -25;
    if (const SAppOptions* options = SAppOptions::Current()) {
        if (options->FitAscender != 0 || options->FitDescender != 0) {
            ascender = options->FitAscender;
            descender = options->FitDescender;
        }
    }
}

COLORREF MetricsColour()
{
    const SAppOptions* options = SAppOptions::Current();
    return options ? static_cast<COLORREF>(options->Metrics) & 0xFFFFFF : kMetricsDefault;
}

// The standard backdrop of transparent pixels: the 8-pixel checkerboard.
void StandardChecker(uint32_t pattern[256])
{
    const uint32_t* checker = GetTransparencyPattern(1, 2, 0, 0, 0);
    std::copy(checker, checker + kTransparencyPatternSize, pattern);
}

// Tells a view of every key pressed or let go in the program, wherever the
// focus is, and of every change of the active window (Ctrl may have been let
// go in another program's window).
class CtrlWatch : public QObject
{
public:
    // The filter holds a plain reference to the view, so it must be deleted before the view is
    // gone; deleting a QObject also ends its filtering.
    explicit CtrlWatch(CPixMapView& view) : mView(view) { QCoreApplication::instance()->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            // The event of Ctrl itself may carry the state before it.
            const bool down = key->key() == Qt::Key_Control ? event->type() == QEvent::KeyPress
                                                            : (key->modifiers() & Qt::ControlModifier) != 0;
            mView.FollowCtrl(down);
            break;
        }
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::ApplicationStateChange:
            mView.FollowCtrl(IsControlDown());
            break;
        default:
            break;
        }
        // The watch only listens; false lets the event go on to its receiver.
        return false;
    }

private:
    CPixMapView& mView;
};

} // namespace

BEGIN_MESSAGE_MAP(CPixMapView, CZoomWnd)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CPixMapView::CPixMapView() { StandardChecker(m_pattern); }

CPixMapView::~CPixMapView()
{
    delete m_ctrlWatch;
    DeleteOwned();
}

BOOL CPixMapView::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    m_notify = parent;
    return CreateEx(0, "", "", style, rect, parent, id);
}

// Only glyph pairs belong to the view; images from SetPixMaps stay the caller's. This must run
// before m_glyphPair changes, while the flag still describes the old images.
void CPixMapView::DeleteOwned()
{
    if (m_glyphPair) {
        delete m_source;
        delete m_result;
    }
    m_source = m_result = nullptr;
}

// A missing result falls back to the source, and outside glyph pairs m_resultOnly makes the result
// win over m_showSource. The answer can be null, which DrawTile paints white.
CPixMap* CPixMapView::ShownImage() const
{
    if (m_glyphPair)
        return m_showSource || !m_result ? m_source : m_result;
    if (!m_result || (m_showSource && !m_resultOnly))
        return m_source;
    return m_result;
}

const CPixMap* CPixMapView::OffsetImage() const
{
    if (!m_glyphPair && m_source && !m_resultOnly)
        return m_source;
    return ShownImage();
}

// Outside glyph pairs the source gives the size even while the result is shown, unless
// m_resultOnly is set, so switching leaves the extent alone. Unlike ShownImage there is no
// fallback: a missing image gives an empty rectangle.
void CPixMapView::GetImageBounds(CRect& rect)
{
    const CPixMap* image;
    if (m_glyphPair)
        image = m_showSource ? m_source : m_result;
    else
        image = m_resultOnly ? m_result : m_source;
    if (image)
        rect.SetRect(0, 0, image->Width(), image->Height());
    else
        rect.SetRectEmpty();
}

void CPixMapView::DrawTile(CDC* dc, const CRect& tile)
{
    // The watch is made with the first tile, when the window exists, and takes over the present
    // Ctrl state before the image to draw is chosen.
    if (!m_ctrlWatch && IsWindow()) {
        m_ctrlWatch = new CtrlWatch(*this);
        FollowCtrl(IsControlDown());
    }
    const CPixMap* shown = ShownImage();
    const int32_t w = tile.Width(), h = tile.Height();
    if (w <= 0 || h <= 0)
        return;
    if (!shown || shown->IsEmpty()) {
        ::PatBlt(*dc, tile.left, tile.top, w, h, WHITENESS);
        return;
    }
    const CPixMap* offset = OffsetImage();
    const PixRect ob = offset ? offset->Bounds() : shown->Bounds();
    // Tiles count from 0, pixel maps from their own bounds: with bounds starting at 10, a tile
    // from 64 reads from 74.
    const PixRect source{tile.left + ob.left, tile.top + ob.top, tile.right + ob.left, tile.bottom + ob.top};
    const RECT to{tile.left, tile.top, tile.right, tile.bottom};
    DrawOnCDCThroughDIB(*shown, *dc, source, true, &to, shown->Depth() == 32 ? m_pattern : nullptr);
}

// Marks the baseline, the origin and the end of the advance of the glyph shown. The products are
// 64-bit so that they don't overflow before the division; an origin of 12 at zoom 8/1 with scroll
// 40 lands at 96 - 40 = 56.
void CPixMapView::DrawOverlay(CDC* dc, const CRect& clip, int num, int den, int scrollX, int scrollY)
{
    if (!m_glyphPair || den == 0)
        return;
    const bool source = m_showSource || !m_result;
    const CPoint origin = source ? m_sourceOrigin : m_resultOrigin;
    const int32_t end = source ? m_sourceAdvanceEnd : m_resultAdvanceEnd;
    const int32_t ox = static_cast<int32_t>(int64_t(origin.x) * num / den) - scrollX;
    const int32_t oy = static_cast<int32_t>(int64_t(origin.y) * num / den) - scrollY;
    const int32_t ex = static_cast<int32_t>(int64_t(end) * num / den) - scrollX;
    CDrawCanvas canvas;
    canvas.AttachDC(dc);
    const COLORREF even = MetricsColour();
    canvas.DrawDottedHLine(oy, clip.left, clip.right, even, kMetricsOdd, 50);
    canvas.DrawDottedVLine(ox, clip.top, clip.bottom, even, kMetricsOdd, 50);
    canvas.DrawDottedVLine(ex, clip.top, clip.bottom, even, kMetricsOdd, 50);
}

void CPixMapView::OnModifiersChanged(uint16_t modifiers)
{
    if (!IsWindow() || !IsWindowVisible())
        return;
    const int32_t ctrl = (modifiers & 0x1000) ? 1 : 0;
    if (ctrl == m_showSource)
        return;
    // With m_resultOnly the scales can differ from 1, so SetShowSource converts the position;
    // otherwise the position is kept and a repaint is enough.
    if (m_resultOnly) {
        SetShowSource(ctrl);
    } else {
        m_showSource = ctrl;
        Invalidate(FALSE);
    }
}

void CPixMapView::Refresh(int)
{
    if (IsWindow())
        Invalidate(FALSE);
}

void CPixMapView::AdjustCursor(uint16_t modifiers)
{
    UINT id = 151;
    if (!(modifiers & 0x100) && !(modifiers & 0x800))
        id = kZoomWndHandCursor;
    else if (modifiers & 0x800)
        id = 148;
    ::SetCursor(LoadProgramCursor(int32_t(id)));
}

// The images must stay alive as long as the view shows them. The scales are 1 unless m_resultOnly
// is set and both images exist; a result 200 wide from a source of 100 gives 2.0.
void CPixMapView::SetPixMaps(CPixMap* source, CPixMap* result)
{
    DeleteOwned();
    m_glyphPair = 0;
    m_source = source;
    m_result = result;
    if (source && result && m_resultOnly && source->Width() > 0 && source->Height() > 0) {
        m_scaleX = static_cast<double>(result->Width()) / source->Width();
        m_scaleY = static_cast<double>(result->Height()) / source->Height();
    } else {
        m_scaleX = m_scaleY = 1.0;
    }
    if (m_firstFit) {
        if (source) {
            CRect r(0, 0, source->Width(), source->Height());
            // With a cell height set, the rows to fit come from the baseline instead of the image:
            // baseline 80, height 100 and percentages 85 and -25 give -5 to 105.
            if (m_cellHeight != 0) {
                int32_t p1, p2;
                FitPercents(p1, p2);
                r.top = m_baseline - m_cellHeight * p1 / 100;
                r.bottom = m_baseline - m_cellHeight * p2 / 100;
            }
            ZoomToFit(r, TRUE);
        }
        m_firstFit = 0;
        SetShowSource(1);
        RememberCentre();
    } else {
        RememberCentre();
        Refresh();
    }
    ScrollToRemembered();
}

// Without a font the pair stays empty. The zoom is fitted the first time and again for a different
// font, recognised by its address; further glyphs of the same font keep zoom and centre.
void CPixMapView::SetGlyphPair(CBmpFont* font, const CGlyph* source, const CGlyph* result)
{
    DeleteOwned();
    m_glyphPair = 1;
    if (!font)
        return;
    int32_t p1, p2;
    FitPercents(p1, p2);
    const int32_t size = font->GetDimensions().GetPixelSize(false);
    const auto render = [&](const CGlyph* glyph, CPixMap*& pixmap, CPoint& origin, int32_t& advanceEnd,
                            CRect& metrics, CPoint& centre) {
        const SCellGeometry cell = font->ComputeCellRect(glyph, true, 0, 0);
        // At least 1 x 1 pixel, since the source's width and height are divisors for the scales
        // below. A null glyph leaves a white image with advance 0.
        pixmap = new CPixMap(PixRect{0, 0, std::max(cell.width, 1), std::max(cell.height, 1)}, font->GetDepth(),
                             font->GetPixColorTable(), 0, nullptr, false);
        pixmap->EraseToWhite();
        if (glyph)
            font->RenderGlyph(glyph, cell.originX, cell.originY, *pixmap);
        origin = CPoint(cell.originX, cell.originY);
        const int32_t advance = glyph ? glyph->GetAdvance() : 0;
        advanceEnd = cell.originX + advance;
        // The area to fit spans the advance plus a pixel at each side, and the percentages around
        // the baseline: size 20 with 85 and -25 gives 17 rows above and 5 below.
        metrics = CRect(cell.originX - 1, cell.originY - size * p1 / 100, cell.originX + advance + 1,
                        cell.originY - size * p2 / 100);
        centre = metrics.CenterPoint();
    };
    render(source, m_source, m_sourceOrigin, m_sourceAdvanceEnd, m_sourceMetrics, m_sourceMetricsCentre);
    render(result, m_result, m_resultOrigin, m_resultAdvanceEnd, m_resultMetrics, m_resultMetricsCentre);
    m_scaleX = static_cast<double>(m_result->Width()) / m_source->Width();
    m_scaleY = static_cast<double>(m_result->Height()) / m_source->Height();
    if (font != m_font) {
        m_font = font;
        m_firstFit = 1;
    }
    if (m_firstFit) {
        const bool src = m_showSource != 0;
        ZoomToFit(src ? m_sourceMetrics : m_resultMetrics, FALSE);
        m_firstFit = 0;
        const CPoint c = src ? m_sourceMetricsCentre : m_resultMetricsCentre;
        m_centreX = c.x;
        m_centreY = c.y;
    } else {
        RememberCentre();
        Refresh();
    }
    ScrollToRemembered();
    if (IsWindow())
        Invalidate(TRUE);
}

// The 256 entries are copied, so the caller's array may go afterwards; null brings the
// checkerboard back.
void CPixMapView::SetPaintData(const uint32_t* pattern)
{
    if (pattern) {
        std::copy(pattern, pattern + 256, m_pattern);
        m_hasPattern = 1;
    } else {
        StandardChecker(m_pattern);
        m_hasPattern = 0;
    }
    Refresh();
}

// A zoom of 4 means 4:1 and -3 means 1:3. The limits are applied before the comparison, so a
// request beyond a limit already reached does nothing.
void CPixMapView::SetZoom(int32_t zoom)
{
    if (zoom == 0)
        zoom = 1;
    zoom = std::clamp(zoom, m_minZoom, m_maxZoom);
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    if (zoom > 0)
        SetZoomRatio(zoom, 1);
    else
        SetZoomRatio(1, -zoom);
    if (IsWindow())
        UpdateWindow();
}

// Only the low 16 bits count, as a signed step, so 0xFFFF is -1. Crossing between factors and
// divisors skips 0 and -1: one step down from 1 gives 0 and becomes -2, one up from -2 gives -1
// and becomes 1.
void CPixMapView::ZoomBy(int32_t steps)
{
    const int32_t s = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(steps) & 0xFFFF));
    if (s == 0)
        return;
    int32_t z = m_zoom + s;
    if (m_zoom > 0 && z <= 0)
        z -= 2;
    else if (m_zoom < 0 && z >= -1)
        z += 2;
    SetZoom(z);
}

std::string CPixMapView::FormatZoom() const
{
    char text[32];
    if (m_zoom == 1)
        return "100%";
    // Divisors become whole percents, cut off: -3 gives 33%, while a factor of 8 gives 8x.
    if (m_zoom > 1)
        std::snprintf(text, sizeof text, "%ldx", static_cast<long>(m_zoom));
    else
        std::snprintf(text, sizeof text, "%ld%%", static_cast<long>(m_zoom ? -100 / m_zoom : 100));
    return text;
}

// The point is an image pixel to bring to the middle of the window, and it is scrolled to even
// when the zoom stays the same.
void CPixMapView::SetZoomAt(int32_t zoom, CPoint point, BOOL redraw)
{
    if (zoom == 0)
        zoom = 1;
    zoom = std::clamp(zoom, m_minZoom, m_maxZoom);
    if (zoom != m_zoom) {
        m_zoom = zoom;
        if (zoom > 0)
            SetScale(zoom, 1);
        else
            SetScale(1, -zoom);
    }
    ScrollToPoint(point.x, point.y, nullptr, redraw);
}

// Takes the largest whole factor at which the rectangle fits: 100 x 50 in a 400 x 300 client gives
// min(6, 4) = 4. If even 1 is too much, the divisor is rounded up, but the floor of -2 means that
// larger rectangles may stick out.
void CPixMapView::ZoomToFit(const CRect& rect, BOOL redraw)
{
    const int32_t w = rect.Width() != 0 ? std::abs(rect.Width()) : 1;
    const int32_t h = rect.Height() != 0 ? std::abs(rect.Height()) : 1;
    const CRect client = IsWindow() ? GetClientRect() : CRect(0, 0, 0, 0);
    const int32_t cw = client.Width(), ch = client.Height();
    int32_t z = std::min(ch / h, cw / w);
    if (z <= 0) {
        if (cw <= 0 || ch <= 0)
            z = -2;
        else
            z = -std::max((h + ch - 1) / ch, (w + cw - 1) / cw);
    }
    z = std::max(z, -2);
    // With 0 stored, SetZoomAt sees a change and sets the scale even if the zoom was the same
    // before.
    m_zoom = 0;
    SetZoomAt(z, rect.CenterPoint(), redraw);
}

// The zoomed point is placed under the anchor, or under the middle of the client without one. At
// zoom 4, point 50 in a client 100 wide gives 200 - 50 = 150, then limited to the image's edges.
// An image smaller than the client is centred by a negative position: 60 in 100 gives -20.
void CPixMapView::ScrollToPoint(int32_t x, int32_t y, const CPoint* anchor, BOOL redraw)
{
    const CPixMap* shown = ShownImage();
    int64_t size[2] = {shown ? shown->Width() : 0, shown ? shown->Height() : 0};
    int64_t point[2] = {x, y};
    const auto zoomed = [this](int64_t v) {
        if (m_zoom > 1)
            return v * m_zoom;
        if (m_zoom <= 0)
            return v / std::max<int64_t>(1, -int64_t(m_zoom));
        return v;
    };
    const CRect client = IsWindow() ? GetClientRect() : CRect(0, 0, 0, 0);
    const int64_t clientSize[2] = {client.Width(), client.Height()};
    int32_t position[2];
    for (int axis = 0; axis < 2; ++axis) {
        size[axis] = zoomed(size[axis]);
        point[axis] = zoomed(point[axis]);
        const int64_t a = anchor ? (axis == 0 ? anchor->x : anchor->y) : clientSize[axis] / 2;
        int64_t p = point[axis] - a;
        if (clientSize[axis] >= size[axis])
            p = (size[axis] - clientSize[axis]) / 2;
        else
            p = std::clamp<int64_t>(p, 0, size[axis] - clientSize[axis]);
        position[axis] = static_cast<int32_t>(std::clamp<int64_t>(p, INT32_MIN, INT32_MAX));
    }
    ScrollTo(position[0], position[1], redraw);
    // The base keeps its own margin; the view's position is the one above.
    m_scrollX = position[0];
    m_scrollY = position[1];
    if (redraw && IsWindow())
        Invalidate(FALSE);
}

void CPixMapView::RememberCentre()
{
    CRect r;
    GetImageRect(r);
    const CPoint c = r.CenterPoint();
    m_centreX = c.x;
    m_centreY = c.y;
}

void CPixMapView::ScrollToRemembered()
{
    const CRect client = IsWindow() ? GetClientRect() : CRect(0, 0, 0, 0);
    const CPoint anchor = client.CenterPoint();
    ScrollToPoint(m_centreX, m_centreY, &anchor, TRUE);
}

void CPixMapView::SetShowSource(int32_t show)
{
    show = show ? 1 : 0;
    if (show == m_showSource)
        return;
    // The centre is read before the flag changes, since GetImageBounds depends on the flag for
    // glyph pairs.
    CRect r;
    GetImageRect(r);
    const CPoint c = r.CenterPoint();
    m_switchX = c.x;
    m_switchY = c.y;
    m_showSource = show;
    Refresh();
    // Going to the source divides the centre by the scale, going to the result multiplies it: at
    // scale 2.0 result column 101 becomes 50.5, and Nearest takes halves down to 50. A scale of 0
    // counts as 1 to avoid dividing by it.
    if (show) {
        m_switchX = Nearest(m_switchX / (m_scaleX != 0 ? m_scaleX : 1.0));
        m_switchY = Nearest(m_switchY / (m_scaleY != 0 ? m_scaleY : 1.0));
    } else {
        m_switchX = Nearest(m_switchX * m_scaleX);
        m_switchY = Nearest(m_switchY * m_scaleY);
    }
    ScrollToPoint(m_switchX, m_switchY, nullptr, TRUE);
}

void CPixMapView::OffsetToImage(CRect& rect)
{
    GetImageRect(rect);
    if (const CPixMap* image = OffsetImage())
        rect.OffsetRect(image->Bounds().left, image->Bounds().top);
}

void CPixMapView::OnLButtonDown(UINT flags, CPoint point)
{
    // While this is set FollowCtrl returns at once, so key changes it hears of don't undo the
    // switch to the source.
    m_buttonHeld = 1;
    if (!m_resultOnly) {
        SetShowSource(1);
        Invalidate(FALSE);
    }
    CZoomWnd::OnLButtonDown(flags, point);
}

void CPixMapView::OnLButtonUp(UINT flags, CPoint point)
{
    // The base handles the release first, so the centre is remembered after it. m_buttonHeld must
    // be cleared before FollowCtrl, which would otherwise do nothing.
    CZoomWnd::OnLButtonUp(flags, point);
    Invalidate(FALSE);
    RememberCentre();
    m_buttonHeld = 0;
    // Back to what Ctrl asks for.
    FollowCtrl((flags & MK_CONTROL) != 0);
    // The parent is told last, when centre and shown image are settled, since SendMessage runs its
    // handler before returning.
    if (!m_glyphPair && m_notify && !m_resultOnly)
        m_notify->SendMessage(WM_COMMAND, kPixMapViewMovedCommand, 0);
}

void CPixMapView::FollowCtrl(bool ctrlDown)
{
    const int32_t ctrl = ctrlDown ? 1 : 0;
    if (m_buttonHeld || ctrl == m_showSource || m_resultOnly)
        return;
    SetShowSource(ctrl);
    Invalidate(FALSE);
}

void CPixMapView::OnDestroy()
{
    // Cleared as well as deleted, because the destructor deletes the pointer again and DrawTile
    // makes a new watch when it is null.
    delete m_ctrlWatch;
    m_ctrlWatch = nullptr;
}
