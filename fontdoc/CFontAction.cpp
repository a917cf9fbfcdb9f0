/*
 * Applies a command to a font's glyphs in two walks over the target's positions: CollectGlyphs
 * counts the work, then ProcessAllGlyphs hands each cell to ProcessGlyph. The target decides what
 * a position is, so the same loop serves a document's cells and a bare font. Both walks read the
 * global gApplyToWholeFont, which must therefore keep its value between them. Results gather in
 * mChanged, and Finish notifies the target only when it is set.
 */
#include "fontdoc/CFontAction.h"

#include <algorithm>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "core/AppServices.h"
#include "core/StatusViewer.h"
#include "fontdoc/ActionDialogs.h"
#include "fontdoc/CFontActionTarget.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontUndo.h"
#include "fontdoc/FontActionGuards.h"

int32_t gApplyToWholeFont = 0;
int32_t gWholeFontChoiceEnabled = 0;
int32_t gApplyToOutlineLayer = 1;

namespace
{
constexpr int32_t kDoneSetSize = 0x10000;

FontActionModifierSource gModifierSource = nullptr;
} // namespace

void SetFontActionModifierSource(FontActionModifierSource source) { gModifierSource = source; }

CFontAction::CFontAction(bool detached, CBmpFont* font, int32_t titleId)
    : mFont(font), mGlyphSet(font ? font->GetGlyphCount() : 0),
      // Large enough for every glyph, so that no glyph is changed twice.
      mDoneSet(std::max<int32_t>(kDoneSetSize, font ? font->GetGlyphCount() : 0)), mTitleId(titleId)
{
    // A detached action, or a font for which no document is found, gets the bare-font target.
    mDocument = (!detached && font) ? FontDocumentOf(font) : nullptr;
    if (mDocument)
    {
        mTarget = new CDocFontActionTarget(mDocument);
        // These defaults hold until Run calls Attach, which sets both globals again.
        gWholeFontChoiceEnabled = mDocument->GetIndex().HasSelectedGlyph() ? 1 : 0;
        gApplyToWholeFont = gWholeFontChoiceEnabled ? 0 : 1;
    }
    else
    {
        mTarget = new CFontActionTarget(font);
        gApplyToWholeFont = 1;
        gWholeFontChoiceEnabled = 0;
    }
    mModifierKeys = gModifierSource ? gModifierSource() : 0;
}

CFontAction::~CFontAction() { delete mTarget; }

void CFontAction::Run()
{
    // Attach comes before the dialog because it reads the selection and sets the globals the
    // dialog shows.
    mTarget->Attach(this);
    StActionBusy busy(*mTarget, LocksDocument());
    // A bare font whose action does not ask skips both the dialog and the confirmation.
    if (mTarget->IsBareFont() && !AsksOnBareFont())
        gApplyToWholeFont = 1;
    else
    {
        // Leaving here or at the confirmation comes before Begin, so the document is not flushed
        // and no glyph is visited.
        if (!RunDialog())
            return;
        if (!ConfirmWholeFont())
            return;
    }
    StActionWaitCursor wait;
    mTarget->Begin();
    mGlyphTotal = CollectGlyphs(VisitsEveryCell());
    if (Prepare())
        ProcessGlyphs();
}

void CFontAction::GetSampleGlyph(CBmpFont* font, CGlyph*& glyph)
{
    // The target's own font can offer a glyph from the selection; another font gives its first
    // drawable one.
    if (font && font == mTarget->GetFont())
        glyph = mTarget->GetSampleGlyph();
    else
        glyph = font ? font->GetFirstDrawableGlyph() : nullptr;
}

bool CFontAction::SelectionHasOutline()
{
    if (!mFont)
        return false;
    // Asked before any run (to enable commands): the selection is read first.
    mTarget->ReadSelection();
    int32_t position = -1;
    while (mTarget->NextPosition(position, false))
    {
        const GlyphIndexEx entry = mTarget->GetEntry(position);
        if (entry.glyph < 0)
            continue;
        if (const CGlyph* glyph = mFont->GetGlyph(entry.glyph); glyph && glyph->HasOutline())
            return true;
    }
    return false;
}

bool CFontAction::RunNamedDialog(const char* dialogName)
{
    SActionDialogRequest request;
    request.dialogName = dialogName;
    request.fontAction = this;
    // A dialog that is not installed never stands for OK.
    return RunActionDialog(request) == kIdOk;
}

bool CFontAction::ConfirmWholeFont() { return mTarget->ConfirmWholeFont(0, 0, mTitleId); }

// A glyph shown in several cells enters the set once but may count more often: cells with glyphs
// 5, 5, -1 and 7 give a total of 3 when every cell counts and 2 otherwise.
int32_t CFontAction::CollectGlyphs(bool countEveryCell)
{
    mGlyphSet.Resize(mFont ? mFont->GetGlyphCount() : 0);
    mGlyphSet.ClearAll();
    int32_t total = 0;
    const bool whole = gApplyToWholeFont != 0;
    for (mCurrentPosition = -1; mTarget->NextPosition(mCurrentPosition, whole);)
    {
        const GlyphIndexEx entry = mTarget->GetEntry(mCurrentPosition);
        if (entry.glyph == -1)
            continue;
        if (countEveryCell)
            ++total;
        if (mGlyphSet.TestBit(entry.glyph))
            continue;
        mGlyphSet.SetBit(entry.glyph);
        if (!countEveryCell)
            ++total;
    }
    return total;
}

int32_t CFontAction::ProcessGlyphs()
{
    std::unique_ptr<StatusViewer> progress;
    // With the threshold at 5, a total of 5 runs without the progress dialog and 6 shows it.
    if (WantsProgress() && mGlyphTotal > kFontActionProgressThreshold)
    {
        progress = std::make_unique<StatusViewer>(0, mGlyphTotal, mTitleId);
        mProgress = progress.get();
    }
    // Declared after the viewer, so it is destroyed first: if a step throws, mProgress is null
    // before the viewer goes away.
    struct ClearProgress
    {
        StatusViewer*& pointer;
        ~ClearProgress() { pointer = nullptr; }
    } clearProgress{mProgress};
    const bool undo = RecordsUndo();
    if (undo)
        BeginUndo();
    BeginGlyphs();
    ProcessAllGlyphs();
    // ProcessAllGlyphs returns normally after a cancel or a failed glyph, so this hook and EndUndo
    // still run for the glyphs already changed.
    EndGlyphs();
    if (undo)
        EndUndo();
    // The progress dialog closes before the document hears of the change.
    progress.reset();
    mProgress = nullptr;
    return Finish();
}

void CFontAction::ProcessAllGlyphs()
{
    mProcessedCount = 0;
    const bool whole = gApplyToWholeFont != 0;
    for (mCurrentPosition = -1; mTarget->NextPosition(mCurrentPosition, whole);)
    {
        const GlyphIndexEx entry = mTarget->GetEntry(mCurrentPosition);
        if (!ProcessGlyph(entry.glyph, entry.slot))
            break;
        // Counts positions passed, empty cells included, but not the one that stopped the loop.
        ++mProcessedCount;
    }
}

// True means go on with the next cell, which is also the answer for an empty one; false ends the
// whole walk.
bool CFontAction::ProcessGlyph(int32_t glyphNumber, uint16_t codePosition)
{
    mCurrentGlyphNumber = glyphNumber;
    mCurrentCodePosition = codePosition;
    mPreview = 0;
    if (glyphNumber == -1)
        return true;
    mCurrentGlyph = mFont ? mFont->GetGlyph(glyphNumber) : nullptr;
    // A cell that names no glyph of the font (a stale index) is passed over.
    if (!mCurrentGlyph)
        return true;
    // Set when an earlier cell showed the same glyph. If cells 65 and 97 both show glyph 12, the
    // second visit passes true to ChangeGlyph, or skips it when the action does not visit every
    // cell.
    const bool alreadyDone = mDoneSet.TestBit(glyphNumber);
    bool result = true;
    if (VisitsEveryCell() || !alreadyDone)
    {
        const bool undo = RecordsUndo();
        if (undo)
            BeforeGlyphChange();
        try
        {
            mLastStepResult = ChangeGlyph(alreadyDone);
        }
        catch (...)
        {
            // The glyph may be half changed: it is kept in the undo record.
            mLastStepResult = 1;
            result = false;
        }
        AfterGlyphChange();
        if (undo)
            CommitGlyphChange();
        mDoneSet.SetBit(glyphNumber);
    }
    // Noted before the cancel check: a glyph changed just before the user
    // cancelled still reaches the document's change notification.
    if (mLastStepResult)
        mChanged = 1;
    if (WantsProgress() && mProgress && mProgress->Step())
        return false;
    return result;
}

int32_t CFontAction::Finish() { return mChanged ? mTarget->FontChanged() : 0; }
