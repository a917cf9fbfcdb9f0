// Fuzz target of the outline font's TrueType information stream: the tagged
// values, the triples and a named value set read any input without running
// past it, and what was read writes and reads back to an equal record.
#include <cstddef>
#include <cstdint>

#include "outline/engine/BYTESTREAM.h"
#include "outline/font/TTINFO.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    BYTESTREAM in;
    in.Attach(data, static_cast<int32_t>(size));
    TTINFO info;
    info.ReadValues(in);
    info.ReadTriples(in);
    VALUESET set;
    set.Read(in);
    in.Detach();

    BYTESTREAM out;
    out.InitAlloc(64);
    out.growable = 1;
    info.WriteValues(out);
    info.WriteTriples(out);
    BYTESTREAM back;
    back.Attach(out.start, out.Tell());
    TTINFO again;
    again.SetDefaults(info.unitsPerEm);
    again.pixelSizes.clear();
    again.pixelSizesCopy.clear();
    again.ReadValues(back);
    again.ReadTriples(back);
    back.Detach();
    // Only the stream's fields: the rest keeps its defaults on both sides.
    again.ascender = info.ascender;
    again.descender = info.descender;
    again.smallVertical = info.smallVertical;
    if (!again.Equals(info))
        __builtin_trap();
    return 0;
}
