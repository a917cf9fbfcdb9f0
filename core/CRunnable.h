#pragma once
// A task that runs its work (Run) on a worker thread of its own. Thread starts
// are serialised by one process-wide mutex. A small message queue carries
// requests from the starting thread to the worker.
//
// A derived task must end its thread before its own members go: call
// StopAndWait (or its own stopping protocol) in the derived destructor. The
// base destructor only guards against a forgotten thread: it asks it to stop
// and joins it.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

class CRunnable
{
public:
    struct Message {
        uint32_t message = 0;
        intptr_t first = 0;
        intptr_t second = 0;
    };

    CRunnable() = default;
    CRunnable(const CRunnable&) = delete;
    CRunnable& operator=(const CRunnable&) = delete;
    virtual ~CRunnable();

    // The body of the worker thread.
    virtual void Run() = 0;
    // Starts the worker thread: 0, or -1 when no thread could be created (the
    // task then stays idle) or a thread is already held.
    virtual int32_t Start();
    // Joins a started thread; does nothing without one. Answers 0.
    virtual int32_t WaitForEnd();

    // Asks Run to finish (StopRequested turns true, GetMessage stops waiting),
    // then joins the thread.
    void StopAndWait();
    void RequestStop();
    bool StopRequested() const { return mStop.load(); }
    bool IsStarted() const { return mThread.joinable(); }

    // Posts a request to the worker.
    void PostMessage(uint32_t message, intptr_t first = 0, intptr_t second = 0);
    // On the worker: waits for the next request; false once a stop was asked
    // for and no request is left.
    bool GetMessage(Message& out);

    // The one mutex that serialises thread starts.
    static std::recursive_mutex& StartMutex();

private:
    std::thread mThread;
    std::atomic<bool> mStop{false};
    std::mutex mQueueMutex;
    std::condition_variable mQueueSignal;
    std::deque<Message> mQueue;
};
