#pragma once
// Cells of an image become glyphs of a bitmap font: each placement record
// gives one glyph with the cell's pixels inside its mask, its advance, its
// scale fitted to the font's pixel size, its name and Unicode value by the
// "ImageImport" options, and generated side bearings.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imageimport/separation/PlacementRecords.h"

class CBmpFont;
class CFontDocument;
class CGlyph;
class COutlineContour;
class CPixMap;

// The "ImageImport" options of glyph naming and placement.
struct SGlyphImportOptions
{
    int32_t skipEmpty = 0;
    std::string prefix = "uni";
    std::string suffix;
    std::string nameRange;
    int32_t startNumber = 1;
    int32_t base = 3;   // 1 decimal, 2 octal, 3 hexadecimal
    int32_t digits = 4;
    int32_t assignMode = 2; // 1 names, 2 Unicode indexes, 3 names by template, 4 nothing
    int32_t startUnicode = 65;
    int32_t metricsMode = 0;
    int32_t metricsLeft = 0;
    int32_t metricsRight = 0;
    int32_t dontScale = 0;
    int32_t replace = 0; // replaced glyphs are dropped, not kept under a new name

    static SGlyphImportOptions Load();
    void Store() const;
};

// "%s%.<digits><d|o|X>%s" with the digits clamped to 1 to 64.
std::string MakeGlyphNumberFormat(int32_t digits, int32_t base);
// The template name of a number: prefix, the number in the base, suffix.
std::string MakeTemplateName(const SGlyphImportOptions& options, int32_t number);

// Entry index of the named range of the name-range list, at most 79
// characters; empty when the range or the entry does not exist.
std::string NameFromRange(const std::string& rangeName, int32_t index);

// The glyph of one record; null when it is empty and empty cells are skipped.
// fitOutline, when given, gives the scaled glyph its outline before the side
// bearings are made.
CGlyph* MakePlacedGlyph(const CBmpFont& font, CPixMap& work, CPixMap& picture, const SPlacedCell& record,
                        const SGlyphImportOptions& options,
                        const std::function<void(CGlyph&)>& fitOutline = nullptr);

// Places the records into the document's font as one undoable step (the
// picture import action): a glyph with the Unicode value (else the name) of
// an existing one takes its place, which is kept under a new name unless
// "Replace" is on; the others are appended. Each glyph takes the part of the
// picture's outline (when given) that lies in its cell. The first placed
// glyph is then selected in the font window. Answers its number, or -1 when
// nothing was placed.
int32_t PlaceRecordsIntoDocument(CFontDocument& document, const std::vector<SPlacedCell>& records,
                                 CPixMap& picture, const SGlyphImportOptions& options,
                                 const COutlineContour* outline = nullptr, int32_t outlinePixelsPerEm = 0);

// Asks for the new font in the "New Font" dialog (family name, style,
// encoding, spacing and dimensions; the cells' mean scale is proposed as
// point size) and makes it, without glyphs, in the picture's depth and
// colours, with a file-less font handler and its document and window. Null
// when the dialog is cancelled (cancelled is then set) or the font cannot be
// made.
CFontDocument* MakeNewFontDocument(const CPixMap& picture, double meanScale, bool& cancelled);
