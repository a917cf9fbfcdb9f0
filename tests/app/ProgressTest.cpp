// The progress protocol: the reporter's throttle and levels with a clock of
// the test's own, and the main frame's receiver with its dialog.
#include <vector>

#include <QMainWindow>
#include <QToolBar>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/application/CMainFrame.h"
#include "app/CStatusDlg.h"
#include "core/AppServices.h"
#include "core/StatusViewer.h"

namespace {

// FakeTicks and CountBeep are free functions, so what they touch has to be global. SetUp resets
// both values, so that no test starts with another one's time or beeps.
uint32_t gNow = 0;
uint32_t FakeTicks() { return gNow; }
int gBeeps = 0;
void CountBeep() { ++gBeeps; }

// Records the progress messages and answers with a cancel flag of its own.
class Recorder : public IAppServices
{
public:
    struct Msg
    {
        int code;
        intptr_t value;
    };
    std::vector<Msg> msgs;
    int levels = 0;
    intptr_t cancel = 0;
    int ShowMessageBox(int, const std::string&, int, int) override { return kIdCancel; }
    intptr_t SendProgressMessage(int code, intptr_t value) override
    {
        // Only a position (code 1) keeps its value. With codes 2 and 5 the value is the address of
        // a range or of opening data, which may be gone by the time a test looks, so 0 is stored
        // instead.
        msgs.push_back({code, code == 1 ? value : 0});
        if (code == 5)
            ++levels;
        if (code == 6 && levels > 0)
            --levels;
        // The level count is updated before the answer is chosen. The message that opens a level
        // can therefore already be answered with the cancel flag, while the close of the last
        // level gets 0.
        return levels > 0 ? cancel : 0;
    }
    int RunSaveCloseDialog(int, const std::string&) override { return kIdCancel; }
    std::vector<intptr_t> Positions() const
    {
        std::vector<intptr_t> p;
        for (auto& m : msgs)
            if (m.code == 1)
                p.push_back(m.value);
        return p;
    }
    int Count(int code) const
    {
        int n = 0;
        for (auto& m : msgs)
            n += m.code == code;
        return n;
    }
};

class ProgressSender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gNow = 1000;
        gBeeps = 0;
        StatusViewer::SetTickSource(&FakeTicks);
        StatusViewer::SetBeepHook(&CountBeep);
        // The former services are kept because rec dies with the fixture and must not stay
        // installed after it.
        previous = SetAppServices(&rec);
    }
    void TearDown() override
    {
        SetAppServices(previous);
        StatusViewer::SetTickSource(nullptr);
        StatusViewer::SetBeepHook(nullptr);
    }
    Recorder rec;
    IAppServices* previous = nullptr;
};

} // namespace

// A position goes out if it is the first, if more than 500 ms have passed since the last one sent,
// or if it is the end of the range. With steps of 251 ms, position 2 comes 251 ms after position 1
// and is dropped, position 3 comes after 502 ms and is sent. Position 10 is only 251 ms after 9
// and goes out as the end.
TEST_F(ProgressSender, ThrottleSendsFirstTheLateAndTheEnd)
{
    struct Case
    {
        uint32_t stepMs; // time between steps
        std::vector<intptr_t> expected;
    };
    const Case cases[] = {
        {10, {1, 10}},                            // all within 500 ms
        {0, {1, 10}},
        {251, {1, 3, 5, 7, 9, 10}},               // more than 500 ms after each report
        {600, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        // The recorder outlives the cases, so the positions of the case before must go. The inner
        // block ends the reporter before the next case starts its own.
        rec.msgs.clear();
        {
            StatusViewer v(0, 10, "Working");
            for (int i = 0; i < 10; ++i) {
                EXPECT_EQ(v.Step(), 0);
                gNow += c.stepMs;
            }
        }
        EXPECT_EQ(rec.Positions(), c.expected) << c.stepMs;
    }
}

// The time since the last report has to be an unsigned 32-bit difference: 0x10 - 0xFFFFFF00 gives
// 0x110, or 272 ms, which is under the limit, and 0x300 - 0xFFFFFF00 gives 0x400, or 1024 ms,
// which is over it.
TEST_F(ProgressSender, ThrottleSurvivesTheTickCounterWrapping)
{
    gNow = 0xFFFFFF00u;
    StatusViewer v(0, 100, "x");
    v.SetPosition(1);
    gNow = 0x00000010u; // 0x110 ms later
    v.SetPosition(2);   // not due
    gNow = 0x00000300u; // 0x400 ms after the report
    v.SetPosition(3);
    EXPECT_EQ(rec.Positions(), (std::vector<intptr_t>{1, 3}));
}

TEST_F(ProgressSender, LevelsRestartAndDestruction)
{
    {
        StatusViewer v(0, 5, "a");
        EXPECT_EQ(rec.Count(5), 1);
        EXPECT_EQ(rec.Count(2), 1);
        v.Restart(0, 9, -1); // only a new range
        EXPECT_EQ(rec.Count(5), 1);
        EXPECT_EQ(rec.Count(2), 2);
        // A restart with a text id opens a further level each time, even with the same range and
        // id, and closes none. With the constructor's level that makes three.
        v.Restart(0, 9, 50196);
        v.Restart(0, 9, 50196);
        EXPECT_EQ(rec.Count(5), 3);
        EXPECT_EQ(v.GetOpenLevels(), 3);
    }
    // Three closes, then the end of the wait cursor.
    ASSERT_GE(rec.msgs.size(), 4u);
    // The size check above must come first: n is unsigned, so with fewer than four messages n - 4
    // would wrap to a huge index.
    size_t n = rec.msgs.size();
    EXPECT_EQ(rec.msgs[n - 4].code, 6);
    EXPECT_EQ(rec.msgs[n - 3].code, 6);
    EXPECT_EQ(rec.msgs[n - 2].code, 6);
    EXPECT_EQ(rec.msgs[n - 1].code, 4);
}

TEST_F(ProgressSender, InnerReporterLeavesTheOuterLevelOpen)
{
    StatusViewer outer(0, 10, "outer");
    {
        StatusViewer inner(0, 3, "inner");
        EXPECT_EQ(rec.levels, 2);
    }
    EXPECT_EQ(rec.levels, 1);
    rec.cancel = 1;
    // The clock moves past the throttle's limit, so the position is sent and the 1 is the
    // recorder's answer.
    gNow += 1000;
    EXPECT_EQ(outer.SetPosition(4), 1); // the outer one still hears a cancel
    EXPECT_EQ(gBeeps, 1);
}

TEST_F(ProgressSender, CancelAnswersOneAndBeepsOncePerReport)
{
    StatusViewer v(0, 100, "x");
    EXPECT_EQ(v.SetPosition(1), 0);
    rec.cancel = 1;
    EXPECT_EQ(v.SetPosition(2), 0); // throttled: nothing asked
    EXPECT_EQ(gBeeps, 0);
    // The clock has not moved since position 1. Position 100 is sent only because it ends the
    // range, and its answer is the first to bring the cancel flag.
    EXPECT_EQ(v.SetPosition(100), 1);
    EXPECT_EQ(gBeeps, 1);
}

// Message 2029 takes the code as its first parameter and a value or an address as its second. The
// steps build on each other: levels opened along the way stay open until the closes near the end,
// so moving a step changes the counts expected after it.
TEST(ProgressReceiver, DialogLevelsPercentagesAndStop)
{
    TestPixmarque t;
    ASSERT_TRUE(t.Start());
    CMainFrame* frame = t.App().m_pMainFrame;
    ASSERT_NE(frame, nullptr);
    // Reports before any level: answered 0, nothing opened.
    EXPECT_EQ(frame->SendMessage(2029, 1, 5), 0);
    SProgressRange r{0, 10};
    EXPECT_EQ(frame->SendMessage(2029, 2, reinterpret_cast<LPARAM>(&r)), 0);
    // A close with no level open must leave the count at 0. At -1, the next level would bring it
    // to 0 and look like none.
    EXPECT_EQ(frame->SendMessage(2029, 6, 0), 0);
    EXPECT_EQ(StatusLevelCount, 0);
    ASSERT_NE(StatusDialog, nullptr);
    EXPECT_FALSE(StatusDialog->IsWindow());

    SProgressOpen open;
    open.text = "Reading";
    EXPECT_EQ(frame->SendMessage(2029, 5, reinterpret_cast<LPARAM>(&open)), 0);
    EXPECT_EQ(StatusLevelCount, 1);
    EXPECT_TRUE(StatusDialog->IsWindow());
    EXPECT_EQ(StatusDialog->GetCaptionText(), "Reading");
    EXPECT_EQ(frame->GetProgressState(), 1);
    for (QToolBar* bar : frame->ToolBars())
        EXPECT_FALSE(bar->isEnabled());

    struct Case
    {
        int32_t start, end, pos;
        int percent;
    };
    // An empty range gives 0 for whatever position, and positions outside the range are held at 0
    // or 100. Position 26 of 0..1000 is 2.6 % and shows 3; position 0 of -10..10 is 10 steps out
    // of 20 and shows 50.
    const Case cases[] = {
        {0, 0, 5, 0},     {10, 10, 99, 0}, {0, 200, 5, 2}, // 2.5 % shows 2
        {0, 1000, 26, 3}, {0, 10, -4, 0},  {0, 10, 15, 100}, {0, 10, 10, 100}, {-10, 10, 0, 50},
    };
    for (const Case& c : cases) {
        SProgressRange range{c.start, c.end};
        frame->SendMessage(2029, 2, reinterpret_cast<LPARAM>(&range));
        frame->SendMessage(2029, 1, c.pos);
        EXPECT_EQ(StatusDialog->GetPercent(), c.percent) << c.start << ".." << c.end << " @" << c.pos;
        EXPECT_EQ(StatusDialog->GetPercentText(), std::to_string(c.percent) + "%");
    }

    // Nested level with a caption from the string table.
    SProgressOpen byId;
    byId.id = 50196;
    frame->SendMessage(2029, 5, reinterpret_cast<LPARAM>(&byId));
    EXPECT_EQ(StatusLevelCount, 2);
    EXPECT_EQ(StatusDialog->GetCaptionText(), "Processing...");

    // Stop: the next report answers 1; a new level clears the flag.
    StatusDialog->OnStop();
    EXPECT_EQ(frame->SendMessage(2029, 1, 3), 1);
    // Code 0 asks for the flag without reporting a position. The flag is still set after the
    // report above, so reading it does not clear it.
    EXPECT_EQ(frame->SendMessage(2029, 0, 0), 1);
    frame->SendMessage(2029, 5, reinterpret_cast<LPARAM>(&open));
    EXPECT_EQ(frame->SendMessage(2029, 0, 0), 0);
    EXPECT_EQ(StatusLevelCount, 3);

    // The main window refuses to close while a level is open.
    frame->SendMessage(WM_CLOSE, 0, 0);
    EXPECT_TRUE(frame->IsWindow());

    frame->SendMessage(2029, 6, 0);
    // Two of the three levels are closed here; the dialog's window has to last until the third
    // close.
    frame->SendMessage(2029, 6, 0);
    EXPECT_TRUE(StatusDialog->IsWindow());
    frame->SendMessage(2029, 6, 0);
    EXPECT_EQ(StatusLevelCount, 0);
    EXPECT_FALSE(StatusDialog->IsWindow());
    EXPECT_EQ(frame->GetProgressState(), 0);
    for (QToolBar* bar : frame->ToolBars())
        EXPECT_TRUE(bar->isEnabled());
}

TEST(ProgressReceiver, ReportersDriveTheRealDialog)
{
    // No recorder is installed in this test, so the reporters' messages arrive at the main frame
    // of the started application.
    TestPixmarque t;
    ASSERT_TRUE(t.Start());
    {
        StatusViewer outer(0, 10, "outer");
        {
            StatusViewer inner(0, 10, 50196);
            EXPECT_EQ(StatusLevelCount, 2);
        }
        EXPECT_EQ(StatusLevelCount, 1);
        EXPECT_TRUE(StatusDialog->IsWindow());
        // Position 10 ends the range, so it passes the throttle however little time has gone by on
        // the real clock.
        EXPECT_EQ(outer.SetPosition(10), 0);
        EXPECT_EQ(StatusDialog->GetPercent(), 100);
    }
    EXPECT_EQ(StatusLevelCount, 0);
    EXPECT_FALSE(StatusDialog->IsWindow());
}
