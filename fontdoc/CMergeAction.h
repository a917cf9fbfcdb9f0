#pragma once
// Blend: a copy of the background font (at 32 bits per pixel) whose glyphs
// each have the matching glyph of the foreground font composited over them.
// The fonts are open font documents picked in the Blend Fonts dialog; the
// copy goes into the current font or a new window afterwards.
#include <cstdint>
#include <memory>

#include "core/TArray.h"
#include "fontdoc/CFontAction.h"
#include "pixmap/CPixMap.h"

class CFontDocument;

constexpr uint32_t kCmdBlendFonts = 40535;

// The Blend Fonts dialog's choices; they keep their values until the
// program ends.
extern int32_t gBlendMatchBy;    // 1 by name, 2 by the first Unicode value
extern int32_t gBlendMode;       // 1 "Normal" .. 18 "Copy Opacity"
extern int32_t gBlendBackground; // 1-based position in the background list
extern int32_t gBlendForeground; // 1-based position in the foreground list
extern int32_t gBlendInto;       // 1 the current font, 2 a new font
extern int32_t gBlendOpacity;    // 0..255
extern int32_t gBlendShiftX;     // shift of the background, -10000..10000
extern int32_t gBlendShiftY;
constexpr int32_t kBlendShiftLimit = 10000;
void ResetBlendParameters();

// The open font documents the dialog lists, in the order of the program's
// document list; filled when the dialog is made, emptied by the action.
TArray<CFontDocument*>& BlendBackgroundFonts();
TArray<CFontDocument*>& BlendForegroundFonts();
void FillOpenFontList(TArray<CFontDocument*>& list);

class CMergeAction : public CFontAction
{
public:
    static constexpr int32_t kTitle = 50438; // "Blend"
    CMergeAction(bool detached, CBmpFont* font);
    ~CMergeAction() override;

    bool LocksDocument() override { return false; }
    void GetSampleGlyph(CBmpFont* font, CGlyph*& glyph) override;
    void ProcessSample(CGlyph* glyph) override;
    bool ConfirmWholeFont() override { return true; }
    bool RunDialog() override;
    bool Prepare() override;
    void ProcessAllGlyphs() override;
    int32_t ChangeGlyph(bool alreadyDone) override;

    // The blended copy, handed to the caller; null when the run made none.
    std::unique_ptr<CBmpFont> TakeBlendedFont();
    bool HasBlended() const { return mBlended != 0; }

private:
    // The chosen document of a list, or null when the position is outside it.
    static CFontDocument* Chosen(TArray<CFontDocument*>& list, int32_t position);
    // The foreground glyph that matches the glyph, or null.
    CGlyph* FindForegroundGlyph(const CGlyph& glyph, CBmpFont& foreground) const;

    std::unique_ptr<CBmpFont> mCopy;
    CBmpFont* mSampleFont = nullptr;
    CPixMap mWork;
    CPixMap mForegroundWork;
    int32_t mBlended = 0;
};

// Font > Blend of a font window: runs the action and puts the blended font
// into the document's font (with undo) or into a new window.
void BlendFonts(CFontDocument& document);
