// A glyph's boxes through a view: one master or a blend, components placed,
// several masters united, and the box with the origin and advance.
#include <memory>

#include "outline/engine/GLYPH.h"
#include "outline/engine/MASTERVIEW.h"
#include "outline/engine/RENDER_ITERATOR.h"

// Measures and hit-tests a glyph through a master view, with its components turned into placed
// outlines first. GetBoundsSelected feeds nodes to a view and reads back the box the view
// gathered; GetBounds calls it once for a blend or once per chosen master and unites the results.
// GetBoundsWithAdvance then widens that box by metrics and image. The component searches build a
// temporary outline for each component and return indexes into the component list, which
// FindMasterAt uses to look for a hit in the other visible masters.
SRECT GLYPH::GetBoundsSelected(MASTERVIEW& view, const GLYPHLIST* glyphs, double slant, int32_t) const
{
    view.ResetTouchedBox();
    if (glyphs != nullptr && components != nullptr)
        for (const COMPONENT& c : *components) {
            std::unique_ptr<GLYPH> placed(c.MakeOutline(*glyphs, masters));
            if (placed == nullptr)
                continue;
            for (int32_t i = 0; i < placed->count; ++i)
                view.AddNode(placed->GetNode(i), masters, slant);
        }
    for (int32_t i = 0; i < count; ++i)
        view.AddNode(GetNode(i), masters, slant);
    return view.touched;
}

SRECT GLYPH::GetBounds(const MASTERVIEW& selection, const GLYPHLIST* glyphs, double slant, int32_t flags) const
{
    SRECT box;
    box.Reset();
    // A fresh view collects each box, so the caller's selection is not altered; only its weights
    // and a master number are carried over.
    MASTERVIEW plain;
    plain.weights = selection.weights;
    auto unite = [&](const SRECT& r) {
        // An empty box has no corners worth adding, and they would distort the union.
        if (r.IsEmpty())
            return;
        box.AddPoint(SPOINT::Make(r.xMin, r.yMin));
        box.AddPoint(SPOINT::Make(r.xMax, r.yMax));
    };
    // A negative master asks for the blend, which needs weights; without them the box stays reset.
    if (selection.master < 0) {
        if (selection.weights == nullptr)
            return box;
        plain.master = -1;
        unite(GetBoundsSelected(plain, glyphs, slant, flags));
        return box;
    }
    for (int32_t m = 0; m < masters; ++m) {
        // The selected master counts even if its mask bit is clear. With four masters, master 1
        // and mask 0x5, masters 0, 1 and 2 are united. The test against 16 comes before the shift,
        // so higher masters are reached only by selection.
        if (m != selection.master && (m >= 16 || (selection.masterMask & (1u << m)) == 0))
            continue;
        plain.master = m;
        unite(GetBoundsSelected(plain, glyphs, slant, flags));
    }
    return box;
}

SRECT GLYPH::GetBoundsWithAdvance(const MASTERVIEW& selection, double slant, const GLYPHLIST* glyphs) const
{
    // The outline is measured upright; a nonzero slant only causes the origin and advance points
    // to be added below.
    SRECT box = GetBounds(selection, glyphs, 0, 0);
    int32_t advance = 0;
    if (selection.master >= 0 && selection.master < masters)
        advance = advances[selection.master].x;
    else if (selection.master < 0 && selection.weights != nullptr)
        advance = selection.weights->Blend(&advances[0].x, sizeof(GLYPHADVANCE));
    if (slant != 0 || (selection.flags & MASTERVIEW::kShowMetrics) != 0) {
        box.AddPoint(SPOINT::Make(0, 0));
        box.AddPoint(SPOINT::Make(advance, 0));
    }
    if ((selection.flags & 0x80) != 0 && !imageBox.IsEmpty()) {
        box.AddPoint(SPOINT::Make(imageBox.xMin, imageBox.yMin));
        box.AddPoint(SPOINT::Make(imageBox.xMax, imageBox.yMax));
    }
    return box;
}

int32_t GLYPH::GetCrossingRange(int32_t master, int32_t height, int32_t& least, int32_t& greatest,
                                const GLYPHLIST* glyphs) const
{
    // These out-of-range values remain in the results whenever 0 is returned, so callers should
    // test the return value first.
    least = 1000000;
    greatest = -1000000;
    if (master < 0 || master >= masters)
        return 0;
    // Declared outside the branch because the outline pointer may refer to it until the walk is
    // done.
    std::unique_ptr<GLYPH> flat;
    const CONTOUR* outline = this;
    if (glyphs != nullptr && components != nullptr && !components->empty()) {
        flat = std::make_unique<GLYPH>(masters);
        flat->Copy(*this);
        for (const COMPONENT& c : *components) {
            std::unique_ptr<GLYPH> placed(c.MakeOutline(*glyphs, masters));
            if (placed != nullptr)
                flat->AppendNodesFrom(placed.get(), 0, placed->count);
        }
        outline = flat.get();
    }
    BAR_ITERATOR bar(height);
    RENDER_CONTOUR_ITERATOR render(&bar);
    outline->Walk(&render, master, 0, 0);
    if (bar.leastCrossing == 1000000)
        return 0;
    least = bar.leastCrossing;
    greatest = bar.greatestCrossing;
    return 1;
}

int32_t GLYPH::CollectComponentsInRect(MASTERVIEW& view, const SRECT& rect, std::vector<int32_t>& out,
                                       const GLYPHLIST& glyphs) const
{
    out.clear();
    if (components == nullptr)
        return 0;
    for (size_t k = 0; k < components->size(); ++k) {
        std::unique_ptr<GLYPH> placed((*components)[k].MakeOutline(glyphs, masters));
        if (placed == nullptr)
            continue;
        const SRECT box = placed->GetViewBounds(view, &glyphs, 0, 0);
        if (!box.IsEmpty() && box.Intersects(rect))
            out.push_back(static_cast<int32_t>(k));
    }
    return static_cast<int32_t>(out.size());
}

int32_t GLYPH::FindComponentAt(const MASTERVIEW& view, int32_t tolerance, LPOINT point, const GLYPHLIST& glyphs) const
{
    if (components == nullptr)
        return -1;
    for (size_t k = 0; k < components->size(); ++k) {
        std::unique_ptr<GLYPH> placed((*components)[k].MakeOutline(glyphs, masters));
        // The first component in list order that is hit wins, even when a later one overlaps it.
        if (placed != nullptr && placed->HitTest(view, tolerance, point, 3, nullptr, nullptr, -1) >= 0)
            return static_cast<int32_t>(k);
    }
    return -1;
}

int32_t GLYPH::FindMasterAt(const MASTERVIEW& view, int32_t tolerance, LPOINT point, const GLYPHLIST* glyphs) const
{
    if (masters == 1)
        return -1;
    // Working on a copy keeps the changed flag and master number out of the caller's view.
    MASTERVIEW other = view;
    other.flags |= 1; // every node's point is tested
    for (int32_t m = 0; m < masters && m < 16; ++m) {
        if (m == view.master || (view.masterMask & (1u << m)) == 0)
            continue;
        other.master = m;
        if (HitTest(other, tolerance, point, 3, nullptr, nullptr, -1) >= 0)
            return m;
        if (glyphs != nullptr && FindComponentAt(other, tolerance, point, *glyphs) >= 0)
            return m;
    }
    return -1;
}
