#pragma once
// The font-level values of an sfnt font into an engine FONT: the names of
// the name table, the metrics and style values of head, post, OS/2, hhea and
// PCLT, and the pairs of the 'kern' table.
#include <cstdint>
#include <string>

class FONT;
class OTF_FONT;
class TTF;

// Family, style, full and PostScript names and the other strings from the
// name records of one language and platform (English on Windows first); the
// records that do not become font strings go to the TrueType name list.
void ReadTrueTypeNames(const TTF& ttf, FONT& font);

// The full name (name id 4) in Windows Latin 1: English on Windows, then on
// the Macintosh, then any language on Windows and on the Macintosh; empty
// without one.
std::string ReadTrueTypeFullName(const TTF& ttf);

// Version, year, italic angle, underline, vendor, weight and width classes,
// embedding, selection flags, typographic and Windows metrics, PANOSE and
// ranges, x-height and cap height, and the PCLT record. scale takes font
// units to the FONT's units per em.
void ReadTrueTypeFontValues(const OTF_FONT& container, const TTF& ttf, FONT& font, double scale);

// The x-height and cap height measured from the glyphs when OS/2 did not
// give them (they are -1 after ReadTrueTypeFontValues).
void MeasureMissingHeights(FONT& font);

// Every pair of every 'kern' subtable the sfnt library decoded, as the left
// glyph's kerning against the right glyph in master 0 (scaled, halves going
// down); pairs of value 0 and of missing glyphs are skipped.
void ReadTrueTypeKernPairs(const TTF& ttf, FONT& font, double scale);
