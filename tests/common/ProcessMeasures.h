#pragma once
// What a test's child process has used so far: processor time and its
// largest resident size.
#include <sys/resource.h>

#include <cstdint>

namespace pmtest
{
// A child's processor time past this is a run-away or a hang. It lies far
// past any sound run under the sanitizers on a machine busy with other
// work, which a test must never take for a fault; how fast a path is, the
// benchmarks measure beside their peers.
constexpr double kRunAwaySeconds = 300;

// The wall-clock time after which a child is ended: a hang.
constexpr unsigned kHangSeconds = 600;

// The processor time the process has used, in seconds.
inline double ProcessorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline int64_t MaxResidentBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<int64_t>(usage.ru_maxrss) * 1024;
}
} // namespace pmtest
