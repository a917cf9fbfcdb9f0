#include "formats/FormatClock.h"

#include <atomic>
#include <chrono>

namespace
{
std::atomic<bool> gFixed{false};
std::atomic<int64_t> gValue{0};
} // namespace

int64_t FormatClock::Now()
{
    if (gFixed.load())
        return gValue.load();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void FormatClock::Set(int64_t secondsSince1970)
{
    gValue.store(secondsSince1970);
    gFixed.store(true);
}

void FormatClock::Reset() { gFixed.store(false); }
