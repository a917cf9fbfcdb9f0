// The slot map of the code-based map modes, slot lookups, map upkeep after a
// glyph deletion, glyph ordering for sorted views and the average advance.
#include <algorithm>
#include <cstring>
#include <map>

#include "outline/engine/GLYPH.h"
#include "outline/font/CodePageTable.h"
#include "outline/font/FONT.h"

namespace
{

// Maintains the numbered slots of a glyph view and answers lookups between slots, codes and
// glyphs. BuildCodeMap fills slotMap with fixed slots for the wanted codes, then a tail for
// whatever found no slot. In the two code modes a cell holds a code or, from kGlyphValueBase up, a
// glyph index; in the encoding and glyph order modes it holds the index itself. The lookups rely
// on slotMap, lastSlot and unicodeTable agreeing, so a glyph deletion has to pass through
// MapGlyphDeleted. Sorting by slot and the average width build on the same lookups.
bool IsNoCode(uint32_t v) { return v == 0xFFFFu || v == 0xFFFFFFFFu; }

// An unencoded glyph (code -1) or an unencoded code with its glyph.
struct Unencoded
{
    int32_t glyph;
    int32_t code;
};

} // namespace

// Pass 256 codes for an explicit table, in which case first and last are ignored, or null for the
// range from first to last inclusive. The tables that GlyphForCode reads are rebuilt along with
// the map.
void FONT::BuildCodeMap(int32_t first, int32_t last, const int32_t* codes)
{
    mapValid = 1;
    std::map<int32_t, int32_t> reverse; // code -> first slot showing it
    int32_t smallest = 0, largest = -1;
    if (codes) {
        mapMode = kMapCodeTable;
        explicitCodes.assign(codes, codes + 256);
        firstCode = 0;
        lastCode = 255;
        slotCount = 256;
        bool any = false;
        for (int32_t s = 0; s < 256; ++s) {
            const int32_t c = codes[s];
            if (c == 0xFFFF || c == -1)
                continue;
            if (!any || c < smallest)
                smallest = c;
            if (!any || c > largest)
                largest = c;
            any = true;
            // emplace keeps an existing entry, so a code listed twice is shown in its first slot
            // only.
            reverse.emplace(c, s);
        }
    } else {
        mapMode = kMapCodeRange;
        firstCode = first;
        lastCode = last;
        // Computed in 64 bits because the difference can overflow 32; a reversed range gives 0
        // slots.
        const int64_t n = static_cast<int64_t>(last) - first + 1;
        slotCount = static_cast<int32_t>(std::clamp<int64_t>(n, 0, 65536));
    }
    unicodeTable.assign(65536, 0xFFFF);
    codePairs.clear();
    slotMap.assign(static_cast<size_t>(slotCount), 0xFFFFFFFFu);

    std::vector<Unencoded> tail;
    for (int32_t i = 0; i < GetGlyphCount(); ++i) {
        const GLYPH* g = glyphs[static_cast<size_t>(i)];
        if (!g)
            continue;
        // A glyph without a code enters the tail once. One with several codes gets a tail entry
        // for each code that has no slot, so it can appear more than once.
        const int32_t n = g->GetUnicodeCount();
        if (n == 0)
            tail.push_back({i, -1});
        for (int32_t k = 0; k < n; ++k) {
            const int32_t c = g->GetUnicode(k);
            SetUnicodeTableEntry(c, i);
            int64_t slot = -1;
            if (!codes && c >= first && c <= last)
                slot = static_cast<int64_t>(c) - first;
            else if (codes && c >= smallest && c <= largest) {
                auto it = reverse.find(c);
                slot = it != reverse.end() ? it->second : -1;
            }
            if (slot >= 0 && slot <= 65535 && slot < slotCount)
                slotMap[static_cast<size_t>(slot)] = static_cast<uint32_t>(c);
            else
                tail.push_back({i, c});
        }
    }
    // GlyphForCode does a binary search in codePairs, which needs ascending keys.
    std::sort(codePairs.begin(), codePairs.end(), [](const CODEPAIR& a, const CODEPAIR& b) { return a.key < b.key; });
    lastSlot = slotCount + static_cast<int32_t>(tail.size()) - 1;

    auto value = [](const Unencoded& u) {
        return u.code < 0 ? kGlyphValueBase + static_cast<uint32_t>(u.glyph) : static_cast<uint32_t>(u.code);
    };
    std::vector<uint32_t> values;
    // Placement 0 puts unencoded glyphs before the leftover codes and 1 puts them after, with the
    // codes in ascending order. 3 sorts the tail by glyph name, and other values leave it in glyph
    // order.
    const int32_t placement = FontSettings().unencodedPlacement;
    if (placement == 0 || placement == 1) {
        std::vector<uint32_t> glyphValues, codeValues;
        for (const Unencoded& u : tail)
            (u.code < 0 ? glyphValues : codeValues).push_back(value(u));
        std::sort(codeValues.begin(), codeValues.end());
        const auto& a = placement == 0 ? glyphValues : codeValues;
        const auto& b = placement == 0 ? codeValues : glyphValues;
        values.insert(values.end(), a.begin(), a.end());
        values.insert(values.end(), b.begin(), b.end());
    } else {
        if (placement == 3)
            std::stable_sort(tail.begin(), tail.end(), [this](const Unencoded& a, const Unencoded& b) {
                const GLYPH* ga = GetGlyph(a.glyph);
                const GLYPH* gb = GetGlyph(b.glyph);
                const char* na = ga ? ga->name : nullptr;
                const char* nb = gb ? gb->name : nullptr;
                // Named glyphs come before unnamed ones, and .notdef comes before other names.
                if (!na || !nb)
                    return na != nullptr;
                const bool da = std::strcmp(na, ".notdef") == 0, db = std::strcmp(nb, ".notdef") == 0;
                if (da != db)
                    return da;
                return std::strcmp(na, nb) < 0;
            });
        for (const Unencoded& u : tail)
            values.push_back(value(u));
    }
    slotMap.insert(slotMap.end(), values.begin(), values.end());
}

void FONT::RebuildMap()
{
    switch (mapMode) {
    case kMapEncoding: BuildEncodingMap(); break;
    case kMapCodeRange: BuildCodeMap(firstCode, lastCode, nullptr); break;
    case kMapCodeTable: {
        // A copy is needed because BuildCodeMap assigns explicitCodes from its argument, and a
        // vector must not be assigned from its own elements. Padding to 256 supplies the length it
        // reads, with 0xFFFF for an empty slot.
        std::vector<int32_t> codes = explicitCodes;
        codes.resize(256, 0xFFFF);
        BuildCodeMap(firstCode, lastCode, codes.data());
        break;
    }
    case kMapGlyphOrder: MapGlyphOrder(); break;
    default: break;
    }
}

// Takes a cell value, not just a code: from kGlyphValueBase up it carries a glyph index, codes
// above 0xFFFF are looked up in codePairs, and the rest index unicodeTable. Returns -1 when there
// is no glyph.
int32_t FONT::GlyphForCode(uint32_t value) const
{
    // Has to come first, since 0xFFFFFFFF would otherwise pass for a glyph index.
    if (IsNoCode(value))
        return -1;
    if (value >= kGlyphValueBase)
        return static_cast<int32_t>(value - kGlyphValueBase);
    if (IsNoCode(value) || unicodeTable.empty())
        return -1;
    int32_t g;
    if (value > 0xFFFF) {
        auto it = std::lower_bound(codePairs.begin(), codePairs.end(), static_cast<int32_t>(value),
                                   [](const CODEPAIR& p, int32_t c) { return p.key < c; });
        g = it != codePairs.end() && it->key == static_cast<int32_t>(value) ? it->value : -1;
    } else {
        g = unicodeTable[value];
    }
    return g == 0xFFFF ? -1 : g;
}

int32_t FONT::GlyphForSlot(int32_t slot) const
{
    if (slot < 0 || !mapValid || static_cast<size_t>(slot) >= slotMap.size())
        return -1;
    if (slot > 1000000)
        return 0;
    const uint32_t v = slotMap[static_cast<size_t>(slot)];
    switch (mapMode) {
    case kMapCodeRange:
    case kMapCodeTable: return GlyphForCode(v);
    case kMapEncoding:
    case kMapGlyphOrder: return IsNoCode(v) ? -1 : static_cast<int32_t>(v);
    default: return -1;
    }
}

GLYPH* FONT::GlyphAtSlot(int32_t slot) const
{
    if (slot > lastSlot)
        return nullptr;
    return GetGlyph(GlyphForSlot(slot));
}

// A linear search in which the lowest slot wins. A negative index is refused because empty slots
// also yield -1 and would match it.
int32_t FONT::SlotOfGlyph(int32_t index) const
{
    if (!mapValid || index < 0)
        return -1;
    for (int32_t s = 0; s <= lastSlot; ++s)
        if (GlyphForSlot(s) == index)
            return s;
    return -1;
}

int32_t FONT::SlotOfGlyphObject(const GLYPH* glyph) const
{
    if (!glyph)
        return -1;
    for (int32_t s = 0; s <= lastSlot; ++s)
        if (GlyphAtSlot(s) == glyph)
            return s;
    return -1;
}

// The code is read from the cell and taken out of the Unicode table before the cell is
// overwritten. A fixed slot stays as an empty one, which keeps the numbering; a tail slot is
// removed.
void FONT::ClearCodeSlot(int32_t slot)
{
    if (slot < 0 || slot > 10000000 || slot > lastSlot)
        return;
    const uint32_t v = GetSlotValue(slot);
    if (v < kGlyphValueBase && !IsNoCode(v) && !unicodeTable.empty())
        SetUnicodeTableEntry(static_cast<int32_t>(v), -1);
    if (slot < slotCount)
        SlotCell(slot) = kEmptySlot;
    else
        RemoveSlotAt(slot);
}

// index is the position the glyph had before deletion. Fixed slots keep their number and at most
// turn empty, while the tail closes up. Stored indices above the deleted one drop by 1: after
// deleting 5, kGlyphValueBase + 7 becomes kGlyphValueBase + 6.
void FONT::MapGlyphDeleted(int32_t index, int32_t flags)
{
    (void)flags;
    if (mapMode == kMapGlyphOrder) {
        if (lastSlot >= 0) {
            if (static_cast<size_t>(lastSlot) < slotMap.size())
                slotMap.resize(static_cast<size_t>(lastSlot));
            --lastSlot;
        }
        return;
    }
    if (mapMode != kMapEncoding && mapMode != kMapCodeRange && mapMode != kMapCodeTable)
        return;
    const bool codes = mapMode != kMapEncoding;
    const int32_t top = std::min<int32_t>(lastSlot, static_cast<int32_t>(slotMap.size()) - 1);
    std::vector<uint32_t> kept;
    for (int32_t s = 0; s <= top; ++s) {
        uint32_t& v = slotMap[static_cast<size_t>(s)];
        const int32_t g = GlyphForSlot(s);
        if (s < slotCount) {
            if (g == index)
                v = kEmptySlot;
            else if (!codes && g > index)
                v = static_cast<uint32_t>(g - 1);
            else if (codes && v >= kGlyphValueBase && !IsNoCode(v) && g > index)
                v = v - 1;
            continue;
        }
        if (g == index)
            continue;
        if (!codes && g > index)
            kept.push_back(static_cast<uint32_t>(g - 1));
        else if (codes && v >= kGlyphValueBase && !IsNoCode(v) && g > index)
            kept.push_back(v - 1);
        else
            kept.push_back(v);
    }
    const int32_t base = std::min<int32_t>(slotCount, top + 1);
    slotMap.resize(static_cast<size_t>(std::max(base, 0)));
    slotMap.insert(slotMap.end(), kept.begin(), kept.end());
    lastSlot = std::max(base, 0) + static_cast<int32_t>(kept.size()) - 1;
    // Comes last because GlyphForSlot in the loop needs the table with the old indices. Cells with
    // plain codes were left alone, since their glyph index lives in that table.
    if (codes)
        UnicodeTableGlyphRemoved(index);
}

// Below 256 the code is a byte of the font's character set; from 256 up it is taken as Unicode.
// The explicit table mode answers a byte by its slot and the range mode by unicodeTable, while the
// other modes search the glyphs' codes and then try the glyph name.
int32_t FONT::GlyphForCharCode(int32_t code)
{
    if (code < 0)
        return -1;
    if (code < 256) {
        int32_t u = 0xFFFF;
        // Symbol fonts keep their bytes in the private use area: 65 becomes 0xF041.
        if (info.windowsCharset == 2)
            u = 0xF000 + code;
        else if (const int32_t* table = CodePageTable(0))
            u = table[code + 1];
        if (mapMode == kMapCodeTable)
            return GlyphForSlot(code);
        if (mapMode == kMapCodeRange && !unicodeTable.empty())
            return GlyphForCode(static_cast<uint32_t>(u));
        if (mapMode >= kMapEncoding && mapMode <= kMapGlyphOrder) {
            const int32_t g = FindGlyphByUnicode(u);
            if (g >= 0 || !GlobalNameTable || u == 0xFFFF || u < 0)
                return g;
            char name[64];
            int32_t i = -1;
            if (GlobalNameTable->GlyphNameFor(name, static_cast<uint32_t>(u)) && FindGlyph(name, i, 0))
                return i;
            return -1;
        }
        return -1;
    }
    if ((mapMode == kMapCodeRange || mapMode == kMapCodeTable) && !unicodeTable.empty())
        return GlyphForCode(static_cast<uint32_t>(code));
    return FindGlyphByUnicode(code);
}

// Mode 1 orders by slot, with glyphs outside the map after the others and by name among
// themselves. It scans the map for both glyphs on each call, which is costly inside a sort.
int32_t FONT::CompareGlyphs(const GLYPH* glyph, const GLYPH* other) const
{
    const int32_t mode = FontSettings().sortMode;
    if (mode == 0)
        return CompareShortLex(glyph ? glyph->name : nullptr, other ? other->name : nullptr);
    if (mode == 1) {
        const int32_t a = SlotOfGlyphObject(glyph), b = SlotOfGlyphObject(other);
        if (a >= 0 && b >= 0)
            return a - b;
        if (a >= 0)
            return -1;
        if (b >= 0)
            return 1;
        return CompareShortLex(glyph ? glyph->name : nullptr, other ? other->name : nullptr);
    }
    return 0;
}

// slots, when given, is indexed by glyph and spares the map scans of CompareGlyphs.
int32_t FONT::CompareGlyphsAt(int32_t index, int32_t otherIndex, const GLYPH* glyph, const GLYPH* other,
                              const int32_t* slots) const
{
    const char* na = glyph ? glyph->name : nullptr;
    const char* nb = other ? other->name : nullptr;
    switch (FontSettings().sortMode) {
    case 0: return CompareShortLex(na, nb);
    case 1:
        if (!slots)
            return CompareGlyphs(glyph, other);
        if (slots[index] < 0)
            return -1;
        if (slots[otherIndex] < 0)
            return 1;
        return slots[index] - slots[otherIndex];
    case 2: {
        const bool ca = glyph && glyph->GetUnicodeCount() > 0, cb = other && other->GetUnicodeCount() > 0;
        // The setting that arranges the map's tail also decides here: with 0 unencoded glyphs come
        // first, otherwise they follow the encoded ones.
        const int32_t placement = FontSettings().unencodedPlacement;
        if (ca && cb)
            return glyph->GetUnicode(0) - other->GetUnicode(0);
        if (ca)
            return placement == 0 ? 1 : -1;
        if (cb)
            return placement == 0 ? -1 : 1;
        return CompareShortLex(na, nb);
    }
    default: return 0;
    }
}

// Averages over slots, not glyph indices: 65 to 90 unless all is set. Empty slots do not count,
// the division drops the fraction, and the result is 0 if no glyph is found.
int32_t FONT::AverageAdvance(int32_t master, int32_t all) const
{
    const int32_t first = all ? 0 : 65;
    const int32_t last = all ? GetGlyphCount() - 1 : 90;
    int64_t sum = 0;
    int32_t n = 0;
    for (int32_t s = first; s <= last; ++s) {
        if (s > lastSlot)
            continue;
        const GLYPH* g = GlyphAtSlot(s);
        if (!g)
            continue;
        sum += g->GetAdvance(master).x;
        ++n;
    }
    return n ? static_cast<int32_t>(sum / n) : 0;
}
