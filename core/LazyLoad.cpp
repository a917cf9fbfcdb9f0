#include "core/LazyLoad.h"

#include <utility>

void LazyLoad::Arm(std::function<void()> load)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    load_ = std::move(load);
    armed_.store(static_cast<bool>(load_), std::memory_order_release);
}

void LazyLoad::Cancel() { Arm(nullptr); }

void LazyLoad::Run()
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!load_)
        return; // done by another thread, or this thread's load asking again
    std::function<void()> load = std::move(load_);
    load_ = nullptr;
    load();
    // Armed again by the load itself only through Arm; keep that.
    if (!load_)
        armed_.store(false, std::memory_order_release);
}
