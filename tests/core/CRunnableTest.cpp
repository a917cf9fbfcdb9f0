#include "core/CRunnable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>

namespace {

// Counts its runs; optionally blocks until released.
class Counter : public CRunnable
{
public:
    ~Counter() override { StopAndWait(); }
    void Run() override
    {
        while (mHold.load())
            std::this_thread::yield();
        mRuns.fetch_add(1);
        mValue = 42; // a member of the derived part, alive until the join
        if (mDone)
            mDone->store(true);
    }
    std::atomic<bool>* mDone = nullptr;
    std::atomic<bool> mHold{false};
    std::atomic<int> mRuns{0};
    int mValue = 0;
};

// A request loop in the manner of a live preview.
class Previewer : public CRunnable
{
public:
    static constexpr uint32_t kPreview = 1044;
    static constexpr uint32_t kQuit = 1045;
    ~Previewer() override { WaitForEnd(); }
    int32_t WaitForEnd() override
    {
        if (IsStarted())
            PostMessage(kQuit);
        return CRunnable::WaitForEnd();
    }
    void Run() override
    {
        Message m;
        while (GetMessage(m) && m.message != kQuit)
            if (m.message == kPreview)
                mResults.push_back(int(m.first * m.second));
    }
    std::vector<int> mResults;
};

TEST(CRunnable, NeverStartedDoesNotWait)
{
    Counter c;
    EXPECT_FALSE(c.IsStarted());
    EXPECT_EQ(c.WaitForEnd(), 0);
}

TEST(CRunnable, WaitTwiceAndTwoRunnables)
{
    Counter a, b;
    EXPECT_EQ(a.Start(), 0);
    EXPECT_EQ(b.Start(), 0);
    a.WaitForEnd();
    a.WaitForEnd();
    b.WaitForEnd();
    EXPECT_EQ(a.mRuns.load(), 1);
    EXPECT_EQ(b.mRuns.load(), 1);
    EXPECT_FALSE(a.IsStarted());
    EXPECT_EQ(a.Start(), 0); // can run again after the join
    a.WaitForEnd();
    EXPECT_EQ(a.mRuns.load(), 2);
}

TEST(CRunnable, DestructionWaitsForBusyThread)
{
    std::atomic<bool> done{false};
    auto* c = new Counter;
    c->mDone = &done;
    c->mHold = true;
    c->Start();
    std::thread releaser([c] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        c->mHold = false;
    });
    delete c; // returns only after Run has finished
    EXPECT_TRUE(done.load());
    releaser.join();
}

TEST(CRunnable, RequestLoopEndsOnItsOwnMessage)
{
    Previewer p;
    p.Start();
    p.PostMessage(Previewer::kPreview, 3, 4);
    p.PostMessage(Previewer::kPreview, 5, 6);
    p.WaitForEnd();
    EXPECT_EQ(p.mResults, (std::vector<int>{12, 30}));
}

TEST(CRunnable, StopAndWaitEndsAWaitingLoop)
{
    // A loop that ends only on a stop request; its destructor asks for it.
    // Requests posted before the stop are still handed over, and the loop
    // returns (the flag is set after it) before the join ends.
    struct Waiter : CRunnable {
        ~Waiter() override { StopAndWait(); }
        void Run() override
        {
            Message m;
            while (GetMessage(m))
                mSeen->fetch_add(int(m.first));
            mEnded->store(true);
        }
        std::atomic<int>* mSeen = nullptr;
        std::atomic<bool>* mEnded = nullptr;
    };
    std::atomic<int> seen{0};
    std::atomic<bool> ended{false};
    auto* w = new Waiter;
    w->mSeen = &seen;
    w->mEnded = &ended;
    ASSERT_EQ(w->Start(), 0);
    w->PostMessage(1, 5);
    w->PostMessage(1, 7);
    EXPECT_FALSE(w->StopRequested());
    delete w;
    EXPECT_TRUE(ended.load());
    EXPECT_EQ(seen.load(), 12);
}

} // namespace
