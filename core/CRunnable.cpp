/*
 * Runs a task on one worker thread, fed by a mutex-guarded queue and ended by a stop flag that
 * wakes the waiting worker.
 */
#include "core/CRunnable.h"

#include <system_error>

std::recursive_mutex& CRunnable::StartMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

CRunnable::~CRunnable()
{
    if (mThread.joinable())
        StopAndWait();
}

int32_t CRunnable::Start()
{
    std::lock_guard<std::recursive_mutex> lock(StartMutex());
    // A thread stays joinable after Run returns, so WaitForEnd must come before a restart.
    if (mThread.joinable())
        return -1;
    mStop.store(false);
    try {
        mThread = std::thread([this] { Run(); });
    } catch (const std::system_error&) {
        return -1;
    }
    return 0;
}

int32_t CRunnable::WaitForEnd()
{
    if (mThread.joinable() && mThread.get_id() != std::this_thread::get_id())
        mThread.join();
    return 0;
}

void CRunnable::RequestStop()
{
    {
        // Without the lock, the stop could fall between GetMessage's test and its sleep, and the
        // wake-up would be lost.
        std::lock_guard<std::mutex> lock(mQueueMutex);
        mStop.store(true);
    }
    mQueueSignal.notify_all();
}

void CRunnable::StopAndWait()
{
    RequestStop();
    CRunnable::WaitForEnd();
}

void CRunnable::PostMessage(uint32_t message, intptr_t first, intptr_t second)
{
    {
        std::lock_guard<std::mutex> lock(mQueueMutex);
        mQueue.push_back(Message{message, first, second});
    }
    mQueueSignal.notify_one();
}

bool CRunnable::GetMessage(Message& out)
{
    std::unique_lock<std::mutex> lock(mQueueMutex);
    mQueueSignal.wait(lock, [this] { return !mQueue.empty() || mStop.load(); });
    // Messages queued before a stop are still delivered; false comes only once the queue is empty.
    if (mQueue.empty())
        return false;
    out = mQueue.front();
    mQueue.pop_front();
    return true;
}
