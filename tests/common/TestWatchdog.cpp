// Names, on standard error, a test that runs far longer than any should. A
// test program stopped from outside for running too long loses its buffered
// standard output; this line still says which test it was in.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace
{
constexpr std::chrono::seconds kLongTest{300};

class TestWatchdog : public ::testing::EmptyTestEventListener
{
public:
    // Sets the flag under the lock and joins only after releasing it: Watch must take the mutex
    // again to leave its wait, so joining while holding it would never return.
    ~TestWatchdog() override
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mEnd = true;
        }
        mWake.notify_all();
        if (mThread.joinable())
            mThread.join();
    }

    void OnTestStart(const ::testing::TestInfo& test) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mName = std::string(test.test_suite_name()) + "." + test.name();
        mRunning = true;
        ++mStarts;
        // The thread starts with the first test, so a run without tests has none. It blocks on the
        // mutex until this method returns.
        if (!mThread.joinable())
            mThread = std::thread([this] { Watch(); });
        mWake.notify_all();
    }

    void OnTestEnd(const ::testing::TestInfo&) override
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mRunning = false;
    }

private:
    void Watch()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        uint64_t watched = 0, periods = 0;
        while (!mEnd) {
            if (watched != mStarts) {
                watched = mStarts;
                periods = 0;
            }
            const uint64_t starts = mStarts;
            // A new start or the end wakes this early; otherwise a full period has passed.
            // OnTestEnd does not notify, so mRunning is checked afterwards. A test still running
            // after two periods is reported at 300 s and again at 600 s.
            if (mWake.wait_for(lock, kLongTest, [&] { return mEnd || mStarts != starts; }))
                continue;
            if (mRunning) {
                ++periods;
                std::fprintf(stderr, "[watchdog] %s is still running after %lld s\n", mName.c_str(),
                             static_cast<long long>(periods * kLongTest.count()));
            }
        }
    }

    std::mutex mMutex;
    std::condition_variable mWake;
    std::thread mThread;
    std::string mName;
    // Identifies the current run by number, so a repeated test of the same name counts afresh.
    uint64_t mStarts = 0;
    bool mRunning = false;
    bool mEnd = false;
};

// Registers the listener during static initialisation, before main runs the tests; googletest's
// listener list owns and deletes it.
const bool kWatching = (::testing::UnitTest::GetInstance()->listeners().Append(new TestWatchdog), true);
} // namespace
