#pragma once
// The option bits of the TrueType outline reader and the steps they choose:
// composites kept as components or decomposed, contours reversed or fitted
// with cubic curves, 1000 units per em, empty glyphs removed, other tables
// kept with the font.
#include <cstdint>
#include <functional>
#include <memory>

class FONT;
class GLYPH;
class OTF_FONT;
class TTF;
class TTGLYPH;

enum : int32_t {
    kTTKeepHinting = 0x0001,      // font programs and control values kept
    kTTFitCurves = 0x0002,        // cubic curves fitted to the quadratic contours
    kTTReverse = 0x0004,          // every contour the other way round
    kTTUnits1000 = 0x0008,        // 1000 units per em, every value scaled
    kTTDecompose = 0x0010,        // composites decomposed into outlines
    kTTAnalyseHints = 0x0020,     // stem hints found per glyph, standard stems and zones per font
    kTTBitmaps = 0x0040,          // the 1-bit embedded bitmaps attached to the glyphs
    kTTKeepTables = 0x0080,       // every other table kept with the font
    kTTRemoveEmpty = 0x0100,      // glyphs without outline, advance or components removed
    kTTKeepLayoutTables = 0x0200, // GDEF, GPOS and GSUB kept with the font
    kTTRefuseLarge = 0x1000,      // a font of more than 1000 glyphs is refused
    kTTEnterNames = 0x8000,       // the names of the glyphs cmap maps enter the glyph-name table
};

// One glyph as the options ask: a composite whose components are all placed
// by offsets, unrotated and of simple glyphs of the font is kept as
// components (unless kTTDecompose); otherwise the outline, reversed and
// fitted as asked. scale takes font units to the target units. Null when
// the glyph cannot be converted.
std::unique_ptr<GLYPH> ConvertTrueTypeGlyphWith(const TTF& ttf, TTGLYPH* glyph, double scale, int32_t options);

// Whether a composite can stay components: the reasons above.
bool KeepsComponents(const TTF& ttf, TTGLYPH* glyph);

// Stem hints of one converted glyph (kTTAnalyseHints).
void AnalyseGlyphHints(FONT& font, GLYPH& glyph);

// Each 1-bit strike's glyph images into the image lists of the glyphs
// glyphOf gives for their glyph ids (none: the image is passed over):
// ppem, then the horizontal bearing and the top, the image with its rows
// bottom-up, and the advance. Answers how many were attached.
int32_t AttachStrikeImages(const TTF& ttf, const std::function<GLYPH*(uint32_t)>& glyphOf);

// The steps after the glyphs and their Unicode values: the kept tables
// (kTTKeepTables, kTTKeepLayoutTables), the hinting programs
// (kTTKeepHinting), the embedded bitmaps (kTTBitmaps), the font's standard
// stems and alignment zones (kTTAnalyseHints) and the removal of empty
// glyphs (kTTRemoveEmpty).
void FinishTrueTypeFont(const OTF_FONT& container, const TTF& ttf, FONT& font, int32_t options);
