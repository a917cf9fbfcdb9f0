/*
 * Drives owner-drawn buttons, colour pickers, check boxes and menu buttons with window messages,
 * then checks their state fields, the pixels they paint and the commands that reach the parent. A
 * host struct starts the application, creates a recording parent window and places the controls in
 * it; tests send messages through At and Click and read colours through Pixel. Mouse capture
 * belongs to the whole program, so many tests check that it is given back, and the host releases
 * what is left. The drag buttons need a click to arm them before a press starts a drag.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <QImage>

#include "platform/CWnd.h"
#include "platform/GDI.h"
#include "tests/common/WindowTestSupport.h"
#include "platform/CContextMenuManager.h"
#include "platform/CDialog.h"
#include "platform/ColorDialog.h"
#include "ui/controls/CBevelButton.h"
#include "ui/controls/CCheckButton.h"
#include "ui/controls/CColorPickerButton.h"
#include "ui/controls/CHorizontalButton.h"
#include "ui/controls/CKitColorButton.h"
#include "ui/controls/CMyCheckBox.h"
#include "ui/controls/CServiceButton.h"
#include "ui/controls/ControlPictures.h"
#include "ui/canvas/CDrawResources.h"
#include "tests/app/ShownPictures.h"

namespace {

struct Command
{
    UINT id;
    UINT code;
    HWND from;
};

// A parent that records the WM_COMMANDs it receives.
class RecordingParent : public CWnd
{
public:
    // Commands are recorded and still go on to the base class. With paintBackground set, the erase
    // request is answered here with 1, so the base class does not erase over the colour; the
    // rectangle covers the 400 by 300 window that Host creates.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            commands.push_back({UINT(LOWORD(wParam)), UINT(HIWORD(wParam)), reinterpret_cast<HWND>(lParam)});
        if (message == WM_ERASEBKGND && paintBackground) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            RECT r{0, 0, 400, 300};
            HBRUSH b = CreateSolidBrush(RGB(10, 200, 30));
            FillRect(dc, &r, b);
            DeleteObject(b);
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<Command> commands;
    bool paintBackground = false;
};

// Being a base class, it is constructed before the members of Host, so TestApp runs before the
// parent window object exists.
struct AppFirst
{
    AppFirst() { TestApp(); }
};

struct Host : AppFirst
{
    // The window is placed away from the screen origin, so client and screen coordinates differ
    // and a mix-up shows.
    Host()
    {
        parent.CreateEx(0, "", "", WS_OVERLAPPED, CRect(50, 40, 450, 340), nullptr, 0);
        parent.ShowWindow(SW_SHOW);
    }
    // A test may end with a button still pressed. This runs after the controls of derived hosts
    // are gone and before the parent goes, so that no capture passes on to the next test.
    ~Host()
    {
        if (CWnd::GetCapture())
            ReleaseCapture();
    }
    RecordingParent parent;
};

// Goes through int16_t and uint16_t so that a negative coordinate keeps to its own 16 bits: -30
// becomes 0xFFE2 and leaves the other half of the LPARAM alone.
LPARAM At(int x, int y)
{
    return MAKELPARAM(uint16_t(int16_t(x)), uint16_t(int16_t(y)));
}

void Click(CWnd& w, int x, int y)
{
    w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(x, y));
    w.SendMessage(WM_LBUTTONUP, 0, At(x, y));
}

// Forces a repaint first, so the surface shows the current state. Qt keeps red above green and
// blue while COLORREF keeps it lowest, hence the conversion channel by channel.
COLORREF Pixel(CWnd& w, int x, int y)
{
    w.Invalidate(FALSE);
    w.UpdateWindow();
    const QRgb p = w.GetSurface().pixel(x, y);
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// ---- CCheckButton ----------------------------------------------------------------

struct CheckHost : Host
{
    explicit CheckHost(DWORD type = COwnerDrawButton::BS_AUTOCHECKBOX)
    {
        button.Create("", WS_CHILD | WS_VISIBLE | type, CRect(10, 10, 42, 34), &parent, 301);
    }
    CCheckButton button;
};

// The button type given at creation is replaced by owner-draw, so whether a click toggles has to
// be remembered in m_autoToggle before the type is lost.
TEST(CheckButton, SubclassingMakesItOwnerDrawnAndReadsAutoToggle)
{
    CheckHost auto_;
    EXPECT_EQ(auto_.button.m_autoToggle, 1);
    EXPECT_EQ(auto_.button.GetStyle() & COwnerDrawButton::BS_TYPEMASK, COwnerDrawButton::BS_OWNERDRAW);
    CheckHost push(COwnerDrawButton::BS_PUSHBUTTON);
    EXPECT_EQ(push.button.m_autoToggle, 0);
}

// One click gives one command and leaves nothing behind: no pressed or hot state and no capture.
// The second click shows that the toggle goes both ways.
TEST(CheckButton, ClickTogglesAndNotifiesParent)
{
    CheckHost h;
    Click(h.button, 5, 5);
    EXPECT_EQ(h.button.GetCheck(), 1);
    ASSERT_EQ(h.parent.commands.size(), 1u);
    EXPECT_EQ(h.parent.commands[0].id, 301u);
    EXPECT_EQ(h.parent.commands[0].code, COwnerDrawButton::BN_CLICKED);
    EXPECT_EQ(h.parent.commands[0].from, h.button.GetSafeHwnd());
    EXPECT_EQ(h.button.m_pressed, 0);
    EXPECT_EQ(h.button.m_hot, 0);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    Click(h.button, 5, 5);
    EXPECT_EQ(h.button.GetCheck(), 0);
    EXPECT_EQ(h.parent.commands.size(), 2u);
}

TEST(CheckButton, PlainPushButtonNotifiesWithoutToggling)
{
    CheckHost h(COwnerDrawButton::BS_PUSHBUTTON);
    Click(h.button, 5, 5);
    EXPECT_EQ(h.button.GetCheck(), 0);
    EXPECT_EQ(h.parent.commands.size(), 1u);
}

// Besides a full click, a double click and a release without a press are sent, since these arrive
// as separate messages and each could change the state.
TEST(CheckButton, DisabledIgnoresClicks)
{
    CheckHost h;
    h.button.EnableWindow(FALSE);
    Click(h.button, 5, 5);
    h.button.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(5, 5));
    h.button.SendMessage(WM_LBUTTONUP, 0, At(5, 5));
    EXPECT_EQ(h.button.GetCheck(), 0);
    EXPECT_TRUE(h.parent.commands.empty());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST(CheckButton, CheckMessages)
{
    CheckHost h;
    EXPECT_EQ(h.button.SendMessage(COwnerDrawButton::BM_SETCHECK, 1, 0), 0);
    EXPECT_EQ(h.button.GetCheck(), 1);
    EXPECT_EQ(h.button.SendMessage(COwnerDrawButton::BM_GETCHECK, 0, 0), 1);
    h.button.SetCheck(0);
    EXPECT_EQ(h.button.SendMessage(COwnerDrawButton::BM_GETCHECK, 0, 0), 0);
}

// Pixel (0, 0) lies on the frame and tells the look: highlight when raised, dark shadow when
// sunken. The capture keeps move messages coming from outside the button, so the look can follow
// the mouse out and back while the button is held. Where the mouse is at the release decides
// whether it was a click.
TEST(CheckButton, PushedLookFollowsTheMouseWhilePressed)
{
    CheckHost h;
    const COLORREF raised = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF sunken = GetSysColor(COLOR_3DDKSHADOW);
    EXPECT_EQ(Pixel(h.button, 0, 0), raised);
    h.button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    EXPECT_EQ(CWnd::GetCapture(), &h.button);
    EXPECT_EQ(Pixel(h.button, 0, 0), sunken);
    h.button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(100, 5));
    EXPECT_EQ(h.button.m_hot, 0);
    EXPECT_EQ(Pixel(h.button, 0, 0), raised);
    h.button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(6, 6));
    EXPECT_EQ(h.button.m_hot, 1);
    EXPECT_EQ(Pixel(h.button, 0, 0), sunken);
    // Released outside: no click.
    h.button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(-4, 6));
    h.button.SendMessage(WM_LBUTTONUP, 0, At(-4, 6));
    EXPECT_TRUE(h.parent.commands.empty());
    EXPECT_EQ(h.button.GetCheck(), 0);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST(CheckButton, CheckedDrawsPushedUnlessDisabled)
{
    CheckHost h;
    h.button.SetCheck(1);
    EXPECT_EQ(Pixel(h.button, 0, 0), GetSysColor(COLOR_3DDKSHADOW));
    // The sunken frame has two rings, dark shadow outside and shadow inside, so one pixel of each
    // is read.
    EXPECT_EQ(Pixel(h.button, 1, 1), GetSysColor(COLOR_BTNSHADOW));
    h.button.EnableWindow(FALSE);
    EXPECT_EQ(Pixel(h.button, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
}

TEST(CheckButton, FlatCheckedUsesTheWindowColour)
{
    CheckHost h;
    h.button.m_flat = 1;
    EXPECT_EQ(Pixel(h.button, 16, 12), GetSysColor(COLOR_BTNFACE));
    h.button.SetCheck(1);
    EXPECT_EQ(Pixel(h.button, 16, 12), GetSysColor(COLOR_WINDOW));
    h.button.EnableWindow(FALSE);
    EXPECT_EQ(Pixel(h.button, 16, 12), GetSysColor(COLOR_BTNFACE));
}

QImage Picture(QRgb inner)
{
    // 6 x 4 with a light grey (transparent) border.
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(qRgb(0xC0, 0xC0, 0xC0));
    for (int y = 1; y < 3; ++y)
        for (int x = 1; x < 5; ++x)
            image.setPixel(x, y, inner);
    return image;
}

TEST(CheckButton, PictureCentredMaskedAndReplaced)
{
    CheckHost h; // 32 x 24: the picture sits at (13, 10)
    // The picture is centred, (32 - 6) / 2 = 13 and (24 - 4) / 2 = 10, so its first coloured pixel
    // is (14, 11), and its border at (13, 10) lets the face through.
    h.button.SetBitmapImage(Picture(qRgb(255, 0, 0)));
    EXPECT_EQ(Pixel(h.button, 14, 11), RGB(255, 0, 0));
    EXPECT_EQ(Pixel(h.button, 13, 10), GetSysColor(COLOR_BTNFACE));
    // Pressed and hot: one pixel right and down.
    h.button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    EXPECT_EQ(Pixel(h.button, 14, 11), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(Pixel(h.button, 15, 12), RGB(255, 0, 0));
    // Released outside, so the button is not toggled and draws the next picture unshifted.
    h.button.SendMessage(WM_LBUTTONUP, 0, At(50, 50));
    // A second picture replaces the first.
    h.button.SetBitmapImage(Picture(qRgb(0, 0, 255)));
    EXPECT_EQ(Pixel(h.button, 14, 11), RGB(0, 0, 255));
    // Disabled: half way to light grey.
    h.button.EnableWindow(FALSE);
    // Each channel is the mean with 0xC0: (0 + 192) / 2 = 0x60 and (255 + 192) / 2 = 223 = 0xDF.
    EXPECT_EQ(Pixel(h.button, 14, 11), RGB(0x60, 0x60, 0xDF));
}

TEST(CheckButton, BitmapResources)
{
    CheckHost h;
    // There is no picture to load under this number: the call fails and the button stays without
    // an image. The second load of 122 shows that a picture already held can be loaded over.
    EXPECT_FALSE(h.button.SetBitmap(65000));
    EXPECT_FALSE(h.button.HasImage());
    EXPECT_TRUE(h.button.SetBitmap(122));
    EXPECT_TRUE(h.button.SetBitmap(122));
    EXPECT_TRUE(h.button.HasImage());
}

// In flat mode the sunken frame is absent even with the button both checked and pressed.
TEST(CheckButton, FlatPressedKeepsTheFace)
{
    CheckHost h;
    h.button.m_flat = 1;
    h.button.SetCheck(1);
    h.button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    EXPECT_EQ(Pixel(h.button, 0, 0), GetSysColor(COLOR_BTNFACE));
    h.button.SendMessage(WM_LBUTTONUP, 0, At(5, 5));
    EXPECT_EQ(h.button.GetCheck(), 0);
}

// ---- CServiceButton --------------------------------------------------------------

class RecordingService : public CServiceButton
{
public:
    void OnDragBegin(UINT, int x, int y) override { events.push_back({'b', x, y}); }
    void OnDragMove(UINT, int x, int y) override { events.push_back({'m', x, y}); }
    void OnDragEnd(UINT, int x, int y) override { events.push_back({'e', x, y}); }
    struct Event
    {
        char kind;
        int x, y;
    };
    std::vector<Event> events;
};

struct ServiceHost : Host
{
    ServiceHost()
    {
        // The system's cross is used so that an armed button can be told by its cursor id.
        button.m_dragCursor = LoadCursor(nullptr, IDC_CROSS);
        button.Create("", WS_CHILD | WS_VISIBLE | COwnerDrawButton::BS_DEFPUSHBUTTON, CRect(20, 20, 44, 44),
                      &parent, 302);
    }
    RecordingService button;
};

TEST(ServiceButton, AlwaysOwnerDrawn)
{
    ServiceHost h;
    EXPECT_EQ(h.button.GetStyle() & COwnerDrawButton::BS_TYPEMASK, COwnerDrawButton::BS_OWNERDRAW);
}

// The first click arms the button and keeps the capture without sending a command, which lets the
// next press land outside the button and still reach it. That press begins the drag, moves are
// reported, and the release ends it and clears the state.
TEST(ServiceButton, ClickArmsThenPressDragRelease)
{
    ServiceHost h;
    Click(h.button, 5, 5);
    EXPECT_EQ(h.button.m_armed, 1);
    EXPECT_EQ(h.button.m_captured, 1);
    EXPECT_EQ(CWnd::GetCapture(), &h.button);
    EXPECT_TRUE(h.parent.commands.empty());
    // Armed: the cursor is the tool's.
    EXPECT_EQ(h.button.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(h.button.GetSafeHwnd()),
                                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              1);
    EXPECT_EQ(GetCursorId(GetCursor()), IDC_CROSS);
    // Moves while armed do nothing.
    h.button.SendMessage(WM_MOUSEMOVE, 0, At(200, 100));
    EXPECT_TRUE(h.button.events.empty());
    // The next press anywhere begins the drag.
    h.button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(-30, 150));
    h.button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(-20, 160));
    h.button.SendMessage(WM_LBUTTONUP, 0, At(-10, 170));
    // The release is a last move, then the end.
    ASSERT_EQ(h.button.events.size(), 4u);
    EXPECT_EQ(h.button.events[0].kind, 'b');
    EXPECT_EQ(h.button.events[0].x, -30);
    EXPECT_EQ(h.button.events[0].y, 150);
    EXPECT_EQ(h.button.events[1].kind, 'm');
    EXPECT_EQ(h.button.events[1].x, -20);
    EXPECT_EQ(h.button.events[2].kind, 'm');
    EXPECT_EQ(h.button.events[2].x, -10);
    EXPECT_EQ(h.button.events[3].kind, 'e');
    EXPECT_EQ(h.button.events[3].y, 170);
    EXPECT_EQ(h.button.m_armed + h.button.m_dragging + h.button.m_pressed + h.button.m_captured, 0);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    EXPECT_EQ(GetCursorId(GetCursor()), IDC_ARROW);
}

// Leaving the button with the mouse held clears m_pressed, so the release outside does not arm it.
TEST(ServiceButton, ReleaseOutsideReturnsToIdle)
{
    ServiceHost h;
    h.button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    EXPECT_EQ(h.button.m_pressed, 1);
    h.button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(60, 5));
    EXPECT_EQ(h.button.m_pressed, 0);
    h.button.SendMessage(WM_LBUTTONUP, 0, At(60, 5));
    EXPECT_EQ(h.button.m_armed, 0);
    EXPECT_EQ(h.button.m_captured, 0);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // Without the capture the next press is an ordinary one, not a drag.
    h.button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    EXPECT_TRUE(h.button.events.empty());
    EXPECT_EQ(h.button.m_pressed, 1);
}

TEST(ServiceButton, CancelModeReleases)
{
    ServiceHost h;
    Click(h.button, 5, 5);
    ASSERT_EQ(h.button.m_armed, 1);
    h.button.SendMessage(WM_CANCELMODE, 0, 0);
    EXPECT_EQ(h.button.m_armed, 0);
    EXPECT_EQ(h.button.m_captured, 0);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // The message may be handled or not; what must not happen is that it is handled and the cross
    // is set. The && keeps the order: the message is sent first, then the cursor is looked up.
    EXPECT_EQ(h.button.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(h.button.GetSafeHwnd()),
                                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)) != 0 &&
                  GetCursorId(GetCursor()) == IDC_CROSS,
              false);
}

// The button is 24 by 24, so (0, 0) and (23, 23) read the outer ring of the frame and (1, 1) and
// (22, 22) the inner one.
TEST(ServiceButton, FramesOfTheStates)
{
    ServiceHost h;
    // Raised at rest: outer highlight / dark shadow, inner light / shadow.
    EXPECT_EQ(Pixel(h.button, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(Pixel(h.button, 23, 23), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(Pixel(h.button, 1, 1), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(Pixel(h.button, 22, 22), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(Pixel(h.button, 10, 10), GetSysColor(COLOR_BTNFACE));
    // Pressed: the pairs exchanged.
    h.button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    EXPECT_EQ(Pixel(h.button, 0, 0), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(Pixel(h.button, 23, 23), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(Pixel(h.button, 1, 1), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(Pixel(h.button, 22, 22), GetSysColor(COLOR_3DLIGHT));
    // Armed: still shown down.
    h.button.SendMessage(WM_LBUTTONUP, 0, At(5, 5));
    EXPECT_EQ(Pixel(h.button, 0, 0), GetSysColor(COLOR_3DDKSHADOW));
    h.button.SendMessage(WM_CANCELMODE, 0, 0);
    EXPECT_EQ(Pixel(h.button, 0, 0), GetSysColor(COLOR_BTNHIGHLIGHT));
}

// The green comes from the parent's erase handler, so seeing it in the button means that the
// button had the parent paint its background. With m_noFrame set, the corner shows it as well.
TEST(ServiceButton, NoFrameAndParentBackground)
{
    ServiceHost h;
    h.button.m_noFrame = 1;
    EXPECT_EQ(Pixel(h.button, 0, 0), GetSysColor(COLOR_BTNFACE));
    h.parent.paintBackground = true;
    h.button.m_parentBackground = 1;
    EXPECT_EQ(Pixel(h.button, 0, 0), RGB(10, 200, 30));
    EXPECT_EQ(Pixel(h.button, 12, 12), RGB(10, 200, 30));
}

TEST(ServiceButton, ImagesLoadOnFirstPaint)
{
    ServiceHost h;
    // Called for the repaint alone, since images are loaded while painting.
    Pixel(h.button, 0, 0);
    EXPECT_EQ(h.button.m_imagesLoaded, 0);
    EXPECT_EQ(h.button.m_imageWidth, 0);
    ServiceHost withIcon;
    withIcon.button.m_iconId = 122;
    Pixel(withIcon.button, 0, 0);
    EXPECT_EQ(withIcon.button.m_imagesLoaded, 1);
    EXPECT_EQ(withIcon.button.m_imageWidth, 16);
    EXPECT_EQ(withIcon.button.m_imageHeight, 16);
    ServiceHost missing;
    missing.button.m_iconId = 65000;
    Pixel(missing.button, 0, 0);
    // A number without a picture leaves the flag at 0 after the paint.
    EXPECT_EQ(missing.button.m_imagesLoaded, 0);
}

// DrawFrame changes the rectangle passed in. Two pixels go on each side, and a selected button
// moves the top left corner in by two more, giving (4, 4, 22, 22). With m_noFrame the two pixels
// still go, but the selected shift does not apply.
TEST(ServiceButton, FrameShrinksToTheContentArea)
{
    ServiceHost h;
    CClientDC dc(&h.button);
    CRect rect(0, 0, 24, 24);
    h.button.DrawFrame(&dc, rect, 0);
    EXPECT_EQ(rect, CRect(2, 2, 22, 22));
    rect = CRect(0, 0, 24, 24);
    h.button.DrawFrame(&dc, rect, COwnerDrawButton::ODS_SELECTED);
    EXPECT_EQ(rect, CRect(4, 4, 22, 22));
    h.button.m_noFrame = 1;
    rect = CRect(0, 0, 24, 24);
    h.button.DrawFrame(&dc, rect, COwnerDrawButton::ODS_SELECTED);
    EXPECT_EQ(rect, CRect(2, 2, 22, 22));
}

// ---- CHorizontalButton -----------------------------------------------------------

struct HorizontalHost : Host
{
    HorizontalHost() { button.Create("", WS_CHILD | WS_VISIBLE, CRect(20, 20, 44, 44), &parent, 303); }
    // Arms, then drags between two client points.
    void Drag(CPoint from, CPoint to)
    {
        // Arms the button; without this the next press would be an ordinary one and no drag would
        // begin.
        Click(button, 5, 5);
        button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(from.x, from.y));
        // The halfway move stays at the height of the start, so in the 45 degree case it points
        // along 0 degrees; the result has to come from the last point.
        button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At((from.x + to.x) / 2, from.y));
        button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(to.x, to.y));
        button.SendMessage(WM_LBUTTONUP, 0, At(to.x, to.y));
    }
    CHorizontalButton button;
};

// The angle is that of the vector from start to end in degrees, with y growing downward: (100,
// 100) is 45 and (0, -100) is -90. A line to the left gives 180, not -180.
TEST(HorizontalButton, AngleOfTheDraggedLine)
{
    struct Case
    {
        CPoint from, to;
        double angle;
    };
    const Case cases[] = {
        {{100, 100}, {200, 200}, 45.0},
        {{50, 80}, {50, -20}, -90.0},
        {{10, 10}, {-90, 10}, 180.0},
        {{0, 0}, {30, 0}, 0.0},
    };
    for (const Case& c : cases) {
        HorizontalHost h;
        h.Drag(c.from, c.to);
        EXPECT_NEAR(h.button.m_angle, c.angle, 1e-9);
        // m_start is kept in screen coordinates, so the client point is converted before the
        // comparison.
        POINT start = c.from;
        h.button.ClientToScreen(&start);
        EXPECT_EQ(h.button.m_start.x, start.x);
        EXPECT_EQ(h.button.m_start.y, start.y);
        ASSERT_EQ(h.parent.commands.size(), 1u);
        EXPECT_EQ(h.parent.commands[0].id, 303u);
        EXPECT_EQ(h.parent.commands[0].from, h.button.GetSafeHwnd());
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
    }
}

// Cancelling ends the drag and the capture as a release does, but sends no command.
TEST(HorizontalButton, CancelDuringTheDragDoesNotNotify)
{
    HorizontalHost h;
    Click(h.button, 5, 5);
    h.button.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(0, 0));
    h.button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(40, 40));
    h.button.SendMessage(WM_CANCELMODE, 0, 0);
    EXPECT_TRUE(h.parent.commands.empty());
    EXPECT_EQ(h.button.m_dragging, 0);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

// ---- The service buttons' pictures and cursors -----------------------------------

// Each member of the family shows its own picture, greyed when disabled, and
// once armed its own cursor: the program's pictures and cursors, never the
// system's cross.
TEST(ServiceButtons, ShowTheirPicturesAndArmTheirOwnCursors)
{
    struct SCase
    {
        const char* name;
        std::function<CServiceButton*()> make;
        unsigned picture, disabledPicture;
        int32_t cursor;
    };
    const SCase cases[] = {
        {"colour picker", [] { return new CColorPickerButton; }, 416, 415, 161},
        {"straightening", [] { return new CHorizontalButton; }, 421, 420, 422},
    };
    for (const SCase& c : cases) {
        Host h;
        // The button belongs to this pointer and, declared after h, is destroyed before its
        // parent.
        std::unique_ptr<CServiceButton> button(c.make());
        button->Create("", WS_CHILD | WS_VISIBLE, CRect(20, 20, 44, 44), &h.parent, 402);
        for (const bool enabled : {true, false}) {
            button->EnableWindow(enabled);
            button->Invalidate(FALSE);
            button->UpdateWindow();
            const unsigned id = enabled ? c.picture : c.disabledPicture;
            const QImage picture = ProgramPicture(id);
            ASSERT_FALSE(picture.isNull()) << c.name << ": picture " << id << " is not in the program";
            EXPECT_TRUE(ImageHoldsPicture(button->GetSurface(), picture)) << c.name << " shows no picture " << id;
        }
        // The loop above ends with the button disabled, and it must take the click to arm.
        button->EnableWindow(TRUE);
        Click(*button, 5, 5);
        ASSERT_EQ(button->m_armed, 1) << c.name;
        button->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(button->GetSafeHwnd()),
                            MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        // Checked first: if the cursor did not load, the comparison below could pass with null on
        // both sides.
        EXPECT_NE(LoadProgramCursor(c.cursor), nullptr) << c.name << ": cursor " << c.cursor << " is not in the program";
        EXPECT_EQ(GetCursor(), LoadProgramCursor(c.cursor)) << c.name;
        EXPECT_NE(GetCursorId(GetCursor()), IDC_CROSS) << c.name;
        button->SendMessage(WM_CANCELMODE, 0, 0);
    }
}

// ---- CColorPickerButton ----------------------------------------------------------

struct PickerHost : Host
{
    // The picker is linked to the colour button, not to the parent: what it picks goes to colors,
    // and the command the parent gets carries that button's id 401, not the picker's 402.
    PickerHost()
    {
        colors.Create("", WS_CHILD | WS_VISIBLE, CRect(100, 20, 140, 44), &parent, 401);
        colors.SetColor(RGB(1, 2, 3));
        picker.Create("", WS_CHILD | WS_VISIBLE, CRect(20, 20, 44, 44), &parent, 402);
        picker.SetColorSource(&colors);
    }
    // Declared before picker and so destroyed after it, which keeps the linked button alive as
    // long as the picker.
    CKitColorButton colors;
    CColorPickerButton picker;
};

// An armed picker that is cancelled still leads to one command from the colour button, though the
// colour is unchanged. Cancelling an idle picker, tested below, sends none.
TEST(ColorPickerButton, CancelBeforeTheDragKeepsTheColour)
{
    PickerHost h;
    Click(h.picker, 5, 5);
    EXPECT_EQ(h.picker.m_armed, 1);
    EXPECT_TRUE(h.parent.commands.empty());
    h.picker.SendMessage(WM_CANCELMODE, 0, 0);
    EXPECT_EQ(h.colors.GetColor(), RGB(1, 2, 3));
    ASSERT_EQ(h.parent.commands.size(), 1u);
    EXPECT_EQ(h.parent.commands[0].id, 401u);
    EXPECT_EQ(h.parent.commands[0].from, h.colors.GetSafeHwnd());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST(ColorPickerButton, DragPicksTheColourUnderTheMouse)
{
    PickerHost h;
    // A window of a known colour to pick from.
    CWnd swatch;
    swatch.Create("", "", WS_CHILD | WS_VISIBLE, CRect(200, 100, 260, 160), &h.parent, 403);
    {
        CClientDC dc(&swatch);
        dc.FillSolidRect(0, 0, 60, 60, RGB(200, 40, 90));
    }
    // The centre of the swatch goes from parent to screen to picker coordinates, since mouse
    // messages count from the picker: (230, 130) in the parent is (210, 110) from a picker at (20,
    // 20).
    CRect inParent(200, 100, 260, 160);
    h.parent.ClientToScreen(&inParent);
    POINT target{inParent.left + 30, inParent.top + 30};
    h.picker.ScreenToClient(&target);

    Click(h.picker, 5, 5);
    // The press alone already picks. The parent hears of it on release, so it gets one command per
    // drag and not one per colour.
    h.picker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(target.x, target.y));
    EXPECT_EQ(h.colors.GetColor(), RGB(200, 40, 90)); // live feedback
    EXPECT_TRUE(h.parent.commands.empty());
    h.picker.SendMessage(WM_LBUTTONUP, 0, At(target.x, target.y));
    EXPECT_EQ(h.picker.m_pickedColor, RGB(200, 40, 90));
    ASSERT_EQ(h.parent.commands.size(), 1u);
    EXPECT_EQ(h.parent.commands[0].id, 401u);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

// The press picks a pixel of the picker itself, so the colour has changed when the mode is
// cancelled; the start colour comes back and the parent is still told once.
TEST(ColorPickerButton, CancelDuringTheDragRestoresTheStartColour)
{
    PickerHost h;
    Click(h.picker, 5, 5);
    h.picker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5)); // over the picker itself
    EXPECT_NE(h.colors.GetColor(), RGB(1, 2, 3));
    h.picker.SendMessage(WM_CANCELMODE, 0, 0);
    EXPECT_EQ(h.colors.GetColor(), RGB(1, 2, 3));
    EXPECT_EQ(h.parent.commands.size(), 1u);
}

// The colour at linking, (1, 2, 3), and the later (9, 9, 9) differ, so a cancel that restored a
// remembered colour without a running pick would show.
TEST(ColorPickerButton, CancelWhileIdleKeepsALaterColour)
{
    PickerHost h;
    h.colors.SetColor(RGB(9, 9, 9)); // chosen on the colour button since linking
    h.picker.SendMessage(WM_CANCELMODE, 0, 0);
    EXPECT_EQ(h.colors.GetColor(), RGB(9, 9, 9));
    EXPECT_TRUE(h.parent.commands.empty());
}

// With no linked colour button the drag still runs and gives the capture back.
TEST(ColorPickerButton, WithoutColourButtonNothingIsSent)
{
    Host h;
    CColorPickerButton picker;
    picker.Create("", WS_CHILD | WS_VISIBLE, CRect(20, 20, 44, 44), &h.parent, 402);
    Click(picker, 5, 5);
    picker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(5, 5));
    picker.SendMessage(WM_LBUTTONUP, 0, At(5, 5));
    EXPECT_TRUE(h.parent.commands.empty());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

// ---- CKitColorButton -------------------------------------------------------------

struct KitHost : Host
{
    KitHost()
    {
        colors.Create("", WS_CHILD | WS_VISIBLE, CRect(100, 20, 160, 44), &parent, 401);
        colors.SetColor(RGB(1, 2, 3));
    }
    // Opens the palette with a click on the button.
    CKitColorPopup* Open()
    {
        // GetPalette is null when the click opened nothing, as with a disabled button. An open
        // palette is painted at once, because tests read its surface.
        Click(colors, 10, 10);
        CKitColorPopup* palette = colors.GetPalette();
        if (palette) {
            palette->Invalidate(FALSE);
            palette->UpdateWindow();
        }
        return palette;
    }
    static CPoint Centre(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
    CKitColorButton colors;
};

// Each palette entry shows its colour and, clicked, becomes the button's
// colour and is told to the parent once; the palette closes.
TEST(KitColorButton, PaletteEntryChosenByClick)
{
    const auto& palette = KitColorPalette();
    for (const int entry : {0, 9, 27, 39})
    {
        SCOPED_TRACE(entry);
        KitHost h;
        CKitColorPopup* popup = h.Open();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->IsWindowVisible());
        EXPECT_EQ(CWnd::GetCapture(), popup);
        EXPECT_TRUE(h.parent.commands.empty());
        // Below the button, left edges together.
        EXPECT_EQ(popup->GetWindowRect().top, h.colors.GetWindowRect().bottom);
        EXPECT_EQ(popup->GetWindowRect().left, h.colors.GetWindowRect().left);
        // Taken while the palette is open; after the release below it is closed and popup is no
        // longer used.
        const CPoint at = KitHost::Centre(popup->EntryRect(entry));
        EXPECT_EQ(popup->EntryAt(at), entry);
        // The mask drops the alpha byte, and the channels are put together in Qt's order, red
        // highest.
        EXPECT_EQ(popup->GetSurface().pixel(at.x, at.y) & 0xFFFFFFu,
                  uint32_t(GetRValue(palette[size_t(entry)])) << 16 |
                      uint32_t(GetGValue(palette[size_t(entry)])) << 8 | GetBValue(palette[size_t(entry)]));
        popup->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(at.x, at.y));
        popup->SendMessage(WM_LBUTTONUP, 0, At(at.x, at.y));
        EXPECT_EQ(h.colors.GetColor(), palette[size_t(entry)]);
        ASSERT_EQ(h.parent.commands.size(), 1u);
        EXPECT_EQ(h.parent.commands[0].id, 401u);
        EXPECT_EQ(h.parent.commands[0].code, UINT(COwnerDrawButton::BN_CLICKED));
        EXPECT_EQ(h.parent.commands[0].from, h.colors.GetSafeHwnd());
        EXPECT_EQ(h.colors.GetPalette(), nullptr);
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
    }
}

// A press outside the palette, Escape or a cancelled mode close it and
// change nothing.
TEST(KitColorButton, PaletteClosedWithoutChoice)
{
    KitHost h;
    for (int way = 0; way < 3; ++way)
    {
        SCOPED_TRACE(way);
        CKitColorPopup* popup = h.Open();
        ASSERT_NE(popup, nullptr);
        if (way == 0)
            popup->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(-20, 300));
        else if (way == 1)
            popup->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        else
            popup->SendMessage(WM_CANCELMODE, 0, 0);
        EXPECT_EQ(h.colors.GetPalette(), nullptr);
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        EXPECT_EQ(h.colors.GetColor(), RGB(1, 2, 3));
        EXPECT_TRUE(h.parent.commands.empty());
    }
    // A disabled button opens nothing.
    h.colors.EnableWindow(FALSE);
    EXPECT_EQ(h.Open(), nullptr);
}

// "Other..." opens the colour dialog from the button's colour: its choice
// is set and told once, its Cancel changes nothing. Without the entry the
// palette has no such place.
TEST(KitColorButton, OtherEntryRunsTheColourDialog)
{
    KitHost h;
    KitHost plain;
    CKitColorPopup* without = plain.Open();
    ASSERT_NE(without, nullptr);
    // EntryRect gives a place for the entry even when it is off; EntryAt does not find it there,
    // and the window ends above its lower edge.
    const CRect otherPlace = without->EntryRect(CKitColorButton::kOtherEntry);
    EXPECT_EQ(without->EntryAt(KitHost::Centre(otherPlace)), -1);
    EXPECT_LT(without->GetClientRect().bottom, otherPlace.bottom);
    // Closes this palette, which holds the capture, before the other host opens its own.
    plain.colors.ClosePalette();

    h.colors.EnableOtherButton("Other...");
    std::vector<COLORREF> shown;
    bool accept = true;
    // Stands in for the dialog. It writes a colour even when it returns false, so the cancelled
    // round shows that the return value decides.
    SetColorDialogHook([&](COLORREF initial, COLORREF& chosen) {
        shown.push_back(initial);
        chosen = RGB(12, 34, 56);
        return accept;
    });
    // Cancel comes first, so the second round must start from (1, 2, 3) again; in the other order
    // it would start from the chosen colour.
    for (const bool ok : {false, true})
    {
        SCOPED_TRACE(ok);
        accept = ok;
        CKitColorPopup* popup = h.Open();
        ASSERT_NE(popup, nullptr);
        const CRect other = popup->EntryRect(CKitColorButton::kOtherEntry);
        EXPECT_TRUE(popup->GetClientRect().PtInRect(KitHost::Centre(other)));
        const CPoint at = KitHost::Centre(other);
        EXPECT_EQ(popup->EntryAt(at), CKitColorButton::kOtherEntry);
        // A release on its own picks the entry, with no press before it.
        popup->SendMessage(WM_LBUTTONUP, 0, At(at.x, at.y));
        EXPECT_EQ(h.colors.GetPalette(), nullptr);
    }
    // The hook refers to local variables and must be gone before they are.
    SetColorDialogHook(nullptr);
    EXPECT_EQ(shown, (std::vector<COLORREF>{RGB(1, 2, 3), RGB(1, 2, 3)}));
    EXPECT_EQ(h.colors.GetColor(), RGB(12, 34, 56));
    ASSERT_EQ(h.parent.commands.size(), 1u);
    EXPECT_EQ(h.parent.commands[0].id, 401u);
}

// ---- CMyCheckBox -----------------------------------------------------------------

struct BoxHost : Host
{
    explicit BoxHost(DWORD type = COwnerDrawButton::BS_AUTOCHECKBOX)
    {
        box.Create("Grid", WS_CHILD | WS_VISIBLE | type, CRect(10, 60, 110, 76), &parent, 501);
    }
    CMyCheckBox box;
};

// x = 40 is past the 13-pixel box picture, so the label takes clicks too.
TEST(MyCheckBox, ClickTogglesAndNotifies)
{
    BoxHost h;
    EXPECT_EQ(h.box.m_autoToggle, 1);
    EXPECT_EQ(h.box.GetStyle() & COwnerDrawButton::BS_TYPEMASK, COwnerDrawButton::BS_OWNERDRAW);
    Click(h.box, 40, 5);
    EXPECT_EQ(h.box.SendMessage(COwnerDrawButton::BM_GETCHECK, 0, 0), 1);
    ASSERT_EQ(h.parent.commands.size(), 1u);
    EXPECT_EQ(h.parent.commands[0].id, 501u);
    EXPECT_EQ(h.parent.commands[0].from, h.box.GetSafeHwnd());
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // Released outside: nothing.
    h.box.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(40, 5));
    h.box.SendMessage(WM_LBUTTONUP, 0, At(400, 5));
    EXPECT_EQ(h.box.m_checked, 1);
    EXPECT_EQ(h.parent.commands.size(), 1u);
    EXPECT_EQ(h.box.m_pressed, 0);
}

// Without auto-toggle the command still goes out, and the check stays as it was.
TEST(MyCheckBox, PlainCheckBoxDoesNotToggle)
{
    BoxHost h(COwnerDrawButton::BS_CHECKBOX);
    EXPECT_EQ(h.box.m_autoToggle, 0);
    Click(h.box, 4, 4);
    EXPECT_EQ(h.box.m_checked, 0);
    EXPECT_EQ(h.parent.commands.size(), 1u);
}

TEST(MyCheckBox, DrawsTheStripCellOfTheState)
{
    BoxHost h;
    const QImage strip = ImageFromBitmap(CMyCheckBox::CheckStrip());
    ASSERT_EQ(strip.width(), 26);
    ASSERT_EQ(strip.height(), 26);
    // The strip holds 2 by 2 cells of 13 pixels: unchecked and checked across, enabled and
    // disabled down. The alpha byte is masked out of the comparison.
    auto matches = [&](int col, int row) {
        h.box.Invalidate(FALSE);
        h.box.UpdateWindow();
        const QImage& s = h.box.GetSurface();
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x)
                if ((s.pixel(x, y) & 0xFFFFFF) != (strip.pixel(col * 13 + x, row * 13 + y) & 0xFFFFFF))
                    return false;
        return true;
    };
    EXPECT_TRUE(matches(0, 0));
    // Shows that the cells differ, without which the other matches would say little.
    EXPECT_FALSE(matches(1, 0));
    h.box.SendMessage(COwnerDrawButton::BM_SETCHECK, 1, 0);
    EXPECT_TRUE(matches(1, 0));
    h.box.EnableWindow(FALSE);
    EXPECT_TRUE(matches(1, 1));
    // An indeterminate value draws as checked.
    h.box.SendMessage(COwnerDrawButton::BM_SETCHECK, 2, 0);
    EXPECT_TRUE(matches(1, 1));
}

// ---- CBevelButton ----------------------------------------------------------------

// Answers a fixed choice in place of showing the menu.
class ChoosingBevel : public CBevelButton
{
public:
    // The id returned is the choice; 0 means that the menu was dismissed.
    UINT TrackDropDownMenu(int x, int y) override
    {
        tracked.push_back(CPoint(x, y));
        return choice;
    }
    std::vector<CPoint> tracked;
    UINT choice = 0;
};

void FillItems(CBevelButton& b, int count)
{
    for (int i = 0; i < count; ++i)
        b.AppendMenuA(CBevelButton::MF_STRING, UINT_PTR(1000 + i), ("item " + std::to_string(i)).c_str());
}

// With positions 1 and 3 hidden, 0, 2, 4 and 5 are left, so index 2 means position 4.
// SetCurrentMenuItem takes an index, but GetCurrentMenuItem returns a position. An index out of
// range is clamped when setting, 100 to the last position 5 and -5 to 0, while GetMenuItemText
// gives an empty string for it.
TEST(BevelButton, IndexesSkipHiddenPositions)
{
    CBevelButton b;
    b.LoadDropDownMenu(0);
    FillItems(b, 6);
    b.m_hiddenPositions = {1, 3};
    struct Case
    {
        int32_t index;
        int32_t position;
    };
    const Case cases[] = {{0, 0}, {1, 2}, {2, 4}, {3, 5}, {-1, 0}, {-5, 0}, {4, 5}, {100, 5}};
    for (const Case& c : cases) {
        b.SetCurrentMenuItem(c.index);
        EXPECT_EQ(b.GetCurrentMenuItem(), c.position) << c.index;
    }
    std::string text;
    b.GetMenuItemText(2, text);
    EXPECT_EQ(text, "item 4");
    b.GetMenuItemText(4, text);
    EXPECT_EQ(text, "");
    b.GetMenuItemText(-3, text);
    EXPECT_EQ(text, "");
    b.SetCurrentMenuItem(2);
    b.GetCurrentMenuItemText(text);
    EXPECT_EQ(text, "item 4");
}

TEST(BevelButton, EmptyMenuHasNoCurrentText)
{
    CBevelButton b;
    b.LoadDropDownMenu(0);
    b.SetCurrentMenuItem(3);
    // Starts non-empty, so the empty result must have been written.
    std::string text = "x";
    b.GetCurrentMenuItemText(text);
    EXPECT_EQ(text, "");
    b.GetMenuItemText(0, text);
    EXPECT_EQ(text, "");
}

TEST(BevelButton, LoadsTheFirstPopupOnceAndClears)
{
    // The first value of a row is its level: 0 starts a popup, 1 is an item in it and -1 ends the
    // list; the item without text becomes a separator. Loading takes the three rows under "Zoom"
    // and leaves out the second popup.
    static const MENUITEMDEF kMenu[] = {
        {0, 0, "Zoom"}, {1, 41, "100%"}, {1, 0, nullptr}, {1, 42, "200%"},
        {0, 0, "Other"}, {1, 43, "no"},  {-1, 0, nullptr},
    };
    CContextMenuManager::RegisterMenuResource(64017, kMenu);
    CBevelButton b;
    EXPECT_EQ(b.LoadDropDownMenu(64017), 1);
    ASSERT_EQ(b.GetMenuItemCount(), 3);
    EXPECT_EQ(b.GetMenuItems()[0].id, 41u);
    EXPECT_EQ(b.GetMenuItems()[1].flags, CBevelButton::MF_SEPARATOR);
    EXPECT_EQ(b.GetMenuItems()[2].text, "200%");
    // A second load keeps the menu it has.
    EXPECT_EQ(b.LoadDropDownMenu(0), 1);
    EXPECT_EQ(b.GetMenuItemCount(), 3);
    b.ClearMenu();
    EXPECT_EQ(b.GetMenuItemCount(), 0);
}

TEST(BevelButton, ClickDropsTheMenuAndSendsTheChoiceToTheParent)
{
    Host h;
    ChoosingBevel b;
    b.Create("Zoom", WS_CHILD | WS_VISIBLE, CRect(30, 100, 110, 121), &h.parent, 601);
    // The button has a menu once its window is created, without a call to LoadDropDownMenu here.
    EXPECT_TRUE(b.HasMenu());
    FillItems(b, 3);
    b.choice = 1001;
    Click(b, 10, 10);
    ASSERT_EQ(b.tracked.size(), 1u);
    const CRect r = b.GetWindowRect();
    EXPECT_EQ(b.tracked[0].x, r.left);
    // The menu drops at the left edge, half way down. The edges are halved separately, which
    // matters when both are odd: 141 and 161 give 70 + 80 = 150, not 151.
    EXPECT_EQ(b.tracked[0].y, r.bottom / 2 + r.top / 2);
    ASSERT_EQ(h.parent.commands.size(), 1u);
    // The command carries the id of the menu item, not the button's 601.
    EXPECT_EQ(h.parent.commands[0].id, 1001u);
    // Dismissed, or released outside: nothing is sent.
    b.choice = 0;
    Click(b, 10, 10);
    b.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(10, 10));
    b.SendMessage(WM_LBUTTONUP, 0, At(300, 10));
    // Two, not three: the dismissed menu was opened, the release outside opened none.
    EXPECT_EQ(b.tracked.size(), 2u);
    EXPECT_EQ(h.parent.commands.size(), 1u);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

// ---- Binding to a dialog's controls ------------------------------------------------

class RecordingDialog : public CDialog
{
public:
    RecordingDialog() : CDialog(64019) {}
    bool OnCommand(UINT id) override
    {
        ids.push_back(id);
        return true;
    }
    std::vector<UINT> ids;
};

TEST(ButtonBinding, TakesTheControlsPlace)
{
    TestApp();
    // The template has to be registered, under the number that RecordingDialog passes to CDialog,
    // before Create can use it.
    RegisterDialogTemplate({64019, "Panel", 120, 60,
                            {{DlgItemKind::CheckBox, 701, "Fill", 10, 10, 40, 12, 0},
                             {DlgItemKind::Button, 702, "Go", 60, 10, 40, 14, DI_DISABLED}}});
    RecordingDialog dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    QWidget* placeholder = dlg.GetDlgItemWidget(701);
    ASSERT_NE(placeholder, nullptr);
    // Read before the placeholder is replaced and hidden, to compare with the new control.
    const QSize size = placeholder->size();
    CCheckButton check;
    ASSERT_TRUE(check.SubclassDlgItem(701, &dlg));
    EXPECT_EQ(check.GetDlgCtrlID(), 701);
    EXPECT_EQ(check.m_autoToggle, 1);
    EXPECT_EQ(check.GetClientRect().Width(), size.width());
    EXPECT_EQ(check.GetClientRect().Height(), size.height());
    EXPECT_TRUE(placeholder->isHidden());
    Click(check, 3, 3);
    EXPECT_EQ(check.GetCheck(), 1);
    ASSERT_EQ(dlg.ids.size(), 1u);
    EXPECT_EQ(dlg.ids[0], 701u);

    CServiceButton service;
    ASSERT_TRUE(service.SubclassDlgItem(702, &dlg));
    // The disabled flag and the text of the template entry carry over to the control.
    EXPECT_FALSE(service.IsWindowEnabled());
    EXPECT_EQ(service.GetWindowText(), "Go");
    EXPECT_EQ(service.GetStyle() & COwnerDrawButton::BS_TYPEMASK, COwnerDrawButton::BS_OWNERDRAW);
    // The template has no control 799, so there is nothing to bind.
    EXPECT_FALSE(CCheckButton().SubclassDlgItem(799, &dlg));
    check.DestroyWindow();
    service.DestroyWindow();
    dlg.DestroyWindow();
}

} // namespace
