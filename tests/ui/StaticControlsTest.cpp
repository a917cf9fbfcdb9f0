// The static controls of the kit: the link label, the percentage bar and
// the window that paints nothing.
#include <gtest/gtest.h>

#include <QLabel>

#include "core/AppServices.h"
#include "platform/GDI.h"
#include "tests/common/WindowTestSupport.h"
#include "ui/controls/CStaticEx.h"

namespace {

class StaticHost : public CWnd
{
public:
    int messages = 0;
    LRESULT OnPing(WPARAM w, LPARAM l)
    {
        ++messages;
        return LRESULT(w + l);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(StaticHost, CWnd)
ON_MESSAGE(WM_USER + 7, OnPing)
END_MESSAGE_MAP()

struct Fixture
{
    StaticHost host;
    Fixture()
    {
        TestApp();
        host.CreateEx(0, nullptr, "host", WS_OVERLAPPED, CRect(0, 0, 300, 100), nullptr, 0);
        host.ShowWindow(SW_SHOW);
    }
    ~Fixture() { host.DestroyWindow(); }
};

int BluePixelsInRow(CWnd& w, int y)
{
    w.Invalidate();
    w.UpdateWindow();
    const QImage& s = w.GetSurface();
    int blue = 0;
    for (int x = 0; x < s.width(); ++x)
        blue += (s.pixel(x, y) & 0xFFFFFF) == 0x0000FF ? 1 : 0;
    return blue;
}

TEST(StaticControls, PercentBarFillsItsShareOfTheInnerWidth)
{
    Fixture f;
    CPercent bar;
    // 101 inner pixels inside the two-pixel frame.
    ASSERT_TRUE(bar.Create("", WS_CHILD | WS_VISIBLE, CRect(0, 0, 105, 12), &f.host, 5));
    struct Case
    {
        int percent;
        int blue;
    } cases[] = {{0, 0}, {100, 101}, {50, 50}, {1, 1}};
    for (const Case& c : cases) {
        bar.m_percent = c.percent;
        EXPECT_EQ(BluePixelsInRow(bar, 6), c.blue) << c.percent;
    }
    bar.m_percent = 0;
    BluePixelsInRow(bar, 6);
    EXPECT_EQ(bar.GetSurface().pixel(50, 6) & 0xFFFFFF, 0x808080u);
}

TEST(StaticControls, LabelWithoutTargetIsOnlyColoured)
{
    Fixture f;
    CStaticEx label;
    ASSERT_TRUE(label.Create("plain", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &f.host, 6));
    label.SetTextColour(RGB(200, 0, 0));
    EXPECT_EQ(label.ShownTextColour(), RGB(200, 0, 0));
    EXPECT_EQ(label.GetSafeHwnd()->palette().color(QPalette::WindowText), QColor(200, 0, 0));
    EXPECT_EQ(label.OnClicked(), 0);
    EXPECT_EQ(label.m_visited, 0);
    EXPECT_FALSE(label.GetStyle() & SS_NOTIFY);
    label.SendMessage(WM_SETCURSOR, WPARAM(label.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursorId(GetCursor()), IDC_ARROW);
    label.m_handCursor = 1;
    label.SendMessage(WM_SETCURSOR, WPARAM(label.GetSafeHwnd()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(GetCursorId(GetCursor()), IDC_HAND);
    // The face colour paints with the system's brush, any other with the own one.
    EXPECT_EQ(label.CtlColor(nullptr, 6), GetSysColorBrush(COLOR_BTNFACE));
    label.SetBackgroundColour(RGB(1, 2, 3));
    EXPECT_NE(label.CtlColor(nullptr, 6), GetSysColorBrush(COLOR_BTNFACE));
    EXPECT_TRUE(label.GetSafeHwnd()->autoFillBackground());
}

TEST(StaticControls, LinkOpensShowsVisitedOrReportsTheFailure)
{
    Fixture f;
    RecordingServices services;
    IAppServices* previous = SetAppServices(&services);
    std::vector<std::string> opened;
    bool succeed = false;
    CStaticEx::SetOpenHook([&](const std::string& t) {
        opened.push_back(t);
        return succeed;
    });
    CWnd other;
    ASSERT_TRUE(other.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &f.host, 9));
    f.host.ShowWindow(SW_SHOW);
    CStaticEx link;
    ASSERT_TRUE(link.Create("link", WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &f.host, 7));
    link.SetTarget("https://example.org/");
    link.SetVisitedColour(RGB(0, 128, 192));
    link.m_toggleWindow = &other;
    link.m_notifyWindow = &f.host;
    link.m_notifyMessage = WM_USER + 7;
    link.m_notifyWParam = 3;
    link.m_notifyLParam = 4;
    link.CtlColor(nullptr, 6);
    EXPECT_TRUE(link.GetStyle() & SS_NOTIFY); // a link reports clicks

    EXPECT_EQ(link.OnClicked(), 7);
    EXPECT_FALSE(other.IsWindowVisible());
    ASSERT_EQ(services.texts.size(), 1u);
    EXPECT_EQ(services.texts[0], "Unable to open https://example.org/.");
    EXPECT_EQ(link.m_visited, 0);
    EXPECT_EQ(link.ShownTextColour(), link.m_textColour);

    succeed = true;
    link.OnClicked();
    EXPECT_TRUE(other.IsWindowVisible());
    EXPECT_EQ(link.m_visited, 1);
    EXPECT_EQ(link.ShownTextColour(), RGB(0, 128, 192));
    EXPECT_EQ(link.GetSafeHwnd()->palette().color(QPalette::WindowText), QColor(0, 128, 192));
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_EQ(f.host.messages, 2);

    // Copying carries the link over, not onto itself.
    CStaticEx copy;
    copy = link;
    EXPECT_EQ(copy.GetTarget(), "https://example.org/");
    EXPECT_EQ(copy.m_visited, 1);
    EXPECT_EQ(copy.m_notifyMessage, UINT(WM_USER + 7));
    ASSERT_NE(copy.m_ownFont, nullptr);
    CStaticEx::SetOpenHook(nullptr);
    SetAppServices(previous);
}

} // namespace
