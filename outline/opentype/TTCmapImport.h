#pragma once
// The character map of an sfnt font into an engine FONT: the glyphs' Unicode
// values and names, the 256 encoding slots and the default glyph.
#include <cstdint>

class FONT;
class TTF;

// The subtable chosen in the order (3,1), (3,0) (a symbol font: codes
// 0xF0xx take slots 0xxx), (3,2) to (3,5) and the Macintosh CJK subtables
// through the code pages of the application, (0,4) to (0,0), then the
// Macintosh Roman (1,0) (codes are Mac OS Roman characters). A (3,10) or
// (0,6) subtable adds the values beyond it. Unicode slots follow the font's
// code page ("MS Windows 1252 Latin 1"). With enterNames the names cmap
// gives enter the application's glyph-name table. Unnamed glyphs are then
// named by their index and every name made unique.
void ReadTrueTypeCmap(const TTF& ttf, FONT& font, bool enterNames);
