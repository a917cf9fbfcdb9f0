#pragma once
// What a test's child process has used so far: processor time and its
// largest resident size.
#include <sys/resource.h>

#include <cstdint>

namespace pmtest
{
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
