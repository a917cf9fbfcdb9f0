// Automatic stem hints over a font's glyphs for one master.
#include "outline/engine/GLYPH.h"
#include "outline/engine/GLYPHHINTS.h"
#include "outline/engine/STEMFINDER.h"
#include "outline/font/FONT.h"

// Collects the stem limits that HintGlyph passes on; tags 12 and 13 are ratios and are read as
// floating point.
STEMFINDERPARAMS FONT::HintParameters() const
{
    // The font's creation parameters from tag 6 on; a font without them
    // takes their defaults, which the preferences' defaults mirror.
    const FONTPARAMS defaults;
    const FONTPARAMS& p = params != nullptr ? *params : defaults;
    STEMFINDERPARAMS s;
    s.minHorizontalEdge = p.Get(6);
    s.minVerticalEdge = p.Get(7);
    s.minHorizontalStem = p.Get(8);
    s.minVerticalStem = p.Get(9);
    s.maxHorizontalStem = p.Get(10);
    s.maxVerticalStem = p.Get(11);
    s.maxHorizontalRatio = p.GetFloat(12);
    s.maxVerticalRatio = p.GetFloat(13);
    return s;
}

std::vector<STEMZONE> FONT::HintZones(int32_t master) const
{
    std::vector<STEMZONE> zones;
    for (const auto& [position, width] : BlueZones(master)) {
        // The stem finder accepts a limited number of zones, so those past the limit are left out
        // in the order BlueZones gives them.
        if (static_cast<int32_t>(zones.size()) >= STEMFINDER::kMaxCallerZones)
            break;
        zones.push_back({position, width});
    }
    return zones;
}

// Zones and parameters come from the caller, which can then work them out once for a whole run.
// The flags are updated last because they depend on the new hints.
void FONT::HintGlyph(GLYPH* g, int32_t master, const std::vector<STEMZONE>& zones, const STEMFINDERPARAMS& p)
{
    g->ProcessHints(master, zones.data(), static_cast<int32_t>(zones.size()), nullptr, info.unitsPerEm, p);
    g->UpdateHintFlags();
}

void FONT::AutoHintMaster(int32_t master)
{
    // A font that reports no masters still accepts master 0.
    if (master < 0 || master >= std::max(GetMasterCount(), 1))
        return;
    const std::vector<STEMZONE> zones = HintZones(master);
    const STEMFINDERPARAMS p = HintParameters();
    for (GLYPH* g : glyphs) {
        if (g == nullptr)
            continue;
        HintGlyph(g, master, zones, p);
        // Reached only for an actual glyph, so a font without glyphs is not marked as modified.
        SetModified(1);
    }
}
