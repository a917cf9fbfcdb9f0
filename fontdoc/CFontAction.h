#pragma once
// A font action: one font-wide command applied to a set of glyphs of one
// bitmap font. Run follows one fixed order (attach, dialog, confirmation,
// begin, collect the glyphs, the per-glyph loop with progress and undo
// hooks, finish); subclasses override the steps.
#include <cstdint>

#include "core/BitSet.h"

class CBmpFont;
class CFontActionTarget;
class CFontDocument;
class CGlyph;
class StatusViewer;

// 1 when the action works on every cell of the font, 0 for the selected
// cells (the dialogs' "Apply to whole font" box).
extern int32_t gApplyToWholeFont;
// 1 when the document's selection holds a glyph: the dialogs enable the
// whole-font box only then.
extern int32_t gWholeFontChoiceEnabled;
// 1 when the transform actions change glyph outlines too (1 at start).
extern int32_t gApplyToOutlineLayer;

// Where the actions read the modifier keys held when a command starts
// (Ctrl 0x1100, Shift 0x200, Alt 0x800); none installed: no keys.
using FontActionModifierSource = uint16_t (*)();
void SetFontActionModifierSource(FontActionModifierSource source);

constexpr int32_t kFontActionProcessingTitle = 50196; // "Processing..."
// Selections above this many glyphs show the progress dialog.
constexpr int32_t kFontActionProgressThreshold = 5;

class CFontAction
{
public:
    CFontAction(bool detached, CBmpFont* font, int32_t titleId);
    CFontAction(const CFontAction&) = delete;
    CFontAction& operator=(const CFontAction&) = delete;
    virtual ~CFontAction();

    virtual void Run();
    virtual bool UsesWholeFont(bool hasSelection) { return !hasSelection; }
    virtual void GetSampleGlyph(CBmpFont* font, CGlyph*& glyph);
    // The dialogs' live preview: the change step on a copy of a glyph.
    virtual void ProcessSample(CGlyph* glyph) { (void)glyph; }
    // Runs the dialog once for callers that then run on several bare fonts.
    virtual bool AskParameters() { return RunDialog(); }
    virtual bool EditsOutlines() { return false; }
    // True when a selected cell's glyph has an outline.
    virtual bool SelectionHasOutline();
    virtual int32_t ProcessGlyphs();
    virtual bool ProcessGlyph(int32_t glyphNumber, uint16_t codePosition);
    virtual bool WantsProgress() { return true; }
    virtual bool AsksOnBareFont() { return false; }
    virtual bool LocksDocument() { return true; }
    // True: the change step runs for every cell that shows a glyph; false:
    // once per glyph.
    virtual bool VisitsEveryCell() { return true; }
    virtual bool RunDialog() { return true; }
    virtual bool ConfirmWholeFont();
    virtual bool Prepare() { return true; }
    virtual void BeginGlyphs() {}
    virtual void ProcessAllGlyphs();
    virtual void BeforeGlyphChange() {}
    // The work on the current glyph; non-zero when it changed.
    virtual int32_t ChangeGlyph(bool alreadyDone)
    {
        (void)alreadyDone;
        return 0;
    }
    virtual void AfterGlyphChange() {}
    virtual void CommitGlyphChange() {}
    virtual void EndGlyphs() {}
    virtual int32_t Finish();
    virtual void BeginUndo() {}
    virtual void EndUndo() {}
    virtual bool RecordsUndo() { return true; }

    // The glyphs of the run into the glyph set; answers the glyph total.
    int32_t CollectGlyphs(bool countEveryCell);

    CBmpFont* GetFont() const { return mFont; }
    CFontDocument* GetDocument() const { return mDocument; }
    CFontActionTarget* GetTarget() const { return mTarget; }
    int32_t GetTitleId() const { return mTitleId; }
    int32_t GetGlyphTotal() const { return mGlyphTotal; }
    const BitSet& GetGlyphSet() const { return mGlyphSet; }
    int32_t GetProcessedCount() const { return mProcessedCount; }
    bool HasChanged() const { return mChanged != 0; }
    bool IsPreview() const { return mPreview != 0; }
    uint16_t GetModifierKeys() const { return mModifierKeys; }
    CGlyph* GetCurrentGlyph() const { return mCurrentGlyph; }
    int32_t GetCurrentGlyphNumber() const { return mCurrentGlyphNumber; }
    uint16_t GetCurrentCodePosition() const { return mCurrentCodePosition; }

protected:
    // Runs the parameter dialog of that class name with this action: true
    // for OK; false for Cancel and when no such dialog is installed.
    bool RunNamedDialog(const char* dialogName);

    CBmpFont* mFont;
    BitSet mGlyphSet;
    BitSet mDoneSet;
    CFontDocument* mDocument = nullptr;
    int32_t mTitleId;
    int32_t mGlyphTotal = 0;
    int32_t mCurrentGlyphNumber = -1;
    uint16_t mCurrentCodePosition = 0;
    int32_t mCurrentPosition = 0;
    int32_t mProcessedCount = 0;
    int32_t mItemCount = 0;
    int32_t mPreview = 0;
    int32_t mChanged = 0;
    int32_t mLastStepResult = 0;
    CGlyph* mCurrentGlyph = nullptr;
    StatusViewer* mProgress = nullptr;
    uint16_t mModifierKeys = 0;
    CFontActionTarget* mTarget = nullptr;
};

// Runs one action of the given kind on the font, as its dialog asks.
template <class Action>
void RunFontAction(CBmpFont* font)
{
    Action action(false, font);
    action.Run();
}
