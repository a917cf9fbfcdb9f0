#pragma once
// SANE's backends stop their reader threads with asynchronous cancellation;
// SaneCancelHook.cpp makes each such request deferred (see there).

#include <cstdint>

// How many requests for asynchronous cancellation SANE's backends made in
// this process, each made deferred.
uint64_t SaneDeferredCancelRequests();
