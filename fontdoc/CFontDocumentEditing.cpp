// The font document's editing services: glyph windows, new and deleted
// glyphs, glyph and font metrics, and kerning. Each change is recorded for
// undo first, then made, then broadcast, then the document is marked modified.
#include <algorithm>
#include <memory>

#include "bmpfont/CFontDimensions.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CodePageArray.h"
#include "core/Errors.h"
#include "fontdoc/CFontDocument.h"
#include "fontdoc/CFontUndo.h"
#include "pixmap/CPixMap.h"

namespace
{
// The function-local static is built on first use, so hooks can be set at any point of program
// start. All documents share this one set.
SFontEditingHooks& Hooks()
{
    static SFontEditingHooks hooks;
    return hooks;
}


// Values outside the 16-bit range stick at its ends instead of wrapping: 40000 becomes 32767,
// where a plain cast would give -25536.
int16_t ClampToInt16(int64_t value)
{
    return static_cast<int16_t>(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX));
}

// A blank glyph of the font's depth, average width and full height.
CGlyph* MakeNewGlyph(CBmpFont& font)
{
    const CFontDimensions& dimensions = font.GetDimensions();
    SGlyphBox box;
    box.width = ClampToInt16(std::max<int64_t>(0, font.GetAverageWidth() / 10));
    // The sum is taken in 64 bits so it cannot overflow before the clamp. With ascent 12 and
    // descent 4 the box is 16 high and starts at yOffset -4, so it reaches from the descent line
    // up to the ascent.
    box.height = ClampToInt16(std::max<int64_t>(0, int64_t(dimensions.FONT_ASCENT) + dimensions.FONT_DESCENT));
    box.xOffset = 0;
    box.yOffset = ClampToInt16(-int64_t(dimensions.FONT_DESCENT));
    CGlyph* glyph = new (std::nothrow) CGlyph(box, font.GetDepth(), 0, nullptr, 0, 0);
    if (!glyph)
        throw int32_t(kErrNilPointer);
    glyph->SetAdvance(font, box.width);
    return glyph;
}
} // namespace

void CFontDocument::SetEditingHooks(SFontEditingHooks hooks) { Hooks() = std::move(hooks); }

SFontEditingHooks& CFontDocument::EditingHooks() { return Hooks(); }

// ---------------------------------------------------------------- selection

bool CFontDocument::GetActionSelection(BitSet& set, bool& anyGlyph)
{
    anyGlyph = false;
    // The focused sub-view goes before the chart. The result is that view's own answer, while
    // anyGlyph is worked out here from the index, so the two can differ.
    CFontSelectionSource* source = mActiveSubView ? mActiveSubView : mChart;
    const bool answer = source ? source->GetSelectedCells(set) : false;
    for (int32_t cell = set.FirstSetBit(); cell >= 0; cell = set.NextSetBit(cell))
    {
        // Bits past the last cell have no index entry to read, so the scan ends there.
        if (cell >= mIndex.GetCount())
            break;
        if (mIndex.GetEntry(cell).glyph >= 0)
        {
            anyGlyph = true;
            break;
        }
    }
    return answer;
}

GlyphIndexEx CFontDocument::GetChartCurrentEntry() { return mChart ? mChart->GetChartEntry() : GlyphIndexEx{}; }

void CFontDocument::SelectGlyphCell(int32_t glyph)
{
    if (glyph == -1 || !mChart)
        return;
    // The cell is looked up in the index, so after adding glyphs the index must be rebuilt before
    // this call.
    const int32_t cell = mIndex.FindGlyph(glyph);
    if (cell >= 0)
        mChart->SelectCell(cell);
}

GlyphIndexEx CFontDocument::FindGlyphByText(const std::string& text) const
{
    CBmpFont* font = GetFont();
    if (!font || text.empty())
        return GlyphIndexEx{};
    // A single byte is looked up as a character of the default code page, and longer text as a
    // glyph name. The unsigned cast keeps bytes from 128 up positive: 0xE9 goes in as 233, not
    // -23.
    if (text.size() == 1)
    {
        CodePageArray* pages = CodePageArray::Global();
        if (!pages)
            return GlyphIndexEx{};
        const uint16_t unicode = pages->DefaultCodeToUnicode(static_cast<unsigned char>(text[0]));
        return font->GetGlyphs().FindByUnicode(unicode);
    }
    return font->FindGlyphByName(text.c_str(), false);
}

// ---------------------------------------------------------------- glyph windows

void* CFontDocument::FindGlyphWindow()
{
    return Hooks().findGlyphWindow ? Hooks().findGlyphWindow(*this) : nullptr;
}

void CFontDocument::EditGlyph(int32_t glyph, int32_t code, bool newWindow)
{
    if (!GetFont())
        return;
    if (Hooks().editGlyph)
        Hooks().editGlyph(*this, glyph, code, newWindow);
}

// ---------------------------------------------------------------- new and deleted glyphs

int32_t CFontDocument::CreateGlyphAt(int32_t slot, bool newWindow, bool provisional)
{
    CBmpFont* font = GetFont();
    if (!font)
        return -1;
    // The smart pointer keeps the glyph from leaking if naming it throws; release() then hands it
    // to the font.
    std::unique_ptr<CGlyph> glyph(MakeNewGlyph(*font));
    mIndex.NameNewGlyph(*glyph, slot, true);
    // The undo record is built before the append and finished after it, so the addition falls
    // between the two.
    auto operation = std::make_unique<CAddNewGlyphsOperation>(font);
    const int32_t number = font->AppendGlyph(glyph.release());
    operation->Finish();
    AddUndoOperation(operation.release());
    RefreshGlyphIndex(false, true);
    // A glyph that stays unopened was made on purpose.
    const bool opened = !(Hooks().generateEmptyGlyphFirst && Hooks().generateEmptyGlyphFirst());
    // The snapshot is taken after the undo record was added, so the glyph's own creation does not
    // count as a later change when ReleaseGlyph compares the values.
    if (provisional && opened)
        mProvisional =
            SProvisionalGlyph{number, mChangeSerial, mUndoList.GetChangeCounter(), font->GetGlyphCount()};
    else
        SetModified(true);
    SelectGlyphCell(number);
    if (!opened)
        return -1;
    EditGlyph(number, 0, newWindow);
    return number;
}

void CFontDocument::ReleaseGlyph(int32_t glyph)
{
    CBmpFont* font = GetFont();
    // The test for negative numbers matters because -1 also means that no provisional glyph is
    // kept, and the two would otherwise match.
    if (glyph < 0 || glyph != mProvisional.glyph || !font || mClosing)
        return;
    // Anything done to the font since keeps the glyph.
    const bool untouched = mProvisional.changeSerial == mChangeSerial &&
                           mProvisional.undoCounter == mUndoList.GetChangeCounter() &&
                           mProvisional.glyphCount == font->GetGlyphCount();
    if (!untouched)
    {
        mProvisional = SProvisionalGlyph();
        return;
    }
    // The query lives on the stack and listeners fill it in during the broadcast. If a view still
    // shows the glyph, mProvisional stays set, so the next release asks again.
    SGlyphShownQuery query;
    query.glyph = glyph;
    Send(kMsgGlyphShownQuery, &query);
    if (query.shown)
        return;
    // Cleared before the removal, so another release of this number during the refresh stops at
    // the first test.
    mProvisional = SProvisionalGlyph();
    // The record of its making goes with it: the font is as it was.
    mUndoList.DropLast(false);
    delete font->DetachGlyph(glyph);
    RefreshGlyphIndex(false, true);
}

// All new glyphs share one undo record. Slots that already hold a glyph are left alone but still
// count for the result: if the first slot holds glyph 12 and the second is empty, one glyph is
// made and 12 is returned and selected.
int32_t CFontDocument::CreateGlyphs(const std::vector<int32_t>& slots)
{
    CBmpFont* font = GetFont();
    if (!font)
        return -1;
    auto operation = std::make_unique<CAddNewGlyphsOperation>(font);
    int32_t result = -1;
    bool first = true;
    for (int32_t slot : slots)
    {
        int32_t number = mIndex.GetEntry(slot).glyph;
        if (number < 0)
        {
            std::unique_ptr<CGlyph> glyph(MakeNewGlyph(*font));
            mIndex.NameNewGlyph(*glyph, slot, true);
            number = font->AppendGlyph(glyph.release());
        }
        if (first)
            result = number;
        first = false;
    }
    operation->Finish();
    AddUndoOperation(operation.release());
    RefreshGlyphIndex(false, true);
    SetModified(true);
    if (result != -1)
        SelectGlyphCell(result);
    return result;
}

// With nothing selected one glyph is made without a slot. Otherwise the empty selected cells are
// filled. If none is empty, a single selected cell still leads to one new glyph, while two or more
// only beep.
void CFontDocument::CreateGlyphsInSelection()
{
    if (!GetFont())
        return;
    BitSet selection;
    if (mChart)
        mChart->GetSelectedCells(selection);
    const int32_t selected = selection.CountBits();
    auto createOne = [this] {
        if (mChart)
            mChart->RepaintSelectedCells();
        const int32_t glyph = CreateGlyphAt(-1, false);
        // CreateGlyphAt also answers -1 when the glyph was made but not opened; the current cell
        // is then not set here.
        if (mChart && glyph >= 0)
        {
            const int32_t cell = mIndex.FindGlyph(glyph);
            if (cell >= 0)
                mChart->SetCurrentCell(cell);
        }
    };
    if (selected == 0)
    {
        createOne();
        return;
    }
    std::vector<int32_t> slots;
    for (int32_t cell = selection.FirstSetBit(); cell >= 0 && cell < mIndex.GetCount();
         cell = selection.NextSetBit(cell))
        if (mIndex.GetEntry(cell).glyph < 0)
            slots.push_back(mIndex.CheckGlyphNumber(cell));
    if (!slots.empty())
        CreateGlyphs(slots);
    else if (selected < 2)
        createOne();
    else if (Hooks().beep)
        Hooks().beep();
}

void CFontDocument::DeleteGlyphs(const GlyphIndexesArray& glyphs)
{
    CBmpFont* font = GetFont();
    if (!font)
        return;
    if (mChart)
        mChart->RepaintSelectedCells();
    // The record detaches the listed glyphs (the font sends 'GlDB') and keeps them.
    AddUndoOperation(new CRemoveGlyphsOperation(font, glyphs));
}

// Edits in a row to one glyph share the record made before the first of them, so one undo takes
// them all back. Edits to glyphs 5, 5, 7, 5 leave three records. The call must come before the
// pixels change, because RecordGlyph stores the glyph as it is now.
void CFontDocument::SaveGlyphUndo(int32_t glyph)
{
    CBmpFont* font = GetFont();
    if (!font || glyph < 0 || glyph >= font->GetGlyphCount())
        return;
    if (auto* last = dynamic_cast<COneGlyphChangeOperation*>(mUndoList.GetOperation(mUndoList.GetPosition() - 1)))
        if (last->GetGlyphNumber() == glyph)
            return;
    auto operation = std::make_unique<COneGlyphChangeOperation>(font);
    operation->SetGlyphNumber(glyph);
    operation->RecordGlyph(glyph);
    operation->Finish();
    AddUndoOperation(operation.release());
}
