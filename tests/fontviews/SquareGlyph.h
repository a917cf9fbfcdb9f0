#pragma once
// The outline glyph of the preview tests: a square from (100, 0) to
// (500, 400) with an advance of 600.
#include <memory>

#include "outline/bridge/COutlineContour.h"
#include "outline/engine/GLYPH.h"

inline std::unique_ptr<GLYPH> SquareGlyph()
{
    COutlineContour square(1000.0);
    const SIntPoint pts[] = {{100, 0}, {500, 0}, {500, 400}, {100, 400}};
    square.AddSegment(kOutlineMove, &pts[0]);
    for (int i = 1; i < 4; ++i)
        square.AddSegment(kOutlineLine, &pts[i]);
    auto glyph = std::make_unique<GLYPH>();
    square.ToCONTOUR(glyph.get(), 1000.0, true);
    glyph->advances[0].x = 600;
    return glyph;
}
