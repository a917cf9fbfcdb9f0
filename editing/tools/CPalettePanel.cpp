/*
 * Keeps the panel's view in step with the active editing view and hands picked colours back to it.
 * Idle messages drive Retarget: a new colour is simply copied, while a different image goes
 * through the panel's UpdateForView, which detaches the view and retargets it, so that the pixmap,
 * colour table and swatch layout are taken anew. The panel owns the palette index, and the view
 * reads it when it builds its pixmap. A press tracks either the swatches or the palette and bar,
 * and the editing view gets the colour at the release.
 */
#include "editing/tools/CPalettePanel.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bmpfont/CPaletteArray.h"
#include "core/Errors.h"
#include "editing/tools/ColorStripDrawing.h"
#include "editing/tools/CSelectColorView.h"
#include "editing/tools/PaletteMenus.h"
#include "editing/tools/PanelLinks.h"
#include "editing/view/CEditableZoomView.h"
#include "editing/zoom/CZoomView.h"
#include "pixmap/CPixMap.h"
#include "platform/CDC.h"
#include "ui/canvas/CDrawCanvas.h"
#include "ui/canvas/CDrawResources.h"
#include "ui/controls/CBevelButton.h"
#include "ui/controls/CCheckButton.h"
#include "ui/controls/ControlPictures.h"

// The table-mode button: its picture, pushed while the mode is on.
class CTableModeButton : public COwnerDrawButton
{
public:
    void DrawItem(SButtonDrawItem& item) override
    {
        const bool disabled = (item.itemState & ODS_DISABLED) != 0;
        DrawPushButtonFrame(item.pDC, item.rcItem, m_on, disabled);
        const CRect r = item.rcItem;
        // The picture moves one pixel right and down while the mode is on, to follow the pushed
        // frame.
        const int shift = m_on ? 1 : 0;
        DrawButtonPicture(item.pDC, m_image, r.left + (r.Width() - m_image.width()) / 2 + shift,
                          r.top + (r.Height() - m_image.height()) / 2 + shift, disabled);
    }
    bool m_on = false;
    QImage m_image;
};

namespace {
constexpr int kPenTop = 0;

void RegisterTemplate()
{
    DLGTEMPLATEDEF def{kPalettePanelTemplate, "", 80, 100, {}};
    // This frame only marks a place: OnInitDialog reads its rectangle for the real view and hides
    // it.
    def.items.push_back({DlgItemKind::Frame, kPaletteViewId, "", 1, 1, 78, 84, DI_HIDDEN});
    def.items.push_back({DlgItemKind::Button, kTableModeButtonId, "", 2, 87, 12, 11, 0});
    def.items.push_back({DlgItemKind::Button, kPaletteMenuButtonId, "", 16, 87, 12, 11, 0});
    def.items.push_back({DlgItemKind::Static, kPaletteNameId, "", 30, 88, 48, 9, 0});
    RegisterDialogTemplate(def);
}

// The item of the command checked, every other unchecked.
void CheckMenuCommand(CBevelButton& button, UINT command)
{
    // The items are copied before ClearMenu, because the menu is filled again from this copy with
    // new check flags.
    std::vector<SBevelMenuItem> items = button.GetMenuItems();
    button.ClearMenu();
    int position = -1;
    for (size_t i = 0; i < items.size(); ++i) {
        UINT flags = items[i].flags & ~CBevelButton::MF_CHECKED;
        if (items[i].id == command) {
            flags |= CBevelButton::MF_CHECKED;
            position = int(i);
        }
        button.AppendMenuA(flags, items[i].id, items[i].text.c_str());
    }
    if (position >= 0)
        button.m_currentItem = position;
}

uint32_t OpaqueEntry(const PixColorTable* table, int k)
{
    // A missing table or an index out of range gives opaque white, so callers need no check of
    // their own.
    if (!table || k < 0 || k >= table->count)
        return 0xFFFFFFFFu;
    return table->EntryColor(k);
}
} // namespace

void RegisterPalettePanelTemplate() { RegisterTemplate(); }

// ================================================================ CCmdPaletteView

BEGIN_MESSAGE_MAP(CCmdPaletteView, CWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_SETCURSOR()
ON_WM_SIZE()
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdate)
END_MESSAGE_MAP()

CCmdPaletteView::CCmdPaletteView() { m_cursor = LoadViewCursor(kColorStripCursor); }

CCmdPaletteView::~CCmdPaletteView()
{
    // The shared link is cleared only if it still points here, as another view may have been
    // registered since.
    if (GetPalettePanelView() == this)
        SetPalettePanelView(nullptr);
    delete m_palettePixMap;
    m_palettePixMap = nullptr;
}

void CCmdPaletteView::Detach()
{
    delete m_palettePixMap;
    m_palettePixMap = nullptr;
    // A null image is what lets the next Retarget get past its early returns and build everything
    // again.
    m_image = nullptr;
    m_layoutValid = 0;
}

void CCmdPaletteView::Retarget()
{
    CEditableZoomView* view = FindActiveEditView();
    CPixMap* image = view ? view->GetImage() : nullptr;
    if (!image)
        return;
    m_oneBit = image->Depth() == 1 ? 1 : 0;
    // A one-bit image has neither a choice of palette nor a table mode, so both are reset on each
    // pass, even if the image is already attached.
    if (m_oneBit) {
        if (m_panel)
            m_panel->SetPaletteIndex(1);
        m_tableMode = 0;
    }
    const uint32_t color = view->GetCurrentColor();
    if (m_image) {
        // UpdateForView calls Detach and then Retarget again. As m_image is null by then, the
        // nested call takes the full path below and the recursion ends there.
        if (m_image != image) {
            if (m_panel)
                m_panel->UpdateForView();
            return;
        }
        if (color != m_currentColor) {
            m_currentColor = color;
            if (IsWindow())
                Invalidate(FALSE);
        }
        return;
    }
    m_currentColor = color;
    m_image = image;
    m_indexed = image->Depth() <= 8 ? 1 : 0;
    // A one-bit image counts as indexed but gets no table here; LayoutSwatches and SwatchColor
    // supply its two colours themselves.
    m_colorTable = image->Depth() >= 2 && image->Depth() <= 8 ? image->ColorTable() : nullptr;
    m_layoutValid = 0;
    BuildPalettePixMap();
    // Idle messages do nothing until a first Retarget has got this far. Detach leaves the flag
    // set, so following continues afterwards.
    m_attached = 1;
    if (IsWindow())
        Invalidate(FALSE);
}

LRESULT CCmdPaletteView::OnIdleUpdate(WPARAM, LPARAM)
{
    if (m_attached)
        Retarget();
    return 0;
}

void CCmdPaletteView::RebuildPalette()
{
    delete m_palettePixMap;
    m_palettePixMap = nullptr;
    if (m_image)
        BuildPalettePixMap();
    // The number of swatch columns depends on the client width, so the layout is dropped along
    // with the pixmap.
    m_layoutValid = 0;
}

void CCmdPaletteView::BuildPalettePixMap()
{
    delete m_palettePixMap;
    m_palettePixMap = nullptr;
    if (!m_image)
        return;
    // The palette: for an indexed image position 1 (or a missing one) is the
    // image's own table.
    const int32_t index = m_panel ? m_panel->GetPaletteIndex() : GetCurrentPaletteIndex();
    // Owns the palette made from the image's table until the method returns, because the strip
    // read below is taken from it.
    std::unique_ptr<CPixMapPalette> custom;
    const CPixMapPalette* palette = nullptr;
    if (m_indexed) {
        palette = index == 1 ? nullptr : PaletteAt(index);
        if (!palette) {
            custom = std::make_unique<CPixMapPalette>("Custom", m_colorTable);
            palette = custom.get();
        }
    } else {
        // A deeper image has no table to fall back on, so a missing palette is replaced by the one
        // at position 1.
        palette = PaletteAt(index);
        if (!palette)
            palette = PaletteAt(1);
    }
    const CPixMap* swatch = palette ? palette->GetStrip() : nullptr;
    if (!swatch || swatch->IsEmpty())
        return;

    const CRect client = IsWindow() ? GetClientRect() : CRect();
    // With height 0 the bar rectangle is empty, which makes Draw, Measure and TrackAt pass over it
    // for one-bit images.
    const int barHeight = m_oneBit ? 0 : kPaletteBarHeight;
    m_barRect = CRect(client.left, client.bottom - barHeight, client.right, client.bottom);
    // One row stays free between palette and bar: in a client 100 high the bar starts at 90 and
    // the palette covers rows 0 to 88. Without a window the client is empty and the method ends
    // below with no pixmap.
    m_paletteRect = CRect(client.left, client.top, client.right, m_barRect.top - 1);
    if (m_paletteRect.IsRectEmpty())
        return;

    CPixMap* pixmap = nullptr;
    try {
        // The pixmap's bounds are the palette's client rectangle, so Measure and TrackAt can look
        // up a client point without converting it.
        pixmap = new CPixMap(PixRect{m_paletteRect.left, m_paletteRect.top, m_paletteRect.right, m_paletteRect.bottom},
                             m_image->Depth(), m_image->ColorTable(), 0, nullptr, false);
    } catch (const std::bad_alloc&) {
        ThrowNilPointer();
    }
    if (!pixmap->Data()) {
        delete pixmap;
        ThrowNilPointer();
    }
    const int32_t n = m_paletteRect.Width(), h = m_paletteRect.Height();
    const int32_t sw = swatch->Width();
    const PixRect& sb = swatch->Bounds();
    for (int32_t i = 0; i < n; ++i) {
        // Scales the strip to the palette's width: with 256 strip pixels and 128 columns, column
        // 10 reads strip pixel 20. The product is taken in 64 bits to avoid overflow.
        const RGBAColor c = swatch->GetPixelColor(sb.left + int32_t(int64_t(i) * sw / n), sb.top);
        const int32_t x = m_paletteRect.left + i;
        if (m_indexed) {
            const uint32_t v = pixmap->PixelValueForColor(c);
            for (int32_t y = 0; y < h; ++y)
                pixmap->SetPixel(x, m_paletteRect.top + y, v);
            continue;
        }
        double hue = 0, saturation = 0, lightness = 0;
        c.ToHSL(hue, saturation, lightness, true);
        // Splits the column into a band rising from black, a plain band and a band fading towards
        // white. With h 90 they are rows 0 to 34, 35 to 54 and 55 to 89.
        const int32_t first = h / 3 + 5;
        // The maximum keeps the bands in order when h is small. With h 6 both limits are 7, so no
        // row reaches the last band and its division by a negative lastBand never runs.
        const int32_t second = std::max(first, 2 * h / 3 - 5);
        const int32_t lastBand = h - second;
        for (int32_t y = 0; y < h; ++y) {
            double l = lightness;
            if (y < first)
                l = lightness * y / first;
            else if (y >= second)
                l = lightness + double(y - second) / lastBand * (1.0 - lightness);
            RGBAColor out(0);
            out.SetFromHSL(hue, saturation, l, 255);
            pixmap->SetPixel(x, m_paletteRect.top + y, pixmap->PixelValueForColor(out));
        }
    }
    // The member is set only once the pixmap is completely filled.
    m_palettePixMap = pixmap;
}

void CCmdPaletteView::LayoutSwatches()
{
    if (m_image && m_image->Depth() > 8)
        ThrowAssert();
    const CRect client = IsWindow() ? GetClientRect() : CRect();
    // A client 100 wide gives (100 - 8) / 12 = 7 columns. A very narrow one still gets one column,
    // so SwatchRect has a valid divisor.
    m_columns = int16_t(std::max(1, (client.Width() - 8) / kSwatchPitch));
    // The count is capped at 0x7FFF because m_count is an int16_t; without a table it is 0.
    if (m_oneBit)
        m_count = 2;
    else
        m_count = int16_t(std::min<int>(m_colorTable ? m_colorTable->count : 0, 0x7FFF));
    m_layoutValid = 1;
}

CRect CCmdPaletteView::SwatchRect(int k) const
{
    const int columns = std::max<int>(1, m_columns);
    const int c = k % columns, r = k / columns;
    // Swatches are 13 wide at a pitch of 12, so neighbouring frames share a line. With 7 columns,
    // swatch 8 is in column 1 of row 1, at 16, 16 to 29, 29.
    return CRect(kSwatchMargin + kSwatchPitch * c, kSwatchMargin + kSwatchPitch * r,
                 kSwatchMargin + 13 + kSwatchPitch * c, kSwatchMargin + 13 + kSwatchPitch * r);
}

int CCmdPaletteView::SwatchAt(CPoint point) const
{
    // A point on a shared line belongs to the lower index: x 16 in the first row lies in swatches
    // 0 and 1 and gives 0.
    for (int k = 0; k < m_count; ++k)
        if (SwatchRect(k).PtInRect(point))
            return k;
    return -1;
}

uint32_t CCmdPaletteView::SwatchColor(int k) const
{
    if (m_oneBit)
        return k == 0 ? 0xFFFFFFFFu : 0xFF000000u;
    return OpaqueEntry(m_colorTable, k);
}

void CCmdPaletteView::Draw(CDrawCanvas& canvas)
{
    const CRect client = GetClientRect();
    CDrawResources* res = DrawResources();
    // Table mode needs an indexed image; for a deeper one the flag has no effect and the palette
    // is drawn.
    if (m_tableMode && m_indexed && m_image) {
        if (!m_layoutValid)
            LayoutSwatches();
        ::FillRect(canvas.m_dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        for (int k = 0; k < m_count; ++k) {
            CRect r = SwatchRect(k);
            ::FrameRect(canvas.m_dc, &r, black);
            CRect inside = r;
            inside.DeflateRect(1, 1);
            const uint32_t c = SwatchColor(k);
            // The colour holds red in bits 16 to 23, whereas a COLORREF has red lowest, so the
            // channels are taken apart and put together again.
            canvas.FillSolidRect(inside, RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF));
            if (k == m_pressedSwatch)
                ::FrameRect(canvas.m_dc, &inside, black);
        }
        return;
    }
    ::FillRect(canvas.m_dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (!m_barRect.IsRectEmpty()) {
        DrawOpacityBar(canvas, m_barRect, m_currentColor);
        if (res)
            canvas.SelectPen(res->GetPen(kPenTop));
        canvas.DrawHLine(m_barRect.left, m_barRect.right, m_barRect.top);
    }
    if (m_palettePixMap)
        DrawPixMapStretched(canvas.m_dc, *m_palettePixMap, m_paletteRect);
}

void CCmdPaletteView::OnPaint()
{
    CPaintDC dc(this);
    CDrawCanvas canvas;
    canvas.SetPaintStruct(dc.m_ps);
    canvas.BeginOffscreen();
    Draw(canvas);
    canvas.FlushOffscreen(1);
}

// Draw fills the whole client area offscreen, so erasing beforehand would only add flicker.
BOOL CCmdPaletteView::OnEraseBkgnd(CDC*) { return TRUE; }

void CCmdPaletteView::OnSize(UINT, int, int)
{
    // The pixmap is made for one client size and must be built again for another.
    if (m_image)
        RebuildPalette();
}

int CCmdPaletteView::Measure(SColorReading& reading)
{
    SetEmptyReading(reading);
    reading.hideMask = kReadingHideAll;
    if (!m_image)
        return 0;
    POINT p{0, 0};
    ::GetCursorPos(&p);
    if (IsWindow())
        ScreenToClient(&p);
    if (m_tableMode && m_indexed) {
        if (!m_layoutValid)
            LayoutSwatches();
        const int k = SwatchAt(CPoint(p));
        // Between the swatches the reading falls back to the current colour.
        reading.color = k >= 0 ? (SwatchColor(k) | 0xFF000000u) : m_currentColor;
        reading.hasAlpha = 0;
        reading.showsRGB = m_oneBit ? 0 : 1;
        return 1;
    }
    reading.hasAlpha = 1;
    reading.showsRGB = 1;
    reading.color = m_currentColor;
    if (m_barRect.PtInRect(p)) {
        // Uses the same formula as TrackAt, so the reading shows the opacity that a press at this
        // point would set. The cap keeps alpha within its eight bits.
        const uint32_t alpha = std::min<uint32_t>(255u, (uint32_t(p.x - m_barRect.left) * OpacityStep(m_barRect.Width())) >> 16);
        reading.color = (reading.color & 0x00FFFFFFu) | (alpha << 24);
    } else if (m_palettePixMap && m_paletteRect.PtInRect(p)) {
        const uint32_t c = m_palettePixMap->GetPixelColor(p.x, p.y);
        reading.color = (reading.color & 0xFF000000u) | (c & 0x00FFFFFFu);
    }
    return 1;
}

// ---------------------------------------------------------------- mouse

void CCmdPaletteView::TrackAt(CPoint point)
{
    // On swatches a drag moves only the highlight and the colour waits for the release. On the
    // palette or bar m_currentColor follows the pointer, which may slide from one to the other; a
    // point outside both leaves it as it is.
    if (m_trackKind == 1) {
        m_pressedSwatch = int16_t(SwatchAt(point));
    } else if (m_trackKind == 2) {
        if (m_barRect.PtInRect(point)) {
            const uint32_t alpha =
                std::min<uint32_t>(255u, (uint32_t(point.x - m_barRect.left) * OpacityStep(m_barRect.Width())) >> 16);
            m_currentColor = (m_currentColor & 0x00FFFFFFu) | (alpha << 24);
        } else if (m_palettePixMap && m_paletteRect.PtInRect(point)) {
            const uint32_t c = m_palettePixMap->GetPixelColor(point.x, point.y);
            // The palette sets the RGB part and the bar the alpha. With 0x80FF0000 current, a pure
            // green pixel gives 0x8000FF00.
            m_currentColor = (m_currentColor & 0xFF000000u) | (c & 0x00FFFFFFu);
        }
    }
    Invalidate(FALSE);
}

void CCmdPaletteView::ApplyColor()
{
    if (CEditableZoomView* view = FindActiveEditView())
        view->SetCurrentColor(m_currentColor, false);
    RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
}

void CCmdPaletteView::OnLButtonDown(UINT, CPoint point)
{
    if (m_tableMode && m_indexed && m_image) {
        // SwatchAt works from m_count and m_columns, so the layout must be valid before TrackAt is
        // called.
        if (!m_layoutValid)
            LayoutSwatches();
        m_trackKind = 1;
    } else {
        m_trackKind = 2;
    }
    // The capture keeps moves and the release coming when the pointer leaves the view.
    SetCapture();
    TrackAt(point);
}

void CCmdPaletteView::OnMouseMove(UINT, CPoint point)
{
    if (m_trackKind)
        TrackAt(point);
}

void CCmdPaletteView::OnLButtonUp(UINT, CPoint point)
{
    if (!m_trackKind)
        return;
    if (GetCapture() == this)
        ::ReleaseCapture();
    if (m_trackKind == 1) {
        const int k = SwatchAt(point);
        // A release off the swatches keeps the former colour. A swatch is always taken as opaque,
        // whatever alpha was set before.
        if (k >= 0)
            m_currentColor = SwatchColor(k) | 0xFF000000u;
        m_pressedSwatch = -1;
    } else {
        // The release point is tracked once more, while m_trackKind is still set, so the applied
        // colour belongs to the final position.
        TrackAt(point);
    }
    m_trackKind = 0;
    ApplyColor();
}

void CCmdPaletteView::OnLButtonDblClk(UINT, CPoint)
{
    uint32_t chosen = 0;
    if (!RunColorDialog(m_currentColor, chosen))
        return;
    // The dialog's choice becomes opaque, so an opacity set on the bar is lost; a cancelled dialog
    // changes nothing.
    m_currentColor = 0xFF000000u | (chosen & 0x00FFFFFFu);
    ApplyColor();
}

void CCmdPaletteView::OnRButtonDown(UINT, CPoint) {}

BOOL CCmdPaletteView::OnSetCursor(CWnd*, UINT, UINT)
{
    ::SetCursor(m_cursor);
    return TRUE;
}

// ================================================================ CPalettePanel

BEGIN_MESSAGE_MAP(CPalettePanel, CPanelDlg)
ON_WM_SIZE()
ON_COMMAND_RANGE(kCmdFirstPalette, kCmdLastPaletteChoice, OnSelectPalette)
ON_COMMAND(kTableModeButtonId, OnToggleTableMode)
END_MESSAGE_MAP()

CPalettePanel::CPalettePanel() : CPanelDlg(kPalettePanelTemplate) { RegisterTemplate(); }

CPalettePanel::~CPalettePanel()
{
    if (m_view && GetPalettePanelView() == m_view)
        SetPalettePanelView(nullptr);
    delete m_view;
    delete m_tableButton;
    delete m_menuButton;
}

CWnd* CPalettePanel::GetTableButton() const { return m_tableButton; }

bool CPalettePanel::OnInitDialog()
{
    CPanelDlg::OnInitDialog();
    // While this is 0, OnSize does not reach LayoutControls, which uses both buttons without
    // checking that they exist.
    m_initialised = 0;
    CRect frame(1, 1, 100, 100);
    if (CWnd* placeholder = CWnd::GetDlgItem(int(kPaletteViewId))) {
        frame = placeholder->GetWindowRect();
        ScreenToClient(&frame);
        placeholder->ShowWindow(SW_HIDE);
        // The placeholder gives up its id because the view created below takes the same one, and a
        // lookup by id must find the view.
        placeholder->SetDlgCtrlID(0);
    }
    m_view = new CCmdPaletteView;
    m_view->CreateEx(0, "", "", WS_CHILD | WS_VISIBLE, frame, this, kPaletteViewId);
    m_menuButton = new CBevelButton;
    // The template's control is taken over if it is there; otherwise a button is created at a
    // fixed place.
    if (!m_menuButton->SubclassDlgItem(kPaletteMenuButtonId, this))
        m_menuButton->Create("", WS_CHILD | WS_VISIBLE, CRect(18, 150, 38, 166), this, kPaletteMenuButtonId);
    m_menuButton->LoadDropDownMenu(0);
    m_menuButton->SetImage(ProgramPicture(kPaletteMenuImage));
    m_tableButton = new CTableModeButton;
    if (!m_tableButton->SubclassDlgItem(kTableModeButtonId, this))
        m_tableButton->Create("", WS_CHILD | WS_VISIBLE, CRect(2, 150, 16, 166), this, kTableModeButtonId);
    m_tableButton->m_image = ProgramPicture(kTableModeImage);
    m_view->SetPanel(this);
    SetPalettePanelView(m_view);
    // Must be set before UpdateForView, which returns at once for a panel that is not initialised.
    m_initialised = 1;
    UpdateForView();
    return true;
}

void CPalettePanel::UpdateForView()
{
    if (!m_initialised || !m_view)
        return;
    // The menu is filled first because OnSelectPalette compares the index with its item count and
    // takes the name from it.
    if (CPaletteArray* palettes = GetAppPalettes())
        AppendPaletteMenuItems(*palettes, *m_menuButton);
    m_paletteIndex = GetCurrentPaletteIndex();
    m_view->Detach();
    m_view->Retarget();
    // Read after Retarget, which may have set the index to 1 for a one-bit image.
    OnSelectPalette(kCmdPaletteBase + UINT(std::max(0, m_paletteIndex)));
    // Sets the two show flags that LayoutControls reads, so it has to come first.
    EnableControls();
    const CRect client = GetClientRect();
    LayoutControls(client.Width(), client.Height());
}

void CPalettePanel::OnSelectPalette(UINT id)
{
    if (!m_menuButton || id < kCmdFirstPalette || id > kCmdLastPaletteChoice)
        return;
    const int32_t index = int32_t(id - kCmdPaletteBase);
    if (index > m_menuButton->GetMenuItemCount())
        return;
    m_paletteIndex = index;
    CheckMenuCommand(*m_menuButton, id);
    std::string text;
    for (const SBevelMenuItem& item : m_menuButton->GetMenuItems())
        if (item.id == id)
            text = item.text;
    SetDlgItemText(kPaletteNameId, text);
    if (m_view) {
        // For an unchanged image Retarget would return early; detaching makes it build the pixmap
        // with the new index.
        m_view->Detach();
        m_view->Retarget();
        m_view->Invalidate(FALSE);
    }
}

void CPalettePanel::OnToggleTableMode()
{
    if (!m_view)
        return;
    m_view->SetTableMode(!m_view->IsTableMode());
    EnableControls();
    m_view->Invalidate(FALSE);
}

void CPalettePanel::EnableControls()
{
    if (!m_view)
        return;
    CWnd* name = CWnd::GetDlgItem(int(kPaletteNameId));
    // One-bit images show none of the controls, images up to 8 bits show all, and deeper ones lack
    // only the table button.
    if (m_view->IsOneBit()) {
        m_showTableButton = 0;
        m_showPaletteControls = 0;
    } else {
        m_showPaletteControls = 1;
        m_showTableButton = m_view->IsIndexed() ? 1 : 0;
    }
    m_tableButton->ShowWindow(m_showTableButton ? SW_SHOW : SW_HIDE);
    m_menuButton->ShowWindow(m_showPaletteControls ? SW_SHOW : SW_HIDE);
    if (name)
        name->ShowWindow(m_showPaletteControls ? SW_SHOW : SW_HIDE);
    // In table mode the colours come from the image's own table, so the palette menu and name are
    // greyed.
    const bool table = m_view->IsTableMode() && m_view->IsIndexed();
    m_menuButton->EnableWindow(!table);
    if (name)
        name->EnableWindow(!table);
    m_tableButton->m_on = m_view->IsTableMode();
    m_tableButton->Invalidate(FALSE);
}

void CPalettePanel::LayoutControls(int cx, int cy)
{
    if (!m_initialised || !m_view)
        return;
    CRect b = m_tableButton->GetWindowRect();
    ScreenToClient(&b);
    // The margin is read from the table button's present position. The button is put back at that
    // same x below, so the margin survives repeated layouts.
    const int m = std::max<int>(0, b.left), bh = b.Height();
    const bool anyButton = m_showTableButton || m_showPaletteControls;
    // With cy 150, a button height of 16 and a margin of 3, this is 21: the view is 128 high and
    // ends at 129, and the buttons start at 131.
    const int below = anyButton ? bh + m + 2 : 1;
    m_view->MoveWindow(1, 1, std::max(0, cx - 2), std::max(0, cy - below - 1));
    const int y = cy - bh - m;
    int x = m;
    m_tableButton->MoveWindow(x, y, b.Width(), bh);
    // A hidden button is moved too but takes up no width, so the next control slides into its
    // place.
    if (m_showTableButton)
        x += b.Width() + 2;
    CRect mb = m_menuButton->GetWindowRect();
    m_menuButton->MoveWindow(x, y, mb.Width(), bh);
    if (m_showPaletteControls)
        x += mb.Width() + 2;
    if (CWnd* name = CWnd::GetDlgItem(int(kPaletteNameId)))
        name->MoveWindow(x, y, std::max(0, cx - m - x), bh);
    // Comes after MoveWindow, since the pixmap is sized from the view's new client area.
    m_view->RebuildPalette();
    Invalidate(FALSE);
    m_view->Invalidate(FALSE);
}

void CPalettePanel::OnSize(UINT, int cx, int cy)
{
    if (m_initialised)
        LayoutControls(cx, cy);
}
