/*
 * Hosts a zoom view between four edge panels and keeps its zoom code: n from 1 up enlarges n
 * times, -n from -2 down reduces to one nth. AttachView creates the panels and the view's window;
 * AttachRulers borrows the rulers and the zoom button from the view. A zoom request is clamped,
 * stored in m_zoom and handed by ApplyZoom to button, view and rulers. Fit mode has no flag of its
 * own: it is on while the first entry of the button's menu is the current one, and each new layout
 * then refits the image.
 */
#include "editing/zoom/CZoomScroller.h"

#include <algorithm>
#include <cctype>

#include "core/CCmdUI.h"
#include "core/LListener.h"
#include "editing/zoom/CDlgViewBottom.h"
#include "editing/zoom/CDlgViewLeft.h"
#include "editing/zoom/CDlgViewRight.h"
#include "editing/zoom/CDlgViewTop.h"
#include "editing/zoom/CRuler.h"
#include "editing/zoom/CZoomView.h"
#include "fontdoc/FontDocumentMessage.h"
#include "pixmap/CPixMap.h"
#include "platform/CDC.h"
#include "platform/GDI.h"
#include "ui/canvas/StSmallDigits.h"
#include "ui/controls/CBevelButton.h"

namespace {

// Text colour of the zoom button in fit mode, where the number shown follows the window size
// instead of a chosen entry.
constexpr COLORREF kFitModeTextColor = 0x808080;

// Changes ASCII letters only, so the result does not depend on the locale. UpdateZoomButton lowers
// both sides before it compares zoom texts.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

} // namespace

// Menu commands and the two zoom buttons share their handlers. Commands not listed here go on to
// the view in OnCmdMsg.
BEGIN_MESSAGE_MAP(CZoomScroller, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_ERASEBKGND()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_DESTROY()
    ON_COMMAND(ID_VIEW_RULERS, OnRulers)
    ON_UPDATE_COMMAND_UI(ID_VIEW_RULERS, OnUpdateRulers)
    ON_COMMAND(ID_VIEW_ZOOM_IN, OnZoomIn)
    ON_COMMAND(IDC_BUTTON_ZOOM_IN, OnZoomIn)
    ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOM_IN, OnUpdateAlwaysEnabled)
    ON_COMMAND(ID_VIEW_ZOOM_OUT, OnZoomOut)
    ON_COMMAND(IDC_BUTTON_ZOOM_OUT, OnZoomOut)
    ON_UPDATE_COMMAND_UI(ID_VIEW_ZOOM_OUT, OnUpdateAlwaysEnabled)
    ON_COMMAND(ID_VIEW_FIT_TO_WINDOW, OnFitToWindow)
    ON_UPDATE_COMMAND_UI(ID_VIEW_FIT_TO_WINDOW, OnUpdateAlwaysEnabled)
    ON_COMMAND(ID_VIEW_ACTUAL_PIXELS, OnActualPixels)
    ON_UPDATE_COMMAND_UI(ID_VIEW_ACTUAL_PIXELS, OnUpdateAlwaysEnabled)
END_MESSAGE_MAP()

CZoomScroller::CZoomScroller()
{
    // The rulers draw their numbers with the small digits.
    CreateSmallDigitPainters();
}

// The rulers and the button came from the view and are only forgotten here, not deleted. The view
// loses its back pointer before it is deleted, so its destructor cannot call into this
// half-destroyed object.
CZoomScroller::~CZoomScroller()
{
    m_horzRuler = nullptr;
    m_vertRuler = nullptr;
    m_zoomButton = nullptr;
    if (m_view) {
        if (m_view->GetScroller() == this)
            m_view->SetScroller(nullptr);
        delete m_view;
        m_view = nullptr;
    }
    DeletePanels();
}

// Sets each pointer to null after deleting, so AttachView, OnDestroy and the destructor can all
// call it, in any order and more than once.
void CZoomScroller::DeletePanels()
{
    delete m_topPanel;
    m_topPanel = nullptr;
    delete m_bottomPanel;
    m_bottomPanel = nullptr;
    delete m_leftPanel;
    m_leftPanel = nullptr;
    delete m_rightPanel;
    m_rightPanel = nullptr;
}

// ---------------------------------------------------------------- hooks

void CZoomScroller::OnZoomMenuCommand(UINT id)
{
    if (id < ID_ZOOM_MENU_FIT || id > ID_ZOOM_MENU_LAST || !m_zoomButton)
        return;
    // The entry's index is its id's distance from the fit entry, so the ids must run without gaps
    // in menu order.
    const int32_t index = int32_t(id - ID_ZOOM_MENU_FIT);
    // Must come before the zoom changes: UpdateZoomButton and IsFitMode read the current entry to
    // tell fit mode from a fixed zoom.
    m_zoomButton->SetCurrentMenuItem(index);
    if (id == ID_ZOOM_MENU_FIT) {
        FitToWindow();
    } else {
        std::string text;
        m_zoomButton->GetMenuItemText(index, text);
        SetZoomFromText(text);
    }
    // A choice that keeps the code still changes the button's mode.
    UpdateZoomButton();
    FocusView();
}

void CZoomScroller::RefitIfFitMode()
{
    if (IsFitMode())
        FitToWindow();
}

void CZoomScroller::SuspendView()
{
    if (m_view)
        m_view->StopTimers();
}

void CZoomScroller::AttachRulers()
{
    if (!m_view)
        return;
    m_horzRuler = m_view->GetHorzRuler();
    m_vertRuler = m_view->GetVertRuler();
    m_zoomButton = m_view->GetZoomButton();
    // The rulers find their view through the scroller, and are connected only as a pair.
    if (m_horzRuler && m_vertRuler) {
        m_horzRuler->SetScroller(this);
        m_vertRuler->SetScroller(this);
    }
    RebuildZoomMenu();
    // RebuildZoomMenu leaves early without an image, so the button text and the view's code are
    // brought up to date here.
    ApplyZoom(nullptr, nullptr);
}

void CZoomScroller::RecalcLayout(UINT type, int width, int height)
{
    if (!m_view || type == SIZE_MINIMIZED || !m_view->IsWindow() || !IsWindow())
        return;
    // A size of 0 by 0 stands for the present client area; the calls that only want a new layout
    // pass zeros.
    const CRect r = width == 0 && height == 0 ? GetClientRect() : CRect(0, 0, width, height);
    const int b = GetSystemMetrics(SM_CXHSCROLL);
    const int v = GetSystemMetrics(SM_CYVSCROLL);
    // A window smaller than its panels would give negative sizes; they become 0.
    auto extent = [](int n) { return std::max(n, 0); };

    if (m_bottomPanel && m_bottomPanel->IsWindow())
        m_bottomPanel->MoveWindow(r.left, r.bottom - b, extent(r.Width()), b, FALSE);

    int t = 0;
    if (m_topPanel && m_topPanel->IsWindow()) {
        m_topPanel->SetRulersShown(m_rulersShown);
        t = m_topPanel->Layout(extent(r.Width()));
        m_topPanel->MoveWindow(r.left, r.top, extent(r.Width()), t, FALSE);
    }
    // The top panel's height comes from its own layout, so it must be placed before this. With a
    // client area of 500 x 400, bars of 17 and a top and left panel of 18, middle is 365 and the
    // view gets 465 x 365 at (18, 18).
    const int middle = extent(r.bottom - b - r.top - t);

    if (m_rightPanel && m_rightPanel->IsWindow())
        m_rightPanel->MoveWindow(r.right - v, r.top + t, v, middle, FALSE);

    int l = 0;
    if (m_leftPanel && m_leftPanel->IsWindow()) {
        m_leftPanel->SetRulersShown(m_rulersShown);
        m_leftPanel->SetHeight(middle);
        l = m_leftPanel->GetPanelWidth();
        m_leftPanel->MoveWindow(r.left, r.top + t, l, m_leftPanel->GetPanelHeight(), FALSE);
    }

    m_view->MoveWindow(r.left + l, r.top + t, extent((r.right - v) - (r.left + l)), middle, FALSE);
    // Only now does the view have its new size, which the fit is computed from.
    RefitIfFitMode();
    // One repaint after all the moves.
    Invalidate(TRUE);
    for (CWnd* panel : {static_cast<CWnd*>(m_topPanel), static_cast<CWnd*>(m_bottomPanel),
                        static_cast<CWnd*>(m_leftPanel), static_cast<CWnd*>(m_rightPanel)})
        if (panel && panel->IsWindow())
            panel->Invalidate(TRUE);
    InvalidateAll();
}

void CZoomScroller::OnUpdateRulers(CCmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    cmdUI->Enable(m_horzRuler && m_vertRuler);
    cmdUI->SetCheck(RulersVisible() ? 1 : 0);
}

void CZoomScroller::RouteUpdateToView(CCmdUI* cmdUI)
{
    if (m_view && cmdUI)
        m_view->OnCmdMsg(cmdUI->m_nID, CN_UPDATE_COMMAND_UI, cmdUI);
}

// ---------------------------------------------------------------- attaching

int CZoomScroller::AttachView(CZoomView* view, int rulersShown)
{
    // The scroller owns the view from here on, even if -1 is returned further down: the destructor
    // deletes it, so it must have been made with new.
    m_view = view;
    m_rulersShown = rulersShown ? 1 : 0;
    if (!view)
        return -1;
    DeletePanels();

    m_bottomPanel = new CDlgViewBottom;
    // A panel whose window could not be created stays as an object without a window; RecalcLayout
    // tests for that and passes over it.
    if (m_bottomPanel->Create(this)) {
        m_bottomPanel->SetView(view);
        m_bottomPanel->ShowWindow(SW_SHOW);
    }
    m_rightPanel = new CDlgViewRight;
    if (m_rightPanel->Create(this)) {
        m_rightPanel->SetView(view);
        m_rightPanel->ShowWindow(SW_SHOW);
    }
    m_leftPanel = new CDlgViewLeft;
    m_leftPanel->SetRulersShown(m_rulersShown);
    if (m_leftPanel->Create(this)) {
        m_leftPanel->SetView(view);
        m_leftPanel->ShowWindow(SW_SHOW);
    }
    m_topPanel = new CDlgViewTop;
    m_topPanel->SetRulersShown(m_rulersShown);
    if (m_topPanel->Create(this)) {
        m_topPanel->SetView(view);
        m_topPanel->ShowWindow(SW_SHOW);
    }

    // Creating a window already sends messages to it, so the view gets its scroller and zoom code
    // before CreateEx.
    view->SetScroller(this);
    view->SetZoomCode(m_zoom);
    const CRect rect = IsWindow() ? GetClientRect() : CRect();
    if (!view->CreateEx(0, "", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, rect, this,
                        AFX_IDW_PANE_FIRST))
        return -1;
    view->InitView();
    RecalcLayout(0, 0, 0);
    return 0;
}

// ---------------------------------------------------------------- zoom

int32_t CZoomScroller::ClampZoom(int32_t zoom) const
{
    // Zero is no zoom code and counts as actual size.
    if (zoom == 0)
        return 1;
    // std::clamp needs ordered limits, hence the inner maximum.
    return std::clamp(zoom, m_minZoom, std::max(m_maxZoom, m_minZoom));
}

// Zooms about an image point that is to keep its place on screen, or about the middle of the
// client area when none is given. An unchanged code does nothing at all.
void CZoomScroller::SetZoom(int32_t zoom, const PixPoint* imagePoint)
{
    if (!m_view)
        return;
    PixPoint point;
    CPoint anchor;
    if (imagePoint) {
        point = *imagePoint;
        // Taken while the view still has the old zoom; after ApplyZoom the same call would give
        // the new position instead of the one to hold.
        anchor = ToCPoint(m_view->ImageToViewPoint(point));
    } else {
        const PixPoint client = m_view->GetClientSize();
        point = m_view->ViewToImageSize(m_view->ClientToZoomed(PixPoint{client.x / 2, client.y / 2}));
    }
    const int32_t code = ClampZoom(zoom);
    if (code == m_zoom)
        return;
    m_zoom = code;
    ApplyZoom(&point, imagePoint ? &anchor : nullptr);
}

void CZoomScroller::ZoomIn(const PixPoint* imagePoint)
{
    // Steps from -2 straight to 1: 0 is no code, and -1 would be actual size a second time.
    SetZoom(m_zoom == -2 ? 1 : m_zoom + 1, imagePoint);
}

void CZoomScroller::ZoomOut(const PixPoint* imagePoint)
{
    SetZoom(m_zoom == 1 ? -2 : m_zoom - 1, imagePoint);
}

// Unlike SetZoom, this passes the point on without an anchor, so its present place on screen is
// not handed over.
void CZoomScroller::SetZoomAt(int32_t zoom, const PixPoint& imagePoint)
{
    if (!m_view)
        return;
    const int32_t code = ClampZoom(zoom);
    if (code == m_zoom)
        return;
    m_zoom = code;
    ApplyZoom(&imagePoint, nullptr);
}

// Picks the largest whole zoom at which the rectangle fits in both directions. A client area of
// 800 x 600 gives 3 for a rectangle of 200 x 200, and -3 for one of 2000 x 900. If the code stays
// the same, the view is not scrolled to the rectangle either.
void CZoomScroller::ZoomToRect(const PixRect& imageRect)
{
    if (!m_view)
        return;
    // Empty or reversed rectangles count as one pixel, which also keeps the divisions below from
    // dividing by zero.
    const int64_t w = std::max<int64_t>(int64_t(imageRect.right) - imageRect.left, 1);
    const int64_t h = std::max<int64_t>(int64_t(imageRect.bottom) - imageRect.top, 1);
    const PixPoint client = m_view->GetClientSize();
    const int64_t cw = client.x, ch = client.y;
    int64_t k = std::min(ch / h, cw / w);
    if (k <= 0) {
        // An empty client area has no usable ratio and must not reach the division; a fixed
        // reduction is taken and clamped below.
        if (cw <= 0 || ch <= 0)
            k = -16;
        else
            k = -std::max((h + ch - 1) / ch, (w + cw - 1) / cw);
    }
    const PixPoint centre{int32_t((int64_t(imageRect.left) + imageRect.right) / 2),
                          int32_t((int64_t(imageRect.top) + imageRect.bottom) / 2)};
    const int32_t code = ClampZoom(int32_t(std::clamp<int64_t>(k, INT32_MIN, INT32_MAX)));
    if (code == m_zoom)
        return;
    m_zoom = code;
    ApplyZoom(&centre, nullptr);
}

void CZoomScroller::FitToWindow()
{
    // Nothing to fit without an image.
    if (!m_view || !m_view->GetImage())
        return;
    // The view knows the zoomed size; converting it back gives the whole image as a rectangle in
    // image pixels.
    const PixPoint zoomed = m_view->GetZoomedSize();
    ZoomToRect(PixRect{0, 0, m_view->ViewToImageLength(zoomed.x), m_view->ViewToImageLength(zoomed.y)});
}

// Reads the leading digits as a percentage, or as a factor if the text ends in x: 250% gives code
// 2, 50% gives -2, 33% gives -3 and 12x gives 12. Text that does not start with a number other
// than zero changes nothing.
void CZoomScroller::SetZoomFromText(const std::string& text)
{
    if (text.empty())
        return;
    int64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // The cap lets any number of digits through without overflow, also after the factor of 100
        // below.
        n = std::min<int64_t>(n * 10 + (c - '0'), 1000000000);
    }
    if (text.back() == 'x')
        n *= 100;
    if (n == 0)
        return;
    n = std::clamp<int64_t>(n, 1, int64_t(std::max(m_maxZoom, 1)) * 100);
    const int32_t code = n < 100 ? -int32_t(100 / n) : int32_t(n / 100);
    SetZoom(code, nullptr);
}

void CZoomScroller::UpdateZoomButton()
{
    if (!m_zoomButton)
        return;
    const std::string text = Lower(FormatZoom());
    // This is a copy, so it survives ClearMenu below; the menu is then filled again with the new
    // check marks.
    std::vector<SBevelMenuItem> items = m_zoomButton->GetMenuItems();
    for (SBevelMenuItem& item : items)
        item.flags &= ~CBevelButton::MF_CHECKED;
    COLORREF colour = kFitModeTextColor;
    // Entry 0 is the fit entry. With another one current, the check goes to the entry whose text
    // matches the zoom, which may differ from the entry last chosen once other commands have
    // zoomed.
    if (m_zoomButton->GetCurrentMenuItem() != 0) {
        for (SBevelMenuItem& item : items) {
            if (!(item.flags & CBevelButton::MF_SEPARATOR) && Lower(item.text) == text) {
                item.flags |= CBevelButton::MF_CHECKED;
                break;
            }
        }
        colour = GetSysColor(COLOR_BTNTEXT);
    } else if (!items.empty()) {
        items.front().flags |= CBevelButton::MF_CHECKED;
    }
    m_zoomButton->ClearMenu();
    for (const SBevelMenuItem& item : items)
        m_zoomButton->AppendMenuA(item.flags, item.id, item.text.c_str());
    // Other kinds of button keep their own text colour.
    if (auto* button = dynamic_cast<CZoomMenuButton*>(m_zoomButton))
        button->SetTextColor(colour);
    if (m_zoomButton->IsWindow()) {
        m_zoomButton->SetWindowText(text);
        m_zoomButton->Invalidate(TRUE);
    }
}

// Spreads m_zoom, which the caller has already set and clamped. A null imagePoint leaves the
// scroll position alone; a null anchor is passed on as it is.
void CZoomScroller::ApplyZoom(const PixPoint* imagePoint, const CPoint* anchor)
{
    UpdateZoomButton();
    if (m_view) {
        // The order matters: the lengths below are converted with the view's new code, and
        // scrolling needs the new zoomed size.
        m_view->SetZoomCode(m_zoom);
        if (const CPixMap* image = m_view->GetImage()) {
            m_view->SetZoomedSize(m_view->ImageToViewLength(image->Width()), m_view->ImageToViewLength(image->Height()),
                                  0);
            m_view->InvalidateClient(1);
            if (imagePoint)
                m_view->ScrollToImagePoint(*imagePoint, anchor);
            m_view->OnZoomChanged(m_zoom);
        }
    }
    InvalidateAll();
}

// For images with both sides below half of kZoomedExtentLimit, each side times the result stays
// under that limit; larger or empty images stay at 1. kZoomMax is the upper bound for small
// images.
int32_t CZoomScroller::MaxZoomForImage(int32_t width, int32_t height)
{
    auto largest = [](int32_t s) -> int32_t {
        if (s <= 0 || s >= kZoomedExtentLimit / 2)
            return 1;
        return (kZoomedExtentLimit - 1) / s;
    };
    return std::min({largest(width), largest(height), kZoomMax});
}

// Fits the zoom range and the menu to the view's image, so it is needed again whenever an image of
// another size is shown.
void CZoomScroller::RebuildZoomMenu()
{
    if (!m_view || !m_view->GetImage())
        return;
    const CPixMap* image = m_view->GetImage();
    m_maxZoom = MaxZoomForImage(image->Width(), image->Height());
    if (m_zoomButton) {
        std::vector<SBevelMenuItem> items = m_zoomButton->GetMenuItems();
        m_zoomButton->ClearMenu();
        // The first entry is the fit entry and must stay at index 0, where IsFitMode looks for it.
        if (!items.empty())
            m_zoomButton->AppendMenuA(items.front().flags, items.front().id, items.front().text.c_str());
        UINT id = ID_ZOOM_MENU_FIRST_CODE;
        // A skipped code uses up no id, so ids and indexes stay in step: codes from -3 up give -3,
        // -2, 1, 2 as entries 1, 2, 3, 4.
        for (int32_t code = m_minZoom; code <= m_maxZoom; ++code) {
            if (code == 0 || code == -1)
                continue;
            m_zoomButton->AppendMenuA(CBevelButton::MF_STRING, id++, FormatZoomCode(code).c_str());
        }
    }
    // The new image may allow less than the old zoom. ApplyZoom runs even for the same code,
    // because the zoomed size depends on the image.
    m_zoom = ClampZoom(m_zoom);
    ApplyZoom(nullptr, nullptr);
}

// ---------------------------------------------------------------- rulers

void CZoomScroller::SetPointer(const PixPoint& pointer, uint16_t keyFlags)
{
    m_pointer = pointer;
    m_keyFlags = keyFlags;
    if (m_view)
        m_view->SetMeterPointer(pointer);
}

// Without a zoom button there is no fit mode.
bool CZoomScroller::IsFitMode() const { return m_zoomButton && m_zoomButton->GetCurrentMenuItem() == 0; }

void CZoomScroller::ResetRulerMarkers()
{
    if (m_horzRuler)
        m_horzRuler->SetMarker(kRulerNoMarker);
    if (m_vertRuler)
        m_vertRuler->SetMarker(kRulerNoMarker);
    if (m_view)
        m_view->UpdatePointer(NO_POINT, uint16_t(m_keyFlags));
    SetPointer(NO_POINT, uint16_t(m_keyFlags));
}

void CZoomScroller::InvalidateRuler(bool horizontal)
{
    CRuler* ruler = horizontal ? m_horzRuler : m_vertRuler;
    if (ruler && ruler->IsWindow())
        ruler->Invalidate(TRUE);
}

void CZoomScroller::InvalidateAll()
{
    InvalidateRuler(true);
    InvalidateRuler(false);
    if (m_view && m_view->IsWindow())
        m_view->Invalidate(TRUE);
}

// Judged by the ruler windows themselves and not by m_rulersShown, which is only the state asked
// for. Both rulers must have an area to count as visible.
int CZoomScroller::RulersVisible()
{
    if (!m_horzRuler || !m_vertRuler || !m_horzRuler->IsWindow() || !m_vertRuler->IsWindow())
        return 0;
    return !m_horzRuler->GetClientRect().IsRectEmpty() && !m_vertRuler->GetClientRect().IsRectEmpty() ? 1 : 0;
}

void CZoomScroller::RefreshView()
{
    if (m_view)
        m_view->RefreshLayout();
    Invalidate(TRUE);
}

void CZoomScroller::FocusView()
{
    if (m_view && m_view->IsWindow())
        m_view->SetFocus();
}

// ---------------------------------------------------------------- messages

BOOL CZoomScroller::PreCreateWindow(CREATESTRUCT& cs)
{
    // The styles must be changed before the base class gets the structure; the window is created
    // from it.
    cs.style &= ~WS_BORDER;
    cs.dwExStyle &= ~WS_EX_CLIENTEDGE;
    return CWnd::PreCreateWindow(cs);
}

bool CZoomScroller::OnCmdMsg(UINT id, int code, CCmdUI* ui)
{
    // The scroller's own handlers come first; the view is asked only about commands nobody handled
    // here.
    if (CWnd::OnCmdMsg(id, code, ui))
        return true;
    return m_view && m_view->OnCmdMsg(id, code, ui);
}

int CZoomScroller::OnCreate(LPCREATESTRUCT)
{
    ModifyStyle(WS_BORDER, 0);
    return 0;
}

// The paint DC is needed though nothing is drawn: it validates the update region, and without it
// WM_PAINT would keep coming.
void CZoomScroller::OnPaint()
{
    // The children cover the client area.
    CPaintDC dc(this);
}

// Reports the background as erased, so it does not flash up behind the children.
BOOL CZoomScroller::OnEraseBkgnd(CDC*) { return 1; }

void CZoomScroller::OnSize(UINT type, int cx, int cy) { RecalcLayout(type, cx, cy); }

// The scroller does not keep the focus, so that keys reach the view.
void CZoomScroller::OnSetFocus(CWnd*) { FocusView(); }

void CZoomScroller::OnDestroy()
{
    if (m_view) {
        // Cleared first, so that calls coming back from the view while it closes find no rulers to
        // draw on.
        m_horzRuler = nullptr;
        m_vertRuler = nullptr;
        m_view->OnDeferredUpdate();
        m_view->ReleaseImage();
        m_view->DestroyWindow();
        // A view that also serves a font document forgets it now.
        if (auto* listener = dynamic_cast<LListener*>(m_view))
            listener->ListenToMessage(kMsgForgetDocument, nullptr);
        // The window and the document link must be gone before this. The null pointer then tells
        // the destructor that nothing is left to delete.
        delete m_view;
        m_view = nullptr;
    }
    m_zoomButton = nullptr;
    // The panels' dialogs are ended before their objects are deleted.
    for (CDialog* panel : {static_cast<CDialog*>(m_topPanel), static_cast<CDialog*>(m_bottomPanel),
                           static_cast<CDialog*>(m_leftPanel), static_cast<CDialog*>(m_rightPanel)})
        if (panel)
            panel->EndDialog(IDCANCEL);
    DeletePanels();
}

void CZoomScroller::OnRulers()
{
    // Toggles what is seen, so the first click always has an effect. RecalcLayout passes the new
    // state to the top and left panels and gives the view the space that is left.
    m_rulersShown = RulersVisible() ? 0 : 1;
    RecalcLayout(0, 0, 0);
    Invalidate(TRUE);
}

void CZoomScroller::OnZoomIn()
{
    ZoomIn(nullptr);
    FocusView();
}

void CZoomScroller::OnZoomOut()
{
    ZoomOut(nullptr);
    FocusView();
}

void CZoomScroller::OnFitToWindow() { FitToWindow(); }

void CZoomScroller::OnActualPixels()
{
    if (m_zoom != 1)
        SetZoom(1, nullptr);
}

void CZoomScroller::OnUpdateAlwaysEnabled(CCmdUI* cmdUI)
{
    if (cmdUI)
        cmdUI->Enable(true);
}
