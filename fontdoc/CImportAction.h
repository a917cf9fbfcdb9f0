#pragma once
// The glyph import actions' base: read new glyphs from a source, match them
// against the glyphs of the font, replace or rename, append the rest, all in
// one undo record. Run has its own order (no cell collection).
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "bmpfont/CGlyphsList.h"
#include "fontdoc/CFontAction.h"
#include "pixmap/CPixMap.h"

class CGlyphsImportOperation;

constexpr int32_t kImportTitle = 50170; // "Import"

class CImportAction : public CFontAction
{
public:
    CImportAction(bool detached, CBmpFont* font, int32_t titleId);
    ~CImportAction() override;

    void Run() override;
    // Counts the new glyphs that match; sets the keep-replaced flag.
    bool ConfirmWholeFont() override;
    bool Prepare() override;
    void ProcessAllGlyphs() override {}
    int32_t Finish() override;
    void BeginUndo() override;
    void EndUndo() override;

    // The import phase without dialog (steps after Prepare of Run).
    virtual int32_t ProcessImport();
    // True: only outlines are taken from the new glyphs.
    virtual bool OutlinesOnly() { return false; }
    // True: a glyph that receives only an outline loses its bitmap.
    virtual bool DropsBitmaps() { return false; }
    // True: new glyphs never replace existing ones.
    virtual bool AppendsAll() { return true; }
    virtual bool ReadGlyphs();
    virtual bool AppendNewGlyphs();
    virtual bool ReplaceMatchingGlyphs();
    // The next new glyph (the caller owns it); null at the end.
    virtual CGlyph* NextGlyph() { return nullptr; }
    // The glyph number of the font glyph that matches, -1 for none.
    virtual int32_t FindExisting(const CGlyph& glyph);
    virtual void AddGlyph(CGlyph* glyph);

    // The "KeepReplaced" option of the font chart (the caller reads it).
    void SetKeepReplacedOption(bool keep) { mKeepReplacedOption = keep; }
    const std::vector<CGlyph*>& GetNewGlyphs() const { return mNewGlyphs; }

    // A name derived from name that no glyph of the font has (A, A.001,
    // A.002, ...); taken also lists names given during this run. Empty
    // stays empty.
    static std::string UniqueGlyphName(const CBmpFont& font, const std::string& name,
                                       const std::set<std::string>& taken);

protected:
    void DeleteNewGlyphs();
    // Gives the glyph the name and Unicode list of the document's cell (none
    // when the cell shows nothing); a glyph left with a code point but no
    // name takes that code point's standard name. False without a document.
    bool LabelFromCell(int32_t cell, CGlyph& glyph) const;

    CPixMap mWork;
    SFontBounds mBox;
    int32_t mKeepReplaced = 0;
    bool mKeepReplacedOption = false;
    std::vector<CGlyph*> mNewGlyphs;
    CGlyphsImportOperation* mUndo = nullptr;
    std::set<std::string> mGivenNames;
};
