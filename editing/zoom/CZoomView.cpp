/*
 * Shows a pixmap at a zoom code in a scrollable window and turns mouse, key and timer messages
 * into scrolling, panning, tool tracking and edits. Message handlers deal with the shared cases
 * and pass the rest to small hooks with mostly empty defaults, which a specific kind of view
 * overrides. Coordinates go through m_geometry, whose scroll position, zoomed size and ruler
 * origin must be updated before the scroll bars, rulers and client area are refreshed. Image
 * changes run in a fixed order: set the origin, set the zoomed size, fill the pixels, rebuild the
 * zoom menu, invalidate. Painting composes the image and its overlays in a bitmap first, then
 * draws selection and tool feedback straight on the window.
 */
#include "editing/zoom/CZoomView.h"

#include <algorithm>
#include <memory>
#include <new>

#include "app/KeyboardState.h"
#include "app/SAppOptions.h"
#include "core/Errors.h"
#include "core/LStream.h"
#include "editing/zoom/CDlgViewBottom.h"
#include "editing/zoom/CDlgViewLeft.h"
#include "editing/zoom/CDlgViewRight.h"
#include "editing/zoom/CDlgViewTop.h"
#include "editing/zoom/CRuler.h"
#include "editing/zoom/CZoomScroller.h"
#include "editing/zoom/CZoomViewOutline.h"
#include "editing/zoom/CZoomViewTool.h"
#include "pixmap/CPixMap.h"
#include "pixmap/CPixMapSerializer.h"
#include "platform/CDC.h"
#include "platform/CScrollBar.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/canvas/PixMapDisplay.h"

// The view that recorded the current mouse capture, shared by all views. It is cleared before
// ReleaseCapture, because that call sends WM_CAPTURECHANGED before it returns.
CZoomView* CZoomView::s_captureView = nullptr;
int32_t CZoomView::s_currentDrawMode = 0;
// Read together with GetKeyState in IsPanKeyActive, so either source is enough to turn the hand
// on.
bool CZoomView::s_spaceDown = false;

HCURSOR LoadViewCursor(int id)
{
    // Falls back to the system cross, so a missing program cursor does not leave the caller with a
    // null handle, which SetCursor would take as a request to hide the pointer.
    if (HCURSOR cursor = LoadProgramCursor(id))
        return cursor;
    return ::LoadCursor(nullptr, IDC_CROSS);
}

namespace {

// Client pixels between the window edge and the zone where a drag scrolls nothing: a 400 x 300
// client gives the quiet rectangle 20, 20, 380, 280.
constexpr int kAutoScrollMargin = 20;
// Width of the strip along the left or top edge that ScrollBy leaves out of the pixel move and
// repaints instead.
constexpr int kScrollBand = 16;
constexpr int kGridOpacity = 50;
constexpr int kBackgroundBrush = 9;

COLORREF ColorRefOfRGB(uint32_t rgb)
{
    // Options keep colours as Win32 values (red in the low byte).
    return COLORREF(rgb & 0xFFFFFF);
}

const SAppOptions* Options() { return SAppOptions::Current(); }

} // namespace

BEGIN_MESSAGE_MAP(CZoomView, CDragWnd)
    ON_WM_CREATE()
    ON_WM_ERASEBKGND()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_SIZE()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONDOWN()
    ON_WM_CONTEXTMENU()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_SYSKEYDOWN()
    ON_WM_SETCURSOR()
    ON_WM_TIMER()
    ON_COMMAND_RANGE(ID_ZOOM_MENU_FIT, ID_ZOOM_MENU_LAST, OnZoomMenuCommand)
END_MESSAGE_MAP()

CZoomView::CZoomView()
{
    m_handCursor = LoadViewCursor(kZoomHandCursor);
}

// Tools are told to let go of the view but are not deleted, since the view only holds pointers to
// them. The static capture pointer is cleared too, or the next view would test and use a dead
// address.
CZoomView::~CZoomView()
{
    for (int i = 0; i < m_viewToolCount; ++i)
        if (m_viewTools[i])
            m_viewTools[i]->DetachView();
    if (s_captureView == this)
        s_captureView = nullptr;
    // The owners release the image first; one still owned here would be lost.
    if (m_ownsImage)
        delete m_image;
    m_image = nullptr;
    m_handCursor = nullptr;
    m_outline.Clear();
}

// ---------------------------------------------------------------- conversions

CRect CZoomView::ImageToViewRect(const PixRect& image) const { return ToCRect(m_geometry.ImageToViewRect(image)); }

// Without an image the bounds are an empty rectangle. The result 1 means both outputs are set; on
// 0 outViewRect is left as the caller had it.
int CZoomView::ViewRectToImageRect(const CRect& viewRect, PixRect& imageRect, CRect& outViewRect) const
{
    PixRect bounds = m_image ? m_image->Bounds() : PixRect{};
    PixRect out;
    if (!m_geometry.ViewRectToImageRect(ToPixRect(viewRect), bounds, imageRect, out))
        return 0;
    outViewRect = ToCRect(out);
    return 1;
}

int CZoomView::GetVisibleImageRect(PixRect& imageRect, CRect& outViewRect) const
{
    if (!m_image || !IsWindow())
        return 0;
    return ViewRectToImageRect(GetClientRect(), imageRect, outViewRect);
}

int32_t CZoomView::ImageToRuler(int32_t value, bool horizontal)
{
    // The geometry cannot ask the view for its axis direction, so the flag is copied in before
    // each conversion; an override of IsYAxisUp then takes effect at once.
    m_geometry.yAxisUp = IsYAxisUp() != 0;
    return m_geometry.ImageToRuler(value, horizontal);
}

int32_t CZoomView::RulerToImage(int32_t value, bool horizontal)
{
    m_geometry.yAxisUp = IsYAxisUp() != 0;
    return m_geometry.RulerToImage(value, horizontal);
}

// ---------------------------------------------------------------- hooks with defaults

int CZoomView::ScrollBy(int32_t dx, int32_t dy, int apply)
{
    // ScrollTarget gives the position each axis would reach, and the result is 0 if neither would
    // change. With apply 0 nothing moves and the return value just tells whether the scroll is
    // possible.
    const int32_t oldX = m_geometry.scrollPos.x, oldY = m_geometry.scrollPos.y;
    const int32_t newX = m_geometry.ScrollTarget(0, dx), newY = m_geometry.ScrollTarget(1, dy);
    if (newX == oldX && newY == oldY)
        return 0;
    if (!apply)
        return 1;
    CRect client = IsWindow() ? GetClientRect() : CRect(0, 0, m_geometry.clientSize.x, m_geometry.clientSize.y);
    CRect area = client;
    // A horizontal move keeps the left band out of the pixel copy and a vertical move keeps the
    // top band out. When both axes move, both bands are cut from the area used by both copies.
    if (newX != oldX)
        area.left += kScrollBand;
    if (newY != oldY)
        area.top += kScrollBand;
    CScrollBar *vertical = nullptr, *horizontal = nullptr;
    GetScrollBars(vertical, horizontal);
    if (newX != oldX) {
        // The pixels move against the scroll position: going from 100 to 130 shifts them by -30,
        // to the left. The position is stored straight afterwards so the uncovered strip is
        // painted with the new value.
        if (IsWindow())
            ScrollWindow(oldX - newX, 0, &area, &area);
        m_geometry.scrollPos.x = newX;
        if (horizontal)
            horizontal->SetScrollPos(newX, TRUE);
        if (m_scroller)
            m_scroller->InvalidateRuler(true);
        if (IsWindow())
            InvalidateRect(CRect(client.left, client.top, client.left + kScrollBand, client.bottom), TRUE);
    }
    if (newY != oldY) {
        if (IsWindow())
            ScrollWindow(0, oldY - newY, &area, &area);
        m_geometry.scrollPos.y = newY;
        if (vertical)
            vertical->SetScrollPos(newY, TRUE);
        if (m_scroller)
            m_scroller->InvalidateRuler(false);
        if (IsWindow())
            InvalidateRect(CRect(client.left, client.top, client.right, client.top + kScrollBand), TRUE);
    }
    return 1;
}

// The rulers, buttons, colour well and scroll bars live in the side panels.
CRuler* CZoomView::GetHorzRuler() { return m_topPanel ? m_topPanel->GetRuler() : nullptr; }
CRuler* CZoomView::GetVertRuler() { return m_leftPanel ? m_leftPanel->GetRuler() : nullptr; }
CWnd* CZoomView::GetKeyLockButton() { return m_bottomPanel ? m_bottomPanel->GetKeyLockButton() : nullptr; }
CColorWnd* CZoomView::GetColorWell() { return m_topPanel ? m_topPanel->GetColorWell() : nullptr; }
CBevelButton* CZoomView::GetZoomButton() { return m_bottomPanel ? m_bottomPanel->GetZoomButton() : nullptr; }
void CZoomView::RefreshPointerFeedback() {}

void CZoomView::OnViewScrolled(int32_t dx, int32_t dy, int)
{
    // Ruler markers were drawn for the old scroll position, so a real move resets them.
    if ((dx != 0 || dy != 0) && m_scroller)
        m_scroller->ResetRulerMarkers();
}

void CZoomView::OnZoomChanged(int32_t)
{
    // Holds back the timed selection redraw until PaintSequence has drawn the image at the new
    // zoom and set the flag again.
    m_painted = 0;
    for (int i = 0; i < m_viewToolCount; ++i)
        m_viewTools[i]->OnZoomChanged();
    UpdateScrollBars();
}

void CZoomView::RefreshOverlays() {}

void CZoomView::SetViewCursor(int32_t, int32_t, const SViewCursorEvent&)
{
    if (WantsHiddenCursor())
        ::SetCursor(nullptr);
    else
        ::SetCursor(LoadViewCursor(kZoomViewCursor));
}

int CZoomView::OnViewKey(UINT key, UINT, UINT) { return key == VK_SPACE ? 1 : 0; }

void CZoomView::SetDrawMode(int32_t mode)
{
    m_drawMode = mode;
    s_currentDrawMode = mode;
}

void CZoomView::ReadBackgroundSettings() {}
void CZoomView::OnUpdateBackgroundCommand(CCmdUI*) {}
int CZoomView::OnBackgroundCommand(UINT) { return 1; }

void CZoomView::UpdatePointer(const PixPoint& point, uint16_t keyFlags)
{
    // A disabled tool is sent NO_POINT instead of being skipped, so it learns that the pointer has
    // left and does not keep a stale position.
    if (m_image) {
        for (int i = 0; i < m_viewToolCount; ++i) {
            CViewTool* tool = m_viewTools[i];
            tool->TrackTo(IsViewToolEnabled(tool) ? point : NO_POINT, keyFlags);
        }
    }
    // Asks for the button's state right now rather than the state at the last message, so
    // auto-scroll ends even if the button-up message went to another window.
    if (m_autoScrollOn && !(GetAsyncKeyState(VK_LBUTTON) & 0x8000)) {
        KillTimer(kZoomAutoScrollTimer);
        m_autoScrollOn = 0;
    }
}

void CZoomView::ReloadImage() {}

void CZoomView::CreateImage(int32_t width, int32_t height, int32_t originX, int32_t originY, int depth,
                            PixColorTable* colorTable, int redraw)
{
    // The pointer and the ownership flag are reset before the allocation. If that throws, the view
    // is left with no image instead of a deleted one.
    if (m_ownsImage)
        delete m_image;
    m_image = nullptr;
    m_ownsImage = 0;
    KillTimer(kZoomDeferredTimer);
    m_deferredTimerOn = 0;
    KillTimer(kZoomSelectionTimer);
    m_selectionTimerOn = 0;
    try {
        m_image = new CPixMap(PixRect{0, 0, width, height}, depth, colorTable, 0, nullptr, false);
    } catch (const std::bad_alloc&) {
        ThrowNilPointer();
    }
    m_ownsImage = 1;
    // Also records the image bounds in m_imageBounds, so it has to come after the new image is in
    // place.
    SetRulerOrigin(originX, originY);
    SetZoomedSize(ImageToViewLength(m_image->Width()), ImageToViewLength(m_image->Height()), redraw);
    FillNewImage(m_image->Bounds());
    RebuildScrollerZoomMenu();
    InvalidateClient(1);
    // The timer flags were cleared above, which lets StartTimers set the deferred timer again with
    // an interval worked out from the new image's size.
    StartTimers();
}

// Shows a pixmap made elsewhere; owns decides whether this view deletes it later. A null image
// throws before anything has changed. Passing the current image again does not delete it, but does
// apply the new ownership flag, origin and fill.
void CZoomView::SetImage(CPixMap* image, int32_t originX, int32_t originY, int redraw, int owns)
{
    if (!image)
        ThrowNilPointer();
    if (m_ownsImage && m_image != image)
        delete m_image;
    KillTimer(kZoomDeferredTimer);
    m_deferredTimerOn = 0;
    KillTimer(kZoomSelectionTimer);
    m_selectionTimerOn = 0;
    m_image = image;
    m_ownsImage = owns ? 1 : 0;
    SetRulerOrigin(originX, originY);
    SetZoomedSize(ImageToViewLength(m_image->Width()), ImageToViewLength(m_image->Height()), redraw);
    FillNewImage(m_image->Bounds());
    RebuildScrollerZoomMenu();
    InvalidateClient(1);
    StartTimers();
}

void CZoomView::ResizeImage(const PixRect& bounds, int32_t originX, int32_t originY, uint16_t rowBytes,
                            int keepPixels)
{
    if (!m_image)
        ThrowNilPointer();
    // Resizes the existing pixmap in place, so ownership and the running timers stay as they are.
    // The origin is set afterwards because SetRulerOrigin records the new bounds.
    m_image->ResizeCanvas(bounds.left, bounds.top, bounds.right, bounds.bottom, rowBytes, keepPixels);
    SetRulerOrigin(originX, originY);
    SetZoomedSize(ImageToViewLength(m_image->Width()), ImageToViewLength(m_image->Height()), 0);
    FillNewImage(m_image->Bounds());
    RebuildScrollerZoomMenu();
    InvalidateClient(1);
}

// Swaps the pixmap and leaves m_ownsImage, the ruler origin, the zoomed size and the timers alone.
// The new image therefore takes over the old one's ownership state and should have the same size;
// null is accepted and just leaves the view without an image.
void CZoomView::ReplaceImage(CPixMap* image)
{
    // A borrowed image belongs to its owner: it is only let go.
    if (m_ownsImage && m_image != image)
        delete m_image;
    m_image = image;
    if (m_image) {
        FillNewImage(m_image->Bounds());
        RebuildScrollerZoomMenu();
        InvalidateClient(1);
    }
}

// Moves the image so its top left corner is at 0, 0 and makes up for it in the ruler origin, or
// resets the origin to 0, 0 where KeepsOriginOnNormalize says so. With left at -3 the pixmap moves
// by 3 and the origin grows by 3, so a pixel that read -3 on the ruler still does (0 - 3). Returns
// 0 if there was nothing to do.
int CZoomView::NormalizeImageBounds(int reference)
{
    if (!m_image)
        return 0;
    const PixRect bounds = m_image->Bounds();
    const bool shiftOutline = HasOutline() && !IsYAxisUp() && KeepsOriginOnNormalize();
    // Outline units per image pixel: 2048 units over 64 pixels give 32, so a shift of 3 pixels
    // moves the outline by 96 units. The max keeps the divisor at 1 or more.
    const double f = GetOutlineUnitsPerEm() / std::max<int32_t>(1, m_outlinePixelsPerEm);
    auto shift = [&](int32_t dx, int32_t dy) {
        if (shiftOutline)
            m_outline.Offset(static_cast<int32_t>(std::ceil(dx * f)), static_cast<int32_t>(std::ceil(dy * f)));
    };
    if (reference != 0) {
        if (bounds.left == 0 && bounds.top == 0 && bounds == m_imageBounds)
            return 0;
        m_image->Offset(-bounds.left, -bounds.top);
        shift(-bounds.left, -bounds.top);
        SetZoomedSize(ImageToViewLength(m_image->Width()), ImageToViewLength(m_image->Height()), 0);
        if (KeepsOriginOnNormalize()) {
            SetRulerOrigin(0, 0);
        } else {
            // Keeps the bounds from before the move. The other branch measures its offset against
            // this record, not against zero.
            m_imageBounds = bounds;
            OffsetOrigin(-bounds.left, -bounds.top);
        }
    } else {
        if (m_imageBounds == bounds)
            return 0;
        const int32_t dx = m_imageBounds.left - bounds.left, dy = m_imageBounds.top - bounds.top;
        m_image->Offset(-bounds.left, -bounds.top);
        shift(-dx, -dy);
        SetZoomedSize(ImageToViewLength(m_image->Width()), ImageToViewLength(m_image->Height()), 0);
        if (KeepsOriginOnNormalize()) {
            SetRulerOrigin(0, 0);
        } else {
            m_imageBounds = m_image->Bounds();
            OffsetOrigin(dx, dy);
        }
    }
    InvalidateClient(1);
    return 1;
}

void CZoomView::ReleaseImage()
{
    if (m_ownsImage)
        delete m_image;
    m_image = nullptr;
    m_ownsImage = 0;
    // With no image left this sets the size to 0 x 0, resets the scroll bars and repaints the
    // client as plain background.
    SetZoomedSize(0, 0, 1);
}

void CZoomView::SetZoomedSize(int32_t width, int32_t height, int redraw)
{
    // An absent image forces a zero size whatever the caller passes, so the scroll range cannot
    // outlive the image.
    if (!m_image)
        width = height = 0;
    m_geometry.SetZoomedSize(width, height);
    UpdateScrollBars();
    if (redraw)
        InvalidateClient(1);
}

// Called after the image is created, set, resized, replaced or refreshed. The default wipes it to
// white, so a view whose pixmap carries pixels to keep, or is drawn from other data, must override
// this.
void CZoomView::FillNewImage(const PixRect&)
{
    if (m_image)
        m_image->EraseToWhite();
}

void CZoomView::OnDeferredUpdate() {}

int CZoomView::HasDeferredUpdate() { return 0; }
int CZoomView::ShowsOutline() { return 0; }
int CZoomView::SupportsOutline() { return 0; }
int CZoomView::ShowsHotLines() { return 0; }
int CZoomView::HasOutline() { return m_outline.GetPointCount() > 0 ? 1 : 0; }
COutlineContour* CZoomView::GetOutline() { return &m_outline; }
void CZoomView::ClearOutline() { m_outline.Clear(); }

void CZoomView::SetOutline(const COutlineContour* contour, int32_t pixelsPerEm)
{
    if (contour && !contour->IsEmpty())
        m_outline.Assign(*contour);
    else
        m_outline.Clear();
    // Kept at 1 or more because other code divides by it. It applies even when the contour is null
    // or empty and the outline is just cleared.
    m_outlinePixelsPerEm = pixelsPerEm > 0 ? pixelsPerEm : 1;
}

double CZoomView::GetOutlineUnitsPerEm() { return m_outline.GetUnitsPerEm(); }
int32_t CZoomView::GetOutlinePixelsPerEm() { return m_outlinePixelsPerEm; }
int CZoomView::GetTransparencyStyle() { return 0; }

const uint32_t* CZoomView::GetBackgroundPattern() { return nullptr; }
int CZoomView::IsToolTracking() { return 0; }
// A nonzero result from one of the three OnPre hooks is meant to consume the event: in the button
// handlers it keeps OnImageMouseDown or OnImageMouseUp from being called.
int CZoomView::OnPreMouseDown(CPoint, uint16_t) { return 0; }
int CZoomView::OnPreMouseMove(CPoint, uint16_t) { return 0; }
int CZoomView::OnPreMouseUp(CPoint, uint16_t) { return 0; }
void CZoomView::OnImageMouseDown(const PixPoint&, uint16_t, int) {}
int CZoomView::OnImageMouseUp(const PixPoint&, uint16_t) { return 0; }

void CZoomView::OnViewMouseMove(UINT, CPoint)
{
    if (!m_panning)
        return;
    // Panning works in screen coordinates rounded to the scroll step, and moves shorter than one
    // step on both axes are ignored until they add up.
    const int32_t s = m_geometry.ScrollStep();
    CPoint cursor;
    ::GetCursorPos(&cursor);
    CPoint now(PanRound(cursor.x, s), PanRound(cursor.y, s));
    if (std::abs(now.x - m_panAnchor.x) < s && std::abs(now.y - m_panAnchor.y) < s)
        return;
    // Anchor minus cursor makes the image follow the hand: from 100 to 108 the scroll position
    // falls by 8 and the pixels move 8 to the right. The anchor then advances even if the scroll
    // had no effect.
    ScrollBy(m_panAnchor.x - now.x, m_panAnchor.y - now.y, 1);
    m_panAnchor = now;
}

void CZoomView::OnImageChanged()
{
    if (!m_image)
        return;
    SetZoomedSize(ImageToViewLength(m_image->Width()), ImageToViewLength(m_image->Height()), 0);
    FillNewImage(m_image->Bounds());
    RebuildScrollerZoomMenu();
    InvalidateClient(1);
}

// Each delta is cut to 16 bits before it is added, so callers must stay within -32768 to 32767.
void CZoomView::OffsetOrigin(int32_t dx, int32_t dy)
{
    m_geometry.rulerOrigin.x += static_cast<int16_t>(dx);
    m_geometry.rulerOrigin.y += static_cast<int16_t>(dy);
}

int CZoomView::IsYAxisUp() { return 0; }
int CZoomView::KeepsOriginOnNormalize() { return 0; }

// Writes a flag byte, then the origin and pixels if there is an image, then a second flag byte and
// the outline if there is one. ReadState depends on exactly this order.
void CZoomView::WriteState(LStream& stream)
{
    uint8_t flag = m_image ? 1 : 0;
    stream.WriteBlock(&flag, 1);
    if (m_image) {
        stream.WriteInt32(m_geometry.rulerOrigin.x);
        stream.WriteInt32(m_geometry.rulerOrigin.y);
        WritePixMapToStream(*m_image, stream, nullptr);
    }
    flag = HasOutline() ? 1 : 0;
    stream.WriteBlock(&flag, 1);
    if (flag)
        m_outline.Write(stream);
}

void CZoomView::ReadState(LStream& stream)
{
    uint8_t flag = 0;
    stream.ReadBlock(&flag, 1);
    // The stored state must agree with the view about having an image, because the pixels are read
    // into the existing pixmap and none is created here.
    if ((flag != 0) != (m_image != nullptr))
        ThrowAssert();
    if (m_image) {
        int32_t x = 0, y = 0;
        stream.ReadInt32(x);
        stream.ReadInt32(y);
        SetRulerOrigin(x, y);
        ReadPixMapFromStream(*m_image, stream, nullptr);
        SetZoomedSize(ImageToViewLength(m_image->Width()), ImageToViewLength(m_image->Height()), 0);
    } else {
        ReleaseImage();
    }
    // Cleared first, so a state saved without an outline does not leave the present one in place.
    ClearOutline();
    flag = 0;
    stream.ReadBlock(&flag, 1);
    if (flag)
        m_outline.Read(stream);
}

void CZoomView::DrawView(CDrawCanvas& canvas) { PaintSequence(canvas); }

// The scroller attaches its rulers when it hosts the view.
void CZoomView::InitView()
{
    if (m_scroller)
        m_scroller->AttachRulers();
}

void CZoomView::StartTimers()
{
    StartDeferredTimer();
    UpdateSelectionTimer();
}

// Brings the selection timer in line with the present state. It can be called at any moment: the
// flag keeps a running timer from being set again and an idle one from being killed.
void CZoomView::UpdateSelectionTimer()
{
    const bool wanted = m_image && IsWindow() && HasSelection();
    if (wanted && !m_selectionTimerOn) {
        // The ants' step only redraws: no news for the command states.
        SetTimer(kZoomSelectionTimer, kZoomSelectionPeriod, false);
        m_selectionTimerOn = 1;
    } else if (!wanted && m_selectionTimerOn) {
        KillTimer(kZoomSelectionTimer);
        m_selectionTimerOn = 0;
    }
}

void CZoomView::StopTimers()
{
    KillTimer(kZoomDeferredTimer);
    m_deferredTimerOn = 0;
    // Called once more after its timer is gone, so that work still waiting for the next tick is
    // done and not dropped.
    OnDeferredUpdate();
    KillTimer(kZoomSelectionTimer);
    m_selectionTimerOn = 0;
}

// Draws the grid lines that ComputeGridLines finds for this rectangle and zoom. With a bitmap they
// are blended into its pixels, without one they are drawn on the canvas directly. If no options
// are loaded, 5 stands in for the grid zoom and 0xF0CAA6 for the colour: red A6, green CA, blue
// F0.
HBITMAP CZoomView::DrawGrid(CDrawCanvas& canvas, const CRect&, const CRect& viewRect, const PixRect&,
                            HBITMAP bitmap)
{
    const int32_t gridZoom = Options() ? Options()->GridZoom : 5;
    const COLORREF colour = ColorRefOfRGB(Options() ? uint32_t(Options()->Grids) : 0xF0CAA6u);
    const SGridLines lines = ComputeGridLines(ToPixRect(viewRect), GetZoom(), gridZoom);
    for (int32_t y : lines.rows) {
        if (bitmap)
            canvas.BlendDottedHLine(y, viewRect.left, viewRect.right, colour, colour, kGridOpacity);
        else
            canvas.DrawDottedHLine(y, viewRect.left, viewRect.right, colour, colour, kGridOpacity);
    }
    for (int32_t x : lines.columns) {
        if (bitmap)
            canvas.BlendDottedVLine(x, viewRect.top, viewRect.bottom, colour, colour, kGridOpacity);
        else
            canvas.DrawDottedVLine(x, viewRect.top, viewRect.bottom, colour, colour, kGridOpacity);
    }
    return bitmap;
}

HBITMAP CZoomView::DrawImageOverlay(CDrawCanvas&, const CRect&, const CRect&, const PixRect&, HBITMAP bitmap)
{
    return bitmap;
}

void CZoomView::DrawAfterImage(CDrawCanvas&, const CRect&, const CRect&, const PixRect&) {}

HBITMAP CZoomView::DrawOutline(CDrawCanvas& canvas, const CRect& clip, HBITMAP bitmap)
{
    const double unitsPerEm = GetOutlineUnitsPerEm();
    // Written as a negated comparison so that zero, negative and NaN values all leave before the
    // division below.
    if (!HasOutline() || !(unitsPerEm > 0.0))
        return bitmap;
    // View pixels per outline unit: an em that covers 80 view pixels and has 1000 units gives
    // 0.08. The sign of sy turns the outline over when the y axis points up.
    const double sx = ImageToViewLengthF(m_outlinePixelsPerEm) / unitsPerEm;
    const double sy = IsYAxisUp() ? -sx : sx;
    uint8_t rgb[3] = {0, 0, 0};
    GetOutlineColor(rgb);
    const int style = GetOutlineStyle();
    if (style >= 3)
        return bitmap;
    // The flag lives on the canvas, which goes on to draw other things, so it is set for style 2
    // and cleared again after the contour. Styles of 3 and above have already returned without
    // drawing.
    canvas.m_crossSplat = style == 2 ? 1 : 0;
    const PixPoint origin = ImageToViewPoint(m_geometry.rulerOrigin);
    CDirectDrawer drawer(origin.x, origin.y, &canvas);
    drawer.m_showNodes = Options() && Options()->ShowNodes ? 1 : 0;
    drawer.SetColor(RGB(rgb[0], rgb[1], rgb[2]));
    DrawContourScaled(m_outline, clip, sx, sy, 0.0, drawer);
    canvas.m_crossSplat = 0;
    return bitmap;
}

void CZoomView::DrawSelection(CDrawCanvas&, const PixRect&, const CRect&) {}

HBITMAP CZoomView::DrawHotLines(CDrawCanvas&, const CRect&, const CRect&, HBITMAP bitmap, int) { return bitmap; }

int CZoomView::HasSelection() { return 0; }

void CZoomView::GetOutlineColor(uint8_t rgb[3])
{
    rgb[0] = 255;
    rgb[1] = 0;
    rgb[2] = 0;
}

int CZoomView::GetOutlineStyle() { return 1; }

void CZoomView::OnTimer(UINT id)
{
    switch (id) {
    case kZoomAutoScrollTimer: AutoScrollStep(); break;
    case kZoomSelectionTimer:
        // Nothing is drawn over a client area that has not been painted since the last zoom
        // change. The update that follows stops the timer once the selection is gone.
        if (m_painted)
            RedrawSelection();
        UpdateSelectionTimer();
        break;
    case kZoomDeferredTimer:
        OnDeferredUpdate();
        // The flag is tested after OnDeferredUpdate because an override may have stopped the timer
        // itself.
        if (m_deferredTimerOn && !HasDeferredUpdate()) {
            KillTimer(kZoomDeferredTimer);
            m_deferredTimerOn = 0;
        }
        break;
    default: break;
    }
}

// Draws the selection on a window DC between paint messages, over the whole client rather than a
// clip box, so animating it does not repaint the image.
void CZoomView::RedrawSelection()
{
    if (!m_image || !HasSelection() || !IsWindow())
        return;
    PixRect imageRect;
    CRect viewRect;
    if (!ViewRectToImageRect(GetClientRect(), imageRect, viewRect))
        return;
    CDrawCanvas canvas;
    canvas.AttachWindowDC(GetSafeHwnd());
    DrawSelection(canvas, imageRect, viewRect);
    canvas.ReleaseWindowDC();
}

void CZoomView::OnContextMenu(int32_t, int32_t) {}

void CZoomView::GetScrollBars(CScrollBar*& vertical, CScrollBar*& horizontal)
{
    // The side panels carry the scroll bars; a view without them has none.
    vertical = m_rightPanel ? m_rightPanel->GetScrollBar() : nullptr;
    horizontal = m_bottomPanel ? m_bottomPanel->GetScrollBar() : nullptr;
}

// Takes one scroll code per axis in a single value, horizontal in the low byte and vertical in the
// next. Without both scroll bars it returns 1 and scrolls nothing.
int CZoomView::OnScrollCode(UINT codes, int32_t position, int apply)
{
    CScrollBar *vertical = nullptr, *horizontal = nullptr;
    GetScrollBars(vertical, horizontal);
    if (!vertical || !horizontal)
        return 1;
    const int32_t currentX = horizontal->GetScrollPos(), currentY = vertical->GetScrollPos();
    const int64_t newX = m_geometry.ScrollCodeTarget(0, codes & 0xFF, currentX, position);
    const int64_t newY = m_geometry.ScrollCodeTarget(1, (codes >> 8) & 0xFF, currentY, position);
    // The targets are 64-bit, so the subtraction cannot overflow; the difference is then clamped
    // to what ScrollBy accepts.
    auto delta = [](int64_t d) { return static_cast<int32_t>(std::clamp<int64_t>(d, INT32_MIN, INT32_MAX)); };
    return ScrollBy(delta(newX - currentX), delta(newY - currentY), apply);
}

void CZoomView::UpdateScrollBars()
{
    if (IsWindow())
        UpdateScrollBarsNow();
}

// ---------------------------------------------------------------- image and layout

void CZoomView::SetRulerOrigin(int32_t x, int32_t y)
{
    m_geometry.rulerOrigin = {x, y};
    m_imageBounds = m_image ? m_image->Bounds() : PixRect{};
}

void CZoomView::RecenterImage(int32_t width, int32_t height)
{
    // The pair -1, -1 stands for the present client size. Without a window it is passed on
    // unchanged.
    if (width == -1 && height == -1 && IsWindow()) {
        CRect r = GetClientRect();
        width = r.Width();
        height = r.Height();
    }
    m_geometry.Recenter(width, height);
}

void CZoomView::RefreshImage()
{
    if (!m_image)
        return;
    FillNewImage(m_image->Bounds());
    RebuildScrollerZoomMenu();
    InvalidateClient(1);
}

void CZoomView::RefreshLayout()
{
    UpdateScrollBars();
    InvalidateClient(1);
}

int CZoomView::InvalidateImageRect(const PixRect& imageRect)
{
    if (!m_image)
        return 0;
    PixRect part;
    if (!IntersectPixRect(imageRect, m_image->Bounds(), part))
        return 0;
    CRect r = ImageToViewRect(part);
    const int32_t z = GetZoom();
    // Widens the area by more than one zoomed pixel, so marks drawn just outside the part are
    // refreshed too: 5 view pixels at zoom code 4, and 1 at code 1 or below.
    const int32_t grow = z >= 2 ? z + 1 : 1;
    r.InflateRect(grow, grow);
    if (IsWindow())
        InvalidateRect(&r, TRUE);
    return 1;
}

void CZoomView::InvalidateClient(int erase)
{
    if (IsWindow())
        InvalidateRect(nullptr, erase ? TRUE : FALSE);
}

void CZoomView::ScrollToImagePoint(const PixPoint& imagePoint, const CPoint* anchor)
{
    PixPoint a;
    if (anchor)
        a = ToPixPoint(*anchor);
    // With an anchor the image point is brought to that client position; a null anchor leaves the
    // choice to the geometry.
    const PixPoint target = m_geometry.ScrollTargetForImagePoint(imagePoint, anchor ? &a : nullptr);
    ScrollBy(target.x - m_geometry.scrollPos.x, target.y - m_geometry.scrollPos.y, 1);
    // Needed even when ScrollBy returns 0, since the zoom may have changed while the scroll
    // position stayed the same.
    InvalidateClient(1);
}

// Ends a drag, stops the three timers and lets the image go. The deferred and selection timers are
// killed after the capture block because EndTrackingTimers may just have started them again.
void CZoomView::StopTracking()
{
    if (s_captureView == this) {
        s_captureView = nullptr;
        EndTrackingTimers();
        ::ReleaseCapture();
    }
    KillTimer(kZoomAutoScrollTimer);
    m_autoScrollOn = 0;
    KillTimer(kZoomDeferredTimer);
    m_deferredTimerOn = 0;
    KillTimer(kZoomSelectionTimer);
    m_selectionTimerOn = 0;
    ReleaseImage();
}

void CZoomView::UpdateScrollBarsNow()
{
    CScrollBar *vertical = nullptr, *horizontal = nullptr;
    GetScrollBars(vertical, horizontal);
    if (!vertical || !horizontal)
        return;
    bool forced = false;
    for (int axis = 0; axis < 2; ++axis) {
        CScrollBar* bar = axis == 0 ? horizontal : vertical;
        // This both computes and updates the geometry's axis, so it runs before the bar is filled
        // in. If either axis reports forced, the whole client is repainted after the loop.
        const SScrollBarAxis state = m_geometry.UpdateScrollAxis(axis);
        forced = forced || state.forced;
        if (state.enabled) {
            bar->EnableScrollBar(ESB_ENABLE_BOTH);
            SCROLLINFO info{};
            info.cbSize = sizeof(SCROLLINFO);
            info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            info.nMin = 0;
            info.nMax = state.range;
            info.nPage = UINT(state.page);
            info.nPos = state.position;
            bar->SetScrollInfo(&info, TRUE);
        } else {
            bar->EnableScrollBar(ESB_DISABLE_BOTH);
            bar->SetScrollPos(0, TRUE);
        }
    }
    if (forced)
        InvalidateClient(1);
}

void CZoomView::StartDeferredTimer()
{
    // Starts nothing while no deferred work is reported, so views that keep the default
    // HasDeferredUpdate never run this timer.
    if (!m_image || m_deferredTimerOn || !IsWindow() || !HasDeferredUpdate())
        return;
    SetTimer(kZoomDeferredTimer, DeferredUpdateInterval(m_image->Width(), m_image->Height()));
    m_deferredTimerOn = 1;
}

void CZoomView::StartAutoScroll()
{
    if (m_autoScrollOn || !m_image || !IsWindow())
        return;
    // Measured once, when the drag begins, and used by each step until auto-scroll is started
    // again.
    m_autoScrollRect = GetClientRect();
    m_autoScrollRect.DeflateRect(kAutoScrollMargin, kAutoScrollMargin);
    SetTimer(kZoomAutoScrollTimer, kZoomAutoScrollPeriod);
    m_autoScrollOn = 1;
}

void CZoomView::AutoScrollStep()
{
    if (m_panning || !IsWindow())
        return;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    if (m_autoScrollRect.PtInRect(cursor))
        return;
    int32_t stepX = 0, stepY = 0;
    // An axis on which the zoomed image is smaller than the client has nothing to reveal, so its
    // step stays 0.
    if (m_geometry.zoomedSize.x >= m_geometry.clientSize.x)
        stepX = AutoScrollDistance(cursor.x, m_autoScrollRect.left, m_autoScrollRect.right);
    if (m_geometry.zoomedSize.y >= m_geometry.clientSize.y)
        stepY = AutoScrollDistance(cursor.y, m_autoScrollRect.top, m_autoScrollRect.bottom);
    ScrollBy(stepX, stepY, 1);
}

// ---------------------------------------------------------------- tools, capture, keys

bool CZoomView::AddViewTool(CViewTool* tool)
{
    if (!tool)
        return false;
    // Removing the tool first prevents duplicates and moves a tool that is added again to the end
    // of the paint order. It also frees its slot, so adding it again works with a full list.
    RemoveViewTool(tool);
    if (m_viewToolCount >= kMaxViewTools)
        return false;
    m_viewTools[m_viewToolCount++] = tool;
    return true;
}

void CZoomView::RemoveViewTool(CViewTool* tool)
{
    for (int i = 0; i < m_viewToolCount; ++i) {
        if (m_viewTools[i] == tool) {
            // Closes the gap in order, because tools paint and track in list order, and clears the
            // freed last slot.
            for (int j = i + 1; j < m_viewToolCount; ++j)
                m_viewTools[j - 1] = m_viewTools[j];
            m_viewTools[--m_viewToolCount] = nullptr;
            return;
        }
    }
}

bool CZoomView::IsViewToolEnabled(const CViewTool* tool) const
{
    return (tool->GetKindBits() & m_viewToolMask) != 0;
}

int CZoomView::WantsHiddenCursor()
{
    if (!m_image)
        return 0;
    for (int i = 0; i < m_viewToolCount; ++i)
        if (IsViewToolEnabled(m_viewTools[i]) && m_viewTools[i]->HidesCursor())
            return 1;
    return 0;
}

// Space alone turns the hand on, while Ctrl, Alt or Shift with it do not. A pan in progress counts
// as active even after the key is let go, so it lasts until the button comes up.
int CZoomView::IsPanKeyActive()
{
    if (m_panning)
        return 1;
    const bool space = s_spaceDown || (GetKeyState(VK_SPACE) & 0x8000) != 0;
    return space && !IsControlDown() && !IsAltDown() && !IsShiftDown() ? 1 : 0;
}

// Pauses deferred updates and the selection animation for the length of a drag and runs
// auto-scroll instead. Clearing the flags is what lets EndTrackingTimers start the two timers
// again.
void CZoomView::StartTrackingTimers()
{
    KillTimer(kZoomDeferredTimer);
    m_deferredTimerOn = 0;
    KillTimer(kZoomSelectionTimer);
    m_selectionTimerOn = 0;
    StartAutoScroll();
}

void CZoomView::EndTrackingTimers()
{
    KillTimer(kZoomAutoScrollTimer);
    m_autoScrollOn = 0;
    StartDeferredTimer();
    UpdateSelectionTimer();
}

void CZoomView::BeginCapture(int force)
{
    // Without force, a view already recorded as the capture owner stays recorded, though the
    // window capture itself still moves here.
    if (force || !s_captureView) {
        s_captureView = this;
        StartTrackingTimers();
    }
    SetCapture();
}

void CZoomView::EndCapture()
{
    if (s_captureView == this) {
        s_captureView = nullptr;
        EndTrackingTimers();
    }
    ::ReleaseCapture();
}

// Asks which window lies under the cursor, so a popup or another window covering the view gives
// false. The client point is written just on success.
bool CZoomView::CursorOverThisView(CPoint* clientPoint)
{
    if (!IsWindow())
        return false;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    if (::WindowFromPoint(cursor) != GetSafeHwnd())
        return false;
    if (clientPoint) {
        ScreenToClient(&cursor);
        *clientPoint = cursor;
    }
    return true;
}

int CZoomView::UpdatePanCursor()
{
    if (!CursorOverThisView() || !IsPanKeyActive())
        return 0;
    // Tools are moved to a real point and then to none, so they see a change and withdraw their
    // feedback while the hand is shown.
    UpdatePointer(PixPoint{0, 0}, 0);
    UpdatePointer(NO_POINT, 0);
    ::SetCursor(m_handCursor);
    return 1;
}

// Repeats a mouse move at the present cursor position, so that feedback reflects a modifier
// pressed or released without moving the mouse. It is skipped while panning or when the cursor is
// elsewhere.
void CZoomView::SyncPointerToModifiers()
{
    CPoint client;
    if (m_panning || !CursorOverThisView(&client))
        return;
    OnViewMouseMove(GetMouseKeyFlags(), client);
}

// Fills the colour meter's reading for m_meterPointer, which is in zoomed coordinates. With an
// image but no pointer it keeps the foreground colour, hides the readings and returns 0. Ruler
// values are relative to the origin: image x 12 with origin x 5 reads 7.
int CZoomView::Measure(SColorReading& reading)
{
    if (!m_image) {
        SetEmptyReading(reading);
        return 0;
    }
    reading.hasAlpha = m_image->Depth() == 32 ? 1 : 0;
    reading.showsRGB = m_image->Depth() != 1 ? 1 : 0;
    reading.color = m_image->fForeColor;
    if (IsNoPoint(m_meterPointer)) {
        reading.hideMask = kReadingHideAll;
        return 0;
    }
    reading.hideMask = 0;
    const PixPoint image = ViewToImageSize(m_meterPointer);
    reading.imageX = static_cast<int16_t>(image.x);
    reading.imageY = static_cast<int16_t>(image.y);
    reading.x = static_cast<int16_t>(image.x - m_geometry.rulerOrigin.x);
    reading.y = static_cast<int16_t>(ImageToRuler(image.y, false));
    reading.color = GetPixelColor(*m_image, image.x, image.y);
    return 1;
}

BOOL CZoomView::HandleMouseWheel(UINT flags, short delta, CPoint)
{
    // Without Alt the wheel is sent on as a page scroll, sideways with Shift. Just the sign of
    // delta counts, so each wheel message moves one page.
    if (!(ModifierKeysFromMouseFlags(flags) & kModAlt)) {
        const UINT message = (flags & MK_SHIFT) ? WM_HSCROLL : WM_VSCROLL;
        SendMessage(message, delta > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0);
    } else if (m_scroller) {
        // With Alt the scroller zooms around the view centre.
        if (delta > 0)
            m_scroller->ZoomIn(nullptr);
        else
            m_scroller->ZoomOut(nullptr);
    }
    return 0;
}

void CZoomView::PaintView(CDrawCanvas& canvas) { PaintSequence(canvas); }

// ---------------------------------------------------------------- painting

HBITMAP CZoomView::RenderImageToDIB(HDC dc, const PixRect& imageRect, const CRect& viewRect)
{
    // Needs an image: m_image is used without a test, and PaintSequence calls this inside its own
    // check. The bitmap is taken out of the temporary wrapper, so the caller has to delete it.
    const int32_t origin[2] = {imageRect.left, imageRect.top};
    PixRect rect{viewRect.left, viewRect.top, viewRect.right, viewRect.bottom};
    std::unique_ptr<CPixMapDIB> dib(
        RenderToDIB(*m_image, origin, dc, GetZoom(), rect, GetBackgroundPattern(), nullptr, nullptr));
    return dib ? ReleaseDIBSection(*dib) : nullptr;
}

void CZoomView::PaintSequence(CDrawCanvas& canvas)
{
    // Stays 0 until the sequence is complete, so the selection timer does not draw over a
    // half-painted view.
    m_painted = 0;
    HDC dc = canvas.m_dc;
    const CRect client = IsWindow() ? GetClientRect()
                                    : CRect(0, 0, m_geometry.clientSize.x, m_geometry.clientSize.y);
    m_geometry.yAxisUp = IsYAxisUp() != 0;
    ::IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    CRect clip;
    ::GetClipBox(dc, &clip);

    // 2. The background.
    HGDIOBJ oldBrush = ::SelectObject(dc, DrawResources() ? static_cast<HGDIOBJ>(DrawResources()->GetBrush(kBackgroundBrush)) : GetStockObject(LTGRAY_BRUSH));
    ::PatBlt(dc, client.left, client.top, client.Width(), client.Height(), PATCOPY);
    ::SelectObject(dc, oldBrush);

    CRect viewRect;
    PixRect imageRect;
    bool found = false;
    if (m_image) {
        // 4. The image part under the clip box, aligned to whole pixels.
        found = ViewRectToImageRect(clip, imageRect, viewRect) != 0;
        // Emptied when no image pixel lies under the clip box, which makes the steps below skip
        // the bitmap, the selection and the frame.
        if (!found)
            viewRect = CRect();
        canvas.ClearRect(viewRect);
        // 5. Image, overlay, outline, grid and the first hot-line phase, off-screen.
        if (viewRect.Width() > 0 && viewRect.Height() > 0) {
            HBITMAP bitmap = RenderImageToDIB(dc, imageRect, viewRect);
            if (bitmap) {
                HDC memory = ::CreateCompatibleDC(dc);
                HGDIOBJ old = ::SelectObject(memory, bitmap);
                ::SetViewportOrgEx(memory, -viewRect.left, -viewRect.top, nullptr);
                {
                    CDrawCanvas buffered;
                    PixRect section =
                        MakeNormalizedRect({viewRect.left, viewRect.top}, {viewRect.right, viewRect.bottom});
                    buffered.UseDIBSection(memory, bitmap, section.left, section.top);
                    // Each step hands back the bitmap to go on with, and the last one returned is
                    // the one shown and deleted, so an override must return a valid handle or
                    // null.
                    bitmap = DrawImageOverlay(buffered, clip, viewRect, imageRect, bitmap);
                    if (ShowsOutline() && HasOutline())
                        bitmap = DrawOutline(buffered, clip, bitmap);
                    if (m_showGrid)
                        bitmap = DrawGrid(buffered, clip, viewRect, imageRect, bitmap);
                    if (ShowsHotLines())
                        bitmap = DrawHotLines(buffered, client, viewRect, bitmap, 1);
                    buffered.DeleteOffscreenBitmap();
                }
                ::SelectObject(memory, old);
                ::DeleteDC(memory);
                // By now the bitmap is out of the memory DC. GDI allows a bitmap in one DC at a
                // time and will not delete one that is still selected.
                if (bitmap) {
                    canvas.BlitBitmap(bitmap, viewRect.left, viewRect.top, viewRect.Width(), viewRect.Height(), 0,
                                      0, SRCCOPY);
                    ::DeleteObject(bitmap);
                }
            }
        }
        // 6.-9.
        DrawAfterImage(canvas, clip, viewRect, imageRect);
        const bool viewShown = viewRect.Width() > 0 || viewRect.Height() > 0;
        if (viewShown && found)
            DrawSelection(canvas, imageRect, viewRect);
        // While the hand is active no tool draws anything. Otherwise all underlays come before the
        // first feedback, so no tool's underlay covers another tool's feedback.
        if (!IsPanKeyActive()) {
            for (int i = 0; i < m_viewToolCount; ++i)
                m_viewTools[i]->PaintUnderlay(canvas);
            for (int i = 0; i < m_viewToolCount; ++i)
                m_viewTools[i]->DrawFeedback(1, &canvas);
        }
        // When the image leaves background visible on at least one axis, a black line one pixel
        // outside the painted part marks its border.
        if (viewShown && (m_geometry.zoomedSize.x < m_geometry.clientSize.x ||
                          m_geometry.zoomedSize.y < m_geometry.clientSize.y)) {
            CRect frame = viewRect;
            frame.InflateRect(1, 1);
            canvas.FrameRectBlack(frame);
        }
    }
    // 10. The second hot-line phase: the legends at the edge.
    if (ShowsHotLines())
        DrawHotLines(canvas, client, m_image ? ImageToViewRect(m_image->Bounds()) : CRect(), nullptr, 2);
    m_painted = 1;
}

// ---------------------------------------------------------------- messages

int CZoomView::OnCreate(LPCREATESTRUCT)
{
    CopyPanelsFromScroller();
    return 0;
}

// Takes over the panels whose windows exist already, which is why the scroller creates them before
// the view's window. A panel without a window leaves the view's pointer unchanged, and the
// accessors for rulers and buttons cope with null.
void CZoomView::CopyPanelsFromScroller()
{
    if (!m_scroller)
        return;
    auto exists = [](CWnd* panel) { return panel && panel->IsWindow(); };
    if (exists(m_scroller->GetTopPanel()))
        m_topPanel = m_scroller->GetTopPanel();
    if (exists(m_scroller->GetBottomPanel()))
        m_bottomPanel = m_scroller->GetBottomPanel();
    if (exists(m_scroller->GetLeftPanel()))
        m_leftPanel = m_scroller->GetLeftPanel();
    if (exists(m_scroller->GetRightPanel()))
        m_rightPanel = m_scroller->GetRightPanel();
}

void CZoomView::RebuildScrollerZoomMenu()
{
    if (m_scroller)
        m_scroller->RebuildZoomMenu();
}

void CZoomView::OnZoomMenuCommand(UINT id)
{
    if (m_scroller)
        m_scroller->OnZoomMenuCommand(id);
}

// Claims the erase as done, since PaintSequence fills the background itself and a separate erase
// would flicker.
BOOL CZoomView::OnEraseBkgnd(CDC*) { return 1; }

void CZoomView::OnHScroll(UINT sbCode, UINT pos, CScrollBar*)
{
    // 0xFF in the other axis's byte is no SB_ code and stands for no movement there: a page down
    // gives 0xFF03 here and 0x03FF in OnVScroll.
    OnScrollCode((sbCode & 0xFF) | 0xFF00, static_cast<int32_t>(pos), 1);
}

void CZoomView::OnVScroll(UINT sbCode, UINT pos, CScrollBar*)
{
    OnScrollCode(0xFF | ((sbCode & 0xFF) << 8), static_cast<int32_t>(pos), 1);
}

void CZoomView::OnSize(UINT, int cx, int cy)
{
    if (m_scroller) {
        m_scroller->InvalidateRuler(true);
        m_scroller->InvalidateRuler(false);
    }
    // The new client size must reach the geometry before the bars are recomputed from it. The
    // window's own scroll bars are then hidden, because the side panels carry the visible ones.
    RecenterImage(cx, cy);
    UpdateScrollBarsNow();
    ShowScrollBar(SB_BOTH, FALSE);
}

void CZoomView::OnLButtonDblClk(UINT flags, CPoint point)
{
    // The final 1 marks a double click. Windows sends this message in place of the second
    // button-down, so OnLButtonDown and its pan check do not run for it.
    OnImageMouseDown(ClientToZoomed(ToPixPoint(point)), ModifierKeysFromMouseFlags(flags), 1);
}

void CZoomView::OnMouseMove(UINT flags, CPoint point) { OnViewMouseMove(flags, point); }

void CZoomView::OnLButtonDown(UINT flags, CPoint point)
{
    if (CWnd::GetFocus() != this)
        SetFocus();
    // A second press without a release in between is ignored, so a drag is not started twice.
    if (m_buttonDown)
        return;
    m_buttonDown = 1;
    // The hand takes precedence over the tools: the press becomes the pan anchor, and neither
    // OnPreMouseDown nor OnImageMouseDown sees it.
    if (!m_panning && IsPanKeyActive()) {
        const int32_t s = m_geometry.ScrollStep();
        CPoint cursor;
        ::GetCursorPos(&cursor);
        m_panAnchor = CPoint(PanRound(cursor.x, s), PanRound(cursor.y, s));
        m_panning = 1;
        if (!s_captureView) {
            s_captureView = this;
            StartTrackingTimers();
        }
        SetCapture();
        return;
    }
    const uint16_t keys = ModifierKeysFromMouseFlags(flags);
    if (OnPreMouseDown(point, keys) == 0)
        OnImageMouseDown(ClientToZoomed(ToPixPoint(point)), keys, 0);
}

void CZoomView::OnLButtonUp(UINT flags, CPoint point)
{
    if (!m_buttonDown)
        return;
    m_buttonDown = 0;
    if (s_captureView == this) {
        s_captureView = nullptr;
        EndTrackingTimers();
    }
    ::ReleaseCapture();
    // The release that ends a pan is not passed to the tools, which never saw the matching press.
    if (m_panning) {
        m_panning = 0;
        return;
    }
    const uint16_t keys = ModifierKeysFromMouseFlags(flags);
    if (OnPreMouseUp(point, keys) == 0)
        OnImageMouseUp(ClientToZoomed(ToPixPoint(point)), keys);
}

void CZoomView::OnRButtonDown(UINT, CPoint point) { OnContextMenu(point.x, point.y); }

void CZoomView::OnContextMenu(CWnd*, CPoint)
{
    // The position is read from the cursor rather than the message, so the menu hook gets client
    // coordinates however the menu was asked for.
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    OnContextMenu(cursor.x, cursor.y);
}

void CZoomView::OnKeyDown(UINT key, UINT, UINT)
{
    if (key == VK_RETURN || key == VK_SPACE)
        SyncPointerToModifiers();
}

void CZoomView::OnKeyUp(UINT, UINT, UINT)
{
    SyncPointerToModifiers();
}

void CZoomView::OnSysKeyDown(UINT, UINT, UINT) {}

BOOL CZoomView::OnSetCursor(CWnd*, UINT hitTest, UINT)
{
    CPoint client;
    // FALSE leaves scroll bars, borders and covered areas to the default cursor handling. Inside
    // the client the hand is tried first and SetViewCursor follows just if the hand is not wanted.
    if (hitTest != HTCLIENT || !CursorOverThisView(&client))
        return FALSE;
    if (!UpdatePanCursor()) {
        SViewCursorEvent event;
        event.modifiers = GetModifierKeys();
        SetViewCursor(client.x, client.y, event);
    }
    return TRUE;
}

// Looks at messages before the message map does: key changes refresh the pointer feedback, and
// mouse messages record the last point, which WM_LBUTTONUP compares with its own position.
LRESULT CZoomView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP: SyncPointerToModifiers(); break;
    case WM_LBUTTONUP: {
        const CPoint up(GET_X_LPARAM(uint64_t(lParam)), GET_Y_LPARAM(uint64_t(lParam)));
        const bool fellShort = up != m_lastMousePoint;
        m_lastMousePoint = up;
        // The drag ends where the button is let go: a release the last
        // motion did not reach is that motion first.
        if (fellShort && m_buttonDown)
            WindowProc(WM_MOUSEMOVE, wParam | MK_LBUTTON, lParam);
        break;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: m_lastMousePoint = CPoint(GET_X_LPARAM(uint64_t(lParam)), GET_Y_LPARAM(uint64_t(lParam))); break;
    default: break;
    }
    return CDragWnd::WindowProc(message, wParam, lParam);
}
