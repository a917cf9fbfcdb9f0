#pragma once
// Cells cut out of a picture become glyphs of the font: one new glyph a
// placement record, named by the import options or by the font-window cell
// the record is placed at; a glyph that matches one of the font (by Unicode
// value, else by name) takes its place, the others are appended, all in one
// undo record. Replaced glyphs stay under a new name as the keep-replaced
// option says (the caller gives it the negation of "Replace").
#include <cstdint>
#include <functional>

#include "fontdoc/CImportAction.h"
#include "pixmap/PixRect.h"

class CGlyph;
class COutlineContour;
class CPixMap;

// Where one record's cell lies in the picture.
struct SPlacedGlyphFrame
{
    int32_t code = -1; // the font-window cell the record is placed at, -1 for none
    PixRect cell{};    // the cell's rectangle in the picture
    double scale = 0;  // the cell's pixels per em, 0 for none
    double originX = 0; // the glyph origin in the picture
    double originY = 0;
};

// Gives a glyph the part of the picture's outline in its frame's cell.
using PlacedOutlineFitter = std::function<void(CGlyph& glyph)>;
// Makes the glyph of one record (the caller owns it): fills in the record's
// frame, then pixels, advance and scale; then lets fitOutline give it its
// outline, which the side bearings move with; then the options' name and
// Unicode value and the side bearings. Null when the record gives no glyph.
using PlacedGlyphMaker = std::function<CGlyph*(int32_t record, CPixMap& work, SPlacedGlyphFrame& frame,
                                               const PlacedOutlineFitter& fitOutline)>;

class CPictureImport : public CImportAction
{
public:
    CPictureImport(bool detached, CBmpFont* font, int32_t recordCount, PlacedGlyphMaker maker);

    // No dialog of its own: runs when there are records to place.
    bool RunDialog() override { return mRecordCount > 0 && bool(mMaker); }
    bool Prepare() override;
    bool AppendsAll() override { return false; }
    CGlyph* NextGlyph() override;
    bool ReplaceMatchingGlyphs() override;
    void AddGlyph(CGlyph* glyph) override;

    // The picture's outline (not owned) at its pixels per em: each glyph
    // receives the part of it that lies in its cell.
    void SetPictureOutline(const COutlineContour* outline, int32_t pixelsPerEm);
    // The lowest number of the glyphs placed (replaced or appended), -1 for none.
    int32_t GetFirstPlaced() const { return mFirstPlaced; }

private:
    void FitOutline(CGlyph& glyph, const SPlacedGlyphFrame& frame) const;

    int32_t mRecordCount;
    PlacedGlyphMaker mMaker;
    const COutlineContour* mOutline = nullptr;
    int32_t mOutlinePixelsPerEm = 0;
    int32_t mFirstPlaced = -1;
};
