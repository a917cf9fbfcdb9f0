#pragma once
// Cells cut out of a picture become glyphs of the font: one new glyph a
// placement record, named by the import options or by the font-window cell
// the record is placed at; a glyph that matches one of the font (by Unicode
// value, else by name) takes its place, the others are appended, all in one
// undo record.
#include <cstdint>
#include <functional>

#include "fontdoc/CImportAction.h"

class CGlyph;
class CPixMap;

// Makes the glyph of one record (the caller owns it): pixels, advance,
// scale, outline, the options' name and Unicode value and side bearings.
// Null when the record gives no glyph. code receives the font-window cell
// the record is placed at, -1 for none.
using PlacedGlyphMaker = std::function<CGlyph*(int32_t record, CPixMap& work, int32_t& code)>;

class CPictureImport : public CImportAction
{
public:
    CPictureImport(bool detached, CBmpFont* font, int32_t recordCount, PlacedGlyphMaker maker);

    // No dialog of its own: runs when there are records to place.
    bool RunDialog() override { return mRecordCount > 0 && bool(mMaker); }
    bool Prepare() override;
    // Replaced glyphs are kept under a new name unless "Replace" is on.
    bool ConfirmWholeFont() override;
    bool AppendsAll() override { return false; }
    CGlyph* NextGlyph() override;
    bool ReplaceMatchingGlyphs() override;
    void AddGlyph(CGlyph* glyph) override;

    // The "Replace" option of the import (the caller reads it).
    void SetReplace(bool replace) { mReplace = replace; }
    // The lowest number of the glyphs placed (replaced or appended), -1 for none.
    int32_t GetFirstPlaced() const { return mFirstPlaced; }

private:
    int32_t mRecordCount;
    PlacedGlyphMaker mMaker;
    bool mReplace = false;
    int32_t mFirstPlaced = -1;
};
