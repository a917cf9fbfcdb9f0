// The image action framework: the order of the steps of a run, the outline
// step and its flags, the mask, cancelled dialogs and refusing targets, and
// previews around a rectangle.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/CommandFailure.h"
#include "editing/actions/CImageAction.h"
#include "outline/bridge/COutlineContour.h"
#include "pixmap/CPixMap.h"
#include "tests/common/WindowTestSupport.h"

namespace {

// One log is passed by reference to both the target and the action of a test, so the steps of both
// land in a single sequence and their order can be compared. It has to outlive the two objects
// that hold it.
struct Log
{
    std::vector<std::string> steps;
};

class FakeTarget : public CImageActionTarget
{
public:
    // The four numbers go to the base target as 10 pixels per em, the y flag 1 and an origin of
    // (0, 0). With accept 0 the target turns the action away when it is asked.
    FakeTarget(Log& log, CPixMap* pixmap, CPixMap* mask, const COutlineContour* outline, int accept = 1)
        : CImageActionTarget(pixmap, mask, outline, 10, 1, 0, 0), m_log(log), m_accept(accept)
    {
    }
    int CanApply(int kind) override
    {
        // The kind is written into the step, so "can1" in an expected string also shows that the
        // action passed its own GetKind value, the geometry kind.
        m_log.steps.push_back("can" + std::to_string(kind));
        return m_accept;
    }
    void BeginAction(int) override { m_log.steps.push_back("begin"); }
    void CommitAction(int) override { m_log.steps.push_back("commit"); }

private:
    Log& m_log;
    int m_accept;
};

class TestAction : public CImageAction
{
public:
    // The four flags go unchanged to CImageAction, which decides from them which steps run and in
    // what order. A dialog answer of 0 plays the cancelled dialog.
    TestAction(Log& log, CImageActionTarget* target, int mask, int may, int first, int always, int dialog = 1)
        : CImageAction(target, mask, may, first, always), m_log(log), m_dialog(dialog)
    {
    }
    int RunDialog() override
    {
        m_log.steps.push_back("dialog");
        return m_dialog;
    }
    int GetKind() override { return kImageActionGeometry; }
    void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override
    {
        // The mask is told from the bitmap by its address. "+source" marks a call that was given a
        // source bitmap and "-idle" a call made while no run is going on, so a preview logs
        // "pixmap+source-idle" and a run plain "pixmap".
        m_log.steps.push_back(std::string(pixmap == GetTarget()->GetMask() ? "mask" : "pixmap") +
                              (source ? "+source" : "") + (IsBusy() ? "" : "-idle"));
        ++applied;
        if (grow) {
            // Bounds and depth are read before Clear because Init needs them to build the wider
            // bitmap. Only the right edge moves: 0..4 with grow 3 becomes 0..7.
            const PixRect b = pixmap->Bounds();
            const int depth = pixmap->Depth();
            pixmap->Clear();
            pixmap->Init(PixRect{b.left, b.top, b.right + grow, b.bottom}, depth, 0, nullptr, nullptr, false);
        }
        lastWork = pixmap->Bounds();
    }
    int ApplyToOutline(COutlineContour*) override
    {
        m_log.steps.push_back("outline");
        return 1;
    }
    int applied = 0;
    int grow = 0;
    PixRect lastWork;

private:
    Log& m_log;
    int m_dialog;
};

// The caller owns the result. It has 8 bits per pixel and its top left corner is at (0, 0).
CPixMap* NewPixMap(int w, int h) { return new CPixMap(PixRect{0, 0, w, h}, 8, nullptr, 0, nullptr, false); }

std::string Joined(const Log& log)
{
    std::string s;
    for (const auto& step : log.steps)
        s += (s.empty() ? "" : " ") + step;
    return s;
}

} // namespace

TEST(ImageAction, RunsItsStepsInOrderForEachFlagSet)
{
    TestApp();
    // The expected strings spell out the rules. "may" gives an outline step only with the layer
    // flag on and an outline on the target; rows three and four each lack one of these. "always"
    // and "first" give it without either, and "first" also moves it ahead of the bitmap. The mask
    // step needs both the mask flag and a mask.
    struct Case {
        int mask, may, first, always, layerFlag;
        bool outline, withMask;
        const char* expected;
    } cases[] = {
        {1, 1, 0, 0, 1, true, true, "dialog can1 begin pixmap mask outline commit"},
        {0, 1, 0, 0, 1, true, true, "dialog can1 begin pixmap outline commit"},
        {1, 1, 0, 0, 0, true, true, "dialog can1 begin pixmap mask commit"},
        {0, 1, 0, 0, 1, false, false, "dialog can1 begin pixmap commit"},
        {0, 0, 0, 1, 0, false, false, "dialog can1 begin pixmap outline commit"},
        {1, 0, 1, 0, 0, false, true, "dialog can1 begin outline pixmap mask commit"},
    };
    for (const Case& c : cases) {
        Log log;
        std::unique_ptr<CPixMap> pixmap(NewPixMap(4, 4)), mask(NewPixMap(4, 4));
        COutlineContour outline;
        FakeTarget target(log, pixmap.get(), c.withMask ? mask.get() : nullptr, c.outline ? &outline : nullptr);
        TestAction action(log, &target, c.mask, c.may, c.first, c.always);
        // The test action's dialog does not touch the flag.
        SetApplyToOutlineLayer(c.layerFlag);
        EXPECT_EQ(action.Execute(), 1);
        EXPECT_EQ(Joined(log), c.expected);
        // The target has to report a changed outline in exactly the cases whose expected steps
        // include the outline step.
        EXPECT_EQ(target.IsOutlineChanged(), std::string(c.expected).find("outline") != std::string::npos);
        EXPECT_FALSE(action.IsBusy());
    }
    // The flag is global state, so it is put back to 1 for the tests that follow.
    SetApplyToOutlineLayer(1);
}

TEST(ImageAction, CancelledDialogAndRefusingTargetLeaveTheTargetUntouched)
{
    Log log;
    std::unique_ptr<CPixMap> pixmap(NewPixMap(4, 4));
    FakeTarget target(log, pixmap.get(), nullptr, nullptr);
    // The last argument makes the dialog answer 0. The run then ends before the target is asked,
    // so the log has no "can" step.
    TestAction cancelled(log, &target, 0, 0, 0, 0, 0);
    EXPECT_EQ(cancelled.Execute(), 0);
    EXPECT_EQ(Joined(log), "dialog");

    Log refused;
    FakeTarget refusing(refused, pixmap.get(), nullptr, nullptr, 0);
    TestAction action(refused, &refusing, 0, 0, 0, 0);
    // A refusal by the target is not a cancel: Execute still answers 1, although neither begin nor
    // any later step is logged.
    EXPECT_EQ(action.Execute(), 1);
    EXPECT_EQ(Joined(refused), "dialog can1");
}

// An action that throws part-way (here while doing the mask, after the
// bitmap was changed and grown) leaves bitmap, mask and outline as they were,
// commits nothing, answers 0 and tells the user (and the log) why.
TEST(ImageAction, FailurePartWayPutsTheTargetBackAndReports)
{
    struct Throwing : TestAction {
        using TestAction::TestAction;
        void ApplyToPixMap(CPixMap* pixmap, const CPixMap* source) override
        {
            if (pixmap == GetTarget()->GetMask())
                throw std::runtime_error("mask step failed");
            // Each bitmap pixel is overwritten before the base class grows the bitmap, so by the
            // time the mask step throws there are both pixels and bounds to put back.
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    pixmap->SetPixel(x, y, 200);
            TestAction::ApplyToPixMap(pixmap, source);
        }
        int ApplyToOutline(COutlineContour* outline) override
        {
            outline->Offset(5, 5);
            return TestAction::ApplyToOutline(outline);
        }
    };
    struct Services : RecordingServices {
        std::vector<std::string> logged;
    } services;
    // A lambda without captures can still use a static variable, so the log writer reaches this
    // test's list through the pointer.
    static std::vector<std::string>* logged = nullptr;
    logged = &services.logged;
    SetErrorLogWriter([](const std::string& text) { logged->push_back(text); });
    IAppServices* previous = SetAppServices(&services);
    // With first 0 the mask step throws before the outline step is reached. With first 1 the
    // outline has already been moved by (5, 5), so that round also covers taking back an outline
    // change.
    for (int first : {0, 1}) {
        Log log;
        std::unique_ptr<CPixMap> pixmap(NewPixMap(4, 4)), mask(NewPixMap(4, 4));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                // The values 0 to 15 in the bitmap and 100 to 103 in the mask differ from the 200
                // that the failing step writes, so a pixel that was not put back shows up.
                pixmap->SetPixel(x, y, uint32_t(x + 4 * y));
                mask->SetPixel(x, y, uint32_t(100 + x));
            }
        COutlineContour outline;
        FakeTarget target(log, pixmap.get(), mask.get(), &outline);
        Throwing action(log, &target, 1, 1, first, 1);
        action.grow = 3;
        services.texts.clear();
        services.logged.clear();
        EXPECT_EQ(action.Execute(), 0);
        EXPECT_EQ(Joined(log).find("commit"), std::string::npos) << Joined(log);
        EXPECT_FALSE(action.IsBusy());
        EXPECT_EQ(pixmap->Bounds(), (PixRect{0, 0, 4, 4}));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                EXPECT_EQ(pixmap->GetPixel(x, y), uint32_t(x + 4 * y)) << x << "," << y;
                EXPECT_EQ(mask->GetPixel(x, y), uint32_t(100 + x)) << x << "," << y;
            }
        EXPECT_FALSE(target.IsOutlineChanged());
        ASSERT_EQ(services.texts.size(), 1u);
        EXPECT_NE(services.texts[0].find("mask step failed"), std::string::npos) << services.texts[0];
        EXPECT_EQ(services.logged, services.texts);
    }
    // The services object and its list are locals of this test, so the global pointers to them are
    // taken away before they go out of scope.
    SetAppServices(previous);
    SetErrorLogWriter(nullptr);
}

TEST(ImageAction, DefaultDialogSetsTheOutlineFlagBack)
{
    std::unique_ptr<CPixMap> pixmap(NewPixMap(4, 4));
    CImageActionTarget target(pixmap.get(), nullptr, nullptr, 10, 0, 0, 0);
    CImageAction action(&target, 0, 1, 0, 0);
    // The base action's own dialog asks nothing but turns the flag on again, so the 0 set here is
    // 1 after the run.
    SetApplyToOutlineLayer(0);
    EXPECT_EQ(action.Execute(), 1);
    EXPECT_EQ(GetApplyToOutlineLayer(), 1);
    EXPECT_EQ(action.OffersOutlineOption(), 0); // no outline on the target
    COutlineContour outline;
    CImageActionTarget withOutline(pixmap.get(), nullptr, &outline, 10, 0, 0, 0);
    CImageAction offering(&withOutline, 0, 1, 0, 0);
    EXPECT_EQ(offering.OffersOutlineOption(), 1);
}

TEST(ImageAction, PreviewWorksAroundTheRectangleAndStaysCentred)
{
    Log log;
    std::unique_ptr<CPixMap> source(NewPixMap(100, 50));
    FakeTarget target(log, source.get(), nullptr, nullptr);
    TestAction action(log, &target, 0, 0, 0, 0);
    std::unique_ptr<CPixMap> preview(action.MakePreview(*source, PixRect{40, 20, 50, 30}));
    ASSERT_TRUE(preview);
    // The work area is the rectangle with 10 more pixels on each side: 40..50 by 20..30 becomes
    // 30..60 by 10..40.
    EXPECT_EQ(action.lastWork, (PixRect{30, 10, 60, 40}));
    EXPECT_EQ(Joined(log), "pixmap+source-idle");
    // The action's bounds are those of the full source, not of the part that was cut out for the
    // preview.
    EXPECT_EQ(action.GetActionBounds(), (PixRect{0, 0, 100, 50}));

    // Cut to the image; an action that widens its bitmap by 10 comes back
    // centred where its part lay.
    action.grow = 10;
    preview.reset(action.MakePreview(*source, PixRect{0, 0, 10, 10}));
    ASSERT_TRUE(preview);
    // The part is 0..20 both ways after the cut at the image edge. Widened by 10 it is 30 wide,
    // and the extra is split into 5 on each side: -5..25. The height stays 0..20.
    EXPECT_EQ(preview->Bounds(), (PixRect{-5, 0, 25, 20}));

    EXPECT_EQ(action.MakePreview(*source, PixRect{200, 200, 210, 210}), nullptr);
}

TEST(ImageAction, WorkerRunsPostedWorkUntilStopped)
{
    Log log;
    std::unique_ptr<CPixMap> pixmap(NewPixMap(4, 4));
    FakeTarget target(log, pixmap.get(), nullptr, nullptr);
    TestAction action(log, &target, 0, 0, 0, 0);
    action.PostWork(intptr_t(pixmap.get()), 0); // not running: dropped
    ASSERT_EQ(action.Start(), 0);
    // Work posted before the worker runs is dropped, as the first post shows, so the test waits
    // here before it posts again.
    while (!action.IsWorkerRunning())
        std::this_thread::yield();
    action.PostWork(intptr_t(pixmap.get()), 0);
    action.Stop();
    EXPECT_FALSE(action.IsWorkerRunning());
    // One call in all: the first post was dropped and the second was finished by the time Stop
    // returned.
    EXPECT_EQ(action.applied, 1);
}
