// Drags whose last motion falls short of the release: the cell chart, its
// drag to another window, the list header, the buttons, the numeric edit's
// bar and popup and the slider each end where the button is let go, as the
// same drag with motions all the way does.
#include <QCoreApplication>
#include <QMouseEvent>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/CWinApp.h"
#include "tests/common/DragGesture.h"
#include "tests/ui/FontCellChartTestSupport.h"
#include "ui/controls/CCheckButton.h"
#include "ui/controls/CHeaderCtrlEx.h"
#include "ui/controls/CListCtrlEx.h"
#include "ui/controls/CNumericEdit.h"
#include "ui/controls/CServiceButton.h"
#include "ui/controls/CZipSliderCtl.h"

using namespace chart_test;
using namespace draggesture;

namespace
{
// The event goes through Qt's own dispatch, not through SendMessage. Qt tells the button that
// changed from the buttons still held: a press names the left button in both, a motion names none
// but holds the left, and a release names the left with none held. sendEvent delivers before it
// returns, so the event can live on the stack.
void QtMouse(QWidget* w, QEvent::Type type, CPoint p)
{
    const QPointF local(p.x, p.y);
    QMouseEvent event(type, local, w->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

// A chart whose selected cells can be dragged out.
class DraggingChart : public TestChart
{
public:
    // Answers for whichever cell is asked about, with the one kind that DropTarget accepts.
    int GetDragKind(int, int) override { return kDragKindGlyphs; }
};

// Another window that takes dragged glyphs and counts the drops.
class DropTarget : public CWnd
{
public:
    // The query carries the drag's kind in wParam, and an answer of 0 refuses it. A drop is
    // counted and answered here, so it does not reach CWnd.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_DRAG_QUERY)
            return int(wParam) == kDragKindGlyphs ? DRAG_ACCEPT : 0;
        if (message == WM_DRAG_DROP)
        {
            ++drops;
            return 1;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int drops = 0;
};

// A parent that counts the buttons' WM_COMMANDs.
class CountingParent : public CWnd
{
public:
    // Counts the command, then still passes it on, so the default handling is unchanged.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND)
            ++commands;
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int commands = 0;
};

class DragRelease : public ChartFixture
{
protected:
    // A CWinApp is made only when none is current, so one that already exists in the process is
    // kept. Either way the profile path is pointed into the temporary folder before a test creates
    // its lists.
    void SetUp() override
    {
        ChartFixture::SetUp();
        if (!CWinApp::Current())
            mApp = std::make_unique<CWinApp>("drag-release-test");
        AfxGetApp()->SetProfilePath(mFolder.Path() / "profile.txt");
        mHost.CreateEx(0, "", "", WS_OVERLAPPED, CRect(0, 0, 400, 300), nullptr, 0);
        mHost.ShowWindow(SW_SHOW);
    }
    // A gesture may leave the mouse captured. The capture is released while the windows still
    // exist, and the base class cleans up last.
    void TearDown() override
    {
        CloseChart();
        if (CWnd::GetCapture())
            ReleaseCapture();
        mHost.DestroyWindow();
        ChartFixture::TearDown();
    }

    TempFolder mFolder;
    // Stays null when another CWinApp was already current. Declared after mFolder, so it is
    // destroyed before the folder that holds its profile.
    std::unique_ptr<CWinApp> mApp;
    CountingParent mHost;
};
} // namespace

// Each case builds its control anew, replays one gesture on it and returns the outcome as text, so
// the outcomes of different gestures can be compared as strings.
TEST_F(DragRelease, DragsEndWhereTheButtonIsLetGo)
{
    const SCase cases[] = {
        {"cell chart's range",
         [&](int gesture) {
             // The chart belongs to the fixture, so the one left by the previous gesture has to go
             // first.
             CloseChart();
             Open(20);
             // Pressed on cell 2, last motion on cell 5, let go on cell 11: a range that ignored
             // the release point would stop at 5.
             Send(Chart(), gesture, Centre(2), Centre(5), Centre(11));
             std::string cells;
             for (int32_t k : Selected())
                 cells += std::to_string(k) + " ";
             return cells + "current " + std::to_string(Chart().GetCurrentCell());
         }},
        {"cells dragged to another window",
         [&](int gesture) {
             CloseChart();
             // Put in place before Open, so that the chart opened is one whose cells can be
             // dragged out.
             mChart = std::make_unique<DraggingChart>();
             Open(20);
             DropTarget target;
             // The target spans x from 4 * kCell + 30 to + 40 and y from 0 to 40, so the release
             // at 4 * kCell + 35, 10 falls inside it.
             target.Create("", "", WS_CHILD | WS_VISIBLE, CRect(4 * kCell + 30, 0, 4 * kCell + 40, 40),
                           mParent.get(), 9);
             mScreen.windows = {mChart.get(), &target};
             // Selects cells 3 to 5, so that the press on cell 4 lands on a selected cell and can
             // start a drag.
             Click(3);
             Click(5, MK_SHIFT);
             // The drag begins on the chart; the release is over the other window.
             Send(Chart(), gesture, Centre(4), Centre(4) + CSize(3, 0), CPoint(4 * kCell + 35, 10));
             // The target is a local about to be destroyed, so the list must stop pointing at it.
             mScreen.windows = {mChart.get()};
             return std::to_string(target.drops);
         }},
        {"list header's column",
         [&](int gesture) {
             CListCtrlEx list("DragReleaseTest");
             list.Create(LVS_REPORT | WS_VISIBLE, CRect(0, 0, 300, 200), &mHost, 1);
             // Columns 40 wide put column 0 at x 0 to 39 and column 3 at 120 to 159, where the
             // release at 150 falls.
             for (int c = 0; c < 4; ++c)
                 list.InsertColumn(c, "Column " + std::to_string(c), LVCFMT_LEFT, 40);
             // Column 0 pressed, moved within the threshold, let go over column 3.
             Send(list.GetHeaderCtrlEx(), gesture, {20, 5}, {22, 5}, {150, 5});
             std::string order;
             for (int c : list.GetHeaderCtrlEx().GetOrder())
                 order += std::to_string(c);
             return order;
         }},
        {"check button let go outside",
         [&](int gesture) {
             CCheckButton button;
             // The button is 32 by 24, so the release at x -4 is just left of it.
             button.Create("", WS_CHILD | WS_VISIBLE | COwnerDrawButton::BS_AUTOCHECKBOX, CRect(10, 10, 42, 34),
                           &mHost, 301);
             // The parent is shared by all gestures and cases, so the count starts again each
             // time.
             mHost.commands = 0;
             Send(button, gesture, {5, 5}, {6, 6}, {-4, 6});
             return std::to_string(button.GetCheck()) + " " + std::to_string(mHost.commands);
         }},
        {"service button let go outside",
         [&](int gesture) {
             CServiceButton button;
             button.Create("", WS_CHILD | WS_VISIBLE | COwnerDrawButton::BS_DEFPUSHBUTTON, CRect(20, 20, 44, 44),
                           &mHost, 302);
             Send(button, gesture, {5, 5}, {6, 6}, {60, 5});
             // Read before the capture is released below, so that the digits show what the gesture
             // itself left behind.
             const std::string state = std::to_string(button.m_armed) + std::to_string(button.m_captured);
             if (CWnd::GetCapture())
                 ReleaseCapture();
             return state;
         }},
        {"numeric edit's bar",
         [&](int gesture) {
             CNumericEdit edit;
             edit.Create(NES_BAR | WS_VISIBLE, CRect(10, 10, 210, 34), &mHost);
             edit.SetRange(0, 100);
             const CRect bar = edit.GetBarRect();
             const int y = bar.top + 1;
             // The motion stops 60 pixels into the bar and the release is at 150, so a value taken
             // from the last motion would come out different.
             Send(edit, gesture, {bar.left + 40, y}, {bar.left + 60, y}, {bar.left + 150, y});
             return std::to_string(edit.GetValue());
         }},
        {"numeric edit's popup",
         [&](int gesture) {
             CNumericEdit edit;
             edit.Create(NES_POPUP | WS_VISIBLE, CRect(10, 10, 210, 34), &mHost);
             edit.SetRange(10, 60);
             // 35 is neither of the values dragged to, 40 and 55, so an edit the popup never
             // changed can be told apart.
             edit.SetValue(35);
             // The popup opens at the press on the edit's button; the
             // button stays down over it.
             edit.ShowPopup(CPoint(300, 200));
             CMyTrackPopup* popup = edit.GetPopup();
             // The popup converts the values to positions itself, so the test does not depend on
             // its layout.
             const CPoint part(popup->ValueToX(40), 3), end(popup->ValueToX(55), 3);
             popup->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(part));
             if (gesture == kAllTheWay)
                 popup->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(end));
             // Only the short release lets go at 40. The other gestures let go at 55, with or
             // without a motion there first.
             popup->SendMessage(WM_LBUTTONUP, 0, At(gesture == kShortRelease ? part : end));
             return std::to_string(edit.GetValue());
         }},
        {"slider's thumb",
         [&](int gesture) {
             CZipSliderCtl slider;
             slider.Create(WS_VISIBLE, CRect(0, 0, 127, 20), &mHost, 7);
             slider.SetRange(0, 100, TRUE);
             slider.SetPos(50);
             QWidget* w = slider.GetSafeHwnd();
             // Position 50 of 0 to 100 is the middle, and x 63 is the centre pixel of a control
             // 127 wide.
             QtMouse(w, QEvent::MouseButtonPress, {63, 10});
             QtMouse(w, QEvent::MouseMove, {70, 10});
             if (gesture == kAllTheWay)
                 QtMouse(w, QEvent::MouseMove, {110, 10});
             QtMouse(w, QEvent::MouseButtonRelease, gesture == kShortRelease ? CPoint(70, 10) : CPoint(110, 10));
             return std::to_string(slider.GetPos());
         }},
    };
    for (const SCase& c : cases)
        ExpectEndsWhereLetGo(c);
}

// A release inside the threshold stays a click: the chart's pressed
// selected cell becomes the only one, the header's column is clicked and
// keeps its place.
TEST_F(DragRelease, AReleaseInsideTheThresholdStaysAClick)
{
    mChart = std::make_unique<DraggingChart>();
    Open(20);
    Click(3);
    Click(5, MK_SHIFT);
    Press(Centre(4));
    // Two pixels on each axis, still on cell 4.
    Release(Centre(4) + CSize(2, 2));
    EXPECT_FALSE(Chart().IsDragging());
    EXPECT_EQ(Selected(), std::vector<int32_t>{4});

    CListCtrlEx list("DragReleaseTest");
    list.Create(LVS_REPORT | WS_VISIBLE, CRect(0, 0, 300, 200), &mHost, 1);
    for (int c = 0; c < 4; ++c)
        list.InsertColumn(c, "Column " + std::to_string(c), LVCFMT_LEFT, 40);
    // The order is taken from the header itself and compared after the click, not written out
    // here.
    const std::vector<int> order = list.GetHeaderCtrlEx().GetOrder();
    list.GetHeaderCtrlEx().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At({20, 5}));
    list.GetHeaderCtrlEx().SendMessage(WM_LBUTTONUP, 0, At({23, 5}));
    EXPECT_EQ(list.GetHeaderCtrlEx().GetOrder(), order);
}
