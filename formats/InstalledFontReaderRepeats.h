#pragma once
// Glyphs whose programs repeat an earlier glyph's byte for byte: FreeType
// loads such a glyph as it loaded the earlier one (the same outline, hinted
// the same, the same advance), so a reader may take the earlier glyph's
// result instead of loading it again. Fonts hold many such repeats (letters
// shared by Latin, Greek and Cyrillic).
#include <cstdint>
#include <vector>

struct FT_FaceRec_;

// For each glyph of the face, the first earlier glyph FreeType loads the
// same, else -1: glyphs of a CFF font (not CID-keyed) in an OpenType face
// with equal charstrings and equal horizontal metrics, and glyphs of a
// Type 1 font with equal charstrings. Empty for other faces, and for faces
// with bitmap strikes (a strike holds pictures by glyph).
std::vector<int32_t> RepeatedGlyphPrograms(FT_FaceRec_* face);
