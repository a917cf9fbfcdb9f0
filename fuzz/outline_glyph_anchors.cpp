// The three anchor payloads of an outline glyph, read one after another,
// and a write-read round trip of what was read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPHANCHORS.h"

// Reads three payloads in a fixed order from one stream, writes them to a growing buffer and reads
// that back into a second object. Any refusal or difference on the way back aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    BYTESTREAM in;
    in.Attach(data, static_cast<int32_t>(size));
    GLYPHANCHORS a;
    // Only this first payload is required; the results of the next two are ignored, and the round
    // trip covers whatever the object then holds.
    if (a.Read(in) != 1)
        return 0;
    a.ReadPositions(in);
    a.ReadFlags(in);
    (void)a.FindAnchor("top", 1);
    BYTESTREAM out;
    out.Allocate(256);
    out.growable = 1;
    a.Write(out);
    a.WritePositions(out, 16);
    a.WriteFlags(out);
    BYTESTREAM again;
    again.Attach(out.start, out.Tell());
    GLYPHANCHORS b;
    if (b.Read(again) != 1 || b.ReadPositions(again) != 1 || b.ReadFlags(again) != 1)
        std::abort();
    if (b.AnchorCount() != a.AnchorCount() || b.CaretCount() != a.CaretCount() || b.values != a.values)
        std::abort();
    // Equal anchor counts were established just above, so one index serves both lists.
    for (int32_t i = 0; i < a.AnchorCount(); ++i)
        if (std::memcmp(a.anchors[i].positions, b.anchors[i].positions, sizeof a.anchors[i].positions) != 0 ||
            a.anchors[i].extra != b.anchors[i].extra)
            std::abort();
    return 0;
}
