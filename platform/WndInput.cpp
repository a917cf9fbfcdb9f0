/*
 * Turns the Qt events of a window's widget into Windows messages and answers the Win32 calls for
 * capture, cursor, keys and pointer from the state kept here. TranslateInput records modifiers,
 * buttons and position before it sends a message, so a handler that calls GetKeyState sees the
 * state that belongs to its own event. The capture widget takes mouse and wheel messages from
 * whichever window the event reached. Handlers may destroy windows, so widgets are held in
 * QPointers, and the capture, cursor and hover state of a dying widget is dropped through Forget.
 * The state is global and has no lock.
 */
#include "platform/WndInput.h"
#include "platform/TabletInput.h"

#include <chrono>
#include <map>
#include <set>
#include <string>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDialog>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabletEvent>
#include <QTimer>
#include <QWheelEvent>

// A cursor handle is a pointer to this struct, and id also tells who owns it: one with an id lives
// in a static map for the program's life, one with id 0 is on the heap until DestroyCursor.
struct HCURSOR__
{
    UINT id = 0; // the standard id; 0 for an image cursor
    QCursor cursor;
};

namespace {
// Mouse-message key flags of the shift and control keys.
constexpr UINT kMkShift = 0x0004;
constexpr UINT kMkControl = 0x0008;

QPointer<QWidget> gCapture;
QPointer<QWidget> gCursorTarget;
QPointer<QWidget> gLastFocus;
HCURSOR gCursor = nullptr;
// False until the first mouse, wheel or key event is recorded; until then GetKeyState asks Qt for
// modifiers and buttons.
bool gHaveInput = false;
Qt::KeyboardModifiers gMods;
Qt::MouseButtons gButtons;
// Virtual keys whose press has come through TranslateInput and whose release has not.
std::set<UINT> gKeysDown;
// The key press being delivered (ToAsciiEx reads its text).
UINT gLastKeyVk = 0;
QString gLastKeyText;
// Set once gLastPos holds a real position, from an event or from SetCursorPos.
bool gHavePos = false;
QPoint gLastPos;

void RecordMouse(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons, QPoint global)
{
    gHaveInput = true;
    gMods = mods;
    gButtons = buttons;
    gHavePos = true;
    gLastPos = global;
}

UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    UINT f = 0;
    if (buttons & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier)
        f |= kMkShift;
    if (mods & Qt::ControlModifier)
        f |= kMkControl;
    return f;
}

// Negative coordinates pass through uint32_t so that their low 16 bits survive: x = -1 becomes
// 0xFFFFFFFF, and its low word 0xFFFF reads back as -1 when taken as a signed 16-bit number.
LPARAM PackPoint(QPoint p) { return MAKELPARAM(uint64_t(uint32_t(p.x())), uint64_t(uint32_t(p.y()))); }

// Relies on Windows numbering down, up and double click of a button in a row: for the left one
// 0x0201, 0x0202 and 0x0203, so a release is WM_LBUTTONDOWN + 1. Other buttons give 0, for which
// the caller sends nothing.
UINT ButtonMessage(QEvent::Type type, Qt::MouseButton button)
{
    int column = type == QEvent::MouseButtonPress ? 0 : type == QEvent::MouseButtonRelease ? 1 : 2;
    switch (button) {
    case Qt::LeftButton: return WM_LBUTTONDOWN + UINT(column);
    case Qt::RightButton: return WM_RBUTTONDOWN + UINT(column);
    case Qt::MiddleButton: return WM_MBUTTONDOWN + UINT(column);
    default: return 0;
    }
}

const std::map<UINT, Qt::CursorShape>& StandardCursors()
{
    static const std::map<UINT, Qt::CursorShape> table = {
        {IDC_ARROW, Qt::ArrowCursor},        {IDC_IBEAM, Qt::IBeamCursor},
        {IDC_WAIT, Qt::WaitCursor},          {IDC_CROSS, Qt::CrossCursor},
        {IDC_UPARROW, Qt::UpArrowCursor},    {IDC_SIZE, Qt::SizeAllCursor},
        {IDC_ICON, Qt::ArrowCursor},         {IDC_SIZENWSE, Qt::SizeFDiagCursor},
        {IDC_SIZENESW, Qt::SizeBDiagCursor}, {IDC_SIZEWE, Qt::SizeHorCursor},
        {IDC_SIZENS, Qt::SizeVerCursor},     {IDC_SIZEALL, Qt::SizeAllCursor},
        {IDC_NO, Qt::ForbiddenCursor},       {IDC_HAND, Qt::PointingHandCursor},
        {IDC_APPSTARTING, Qt::BusyCursor},   {IDC_HELP, Qt::WhatsThisCursor},
    };
    return table;
}

// The capture widget goes before the one last under the pointer. With neither, the choice stays in
// gCursor until a later call finds a target. A null cursor hides the pointer, as in Win32.
void ApplyCursor()
{
    QWidget* target = gCapture ? gCapture.data() : gCursorTarget.data();
    if (!target)
        return;
    if (gCursor)
        target->setCursor(gCursor->cursor);
    else
        target->setCursor(Qt::BlankCursor);
}

bool InDialog(QWidget* w) { return w && qobject_cast<QDialog*>(w->window()); }

// Sends a scroll action of a bar to its window: the window itself for its
// own bars, the parent for a scroll-bar control.
void SendScroll(CWnd* wnd, int nBar, QScrollBar* bar, UINT code, int pos)
{
    UINT msg = bar->orientation() == Qt::Horizontal ? WM_HSCROLL : WM_VSCROLL;
    WPARAM w = MAKEWPARAM(code, uint64_t(uint32_t(pos)));
    // The receiver tells the two cases apart by lParam: a control passes its own handle to its
    // parent, a window's own bar passes 0.
    if (nBar == SB_CTL) {
        if (CWnd* parent = wnd->GetParent())
            parent->SendMessage(msg, w, reinterpret_cast<LPARAM>(wnd->GetSafeHwnd()));
        return;
    }
    wnd->SendMessage(msg, w, 0);
}

// Gives a dragged slider one last move to the place of the release, so the thumb ends where the
// button went up even when no move event came for that spot.
class ThumbReleaseFilter : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* slider = qobject_cast<QAbstractSlider*>(watched);
        if (event->type() != QEvent::MouseButtonRelease || !slider || !slider->isSliderDown())
            return false;
        auto* release = static_cast<QMouseEvent*>(event);
        if (release->button() != Qt::LeftButton)
            return false;
        // The left button still counts as held in this move, because the slider takes it as part
        // of the drag.
        QMouseEvent move(QEvent::MouseMove, release->position(), release->globalPosition(), Qt::NoButton,
                         Qt::LeftButton, release->modifiers());
        QCoreApplication::sendEvent(slider, &move);
        // The slider still gets the release itself and ends the drag with it.
        return false;
    }
};

// Sends the closing SB_ENDSCROLL of an arrow or page action that was started with a mouse button.
// HookScrollBar sets pending at the action; the release clears it. The window is kept as a plain
// pointer and must outlive the bar.
class ScrollBarEndFilter : public QObject
{
public:
    ScrollBarEndFilter(CWnd* wnd, int nBar, QObject* parent) : QObject(parent), mWnd(wnd), mBar(nBar) {}
    bool pending = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && pending) {
            // Cleared before sending, so that a release handled inside the window's handler does
            // not send a second end.
            pending = false;
            auto* bar = static_cast<QScrollBar*>(watched);
            SendScroll(mWnd, mBar, bar, SB_ENDSCROLL, 0);
        }
        return false;
    }

private:
    CWnd* mWnd;
    int mBar;
};

// Hover timers of the windows that asked for WM_MOUSEHOVER (the timers
// are children of the widgets and go with them).
std::map<QWidget*, QPointer<QTimer>>& HoverTimers()
{
    static std::map<QWidget*, QPointer<QTimer>> timers;
    return timers;
}

// Starting a running QTimer begins its interval anew, so each mouse move puts the hover off and
// only a resting pointer lets it run out.
void RestartHover(QWidget* w)
{
    auto it = HoverTimers().find(w);
    if (it != HoverTimers().end() && it->second)
        it->second->start();
}

// Deletes the timer later, not at once, because the timer's own timeout handler calls this and
// would otherwise destroy itself while running.
void StopHover(QWidget* w)
{
    auto it = HoverTimers().find(w);
    if (it == HoverTimers().end())
        return;
    if (it->second)
        it->second->deleteLater();
    HoverTimers().erase(it);
}

std::map<std::string, UINT>& RegisteredMessages()
{
    static std::map<std::string, UINT> names;
    return names;
}
} // namespace

// ---- Key codes -----------------------------------------------------------------

UINT VirtualKeyFromQtKey(int qtKey, bool keypad)
{
    // Qt's letter codes run in a row as 'A' to 'Z' do, so the offset carries over: Key_C is 2 past
    // Key_A and gives 'C'.
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return UINT('A' + (qtKey - Qt::Key_A));
    // The 5 of the keypad gives VK_NUMPAD0 + 5, the 5 of the main row gives '5'.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return keypad ? VK_NUMPAD0 + UINT(qtKey - Qt::Key_0) : UINT('0' + (qtKey - Qt::Key_0));
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + UINT(qtKey - Qt::Key_F1);
    // Must come before the general table, where the same Qt keys mean main-row keys: there the
    // asterisk is the shifted 8 and the plus is VK_OEM_PLUS. Keypad keys not listed here, such as
    // Enter or the arrows, fall through to that table.
    if (keypad) {
        switch (qtKey) {
        case Qt::Key_Asterisk: return VK_MULTIPLY;
        case Qt::Key_Plus: return VK_ADD;
        case Qt::Key_Minus: return VK_SUBTRACT;
        case Qt::Key_Period: return VK_DECIMAL;
        case Qt::Key_Slash: return VK_DIVIDE;
        case Qt::Key_Comma: return VK_SEPARATOR;
        default: break;
        }
    }
    switch (qtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    // Qt reports Shift+Tab as Backtab; to the window it is the Tab key with shift down.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Clear: return VK_CLEAR;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Select: return VK_SELECT;
    case Qt::Key_Printer: return VK_PRINT;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Help: return VK_HELP;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return VK_LWIN;
    case Qt::Key_Super_R: return VK_RWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    // Qt names the character, a virtual key names the key. So both characters of a key lead to one
    // code: ';' and ':' give VK_OEM_1.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return VK_OEM_PLUS;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VK_OEM_COMMA;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_Period:
    case Qt::Key_Greater: return VK_OEM_PERIOD;
    case Qt::Key_Slash:
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    // Shifted digits of the common layout.
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_Asterisk: return '8';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    // No virtual key: TranslateInput then sends nothing and leaves the key to Qt.
    default: return 0;
    }
}

// ---- Translation ----------------------------------------------------------------

bool WndInput::TranslateInput(CWnd* wnd, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Comes before the check of wnd below, since the capture may belong to a different window from
    // the one the event reached.
    if (type == QEvent::WindowBlocked) {
        // A modal window opens: the capture ends as with a message box.
        if (CWnd* cap = CWnd::FromHandlePermanent(gCapture.data()))
            cap->SendMessage(WM_CANCELMODE, 0, 0);
        return false;
    }
    // Before creation is finished, or once the widget is gone, events make no messages.
    if (!wnd->m_created || !wnd->m_hWnd)
        return false;
    QWidget* self = wnd->m_hWnd.data();
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        const QPoint global = me->globalPosition().toPoint();
        RecordMouse(me->modifiers(), me->buttons(), global);
        UINT msg = type == QEvent::MouseMove ? WM_MOUSEMOVE : ButtonMessage(type, me->button());
        if (!msg)
            return false;
        CWnd* target = wnd;
        // From widget to client coordinates: with the client origin at (2, 22), a click at (10,
        // 30) becomes (8, 8).
        QPoint client = me->position().toPoint() - wnd->ClientOrigin();
        // The event reached another widget than the capturing one. Its position means nothing
        // there, so the client point is worked out again from the global one.
        if (gCapture && gCapture != self) {
            if (CWnd* cap = CWnd::FromHandlePermanent(gCapture.data())) {
                target = cap;
                POINT p{global.x(), global.y()};
                cap->ScreenToClient(&p);
                client = QPoint(p.x, p.y);
            } else {
                // A capture widget without a CWnd can take no message; the capture is dropped and
                // the event stays with wnd.
                gCapture.clear();
            }
        }
        if (type == QEvent::MouseMove)
            RestartHover(target->GetSafeHwnd());
        // The handler of WM_SETCURSOR may destroy the window; the guard then turns null and the
        // mouse message is not sent.
        QPointer<QWidget> targetGuard(target->GetSafeHwnd());
        // While the mouse is captured this test is skipped, so a drag goes on outside the window,
        // with negative or too large coordinates.
        if (!gCapture) {
            // Without capture only the client area gets client messages.
            if (!QRect(QPoint(0, 0), wnd->ClientSize()).contains(client))
                return false;
            // Set before WM_SETCURSOR is sent, because a SetCursor in its handler reaches the
            // widget through ApplyCursor, which reads this.
            gCursorTarget = self;
            target->SendMessage(WM_SETCURSOR, WPARAM(self), MAKELPARAM(uint64_t(HTCLIENT), msg));
            if (!targetGuard)
                return true;
        }
        if (type == QEvent::MouseButtonDblClick && !target->HandlesMessage(msg))
            msg = ButtonMessage(QEvent::MouseButtonPress, me->button()); // no double clicks: a second press
        target->SendMessage(msg, MouseFlags(me->buttons(), me->modifiers()), PackPoint(client));
        // A window made of a Qt control keeps its own mouse handling.
        return target != wnd || wnd->m_ownSurface;
    }
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove: {
        // The pen's pressure is noted first; our own windows then take the
        // pen as the mouse (Qt makes mouse events for the others).
        auto* te = static_cast<QTabletEvent*>(event);
        // Comes before the mouse message, so that its handler already finds the new pressure in
        // CurrentTabletSample.
        NoteTabletEvent(*te);
        if (!wnd->m_ownSurface)
            return false;
        const QEvent::Type mouseType = type == QEvent::TabletPress     ? QEvent::MouseButtonPress
                                       : type == QEvent::TabletRelease ? QEvent::MouseButtonRelease
                                                                       : QEvent::MouseMove;
        QMouseEvent mouse(mouseType, te->position(), te->globalPosition(), te->button(), te->buttons(),
                          te->modifiers(), te->pointingDevice());
        // The pen takes the same path as the mouse, capture and hover included. If that path
        // declines, the tablet event is left unaccepted and Qt may make a mouse event of it.
        if (!TranslateInput(wnd, &mouse))
            return false;
        // Accepting it keeps Qt from making a mouse event of its own, which would deliver the same
        // press twice.
        event->accept();
        return true;
    }
    case QEvent::Wheel: {
        auto* we = static_cast<QWheelEvent*>(event);
        const QPoint global = we->globalPosition().toPoint();
        RecordMouse(we->modifiers(), we->buttons(), global);
        CWnd* target = gCapture ? CWnd::FromHandlePermanent(gCapture.data()) : wnd;
        if (!target)
            target = wnd;
        const UINT flags = MouseFlags(we->buttons(), we->modifiers());
        const QPoint delta = we->angleDelta();
        // A wheel notch is 120 units in Qt as in Windows, so the delta needs no scaling; -120
        // travels as 0xFF88 in the high word. The vertical delta goes first when both are set. The
        // point is in screen coordinates, as Windows gives it for the wheel.
        if (delta.y() != 0)
            target->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(flags, uint64_t(uint32_t(delta.y()))), PackPoint(global));
        else if (delta.x() != 0)
            target->SendMessage(WM_MOUSEHWHEEL, MAKEWPARAM(flags, uint64_t(uint32_t(delta.x()))), PackPoint(global));
        return true;
    }
    case QEvent::Leave:
        StopHover(self);
        if (wnd->m_trackLeave) {
            // A request for WM_MOUSELEAVE holds for one message. It is cleared before sending,
            // since the handler may call TrackMouseEvent again and clearing afterwards would undo
            // that.
            wnd->m_trackLeave = false;
            wnd->SendMessage(WM_MOUSELEAVE, 0, 0);
        }
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(event);
        const bool press = type == QEvent::KeyPress;
        if (!press && ke->isAutoRepeat())
            return false; // repeats arrive as presses only
        UINT vk = VirtualKeyFromQtKey(ke->key(), (ke->modifiers() & Qt::KeypadModifier) != 0);
        if (vk == 0)
            return false;
        gHaveInput = true;
        gMods = ke->modifiers();
        // The event's modifiers may not yet count the modifier key that caused it, so its own bit
        // is set from press or release: after Shift goes up, the shift bit is off whatever the
        // event said.
        Qt::KeyboardModifier own = vk == VK_SHIFT ? Qt::ShiftModifier : vk == VK_CONTROL ? Qt::ControlModifier
                                   : vk == VK_MENU ? Qt::AltModifier : Qt::NoModifier;
        if (own != Qt::NoModifier)
            gMods.setFlag(own, press);
        // The key state is recorded before the dialog check below, so a key that the dialog takes
        // still counts as down.
        if (press)
            gKeysDown.insert(vk);
        else
            gKeysDown.erase(vk);
        if (press) {
            gLastKeyVk = vk;
            gLastKeyText = ke->text();
        }
        if ((vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE) && InDialog(self)) {
            // In a dialog these keys navigate unless the window asks for them.
            LRESULT code = wnd->SendMessage(WM_GETDLGCODE, vk, 0);
            // Tab goes to the window for DLGC_WANTTAB or DLGC_WANTALLKEYS, Return and Escape for
            // DLGC_WANTALLKEYS alone. Without the flag the key stays with Qt and no key message is
            // sent.
            UINT wants = vk == VK_TAB ? (DLGC_WANTTAB | DLGC_WANTALLKEYS) : DLGC_WANTALLKEYS;
            if (!(UINT(code) & wants))
                return false;
        }
        const bool alt = (gMods & Qt::AltModifier) != 0;
        // Windows sends the system forms of the key messages while Alt is held, and for F10 even
        // without it.
        const bool sys = alt || vk == VK_F10;
        UINT msg = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        // The layout is that of Windows: repeat count 1 in the low word, scan code from bit 16,
        // Alt in bit 29, key down before in bit 30, release in bit 31. The release of a key with
        // scan code 0x1E, without Alt, gives 0xC01E0001.
        LPARAM lParam = LPARAM(1) | LPARAM((ke->nativeScanCode() & 0xFF) << 16);
        if (alt)
            lParam |= LPARAM(1) << 29;
        // The key was down before this event if it is a release or a repeat.
        if (!press || ke->isAutoRepeat())
            lParam |= LPARAM(1) << 30;
        if (!press)
            lParam |= LPARAM(1) << 31;
        // Keeps bit 31 from turning into a sign where LPARAM is wider than 32 bits.
        lParam = LPARAM(uint32_t(lParam));
        // Asked before sending, since the window may be gone afterwards.
        bool handled = wnd->HandlesMessage(msg);
        QPointer<QWidget> guard(self);
        wnd->SendMessage(msg, vk, lParam);
        if (press && guard) {
            const QString text = ke->text();
            // One message for each UTF-16 unit, so a character beyond U+FFFF arrives as two. The
            // null and 0x7F, which Qt gives as the text of Delete, make none. The guard is asked
            // for each unit, because any handler may close the window.
            for (QChar c : text) {
                const UINT code = c.unicode();
                if (code == 0 || code == 0x7F || !guard)
                    continue;
                const UINT charMsg = sys ? WM_SYSCHAR : WM_CHAR;
                handled = handled || wnd->HandlesMessage(charMsg);
                wnd->SendMessage(charMsg, code, lParam);
            }
        }
        // False when the window handles neither the key nor its characters; the key then stays
        // with Qt.
        return handled;
    }
    case QEvent::FocusIn: {
        QWidget* old = gLastFocus.data();
        // FocusOut leaves gLastFocus as it is, so here it still names the widget that had the
        // focus before; it is read into old first.
        gLastFocus = self;
        CWnd* oldWnd = CWnd::FromHandle(old);
        wnd->SendMessage(WM_SETFOCUS, WPARAM(oldWnd && oldWnd != wnd ? oldWnd->GetSafeHwnd() : nullptr), 0);
        return false;
    }
    case QEvent::FocusOut: {
        CWnd* next = CWnd::FromHandle(QApplication::focusWidget());
        wnd->SendMessage(WM_KILLFOCUS, WPARAM(next && next != wnd ? next->GetSafeHwnd() : nullptr), 0);
        return false;
    }
    case QEvent::Show:
    case QEvent::Hide:
        // Only the program's own show and hide count. Spontaneous ones come from the window
        // system, for example when a window is minimised.
        if (!event->spontaneous())
            wnd->SendMessage(WM_SHOWWINDOW, type == QEvent::Show ? 1 : 0, 0);
        return false;
    case QEvent::EnabledChange:
        wnd->SendMessage(WM_ENABLE, self->isEnabled() ? 1 : 0, 0);
        return false;
    case QEvent::ContextMenu: {
        auto* ce = static_cast<QContextMenuEvent*>(event);
        // The mouse's menu request comes from WM_RBUTTONUP.
        if (ce->reason() == QContextMenuEvent::Mouse)
            return true;
        // A point of -1, -1 is the Windows sign for a menu asked for by the keyboard, with no
        // pointer position.
        wnd->SendMessage(WM_CONTEXTMENU, WPARAM(self), MAKELPARAM(0xFFFF, 0xFFFF));
        return true;
    }
    default:
        return false;
    }
}

void WndInput::HookScrollBar(CWnd* wnd, int nBar, QScrollBar* bar)
{
    // Without tracking, a drag moves the slider position but leaves value alone. The handlers
    // below rely on this difference: value is what the window set, the position is where the user
    // holds the thumb.
    bar->setTracking(false);
    // A click on the bar must not take the keyboard focus from the window.
    bar->setFocusPolicy(Qt::NoFocus);
    // A child of the bar and the context of the connections below, so filter and connections end
    // together with the bar.
    auto* ender = new ScrollBarEndFilter(wnd, nBar, bar);
    bar->installEventFilter(ender);
    ReleaseMovesThumb(bar);
    // Qt emits actionTriggered after it has moved the slider position but before value follows.
    // Putting the position back to value in the handler therefore cancels Qt's own step, and only
    // the message tells the window to scroll.
    QObject::connect(bar, &QAbstractSlider::actionTriggered, ender, [wnd, nBar, bar, ender](int action) {
        UINT code;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        // The move action of a drag lands here. Qt triggers it once more after sliderReleased if
        // position and value still differ, which is when the thumb is put back.
        default:
            // The thumb's moves are reported by sliderMoved; after a release
            // the thumb returns to where the window put it.
            if (!bar->isSliderDown())
                bar->setSliderPosition(bar->value());
            return;
        }
        // The window moves the thumb itself (SetScrollPos).
        bar->setSliderPosition(bar->value());
        // The window's handler may destroy the bar, and ender with it.
        QPointer<QScrollBar> guard(bar);
        SendScroll(wnd, nBar, bar, code, 0);
        if (!guard)
            return;
        // An arrow held through three steps sends SB_LINEDOWN three times and SB_ENDSCROLL once,
        // when the button goes up. An action without a button, such as one from the wheel, has no
        // release to wait for and ends at once.
        if (QGuiApplication::mouseButtons() == Qt::NoButton)
            SendScroll(wnd, nBar, bar, SB_ENDSCROLL, 0);
        else
            ender->pending = true;
    });
    QObject::connect(bar, &QAbstractSlider::sliderMoved, ender,
                     [wnd, nBar, bar](int pos) { SendScroll(wnd, nBar, bar, SB_THUMBTRACK, pos); });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, ender, [wnd, nBar, bar]() {
        QPointer<QScrollBar> guard(bar);
        // Sends sliderPosition, not value, which still holds the position from before the drag
        // unless the window has moved it.
        SendScroll(wnd, nBar, bar, SB_THUMBPOSITION, bar->sliderPosition());
        if (guard)
            SendScroll(wnd, nBar, bar, SB_ENDSCROLL, 0);
    });
}

void WndInput::ReleaseMovesThumb(QAbstractSlider* slider)
{
    // The filter is a child of the slider and goes with it.
    slider->installEventFilter(new ThumbReleaseFilter(slider));
}

QWidget* WndInput::CaptureWidget() { return gCapture.data(); }

// Sends no WM_CAPTURECHANGED; ReleaseCapture does that itself, and Forget needs none for a widget
// that is going away. The mouse is released only if this widget really grabs it, since SetCapture
// can set gCapture without a grab.
void WndInput::ClearCapture()
{
    if (QWidget* w = gCapture.data())
        if (QWidget::mouseGrabber() == w)
            w->releaseMouse();
    gCapture.clear();
}

void WndInput::Forget(QWidget* widget)
{
    if (gCapture == widget)
        ClearCapture();
    if (gCursorTarget == widget)
        gCursorTarget.clear();
    if (gLastFocus == widget)
        gLastFocus.clear();
    // The map is keyed by address, and a new widget could get the same one, so the entry must not
    // outlive the widget. The timer needs no delete here: it is the widget's child.
    HoverTimers().erase(widget);
}

// ---- Capture, cursor and key state --------------------------------------------------

HWND SetCapture(HWND hWnd)
{
    QWidget* old = gCapture.data();
    if (old == hWnd)
        return old;
    // Set before WM_CAPTURECHANGED is sent, so a handler that calls GetCapture sees the new owner.
    gCapture = hWnd;
    if (old && QWidget::mouseGrabber() == old)
        old->releaseMouse();
    // Qt can grab only for a visible widget. Without a grab the capture still works for events
    // that reach the program's windows, because TranslateInput goes by gCapture.
    if (hWnd && hWnd->isVisible() && QGuiApplication::platformName() != QLatin1String("offscreen"))
        hWnd->grabMouse();
    if (old)
        SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return old;
}

BOOL ReleaseCapture()
{
    QWidget* old = gCapture.data();
    if (!old)
        return TRUE;
    // Cleared first, so that the handler of the message below finds no capture; its lParam 0 says
    // that no window takes over.
    WndInput::ClearCapture();
    SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return gCapture.data(); }

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT tme) { return WndInput::TrackMouse(tme); }

BOOL WndInput::TrackMouse(LPTRACKMOUSEEVENT tme)
{
    if (!tme)
        return FALSE;
    CWnd* w = CWnd::FromHandlePermanent(tme->hwndTrack);
    if (!w)
        return FALSE;
    // A query only fills in the flags and starts or stops nothing.
    if (tme->dwFlags & TME_QUERY) {
        tme->dwFlags = w->m_trackLeave ? TME_LEAVE : 0;
        return TRUE;
    }
    if (tme->dwFlags & TME_LEAVE)
        w->m_trackLeave = !(tme->dwFlags & TME_CANCEL);
    if (tme->dwFlags & TME_HOVER) {
        QWidget* widget = tme->hwndTrack;
        // A new request replaces the running timer, so a widget has at most one.
        StopHover(widget);
        if (!(tme->dwFlags & TME_CANCEL)) {
            // WM_MOUSEHOVER once the pointer rests for the hover time.
            auto* timer = new QTimer(widget);
            timer->setSingleShot(true);
            // The default is 400 ms; longer times are cut to 60000 ms.
            timer->setInterval(tme->dwHoverTime == HOVER_DEFAULT ? 400 : int(std::min<DWORD>(tme->dwHoverTime, 60000)));
            QPointer<QWidget> guard(widget);
            QObject::connect(timer, &QTimer::timeout, timer, [guard]() {
                if (!guard)
                    return;
                // The request is used up before the message goes out, so the handler can ask for
                // the next hover without having it removed afterwards.
                StopHover(guard.data());
                CWnd* wnd = CWnd::FromHandlePermanent(guard.data());
                if (!wnd)
                    return;
                POINT p{};
                GetCursorPos(&p);
                wnd->ScreenToClient(&p);
                // The flags are those of the last recorded event, as the timer brings none of its
                // own.
                wnd->SendMessage(WM_MOUSEHOVER, MouseFlags(gButtons, gMods),
                                 PackPoint(QPoint(p.x, p.y)));
            });
            HoverTimers()[widget] = timer;
            timer->start();
        }
    }
    return TRUE;
}

BOOL GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint)
        return FALSE;
    // The offscreen platform has no real pointer, so there the last recorded position stands in
    // once one is known.
    QPoint p = (gHavePos && QGuiApplication::platformName() == QLatin1String("offscreen")) ? gLastPos : QCursor::pos();
    lpPoint->x = p.x();
    lpPoint->y = p.y();
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    QCursor::setPos(x, y);
    // Noted by hand so that GetCursorPos agrees at once on the offscreen platform, without waiting
    // for a mouse event.
    gHavePos = true;
    gLastPos = QPoint(x, y);
    return TRUE;
}

namespace
{
// Whether a key or mouse button is down in the given modifier and button state.
bool IsVirtualKeyDown(UINT key, Qt::KeyboardModifiers mods, Qt::MouseButtons buttons)
{
    // Qt's modifiers do not tell left from right, so both sides of a modifier give the same
    // answer. Keys that are neither modifiers nor mouse buttons come from gKeysDown.
    switch (key) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT: return mods & Qt::ShiftModifier;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL: return mods & Qt::ControlModifier;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU: return mods & Qt::AltModifier;
    case VK_LBUTTON: return buttons & Qt::LeftButton;
    case VK_RBUTTON: return buttons & Qt::RightButton;
    case VK_MBUTTON: return buttons & Qt::MiddleButton;
    default: return gKeysDown.count(key) != 0;
    }
}
} // namespace

// Answers for the event being delivered, not for the present moment. -128 is 0xFF80 in 16 bits:
// the sign bit says down, and bit 0, the toggle state in Windows, stays clear.
SHORT GetKeyState(int nVirtKey)
{
    const Qt::KeyboardModifiers mods = gHaveInput ? gMods : QGuiApplication::keyboardModifiers();
    const Qt::MouseButtons buttons = gHaveInput ? gButtons : QGuiApplication::mouseButtons();
    return IsVirtualKeyDown(UINT(nVirtKey), mods, buttons) ? SHORT(-128) : SHORT(0);
}

// Asks Qt for the modifiers and buttons of this moment instead of the recorded ones; other keys
// still come from gKeysDown. -32768 is 0x8000, the down bit alone.
SHORT GetAsyncKeyState(int vKey)
{
    const bool down = IsVirtualKeyDown(UINT(vKey), QGuiApplication::queryKeyboardModifiers(),
                                       QGuiApplication::mouseButtons());
    return down ? SHORT(-32768) : SHORT(0);
}

HCURSOR LoadCursor(HINSTANCE hInstance, UINT nIDCursor)
{
    if (hInstance)
        return nullptr;
    // The nodes of a std::map do not move, so the address handed out stays valid while others are
    // added, and the same id gives the same handle each time.
    static std::map<UINT, HCURSOR__> cursors;
    auto found = StandardCursors().find(nIDCursor);
    if (found == StandardCursors().end())
        return nullptr;
    auto it = cursors.find(nIDCursor);
    if (it == cursors.end())
        it = cursors.emplace(nIDCursor, HCURSOR__{nIDCursor, QCursor(found->second)}).first;
    return &it->second;
}

HCURSOR CreateImageCursor(const QImage& image, int xHotSpot, int yHotSpot)
{
    if (image.isNull())
        return nullptr;
    // The caller owns this cursor and frees it with DestroyCursor, which knows it by its id 0.
    return new HCURSOR__{0, QCursor(QPixmap::fromImage(image), xHotSpot, yHotSpot)};
}

HCURSOR LoadImageCursor(UINT id, const QImage& image, int xHotSpot, int yHotSpot)
{
    static std::map<UINT, HCURSOR__> cursors;
    // The first image given for an id stays: later calls get that cursor, whatever image and hot
    // spot they pass.
    if (auto it = cursors.find(id); it != cursors.end())
        return &it->second;
    // Id 0 is refused because DestroyCursor would take such a cursor for one of its own and delete
    // a map entry.
    if (id == 0 || image.isNull())
        return nullptr;
    return &cursors.emplace(id, HCURSOR__{id, QCursor(QPixmap::fromImage(image), xHotSpot, yHotSpot)}).first->second;
}

BOOL DestroyCursor(HCURSOR hCursor)
{
    if (!hCursor || hCursor->id != 0)
        return FALSE; // standard cursors are shared
    // A cursor in use is replaced by the arrow before it is deleted, or gCursor would point to
    // freed memory.
    if (gCursor == hCursor) {
        gCursor = LoadCursor(nullptr, IDC_ARROW);
        ApplyCursor();
    }
    delete hCursor;
    return TRUE;
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    HCURSOR old = gCursor;
    gCursor = hCursor;
    ApplyCursor();
    return old;
}

HCURSOR GetCursor() { return gCursor; }

// Null and image cursors made by CreateImageCursor both give 0.
UINT GetCursorId(HCURSOR hCursor) { return hCursor ? hCursor->id : 0; }

UINT RegisterWindowMessage(LPCSTR lpString)
{
    if (!lpString || !*lpString)
        return 0;
    auto& names = RegisteredMessages();
    auto it = names.find(lpString);
    if (it != names.end())
        return it->second;
    if (names.size() >= 0x4000)
        return 0;
    // Windows keeps 0xC000 to 0xFFFF for registered messages, hence the limit of 0x4000 names.
    // Names are not removed, so the count is the next free number: the first gets 0xC000, the
    // second 0xC001.
    UINT id = 0xC000 + UINT(names.size());
    names.emplace(lpString, id);
    return id;
}

BOOL GetKeyboardState(BYTE* lpKeyState)
{
    if (!lpKeyState)
        return FALSE;
    // The sign of GetKeyState is its down bit; here it becomes the high bit of a byte.
    for (int key = 0; key < 256; ++key)
        lpKeyState[key] = GetKeyState(key) < 0 ? 0x80 : 0;
    return TRUE;
}

HKL GetKeyboardLayout(DWORD) { return nullptr; }

int ToAsciiEx(UINT uVirtKey, UINT, const BYTE* lpKeyState, WORD* lpChar, UINT, HKL)
{
    if (!lpChar)
        return 0;
    const bool shift = lpKeyState && (lpKeyState[VK_SHIFT] & 0x80);
    const bool ctrl = lpKeyState && (lpKeyState[VK_CONTROL] & 0x80);
    const bool alt = lpKeyState && (lpKeyState[VK_MENU] & 0x80);
    // Control makes control characters of letters: Ctrl+C gives 'C' - 'A' + 1 = 3. Control
    // together with Alt goes on below, since AltGr is reported that way on Windows.
    if (ctrl && !alt) {
        if (uVirtKey >= 'A' && uVirtKey <= 'Z') {
            *lpChar = WORD(uVirtKey - 'A' + 1);
            return 1;
        }
        return 0;
    }
    // For the key pressed last, Qt's own text is used, which follows the user's layout;
    // lpKeyState's shift plays no part here. It must be one character below 256.
    if (uVirtKey == gLastKeyVk && gLastKeyText.size() == 1 && gLastKeyText.at(0).unicode() < 256) {
        *lpChar = WORD(gLastKeyText.at(0).unicode());
        return 1;
    }
    // For other keys the US layout stands in: '7' with shift takes index 7 of the second string,
    // '&'.
    static const char kDigits[] = "0123456789", kShiftDigits[] = ")!@#$%^&*(";
    WORD c = 0;
    if (uVirtKey >= 'A' && uVirtKey <= 'Z')
        c = WORD(shift ? uVirtKey : uVirtKey - 'A' + 'a');
    else if (uVirtKey >= '0' && uVirtKey <= '9')
        c = WORD((shift ? kShiftDigits : kDigits)[uVirtKey - '0']);
    else if (uVirtKey == VK_SPACE)
        c = ' ';
    if (c == 0)
        return 0;
    *lpChar = c;
    return 1;
}

DWORD GetTickCount()
{
    using namespace std::chrono;
    // Counts milliseconds on a clock that does not jump when the time of day is set. A 32-bit
    // DWORD starts again from 0 after about 49.7 days; unsigned subtraction of two counts still
    // gives the right span across that point.
    return DWORD(uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count()));
}
