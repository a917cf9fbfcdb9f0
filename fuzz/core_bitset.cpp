// Reads bit sets from hostile bytes and checks what was read.
#include "core/BitSet.h"
#include "core/LHandleStream.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    LHandleStream stream;
    stream.SetSwapBytes(data[0] & 1);
    stream.WriteBlock(data + 1, static_cast<int32_t>(size - 1));
    stream.SetPosition(0);
    // A known starting state, one bit in 33, lets the handlers below check that a failed read
    // changes nothing.
    BitSet set(33);
    set.SetBit(7);
    try {
        set.ReadFromStream(stream);
    } catch (int16_t) {
        if (set.GetSize() != 33 || set.CountBits() != 1 || !set.TestBit(7))
            __builtin_trap();
        return 0;
    } catch (int32_t) {
        if (set.GetSize() != 33 || set.CountBits() != 1 || !set.TestBit(7))
            __builtin_trap();
        return 0;
    }
    // The cached answers agree with a scan, and the set writes back the same.
    const int32_t first = set.FirstSetBit(), last = set.LastSetBit();
    if ((first == -1) != set.IsEmpty() || (first != -1 && (!set.TestBit(first) || !set.TestBit(last))))
        __builtin_trap();
    // An empty set passes with both ends at -1.
    if (first > last || last >= set.GetSize() || set.CountBits() > set.GetSize())
        __builtin_trap();
    LHandleStream again;
    set.WriteToStream(again);
    again.SetPosition(0);
    BitSet back(0);
    // This read stands outside the try block: a set the program wrote itself must read back, so an
    // exception here counts as a failure. Both directions use the same stream, whatever byte order
    // the input was read in.
    back.ReadFromStream(again);
    if (back.GetSize() != set.GetSize() || back.CountDifferences(set) != 0)
        __builtin_trap();
    return 0;
}
