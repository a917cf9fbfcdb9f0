// Uniting two outlines, every master on its own; the multiple-master merge
// of one-master results; contour reversal with the hints renumbered.
#include <memory>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/OVERLAP.h"
#include "outline/engine/SIMPLE_ITERATOR.h"

// Unites two outlines master by master and joins the one-master results into a single outline
// again. UniteEachMaster walks each master of both outlines into overlap objects and hands the
// results to MergeMasterOutlines, which accepts them only if they have the same structure.
// CombineWith builds everything in a separate contour and takes it over at the end, so a failure
// leaves the original outline alone. ReverseContourAndHints is independent of this and keeps point
// references in line with a reversed contour.
bool MergeMasterOutlines(const std::vector<const CONTOUR*>& parts, CONTOUR& merged)
{
    const int32_t masters = static_cast<int32_t>(parts.size());
    if (masters < 1 || merged.masters != masters)
        return false;
    // The null test runs before the comparison, so the first part is known to exist when its
    // structure is used.
    for (const CONTOUR* c : parts)
        if (c == nullptr || c->masters != 1 || c->error != 0 || c->IsSameStructure(*parts[0]) == 0)
            return false;
    CONTOUR out(masters);
    std::vector<SPOINT> pts;
    for (int32_t i = 0; i < parts[0]->count; ++i) {
        const uint8_t* first = parts[0]->GetNode(i);
        pts.clear();
        // Points are laid out point by point with the masters inside: a curve in two masters gives
        // point 0 of both, then point 1 of both, then point 2 of both.
        for (int32_t j = 0; j < Node::Points(first); ++j)
            for (int32_t m = 0; m < masters; ++m)
                pts.push_back(Node::GetPoint(parts[static_cast<size_t>(m)]->GetNode(i), 1, j, 0));
        NODEBUF b;
        b.Set(masters, Node::Header(first), pts.data());
        out.AppendNode(b.bytes);
    }
    if (out.error != 0)
        return false;
    // The nodes are appended, so anything already in the merged contour stays in front of them.
    merged.AppendNodesFrom(&out, 0, out.count);
    return merged.error == 0;
}

int32_t UniteEachMaster(const CONTOUR& first, const CONTOUR& second, CONTOUR& merged)
{
    std::vector<std::unique_ptr<CONTOUR>> results;
    for (int32_t m = 0; m < first.masters; ++m) {
        OVERLAP a, b;
        first.Walk(&a, m, 0, CONTOUR::kWalkSkipMarked);
        second.Walk(&b, m, 0, CONTOUR::kWalkSkipMarked);
        const int32_t code = a.Unite(&b, 0);
        // One failing master ends the work with its code, before anything is written to the merged
        // contour.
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
    return MergeMasterOutlines(parts, merged) ? 0 : GLYPH::kOverlapMastersDiffer;
}

int32_t CONTOUR::CombineWith(const CONTOUR& other, int32_t master)
{
    (void)master; // every master is united on its own
    if (other.masters != masters)
        return kContourMasters;
    CONTOUR merged(masters);
    if (const int32_t code = UniteEachMaster(*this, other, merged); code != 0)
        return code;
    // Open contours take no part; they stay as they were.
    for (int32_t s = 0; s < count;) {
        const int32_t e = FindContourEnd(s);
        // Only this outline's marked contours are put back; the other outline's are not added.
        if ((Node::Header(GetNode(s)) & kContourMark) != 0)
            merged.AppendNodesFrom(this, s, e - s + 1);
        s = e + 1;
    }
    if (merged.error != 0)
        return kOverlapNoMemory;
    TakeBuffer(&merged);
    DeselectAll();
    return 0;
}

int32_t GLYPH::ReverseContourAndHints(int32_t i)
{
    if (i < 0 || i >= count)
        return 0;
    const int32_t before = count;
    std::vector<int32_t> map;
    const int32_t delta = ReverseContour(i, &map);
    // A map that does not cover every old node means nothing was renumbered, so the hints are left
    // alone.
    if (static_cast<int32_t>(map.size()) != before)
        return delta; // refused
    // The points after the last node stay after it.
    map.resize(static_cast<size_t>(before) + 2, -1);
    // The count is read after the reversal: if 10 nodes became 11, references 10 and 11 turn into
    // 11 and 12.
    map[static_cast<size_t>(before)] = count;
    map[static_cast<size_t>(before) + 1] = count + 1;
    RemapPoints(map.data(), static_cast<int32_t>(map.size()));
    return delta;
}
