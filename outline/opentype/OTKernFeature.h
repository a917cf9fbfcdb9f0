#pragma once
// The kerning of an engine font as a "kern" feature block: glyph pairs, then
// class-with-glyph, glyph-with-class and class-with-class statements, pairs
// written once.
#include <iosfwd>
#include <memory>
#include <vector>

#include "outline/font/FontClasses.h"
#include "outline/opentype/OTLayout.h"

struct MMWEIGHTS;

// The block for the font's kerning classes (key glyphs resolved by name
// where still unknown); master -1 blends the masters with the weights.
std::unique_ptr<OT_FEATURE_INFO> BuildKernFeature(FONT* font, std::vector<KERNCLASS>& classes, int32_t master,
                                                  const MMWEIGHTS* weights);
// The block and a line feed; nothing when master 0 has no kerning value.
void WriteKernFeature(FONT* font, std::ostream& out);
