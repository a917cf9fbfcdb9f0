// The window layer: child windows, input messages, capture, cursors, the
// retained back buffer and its paint flow, scrolling, scroll bars and MDI
// children.
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "platform/CFrameWnd.h"
#include "platform/CListCtrl.h"
#include "platform/CScrollBar.h"
#include "platform/CSliderCtrl.h"
#include "platform/CWnd.h"

#include "PlatformTestApp.h"

// Mouse-message key flags of the shift and control keys.
constexpr UINT kShift = 0x04;
constexpr UINT kControl = 0x08;

// googletest finds PrintTo through the namespace of the printed type, so these two stand outside
// the unnamed namespace below. Without them a failed comparison would not show the coordinates in
// this form.
void PrintTo(const CRect& r, std::ostream* os)
{
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
void PrintTo(const CSize& s, std::ostream* os) { *os << s.cx << "x" << s.cy; }

namespace {
// One recorded message. What the fields hold depends on it: flags and point for the mouse; key
// code, repeat count and flags for keys; code, position and whether a control sent it for
// scrolling; hit code and triggering message for WM_SETCURSOR.
struct Msg
{
    UINT message;
    UINT a; // flags, key, code
    int x;
    int y;
};

// A window that records the messages it handles.
class Probe : public CWnd
{
public:
    // Creation, size and destruction go here as text, so that a test can compare a whole sequence
    // at once. Input, focus and scroll messages go to msgs.
    std::vector<std::string> log;
    std::vector<Msg> msgs;
    // This and failCreate must be set before Create, since they are read while the window is being
    // made.
    bool refusePreCreate = false;
    bool failCreate = false;
    int postNcDestroys = 0;
    int paints = 0;
    CRect lastPaint;
    bool lastErase = false;
    // The top left pixel of the paint area as it was before OnPaint drew on it, which shows
    // whether and how the background was erased.
    QRgb pixelBefore = 0;
    QRgb paintColour = 0xFF00FF00;
    CREATESTRUCT seen{};
    // Null makes OnSetCursor decline, so that the window's default cursor is used.
    HCURSOR cursor = nullptr;

    // Runs before there is a window. FALSE stops the creation, and no WM_CREATE follows.
    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        log.push_back("precreate");
        seen = cs;
        return refusePreCreate ? FALSE : TRUE;
    }
    void PostNcDestroy() override { ++postNcDestroys; }

    // Logs the full window size, border included, unlike OnSize, which gets the client size. An
    // answer of -1 makes Create fail.
    int OnCreate(LPCREATESTRUCT cs)
    {
        log.push_back("create " + std::to_string(cs->cx) + "x" + std::to_string(cs->cy));
        return failCreate ? -1 : 0;
    }
    void OnDestroy() { log.push_back("destroy"); }
    void OnSize(UINT, int cx, int cy) { log.push_back("size " + std::to_string(cx) + "x" + std::to_string(cy)); }
    // Draws straight into the window's retained surface and only inside the paint rectangle.
    // Pixels outside keep their old colour, which is how the tests see how far a paint reached.
    // Right and bottom are exclusive.
    void OnPaint()
    {
        ++paints;
        lastPaint = GetPaintRect();
        lastErase = GetPaintErase() != FALSE;
        QImage& s = GetSurface();
        pixelBefore = s.pixel(lastPaint.left, lastPaint.top);
        for (int y = lastPaint.top; y < lastPaint.bottom; ++y)
            for (int x = lastPaint.left; x < lastPaint.right; ++x)
                s.setPixel(x, y, paintColour);
    }
    void Add(UINT m, UINT a, CPoint p) { msgs.push_back({m, a, p.x, p.y}); }
    void OnLButtonDown(UINT f, CPoint p) { Add(WM_LBUTTONDOWN, f, p); }
    void OnLButtonUp(UINT f, CPoint p) { Add(WM_LBUTTONUP, f, p); }
    void OnLButtonDblClk(UINT f, CPoint p) { Add(WM_LBUTTONDBLCLK, f, p); }
    void OnRButtonDown(UINT f, CPoint p) { Add(WM_RBUTTONDOWN, f, p); }
    void OnMouseMove(UINT f, CPoint p) { Add(WM_MOUSEMOVE, f, p); }
    // The delta takes the place of x, so of the point only y is kept.
    BOOL OnMouseWheel(UINT f, short delta, CPoint p)
    {
        msgs.push_back({WM_MOUSEWHEEL, f, delta, p.y});
        (void)p;
        return TRUE;
    }
    // Stores 1 when the message names this window as the one clicked.
    void OnContextMenu(CWnd* w, CPoint p)
    {
        msgs.push_back({WM_CONTEXTMENU, w == this ? 1u : 0u, p.x, p.y});
    }
    void OnKeyDown(UINT c, UINT r, UINT f) { msgs.push_back({WM_KEYDOWN, c, int(r), int(f)}); }
    void OnKeyUp(UINT c, UINT r, UINT f) { msgs.push_back({WM_KEYUP, c, int(r), int(f)}); }
    void OnChar(UINT c, UINT r, UINT f) { msgs.push_back({WM_CHAR, c, int(r), int(f)}); }
    void OnCaptureChanged(CWnd* w) { msgs.push_back({WM_CAPTURECHANGED, 0, 0, 0}), captureTo = w; }
    // FALSE leaves the choice to the default handling; TRUE says that the cursor has been set
    // here.
    BOOL OnSetCursor(CWnd*, UINT hit, UINT message)
    {
        msgs.push_back({WM_SETCURSOR, hit, int(message), 0});
        if (!cursor)
            return FALSE;
        ::SetCursor(cursor);
        return TRUE;
    }
    // The last field is 1 when a scroll bar control sent the message and 0 for the window's own
    // bar, for which no bar is passed.
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar)
    {
        msgs.push_back({WM_VSCROLL, code, int(pos), bar ? 1 : 0});
    }
    void OnSetFocus(CWnd* old) { msgs.push_back({WM_SETFOCUS, 0, 0, 0}), focusOther = old; }
    void OnKillFocus(CWnd* next) { msgs.push_back({WM_KILLFOCUS, 0, 0, 0}), focusOther = next; }
    void OnMouseLeave() { msgs.push_back({WM_MOUSELEAVE, 0, 0, 0}); }
    void OnMouseHover(UINT f, CPoint p) { Add(WM_MOUSEHOVER, f, p); }
    void OnIdleUpdateCmdUI() { msgs.push_back({WM_IDLEUPDATECMDUI, 0, 0, 0}); }
    void OnShowWindow(BOOL show, UINT) { msgs.push_back({WM_SHOWWINDOW, UINT(show), 0, 0}); }
    // The other window named by the latest focus message, whether the focus came or went; the next
    // one overwrites it.
    CWnd* focusOther = nullptr;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar)
    {
        msgs.push_back({WM_HSCROLL, code, int(pos), bar ? 1 : 0});
    }

    // Returns copies in the order of arrival, so a result stays good after msgs is cleared or
    // grows.
    std::vector<Msg> Only(UINT message) const
    {
        std::vector<Msg> out;
        for (const Msg& m : msgs)
            if (m.message == message)
                out.push_back(m);
        return out;
    }

    CWnd* captureTo = nullptr;

    DECLARE_MESSAGE_MAP()
};

// The handlers above are not virtual: a message reaches one only through its entry here. A new
// handler without an entry is never called, and the message goes on to CWnd.
BEGIN_MESSAGE_MAP(Probe, CWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_RBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_MOUSEWHEEL()
ON_WM_CONTEXTMENU()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_CHAR()
ON_WM_CAPTURECHANGED()
ON_WM_SETCURSOR()
ON_WM_VSCROLL()
ON_WM_HSCROLL()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_MOUSELEAVE()
ON_WM_MOUSEHOVER()
ON_WM_SHOWWINDOW()
ON_MESSAGE_VOID(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

// A window without a double-click handler.
class PlainClicks : public CWnd
{
public:
    std::vector<UINT> downs;
    void OnLButtonDown(UINT, CPoint) { downs.push_back(WM_LBUTTONDOWN); }
    DECLARE_MESSAGE_MAP()
};

// The missing double-click entry is the point of this class: it makes the second click arrive as a
// press.
BEGIN_MESSAGE_MAP(PlainClicks, CWnd)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

// A top-level window to hold children, shown so that paints and grabs work.
struct Host
{
    CWnd top;
    // The rectangle starts at (40, 50) and is w by h. In a test the Host is declared before its
    // children, so that it is destroyed after them.
    Host(int w = 300, int h = 200, DWORD exStyle = 0)
    {
        // The application must exist before CreateEx makes the widget, since Qt allows no widget
        // without one.
        EnsureApp();
        // The ASSERT macros return from the function they stand in and cannot be used in a
        // constructor, hence EXPECT.
        EXPECT_TRUE(top.CreateEx(exStyle, "host", "host", WS_OVERLAPPED | WS_VISIBLE, CRect(40, 50, 40 + w, 50 + h),
                                 nullptr, 0));
    }
};

// Sends the event directly, so all its messages have been handled on return. The point is in
// widget coordinates, border included. As in Qt, buttons is the state after the event: a release
// of the only button passes NoButton.
void SendMouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons, mods);
    QCoreApplication::sendEvent(w, &e);
}

// Delivers a key event in the same direct way. The text is what the key types and may be empty;
// autoRepeat marks the presses that come while a key is held.
void SendKey(QWidget* w, QEvent::Type type, int key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier,
             bool autoRepeat = false)
{
    QKeyEvent e(type, key, mods, text, autoRepeat);
    QCoreApplication::sendEvent(w, &e);
}
} // namespace

TEST(Wnd, ChildCreationSendsPreCreateCreateAndSize)
{
    // The client edge on the host moves its client area 2 pixels in, so a wrong origin for the
    // children shows up in the numbers below.
    Host host(300, 200, WS_EX_CLIENTEDGE);
    Probe child;
    ASSERT_TRUE(child.Create(nullptr, "pane", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 20, 110, 70), &host.top, 7));
    // WM_CREATE tells the full 100x50. WM_SIZE follows with the client size, less 1 pixel of
    // border on each side: 98x48.
    EXPECT_EQ(child.log, (std::vector<std::string>{"precreate", "create 100x50", "size 98x48"}));
    EXPECT_EQ(child.seen.hwndParent, host.top.GetSafeHwnd());
    // For a child window the menu handle of the create structure carries the control number.
    EXPECT_EQ(UINT(reinterpret_cast<uintptr_t>(child.seen.hMenu)), 7u);
    EXPECT_EQ(child.GetDlgCtrlID(), 7);
    EXPECT_EQ(host.top.GetDlgItem(7), &child);
    EXPECT_EQ(host.top.GetDlgItem(8), nullptr);
    EXPECT_EQ(child.GetParent(), &host.top);
    EXPECT_TRUE(child.GetStyle() & WS_BORDER);
    // The 1-pixel border takes from the client area; the parent's 2-pixel
    // client edge moves the child's widget.
    EXPECT_EQ(child.GetClientRect(), CRect(0, 0, 98, 48));
    // Position (10, 20) plus the host's 2-pixel edge gives (12, 22); the widget keeps its full
    // size with the border inside it.
    EXPECT_EQ(child.GetSafeHwnd()->geometry(), QRect(12, 22, 100, 50));
    EXPECT_TRUE(child.IsWindowVisible());
    POINT p{0, 0};
    child.ClientToScreen(&p);
    // The child's client origin is the host's edge of 2, the child's position, and the child's own
    // border of 1.
    QPoint expect = host.top.GetSafeHwnd()->mapToGlobal(QPoint(2 + 10 + 1, 2 + 20 + 1));
    EXPECT_EQ(p.x, expect.x());
    EXPECT_EQ(p.y, expect.y());
    child.ScreenToClient(&p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);

    // Moving in parent client coordinates; WM_SIZE only when the size changes.
    child.log.clear();
    child.MoveWindow(CRect(0, 0, 60, 40));
    EXPECT_EQ(child.GetSafeHwnd()->geometry(), QRect(2, 2, 60, 40));
    EXPECT_EQ(child.log, (std::vector<std::string>{"size 58x38"}));
    // SWP_NOSIZE makes the two zeros for the size count for nothing. The widget goes to (5 + 2, 6
    // + 2) and stays 60x40.
    child.SetWindowPos(nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(child.GetSafeHwnd()->geometry(), QRect(7, 8, 60, 40));
    // Still the one entry from MoveWindow: a move alone sends no WM_SIZE.
    EXPECT_EQ(child.log.size(), 1u);

    // The parent's destruction takes the child: WM_DESTROY, the final call.
    child.log.clear();
    host.top.DestroyWindow();
    EXPECT_EQ(child.log, (std::vector<std::string>{"destroy"}));
    EXPECT_EQ(child.postNcDestroys, 1);
    EXPECT_FALSE(child.IsWindow());
}

TEST(Wnd, CreationFailures)
{
    Host host;
    Probe refused;
    refused.refusePreCreate = true;
    EXPECT_FALSE(refused.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &host.top, 1));
    EXPECT_FALSE(refused.IsWindow());
    EXPECT_EQ(refused.log, (std::vector<std::string>{"precreate"}));
    // PostNcDestroy runs even though no window was ever made, so cleanup placed there also covers
    // a refused creation.
    EXPECT_EQ(refused.postNcDestroys, 1);

    Probe failing;
    failing.failCreate = true;
    EXPECT_FALSE(failing.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &host.top, 2));
    EXPECT_FALSE(failing.IsWindow());
    // Here the window existed when OnCreate answered -1, so unlike the refused one it also hears
    // WM_DESTROY.
    EXPECT_EQ(failing.log, (std::vector<std::string>{"precreate", "create 10x10", "destroy"}));
    EXPECT_EQ(host.top.GetDlgItem(2), nullptr);

    // A child needs a parent.
    Probe orphan;
    EXPECT_FALSE(orphan.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), nullptr, 3));
}

TEST(Wnd, MouseMessagesCarryFlagsAndClientPoints)
{
    Host host;
    Probe w;
    ASSERT_TRUE(w.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 110, 110), &host.top, 1));
    QWidget* h = w.GetSafeHwnd();
    // Widget (6, 7) is client (5, 6) inside the 1-pixel border.
    SendMouse(h, QEvent::MouseButtonPress, QPoint(6, 7), Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    // Qt names no button for a move; the one held down is in the button state, and that is where
    // MK_LBUTTON comes from. Widget (20, 30) becomes client (19, 29).
    SendMouse(h, QEvent::MouseMove, QPoint(20, 30), Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    SendMouse(h, QEvent::MouseButtonRelease, QPoint(21, 31), Qt::LeftButton, Qt::NoButton);
    SendMouse(h, QEvent::MouseButtonDblClick, QPoint(21, 31), Qt::LeftButton, Qt::LeftButton);
    // The border is not client area.
    SendMouse(h, QEvent::MouseButtonPress, QPoint(0, 0), Qt::LeftButton, Qt::LeftButton);
    // Keeps the mouse messages only, since WM_SETCURSOR and others are recorded in between. Five
    // events were sent, and the press on the border leaves no message, so four remain.
    std::vector<Msg> got;
    for (const Msg& m : w.msgs)
        if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST)
            got.push_back(m);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(got[0].a, MK_LBUTTON | kShift);
    EXPECT_EQ(got[0].x, 5);
    EXPECT_EQ(got[0].y, 6);
    EXPECT_EQ(got[1].message, WM_MOUSEMOVE);
    EXPECT_EQ(got[1].a, MK_LBUTTON | kControl);
    EXPECT_EQ(got[1].x, 19);
    EXPECT_EQ(got[1].y, 29);
    EXPECT_EQ(got[2].message, WM_LBUTTONUP);
    // The flags give the state after the release, when no button is down any more.
    EXPECT_EQ(got[2].a, 0u);
    EXPECT_EQ(got[3].message, WM_LBUTTONDBLCLK);
    // WM_SETCURSOR precedes each client message, naming the message.
    auto cursors = w.Only(WM_SETCURSOR);
    // One for each client message; the press on the border asked for no cursor.
    ASSERT_EQ(cursors.size(), 4u);
    EXPECT_EQ(cursors[0].a, UINT(HTCLIENT));
    EXPECT_EQ(cursors[0].x, int(WM_LBUTTONDOWN));
    EXPECT_EQ(cursors[1].x, int(WM_MOUSEMOVE));

    // Without a double-click handler the second click is a press.
    PlainClicks plain;
    ASSERT_TRUE(plain.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &host.top, 2));
    SendMouse(plain.GetSafeHwnd(), QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
    SendMouse(plain.GetSafeHwnd(), QEvent::MouseButtonDblClick, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton);
    // Both the press and the double click were counted as WM_LBUTTONDOWN.
    EXPECT_EQ(plain.downs.size(), 2u);

    // The right button's release asks for the context menu in screen coordinates.
    w.msgs.clear();
    SendMouse(h, QEvent::MouseButtonPress, QPoint(11, 11), Qt::RightButton, Qt::RightButton);
    SendMouse(h, QEvent::MouseButtonRelease, QPoint(11, 11), Qt::RightButton, Qt::NoButton);
    auto menus = w.Only(WM_CONTEXTMENU);
    ASSERT_EQ(menus.size(), 1u);
    // The event was sent in widget coordinates, so the widget point is mapped to the screen as it
    // is, without taking off the border.
    QPoint screen = h->mapToGlobal(QPoint(11, 11));
    EXPECT_EQ(menus[0].a, 1u);
    EXPECT_EQ(menus[0].x, screen.x());
    EXPECT_EQ(menus[0].y, screen.y());
    // The toolkit's own menu request is not passed on twice.
    QContextMenuEvent ce(QContextMenuEvent::Mouse, QPoint(11, 11), screen);
    // A real right click brings this event from Qt besides the release. The count of 1 below shows
    // that the window gets one WM_CONTEXTMENU for both.
    QCoreApplication::sendEvent(h, &ce);
    EXPECT_EQ(w.Only(WM_CONTEXTMENU).size(), 1u);

    // The wheel: delta in the high word, screen coordinates.
    QWheelEvent wheel(QPointF(11, 11), QPointF(screen), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(h, &wheel);
    auto wheels = w.Only(WM_MOUSEWHEEL);
    ASSERT_EQ(wheels.size(), 1u);
    // Only the key flag is left here; the signed delta arrives as its own argument, with -120 for
    // one notch towards the user.
    EXPECT_EQ(wheels[0].a, kControl);
    EXPECT_EQ(wheels[0].x, -120);
    EXPECT_EQ(wheels[0].y, screen.y());

    // The pointer position is that of the last mouse message.
    POINT cursor{};
    EXPECT_TRUE(GetCursorPos(&cursor));
    // The wheel event above came last, at the same screen point.
    EXPECT_EQ(cursor.x, screen.x());
    EXPECT_EQ(cursor.y, screen.y());
}

TEST(Wnd, CaptureTakesEveryMouseMessage)
{
    Host host;
    Probe a, b;
    ASSERT_TRUE(a.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &host.top, 1));
    ASSERT_TRUE(b.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(100, 0, 150, 50), &host.top, 2));
    // SetCapture returns the window that held the capture before, here none.
    EXPECT_EQ(a.SetCapture(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), &a);
    // A move over b reaches a, in a's coordinates (b is 100 pixels right of a).
    SendMouse(b.GetSafeHwnd(), QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(b.Only(WM_MOUSEMOVE).empty());
    auto moves = a.Only(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    // The point is converted to the capturing window: b starts at x = 100, so 100 + 5 = 105.
    EXPECT_EQ(moves[0].x, 105);
    EXPECT_EQ(moves[0].y, 5);
    // No cursor query while captured.
    EXPECT_TRUE(a.Only(WM_SETCURSOR).empty());
    // Outside any window of the capture's: negative coordinates arrive signed.
    SendMouse(a.GetSafeHwnd(), QEvent::MouseMove, QPoint(-7, -3), Qt::NoButton, Qt::NoButton);
    moves = a.Only(WM_MOUSEMOVE);
    // The list has grown by one since the first move, so the new message is at index 1.
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1].x, -7);
    EXPECT_EQ(moves[1].y, -3);

    // Another window takes the capture: the first hears of it.
    EXPECT_EQ(b.SetCapture(), &a);
    ASSERT_EQ(a.Only(WM_CAPTURECHANGED).size(), 1u);
    // The window that loses the capture is told which one takes it; on a plain release that is
    // null, as b sees below.
    EXPECT_EQ(a.captureTo, &b);
    EXPECT_TRUE(ReleaseCapture());
    ASSERT_EQ(b.Only(WM_CAPTURECHANGED).size(), 1u);
    EXPECT_EQ(b.captureTo, nullptr);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    // A modal window that opens cancels the capture.
    a.SetCapture();
    // Clears the earlier WM_CAPTURECHANGED, so that the count below is for the modal window alone.
    a.msgs.clear();
    // Qt sends WindowBlocked to a window that a modal one shuts off. It goes to the top-level
    // window here, although the capture is held by its child.
    QEvent blocked(QEvent::WindowBlocked);
    QCoreApplication::sendEvent(host.top.GetSafeHwnd(), &blocked);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(a.Only(WM_CAPTURECHANGED).size(), 1u);

    // A captured window that goes drops the capture.
    a.SetCapture();
    a.DestroyWindow();
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST(Wnd, CursorsFollowTheWindowsAnswer)
{
    Host host;
    Probe w;
    ASSERT_TRUE(w.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &host.top, 1));
    // Not handled: the window's arrow.
    SendMouse(w.GetSafeHwnd(), QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
    // Two things are checked throughout: the current cursor as the window layer reports it, and
    // the cursor that the Qt widget really shows.
    EXPECT_EQ(GetCursorId(GetCursor()), IDC_ARROW);
    EXPECT_EQ(w.GetSafeHwnd()->cursor().shape(), Qt::ArrowCursor);
    const std::pair<UINT, Qt::CursorShape> table[] = {
        {IDC_CROSS, Qt::CrossCursor},   {IDC_SIZEWE, Qt::SizeHorCursor}, {IDC_SIZENS, Qt::SizeVerCursor},
        {IDC_WAIT, Qt::WaitCursor},     {IDC_HAND, Qt::PointingHandCursor}, {IDC_IBEAM, Qt::IBeamCursor},
        {IDC_SIZEALL, Qt::SizeAllCursor}, {IDC_NO, Qt::ForbiddenCursor},
    };
    for (auto [id, shape] : table) {
        // OnSetCursor sets this cursor when the next move asks for it, so each row needs a mouse
        // event before it can be checked.
        w.cursor = LoadCursor(nullptr, id);
        ASSERT_NE(w.cursor, nullptr) << id;
        SendMouse(w.GetSafeHwnd(), QEvent::MouseMove, QPoint(6, 6), Qt::NoButton, Qt::NoButton);
        EXPECT_EQ(GetCursorId(GetCursor()), id);
        EXPECT_EQ(w.GetSafeHwnd()->cursor().shape(), shape) << id;
    }
    // A number that names no standard cursor gives null instead of some default.
    EXPECT_EQ(LoadCursor(nullptr, 12345), nullptr);
    // A cursor made from an image.
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(0xFF000000);
    w.cursor = CreateImageCursor(image, 3, 4);
    ASSERT_NE(w.cursor, nullptr);
    SendMouse(w.GetSafeHwnd(), QEvent::MouseMove, QPoint(7, 7), Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(w.GetSafeHwnd()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(w.GetSafeHwnd()->cursor().hotSpot(), QPoint(3, 4));
    // A cursor made from an image has no standard number, so its id is 0.
    EXPECT_EQ(GetCursorId(GetCursor()), 0u);
    EXPECT_TRUE(DestroyCursor(w.cursor));
    // The handle is gone, and a later mouse event would make OnSetCursor use it.
    w.cursor = nullptr;
    // Standard cursors are shared and cannot be destroyed; only the one made from an image could.
    EXPECT_FALSE(DestroyCursor(LoadCursor(nullptr, IDC_ARROW)));
}

TEST(Wnd, KeysMapToVirtualKeyCodes)
{
    // Each row holds the Qt key, whether it is on the keypad, and the expected code. The keypad
    // flag decides between keys with the same sign: the period is VK_DECIMAL there and
    // VK_OEM_PERIOD otherwise. Backtab counts as Tab, an exclamation mark as the 1 key that types
    // it, and an unknown key gives 0.
    const std::tuple<int, bool, UINT> table[] = {
        {Qt::Key_A, false, 'A'},          {Qt::Key_Z, false, 'Z'},         {Qt::Key_0, false, '0'},
        {Qt::Key_7, true, VK_NUMPAD7},    {Qt::Key_F1, false, VK_F1},      {Qt::Key_F12, false, VK_F12},
        {Qt::Key_Return, false, VK_RETURN}, {Qt::Key_Enter, true, VK_RETURN}, {Qt::Key_Escape, false, VK_ESCAPE},
        {Qt::Key_Backspace, false, VK_BACK}, {Qt::Key_Tab, false, VK_TAB},  {Qt::Key_Backtab, false, VK_TAB},
        {Qt::Key_Space, false, VK_SPACE}, {Qt::Key_PageUp, false, VK_PRIOR}, {Qt::Key_PageDown, false, VK_NEXT},
        {Qt::Key_Home, false, VK_HOME},   {Qt::Key_End, false, VK_END},    {Qt::Key_Left, false, VK_LEFT},
        {Qt::Key_Up, false, VK_UP},       {Qt::Key_Right, false, VK_RIGHT}, {Qt::Key_Down, false, VK_DOWN},
        {Qt::Key_Insert, false, VK_INSERT}, {Qt::Key_Delete, false, VK_DELETE}, {Qt::Key_Shift, false, VK_SHIFT},
        {Qt::Key_Control, false, VK_CONTROL}, {Qt::Key_Alt, false, VK_MENU}, {Qt::Key_Plus, true, VK_ADD},
        {Qt::Key_Minus, true, VK_SUBTRACT}, {Qt::Key_Asterisk, true, VK_MULTIPLY}, {Qt::Key_Slash, true, VK_DIVIDE},
        {Qt::Key_Period, true, VK_DECIMAL}, {Qt::Key_Minus, false, VK_OEM_MINUS}, {Qt::Key_Equal, false, VK_OEM_PLUS},
        {Qt::Key_Comma, false, VK_OEM_COMMA}, {Qt::Key_Period, false, VK_OEM_PERIOD},
        {Qt::Key_BracketLeft, false, VK_OEM_4}, {Qt::Key_Exclam, false, '1'}, {Qt::Key_unknown, false, 0u},
    };
    for (auto [key, keypad, vk] : table)
        EXPECT_EQ(VirtualKeyFromQtKey(key, keypad), vk) << std::hex << key;
}

TEST(Wnd, KeyMessagesWithCharactersAndKeyState)
{
    Host host;
    Probe w;
    ASSERT_TRUE(w.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &host.top, 1));
    QWidget* h = w.GetSafeHwnd();
    SendKey(h, QEvent::KeyPress, Qt::Key_A, "a");
    SendKey(h, QEvent::KeyPress, Qt::Key_Left, "");
    SendKey(h, QEvent::KeyPress, Qt::Key_Left, "", Qt::NoModifier, true);
    SendKey(h, QEvent::KeyRelease, Qt::Key_Left, "");
    // Qt gives Delete the text 0x7F. No WM_CHAR may come of it, or an edit field would take it as
    // a typed character.
    SendKey(h, QEvent::KeyPress, Qt::Key_Delete, QString(QChar(0x7F)));
    // Drops everything but keyboard messages, so the indexes below count only those.
    std::erase_if(w.msgs, [](const Msg& m) { return m.message < WM_KEYFIRST || m.message > WM_KEYLAST; });
    // A gives two messages, the press and its character; Left gives a press, a repeat and a
    // release; Delete gives a press: 2 + 3 + 1 = 6.
    ASSERT_EQ(w.msgs.size(), 6u);
    EXPECT_EQ(w.msgs[0].message, WM_KEYDOWN);
    EXPECT_EQ(w.msgs[0].a, UINT('A'));
    EXPECT_EQ(w.msgs[0].x, 1); // repeat count
    EXPECT_EQ(w.msgs[1].message, WM_CHAR);
    EXPECT_EQ(w.msgs[1].a, UINT('a'));
    EXPECT_EQ(w.msgs[2].message, WM_KEYDOWN);
    EXPECT_EQ(w.msgs[2].a, VK_LEFT);
    // The flags are the high word of the message's lParam, so 0x4000 is its bit 30: the key was
    // down before.
    EXPECT_EQ(w.msgs[2].y & 0x4000, 0); // first press
    EXPECT_EQ(w.msgs[3].y & 0x4000, 0x4000); // a repeat: previously down
    EXPECT_EQ(w.msgs[4].message, WM_KEYUP);
    // A release sets both top bits: 0x8000 for going up and 0x4000 for having been down.
    EXPECT_EQ(w.msgs[4].y & 0xC000, 0xC000);
    EXPECT_EQ(w.msgs[5].message, WM_KEYDOWN); // Delete has no character
    EXPECT_EQ(w.msgs[5].a, VK_DELETE);

    // Key state as of the last input message.
    SendKey(h, QEvent::KeyPress, Qt::Key_Shift, "");
    // A key that is down sets the top bit of the short result, which makes it negative; one that
    // is up gives 0 here.
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
    SendKey(h, QEvent::KeyPress, Qt::Key_B, "B", Qt::ShiftModifier);
    EXPECT_LT(GetKeyState('B'), 0);
    SendKey(h, QEvent::KeyRelease, Qt::Key_B, "B", Qt::ShiftModifier);
    // The event still carries the shift modifier while shift itself is going up. The released key
    // has to win over the modifier, or shift would stay down.
    SendKey(h, QEvent::KeyRelease, Qt::Key_Shift, "", Qt::ShiftModifier);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
    EXPECT_EQ(GetKeyState('B'), 0);
    // No control key event was sent: the modifiers of a mouse event update the key state too.
    SendMouse(h, QEvent::MouseButtonPress, QPoint(3, 3), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    EXPECT_LT(GetKeyState(VK_CONTROL), 0);
    // This event has no modifiers, so the release also clears the control key.
    SendMouse(h, QEvent::MouseButtonRelease, QPoint(3, 3), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(GetKeyState(VK_LBUTTON), 0);
    EXPECT_EQ(GetKeyState(VK_CONTROL), 0);
}

TEST(Wnd, PaintWritesTheSurfaceThatReachesTheScreen)
{
    Host host;
    Probe w;
    ASSERT_TRUE(w.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(10, 10, 70, 50), &host.top, 1));
    // The surface covers the client area only: 60 x 40 less the border gives 58 x 38.
    QImage& surface = w.GetSurface();
    EXPECT_EQ(surface.size(), QSize(58, 38));
    EXPECT_EQ(surface.format(), QImage::Format_ARGB32);
    // The first paint covers the client area.
    w.UpdateWindow();
    EXPECT_EQ(w.paints, 1);
    EXPECT_EQ(w.lastPaint, CRect(0, 0, 58, 38));
    EXPECT_FALSE(w.lastErase); // erased to white before
    // The handler found opaque white, so the background was erased before OnPaint ran.
    EXPECT_EQ(w.pixelBefore, 0xFFFFFFFFu);
    // The grab shows the whole widget, border included, so surface pixel (x, y) appears at (x + 1,
    // y + 1). The client area's last pixel, (57, 37), is at (58, 38).
    QImage shot = w.GetSafeHwnd()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shot.pixel(1, 1), 0xFF00FF00u);
    EXPECT_EQ(shot.pixel(58, 38), 0xFF00FF00u);
    EXPECT_EQ(shot.pixel(0, 0), 0xFF000000u); // the border
    EXPECT_EQ(shot.pixel(59, 39), 0xFF000000u);
    // Nothing pending: a grab shows the retained pixels without a paint.
    w.GetSafeHwnd()->grab();
    EXPECT_EQ(w.paints, 1);
    // Drawing outside a paint shows up too.
    w.GetSurface().setPixel(4, 4, 0xFF0000FF);
    // The blue pixel was written without an invalidation. The grab copies the retained surface, so
    // it appears at (5, 5) with no further paint.
    shot = w.GetSafeHwnd()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(shot.pixel(5, 5), 0xFF0000FFu);
    // A partial invalidation paints that rectangle only.
    w.paintColour = 0xFFFF0000;
    CRect part(10, 5, 20, 15);
    w.InvalidateRect(&part, FALSE);
    CRect pending;
    EXPECT_TRUE(w.GetUpdateRect(&pending));
    // The invalid rectangle can be read before the paint; once UpdateWindow has painted it,
    // nothing is pending.
    EXPECT_EQ(pending, part);
    w.UpdateWindow();
    EXPECT_EQ(w.paints, 2);
    EXPECT_EQ(w.lastPaint, part);
    EXPECT_FALSE(w.lastErase);
    // Null is allowed where only the answer matters, whether anything is pending.
    EXPECT_FALSE(w.GetUpdateRect(nullptr));
    EXPECT_EQ(w.GetSurface().pixel(10, 5), 0xFFFF0000u);
    // The pixels just outside stay green from the first paint: x = 9 lies left of the part, and
    // (20, 15) is its excluded corner.
    EXPECT_EQ(w.GetSurface().pixel(9, 5), 0xFF00FF00u);
    EXPECT_EQ(w.GetSurface().pixel(20, 15), 0xFF00FF00u);
    // Growing keeps the content.
    w.MoveWindow(CRect(10, 10, 110, 70));
    // The window is now 100 x 60, so the client area is 98 x 58.
    EXPECT_EQ(w.GetSurface().size(), QSize(98, 58));
    EXPECT_EQ(w.GetSurface().pixel(10, 5), 0xFFFF0000u);
    EXPECT_EQ(w.GetSurface().pixel(4, 4), 0xFF0000FFu);
}

TEST(Wnd, ScrollWindowMovesPixelsAndInvalidatesTheStrip)
{
    Host host;
    Probe w;
    ASSERT_TRUE(w.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 40, 30), &host.top, 1));
    // Gets the first paint out of the way; left pending, it would widen the update rectangles
    // checked below.
    w.UpdateWindow();
    QImage& s = w.GetSurface();
    // Each pixel holds its own position, red for x and green for y, so after a scroll its colour
    // tells where it came from.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            s.setPixel(x, y, qRgb(x, y, 0));
    w.ScrollWindow(10, 0);
    // Moved 10 to the right, (10, 3) now shows what was at (0, 3), and the last column shows what
    // was at x = 29.
    EXPECT_EQ(s.pixel(10, 3), qRgb(0, 3, 0));
    EXPECT_EQ(s.pixel(39, 29), qRgb(29, 29, 0));
    CRect pending;
    EXPECT_TRUE(w.GetUpdateRect(&pending));
    EXPECT_EQ(pending, CRect(0, 0, 10, 30));
    // Clears the pending strip, so the next rectangle comes from the second scroll alone.
    w.ValidateRect(nullptr);
    // Upwards inside a rectangle, clipped to it.
    CRect area(0, 10, 40, 30);
    w.ScrollWindow(0, -5, &area, &area);
    // Content moves up by 5, so (20, 10) shows what was at (20, 15). The first scroll had brought
    // that from x = 10, hence red 10 and green 15.
    EXPECT_EQ(s.pixel(20, 10), qRgb(10, 15, 0));
    EXPECT_EQ(s.pixel(20, 24), qRgb(10, 29, 0));
    EXPECT_EQ(s.pixel(20, 9), qRgb(10, 9, 0)); // outside: untouched
    EXPECT_TRUE(w.GetUpdateRect(&pending));
    // The 5 rows uncovered at the bottom of the area, 30 - 5 = 25 to 30.
    EXPECT_EQ(pending, CRect(0, 25, 40, 30));
    // The repaint then covers only the strip.
    w.UpdateWindow();
    // Had the whole window been painted, the scrolled pixels checked below would be lost.
    EXPECT_EQ(w.lastPaint, CRect(0, 25, 40, 30));
    EXPECT_EQ(s.pixel(20, 24), qRgb(10, 29, 0));
}

TEST(Wnd, ScrollInfoFollowsTheClampingRules)
{
    Host host;
    Probe w;
    ASSERT_TRUE(w.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(0, 0, 100, 80), &host.top, 1));
    struct Case
    {
        int min, max;
        UINT page;
        int pos;
        UINT wantPage;
        int wantPos;
        bool shown;
    };
    // The page is cut to the length of the range: 250 on 0..99 becomes 100. The highest position
    // is max - (page - 1), or max when the page is 0: 99 - 9 = 90 for a page of 10, and 20 - 4 =
    // 16 for 10..20 with a page of 5. The bar goes when the page covers the range, or when the
    // range has one position only, as 5..5.
    const Case cases[] = {
        {0, 99, 10, 50, 10, 50, true},  {0, 99, 10, 95, 10, 90, true},  {0, 99, 10, -5, 10, 0, true},
        {0, 99, 100, 5, 100, 0, false}, {0, 99, 250, 5, 100, 0, false}, {0, 99, 0, 99, 0, 99, true},
        {10, 20, 5, 30, 5, 16, true},   {5, 5, 0, 9, 0, 5, false},      {0, 99, 1, 99, 1, 99, true},
    };
    for (const Case& c : cases) {
        SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, c.min, c.max, c.page, c.pos, 0};
        w.SetScrollInfo(SB_VERT, &si);
        // The mask in the structure is 0, yet all fields are filled: what is asked for comes from
        // the call's own mask argument, left at its default here.
        SCROLLINFO got{sizeof got, 0, 0, 0, 0, 0, 0};
        ASSERT_TRUE(w.GetScrollInfo(SB_VERT, &got));
        EXPECT_EQ(got.nPage, c.wantPage) << c.min << ".." << c.max << " page " << c.page;
        EXPECT_EQ(got.nPos, c.wantPos) << c.min << ".." << c.max << " page " << c.page << " pos " << c.pos;
        // Without a drag the track position is the plain position.
        EXPECT_EQ(got.nTrackPos, c.wantPos);
        EXPECT_EQ((w.GetStyle() & WS_VSCROLL) != 0, c.shown) << c.min << ".." << c.max << " page " << c.page;
        // The Qt bar can be reached only while it is shown, so callers must expect null.
        EXPECT_EQ(w.GetScrollBarWidget(SB_VERT) != nullptr, c.shown);
    }
    // Showing the bar takes its width from the client area and says so.
    SCROLLINFO hide{sizeof hide, SIF_RANGE | SIF_PAGE, 0, 9, 10, 0, 0};
    // The range 0..9 has ten positions and the page is 10, so there is nothing to scroll and the
    // client area has its full width.
    w.SetScrollInfo(SB_VERT, &hide);
    EXPECT_EQ(w.GetClientRect().Width(), 100);
    w.log.clear();
    SCROLLINFO show{sizeof show, SIF_RANGE | SIF_PAGE, 0, 99, 10, 0, 0};
    w.SetScrollInfo(SB_VERT, &show);
    // The width of a scroll bar depends on the Qt style in use, so it is asked for and not written
    // as a number.
    const int e = w.GetSafeHwnd()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    EXPECT_EQ(w.GetClientRect().Width(), 100 - e);
    EXPECT_EQ(w.log, (std::vector<std::string>{"size " + std::to_string(100 - e) + "x80"}));
    // A range that fits the page but asks to stay: shown, disabled.
    SCROLLINFO keep{sizeof keep, SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 9, 10, 0, 0};
    w.SetScrollInfo(SB_VERT, &keep);
    EXPECT_TRUE(w.GetStyle() & WS_VSCROLL);
    ASSERT_NE(w.GetScrollBarWidget(SB_VERT), nullptr);
    EXPECT_FALSE(w.GetScrollBarWidget(SB_VERT)->isEnabled());

    // The old calls: range and position.
    w.SetScrollRange(SB_VERT, 0, 200);
    // Only the page is marked as valid, so the zeros in the range fields are ignored and 0..200
    // stays in force.
    SCROLLINFO page{sizeof page, SIF_PAGE, 0, 0, 20, 0, 0};
    w.SetScrollInfo(SB_VERT, &page);
    // SetScrollPos returns the position before the call. The 500 asked for is cut to 200 - (20 -
    // 1) = 181, which is also the scroll limit.
    EXPECT_EQ(w.SetScrollPos(SB_VERT, 500), 0);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 181);
    EXPECT_EQ(w.GetScrollLimit(SB_VERT), 181);
    // Starts with values that no answer here has, so that an unfilled result would be noticed.
    int lo = -1, hi = -1;
    w.GetScrollRange(SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 200);
    w.ShowScrollBar(SB_VERT, FALSE);
    EXPECT_FALSE(w.GetStyle() & WS_VSCROLL);
    EXPECT_EQ(w.GetClientRect().Width(), 100);
}

TEST(Wnd, ScrollBarActionsSendScrollMessages)
{
    Host host;
    Probe w;
    ASSERT_TRUE(w.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, CRect(0, 0, 100, 80),
                         &host.top, 1));
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 30, 0};
    w.SetScrollInfo(SB_VERT, &si);
    QScrollBar* bar = w.GetScrollBarWidget(SB_VERT);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->value(), 30);
    // The Qt bar ends at the last reachable position, 99 - (10 - 1) = 90, and not at the range's
    // end.
    EXPECT_EQ(bar->maximum(), 90);
    const std::pair<QAbstractSlider::SliderAction, UINT> actions[] = {
        {QAbstractSlider::SliderSingleStepAdd, SB_LINEDOWN}, {QAbstractSlider::SliderSingleStepSub, SB_LINEUP},
        {QAbstractSlider::SliderPageStepAdd, SB_PAGEDOWN},   {QAbstractSlider::SliderPageStepSub, SB_PAGEUP},
        {QAbstractSlider::SliderToMinimum, SB_TOP},          {QAbstractSlider::SliderToMaximum, SB_BOTTOM},
    };
    for (auto [action, code] : actions) {
        w.msgs.clear();
        // Acts like a click on the bar's arrow or shaft; the messages have arrived when the call
        // returns.
        bar->triggerAction(action);
        auto got = w.Only(WM_VSCROLL);
        // Each action gives its own code and then SB_ENDSCROLL.
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0].a, code);
        EXPECT_EQ(got[0].y, 0); // no control: the window's own bar
        EXPECT_EQ(got[1].a, SB_ENDSCROLL);
        // The window moves the thumb itself.
        EXPECT_EQ(bar->value(), 30);
        // Probe only records the message and sets no position, so both the bar and the stored
        // position must still be at 30. A window that wants to scroll has to call SetScrollPos or
        // SetScrollInfo itself.
        EXPECT_EQ(w.GetScrollPos(SB_VERT), 30);
    }
    // Dragging the thumb: tracking positions, then the final one.
    w.msgs.clear();
    // Stands for pressing the mouse on the thumb; the position set next counts as dragging.
    bar->setSliderDown(true);
    bar->setSliderPosition(44);
    SCROLLINFO track{sizeof track, 0, 0, 0, 0, 0, 0};
    // During a drag the two positions differ: 44 is where the thumb is held, 30 is where the
    // window last put it.
    w.GetScrollInfo(SB_VERT, &track, SIF_TRACKPOS | SIF_POS);
    EXPECT_EQ(track.nTrackPos, 44);
    EXPECT_EQ(track.nPos, 30);
    // Letting go sends the final position and then SB_ENDSCROLL, and the thumb goes back to the
    // position the window has set.
    bar->setSliderDown(false);
    auto got = w.Only(WM_VSCROLL);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].a, SB_THUMBTRACK);
    EXPECT_EQ(got[0].x, 44);
    EXPECT_EQ(got[1].a, SB_THUMBPOSITION);
    EXPECT_EQ(got[1].x, 44);
    EXPECT_EQ(got[2].a, SB_ENDSCROLL);
    EXPECT_EQ(bar->value(), 30); // the window did not move it
    // The horizontal bar reports WM_HSCROLL.
    SCROLLINFO hi{sizeof hi, SIF_RANGE | SIF_PAGE, 0, 500, 50, 0, 0};
    w.SetScrollInfo(SB_HORZ, &hi);
    ASSERT_NE(w.GetScrollBarWidget(SB_HORZ), nullptr);
    w.GetScrollBarWidget(SB_HORZ)->triggerAction(QAbstractSlider::SliderPageStepAdd);
    auto h = w.Only(WM_HSCROLL);
    ASSERT_FALSE(h.empty());
    EXPECT_EQ(h[0].a, SB_PAGEDOWN);
}

TEST(Wnd, ScrollBarControlReportsToItsParent)
{
    Host host;
    Probe parent;
    ASSERT_TRUE(parent.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &host.top, 1));
    CScrollBar control;
    ASSERT_TRUE(control.Create(WS_VISIBLE | SBS_VERT, CRect(0, 0, 16, 100), &parent, 77));
    ASSERT_NE(control.Bar(), nullptr);
    EXPECT_EQ(control.Bar()->orientation(), Qt::Vertical);
    EXPECT_EQ(parent.GetDlgItem(77), &control);
    control.SetScrollRange(0, 50);
    // No page has been set, so the position may go up to the end of the range: 80 is cut to 50.
    // The call returns the old position 0.
    EXPECT_EQ(control.SetScrollPos(80), 0);
    EXPECT_EQ(control.GetScrollPos(), 50);
    control.Bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // The messages go to the parent, not to the control, and name the control, so that a parent
    // with several bars can tell them apart.
    auto got = parent.Only(WM_VSCROLL);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].a, SB_LINEDOWN);
    EXPECT_EQ(got[0].y, 1); // the control is named
}

// A dragged thumb ends where the button is let go, also when the last move
// fell short of it: the scroll bar control's final position and the
// slider's value are those of the same drag with moves all the way.
TEST(Wnd, ADraggedThumbEndsWhereTheButtonIsLetGo)
{
    Host host;
    // 0: moves all the way; 1: a move part of the way, the release at the
    // end; 2: the release where the move stopped.
    auto drag = [](QAbstractSlider* s, QStyle::ComplexControl control, QStyle::SubControl thumb, int gesture) {
        // Where the thumb lies depends on the Qt style. The option is filled with the slider's
        // state so that the style can work out the thumb's rectangle.
        QStyleOptionSlider opt;
        // Fills in only what all widgets share, such as the rectangle and palette; the slider's
        // range, value and steps have to be copied one by one.
        opt.initFrom(s);
        opt.orientation = s->orientation();
        opt.minimum = s->minimum();
        opt.maximum = s->maximum();
        opt.sliderPosition = s->sliderPosition();
        opt.sliderValue = s->value();
        opt.singleStep = s->singleStep();
        opt.pageStep = s->pageStep();
        opt.subControls = QStyle::SC_All;
        const QPoint at = s->style()->subControlRect(control, &opt, thumb, s).center();
        // The short move is 8 pixels and the full one 60, far enough apart to end on different
        // values.
        const QPoint part = at + QPoint(8, 0), end = at + QPoint(60, 0);
        SendMouse(s, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        SendMouse(s, QEvent::MouseMove, part, Qt::NoButton, Qt::LeftButton);
        if (gesture == 0)
            SendMouse(s, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        // For gesture 1 this release is the only event at the end point, so the thumb reaches it
        // only if the release position is used.
        SendMouse(s, QEvent::MouseButtonRelease, gesture == 2 ? part : end, Qt::LeftButton, Qt::NoButton);
    };
    struct Case
    {
        const char* what;
        // Makes a new control, drags it with the given gesture and returns the position it ends
        // at.
        std::function<int(int gesture)> run;
    };
    const Case cases[] = {
        {"scroll bar control",
         [&](int gesture) {
             // Parent and control are new for each run, so each drag starts from the same
             // position. The control is declared second and so goes first.
             Probe parent;
             parent.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 250, 100), &host.top, 1);
             CScrollBar control;
             control.Create(WS_VISIBLE | SBS_HORZ, CRect(0, 0, 200, 16), &parent, 79);
             control.SetScrollRange(0, 100);
             drag(control.Bar(), QStyle::CC_ScrollBar, QStyle::SC_ScrollBarSlider, gesture);
             // Stays -1 when no SB_THUMBPOSITION comes; otherwise the last one counts.
             int position = -1;
             for (const auto& m : parent.Only(WM_HSCROLL))
                 if (m.a == SB_THUMBPOSITION)
                     position = m.x;
             return position;
         }},
        {"slider",
         [&](int gesture) {
             CSliderCtrl slider;
             slider.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 24), &host.top, 80);
             slider.SetRange(0, 100, TRUE);
             drag(slider.Slider(), QStyle::CC_Slider, QStyle::SC_SliderHandle, gesture);
             // A slider keeps its own value, so it is read directly and not taken from messages as
             // for the scroll bar.
             return slider.GetPos();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The drag with moves all the way sets the measure, since the value itself depends on the
        // style.
        const int all = c.run(0);
        EXPECT_EQ(c.run(1), all);
        // A drag let go early must end elsewhere. Without this check a control that ignores the
        // mouse would pass, as its results would all be equal.
        EXPECT_NE(c.run(2), all);
    }
}

TEST(Wnd, ScrollBarControlEnablesAgainAfterBeingDisabled)
{
    Host host;
    Probe parent;
    ASSERT_TRUE(parent.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 200), &host.top, 1));
    CScrollBar control;
    ASSERT_TRUE(control.Create(WS_VISIBLE | SBS_VERT, CRect(0, 0, 16, 100), &parent, 78));
    // Disabling both arrows disables the whole Qt bar.
    control.EnableScrollBar(ESB_DISABLE_BOTH);
    EXPECT_FALSE(control.Bar()->isEnabled());
    control.EnableScrollBar(ESB_ENABLE_BOTH);
    EXPECT_TRUE(control.Bar()->isEnabled());
    // A disabled window keeps its bar disabled whatever the arrows say.
    control.EnableWindow(FALSE);
    control.EnableScrollBar(ESB_ENABLE_BOTH);
    // The bar is usable only when both the window and its arrows are enabled, so enabling the
    // arrows alone changes nothing here.
    EXPECT_FALSE(control.Bar()->isEnabled());
}

namespace {
// Counts the commands that reach the command routing.
class CommandProbe : public CWnd
{
public:
    std::vector<UINT> commands;
    // Answers true, so that the command counts as handled and goes no further.
    bool OnCommand(UINT id) override
    {
        commands.push_back(id);
        return true;
    }
};
} // namespace

TEST(Wnd, ControlNotificationsAreNotCommands)
{
    Host host;
    CommandProbe parent;
    ASSERT_TRUE(parent.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &host.top, 1));
    // The high word of the first parameter tells the source: 0 for a menu or button, 1 for an
    // accelerator. Other values are notification codes, and these must not run the command with
    // the same number.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(300, 0), 0); // menu or button click
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(301, 1), 0); // accelerator
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(302, 5), 0); // a control's notification
    EXPECT_EQ(parent.commands, (std::vector<UINT>{300, 301}));
}

namespace {
// An MDI child that makes a pane in OnCreate and records what it hears.
class ProbeFrame : public CMDIChildWnd
{
public:
    std::vector<std::string> log;
    // The frame's child window, a Probe itself, so its own log shows when it is created and
    // destroyed.
    Probe pane;
    // Read in PreCreateWindow, so it must be set before Create. The style bit cleared there
    // decides whether the subwindow gets a maximize button.
    bool removeMaximize = false;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override
    {
        log.push_back("precreate");
        if (removeMaximize)
            cs.style &= ~LONG(WS_MAXIMIZEBOX);
        return TRUE;
    }
    // If the pane cannot be made this answers -1, and the creation of the frame fails with it.
    int OnCreate(LPCREATESTRUCT cs)
    {
        log.push_back(std::string("create ") + (cs && cs->lpszName ? cs->lpszName : "?"));
        return pane.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), this, 100) ? 0 : -1;
    }
    void OnSize(UINT, int cx, int cy)
    {
        log.push_back("size");
        lastSize = CSize(cx, cy);
        // A size can come while there is no pane window, so the pane is moved only when it exists.
        if (pane.IsWindow())
            pane.MoveWindow(CRect(0, 0, cx, cy));
    }
    // Both frames hear of a change with the same pair: on is the one that becomes active, off the
    // one that was. The flag tells the receiver which side it is on.
    void OnMDIActivate(BOOL active, CWnd* on, CWnd* off)
    {
        log.push_back(std::string(active ? "activate" : "deactivate"));
        lastOn = on;
        lastOff = off;
    }
    void OnDestroy() { log.push_back("destroy"); }

    CSize lastSize;
    CWnd* lastOn = nullptr;
    CWnd* lastOff = nullptr;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ProbeFrame, CMDIChildWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_MDIACTIVATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

size_t Count(const std::vector<std::string>& log, const std::string& what)
{
    return size_t(std::count(log.begin(), log.end(), what));
}
} // namespace

TEST(Wnd, MDIChildCreatesPanesAndHearsSizeAndActivation)
{
    EnsureApp();
    CMDIFrameWnd main;
    ASSERT_TRUE(main.Create("main"));
    main.GetSafeHwnd()->resize(800, 600);
    main.ShowWindow(SW_SHOWNORMAL);

    ProbeFrame first;
    ASSERT_TRUE(first.Create(&main, "first"));
    // Stops the test here if the log is too short for the two lines read next.
    ASSERT_GE(first.log.size(), 2u);
    EXPECT_EQ(first.log[0], "precreate");
    EXPECT_EQ(first.log[1], "create first");
    // The pane lives in the content widget.
    EXPECT_EQ(first.pane.GetSafeHwnd()->parentWidget(), first.Content());
    EXPECT_EQ(first.pane.GetParent(), &first);
    EXPECT_EQ(first.pane.GetParentFrame(), &first);
    EXPECT_EQ(first.GetDlgItem(100), &first.pane);
    // WM_SIZE with the content size, after WM_CREATE.
    EXPECT_GE(Count(first.log, "size"), 1u);
    EXPECT_EQ(first.lastSize, CSize(first.Content()->width(), first.Content()->height()));
    // 300x200 is the outer size with title and borders, so the checks compare with the content
    // widget and not with these numbers.
    first.SubWindow()->resize(300, 200);
    EXPECT_EQ(first.lastSize, CSize(first.Content()->width(), first.Content()->height()));
    EXPECT_EQ(first.GetClientRect(), CRect(0, 0, first.Content()->width(), first.Content()->height()));
    // OnSize passes the new size on to the pane, so the pane fills the frame's client area again.
    EXPECT_EQ(first.pane.GetClientRect(), first.GetClientRect());
    EXPECT_EQ(Count(first.log, "activate"), 1u);
    EXPECT_EQ(first.lastOn, &first);
    // No frame was active before the first one, so off is null.
    EXPECT_EQ(first.lastOff, nullptr);

    ProbeFrame second;
    second.removeMaximize = true;
    ASSERT_TRUE(second.Create(&main, "second"));
    EXPECT_FALSE(second.SubWindow()->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(first.SubWindow()->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(main.MDIGetActive(), &second);
    EXPECT_EQ(Count(first.log, "deactivate"), 1u);
    // The first frame's record of its deactivation names both: the second comes on, the first goes
    // off.
    EXPECT_EQ(first.lastOn, &second);
    EXPECT_EQ(first.lastOff, &first);
    EXPECT_EQ(Count(second.log, "activate"), 1u);
    EXPECT_EQ(second.lastOn, &second);
    EXPECT_EQ(second.lastOff, &first);

    first.MDIActivate();
    EXPECT_EQ(Count(first.log, "activate"), 2u);
    EXPECT_EQ(Count(second.log, "deactivate"), 1u);

    // Closing: WM_CLOSE without a handler destroys the frame and its pane.
    first.SendMessage(WM_CLOSE);
    EXPECT_FALSE(first.IsWindow());
    EXPECT_EQ(Count(first.log, "destroy"), 1u);
    // The pane is destroyed along with its frame, and that is the last thing it hears.
    EXPECT_EQ(first.pane.log.back(), "destroy");
    EXPECT_FALSE(first.pane.IsWindow());
    // The first frame was active when it closed, so the activation passes to the one left.
    EXPECT_EQ(main.MDIGetActive(), &second);
    second.DestroyWindow();
    main.DestroyWindow();
}

TEST(Wnd, MDIChildThatFailsCreationIsGone)
{
    EnsureApp();
    CMDIFrameWnd main;
    ASSERT_TRUE(main.Create("main"));
    ProbeFrame refused;
    refused.pane.refusePreCreate = true; // the pane fails, so OnCreate answers -1
    EXPECT_FALSE(refused.Create(&main, "refused"));
    EXPECT_FALSE(refused.IsWindow());
    // A frame that failed must also leave the main window's list, or the list would point to a
    // frame without a window.
    EXPECT_TRUE(main.MDIChildren().empty());
    // The frame's window existed when OnCreate failed, so it is destroyed with a WM_DESTROY like
    // any other.
    EXPECT_EQ(Count(refused.log, "destroy"), 1u);
    main.DestroyWindow();
}

TEST(Wnd, FocusLeaveAndVisibilityMessages)
{
    EnsureApp();
    CWnd top;
    // Made without WS_VISIBLE, so the children can be set up first and the effect of showing the
    // parent seen afterwards.
    ASSERT_TRUE(top.CreateEx(0, "host", "host", WS_OVERLAPPED, CRect(0, 0, 200, 100), nullptr, 0));
    Probe a, b, hidden;
    ASSERT_TRUE(a.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), &top, 1));
    ASSERT_TRUE(b.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(60, 0, 110, 50), &top, 2));
    ASSERT_TRUE(hidden.Create(nullptr, nullptr, WS_CHILD, CRect(120, 0, 170, 50), &top, 3));
    top.ShowWindow(SW_SHOWNORMAL);
    // A child counts as visible only once its parent is shown as well.
    EXPECT_TRUE(a.IsWindowVisible());
    EXPECT_FALSE(hidden.IsWindowVisible()); // not shown with its parent
    hidden.ShowWindow(SW_SHOW);
    EXPECT_TRUE(hidden.IsWindowVisible());
    ASSERT_FALSE(hidden.Only(WM_SHOWWINDOW).empty());
    EXPECT_EQ(hidden.Only(WM_SHOWWINDOW).back().a, 1u);

    // The focus events are sent by hand, since a real change of focus needs an active window,
    // which a test run may not get.
    QFocusEvent inA(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(a.GetSafeHwnd(), &inA);
    QFocusEvent inB(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(b.GetSafeHwnd(), &inB);
    ASSERT_EQ(b.Only(WM_SETFOCUS).size(), 1u);
    // A Qt focus event does not say where the focus came from; the window layer has to supply the
    // previous window.
    EXPECT_EQ(b.focusOther, &a);

    // Asks for one WM_MOUSELEAVE. The first leave event uses the request up, so the second one
    // brings no message.
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, a.GetSafeHwnd(), 0};
    EXPECT_TRUE(TrackMouseEvent(&tme));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(a.GetSafeHwnd(), &leave);
    QCoreApplication::sendEvent(a.GetSafeHwnd(), &leave);
    EXPECT_EQ(a.Only(WM_MOUSELEAVE).size(), 1u); // once per request

    // Hovering: once the pointer rests, at its client position.
    SendMouse(a.GetSafeHwnd(), QEvent::MouseMove, QPoint(4, 9), Qt::NoButton, Qt::NoButton);
    // The last value is the hover time, 5 ms.
    TRACKMOUSEEVENT hover{sizeof hover, TME_HOVER, a.GetSafeHwnd(), 5};
    EXPECT_TRUE(TrackMouseEvent(&hover));
    QElapsedTimer clock;
    clock.start();
    // The hover message needs time to pass and the event loop to run, so events are processed
    // until it comes. The 45 seconds only keep a failure from hanging the test.
    while (a.Only(WM_MOUSEHOVER).empty() && clock.elapsed() < 45000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    auto hovers = a.Only(WM_MOUSEHOVER);
    ASSERT_EQ(hovers.size(), 1u);
    EXPECT_EQ(hovers[0].x, 4);
    EXPECT_EQ(hovers[0].y, 9);

    // Descendants get a message sent to all of them.
    top.SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0);
    EXPECT_EQ(a.Only(WM_IDLEUPDATECMDUI).size(), 1u);
    // The window's visibility does not matter, and each descendant gets the message once.
    EXPECT_EQ(hidden.Only(WM_IDLEUPDATECMDUI).size(), 1u);
    top.DestroyWindow();
}

TEST(Wnd, AttachedWidgetWithPaintHandlerPaintsOnEveryPaintEvent)
{
    EnsureApp();
    Probe w;
    w.Attach(new QWidget);
    w.GetSafeHwnd()->resize(20, 10);
    // Grabbing a widget makes it paint, which calls OnPaint for the whole 20 x 10. An attached
    // plain widget has no border, so widget and client points are the same.
    QImage shot = w.GetSafeHwnd()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(w.paints, 1);
    EXPECT_EQ(w.lastPaint, CRect(0, 0, 20, 10));
    EXPECT_EQ(shot.pixel(19, 9), 0xFF00FF00u);
}

TEST(Wnd, RegisteredMessagesAreStable)
{
    UINT a = RegisterWindowMessage("PM_TEST_A");
    UINT b = RegisterWindowMessage("PM_TEST_B");
    // Registered messages lie in 0xC000 to 0xFFFF, apart from the fixed message numbers.
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_NE(a, b);
    // The same name gives the same number again, so separate parts of a program can agree on a
    // message by its name.
    EXPECT_EQ(RegisterWindowMessage("PM_TEST_A"), a);
    // 0 means failure: an empty or null name registers nothing.
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);
}

TEST(Wnd, RectanglesFollowTheUsualRules)
{
    CRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.Height(), 40);
    // The middle of each pair of edges: (10 + 30) / 2 = 20 and (20 + 60) / 2 = 40.
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 40));
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(30, 20))); // right and bottom are outside
    CRect i;
    EXPECT_TRUE(i.IntersectRect(r, CRect(25, 0, 100, 30)));
    // The larger left and top and the smaller right and bottom: 25, 20, 30, 30.
    EXPECT_EQ(i, CRect(25, 20, 30, 30));
    // The two only touch at x = 30, which lies outside the first, so they share nothing and the
    // result is emptied.
    EXPECT_FALSE(i.IntersectRect(r, CRect(30, 20, 40, 60)));
    EXPECT_TRUE(i.IsRectEmpty());
    CRect u;
    u.UnionRect(r, CRect());
    EXPECT_EQ(u, r); // an empty rectangle adds nothing
    u.UnionRect(r, CRect(0, 0, 5, 5));
    EXPECT_EQ(u, CRect(0, 0, 30, 60));
    // Left and right are swapped, and so are top and bottom; NormalizeRect puts them in order.
    CRect n(30, 60, 10, 20);
    n.NormalizeRect();
    EXPECT_EQ(n, r);
    n.InflateRect(1, 2);
    // Each side moves outwards, so the width grows by 2 and the height by 4.
    EXPECT_EQ(n, CRect(9, 18, 31, 62));
    n.DeflateRect(1, 2, 3, 4);
    // The four values apply to left, top, right and bottom in turn: 9 + 1, 18 + 2, 31 - 3, 62 - 4.
    EXPECT_EQ(n, CRect(10, 20, 28, 58));
    n.OffsetRect(CPoint(-10, -20));
    EXPECT_EQ(n.TopLeft(), CPoint(0, 0));
    EXPECT_EQ(CRect(CPoint(1, 2), CSize(3, 4)), CRect(1, 2, 4, 6));
    EXPECT_EQ(CPoint(5, 5) - CPoint(2, 1), CSize(3, 4));
    EXPECT_EQ(MAKELPARAM(0xFFFB, 7), LPARAM(0x0007FFFB));
    // The halves are read as signed 16-bit values, so 0xFFFB is -5. This is what lets points left
    // of or above a window arrive as negative numbers.
    EXPECT_EQ(GET_X_LPARAM(MAKELPARAM(0xFFFB, 7)), -5);
    EXPECT_EQ(GET_Y_LPARAM(MAKELPARAM(3, 0x8000)), -32768);
    EXPECT_EQ(HIWORD(0x12345678u), 0x1234);
    EXPECT_EQ(LOWORD(0x12345678u), 0x5678);
}

namespace {
// Erases in a colour of its own, or declines (answer 0) when asked to.
class Eraser : public Probe
{
public:
    // An answer of FALSE means that nothing was erased, and the paint that follows is told so.
    bool decline = false;
    int erases = 0;
    // Fills the whole surface in its own colour and answers TRUE for done. It draws on the surface
    // and not through the given device context, of which it only notes that there was one.
    BOOL OnEraseBkgnd(CDC* dc)
    {
        ++erases;
        hadDC = dc != nullptr;
        if (decline)
            return FALSE;
        QImage& s = GetSurface();
        for (int y = 0; y < s.height(); ++y)
            for (int x = 0; x < s.width(); ++x)
                s.setPixel(x, y, 0xFF123456);
        return TRUE;
    }
    // Takes the place of Probe's handler and draws nothing, so the colour from the erasing stays
    // on the surface to be checked.
    void OnPaint()
    {
        ++paints;
        lastErase = GetPaintErase() != FALSE;
    }
    bool hadDC = false;
    DECLARE_MESSAGE_MAP()
};

// Probe is the base map, so messages without an entry here go to Probe's handlers. WM_PAINT needs
// its own entry, or Probe::OnPaint would run and paint over the erased surface.
BEGIN_MESSAGE_MAP(Eraser, Probe)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
END_MESSAGE_MAP()
} // namespace

TEST(Wnd, BackgroundIsErasedBeforeThePaint)
{
    Host host;
    Eraser w;
    ASSERT_TRUE(w.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 30, 20), &host.top, 1));
    // The first paint asks for erasing, so OnEraseBkgnd runs once before OnPaint.
    w.UpdateWindow();
    EXPECT_EQ(w.erases, 1);
    EXPECT_TRUE(w.hadDC);
    EXPECT_EQ(w.paints, 1);
    EXPECT_FALSE(w.lastErase); // erased already
    EXPECT_EQ(w.GetSurface().pixel(29, 19), 0xFF123456u);
    // Without erasing asked for, none happens.
    w.InvalidateRect(nullptr, FALSE);
    w.UpdateWindow();
    EXPECT_EQ(w.erases, 1);
    EXPECT_EQ(w.paints, 2);
    // Declined: the paint is told to erase.
    w.decline = true;
    // Called without an argument, Invalidate asks for erasing as well, unlike the call with FALSE
    // above.
    w.Invalidate();
    w.UpdateWindow();
    EXPECT_EQ(w.erases, 2);
    // GetPaintErase answers true only when the erasing was asked for but not done; the paint
    // handler then has to fill the background itself.
    EXPECT_TRUE(w.lastErase);

    // Without a handler the window's surface is erased to white.
    Probe plain;
    ASSERT_TRUE(plain.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(40, 0, 70, 20), &host.top, 2));
    plain.UpdateWindow();
    // Black makes the white of the erased part stand out from what was left alone.
    plain.GetSurface().fill(0xFF000000u);
    CRect part(0, 0, 5, 5);
    plain.InvalidateRect(&part, TRUE);
    plain.UpdateWindow();
    // Pixel (0, 0) was white when the paint began, so the erasing covered the update area first.
    EXPECT_EQ(plain.pixelBefore, 0xFFFFFFFFu);
    EXPECT_EQ(plain.GetSurface().pixel(6, 6), 0xFF000000u); // outside the update area
    EXPECT_FALSE(plain.lastErase);
}

TEST(Wnd, ListControlScrollBarFollowsItsRows)
{
    Host host;
    CListCtrl list;
    ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT, CRect(0, 0, 100, 80), &host.top, 2));
    // How many rows fit depends on the row height, so the number is asked of the control.
    const int page = list.GetCountPerPage();
    for (int i = 0; i < 40; ++i)
        list.InsertItem(i, "row " + std::to_string(i));
    SCROLLINFO si{sizeof si, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(list.GetScrollInfo(SB_VERT, &si));
    EXPECT_EQ(si.nMin, 0);
    // The range counts rows from 0, so 40 rows end at 39, and the page is the number of rows that
    // fit.
    EXPECT_EQ(si.nMax, 39);
    EXPECT_EQ(si.nPage, UINT(page));
    EXPECT_EQ(si.nPos, 0);
    QScrollBar* bar = list.GetScrollBarWidget(SB_VERT);
    ASSERT_NE(bar, nullptr);
    // The bar's page step moves the rows, and the rows move the bar.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(list.GetTopIndex(), page);
    list.EnsureVisible(39, false);
    // The last row goes to the bottom, so the top one is the highest scroll position, 39 - (page -
    // 1) = 40 - page.
    EXPECT_EQ(list.GetTopIndex(), 40 - page);
    ASSERT_TRUE(list.GetScrollInfo(SB_VERT, &si));
    EXPECT_EQ(si.nPos, 40 - page);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(list.GetTopIndex(), 0);
    // Rows that all fit need no bar.
    list.DeleteAllItems();
    list.InsertItem(0, "only");
    // One row fits, so the list drops its bar together with the style bit.
    EXPECT_EQ(list.GetStyle() & WS_VSCROLL, 0u);
}

TEST(Wnd, SingleSelectionListTakesModifiedClicksAsPlainOnes)
{
    Host host;
    for (const bool single : {false, true}) {
        SCOPED_TRACE(single);
        CListCtrl list;
        ASSERT_TRUE(list.Create(WS_VISIBLE | LVS_REPORT | (single ? LVS_SINGLESEL : 0), CRect(0, 0, 100, 80),
                                &host.top, 3));
        // The column is 80 wide, so the clicks at x = 10 fall on the rows' text column.
        list.InsertColumn(0, "Name", LVCFMT_LEFT, 80);
        for (int i = 0; i < 4; ++i)
            list.InsertItem(i, "row " + std::to_string(i));
        // The point at y = 4 lies in row 0 and the later one at y = 36 in row 2. The first click
        // is plain, the second has the control key down.
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 4));
        list.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 4));
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(10, 36));
        list.SendMessage(WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(10, 36));
        // With multiple selection the control click adds row 2 to row 0. With single selection it
        // acts as a plain click: row 2 is selected and row 0 is not.
        EXPECT_EQ(list.GetSelectedCount(), single ? 1u : 2u);
        EXPECT_NE(list.GetItemState(2, LVIS_SELECTED), 0u);
        EXPECT_EQ(list.GetItemState(0, LVIS_SELECTED) != 0, !single);
    }
}
