#pragma once
// Edit > Find Glyph: the glyphs of the font found by name, code point or
// metric; OK goes to one of them, "Select" selects the cells of all.
#include <cstdint>
#include <vector>

class CFontDocument;

constexpr uint32_t kCmdFindGlyph = 3408;

// What the Find Glyph dialog ("CGetGlyphDlg", the extra of the action-dialog
// request) is given and answers.
struct SFindGlyphRequest
{
    CFontDocument* document = nullptr;
    int32_t glyph = -1;          // OK: the glyph to go to, -1 none
    bool selectFound = false;    // "Select": select every found glyph
    std::vector<int32_t> found;  // the glyphs of the last search
};

// Runs the dialog and goes to or selects what it found.
void FindGlyph(CFontDocument& document);
// The cells of the glyphs become the selection (the first made current);
// answers how many cells were selected.
int32_t SelectGlyphCells(CFontDocument& document, const std::vector<int32_t>& glyphs);
