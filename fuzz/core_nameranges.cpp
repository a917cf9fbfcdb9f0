// Reads a name-range file made of hostile bytes.
#include "core/NameRange.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // mkstemp overwrites the X's in place, so this must be a writable array.
    char path[] = "/tmp/pm_fuzz_namerange_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return 0;
    size_t written = 0;
    // write may take fewer bytes than asked. On an error the shortened file is still used as
    // input.
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    close(fd);
    NameRange range;
    std::string error;
    if (range.ReadFile(path, &error)) {
        if (std::strlen(range.GetName()) > 255)
            __builtin_trap();
        for (int32_t i = 0; i < range.GetCount(); ++i) {
            const char* name = range.GetGlyphName(i);
            // As signed char, bytes from 0x80 up are negative, so a name starting with one traps
            // just like one starting with a space or control character.
            if (!name || !*name || static_cast<signed char>(name[0]) <= 32 || std::strlen(name) > NameRange::kMaxLineLength)
                __builtin_trap();
        }
    }
    unlink(path);
    return 0;
}
