// A glyph's boxes through a view: one master or a blend, components placed,
// several masters united, and the box with the origin and advance.
#include <memory>

#include "outline/engine/GLYPH.h"
#include "outline/engine/MASTERVIEW.h"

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
    MASTERVIEW plain;
    plain.weights = selection.weights;
    auto unite = [&](const SRECT& r) {
        if (r.IsEmpty())
            return;
        box.AddPoint(SPOINT::Make(r.xMin, r.yMin));
        box.AddPoint(SPOINT::Make(r.xMax, r.yMax));
    };
    if (selection.master < 0) {
        if (selection.weights == nullptr)
            return box;
        plain.master = -1;
        unite(GetBoundsSelected(plain, glyphs, slant, flags));
        return box;
    }
    for (int32_t m = 0; m < masters; ++m) {
        if (m != selection.master && (m >= 16 || (selection.masterMask & (1u << m)) == 0))
            continue;
        plain.master = m;
        unite(GetBoundsSelected(plain, glyphs, slant, flags));
    }
    return box;
}

SRECT GLYPH::GetBoundsWithAdvance(const MASTERVIEW& selection, double slant, const GLYPHLIST* glyphs) const
{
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
