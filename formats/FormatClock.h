#pragma once
// The clock of the dates that converters write into files, shared with the
// sfnt tables' dates: the system's UTC time in seconds since 1970, unless a
// test has fixed it.
#include <cstdint>

struct FormatClock
{
    static int64_t Now();
    // Fixes the clock at a value (seconds since 1970, UTC).
    static void Set(int64_t secondsSince1970);
    // Back to the system clock.
    static void Reset();
};
