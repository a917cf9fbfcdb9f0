// Two node lists read from the engine's byte stream are walked into overlap
// removers: overlaps removed under both fill rules, then united and
// subtracted, each result written back into a contour.
#include <cstddef>
#include <cstdint>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/CONTOUR.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/OVERLAP.h"
#include "outline/engine/SIMPLE_ITERATOR.h"

namespace {

void WriteOut(const OVERLAP& o)
{
    CONTOUR kept(1), removed(1);
    SIMPLE_ITERATOR k(&kept), r(&removed);
    o.kept.Walk(&k);
    o.removed.Walk(&r);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    BYTESTREAM stream;
    stream.Attach(data, static_cast<int32_t>(size));
    CONTOUR a(1), b(1);
    if (!GLYPH::ReadNodes(a, stream) || a.error != 0 || a.masters > 4)
        return 0;
    if (!GLYPH::ReadNodes(b, stream) || b.error != 0 || b.masters > 4) {
        b.Free();
        b.Init(1);
    }
    for (int32_t mode = 0; mode < 4; ++mode) {
        OVERLAP o;
        a.Walk(&o, mode % a.masters, 0, 0);
        o.RemoveOverlaps(mode);
        WriteOut(o);
    }
    for (bool subtract : {false, true}) {
        OVERLAP x, y;
        a.Walk(&x, 0, 0, 0);
        b.Walk(&y, 0, 0, 0);
        if (subtract)
            x.Subtract(&y, 0);
        else
            x.Unite(&y, OVERLAP_ORIENT);
        WriteOut(x);
    }
    return 0;
}
