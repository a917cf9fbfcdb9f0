// Overlap removal at glyph level: every master is united on its own, and the
// results become one multiple-master outline only when they agree node for
// node; otherwise the glyph is left as it was.
#include <memory>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/OVERLAP.h"
#include "outline/engine/SIMPLE_ITERATOR.h"

int32_t GLYPH::RemoveOverlap(int32_t flags)
{
    if (count == 0)
        return 0;
    OUTLINEEDIT bracket(this);
    const bool all = (flags & kOverlapAllContours) != 0 || HasSelected() == 0;
    // Contours that take part, and the untouched ones, in order.
    CONTOUR part(masters), untouched(masters);
    for (int32_t start = 0; start < count;) {
        const int32_t end = FindContourEnd(start);
        const bool takes = all || ContourHasSelected(start) != 0;
        (takes ? part : untouched).AppendNodesFrom(this, start, end - start + 1);
        start = end + 1;
    }
    if (part.count == 0)
        return 0;
    std::vector<std::unique_ptr<CONTOUR>> results;
    for (int32_t m = 0; m < masters; ++m) {
        OVERLAP remover;
        part.Walk(&remover, m, 0, 0);
        const int32_t code = remover.RemoveOverlaps(flags & (OVERLAP_EVENODD | OVERLAP_ORIENT));
        if (code != 0)
            return code;
        auto out = std::make_unique<CONTOUR>(1);
        SIMPLE_ITERATOR writer(out.get());
        remover.kept.Walk(&writer);
        if (m > 0 && out->IsSameStructure(*results[0]) == 0)
            return kOverlapMastersDiffer;
        results.push_back(std::move(out));
    }
    // One node list, each master's points from its own result.
    CONTOUR merged(masters);
    const int32_t n = results[0]->count;
    std::vector<const uint8_t*> at(static_cast<size_t>(masters));
    for (int32_t m = 0; m < masters; ++m)
        at[static_cast<size_t>(m)] = results[static_cast<size_t>(m)]->GetNode(0);
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t* first = at[0];
        std::vector<SPOINT> pts;
        for (int32_t j = 0; j < Node::Points(first); ++j)
            for (int32_t m = 0; m < masters; ++m)
                pts.push_back(Node::GetPoint(at[static_cast<size_t>(m)], 1, j, 0));
        NODEBUF b;
        b.Set(masters, Node::Header(first), pts.data());
        merged.AppendNode(b.bytes);
        for (int32_t m = 0; m < masters; ++m)
            at[static_cast<size_t>(m)] += Node::Size(at[static_cast<size_t>(m)], 1);
    }
    untouched.AppendNodesFrom(&merged, 0, merged.count);
    if (untouched.error != 0)
        return kOverlapNoMemory;
    TakeBuffer(&untouched);
    if (hints != nullptr)
        hints->replacement.clear();
    ClearHinting();
    MarkSmoothNodes(0);
    UpdateHintFlags();
    return 0;
}
