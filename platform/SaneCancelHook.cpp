#include "platform/SaneCancelHook.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstring>

// SANE's backends read the device on a thread of their own, which they stop
// with pthread_cancel after setting it to asynchronous cancellation. A thread
// cancelled that way inside malloc or free keeps the heap's lock, and its
// exit then waits for that lock for ever, sane_cancel with it. A backend's
// request for asynchronous cancellation is made deferred here: its thread
// ends at its next cancellation point (a read, write or sleep), where it
// holds no lock. Every program that links this file exports the function
// (platform/CMakeLists.txt), so that the backends, which SANE loads at run
// time, bind to it; it keeps default visibility whatever the build hides.
// The file also builds alone as a library to preload into other programs
// that drive SANE (the tests' scanimage).
namespace {
std::atomic<uint64_t> gDeferredCancels{0};
} // namespace

extern "C" __attribute__((visibility("default"))) int pthread_setcanceltype(int type, int* oldType)
{
    using Next = int (*)(int, int*);
    static const Next next = reinterpret_cast<Next>(::dlsym(RTLD_NEXT, "pthread_setcanceltype"));
    if (!next)
        return ENOSYS;
    if (type == PTHREAD_CANCEL_ASYNCHRONOUS) {
        Dl_info caller{};
        if (::dladdr(__builtin_return_address(0), &caller) && caller.dli_fname &&
            std::strstr(caller.dli_fname, "libsane")) {
            type = PTHREAD_CANCEL_DEFERRED;
            gDeferredCancels.fetch_add(1, std::memory_order_relaxed);
        }
    }
    return next(type, oldType);
}

uint64_t SaneDeferredCancelRequests() { return gDeferredCancels.load(std::memory_order_relaxed); }
