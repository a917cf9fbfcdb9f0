/*
 * Builds the ordered cell list that arranges a font's glyphs, each cell pairing a glyph number
 * with a position in that glyph's code point list. Build starts by resetting the list and counts;
 * the encoding, range and code page templates then let the font map their slots to glyphs, and
 * AppendUnplaced adds whatever is left. The sorted template skips the mapping and orders what the
 * append step produced, while the glyph-number template fills its list directly. Neither the list
 * nor the font is owned, so both must outlive the label queries.
 */
#include "fontdoc/CGlyphsTemplate.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CCodePage.h"
#include "bmpfont/CEncodingArray.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CUnicodeRangeArray.h"
#include "bmpfont/GlyphNames.h"
#include "core/BitSet.h"
#include "core/Errors.h"
#include "outline/font/ENCODING.h"

namespace
{
// Ordered by the kSortBy values, which start at 1, so entry key - 1 belongs to key; a new sort key
// needs its text at the same place.
const char* const kSortKeyNames[kSortKeyCount] = {
    "Name",
    "Unicode",
    "UnicodesCount",
    "Width",
    "Left Sidebearing",
    "Right Sidebearing",
    "Bottom Sidebearing",
    "Body Width",
    "Body Height",
};

// The standard name of a code point, "" for none.
std::string NameOfCode(uint16_t code)
{
    return code == 0xFFFF ? std::string() : StandardGlyphName(code);
}

// Grows a vector-backed array, reporting failure as the array-growth error.
void ReserveCells(GlyphIndexesArrayEx& cells, int64_t n)
{
    if (n < 0 || n > INT32_MAX)
        ThrowArrayGrow();
    try {
        cells.Reserve(static_cast<int32_t>(n));
    } catch (const std::bad_alloc&) {
        ThrowArrayGrow();
    } catch (const std::length_error&) {
        ThrowArrayGrow();
    }
}
} // namespace

const char* SortKeyName(int32_t key)
{
    return key >= 1 && key <= kSortKeyCount ? kSortKeyNames[key - 1] : "";
}

// ---------------------------------------------------------------- base

CGlyphsTemplate::CGlyphsTemplate(GlyphIndexesArrayEx* cells) : mCells(cells)
{
    if (!mCells)
        ThrowNilPointer();
    mCells->RemoveAll();
}

CGlyphsTemplate::~CGlyphsTemplate() = default;

CGlyph* CGlyphsTemplate::GetGlyph(int32_t glyph) const
{
    return mFont && glyph >= 0 ? mFont->GetGlyph(glyph) : nullptr;
}

uint16_t CGlyphsTemplate::GlyphCode(GlyphIndexEx entry) const
{
    const CGlyph* g = GetGlyph(entry.glyph);
    return g ? g->GetUnicodeAt(entry.slot) : 0xFFFF;
}

std::string CGlyphsTemplate::GlyphName(int32_t glyph) const
{
    const CGlyph* g = GetGlyph(glyph);
    const char* name = g ? g->GetRawName() : nullptr;
    return name ? name : "";
}

int32_t CGlyphsTemplate::GetCellsOfGlyph(int32_t) const { return 1; }

void CGlyphsTemplate::Build(CBmpFont* font)
{
    mCells->RemoveAll();
    mTemplateCount = 0;
    mPlacedCount = 0;
    mFont = font;
}

// Takes the cells present at entry as the fixed part and uses mPlacedCount to size the
// reservation. Finds the gaps with one bit per glyph cell, adds those cells at the end and sorts
// just the added tail, leaving the fixed part untouched.
void CGlyphsTemplate::AppendUnplaced()
{
    GlyphIndexesArrayEx& cells = *mCells;
    mTemplateCount = cells.GetCount();
    const int32_t glyphs = mFont ? mFont->GetGlyphCount() : 0;
    if (glyphs <= 0)
        return;

    // Running totals give each glyph its own stretch of bits: glyphs with 1, 3 and 2 cells give 0,
    // 1, 4, 6, so slot 2 of glyph 1 is bit 3.
    std::vector<int64_t> start(static_cast<size_t>(glyphs) + 1, 0);
    for (int32_t i = 0; i < glyphs; ++i)
        start[static_cast<size_t>(i) + 1] = start[static_cast<size_t>(i)] + std::max(1, GetCellsOfGlyph(i));
    const int64_t total = start[static_cast<size_t>(glyphs)];
    if (total > INT32_MAX)
        ThrowArrayGrow();
    // With 256 fixed cells, 90 of them placed, and 100 glyph cells in total, room for 266 is
    // reserved; the maximum keeps the request from dropping below the current count.
    ReserveCells(cells, std::max<int64_t>(cells.GetCount(), mTemplateCount + total - mPlacedCount));

    BitSet placed(static_cast<int32_t>(total));
    for (int32_t k = 0; k < mTemplateCount; ++k) {
        const GlyphIndexEx e = cells[k];
        if (e.glyph < 0 || e.glyph >= glyphs)
            continue;
        const int64_t first = start[static_cast<size_t>(e.glyph)];
        // A slot past the glyph's own cells would set a bit belonging to a later glyph.
        if (first + e.slot < start[static_cast<size_t>(e.glyph) + 1])
            placed.SetBit(static_cast<int32_t>(first + e.slot));
    }
    for (int32_t i = 0; i < glyphs; ++i) {
        const int64_t first = start[static_cast<size_t>(i)];
        const int32_t n = static_cast<int32_t>(start[static_cast<size_t>(i) + 1] - first);
        // The slot is stored in 16 bits, so positions above 0xFFFF get no cell.
        for (int32_t j = 0; j < n && j <= 0xFFFF; ++j)
            if (!placed.TestBit(static_cast<int32_t>(first + j)))
                cells.Add({i, static_cast<uint16_t>(j)});
    }

    // Glyphs without code points first by number, then by the cell's code
    // point; a glyph the font lacks before every present one.
    struct Key
    {
        // Group ranks first: 0 for a missing glyph, 1 for one without code points, 2 for the rest.
        // Glyph and slot come last as tie-breakers, so two glyphs sharing a code point keep a
        // definite order.
        int32_t group;
        int32_t value;
        int32_t glyph;
        int32_t slot;
        bool operator<(const Key& o) const
        {
            if (group != o.group)
                return group < o.group;
            if (value != o.value)
                return value < o.value;
            if (glyph != o.glyph)
                return glyph < o.glyph;
            return slot < o.slot;
        }
    };
    auto keyOf = [this](const GlyphIndexEx& e) {
        const CGlyph* g = GetGlyph(e.glyph);
        if (!g)
            return Key{0, 0, e.glyph, e.slot};
        if (g->GetUnicodeCount() == 0)
            return Key{1, e.glyph, e.glyph, e.slot};
        // Uses the code point at the cell's own slot, so a glyph given two cells for U+0041 and
        // U+0391 gets two separate places in the tail.
        return Key{2, g->GetUnicodeAt(e.slot), e.glyph, e.slot};
    };
    // Each key is worked out once; keys are distinct (glyph and slot), so
    // any sort gives the one order, and a font in code order is left as it is.
    GlyphIndexEx* data = cells.Data();
    const size_t count = static_cast<size_t>(cells.GetCount() - mTemplateCount);
    std::vector<Key> keys(count);
    for (size_t k = 0; k < count; ++k)
        keys[k] = keyOf(data[static_cast<size_t>(mTemplateCount) + k]);
    if (std::is_sorted(keys.begin(), keys.end()))
        return;
    std::sort(keys.begin(), keys.end());
    for (size_t k = 0; k < count; ++k)
        data[static_cast<size_t>(mTemplateCount) + k] = {keys[k].glyph, static_cast<uint16_t>(keys[k].slot)};
}

// ---------------------------------------------------------------- glyph-number order

CCodeTemplate::CCodeTemplate(GlyphIndexesArrayEx* cells) : CGlyphsTemplate(cells) {}

uint16_t CCodeTemplate::GetCode(int32_t slot) const { return GlyphCode({slot, 0}); }

std::string CCodeTemplate::GetName(int32_t slot) const { return GlyphName(slot); }

// Adds one cell per glyph with code position 0 and does not call AppendUnplaced, so mTemplateCount
// and mPlacedCount stay 0.
void CCodeTemplate::Build(CBmpFont* font)
{
    CGlyphsTemplate::Build(font);
    const int32_t n = font ? font->GetGlyphCount() : 0;
    ReserveCells(*mCells, n);
    for (int32_t i = 0; i < n; ++i)
        mCells->Add({i, 0});
}

// ---------------------------------------------------------------- encoding

CEncodingTemplate::CEncodingTemplate(int32_t encodingIndex, GlyphIndexesArrayEx* cells) : CGlyphsTemplate(cells)
{
    mEncoding = EncodingAt(encodingIndex);
    if (!mEncoding)
        ThrowNilPointer();
}

const char* CEncodingTemplate::GetSource() const { return mEncoding->GetName(); }

std::string CEncodingTemplate::GetName(int32_t slot) const
{
    // The same names the mapping matched: the font's own encoding stands in
    // for a record without names of its own.
    const ENCODING* own = mFont ? mFont->GetStyle().GetEncoding() : nullptr;
    if (own && !EncodingHasNames(mEncoding)) {
        const char* name = own->GetName(slot);
        return name ? name : "";
    }
    const char* name = EncodingGlyphName(mEncoding, slot);
    return name ? name : "";
}

// Goes from slot to name to code point; a result of 0xFFFF or more, including code points beyond
// 16 bits, becomes 0xFFFF for none.
uint16_t CEncodingTemplate::GetCode(int32_t slot) const
{
    const std::string name = GetName(slot);
    const uint32_t u = UnicodeOfGlyphName(name.c_str(), true);
    return u < 0xFFFF ? static_cast<uint16_t>(u) : 0xFFFF;
}

// The mapping has to fill mCells before AppendUnplaced runs, because the count at that moment
// becomes the fixed part. The local bit set serves just the mapping call; AppendUnplaced works out
// its own from the cells.
void CEncodingTemplate::Build(CBmpFont* font)
{
    CGlyphsTemplate::Build(font);
    if (!font)
        return;
    BitSet placed;
    mPlacedCount = font->MapEncodingToGlyphs(mEncoding, *mCells, placed, false, false);
    AppendUnplaced();
}

// ---------------------------------------------------------------- Unicode range

CUnicodeRangeTemplate::CUnicodeRangeTemplate(int32_t rangeIndex, GlyphIndexesArrayEx* cells)
    : CGlyphsTemplate(cells)
{
    const CUnicodeRangeArray* ranges = CUnicodeRangeArray::Global();
    mRange = ranges ? ranges->Find(rangeIndex, false) : nullptr;
    if (!mRange)
        ThrowNilPointer();
}

const char* CUnicodeRangeTemplate::GetSource() const { return mRange->name; }

// A glyph with three code points gets three cells, so those outside the range still turn up after
// the fixed part; one without code points still needs a cell to be shown.
int32_t CUnicodeRangeTemplate::GetCellsOfGlyph(int32_t glyph) const
{
    const CGlyph* g = GetGlyph(glyph);
    return g ? std::max(1, g->GetUnicodeCount()) : 1;
}

uint16_t CUnicodeRangeTemplate::GetCode(int32_t slot) const
{
    // Both ends count: a range from 0x0400 to 0x04FF has 256 slots, and slot 0x41 is 0x0441.
    const int32_t size = static_cast<int32_t>(mRange->last) - mRange->first + 1;
    if (slot < 0 || slot >= size)
        return 0xFFFF;
    return static_cast<uint16_t>(mRange->first + slot);
}

std::string CUnicodeRangeTemplate::GetName(int32_t slot) const { return NameOfCode(GetCode(slot)); }

void CUnicodeRangeTemplate::Build(CBmpFont* font)
{
    CGlyphsTemplate::Build(font);
    if (!font)
        return;
    BitSet placed;
    mPlacedCount = font->MapUnicodeRangeToGlyphs(mRange, *mCells, placed, false, false);
    AppendUnplaced();
}

// ---------------------------------------------------------------- code page

CCodepageTemplate::CCodepageTemplate(int32_t codePageId, GlyphIndexesArrayEx* cells) : CGlyphsTemplate(cells)
{
    mCodePage = CodePageAt(codePageId);
    if (!mCodePage)
        ThrowNilPointer();
}

const char* CCodepageTemplate::GetSource() const { return mCodePage->Name(); }

int32_t CCodepageTemplate::GetCellsOfGlyph(int32_t glyph) const
{
    const CGlyph* g = GetGlyph(glyph);
    return g ? std::max(1, g->GetUnicodeCount()) : 1;
}

uint16_t CCodepageTemplate::GetCode(int32_t slot) const
{
    if (slot < 0 || slot > 255)
        return 0xFFFF;
    return mCodePage->CodeToUnicode(slot);
}

std::string CCodepageTemplate::GetName(int32_t slot) const { return NameOfCode(GetCode(slot)); }

void CCodepageTemplate::Build(CBmpFont* font)
{
    CGlyphsTemplate::Build(font);
    if (!font)
        return;
    BitSet placed;
    mPlacedCount = font->MapCodePageToGlyphs(mCodePage, *mCells, placed, false);
    AppendUnplaced();
}

// ---------------------------------------------------------------- sorted

CSortTemplate::CSortTemplate(int32_t key, GlyphIndexesArrayEx* cells) : CGlyphsTemplate(cells), mKey(key) {}

// Unlike the mapped templates, this looks the slot up in the sorted list, so the answer depends on
// Build having run and on the key.
uint16_t CSortTemplate::GetCode(int32_t slot) const
{
    if (slot < 0 || slot >= mCells->GetCount())
        return 0xFFFF;
    return GlyphCode((*mCells)[slot]);
}

std::string CSortTemplate::GetName(int32_t slot) const
{
    if (slot < 0 || slot >= mCells->GetCount())
        return "";
    return GlyphName((*mCells)[slot].glyph);
}

// Nothing is mapped first, so mTemplateCount becomes 0 and the append step supplies one cell per
// glyph at code position 0.
void CSortTemplate::Build(CBmpFont* font)
{
    CGlyphsTemplate::Build(font);
    if (font)
        AppendUnplaced();
}

// Takes the base order first and then sorts the whole list by the key; a key outside 1 to 9 leaves
// the base order.
void CSortTemplate::AppendUnplaced()
{
    CGlyphsTemplate::AppendUnplaced();
    if (mKey < 1 || mKey > kSortKeyCount)
        return;

    auto number = [this](const GlyphIndexEx& e, const CGlyph& g) -> int32_t {
        switch (mKey) {
        // Slots are 0 here, so a glyph with several code points sorts by its first.
        case kSortByUnicode: return g.GetUnicodeAt(e.slot);
        case kSortByUnicodeCount: return g.GetUnicodeCount();
        case kSortByWidth: return g.GetAdvance();
        case kSortByLeftSidebearing: return g.GetXOffset();
        case kSortByRightSidebearing: return g.GetRightSideBearing();
        case kSortByBottomSidebearing: return g.GetYOffset();
        case kSortByBodyWidth: return g.GetWidth();
        case kSortByBodyHeight: return g.GetHeight();
        default: return 0;
        }
    };
    // Negative when a sorts before b; missing glyphs first.
    auto compare = [&](const GlyphIndexEx& a, const GlyphIndexEx& b) -> int32_t {
        const CGlyph* ga = GetGlyph(a.glyph);
        const CGlyph* gb = GetGlyph(b.glyph);
        if (!ga || !gb)
            return (ga ? 1 : 0) - (gb ? 1 : 0);
        // Names compare byte by byte, so "Z" comes before "a", and unnamed glyphs count as empty
        // and come first.
        if (mKey == kSortByName) {
            const char* na = ga->GetRawName();
            const char* nb = gb->GetRawName();
            return std::strcmp(na ? na : "", nb ? nb : "");
        }
        const int32_t va = number(a, *ga), vb = number(b, *gb);
        return va < vb ? -1 : (va > vb ? 1 : 0);
    };
    GlyphIndexEx* data = mCells->Data();
    // Stability matters: glyphs with equal keys, such as two of width 8, keep the base order by
    // code point.
    std::stable_sort(data, data + mCells->GetCount(),
                     [&](const GlyphIndexEx& a, const GlyphIndexEx& b) { return compare(a, b) < 0; });
}
