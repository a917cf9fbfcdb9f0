/*
 * Keeps the cells of a font chart in step with a font and an arrangement mode. SetArrangement
 * makes the mode's template, Refresh has it fill mCells from the font and then rebuilds mReverse
 * from them, and the view hears the new count last. Cells below GetTemplateCount form the
 * template's fixed part and take code and name from it, while later cells are described by their
 * glyph. The selection is a separate set of cell numbers, so a rebuild neither moves nor clears
 * it. Font and view are plain pointers that the index does not delete.
 */
#include "fontdoc/CFontIndex.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CEncodingArray.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CUnicodeRangeArray.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/GlyphNames.h"
#include "core/LStream.h"
#include "fontdoc/CGlyphsTemplate.h"

namespace
{
SFontIndexDefaults gDefaults;

bool ValidMode(int32_t mode) { return mode >= 0 && mode < kArrangementModes; }

// Mode numbers outside the table arrange (and store) like mode 0.
int32_t ModeSlot(int32_t mode) { return ValidMode(mode) ? mode : kArrangeDefault; }

std::string Format(const char* format, int32_t value)
{
    // A 32-bit value needs at most 11 characters in decimal, octal or hex, sign included, so the
    // buffer has room for the formats used here.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// A missing glyph or name becomes "", because the callers build a std::string from the result and
// that must not be given null.
const char* RawName(const CGlyph* glyph)
{
    const char* name = glyph ? glyph->GetRawName() : nullptr;
    return name ? name : "";
}
} // namespace

// Reaches only indexes constructed afterwards, since the constructor copies the values.
void SetFontIndexDefaults(const SFontIndexDefaults& defaults) { gDefaults = defaults; }

const SFontIndexDefaults& GetFontIndexDefaults() { return gDefaults; }

// ---------------------------------------------------------------- arrangement

CFontIndex::CFontIndex() : mSelection(kSelectionSize)
{
    mMode = gDefaults.mode;
    // Starts at 1, so slot 0 keeps the caption mode of its member initializer whatever the
    // defaults hold.
    for (int32_t m = 1; m < kArrangementModes; ++m)
        mCaptionModes[m] = gDefaults.captionModes[m];
}

CFontIndex::~CFontIndex() = default;

void CFontIndex::SetView(CFontIndexView* view)
{
    // A null view detaches the chart; a new one is told the present count at once, without waiting
    // for a rebuild.
    mView = view;
    if (mView)
        mView->UpdateCellCount(GetCount(), true, true);
}

int32_t CFontIndex::GetParameter(int32_t mode) const { return mParameters[ModeSlot(mode)]; }

int32_t CFontIndex::GetCaptionMode(int32_t mode) const { return mCaptionModes[ModeSlot(mode)]; }

void CFontIndex::SetCaptionMode(int32_t mode, int32_t captionMode) { mCaptionModes[ModeSlot(mode)] = captionMode; }

int32_t CFontIndex::GetTemplateCount() const
{
    // After Clear the template is still there but the cells are gone, so the smaller count wins. A
    // template with 256 slots over no cells gives 0, which keeps loops up to this count inside
    // mCells.
    return mTemplate ? std::min(mTemplate->GetTemplateCount(), GetCount()) : 0;
}

void CFontIndex::SetArrangement(CBmpFont* font, int32_t mode, int32_t parameter)
{
    const int32_t slot = ModeSlot(mode);
    // From here on 0 is the only value that means "keep the stored one"; -1 has been replaced by
    // the stored parameter itself.
    if (parameter == -1)
        parameter = mParameters[slot];
    // With the same font, mode and parameter the present template still fits, and only the cells
    // are built again. In mode 2 with 1 stored, parameter 0, 1 or -1 ends here, while 5 goes on to
    // make a new template.
    if (font == mFont && mode == mMode && (parameter == 0 || parameter == mParameters[slot]) && mTemplate) {
        Refresh();
        return;
    }
    // Font and mode change before the template is made, so if that throws the index already stands
    // in the new mode, with no template and no cells.
    mFont = font;
    mMode = mode;
    const int32_t value = parameter != 0 ? parameter : mParameters[slot];
    mTemplate.reset();
    std::unique_ptr<CGlyphsTemplate> made;
    try {
        switch (mode) {
        case kArrangeEncoding: made = std::make_unique<CEncodingTemplate>(value, &mCells); break;
        case kArrangeUnicodeRange: made = std::make_unique<CUnicodeRangeTemplate>(value, &mCells); break;
        case kArrangeCodePage: made = std::make_unique<CCodepageTemplate>(value, &mCells); break;
        case kArrangeSorted: made = std::make_unique<CSortTemplate>(value, &mCells); break;
        default: made = std::make_unique<CCodeTemplate>(&mCells); break;
        }
    } catch (...) {
        // No layout: the chart shows no cells until a good arrangement.
        mCells.RemoveAll();
        mReverse.Reset(0);
        if (mView)
            mView->UpdateCellCount(0, true, true);
        throw;
    }
    // Stored only once the template exists, so a parameter its constructor rejects does not
    // replace the last good one.
    mParameters[slot] = value;
    mTemplate = std::move(made);
    Refresh();
}

void CFontIndex::Refresh()
{
    // Counted before the build, so a build that throws counts too.
    ++mBuildCount;
    try {
        if (mTemplate)
            mTemplate->Build(mFont);
        else
            mCells.RemoveAll();
        const int32_t n = mCells.GetCount();
        // The reverse lookup holds cell numbers, so it must be filled anew whenever the cells
        // change, or FindCell would answer cells of the old layout.
        mReverse.Reset(n);
        for (int32_t i = 0; i < n; ++i)
            mReverse.Append(mCells[i], i);
    } catch (...) {
        // A half-built layout is dropped and the view told of zero cells before the exception goes
        // on. The template stays, so a later Refresh can try again.
        mCells.RemoveAll();
        mReverse.Reset(0);
        if (mView)
            mView->UpdateCellCount(0, true, true);
        throw;
    }
    if (mView)
        mView->UpdateCellCount(GetCount(), true, true);
}

void CFontIndex::Clear()
{
    mSelection.ClearAll();
    mCells.RemoveAll();
    mReverse.Reset(0);
    if (mView)
        mView->UpdateCellCount(0, true, true);
}

void CFontIndex::ForgetFont()
{
    Clear();
    // The template reads the font, which is going away.
    mTemplate.reset();
    // Mode and parameters stay stored. With no template left, the next SetArrangement cannot take
    // its shortcut and makes a new one.
    mFont = nullptr;
}

void CFontIndex::FillParameterMenu(std::vector<CatalogueMenuItem>& items) const
{
    // Cleared first, so modes without a parameter, or a catalogue that is not loaded, give an
    // empty menu.
    items.clear();
    switch (mMode) {
    case kArrangeEncoding:
        if (const CEncodingArray* list = CEncodingArray::Global())
            items = list->MenuItems();
        break;
    case kArrangeUnicodeRange:
        if (const CUnicodeRangeArray* list = CUnicodeRangeArray::Global())
            items = list->MenuItems(false);
        break;
    case kArrangeCodePage:
        if (const CodePageArray* list = CodePageArray::Global())
            items = list->MenuItems(false);
        break;
    case kArrangeSorted:
        // Sort keys count from 1, since 0 means "keep the stored one" to SetArrangement. Key 3
        // gets id 52003, and taking off the base gives 3 back.
        for (int32_t key = 1; key <= kSortKeyCount; ++key)
            items.push_back({SortKeyName(key), kParameterMenuBase + key, {}});
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------- reading cells

CGlyph* CFontIndex::GlyphOfCell(int32_t cell) const
{
    // GetEntry answers glyph -1 for a cell out of range, so that case, an empty cell and a missing
    // font all end in null.
    const GlyphIndexEx e = GetEntry(cell);
    return mFont && e.glyph >= 0 ? mFont->GetGlyph(e.glyph) : nullptr;
}

GlyphIndexEx CFontIndex::GetEntry(int32_t cell) const
{
    if (cell < 0 || cell >= GetCount())
        return {};
    return mCells[cell];
}

void CFontIndex::GetCell(int32_t cell, int32_t& glyph, int32_t& slot, bool& selected) const
{
    glyph = GetEntry(cell).glyph;
    // This slot is the cell's number in the fixed part, or -1, and not the code position held in
    // the entry.
    slot = CheckGlyphNumber(cell);
    selected = mSelection.TestBit(cell);
}

int32_t CFontIndex::CheckGlyphNumber(int32_t cell) const
{
    // The fixed part comes first in the cells, so a slot and its cell have the same number.
    return cell >= 0 && cell < GetTemplateCount() ? cell : -1;
}

uint16_t CFontIndex::GetCode(int32_t slot) const { return mTemplate ? mTemplate->GetCode(slot) : 0xFFFF; }

std::string CFontIndex::GetSlotName(int32_t slot) const { return mTemplate ? mTemplate->GetName(slot) : ""; }

uint16_t CFontIndex::GetCellCode(int32_t cell) const
{
    if (CheckGlyphNumber(cell) >= 0)
        return GetCode(cell);
    const CGlyph* g = GlyphOfCell(cell);
    // Past the fixed part the entry's slot tells which of the glyph's code points this cell stands
    // for.
    return g ? g->GetUnicodeAt(GetEntry(cell).slot) : 0xFFFF;
}

std::string CFontIndex::GetCellName(int32_t cell) const
{
    if (CheckGlyphNumber(cell) >= 0)
        return GetSlotName(cell);
    return RawName(GlyphOfCell(cell));
}

int32_t CFontIndex::FindCell(GlyphIndexEx entry)
{
    // The slot is cut to the last cell the glyph has: for a glyph with 2 cells, slot 5 is looked
    // up as slot 1. The lower bound of 1 keeps the result from going below slot 0 when the
    // template reports no cells.
    const int32_t cells = mTemplate ? std::max(1, mTemplate->GetCellsOfGlyph(entry.glyph)) : 1;
    entry.slot = static_cast<uint16_t>(std::min<int32_t>(entry.slot, std::min(cells - 1, 0xFFFF)));
    return mReverse.Lookup(entry);
}

int32_t CFontIndex::FindGlyph(int32_t glyph) const { return FindGlyphFrom(glyph, -1); }

int32_t CFontIndex::FindGlyphFrom(int32_t glyph, int32_t start) const
{
    // Refused because cells without a glyph hold a negative number and would match.
    if (glyph < 0)
        return -1;
    // The search begins after start, so passing the last hit finds the next one, and -1 searches
    // from cell 0.
    for (int32_t i = std::max(start + 1, 0); i < GetCount(); ++i)
        if (mCells[i].glyph == glyph)
            return i;
    return -1;
}

GlyphIndexEx CFontIndex::FindEntryForCharacter(int32_t code, uint16_t unicode) const
{
    // Brings any code into 0..255, negative ones included: 300 gives 44 and -1 gives 255. A plain
    // % would leave -1 negative.
    const int32_t cell = ((code % 256) + 256) % 256;
    switch (mMode) {
    case kArrangeUnicodeRange:
    case kArrangeCodePage:
        return mFont ? mFont->FindByUnicode(unicode) : GlyphIndexEx{};
    case kArrangeEncoding:
        // With no Unicode value to name the glyph by, the character code itself is taken as the
        // cell.
        if (unicode == 0xFFFF)
            return GetEntry(cell);
        return mFont ? mFont->FindGlyphByName(StandardGlyphName(unicode).c_str(), false) : GlyphIndexEx{};
    case kArrangeGlyphIndex:
        return GetEntry(cell);
    default:
        return {};
    }
}

int32_t CFontIndex::FindCellByText(const char* text) const
{
    if (!text || !*text)
        return -1;
    const size_t length = std::strlen(text);
    const int32_t n = GetCount();
    // A single character is tried as a code first, through the default code page or as the bare
    // byte without one. If no cell has that code, the search by name below still runs.
    if (length == 1) {
        const int32_t byte = static_cast<unsigned char>(text[0]);
        CodePageArray* pages = CodePageArray::Global();
        const uint16_t u = pages ? pages->DefaultCodeToUnicode(byte) : static_cast<uint16_t>(byte);
        if (u != 0xFFFF)
            for (int32_t cell = 0; cell < n; ++cell)
                if (GetCellCode(cell) == u)
                    return cell;
    }
    int32_t best = -1;
    size_t bestLength = 0;
    for (int32_t cell = 0; cell < n; ++cell) {
        const std::string name = GetCellName(cell);
        if (name == text)
            return cell;
        // Among names that begin with the text the shortest wins, and the earlier cell on a tie.
        // For "com", "commaaccent" is noted first and then gives way to "comma". An exact match
        // later in the cells still beats both.
        if (name.size() > length && name.compare(0, length, text) == 0 && (best < 0 || name.size() < bestLength)) {
            best = cell;
            bestLength = name.size();
        }
    }
    return best;
}

int32_t CFontIndex::InitialCell() const
{
    if (mFont) {
        // The letter A is the preferred start, found by code point and then by name. The glyph may
        // exist in the font yet have no cell in this arrangement, and then the search below
        // decides.
        GlyphIndexEx e = mFont->FindByUnicode(0x41);
        if (e.glyph < 0)
            e = mFont->FindGlyphByName("A", false);
        if (e.glyph >= 0) {
            const int32_t cell = FindGlyph(e.glyph);
            if (cell >= 0)
                return cell;
        }
    }
    const int32_t fixed = GetTemplateCount();
    int32_t start = 0;
    // These layouts start looking after "space": with space in slot 32 the search begins at 33.
    // Without such a slot it begins at 0.
    if (mMode == kArrangeEncoding || mMode == kArrangeCodePage)
        for (int32_t s = 0; s < fixed; ++s)
            if (GetSlotName(s) == "space") {
                start = s + 1;
                break;
            }
    for (int32_t cell = start; cell < fixed; ++cell)
        if (mCells[cell].glyph >= 0)
            return cell;
    // Also the answer for an empty index, so the caller can't take it as proof that cell 0 exists.
    return 0;
}

// ---------------------------------------------------------------- selection

void CFontIndex::SelectCell(int32_t cell, bool select)
{
    if (select)
        mSelection.SetBit(cell);
    else
        mSelection.ClearBit(cell);
}

void CFontIndex::SelectRange(int32_t first, int32_t last, bool select)
{
    // The ends may come in either order and a negative end is cut to 0: 5 and 2 select 2..5, -3
    // and 4 select 0..4. A range wholly below 0 does nothing.
    const int32_t lo = std::max(std::min(first, last), 0);
    const int32_t hi = std::max(first, last);
    if (hi < 0)
        return;
    // The end passed on is exclusive, hence the + 1.
    if (select)
        mSelection.SetRange(lo, hi + 1);
    else
        mSelection.ClearRange(lo, hi + 1);
}

void CFontIndex::SelectAll()
{
    // Drops bits beyond the present cells, which can be left from a longer arrangement.
    mSelection.ClearAll();
    if (GetCount() > 0)
        mSelection.SetRange(0, GetCount());
}

bool CFontIndex::HasSelectedGlyph() const
{
    // Selected bits may lie past the last cell. They come in ascending order, so the first one out
    // of range ends the search.
    for (int32_t cell = mSelection.FirstSetBit(); cell >= 0 && cell < GetCount(); cell = mSelection.NextSetBit(cell))
        if (mCells[cell].glyph >= 0)
            return true;
    return false;
}

bool CFontIndex::CopySelection(BitSet& set) const
{
    // The target is replaced even when nothing is selected; the answer only tells whether there is
    // a cell in it.
    set = mSelection;
    return !mSelection.IsEmpty();
}

void CFontIndex::WriteSelection(LStream& stream) const { mSelection.WriteToStream(stream); }

void CFontIndex::ReadSelection(LStream& stream)
{
    // Read into a local set, so a read that throws leaves the old selection in place. The resize
    // restores the fixed size whatever size the stream gave.
    BitSet read;
    read.ReadFromStream(stream);
    read.Resize(kSelectionSize);
    mSelection = read;
}

int32_t CFontIndex::MakeDragList(std::vector<int32_t>& block) const
{
    // The count sizes the block for the loop below. Cells 4 and 9 give 0, 0, 2, 4, 9 and the
    // answer 4.
    const int32_t n = mSelection.CountBits();
    block.assign(3 + static_cast<size_t>(n), 0);
    block[2] = n;
    size_t k = 3;
    for (int32_t cell = mSelection.FirstSetBit(); cell >= 0; cell = mSelection.NextSetBit(cell))
        block[k++] = cell;
    return mSelection.FirstSetBit();
}

// ---------------------------------------------------------------- names of new glyphs

void CFontIndex::AssignFromSlot(int32_t slot, CGlyph& glyph) const
{
    // The old labels go even when the slot is outside the fixed part, which leaves the glyph
    // without any.
    glyph.ClearNameAndUnicodes();
    if (slot < 0 || slot >= GetTemplateCount())
        return;
    if (mMode == kArrangeEncoding)
        glyph.SetName(GetSlotName(slot).c_str());
    else if (mMode == kArrangeUnicodeRange || mMode == kArrangeCodePage)
        glyph.AddUnicode(GetCode(slot));
}

void CFontIndex::NameNewGlyph(CGlyph& glyph, int32_t slot, bool untitled) const
{
    // Unlike AssignFromSlot this only fills in what is missing, and gives both name and code in
    // any mode.
    if (slot >= 0 && slot < GetTemplateCount()) {
        if (!glyph.HasName())
            glyph.SetName(GetSlotName(slot).c_str());
        if (!glyph.HasUnicode())
            glyph.AddUnicode(GetCode(slot));
        return;
    }
    // Only -1 itself stands for "no slot" here; other numbers outside the fixed part leave the
    // glyph unnamed.
    if (slot == -1 && untitled && !glyph.HasName())
        glyph.SetName("Untitled");
}

GlyphIndexEx CFontIndex::AssignCellLabel(int32_t cell, CGlyph& glyph, bool whole) const
{
    const GlyphIndexEx entry = GetEntry(cell);
    const CGlyph* source = GlyphOfCell(cell);
    // The source may be the glyph itself: take its labels before clearing.
    const CGlyphData labels = source ? CGlyphData(*source) : CGlyphData();
    glyph.ClearNameAndUnicodes();
    if (cell < 0 || cell >= GetCount())
        return entry;
    // A cell that holds a glyph passes on that glyph's own labels, both kinds in any mode. The
    // template's labels serve only for empty fixed cells.
    if (source) {
        glyph.AssignNameAndUnicodes(labels);
        return entry;
    }
    if (CheckGlyphNumber(cell) < 0)
        return entry;
    // Without whole, the glyph gets just the kind of label the mode is arranged by, and none in
    // the other modes.
    const bool names = whole || mMode == kArrangeEncoding;
    const bool codes = whole || mMode == kArrangeUnicodeRange || mMode == kArrangeCodePage;
    if (names)
        glyph.SetName(GetSlotName(cell).c_str());
    if (codes)
        glyph.AddUnicode(GetCode(cell));
    return entry;
}

// ---------------------------------------------------------------- captions

std::string CFontIndex::CodeCaption(int32_t cell, int32_t kind, int32_t slot, const CGlyph* glyph) const
{
    uint16_t code = 0xFFFF;
    // In a code point layout a fixed cell shows the code of its slot, even if its glyph has
    // others. In other layouts the glyph's own code counts, and the slot's code only for an empty
    // cell.
    if (kind == kTemplateKindCodePoint || !glyph) {
        if (slot != -1)
            code = GetCode(slot);
        else if (glyph)
            code = glyph->GetUnicodeAt(GetEntry(cell).slot);
    } else if (glyph->GetUnicodeCount() > 0) {
        code = glyph->GetUnicodeAt(GetEntry(cell).slot);
    }
    // Padded to four digits, so 0x41 shows as 0041; no code gives an empty caption.
    return code == 0xFFFF ? std::string() : Format("%.4X", code);
}

void CFontIndex::GetCellCaption(int32_t cell, std::string& text) const
{
    text.clear();
    const int32_t captionMode = GetCaptionMode();
    if (captionMode == kCaptionNone || cell < 0 || cell >= GetCount())
        return;
    const int32_t kind = mTemplate ? mTemplate->GetKind() : kTemplateKindGlyphNumber;
    const CGlyph* glyph = GlyphOfCell(cell);
    const int32_t slot = CheckGlyphNumber(cell);
    // These captions can be made without a glyph, so they also appear on empty cells. The ones
    // that measure a glyph follow after the null check.
    switch (captionMode) {
    case kCaptionName:
        // In a layout by names the slot's name goes first; elsewhere the glyph's own name does,
        // and the slot's name only labels an empty cell.
        if (kind != kTemplateKindName && glyph)
            text = RawName(glyph);
        else if (slot != -1)
            text = GetSlotName(slot);
        else
            text = RawName(glyph);
        return;
    case kCaptionCodePoint: text = CodeCaption(cell, kind, slot, glyph); return;
    case kCaptionIndex: text = Format("%d", mCells[cell].glyph); return;
    case kCaptionAscii:
        // The cell number itself is the character byte, so cell 65 shows A and cells outside
        // 32..255 stay blank.
        if (cell >= 32 && cell <= 255)
            text.assign(1, static_cast<char>(cell));
        return;
    case kCaptionDecimal: text = Format("%d", cell); return;
    case kCaptionOctal: text = Format("%o", cell); return;
    case kCaptionHex: text = Format("%.4X", cell); return;
    default: break;
    }
    if (!glyph)
        return;
    switch (captionMode) {
    case kCaptionWidth: text = Format("%d", glyph->GetAdvance()); break;
    case kCaptionLeftSidebearing: text = Format("%d", glyph->GetXOffset()); break;
    case kCaptionRightSidebearing: text = Format("%d", glyph->GetRightSideBearing()); break;
    case kCaptionBottom: text = Format("%d", glyph->GetYOffset()); break;
    case kCaptionBodyWidth: text = Format("%d", glyph->GetWidth()); break;
    case kCaptionBodyHeight: text = Format("%d", glyph->GetHeight()); break;
    case kCaptionCodePointCount: text = Format("%d", glyph->GetUnicodeCount()); break;
    default: break;
    }
}

std::string CFontIndex::GetCellCaption(int32_t cell) const
{
    std::string text;
    GetCellCaption(cell, text);
    return text;
}

// ---------------------------------------------------------------- cell records

bool CFontIndex::FillCellData(int32_t cell, SCellBaseData& record, bool detach)
{
    // A record may be filled more than once, so its old name is released before a new one is
    // stored.
    FreeOwnedString(record.name);
    record.cell = cell;
    if (cell < 0 || cell >= GetCount()) {
        record.glyph = -1;
        record.code = 0;
        // "No label" is 0xFFFF in the code point modes and -1 in the others. The result tells
        // whether the cell gave a label.
        record.label = (mMode == kArrangeUnicodeRange || mMode == kArrangeCodePage) ? 0xFFFF : -1;
        return false;
    }
    const GlyphIndexEx entry = mCells[cell];
    record.glyph = entry.glyph;
    record.code = static_cast<int16_t>(entry.slot);
    record.label = -1;
    CGlyph* glyph = GlyphOfCell(cell);
    const bool fixed = CheckGlyphNumber(cell) >= 0;
    switch (mMode) {
    case kArrangeEncoding:
        if (fixed)
            CCellDataArray::SetName(record, GetSlotName(cell).c_str());
        else if (glyph)
            CCellDataArray::SetName(record, glyph->GetRawName());
        else
            return false;
        // Done only after the record has its name, since a cell past the fixed part reads that
        // name from this glyph.
        if (detach && glyph)
            glyph->ClearName();
        return true;
    case kArrangeUnicodeRange:
    case kArrangeCodePage: {
        const uint16_t code = fixed ? GetCode(cell) : (glyph ? glyph->GetUnicodeAt(entry.slot) : 0xFFFF);
        record.label = code;
        if (detach && glyph && code != 0xFFFF)
            glyph->RemoveUnicode(code);
        return code != 0xFFFF;
    }
    case kArrangeGlyphIndex: record.label = cell; return true;
    // The record still carries glyph and code position here, only no label.
    default: return false;
    }
}

void CFontIndex::MakeCellCaptions(const int32_t* cells, int32_t count, CCellDataArray& array, bool detach)
{
    // Bad input still goes through Prepare, so the caller gets an empty array and not the previous
    // contents.
    if (!cells || count < 0)
        count = 0;
    array.Prepare(mMode, detach, count);
    // Every label is read before any is taken away: taking a code point from
    // a glyph moves its later code positions.
    for (int32_t i = 0; i < count; ++i)
        FillCellData(cells[i], array[i], false);
    if (!detach)
        return;
    // Works from the records and not from the glyphs. With codes 0041 and 00C1 at positions 0 and
    // 1, removing 0041 moves 00C1 to position 0, so a cell for position 1 read after that would
    // miss it.
    for (int32_t i = 0; i < count; ++i) {
        const SCellBaseData& r = array[i];
        CGlyph* glyph = mFont && r.glyph >= 0 ? mFont->GetGlyph(r.glyph) : nullptr;
        // Records of empty cells or of cells out of range have nothing to take away.
        if (!glyph || r.cell < 0 || r.cell >= GetCount())
            continue;
        if (mMode == kArrangeEncoding)
            glyph->ClearName();
        else if ((mMode == kArrangeUnicodeRange || mMode == kArrangeCodePage) && r.label != 0xFFFF)
            glyph->RemoveUnicode(static_cast<uint16_t>(r.label));
    }
}

void CFontIndex::MakeCellDataForSelection(const BitSet& set, CCellDataArray& array, bool detach)
{
    std::vector<int32_t> cells;
    for (int32_t cell = set.FirstSetBit(); cell >= 0; cell = set.NextSetBit(cell))
        cells.push_back(cell);
    // For an empty set data() may be null, which MakeCellCaptions treats as a count of 0.
    MakeCellCaptions(cells.data(), static_cast<int32_t>(cells.size()), array, detach);
}

void CFontIndex::MakeCellDataForRun(int32_t first, int32_t count, CCellDataArray& array, bool detach)
{
    std::vector<int32_t> cells;
    // A count of 0 or less gives no records, while cells beyond the index still get one, with
    // glyph -1.
    for (int32_t i = 0; i < count; ++i)
        cells.push_back(first + i);
    MakeCellCaptions(cells.data(), static_cast<int32_t>(cells.size()), array, detach);
}
