// Taking another font's outlines as the second layers of this font's glyphs.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/Rounding.h"
#include "outline/engine/COMPONENT.h"
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHSET.h"
#include "outline/engine/MainLayerScope.h"
#include "outline/engine/TRANSFORM.h"
#include "outline/font/FONT.h"

namespace {

// The glyph whose outline is taken: a copy with its components decomposed
// when it has components (always with force, else only when the copy has
// nodes), else the glyph itself.
const GLYPH* OutlineSource(GLYPH* s, const GLYPHLIST& list, std::unique_ptr<GLYPH>& temp, bool force)
{
    // Without force, a glyph for which HasParts(0x20) gives 0 is returned at once, so the common
    // case costs no copy and temp stays empty.
    if (!force && s->HasParts(0x20) == 0)
        return s;
    // temp belongs to the caller, so the returned pointer may point into it and lasts only as long
    // as the caller's variable.
    temp.reset(CopyGlyph(*s));
    if (!temp)
        return s;
    temp->DecomposeComponents(list, 7);
    return force || temp->HasParts(0x1) != 0 ? temp.get() : s;
}

int16_t Scaled(int32_t v, double scale)
{
    // Clamping before the cast keeps a large result from wrapping: 700 at scale 2.0 gives 1400,
    // while 20000 at scale 2.0 gives 32767.
    return static_cast<int16_t>(RoundHalfDownClamped(v * scale, INT16_MIN, INT16_MAX));
}

} // namespace

void FONT::CopyOutlinesFrom(FONT* other, const MMWEIGHTS* weights, int32_t flags, const uint32_t* slotBits)
{
    if (other == nullptr)
        return;
    const int32_t masters = std::max(1, GetMasterCount());
    const int32_t otherMasters = std::max(1, other->GetMasterCount());
    // Without weights the masters are paired one to one, so a source with several masters must
    // have the same count. A source with one master fits any count. The test comes before
    // SetModified, so a refused call leaves the font unmarked.
    if (weights == nullptr && otherMasters > 1 && otherMasters != masters)
        return;
    SetModified(1);
    TRANSFORM scale;
    // From 2048 units to 1000 the factor is about 0.488, so 500 becomes 244. With no units in the
    // other font the outline keeps its size.
    scale.sx = scale.sy = other->info.unitsPerEm != 0 ? static_cast<double>(info.unitsPerEm) / other->info.unitsPerEm : 1.0;

    // With flag 1 the other font drives the loop and glyphs missing here are added. Without it,
    // the glyphs of this font do, and none are added.
    if ((flags & 1) != 0) {
        for (GLYPH* g : glyphs)
            if (g != nullptr) {
                // Swapped layers are put back first, so that the free below drops the second layer
                // and not the main outline.
                if (g->layersSwapped != 0)
                    g->SwapSecondLayer(0);
                g->FreeSecondLayer();
                g->CheckLayers();
            }
        for (int32_t i = 0; i < other->GetGlyphCount(); ++i) {
            GLYPH* s = other->GetGlyph(i);
            if (s == nullptr || s->name == nullptr)
                continue;
            const MainLayerScope shown(s);
            const GLYPHLIST otherList(other->glyphs);
            std::unique_ptr<GLYPH> temp;
            int32_t index = -1;
            if (FindGlyph(s->name, index, 1) && GetGlyph(index) != nullptr) {
                GetGlyph(index)->SetSecondLayer(OutlineSource(s, otherList, temp, false), weights, &scale);
                continue;
            }
            const GLYPH* source = OutlineSource(s, otherList, temp, true);
            auto g = std::make_unique<GLYPH>(masters);
            g->SetName(s->name, 0);
            // A code that a glyph of this font already has is not taken over, so it stays with its
            // present glyph.
            for (int32_t k = 0; k < s->GetUnicodeCount(); ++k)
                if (FindGlyphByUnicode(s->GetUnicode(k)) < 0)
                    g->AddUnicode(s->GetUnicode(k));
            g->SetSecondLayer(source, weights, &scale);
            // The advances in this font's units, as the outline.
            for (int32_t m = 0; m < masters; ++m) {
                // Master 0 is the fallback for every master, which serves a source with one master
                // copied into a font with several.
                GLYPHADVANCE a = s->advances[0];
                if (weights != nullptr) {
                    MMWEIGHTS w;
                    w.CopyFrom(weights);
                    // The count follows the source glyph, so that the blend steps through as many
                    // advances as that glyph has masters.
                    w.count = std::min(s->masters, MAXMASTERS);
                    a.x = static_cast<int16_t>(w.Blend(&s->advances[0].x, sizeof(GLYPHADVANCE)));
                    a.y = static_cast<int16_t>(w.BlendY(&s->advances[0].y, sizeof(GLYPHADVANCE)));
                } else if (s->masters == masters) {
                    a = s->advances[m];
                }
                g->advances[m] = GLYPHADVANCE{Scaled(a.x, scale.sx), Scaled(a.y, scale.sy)};
            }
            GLYPH* added = g.release();
            if (AddGlyph(added, 0) < 0)
                delete added; // refused: still ours
        }
        return;
    }

    // With no slot selection to go by, every glyph starts selected. Otherwise all start unselected
    // and the slots below mark them.
    std::vector<bool> selected(glyphs.size(), slotBits == nullptr || slotMap.empty());
    if (slotBits != nullptr && !slotMap.empty())
        for (int32_t slot = 0; slot < static_cast<int32_t>(slotMap.size()); ++slot)
            if ((slotBits[slot / 32] >> (slot % 32)) & 1u) {
                // Slot 37 is tested as bit 5 of slotBits[1]. Marking by glyph index means a glyph
                // shown in two slots is still handled once.
                const int32_t g = GlyphForSlot(slot);
                if (g >= 0 && static_cast<size_t>(g) < selected.size())
                    selected[static_cast<size_t>(g)] = true;
            }
    for (size_t i = 0; i < glyphs.size(); ++i) {
        GLYPH* g = glyphs[i];
        if (g == nullptr || !selected[i])
            continue;
        if (g->layersSwapped != 0)
            g->SwapSecondLayer(0);
        int32_t index = -1;
        GLYPH* s = g->name != nullptr && other->FindGlyph(g->name, index, 1) ? other->GetGlyph(index) : nullptr;
        if (s == nullptr) {
            // A glyph with no namesake in the other font loses its second layer, so no outline
            // from an earlier copy remains.
            g->FreeSecondLayer();
            g->CheckLayers();
            continue;
        }
        const MainLayerScope shown(s);
        const GLYPHLIST otherList(other->glyphs);
        std::unique_ptr<GLYPH> temp;
        g->SetSecondLayer(OutlineSource(s, otherList, temp, false), weights, &scale);
    }
}
