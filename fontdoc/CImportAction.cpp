/*
 * Carries an import from the dialog to the undo record. NextGlyph supplies the glyphs, which
 * ReadGlyphs gathers in mNewGlyphs, the list that owns them until they are merged into the font,
 * appended or deleted. ConfirmWholeFont counts the matches, then ReplaceMatchingGlyphs renames or
 * overwrites and leaves in the list whatever AppendNewGlyphs has to add. mChanged, set from the
 * results of those last two steps, decides whether EndUndo keeps the undo record and whether
 * Finish marks the document or font as modified.
 */
#include "fontdoc/CImportAction.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/GlyphNames.h"
#include "core/AppServices.h"
#include "core/StatusViewer.h"
#include "fontdoc/CFontActionTarget.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontIndex.h"
#include "fontdoc/CFontUndo.h"
#include "fontdoc/FontActionGuards.h"

namespace
{
std::string NameOf(const CGlyph& glyph) { return glyph.HasName() ? glyph.GetRawName() : std::string(); }

void GiveName(CGlyph& glyph, const std::string& name)
{
    if (name.empty())
        glyph.ClearName();
    else
        glyph.SetName(name.c_str());
}
} // namespace

CImportAction::CImportAction(bool detached, CBmpFont* font, int32_t titleId) : CFontAction(detached, font, titleId)
{
}

// After a completed run both are already empty; the deletes matter when the import stopped early
// with glyphs or a record still held.
CImportAction::~CImportAction()
{
    DeleteNewGlyphs();
    delete mUndo;
    mWork.Clear();
}

void CImportAction::DeleteNewGlyphs()
{
    for (CGlyph* glyph : mNewGlyphs)
        delete glyph;
    mNewGlyphs.clear();
}

void CImportAction::Run()
{
    StActionBusy busy(*mTarget, mDocument && LocksDocument());
    if (!RunDialog())
        return;
    StActionWaitCursor wait;
    if (Prepare())
        ProcessImport();
}

int32_t CImportAction::ProcessImport()
{
    std::unique_ptr<StatusViewer> progress;
    if (WantsProgress()) {
        progress = std::make_unique<StatusViewer>(0, mItemCount, kImportTitle);
        mProgress = progress.get();
    }
    // Clears mProgress on every way out, also when an exception unwinds, so it cannot point at a
    // viewer already destroyed.
    struct ClearProgress
    {
        StatusViewer*& pointer;
        ~ClearProgress() { pointer = nullptr; }
    } clearProgress{mProgress};
    BeginGlyphs();
    if (ReadGlyphs() && ConfirmWholeFont()) {
        mTarget->Begin();
        BeginUndo();
        try {
            if (ReplaceMatchingGlyphs())
                mChanged = 1;
            if (AppendNewGlyphs())
                mChanged = 1;
        } catch (...) {
            // What changed so far stays undoable.
            EndUndo();
            Finish();
            throw;
        }
        EndUndo();
    }
    EndGlyphs();
    progress.reset();
    mProgress = nullptr;
    return Finish();
}

bool CImportAction::Prepare()
{
    if (!mFont)
        return false;
    mFont->SetupPixMap(mWork);
    mBox = mFont->GetGlyphs().GetBounds();
    mItemCount = 0;
    return true;
}

// With a positive mItemCount that many items are tried and a null is just skipped: 5 items with
// one null give 4 glyphs. With mItemCount 0 the first null ends the loop. When Step asks to stop,
// the glyphs read so far stay.
bool CImportAction::ReadGlyphs()
{
    DeleteNewGlyphs();
    mNewGlyphs.reserve(size_t(std::max(mItemCount, 0)));
    mProcessedCount = 0;
    CGlyph* glyph = nullptr;
    do {
        glyph = NextGlyph();
        if (glyph)
            mNewGlyphs.push_back(glyph);
        if (mItemCount > 0 && mProgress && mProgress->Step())
            break;
        ++mProcessedCount;
    } while ((mItemCount > 0 && mProcessedCount < mItemCount) || (mItemCount == 0 && glyph));
    return !mNewGlyphs.empty();
}

// Code points are tried in list order before the name, so a glyph sharing a code point with the
// font matches there even if the names differ.
int32_t CImportAction::FindExisting(const CGlyph& glyph)
{
    if (!mFont)
        return -1;
    for (int32_t i = 0; i < glyph.GetUnicodeCount(); ++i) {
        const GlyphIndexEx hit = mFont->FindByUnicode(glyph.GetUnicodeAt(i));
        if (hit.glyph >= 0)
            return hit.glyph;
    }
    if (glyph.HasName())
        return mFont->FindGlyphByName(glyph.GetRawName(), false).glyph;
    return -1;
}

bool CImportAction::ConfirmWholeFont()
{
    int32_t matches = 0;
    for (const CGlyph* glyph : mNewGlyphs)
        if (FindExisting(*glyph) >= 0)
            ++matches;
    mKeepReplaced = (matches > 0 && mKeepReplacedOption) ? 1 : 0;
    return true;
}

std::string CImportAction::UniqueGlyphName(const CBmpFont& font, const std::string& name,
                                           const std::set<std::string>& taken)
{
    if (name.empty())
        return name;
    std::string stem = name;
    int32_t n = 1;
    // "A.007" gives the stem "A" and starts at 8, so the result is "A.008", or "A.009" if that is
    // in use; plain "A" starts at "A.001". The length test wants a stem before the dot, so ".001"
    // becomes ".001.001".
    const size_t length = name.size();
    if (length > 4 && name[length - 4] == '.' && std::isdigit(static_cast<unsigned char>(name[length - 3])) &&
        std::isdigit(static_cast<unsigned char>(name[length - 2])) &&
        std::isdigit(static_cast<unsigned char>(name[length - 1]))) {
        n = std::atoi(name.c_str() + length - 3) + 1;
        stem = name.substr(0, length - 4);
    }
    for (;; ++n) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%.3d", n);
        const std::string candidate = stem + suffix;
        if (font.FindGlyphByName(candidate.c_str(), false).glyph < 0 && !taken.count(candidate))
            return candidate;
    }
}

bool CImportAction::ReplaceMatchingGlyphs()
{
    if (!mFont)
        return false;
    if (AppendsAll()) {
        // Matched glyphs get a new name and lose their code points, so the font's own glyph keeps
        // its claim to them. The result is false because the font itself has not changed yet.
        for (CGlyph* glyph : mNewGlyphs) {
            if (FindExisting(*glyph) < 0)
                continue;
            const std::string name = UniqueGlyphName(*mFont, NameOf(*glyph), mGivenNames);
            GiveName(*glyph, name);
            if (!name.empty())
                mGivenNames.insert(name);
            glyph->ClearUnicodes();
        }
        return false;
    }
    bool changed = false;
    // Copies kept by keep-replaced are added behind the glyphs read.
    const size_t readCount = mNewGlyphs.size();
    std::vector<CGlyph*> kept;
    std::vector<CGlyph*> left;
    for (size_t i = 0; i < readCount; ++i) {
        CGlyph* glyph = mNewGlyphs[i];
        const int32_t b = FindExisting(*glyph);
        CGlyph* existing = b >= 0 ? mFont->GetGlyph(b) : nullptr;
        if (!existing) {
            left.push_back(glyph);
            continue;
        }
        // The old state has to be recorded before anything below alters the glyph.
        if (mUndo)
            mUndo->GetImageRecord().RecordGlyph(b);
        if (mKeepReplaced) {
            // The copy is taken before CopyFrom overwrites the glyph, and gives up its code points
            // so that they lead to the new version.
            auto copy = std::make_unique<CGlyph>(existing, nullptr, nullptr, true, false);
            const std::string name = UniqueGlyphName(*mFont, NameOf(*existing), mGivenNames);
            GiveName(*copy, name);
            if (!name.empty())
                mGivenNames.insert(name);
            copy->ClearUnicodes();
            kept.push_back(copy.release());
        }
        if (OutlinesOnly() && DropsBitmaps())
            existing->FreeBitmap();
        existing->CopyFrom(glyph, nullptr, nullptr, true, OutlinesOnly());
        delete glyph;
        // The entry is cleared because the list still owns its glyphs; if a later step throws,
        // this one would otherwise be deleted twice.
        mNewGlyphs[i] = nullptr;
        changed = true;
    }
    left.insert(left.end(), kept.begin(), kept.end());
    mNewGlyphs = std::move(left);
    return changed;
}

bool CImportAction::LabelFromCell(int32_t cell, CGlyph& glyph) const
{
    if (!mDocument)
        return false;
    mDocument->GetIndex().AssignCellLabel(cell, glyph, true);
    if ((!glyph.HasName() || !*glyph.GetRawName()) && glyph.HasUnicode())
        GiveName(glyph, StandardGlyphName(glyph.GetFirstUnicode()));
    return true;
}

void CImportAction::AddGlyph(CGlyph* glyph) { mFont->AppendGlyph(glyph); }

bool CImportAction::AppendNewGlyphs()
{
    bool added = false;
    while (!mNewGlyphs.empty()) {
        CGlyph* glyph = mNewGlyphs.front();
        // The glyph leaves the list before AddGlyph, so a failure deletes it once here and the
        // destructor finds just the rest. Taking from the front keeps the reading order.
        mNewGlyphs.erase(mNewGlyphs.begin());
        if (OutlinesOnly())
            glyph->FreeBitmap();
        try {
            AddGlyph(glyph);
        } catch (...) {
            delete glyph;
            throw;
        }
        added = true;
    }
    return added;
}

void CImportAction::BeginUndo()
{
    if (mDocument && mFont)
        mUndo = new CGlyphsImportOperation(mFont);
}

void CImportAction::EndUndo()
{
    if (!mUndo)
        return;
    CGlyphsImportOperation* record = mUndo;
    // The member is cleared first so that a second call does nothing and the destructor cannot
    // delete a record handed to the document.
    mUndo = nullptr;
    record->GetImageRecord().Finish();
    record->GetAddRecord().Finish();
    if (mChanged && mDocument)
        mDocument->AddUndoOperation(record);
    else
        delete record;
}

int32_t CImportAction::Finish()
{
    if (!mChanged)
        return 0;
    // Without a document there is no index to refresh and nobody to notify, so the font's own flag
    // carries the change.
    if (!mDocument) {
        mFont->modified = 1;
        return 0;
    }
    mDocument->SetModified(true);
    mDocument->RefreshGlyphIndex(false, true);
    mDocument->NotifyFontChanged();
    return 0;
}
