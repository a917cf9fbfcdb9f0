/*
 * Paints one glyph, scaled to fit and centred in a framed child window, with a marker line the
 * user can drag. OnPaint works out the zoom and glyph origin and stores them; marker drawing, hit
 * testing and dragging convert through these stored values, so they depend on the geometry last
 * set. The mouse handlers drive the marker drag methods, which change the value, invalidate the
 * old and new line and post the value to the parent. The document handlers keep the glyph number
 * in step with insertions, deletions and renumbering, with -1 standing for no glyph.
 */
#include "fontviews/CGlyphViewPane.h"

#include <algorithm>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "editing/zoom/CZoomView.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontIndex.h"
#include "platform/CDC.h"
#include "platform/GDI.h"
#include "ui/canvas/CDrawResources.h"

namespace
{
// The brush the pane is framed with.
constexpr int32_t kFrameBrush = 7;

// Scales each channel of the background towards black by level / maximum: white at level 1 of 3
// gives 255 * 2 / 3 = 170. The arithmetic is unsigned, so level must not exceed maximum, and
// maximum must not be 0.
COLORREF Mix(COLORREF back, uint32_t level, uint32_t maximum)
{
    auto mix = [&](uint32_t b) { return uint8_t(b * (maximum - level) / maximum); };
    return RGB(mix(GetRValue(back)), mix(GetGValue(back)), mix(GetBValue(back)));
}

// Floor division for the drawing of reduced glyphs.
int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
} // namespace

BEGIN_MESSAGE_MAP(CGlyphViewPane, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CGlyphViewPane::CGlyphViewPane() = default;

// The arrow handle doubles as the "already loaded" flag. The order of m_cursors matters, because
// SetMarkerCursor computes its index: plus 1 for a vertical marker, plus 2 while Ctrl is held.
void CGlyphViewPane::LoadCursors()
{
    // Loaded on first use: the pane may be built before the application.
    if (m_arrowCursor)
        return;
    m_arrowCursor = ::LoadCursor(nullptr, IDC_ARROW);
    m_cursors[0] = LoadViewCursor(kCursorHorizontal);
    m_cursors[1] = LoadViewCursor(kCursorVertical);
    m_cursors[2] = LoadViewCursor(kCursorResetHorizontal);
    m_cursors[3] = LoadViewCursor(kCursorResetVertical);
}

CGlyphViewPane::~CGlyphViewPane()
{
    // The marker cursors are shared handles of the platform: nothing to free.
    for (HCURSOR& cursor : m_cursors)
        cursor = nullptr;
}

// ---------------------------------------------------------------- state

void CGlyphViewPane::SetGlyph(int32_t glyph, int32_t code, CBmpFont* font)
{
    if (m_pDocument)
        font = m_pDocument->GetFont();
    m_font = font;
    // The number is stored unchecked; OnPaint tests it against the font's glyph count before using
    // it.
    m_glyph = glyph;
    m_code = static_cast<uint16_t>(code);
    Repaint();
}

void CGlyphViewPane::SetMarker(int32_t value, int32_t defaultValue, int32_t horizontal)
{
    m_markerValue = value;
    m_markerDefault = defaultValue;
    m_markerHorizontal = horizontal ? 1 : 0;
    // A new marker ends any drag in progress, so later mouse moves do not overwrite the value just
    // set.
    m_dragState = 0;
    m_markerEnabled = 1;
    Repaint();
}

void CGlyphViewPane::ClearMarker()
{
    m_dragState = 0;
    m_markerValue = 0;
    m_markerDefault = 0;
    m_markerHorizontal = 0;
    m_markerEnabled = 0;
}

void CGlyphViewPane::SetDrawingGeometry(int32_t x, int32_t y, int16_t zoom)
{
    m_originX = x;
    m_originY = y;
    m_zoom = zoom;
}

void CGlyphViewPane::RefreshFont()
{
    if (m_pDocument)
        m_font = m_pDocument->GetFont();
}

void CGlyphViewPane::Repaint()
{
    // The setters may run before the window exists; the state is then just stored for the first
    // paint.
    if (IsWindow())
        Invalidate();
}

// ---------------------------------------------------------------- zoom

int16_t CGlyphViewPane::FitZoom(int32_t cellWidth, int32_t cellHeight, int32_t width, int32_t height, int32_t limit)
{
    // Sizes below 1 are raised to 1, so an empty cell cannot cause a division by zero.
    cellWidth = std::max<int32_t>(1, cellWidth);
    cellHeight = std::max<int32_t>(1, cellHeight);
    // The tighter side decides: a 10 by 12 cell in a 100 by 50 area gives min(10, 4) = 4.
    const int32_t factor = std::min(width / cellWidth, height / cellHeight);
    if (factor >= 1)
        return static_cast<int16_t>(std::min<int32_t>(factor, INT16_MAX));
    // Reduced sizes round up, so a partly covered last pixel counts too. A 50 by 30 cell in a 40
    // by 40 area has factor 0, needs 25 by 15 pixels at n = 2, and gets -2.
    for (int32_t n = 2; n <= limit; ++n)
        if ((cellWidth + n - 1) / n <= width && (cellHeight + n - 1) / n <= height)
            return static_cast<int16_t>(-n);
    // When no reduction up to the limit fits, the strongest one is used and the cell may overrun
    // the area. The result is never 0 or -1, even for a limit below 2.
    return static_cast<int16_t>(-std::max<int32_t>(2, limit));
}

int32_t CGlyphViewPane::ScaleToView(int32_t value, int16_t zoom)
{
    // Codes 0 and 1 fall through both tests and leave the value as it is. Division truncates
    // towards zero, so 5 at zoom -2 gives 2.
    if (zoom >= 2)
        return value * zoom;
    if (zoom < 0)
        return value / -zoom;
    return value;
}

int32_t CGlyphViewPane::ScaleToGlyph(int32_t distance, int16_t zoom)
{
    // The inverse is exact only for multiples of the zoom: at zoom 4 the distances 4 to 7 all give
    // 1, while at zoom -2 a distance of 5 gives 10.
    if (zoom > 1)
        return distance / zoom;
    if (zoom < 0)
        return distance * -zoom;
    return distance;
}

// ---------------------------------------------------------------- painting

void CGlyphViewPane::OnPaint()
{
    CPaintDC dc(this);
    HDC hdc = dc.GetSafeHdc();
    CRect rect = GetClientRect();
    CDrawResources* resources = DrawResources();
    HBRUSH frame = resources ? resources->GetBrush(kFrameBrush) : nullptr;
    if (!frame)
        frame = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    ::FrameRect(hdc, &rect, frame);
    rect.DeflateRect(1, 1);
    ::IntersectClipRect(hdc, rect.left, rect.top, rect.right, rect.bottom);
    // The glyph and marker keep one pixel more distance from the frame than the white fill, which
    // uses the inner rectangle below.
    rect.DeflateRect(1, 1);
    const COLORREF back = RGB(255, 255, 255);
    HBRUSH backBrush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    CRect inner = GetClientRect();
    inner.DeflateRect(1, 1);
    ::FillRect(hdc, &inner, backBrush);

    if (m_font)
    {
        // A number outside the font leaves glyph null. The cell is still computed, so the marker
        // gets an origin even when there is no glyph to draw.
        CGlyph* glyph = m_glyph >= 0 && m_glyph < m_font->GetGlyphCount() ? m_font->GetGlyph(m_glyph) : nullptr;
        const SCellGeometry cell = m_font->ComputeCellRect(glyph, false, 0, 0);
        const int16_t zoom = FitZoom(cell.width, cell.height, rect.Width(), rect.Height(), kSmallZoomLimit);
        // Reduced sizes round up as in FitZoom, where ScaleToView would truncate: 25 columns at
        // zoom -2 take 13 pixels, not 12.
        const int32_t shownW = zoom < 0 ? (cell.width + -zoom - 1) / -zoom : ScaleToView(cell.width, zoom);
        const int32_t shownH = zoom < 0 ? (cell.height + -zoom - 1) / -zoom : ScaleToView(cell.height, zoom);
        const int32_t left = rect.left + (rect.Width() - shownW) / 2;
        const int32_t top = rect.top + (rect.Height() - shownH) / 2;
        // This must come before the drawing below, since DrawGlyph and MarkerPosition read the
        // stored origin and zoom.
        SetDrawingGeometry(left + ScaleToView(cell.originX, zoom), top + ScaleToView(cell.originY, zoom), zoom);
        if (glyph)
            DrawGlyph(hdc, *glyph, back);
    }

    if (m_markerEnabled)
    {
        HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
        // The old pen is selected back before the deletion, because GDI does not delete a pen that
        // is still selected into a device context.
        const HGDIOBJ old = ::SelectObject(hdc, pen);
        const int32_t at = MarkerPosition();
        if (m_markerHorizontal)
        {
            ::MoveToEx(hdc, rect.left, at, nullptr);
            ::LineTo(hdc, rect.right, at);
        }
        else
        {
            ::MoveToEx(hdc, at, rect.top, nullptr);
            ::LineTo(hdc, at, rect.bottom);
        }
        ::SelectObject(hdc, old);
        ::DeleteObject(pen);
    }
}

void CGlyphViewPane::DrawGlyph(HDC dc, const CGlyph& glyph, COLORREF back)
{
    // Glyph pixel (x, y), rows from the top, sits at image x = xOffset + x
    // and y = y - (yOffset + height) below the baseline.
    const int32_t top = -(int32_t(glyph.GetYOffset()) + int32_t(glyph.GetHeight()));
    const int32_t size = m_zoom >= 2 ? m_zoom : 1;
    for (int32_t y = 0; y < glyph.GetHeight(); ++y)
        for (int32_t x = 0; x < glyph.GetWidth(); ++x)
        {
            uint32_t maximum = 1;
            const uint32_t level = glyph.GetInkLevel(x, y, maximum);
            // Blank pixels are skipped rather than painted white. In a reduction several glyph
            // pixels share one pane pixel, and a blank one must not wipe out ink already drawn
            // there.
            if (level == 0)
                continue;
            const int32_t ix = glyph.GetXOffset() + x, iy = top + y;
            // Coordinates left of or above the origin are negative, so reductions need floor
            // division: at zoom -2, -1 maps to -1 and both 0 and 1 map to 0. Truncation would
            // crowd -1, 0 and 1 into one pixel.
            const int32_t px = m_originX + (m_zoom < 0 ? FloorDiv(ix, -m_zoom) : ix * size);
            const int32_t py = m_originY + (m_zoom < 0 ? FloorDiv(iy, -m_zoom) : iy * size);
            const RECT pixel{px, py, px + size, py + size};
            HBRUSH brush = ::CreateSolidBrush(Mix(back, level, maximum));
            ::FillRect(dc, &pixel, brush);
            ::DeleteObject(brush);
        }
}

// ---------------------------------------------------------------- marker

int32_t CGlyphViewPane::MarkerPosition() const
{
    return (m_markerHorizontal ? m_originY : m_originX) + ScaleToView(m_markerValue, m_zoom);
}

// The slop widens the one-pixel line on both sides: with the marker at 50, coordinates 48 to 52
// hit it. Only the coordinate across the line is compared.
bool CGlyphViewPane::HitsMarker(CPoint point) const
{
    if (!m_markerEnabled)
        return false;
    const int32_t at = MarkerPosition();
    const int32_t coordinate = m_markerHorizontal ? point.y : point.x;
    return coordinate >= at - kMarkerSlop && coordinate <= at + kMarkerSlop;
}

bool CGlyphViewPane::IsCtrlDown() const
{
    // The mouse message's flags first: the keyboard state may lag behind.
    return (m_mouseFlags & MK_CONTROL) != 0 || ::GetKeyState(VK_CONTROL) < 0;
}

// Works from the current marker value, so a change of value needs one call before it to clear the
// old line and one after it to draw the new one.
void CGlyphViewPane::InvalidateMarker()
{
    if (!IsWindow())
        return;
    CRect inner = GetClientRect();
    inner.DeflateRect(1, 1);
    const int32_t at = MarkerPosition();
    // The band is one pixel thick to match the pen in OnPaint. A marker outside the inner area
    // gives an empty intersection and invalidates nothing.
    CRect band = m_markerHorizontal ? CRect(inner.left, at, inner.right, at + 1) : CRect(at, inner.top, at + 1, inner.bottom);
    CRect clipped;
    if (clipped.IntersectRect(band, inner))
        InvalidateRect(&clipped, FALSE);
}

// The message is posted, not sent, so the parent handles it after the current mouse handler has
// returned.
void CGlyphViewPane::NotifyParent()
{
    if (CWnd* parent = GetParent())
        parent->PostMessage(kMsgMarkerMoved, 0, LPARAM(m_markerValue));
}

int CGlyphViewPane::SetMarkerCursor(CPoint point)
{
    // During a drag the marker cursor stays even when the pointer has left the line.
    if (!m_dragState && !HitsMarker(point))
        return 0;
    const bool ctrl = IsCtrlDown();
    LoadCursors();
    ::SetCursor(m_cursors[(ctrl ? 2 : 0) + (m_markerHorizontal ? 0 : 1)]);
    return 1;
}

void CGlyphViewPane::BeginMarkerDrag(CPoint point)
{
    if (m_dragState)
        return;
    m_dragState = HitsMarker(point) ? 1 : 0;
    m_dragPoint = point;
    // A Ctrl press on the marker restores the default value and ends at once. The state is back at
    // 0 on return, so OnLButtonDown does not capture the mouse.
    if (m_dragState && IsCtrlDown())
    {
        InvalidateMarker();
        m_markerValue = m_markerDefault;
        InvalidateMarker();
        NotifyParent();
        m_dragState = 0;
    }
}

void CGlyphViewPane::MarkerDrag(CPoint point)
{
    if (!m_dragState)
        return;
    m_dragPoint = point;
    const int32_t distance = m_markerHorizontal ? point.y - m_originY : point.x - m_originX;
    const int32_t value = ScaleToGlyph(distance, m_zoom);
    // Moves within one glyph pixel stop here, without a redraw or a message to the parent: at zoom
    // 4, distances 16 to 19 all mean 4.
    if (value == m_markerValue)
        return;
    InvalidateMarker();
    m_markerValue = value;
    InvalidateMarker();
    NotifyParent();
}

void CGlyphViewPane::EndMarkerDrag(CPoint point)
{
    if (!m_dragState)
        return;
    // The marker ends where the button is let go; a release where the press
    // was, without a move, leaves it where it was.
    if (point != m_dragPoint)
        MarkerDrag(point);
    // The final value is posted even if it did not change, so the parent hears about each
    // completed drag.
    NotifyParent();
    m_dragState = 0;
}

void CGlyphViewPane::OnPaneHook() {}

// ---------------------------------------------------------------- messages

void CGlyphViewPane::OnLButtonDown(UINT flags, CPoint point)
{
    m_mouseFlags = flags;
    if (m_markerEnabled)
    {
        BeginMarkerDrag(point);
        if (m_dragState)
            SetCapture();
    }
}

void CGlyphViewPane::OnLButtonUp(UINT flags, CPoint point)
{
    m_mouseFlags = flags;
    if (m_markerEnabled)
    {
        // Read before EndMarkerDrag clears the state, so that capture is released only if a drag
        // had taken it.
        const bool dragging = m_dragState != 0;
        EndMarkerDrag(point);
        if (dragging)
            ::ReleaseCapture();
    }
}

void CGlyphViewPane::OnMouseMove(UINT flags, CPoint point)
{
    m_mouseFlags = flags;
    SetMarkerCursor(point);
    if (m_markerEnabled)
        MarkerDrag(point);
}

BOOL CGlyphViewPane::OnSetCursor(CWnd*, UINT hitTest, UINT)
{
    if (hitTest != HTCLIENT)
        return FALSE;
    POINT p{};
    ::GetCursorPos(&p);
    // The cursor position comes in screen coordinates, while marker hit tests use client pixels.
    ScreenToClient(&p);
    const CPoint point(p.x, p.y);
    if (m_markerEnabled && SetMarkerCursor(point))
        MarkerDrag(point);
    else
    {
        LoadCursors();
        ::SetCursor(m_arrowCursor);
    }
    return TRUE;
}

// ---------------------------------------------------------------- document messages

void CGlyphViewPane::OnGlyphsRenumbered(const GlyphIndexesArray& table)
{
    // The table is indexed by the old number and yields the new one: with entries 2, 0, 1, glyph 0
    // becomes 2. A number beyond the table becomes -1.
    if (m_glyph != -1)
        m_glyph = m_glyph >= 0 && m_glyph < table.GetCount() ? table.GetAt(m_glyph) : -1;
    m_code = 0;
}

void CGlyphViewPane::OnGlyphChanged(int32_t, int32_t) { Repaint(); }

void CGlyphViewPane::OnGlyphInserted(int32_t glyph)
{
    // An insertion at or before the shown glyph pushes it up by one: shown 5, inserted 5, now 6.
    if (m_glyph >= 0 && m_glyph >= glyph)
        ++m_glyph;
    RefreshFont();
    Repaint();
}

// Deleting a lower number moves the shown glyph down by one, so 5 becomes 4 when 3 goes. The null
// font passed to SetGlyph is replaced by the document's font.
void CGlyphViewPane::OnGlyphDeleted(int32_t glyph)
{
    if (m_glyph < 0)
        return;
    if (glyph == m_glyph)
    {
        RefreshFont();
        m_glyph = -1;
        m_code = 0;
        Repaint();
    }
    else if (glyph < m_glyph)
        SetGlyph(m_glyph - 1, m_code, nullptr);
}

void CGlyphViewPane::OnGlyphsDeleted(const GlyphIndexesArray& list)
{
    bool changed = false;
    if (m_glyph >= 0)
    {
        // The list is compared with the number from before the deletion: shown 7 with 2, 5 and 9
        // deleted has two below it and becomes 5. Each glyph should be listed once, as a repeat
        // would be counted again.
        int32_t below = 0;
        bool deleted = false;
        for (int32_t i = 0; i < list.GetCount(); ++i)
        {
            const int32_t number = list.GetAt(i);
            if (number == m_glyph)
                deleted = true;
            else if (number < m_glyph)
                ++below;
        }
        if (deleted)
        {
            m_glyph = -1;
            m_code = 0;
            changed = true;
        }
        else if (below > 0)
        {
            m_glyph -= below;
            changed = true;
        }
    }
    RefreshFont();
    if (changed)
        Repaint();
}

void CGlyphViewPane::OnDepthChanged() { Repaint(); }

void CGlyphViewPane::OnFontClosing()
{
    // The font pointer is not owned, so it is read again from the document instead of being kept.
    RefreshFont();
    m_glyph = -1;
    m_code = 0;
    Repaint();
}

// Marks each index cell that leads to the shown glyph and returns whether there was one. Without a
// document the set is left untouched; without a glyph it comes back cleared.
bool CGlyphViewPane::GetSelectedCells(BitSet& set)
{
    if (!m_pDocument)
        return false;
    set.ClearAll();
    if (m_glyph < 0)
        return false;
    bool any = false;
    CFontIndex& index = m_pDocument->GetIndex();
    // Each search continues from the cell just found, and a negative result ends the loop.
    for (int32_t cell = index.FindGlyph(m_glyph); cell >= 0; cell = index.FindGlyphFrom(m_glyph, cell))
    {
        set.SetBit(cell);
        any = true;
    }
    return any;
}

GlyphIndexEx CGlyphViewPane::GetCurrentEntry()
{
    GlyphIndexEx entry;
    entry.glyph = m_glyph;
    entry.slot = m_code;
    return entry;
}
