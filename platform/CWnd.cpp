/*
 * Gives Qt widgets the behaviour of Win32 windows. A CWnd is tied to its widget by a property and
 * an event filter; the filter turns Qt events into messages, which run through SendMessage,
 * WindowProc, the message map and last DefWindowProc. Windows made by CreateEx (m_created) also
 * get borders, scroll bars and a client area offset by them. WM_PAINT draws into a retained image
 * that PaintEvent copies to the screen. A handler may destroy the window, so code that goes on
 * after a send often holds a QPointer and tests it first.
 */
#include "platform/CWnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>

#include "platform/CDialog.h"
#include "platform/CFrameWnd.h"
#include "platform/CScrollBar.h"
#include "platform/GDI.h"
#include "platform/IdleWork.h"
#include "platform/WndInput.h"

namespace {
// Holds the owning CWnd as a void pointer. Detach and the destructor clear it, and a widget
// without it counts as having no CWnd.
constexpr const char* kWndProperty = "pm_cwnd";
constexpr const char* kTimerIsNews = "pm_timer_news";
constexpr QRgb kSurfaceFill = 0xFFFFFFFF;

QRect ToQRect(const RECT& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }
// QRect::right() is left + width - 1, while a RECT's right edge is exclusive, so the edge is
// counted from the width: left 2 and width 10 give right 12.
CRect ToCRect(const QRect& r) { return CRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); }

// Thickness per side: 1 for WS_BORDER, 2 for the client edge, 3 for both. PaintEvent draws the
// same number of one-pixel rings, so the two must change together.
int BorderWidth(DWORD style, DWORD exStyle)
{
    return ((style & WS_BORDER) ? 1 : 0) + ((exStyle & WS_EX_CLIENTEDGE) ? 2 : 0);
}
} // namespace

// The scroll values in si are the master copy and the QScrollBar only shows them. A bar starts
// with the range 0 to 100, no page and position 0. The widget is a child of the window's widget
// and can go with it, hence the QPointer.
struct CWnd::ScrollBarState
{
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_ALL, 0, 100, 0, 0, 0};
    bool disabledNoScroll = false;
    bool enabled = true;
    QPointer<QScrollBar> widget;
    bool pendingEnd = false;
};

// Passes events of the window's own widget to TranslateEvent, whose true answer keeps them from
// the widget; from a separate client widget it takes just the resize. It is also the context
// object of timers and posted messages, so deleting it cuts those connections.
class CWndEventFilter : public QObject
{
public:
    explicit CWndEventFilter(CWnd* wnd) : mWnd(wnd) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == mWnd->m_hWnd.data())
            return mWnd->TranslateEvent(event);
        if (event->type() == QEvent::Resize && watched == mWnd->GetClientWidget())
            mWnd->SendSizeMessage();
        return false;
    }

private:
    CWnd* mWnd;
};

CWnd::CWnd() = default;

// Sends no WM_DESTROY. The filter and the property go before the widget is deleted, so that events
// raised by the deletion can't reach this half-destroyed object. The filter is deleted last, which
// also drops messages still posted.
CWnd::~CWnd()
{
    for (auto& [id, timer] : m_timers)
        delete timer;
    m_timers.clear();
    if (QWidget* w = m_hWnd.data()) {
        WndInput::Forget(w);
        w->removeEventFilter(m_filter);
        w->setProperty(kWndProperty, QVariant());
        delete w;
    }
    delete m_filter;
}

// Made on first use and kept until the destructor, so it outlives a Detach.
QObject* CWnd::Context()
{
    if (!m_filter)
        m_filter = new CWndEventFilter(this);
    return m_filter;
}

// Overwrites m_hWnd without releasing an earlier widget; CreateEx and SubclassWindow test
// IsWindow() before they come here.
void CWnd::Attach(QWidget* widget)
{
    m_hWnd = widget;
    if (!widget)
        return;
    widget->setProperty(kWndProperty, QVariant::fromValue<void*>(this));
    widget->installEventFilter(Context());
}

// Hands the widget back alive: deleting it is up to the caller, as DestroyWindow does.
QWidget* CWnd::Detach()
{
    QWidget* w = m_hWnd.data();
    if (w) {
        w->removeEventFilter(m_filter);
        w->setProperty(kWndProperty, QVariant());
    }
    m_hWnd.clear();
    return w;
}

// Climbs the parents to the nearest CWnd, so a plain Qt widget inside a window resolves to that
// window. FromHandlePermanent looks at the given widget alone.
CWnd* CWnd::FromHandle(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (CWnd* wnd = FromHandlePermanent(w))
            return wnd;
    }
    return nullptr;
}

CWnd* CWnd::FromHandlePermanent(QWidget* widget)
{
    if (!widget)
        return nullptr;
    QVariant v = widget->property(kWndProperty);
    return v.isValid() ? static_cast<CWnd*>(v.value<void*>()) : nullptr;
}

// Refuses when this object already has a window or the widget already has a CWnd, since the
// property holds one owner. It doesn't set m_created, so the widget keeps Qt's own handling of
// painting and closing where no handler takes over.
BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!hWnd || IsWindow() || FromHandlePermanent(hWnd))
        return FALSE;
    Attach(hWnd);
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    if (!pParent)
        return FALSE;
    if (dynamic_cast<CDialog*>(pParent))
        return CDialog::ReplaceDlgItem(this, nID, pParent);
    QWidget* item = nullptr;
    if (CWnd* w = pParent->GetDlgItem(int(nID)))
        item = w->GetSafeHwnd();
    if (!item)
        return FALSE;
    if (SubclassWindow(item)) {
        m_nID = nID;
        return TRUE;
    }
    return FALSE;
}

HWND CWnd::UnsubclassWindow() { return Detach(); }

// ---- Creation -----------------------------------------------------------------

BOOL CWnd::PreCreateWindow(CREATESTRUCT&) { return TRUE; }

void CWnd::PostNcDestroy() {}

QWidget* CWnd::GetClientWidget() const { return m_hWnd.data(); }

// m_ownSurface makes the window paint from the retained image even without a WM_PAINT handler. An
// override that returns a ready-made control and leaves the flag unset lets that control paint
// itself.
QWidget* CWnd::CreateWidgetForWindow(const CREATESTRUCT&, QWidget* parent)
{
    m_ownSurface = true;
    return new QWidget(parent);
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, void*)
{
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, nullptr);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    if (IsWindow())
        return FALSE;
    CREATESTRUCT cs{};
    cs.lpCreateParams = lpParam;
    cs.hMenu = reinterpret_cast<HMENU>(uintptr_t(nID));
    cs.hwndParent = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.style = LONG(dwStyle);
    cs.lpszName = lpszWindowName;
    cs.lpszClass = lpszClassName;
    cs.dwExStyle = dwExStyle;
    // PreCreateWindow may change the structure, so style, position and size are read from cs after
    // this call, not from the arguments. Each early failure from here calls PostNcDestroy, in
    // which a class may delete itself; no member may be touched afterwards.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    const DWORD style = DWORD(cs.style);
    const bool child = (style & WS_CHILD) != 0;
    QWidget* parentWidget = nullptr;
    if (pParentWnd && pParentWnd->IsWindow())
        parentWidget = child ? pParentWnd->GetClientWidget() : pParentWnd->GetSafeHwnd()->window();
    if (child && !parentWidget) {
        PostNcDestroy();
        return FALSE;
    }
    QWidget* w = CreateWidgetForWindow(cs, parentWidget);
    if (!w) {
        PostNcDestroy();
        return FALSE;
    }
    if (!child) {
        Qt::WindowFlags flags = (style & WS_POPUP) ? Qt::Tool | Qt::FramelessWindowHint : Qt::Window;
        w->setParent(parentWidget, flags);
    }
    m_style = style;
    m_exStyle = cs.dwExStyle;
    // As in Win32, the menu slot of the structure carries the control id of a child; other windows
    // get 0.
    m_nID = child ? UINT(reinterpret_cast<uintptr_t>(cs.hMenu)) : 0;
    m_created = true;
    // Closing goes through WM_CLOSE and DestroyWindow, which deletes the widget itself.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setMouseTracking(true);
    w->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    // The surface image covers the client area, so Qt needn't clear the background before each
    // paint.
    if (m_ownSurface)
        w->setAttribute(Qt::WA_OpaquePaintEvent, true);
    if (cs.lpszName)
        w->setWindowTitle(QString::fromUtf8(cs.lpszName));
    if (style & WS_DISABLED)
        w->setEnabled(false);
    if (!(style & WS_VISIBLE))
        w->setHidden(true); // stays hidden when the parent shows
    Attach(w);
    // Child positions count from the parent's client area, but Qt counts from the widget's corner.
    // With a border of 3 on the parent, x = 10 becomes widget x = 13.
    QPoint origin;
    if (child)
        if (CWnd* p = FromHandlePermanent(parentWidget); p && p->m_created && p->GetClientWidget() == parentWidget)
            origin = p->ClientOrigin();
    w->setGeometry(cs.x + origin.x(), cs.y + origin.y(), std::max(0, cs.cx), std::max(0, cs.cy));
    // The bars must exist before LayoutNonClient, because ClientSize subtracts only bars that have
    // a widget.
    for (int bar : {SB_HORZ, SB_VERT})
        if (style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))
            ApplyScrollBar(bar);
    LayoutNonClient();
    (void)GetSurface();
    // The whole client area is pending, so the first paint erases and draws everything.
    m_updateRegion = QRegion(QRect(QPoint(0, 0), ClientSize()));
    m_eraseRequested = true;

    // The WM_CREATE handler may destroy the window, and this object with it. The guard is
    // therefore tested before m_hWnd is read.
    QPointer<QWidget> guard(w);
    if (SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (guard && m_hWnd == guard)
            DestroyWindow();
        return FALSE;
    }
    if (!guard || m_hWnd != guard)
        return FALSE;
    // WM_SIZE comes after WM_CREATE, so its handler can lay out children made there, and before
    // the window shows. The visible bit is read from m_style again since those handlers may have
    // changed it.
    SendSizeMessage();
    if (guard && (m_style & WS_VISIBLE))
        w->show();
    return guard ? TRUE : FALSE;
}

// Removes bits first and adds second, so a bit named in both ends up set. Only bits that differ
// act on the widget, and FALSE means nothing changed, in which case no WM_STYLECHANGED is sent.
BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT)
{
    DWORD old = m_style;
    DWORD now = (old & ~dwRemove) | dwAdd;
    if (now == old)
        return FALSE;
    m_style = now;
    if (m_hWnd && ((old ^ now) & WS_VISIBLE))
        m_hWnd->setVisible((now & WS_VISIBLE) != 0);
    if (m_hWnd && ((old ^ now) & WS_DISABLED))
        m_hWnd->setEnabled(!(now & WS_DISABLED));
    for (int bar : {SB_HORZ, SB_VERT})
        if ((old ^ now) & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL))
            ApplyScrollBar(bar);
    STYLESTRUCT ss{old, now};
    // Borders and bars take space from the client area, so a change to them needs a new layout, a
    // size message and a full repaint. This happens before WM_STYLECHANGED, whose handler then
    // sees the final geometry.
    if (m_created && ((old ^ now) & (WS_BORDER | WS_HSCROLL | WS_VSCROLL))) {
        LayoutNonClient();
        SendSizeMessage();
        InvalidateRect(nullptr, TRUE);
    }
    SendMessage(WM_STYLECHANGED, WPARAM(intptr_t(GWL_STYLE)), reinterpret_cast<LPARAM>(&ss));
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT)
{
    DWORD old = m_exStyle;
    DWORD now = (old & ~dwRemove) | dwAdd;
    if (now == old)
        return FALSE;
    m_exStyle = now;
    STYLESTRUCT ss{old, now};
    // The client edge is the one extended style here that changes the client size.
    if (m_created && ((old ^ now) & WS_EX_CLIENTEDGE)) {
        LayoutNonClient();
        SendSizeMessage();
        InvalidateRect(nullptr, TRUE);
    }
    SendMessage(WM_STYLECHANGED, WPARAM(intptr_t(GWL_EXSTYLE)), reinterpret_cast<LPARAM>(&ss));
    return TRUE;
}

int CWnd::SetDlgCtrlID(int nID)
{
    int old = int(m_nID);
    m_nID = UINT(nID);
    return old;
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    QWidget* client = GetClientWidget();
    if (!client)
        return nullptr;
    // Direct children first, then deeper ones.
    const QList<QWidget*> all = client->findChildren<QWidget*>();
    for (QWidget* w : all)
        if (w->parentWidget() == client)
            if (CWnd* c = FromHandlePermanent(w); c && c != this && c->GetDlgCtrlID() == nID)
                return c;
    for (QWidget* w : all)
        if (CWnd* c = FromHandlePermanent(w); c && c != this && c->GetDlgCtrlID() == nID)
            return c;
    return nullptr;
}

// ---- Messages -------------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return WindowProc(message, wParam, lParam);
}

bool CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    QWidget* w = m_hWnd.data();
    if (!w)
        return false;
    QPointer<QWidget> guard(w);
    // Runs from the event loop, after the current handler has returned. The message is dropped if
    // the widget or this object has gone by then. Data that lParam points to must live until that
    // moment.
    QTimer::singleShot(0, Context(), [this, guard, message, wParam, lParam]() {
        if (guard)
            SendMessage(message, wParam, lParam);
    });
    return true;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep)
{
    QWidget* client = m_hWnd.data();
    if (!client)
        return;
    // The targets are gathered first and looked up again before each send, because a handler may
    // destroy windows further down the list.
    std::vector<QPointer<QWidget>> targets;
    for (QWidget* w : client->findChildren<QWidget*>(Qt::FindChildrenRecursively)) {
        CWnd* c = FromHandlePermanent(w);
        if (!c || c == this)
            continue;
        // Not deep means windows whose nearest CWnd above is this one; plain Qt containers in
        // between don't count as a level.
        if (!bDeep && FromHandle(w->parentWidget()) != this)
            continue;
        targets.emplace_back(w);
    }
    for (const QPointer<QWidget>& w : targets)
        if (CWnd* c = w ? FromHandlePermanent(w.data()) : nullptr)
            c->SendMessage(message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Menus, accelerators and buttons' clicks are commands; other control
    // notifications go to the handlers filed under their code and id.
    LRESULT result = 0;
    if (message == WM_COMMAND) {
        const UINT code = HIWORD(wParam);
        const UINT id = LOWORD(wParam);
        // Code 0 is a menu or button command, and code 1 without a control an accelerator. Code 1
        // with a control in lParam is a notification and goes to the map below.
        if (code == 0 || (code == 1 && lParam == 0)) {
            if (OnCommand(id))
                return 1;
            // A button click that OnCommand didn't take gets a second chance as a control
            // notification. The answer is 1 or 0 for handled or not, unlike WM_NOTIFY, which
            // passes on the handler's own result.
            if (lParam == 0 || !DispatchMapMessage(ControlNotifyKey(code, id), id, lParam, result))
                return 0;
            return 1;
        }
        if (DispatchMapMessage(ControlNotifyKey(code, id), id, lParam, result))
            return 1;
    } else if (message == WM_NOTIFY && lParam) {
        const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
        if (DispatchMapMessage(NotifyKey(hdr->code, UINT(hdr->idFrom)), WPARAM(hdr->idFrom), lParam, result))
            return result;
    }
    if (DispatchMapMessage(message, wParam, lParam, result))
        return result;
    return DefWindowProc(message, wParam, lParam);
}

// Last stop for messages that no handler took. The default for WM_CLOSE destroys the window, so a
// WM_CLOSE handler that doesn't come here keeps it open.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_SETCURSOR: {
        // The parent decides first; then the window's own arrow over its client area.
        if ((m_style & WS_CHILD))
            if (CWnd* parent = GetParent())
                if (parent->SendMessage(WM_SETCURSOR, wParam, lParam))
                    return TRUE;
        // wParam names the window under the cursor. When a child asks its parent first, the handle
        // is the child's, so the parent answers FALSE here and leaves the arrow to the child.
        if (m_created && int16_t(LOWORD(uint64_t(lParam))) == HTCLIENT && wParam == uintptr_t(m_hWnd.data())) {
            ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
            return TRUE;
        }
        return FALSE;
    }
    case WM_RBUTTONUP:
        if (m_created) {
            // The button message has client coordinates, but WM_CONTEXTMENU carries screen ones.
            POINT p{GET_X_LPARAM(uint64_t(lParam)), GET_Y_LPARAM(uint64_t(lParam))};
            ClientToScreen(&p);
            SendMessage(WM_CONTEXTMENU, WPARAM(m_hWnd.data()), MAKELPARAM(uint64_t(p.x), uint64_t(p.y)));
        }
        return 0;
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        // Unhandled: the parent gets the chance.
        if (m_created && (m_style & WS_CHILD))
            if (CWnd* parent = GetParent())
                return parent->SendMessage(message, wParam, lParam);
        return 0;
    case WM_CANCELMODE:
        if (GetCapture() == this)
            ::ReleaseCapture();
        return 0;
    case WM_GETDLGCODE:
        return 0;
    case WM_ERASEBKGND:
        // The window's own surface is erased to white.
        if (m_ownSurface && !m_paintRect.IsRectEmpty()) {
            QImage& surface = GetSurface();
            QPainter p(&surface);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(ToQRect(m_paintRect), QColor::fromRgba(kSurfaceFill));
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

bool CWnd::OnCommand(UINT id)
{
    return OnCmdMsg(id, CN_COMMAND, nullptr);
}

// Setting a known id again reuses its QTimer: the interval restarts and the signal stays connected
// once, so a timeout sends a single WM_TIMER.
UINT CWnd::SetTimer(UINT id, UINT elapse, bool news)
{
    QWidget* w = m_hWnd.data();
    if (!w)
        return 0;
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, Context(), [this, id, timer]() {
            // Read before the message, since the handler may set the timer again with another flag
            // or destroy the window.
            const bool isNews = timer->property(kTimerIsNews).toBool();
            SendMessage(WM_TIMER, id, 0);
            // A timer message is news for the idle work, as other messages
            // are, unless its handler only redraws.
            if (isNews)
                IdleWork::Request();
        });
    }
    timer->setProperty(kTimerIsNews, news);
    timer->start(int(elapse));
    return id;
}

int CWnd::RunningTimerCount() const
{
    int count = 0;
    for (const auto& [id, timer] : m_timers)
        if (timer && timer->isActive())
            ++count;
    return count;
}

// Stops the timer but keeps the object for a later SetTimer, so a handler can kill its own timer
// during its timeout. True means that the id is known, even if it had already stopped;
// RunningTimerCount therefore looks at isActive().
bool CWnd::KillTimer(UINT id)
{
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return false;
    it->second->stop();
    return true;
}

// ---- State and geometry ---------------------------------------------------------

BOOL CWnd::ShowWindow(int showCommand)
{
    QWidget* w = m_hWnd.data();
    if (!w)
        return FALSE;
    // The answer is the earlier visibility, not success. WS_VISIBLE in m_style is kept in step
    // with what is asked, since CreateEx and ModifyStyle go by it.
    BOOL was = w->isVisible() ? TRUE : FALSE;
    if (showCommand == SW_HIDE) {
        w->hide();
        m_style &= ~WS_VISIBLE;
        return was;
    }
    m_style |= WS_VISIBLE;
    if (showCommand == SW_SHOWMAXIMIZED)
        w->showMaximized();
    else if (showCommand == SW_SHOWMINIMIZED || showCommand == SW_MINIMIZE || showCommand == SW_SHOWMINNOACTIVE)
        w->showMinimized();
    else if (showCommand == SW_RESTORE && (w->isMaximized() || w->isMinimized()))
        w->showNormal();
    else if (showCommand == SW_SHOWNORMAL && w->isMinimized())
        w->showNormal(); // shown again from the task bar
    else
        w->show();
    return was;
}

bool CWnd::IsWindowVisible() const { return m_hWnd && m_hWnd->isVisible(); }

// Answers whether the window was disabled before. The style bit is updated too, because
// ApplyScrollBar reads it for scroll bar controls.
BOOL CWnd::EnableWindow(BOOL enable)
{
    if (!m_hWnd)
        return FALSE;
    BOOL wasDisabled = m_hWnd->isEnabled() ? FALSE : TRUE;
    m_hWnd->setEnabled(enable != 0);
    if (enable)
        m_style &= ~WS_DISABLED;
    else
        m_style |= WS_DISABLED;
    return wasDisabled;
}

bool CWnd::IsWindowEnabled() const { return m_hWnd && m_hWnd->isEnabled(); }

// Cuts what still points at the window: timers, scroll bars, capture and input state. It neither
// detaches nor deletes the widget. DestroyWindow passes false for the window itself, whose
// WM_DESTROY has already been sent. m_hWnd is tested again after the message because a handler may
// have changed it.
void CWnd::DestroyTree(bool self)
{
    QWidget* w = m_hWnd.data();
    if (!w)
        return;
    if (self)
        SendMessage(WM_DESTROY, 0, 0);
    for (auto& [id, timer] : m_timers)
        timer->stop();
    // Scroll bars call back into this object: they go now.
    for (int bar : {SB_HORZ, SB_VERT})
        if (m_bars[bar] && m_bars[bar]->widget)
            delete m_bars[bar]->widget.data();
    // A scroll bar control lives on until Qt's deferred deletion, so its signals are cut now.
    if (auto* own = qobject_cast<QScrollBar*>(m_hWnd.data()))
        QObject::disconnect(own, nullptr, nullptr, nullptr);
    if (m_hWnd && WndInput::CaptureWidget() == m_hWnd.data())
        WndInput::ClearCapture();
    if (m_hWnd)
        WndInput::Forget(m_hWnd.data());
}

bool CWnd::DestroyWindow()
{
    QWidget* w = m_hWnd.data();
    if (!w)
        return false;
    SendMessage(WM_DESTROY, 0, 0);
    // Child windows go with their parent: WM_DESTROY parent first, the
    // final notification children first.
    std::vector<QPointer<QWidget>> children;
    if (m_hWnd)
        for (QWidget* c : m_hWnd->findChildren<QWidget*>(Qt::FindChildrenRecursively))
            if (FromHandlePermanent(c))
                children.emplace_back(c);
    std::vector<CWnd*> gone;
    for (const QPointer<QWidget>& c : children) {
        CWnd* child = c ? FromHandlePermanent(c.data()) : nullptr;
        if (!child)
            continue;
        child->DestroyTree(true);
        child->Detach();
        gone.push_back(child);
    }
    DestroyTree(false);
    // Taken before Detach clears m_hWnd.
    QWidget* own = m_hWnd.data();
    Detach();
    if (own) {
        own->hide();
        // The call may come from inside one of this widget's own events, so it is hidden now and
        // deleted once control is back in the event loop.
        own->deleteLater();
    }
    // findChildren lists a widget before its descendants, so going backwards notifies children
    // before their parents. The window's own PostNcDestroy comes last, as the object may delete
    // itself there; nothing after it touches a member.
    for (auto it = gone.rbegin(); it != gone.rend(); ++it)
        (*it)->PostNcDestroy();
    PostNcDestroy();
    return true;
}

// Controls that hold text of their own take it there; for other widgets it becomes the window
// title. GetWindowText makes the same choice.
void CWnd::SetWindowText(const std::string& text)
{
    if (m_hWnd && !SetControlWidgetText(m_hWnd.data(), text))
        m_hWnd->setWindowTitle(QString::fromStdString(text));
}

std::string CWnd::GetWindowText() const
{
    std::string text;
    if (m_hWnd && !GetControlWidgetText(m_hWnd.data(), text))
        text = m_hWnd->windowTitle().toStdString();
    return text;
}

// Screen coordinates. A top-level window counts with its title bar and frame; a child is its plain
// widget area.
CRect CWnd::GetWindowRect() const
{
    if (!m_hWnd)
        return {};
    QRect r = m_hWnd->isWindow() ? m_hWnd->frameGeometry()
                                 : QRect(m_hWnd->mapToGlobal(QPoint(0, 0)), m_hWnd->size());
    return ToCRect(r);
}

void CWnd::GetWindowRect(LPRECT lpRect) const
{
    if (lpRect)
        *lpRect = GetWindowRect();
}

QPoint CWnd::ClientOrigin() const
{
    if (!m_created)
        return {};
    int b = BorderWidth(m_style, m_exStyle);
    return {b, b};
}

// What remains of the widget inside borders and shown bars, never below zero. A 200 by 100 window
// with both borders (3 per side) has 194 by 94; a vertical bar 16 wide leaves 178 by 94. Attached
// windows and separate client widgets give the widget's own size.
QSize CWnd::ClientSize() const
{
    QWidget* client = GetClientWidget();
    if (!client)
        return {0, 0};
    if (!m_created || client != m_hWnd.data())
        return client->size();
    int b = BorderWidth(m_style, m_exStyle);
    int w = m_hWnd->width() - 2 * b;
    int h = m_hWnd->height() - 2 * b;
    if (ShowsScrollBar(SB_VERT))
        w -= m_hWnd->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (ShowsScrollBar(SB_HORZ))
        h -= m_hWnd->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return {std::max(0, w), std::max(0, h)};
}

CRect CWnd::GetClientRect() const
{
    QSize s = ClientSize();
    return CRect(0, 0, s.width(), s.height());
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    if (lpRect)
        *lpRect = GetClientRect();
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    if (lpRect)
        MoveWindow(*lpRect, bRepaint);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    MoveWindow(CRect(x, y, x + nWidth, y + nHeight), bRepaint);
}

void CWnd::MoveWindow(const RECT& r, BOOL)
{
    if (!m_hWnd)
        return;
    CRect rect(r);
    if (m_hWnd->isWindow()) {
        // The rectangle includes the frame; Qt places the frame at move().
        m_hWnd->move(rect.left, rect.top);
        // resize() counts without the frame, so the frame's share is taken off: asked for 200 by
        // 100 with a frame adding 2 and 30, the widget becomes 198 by 70.
        QSize frameExtra = m_hWnd->frameGeometry().size() - m_hWnd->size();
        m_hWnd->resize(std::max(0, rect.Width() - frameExtra.width()), std::max(0, rect.Height() - frameExtra.height()));
    } else {
        QPoint origin;
        if (CWnd* p = FromHandlePermanent(m_hWnd->parentWidget()); p && p->m_created)
            origin = p->ClientOrigin();
        m_hWnd->setGeometry(rect.left + origin.x(), rect.top + origin.y(), std::max(0, rect.Width()),
                            std::max(0, rect.Height()));
    }
}

// Moving and sizing share one MoveWindow call, so the half that a flag excludes is filled in from
// the present rectangle. For a child that rectangle is first turned into parent client
// coordinates, which MoveWindow expects; otherwise a resize alone would shift it by the parent's
// border.
BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    if (!m_hWnd)
        return FALSE;
    QWidget* w = m_hWnd.data();
    if (!(nFlags & SWP_NOMOVE) || !(nFlags & SWP_NOSIZE)) {
        CRect now = GetWindowRect();
        if (!w->isWindow()) {
            // Current position in parent client coordinates.
            QPoint origin;
            if (CWnd* p = FromHandlePermanent(w->parentWidget()); p && p->m_created)
                origin = p->ClientOrigin();
            now = CRect(w->x() - origin.x(), w->y() - origin.y(), w->x() - origin.x() + w->width(),
                        w->y() - origin.y() + w->height());
        }
        int nx = (nFlags & SWP_NOMOVE) ? now.left : x;
        int ny = (nFlags & SWP_NOMOVE) ? now.top : y;
        int ncx = (nFlags & SWP_NOSIZE) ? now.Width() : cx;
        int ncy = (nFlags & SWP_NOSIZE) ? now.Height() : cy;
        MoveWindow(CRect(nx, ny, nx + ncx, ny + ncy), !(nFlags & SWP_NOREDRAW));
    }
    if (!(nFlags & SWP_NOZORDER)) {
        const HWND after = pWndInsertAfter ? pWndInsertAfter->GetSafeHwnd() : nullptr;
        // The special handles must be ruled out before after->parentWidget() is called. A missing
        // handle, a topmost value or a window with another parent ends in a plain raise.
        if (after == HWND_BOTTOM)
            w->lower();
        else if (after && after != HWND_TOPMOST && after != HWND_NOTOPMOST && after->parentWidget() == w->parentWidget())
            w->stackUnder(after);
        else
            w->raise();
    }
    if (nFlags & SWP_SHOWWINDOW)
        ShowWindow(SW_SHOWNA);
    else if (nFlags & SWP_HIDEWINDOW)
        ShowWindow(SW_HIDE);
    if (nFlags & SWP_FRAMECHANGED) {
        LayoutNonClient();
        SendSizeMessage();
    }
    return TRUE;
}

void CWnd::ClientToScreen(LPPOINT lpPoint) const
{
    QWidget* client = GetClientWidget();
    if (!lpPoint || !client)
        return;
    // The border offset applies only when the client area is part of the window's own widget; a
    // separate client widget starts at its own corner. ScreenToClient takes off the same offset,
    // so the two undo each other.
    QPoint p = client->mapToGlobal(QPoint(lpPoint->x, lpPoint->y) + (client == m_hWnd.data() ? ClientOrigin() : QPoint()));
    lpPoint->x = p.x();
    lpPoint->y = p.y();
}

void CWnd::ClientToScreen(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    POINT a{lpRect->left, lpRect->top}, b{lpRect->right, lpRect->bottom};
    ClientToScreen(&a);
    ClientToScreen(&b);
    *lpRect = RECT{a.x, a.y, b.x, b.y};
}

void CWnd::ScreenToClient(LPPOINT lpPoint) const
{
    QWidget* client = GetClientWidget();
    if (!lpPoint || !client)
        return;
    QPoint p = client->mapFromGlobal(QPoint(lpPoint->x, lpPoint->y)) -
               (client == m_hWnd.data() ? ClientOrigin() : QPoint());
    lpPoint->x = p.x();
    lpPoint->y = p.y();
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    if (!lpRect)
        return;
    POINT a{lpRect->left, lpRect->top}, b{lpRect->right, lpRect->bottom};
    ScreenToClient(&a);
    ScreenToClient(&b);
    *lpRect = RECT{a.x, a.y, b.x, b.y};
}

// Goes by way of the screen. Without a target window the points stay in screen coordinates.
void CWnd::MapWindowPoints(CWnd* pWndTo, LPPOINT lpPoint, UINT nCount) const
{
    for (UINT i = 0; lpPoint && i < nCount; ++i) {
        ClientToScreen(&lpPoint[i]);
        if (pWndTo)
            pWndTo->ScreenToClient(&lpPoint[i]);
    }
}

void CWnd::MapWindowPoints(CWnd* pWndTo, LPRECT lpRect) const
{
    if (!lpRect)
        return;
    POINT p[2] = {{lpRect->left, lpRect->top}, {lpRect->right, lpRect->bottom}};
    MapWindowPoints(pWndTo, p, 2);
    *lpRect = RECT{p[0].x, p[0].y, p[1].x, p[1].y};
}

// Finds the nearest CWnd above, passing over plain Qt containers. For an owned top-level window
// this is its owner.
CWnd* CWnd::GetParent() const
{
    if (!m_hWnd || !m_hWnd->parentWidget())
        return nullptr;
    return FromHandle(m_hWnd->parentWidget());
}

CFrameWnd* CWnd::GetParentFrame() const
{
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (auto* frame = dynamic_cast<CFrameWnd*>(p))
            return frame;
    return nullptr;
}

CWnd* CWnd::GetTopLevelParent() const
{
    if (!m_hWnd)
        return nullptr;
    return FromHandle(m_hWnd->window());
}

BOOL CWnd::IsChild(const CWnd* pWnd) const
{
    if (!pWnd || !pWnd->m_hWnd || !m_hWnd || pWnd == this)
        return FALSE;
    return m_hWnd->isAncestorOf(pWnd->m_hWnd.data()) ? TRUE : FALSE;
}

CWnd* CWnd::SetFocus()
{
    CWnd* old = GetFocus();
    if (m_hWnd)
        m_hWnd->setFocus(Qt::OtherFocusReason);
    return old;
}

CWnd* CWnd::GetFocus() { return FromHandle(QApplication::focusWidget()); }

void CWnd::BringWindowToTop()
{
    if (m_hWnd) {
        m_hWnd->raise();
        m_hWnd->activateWindow();
    }
}

// ---- Capture ------------------------------------------------------------------

CWnd* CWnd::SetCapture()
{
    return FromHandlePermanent(::SetCapture(m_hWnd.data()));
}

CWnd* CWnd::GetCapture() { return FromHandlePermanent(::GetCapture()); }

// ---- Painting ----------------------------------------------------------------

QImage& CWnd::GetSurface()
{
    QSize s = ClientSize();
    // On a size change the old picture is kept at the top left and new space is white, so content
    // survives until the next paint. A zero width or height makes a null image, which can't be
    // painted on; hence the tests.
    if (m_surface.size() != s) {
        QImage grown(s, QImage::Format_ARGB32);
        grown.fill(kSurfaceFill);
        if (!m_surface.isNull() && !grown.isNull()) {
            QPainter p(&grown);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, m_surface);
        }
        m_surface = grown;
    }
    return m_surface;
}

void CWnd::Invalidate(BOOL bErase) { InvalidateRect(nullptr, bErase); }

// Takes client coordinates and clips them to the client area. The region decides what WM_PAINT
// will cover, and the widget update makes Qt send the paint event. An erase request is remembered
// until the next paint, even if the rectangle lies outside.
void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase)
{
    if (!m_hWnd)
        return;
    QRect client(QPoint(0, 0), ClientSize());
    QRect r = lpRect ? ToQRect(*lpRect).intersected(client) : client;
    if (bErase)
        m_eraseRequested = true;
    if (r.isEmpty() && lpRect)
        return;
    m_updateRegion += r;
    if (!m_created) {
        m_hWnd->update(r);
        return;
    }
    m_hWnd->update(r.translated(ClientOrigin()));
}

// Doesn't recall a paint event that Qt has already queued; in a created window that event finds
// nothing pending and just copies the surface.
void CWnd::ValidateRect(LPCRECT lpRect)
{
    if (lpRect)
        m_updateRegion -= ToQRect(*lpRect);
    else
        m_updateRegion = QRegion();
}

BOOL CWnd::GetUpdateRect(LPRECT lpRect, BOOL)
{
    QRect r = m_updateRegion.boundingRect();
    if (lpRect)
        *lpRect = ToCRect(r);
    return r.isEmpty() ? FALSE : TRUE;
}

void CWnd::UpdateWindow()
{
    if (!m_hWnd || m_updateRegion.isEmpty() || !m_hWnd->isVisible())
        return;
    // WM_PAINT now into the surface; the screen copy follows with the next
    // paint event.
    QRect painted;
    QPointer<QWidget> guard(m_hWnd.data());
    if (!DispatchPaint(&painted) || !guard || !m_hWnd)
        return;
    // DispatchPaint has emptied the update region, so in a created window the paint event that
    // follows copies the image without another WM_PAINT.
    m_hWnd->update(painted.translated(ClientOrigin()));
}

// Sends the erase and paint messages for the pending area and answers false when a handler
// destroyed the window, after which members must not be used. Nothing pending counts as success.
// The area is one bounding rectangle: pending corners 0,0-10,10 and 90,90-100,100 repaint 100 by
// 100.
bool CWnd::DispatchPaint(QRect* painted)
{
    const QRect client(QPoint(0, 0), ClientSize());
    QRect pending = m_updateRegion.boundingRect().intersected(client);
    // Emptied before the messages, so that what a handler invalidates meanwhile stays pending for
    // the next paint.
    m_updateRegion = QRegion();
    if (pending.isEmpty())
        return true;
    if (painted)
        *painted = pending;
    m_paintRect = ToCRect(pending);
    m_paintErase = m_eraseRequested;
    m_eraseRequested = false;
    (void)GetSurface();
    QPointer<QWidget> guard(m_hWnd.data());
    if (m_paintErase) {
        // The background first, on a context clipped to the update area;
        // an answer of 0 leaves the erasing to the paint.
        HRGN clip = CreateRectRgn(pending.left(), pending.top(), pending.left() + pending.width(),
                                  pending.top() + pending.height());
        HDC dc = GetDCEx(m_hWnd.data(), clip, 0);
        DeleteObject(clip);
        LRESULT erased = SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        if (dc)
            ReleaseDC(guard.data(), dc);
        if (!guard)
            return false;
        // Still set only if nobody erased, which tells the paint code that the background is left
        // to it.
        m_paintErase = erased == 0;
    }
    SendMessage(WM_PAINT, 0, 0);
    if (!guard)
        return false;
    m_paintRect = CRect();
    m_paintErase = false;
    return true;
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, void*, UINT flags)
{
    if (!m_hWnd)
        return FALSE;
    // Invalidation comes before the immediate update, which would otherwise find nothing to paint.
    // Children are invalidated whole, whatever the rectangle, and wait for their own paint events;
    // UpdateWindow covers this window alone.
    if (flags & RDW_INVALIDATE)
        InvalidateRect(lpRectUpdate, (flags & RDW_ERASE) ? TRUE : FALSE);
    if (flags & RDW_VALIDATE)
        ValidateRect(lpRectUpdate);
    if (flags & RDW_ALLCHILDREN)
        for (QWidget* c : m_hWnd->findChildren<QWidget*>())
            if (CWnd* w = FromHandlePermanent(c); w && (flags & RDW_INVALIDATE))
                w->InvalidateRect(nullptr, (flags & RDW_ERASE) ? TRUE : FALSE);
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        UpdateWindow();
    return TRUE;
}

// Shifts pixels in the retained image and leaves just the uncovered strip to WM_PAINT. With a
// client area of 100 by 100 and yAmount = -10, dest is rows 0 to 89, copied from rows 10 to 99,
// and rows 90 to 99 join the update region.
void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect, LPCRECT lpClipRect)
{
    if (!m_hWnd || (xAmount == 0 && yAmount == 0))
        return;
    QImage& surface = GetSurface();
    const QRect client(QPoint(0, 0), ClientSize());
    const QRect area = lpRect ? ToQRect(*lpRect).intersected(client) : client;
    const QRect clip = lpClipRect ? ToQRect(*lpClipRect).intersected(client) : client;
    const QPoint d(xAmount, yAmount);
    // Destination of the moved pixels, and where they come from.
    const QRect dest = area.translated(d).intersected(clip);
    if (!dest.isEmpty() && !surface.isNull()) {
        // Source and destination overlap in one image, so the pixels are copied out first.
        const QImage source = surface.copy(dest.translated(-d));
        QPainter p(&surface);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(dest.topLeft(), source);
    }
    // A pending update moves with the pixels.
    QRegion pendingInArea = m_updateRegion.intersected(area);
    // An area still waiting for paint has stale pixels, and these have just moved; the pending
    // region must move along or they would stay on screen.
    m_updateRegion = m_updateRegion.subtracted(area) + pendingInArea.translated(d).intersected(clip);
    QRegion uncovered = QRegion(area.intersected(clip)).subtracted(QRegion(dest));
    m_updateRegion += uncovered;
    m_hWnd->update(QRegion(area.united(dest).intersected(clip)).translated(ClientOrigin()));
    if (!lpRect) {
        // Child windows move along.
        QWidget* client = GetClientWidget();
        for (QWidget* c : client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (FromHandlePermanent(c))
                c->move(c->pos() + d);
    }
}

void CWnd::SetRedraw(BOOL bRedraw)
{
    if (m_hWnd)
        m_hWnd->setUpdatesEnabled(bRedraw != 0);
}

void CWnd::PaintEvent(QEvent* event)
{
    auto* pe = static_cast<QPaintEvent*>(event);
    QWidget* w = m_hWnd.data();
    const QPoint origin = ClientOrigin();
    const QRect client(QPoint(0, 0), ClientSize());
    // Qt may ask an attached window to redraw at any time, so the whole exposed area counts as
    // pending. A created window sends WM_PAINT only for what was invalidated, and the surface
    // supplies the rest.
    if (!m_created)
        m_updateRegion += pe->rect(); // no retained content to rely on
    QPointer<QWidget> guard(w);
    if (!DispatchPaint(nullptr) || !guard || m_hWnd != guard)
        return;
    QImage& surface = GetSurface();
    QPainter p(w);
    // The event's rectangle is in widget coordinates and the surface starts at the client origin,
    // so it is shifted one way to read the image and back to draw it.
    QRect target = pe->rect().translated(-origin).intersected(client);
    if (!target.isEmpty())
        p.drawImage(target.topLeft() + origin, surface, target);
    int b = BorderWidth(m_style, m_exStyle);
    if (b > 0) {
        QRect outer = w->rect();
        // Draws one ring, a pixel thick. The bottom and right lines come second, so the corners
        // they share take their colour.
        auto frame = [&p](QRect r, QColor topLeft, QColor bottomRight) {
            p.setPen(topLeft);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(bottomRight);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
        };
        if (m_style & WS_BORDER) {
            frame(outer, QColor(0, 0, 0), QColor(0, 0, 0));
            // Each ring shrinks the rectangle by a pixel, so the client edge's two rings sit
            // inside the plain border.
            outer.adjust(1, 1, -1, -1);
        }
        if (m_exStyle & WS_EX_CLIENTEDGE) {
            frame(outer, QColor(160, 160, 160), QColor(255, 255, 255));
            outer.adjust(1, 1, -1, -1);
            frame(outer, QColor(105, 105, 105), QColor(227, 227, 227));
        }
    }
    if (ShowsScrollBar(SB_HORZ) && ShowsScrollBar(SB_VERT)) {
        // The corner between the two bars.
        int e = w->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        QRect corner(origin.x() + client.width(), origin.y() + client.height(), e, e);
        p.fillRect(corner, w->palette().color(QPalette::Button));
    }
}

// ---- Sizes and scroll bars ---------------------------------------------------------

void CWnd::SendSizeMessage()
{
    if (!m_hWnd)
        return;
    QSize s = ClientSize();
    QWidget* top = m_hWnd.data();
    WPARAM type = top->isMaximized() ? SIZE_MAXIMIZED : top->isMinimized() ? SIZE_MINIMIZED : SIZE_RESTORED;
    // Qt can report the same size more than once; handlers hear of a real change only, in size or
    // in the maximized or minimized state.
    if (s == m_lastSize && type == m_lastSizeType)
        return;
    // A WM_SIZE handler may show or hide a bar, which changes the client size and leads back here.
    // Nested sends stop after nine.
    if (m_sizeDepth > 8)
        return; // scroll bars that keep toggling each other
    // Stored before the message, so a nested call compares with the size now being reported.
    m_lastSize = s;
    m_lastSizeType = type;
    if (m_created) {
        (void)GetSurface();
        m_updateRegion = QRegion(QRect(QPoint(0, 0), s));
        m_eraseRequested = true;
    }
    ++m_sizeDepth;
    SendMessage(WM_SIZE, type, MAKELPARAM(uint64_t(s.width()), uint64_t(s.height())));
    --m_sizeDepth;
}

// The style bit alone isn't enough: windows without bars of their own may carry it with no widget,
// and space must not be taken for those.
bool CWnd::ShowsScrollBar(int nBar) const
{
    const DWORD bit = nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
    return (m_style & bit) && m_bars[nBar] && m_bars[nBar]->widget;
}

// Creates the state on first use, even from const readers, so asking about a bar that was never
// set gives the defaults. Null means the number is outside SB_HORZ to SB_CTL; callers that pass on
// a caller's number must test for it.
CWnd::ScrollBarState* CWnd::Bar(int nBar) const
{
    if (nBar < SB_HORZ || nBar > SB_CTL)
        return nullptr;
    auto& slot = const_cast<std::unique_ptr<ScrollBarState>&>(m_bars[nBar]);
    if (!slot)
        slot = std::make_unique<ScrollBarState>();
    return slot.get();
}

void CWnd::LayoutNonClient()
{
    if (!m_hWnd || !m_created)
        return;
    QWidget* w = m_hWnd.data();
    const int b = BorderWidth(m_style, m_exStyle);
    const int e = w->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const bool h = ShowsScrollBar(SB_HORZ);
    const bool v = ShowsScrollBar(SB_VERT);
    // With 200 by 100, borders of 3 and two bars of 16, the client is 178 by 78. The vertical bar
    // starts at x = 181 and ends at 197, which leaves the right border free.
    const QSize client = ClientSize();
    if (m_bars[SB_VERT] && m_bars[SB_VERT]->widget) {
        QScrollBar* bar = m_bars[SB_VERT]->widget;
        bar->setVisible(v);
        if (v) {
            bar->setGeometry(b + client.width(), b, e, client.height());
            bar->raise();
        }
    }
    if (m_bars[SB_HORZ] && m_bars[SB_HORZ]->widget) {
        QScrollBar* bar = m_bars[SB_HORZ]->widget;
        bar->setVisible(h);
        if (h) {
            bar->setGeometry(b, b + client.height(), client.width(), e);
            bar->raise();
        }
    }
    w->update();
}

// Copies the stored state to the bar's widget, creating a window bar's widget the first time its
// style bit is on. The state is kept when there is no widget yet, so values set early show up
// later.
void CWnd::ApplyScrollBar(int nBar)
{
    if (!m_hWnd)
        return;
    ScrollBarState* st = Bar(nBar);
    QScrollBar* bar = nullptr;
    if (nBar == SB_CTL) {
        bar = qobject_cast<QScrollBar*>(m_hWnd.data());
    } else {
        if (!st->widget && (m_style & (nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) && HasWindowScrollBars()) {
            st->widget = new QScrollBar(nBar == SB_HORZ ? Qt::Horizontal : Qt::Vertical, m_hWnd.data());
            WndInput::HookScrollBar(this, nBar, st->widget);
        }
        bar = st->widget;
    }
    if (!bar)
        return;
    const SCROLLINFO& si = st->si;
    // nMax is the last unit, but Qt's maximum is the last position: 0 to 99 with a page of 10 ends
    // at 90, and without a page at 99. The 64-bit sums keep extreme ranges from overflowing.
    const int limit = std::max(si.nMin, int(std::min<int64_t>(INT32_MAX, int64_t(si.nMax) -
                                                                          std::max<int64_t>(int64_t(si.nPage) - 1, 0))));
    // Otherwise setting the range or value would come back as if the user had scrolled.
    QSignalBlocker block(bar);
    bar->setRange(si.nMin, limit);
    bar->setPageStep(int(std::max<UINT>(si.nPage, 1)));
    bar->setSingleStep(1);
    // While the user drags the thumb, the stored position must not pull it away from the mouse.
    if (!bar->isSliderDown())
        bar->setValue(si.nPos);
    // A bar control's own widget state is what this sets, so it can't be
    // read back as the window's: the window's state is its style.
    const bool windowEnabled = nBar == SB_CTL ? !(m_style & WS_DISABLED) : IsWindowEnabled();
    bar->setEnabled(st->enabled && windowEnabled);
}

// Takes over the parts named in fMask, brings page and position back into range, and shows or
// hides a window bar when range or page changed. Showing or hiding changes the client size, so
// WM_SIZE may be sent before this returns.
BOOL CWnd::SetScrollInfo(int nBar, LPCSCROLLINFO lpsi, BOOL)
{
    ScrollBarState* st = Bar(nBar);
    if (!st || !lpsi)
        return FALSE;
    SCROLLINFO& si = st->si;
    if (lpsi->fMask & SIF_RANGE) {
        si.nMin = lpsi->nMin;
        // A maximum below the minimum is raised to it, so the range holds at least one position.
        si.nMax = std::max(lpsi->nMin, lpsi->nMax);
    }
    if (lpsi->fMask & SIF_PAGE)
        si.nPage = lpsi->nPage;
    if (lpsi->fMask & SIF_POS)
        si.nPos = lpsi->nPos;
    // The page never exceeds the range; the position stays where the page fits.
    const int64_t span = int64_t(si.nMax) - si.nMin + 1;
    if (int64_t(si.nPage) > span)
        si.nPage = UINT(span);
    // Even a position not given in this call is corrected: with 0 to 99 and a page of 20, an
    // earlier 95 becomes 80.
    const int64_t limit = std::max<int64_t>(si.nMin, int64_t(si.nMax) - std::max<int64_t>(int64_t(si.nPage) - 1, 0));
    si.nPos = int(std::clamp<int64_t>(si.nPos, si.nMin, limit));
    if (lpsi->fMask & (SIF_RANGE | SIF_PAGE)) {
        // Without a page any real range needs the bar; with one, the range must be longer than the
        // page. 0 to 9 with a page of 10 needs none, so the bar hides, or stays disabled if
        // SIF_DISABLENOSCROLL is given.
        const bool needed = si.nMax > si.nMin && (si.nPage == 0 || span > int64_t(si.nPage));
        st->disabledNoScroll = !needed && (lpsi->fMask & SIF_DISABLENOSCROLL);
        st->enabled = needed;
        if (nBar != SB_CTL) {
            const DWORD bit = nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
            const bool show = needed || st->disabledNoScroll;
            if (show != ((m_style & bit) != 0)) {
                if (show)
                    m_style |= bit;
                else
                    m_style &= ~bit;
                // Comes before the layout, since the widget has to exist for ClientSize to leave
                // room for it.
                ApplyScrollBar(nBar);
                LayoutNonClient();
                SendSizeMessage();
            }
        }
    }
    ApplyScrollBar(nBar);
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int nBar, LPSCROLLINFO lpsi, UINT nMask) const
{
    ScrollBarState* st = Bar(nBar);
    if (!st || !lpsi)
        return FALSE;
    // The nMask argument decides what is filled in; the caller's own fMask is overwritten.
    lpsi->fMask = nMask;
    const UINT mask = nMask;
    const SCROLLINFO& si = st->si;
    if (mask & SIF_RANGE) {
        lpsi->nMin = si.nMin;
        lpsi->nMax = si.nMax;
    }
    if (mask & SIF_PAGE)
        lpsi->nPage = si.nPage;
    if (mask & SIF_POS)
        lpsi->nPos = si.nPos;
    if (mask & SIF_TRACKPOS) {
        QScrollBar* bar = nBar == SB_CTL ? qobject_cast<QScrollBar*>(m_hWnd.data()) : st->widget.data();
        // During a drag the slider's live position can differ from the stored one, which changes
        // only through SetScrollInfo.
        lpsi->nTrackPos = (bar && bar->isSliderDown()) ? bar->sliderPosition() : si.nPos;
    }
    return TRUE;
}

int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw)
{
    int old = GetScrollPos(nBar);
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, nPos, 0};
    SetScrollInfo(nBar, &si, bRedraw);
    return old;
}

int CWnd::GetScrollPos(int nBar) const
{
    ScrollBarState* st = Bar(nBar);
    return st ? st->si.nPos : 0;
}

void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
    SCROLLINFO si{sizeof(SCROLLINFO), SIF_RANGE, nMinPos, nMaxPos, 0, 0, 0};
    // Goes through SetScrollInfo, so a new range can also shift the position and show or hide the
    // bar.
    SetScrollInfo(nBar, &si, bRedraw);
}

void CWnd::GetScrollRange(int nBar, int* lpMinPos, int* lpMaxPos) const
{
    ScrollBarState* st = Bar(nBar);
    if (lpMinPos)
        *lpMinPos = st ? st->si.nMin : 0;
    if (lpMaxPos)
        *lpMaxPos = st ? st->si.nMax : 0;
}

int CWnd::GetScrollLimit(int nBar) const
{
    ScrollBarState* st = Bar(nBar);
    if (!st)
        return 0;
    const SCROLLINFO& si = st->si;
    // The same end position as in ApplyScrollBar and SetScrollInfo; the three must agree, or the
    // thumb and the stored position would stop at different places.
    return int(std::max<int64_t>(si.nMin, int64_t(si.nMax) - std::max<int64_t>(int64_t(si.nPage) - 1, 0)));
}

// Changes the style bits without looking at range or page, so a later SetScrollInfo with a range
// or page may reverse it. For SB_CTL the window itself is the bar and is shown or hidden.
void CWnd::ShowScrollBar(UINT nBar, BOOL bShow)
{
    DWORD bits = nBar == UINT(SB_HORZ) ? WS_HSCROLL : nBar == UINT(SB_VERT) ? WS_VSCROLL
                 : nBar == UINT(SB_BOTH) ? (WS_HSCROLL | WS_VSCROLL) : 0;
    if (nBar == UINT(SB_CTL)) {
        if (m_hWnd)
            m_hWnd->setVisible(bShow != 0);
        return;
    }
    DWORD old = m_style;
    if (bShow)
        m_style |= bits;
    else
        m_style &= ~bits;
    if (old == m_style)
        return;
    for (int bar : {SB_HORZ, SB_VERT}) {
        Bar(bar);
        ApplyScrollBar(bar);
    }
    LayoutNonClient();
    SendSizeMessage();
}

void CWnd::EnableScrollBarCtrl(int nBar, BOOL bEnable) { ShowScrollBar(UINT(nBar), bEnable); }

BOOL CWnd::EnableScrollBar(int nSBFlags, UINT nArrowFlags)
{
    auto apply = [&](int nBar) {
        ScrollBarState* st = Bar(nBar);
        if (!st)
            return;
        // Disabling one arrow leaves the whole bar enabled. The setting lasts until the next
        // SetScrollInfo with a range or page, which works it out anew.
        st->enabled = nArrowFlags != ESB_DISABLE_BOTH;
        ApplyScrollBar(nBar);
    };
    if (nSBFlags == SB_BOTH) {
        apply(SB_HORZ);
        apply(SB_VERT);
    } else {
        apply(nSBFlags);
    }
    return TRUE;
}

CScrollBar* CWnd::GetScrollBarCtrl(int) const { return nullptr; }

QScrollBar* CWnd::GetScrollBarWidget(int nBar) const
{
    if (nBar == SB_CTL)
        return qobject_cast<QScrollBar*>(m_hWnd.data());
    if ((nBar != SB_HORZ && nBar != SB_VERT) || !m_bars[nBar])
        return nullptr;
    // A widget may still exist, hidden, after its style bit was cleared; it isn't handed out then.
    if (!(m_style & (nBar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)))
        return nullptr;
    return m_bars[nBar]->widget.data();
}

// ---- Events ----------------------------------------------------------------------

bool CWnd::TranslateEvent(QEvent* event)
{
    // Answering true keeps the event from the widget. Created windows have rules of their own;
    // below, an attached widget mostly keeps Qt's behaviour and just reports it as messages.
    if (m_created)
        return TranslateCreatedEvent(event);
    switch (event->type()) {
    case QEvent::Close: {
        LRESULT result = 0;
        // A window that handles WM_CLOSE decides itself whether it goes.
        if (DispatchMapMessage(WM_CLOSE, 0, 0, result)) {
            event->ignore();
            return true;
        }
        return false;
    }
    case QEvent::Resize: {
        if (GetClientWidget() != m_hWnd.data())
            return false; // the client widget reports its own size
        auto* re = static_cast<QResizeEvent*>(event);
        WPARAM type = (m_hWnd && m_hWnd->isMaximized()) ? SIZE_MAXIMIZED
                      : (m_hWnd && m_hWnd->isMinimized()) ? SIZE_MINIMIZED
                                                          : SIZE_RESTORED;
        // Width in the low 16 bits, height in the next: 300 by 200 packs to 200 * 65536 + 300 =
        // 13107500.
        LPARAM packed = LPARAM(re->size().width() & 0xFFFF) | (LPARAM(re->size().height() & 0xFFFF) << 16);
        m_lastSize = re->size();
        m_lastSizeType = type;
        SendMessage(WM_SIZE, type, packed);
        return false;
    }
    case QEvent::WindowActivate:
        SendMessage(WM_ACTIVATE, 1, 0);
        return false;
    case QEvent::WindowDeactivate:
        SendMessage(WM_ACTIVATE, 0, 0);
        return false;
    case QEvent::Paint:
        if (HandlesMessage(WM_PAINT)) {
            PaintEvent(event);
            return true;
        }
        return false;
    default:
        return WndInput::TranslateInput(this, event);
    }
}

bool CWnd::TranslateCreatedEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Close:
        // Refused at once, so Qt doesn't hide the widget; the WM_CLOSE handler or the default
        // DestroyWindow decides what happens.
        event->ignore();
        SendMessage(WM_CLOSE, 0, 0);
        return true;
    case QEvent::Resize:
        // The bars move to the new edges before handlers hear of the size. The event itself goes
        // on to the widget.
        LayoutNonClient();
        SendSizeMessage();
        return false;
    case QEvent::Move: {
        if (!m_hWnd)
            return false;
        // Reports where the client area's corner is: on the screen for a top-level window, in the
        // parent's client area for a child.
        POINT p{0, 0};
        ClientToScreen(&p);
        if (CWnd* parent = GetParent(); parent && (m_style & WS_CHILD))
            parent->ScreenToClient(&p);
        SendMessage(WM_MOVE, 0, MAKELPARAM(uint64_t(p.x), uint64_t(p.y)));
        return false;
    }
    case QEvent::Paint:
        if (m_ownSurface || HandlesMessage(WM_PAINT)) {
            PaintEvent(event);
            return true;
        }
        return false;
    case QEvent::WindowActivate:
        SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
        return false;
    case QEvent::WindowDeactivate:
        SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
        return false;
    default:
        return WndInput::TranslateInput(this, event);
    }
}

// ---- Functions on handles ------------------------------------------------------------

LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // These functions act through the widget's CWnd. A null handle or a plain Qt widget has none
    // and gives 0, FALSE or null.
    CWnd* w = CWnd::FromHandlePermanent(hWnd);
    return w ? w->SendMessage(message, wParam, lParam) : 0;
}

BOOL PostMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* w = CWnd::FromHandlePermanent(hWnd);
    return w && w->PostMessage(message, wParam, lParam) ? TRUE : FALSE;
}

// True only for a widget tied to a CWnd, whereas the visible and enabled tests below take a plain
// Qt widget as well.
BOOL IsWindow(HWND hWnd) { return CWnd::FromHandlePermanent(hWnd) ? TRUE : FALSE; }

BOOL IsWindowVisible(HWND hWnd) { return hWnd && hWnd->isVisible() ? TRUE : FALSE; }

BOOL IsWindowEnabled(HWND hWnd) { return hWnd && hWnd->isEnabled() ? TRUE : FALSE; }

HWND GetParent(HWND hWnd)
{
    CWnd* w = CWnd::FromHandlePermanent(hWnd);
    CWnd* p = w ? w->GetParent() : nullptr;
    return p ? p->GetSafeHwnd() : nullptr;
}

HWND GetFocus()
{
    // When a Qt widget inside a window has the focus, the answer is the handle of the nearest CWnd
    // above it. SetFocus returns the same kind of handle.
    CWnd* w = CWnd::GetFocus();
    return w ? w->GetSafeHwnd() : nullptr;
}

HWND SetFocus(HWND hWnd)
{
    HWND old = GetFocus();
    if (hWnd)
        hWnd->setFocus(Qt::OtherFocusReason);
    return old;
}

int GetDlgCtrlID(HWND hWnd)
{
    CWnd* w = CWnd::FromHandlePermanent(hWnd);
    return w ? w->GetDlgCtrlID() : 0;
}

HWND GetDlgItem(HWND hWnd, int nID)
{
    CWnd* w = CWnd::FromHandlePermanent(hWnd);
    CWnd* item = w ? w->GetDlgItem(nID) : nullptr;
    return item ? item->GetSafeHwnd() : nullptr;
}

BOOL InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase)
{
    CWnd* w = CWnd::FromHandlePermanent(hWnd);
    if (!w)
        return FALSE;
    w->InvalidateRect(lpRect, bErase);
    return TRUE;
}

BOOL UpdateWindow(HWND hWnd)
{
    CWnd* w = CWnd::FromHandlePermanent(hWnd);
    if (!w)
        return FALSE;
    w->UpdateWindow();
    return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect)
{
    CWnd* w = CWnd::FromHandlePermanent(hWnd);
    // On FALSE the caller's rectangle is left as it was, here and in GetWindowRect; the two point
    // conversions below treat their point the same way.
    if (!w || !lpRect)
        return FALSE;
    w->GetClientRect(lpRect);
    return TRUE;
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect)
{
    CWnd* w = CWnd::FromHandlePermanent(hWnd);
    if (!w || !lpRect)
        return FALSE;
    w->GetWindowRect(lpRect);
    return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    CWnd* w = CWnd::FromHandlePermanent(hWnd);
    if (!w || !lpPoint)
        return FALSE;
    w->ClientToScreen(lpPoint);
    return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    CWnd* w = CWnd::FromHandlePermanent(hWnd);
    if (!w || !lpPoint)
        return FALSE;
    w->ScreenToClient(lpPoint);
    return TRUE;
}

HWND WindowFromPoint(POINT point)
{
    QWidget* w = QApplication::widgetAt(point.x, point.y);
    // The widget at the point may be an inner part without a CWnd, so the nearest window above it
    // is answered; null when the point is over none of the program's windows.
    CWnd* wnd = CWnd::FromHandle(w);
    return wnd ? wnd->GetSafeHwnd() : nullptr;
}
