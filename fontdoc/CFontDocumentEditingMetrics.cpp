// The font document's editing services for glyph metrics, font metrics and
// kerning, with the document side of Remove Kerning and Auto Kerning.
#include <algorithm>
#include <climits>
#include <memory>

#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "core/StatusViewer.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontUndo.h"
#include "fontdoc/KerningPairLists.h"
#include "pixmap/CPixMap.h"

namespace
{
bool IsGlyph(const CBmpFont& font, int32_t glyph) { return glyph >= 0 && glyph < font.GetGlyphCount(); }

double PixelSize(const CBmpFont& font) { return font.GetDimensions().GetPixelSize(false); }

// Widths are stored in 16 bits: a wide advance at a small size keeps the
// largest scalable width instead of wrapping to a negative one.
int16_t Width16(int64_t value) { return static_cast<int16_t>(std::clamp<int64_t>(value, SHRT_MIN, SHRT_MAX)); }
} // namespace

// ---------------------------------------------------------------- glyph metrics

void CFontDocument::SetGlyphMetrics(int32_t glyph, int32_t left, int32_t bottom, int32_t advance, int32_t scalable,
                                    bool undo)
{
    // Every edit below first records the glyph between BeginGlyph and EndGlyph, so the record
    // holds its state from before and after the change. With undo false the record is still made,
    // but the unique_ptr drops it at the end.
    CBmpFont* font = GetFont();
    if (!font || !IsGlyph(*font, glyph))
        return;
    CGlyph* target = font->GetGlyph(glyph);
    if (!target)
        return;
    auto operation = std::make_unique<CGlyphsImageOperation>(font);
    operation->BeginGlyph(glyph, target);
    // The bitmap moves so that its offsets become the given ones.
    const int32_t dx = left - target->GetXOffset();
    // Offset takes a move, not a position: a glyph at bottom -3 that should sit at -5 gets dy =
    // -2. When both moves are 0 the bitmap is left alone and only the widths are written.
    const int32_t dy = bottom - target->GetYOffset();
    if (dx != 0 || dy != 0)
        target->Offset(dx, dy, PixelSize(*font), true);
    target->SetWidths(Width16(scalable), Width16(advance));
    operation->EndGlyph();
    operation->Finish();
    // release() hands the record over to the undo list, so the unique_ptr must not be used after
    // it.
    if (undo)
        AddUndoOperation(operation.release());
    NotifyGlyphChanged(SGlyphChangedMsg{glyph, 0});
    SetModified(true);
}

// Sets one metric, picked by kind, to the same value in all the listed glyphs. Glyphs that already
// have the value are skipped, and if none differs the document gets no undo step, no notification
// and no modified mark. Kinds 1 and 5 act alike, and so do 2 and 7.
void CFontDocument::SetGlyphsMetric(const GlyphIndexesArray& glyphs, int32_t value, int32_t kind, bool undo)
{
    CBmpFont* font = GetFont();
    if (!font)
        return;
    const CFontDimensions& dimensions = font->GetDimensions();
    auto operation = std::make_unique<CGlyphsImageOperation>(font);
    int32_t changed = 0;
    for (int32_t i = 0; i < glyphs.GetCount(); ++i)
    {
        const int32_t number = glyphs[i];
        // Numbers outside the font's range and numbers without a glyph are passed over; the rest
        // of the list is still processed.
        CGlyph* glyph = IsGlyph(*font, number) ? font->GetGlyph(number) : nullptr;
        if (!glyph)
            continue;
        int32_t current = 0;
        switch (kind)
        {
        case 1:
        case 5: current = glyph->GetXOffset(); break;
        case 2:
        case 7: current = glyph->GetYOffset(); break;
        case 3: current = glyph->GetAdvance(); break;
        case 4: current = glyph->GetScalableWidth(); break;
        case 6: current = glyph->GetRightSideBearing(); break;
        // This continue belongs to the for loop, not to the switch: an unknown kind skips the
        // glyph before anything is recorded, so the second switch needs no default.
        default: continue;
        }
        if (current == value)
            continue;
        operation->BeginGlyph(number, glyph);
        switch (kind)
        {
        case 1:
        // The subtraction is done in 64 bits because value is any 32-bit number; value minus
        // current could overflow in 32 bits.
        case 5: glyph->Offset(double(int64_t(value) - current), 0, PixelSize(*font), true); break;
        case 2:
        case 7: glyph->Offset(0, double(int64_t(value) - current), PixelSize(*font), true); break;
        case 3:
            // A new pixel advance also sets the scalable width computed from it, so the two stay
            // in step. Kind 4 works one way only: it writes the scalable width and keeps the
            // advance.
            glyph->SetWidths(Width16(dimensions.PixelsToScalable(value, true)), Width16(value));
            break;
        case 4: glyph->SetWidths(Width16(value), glyph->GetAdvance()); break;
        case 6:
        {
            // The right side bearing is changed through the advance, as the space left after the
            // bitmap: for a bearing of 2 with x offset 1 and bitmap width 10, the advance becomes
            // 13. The bitmap itself does not move.
            const int64_t advance = int64_t(value) + glyph->GetXOffset() + glyph->GetWidth();
            glyph->SetWidths(Width16(dimensions.PixelsToScalable(advance, true)), Width16(advance));
            break;
        }
        }
        operation->EndGlyph();
        ++changed;
    }
    operation->Finish();
    if (changed == 0)
        return;
    if (undo)
        AddUndoOperation(operation.release());
    // One glyph is announced by its number; a longer list is announced as -1, which names no
    // single glyph.
    NotifyGlyphChanged(SGlyphChangedMsg{glyphs.GetCount() < 2 ? glyphs.GetAt(0) : -1, 0});
    SetModified(true);
}

// Shifts a metric by a difference, not to a value. The undo record therefore needs just the metric
// and the delta, and no copy of the font.
void CFontDocument::SetFontMetric(int32_t metric, int32_t delta, bool undo)
{
    CBmpFont* font = GetFont();
    if (!font)
        return;
    font->ShiftMetric(metric, delta);
    if (undo)
        AddUndoOperation(new CChangeFontMetricsOperation(font, metric, delta));
    NotifyFontChanged();
}

// ---------------------------------------------------------------- kerning

void CFontDocument::SetKerningPairs(int32_t count, const int32_t* triples, bool undo)
{
    CBmpFont* font = GetFont();
    if (!font || count <= 0 || !triples)
        return;
    CGlyphsList& list = font->GetGlyphs();
    auto operation = std::make_unique<CKerningOperation>(font);
    bool wasNew = false;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t left = triples[3 * i], right = triples[3 * i + 1], value = triples[3 * i + 2];
        if (left < 0 || right < 0)
            continue;
        // The pair has to be recorded before SetKerning overwrites it, and HasPair has to be asked
        // before it too, since afterwards the pair is there in any case.
        operation->RecordPair(left, right);
        wasNew = !list.GetKerningList().HasPair(left, right);
        list.SetKerning(left, right, value);
    }
    operation->Finish();
    if (undo)
        AddUndoOperation(operation.release());
    // wasNew describes the last pair handled, so it is used only when there was a single valid
    // one. Then the views learn whether the pair was added or changed; a batch gets one general
    // notification instead.
    if (count == 1 && triples[0] >= 0 && triples[1] >= 0)
    {
        if (wasNew)
            NotifyKerningPairAdded(triples[0], triples[1], triples[2]);
        else
            NotifyKerningPairChanged(triples[0], triples[1], triples[2]);
        NotifyGlyphChanged(SGlyphChangedMsg{triples[0], 0});
    }
    else
        NotifyGlyphChanged(SGlyphChangedMsg{-1, 0});
    SetModified(true);
}

// Removes pairs given as a flat array of left, right. Negative numbers are skipped here, because
// -1 as the right glyph has a meaning of its own in RemoveKerningPair, the one RemoveGlyphKerning
// uses.
void CFontDocument::RemoveKerningPairs(int32_t count, const int32_t* pairs, bool undo)
{
    CBmpFont* font = GetFont();
    if (!font || count <= 0 || !pairs)
        return;
    std::unique_ptr<CKerningOperation> operation;
    if (undo)
        operation = std::make_unique<CKerningOperation>(font);
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t left = pairs[2 * i], right = pairs[2 * i + 1];
        if (left < 0 || right < 0)
            continue;
        // Recording comes before the removal, while the list still holds the value that undo has
        // to bring back.
        if (operation)
            operation->RecordPair(left, right);
        font->GetGlyphs().RemoveKerningPair(left, right);
    }
    if (operation)
    {
        operation->Finish();
        AddUndoOperation(operation.release());
    }
    NotifyGlyphChanged(SGlyphChangedMsg{-1, 0});
    SetModified(true);
}

void CFontDocument::RemoveGlyphKerning(int32_t left, bool undo)
{
    CBmpFont* font = GetFont();
    if (!font || left < 0)
        return;
    if (undo)
    {
        auto operation = std::make_unique<CKerningOperation>(font);
        // No second glyph is named: the record and the removal both get -1 for it, so they cover
        // the same pairs of the left glyph.
        operation->RecordPair(left, -1);
        operation->Finish();
        AddUndoOperation(operation.release());
    }
    font->GetGlyphs().RemoveKerningPair(left, -1);
    NotifyGlyphChanged(SGlyphChangedMsg{-1, 0});
    SetModified(true);
}

// Runs Remove Kerning for a string of glyphs, where position is the current one and a negative
// position means none. With Shift held on a current glyph its kerning goes without a dialog;
// otherwise the dialog's choice decides. Only paths that go through a record change the kerning,
// so each of them can be undone.
void CFontDocument::RemoveKerning(const GlyphIndexesArray& glyphs, int32_t position)
{
    CBmpFont* font = GetFont();
    if (!font)
        return;
    // A position past the end counts as no current glyph, which also keeps the glyphs[position]
    // accesses below within the array.
    if (position >= glyphs.GetCount())
        position = -1;
    SFontEditingHooks& hooks = EditingHooks();
    if (position >= 0 && hooks.isShiftDown && hooks.isShiftDown())
    {
        RemoveGlyphKerning(glyphs[position], true);
        return;
    }
    SRemoveKerningChoice choice;
    // The dialog opens on the current glyph's entry if there is one, else on the string's pairs.
    // Without a dialog hook, or when it returns false, nothing changes.
    choice.choice = position >= 0 ? 0 : 1;
    choice.pairEnabled = position >= 0;
    if (!hooks.runRemoveKerningDialog || !hooks.runRemoveKerningDialog(choice))
        return;
    CGlyphsList& list = font->GetGlyphs();
    CKerningList& kerning = list.GetKerningList();
    switch (choice.choice)
    {
    case 0:
        if (position < 0)
            return;
        RemoveGlyphKerning(glyphs[position], true);
        return;
    case 1:
    case 2:
    {
        // Choice 1 removes the pairs of neighbours in the string, so glyphs A B C lose A-B and
        // B-C. Choice 2 passes -1 as the right glyph for each glyph of the string instead. All
        // removals share one record and are undone in one step.
        auto operation = std::make_unique<CKerningOperation>(font);
        for (int32_t i = 0; i < glyphs.GetCount(); ++i)
        {
            const int32_t left = glyphs[i];
            const int32_t right = choice.choice == 1 ? glyphs.GetAt(i + 1) : -1;
            // The last glyph has no right neighbour, so for choice 1 it is skipped, as are pairs
            // with a negative number.
            if (left < 0 || (choice.choice == 1 && (i + 1 >= glyphs.GetCount() || right < 0)))
                continue;
            operation->RecordPair(left, right);
            list.RemoveKerningPair(left, right);
        }
        operation->Finish();
        AddUndoOperation(operation.release());
        break;
    }
    case 3:
    case 4:
    case 5:
    {
        // These choices work on the whole kerning list, so the record is made before the list is
        // touched. If the pruning reports no change, the return discards the record and the
        // document stays unmodified.
        auto operation = std::make_unique<CFullKerningOperation>(font);
        bool changed = true;
        if (choice.choice == 3)
            changed = kerning.KeepStrongestPairs(choice.pairLimit);
        else if (choice.choice == 4)
            changed = kerning.RemoveSmallPairs(choice.threshold);
        else
            kerning.Clear();
        if (!changed)
            return;
        AddUndoOperation(operation.release());
        break;
    }
    default:
        return;
    }
    NotifyGlyphChanged(SGlyphChangedMsg{-1, 0});
    SetModified(true);
}

// Computes kerning for the current pair, for the neighbours in the string or for the pairs of a
// list file. As in RemoveKerning, Shift on a current glyph skips the dialog, here with settings
// derived from the average width.
void CFontDocument::AutoKerning(const GlyphIndexesArray& glyphs, int32_t position)
{
    CBmpFont* font = GetFont();
    if (!font)
        return;
    if (position >= glyphs.GetCount())
        position = -1;
    CPixMap work;
    InitPixMapForFont(work);
    const int32_t w = font->ComputeAverageWidth() / 10;
    SFontEditingHooks& hooks = EditingHooks();
    // All scopes go through this function, so pairs with a negative glyph number are dropped in
    // one place.
    auto kernPair = [&](int32_t left, int32_t right, const CBmpFont::SAutoKernParams& params) {
        if (left >= 0 && right >= 0)
            font->AutoKernPair(work, left, right, params);
    };
    if (position >= 0 && hooks.isShiftDown && hooks.isShiftDown())
    {
        if (position + 1 >= glyphs.GetCount())
            return;
        // The record must be created before the first pair is kerned, because it stands for the
        // kerning as it was. The last glyph has no right neighbour and returns above, before an
        // undo step is added.
        AddUndoOperation(new CFullKerningOperation(font));
        CBmpFont::SAutoKernParams params;
        // w is already a tenth of the average width: an average of 6000 gives w = 600, a target
        // distance of 60 and a minimum of 12. Integer division makes the minimum 0 once w is below
        // 50.
        params.targetDistance = w / 10;
        params.keepThreshold = 0;
        params.allowPositive = false;
        params.minimum = w / 50;
        kernPair(glyphs[position], glyphs[position + 1], params);
    }
    else
    {
        SAutoKerningChoice choice;
        choice.averageWidth = w;
        choice.currentPairOffered = position >= 0;
        choice.scope = position >= 0 ? SAutoKerningChoice::kCurrentPair : SAutoKerningChoice::kString;
        if (!hooks.runAutoKerningDialog || !hooks.runAutoKerningDialog(choice))
            return;
        AddUndoOperation(new CFullKerningOperation(font));
        CBmpFont::SAutoKernParams params;
        params.targetDistance = static_cast<int32_t>(choice.spacing);
        params.keepThreshold = static_cast<int32_t>(choice.tolerance);
        params.allowPositive = choice.allowPositive;
        params.minimum = choice.smallestKern;
        if (choice.scope == SAutoKerningChoice::kCurrentPair)
        {
            if (position >= 0 && position + 1 < glyphs.GetCount())
                kernPair(glyphs[position], glyphs[position + 1], params);
        }
        else if (choice.scope == SAutoKerningChoice::kString)
        {
            for (int32_t i = 0; i + 1 < glyphs.GetCount(); ++i)
                kernPair(glyphs[i], glyphs[i + 1], params);
        }
        else if (choice.scope == SAutoKerningChoice::kList)
        {
            KernPairList(choice.listFile, [&](int32_t left, int32_t right) { kernPair(left, right, params); });
            CKerningList& kerning = font->GetGlyphs().GetKerningList();
            // Both prunings go over the font's entire kerning list, so pairs that were there
            // before may be dropped too. The second one can leave fewer than maxPairs.
            kerning.KeepStrongestPairs(choice.maxPairs);
            kerning.RemoveSmallPairs(choice.smallestKern);
        }
    }
    SetModified(true);
    NotifyGlyphChanged(SGlyphChangedMsg{-1, 0});
}

// Calls kern for each two neighbouring glyphs of each line in the list file: a line AVA gives A-V
// and V-A. Pairs do not reach across lines, and glyphs after the 64th of a line are ignored.
void CFontDocument::KernPairList(const std::filesystem::path& path, const std::function<void(int32_t, int32_t)>& kern)
{
    constexpr int32_t kGlyphsPerLine = 64;
    constexpr int32_t kGeneratingKerning = 249; // "Generating kerning..."
    const int64_t size = KerningPairListSize(path);
    // File sizes and positions are 64-bit while the progress takes 32 bits, so both are capped at
    // INT32_MAX rather than wrapped.
    StatusViewer progress(0, static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX)), kGeneratingKerning);
    ReadKerningPairLines(path, [&](const std::string& line, int64_t position) {
        int32_t values[kGlyphsPerLine + 1];
        // With -1 as the current glyph, '@' is read as an ordinary character, and with flags 0 a
        // "\n" escape gives no line break mark.
        const int32_t n = ParseGlyphTextNarrow(values, kGlyphsPerLine, line, nullptr, -1, 0);
        for (int32_t i = 0; i + 1 < n; ++i)
            kern(values[i], values[i + 1]);
        // The callback returns false as soon as SetPosition answers with something other than 0.
        return progress.SetPosition(static_cast<int32_t>(std::min<int64_t>(position, INT32_MAX))) == 0;
    });
}
