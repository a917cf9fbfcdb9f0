#pragma once
// The named glyph-set stream: glyphs that travel into another font with
// their component and keyed-value references given by glyph name (or, below
// kMemberRef, as members of the set), each composite followed by a
// decomposed copy for readers that cannot resolve it.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class FONT;
class GLYPH;
class GLYPHSET;

struct NAMEDGLYPHSET
{
    // References at or above this are 100000 + a position in the set.
    static constexpr int32_t kMemberRef = 100000;

    std::vector<std::string> names;      // names the references below kMemberRef index
    std::vector<int32_t> readOrder;      // the set position of each entry read
    std::vector<std::pair<GLYPH*, FONT*>> pending; // glyphs with member references left

    int32_t FindName(const std::string& name) const;
    int32_t AddName(const std::string& name);
};

// Rewrites the set's references into names against the font (adding the
// decomposed copies of composites) and writes the stream: count, masters,
// the caller value, a skipped number, the font's identifying value, the
// names, then each entry with its trailer.
std::vector<uint8_t> WriteNamedGlyphSet(GLYPHSET& set, NAMEDGLYPHSET& state, int32_t callerValue, FONT& font,
                                        int32_t fontIdentity);
// Replaces the set by a named stream read into the font: references resolve
// by name, composites whose names the font lacks (or all composites of a
// foreign stream) give way to their decomposed copies. False for a block
// that does not hold a header or its names.
bool ReadNamedGlyphSet(GLYPHSET& set, NAMEDGLYPHSET& state, const uint8_t* bytes, int32_t length,
                       int32_t expectedValue, FONT& font, int32_t fontIdentity);
// Name references of the glyph at a position into the font's indexes
// (components and keys the font lacks go); null outside the set.
GLYPH* ResolveReferences(GLYPHSET& set, NAMEDGLYPHSET& state, int32_t position, FONT& font);
