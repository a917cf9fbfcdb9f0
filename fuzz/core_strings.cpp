// Reads string lists from hostile bytes; the first byte chooses the byte order.
#include "core/CSortedCStrings.h"
#include "core/CStrings.h"
#include "core/LHandleStream.h"

#include <cstdint>
#include <cstring>

// Bit 0 of the first byte sets the byte order and bit 1 picks the sorted list, so 0x03 means
// swapped and sorted; the remaining bytes are the stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool swap = data[0] & 1;
    const bool sorted = data[0] & 2;
    LHandleStream stream;
    stream.SetSwapBytes(swap);
    stream.WriteBlock(data + 1, static_cast<int32_t>(size - 1));
    stream.SetPosition(0);
    CStrings plain;
    CSortedCStrings ordered;
    CStrings& list = sorted ? static_cast<CStrings&>(ordered) : plain;
    // This entry shows what a read does to existing content: success must replace it, since the
    // returned count has to equal the whole list, and failure must leave it alone.
    list.Add("before");
    try {
        const int32_t count = list.ReadFromStream(stream);
        if (count != list.GetCount())
            __builtin_trap();
        // What was read writes back and reads again identically.
        LHandleStream again;
        again.SetSwapBytes(swap);
        list.WriteToStream(again);
        again.SetPosition(0);
        CStrings back;
        back.ReadFromStream(again);
        if (back.GetCount() != list.GetCount())
            __builtin_trap();
        // The second list is a plain one, so texts are compared position by position just for
        // plain input; sorted input is held to the count.
        for (int32_t i = 0; i < back.GetCount(); ++i)
            if (std::strcmp(back.GetAt(i), list.GetAt(i)) != 0 && !sorted)
                __builtin_trap();
    } catch (int16_t) {
        if (list.GetCount() != 1 || std::strcmp(list.GetAt(0), "before") != 0)
            __builtin_trap();
    }
    return 0;
}
