#pragma once
// One TrueType glyph of the sfnt library as an engine glyph: quadratic
// contours, each starting at an on-curve point, and the advances.
#include <memory>

class GLYPH;
class TTGLYPH;

// Points come in the sfnt library's target units per em (TTGLYPH::TargetUnitsPerEm);
// scale takes the glyph's advances from font units to the same units. Null
// when the glyph cannot be converted (unreadable, an unresolved composite or
// more than 32767 points).
std::unique_ptr<GLYPH> ConvertTrueTypeGlyph(TTGLYPH* glyph, double scale);
