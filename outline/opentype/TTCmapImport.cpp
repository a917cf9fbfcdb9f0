/*
 * Turns a TrueType font's cmap into Unicode values, glyph names and the 256-slot encoding of the
 * engine font. ReadTrueTypeCmap resets the encoding, lets ChooseSubtable pick one subtable as a
 * CodeMap, then walks that map, giving glyphs their values and names and filling slots. A second
 * pass adds values from a format 12 subtable, without touching the slots. Names come last: glyphs
 * still unnamed get one, then duplicates are resolved, so the font's glyph array must be filled
 * before the call.
 */
#include "outline/opentype/TTCmapImport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "outline/engine/GLYPH.h"
#include "outline/font/CODEPAGE.h"
#include "outline/font/CodePageTable.h"
#include "outline/font/FONT.h"
#include "outline/font/NAMETABLE.h"
#include "sfnt/OS2TABLE.h"
#include "sfnt/TTF.h"
#include "sfnt/TTReference.h"
#include "sfnt/cmapTABLE.h"

namespace {

constexpr uint32_t kCodes = 0x10000;

// Decides how a code becomes a value and a slot: kUnicode takes the code as the value and finds
// the slot through Latin 1, kSymbol subtracts 0xF000 for the slot, kMacRoman converts the value
// and keeps the code as the slot. Converted CJK maps count as kUnicode, since their keys are
// already Unicode.
enum class CmapKind { kUnicode, kSymbol, kMacRoman };

// The glyph of each 16-bit code (0 none): the chosen subtable read in
// place, or a table of our own (a CJK subtable through its code page).
struct CodeMap
{
    // Not owned: it points into the font's cmap, which must outlive the map.
    const TTcmapSubtable* subtable = nullptr;
    // Indexed by Unicode value; when it is not empty it takes precedence over the subtable.
    std::vector<uint16_t> table;

    bool empty() const { return subtable == nullptr && table.empty(); }

    // Calls f(code, glyph) for every code below 0x10000 that has a glyph, in
    // code order.
    template <class F>
    void ForEach(F f) const
    {
        if (!table.empty()) {
            for (uint32_t c = 0; c < kCodes && c < table.size(); ++c)
                if (table[c] != 0)
                    f(c, table[c]);
            return;
        }
        if (!subtable)
            return;
        const TTcmapSubtable& s = *subtable;
        if (s.format != 12) {
            // The subtable's own map, page by page; pages it lacks map to 0.
            const size_t codes = std::min<size_t>(s.map.size(), kCodes);
            for (size_t first = 0; first < codes; first += CmapGlyphMap::kPageSize)
                if (const CmapGlyphMap::Page* page = s.map.PageAt(first / CmapGlyphMap::kPageSize)) {
                    const size_t n = std::min<size_t>(CmapGlyphMap::kPageSize, codes - first);
                    for (size_t k = 0; k < n; ++k)
                        if ((*page)[k] != 0)
                            f(static_cast<uint32_t>(first + k), (*page)[k]);
                }
            return;
        }
        // Format 12 is probed code by code through Lookup. A glyph number above 0xFFFF is held at
        // 0xFFFF instead of being cut to 16 bits, where 0x10005 would turn into glyph 5.
        for (uint32_t c = 0; c < kCodes; ++c)
            if (const auto g = static_cast<uint16_t>(std::min<uint32_t>(s.Lookup(c), 0xFFFF)); g != 0)
                f(c, g);
    }
};

CodeMap MapOf(const TTcmapSubtable& s)
{
    CodeMap map;
    map.subtable = &s;
    return map;
}

// Format 12 keeps its mapping in groups, so it is judged by them and the other formats by IsEmpty;
// a null subtable is not usable, which lets callers pass a failed find straight in.
bool Usable(const TTcmapSubtable* s) { return s && (s->GetFormat() == 12 ? !s->groups.empty() : !s->IsEmpty()); }

// A CJK subtable turned into a Unicode map through the application's code
// page of that kind (0 Japanese, 1 Simplified Chinese, 2 Traditional Chinese,
// 3 Korean); empty without the code page.
CodeMap CodePageForCJKCharset(const TTcmapSubtable& cjk, int32_t kind)
{
    // The order is that of the kind argument, which indexes this array.
    static const char* const kPages[] = {"MS Windows 932 Japanese", "MS Windows 936 Chinese PRC",
                                         "MS Windows 950 Chinese (Traditional)", "MS Windows 949 Korean"};
    if (kind < 0 || kind > 3)
        return {};
    // By name, else by another name of the page with the same Windows number.
    int32_t page = FindCodePageByAnyName(kPages[kind], false);
    if (page < 0)
        page = FindCodePageByAnyName(kPages[kind], true);
    const CODEPAGE* cp = page >= 0 ? GetCodePage(page) : nullptr;
    if (!cp)
        return {};
    CodeMap map;
    map.table.assign(kCodes, 0);
    bool any = false;
    auto copy = [&](uint32_t code, int32_t unicode) {
        // Drops values that are negative, zero or beyond the 16-bit table, which also keeps the
        // index below in range.
        if (unicode <= 0 || unicode >= static_cast<int32_t>(kCodes))
            return;
        // The subtable is asked with the legacy code, the result is stored under the Unicode
        // value. If two codes share a value, the later one with a glyph wins.
        if (const uint32_t g = cjk.Lookup(code); g != 0 && g <= 0xFFFF) {
            map.table[static_cast<size_t>(unicode)] = static_cast<uint16_t>(g);
            any = true;
        }
    };
    for (int32_t c = 0; c < 256; ++c)
        copy(static_cast<uint32_t>(c), cp->Code(c));
    for (int32_t lead = 1; lead < 256; ++lead) {
        if (cp->FindLeadBlock(lead) < 0)
            continue;
        // The value for a trail byte sits one entry further on: lead 0x88 with trail 0x9F makes
        // code 0x889F and reads block[0xA0].
        const int32_t* block = cp->GetTable(lead);
        for (int32_t trail = 0; trail < 256; ++trail)
            copy(static_cast<uint32_t>(lead << 8 | trail), block[trail + 1]);
    }
    // A table of zeros would not count as empty, so a conversion that found no glyph returns an
    // empty map and the caller goes on to its next candidate.
    if (!any)
        return {};
    return map;
}

// The subtable of the import and its kind; false without one.
bool ChooseSubtable(const cmapTABLE& cmap, CodeMap& map, CmapKind& kind)
{
    kind = CmapKind::kUnicode;
    if (const TTcmapSubtable* s = cmap.FindSubtable(3, 1); Usable(s)) {
        map = MapOf(*s);
        return true;
    }
    if (const TTcmapSubtable* s = cmap.FindSubtable(3, 0); Usable(s)) {
        map = MapOf(*s);
        kind = CmapKind::kSymbol;
        return true;
    }
    // Encodings 2 to 5 line up with kinds 0 to 3, so encoding 4 gives kind 2, Traditional Chinese.
    // A failed conversion leaves the map empty and the search continues.
    for (uint16_t e = 2; e <= 5; ++e)
        if (const TTcmapSubtable* s = cmap.FindSubtable(3, e); Usable(s))
            if (map = CodePageForCJKCharset(*s, e - 2); !map.empty())
                return true;
    for (uint16_t e : {4, 3, 2, 1, 0})
        if (const TTcmapSubtable* s = cmap.FindSubtable(0, e); Usable(s)) {
            map = MapOf(*s);
            return true;
        }
    // Pairs of Macintosh encoding and CJK kind; the order differs from the Windows one, so 25 maps
    // to kind 1, Simplified Chinese.
    static const std::pair<uint16_t, int32_t> kMacCJK[] = {{1, 0}, {2, 2}, {3, 3}, {25, 1}};
    for (uint16_t e = 1; e <= 32; ++e)
        for (const auto& [encoding, cjkKind] : kMacCJK)
            if (encoding == e)
                if (const TTcmapSubtable* s = cmap.FindSubtable(1, e); Usable(s))
                    if (map = CodePageForCJKCharset(*s, cjkKind); !map.empty())
                        return true;
    // Mac Roman comes last, as it covers just 256 codes.
    if (const TTcmapSubtable* s = cmap.FindSubtable(1, 0); Usable(s)) {
        map = MapOf(*s);
        kind = CmapKind::kMacRoman;
        return true;
    }
    return false;
}

bool Unnamed(const GLYPH* g) { return !g->name || !*g->name; }

// The glyph takes the value and, when unnamed, the name the table gives it.
void GiveValue(GLYPH* g, int32_t unicode, std::vector<std::pair<std::string, int32_t>>* entered)
{
    // A glyph reached by several codes collects their values but keeps its first name, because the
    // naming below is skipped once it has one.
    g->AddUnicode(unicode);
    char name[80];
    if (Unnamed(g)) {
        // Without a name from the table, 0x1F600 gives "u1F600" and 0x41 gives "uni0041".
        if (unicode >= 0x10000)
            std::snprintf(name, sizeof name, "u%X", static_cast<unsigned>(unicode));
        else if (!GlobalNameTable || !GlobalNameTable->GlyphNameFor(name, static_cast<uint32_t>(unicode)))
            std::snprintf(name, sizeof name, unicode < 0x10000 ? "uni%.4X" : "u%X", static_cast<unsigned>(unicode));
        g->SetName(name, 0);
    }
    if (entered && unicode < 0x10000 && g->name)
        entered->emplace_back(g->name, unicode);
}

} // namespace

void ReadTrueTypeCmap(const TTF& ttf, FONT& font, bool enterNames)
{
    const cmapTABLE* cmap = ttf.GetCmap();
    const int32_t glyphs = font.GetGlyphCount();
    // Glyph 0 and numbers past the font's count yield null, so codes that point there are passed
    // over.
    auto glyphAt = [&](uint32_t g) -> GLYPH* {
        return g > 0 && g < static_cast<uint32_t>(glyphs) ? font.glyphs[g] : nullptr;
    };
    std::vector<std::pair<std::string, int32_t>> names;
    // Stays null without a name table, so names remains empty and the EnterNames call near the end
    // never meets a null table.
    auto* entered = enterNames && GlobalNameTable ? &names : nullptr;
    CodeMap map;
    CmapKind kind = CmapKind::kUnicode;
    // The slots are the character map's alone: none without a subtable.
    if (!font.encoding)
        font.encoding = std::make_unique<ENCODING>();
    ENCODING& encoding = *font.encoding;
    encoding.Clear();
    encoding.NameEmptySlots();
    font.codePage = -1;
    if (cmap && ChooseSubtable(*cmap, map, kind)) {
        // Unicode to the slot of the Windows Latin 1 code page: the lowest
        // slot of each value, in the order of the values.
        std::vector<int16_t> slotOf; // by value, -1 for none
        if (kind == CmapKind::kUnicode)
            if (const int32_t* page = CodePageTable(0)) {
                const auto inRange = [](int32_t u) { return u >= 0 && u < static_cast<int32_t>(kCodes); };
                int32_t top = -1;
                for (int32_t s = 0; s < 256; ++s)
                    if (inRange(page[s + 1]))
                        top = std::max(top, page[s + 1]);
                // Sized by the highest value on the page; with no value in range top is -1 and the
                // vector stays empty.
                slotOf.assign(static_cast<size_t>(top + 1), int16_t{-1});
                for (int32_t s = 0; s < 256; ++s)
                    if (const int32_t u = page[s + 1]; inRange(u) && slotOf[static_cast<size_t>(u)] < 0)
                        slotOf[static_cast<size_t>(u)] = static_cast<int16_t>(s);
            }
        const auto unicodeSlot = [&slotOf](uint32_t c) -> int32_t { return c < slotOf.size() ? slotOf[c] : -1; };
        map.ForEach([&](uint32_t c, uint16_t glyph) {
            GLYPH* g = glyphAt(glyph);
            if (!g)
                return;
            int32_t unicode = static_cast<int32_t>(c);
            if (kind == CmapKind::kMacRoman) {
                // The cast below would otherwise fold 0x141 onto 0x41.
                if (c >= 256)
                    return;
                unicode = MacRomanToUnicode(static_cast<uint8_t>(c));
            }
            GiveValue(g, unicode, entered);
            // Symbol code 0xF041 lands in slot 0x41; a symbol code below 0xF000 goes negative and
            // gets no slot, though the glyph has already taken its value.
            const int32_t slot = kind == CmapKind::kSymbol     ? static_cast<int32_t>(c) - 0xF000
                                 : kind == CmapKind::kMacRoman ? static_cast<int32_t>(c)
                                                               : unicodeSlot(c);
            if (slot >= 0 && slot < ENCODING::kSlots && g->name)
                encoding.SetName(slot, g->name);
        });
        if (kind == CmapKind::kSymbol)
            font.codePageMode = 0;
        // The application's symbol or Mac OS Roman code page, when loaded.
        font.codePage = kind == CmapKind::kSymbol     ? GetSymbolCodePage()
                        : kind == CmapKind::kMacRoman ? GetMacRomanCodePage()
                                                      : -1;
    }
    // Values beyond the 16-bit codes from a full Unicode subtable.
    for (const auto& [platform, encodingId] : {std::pair<uint16_t, uint16_t>{3, 10}, {0, 6}, {0, 4}}) {
        const TTcmapSubtable* full = cmap ? cmap->FindSubtable(platform, encodingId) : nullptr;
        if (!full || full->GetFormat() != 12)
            continue;
        // Sorted as a copy, since the cmap is const and the overlap rule below needs ascending
        // starts.
        std::vector<TTcmapGroup> groups = full->groups;
        std::sort(groups.begin(), groups.end(),
                  [](const TTcmapGroup& a, const TTcmapGroup& b) { return a.startCharCode < b.startCharCode; });
        uint32_t next = 0; // codes below it are done: an earlier group wins an overlap
        for (const TTcmapGroup& group : groups) {
            // The cap at the last Unicode value also keeps end + 1 from overflowing.
            const uint32_t end = std::min<uint32_t>(group.endCharCode, 0x10FFFF);
            // With groups 0x20-0x7E and 0x70-0x90 the second starts at 0x7F, and its glyph is
            // still counted from 0x70, so it is startGlyphID + 15.
            for (uint32_t c = std::max(group.startCharCode, next); c <= end && c >= group.startCharCode; ++c)
                if (GLYPH* g = glyphAt(group.startGlyphID + (c - group.startCharCode)))
                    GiveValue(g, static_cast<int32_t>(c), nullptr);
            next = std::max(next, end + 1);
        }
        break;
    }
    if (!names.empty())
        GlobalNameTable->EnterNames(names);
    // The glyph of the default character.
    if (const OS2TABLE* os2 = ttf.GetOS2(); os2 && os2->version >= 2 && os2->usDefaultChar != 0) {
        // Searches by value, so it has to follow both passes that hand out values.
        const int32_t index = font.FindGlyphByUnicode(os2->usDefaultChar);
        if (const GLYPH* g = font.GetGlyph(index); g && g->name)
            font.defaultGlyphName = g->name;
    }
    encoding.UpdateCodes();
    std::string name;
    for (int32_t i = 0; i < glyphs; ++i)
        if (GLYPH* g = font.glyphs[static_cast<size_t>(i)]; g && Unnamed(g)) {
            font.MakeGlyphName(i, name, 0);
            g->SetName(name.c_str(), 0);
        }
    // Two glyphs can share a name here, for instance when the two subtables give one value to
    // different unnamed glyphs, so this runs after all naming.
    font.MakeNamesUnique();
}
