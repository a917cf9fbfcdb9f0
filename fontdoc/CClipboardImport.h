#pragma once
// The glyph imports from the clipboard: Append (3401), Paste (57637),
// Append Outline (3403) and Paste Outline (3402). A damaged glyph stream is
// refused with a message and changes nothing.
#include <cstdint>
#include <memory>

#include "fontdoc/CImportAction.h"

class CGlyphStreamReader;

constexpr const char* kTextDamagedGlyphStream =
    "The glyphs on the clipboard are damaged and cannot be pasted.";

class CClipboardImport : public CImportAction
{
public:
    CClipboardImport(bool detached, CBmpFont* font);
    ~CClipboardImport() override;

    bool WantsProgress() override { return false; }
    // Reads the clipboard's glyph stream; false (nothing happens) without one.
    bool Prepare() override;
    bool ReadGlyphs() override;
    CGlyph* NextGlyph() override;

    // Whether the clipboard holds glyphs (the commands' enabling rule).
    static bool ClipboardHasGlyphs();

private:
    std::unique_ptr<CGlyphStreamReader> mReader;
};

// Successive glyphs take the identity of consecutive cells from the start
// position on and replace the glyphs that match.
class CPasteGlyphs : public CClipboardImport
{
public:
    CPasteGlyphs(bool detached, CBmpFont* font, int32_t startPosition);
    bool AppendsAll() override { return false; }
    CGlyph* NextGlyph() override;

private:
    int32_t mNextPosition;
};

class CClipboardImportOutlines : public CClipboardImport
{
public:
    using CClipboardImport::CClipboardImport;
    bool OutlinesOnly() override { return true; }
    bool DropsBitmaps() override { return true; }
};

class CPasteOutlines : public CPasteGlyphs
{
public:
    using CPasteGlyphs::CPasteGlyphs;
    bool OutlinesOnly() override { return true; }
};
