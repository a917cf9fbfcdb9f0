#pragma once
// A load put off until its first use. Armed with the loading function, the
// first Ensure runs it once; other threads that ask meanwhile wait for it,
// and the loading thread's own asks (the load reaching its own catalogue)
// return at once. Arming again replaces a load not yet run.
#include <atomic>
#include <functional>
#include <mutex>

class LazyLoad
{
public:
    LazyLoad() = default;
    LazyLoad(const LazyLoad&) = delete;
    LazyLoad& operator=(const LazyLoad&) = delete;

    void Arm(std::function<void()> load);
    // Drops a load not yet run (its owner goes away).
    void Cancel();
    // Runs the armed load, if any, once.
    void Ensure()
    {
        if (armed_.load(std::memory_order_acquire))
            Run();
    }
    bool Armed() const { return armed_.load(std::memory_order_acquire); }

private:
    void Run();

    std::recursive_mutex mutex_;
    std::function<void()> load_;
    std::atomic<bool> armed_{false};
};
