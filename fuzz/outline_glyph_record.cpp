// Glyph records of the outline engine: the record reader, the image reader
// that follows it in stored glyphs, a write-read round trip of what was read
// and the outline optimizer on the outline.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/OUTLINEOPTIMIZER.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    BYTESTREAM in;
    in.Attach(data, static_cast<int32_t>(size));
    GLYPH g(1);
    try {
        if (g.Read(in) != 1)
            return 0;
        g.ReadImage(in);
        for (int32_t i = 0; i < g.count; ++i)
            (void)g.GetNode(i);
        (void)g.CountPoints();
        (void)g.GetBounds(0);
        BYTESTREAM out;
        out.Allocate(256);
        out.growable = 1;
        g.Write(out);
        g.WriteSelection(out);
        BYTESTREAM again;
        again.Attach(out.start, out.Tell());
        GLYPH h(1);
        if (h.Read(again) != 1 || h.count != g.count || h.masters != g.masters || !h.Equals(g))
            std::abort(); // what was read must write back to the same outline
        // The optimizer takes whatever outline a record held.
        OUTLINEOPTIMIZER optimizer;
        optimizer.Attach(&h);
        optimizer.Optimize(0);
    } catch (int32_t) {
        // exhausted memory is reported as 2005
    }
    return 0;
}
