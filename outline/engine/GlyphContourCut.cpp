// Cutting a glyph's outline with a straight line, and uniting one contour
// with the rest. Both rewrite the whole outline through walks of single
// masters; the masters' results become one outline only when they agree
// node for node.
#include <memory>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/OVERLAP.h"
#include "outline/engine/RENDER_ITERATOR.h"
#include "outline/engine/SIMPLE_ITERATOR.h"

namespace {

// One outline of masters.size() masters from one-master outlines of the
// same nodes; false when they differ.
bool MergeMasters(const std::vector<const CONTOUR*>& parts, CONTOUR& merged)
{
    const int32_t masters = static_cast<int32_t>(parts.size());
    for (const CONTOUR* c : parts)
        if (c->error != 0 || c->IsSameStructure(*parts[0]) == 0)
            return false;
    for (int32_t i = 0; i < parts[0]->count; ++i) {
        const uint8_t* first = parts[0]->GetNode(i);
        std::vector<SPOINT> pts;
        for (int32_t j = 0; j < Node::Points(first); ++j)
            for (int32_t m = 0; m < masters; ++m)
                pts.push_back(Node::GetPoint(parts[static_cast<size_t>(m)]->GetNode(i), 1, j, 0));
        NODEBUF b;
        b.Set(masters, Node::Header(first), pts.data());
        merged.AppendNode(b.bytes);
    }
    return merged.error == 0;
}

} // namespace

int32_t GLYPH::CutWithLine(MASTERVIEW* view, const VECTOR& line, int32_t master, int32_t flags)
{
    if (count == 0 || master < 0 || master >= masters || !HasOnlyKnownNodes() || line.OutOfRange())
        return 0;
    CONTOUR walked(1);
    BREAK_ITERATOR writer(&walked);
    std::vector<std::unique_ptr<CONTOUR>> outs;
    std::vector<std::unique_ptr<BREAK_ITERATOR>> writers;
    std::vector<CONTOUR_ITERATOR*> extras;
    for (int32_t m = 0; m < masters; ++m) {
        outs.push_back(std::make_unique<CONTOUR>(1));
        writers.push_back(std::make_unique<BREAK_ITERATOR>(outs.back().get()));
        extras.push_back(writers.back().get());
    }
    INTERSECT_ITERATOR cutter(line, &writer, extras.data());
    Walk(&cutter, master, 0, 0);
    if (cutter.found == 0)
        return 0;
    std::vector<const CONTOUR*> parts;
    for (const auto& o : outs)
        parts.push_back(o.get());
    CONTOUR merged(masters);
    if (!MergeMasters(parts, merged))
        return 0;
    // The cut points, as the walked master has them.
    std::vector<SPOINT> cuts;
    const CONTOUR& own = *outs[static_cast<size_t>(master)];
    const BREAK_ITERATOR& ownWriter = *writers[static_cast<size_t>(master)];
    for (int32_t k = 0; k < ownWriter.breaks.count; ++k) {
        const int32_t node = ownWriter.breaks.data[k];
        if (node >= 0 && node < own.count)
            cuts.push_back(Node::GetPoint(own.GetNode(node), 1, 0, 0));
    }
    if (view != nullptr)
        view->AddNodeRange(*this, 0, count - 1);
    const int32_t before = count;
    ClearHinting();
    if (hints != nullptr)
        hints->replacement.clear();
    TakeBuffer(&merged);
    selectedNode = -1;
    if ((flags & 1) != 0) {
        for (const SPOINT& p : cuts) {
            for (int32_t i = 0; i < count; ++i) {
                if (GetNode(i)[0] == NODE_QCURVE || Node::GetPoint(GetNode(i), masters, 0, master).NotEquals(p))
                    continue;
                int32_t at = i;
                if (CutAt(nullptr, at, 1) != 0) {
                    CutAt(nullptr, at, 0);
                    break;
                }
            }
        }
    }
    MarkSmoothNodes(0);
    UpdateHintFlags();
    if (view != nullptr)
        view->AddNodeRange(*this, 0, count - 1);
    return count != before ? 1 : 0;
}

int32_t GLYPH::CombineContourWithRest(int32_t i, int32_t master)
{
    (void)master; // every master is combined on its own
    if (i < 0 || i >= count || !HasOnlyKnownNodes())
        return 0;
    const int32_t start = FindContourStart(i), end = FindContourEnd(i);
    CONTOUR taken(masters), rest(masters);
    rest.AppendNodesFrom(this, 0, start);
    taken.AppendNodesFrom(this, start, end - start + 1);
    rest.AppendNodesFrom(this, end + 1, count - end - 1);
    std::vector<std::unique_ptr<CONTOUR>> results;
    for (int32_t m = 0; m < masters; ++m) {
        OVERLAP a, b;
        rest.Walk(&a, m, 0, CONTOUR::kWalkSkipMarked);
        taken.Walk(&b, m, 0, CONTOUR::kWalkSkipMarked);
        const int32_t code = a.Unite(&b, 0);
        if (code != 0)
            return code;
        auto out = std::make_unique<CONTOUR>(1);
        SIMPLE_ITERATOR writer(out.get());
        a.kept.Walk(&writer);
        results.push_back(std::move(out));
    }
    std::vector<const CONTOUR*> parts;
    for (const auto& r : results)
        parts.push_back(r.get());
    CONTOUR merged(masters);
    if (!MergeMasters(parts, merged))
        return kOverlapMastersDiffer;
    // Open contours take no part; they stay as they were.
    for (int32_t s = 0; s < count;) {
        const int32_t e = FindContourEnd(s);
        if ((Node::Header(GetNode(s)) & kContourMark) != 0)
            merged.AppendNodesFrom(this, s, e - s + 1);
        s = e + 1;
    }
    if (merged.error != 0)
        return 0;
    ClearHinting();
    if (hints != nullptr)
        hints->replacement.clear();
    TakeBuffer(&merged);
    selectedNode = -1;
    MarkSmoothNodes(0);
    UpdateHintFlags();
    return 0;
}
