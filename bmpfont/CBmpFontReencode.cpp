// Re-encoding a bitmap font to a code page, a named encoding or a Unicode
// range.
#include <algorithm>
#include <vector>

#include "bmpfont/CBmpFont.h"
#include "bmpfont/CCodePage.h"
#include "bmpfont/CEncodingArray.h"
#include "bmpfont/CGlyph.h"
#include "bmpfont/CUnicodeRangeArray.h"
#include "bmpfont/CodePageArray.h"
#include "bmpfont/GlyphIndexesArray.h"
#include "bmpfont/GlyphNames.h"
#include "core/BitSet.h"
#include "bmpfont/XlfdCharset.h"
#include "core/TextUtilities.h"

namespace
{
constexpr int32_t kCodes = 256;
// CodeToUnicode's answer for a code without a character. The changes collected for a Unicode range
// also use it to mean nothing to remove or nothing to add.
constexpr uint16_t kNoValue = 0xFFFF;
// Arrangement modes of the document's cells.
constexpr int32_t kLayoutEncoding = 1, kLayoutUnicodeRange = 2, kLayoutCodePage = 3;

// One cell of a layout's own part: the glyph (-1 none), the Unicode slot it
// was placed by, and whether it was taken from after the layout to fill a gap.
struct SPlacedCell
{
    int32_t glyph = -1;
    // An index into the glyph's list of Unicode values, not a value itself.
    int32_t slot = 0;
    bool gap = false;
};

// The cells of the layout's own part, with the gaps filled when asked.
std::vector<SPlacedCell> PlacedCells(const GlyphIndexesArrayEx& cells, int32_t fixed, bool fillGaps,
                                     int32_t glyphCount)
{
    // Cell contents may come from the document, so glyph numbers are checked against this font
    // before use.
    auto valid = [&](int32_t i) { return cells[i].glyph >= 0 && cells[i].glyph < glyphCount; };
    fixed = std::clamp(fixed, 0, cells.GetCount());
    std::vector<SPlacedCell> placed(static_cast<size_t>(fixed));
    // Walks the cells after the layout and only moves forward, so each of them fills at most one
    // gap. With four layout cells 5, -1, 7, -1 followed by 2 and 3, the result is 5, 2, 7, 3. Once
    // they run out, remaining gaps stay at -1.
    int32_t next = fixed;
    for (int32_t i = 0; i < fixed; ++i)
    {
        SPlacedCell& cell = placed[static_cast<size_t>(i)];
        if (valid(i))
            cell = {cells[i].glyph, cells[i].slot, false};
        else if (fillGaps)
        {
            while (next < cells.GetCount() && !valid(next))
                ++next;
            if (next < cells.GetCount())
                cell = {cells[next++].glyph, 0, true};
        }
    }
    return placed;
}

// The layout of the document's cells; without a document (or a layout),
// the fallback fills the cells and the used set the same way.
template <class Fallback>
std::vector<SPlacedCell> LayOut(CFontNotifications* document, int32_t mode, int32_t source, bool fillGaps,
                                int32_t glyphCount, Fallback fallback)
{
    GlyphIndexesArrayEx cells;
    int32_t fixed = 0;
    if (!document || !document->LayOutCells(mode, source, cells, fixed))
    {
        // Drops anything a failed LayOutCells call may have left behind before the fallback fills
        // the list.
        cells.RemoveAll();
        BitSet used(glyphCount > 0 ? glyphCount : 1);
        fallback(cells, used);
        // What the fallback placed becomes the layout's own part. The glyphs it did not mark as
        // used are then appended in glyph order, where they serve only as gap fillers.
        fixed = cells.GetCount();
        for (int32_t g = 0; g < glyphCount; ++g)
            if (!used.TestBit(g))
                cells.Add(GlyphIndexEx{g, 0});
    }
    return PlacedCells(cells, fixed, fillGaps, glyphCount);
}

// The value is added before the count is tested, so a count of 1 means the new value is the
// glyph's only one. With renameWhenOnly, a glyph that gains a second value keeps the name it got
// from the first.
void GiveValue(CGlyph& glyph, uint16_t value, bool renameWhenOnly)
{
    glyph.AddUnicode(value);
    if (!renameWhenOnly || glyph.GetUnicodes().GetCount() == 1)
        glyph.SetName(StandardGlyphName(value).c_str());
}

// A null or empty name clears the glyph's name, so a position the target leaves unnamed does not
// keep its old one.
void Rename(CGlyph& glyph, const char* name)
{
    if (name && *name)
        glyph.SetName(name);
    else
        glyph.ClearName();
}
} // namespace

bool CBmpFont::HasUnicodeCharset() const { return IsIso10646Registry(mFormat.CHARSET_REGISTRY); }

void CBmpFont::ReencodeToCodePage(CFontNotifications* document, int32_t codePageIndex, bool byOrder, bool fillGaps,
                                  int32_t source)
{
    const CodePageArray* pages = CodePageArray::Global();
    if (!pages || codePageIndex < 1 || codePageIndex > pages->GetCount())
        return;
    const CCodePage* target = pages->GetCodePage(codePageIndex);
    if (!target)
        return;
    const int32_t count = GetGlyphCount();

    if (byOrder)
    {
        // Glyph i takes the character of code i. A code without a character still uses up its
        // glyph, which loses its values but keeps its name; glyphs from 256 on are untouched.
        for (int32_t i = 0; i < count && i < kCodes; ++i)
        {
            CGlyph* glyph = GetGlyph(i);
            if (!glyph)
                continue;
            glyph->ClearUnicodes();
            const uint16_t value = target->CodeToUnicode(i);
            if (value != kNoValue)
                GiveValue(*glyph, value, false);
        }
        return;
    }

    if (HasUnicodeCharset())
    {
        // The values are the font's codes: no cell of a code page stands for
        // them. The glyphs of the target's characters keep their values and
        // take those values' standard names.
        for (int32_t c = 0; c < kCodes; ++c)
        {
            const uint16_t value = target->CodeToUnicode(c);
            CGlyph* glyph = value == kNoValue ? nullptr : GetGlyph(mGlyphs.FindByUnicode(value).glyph);
            // A glyph with several values keeps its name, since no single one of them decides it.
            if (glyph && glyph->GetUnicodes().GetCount() == 1)
                glyph->SetName(StandardGlyphName(value).c_str());
        }
        return;
    }

    // With no usable source this is null, and the fallback mapping is called with that. The
    // document is handed the raw source number instead, so that -1 can mean its current
    // arrangement.
    const CCodePage* own = source > 0 && source <= pages->GetCount() ? pages->GetCodePage(source) : nullptr;
    const std::vector<SPlacedCell> cells =
        LayOut(document, kLayoutCodePage, source, fillGaps, count,
               [&](GlyphIndexesArrayEx& entries, BitSet& used) { MapCodePageToGlyphs(own, entries, used, false); });
    // All values are cleared before any is given. A glyph may stand in two cells, and clearing it
    // inside the next loop would wipe the value from its first cell. Glyphs outside the placed
    // cells keep theirs.
    for (const SPlacedCell& cell : cells)
        if (CGlyph* glyph = GetGlyph(cell.glyph))
            glyph->ClearUnicodes();
    // The cell position is the code in the target page. With Windows-1251 as target, the glyph in
    // cell 0xE0 gets U+0430, whatever value placed it there.
    for (int32_t c = 0; c < kCodes && c < static_cast<int32_t>(cells.size()); ++c)
    {
        CGlyph* glyph = GetGlyph(cells[static_cast<size_t>(c)].glyph);
        const uint16_t value = target->CodeToUnicode(c);
        if (glyph && value != kNoValue)
            GiveValue(*glyph, value, true);
    }
}

void CBmpFont::ReencodeToEncoding(CFontNotifications* document, int32_t encodingIndex, bool byOrder, bool fillGaps,
                                  int32_t source)
{
    const CEncoding* target = EncodingAt(encodingIndex);
    if (!target)
        return;
    const int32_t count = GetGlyphCount();
    const int32_t size = target->GetCount();

    if (byOrder)
    {
        // Only named positions use up a glyph, so gaps in the encoding do not shift the order: for
        // the names empty, "A", empty, "B", glyph 0 becomes "A" and glyph 1 becomes "B".
        int32_t next = 0;
        for (int32_t position = 0; position < size && next < count; ++position)
        {
            const char* name = target->GetGlyphName(position);
            if (!name || !*name)
                continue;
            if (CGlyph* glyph = GetGlyph(next++))
                glyph->SetName(name);
        }
        return;
    }

    // Used by the fallback alone. If it names no encoding, the layout's own part stays empty and
    // no glyph is renamed.
    const int32_t from = source > 0 ? source : mNaming.ENC_ID;
    const std::vector<SPlacedCell> cells =
        LayOut(document, kLayoutEncoding, source, fillGaps, count, [&](GlyphIndexesArrayEx& entries, BitSet& used) {
            if (const CEncoding* own = EncodingAt(from))
                MapEncodingToGlyphs(own, entries, used, false, false);
        });
    // Names are read before any is written: a glyph may stand in two cells.
    std::vector<std::pair<int32_t, const char*>> renames;
    for (int32_t position = 0; position < static_cast<int32_t>(cells.size()); ++position)
    {
        const int32_t glyph = cells[static_cast<size_t>(position)].glyph;
        // Cells past the target's end get a null name, which Rename turns into a cleared one. For
        // a glyph in two cells, the later cell decides.
        if (glyph >= 0)
            renames.emplace_back(glyph, position < size ? target->GetGlyphName(position) : nullptr);
    }
    for (const auto& [glyph, name] : renames)
        if (CGlyph* g = GetGlyph(glyph))
            Rename(*g, name);
}

void CBmpFont::ReencodeToUnicodeRange(CFontNotifications* document, int32_t rangeIndex, bool byOrder, bool fillGaps,
                                      int32_t source)
{
    const CUnicodeRangeArray* ranges = CUnicodeRangeArray::Global();
    const CUnicodeRange* target = ranges ? ranges->Find(rangeIndex, false) : nullptr;
    // A reversed range is refused here, so size below is at least 1.
    if (!target || target->last < target->first)
        return;
    const int32_t count = GetGlyphCount();
    const int32_t size = target->last - target->first + 1;

    if (byOrder)
    {
        // Glyph i loses its previous values and gets first + i: in a range starting at 0x0400,
        // glyph 3 gets 0x0403. Glyphs beyond the end of the range are untouched.
        for (int32_t i = 0; i < count && i < size; ++i)
            if (CGlyph* glyph = GetGlyph(i))
            {
                glyph->ClearUnicodes();
                glyph->AddUnicode(static_cast<uint32_t>(target->first + i));
            }
        return;
    }

    const CUnicodeRange* from = ranges->Find(source > 0 ? source : 1, false);
    const std::vector<SPlacedCell> cells =
        LayOut(document, kLayoutUnicodeRange, source, fillGaps, count, [&](GlyphIndexesArrayEx& entries, BitSet& used) {
            if (from)
                MapUnicodeRangeToGlyphs(from, entries, used, false, false);
        });
    // The values the glyphs were placed by are read first, then replaced all
    // at once, so that values moving between glyphs do not collide.
    struct SChange
    {
        int32_t glyph;
        uint16_t oldValue, newValue;
    };
    // Slots index the glyphs' current value lists, so each old value must be looked up before a
    // removal can shift the entries.
    std::vector<SChange> changes;
    for (int32_t position = 0; position < static_cast<int32_t>(cells.size()); ++position)
    {
        const SPlacedCell& cell = cells[static_cast<size_t>(position)];
        const CGlyph* glyph = GetGlyph(cell.glyph);
        if (!glyph)
            continue;
        // A cell past the target's end has no new value: its glyph loses the value it was placed
        // by and gains none.
        const uint16_t newValue = position < size ? static_cast<uint16_t>(target->first + position) : kNoValue;
        const SUnicodeList& values = glyph->GetUnicodes();
        // A gap filler carries slot 0 only as a placeholder. Without the gap test its first value
        // would be removed, though it had no part in the placement; as it is, the glyph keeps all
        // its values and gains one.
        const bool placedByValue = !cell.gap && cell.slot >= 0 && cell.slot < values.GetCount();
        changes.push_back({cell.glyph, placedByValue ? values.values[static_cast<size_t>(cell.slot)] : kNoValue,
                           newValue});
    }
    // Removals finish before additions start. Take a glyph with U+0410 and U+0411 in two cells,
    // moving to a range one higher: done cell by cell, removing the old U+0411 could take away the
    // one just given. In two passes it ends with U+0411 and U+0412.
    for (const SChange& change : changes)
        if (change.oldValue != kNoValue)
            GetGlyph(change.glyph)->RemoveUnicode(change.oldValue);
    for (const SChange& change : changes)
        if (change.newValue != kNoValue)
            GetGlyph(change.glyph)->AddUnicode(change.newValue);
}
