// The source side of the in-process drag protocol, over windows placed on a
// pretend screen: the message sequences each target sees.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/common/WindowTestSupport.h"
#include "ui/windows/CDragWnd.h"

namespace
{
// One protocol message as a target saw it. Which of the last two fields is filled depends on the
// message; the other keeps its empty value. For a drop, point.x holds the payload instead of a
// position.
struct SRecord
{
    UINT message;
    WPARAM wParam;
    CPoint point; // for the point messages
    CWnd* source; // for the source messages
};

// A window that records the protocol messages and accepts when told to.
template <class TBase>
class TRecorder : public TBase
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Relies on the protocol's messages lying between WM_DRAG_QUERY and WM_DRAG_END.
        // Everything outside that range gets the normal handling of TBase and is not logged.
        if (message < WM_DRAG_QUERY || message > WM_DRAG_END)
            return TBase::WindowProc(message, wParam, lParam);
        SRecord r{message, wParam, {}, nullptr};
        // lParam is the address of the sender's point, so the value is copied now; the log is read
        // long after the send has returned.
        if (message == WM_DRAG_LEAVE || message == WM_DRAG_MOVE)
            r.point = *reinterpret_cast<CPoint*>(lParam);
        if (message == WM_DRAG_QUERY || message == WM_DRAG_ENTER || message == WM_DRAG_END)
            r.source = DragSourceFromParam(lParam);
        // A drop brings the payload itself in lParam, not an address, so it must not be read as a
        // point. With the source below, 77 ends up in point.x.
        if (message == WM_DRAG_DROP)
            r.point = CPoint{int32_t(lParam), 0};
        log.push_back(r);
        // Each message has its own answer, so a test can tell whose result a call passes back:
        // EndDrag gives 4242 from the drop, CancelDrag 99 from the end, OnDragTimer 7 from the
        // tick.
        switch (message)
        {
        case WM_DRAG_QUERY:
            // A target accepts only if it is switched on and the kind in wParam is the one it
            // wants. The 1 is an answer that is not DRAG_ACCEPT and so counts as a refusal.
            return accepts && int(wParam) == acceptedKind ? DRAG_ACCEPT : 1;
        case WM_DRAG_DROP:
            return 4242;
        case WM_DRAG_TICK:
            return 7;
        case WM_DRAG_END:
            return 99;
        default:
            return 0;
        }
    }
    // Reduces the log to the message numbers, so that a test can compare a whole sequence in order
    // at once.
    std::vector<UINT> Messages() const
    {
        std::vector<UINT> m;
        for (const SRecord& r : log)
            m.push_back(r.message);
        return m;
    }
    bool accepts = true;
    int acceptedKind = 1002;
    std::vector<SRecord> log;
};

using CTarget = TRecorder<CWnd>;

// A drag source that is also a recorder, because the drag can be over its own window and it then
// gets the messages like any other target. Tests set the fields before a call, and the overridden
// hooks answer from them.
class CSource : public TRecorder<CDragWnd>
{
public:
    int GetDragKind(int x, int y) override
    {
        kindAsked = CPoint{x, y};
        return kind;
    }
    int GetDragPayload() override { return 77; }
    // The 5 comes back as the result of DragMove when a step gives feedback; a step without
    // feedback returns 0.
    int OnDragFeedback(int accepted) override
    {
        feedback.push_back(accepted);
        return 5;
    }
    int WantsContinuousFeedback() override { return continuous; }
    int kind = 1002;
    int continuous = 0;
    CPoint kindAsked;
    std::vector<int> feedback;
};

// Windows at fixed places of a pretend screen.
class CFakeScreen : public CDragPlatform
{
public:
    // Construction installs this object as the platform and destruction removes it, so one fake
    // screen at a time is enough and it must outlive the drag.
    CFakeScreen() { Set(this); }
    ~CFakeScreen() override { Set(nullptr); }
    void Place(CWnd* w, CRect r) { places[w] = r; }
    CWnd* WindowFromPoint(CPoint s) override
    {
        // Left and top edges belong to a window, right and bottom do not: x = 100 is already
        // outside a window from 0 to 100. The map is ordered by address, so overlapping windows
        // would have no fixed winner; tests keep them apart.
        for (auto& [w, r] : places)
            if (s.x >= r.left && s.x < r.right && s.y >= r.top && s.y < r.bottom)
                return w;
        return nullptr;
    }
    CPoint ClientToScreen(CWnd* w, CPoint c) override
    {
        // Looking up a window that was never placed would add an entry to the map, so tests place
        // their windows first. Example: client (10, 20) in a window at left 200 and top 0 is
        // screen (210, 20).
        CRect r = places[w];
        return CPoint{c.x + r.left, c.y + r.top};
    }
    CPoint ScreenToClient(CWnd* w, CPoint s) override
    {
        CRect r = places[w];
        return CPoint{s.x - r.left, s.y - r.top};
    }
    CPoint GetCursorPos() override { return cursor; }
    void SetCapture(CWnd* w) override { captured = w; }
    void ReleaseCapture(CWnd* w) override
    {
        // Only the window that holds the capture can give it up; a release by another one changes
        // nothing.
        if (captured == w)
            captured = nullptr;
    }
    // Every call is kept, repeats included, so the length of the list shows how often the cursor
    // was set.
    void SetCursor(CWnd*, int id) override { cursors.push_back(id); }

    std::map<CWnd*, CRect> places;
    CWnd* captured = nullptr;
    CPoint cursor;
    std::vector<int> cursors;
};

// Three windows stand in a row with gaps between them. The source sits at the origin, so the
// client coordinates given to its drag methods equal screen coordinates: x = 210 is 10 pixels into
// the window a. The screen is declared first and therefore destroyed last.
class DragProtocol : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestApp();
        screen.Place(&source, CRect{0, 0, 100, 100});
        screen.Place(&a, CRect{200, 0, 300, 100});
        screen.Place(&b, CRect{400, 0, 500, 100});
    }
    CFakeScreen screen;
    CSource source;
    CTarget a, b;
};
} // namespace

TEST_F(DragProtocol, BeginQueriesTheSourceItselfAndCaptures)
{
    source.accepts = false;
    EXPECT_EQ(source.BeginDrag(10, 20), 0); // no widget: no timer, but the drag runs
    EXPECT_TRUE(source.IsDragging());
    EXPECT_EQ(source.kindAsked.x, 10);
    EXPECT_EQ(source.kindAsked.y, 20);
    ASSERT_EQ(source.Messages(), (std::vector<UINT>{WM_DRAG_QUERY}));
    EXPECT_EQ(source.log[0].wParam, 1002u);
    EXPECT_EQ(source.log[0].source, static_cast<CWnd*>(&source));
    // The source is the current target even though it refuses; being the target and accepting are
    // separate states.
    EXPECT_EQ(source.GetDragTarget(), static_cast<CWnd*>(&source));
    EXPECT_EQ(screen.captured, static_cast<CWnd*>(&source));
    EXPECT_EQ(screen.cursors, (std::vector<int>{kCursorDragRefuse}));
    EXPECT_EQ(source.feedback, (std::vector<int>{0}));
    EXPECT_EQ(source.GetFeedbackPoint().x, 10);
}

TEST_F(DragProtocol, SelfAcceptingSourceGetsEnterAndDrop)
{
    source.BeginDrag(10, 10);
    EXPECT_EQ(source.Messages(), (std::vector<UINT>{WM_DRAG_QUERY, WM_DRAG_ENTER}));
    EXPECT_EQ(screen.cursors, (std::vector<int>{kCursorDragAccept}));
    // Leaves the last move at (12, 14), so that the release at (30, 40) is a new place.
    source.DragMove(12, 14);
    source.log.clear();
    // Let go where the last move did not reach: that point is a last move.
    EXPECT_EQ(source.EndDrag(30, 40, 0), 4242);
    // The release first makes a full step (query, move) and then closes the drag. The leave and
    // the end come before the drop, so a target must not throw away on leave what it needs for the
    // drop.
    ASSERT_EQ(source.Messages(),
              (std::vector<UINT>{WM_DRAG_QUERY, WM_DRAG_MOVE, WM_DRAG_LEAVE, WM_DRAG_END, WM_DRAG_DROP}));
    EXPECT_EQ(source.log[1].point.x, 30);
    EXPECT_EQ(source.log[1].point.y, 40);
    EXPECT_EQ(source.log[2].point.x, 30);
    EXPECT_EQ(source.log[2].point.y, 40);
    EXPECT_EQ(source.log[4].wParam, 1002u);
    EXPECT_EQ(source.log[4].point.x, 77); // the payload
    EXPECT_FALSE(source.IsDragging());
    EXPECT_EQ(screen.captured, nullptr);
}

TEST_F(DragProtocol, MovesBetweenTargets)
{
    source.accepts = false;
    b.accepts = false;
    source.BeginDrag(5, 5);
    // Over A: query, enter; feedback changes once.
    EXPECT_EQ(source.DragMove(210 - 0, 10), 5);
    EXPECT_EQ(a.Messages(), (std::vector<UINT>{WM_DRAG_QUERY, WM_DRAG_ENTER}));
    EXPECT_EQ(a.log[1].source, static_cast<CWnd*>(&source));
    // Within A: one move per step, in A's client coordinates.
    EXPECT_EQ(source.DragMove(220, 30), 0);
    EXPECT_EQ(source.DragMove(230, 31), 0);
    ASSERT_EQ(a.Messages(), (std::vector<UINT>{WM_DRAG_QUERY, WM_DRAG_ENTER, WM_DRAG_QUERY, WM_DRAG_MOVE,
                                                WM_DRAG_QUERY, WM_DRAG_MOVE}));
    EXPECT_EQ(a.log[3].point.x, 20);
    EXPECT_EQ(a.log[3].point.y, 30);
    EXPECT_EQ(a.log[5].point.x, 30);
    // A to the refusing B: A gets a leave, B only queries; the refuse cursor once.
    a.log.clear();
    source.DragMove(410, 50);
    source.DragMove(420, 50);
    ASSERT_EQ(a.Messages(), (std::vector<UINT>{WM_DRAG_LEAVE}));
    // The leave carries the new position in the old target's coordinates: 410 - 200 = 210, which
    // is outside its width of 100.
    EXPECT_EQ(a.log[0].point.x, 210);
    EXPECT_EQ(a.log[0].point.y, 50);
    EXPECT_EQ(b.Messages(), (std::vector<UINT>{WM_DRAG_QUERY, WM_DRAG_QUERY}));
    // One cursor each for the start, for the accepting window and for the refusing one; the second
    // move over b adds nothing.
    EXPECT_EQ(screen.cursors, (std::vector<int>{kCursorDragRefuse, kCursorDragAccept, kCursorDragRefuse}));
    EXPECT_EQ(source.feedback, (std::vector<int>{0, 1, 0}));
    // Over no window at all, then release there: no drop.
    source.DragMove(700, 700);
    EXPECT_EQ(source.GetDragTarget(), nullptr);
    EXPECT_EQ(source.EndDrag(700, 700, 0), 0);
    // A target that refused had no enter, so it gets no leave either: its log still holds just the
    // two queries.
    EXPECT_EQ(b.Messages().size(), 2u);
}

// The drop goes to the window under the release, whatever window the last
// move was over; a release where the last move was adds no step.
TEST_F(DragProtocol, TheDropGoesWhereTheButtonIsLetGo)
{
    struct Case
    {
        const char* what;
        // Whether a move reaches the release point before the button goes up.
        bool moveToEnd;
        CPoint up;
        int dropsOnA, dropsOnB;
    };
    const Case cases[] = {
        {"moves all the way to B", true, {420, 50}, 0, 1},
        {"a move over A, the release over B", false, {420, 50}, 0, 1},
        {"released over A where the move was", false, {210, 10}, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The windows live through all the cases, so their logs are emptied to count the drops of
        // this case alone.
        a.log.clear();
        b.log.clear();
        source.accepts = false;
        source.BeginDrag(5, 5);
        source.DragMove(210, 10);
        if (c.moveToEnd)
            source.DragMove(c.up.x, c.up.y);
        // Marks where the release begins in the log, so that its messages can be compared apart
        // from those of the move.
        const size_t before = a.log.size();
        source.EndDrag(c.up.x, c.up.y, 0);
        auto drops = [](const CTarget& t) {
            int n = 0;
            for (const SRecord& r : t.log)
                n += r.message == WM_DRAG_DROP;
            return n;
        };
        EXPECT_EQ(drops(a), c.dropsOnA);
        EXPECT_EQ(drops(b), c.dropsOnB);
        const std::vector<UINT> onA = a.Messages();
        if (c.dropsOnA)
            EXPECT_EQ(std::vector<UINT>(onA.begin() + long(before), onA.end()),
                      (std::vector<UINT>{WM_DRAG_LEAVE, WM_DRAG_END, WM_DRAG_DROP}));
    }
}

// Four comes from one at the start and one for each of the three moves, although the last two stay
// over the same window with the same answer.
TEST_F(DragProtocol, ContinuousFeedbackRenewsTheCursorOnEveryStep)
{
    source.continuous = 1;
    source.BeginDrag(5, 5);
    source.DragMove(210, 10);
    source.DragMove(211, 10);
    source.DragMove(212, 10);
    EXPECT_EQ(screen.cursors.size(), 4u);
    EXPECT_EQ(source.feedback.size(), 4u);
}

TEST_F(DragProtocol, AcceptanceChangingWithoutLeavingSendsMoveNotEnter)
{
    a.accepts = false;
    source.accepts = false;
    source.BeginDrag(5, 5);
    source.DragMove(210, 10);
    a.accepts = true;
    source.DragMove(211, 10);
    // Enter belongs to the step that first reaches a window, and only if it accepts then. Here
    // that step was refused, so the later acceptance brings a move at once: a target cannot count
    // on an enter before its first move.
    EXPECT_EQ(a.Messages(), (std::vector<UINT>{WM_DRAG_QUERY, WM_DRAG_QUERY, WM_DRAG_MOVE}));
    EXPECT_TRUE(source.TargetAccepts());
}

TEST_F(DragProtocol, CancelOverAnAcceptingTargetEndsWithoutDrop)
{
    source.accepts = false;
    source.BeginDrag(5, 5);
    source.DragMove(250, 60);
    a.log.clear();
    // CancelDrag takes no point and asks the platform for the cursor. It differs from the last
    // move at (250, 60), so the leave point shows which one was used: 260 - 200 = 60 and 70.
    screen.cursor = CPoint{260, 70};
    EXPECT_EQ(source.CancelDrag(), 99); // the answer to WM_DRAG_END
    ASSERT_EQ(a.Messages(), (std::vector<UINT>{WM_DRAG_LEAVE, WM_DRAG_END}));
    // The end point is the cursor, in the target's coordinates.
    EXPECT_EQ(a.log[0].point.x, 60);
    EXPECT_EQ(a.log[0].point.y, 70);
    EXPECT_EQ(a.log[1].source, static_cast<CWnd*>(&source));
    EXPECT_FALSE(source.IsDragging());
}

TEST_F(DragProtocol, TimerTicksGoToTheAcceptingTargetOnly)
{
    source.accepts = false;
    b.accepts = false;
    source.BeginDrag(5, 5);
    // The drag is over its own refusing source here, so no tick is sent and the result is 0.
    EXPECT_EQ(source.OnDragTimer(), 0);
    source.DragMove(210, 10);
    EXPECT_EQ(source.OnDragTimer(), 7);
    EXPECT_EQ(a.Messages().back(), WM_DRAG_TICK);
    source.DragMove(410, 10);
    EXPECT_EQ(source.OnDragTimer(), 0);
    EXPECT_EQ(b.Messages(), (std::vector<UINT>{WM_DRAG_QUERY}));
}

TEST_F(DragProtocol, NoDragWithoutAKind)
{
    // A kind of 0 means there is nothing to drag: the drag stops before any message or capture.
    // The disabled source below has a valid kind and must stop just the same.
    source.kind = 0;
    EXPECT_EQ(source.BeginDrag(5, 5), 0);
    EXPECT_FALSE(source.IsDragging());
    EXPECT_TRUE(source.log.empty());
    EXPECT_EQ(screen.captured, nullptr);
    source.kind = 1002;
    source.SetDragDisabled(true);
    EXPECT_EQ(source.BeginDrag(5, 5), 0);
    EXPECT_EQ(screen.captured, nullptr);
}

TEST_F(DragProtocol, IdleOperationsSendNothingAndASecondBeginChangesNothing)
{
    EXPECT_EQ(source.DragMove(210, 10), 0);
    EXPECT_EQ(source.EndDrag(210, 10, 0), 0);
    EXPECT_EQ(source.OnDragTimer(), 0);
    EXPECT_TRUE(a.log.empty());
    EXPECT_TRUE(source.log.empty());
    source.BeginDrag(5, 5);
    source.log.clear();
    // The source would now offer another kind. The running drag keeps 1002, which shows that the
    // second call does not ask again or restart, though it still returns a nonzero value.
    source.kind = 1007;
    EXPECT_NE(source.BeginDrag(6, 6), 0);
    EXPECT_TRUE(source.log.empty());
    EXPECT_EQ(source.GetDragKindValue(), 1002);
}

TEST_F(DragProtocol, WindowsThatDoNotKnowTheProtocolRefuse)
{
    CWnd plain;
    screen.Place(&plain, CRect{600, 0, 700, 100});
    source.accepts = false;
    source.BeginDrag(5, 5);
    source.DragMove(650, 10);
    EXPECT_FALSE(source.TargetAccepts());
    // The window still becomes the target although it does not answer the query with DRAG_ACCEPT;
    // it just gets no drop, hence the 0 from EndDrag.
    EXPECT_EQ(source.GetDragTarget(), &plain);
    EXPECT_EQ(source.EndDrag(650, 10, 0), 0);
}

// With real windows: the timer runs while dragging and WM_TIMER drives the tick.
TEST(DragProtocolWindows, TimerStartsAndStops)
{
    TestApp();
    class CTimed : public CSource
    {
    public:
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            // The check of IsDragging keeps a timer message that arrives after the end from
            // counting as a tick.
            if (message == WM_TIMER && wParam == kDragTimerId && IsDragging())
                ticks.push_back(OnDragTimer());
            return CSource::WindowProc(message, wParam, lParam);
        }
        std::vector<int> ticks;
    } source;
    // The timer needs a widget behind the window. Without one BeginDrag returns 0, as in the tests
    // on the pretend screen; with one it returns the timer's id.
    source.Attach(new QWidget);
    source.GetSafeHwnd()->resize(50, 50);
    EXPECT_EQ(source.BeginDrag(1, 1), int(kDragTimerId));
    source.SendMessage(WM_TIMER, kDragTimerId, 0);
    // The drag has not left the source, which accepts its own kind, so the 7 is its own answer to
    // the tick.
    EXPECT_EQ(source.ticks, (std::vector<int>{7}));
    EXPECT_EQ(source.log.back().message, WM_DRAG_TICK);
    source.EndDrag(1, 1, 0);
    source.SendMessage(WM_TIMER, kDragTimerId, 0);
    EXPECT_EQ(source.ticks.size(), 1u);
}

// The default feedback: a 2-pixel green frame at the client edge while dragging.
namespace
{
// Paints its whole client area white, so that any green pixel must come from the drag frame.
class CPainted : public CSource
{
public:
    void OnPaint()
    {
        CPaintDC dc(this);
        CBrush white(RGB(255, 255, 255));
        CRect r = GetClientRect();
        dc.FillRect(&r, &white);
    }
    DECLARE_MESSAGE_MAP()
};
// OnPaint is reached through this map; without the entry WM_PAINT would not call it.
BEGIN_MESSAGE_MAP(CPainted, CSource)
ON_WM_PAINT()
END_MESSAGE_MAP()
} // namespace

TEST(DragProtocolWindows, GreenFrameWhileDragging)
{
    TestApp();
    CPainted source;
    ASSERT_TRUE(source.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, 40, 30), nullptr, 0));
    // Paints before the drag starts, so the inside is already white when the frame is checked.
    source.UpdateWindow();
    source.accepts = false;
    source.BeginDrag(5, 5);
    EXPECT_EQ(::GetCapture(), source.GetSafeHwnd());
    // The window is 40 by 30, so the frame covers x 0, 1, 38, 39 and y 0, 1, 28, 29; (2, 10) is
    // the first white pixel inside. The mask drops the alpha byte.
    const QImage& s = source.GetSurface();
    EXPECT_EQ(s.pixel(0, 0) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(s.pixel(1, 10) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(s.pixel(39, 29) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(s.pixel(38, 28) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(s.pixel(2, 10) & 0xFFFFFF, 0xFFFFFFu);
    source.EndDrag(5, 5, 0);
    EXPECT_EQ(::GetCapture(), nullptr);
    // The band is pending for the next paint.
    RECT pending{};
    // Ending the drag only marks the band as out of date. The WM_PAINT sent next runs OnPaint,
    // which makes those pixels white again.
    ASSERT_TRUE(source.GetUpdateRect(&pending));
    source.SendMessage(WM_PAINT, 0, 0);
    EXPECT_EQ(source.GetSurface().pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(source.GetSurface().pixel(38, 28) & 0xFFFFFF, 0xFFFFFFu);
    source.DestroyWindow();
}
