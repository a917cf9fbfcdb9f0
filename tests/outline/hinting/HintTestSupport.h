/*
 * Builds small glyphs and fonts in memory, so that a test states its outline as a plain node list
 * and starts from a font without stems, zones or deltas.
 */
#pragma once
// Small glyphs and fonts for the hinting tests.
#include <initializer_list>
#include <memory>

#include "outline/engine/GLYPH.h"
#include "outline/font/FONT.h"

struct HintNode
{
    uint8_t kind;
    int16_t x, y;
};

inline std::unique_ptr<GLYPH> MakeHintGlyph(std::initializer_list<HintNode> nodes, int16_t advance)
{
    auto g = std::make_unique<GLYPH>(1);
    for (const HintNode& n : nodes) {
        NODEBUF nb;
        SPOINT p{n.x, n.y};
        // One point is passed, so the kinds used here must need no handles.
        nb.Set(1, n.kind, &p);
        g->AppendNode(nb.bytes);
    }
    g->advances[0].x = advance;
    return g;
}

inline std::unique_ptr<FONT> MakeHintFont(uint16_t unitsPerEm)
{
    auto f = std::make_unique<FONT>(0);
    f->tt.unitsPerEm = unitsPerEm;
    f->tt.horizontalStems.clear();
    f->tt.verticalStems.clear();
    f->tt.topZones.clear();
    f->tt.bottomZones.clear();
    f->tt.zoneDeltas.clear();
    return f;
}
