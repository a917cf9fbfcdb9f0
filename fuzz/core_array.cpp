// Reads ARRAY stream forms of several element sizes from hostile bytes.
#include "core/ARRAY.h"
#include "core/LHandleStream.h"

#include <cstdint>

namespace {

// An element size that is not a power of two, next to the one-byte and four-byte cases.
struct Rec6
{
    uint8_t b[6];
};

template <typename T>
void ReadOne(const uint8_t* data, size_t size, bool swap)
{
    LHandleStream stream;
    stream.SetSwapBytes(swap);
    stream.WriteBlock(data, static_cast<int32_t>(size));
    stream.SetPosition(0);
    ARRAY<T> a;
    try {
        a.ReadFromStream(stream);
    } catch (int16_t) {
        // A read that fails with an int16_t must leave the array empty.
        if (a.GetCount() != 0)
            __builtin_trap();
        return;
    }
    if (a.GetCount() > a.GetCapacity())
        __builtin_trap();
    // Touch every element and grow once more.
    uint64_t sum = 0;
    // Reading a byte of each element lets a memory checker notice a count larger than the storage;
    // testing the sum below keeps these reads from being optimised away.
    for (int32_t i = 0; i < a.GetCount(); ++i)
        sum += reinterpret_cast<const uint8_t*>(&a[i])[0];
    T extra{};
    a.Add(&extra);
    a.Compact();
    if (a.GetCapacity() != a.GetCount() || sum == 0xFFFFFFFFFFFFFFFFull)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool swap = data[0] & 1;
    // Bit 0 sets byte swapping and the rest picks the type: 5 means swapped, and 2 % 3 selects
    // Rec6.
    switch ((data[0] >> 1) % 3) {
    case 0: ReadOne<int32_t>(data + 1, size - 1, swap); break;
    case 1: ReadOne<uint8_t>(data + 1, size - 1, swap); break;
    default: ReadOne<Rec6>(data + 1, size - 1, swap); break;
    }
    return 0;
}
