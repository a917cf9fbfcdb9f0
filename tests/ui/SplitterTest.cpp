#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>

#include "platform/CWnd.h"
#include "platform/GDI.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/windows/CSmartSplitterBar.h"

namespace {

class CountingBar : public CSmartSplitterBar
{
public:
    void OnBarMoved() override { ++moves; }
    int moves = 0;
};

struct AppFirst
{
    AppFirst() { TestApp(); }
};

// A parent window with two panes and a bar between them.
struct Layout : AppFirst
{
    explicit Layout(bool horizontal, int marginBefore = 0, int marginAfter = 0)
    {
        parent.CreateEx(0, "", "", WS_OVERLAPPED, CRect(40, 30, 340, 330), nullptr, 0);
        parent.ShowWindow(SW_SHOW);
        const DWORD childStyle = WS_CHILD | WS_VISIBLE;
        if (horizontal) {
            before.Create("", "", childStyle, CRect(0, 0, 300, 100), &parent, 101);
            after.Create("", "", childStyle, CRect(0, 120, 300, 300), &parent, 102);
        } else {
            before.Create("", "", childStyle, CRect(0, 0, 100, 300), &parent, 101);
            after.Create("", "", childStyle, CRect(120, 0, 300, 300), &parent, 102);
        }
        bar.m_bHorizontal = horizontal ? 1 : 0;
        bar.m_nMarginBefore = marginBefore;
        bar.m_nMarginAfter = marginAfter;
        bar.Create(WS_VISIBLE, CRect(0, 0, 6, 6), &parent, 103);
        bar.SetPanes(&before, &after);
    }

    CRect InParent(CWnd& w)
    {
        CRect r;
        w.GetWindowRect(&r);
        parent.ScreenToClient(&r);
        return r;
    }

    // Presses at a point of the bar, moves by (dx, dy) and releases there.
    void Drag(CPoint press, int dx, int dy)
    {
        bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(press.x, press.y));
        bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + dx / 2, press.y + dy / 2));
        bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(press.x + dx, press.y + dy));
        bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(press.x + dx, press.y + dy));
    }

    CWnd parent, before, after;
    CountingBar bar;
};

void ExpectRect(const CRect& r, int l, int t, int rt, int b)
{
    EXPECT_EQ(r.left, l);
    EXPECT_EQ(r.top, t);
    EXPECT_EQ(r.right, rt);
    EXPECT_EQ(r.bottom, b);
}

QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

} // namespace

TEST(Splitter, SetPanesPlacesTheBarAndMeetsThePanes)
{
    Layout h(true);
    ExpectRect(h.InParent(h.bar), 0, 100, 300, 106);
    ExpectRect(h.InParent(h.before), 0, 0, 300, 100);
    ExpectRect(h.InParent(h.after), 0, 106, 300, 300);
    EXPECT_EQ(h.bar.m_nLowerLimit, 0);
    EXPECT_EQ(h.bar.m_nUpperLimit, 300);
    EXPECT_EQ(h.bar.moves, 1);
    EXPECT_TRUE(h.bar.GetStyle() & WS_CHILD);

    Layout v(false, 10, 20);
    ExpectRect(v.InParent(v.bar), 100, 0, 106, 300);
    ExpectRect(v.InParent(v.before), 0, 0, 100, 300);
    ExpectRect(v.InParent(v.after), 106, 0, 300, 300);
    EXPECT_EQ(v.bar.m_nLowerLimit, 10);
    EXPECT_EQ(v.bar.m_nUpperLimit, 280);
}

TEST(Splitter, CreationTakesLimitsFromTheParent)
{
    TestApp();
    CWnd parent;
    parent.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 200, 150), nullptr, 0);
    CSmartSplitterBar h, v;
    h.m_nMarginBefore = 5;
    h.m_nMarginAfter = 7;
    h.Create(WS_VISIBLE, CRect(0, 50, 200, 56), &parent, 1);
    EXPECT_EQ(h.m_nLowerLimit, 5);
    EXPECT_EQ(h.m_nUpperLimit, 143);
    CRect press;
    h.GetWindowRect(&press);
    EXPECT_EQ(h.m_rcPress, press);
    v.m_bHorizontal = 0;
    v.m_nMarginAfter = 30;
    v.Create(WS_VISIBLE, CRect(80, 0, 86, 150), &parent, 2);
    EXPECT_EQ(v.m_nLowerLimit, 0);
    EXPECT_EQ(v.m_nUpperLimit, 170);
}

TEST(Splitter, DraggingMovesTheBarAndResizesThePanes)
{
    Layout h(true);
    h.Drag(CPoint(10, 3), 0, 50);
    // The bar's top edge goes to the pointer.
    ExpectRect(h.InParent(h.bar), 0, 153, 300, 159);
    ExpectRect(h.InParent(h.before), 0, 0, 300, 153);
    ExpectRect(h.InParent(h.after), 0, 159, 300, 300);
    EXPECT_EQ(h.bar.moves, 2);
    EXPECT_EQ(h.bar.m_bTracking, 0);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    Layout v(false);
    v.Drag(CPoint(2, 40), -30, 7);
    ExpectRect(v.InParent(v.bar), 72, 0, 78, 300);
    ExpectRect(v.InParent(v.before), 0, 0, 72, 300);
    ExpectRect(v.InParent(v.after), 78, 0, 300, 300);
    EXPECT_EQ(v.bar.moves, 2);
}

TEST(Splitter, ReleaseIsHeldWithinTheLimits)
{
    {
        Layout h(true);
        h.Drag(CPoint(5, 0), 0, -500);
        EXPECT_EQ(h.InParent(h.bar).top, 0);
        EXPECT_EQ(h.InParent(h.before).bottom, 0);
    }
    {
        Layout h(true);
        h.Drag(CPoint(5, 0), 0, 500);
        EXPECT_EQ(h.InParent(h.bar).top, 300);
    }
    {
        // The margins keep the bar away from the far edges of both panes.
        Layout h(true, 20, 50);
        EXPECT_EQ(h.bar.m_nUpperLimit, 250);
        h.Drag(CPoint(5, 0), 0, 500);
        ExpectRect(h.InParent(h.bar), 0, 250, 300, 256);
        ExpectRect(h.InParent(h.after), 0, 256, 300, 300);
        h.Drag(CPoint(5, 0), 0, -500);
        ExpectRect(h.InParent(h.bar), 0, 20, 300, 26);
        ExpectRect(h.InParent(h.before), 0, 0, 300, 20);
        EXPECT_EQ(h.bar.moves, 3);
    }
    {
        Layout v(false, 0, 40);
        v.Drag(CPoint(1, 1), 400, 0);
        EXPECT_EQ(v.InParent(v.bar).left, 260);
    }
}

TEST(Splitter, MovesWithoutTheButtonDoNothing)
{
    Layout h(true);
    h.bar.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(3, 40));
    h.bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(3, 40));
    ExpectRect(h.InParent(h.bar), 0, 100, 300, 106);
    EXPECT_EQ(h.bar.moves, 1);
}

TEST(Splitter, WindowToRepaintIsInvalidatedAfterAMove)
{
    Layout h(true);
    CWnd other;
    other.Create("", "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &h.parent, 104);
    h.bar.m_pWndToRepaint = &other;
    other.ValidateRect(nullptr);
    CRect pending;
    EXPECT_FALSE(other.GetUpdateRect(&pending));
    h.Drag(CPoint(5, 2), 0, 10);
    EXPECT_TRUE(other.GetUpdateRect(&pending));
}

TEST(Splitter, GhostIsInvertedOnTheParentAndRemovedOnRelease)
{
    Layout h(true);
    QImage& surface = h.parent.GetSurface();
    surface.fill(Qt::white);
    auto row = [&](int y) {
        int changed = 0;
        for (int x = 0; x < 40; ++x)
            changed += surface.pixel(x, y) != qRgb(255, 255, 255);
        return changed;
    };
    h.bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 3));
    EXPECT_EQ(row(103), 20); // a half-tone band from the pointer down
    EXPECT_EQ(row(108), 20);
    EXPECT_EQ(row(109), 0);
    EXPECT_EQ(row(102), 0);
    h.bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(10, 33));
    EXPECT_EQ(row(103), 0);
    EXPECT_EQ(row(133), 20);
    h.bar.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(10, 33));
    for (int y = 0; y < 300; ++y)
        ASSERT_EQ(row(y), 0) << y;
}

TEST(Splitter, PaintingJoinsAVerticalPartner)
{
    TestApp();
    CWnd parent;
    parent.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 300, 300), nullptr, 0);
    parent.ShowWindow(SW_SHOW);
    CSmartSplitterBar h, v;
    v.m_bHorizontal = 0;
    v.Create(WS_VISIBLE, CRect(100, 0, 106, 100), &parent, 1);
    h.Create(WS_VISIBLE, CRect(0, 100, 300, 106), &parent, 2);
    h.m_pJointPartner = &v;
    h.SendMessage(WM_PAINT);
    const QImage& s = h.GetSurface();
    const QRgb face = Rgb(GetSysColor(COLOR_BTNFACE));
    const QRgb light = Rgb(GetSysColor(COLOR_BTNHIGHLIGHT));
    const QRgb shadow = Rgb(GetSysColor(COLOR_BTNSHADOW));
    ASSERT_NE(face, light);
    EXPECT_EQ(s.pixel(50, 0), light);
    EXPECT_EQ(s.pixel(100, 0), light);
    EXPECT_EQ(s.pixel(101, 0), face); // joined along the partner's width
    EXPECT_EQ(s.pixel(104, 0), face);
    EXPECT_EQ(s.pixel(105, 0), light);
    EXPECT_EQ(s.pixel(50, 5), shadow);
    EXPECT_EQ(s.pixel(0, 3), face); // the frame's ends lie outside
    EXPECT_EQ(s.pixel(299, 3), face);
    EXPECT_EQ(s.pixel(150, 2), face);

    // A partner below the bar joins at its bottom row instead.
    v.MoveWindow(100, 106, 6, 100);
    h.SendMessage(WM_PAINT);
    EXPECT_EQ(s.pixel(102, 0), light);
    EXPECT_EQ(s.pixel(102, 5), face);
    EXPECT_EQ(s.pixel(50, 5), shadow);

    v.SendMessage(WM_PAINT);
    const QImage& vs = v.GetSurface();
    EXPECT_EQ(vs.pixel(0, 50), light);
    EXPECT_EQ(vs.pixel(5, 50), shadow);
    EXPECT_EQ(vs.pixel(3, 0), face);
    EXPECT_EQ(vs.pixel(3, 99), face);
}

TEST(Splitter, CursorFollowsTheOrientation)
{
    Layout h(true);
    EXPECT_TRUE(h.bar.SendMessage(WM_SETCURSOR, WPARAM(h.bar.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), h.bar.m_hHorzCursor);
    Layout v(false);
    v.bar.SendMessage(WM_SETCURSOR, WPARAM(v.bar.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursor(), v.bar.m_hVertCursor);
    EXPECT_NE(v.bar.m_hVertCursor, nullptr);
}

TEST(Splitter, DragsWithPointerEventsOfTheWindowSystem)
{
    Layout v(false);
    QWidget* w = v.bar.GetSafeHwnd();
    auto send = [w](QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, QPoint(3, 10), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(v.bar.m_bTracking, 1);
    EXPECT_EQ(CWnd::GetCapture(), &v.bar);
    send(QEvent::MouseMove, QPoint(60, 12), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(60, 12), Qt::LeftButton, Qt::NoButton);
    ExpectRect(v.InParent(v.bar), 160, 0, 166, 300);
    ExpectRect(v.InParent(v.before), 0, 0, 160, 300);
    ExpectRect(v.InParent(v.after), 166, 0, 300, 300);
    EXPECT_EQ(v.bar.moves, 2);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}
