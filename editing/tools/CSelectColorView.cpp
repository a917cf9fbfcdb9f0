/*
 * Shows the current colour in a square beside a palette strip, with an opacity bar above the strip
 * for images that have alpha, and turns clicks and drags there into a new current colour. SetImage
 * settles m_indexed, m_hasAlpha and m_colorTable, from which ChoosePalette picks a palette and
 * SetPalette builds m_displayPixMap, the bitmap that Draw paints and PickAt samples. A press sets
 * m_trackKind, moves pick a colour or drag out a hidden panel, and the release or the loss of
 * capture ends it. The parent learns of new colours through posted WM_COMMAND messages.
 */
#include "editing/tools/CSelectColorView.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QRubberBand>
#include <QWidget>

#include "app/CTTFrame.h"
#include "bmpfont/CPaletteArray.h"
#include "bmpfont/ColorTableArray.h"
#include "editing/tools/ColorStripDrawing.h"
#include "editing/tools/PaletteMenus.h"
#include "editing/tools/PanelLinks.h"
#include "editing/zoom/CZoomView.h"
#include "pixmap/CPixMap.h"
#include "platform/CDC.h"
#include "platform/CToolTipCtrl.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"

namespace {
CSelectColorView::MenuHook& MenuHookRef()
{
    static CSelectColorView::MenuHook hook;
    return hook;
}

constexpr int kStripBrush = 9;
constexpr int kPenLight = 0;
constexpr int kPenFrame = 1;
constexpr int kPenShadow = 7;
} // namespace

void CSelectColorView::SetMenuHook(MenuHook hook) { MenuHookRef() = std::move(hook); }

BEGIN_MESSAGE_MAP(CSelectColorView, CWnd)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_SETCURSOR()
ON_WM_ERASEBKGND()
ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CColorWnd, CSelectColorView)
ON_WM_PAINT()
ON_COMMAND_RANGE(kCmdPaletteBase, kCmdLastPaletteChoice, OnPaletteCommand)
END_MESSAGE_MAP()

CSelectColorView::CSelectColorView() { m_cursor = LoadViewCursor(kColorStripCursor); }

CSelectColorView::~CSelectColorView()
{
    HideDragRect();
    delete m_dragRect;
    m_dragRect = nullptr;
    delete m_displayPixMap;
    m_displayPixMap = nullptr;
    // Palettes from the program's array are shared; only a custom one made by ChoosePalette is
    // deleted here.
    if (m_paletteOwned)
        delete m_palette;
    m_palette = nullptr;
    m_cursor = nullptr;
    delete m_toolTip;
    m_toolTip = nullptr;
}

BOOL CSelectColorView::PreCreateWindow(CREATESTRUCT& cs) { return CWnd::PreCreateWindow(cs); }

int CSelectColorView::IsNearPoint(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // The unsigned subtraction cannot overflow, and only its low 16 bits are kept, read as signed.
    // (10,10) and (12,8) differ by -2 and 2 and count as near; a difference of 3 on either axis
    // does not.
    const int16_t dx = int16_t(uint16_t(uint32_t(x1) - uint32_t(x2)));
    const int16_t dy = int16_t(uint16_t(uint32_t(y1) - uint32_t(y2)));
    return std::abs(int(dx)) <= 2 && std::abs(int(dy)) <= 2 ? 1 : 0;
}

// ---------------------------------------------------------------- image and palette

CPixMapPalette* CSelectColorView::ChoosePalette(int& owned) const
{
    // Tells the caller who frees the result: 1 only for the palette allocated below, 0 for one
    // that belongs to the program's array.
    owned = 0;
    const int32_t index = GetCurrentPaletteIndex();
    if (m_indexed) {
        // For an indexed image, palette 1 stands for the image's own colour table, as does an
        // index with no palette behind it.
        const CPixMapPalette* chosen = index == 1 ? nullptr : PaletteAt(index);
        if (chosen)
            return const_cast<CPixMapPalette*>(chosen);
        owned = 1;
        return new CPixMapPalette("Custom", m_colorTable);
    }
    const CPixMapPalette* chosen = PaletteAt(index);
    if (!chosen)
        chosen = PaletteAt(1);
    return const_cast<CPixMapPalette*>(chosen);
}

int CSelectColorView::SetImage(CPixMap* image)
{
    if (image) {
        const int depth = image->Depth();
        // A depth of 1 is indexed without alpha or colour table, 2 to 8 is indexed with a table,
        // and anything deeper takes colours directly. These fields must be set before
        // ChoosePalette and SetPalette, which read them.
        m_hasAlpha = depth != 1 ? 1 : 0;
        m_indexed = depth <= 8 ? 1 : 0;
        m_colorTable = depth >= 2 && depth <= 8 ? image->ColorTable() : nullptr;
        CPaletteArray* palettes = GetAppPalettes();
        if (!palettes || palettes->GetCount() == 0)
            return 0;
        int owned = 0;
        CPixMapPalette* palette = ChoosePalette(owned);
        SetPalette(palette, owned);
    } else {
        m_hasAlpha = 0;
        m_indexed = 0;
        m_colorTable = nullptr;
        SetPalette(nullptr, 0);
    }
    if (IsWindow())
        Invalidate(FALSE);
    return 1;
}

void CSelectColorView::SetPalette(CPixMapPalette* palette, int owned)
{
    // Handing back the palette already held must not free it, as it is about to be stored again.
    if (m_paletteOwned && m_palette != palette)
        delete m_palette;
    m_palette = nullptr;
    m_paletteOwned = 0;
    delete m_displayPixMap;
    m_displayPixMap = nullptr;
    m_palette = palette;
    m_paletteOwned = palette ? owned : 0;
    const CPixMap* swatch = palette ? palette->GetStrip() : nullptr;
    // Without a strip m_displayPixMap stays null: Draw paints an empty bar and PickAt leaves the
    // colour alone.
    if (!swatch || swatch->IsEmpty())
        return;
    const int depth = m_indexed ? DepthForColorCount(m_colorTable) : 32;
    try {
        auto* display = new CPixMap(swatch->Bounds(), depth, m_indexed ? m_colorTable : nullptr, 0, nullptr, false);
        display->CopyPixelsFrom(*swatch, 0, 0);
        const PixRect& b = display->Bounds();
        // The top row is repeated over the next seven: in a strip 20 rows high, rows 1 to 7 become
        // copies of row 0 and rows 8 to 19 keep what was copied.
        for (int32_t y = b.top + 1; y < std::min(b.bottom, b.top + 8); ++y)
            for (int32_t x = b.left; x < b.right; ++x)
                display->SetPixel(x, y, display->GetPixel(x, b.top));
        m_displayPixMap = display;
    } catch (...) {
        // The strip stays empty.
        m_displayPixMap = nullptr;
    }
}

void CSelectColorView::SetColor(uint32_t color)
{
    m_currentColor = color;
    if (IsWindow())
        Invalidate(FALSE);
}

// ---------------------------------------------------------------- layout and picks

CRect CSelectColorView::ColorSquareRect() const
{
    const CRect c = IsWindow() ? GetClientRect() : CRect();
    // The square is as wide as the window is high: a client area of 200 by 30 gives a square from
    // 0 to 30 and a palette area from 30 to 200.
    return CRect(c.left, c.top, c.left + c.Height(), c.bottom);
}

CRect CSelectColorView::PaletteAreaRect() const
{
    const CRect c = IsWindow() ? GetClientRect() : CRect();
    return CRect(std::min(c.left + c.Height(), c.right), c.top, c.right, c.bottom);
}

void CSelectColorView::PickAt(const CRect& area, int32_t x, int32_t y, int inStrip, uint32_t& color) const
{
    (void)y;
    if (!m_displayPixMap || area.Width() <= 0)
        return;
    x = std::clamp<int32_t>(x, area.left, area.right - 1);
    if (inStrip) {
        const uint32_t step = OpacityStep(area.Width());
        // The step is 16.16 fixed point: with a step of 0x8000, an offset of 100 pixels gives an
        // alpha of 50. The result is capped at 255 so that it fits its byte.
        const uint32_t alpha = std::min<uint32_t>(255u, (uint32_t(x - area.left) * step) >> 16);
        color = (color & 0x00FFFFFFu) | (alpha << 24);
        return;
    }
    const int32_t pw = m_displayPixMap->Width();
    // The bitmap's pw columns are stretched over the area, so the offset is scaled back: 85 pixels
    // into a width of 170 over 256 columns is column 128. The product is 64-bit so that it cannot
    // overflow.
    int32_t px = int32_t(int64_t(x - area.left) * pw / area.Width());
    px = std::clamp<int32_t>(px, 0, pw - 1);
    const PixRect& b = m_displayPixMap->Bounds();
    const uint32_t c = GetPixelColor(*m_displayPixMap, b.left + px, b.top);
    color = (color & 0xFF000000u) | (c & 0x00FFFFFFu);
}

int CSelectColorView::Measure(SColorReading& reading)
{
    SetEmptyReading(reading);
    reading.hideMask = kReadingHideAll;
    reading.hasAlpha = m_hasAlpha;
    reading.color = m_currentColor;
    if (!m_palette) {
        reading.showsRGB = 1;
        return 0;
    }
    const CPixMap* swatch = m_palette->GetStrip();
    reading.showsRGB = swatch && swatch->Depth() != 1 ? 1 : 0;
    if (IsWindow()) {
        POINT p{0, 0};
        ::GetCursorPos(&p);
        ScreenToClient(&p);
        const CRect area = PaletteAreaRect();
        // The pick goes into the reading, not into m_currentColor, so hovering reports a colour
        // without choosing it.
        if (area.PtInRect(p))
            PickAt(area, p.x, p.y, m_hasAlpha && p.y - area.top < kOpacityStripHeight, reading.color);
    }
    return 1;
}

// ---------------------------------------------------------------- drawing

void CSelectColorView::Draw(CDrawCanvas& canvas)
{
    CDrawResources* res = DrawResources();
    const CRect client = GetClientRect();
    if (!m_displayPixMap) {
        if (res) {
            ::FillRect(canvas.m_dc, &client, res->GetBrush(kStripBrush));
            canvas.SelectPen(res->GetPen(kPenShadow));
        }
        canvas.DrawHLine(client.left, client.right, client.bottom - 1);
        return;
    }
    const CRect square = ColorSquareRect();
    if (res)
        canvas.SelectPen(res->GetPen(kPenLight));
    canvas.MoveTo(square.left, square.bottom - 1);
    canvas.LineTo(square.right - 1, square.bottom - 1);
    canvas.LineTo(square.right - 1, square.top - 1);
    if (res)
        canvas.SelectPen(res->GetPen(kPenShadow));
    canvas.MoveTo(square.right - 1, square.top);
    canvas.LineTo(square.left, square.top);
    canvas.LineTo(square.left, square.bottom);
    CRect inner = square;
    inner.DeflateRect(2, 2);
    if (!inner.IsRectEmpty()) {
        uint8_t r = 255, g = 255, b = 255;
        ColorOverWhite(RGBAColor(m_currentColor), r, g, b);
        if (res)
            canvas.SelectPen(res->GetPen(kPenFrame));
        canvas.SelectNewBrush(RGB(r, g, b));
        canvas.Rectangle(inner);
    }
    const CRect area = PaletteAreaRect();
    CRect paletteRect = area;
    if (m_hasAlpha) {
        CRect strip(area.left, area.top, area.right, std::min(area.bottom, area.top + kOpacityStripHeight));
        DrawOpacityBar(canvas, strip, m_currentColor);
        paletteRect.top = strip.bottom;
    }
    DrawPixMapStretched(canvas.m_dc, *m_displayPixMap, paletteRect);
    if (m_hasAlpha) {
        if (res)
            canvas.SelectPen(res->GetPen(kPenShadow));
        // Drawn after the bitmap, which would otherwise paint over this row.
        canvas.DrawHLine(area.left, area.right, paletteRect.top);
    }
}

void CSelectColorView::OnPaint()
{
    CPaintDC dc(this);
    CDrawCanvas canvas;
    canvas.SetPaintStruct(dc.m_ps);
    // The drawing is done off screen and reaches the window in one step; with OnEraseBkgnd
    // claiming the erase is done, a drag repaints without flicker.
    canvas.BeginOffscreen();
    Draw(canvas);
    canvas.FlushOffscreen(1);
}

BOOL CSelectColorView::OnEraseBkgnd(CDC*) { return TRUE; }

// ---------------------------------------------------------------- mouse

void CSelectColorView::NotifyParent(UINT id)
{
    // The message carries only the id and this window's handle, and it is posted, so the parent
    // handles it after the current handler has gone on.
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CSelectColorView::ShowDragRect(const CRect& screenRect)
{
    if (!m_dragRect)
        m_dragRect = new QRubberBand(QRubberBand::Rectangle);
    m_dragRect->setGeometry(screenRect.left, screenRect.top, screenRect.Width(), screenRect.Height());
    m_dragRect->show();
    // Stays set after HideDragRect, and tells EndTracking that a panel is to be opened.
    m_dragShown = true;
}

void CSelectColorView::HideDragRect()
{
    if (m_dragRect)
        m_dragRect->hide();
}

void CSelectColorView::OnLButtonDown(UINT, CPoint point)
{
    if (!m_palette)
        return;
    m_dragShown = false;
    m_restored = false;
    // Saved before the pick below changes m_currentColor, so that dragging out of the area can
    // restore it.
    m_colorAtPress = m_currentColor;
    m_trackPoint = point;
    if (ColorSquareRect().PtInRect(point)) {
        m_trackKind = 1;
        SetCapture();
        return;
    }
    const CRect area = PaletteAreaRect();
    if (!area.PtInRect(point))
        return;
    m_trackKind = 2;
    // Fixed for the whole drag: one begun in the opacity bar goes on changing opacity even when it
    // strays down over the palette.
    m_inStrip = m_hasAlpha && point.y - area.top <= kOpacityStripHeight - 1;
    SetCapture();
    OnMouseMove(MK_LBUTTON, point);
}

void CSelectColorView::OnMouseMove(UINT, CPoint point)
{
    if (!m_trackKind)
        return;
    m_trackPoint = point;
    POINT screen = point;
    ClientToScreen(&screen);
    if (m_trackKind == 1) {
        // Dragging out of the square offers the colour panel, but only while that panel is hidden;
        // an outline of the panel's size follows the pointer.
        if (!ColorSquareRect().PtInRect(point) && IsEditingChildActive()) {
            CTTFrame* frame = GetPanelFrame(kColorInfoPanelId);
            if (frame && frame->IsWindow() && !frame->IsWindowVisible()) {
                const CRect r = frame->GetWindowRect();
                ShowDragRect(CRect(CPoint(screen), r.Size()));
            }
        }
    } else {
        const CRect area = PaletteAreaRect();
        if (area.PtInRect(point)) {
            PickAt(area, point.x, point.y, m_inStrip, m_currentColor);
            NotifyParent(kCmdColorStripChanged);
        } else if (!area.PtInRect(point) && IsEditingChildActive()) {
            CTTFrame* frame = GetPanelFrame(kPalettePanelId);
            if (frame && frame->IsWindow() && !frame->IsWindowVisible()) {
                // Leaving the area turns the drag into a panel drag, so the picks made on the way
                // out are undone. m_restored keeps the parent from being told again at each
                // further move.
                if (!m_restored) {
                    m_restored = true;
                    m_currentColor = m_colorAtPress;
                    NotifyParent(kCmdColorStripChanged);
                }
                const CRect r = frame->GetWindowRect();
                ShowDragRect(CRect(CPoint(screen), r.Size()));
            }
        }
    }
    Invalidate(FALSE);
    UpdateWindow();
}

void CSelectColorView::EndTracking(int kind, CPoint point)
{
    HideDragRect();
    if (m_dragShown) {
        m_dragShown = false;
        POINT screen = point;
        ClientToScreen(&screen);
        ShowPanelFrameAt(kind == 1 ? kColorInfoPanelId : kPalettePanelId, screen);
    }
}

void CSelectColorView::OnLButtonUp(UINT, CPoint point)
{
    const int kind = m_trackKind;
    if (!kind)
        return;
    // The release point is the last motion of the drag; a release where the
    // press or the last move was adds none.
    if (point != m_trackPoint)
        OnMouseMove(MK_LBUTTON, point);
    // Cleared before the capture is released, because ReleaseCapture sends WM_CAPTURECHANGED at
    // once; OnCaptureChanged would otherwise see a live drag and clear m_dragShown, and
    // EndTracking would open no panel.
    m_trackKind = 0;
    if (GetCapture() == this)
        ::ReleaseCapture();
    EndTracking(kind, point);
    Invalidate(FALSE);
}

void CSelectColorView::OnCaptureChanged(CWnd* wnd)
{
    if (wnd != this && m_trackKind) {
        // The press ended elsewhere: no panel is opened.
        m_trackKind = 0;
        m_dragShown = false;
        HideDragRect();
    }
}

void CSelectColorView::OnLButtonDblClk(UINT, CPoint)
{
    if (!m_palette || m_indexed)
        return;
    uint32_t chosen = 0;
    if (!RunColorDialog(m_currentColor, chosen))
        return;
    // The chosen colour is made fully opaque, whatever alpha was set before.
    m_currentColor = 0xFF000000u | (chosen & 0x00FFFFFFu);
    NotifyParent(kCmdColorStripChanged);
    Invalidate(FALSE);
}

void CSelectColorView::OnRButtonDown(UINT, CPoint point)
{
    CPaletteArray* palettes = GetAppPalettes();
    if (!palettes)
        return;
    QMenu menu;
    RebuildPaletteMenu(*palettes, &menu);
    const QList<QAction*> actions = menu.actions();
    // Palette indices start at 1 and menu actions at 0, so palette 3 checks actions[2].
    const int checked = GetCurrentPaletteIndex() - 1;
    if (checked >= 0 && checked < actions.size()) {
        actions[checked]->setCheckable(true);
        actions[checked]->setChecked(true);
    }
    POINT screen = point;
    ClientToScreen(&screen);
    // Keeps OnSetCursor from replacing the arrow while the menu is up.
    m_menuTracking = 1;
    UINT command = 0;
    if (MenuHookRef()) {
        // A hook takes the place of the modal menu and returns the command itself, 0 meaning no
        // choice.
        command = MenuHookRef()(menu);
    } else {
        ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
        if (QAction* chosen = menu.exec(QPoint(screen.x, screen.y)))
            command = chosen->data().toUInt();
    }
    m_menuTracking = 0;
    // Sent to this window itself; in a CColorWnd the message map passes the palette range to
    // OnPaletteCommand.
    if (command)
        SendMessage(WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

void CSelectColorView::OnPaletteCommand(UINT id)
{
    // The choice becomes the program's palette, shown at once; the parent
    // hears of it too.
    const int32_t index = int32_t(id) - int32_t(kCmdPaletteBase);
    if (m_palette && index >= 1 && PaletteAt(index)) {
        // Must come before ChoosePalette, which reads the current index.
        SetCurrentPaletteIndex(index);
        int owned = 0;
        CPixMapPalette* palette = ChoosePalette(owned);
        SetPalette(palette, owned);
        Invalidate(FALSE);
    }
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_COMMAND, MAKEWPARAM(id, 0), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

// ---------------------------------------------------------------- cursor and tool tip

void CSelectColorView::UpdateToolTip(CPoint point)
{
    std::string text;
    if (m_displayPixMap) {
        uint32_t color = m_currentColor;
        const CRect area = PaletteAreaRect();
        if (area.PtInRect(point))
            PickAt(area, point.x, point.y, m_hasAlpha && point.y - area.top < kOpacityStripHeight, color);
        char buffer[80];
        std::snprintf(buffer, sizeof buffer, "R: %d    G: %d    B: %d    A: %d", int((color >> 16) & 0xFF),
                      int((color >> 8) & 0xFF), int(color & 0xFF), int(color >> 24));
        text = buffer;
    }
    // OnSetCursor runs as the mouse moves, so the tool is registered again only when the text has
    // changed.
    if (text != m_toolTipText && !text.empty()) {
        if (!m_toolTip && IsWindow()) {
            m_toolTip = new CToolTipCtrl;
            m_toolTip->Create(this);
            m_toolTip->SetDelayTime(TTDT_AUTOMATIC, 100000);
        }
        // The old entry is removed first, so that the window is not registered twice.
        if (m_toolTip && m_toolTip->GetToolCount())
            m_toolTip->DelTool(this);
        // Kept in the member before its characters are handed over, so that they outlive this
        // call.
        m_toolTipText = text;
        if (m_toolTip)
            m_toolTip->AddTool(this, m_toolTipText.c_str());
    }
}

BOOL CSelectColorView::OnSetCursor(CWnd*, UINT, UINT)
{
    if (!m_menuTracking)
        ::SetCursor(m_cursor);
    POINT p{0, 0};
    ::GetCursorPos(&p);
    ScreenToClient(&p);
    UpdateToolTip(CPoint(p));
    // TRUE ends the handling here; the default would put the class cursor in place of this one.
    return TRUE;
}
