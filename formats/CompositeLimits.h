#pragma once
// The TrueType composites that lose components when their outline is
// flattened: components nested deeper than kMaxComponentDepth, more than
// kMaxComponentVisits component references in one glyph, or a component that
// refers back to the glyph. Such glyphs are imported without those parts
// (often empty), and the user is told which they are.
#include <cstdint>
#include <string>
#include <vector>

class TTF;

// The glyph ids of those composites, in order; empty for a font without 'glyf'.
// Every glyph's components are read once, whatever the font asks for.
std::vector<uint32_t> FindCompositesCutByLimits(const TTF& font);

// The warning that names those glyphs (by their 'post' names where the font
// has them, else by their ids; at most 20, then how many more); empty for none.
std::string DescribeCompositesCutByLimits(const TTF& font, const std::vector<uint32_t>& glyphs);
