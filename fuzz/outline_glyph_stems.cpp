// Stem hints of a stored glyph: the glyph record and the node-pair lists
// that follow it, a write-read round trip of the pairs, and the hint
// operations on whatever indexes and outline the bytes held.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "outline/engine/BYTESTREAM.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/HINTSETBUILDER.h"
#include "outline/engine/STEMFINDER.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    BYTESTREAM in;
    in.Attach(data, static_cast<int32_t>(size));
    GLYPH g(1);
    try {
        if (g.Read(in) != 1)
            return 0;
        if (g.hints == nullptr)
            g.hints = new GLYPHHINTS(g.masters);
        if (!g.hints->ReadNodePairs(in))
            return 0;
        BYTESTREAM out;
        out.Allocate(64);
        out.growable = 1;
        g.hints->WriteNodePairs(out);
        BYTESTREAM again;
        again.Attach(out.start, out.Tell());
        GLYPHHINTS back(g.masters);
        if (!back.ReadNodePairs(again) || back.horizontalPairs.size() != g.hints->horizontalPairs.size() ||
            back.verticalPairs.size() != g.hints->verticalPairs.size())
            std::abort();
        (void)g.CheckHintOverlaps();
        g.UpdateHintFlags();
        (void)g.hints->FindSetForNode(g.count / 2);
        {
            HINTSETBUILDER b(&g);
            b.SplitSet(g.count / 2);
        }
        {
            HINTSETBUILDER b(&g);
            b.JoinSets(g.hints->FindSetMarker(g.count / 2));
        }
        g.BuildHintReplacement();
        if (g.count > 1)
            g.OnPointsRemoved(nullptr, 1, 1);
        g.AdjustHintPointIndices(0, 1);
        g.hints->BeginOutlineEdit(&g);
        g.hints->EndOutlineEdit(&g);
        g.ReverseContours();
        if (g.count <= 200)
            g.ProcessHints(0, nullptr, 0, nullptr, 1000, STEMFINDERPARAMS{});
    } catch (int) {
        // 2005: memory for a list ran out
    }
    return 0;
}
