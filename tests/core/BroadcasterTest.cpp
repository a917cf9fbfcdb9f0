/*
 * Checks the links between broadcasters and listeners and how SendToListeners walks them. Each
 * Recorder writes its name and the message number to the shared gLog, so a test compares the log
 * to see who was reached and in what order, and must clear it first. Handlers hung on a Recorder
 * change the links, delete the broadcaster or throw while a delivery is running. Message 202 is
 * the one a dying broadcaster sends.
 */
#include "core/LBroadcaster.h"
#include "core/LListener.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gLog;

class Recorder : public LListener
{
public:
    explicit Recorder(std::string name) : mName(std::move(name)) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        // Logged before the handler runs, so this entry comes ahead of messages the handler sets
        // off, and stays when the handler throws.
        gLog.push_back(mName + ":" + std::to_string(message));
        if (message == kMsgBroadcasterDied)
            mDied = static_cast<LBroadcaster*>(parameter);
        if (mOnMessage)
            mOnMessage(message);
    }
    std::string mName;
    std::function<void(int32_t)> mOnMessage;
    // Kept for comparing addresses only; the object is already being destroyed when this is set.
    LBroadcaster* mDied = nullptr;
};

class Notifier : public LBroadcaster
{
};

TEST(LBroadcaster, OrderAndNoDuplicates)
{
    gLog.clear();
    Notifier b;
    Recorder A("A"), B("B"), C("C");
    b.AttachListener(&A);
    b.AttachListener(&B);
    b.AttachListener(&C);
    b.AttachListener(&B);
    EXPECT_EQ(b.CountListeners(), 3);
    EXPECT_EQ(B.CountBroadcasters(), 1);
    b.SendToListeners(1, nullptr);
    EXPECT_EQ(gLog, (std::vector<std::string>{"A:1", "B:1", "C:1"}));
    EXPECT_TRUE(b.IsListenedBy(&C));
    EXPECT_TRUE(C.IsAttachedTo(&b));
    b.DetachListener(&C);
    EXPECT_FALSE(b.IsListenedBy(&C));
    EXPECT_FALSE(C.IsAttachedTo(&b));
    b.DetachListener(&C); // nothing
}

TEST(LBroadcaster, ListChangesDuringDelivery)
{
    struct Case {
        const char* what;
        std::function<void(Notifier&, Recorder&, Recorder&, Recorder&, Recorder&)> handlerOfA;
        std::vector<std::string> expect;
    };
    // The list is live during delivery: a listener detached before its turn is skipped, one
    // attached now is reached at the end, and A removing itself does not make the walk skip B.
    const Case cases[] = {
        {"A detaches itself", [](Notifier& b, Recorder& a, Recorder&, Recorder&, Recorder&) { b.DetachListener(&a); },
         {"A:5", "B:5", "C:5"}},
        {"A detaches C", [](Notifier& b, Recorder&, Recorder&, Recorder& c, Recorder&) { b.DetachListener(&c); },
         {"A:5", "B:5"}},
        {"A attaches D", [](Notifier& b, Recorder&, Recorder&, Recorder&, Recorder& d) { b.AttachListener(&d); },
         {"A:5", "B:5", "C:5", "D:5"}},
    };
    for (const Case& c : cases) {
        gLog.clear();
        Notifier b;
        Recorder A("A"), B("B"), C("C"), D("D");
        b.AttachListener(&A);
        b.AttachListener(&B);
        b.AttachListener(&C);
        A.mOnMessage = [&](int32_t) {
            c.handlerOfA(b, A, B, C, D);
            // Must come last, since clearing the function destroys the closure that is running.
            A.mOnMessage = nullptr;
        };
        b.SendToListeners(5, nullptr);
        EXPECT_EQ(gLog, c.expect) << c.what;
    }
}

TEST(LBroadcaster, BroadcasterDestroyedDuringDelivery)
{
    gLog.clear();
    Recorder A("A"), B("B");
    auto* b = new Notifier;
    b->AttachListener(&A);
    b->AttachListener(&B);
    A.mOnMessage = [&](int32_t m) {
        // The destructor sends 202 to A through this same handler, so without the test on 7 the
        // broadcaster would be deleted twice.
        if (m == 7)
            delete b;
    };
    b->SendToListeners(7, nullptr);
    // A got 7, then both got 202 from the destruction; B never got 7.
    EXPECT_EQ(gLog, (std::vector<std::string>{"A:7", "A:202", "B:202"}));
    EXPECT_EQ(A.CountBroadcasters(), 0);
    EXPECT_EQ(B.CountBroadcasters(), 0);
}

TEST(LBroadcaster, ListeningFlagAndStopper)
{
    gLog.clear();
    Notifier b;
    Recorder A("A");
    b.AttachListener(&A);
    {
        // Restores the earlier listening state at the end of the scope, so message 1 is lost and 2
        // arrives.
        StListeningStopper stop(&A);
        b.SendToListeners(1, nullptr);
    }
    b.SendToListeners(2, nullptr);
    EXPECT_EQ(gLog, (std::vector<std::string>{"A:2"}));
    A.StopListening();
    {
        StListeningStopper stop(&A); // was off: stays off afterwards
    }
    EXPECT_FALSE(A.IsListening());
}

TEST(LBroadcaster, DestructionAnnouncedEvenWithBroadcastingOff)
{
    for (bool broadcasting : {true, false}) {
        gLog.clear();
        // Declared outside the inner scope so that both outlive b and can log its death.
        Recorder A("A"), B("B");
        LBroadcaster* seen = nullptr;
        {
            Notifier b;
            b.AttachListener(&A);
            b.AttachListener(&B);
            // Switching broadcasting off holds back message 3 but not 202, and both listeners
            // still lose their link to b.
            if (!broadcasting)
                b.StopBroadcasting();
            b.SendToListeners(3, nullptr);
            seen = &b;
        }
        std::vector<std::string> expect = {"A:202", "B:202"};
        if (broadcasting)
            expect.insert(expect.begin(), {"A:3", "B:3"});
        EXPECT_EQ(gLog, expect);
        EXPECT_EQ(A.mDied, seen);
        EXPECT_EQ(A.CountBroadcasters(), 0);
        EXPECT_EQ(B.CountBroadcasters(), 0);
    }
}

TEST(LBroadcaster, ListenerDestructionUnlinks)
{
    gLog.clear();
    Notifier b1, b2;
    {
        Recorder A("A");
        b1.AttachListener(&A);
        b2.AttachListener(&A);
        EXPECT_EQ(A.CountBroadcasters(), 2);
    }
    EXPECT_EQ(b1.CountListeners(), 0);
    EXPECT_EQ(b2.CountListeners(), 0);
    // A link left behind here would lead to the destroyed A.
    b1.SendToListeners(1, nullptr);
    EXPECT_TRUE(gLog.empty());

    // Copies start unlinked.
    Recorder A("A");
    b1.AttachListener(&A);
    Notifier copy(b1);
    EXPECT_EQ(copy.CountListeners(), 0);
    Recorder A2(A);
    EXPECT_EQ(A2.CountBroadcasters(), 0);
}

TEST(LBroadcaster, HandlerExceptionStopsDelivery)
{
    gLog.clear();
    Notifier b;
    Recorder A("A"), B("B");
    b.AttachListener(&A);
    b.AttachListener(&B);
    A.mOnMessage = [](int32_t m) {
        if (m == 9)
            throw 42;
    };
    // The exception passes through SendToListeners to the sender, so B never gets 9.
    EXPECT_THROW(b.SendToListeners(9, nullptr), int);
    b.SendToListeners(10, nullptr); // the walk's iterator was unregistered
    EXPECT_EQ(gLog, (std::vector<std::string>{"A:9", "A:10", "B:10"}));
}

} // namespace
