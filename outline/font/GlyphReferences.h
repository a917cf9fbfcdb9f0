#pragma once
// The glyph-index references a glyph holds (component references and the
// keys of its keyed values, which kerning uses), kept in step when the glyphs
// of a font are swapped, moved, removed or renumbered; and the keyed-value
// rows themselves (one 16-bit value per master for each key).
#include <cstdint>

class GLYPH;

void SwapGlyphReferences(GLYPH& glyph, int32_t a, int32_t b);
// Adds amount to every reference at or above from.
void ShiftGlyphReferences(GLYPH& glyph, int32_t from, int32_t amount);
// The glyph at from moves to to; the ones between shift by one toward from.
void MoveGlyphReferences(GLYPH& glyph, int32_t from, int32_t to);
// Maps references through a table of n entries (new index per old, negative
// = deleted); deleted keys lose their values, deleted components are dropped.
// References outside the table are left alone.
void RenumberGlyphReferences(GLYPH& glyph, const int32_t* table, int32_t n);
// Drops references to first..last and lowers higher ones by the removed count.
void AdjustForRemovedGlyphs(GLYPH& glyph, int32_t first, int32_t last);
int32_t UsesGlyph(const GLYPH& glyph, int32_t index);
int32_t HasComponents(const GLYPH& glyph);

int32_t KeyedValueCount(const GLYPH& glyph);
int16_t GetKeyedValue(const GLYPH& glyph, int32_t position, int32_t master);
void SetKeyedValueAt(GLYPH& glyph, int32_t position, int32_t master, int16_t value);
// Sets one master's value for a key, adding the key (all masters 0) when missing.
void SetKeyedValue(GLYPH& glyph, int32_t key, int16_t value, int32_t master);
void RemoveKeyedValue(GLYPH& glyph, int32_t position);
void ClearKeyedValues(GLYPH& glyph);
// Drops the keys whose values are 0 in every master.
void CompactKeyedValues(GLYPH& glyph);
// A one-master glyph loses every key; otherwise the master's values become 0.
void ClearMasterKeyedValues(GLYPH& glyph, int32_t master);

// What a glyph rebuilt from another in other masters takes over as it is:
// the picture and its box, the shift, the texts, the flags and the mark.
void CopyGlyphPictureAndFlags(const GLYPH& source, GLYPH& target);
