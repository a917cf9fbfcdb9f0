// Guidelines and their names from hostile bytes: the first byte picks the
// masters count, then the record part and the name lists; what reads is
// written again and read once more.
#include <cstddef>
#include <cstdint>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/HINTDATA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    HINTDATA h(1 + data[0] % 4);
    BYTESTREAM s;
    s.Attach(data + 1, static_cast<int32_t>(size - 1));
    if (!h.Read(s))
        return 0;
    h.ReadNames(s);
    BYTESTREAM w;
    w.InitAlloc(256);
    w.growable = 1;
    h.Write(w);
    h.WriteNames(w);
    HINTDATA back(h.masters);
    BYTESTREAM r;
    r.Attach(w.start, w.Tell());
    if (back.Read(r) && back.ReadNames(r) && !back.IsEqual(h))
        __builtin_trap();
    return 0;
}
